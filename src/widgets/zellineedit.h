#ifndef ZELLINEEDIT_H
#define ZELLINEEDIT_H

#include "zelcompletion_export.h"

#include <zelcompletionbase.h>

#include <QLineEdit>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class QContextMenuEvent;
class QEvent;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QPaintEvent;
class QResizeEvent;
class QUrl;
class ZelCompletionBox;
class ZelCompletionSource;
class ZelLineEditPrivate;

/**
 * @brief A line edit that completes while the user types.
 *
 * Depending on the completion mode, a completion is written inline as a
 * selected, dimmed "suggested tail" after the typed text, or the matches are
 * shown in a ZelCompletionBox popup under the field. The user chooses the
 * mode in the context menu; completion, match rotation and substring
 * completion are bound to keys (see ZelCompletionBase).
 *
 * Read-only line edits can show a text that is too wide squeezed, with
 * "..." in the middle and the full text in the tooltip and on the clipboard.
 */
class ZELCOMPLETION_EXPORT ZelLineEdit : public QLineEdit, public ZelCompletionBase
{
    Q_OBJECT
    /// Whether Return and Enter are consumed by the line edit (see setTrapReturnKey()).
    Q_PROPERTY(bool trapEnterKeyEvent READ trapReturnKey WRITE setTrapReturnKey)
    /// Whether a read-only line edit squeezes a text that is too wide.
    Q_PROPERTY(bool squeezedTextEnabled READ isSqueezedTextEnabled WRITE setSqueezedTextEnabled)
    /// Whether screen readers hear of suggestions (inline and in the box). Default: true.
    Q_PROPERTY(bool accessibilityAnnouncements READ accessibilityAnnouncements WRITE setAccessibilityAnnouncements)
    /// Whether a suggested tail is drawn readable (4.5:1 on the base colour) but
    /// dimmer than typed text. Default: the "Readable inline suggestion" key of the
    /// global configuration, off when absent.
    Q_PROPERTY(bool readableSuggestion READ readableSuggestion WRITE setReadableSuggestion)
    /// The length the text must have before completion starts. Default: 1.
    Q_PROPERTY(int completionMinimumLength READ completionMinimumLength WRITE setCompletionMinimumLength)
    /// Whether the popup lists the matches when the field gets the focus. Default: false.
    Q_PROPERTY(bool showCompletionsOnFocus READ showCompletionsOnFocus WRITE setShowCompletionsOnFocus)
    /// Whether the popup lists all items when the user empties the field. Default: false.
    Q_PROPERTY(bool showCompletionsOnEmpty READ showCompletionsOnEmpty WRITE setShowCompletionsOnEmpty)
    /// Whether completion finds items by any part of them (see setMatchAnywhere()).
    Q_PROPERTY(bool matchAnywhere READ matchAnywhere WRITE setMatchAnywhere NOTIFY matchAnywhereChanged)
    /// The characters that separate the entries of a list (see setTokenSeparators()). Default: none.
    Q_PROPERTY(QString tokenSeparators READ tokenSeparators WRITE setTokenSeparators)
    /// Whether accepting a popup row for an entry adds a separator and a space. Default: true.
    Q_PROPERTY(bool tokenSeparatorAppended READ isTokenSeparatorAppended WRITE setTokenSeparatorAppended)
    /// Whether the delete-entry shortcut removes the popup's highlighted row. Default: false.
    Q_PROPERTY(bool entryRemovalEnabled READ isEntryRemovalEnabled WRITE setEntryRemovalEnabled)

public:
    /**
     * Creates a line edit holding @p string. The text does not count as
     * entered by the user: userText() stays empty until the text changes.
     */
    explicit ZelLineEdit(const QString &string, QWidget *parent = nullptr);

    /** Creates an empty line edit. */
    explicit ZelLineEdit(QWidget *parent = nullptr);

    /** Destroys the line edit with its popup. */
    ~ZelLineEdit() override;

