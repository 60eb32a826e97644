/*
 * Translates a key event into the set of actions it stands for, by table lookup. Standard
 * shortcuts and the fallbacks of the completion bindings are gathered in a hash from key plus
 * modifiers to actions, which is kept between events and rebuilt when the shortcut revision
 * changes. ZelKeyActions::of() starts from that hash entry, lets the widget's own bindings
 * override the fallbacks, then adds Select All and the fixed keys. A step that finds something
 * does not stop the later ones, so one event can collect several actions.
 */
#include "zelkeyaction_p.h"

#include "zelservices_p.h"

#include <zelstandardshortcut.h>

#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>

namespace
{
using Action = ZelKeyAction;
using Shortcut = ZelStandardShortcut;

// The user's standard shortcuts.
struct StandardRow {
    Shortcut::StandardShortcut id;
    Action action;
};
constexpr StandardRow standardRows[] = {
    {Shortcut::Copy, Action::Copy},
    {Shortcut::Paste, Action::Paste},
    {Shortcut::PasteSelection, Action::PasteSelection},
    {Shortcut::Cut, Action::Cut},
    {Shortcut::Undo, Action::Undo},
    {Shortcut::Redo, Action::Redo},
    {Shortcut::DeleteWordBack, Action::DeleteWordBack},
    {Shortcut::DeleteWordForward, Action::DeleteWordForward},
    {Shortcut::BackwardWord, Action::BackwardWord},
    {Shortcut::ForwardWord, Action::ForwardWord},
    {Shortcut::BeginningOfLine, Action::BeginningOfLine},
    {Shortcut::EndOfLine, Action::EndOfLine},
    {Shortcut::RotateUp, Action::RotateUp},
    {Shortcut::RotateDown, Action::RotateDown},
    {Shortcut::ShowCompletions, Action::ShowCompletions},
    {Shortcut::DeleteCompletionEntry, Action::DeleteCompletionEntry},
};

// The widget's key bindings, and the standard shortcut of an empty one.
struct BindingRow {
    ZelCompletionBase::KeyBindingType type;
    Shortcut::StandardShortcut fallback;
    Action action;
};
// Each row needs an action of its own, because of() clears the action's bit before it tests the
// widget's binding for that row.
constexpr BindingRow bindingRows[] = {
    {ZelCompletionBase::KeyCompleteText, Shortcut::TextCompletion, Action::CompleteText},
    {ZelCompletionBase::KeyPreviousMatch, Shortcut::PrevCompletion, Action::PrevMatch},
    {ZelCompletionBase::KeyNextMatch, Shortcut::NextCompletion, Action::NextMatch},
    {ZelCompletionBase::KeySubstringCompletion, Shortcut::SubstringCompletion, Action::SubstringCompletion},
};

// Keys by their code, whatever the user's bindings.
enum class Modifiers {
    Any,
    None,
    WithControl, // Control among them
    ControlOnly,
    NoneOrWithShift, // none, or Shift among them
};
struct PlainRow {
    Qt::Key key;
    Modifiers modifiers;
    Action action;
    bool x11Only;
};
constexpr PlainRow plainRows[] = {
    {Qt::Key_Return, Modifiers::Any, Action::Accept, false},
    {Qt::Key_Enter, Modifiers::Any, Action::Accept, false},
    {Qt::Key_Escape, Modifiers::Any, Action::Cancel, false},
    {Qt::Key_Left, Modifiers::None, Action::Left, false},
    {Qt::Key_Right, Modifiers::None, Action::Right, false},
    {Qt::Key_Up, Modifiers::Any, Action::Up, false},
    {Qt::Key_Down, Modifiers::Any, Action::Down, false},
    {Qt::Key_PageUp, Modifiers::Any, Action::PageUp, false},
    {Qt::Key_PageDown, Modifiers::Any, Action::PageDown, false},
    {Qt::Key_Home, Modifiers::WithControl, Action::First, false},
    {Qt::Key_End, Modifiers::WithControl, Action::Last, false},
    {Qt::Key_Tab, Modifiers::NoneOrWithShift, Action::Tab, false},
    {Qt::Key_Backtab, Modifiers::NoneOrWithShift, Action::Backtab, false},
    {Qt::Key_E, Modifiers::ControlOnly, Action::X11EndOfLine, true},
    {Qt::Key_U, Modifiers::ControlOnly, Action::X11DeleteToStart, true},
};

// None and ControlOnly compare the whole modifier set, so an extra flag such as Shift or the
// keypad flag makes them fail. WithControl accepts Ctrl+Shift+Home, and NoneOrWithShift accepts
// Ctrl+Shift+Tab but not Ctrl+Tab.
bool modifiersMatch(Modifiers rule, Qt::KeyboardModifiers modifiers)
{
    switch (rule) {
    case Modifiers::Any:
        return true;
    case Modifiers::None:
        return modifiers == Qt::NoModifier;
    case Modifiers::WithControl:
        return modifiers & Qt::ControlModifier;
    case Modifiers::ControlOnly:
        return modifiers == Qt::ControlModifier;
    case Modifiers::NoneOrWithShift:
        return modifiers == Qt::NoModifier || (modifiers & Qt::ShiftModifier);
    }
    return false;
}

// The standard shortcuts by key, built again when the bindings change.
// Only single-key sequences can match one key event.
struct StandardKeyTable {
    // Differs from a revision of 0 or more, so that the first refresh() fills the tables.
    int revision = -1;
    // Key and modifiers -> the actions of the standard rows, and the
    // completion actions of the fallback shortcuts.
    QHash<int, ZelKeyActions> actions;
    // Serves as a set: lookups ask whether the key is present and ignore the value.
    QHash<int, bool> selectAll;
    bool x11 = false;

