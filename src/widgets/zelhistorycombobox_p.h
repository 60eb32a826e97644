#ifndef ZELHISTORYCOMBOBOX_P_H
#define ZELHISTORYCOMBOBOX_P_H

#include "zelcombobox_p.h"
#include "zelhistorycombobox.h"

#include <functional>

class ZelHistoryComboBoxPrivate : public ZelComboBoxPrivate
{
public:
    explicit ZelHistoryComboBoxPrivate(ZelHistoryComboBox *qq)
        : ZelComboBoxPrivate(qq)
        , hq(qq)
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

    ZelHistoryComboBox *const hq;
    QString typedText;
    int rotationIndex = -1;
    bool rotatedPastEnd = false;
    std::function<QIcon(const QString &)> iconProvider;
};

#endif // ZELHISTORYCOMBOBOX_P_H
