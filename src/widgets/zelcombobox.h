#ifndef ZELCOMBOBOX_H
#define ZELCOMBOBOX_H

#include "zelcompletion_export.h"

#include <zelcompletion.h>
#include <zelcompletionbase.h>

#include <QComboBox>
#include <QIcon>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class QContextMenuEvent;
class QLineEdit;
class QMenu;
class QUrl;
class ZelComboBoxPrivate;
class ZelCompletionBox;
class ZelLineEdit;

/**
 * @brief A combo box that takes part in text completion.
 *
 * When editable, its editor is a ZelLineEdit that the combo box makes its
 * ZelCompletionBase delegate: the completion mode, the key bindings, the
 * signal flags and the completion object set on the combo box are the line
 * edit's. The line edit completes while the user types; the combo box
 * re-emits the line edit's completion signals as its own.
 *
 * A read-only combo box has no line edit; makeCompletion() then runs the
 * keyboard search of the popup's item view.
 */
class ZELCOMPLETION_EXPORT ZelComboBox : public QComboBox, public ZelCompletionBase
{
    Q_OBJECT
    /// Whether the line edit completes inline (CompletionAuto).
    Q_PROPERTY(bool autoCompletion READ autoCompletion WRITE setAutoCompletion)
    /// Whether Return and Enter are consumed by the line edit.
    Q_PROPERTY(bool trapReturnKey READ trapReturnKey WRITE setTrapReturnKey)
    /// Whether completion finds items by any part of them (see ZelLineEdit::setMatchAnywhere()).
    Q_PROPERTY(bool matchAnywhere READ matchAnywhere WRITE setMatchAnywhere NOTIFY matchAnywhereChanged)
    /// The characters that separate the entries of a list in the editor. Default: none.
    Q_PROPERTY(QString tokenSeparators READ tokenSeparators WRITE setTokenSeparators)
    /// Whether accepting a popup row for an entry adds a separator and a space. Default: true.
    Q_PROPERTY(bool tokenSeparatorAppended READ isTokenSeparatorAppended WRITE setTokenSeparatorAppended)
    /// Whether the delete-entry shortcut removes the popup's highlighted row (see
    /// ZelLineEdit::setEntryRemovalEnabled()).
    Q_PROPERTY(bool entryRemovalEnabled READ isEntryRemovalEnabled WRITE setEntryRemovalEnabled)

public:
    /** Creates a read-only combo box (no editor). */
    explicit ZelComboBox(QWidget *parent = nullptr);

    /**
     * Creates a combo box; with @p editable true its editor is a new
     * ZelLineEdit with the clear button switched on.
     */
    explicit ZelComboBox(bool editable, QWidget *parent = nullptr);

    /** Destroys the combo box; its editor goes with it. */
    ~ZelComboBox() override;

    /** Shows the display form of @p url (never a password) as the edit text. */
    void setEditUrl(const QUrl &url);

    /** Appends an item with the display form of @p url. */
    void addUrl(const QUrl &url);

    /** Appends an item with @p icon and the display form of @p url. */
    void addUrl(const QIcon &icon, const QUrl &url);

    /** Inserts an item with the display form of @p url at @p index. */
    void insertUrl(int index, const QUrl &url);

    /** Inserts an item with @p icon and the display form of @p url at @p index. */
    void insertUrl(int index, const QIcon &icon, const QUrl &url);

    /** Replaces the text of item @p index by the display form of @p url; the icon stays. */
    void changeUrl(int index, const QUrl &url);

    /** Replaces icon and text of item @p index by @p icon and the display form of @p url. */
    void changeUrl(int index, const QIcon &icon, const QUrl &url);

    /** Returns the editor's cursor position, or -1 when the combo box is not editable. */
    int cursorPosition() const;

    /**
     * Switches inline completion on (CompletionAuto) or off
     * (CompletionDropdown). Does nothing without a ZelLineEdit.
     */
    virtual void setAutoCompletion(bool autocomplete);

    /** Returns whether the completion mode is CompletionAuto. */
    bool autoCompletion() const;

    /** Returns whether URLs dropped on the line edit become its text; false without one. */
    bool urlDropsEnabled() const;

    /** Returns whether some item's text equals @p text exactly; false for an empty text. */
    bool contains(const QString &text) const;

    /**
     * Sets the Return-key trap and passes it to the ZelLineEdit. Without one
     * the setting is remembered for a line edit installed later and a
     * warning is logged.
     */
    void setTrapReturnKey(bool trap);

    /** Returns the Return-key trap setting. */
    bool trapReturnKey() const;

    /**
     * Makes the editor hold a list of entries separated by the characters
     * of @p separators and complete the entry at the cursor (see
     * ZelLineEdit::setTokenSeparators()). Kept for an editor set later.
     */
    void setTokenSeparators(const QString &separators);
    /** Returns the characters that separate entries in the editor. */
    QString tokenSeparators() const;
    /** See ZelLineEdit::setTokenSeparatorAppended(). Kept for an editor set later. */
    void setTokenSeparatorAppended(bool append);
    /** Returns whether accepting a popup row adds a separator. */
    bool isTokenSeparatorAppended() const;

