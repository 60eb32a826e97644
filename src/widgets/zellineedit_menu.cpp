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

void ZelLineEditPrivate::modeMenuTriggered(QAction *action)
{
    const ZelCompletion::CompletionMode oldMode = q->completionMode();
    ZelCompletion::CompletionMode mode;
    if (action == modeActionNone) {
        mode = ZelCompletion::CompletionNone;
    } else if (action == modeActionManual) {
        mode = ZelCompletion::CompletionManual;
    } else if (action == modeActionAutomatic) {
        mode = ZelCompletion::CompletionAuto;
    } else if (action == modeActionDropdown) {
        mode = ZelCompletion::CompletionDropdown;
    } else if (action == modeActionShortAutomatic) {
        mode = ZelCompletion::CompletionShortAuto;
    } else if (action == modeActionDropdownAutomatic) {
        mode = ZelCompletion::CompletionDropdownAuto;
    } else if (action && action == modeActionDefault) {
        mode = ZelCompletion::CompletionDropdown;
    } else {
        return;
    }

    q->setCompletionMode(mode);
    if (q->completionMode() == oldMode) {
        return;
    }
    if (isDropdownMode(oldMode) && completionBox && completionBox->isVisible()) {
        completionBox->hide();
    }
    Q_EMIT q->completionModeChanged(q->completionMode());
}

QMenu *ZelLineEdit::createStandardContextMenu()
{
    Q_D(ZelLineEdit);
    QMenu *popup = QLineEdit::createStandardContextMenu();

    if (!isReadOnly()) {
        // Qt's menu: Undo, Redo, separator, Cut, Copy, Paste, Delete,
        // separator, Select All. Clear goes after Delete.
        const QList<QAction *> actionList = popup->actions();
        if (actionList.count() >= 8 && actionList.at(7)) {
            // Undo and redo bring back a selection without reporting a
            // selection change; what they restore is the user's text, not a
            // suggestion.
            for (int i = 0; i < 2; ++i) {
                connect(actionList.at(i), &QAction::triggered, this, [this]() {
                    setUserSelection(true);
                });
            }
            auto *clearAllAction = new QAction(QIcon::fromTheme(QStringLiteral("edit-clear")),
                                               tr("C&lear", "@action:inmenu"), this);
            clearAllAction->setShortcuts(QKeySequence::keyBindings(QKeySequence::DeleteCompleteLine));
            connect(clearAllAction, &QAction::triggered, this, &QLineEdit::clear);
            if (text().isEmpty()) {
                clearAllAction->setEnabled(false);
            }
            popup->insertAction(actionList.at(7), clearAllAction);
        }
    }

    if (compObj() && !isReadOnly() && ZelAuthorized::authorize(completionAction)) {
        QMenu *subMenu = popup->addMenu(QIcon::fromTheme(QStringLiteral("text-completion")),
                                        tr("Text Completion", "@title:menu"));
        connect(subMenu, &QMenu::triggered, this, [d](QAction *action) {
            d->modeMenuTriggered(action);
        });
        popup->addSeparator();

        auto *group = new QActionGroup(this);
        d->modeActionNone = group->addAction(tr("None", "@item:inmenu Text Completion"));
        d->modeActionManual = group->addAction(tr("Manual", "@item:inmenu Text Completion"));
        d->modeActionAutomatic = group->addAction(tr("Automatic", "@item:inmenu Text Completion"));
        d->modeActionDropdown = group->addAction(tr("Dropdown List", "@item:inmenu Text Completion"));
        d->modeActionShortAutomatic = group->addAction(tr("Short Automatic", "@item:inmenu Text Completion"));
        d->modeActionDropdownAutomatic = group->addAction(tr("Dropdown List && Automatic", "@item:inmenu Text Completion"));
        subMenu->addActions(group->actions());

        const struct {
            QAction *action;
            ZelCompletion::CompletionMode mode;
        } entries[] = {
            {d->modeActionNone, ZelCompletion::CompletionNone},
            {d->modeActionManual, ZelCompletion::CompletionManual},
            {d->modeActionAutomatic, ZelCompletion::CompletionAuto},
            {d->modeActionDropdown, ZelCompletion::CompletionDropdown},
            {d->modeActionShortAutomatic, ZelCompletion::CompletionShortAuto},
            {d->modeActionDropdownAutomatic, ZelCompletion::CompletionDropdownAuto},
        };
        const ZelCompletion::CompletionMode mode = completionMode();
        for (const auto &entry : entries) {
            entry.action->setCheckable(true);
        }
        for (const auto &entry : entries) {
            entry.action->setEnabled(!d->disabledModes[entry.mode]);
        }
        for (const auto &entry : entries) {
            entry.action->setChecked(entry.mode == mode);
        }

        if (mode != ZelCompletion::CompletionDropdown && !d->disabledModes[ZelCompletion::CompletionDropdown]) {
            subMenu->addSeparator();
            d->modeActionDefault = subMenu->addAction(tr("Default", "@item:inmenu Text Completion"));
        } else {
            d->modeActionDefault = nullptr;
        }
    }

    return popup;
}

void ZelLineEdit::contextMenuEvent(QContextMenuEvent *event)
{
    if (contextMenuPolicy() != Qt::DefaultContextMenu) {
        return;
    }
    QPointer<QMenu> popup = createStandardContextMenu();
    Q_EMIT aboutToShowContextMenu(popup);
    if (popup) {
        popup->exec(event->globalPos());
    }
    delete popup.data();
}
