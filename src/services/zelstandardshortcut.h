#ifndef ZELSTANDARDSHORTCUT_H
#define ZELSTANDARDSHORTCUT_H

#include "zelcompletion_export.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

/**
 * @brief The user's key bindings for standard editing and completion actions.
 *
 * Every function is static. The bindings start from built-in defaults; the
 * user's own bindings are read once per process, on first use, from group
 * "Shortcuts" of the shared file "zelglobals": the key is the name of the
 * enumerator (for example "TextCompletion"), the value a list of key
 * sequences in QKeySequence::PortableText form separated by "; ". An empty
 * value means that the action has no key.
 *
 * setShortcut() changes a binding for the whole process at once: every
 * later call of shortcut() or of a named getter, from any caller, sees the
 * new list. All functions are thread-safe.
 */
class ZELCOMPLETION_EXPORT ZelStandardShortcut
{
    Q_GADGET
public:
    /**
     * Identifiers of the standard actions. The values are stable: 44 to 47
     * in particular are relied upon by the completion widgets.
     */
    enum StandardShortcut {
        AccelNone = 0, ///< No action; has no keys.
        Copy = 1, ///< Copy the selection to the clipboard.
        Paste = 2, ///< Paste the clipboard.
        PasteSelection = 3, ///< Paste the mouse selection.
        Cut = 4, ///< Cut the selection to the clipboard.
        Undo = 5, ///< Undo the last edit.
        Redo = 6, ///< Redo the last undone edit.
        DeleteWordBack = 7, ///< Delete the word before the cursor.
        DeleteWordForward = 8, ///< Delete the word after the cursor.
        BackwardWord = 9, ///< Move the cursor one word back.
        ForwardWord = 10, ///< Move the cursor one word forward.
        BeginningOfLine = 11, ///< Move the cursor to the start of the line.
        EndOfLine = 12, ///< Move the cursor to the end of the line.
        RotateUp = 13, ///< Step to an older history entry.
        RotateDown = 14, ///< Step to a newer history entry.
        TextCompletion = 44, ///< Complete the text.
        PrevCompletion = 45, ///< Previous completion match.
        NextCompletion = 46, ///< Next completion match.
        SubstringCompletion = 47, ///< Substring completion.
        ShowCompletions = 48, ///< List the matches of the text in the completion popup.
        /**
         * Remove the highlighted entry of the completion popup. Acts only in
         * widgets whose entry removal the application switched on; elsewhere
         * the keys keep their other meanings (Shift+Delete also cuts).
         */
        DeleteCompletionEntry = 49,
    };
    Q_ENUM(StandardShortcut)

    /// Only static functions; not instantiated.
    ZelStandardShortcut() = delete;

    /// The key sequences currently bound to @p id (possibly empty).
    static QList<QKeySequence> shortcut(StandardShortcut id);
    /// The built-in default binding of @p id, whatever the user configured.
    static QList<QKeySequence> defaultShortcut(StandardShortcut id);
    /**
     * Binds @p id to @p keys for the rest of the process, for every caller
     * at once. An empty list leaves the action without keys. Nothing is
     * written to disk.
     */
    static void setShortcut(StandardShortcut id, const QList<QKeySequence> &keys);
    /// The configuration key of @p id: the enumerator's name, or an empty string for an unknown id.
    static QString name(StandardShortcut id);
    /// The identifier whose name() is @p name, or AccelNone.
    static StandardShortcut find(const QString &name);

    static QList<QKeySequence> copy(); ///< Keys of Copy.
    static QList<QKeySequence> paste(); ///< Keys of Paste.
    static QList<QKeySequence> pasteSelection(); ///< Keys of PasteSelection.
    static QList<QKeySequence> cut(); ///< Keys of Cut.
    static QList<QKeySequence> undo(); ///< Keys of Undo.
    static QList<QKeySequence> redo(); ///< Keys of Redo.
    static QList<QKeySequence> deleteWordBack(); ///< Keys of DeleteWordBack.
    static QList<QKeySequence> deleteWordForward(); ///< Keys of DeleteWordForward.
    static QList<QKeySequence> backwardWord(); ///< Keys of BackwardWord.
    static QList<QKeySequence> forwardWord(); ///< Keys of ForwardWord.
    static QList<QKeySequence> beginningOfLine(); ///< Keys of BeginningOfLine.
    static QList<QKeySequence> endOfLine(); ///< Keys of EndOfLine.
    static QList<QKeySequence> rotateUp(); ///< Keys of RotateUp.
    static QList<QKeySequence> rotateDown(); ///< Keys of RotateDown.
    static QList<QKeySequence> completeText(); ///< Keys of TextCompletion.
    static QList<QKeySequence> prevCompletion(); ///< Keys of PrevCompletion.
    static QList<QKeySequence> nextCompletion(); ///< Keys of NextCompletion.
    static QList<QKeySequence> substringCompletion(); ///< Keys of SubstringCompletion.
    static QList<QKeySequence> showCompletions(); ///< Keys of ShowCompletions.
    static QList<QKeySequence> deleteCompletionEntry(); ///< Keys of DeleteCompletionEntry.
};

#endif // ZELSTANDARDSHORTCUT_H
