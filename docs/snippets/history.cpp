#include <ZelConfigGroup>
#include <ZelHistoryComboBox>
#include <ZelSharedConfig>

// Saves to the application's own file, "<appname>rc" in the user's config folder.
void saveHistory(ZelHistoryComboBox *box, const QString &name)
{
    ZelSharedConfig::Ptr config = ZelSharedConfig::openConfig();
    // Texts, weights and time stamps in one call; any text survives.
    ZelConfigGroup group = config->group(name + " History");
    box->saveHistory(group);
    config->sync();
}

void restoreHistory(ZelHistoryComboBox *box, const QString &name)
{
    ZelSharedConfig::Ptr config = ZelSharedConfig::openConfig();
    box->restoreHistory(config->group(name + " History"));
}

void setUpLocationBar(ZelHistoryComboBox *box)
{
    // Entries not entered again for 90 days leave the history.
    box->setMaximumAge(90 * 24 * 60 * 60);
    // Shift+Delete on a highlighted popup row removes the entry.
    box->setEntryRemovalEnabled(true);
    restoreHistory(box, "Location");
    // Every text the user enters goes to the top of the history and is saved.
    QObject::connect(box, &ZelComboBox::returnPressed, box, [box](const QString &text) {
        box->addToHistory(text);
        saveHistory(box, "Location");
    });
    // So is every removal: the entry has already left the history.
    QObject::connect(box, &ZelComboBox::completionEntryRemoved, box, [box]() {
        saveHistory(box, "Location");
    });
}
