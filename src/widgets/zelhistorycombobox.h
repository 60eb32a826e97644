#ifndef ZELHISTORYCOMBOBOX_H
#define ZELHISTORYCOMBOBOX_H

#include "zelcompletion_export.h"

#include <zelcombobox.h>

#include <QIcon>
#include <QString>
#include <QStringList>

#include <functional>

class QKeyEvent;
class QMenu;
class QWheelEvent;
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
 * Loading and saving the history (historyItems(), setHistoryItems()) is left
 * to the application.
 */
class ZELCOMPLETION_EXPORT ZelHistoryComboBox : public ZelComboBox
{
    Q_OBJECT
    /// The history, newest first; writing it leaves the completion object alone.
    Q_PROPERTY(QStringList historyItems READ historyItems WRITE setHistoryItems)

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
