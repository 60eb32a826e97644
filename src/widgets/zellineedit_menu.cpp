// The context menu of ZelLineEdit: Qt's menu with a Clear entry, and the
// "Text Completion" submenu that switches the completion mode.

#include "zellineedit.h"
#include "zellineedit_p.h"

#include "zelcompletionbox.h"

#include <zelauthorized.h>

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QIcon>
#include <QMenu>

using namespace ZelLineEditDetail;

namespace
{
// The entries of the "Text Completion" submenu, in their order.
struct ModeEntry {
    ZelCompletion::CompletionMode mode;
    // The member order follows the braced pair that QT_TRANSLATE_NOOP3 expands to: source text
    // first, then the disambiguation that tr() needs to find the same translation.
    struct {
        const char *source;
        const char *comment;
    } text;
};
constexpr ModeEntry modeEntries[] = {
    {ZelCompletion::CompletionNone, QT_TRANSLATE_NOOP3("ZelLineEdit", "None", "@item:inmenu Text Completion")},
    {ZelCompletion::CompletionManual, QT_TRANSLATE_NOOP3("ZelLineEdit", "Manual", "@item:inmenu Text Completion")},
    {ZelCompletion::CompletionAuto, QT_TRANSLATE_NOOP3("ZelLineEdit", "Automatic", "@item:inmenu Text Completion")},
    {ZelCompletion::CompletionDropdown,
     QT_TRANSLATE_NOOP3("ZelLineEdit", "Dropdown List", "@item:inmenu Text Completion")},
    {ZelCompletion::CompletionShortAuto,
     QT_TRANSLATE_NOOP3("ZelLineEdit", "Short Automatic", "@item:inmenu Text Completion")},
    {ZelCompletion::CompletionDropdownAuto,
     QT_TRANSLATE_NOOP3("ZelLineEdit", "Dropdown List && Automatic", "@item:inmenu Text Completion")},
};
} // namespace

// Runs for every entry of the submenu. "Match Anywhere" is not in modeActions, so the lookup fails
// and it leaves the mode alone.
void ZelLineEditPrivate::modeMenuTriggered(QAction *action)
{
    const auto it = modeActions.constFind(action);
    if (it == modeActions.cend()) {
        return;
    }
    const ZelCompletion::CompletionMode oldMode = q->completionMode();
    q->setCompletionMode(it.value());
    // The mode is read back instead of trusting the request, so picking the current mode again
    // emits nothing.
    if (q->completionMode() == oldMode) {
        return;
    }
    // Only the old mode counts: going from Dropdown to Dropdown List && Automatic also hides an
    // open popup.
    if (isDropdownMode(oldMode) && completionBox && completionBox->isVisible()) {
        completionBox->hide();
    }
    Q_EMIT q->completionModeChanged(q->completionMode());
}

// At most one completion object carries the setting at a time, and matchAnywhereObject remembers
// which. Call this after matchAnywhere or the completion object changes; a null @p comp only
// releases the previous object.
void ZelLineEditPrivate::applyMatchAnywhere(ZelCompletion *comp)
{
    if (matchAnywhereObject && matchAnywhereObject != comp) {
        // The object that is being replaced goes back to what it was.
        matchAnywhereObject->setMatchKinds(ZelCompletion::Prefix);
        matchAnywhereObject->setMatchFolding(foldingBeforeMatchAnywhere);
        matchAnywhereObject = nullptr;
    }
    if (!comp) {
        return;
    }
    if (matchAnywhere) {
        // The folding is saved on the first application only. A second call for the same object
        // would otherwise save the folding set below as the one to give back.
        if (matchAnywhereObject != comp) {
            foldingBeforeMatchAnywhere = comp->matchFolding();
            matchAnywhereObject = comp;
        }
        comp->setMatchKinds(ZelCompletion::AllMatchKinds);
        comp->setMatchFolding(ZelCompletion::FoldCase | ZelCompletion::FoldDiacritics);
    } else if (matchAnywhereObject == comp) {
        comp->setMatchKinds(ZelCompletion::Prefix);
        comp->setMatchFolding(foldingBeforeMatchAnywhere);
        matchAnywhereObject = nullptr;
    }
}

void ZelLineEdit::setMatchAnywhere(bool enable)
{
    Q_D(ZelLineEdit);
    // Locked together with the completion mode.
    if (enable && !ZelAuthorized::authorize(completionAction)) {
        // A forbidden request counts as switching off, so it also ends a setting that was on.
        // Switching off needs no authorization.
        enable = false;
    }
    if (enable == d->matchAnywhere) {
        return;
    }
    // Must be set before applyMatchAnywhere(), which reads it to choose between applying and
    // restoring.
    d->matchAnywhere = enable;
    d->applyMatchAnywhere(compObj());
    Q_EMIT matchAnywhereChanged(enable);
}

bool ZelLineEdit::matchAnywhere() const
{
    Q_D(const ZelLineEdit);
    return d->matchAnywhere;
}

void ZelLineEdit::setMatchAnywhereMenuEntryShown(bool show)
{
    Q_D(ZelLineEdit);
    // Read only while a menu is being built, so a change shows in the next one.
    d->matchAnywhereMenuEntryShown = show;
}

