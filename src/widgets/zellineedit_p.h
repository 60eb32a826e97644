#ifndef ZELLINEEDIT_P_H
#define ZELLINEEDIT_P_H

#include "zellineedit.h"

#include <QColor>
#include <QHash>
#include <QMap>
#include <QMetaObject>
#include <QPalette>
#include <QPointer>
#include <QString>

class QAction;
class QMenu;
class QKeyEvent;
class ZelCompletionBox;
class ZelKeyActions;
class ZelLineEditUrlDropEventFilter;

enum class ZelKeyAction : quint8;

// Shared by the line edit's source files.
namespace ZelLineEditDetail
{
// The action that an administrator may forbid.
inline const QLatin1String completionAction("lineedit_text_completion");
inline const QLatin1String ellipsis("...");

inline bool isAutoSuggestMode(ZelCompletion::CompletionMode mode)
{
    return mode == ZelCompletion::CompletionAuto || mode == ZelCompletion::CompletionShortAuto
        || mode == ZelCompletion::CompletionDropdownAuto;
}

inline bool isDropdownMode(ZelCompletion::CompletionMode mode)
{
    return mode == ZelCompletion::CompletionDropdown || mode == ZelCompletion::CompletionDropdownAuto;
}
}

class ZelLineEditPrivate
{
public:
    explicit ZelLineEditPrivate(ZelLineEdit *parent)
        : q(parent)
    {
    }

    void init();

    // Sets the selection colours of the current userSelection state.
    void applySelectionPalette();

    // The line edit's text changed: remember it as the user's unless a
    // completion is writing it.
    void trackUserText(const QString &text);
    // The user accepted text (a suggested tail, characters passed over):
    // report it as edited.
    void commitUserText(const QString &text);
    // The user accepted @p picked after typing @p typed: a use, in Frecency order.
    void recordUse(const QString &typed, const QString &picked);

    // Key handling (zellineedit_keys.cpp). The handlers that return bool
    // return true when they used the key up.
    bool acceptsShortcutOverride(const ZelKeyActions &actions) const;
    bool editingShortcut(ZelKeyAction action, QKeyEvent *e);
    bool completionKey(QKeyEvent *e, const ZelKeyActions &actions, ZelCompletion::CompletionMode mode);
    bool returnKey(QKeyEvent *e);
    bool cancelKey(QKeyEvent *e);
    void moveOverTail(QKeyEvent *e, bool right);
    bool typingKey(QKeyEvent *e, ZelCompletion::CompletionMode mode);
    // After a typed key: completes what the line edit holds now.
    // @p tailAtCursor: a suggested tail started at the cursor before the key.
    void completeTyped(QKeyEvent *e, ZelCompletion::CompletionMode mode, bool tailAtCursor);
    bool manualCompletionKey(const ZelKeyActions &actions);
    void rotate(ZelCompletionBase::KeyBindingType type);
    void substringKey(QKeyEvent *e);
    void plainKeyPress(QKeyEvent *e);
    bool suggestedTailSelected() const;

    // Context menu (zellineedit_menu.cpp).
    void addClearEntry(QMenu *popup);
    void addCompletionMenu(QMenu *popup);
    void modeMenuTriggered(QAction *action);
    // Gives the rows of @p box the ranges that matched @p typed, or takes
    // earlier ones away when the match kinds are prefixes only again.
    void applyMatchRanges(ZelCompletionBox *box, const QString &typed);
    // Sets the match kinds and folding of matchAnywhere on @p comp.
    void applyMatchAnywhere(ZelCompletion *comp);
    void applySqueeze();

    // Per-entry completion (zellineedit_tokens.cpp). Without separators the
    // entry is the whole text.
    static ZelLineEditPrivate *get(ZelLineEdit *edit)
    {
        return edit->d_func();
    }
    bool tokenMode() const
    {
        return !tokenSeparators.isEmpty();
    }
    // The text that completion works on; with separators, takes the entry
    // at the cursor as the one that completions replace.
    QString completionInput();
    // The entry taken last, as it stands now; taken again from the cursor
    // when the text no longer has room for it.
    QString currentToken();
    // Replaces the entry taken last by @p text and puts the cursor after it.
    void replaceToken(const QString &text);
    // Writes a completion into the entry (setCompletedText() with separators).
    void setCompletedToken(const QString &text, bool marked);
    // A popup row was accepted: adds the separator or steps over it.
    void tokenAccepted();
    // Return closed the popup: the cursor goes to the entry's end, or past
    // the separator when @p rowAccepted.
    void returnInToken(bool rowAccepted);
    bool copyUnsqueezedSelection(bool toClipboard) const;

