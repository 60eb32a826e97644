/*
    This file is part of the ZelCompletion library.

    Random input for the completing widgets: seeded sequences of key presses,
    mouse clicks in the field and in the popup, and completion-mode changes
    through the context menu, with the widgets' invariants checked after
    every event.

    Environment:
      ZEL_RANDOMINPUT_SEED    base seed (default 20261222); each widget and
                              mode derives its own seed from it
      ZEL_RANDOMINPUT_EVENTS  events per widget and mode (default 250)
      ZEL_RANDOMINPUT_TRACE   set: print every event with the text and popup after it
    A failure prints the seed, the event number and the latest events, so
    that a run can be repeated exactly.
*/

#include <zelcombobox.h>
#include <zelcompletion.h>
#include <zelcompletionbox.h>
#include <zelhistorycombobox.h>
#include <zellineedit.h>
#include <zelstandardshortcut.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <algorithm>

#include <cstdio>
#include <memory>

namespace
{
// Builds one completing widget per data row, feeds it a seeded stream of random events and tests
// its state after each one. randomInput derives the seed and hands it to a Runner, whose run calls
// setUp once and then step and check in turn until the events are used up or a failure is
// recorded. The random choices are drawn from the Runner's one generator, so adding, removing or
// reordering a draw changes everything that follows for a given seed. The order of the Kind values
// matters too: they index the name tables and are cast from the data column.
enum class Kind {
    LineEdit,
    ComboBox,
    HistoryComboBox
};

// Characters of the items and of what is typed: few, so that typing matches,
// with letter case pairs, a non-ASCII letter, a space and a surrogate pair.
const QString itemAlphabet = QStringLiteral("abcaabAB\u00e9 ");
// One character but two QChars, so it is added and typed as a whole string; itemAlphabet is
// indexed by single QChars and could only yield half of it.
const QString emoji = QStringLiteral("\U0001F600");

// An unset or non-numeric variable gives the fallback, while an explicit 0 is kept, so an event
// count of 0 runs no events.
int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? v : fallback;
}

// A shortcut made of several chords cannot be sent as one key event, so those are passed over, as
// are empty sequences. The fallback serves when nothing with exactly one chord is left.
QKeyCombination firstKey(const QList<QKeySequence> &keys, QKeyCombination fallback)
{
    for (const QKeySequence &seq : keys) {
        if (seq.count() == 1)
            return seq[0];
    }
    return fallback;
}

// The table is indexed by the mode's number, so it must follow the order of the enum; numbers
// outside 1 to 6 give "?".
QString modeName(int mode)
{
    static const char *const names[] = {"?", "none", "auto", "shortauto", "manual", "dropdown", "dropdownauto"};
    return QString::fromLatin1(mode >= 1 && mode <= 6 ? names[mode] : names[0]);
}

// Serves a single run: the counters, the log and the failure are not reset by run, so each data
// row makes its own Runner.
class Runner
{
public:
    Runner(Kind kind, ZelCompletion::CompletionMode mode, quint32 seed)
        : m_kind(kind)
        , m_mode(mode)
        , m_seed(seed)
        , m_rng(seed)
    {
    }

    // Runs the events; returns an empty string or the first broken invariant.
    QString run(int events);

private:
    void setUp();
    void step();
    void check();
    QString describe() const;
    QString randomItem();
    void key(QKeyCombination combination, const QString &text = QString());
    void typeChar(const QString &given = QString());
    void clickField();
    void clickPopup();
    void changeModeByMenu();
    // Gives 0 to n - 1. An index drawn from a list's size is valid only if the list has entries,
    // which is why clickPopup and changeModeByMenu test for an empty list first.
    int pick(int n)
    {
        return int(m_rng.bounded(quint32(n)));
    }
    void log(const QString &what)
    {
        m_log.append(what);
        // Keeps the latest 25 lines: the 26th pushes the oldest out.
        if (m_log.size() > 25)
            m_log.removeFirst();
    }
    void fail(const QString &why)
    {
        // Only the first reason is kept, as later ones in the same check may merely follow from
        // it. A non-empty m_failure also ends the loop in run.
        if (m_failure.isEmpty())
            m_failure = why;
    }