    /** Shows @p url in its display form (no password, decoded characters). */
    void setUrl(const QUrl &url);

    /**
     * Sets the completion mode. Without the "lineedit_text_completion"
     * authorization, or when the echo mode is not QLineEdit::Normal, the mode
     * becomes CompletionNone.
     */
    void setCompletionMode(ZelCompletion::CompletionMode mode) override;

    /**
     * Disables (or enables again) the entry of @p mode in the context menu's
     * mode submenu. Only menus built afterwards are affected.
     */
    void setCompletionModeDisabled(ZelCompletion::CompletionMode mode, bool disable);

    /**
     * Makes completion find items by any part of them: switches the
     * completion object's match kinds to all of Prefix, WordStart,
     * Substring and Fuzzy and ignores letter case and diacritics; off
     * gives back prefix matching and the folding the object had before.
     * Inline completion stays prefix completion. Off by default. Without
     * the "lineedit_text_completion" authorization the setting stays off.
     * A completion object installed later gets the setting too.
     */
    void setMatchAnywhere(bool enable);
    /** Returns whether completion finds items by any part of them. */
    bool matchAnywhere() const;

    /**
     * Shows (or hides) the checkable "Match Anywhere" entry at the end of
     * the "Text Completion" submenu, by which the user switches
     * matchAnywhere(). Hidden by default. Only menus built afterwards are
     * affected.
     */
    void setMatchAnywhereMenuEntryShown(bool show);
    /** Returns whether the context menu offers the "Match Anywhere" entry. */
    bool isMatchAnywhereMenuEntryShown() const;

    /**
     * Makes the field hold a list of entries ("To:" fields, tags, keywords)
     * separated by any of the characters of @p separators, for example
     * ",;". Completion, the suggested tail, the popup, rotation, substring
     * completion and a completion source then work on the entry the cursor
     * stands in, without its leading whitespace; what they write replaces
     * that entry only and leaves the rest of the text as it is. A separator
     * inside double quotes belongs to its entry ("a, b"\@example.org,
     * "Name, Other" <x\@example.org>). Quotes, backslashes and surrogate
     * halves are not taken as separators. An empty string (the default)
     * completes the whole text.
     */
    void setTokenSeparators(const QString &separators);
    /** Returns the characters that separate entries, empty when the field holds one text. */
    QString tokenSeparators() const;

    /**
     * With token separators set: whether accepting a popup row (Return or
     * a click) writes the first separator and a space after the entry when
     * it is the last one, or moves the cursor past the separator that
     * follows it. On by default.
     */
    void setTokenSeparatorAppended(bool append);
    /** Returns whether accepting a popup row adds a separator. */
    bool isTokenSeparatorAppended() const;

    /**
     * Lets the user remove the highlighted row of the popup with the keys
     * of ZelStandardShortcut::DeleteCompletionEntry (Shift+Delete by
     * default). The text then leaves the completion object (when the line
     * edit fills the popup from it) and completionEntryRemoved() is
     * emitted, so that the application can forget it too. Off by default,
     * because Shift+Delete also cuts; with no row highlighted it still does.
     */
    void setEntryRemovalEnabled(bool enable);
    /** Returns whether the popup's rows can be removed by the user. */
    bool isEntryRemovalEnabled() const;

    /**
     * Returns the popup, creating it first when @p create is true and there
     * is none yet; otherwise @c nullptr when there is none.
     */
    virtual ZelCompletionBox *completionBox(bool create = true);

    /**
     * Installs a completion object and, with @p handleSignals, shows the
     * lists of its matches() signal in the popup.
     */
    void setCompletionObject(ZelCompletion *completionObject, bool handleSignals = true) override;

    /**
     * Copies the selection; in a squeezed display, the part of the full
     * text that the selection stands for.
     */
    virtual void copy() const;

    /** Sets whether Return and Enter without modifiers are consumed here. */
    void setTrapReturnKey(bool trap);

    /** Returns whether Return and Enter are consumed here. */
    bool trapReturnKey() const;