    QMap<ZelCompletion::CompletionMode, bool> disabledModes;
    QColor selectionHighlightColor;
    QColor selectionHighlightedTextColor;
    QPalette::ColorRole savedBackgroundRole = QPalette::Base;
    QString unsqueezedText;
    QString userText;
    QMetaObject::Connection matchesConnection;
    QPointer<ZelCompletionBox> completionBox;
    ZelLineEditUrlDropEventFilter *urlDropFilter = nullptr;
    // The entries of the last "Text Completion" submenu and their modes.
    QHash<QAction *, ZelCompletion::CompletionMode> modeActions;
    // The completion object that matchAnywhere was applied to, and the
    // folding it had before, given back when the setting goes off.
    QPointer<ZelCompletion> matchAnywhereObject;
    ZelCompletion::MatchFolding foldingBeforeMatchAnywhere;
    bool matchAnywhere = false;
    // The popup's rows carry match ranges.
    bool matchRangesShown = false;
    bool matchAnywhereMenuEntryShown = false;
    QString tokenSeparators;
    // The entry that completions replace: its start and length in the text.
    int tokenStart = -1;
    int tokenLength = 0;
    // Where the entry of the latest completion starts: rotation steps
    // through its matches there only.
    int rotationStart = -1;
    bool tokenSeparatorAppended = true;
    bool entryRemovalEnabled = false;
    ZelLineEdit *const q;
    int tailStart = 0;
    int ellipsisPosition = 0;
    bool userSelection : 1;
    bool autoSuggest : 1;
    bool ignoreSelectionChange : 1;
    bool urlDropsEnabled : 1;
    bool trapReturnKey : 1;
    bool squeezedTextEnabled : 1;
    bool completionInProgress : 1;
    bool tripleClickPending : 1;
    // A key's handling flips the selection colours back and forth several
    // times; while paletteBatch is above 0 only the state is kept and the
    // colours of the last state are set once at the end.
    bool palettePending : 1;
    bool readableSuggestion : 1;
    // Completion starts once the text is this long.
    int minimumCompletionLength = 1;
    int paletteBatch = 0;

    // Read once per process, by the first line edit.
    static bool backspaceCompletes;
    static bool backspaceCompletesRead;
};

/**
 * Holds back the selection colours for as long as it lives, then sets those
 * of the last state once (unless the line edit is gone by then).
 */
class ZelLineEditPaletteBatch
{
public:
    explicit ZelLineEditPaletteBatch(ZelLineEditPrivate *d)
        : m_edit(d->q)
        , m_d(d)
    {
        ++m_d->paletteBatch;
    }
    ~ZelLineEditPaletteBatch()
    {
        if (!m_edit) {
            return;
        }
        Q_ASSERT(m_d->paletteBatch > 0);
        if (--m_d->paletteBatch == 0 && m_d->palettePending) {
            m_d->palettePending = false;
            m_d->applySelectionPalette();
        }
    }
    ZelLineEditPaletteBatch(const ZelLineEditPaletteBatch &) = delete;
    ZelLineEditPaletteBatch &operator=(const ZelLineEditPaletteBatch &) = delete;

private:
    QPointer<ZelLineEdit> m_edit;
    ZelLineEditPrivate *const m_d;
};

/**
 * Keeps selection changes from turning a suggested tail into the user's
 * selection for as long as it lives (unless the line edit is gone by then).
 */
class ZelSelectionChangeGuard
{
public:
    explicit ZelSelectionChangeGuard(ZelLineEditPrivate *d)
        : m_edit(d->q)
        , m_d(d)
        , m_previous(d->ignoreSelectionChange)
    {
        m_d->ignoreSelectionChange = true;
    }
    ~ZelSelectionChangeGuard()
    {
        if (m_edit) {
            m_d->ignoreSelectionChange = m_previous;
        }
    }
    ZelSelectionChangeGuard(const ZelSelectionChangeGuard &) = delete;
    ZelSelectionChangeGuard &operator=(const ZelSelectionChangeGuard &) = delete;

private:
    QPointer<ZelLineEdit> m_edit;
    ZelLineEditPrivate *const m_d;
    const bool m_previous;
};

#endif // ZELLINEEDIT_P_H