    Kind m_kind;
    ZelCompletion::CompletionMode m_mode;
    quint32 m_seed;
    QRandomGenerator m_rng;
    std::unique_ptr<QWidget> m_window;
    // The widgets belong to m_window; these pointers turn null if one is destroyed during an
    // event, and check reports a lost line edit.
    QPointer<ZelLineEdit> m_edit;
    // Set for both combo box kinds, so a null m_combo means that the plain line edit is under
    // test.
    QPointer<ZelComboBox> m_combo;
    QPointer<ZelHistoryComboBox> m_history;
    QPointer<QPushButton> m_other;
    // Grows only: every item the run has seen, including replaced or removed ones, so that a tail
    // or popup row left over from an earlier item set still counts as stored.
    QSet<QString> m_everStored;
    QString m_textBefore; // the line edit's text before the latest event
    // Empty while the popup is hidden; check compares against it to notice a refill.
    QStringList m_lastRows;
    QStringList m_pending; // key texts still to type; U+0001 stands for Ctrl+A
    bool m_popupWasShown = false;
    int m_tailsSeen = 0; // how often each invariant had something to check
    int m_popupFills = 0;
    int m_historyChecks = 0; // every item the completion object held in this run
    bool m_ignoreCase = false;
    int m_event = 0;
    bool m_typed = false; // the latest event typed a character
    int m_restoreModeIn = 0; // events until a mode changed through the menu is set back
    bool m_trace = qEnvironmentVariableIsSet("ZEL_RANDOMINPUT_TRACE"); // every event and its outcome
    QStringList m_log;
    QString m_failure;
};

// One to five draws, so never empty. The alphabet has ten places with a in three of them, so items
// often share beginnings and repeat each other, which gives the completion something to match.
QString Runner::randomItem()
{
    QString s;
    const int len = 1 + pick(5);
    for (int i = 0; i < len; ++i) {
        if (pick(40) == 0)
            s += emoji;
        else
            s += itemAlphabet.at(pick(int(itemAlphabet.size())));
    }
    return s;
}

void Runner::setUp()
{
    m_window = std::make_unique<QWidget>();
    auto *layout = new QHBoxLayout(m_window.get());
    QStringList items;
    // One run in ten starts without items, the others with 1 to 30.
    const int n = pick(10) == 0 ? 0 : 1 + pick(30);
    for (int i = 0; i < n; ++i)
        items.append(randomItem());
    m_ignoreCase = pick(3) == 0;

    switch (m_kind) {
    case Kind::LineEdit:
        m_edit = new ZelLineEdit(m_window.get());
        layout->addWidget(m_edit);
        m_edit->setCompletionMode(m_mode);
        m_edit->completionObject()->setItems(items);
        m_edit->completionObject()->setIgnoreCase(m_ignoreCase);
        // Half of the line edit runs get one of three orders. Under the weighted one the stored
        // items carry a weight suffix, which check strips before comparing.
        if (pick(2))
            m_edit->completionObject()->setOrder(ZelCompletion::CompOrder(pick(3)));
        m_edit->setTrapReturnKey(pick(2));
        break;
    case Kind::ComboBox:
        m_combo = new ZelComboBox(true, m_window.get());
        layout->addWidget(m_combo);
        // The rows of the box are a random leading part of the items, from none to all, while the
        // completion object gets the whole list, so the two may differ.
        m_combo->addItems(items.mid(0, pick(int(items.size()) + 1)));
        m_combo->setCompletionMode(m_mode);
        m_combo->completionObject()->setItems(items);
        m_combo->completionObject()->setIgnoreCase(m_ignoreCase);
        m_edit = qobject_cast<ZelLineEdit *>(m_combo->lineEdit());
        break;
    case Kind::HistoryComboBox:
        m_history = new ZelHistoryComboBox(m_window.get());
        m_combo = m_history;
        layout->addWidget(m_history);
        // Up to 30 items go into a history of 1 to 12 entries, so the limit is often reached
        // during set-up already.
        m_history->setMaxCount(1 + pick(12));
        m_history->setDuplicatesEnabled(pick(4) == 0);
        m_history->setCompletionMode(m_mode);
        m_history->completionObject()->setIgnoreCase(m_ignoreCase);
        for (const QString &item : std::as_const(items))
            m_history->addToHistory(item);
        // What an application does: Return adds the text to the history.
        QObject::connect(m_history, &ZelComboBox::returnPressed, m_history, &ZelHistoryComboBox::addToHistory);
        m_edit = qobject_cast<ZelLineEdit *>(m_history->lineEdit());
        break;
    }
    // A second place for the focus: Tab can leave the tested widget, and keys then go to this
    // button until the focus returns.
    m_other = new QPushButton(QStringLiteral("other"), m_window.get());
    layout->addWidget(m_other);
    m_window->resize(360, 60);
    m_window->show();
    // On failure this leaves setUp only, so run has to ask Qt Test whether the test has failed.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->activateWindow();
    (m_combo ? static_cast<QWidget *>(m_combo) : m_edit)->setFocus();
    // Recorded here as well as in check, since a small history may have dropped some of these
    // items before check first reads the completion object.
    for (const QString &item : std::as_const(items))
        m_everStored.insert(item);
}

