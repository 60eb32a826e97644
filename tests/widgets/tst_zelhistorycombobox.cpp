/*
 * Exercises an editable combo box that keeps a history, newest entry first, and the weighted
 * completion object that is fed from it. The shortcut keys are settled once before the tests, and
 * init() clears HISTCONTROL before each test and data row. Tests fill a box of their own through
 * addToHistory(), insertItems() or setHistoryItems() and compare the list, the edit text and the
 * completion weights. Those that need real key, wheel, popup or menu handling show the box first
 * and wait until it is exposed, since later steps send events to it.
 */
#include <zelcompletion.h>
#include <zelcompletionbox.h>
#include <zelhistorycombobox.h>
#include <zellineedit.h>
#include <zelstandardshortcut.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "fixtures/testdata.h"

namespace
{
// The completion object's items as text -> weight, in Weighted order.
QMap<QString, int> weights(ZelCompletion *completion)
{
    // A QMap sorts by key, so keys() comes out in text order whatever the weights are. The tests
    // compare it with sorted lists and check the ranking through allMatches() instead.
    QMap<QString, int> result;
    for (const QString &entry : completion->items()) {
        // The weight follows the last colon, as the text may contain colons itself: "x:3:1"
        // becomes text "x:3" with weight 1.
        const int colon = entry.lastIndexOf(QLatin1Char(':'));
        result.insert(entry.left(colon), entry.mid(colon + 1).toInt());
    }
    return result;
}

// Sends one wheel step to the middle of the widget. A positive y angle means wheel up, a negative
// one wheel down, and 120 is one notch of a common mouse wheel.
void sendWheel(QWidget *widget, QPoint angle)
{
    const QPointF pos(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(pos, widget->mapToGlobal(pos), QPoint(), angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    // A new event counts as accepted. Clearing the flag first means that the check below passes
    // only if a handler took the event.
    event.setAccepted(false);
    QApplication::sendEvent(widget, &event);
    // A failing QVERIFY returns from this helper only. The failure is recorded, but the calling
    // test goes on to its next statement.
    QVERIFY(event.isAccepted());
}

// Qt drops wheel events for other widgets while a popup is open, so the
// handler is called directly for that case.
class WheelProbe : public ZelHistoryComboBox
{
public:
    using ZelHistoryComboBox::wheelEvent;
};

// Counts the wheel events that reach the object it is installed on, without holding them back.
class EventRecorder : public QObject
{
public:
    int wheels = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Wheel) {
            ++wheels;
        }
        // Returning true would swallow the event before the watched object sees it.
        return false;
    }
};
}

class ZelHistoryComboBoxTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void defaults();
    void withoutCompletion();
    void histControl_data();
    void histControl();
    void addToHistory_data();
    void addToHistory();
    void addNewestAgainKeepsWeights();
    void weightsGrowWithUse();
    void duplicateWasCurrent();
    void fullListDropsOldest_data();
    void fullListDropsOldest();
    void maxCountZeroOffersNothing();
    void iconProvider();
    void removeFromHistory();
    void clearHistory();
    void contextMenuEntry_data();
    void contextMenuEntry();
    void setHistoryItems();
    void setHistoryItemsWithCompletionList();
    void rotation_data();
    void rotation();
    void wheelGoesToOpenPopup();
    void otherKeysReachComboBox();
    void returnStartsNewRotation();
    void activatedEndsRotation();
    void simulateActivated_data();
    void simulateActivated();
    void completesMostUsedFirst();
    void destroyedWithActivationPending();
    void comboBoxInsertItemsInScope();

private:
    // The first shortcut for each direction, stored by initTestCase() and only read after that.
    // The rotation tests press these instead of fixed keys, because the user may have changed the
    // shortcuts.
    QKeySequence m_up;
    QKeySequence m_down;
};

void ZelHistoryComboBoxTest::initTestCase()
{
    // The rotation keys are the user's standard shortcuts; make sure there
    // are some, whatever the defaults.
    if (ZelStandardShortcut::rotateUp().isEmpty()) {
        ZelStandardShortcut::setShortcut(ZelStandardShortcut::RotateUp, {QKeySequence(Qt::Key_Up)});
    }
    if (ZelStandardShortcut::rotateDown().isEmpty()) {
        ZelStandardShortcut::setShortcut(ZelStandardShortcut::RotateDown, {QKeySequence(Qt::Key_Down)});
    }
    // constFirst() must not be called on an empty list, so the fallbacks above have to come first.
    m_up = ZelStandardShortcut::rotateUp().constFirst();
    m_down = ZelStandardShortcut::rotateDown().constFirst();
}

void ZelHistoryComboBoxTest::init()
{
    // Runs before each data row too, so neither the caller's shell nor an earlier histControl()
    // row can influence the boxes built afterwards.
    qunsetenv("HISTCONTROL");
}