    /**
     * Completes from @p source (not owned; nullptr stops): while the user
     * types, the source is asked and only its latest answer is shown, in the
     * popup in the dropdown modes and in CompletionManual, inline in
     * CompletionAuto and CompletionShortAuto. Up, Down, Return and Escape
     * work on its rows as on local items. The line edit then emits
     * completion() and stops handling it itself (emitSignals() true,
     * handleSignals() false); both flags are given back when the source is
     * removed. The completion object's items are shown only with
     * ZelCompletionSource::setLocalItemsMerged().
     */
    void setCompletionSource(ZelCompletionSource *source);
    /** Returns the source set with setCompletionSource(), or nullptr. */
    ZelCompletionSource *completionSource() const;

    /**
     * Uses @p box as the popup. Only the first popup is taken; later calls
     * are ignored. It is connected only if handleSignals() is true now.
     */
    void setCompletionBox(ZelCompletionBox *box);

    /** Returns the size that Qt's clear button takes, or an invalid size when it is off. */
    QSize clearButtonUsedSize() const;

    /** Returns whether dropped URLs become the text; true for every line edit. */
    bool urlDropsEnabled() const;

    /** Switches squeezing on or off; nothing is squeezed or restored at once. */
    void setSqueezedTextEnabled(bool enable);

    /** Returns whether squeezing is switched on. */
    bool isSqueezedTextEnabled() const;

    /// Turns the accessibility announcements of the field and its box on or off.
    void setAccessibilityAnnouncements(bool enable);
    /// Whether screen readers hear of suggestions. Default: true.
    bool accessibilityAnnouncements() const;

    /// Draws a suggested tail in a readable colour instead of the disabled-text colour.
    void setReadableSuggestion(bool readable);
    /// Whether a suggested tail is drawn in the readable colour.
    bool readableSuggestion() const;

    /// Completion starts once the text has at least @p length characters (1 or more).
    void setCompletionMinimumLength(int length);
    /// The length the text must have before completion starts.
    int completionMinimumLength() const;

    /**
     * Lists the matches of the current text (all items, in their order, for
     * an empty field) in the popup whenever the field gets the focus. Only in
     * the dropdown modes and in Manual mode.
     */
    void setShowCompletionsOnFocus(bool show);
    /// Whether the popup opens when the field gets the focus.
    bool showCompletionsOnFocus() const;

    /**
     * Lists all items, in their order, in the popup when the user empties
     * the field, instead of closing it. Only in the dropdown modes.
     */
    void setShowCompletionsOnEmpty(bool show);
    /// Whether the popup lists all items on an emptied field.
    bool showCompletionsOnEmpty() const;

    /** Returns the full text of a squeezed display, otherwise text(). */
    QString originalText() const;

    /** Returns the text as the user last entered it, without a suggested tail. */
    QString userText() const;

    /** Returns whether completions are written into the line edit in the current mode. */
    bool autoSuggest() const;

    /**
     * Marks the selection as the user's (true) or as a suggested tail
     * (false) and sets the selection colours accordingly. Accepting a
     * suggested tail reports the whole text as edited.
     */
    void setUserSelection(bool userSelection);

    /**
     * Emits completion() if signals are emitted, then runs
     * makeCompletion() if signals are handled.
     */
    void doCompletion(const QString &text);

    /**
     * Builds the context menu: Qt's standard menu with a Clear entry and the
     * "Text Completion" submenu. The caller owns the menu.
     */
    QMenu *createStandardContextMenu();

Q_SIGNALS:
    /** The user activated @p text in the popup. */
    void completionBoxActivated(const QString &text);

    /** Return or Enter was pressed; @p text is the shown text. */
    void returnKeyPressed(const QString &text);