// Called after the loop in run has advanced m_event, so a failure in the event traced as 7 is
// reported as event 8, and 8 events are enough to reach it again. The seed shown is the mixed one
// given to this Runner; initTestCase prints the base seed.
QString Runner::describe() const
{
    static const char *const kinds[] = {"ZelLineEdit", "ZelComboBox", "ZelHistoryComboBox"};
    // The log is filled in last, so that no later arg call can mistake a percent sign and digit
    // inside it for a marker.
    return QStringLiteral("%1 mode %2 seed %3 event %4; latest events:\n  %5")
        .arg(QLatin1String(kinds[int(m_kind)]), modeName(m_mode))
        .arg(m_seed)
        .arg(m_event)
        .arg(m_log.join(QStringLiteral("\n  ")));
}

void Runner::key(QKeyCombination combination, const QString &text)
{
    QWidget *target = QApplication::focusWidget();
    // Without a focus widget in the test window the key goes to the widget under test, so no event
    // is lost while the window is inactive.
    if (!target || target->window() != m_window.get())
        target = m_combo ? static_cast<QWidget *>(m_combo) : m_edit;
    log(QStringLiteral("key %1 text %2 to %3")
            .arg(QKeySequence(combination).toString(QKeySequence::PortableText), text,
                 QString::fromLatin1(target->metaObject()->className())));
    // Sends press and release. The text travels apart from the key code because some typed
    // characters have no code of their own in typeChar.
    QTest::sendKeyEvent(QTest::Click, target, combination.key(), text, combination.keyboardModifiers());
}

void Runner::typeChar(const QString &given)
{
    // Lets check apply its stricter popup rule to this event; run clears the flag before every
    // step.
    m_typed = true;
    QString ch = !given.isEmpty() ? given
        : pick(30) == 0           ? emoji
                                  : QString(itemAlphabet.at(pick(int(itemAlphabet.size()))));
    Qt::KeyboardModifiers mods = ch.at(0).isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
    Qt::Key k = Qt::Key_unknown;
    const QChar c = ch.at(0);
    // The letter's distance from a is added to Key_A: c gives Key_A + 2, which is Key_C, and B
    // gives Key_B with Shift set above. The accented letter and the emoji stay Key_unknown and are
    // carried by their text alone.
    if (c >= u'a' && c <= u'z')
        k = Qt::Key(Qt::Key_A + (c.unicode() - u'a'));
    else if (c >= u'A' && c <= u'Z')
        k = Qt::Key(Qt::Key_A + (c.unicode() - u'A'));
    else if (c == u' ')
        k = Qt::Key_Space;
    key(QKeyCombination(mods, k), ch);
}

void Runner::clickField()
{
    QWidget *w = m_edit;
    if (!w)
        return;
    // Positions run from 0 to width - 1 and height - 1; qMax keeps the range at one or more for a
    // widget without size.
    const QPoint pos(pick(qMax(1, w->width())), pick(qMax(1, w->height())));
    log(QStringLiteral("click field at %1,%2").arg(pos.x()).arg(pos.y()));
    if (pick(4) == 0)
        QTest::mouseDClick(w, Qt::LeftButton, {}, pos);
    else
        QTest::mouseClick(w, pick(8) == 0 ? Qt::MiddleButton : Qt::LeftButton, {}, pos);
}

void Runner::clickPopup()
{
    ZelCompletionBox *box = m_edit ? m_edit->completionBox(false) : nullptr;
    // With no row to click, the event becomes a click in the field instead of being wasted.
    if (!box || !box->isVisible() || box->count() == 0) {
        clickField();
        return;
    }
    const int row = pick(box->count());
    QListWidgetItem *item = box->item(row);
    // visualItemRect is in viewport coordinates, so the click below goes to the viewport and not
    // to the box.
    const QPoint pos = box->visualItemRect(item).center();
    // Logged before the click, which may hide or refill the popup and take the item with it.
    log(QStringLiteral("click popup row %1 (%2)").arg(row).arg(item->text()));
    if (pick(3) == 0)
        QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, pos);
    else
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, pos);
}