void ZelHistoryComboBoxTest::defaults()
{
    // Declared before the box so that the box is destroyed first and leaves its parent. In the
    // other order the parent would delete a box that lives on the stack.
    QWidget parent;
    ZelHistoryComboBox box(&parent);
    QVERIFY(box.isEditable());
    auto *edit = qobject_cast<ZelLineEdit *>(box.lineEdit());
    // The cast gives null for any other kind of line edit, so this check has to precede the uses
    // of edit below.
    QVERIFY(edit);
    QVERIFY(edit->isClearButtonEnabled());
    QCOMPARE(box.maxCount(), 50);
    QCOMPARE(box.insertPolicy(), QComboBox::NoInsert);
    QVERIFY(box.useCompletion());
    QVERIFY(box.compObj());
    QCOMPARE(box.compObj()->order(), ZelCompletion::Weighted);
    QVERIFY(box.historyItems().isEmpty());
    // The line edit borrows the box's completion object.
    QCOMPARE(edit->compObj(), box.compObj());
    QVERIFY(!edit->isCompletionObjectAutoDeleted());
}

void ZelHistoryComboBoxTest::withoutCompletion()
{
    ZelHistoryComboBox box(false);
    QVERIFY(!box.useCompletion());
    box.addToHistory(QStringLiteral("a"));
    box.addToHistory(QStringLiteral("b"));
    QCOMPARE(box.historyItems(), (QStringList{"b", "a"}));
    // The history works without completion, and neither adding, removing nor clearing may create a
    // completion object on the side.
    QVERIFY(!box.compObj());
    QVERIFY(box.removeFromHistory(QStringLiteral("a")));
    box.clearHistory();
    QVERIFY(!box.compObj());
}

void ZelHistoryComboBoxTest::histControl_data()
{
    QTest::addColumn<QByteArray>("value");

    // Only the exact words are recognised; either way duplicates start off,
    // which is also QComboBox's own default.
    QTest::newRow("ignoredups") << QByteArray("ignoredups");
    QTest::newRow("ignoreboth") << QByteArray("ignoreboth");
    QTest::newRow("list with ignoredups") << QByteArray("ignorespace:ignoredups");
    QTest::newRow("unset") << QByteArray();
}

void ZelHistoryComboBoxTest::histControl()
{
    QFETCH(QByteArray, value);

    // Null stands for "leave the variable unset". An empty but non-null value would still be put
    // into the environment.
    if (!value.isNull()) {
        qputenv("HISTCONTROL", value);
    }
    // Built after the variable is set, so that its constructor already sees the value.
    ZelHistoryComboBox box;
    QVERIFY(!box.duplicatesEnabled());
    box.addToHistory(QStringLiteral("a"));
    box.addToHistory(QStringLiteral("b"));
    // The list goes from "a" to "b, a" to "a, b": the older "a" is taken out when the text is
    // added again.
    box.addToHistory(QStringLiteral("a"));
    QCOMPARE(box.historyItems(), (QStringList{"a", "b"}));
}

void ZelHistoryComboBoxTest::addToHistory_data()
{
    QTest::addColumn<bool>("duplicates");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("newest first") << false << QStringList{"a", "b", "c"} << QStringList{"c", "b", "a"};
    QTest::newRow("older duplicate removed") << false << QStringList{"a", "b", "c", "a"} << QStringList{"a", "c", "b"};
    // With duplicates on, the first "a" stays at the end while the second goes to the front: a, c,
    // b, a.
    QTest::newRow("duplicates kept") << true << QStringList{"a", "b", "c", "a"} << QStringList{"a", "c", "b", "a"};
    // Even with duplicates on, adding the text that is already newest changes nothing, so "b"
    // appears once.
    QTest::newRow("newest again") << true << QStringList{"a", "b", "b"} << QStringList{"b", "a"};
    // A null string and an empty one are both ignored.
    QTest::newRow("empty ignored") << false << QStringList{"a", QString(), ""} << QStringList{"a"};
    QTest::newRow("case-sensitive") << false << QStringList{"a", "A"} << QStringList{"A", "a"};
}

void ZelHistoryComboBoxTest::addToHistory()
{
    QFETCH(bool, duplicates);
    QFETCH(QStringList, added);
    QFETCH(QStringList, expected);

    ZelHistoryComboBox box;
    box.setDuplicatesEnabled(duplicates);
    for (const QString &item : added) {
        box.addToHistory(item);
    }
    QCOMPARE(box.historyItems(), expected);

    // The completion object holds exactly the texts of the history.
    QStringList inHistory = expected;
    // A text listed twice has a single completion item, so the expectation is reduced to unique
    // texts and sorted to match the key order of weights().
    inHistory.removeDuplicates();
    QStringList stored = weights(box.compObj()).keys();
    std::sort(inHistory.begin(), inHistory.end());
    QCOMPARE(stored, inHistory);
}

