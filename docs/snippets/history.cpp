#include <ZelConfigGroup>
#include <ZelHistoryComboBox>
#include <ZelSharedConfig>

// One entry per text: a text may contain any character but a line break.
static void writeList(ZelConfigGroup group, const QStringList &texts)
{
    for (const QString &key : group.keyList())
        group.deleteEntry(key);
    for (int i = 0; i < texts.size(); ++i)
        group.writeEntry(QString::number(i), texts.at(i));
}

static QStringList readList(const ZelConfigGroup &group)
{
    QStringList texts;
    for (int i = 0; group.hasKey(QString::number(i)); ++i)
        texts.append(group.readEntry(QString::number(i), QString()));
    return texts;
}

// Saves to the application's own file, "<appname>rc" in the user's config folder.
void saveHistory(ZelHistoryComboBox *box, const QString &name)
{
    ZelSharedConfig::Ptr config = ZelSharedConfig::openConfig();
    writeList(config->group(name + " History"), box->historyItems());
    // The completion object is in Weighted order: items() gives "text:weight".
    writeList(config->group(name + " Completion"), box->completionObject()->items());
    config->sync();
}

void restoreHistory(ZelHistoryComboBox *box, const QString &name)
{
    ZelSharedConfig::Ptr config = ZelSharedConfig::openConfig();
    box->setHistoryItems(readList(config->group(name + " History")));
    box->completionObject()->setItems(readList(config->group(name + " Completion")));
}

void setUpLocationBar(ZelHistoryComboBox *box)
{
    restoreHistory(box, "Location");
    // Every text the user enters goes to the top of the history and is saved.
    QObject::connect(box, &ZelComboBox::returnPressed, box, [box](const QString &text) {
        box->addToHistory(text);
        saveHistory(box, "Location");
    });
}