// Triggers entries of a freshly built context menu without showing it. Enabled checkable entries
// of a submenu count as completion modes; other enabled entries, at the top or in a submenu, go to
// the second list.
void Runner::changeModeByMenu()
{
    if (!m_edit)
        return;
    std::unique_ptr<QMenu> menu(m_edit->createStandardContextMenu());
    QList<QAction *> modes;
    QList<QAction *> others;
    const QList<QAction *> top = menu->actions();
    for (QAction *a : top) {
        if (a->menu()) {
            for (QAction *sub : a->menu()->actions()) {
                if (!sub->isSeparator() && sub->isEnabled())
                    (sub->isCheckable() ? modes : others).append(sub);
            }
        } else if (!a->isSeparator() && a->isEnabled()) {
            others.append(a);
        }
    }
    if (modes.isEmpty() || pick(5) == 0) {
        // No mode menu (completion not authorized) or another entry: Clear,
        // Paste, Select All ...
        if (!others.isEmpty()) {
            QAction *a = others.at(pick(int(others.size())));
            log(QStringLiteral("menu entry %1").arg(a->text()));
            a->trigger();
        } else {
            // Reached only if the menu offers no usable entry at all; the mode is then set
            // directly to one of the numbers 1 to 6.
            const auto mode = ZelCompletion::CompletionMode(1 + pick(6));
            log(QStringLiteral("setCompletionMode %1").arg(modeName(mode)));
            m_edit->setCompletionMode(mode);
        }
        return;
    }
    QAction *a = modes.at(pick(int(modes.size())));
    log(QStringLiteral("mode menu %1").arg(a->text()));
    a->trigger();
    // Gives 10 to 49. step counts down once per event, so with 10 the tenth event after this one
    // sets the mode back and the nine between run in the chosen mode.
    m_restoreModeIn = 10 + pick(40);
}

