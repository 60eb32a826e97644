#ifndef ZELHISTORYCOMBOBOX_P_H
#define ZELHISTORYCOMBOBOX_P_H

#include "zelcombobox_p.h"
#include "zelhistorycombobox.h"

#include <QDateTime>

#include <functional>

class ZelHistoryComboBoxPrivate : public ZelComboBoxPrivate
{
public:
    explicit ZelHistoryComboBoxPrivate(ZelHistoryComboBox *qq)
        : ZelComboBoxPrivate(qq)
        , rotatedPastEnd(false)
    {
    }
    ~ZelHistoryComboBoxPrivate() override;

    void init(bool useCompletion);
    void rotateUp();
    void rotateDown();
    void addContextMenuItems(QMenu *menu);
    void simulateActivated(const QString &text);
    QIcon iconFor(const QString &text) const;
    // Drops a text from the completion object once no entry has it any more.
    void forgetIfGone(const QString &text);
    // The clock's time, in UTC.
    QDateTime now() const;
    // Sets the time stamp of the entry at @p index (to the clock's time).
    void stamp(int index);
    void setTime(int index, const QDateTime &time);
    // Removes the rows at @p rows (in rising order) and keeps a rotation
    // standing on the entries that stay.
    void removeRows(const QList<int> &rows);
    int expire();

    // The owner, through the back pointer of the base.
    ZelHistoryComboBox *hq() const
    {
        return static_cast<ZelHistoryComboBox *>(q);
    }

    QString typedText;
    int rotationIndex = -1;
    bool rotatedPastEnd : 1;
    std::function<QIcon(const QString &)> iconProvider;
    std::function<QDateTime()> clock;
    qint64 maximumAge = 0;
};

#endif // ZELHISTORYCOMBOBOX_P_H
