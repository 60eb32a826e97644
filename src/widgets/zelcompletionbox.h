/*
    This file is part of the ZelCompletion library.
*/

#ifndef ZELCOMPLETIONBOX_H
#define ZELCOMPLETIONBOX_H

#include "zelcompletion_export.h"

#include <QListWidget>
#include <QStringList>

#include <memory>

class ZelCompletionBoxPrivate;
class QEvent;

/**
 * @class ZelCompletionBox zelcompletionbox.h ZelCompletionBox
 *
 * @brief A popup list of completion matches shown under (or above) a text field.
 *
 * The box is a frameless top-level window that never takes the keyboard focus:
 * the field (the parent given to the constructor) keeps it. While the box is
 * shown it filters the events of the whole application, so that it sees the
 * field's navigation keys (Up, Down, PageUp, PageDown, Escape, Tab and Backtab,
 * Shift+Return, Ctrl+Home, Ctrl+End) before the field does, and so that a click
 * anywhere outside it closes it.
 *
 * The box sizes itself to the field's width and to at most 15 rows, and opens
 * above the field when it would not fit on the screen below it.
 *
 * Moving the highlight emits the list's own currentTextChanged() with the
 * highlighted text; choosing an entry with the mouse emits textActivated();
 * Escape emits userCancelled() with the text set by setCancelledText().
 */
class ZELCOMPLETION_EXPORT ZelCompletionBox : public QListWidget
{
    Q_OBJECT
    /// Whether Tab and Backtab move the highlight. Default: true.
    Q_PROPERTY(bool isTabHandling READ isTabHandling WRITE setTabHandling)
    /// The text sent with userCancelled() on Escape; made null whenever the box hides.
    Q_PROPERTY(QString cancelledText READ cancelledText WRITE setCancelledText)
    /// Whether a click outside the box leaves the highlighted text alone. Default: true.
    Q_PROPERTY(bool activateOnSelect READ activateOnSelect WRITE setActivateOnSelect)
    /// Whether screen readers hear how many rows the box shows and which one is highlighted. Default: true.
    Q_PROPERTY(bool accessibilityAnnouncements READ accessibilityAnnouncements WRITE setAccessibilityAnnouncements)
    /// Whether the delete-entry shortcut removes the highlighted row. Default: false.
    Q_PROPERTY(bool entryRemovalEnabled READ isEntryRemovalEnabled WRITE setEntryRemovalEnabled)

public:
    /**
     * The item data role that holds the parts of a row's text to draw
     * emphasised: a QList<ZelMatch::Range> of (start, length) in UTF-16
     * units. The box draws them bold, and in the palette's link colour where
     * that stands out enough against the row's background. Rows that the
     * style draws show no emphasis.
     */
    static constexpr int MatchRangesRole = Qt::UserRole + 0x5a31;

    /**
     * Creates a hidden box.
     * @param parent the field that the box completes for; also its parent widget.
     *        Without a parent the box installs no event filter and keeps its position.
     */
    explicit ZelCompletionBox(QWidget *parent = nullptr);

    /// Destroys the box.
    ~ZelCompletionBox() override;

    /// The preferred size: the field's width and the height of up to 15 rows plus the frame.
    QSize sizeHint() const override;

    /// Whether Tab and Backtab move the highlight.
    bool isTabHandling() const;

    /**
     * The text that userCancelled() carries when the user presses Escape.
     * A null string (the default, and after every hide) means that Escape only hides the box.
     */
    QString cancelledText() const;

    /**
     * Whether highlighting alone is enough for the field to take the text.
     * When false, a click outside the box first emits currentTextChanged()
     * with the highlighted text (unless the click lands on a scroll bar).
     */
    bool activateOnSelect() const;

    /// Whether screen readers hear of the rows and the highlight. Default: true.
    bool accessibilityAnnouncements() const;

    /// The texts of all rows, first to last.
    QStringList items() const;

    /**
     * Whether the keys of ZelStandardShortcut::DeleteCompletionEntry
     * (Shift+Delete by default), pressed in the field while a row is
     * highlighted, remove that row (see removeCurrentEntry()). Off by
     * default: the keys then reach the field as before, where Shift+Delete
     * cuts.
     */
    bool isEntryRemovalEnabled() const;