    void add(const QList<QKeySequence> &keys, Action action)
    {
        for (const QKeySequence &sequence : keys) {
            if (sequence.count() == 1) {
                // operator[] creates an empty set on first use, so shortcuts that share a key add
                // up in one entry instead of replacing each other.
                actions[sequence[0].toCombined()].add(action);
            }
        }
    }

    void refresh()
    {
        const int current = zelStandardShortcutRevision();
        if (current == revision) {
            return;
        }
        // Emptied first, or a key that the user has since unbound would keep its old action.
        actions.clear();
        for (const StandardRow &row : standardRows) {
            add(Shortcut::shortcut(row.id), row.action);
        }
        // The fallbacks go in regardless of any widget's bindings, since one table serves all
        // widgets; of() takes them out again for a widget that has its own.
        for (const BindingRow &row : bindingRows) {
            add(Shortcut::shortcut(row.fallback), row.action);
        }
        selectAll.clear();
        for (const QKeySequence &sequence : QKeySequence::keyBindings(QKeySequence::SelectAll)) {
            if (sequence.count() == 1) {
                selectAll.insert(sequence[0].toCombined(), true);
            }
        }
        x11 = QGuiApplication::platformName() == QLatin1String("xcb");
        revision = current;
    }
};
} // namespace

ZelKeyActions ZelKeyActions::of(const QKeyEvent *e, const ZelCompletionBase::KeyBindingMap &bindings)
{
    // Widgets live in the GUI thread only, so the table needs no lock.
    static StandardKeyTable table;
    table.refresh();

    const Qt::KeyboardModifiers modifiers = e->modifiers();
    // The same layout as toCombined() gives the table's keys: Ctrl+E is 0x04000000 | 0x45 =
    // 0x04000045.
    const int combined = e->key() | int(modifiers);
    ZelKeyActions result = table.actions.value(combined);

    // A binding of the widget's own replaces the standard shortcut.
    for (const BindingRow &row : bindingRows) {
        const auto it = bindings.constFind(row.type);
        if (it != bindings.cend() && !it->isEmpty()) {
            // Cleared even when this key is not in the own binding. If a widget binds KeyNextMatch
            // to F5, the standard next-match key must stop giving NextMatch there.
            result.m_bits &= ~bit(row.action);
            if (it->contains(QKeySequence(combined))) {
                result.add(row.action);
            }
        }
    }

    // As QKeyEvent::matches() compares.
    if (table.selectAll.contains(combined & ~int(Qt::KeypadModifier | Qt::GroupSwitchModifier))) {
        result.add(Action::SelectAll);
    }

    for (const PlainRow &row : plainRows) {
        // Each key code has one row, so at most one plain action joins those found above.
        if (e->key() == row.key && modifiersMatch(row.modifiers, modifiers) && (!row.x11Only || table.x11)) {
            result.add(row.action);
        }
    }
    return result;
}
