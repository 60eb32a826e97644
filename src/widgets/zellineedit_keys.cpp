// Key handling of ZelLineEdit. Each key event is translated once into its
// actions (zelkeyaction.cpp); the handlers here switch over them. Receivers
// of the signals sent on the way, ours and QLineEdit's, may delete the line
// edit: every handler checks for that after each call that can send one,
// and leaves the event accepted so that nothing passes it on to a parent
// through the dead widget.

#include "zellineedit.h"
#include "zellineedit_p.h"
#include "zellineedit_triggers_p.h"

#include "zelcompletionbox.h"
#include "zelkeyaction_p.h"

#include <zelcursor.h>

#include <QAction>
#include <QChildEvent>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidgetItem>

using namespace ZelLineEditDetail;

bool ZelLineEditPrivate::suggestedTailSelected() const
{
    return q->hasSelectedText() && !userSelection;
}

bool ZelLineEditPrivate::acceptsShortcutOverride(const ZelKeyActions &actions) const
{
    // The keys the line edit claims, so that no menu or application
    // shortcut takes them from it.
    enum class Claim {
        Always,
        WhenEditable,
        WithPopup
    };
    struct Row {
        ZelKeyAction action;
        Claim claim;
    };
    static constexpr Row rows[] = {
        {ZelKeyAction::CompleteText, Claim::Always},
        {ZelKeyAction::NextMatch, Claim::Always},
        {ZelKeyAction::PrevMatch, Claim::Always},
        {ZelKeyAction::Copy, Claim::Always},
        {ZelKeyAction::ForwardWord, Claim::Always},
        {ZelKeyAction::BackwardWord, Claim::Always},
        {ZelKeyAction::BeginningOfLine, Claim::Always},
        {ZelKeyAction::EndOfLine, Claim::Always},
        {ZelKeyAction::SelectAll, Claim::Always},
        // A read-only line edit can do nothing with the editing keys: they
        // stay with the application's own shortcuts.
        {ZelKeyAction::Paste, Claim::WhenEditable},
        {ZelKeyAction::Cut, Claim::WhenEditable},
        {ZelKeyAction::Undo, Claim::WhenEditable},
        {ZelKeyAction::Redo, Claim::WhenEditable},
        {ZelKeyAction::DeleteWordBack, Claim::WhenEditable},
        {ZelKeyAction::DeleteWordForward, Claim::WhenEditable},
        // Emacs-style keys that the X11 input handling of QLineEdit acts on;
        // without the claim a menu shortcut would take them.
        {ZelKeyAction::X11EndOfLine, Claim::Always},
        {ZelKeyAction::X11DeleteToStart, Claim::WhenEditable},
        // The popup's own keys while it is shown.
        {ZelKeyAction::Tab, Claim::WithPopup},
        {ZelKeyAction::Backtab, Claim::WithPopup},
    };
    const bool editable = !q->isReadOnly();
    const bool popupShown = completionBox && completionBox->isVisible();
    for (const Row &row : rows) {
        if (actions.has(row.action)
            && (row.claim == Claim::Always || (row.claim == Claim::WhenEditable && editable)
                || (row.claim == Claim::WithPopup && popupShown))) {
            return true;
        }
    }
    return false;
}

bool ZelLineEditPrivate::editingShortcut(ZelKeyAction action, QKeyEvent *e)
{
    const QPointer<ZelLineEdit> self(q);
    const bool editable = !q->isReadOnly();
    switch (action) {
    case ZelKeyAction::Copy:
        q->copy();
        return true;
    case ZelKeyAction::Paste:
        if (editable) {
            q->paste();
        }
        return true;
    case ZelKeyAction::PasteSelection:
        q->insert(QGuiApplication::clipboard()->text(QClipboard::Selection));
        if (self) {
            q->deselect();
        }
        return true;
    case ZelKeyAction::Cut:
        if (editable) {
            q->cut();
        }
        return true;
    case ZelKeyAction::Undo:
    case ZelKeyAction::Redo: {
        // With nothing to undo or redo, a shown suggestion stays a suggestion.
        const bool undo = action == ZelKeyAction::Undo;
        if (editable && (undo ? q->isUndoAvailable() : q->isRedoAvailable())) {
            undo ? q->undo() : q->redo();
            if (self) {
                q->setUserSelection(true);
            }
        }
        return true;
    }
    case ZelKeyAction::DeleteWordBack:
    case ZelKeyAction::DeleteWordForward:
        if (action == ZelKeyAction::DeleteWordBack) {
            q->cursorWordBackward(true);
        } else {
            q->cursorWordForward(true);
        }
        if (self && q->hasSelectedText() && editable) {
            q->del();
        }
        e->accept();
        return true;
    case ZelKeyAction::BackwardWord:
        q->cursorWordBackward(false);
        e->accept();
        return true;
    case ZelKeyAction::ForwardWord:
        q->cursorWordForward(false);
        e->accept();
        return true;
    case ZelKeyAction::BeginningOfLine:
        q->home(false);
        e->accept();
        return true;
    case ZelKeyAction::EndOfLine:
        q->end(false);
        e->accept();
        return true;
    default:
        return false;
    }
}