    /**
     * Removes the highlighted row and emits entryRemoved() with its text.
     * The row that took its place (or the new last row) is highlighted and
     * the box stays open; removing the only row hides the box and, when a
     * cancelled text is set, emits userCancelled() with it so that the
     * field gets back what was typed.
     * @return false, changing nothing, when no row is highlighted
     */
    bool removeCurrentEntry();

public Q_SLOTS:
    /**
     * Inserts @p items before row @p index (a negative index inserts at the
     * start, an index past the end appends) and leaves no row highlighted.
     */
    void insertItems(const QStringList &items, int index = -1);

    /**
     * Replaces the rows by @p items. Existing rows are reused: only texts that
     * differ are changed, and rows are appended or removed at the end. The
     * highlighted row is not changed and no list signal is emitted.
     */
    void setItems(const QStringList &items);

    /**
     * Shows the box with no row highlighted and nothing selected, or hides it
     * when it has no rows. A box that is already shown is resized if needed.
     */
    virtual void popup();

    /// Turns the Tab and Backtab handling on or off.
    void setTabHandling(bool enable);

    /// Sets the text that userCancelled() carries; see cancelledText().
    void setCancelledText(const QString &text);

    /// Sets whether a click outside the box leaves the highlighted text alone; see activateOnSelect().
    void setActivateOnSelect(bool doEmit);

    /// Turns the accessibility announcements of the box on or off.
    void setAccessibilityAnnouncements(bool enable);

    /// Turns the removal of rows by the delete-entry shortcut on or off; see isEntryRemovalEnabled().
    void setEntryRemovalEnabled(bool enable);

    /// Moves the highlight one row down, from the last row to the first.
    void down();

    /// Moves the highlight one row up, from the first row (or none) to the last.
    void up();

    /// Moves the highlight one page down.
    void pageDown();

    /// Moves the highlight one page up.
    void pageUp();

    /// Highlights the first row.
    void home();

    /// Highlights the last row.
    void end();

    /**
     * Shows or hides the box. Showing places it under the field (or above it,
     * when it does not fit on the screen) and starts filtering the
     * application's events; hiding stops the filter and clears the cancelled text.
     */
    void setVisible(bool visible) override;

Q_SIGNALS:
    /// The user chose @p text with the mouse; the box is already hidden.
    void textActivated(const QString &text);

    /// The user pressed Escape while a cancelled text was set; carries that text.
    void userCancelled(const QString &);

    /**
     * The row holding @p text was removed by removeCurrentEntry() (the
     * delete-entry shortcut). Receivers remove the text from where the rows
     * come from, so that it is not offered again.
     */
    void entryRemoved(const QString &text);

protected:
    /**
     * The box's geometry at (0, 0): the field's width (at least the minimum
     * size hint's) and up to 15 rows plus the frame. Empty when the list is
     * empty or its first row has no valid rectangle.
     */
    QRect calculateGeometry() const;

    /**
     * Resizes the box to calculateGeometry(). A visible box keeps its position
     * (or its bottom edge, when it opened above the field); a hidden one is
     * placed at globalPositionHint(), kept on the screen's right edge and moved
     * above the field when it would pass the screen's bottom edge.
     */
    void resizeAndReposition();

    /// The global position just below the field's bottom-left corner; (0, 0) without a field.
    virtual QPoint globalPositionHint() const;

    /// Takes the field's navigation keys and outside clicks while the box is shown.
    bool eventFilter(QObject *watched, QEvent *event) override;

    /// Moves the highlight without telling assistive technology that the box took the focus.
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

protected Q_SLOTS:
    /// Hides the box and emits textActivated() with the text of @p item (if not null).
    virtual void slotActivated(QListWidgetItem *item);

private:
    friend class ZelCompletionBoxPrivate;
    std::unique_ptr<ZelCompletionBoxPrivate> const d_ptr;
    Q_DECLARE_PRIVATE(ZelCompletionBox)

    Q_DISABLE_COPY(ZelCompletionBox)
};

#endif // ZELCOMPLETIONBOX_H