void ZelHistoryComboBoxTest::addNewestAgainKeepsWeights()
{
    ZelHistoryComboBox box;
    box.addToHistory(QStringLiteral("a"));
    box.addToHistory(QStringLiteral("b"));
    // The snapshot includes the weights. Adding "b" while it is newest must not raise its weight,
    // and an empty text must not create an item.
    const QMap<QString, int> before = weights(box.compObj());
    box.addToHistory(QStringLiteral("b"));
    box.addToHistory(QString());
    QCOMPARE(weights(box.compObj()), before);
    QCOMPARE(box.historyItems(), (QStringList{"b", "a"}));
}

void ZelHistoryComboBoxTest::weightsGrowWithUse()
{
    ZelHistoryComboBox box;
    // No text follows itself here, since repeating the newest entry would not count. That gives
    // ftp 3, file 2 and fish 1.
    for (const char *item : {"ftp", "file", "ftp", "fish", "ftp", "file"}) {
        box.addToHistory(QString::fromLatin1(item));
    }
    const QMap<QString, int> w = weights(box.compObj());
    QCOMPARE(w.value(QStringLiteral("ftp")), 3);
    QCOMPARE(w.value(QStringLiteral("file")), 2);
    QCOMPARE(w.value(QStringLiteral("fish")), 1);
    // Alphabetical order would be file, fish, ftp, so this result can only come from the weights.
    QCOMPARE(box.compObj()->allMatches(QStringLiteral("f")), (QStringList{"ftp", "file", "fish"}));
}

void ZelHistoryComboBoxTest::duplicateWasCurrent()
{
    ZelHistoryComboBox box;
    box.addToHistory(QStringLiteral("a"));
    box.addToHistory(QStringLiteral("b"));
    box.addToHistory(QStringLiteral("c"));
    box.setCurrentIndex(2); // a
    // The list is c, b, a with "a" current. Adding "a" removes the very item that is current, and
    // the selection has to follow the text to index 0 rather than settle on a neighbour.
    box.addToHistory(QStringLiteral("a"));
    QCOMPARE(box.historyItems(), (QStringList{"a", "c", "b"}));
    QCOMPARE(box.currentIndex(), 0);
    QCOMPARE(box.currentText(), QStringLiteral("a"));
}

void ZelHistoryComboBoxTest::fullListDropsOldest_data()
{
    QTest::addColumn<bool>("duplicates");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<int>("maxCount");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("completions");

    QStringList fifty = numbered(QStringLiteral("e"), 50);
    // The first text added is the oldest and falls off when "new" arrives. The other 49 are
    // reversed, because the history runs newest first, and "new" goes in front to make 50 again.
    QStringList expected = fifty.mid(1);
    std::reverse(expected.begin(), expected.end());
    expected.prepend(QStringLiteral("new"));
    QStringList completions = expected;
    std::sort(completions.begin(), completions.end());
    // The stream operator appends "new" to fifty itself, which is harmless because expected was
    // derived from it before.
    QTest::newRow("50 entries") << false << (fifty << QStringLiteral("new")) << 50 << expected << completions;

    // The dropped oldest text still occurs further up: it stays completable.
    QTest::newRow("dropped text still listed")
        << true << QStringList{"a", "x", "a", "b"} << 3 << QStringList{"b", "a", "x"} << QStringList{"a", "b", "x"};
    QTest::newRow("dropped text gone") << true << QStringList{"a", "x", "y", "b"} << 3 << QStringList{"b", "y", "x"}
                                       << QStringList{"b", "x", "y"};
    // The text that falls off is the one being added again.
    QTest::newRow("dropped text is the new one")
        << true << QStringList{"a", "x", "y", "a"} << 3 << QStringList{"a", "y", "x"} << QStringList{"a", "x", "y"};
    // With room for one entry, each new text replaces the previous one in the list and in the
    // completion object.
    QTest::newRow("one entry") << false << QStringList{"a", "b"} << 1 << QStringList{"b"} << QStringList{"b"};
}

void ZelHistoryComboBoxTest::fullListDropsOldest()
{
    QFETCH(bool, duplicates);
    QFETCH(QStringList, added);
    QFETCH(int, maxCount);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, completions);

    ZelHistoryComboBox box;
    box.setDuplicatesEnabled(duplicates);
    box.setMaxCount(maxCount);
    for (const QString &item : added) {
        box.addToHistory(item);
    }
    QCOMPARE(box.historyItems(), expected);
    QCOMPARE(QStringList(weights(box.compObj()).keys()), completions);
    // Nothing that left the history is offered while typing.
    for (const QString &match : box.compObj()->allMatches(QString())) {
        QVERIFY2(box.contains(match), qPrintable(match));
    }
}