bool ZelLineEdit::isMatchAnywhereMenuEntryShown() const
{
    Q_D(const ZelLineEdit);
    return d->matchAnywhereMenuEntryShown;
}

void ZelLineEditPrivate::addClearEntry(QMenu *popup)
{
    // Qt's menu: Undo, Redo, separator, Cut, Copy, Paste, Delete,
    // separator, Select All. Clear goes after Delete.
    const QList<QAction *> actionList = popup->actions();
    // Counting from 0, Delete is 6 and the separator after it is 7. Inserting before 7 puts Clear
    // directly below Delete; a shorter menu is left as it is.
    if (actionList.count() < 8 || !actionList.at(7)) {
        return;
    }
    // Undo and redo bring back a selection without reporting a selection
    // change; what they restore is the user's text, not a suggestion.
    for (int i = 0; i < 2; ++i) {
        // Qt connected its own undo and redo slots first, and slots run in connection order, so
        // the text is already restored here.
        QObject::connect(actionList.at(i), &QAction::triggered, q, [this]() {
            q->setUserSelection(true);
        });
    }
    auto *clearAllAction =
        new QAction(QIcon::fromTheme(QStringLiteral("edit-clear")), ZelLineEdit::tr("C&lear", "@action:inmenu"), q);
    clearAllAction->setShortcuts(QKeySequence::keyBindings(QKeySequence::DeleteCompleteLine));
    QObject::connect(clearAllAction, &QAction::triggered, q, &QLineEdit::clear);
    if (q->text().isEmpty()) {
        clearAllAction->setEnabled(false);
    }
    popup->insertAction(actionList.at(7), clearAllAction);
}

void ZelLineEditPrivate::addCompletionMenu(QMenu *popup)
{
    QMenu *subMenu = popup->addMenu(QIcon::fromTheme(QStringLiteral("text-completion")),
                                    ZelLineEdit::tr("Text Completion", "@title:menu"));
    // Connected to the submenu, not to the action group, so that "Default", which is outside the
    // group, arrives here too.
    QObject::connect(subMenu, &QMenu::triggered, q, [this](QAction *action) {
        modeMenuTriggered(action);
    });
    popup->addSeparator();

    const ZelCompletion::CompletionMode mode = q->completionMode();
    auto *group = new QActionGroup(q);
    modeActions.clear();
    for (const ModeEntry &entry : modeEntries) {
        QAction *action = group->addAction(ZelLineEdit::tr(entry.text.source, entry.text.comment));
        action->setCheckable(true);
        // A mode without an entry in disabledModes reads as false and stays enabled.
        action->setEnabled(!disabledModes[entry.mode]);
        action->setChecked(entry.mode == mode);
        modeActions.insert(action, entry.mode);
    }
    subMenu->addActions(group->actions());

    // "Default" is a shortcut to Dropdown, so it is left out when that mode is current or
    // disabled. In Automatic mode, for example, it follows the six modes.
    if (mode != ZelCompletion::CompletionDropdown && !disabledModes[ZelCompletion::CompletionDropdown]) {
        subMenu->addSeparator();
        QAction *defaultAction = subMenu->addAction(ZelLineEdit::tr("Default", "@item:inmenu Text Completion"));
        modeActions.insert(defaultAction, ZelCompletion::CompletionDropdown);
    }

    if (matchAnywhereMenuEntryShown) {
        subMenu->addSeparator();
        QAction *anywhere = subMenu->addAction(ZelLineEdit::tr("Match Anywhere", "@item:inmenu Text Completion"));
        anywhere->setCheckable(true);
        // Set before connecting, so that showing the current state does not call
        // setMatchAnywhere().
        anywhere->setChecked(matchAnywhere);
        QObject::connect(anywhere, &QAction::toggled, q, [this](bool on) {
            q->setMatchAnywhere(on);
        });
    }
}

QMenu *ZelLineEdit::createStandardContextMenu()
{
    Q_D(ZelLineEdit);
    QMenu *popup = QLineEdit::createStandardContextMenu();
    // Qt adds Undo, Redo and the other editing entries only to an editable field, and
    // addClearEntry() relies on their positions.
    if (!isReadOnly()) {
        d->addClearEntry(popup);
    }
    if (compObj() && !isReadOnly() && ZelAuthorized::authorize(completionAction)) {
        d->addCompletionMenu(popup);
    }
    return popup;
}

void ZelLineEdit::contextMenuEvent(QContextMenuEvent *event)
{
    if (contextMenuPolicy() != Qt::DefaultContextMenu) {
        return;
    }
    // Guarded because a slot of the signal below, or anything that runs while the menu is open,
    // may delete it.
    QPointer<QMenu> popup = createStandardContextMenu();
    Q_EMIT aboutToShowContextMenu(popup);
    if (popup) {
        // Blocks in a nested event loop until the menu closes. The line edit may be gone
        // afterwards, so only the local pointer is used from here; deleting null does nothing.
        popup->exec(event->globalPos());
    }
    delete popup.data();
}
