#ifndef ZELKEYACTION_P_H
#define ZELKEYACTION_P_H

#include "zelcompletionbase.h"

#include <QtGlobal>

#include <initializer_list>

class QKeyEvent;

/**
 * What a key means to the completion widgets. Every key handler asks for
 * the actions of its event once and then switches over them; the rows that
 * bind keys to actions are in zelkeyaction.cpp. A key may mean several
 * actions (Ctrl+Up is a rotation key and moves the popup's highlight); each
 * handler takes those it knows, in its own order.
 */
enum class ZelKeyAction : quint8 {
    None,
    // The user's standard editing shortcuts, in the order the line edit
    // tries them.
    Copy,
    Paste,
    PasteSelection,
    Cut,
    Undo,
    Redo,
    DeleteWordBack,
    DeleteWordForward,
    BackwardWord,
    ForwardWord,
    BeginningOfLine,
    EndOfLine,
    // The history combo box's rotation.
    RotateUp,
    RotateDown,
    // The widget's key bindings; a type whose binding is empty uses the
    // user's standard shortcut.
    CompleteText,
    PrevMatch,
    NextMatch,
    SubstringCompletion,
    // Lists the matches of the text in the popup.
    ShowCompletions,
    // Removes the popup's highlighted entry where the widget allows it.
    DeleteCompletionEntry,
    // Qt's own Select All keys.
    SelectAll,
    // Line editing keys that QLineEdit takes on X11 (Ctrl+E, Ctrl+U).
    X11EndOfLine,
    X11DeleteToStart,
    // Plain keys; a key event has at most one of them.
    Accept, // Return, Enter
    Cancel, // Escape
    Left, // without modifiers
    Right, // without modifiers
    Up,
    Down,
    PageUp,
    PageDown,
    First, // Ctrl+Home
    Last, // Ctrl+End
    Tab, // without modifiers or with Shift among them
    Backtab, // the same
};

/** The set of actions of one key event. */
class ZelKeyActions
{
public:
    /**
     * The actions of @p e, with @p bindings for the completion actions.
     * The standard shortcuts are read from a table that is built again
     * after every change of them.
     */
    static ZelKeyActions of(const QKeyEvent *e, const ZelCompletionBase::KeyBindingMap &bindings = {});

    bool has(ZelKeyAction action) const
    {
        return m_bits & bit(action);
    }
    bool hasAny(std::initializer_list<ZelKeyAction> actions) const
    {
        for (const ZelKeyAction action : actions) {
            if (has(action)) {
                return true;
            }
        }
        return false;
    }
    /** The first action from @p from to @p to (both included) in the set, or None. */
    ZelKeyAction first(ZelKeyAction from, ZelKeyAction to) const
    {
        Q_ASSERT(from <= to);
        for (int a = int(from); a <= int(to); ++a) {
            if (has(ZelKeyAction(a))) {
                return ZelKeyAction(a);
            }
        }
        return ZelKeyAction::None;
    }
    /** The plain key of the event (Accept to Backtab), or None. */
    ZelKeyAction plainKey() const
    {
        return first(ZelKeyAction::Accept, ZelKeyAction::Backtab);
    }
    /** The first standard editing shortcut (Copy to EndOfLine), or None. */
    ZelKeyAction editing() const
    {
        return first(ZelKeyAction::Copy, ZelKeyAction::EndOfLine);
    }

    void add(ZelKeyAction action)
    {
        m_bits |= bit(action);
    }

private:
    static constexpr quint64 bit(ZelKeyAction action)
    {
        static_assert(int(ZelKeyAction::Backtab) < 64, "one bit per action");
        return quint64(1) << int(action);
    }

    quint64 m_bits = 0;
};

#endif // ZELKEYACTION_P_H