    /** Sets ZelLineEdit::matchAnywhere() of the editor, and of every later editor. */
    void setMatchAnywhere(bool enable);
    /** Returns whether completion finds items by any part of them. */
    bool matchAnywhere() const;

    /** Shows the editor's "Match Anywhere" menu entry (see ZelLineEdit::setMatchAnywhereMenuEntryShown()). */
    void setMatchAnywhereMenuEntryShown(bool show);
    /** Returns whether the editor's context menu offers the "Match Anywhere" entry. */
    bool isMatchAnywhereMenuEntryShown() const;

    /**
     * Sets ZelLineEdit::isEntryRemovalEnabled() of the editor, and of every
     * later editor. Off by default.
     */
    void setEntryRemovalEnabled(bool enable);
    /** Returns whether the user can remove the popup's highlighted row. */
    bool isEntryRemovalEnabled() const;

    /**
     * Returns the line edit's popup, created first if @p create is true;
     * @c nullptr without a ZelLineEdit.
     */
    ZelCompletionBox *completionBox(bool create = true);

    /**
     * Installs @p edit as the editor. On a read-only combo box a plain
     * QLineEdit is deleted later (the caller's pointer stays valid until
     * the event loop runs) and replaced by a new ZelLineEdit. A ZelLineEdit
     * becomes the delegate, receives the surviving completion object and the
     * Return-key trap, and has its signals re-emitted by the combo box.
     * Installing the editor that is already installed changes nothing.
     */
    virtual void setLineEdit(QLineEdit *edit);

    /**
     * Makes the combo box editable with a new ZelLineEdit (clear button on),
     * or read-only. Replaces QComboBox::setEditable().
     */
    void setEditable(bool editable);

    /** Returns the context menu that the line edit last showed, or @c nullptr. */
    QMenu *contextMenu() const;

    /** QComboBox's minimum size, widened by the space of the line edit's clear button. */
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    /** Return or Enter was pressed in the line edit; @p text is the shown text. */
    void returnPressed(const QString &text);

    /** The line edit requested a completion of the given text. */
    void completion(const QString &text);

    /** The line edit's substring completion key was pressed on the given text. */
    void substringCompletion(const QString &text);

    /** A rotation key of @p type was pressed in the line edit. */
    void textRotation(ZelCompletionBase::KeyBindingType type);

    /** The user changed the completion mode in the line edit's context menu. */
    void completionModeChanged(ZelCompletion::CompletionMode mode);

    /** matchAnywhere() changed to @p enabled, in code or in the editor's context menu. */
    void matchAnywhereChanged(bool enabled);

    /** The user removed the popup row holding @p text (see setEntryRemovalEnabled()). */
    void completionEntryRemoved(const QString &text);

    /**
     * The line edit is about to show @p contextMenu; receivers may add
     * entries. contextMenu() already returns it.
     */
    void aboutToShowContextMenu(QMenu *contextMenu);

public Q_SLOTS:
    /** Replaces the edit text by the previous or next match. */
    void rotateText(ZelCompletionBase::KeyBindingType type);

    /** Passes a completed text to the line edit. */
    void setCompletedText(const QString &text) override;

    /** Passes a list of matches to the line edit's popup. */
    void setCompletedItems(const QStringList &items, bool autoSuggest = true) override;

    /**
     * Makes the first item whose text equals @p item current. If there is
     * none and @p insert is true, adds @p item at @p index (appends it when
     * @p index is negative) and makes it current; an index past the end
     * appends. Without a match and without insertion no item is current.
     */
    void setCurrentItem(const QString &item, bool insert = false, int index = -1);

protected Q_SLOTS:
    /**
     * Completes @p text through the line edit; without one, runs the
     * popup view's keyboard search (nothing for a null text).
     */
    virtual void makeCompletion(const QString &text);

public:
    /**
     * Passes a completed text to the line edit.
     * @param text the completed text
     * @param marked whether the part after the typed text is selected
     */
    virtual void setCompletedText(const QString &text, bool marked);

protected:
    /**
     * Shows the line edit's context menu, as QComboBox does, also when the
     * line edit is taken away while its menu is open.
     */
    void contextMenuEvent(QContextMenuEvent *event) override;

    /** For subclasses: builds the combo box around @p dd, which it then owns. */
    ZelComboBox(ZelComboBoxPrivate &dd, QWidget *parent);

    /** The private data, shared with subclasses that extend it. */
    std::unique_ptr<ZelComboBoxPrivate> const d_ptr;

private:
    Q_DECLARE_PRIVATE(ZelComboBox)
    friend class ZelComboBoxPrivate;
    Q_DISABLE_COPY(ZelComboBox)
};

#endif // ZELCOMBOBOX_H