// Performs one event. A due mode reset goes first, then queued key texts, and only with neither is
// a new action drawn, so a queued sequence is not mixed with random events except for that reset.
void Runner::step()
{
    // These keys are looked up once per process and shared by all runs, since the shortcuts do not
    // depend on the widget.
    static const QKeyCombination completeKey =
        firstKey(ZelStandardShortcut::completeText(), QKeyCombination(Qt::ControlModifier, Qt::Key_E));
    static const QKeyCombination prevKey =
        firstKey(ZelStandardShortcut::prevCompletion(), QKeyCombination(Qt::ControlModifier, Qt::Key_Up));
    static const QKeyCombination nextKey =
        firstKey(ZelStandardShortcut::nextCompletion(), QKeyCombination(Qt::ControlModifier, Qt::Key_Down));
    static const QKeyCombination substringKey =
        firstKey(ZelStandardShortcut::substringCompletion(), QKeyCombination(Qt::ControlModifier, Qt::Key_T));
    static const QList<QKeyCombination> editing = {
        firstKey(ZelStandardShortcut::copy(), QKeyCombination(Qt::ControlModifier, Qt::Key_C)),
        firstKey(ZelStandardShortcut::paste(), QKeyCombination(Qt::ControlModifier, Qt::Key_V)),
        firstKey(ZelStandardShortcut::cut(), QKeyCombination(Qt::ControlModifier, Qt::Key_X)),
        firstKey(ZelStandardShortcut::undo(), QKeyCombination(Qt::ControlModifier, Qt::Key_Z)),
        firstKey(ZelStandardShortcut::redo(), QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z)),
        firstKey(ZelStandardShortcut::deleteWordBack(), QKeyCombination(Qt::ControlModifier, Qt::Key_Backspace)),
        firstKey(ZelStandardShortcut::deleteWordForward(), QKeyCombination(Qt::ControlModifier, Qt::Key_Delete)),
        firstKey(ZelStandardShortcut::backwardWord(), QKeyCombination(Qt::ControlModifier, Qt::Key_Left)),
        firstKey(ZelStandardShortcut::forwardWord(), QKeyCombination(Qt::ControlModifier, Qt::Key_Right)),
        firstKey(ZelStandardShortcut::pasteSelection(),
                 QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Insert)),
        QKeyCombination(Qt::ControlModifier, Qt::Key_A),
        QKeyCombination(Qt::ShiftModifier, Qt::Key_Left),
        QKeyCombination(Qt::ShiftModifier, Qt::Key_Right),
        QKeyCombination(Qt::ShiftModifier, Qt::Key_Home),
        QKeyCombination(Qt::ShiftModifier, Qt::Key_End),
    };
    static const QList<QKeyCombination> plain = {
        QKeyCombination(Qt::Key_Backspace),
        QKeyCombination(Qt::Key_Delete),
        QKeyCombination(Qt::Key_Left),
        QKeyCombination(Qt::Key_Right),
        QKeyCombination(Qt::Key_Home),
        QKeyCombination(Qt::Key_End),
        QKeyCombination(Qt::Key_Up),
        QKeyCombination(Qt::Key_Down),
        QKeyCombination(Qt::Key_PageUp),
        QKeyCombination(Qt::Key_PageDown),
        QKeyCombination(Qt::Key_Escape),
        QKeyCombination(Qt::Key_Return),
        QKeyCombination(Qt::Key_Enter),
        QKeyCombination(Qt::Key_Tab),
        QKeyCombination(Qt::ShiftModifier, Qt::Key_Backtab),
        QKeyCombination(Qt::ShiftModifier, Qt::Key_Return),
        QKeyCombination(Qt::ControlModifier, Qt::Key_Home),
        QKeyCombination(Qt::ControlModifier, Qt::Key_End),
        QKeyCombination(Qt::ControlModifier, Qt::Key_Return),
    };

    if (m_restoreModeIn > 0 && --m_restoreModeIn == 0) {
        // Most events belong to the mode under test.
        log(QStringLiteral("setCompletionMode %1 (back)").arg(modeName(m_mode)));
        (m_combo ? static_cast<ZelCompletionBase *>(m_combo) : m_edit)->setCompletionMode(m_mode);
        return;
    }
    // One queued text per event, so that check sees the state after each key and not just after
    // the whole prefix.
    if (!m_pending.isEmpty()) {
        const QString c = m_pending.takeFirst();
        if (c == QStringLiteral("\x01"))
            key(QKeyCombination(Qt::ControlModifier, Qt::Key_A));
        else
            typeChar(c);
        QCoreApplication::processEvents();
        return;
    }
    // The limits below are cumulative percentages: r < 8 takes 8 in 100, r < 40 the next 32, r <
    // 62 the next 22. Changing one limit also changes the share of its neighbour.
    const int r = pick(100);
    if (r < 8) {
        // Start again with the beginning of a stored item, typed key by key.
        const QList<QString> stored(m_everStored.cbegin(), m_everStored.cend());
        if (!stored.isEmpty()) {
            QStringList sorted = stored;
            // A set has no dependable order; sorting makes the same draw choose the same item when
            // a run is repeated.
            std::sort(sorted.begin(), sorted.end());
            const QString item = sorted.at(pick(int(sorted.size())));
            if (pick(3))
                m_pending.append(QStringLiteral("\x01")); // select all first
            const QString prefix = item.left(1 + pick(int(item.size())));
            for (qsizetype i = 0; i < prefix.size(); ++i) {
                // A surrogate pair is queued as one text. For an item of a, emoji, b and a prefix
                // of 3 QChars, i = 1 finds the pair, takes 2 and skips ahead, leaving two texts: a
                // and the emoji.
                const qsizetype n = prefix.at(i).isHighSurrogate() && i + 1 < prefix.size() ? 2 : 1;
                m_pending.append(prefix.mid(i, n));
                i += n - 1;
            }
        }
        // This event types a random character. The queue follows in later events, and in two runs
        // out of three it begins with Ctrl+A, so that the prefix replaces what is in the field.
        typeChar();
    } else if (r < 40) {
        typeChar();
    } else if (r < 62) {
        const QKeyCombination k = plain.at(pick(int(plain.size())));
        // These keys carry a control character as their text, as they do when they come from a
        // keyboard; the cursor keys carry none.
        const QString text = k.key() == Qt::Key_Backspace           ? QStringLiteral("\b")
            : k.key() == Qt::Key_Delete                             ? QStringLiteral("\x7f")
            : k.key() == Qt::Key_Return || k.key() == Qt::Key_Enter ? QStringLiteral("\r")
            : k.key() == Qt::Key_Tab                                ? QStringLiteral("\t")
            : k.key() == Qt::Key_Escape                             ? QStringLiteral("\x1b")
                                                                    : QString();
        key(k, text);
    } else if (r < 66) {
        key(completeKey);
    } else if (r < 72) {
        key(pick(2) ? prevKey : nextKey);
    } else if (r < 75) {
        key(substringKey);
    } else if (r < 83) {
        key(editing.at(pick(int(editing.size()))));
    } else if (r < 89) {
        clickPopup();
    } else if (r < 93) {
        clickField();
    } else if (r < 94) {
        changeModeByMenu();
    } else if (r < 96) {
        log(QStringLiteral("focus back"));
        (m_combo ? static_cast<QWidget *>(m_combo) : m_edit)->setFocus();
    } else if (r < 97 && pick(10) == 0) {
        // A new item set, as an application may install at any time.
        QStringList items;
        // Up to 29 draws with repeats dropped, so the new set may be smaller and may be empty.
        const int n = pick(30);
        for (int i = 0; i < n; ++i) {
            const QString item = randomItem();
            if (!items.contains(item))
                items.append(item);
        }
        log(QStringLiteral("new items %1").arg(items.join(QLatin1Char('|'))));
        for (const QString &item : std::as_const(items))
            m_everStored.insert(item);
        // A history box gets the set as its history, because check demands that history and
        // completion object hold the same items. The other widgets get it through the completion
        // object alone.
        if (m_history)
            m_history->setHistoryItems(items, true);
        else if (ZelCompletion *comp = m_edit->compObj())
            comp->setItems(items);
    } else if (r < 97) {
        // Reached for r = 96 in nine cases out of ten, the tenth being the new item set above. It
        // gives later paste events something other than text copied from the field.
        const QString t = randomItem();
        log(QStringLiteral("clipboard %1").arg(t));
        QGuiApplication::clipboard()->setText(t);
    } else if (m_history && r < 98) {
        const QString t = randomItem();
        log(QStringLiteral("addToHistory %1").arg(t));
        m_history->addToHistory(t);
    } else if (m_history && r < 99) {
        if (pick(4) == 0) {
            log(QStringLiteral("clearHistory"));
            m_history->clearHistory();
        } else {
            // For an empty history the index is 0 and itemText returns an empty string, so
            // removing a text that is not there gets tried as well.
            const int i = m_history->count() ? pick(m_history->count()) : 0;
            log(QStringLiteral("removeFromHistory %1").arg(m_history->itemText(i)));
            m_history->removeFromHistory(m_history->itemText(i));
        }
    } else if (m_history) {
        // An angle of 120 is one notch of an ordinary wheel, turned up or down with equal chance.
        QWheelEvent wheel(QPointF(5, 5), m_history->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, pick(2) ? 120 : -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        log(QStringLiteral("wheel"));
        QApplication::sendEvent(m_history, &wheel);
    } else {
        // Without a history, the values 97 to 99 end here and add to the typing.
        typeChar();
    }
    // Delivers what the event has queued, so that check sees the settled state.
    QCoreApplication::processEvents();
}