bool ZelLineEditPrivate::completionKey(QKeyEvent *e, const ZelKeyActions &actions, ZelCompletion::CompletionMode mode)
{
    const Qt::KeyboardModifiers modifiers = e->modifiers();
    const bool plainModifiers =
        modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier || modifiers == Qt::KeypadModifier;

    // Keys with a meaning of their own: Return, and in the modes that write
    // completions inline the keys over a suggested tail.
    switch (actions.plainKey()) {
    case ZelKeyAction::Accept:
        if (returnKey(e)) {
            return true;
        }
        break;
    case ZelKeyAction::Left:
    case ZelKeyAction::Right:
        if (isAutoSuggestMode(mode) && suggestedTailSelected()) {
            moveOverTail(e, actions.has(ZelKeyAction::Right));
            return true;
        }
        break;
    case ZelKeyAction::Cancel:
        if (isAutoSuggestMode(mode) && plainModifiers) {
            return cancelKey(e);
        }
        break;
    default:
        break;
    }

    if (plainModifiers && typingKey(e, mode)) {
        return true;
    }
    if (mode == ZelCompletion::CompletionManual && manualCompletionKey(actions)) {
        return true;
    }

    if (actions.has(ZelKeyAction::ShowCompletions) && ZelLineEditTriggers::showCompletions(q)) {
        return true;
    }

    // Rotation and substring completion, in every mode.
    switch (actions.first(ZelKeyAction::PrevMatch, ZelKeyAction::SubstringCompletion)) {
    case ZelKeyAction::PrevMatch:
        rotate(ZelCompletionBase::KeyPreviousMatch);
        return true;
    case ZelKeyAction::NextMatch:
        rotate(ZelCompletionBase::KeyNextMatch);
        return true;
    case ZelKeyAction::SubstringCompletion:
        if (q->compObj()) {
            substringKey(e);
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

bool ZelLineEditPrivate::returnKey(QKeyEvent *e)
{
    const QPointer<ZelLineEdit> self(q);
    const Qt::KeyboardModifiers modifiers = e->modifiers();
    const bool shown = completionBox && completionBox->isVisible();
    // Accepting the highlighted row or a suggested tail is a use.
    // With token separators only the entry under the cursor counts.
    const QString entry = currentToken();
    if (shown && completionBox->currentItem() && completionBox->currentItem()->text() == entry) {
        recordUse(completionBox->cancelledText(), entry);
    } else if (suggestedTailSelected()) {
        const int typedLength = q->selectionStart() - (tokenMode() ? tokenStart : 0);
        if (typedLength >= 0)
            recordUse(entry.left(typedLength), entry);
    }
    const bool consume = shown || (trapReturnKey && (modifiers == Qt::NoModifier || modifiers == Qt::KeypadModifier));
    if (consume) {
        Q_EMIT q->returnPressed();
        e->accept();
        if (!self) {
            return true;
        }
    }
    Q_EMIT q->returnKeyPressed(q->displayText());
    if (!self) {
        e->accept();
        return true;
    }
    if (shown && completionBox) {
        const bool rowAccepted = completionBox->currentItem() != nullptr;
        completionBox->hide();
        q->deselect();
        if (!self) {
            return true;
        }
        if (tokenMode()) {
            returnInToken(rowAccepted);
        } else {
            q->setCursorPosition(int(q->text().length()));
        }
    }
    return consume;
}

bool ZelLineEditPrivate::cancelKey(QKeyEvent *e)
{
    if (suggestedTailSelected()) {
        const QPointer<ZelLineEdit> self(q);
        q->del();
        if (!self) {
            return true;
        }
        q->setUserSelection(true);
    }
    // A surrounding dialog still gets Escape.
    e->ignore();
    return true;
}

void ZelLineEditPrivate::moveOverTail(QKeyEvent *e, bool right)
{
    const QPointer<ZelLineEdit> self(q);
    const ZelSelectionChangeGuard guard(this);
    const QString old = q->text();
    const int start = q->selectionStart();
    // The end of the tail: the end of the text, or of the entry it completes.
    const int tailEnd = start + int(q->selectedText().length());
    q->deselect();
    if (!self) {
        return;
    }
    q->QLineEdit::keyPressEvent(e);
    if (!self) {
        return;
    }
    const int position = q->cursorPosition();
    q->setText(old);
    if (!self) {
        return;
    }
    q->setSelection(tailEnd, position - tailEnd);
    // Characters passed over to the right count as typed.
    if (self && position > start && right) {
        commitUserText(q->text());
    }
}

bool ZelLineEditPrivate::typingKey(QKeyEvent *e, ZelCompletion::CompletionMode mode)
{
    // The inline modes take printable characters and the deleting keys; the
    // dropdown modes every key with a text, and complete after the first two.
    const bool dropdown = isDropdownMode(mode);
    const bool inlineMode = mode == ZelCompletion::CompletionAuto || mode == ZelCompletion::CompletionShortAuto;
    const int key = e->key();
    const QString keyText = e->text();
    const bool printable = !keyText.isEmpty() && keyText.at(0).isPrint();
    const bool deleting = key == Qt::Key_Backspace || key == Qt::Key_Delete;
    if (keyText.isEmpty() || !(dropdown || (inlineMode && (printable || deleting)))) {
        return false;
    }

    const QPointer<ZelLineEdit> self(q);
    const QString old = q->text();
    const bool wasUserSelection = userSelection;
    const bool hasTail = suggestedTailSelected();
    const int start = q->selectionStart();
    const int position = q->cursorPosition();
    // A suggested tail after the cursor goes before the key acts.
    if (hasTail && start > position && (printable || deleting)) {
        q->del();
        if (!self) {
            return true;
        }
        q->setCursorPosition(position);
        if (!self) {
            return true;
        }
    }

    const int selectedLength = int(q->selectedText().length());
    {
        const ZelSelectionChangeGuard guard(this);
        q->QLineEdit::keyPressEvent(e);
    }
    if (!self) {
        e->accept();
        return true;
    }
    if (dropdown && !wasUserSelection && q->selectedText().length() != selectedLength) {
        q->setUserSelection(true);
        if (!self) {
            return true;
        }
    }

    const QString txt = completionInput();
    if (dropdown) {
        if (txt.isEmpty()) {
            if (completionBox && completionBox->isVisible()) {
                completionBox->hide();
            }
            return true;
        }
        if ((q->text() == old && txt == keyText) || (!printable && !deleting)) {
            return true;
        }
    } else if (q->hasSelectedText() || txt.isEmpty()) {
        return true;
    }
    completeTyped(e, mode, hasTail && start <= position);
    return true;
}

void ZelLineEditPrivate::completeTyped(QKeyEvent *e, ZelCompletion::CompletionMode mode, bool tailAtCursor)
{
    const QPointer<ZelLineEdit> self(q);
    const bool dropdown = isDropdownMode(mode);
    const int key = e->key();
    QString txt = completionInput();
    if (key == Qt::Key_Backspace) {
        // The first Backspace only took the suggestion away; take a typed
        // character as the user expects.
        if (tailAtCursor) {
            q->backspace();
            if (!self) {
                return;
            }
            txt = completionInput();
        }
        if ((!dropdown && txt.isEmpty()) || !backspaceCompletes) {
            autoSuggest = false;
        }
    }
    if (key == Qt::Key_Delete) {
        autoSuggest = false;
    }
    if (dropdown && completionBox) {
        completionBox->setCancelledText(txt);
    }
    q->doCompletion(txt);
    e->accept();
    // Deleting completes without writing a suggestion; later keys write them again.
    if (self && (key == Qt::Key_Backspace || key == Qt::Key_Delete) && isAutoSuggestMode(mode)) {
        autoSuggest = true;
    }
}

bool ZelLineEditPrivate::manualCompletionKey(const ZelKeyActions &actions)
{
    if (!actions.has(ZelKeyAction::CompleteText)) {
        if (completionBox) {
            completionBox->hide();
        }
        return false;
    }
    const QString txt = completionInput();
    const int end = tokenMode() ? tokenStart + int(txt.length()) : int(txt.length());
    if (q->cursorPosition() == end && !txt.isEmpty()) {
        q->doCompletion(txt);
        return true;
    }
    return false;
}

void ZelLineEditPrivate::rotate(ZelCompletionBase::KeyBindingType type)
{
    const QPointer<ZelLineEdit> self(q);
    if (q->emitSignals()) {
        Q_EMIT q->textRotation(type);
    }
    if (self && q->handleSignals()) {
        q->rotateText(type);
    }
}

void ZelLineEditPrivate::substringKey(QKeyEvent *e)
{
    const QPointer<ZelLineEdit> self(q);
    const QString txt = completionInput();
    if (q->emitSignals()) {
        Q_EMIT q->substringCompletion(txt);
    }
    if (!self) {
        e->accept();
        return;
    }
    if (q->handleSignals()) {
        // A receiver of the signal may have removed the object.
        if (ZelCompletion *comp = q->compObj()) {
            q->setCompletedItems(comp->substringCompletion(txt), true);
        }
        e->accept();
    }
}

void ZelLineEditPrivate::plainKeyPress(QKeyEvent *e)
{
    const QPointer<ZelLineEdit> self(q);
    const int selectedLength = q->selectedText().length();
    q->QLineEdit::keyPressEvent(e);
    if (!self) {
        return;
    }
    // Selecting with the keyboard turns a suggested tail into the user's selection.
    if (q->selectedText().length() != selectedLength && !ignoreSelectionChange) {
        q->setUserSelection(true);
    }
}

bool ZelLineEdit::event(QEvent *ev)
{
    Q_D(ZelLineEdit);
    ZelCursor::autoHideEventFilter(this, ev);

    switch (ev->type()) {
    case QEvent::ShortcutOverride:
        if (d->acceptsShortcutOverride(ZelKeyActions::of(static_cast<QKeyEvent *>(ev), keyBindingMap()))) {
            ev->accept();
        }
        break;
    case QEvent::ApplicationPaletteChange:
    case QEvent::PaletteChange: {
        const QPalette p = QGuiApplication::palette();
        d->selectionHighlightedTextColor = p.color(QPalette::Active, QPalette::HighlightedText);
        d->selectionHighlightColor = p.color(QPalette::Active, QPalette::Highlight);
        setUserSelection(d->userSelection);
        break;
    }
    case QEvent::ChildAdded: {
        // QLineEdit names its clear-button action only after creating it.
        QObject *child = static_cast<QChildEvent *>(ev)->child();
        if (child) {
            connect(child, &QObject::objectNameChanged, this, [this, child]() {
                if (child->objectName() == QLatin1String("_q_qlineeditclearaction")) {
                    if (auto *action = qobject_cast<QAction *>(child)) {
                        connect(action, &QAction::triggered, this, &ZelLineEdit::clearButtonClicked,
                                Qt::UniqueConnection);
                    }
                }
            });
        }
        break;
    }
    default:
        break;
    }

    return QLineEdit::event(ev);
}

void ZelLineEdit::keyPressEvent(QKeyEvent *e)
{
    Q_D(ZelLineEdit);
    // Nothing is painted while a key is handled: set the selection colours
    // once, for the state the key leaves.
    const ZelLineEditPaletteBatch paletteBatch(d);
    const ZelKeyActions actions = ZelKeyActions::of(e, keyBindingMap());

    // The user's standard editing shortcuts come before everything else.
    if (d->editingShortcut(actions.editing(), e)) {
        return;
    }
    const ZelCompletion::CompletionMode mode = completionMode();
    if (echoMode() == QLineEdit::Normal && mode != ZelCompletion::CompletionNone
        && d->completionKey(e, actions, mode)) {
        return;
    }
    // Everything else is QLineEdit's.
    d->plainKeyPress(e);
}
