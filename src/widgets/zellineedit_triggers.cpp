/*
    This file is part of the ZelCompletion library.
*/

#include "zellineedit.h"
#include "zellineedit_p.h"
#include "zellineedit_triggers_p.h"

#include "zelcompletion.h"
#include "zelcompletionbox.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QPointer>
#include <QTimer>

// The edit is the parent, so this object dies with it and of() can find it among the edit's
// children.
ZelLineEditTriggers::ZelLineEditTriggers(ZelLineEdit *edit)
    : QObject(edit)
    , m_edit(edit)
{
    edit->installEventFilter(this);
}

ZelLineEditTriggers *ZelLineEditTriggers::of(const ZelLineEdit *edit)
{
    // The empty name matches a child of any name. Looking at direct children only keeps the
    // triggers of a more deeply nested line edit from being taken for this one's.
    return edit->findChild<ZelLineEditTriggers *>(QString(), Qt::FindDirectChildrenOnly);
}

ZelLineEditTriggers *ZelLineEditTriggers::ensure(ZelLineEdit *edit)
{
    ZelLineEditTriggers *triggers = of(edit);
    return triggers ? triggers : new ZelLineEditTriggers(edit);
}

// The setters call this after clearing a flag. The object is deleted at once, so a pointer to it
// is dead afterwards; Qt drops its event filter and the pending timers that use it as context.
void ZelLineEditTriggers::tidy(ZelLineEdit *edit)
{
    ZelLineEditTriggers *triggers = of(edit);
    if (triggers && !triggers->onFocus && !triggers->onEmpty) {
        delete triggers;
    }
}

bool ZelLineEditTriggers::showCompletions(ZelLineEdit *edit)
{
    // A combo box opens its own list on the same key.
    if (qobject_cast<QComboBox *>(edit->parentWidget())) {
        return false;
    }
    const ZelCompletion::CompletionMode mode = edit->completionMode();
    if (!ZelLineEditDetail::isDropdownMode(mode) && mode != ZelCompletion::CompletionManual) {
        return false;
    }
    ZelCompletion *comp = edit->compObj();
    if (!comp) {
        return false;
    }
    const QString text = ZelLineEditPrivate::get(edit)->completionInput();
    const QStringList matches = text.isEmpty() ? comp->items() : comp->allMatches(text);
    // A lone match equal to the text offers nothing new: for "apple", the list {"apple"} is
    // refused, while {"apple", "apple pie"} is shown.
    if (matches.isEmpty() || (matches.size() == 1 && matches.first() == text)) {
        return false;
    }
    edit->setCompletedItems(matches, false);
    return true;
}

bool ZelLineEditTriggers::eventFilter(QObject *watched, QEvent *event)
{
    // The filter runs before the field handles the key, so this is still the old text. With "a" in
    // the field, Backspace passes here and the timer then finds the field empty; typing "b" passes
    // too, but the timer finds text and does nothing.
    if (watched == m_edit && event->type() == QEvent::KeyPress && onEmpty && !m_edit->text().isEmpty()
        && ZelLineEditDetail::isDropdownMode(m_edit->completionMode())) {
        // The key that empties the field closes the popup while it is
        // handled; it opens again after that.
        const QPointer<ZelLineEdit> edit(m_edit);
        QTimer::singleShot(0, this, [edit] {
            if (edit && edit->text().isEmpty()) {
                showCompletions(edit);
            }
        });
    }
    if (watched == m_edit && event->type() == QEvent::FocusIn && onFocus && !m_edit->isReadOnly()) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Not when the focus comes back from the popup or a menu of the field.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            const QPointer<ZelLineEdit> edit(m_edit);
            // Deferred until the focus event has been handled. The focus may have moved on by
            // then, hence the second test. The mode is left to showCompletions(), so manual mode
            // works here, unlike for an emptied field.
            QTimer::singleShot(0, this, [edit] {
                if (edit && edit->hasFocus()) {
                    showCompletions(edit);
                }
            });
        }
    }
    // Events are only watched, so the line edit still gets each of them.
    return false;
}

// -- the properties

void ZelLineEdit::setCompletionMinimumLength(int length)
{
    Q_D(ZelLineEdit);
    // Zero and negative lengths are stored as 1.
    d->minimumCompletionLength = qMax(1, length);
}

int ZelLineEdit::completionMinimumLength() const
{
    Q_D(const ZelLineEdit);
    return d->minimumCompletionLength;
}

void ZelLineEdit::setShowCompletionsOnFocus(bool show)
{
    if (show) {
        ZelLineEditTriggers::ensure(this)->onFocus = true;
    } else if (ZelLineEditTriggers *triggers = ZelLineEditTriggers::of(this)) {
        triggers->onFocus = false;
        // The object stays if onEmpty is still set; otherwise triggers is dangling after this
        // call.
        ZelLineEditTriggers::tidy(this);
    }
}

bool ZelLineEdit::showCompletionsOnFocus() const
{
    // No object means both flags are off, so asking does not create one.
    const ZelLineEditTriggers *triggers = ZelLineEditTriggers::of(this);
    return triggers && triggers->onFocus;
}

void ZelLineEdit::setShowCompletionsOnEmpty(bool show)
{
    if (show) {
        ZelLineEditTriggers::ensure(this)->onEmpty = true;
    } else if (ZelLineEditTriggers *triggers = ZelLineEditTriggers::of(this)) {
        triggers->onEmpty = false;
        ZelLineEditTriggers::tidy(this);
    }
}

bool ZelLineEdit::showCompletionsOnEmpty() const
{
    const ZelLineEditTriggers *triggers = ZelLineEditTriggers::of(this);
    return triggers && triggers->onEmpty;
}
