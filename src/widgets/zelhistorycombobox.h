#ifndef ZELHISTORYCOMBOBOX_H
#define ZELHISTORYCOMBOBOX_H

#include "zelcompletion_export.h"

#include <zelcombobox.h>

#include <QDateTime>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <functional>

class QKeyEvent;
class QMenu;
class QWheelEvent;
class ZelConfigGroup;
class ZelHistoryComboBoxPrivate;

/**
 * @brief An editable combo box whose items are a history of entered texts,
 * newest first.
 *
 * addToHistory() removes older duplicates, puts the new entry at the top,
 * cuts the list to maxCount() and keeps the completion object in step, so
 * that typing completes from the history with the most used entries weighted
 * highest. The rotate-up and rotate-down standard shortcuts and the mouse
 * wheel walk through the history and back to the text that was typed before
 * the walk began. The line edit's context menu gets a "Clear History" entry.
 *
 * The application can load and save the texts itself (historyItems(),
 * setHistoryItems()), or the whole history with weights and time stamps
 * through saveHistory() and restoreHistory(). Each entry carries the time
 * it was last added; with a maximumAge() entries older than that leave the
 * history and the completion object. With entryRemovalEnabled() the user
 * removes the highlighted popup row with Shift+Delete.
 */
class ZELCOMPLETION_EXPORT ZelHistoryComboBox : public ZelComboBox
{
    Q_OBJECT
    /// The history, newest first; writing it leaves the completion object alone.
    Q_PROPERTY(QStringList historyItems READ historyItems WRITE setHistoryItems)
    /// The age in seconds after which an entry leaves the history; 0 (the default) keeps entries forever.
    Q_PROPERTY(qint64 maximumAge READ maximumAge WRITE setMaximumAge)

public:
    /** Creates a history combo box that completes from its history. */
    explicit ZelHistoryComboBox(QWidget *parent = nullptr);

    /**
     * Creates a history combo box; with @p useCompletion it creates a
     * completion object in Weighted order at once.
     */
    explicit ZelHistoryComboBox(bool useCompletion, QWidget *parent = nullptr);

    /** Destroys the combo box. */
    ~ZelHistoryComboBox() override;

    /** Replaces the history by @p items (newest first); the completion object is not touched. */
    void setHistoryItems(const QStringList &items);

    /**
     * Replaces the history by @p items (newest first), cut to maxCount().
     * With @p setCompletionList the completion object's items become the
     * same texts, each counted once.
     */
    void setHistoryItems(const QStringList &items, bool setCompletionList);

    /** Returns the texts of all entries, newest first. */
    QStringList historyItems() const;

    /**
     * Removes every entry whose text is @p item, and the text from the
     * completion object, with its uses in Frecency order. The edit text is
     * kept.
     * @return whether any entry was removed
     */
    bool removeFromHistory(const QString &item);

    /** Returns whether a completion object exists. */
    bool useCompletion() const;

    /**
     * Sets the function that gives the icon of each entry added from now
     * on; existing entries keep their icons. An empty function means no icons.
     */
    void setIconProvider(std::function<QIcon(const QString &)> providerFunction);

    /**
     * Appends the non-empty texts of @p items at the end (oldest end),
     * without duplicate check, length limit or completion update.
     */
    void insertItems(const QStringList &items);
    // Code written for QComboBox keeps compiling.
    using QComboBox::insertItems;

    /**
     * Sets the age in seconds after which an entry leaves the history and
     * the completion object; 0 or less keeps entries forever (the default).
     * The age counts from the time the entry was last added (or restored
     * with its time stamp). Expired entries go at once, and then whenever
     * the history is used: on addToHistory(), while the user types, when a
     * rotation starts, on restoreHistory() and on removeExpiredEntries();
     * saveHistory() leaves them out.
     */
    void setMaximumAge(qint64 seconds);
    /** Returns the maximum age of an entry in seconds; 0 means no limit. */
    qint64 maximumAge() const;

    /**
     * Returns the time at which the entry at @p index was last added, in
     * UTC; an invalid time for an index out of range.
     */
    QDateTime entryTime(int index) const;

    /**
     * Sets the clock that time stamps and ages are read from; an empty
     * function means QDateTime::currentDateTimeUtc().
     */
    void setClock(const std::function<QDateTime()> &clock);

    /**
     * Writes the whole history (texts, newest first, with the weights of the
     * completion object and the time stamps) to @p group, replacing what an
     * earlier call wrote there. Any text survives, commas, colons, line
     * breaks and lone surrogates included. Expired entries are not written.
     * Call ZelConfigGroup::sync() to put it on disk.
     * @return false when the group is invalid or refused the entries
     */
    bool saveHistory(ZelConfigGroup &group) const;

    /**
     * Replaces the history by the one saveHistory() wrote to @p group, cut
     * to maxCount(), and (with a completion object) the completion object's
     * items by its texts and weights. Expired entries are dropped.
     * @return false, changing nothing, when the group holds no history in a
     * known format
     */
    bool restoreHistory(const ZelConfigGroup &group);

public Q_SLOTS:
    /**
     * Adds @p item as the newest entry. Older entries with the same text go
     * unless duplicatesEnabled(); the list is cut to maxCount(). The
     * completion object gains the text (its weight grows with every use) and
     * loses the texts that left the list.
     */
    void addToHistory(const QString &item);

    /**
     * Empties the history and the completion object, with the uses it
     * recorded in Frecency order; the edit text is kept.
     */
    void clearHistory();

    /** Ends a rotation through the history. */
    void reset();

    /**
     * Removes the entries older than maximumAge() from the history and the
     * completion object; the edit text is kept.
     * @return the number of entries removed
     */
    int removeExpiredEntries();

Q_SIGNALS:
    /** The user cleared the history through the context menu. */
    void cleared();

protected:
    /** Rotates through the history on the rotate-up and rotate-down shortcuts. */
    void keyPressEvent(QKeyEvent *event) override;

    /** Rotates through the history while the popup is closed. */
    void wheelEvent(QWheelEvent *event) override;

private:
    Q_DECLARE_PRIVATE(ZelHistoryComboBox)
    friend class ZelHistoryComboBoxPrivate;
    Q_DISABLE_COPY(ZelHistoryComboBox)
};

#endif // ZELHISTORYCOMBOBOX_H
