#include <ZelCompletion>
#include <ZelConfigGroup>
#include <ZelHistoryComboBox>
#include <ZelLineEdit>
#include <ZelSharedConfig>

// What the user picks comes first next time; picked three times in a row
// after the same typed text, it comes first for that text. Call it before
// the history is restored: in Frecency order items are read as they are.
void setUpLearningLocationBar(ZelHistoryComboBox *box)
{
    ZelCompletion *completion = box->completionObject();
    completion->setOrder(ZelCompletion::Frecency);
    completion->setFrecencyHalfLife(14 * 24 * 60 * 60); // a use counts half after two weeks
    completion->restoreFrecency(ZelSharedConfig::openConfig()->group("Location Frecency"));

    // The field records every row and inline completion the user accepts.
    auto save = [completion]() {
        ZelSharedConfig::Ptr config = ZelSharedConfig::openConfig();
        completion->saveFrecency(config->group("Location Frecency"));
        config->sync();
    };
    QObject::connect(box, &ZelComboBox::returnPressed, box, save);
    if (auto *edit = qobject_cast<ZelLineEdit *>(box->lineEdit()))
        QObject::connect(edit, &ZelLineEdit::completionBoxActivated, box, save);
}