void ZelHistoryComboBoxTest::maxCountZeroOffersNothing()
{
    ZelHistoryComboBox box;
    // A text that finds no room in the list must not reach the completion object either, or it
    // would be offered while typing without being visible in the history.
    box.setMaxCount(0);
    box.addToHistory(QStringLiteral("secret"));
    QVERIFY(box.historyItems().isEmpty());
    QVERIFY(box.compObj()->items().isEmpty());
}

void ZelHistoryComboBoxTest::iconProvider()
{
    ZelHistoryComboBox box;
    // Added before a provider is set. Its icon must stay null, as setting a provider does not go
    // back over existing entries.
    box.addToHistory(QStringLiteral("before"));

    QStringList asked;
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::green);
    const QIcon icon(pixmap);
    // The lambda holds asked and icon by reference, so both have to live for as long as the
    // provider is installed.
    box.setIconProvider([&](const QString &text) {
        asked.append(text);
        return icon;
    });
    box.addToHistory(QStringLiteral("one"));
    // These texts go behind the existing entries in the given order. The empty one is skipped, and
    // the provider is not asked about it.
    box.insertItems({QStringLiteral("two"), QString(), QStringLiteral("three")});
    QCOMPARE(asked, (QStringList{"one", "two", "three"}));
    QCOMPARE(box.historyItems(), (QStringList{"one", "before", "two", "three"}));
    // Copies of an icon share their cache key, which shows that the provider's own icon was used
    // without comparing pixels.
    QCOMPARE(box.itemIcon(0).cacheKey(), icon.cacheKey());
    QVERIFY(box.itemIcon(1).isNull());
    QCOMPARE(box.itemIcon(3).cacheKey(), icon.cacheKey());
    // insertItems neither checks duplicates nor touches the completion object.
    QVERIFY(!weights(box.compObj()).contains(QStringLiteral("two")));

    // An empty provider is allowed and means that later entries get no icon.
    box.setIconProvider(nullptr);
    box.addToHistory(QStringLiteral("plain"));
    QVERIFY(box.itemIcon(0).isNull());
}

void ZelHistoryComboBoxTest::removeFromHistory()
{
    ZelHistoryComboBox box;
    box.setDuplicatesEnabled(true);
    // With duplicates on this gives c, a, b, a, so the removal below has to find two entries, not
    // just the first match.
    for (const char *item : {"a", "b", "a", "c"}) {
        box.addToHistory(QString::fromLatin1(item));
    }
    box.setEditText(QStringLiteral("typed"));

    QVERIFY(box.removeFromHistory(QStringLiteral("a")));
    QCOMPARE(box.historyItems(), (QStringList{"c", "b"}));
    // Removing items can make a combo box change its current index and edit text. What the user
    // has typed has to survive that.
    QCOMPARE(box.currentText(), QStringLiteral("typed"));
    QVERIFY(!weights(box.compObj()).contains(QStringLiteral("a")));

    // A text that is not listed and an empty one both return false and leave the list and the edit
    // text alone.
    QVERIFY(!box.removeFromHistory(QStringLiteral("absent")));
    QVERIFY(!box.removeFromHistory(QString()));
    QCOMPARE(box.historyItems(), (QStringList{"c", "b"}));
    QCOMPARE(box.currentText(), QStringLiteral("typed"));
}

void ZelHistoryComboBoxTest::clearHistory()
{
    ZelHistoryComboBox box;
    box.addToHistory(QStringLiteral("a"));
    box.addToHistory(QStringLiteral("b"));
    box.setEditText(QStringLiteral("typed"));
    QSignalSpy clearedSpy(&box, &ZelHistoryComboBox::cleared);
    box.clearHistory();
    QVERIFY(box.historyItems().isEmpty());
    QCOMPARE(box.currentText(), QStringLiteral("typed"));
    QVERIFY(box.compObj()->items().isEmpty());
    // Clearing from code does not emit cleared(). The signal belongs to the menu entry, as
    // contextMenuEntry() checks.
    QVERIFY(clearedSpy.isEmpty());
}

void ZelHistoryComboBoxTest::contextMenuEntry_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("with history") << QStringList{"a", "b"} << true;
    QTest::newRow("empty history") << QStringList{} << false;
}