// Whether full, the typed text followed by a suggested tail, can have come
// from a stored item: the prefix modes and the rotation write (a prefix of)
// an item, the dropdown and substring completions write an item from the
// typed text on, that is an item's end.
bool fromStoredItem(const QSet<QString> &items, bool ignoreCase, const QString &full)
{
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (const QString &item : items) {
        // For the item abc, ab passes as a beginning and bc as an end, while b alone fails.
        // Ignoring case applies to beginnings only: AB then passes, BC does not.
        if (item.startsWith(full, cs) || item.endsWith(full))
            return true;
    }
    return false;
}

// Runs after every event and changes only the Runner's own records. The stored items are gathered
// first, because the tail and popup tests below rely on them, including those the latest event
// added.
void Runner::check()
{
    if (!m_edit) {
        fail(QStringLiteral("the line edit is gone"));
        return;
    }
    if (ZelCompletion *comp = m_edit->compObj()) {
        const QStringList items = comp->items();
        for (QString item : items) {
            // A weighted item ends in a colon and its weight, so abc:3 is recorded as abc. Cutting
            // at the last colon keeps earlier ones that belong to the text.
            if (comp->order() == ZelCompletion::Weighted)
                item.truncate(item.lastIndexOf(QLatin1Char(':')));
            m_everStored.insert(item);
        }
    }
    const QString text = m_edit->text();

    // A suggested tail: selected, drawn with the dimmed colours, at the end
    // of the text, and part of a stored item that extends the typed text.
    const QPalette pal = m_edit->palette();
    // Text the user has selected is also a selection at this point; the colours are what tells a
    // suggestion from it.
    const bool dimmed = pal.color(QPalette::Active, QPalette::Highlight) == pal.color(QPalette::Active, QPalette::Base);
    if (m_edit->hasSelectedText() && dimmed) {
        ++m_tailsSeen;
        const int start = m_edit->selectionStart();
        const QString tail = m_edit->selectedText();
        // With ab typed and abca suggested, start is 2 and the tail ca has 2 characters, which
        // together make the full length of 4.
        if (start + tail.size() != text.size()) {
            fail(QStringLiteral("suggested tail %1 of %2 does not reach the end").arg(tail, text));
        } else if (!fromStoredItem(m_everStored, m_ignoreCase, text)) {
            fail(QStringLiteral("suggested tail %1 after %2: no stored item begins or ends with %3")
                     .arg(tail, text.left(start), text));
        }
    }

    // The popup lists stored items, each matching the text it completes.
    // Modes without a dropdown leave a popup alone while the user types on,
    // so the rows are compared when they change.
    ZelCompletionBox *box = m_edit->completionBox(false);
    const bool shown = box && box->isVisible();
    const QStringList rows = shown ? box->items() : QStringList();
    // True when the popup has just appeared or its rows differ from those after the previous
    // event; an unchanged popup is not tested again.
    const bool rowsChanged = shown && (!m_popupWasShown || rows != m_lastRows);
    m_popupWasShown = shown;
    m_lastRows = rows;
    if (rowsChanged) {
        ++m_popupFills;
        if (QSet<QString>(rows.cbegin(), rows.cend()).size() != rows.size())
            fail(QStringLiteral("the popup lists an item twice: %1").arg(rows.join(QLatin1Char('|'))));
        const QString cancelled = box->cancelledText();
        const QString user = m_edit->userText();
        for (const QString &row : rows) {
            if (!m_everStored.contains(row)) {
                fail(QStringLiteral("popup row %1 is no stored item").arg(row));
                break;
            }
            const auto matches = [&](const QString &t) {
                // Deliberately wide: any position and any case will do, since substring completion
                // fills the popup too. Four texts are tried because the event may already have
                // changed the field, and an empty one among them matches every row.
                return row.contains(t, Qt::CaseInsensitive);
            };
            if (!matches(cancelled) && !matches(text) && !matches(user) && !matches(m_textBefore)) {
                fail(QStringLiteral("popup row %1 matches none of %2 / %3 / %4 / %5")
                         .arg(row, cancelled, text, user, m_textBefore));
                break;
            }
        }
        if (!m_edit->isVisible())
            fail(QStringLiteral("popup shown for a hidden line edit"));
        // Typing in a dropdown mode lists the matches of the typed text,
        // which the popup keeps as its cancelled text.
        const auto mode = m_edit->completionMode();
        if (m_typed && (mode == ZelCompletion::CompletionDropdown || mode == ZelCompletion::CompletionDropdownAuto)) {
            const Qt::CaseSensitivity cs = m_ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
            for (const QString &row : rows) {
                // Stricter than the test above: for the typed text ab, the row abc passes, while
                // cab fails although it contains ab.
                if (!row.startsWith(cancelled, cs)) {
                    fail(QStringLiteral("typed %1: popup row %2 does not extend it").arg(cancelled, row));
                    break;
                }
            }
        }
    }

    // The history: within maxCount, no empty entries, no duplicates unless
    // enabled, and the completion object in step with it.
    if (m_history) {
        ++m_historyChecks;
        const QStringList h = m_history->historyItems();
        if (h.size() > qMax(0, m_history->maxCount()))
            fail(QStringLiteral("%1 history entries, maxCount %2").arg(h.size()).arg(m_history->maxCount()));
        // A null QString compares equal to an empty one, so this finds both.
        if (h.contains(QString()))
            fail(QStringLiteral("empty history entry"));
        const QSet<QString> set(h.cbegin(), h.cend());
        if (!m_history->duplicatesEnabled() && set.size() != h.size())
            fail(QStringLiteral("duplicate history entries: %1").arg(h.join(QLatin1Char('|'))));
        if (ZelCompletion *comp = m_history->compObj()) {
            QSet<QString> stored;
            const QStringList items = comp->items();
            for (QString item : items) {
                if (comp->order() == ZelCompletion::Weighted)
                    item.truncate(item.lastIndexOf(QLatin1Char(':')));
                stored.insert(item);
            }
            // Compared as sets, so order and repeats do not count: a history of a, a, b agrees
            // with completion items a and b.
            if (stored != set)
                fail(QStringLiteral("completion items %1 differ from the history %2")
                         .arg(QStringList(stored.cbegin(), stored.cend()).join(QLatin1Char('|')),
                              h.join(QLatin1Char('|'))));
        }
    }
}

