/*
 * Blanks the mouse pointer over registered widgets on text-editing key presses and brings it back
 * on pointer, focus or visibility events. One AutoHider, created by the first enabling call, keeps
 * a State for each widget. Events reach handle() through its own event filter or through
 * autoHideEventFilter(), depending on the mode chosen for the widget. hide() and unhide() work as
 * a pair: the first saves the cursor that the second restores.
 */
#include "zelcursor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace
{
// Keeps the state of every widget with auto-hiding; also the event filter
// for widgets that do not pass their events themselves.
class AutoHider : public QObject
{
public:
    // hadOwnCursor and savedCursor have a meaning only while hidden is true; hide() sets both anew
    // each time.
    struct State {
        bool hidden = false;
        bool customEventFilter = false;
        bool hadOwnCursor = false; ///< The widget had its own cursor before hiding.
        QCursor savedCursor;
    };

    QHash<QObject *, State> widgets;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        handle(watched, event);
        return false;
    }

    void enable(QWidget *widget, bool customEventFilter)
    {
        auto it = widgets.find(widget);
        if (it == widgets.end()) {
            it = widgets.insert(widget, State());
            // When destroyed is emitted the widget part is already gone, so the pointer serves
            // only as a key. Without the removal, a new widget at the same address would inherit
            // the old state.
            connect(widget, &QObject::destroyed, this, [this](QObject *gone) {
                widgets.remove(gone);
            });
        } else if (it->customEventFilter == customEventFilter) {
            return;
        }
        it->customEventFilter = customEventFilter;
        // A change of mode keeps the State, so a blanked pointer can still come back. In custom
        // mode the own filter has to go, or each event would be handled twice.
        if (customEventFilter)
            widget->removeEventFilter(this);
        else
            widget->installEventFilter(this);
    }

    void disable(QWidget *widget)
    {
        const auto it = widgets.find(widget);
        if (it == widgets.end())
            return;
        // Must come before the erase: the cursor to restore is stored in the entry.
        unhide(widget, *it);
        if (!it->customEventFilter)
            widget->removeEventFilter(this);
        disconnect(widget, &QObject::destroyed, this, nullptr);
        widgets.erase(it);
    }

    static bool editsText(const QKeyEvent *key)
    {
        // These two count even with modifiers, so Ctrl+Backspace hides the pointer while Ctrl+C
        // does not.
        switch (key->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            return true;
        default:
            break;
        }
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        const QString text = key->text();
        return !text.isEmpty() && text.at(0).isPrint();
    }

    static void hide(QWidget *widget, State &state)
    {
        // A second key press would otherwise save the blank cursor as the widget's own.
        if (state.hidden)
            return;
        // Both are read before setCursor(), which sets WA_SetCursor and replaces the shape.
        state.hadOwnCursor = widget->testAttribute(Qt::WA_SetCursor);
        state.savedCursor = widget->cursor();
        state.hidden = true;
        widget->setCursor(Qt::BlankCursor);
    }

    static void unhide(QWidget *widget, State &state)
    {
        if (!state.hidden)
            return;
        state.hidden = false;
        if (state.hadOwnCursor)
            widget->setCursor(state.savedCursor);
        else
            widget->unsetCursor();
    }

    void handle(QObject *watched, QEvent *event)
    {
        const auto it = widgets.find(watched);
        if (it == widgets.end())
            return;
        auto *widget = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::KeyPress:
            // An ignored key press travels on to the parent widgets; the focus check keeps them
            // from blanking for text typed in a child.
            if (widget->hasFocus() && widget->isEnabled() && widget->isVisible()
                && editsText(static_cast<QKeyEvent *>(event)))
                hide(widget, *it);
            break;
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Leave:
        case QEvent::FocusOut:
        case QEvent::Hide:
        case QEvent::WindowDeactivate:
            unhide(widget, *it);
            break;
        case QEvent::EnabledChange:
            if (!widget->isEnabled())
                unhide(widget, *it);
            break;
        default:
            break;
        }
    }
};

AutoHider *autoHider(bool create)
{
    // Becomes null when the application deletes the hider, so late calls find no hider instead of
    // a dangling pointer.
    static QPointer<AutoHider> hider;
    if (!hider && create) {
        hider = new AutoHider;
        hider->setParent(QCoreApplication::instance()); // ends with the application
    }
    return hider;
}
} // namespace

void ZelCursor::setAutoHideCursor(QWidget *widget, bool enable, bool customEventFilter)
{
    if (!widget)
        return;
    if (enable) {
        autoHider(true)->enable(widget, customEventFilter);
    } else if (AutoHider *hider = autoHider(false)) {
        hider->disable(widget);
    }
}

bool ZelCursor::autoHideEventFilter(QObject *watched, QEvent *event)
{
    AutoHider *hider = autoHider(false);
    if (hider && watched && event)
        hider->handle(watched, event);
    return false;
}