void ZelHistoryComboBoxTest::contextMenuEntry()
{
    QFETCH(QStringList, items);
    QFETCH(bool, enabled);

    ZelHistoryComboBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    for (const QString &item : items) {
        box.addToHistory(item);
    }
    box.setEditText(QStringLiteral("typed"));
    QSignalSpy clearedSpy(&box, &ZelHistoryComboBox::cleared);

    // A failing check inside the lambda leaves only the lambda. The flag then stays false, and the
    // QVERIFY after the event stops the test as well.
    bool checked = false;
    // Runs after the box has added its entry, before the menu is shown.
    connect(&box, &ZelComboBox::aboutToShowContextMenu, this, [&](QMenu *menu) {
        QCOMPARE(box.contextMenu(), menu);
        const QList<QAction *> actions = menu->actions();
        QVERIFY(actions.size() >= 2);
        QAction *entry = actions.last();
        QVERIFY(actions.at(actions.size() - 2)->isSeparator());
        QCOMPARE(entry->text(), ZelHistoryComboBox::tr("Clear &History", "@action:inmenu"));
        QCOMPARE(entry->isEnabled(), enabled);
        // The menu is not open yet, so triggering and closing wait for the event loop. The inner
        // lambda copies its captures because the outer one has returned by then, and with the menu
        // as context it is dropped if the menu dies first.
        QTimer::singleShot(0, menu, [menu, entry, enabled]() {
            if (enabled) {
                entry->trigger();
            }
            menu->close();
        });
        checked = true;
    });
    QLineEdit *edit = box.lineEdit();
    // Sent to the line edit, which is the child widget that a right click in the text would hit.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), edit->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(edit, &event);

    QVERIFY(checked);
    // Choosing the entry emits cleared() once. In the row with an empty history the entry is
    // disabled, so nothing is triggered and nothing is emitted.
    QCOMPARE(clearedSpy.count(), enabled ? 1 : 0);
    QVERIFY(box.historyItems().isEmpty());
    QCOMPARE(box.currentText(), QStringLiteral("typed"));
    QVERIFY(box.compObj()->items().isEmpty());
}

void ZelHistoryComboBoxTest::setHistoryItems()
{
    ZelHistoryComboBox box;
    box.addToHistory(QStringLiteral("kept"));
    const QStringList sixty = numbered(QStringLiteral("h"), 60);
    box.setEditText(QStringLiteral("typed"));
    box.setHistoryItems(sixty);
    // The surplus is cut from the end: of 60 texts the first 50 stay, which are the newest in a
    // list that runs newest first.
    QCOMPARE(box.historyItems(), sixty.mid(0, 50));
    // Unlike clearHistory(), replacing the list also empties the edit text. Tests that need typed
    // text therefore set it after this call.
    QCOMPARE(box.currentText(), QString());
    // Without the completion list the completion object is untouched.
    QCOMPARE(weights(box.compObj()).keys(), QStringList{QStringLiteral("kept")});

    // The property writes the same way.
    box.setProperty("historyItems", QStringList{QStringLiteral("p"), QString(), QStringLiteral("q")});
    QCOMPARE(box.property("historyItems").toStringList(), (QStringList{"p", "q"}));

    // With no room left, passing the completion flag still has to empty the completion object, so
    // "kept" disappears too.
    box.setMaxCount(0);
    box.setHistoryItems(sixty, true);
    QVERIFY(box.historyItems().isEmpty());
    QVERIFY(box.compObj()->items().isEmpty());
}

void ZelHistoryComboBoxTest::setHistoryItemsWithCompletionList()
{
    ZelHistoryComboBox box;
    box.addToHistory(QStringLiteral("old"));
    // "x:3" looks like a text with a weight. It has to be stored as plain text with weight 1, not
    // as "x" with weight 3.
    box.setHistoryItems({QStringLiteral("x:3"), QStringLiteral("y"), QStringLiteral("y")}, true);
    QCOMPARE(box.compObj()->order(), ZelCompletion::Weighted);
    const QMap<QString, int> w = weights(box.compObj());
    QCOMPARE(w.value(QStringLiteral("x:3")), 1);
    QVERIFY(!w.contains(QStringLiteral("x")));
    // The new list replaces the completion items instead of adding to them.
    QVERIFY(!w.contains(QStringLiteral("old")));
    QVERIFY(w.contains(QStringLiteral("y")));
    QCOMPARE(box.compObj()->allMatches(QStringLiteral("x")), QStringList{QStringLiteral("x:3")});
}