QString Runner::run(int events)
{
    setUp();
    if (QTest::currentTestFailed())
        return QStringLiteral("set-up failed");
    for (m_event = 0; m_event < events && m_failure.isEmpty(); ++m_event) {
        // Taken before the event, because popup rows may still match the text that the event has
        // just replaced.
        m_textBefore = m_edit ? m_edit->text() : QString();
        m_typed = false;
        step();
        check();
        // Printed after check, so the failing event appears in the trace as well.
        if (m_trace) {
            ZelCompletionBox *box = m_edit ? m_edit->completionBox(false) : nullptr;
            std::fprintf(stderr, "%d %s -> text [%s] sel %d+%d mode %d popup %s\n", m_event,
                         qPrintable(m_log.value(m_log.size() - 1)), qPrintable(m_edit ? m_edit->text() : QString()),
                         m_edit ? m_edit->selectionStart() : -1, m_edit ? int(m_edit->selectedText().size()) : 0,
                         m_edit ? int(m_edit->completionMode()) : 0,
                         box && box->isVisible() ? qPrintable(box->items().join(QLatin1Char('|'))) : "-");
        }
    }
    // The reason comes first on a line of its own; randomInput cuts at that line break for its
    // short message.
    if (!m_failure.isEmpty())
        return m_failure + QStringLiteral("\n") + describe();
    // The counts show whether the run tested anything: with no suggested tails or popup fills,
    // those rules were not exercised.
    qInfo("checked %d events over %d items: %d with a suggested tail, %d popup fills, %d history states", m_event,
          int(m_everStored.size()), m_tailsSeen, m_popupFills, m_historyChecks);
    // The widgets go first and the event loop runs once more after them, so that anything still
    // queued on their account is handled within this run.
    m_window.reset();
    QCoreApplication::processEvents();
    return QString();
}
} // namespace