    /**
     * A completion of @p text was requested. Emitted only while emitSignals()
     * is true, which is off in a new line edit and switched on by installing
     * a completion object (completionObject() or setCompletionObject()).
     *
     * To fill the popup by hand, switch on emitSignals(), answer this signal
     * with setCompletedItems() and switch handleSignals() off so that the
     * line edit does not complete as well. The popup follows Up and Down and
     * takes Return only if it was made while handleSignals() was still true:
     * call completionBox() before setHandleSignals(false). A
     * ZelCompletionSource (setCompletionSource()) does all of this and also
     * drops answers that came too late.
     *
     * With token separators (setTokenSeparators()), @p text is the entry at
     * the cursor, and so is the text of substringCompletion().
     */
    void completion(const QString &text);

    /** The substring completion key was pressed on @p text. */
    void substringCompletion(const QString &text);

    /** A rotation key of @p type was pressed. */
    void textRotation(ZelCompletionBase::KeyBindingType type);

    /** The user changed the completion mode in the context menu to @p mode. */
    void completionModeChanged(ZelCompletion::CompletionMode mode);

    /** matchAnywhere() changed to @p enabled, by setMatchAnywhere() or in the context menu. */
    void matchAnywhereChanged(bool enabled);

    /** Emitted with the finished context menu right before it is shown. */
    void aboutToShowContextMenu(QMenu *contextMenu);

    /** The user clicked Qt's clear button. */
    void clearButtonClicked();

    /**
     * The user removed the popup row holding @p text with the delete-entry
     * shortcut (see setEntryRemovalEnabled()).
     */
    void completionEntryRemoved(const QString &text);

public Q_SLOTS:
    /**
     * Switches read-only mode. A read-only line edit uses the window
     * background and squeezes its text if squeezing is on.
     */
    virtual void setReadOnly(bool readOnly);

    /** Replaces the text by the previous or next match of the completion object. */
    void rotateText(ZelCompletionBase::KeyBindingType type);

    /** Writes @p text as a completion, marked in the modes that suggest inline. */
    void setCompletedText(const QString &text) override;

    /**
     * Shows @p items in the popup and, if @p autoSuggest is true and the
     * mode writes inline, the first one as a suggested tail.
     */
    void setCompletedItems(const QStringList &items, bool autoSuggest = true) override;

    /** Switches squeezing on and sets @p text. */
    void setSqueezedText(const QString &text);

    /** Sets the text; a read-only line edit with squeezing on squeezes it. */
    virtual void setText(const QString &text);

protected Q_SLOTS:
    /** Asks the completion object for a completion of @p text and shows it by mode. */
    virtual void makeCompletion(const QString &text);

    /** The popup was cancelled: restores @p cancelText (or drops the suggested tail). */
    void userCancelled(const QString &cancelText);

public:
    /**
     * Writes a completion into the line edit.
     * @param text the completed text
     * @param marked whether the part after the typed text is selected
     */
    virtual void setCompletedText(const QString &text, bool marked);

protected:
    /** Handles palette changes, the clear button and shortcut overrides. */
    bool event(QEvent *event) override;

    /** Standard editing shortcuts first, then completion, then QLineEdit. */
    void keyPressEvent(QKeyEvent *event) override;

    /** Re-squeezes a squeezed text to the new width. */
    void resizeEvent(QResizeEvent *event) override;

    /** Paints as QLineEdit does. */
    void paintEvent(QPaintEvent *event) override;

    /** Middle-click and triple-click handling. */
    void mousePressEvent(QMouseEvent *event) override;

    /** Starts the triple-click interval. */
    void mouseDoubleClickEvent(QMouseEvent *event) override;

    /** Puts the full text behind a squeezed selection into the selection clipboard. */
    void mouseReleaseEvent(QMouseEvent *event) override;

    /** Shows the context menu of createStandardContextMenu(). */
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    friend class ZelLineEditPrivate;
    std::unique_ptr<ZelLineEditPrivate> const d_ptr;
    Q_DECLARE_PRIVATE(ZelLineEdit)

    Q_DISABLE_COPY(ZelLineEdit)
};

#endif // ZELLINEEDIT_H