void ZelHistoryComboBoxTest::rotation_data()
{
    QTest::addColumn<QStringList>("history"); // newest first
    QTest::addColumn<QString>("typed");
    // U/D: rotate-up/-down keys; W/w: wheel up/down; h: horizontal wheel; r: reset().
    QTest::addColumn<QString>("events");
    QTest::addColumn<QStringList>("shown");

    const QStringList abc{"a", "b", "c"};
    // Three steps up show a, b and c. The fourth runs past the oldest entry and comes back to the
    // typed "x".
    QTest::newRow("up through and back") << abc << "x"
                                         << "UUUU" << QStringList{"a", "b", "c", "x"};
    // After the wrap the rotation remembers that it passed the end, so down goes back through c, b
    // and a. The row that starts with down shows that without a wrap it stays on "x".
    QTest::newRow("wrap then down") << abc << "x"
                                    << "UUUUDDDD" << QStringList{"a", "b", "c", "x", "c", "b", "a", "x"};
    // "a" is on screen already, so a step that showed it again would look like a dead key. The
    // first step up goes straight to "b".
    QTest::newRow("typed equals newest") << abc << "a"
                                         << "U" << QStringList{"b"};
    QTest::newRow("typed equals newest, past the end") << QStringList{"a", "b"} << "a"
                                                       << "UUU" << QStringList{"b", "a", "b"};
    QTest::newRow("down from typed text") << abc << "x"
                                          << "DD" << QStringList{"x", "x"};
    QTest::newRow("up then down") << abc << "x"
                                  << "UUDD" << QStringList{"a", "b", "a", "x"};
    QTest::newRow("wheel") << abc << "x"
                           << "WWww" << QStringList{"a", "b", "a", "x"};
    // A positive horizontal angle counts as down, so after a and b the display returns to "a".
    QTest::newRow("horizontal wheel rotates down") << abc << "x"
                                                   << "WWh" << QStringList{"a", "b", "a"};
    // reset() keeps "b" in the edit but ends the rotation, so the next step up begins at the
    // newest entry, "a".
    QTest::newRow("reset restarts from shown text") << abc << "x"
                                                    << "UUrU" << QStringList{"a", "b", "b", "a"};
    // Without the reset, down after the wrap would show "c". With it "x" is a fresh start, and
    // down has nowhere to go.
    QTest::newRow("reset forgets the wrap") << abc << "x"
                                            << "UUUUrD" << QStringList{"a", "b", "c", "x", "x", "x"};
    // Entries equal to the shown text are skipped.
    QTest::newRow("duplicates skipped") << QStringList{"a", "a", "b"} << "x"
                                        << "UUU" << QStringList{"a", "b", "x"};
    // On an empty history the typed text stays in every case.
    QTest::newRow("empty history") << QStringList{} << "x"
                                   << "UDUD" << QStringList{"x", "x", "x", "x"};
    QTest::newRow("single entry") << QStringList{"a"} << "x"
                                  << "UUDD" << QStringList{"a", "x", "a", "x"};
}

void ZelHistoryComboBoxTest::rotation()
{
    QFETCH(QStringList, history);
    QFETCH(QString, typed);
    QFETCH(QString, events);
    QFETCH(QStringList, shown);
    // The loop reads shown at each index of events, so lists of different length would read out of
    // range.
    QCOMPARE(events.size(), shown.size());

    ZelHistoryComboBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setHistoryItems(history);
    // Must follow setHistoryItems(), which empties the edit text.
    box.setEditText(typed);
    QSignalSpy activatedSpy(&box, qOverload<int>(&QComboBox::activated));

    for (int i = 0; i < events.size(); ++i) {
        switch (events.at(i).toLatin1()) {
        case 'U':
            QTest::keySequence(&box, m_up);
            break;
        case 'D':
            QTest::keySequence(&box, m_down);
            break;
        case 'W':
            sendWheel(&box, QPoint(0, 120));
            break;
        case 'w':
            sendWheel(&box, QPoint(0, -120));
            break;
        case 'h':
            sendWheel(&box, QPoint(120, 0));
            break;
        case 'r':
            box.reset();
            break;
        }
        // The message names the step and both texts, because the line number alone cannot tell
        // which turn of the loop failed.
        QVERIFY2(box.currentText() == shown.at(i),
                 qPrintable(QStringLiteral("step %1: %2 instead of %3").arg(i).arg(box.currentText(), shown.at(i))));
    }
    // Rotation never counts as choosing an entry.
    QVERIFY(activatedSpy.isEmpty());
    QCOMPARE(box.historyItems(), history);
}