class TestRandomInput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void randomInput_data();
    void randomInput();
};

void TestRandomInput::initTestCase()
{
    // Without the animation a combo box list opens at once, and not over several later events.
    QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
    qInfo("seed %u, %d events per widget and mode", quint32(envInt("ZEL_RANDOMINPUT_SEED", 20261222)),
          envInt("ZEL_RANDOMINPUT_EVENTS", 250));
}

void TestRandomInput::randomInput_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("mode");
    static const char *const kinds[] = {"lineedit", "combobox", "historycombobox"};
    for (int k = 0; k < 3; ++k) {
        // Counts through the enum's values, so the modes must be consecutive numbers. Three kinds
        // with six modes give 18 rows, named like combobox-dropdown.
        for (int mode = ZelCompletion::CompletionNone; mode <= ZelCompletion::CompletionDropdownAuto; ++mode) {
            const QByteArray name = QByteArray(kinds[k]) + '-' + modeName(mode).toLatin1();
            QTest::newRow(name.constData()) << k << mode;
        }
    }
}

void TestRandomInput::randomInput()
{
    QFETCH(int, kind);
    QFETCH(int, mode);
    const quint32 base = quint32(envInt("ZEL_RANDOMINPUT_SEED", 20261222));
    const int events = envInt("ZEL_RANDOMINPUT_EVENTS", 250);
    // Mixed, as nearby seeds start the generator with similar numbers.
    quint32 seed = base ^ (quint32(kind * 8 + mode) * 0x9e3779b9u);
    // The products wrap at 32 bits. kind * 8 + mode differs for every row, for example 13 for kind
    // 1 and mode 5, and each mixing step is reversible, so different rows keep different seeds.
    seed = (seed ^ (seed >> 16)) * 0x85ebca6bu;
    seed = (seed ^ (seed >> 13)) * 0xc2b2ae35u;
    seed ^= seed >> 16;
    Runner runner(Kind(kind), ZelCompletion::CompletionMode(mode), seed);
    const QString failure = runner.run(events);
    if (!failure.isEmpty()) // whole, as Qt Test cuts long messages
        std::fprintf(stderr, "%s\n", qPrintable(failure));
    // Only the first line, the broken rule itself, goes into the test report; the latest events
    // are in the full text printed above.
    QVERIFY2(failure.isEmpty(), qPrintable(failure.section(QLatin1Char('\n'), 0, 0)));
}

QTEST_MAIN(TestRandomInput)
#include "tst_randominput.moc"