void ZelHistoryComboBoxTest::wheelGoesToOpenPopup()
{
    WheelProbe box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.addToHistory(QStringLiteral("a"));
    box.addToHistory(QStringLiteral("b"));
    box.setEditText(QStringLiteral("x"));

    EventRecorder recorder;
    // The recorder is destroyed before the box, and Qt drops an event filter when the filter
    // object goes away, so it needs no explicit removal.
    box.view()->installEventFilter(&recorder);
    box.showPopup();
    // The popup may become visible only after some events have been processed, so the check is
    // retried instead of made once.
    QTRY_VERIFY(box.view()->isVisible());
    const QPointF pos(5, 5);
    QWheelEvent event(pos, box.mapToGlobal(pos), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    box.wheelEvent(&event);
    // While the popup is open the wheel belongs to its list: the view gets the event once, and the
    // edit text does not rotate.
    QCOMPARE(recorder.wheels, 1);
    QCOMPARE(box.currentText(), QStringLiteral("x"));
    box.hidePopup();
    QTRY_VERIFY(!box.view()->isVisible());

    // With the popup closed the same wheel step rotates to the newest entry, and the view's count
    // stays at one.
    sendWheel(&box, QPoint(0, 120));
    QCOMPARE(recorder.wheels, 1);
    QCOMPARE(box.currentText(), QStringLiteral("b"));
}

void ZelHistoryComboBoxTest::otherKeysReachComboBox()
{
    // Built without completion, so no suggestion can alter the typed text.
    ZelHistoryComboBox box(false);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.addToHistory(QStringLiteral("a"));
    box.addToHistory(QStringLiteral("b"));
    box.setEditText(QString());
    QTest::keyClicks(&box, QStringLiteral("zq"));
    QCOMPARE(box.currentText(), QStringLiteral("zq"));
    // PageDown is no rotation key: QComboBox moves to the last item itself.
    QVERIFY(!ZelStandardShortcut::rotateUp().contains(QKeySequence(Qt::Key_PageDown)));
    QVERIFY(!ZelStandardShortcut::rotateDown().contains(QKeySequence(Qt::Key_PageDown)));
    box.setCurrentIndex(0);
    QTest::keyClick(&box, Qt::Key_PageDown);
    // The list is b, a, so moving from index 0 to the last item ends at 1.
    QCOMPARE(box.currentIndex(), 1);
}

void ZelHistoryComboBoxTest::returnStartsNewRotation()
{
    ZelHistoryComboBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // Added oldest first, which gives the history a, b, c. Two steps up from "x" therefore end on
    // "b".
    for (const char *item : {"c", "b", "a"}) {
        box.addToHistory(QString::fromLatin1(item));
    }
    box.setEditText(QStringLiteral("x"));
    QTest::keySequence(&box, m_up);
    QTest::keySequence(&box, m_up);
    QCOMPARE(box.currentText(), QStringLiteral("b"));
    QSignalSpy returnSpy(&box, &ZelComboBox::returnPressed);
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(returnSpy.count(), 1);
    // A new rotation starts from "b": up begins again at the newest entry,
    // and down comes back to "b", not to "x".
    QTest::keySequence(&box, m_up);
    QCOMPARE(box.currentText(), QStringLiteral("a"));
    QTest::keySequence(&box, m_down);
    QCOMPARE(box.currentText(), QStringLiteral("b"));
    // "b" is the start of this rotation, so another step down stays there.
    QTest::keySequence(&box, m_down);
    QCOMPARE(box.currentText(), QStringLiteral("b"));
}

void ZelHistoryComboBoxTest::activatedEndsRotation()
{
    ZelHistoryComboBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // The given order is kept, so "c" is at row 2, the row picked in the popup below.
    box.setHistoryItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    box.setEditText(QStringLiteral("x"));
    QTest::keySequence(&box, m_up);
    QTest::keySequence(&box, m_up);
    QCOMPARE(box.currentText(), QStringLiteral("b"));

    // Choose "c" in the combo box's own list.
    QSignalSpy activatedSpy(&box, qOverload<int>(&QComboBox::activated));
    box.showPopup();
    QTRY_VERIFY(box.view()->isVisible());
    box.view()->setCurrentIndex(box.model()->index(2, 0));
    QTest::keyClick(box.view(), Qt::Key_Return);
    // The popup may report the choice only after further events, hence the retry.
    QTRY_COMPARE(activatedSpy.count(), 1);
    QCOMPARE(box.currentText(), QStringLiteral("c"));

    // The next rotation starts from "c", not from the earlier typed "x".
    QTest::keySequence(&box, m_up);
    QCOMPARE(box.currentText(), QStringLiteral("a"));
    QTest::keySequence(&box, m_down);
    QCOMPARE(box.currentText(), QStringLiteral("c"));
}

void ZelHistoryComboBoxTest::simulateActivated_data()
{
    QTest::addColumn<int>("policy");
    QTest::addColumn<int>("maxCount");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("simulated");

    // History a, b (b newest and current).
    QTest::newRow("no insert, new text") << int(QComboBox::NoInsert) << 50 << "zz" << 1;
    QTest::newRow("no insert, listed text") << int(QComboBox::NoInsert) << 50 << "b" << 0;
    // Case matters here: the listed "b" does not stand for the typed "B".
    QTest::newRow("no insert, case differs") << int(QComboBox::NoInsert) << 50 << "B" << 1;
    // With two entries and a limit of two, QComboBox gives up before it emits, even for a listed
    // text. InsertAtCurrent, two rows further down, is exempt from that and needs no simulated
    // signal.
    QTest::newRow("no insert, full list") << int(QComboBox::NoInsert) << 2 << "b" << 1;
    QTest::newRow("insert at top, full list") << int(QComboBox::InsertAtTop) << 2 << "zz" << 1;
    QTest::newRow("insert at current, full list") << int(QComboBox::InsertAtCurrent) << 2 << "b" << 0;
    QTest::newRow("insert at top, room left") << int(QComboBox::InsertAtTop) << 50 << "zz" << 0;
}

void ZelHistoryComboBoxTest::simulateActivated()
{
    QFETCH(int, policy);
    QFETCH(int, maxCount);
    QFETCH(QString, typed);
    QFETCH(int, simulated);

    ZelHistoryComboBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.addToHistory(QStringLiteral("a"));
    box.addToHistory(QStringLiteral("b"));
    box.setCurrentIndex(0);
    // Set after both entries were added, so a limit of 2 makes the list exactly full without
    // dropping anything.
    box.setMaxCount(maxCount);
    box.setInsertPolicy(QComboBox::InsertPolicy(policy));

    QSignalSpy textSpy(&box, &QComboBox::textActivated);
    QSignalSpy indexSpy(&box, qOverload<int>(&QComboBox::activated));
    box.setEditText(QString());
    QTest::keyClicks(&box, typed);
    // An open completion popup could get in the way of the Return key, which is meant for the
    // combo box here.
    if (ZelCompletionBox *popup = box.completionBox(false)) {
        popup->hide();
    }
    QTest::keyClick(&box, Qt::Key_Return);
    // QComboBox emits activated() and textActivated() in pairs itself; the
    // rest comes from the queued call, after the key has been handled.
    const int direct = textSpy.count() - indexSpy.count();
    QCOMPARE(direct, 0);
    // Runs the queued call. The signals QComboBox sends itself come in pairs and cancel out, so
    // the difference is the number of simulated ones.
    QCoreApplication::processEvents();
    QCOMPARE(textSpy.count() - indexSpy.count(), simulated);
    if (simulated) {
        // last() needs a recorded signal, which the comparison above guarantees when simulated is
        // 1.
        QCOMPARE(textSpy.last().at(0).toString(), typed);
    }
}

void ZelHistoryComboBoxTest::completesMostUsedFirst()
{
    ZelHistoryComboBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // gate is added three times, gravel twice and garden once, never twice in a row, since that
    // would not count. Alphabetical order would put garden first.
    for (const char *item : {"garden", "gate", "gravel", "gate", "gravel", "gate"}) {
        box.addToHistory(QString::fromLatin1(item));
    }
    box.setEditText(QString());
    QTest::keyClicks(&box, QStringLiteral("g"));
    ZelCompletionBox *popup = box.completionBox(false);
    QVERIFY(popup);
    QTRY_VERIFY(popup->isVisible());
    QCOMPARE(popup->items(), (QStringList{"gate", "gravel", "garden"}));
    popup->hide();
}

void ZelHistoryComboBoxTest::destroyedWithActivationPending()
{
    // Created on the heap because the test has to delete it while a call is still queued.
    auto *box = new ZelHistoryComboBox;
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box));
    QSignalSpy returnSpy(box, &ZelComboBox::returnPressed);
    // The history is empty, so this is the case of a new text without insertion, where the box
    // queues a textActivated() of its own.
    QTest::keyClicks(box, QStringLiteral("new"));
    if (ZelCompletionBox *popup = box->completionBox(false)) {
        popup->hide();
    }
    QTest::keyClick(box, Qt::Key_Return);
    // Proves that Return was handled, so the deletion below really happens with the call pending.
    QCOMPARE(returnSpy.count(), 1);
    // The queued call dies with the box.
    delete box;
    // If the queued call outlived the box, it would run here on a deleted object. Qt discards
    // events posted to a receiver that is destroyed.
    QCoreApplication::processEvents();
}

void ZelHistoryComboBoxTest::comboBoxInsertItemsInScope()
{
    ZelHistoryComboBox box;
    // A function in a derived class hides base class overloads of the same name. That the call
    // with an index below compiles at all is therefore part of the test.
    box.insertItems({QStringLiteral("one"), QStringLiteral("two")});
    // QComboBox's overload, as code moved from a QComboBox calls it.
    box.insertItems(1, {QStringLiteral("between")});
    QCOMPARE(box.historyItems(),
             QStringList({QStringLiteral("one"), QStringLiteral("between"), QStringLiteral("two")}));
}

// Supplies main() with a QApplication, which widgets need. As the test class is defined in a
// source file, its moc output has to be included in the same file.
QTEST_MAIN(ZelHistoryComboBoxTest)
#include "tst_zelhistorycombobox.moc"
