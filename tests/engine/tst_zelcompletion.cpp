/*
 * Checks ZelCompletion without a GUI: a test fills an object, searches it, and compares the
 * returned text, the signals and the state that is left behind. Items are kept in a tree whose
 * child order and weights are settled when an item is added, so setOrder() normally comes before
 * the items, and tests that change the order later do so on purpose. Small helpers delete the
 * object from inside its own signals, mark results in the virtual hooks, and compute the expected
 * collation. The default locale is shared by the whole run, so tests that switch it set it back to
 * US English.
 */
#include <zelcompletion.h>

#include <QCollator>
#include <QLocale>
#include <QMetaEnum>
#include <QMetaMethod>
#include <QPointer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace
{
// Decodes UTF-8, so literals with accented letters arrive as written. S("") is empty but not null,
// unlike QString(), and some tests depend on that difference.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Deletes the completion object when its slot runs, connected by signature
// to whichever signal a test names.
class Deleter : public QObject
{
    Q_OBJECT
public:
    // Takes a parent other than the target, so that this object is still alive while its slot
    // deletes the target. The counter belongs to the caller.
    Deleter(ZelCompletion *target, int *calls, QObject *parent)
        : QObject(parent)
        , m_target(target)
        , m_calls(calls)
    {
    }
public Q_SLOTS:
    void run()
    {
        ++*m_calls;
        // Deleting the sender also ends its connections, so this slot is not called through them
        // again and the pointer left behind is not used.
        delete m_target;
    }

private:
    ZelCompletion *m_target;
    int *m_calls;
};

// Marks every result, so that tests can see which paths pass through which
// hook.
class MarkingCompletion : public ZelCompletion
{
public:
    // The counters show whether a call reached the override. Each override then passes the call
    // on, so the object behaves as usual.
    int makeCompletionCalls = 0;
    int clearCalls = 0;
    int setItemsCalls = 0;

    QString makeCompletion(const QString &string) override
    {
        ++makeCompletionCalls;
        return ZelCompletion::makeCompletion(string);
    }
    void clear() override
    {
        ++clearCalls;
        ZelCompletion::clear();
    }
    void setItems(const QStringList &itemList) override
    {
        ++setItemsCalls;
        ZelCompletion::setItems(itemList);
    }

protected:
    // Also runs on the null string of a search without a match, which turns it into "!".
    void postProcessMatch(QString *match) const override
    {
        match->append(QLatin1Char('!'));
    }
    // Adds one entry per call, so a list that went through the hook twice would show the mark
    // twice.
    void postProcessMatches(QStringList *matches) const override
    {
        matches->append(S("<list>"));
    }
    void postProcessMatches(ZelCompletionMatches *matches) const override
    {
        matches->append(0, S("<weighted>"));
    }
};

// What the default sorter must make of the matches of @p text: the search's
// order, sorted stably by the default locale's collation. Leaves @p c in
// Sorted order.
QStringList stablyCollated(ZelCompletion &c, const QString &text)
{
    // In Insertion order allMatches() does not call the sorter, so this gives the plain search
    // order. Switching the order leaves the items already in the tree where they are.
    c.setOrder(ZelCompletion::Insertion);
    QStringList expected = c.allMatches(text);
    c.setOrder(ZelCompletion::Sorted);
    // Takes the default locale of this moment, so the caller has to set the locale under test
    // before calling.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseSensitive);
    // The sort has to be stable: strings that collate equal must keep their search order, which is
    // the very rule the default sorter is checked against.
    std::stable_sort(expected.begin(), expected.end(), [&collator](const QString &a, const QString &b) {
        return collator.compare(a, b) < 0;
    });
    return expected;
}
}

class TestZelCompletion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Collation depends on the locale, so it is fixed here instead of being taken from the
        // machine the tests run on.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void defaults()
    {
        ZelCompletion c;
        QCOMPARE(c.completionMode(), ZelCompletion::CompletionDropdown);
        QCOMPARE(c.order(), ZelCompletion::Insertion);
        QVERIFY(!c.ignoreCase());
        QVERIFY(c.soundsEnabled());
        QVERIFY(c.shouldAutoSuggest());
        QVERIFY(c.isEmpty());
        QVERIFY(c.items().isEmpty());
        QVERIFY(c.lastMatch().isNull());
        QVERIFY(!c.hasMultipleMatches());
        QVERIFY(c.parent() == nullptr);
    }

    void enumValues()
    {
        // The mode numbers are part of the contract. They start at 1, which leaves 0 free as a
        // value outside the enumerators, and the loop in hasMultipleMatches_data() needs them to
        // be consecutive.
        QCOMPARE(int(ZelCompletion::CompletionNone), 1);
        QCOMPARE(int(ZelCompletion::CompletionAuto), 2);
        QCOMPARE(int(ZelCompletion::CompletionShortAuto), 3);
        QCOMPARE(int(ZelCompletion::CompletionManual), 4);
        QCOMPARE(int(ZelCompletion::CompletionDropdown), 5);
        QCOMPARE(int(ZelCompletion::CompletionDropdownAuto), 6);
        // Read by name through the meta-object, which also proves that the enum is registered
        // there with these keys.
        const QMetaEnum e = QMetaEnum::fromType<ZelCompletion::CompOrder>();
        QCOMPARE(e.keyToValue("Sorted"), 0);
        QCOMPARE(e.keyToValue("Insertion"), 1);
        QCOMPARE(e.keyToValue("Weighted"), 2);
    }

    void settingsStore()
    {
        ZelCompletion c;
        // Each setter gets a value other than the default checked in defaults(), so a setter that
        // did nothing would be noticed.
        c.setIgnoreCase(true);
        c.setSoundsEnabled(false);
        c.setShouldAutoSuggest(false);
        c.setCompletionMode(ZelCompletion::CompletionAuto);
        c.setOrder(ZelCompletion::Weighted);
        QVERIFY(c.ignoreCase());
        QVERIFY(!c.soundsEnabled());
        QVERIFY(!c.shouldAutoSuggest());
        QCOMPARE(c.completionMode(), ZelCompletion::CompletionAuto);
        QCOMPARE(c.order(), ZelCompletion::Weighted);
    }

    void makeCompletionModes_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("multiple");

        // Both items continue "a" and part after "ab". Auto therefore runs on to the first item,
        // "abc", while the short and manual modes stop at the common part, "ab".
        const QStringList two{S("abc"), S("abd")};
        const int ins = ZelCompletion::Insertion;
        QTest::newRow("auto") << two << ins << int(ZelCompletion::CompletionAuto) << S("a") << S("abc") << true;
        QTest::newRow("short auto") << two << ins << int(ZelCompletion::CompletionShortAuto) << S("a") << S("ab")
                                    << true;
        QTest::newRow("manual") << two << ins << int(ZelCompletion::CompletionManual) << S("a") << S("ab") << true;
        QTest::newRow("dropdown") << two << ins << int(ZelCompletion::CompletionDropdown) << S("a") << S("abc") << true;
        QTest::newRow("dropdown auto") << two << ins << int(ZelCompletion::CompletionDropdownAuto) << S("a") << S("abc")
                                       << true;
        // 0 and 7 are the only values outside the enumerators that the type can hold.
        QTest::newRow("mode 0 acts as short auto") << two << ins << 0 << S("a") << S("ab") << true;
        QTest::newRow("mode 7 acts as short auto") << two << ins << 7 << S("a") << S("ab") << true;
        // "ab" is an item itself and was added first, so the end marker after "b" comes before the
        // branches "c" and "d". Auto stops there although longer items exist.
        QTest::newRow("auto, end marker first") << QStringList{S("ab"), S("abc"), S("abd")} << ins
                                                << int(ZelCompletion::CompletionAuto) << S("a") << S("ab") << true;
        QTest::newRow("auto, unique") << two << ins << int(ZelCompletion::CompletionAuto) << S("abc") << S("abc")
                                      << false;
        // With one item below "ab" there is no branching to stop at, so even the short mode runs
        // to the end of the item, and it reports no multiple matches.
        QTest::newRow("short auto, unique tail")
            << QStringList{S("abcdef"), S("x")} << ins << int(ZelCompletion::CompletionShortAuto) << S("ab")
            << S("abcdef") << false;
        QTest::newRow("auto, no match") << two << ins << int(ZelCompletion::CompletionAuto) << S("x") << QString()
                                        << false;
        QTest::newRow("dropdown, no match")
            << two << ins << int(ZelCompletion::CompletionDropdown) << S("x") << QString() << false;
        // An empty text matches everything in Auto mode and completes to the first item, but a
        // dropdown search for it finds nothing. The test body expects no match signal in either
        // case.
        QTest::newRow("auto, empty text")
            << two << ins << int(ZelCompletion::CompletionAuto) << QString() << S("abc") << true;
        QTest::newRow("dropdown, empty text")
            << two << ins << int(ZelCompletion::CompletionDropdown) << QString() << QString() << false;
        QTest::newRow("auto, empty object")
            << QStringList{} << ins << int(ZelCompletion::CompletionAuto) << S("a") << QString() << false;
        // Both items start with a small "a", so "A" finds nothing.
        QTest::newRow("prefix completion is case-sensitive")
            << two << ins << int(ZelCompletion::CompletionAuto) << S("A") << QString() << false;

        const int w = ZelCompletion::Weighted;
        QTest::newRow("weighted auto, heaviest branch")
            << QStringList{S("abd:5"), S("abc:1")} << w << int(ZelCompletion::CompletionAuto) << S("a") << S("abd")
            << true;
        QTest::newRow("weighted dropdown, heaviest")
            << QStringList{S("abd:5"), S("abc:1")} << w << int(ZelCompletion::CompletionDropdown) << S("a") << S("abd")
            << true;
        QTest::newRow("weighted auto, tie takes earliest")
            << QStringList{S("abc:3"), S("abd:3")} << w << int(ZelCompletion::CompletionAuto) << S("a") << S("abc")
            << true;
        QTest::newRow("weighted dropdown, tie takes earliest")
            << QStringList{S("abc:3"), S("abd:3")} << w << int(ZelCompletion::CompletionDropdown) << S("a") << S("abc")
            << true;
        // The marker of "ab" (2) ties with branch c (2): the marker wins.
        QTest::newRow("weighted auto, marker wins tie")
            << QStringList{S("ab:2"), S("abc:2")} << w << int(ZelCompletion::CompletionAuto) << S("a") << S("ab")
            << true;
        // Inner-node weights count every item below: x carries 2 + 2.
        QTest::newRow("weighted auto, inner weights")
            << QStringList{S("aw:3"), S("axa:2"), S("axb:2")} << w << int(ZelCompletion::CompletionAuto) << S("a")
            << S("axa") << true;
        // Weights do not matter to the short mode: it stops where the items part, however much
        // heavier one branch is.
        QTest::newRow("weighted short auto") << QStringList{S("abd:5"), S("abc:1")} << w
                                             << int(ZelCompletion::CompletionShortAuto) << S("a") << S("ab") << true;
    }
    void makeCompletionModes()
    {
        QFETCH(QStringList, items);
        QFETCH(int, order);
        QFETCH(int, mode);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(bool, multiple);

        ZelCompletion c;
        // The order has to be set before the items. Under Weighted, "abd:5" is the text "abd" with
        // weight 5; in another order the ":5" would be part of the text.
        c.setOrder(ZelCompletion::CompOrder(order));
        c.setItems(items);
        c.setCompletionMode(ZelCompletion::CompletionMode(mode));
        // The spies are attached after the object is filled, so they count only what the one
        // search below emits.
        QSignalSpy matchSpy(&c, &ZelCompletion::match);
        QSignalSpy multipleSpy(&c, &ZelCompletion::multipleMatches);
        QSignalSpy matchesSpy(&c, &ZelCompletion::matches);

        const QString result = c.makeCompletion(text);
        QCOMPARE(result, expected);
        // QCOMPARE takes a null and an empty string as equal, so being null has to be compared on
        // its own.
        QCOMPARE(result.isNull(), expected.isNull());
        QCOMPARE(c.hasMultipleMatches(), multiple);
        QCOMPARE(multipleSpy.count(), multiple ? 1 : 0);
        // The whole list is emitted only when Manual mode meets the same text again, and here
        // there is a single search.
        QCOMPARE(matchesSpy.count(), 0);
        if (text.isEmpty()) {
            QCOMPARE(matchSpy.count(), 0);
        } else {
            // The match signal is sent for a search without a result too; it then carries the null
            // string.
            QCOMPARE(matchSpy.count(), 1);
            QCOMPARE(matchSpy.at(0).at(0).toString(), expected);
        }
    }

    void signalOrder()
    {
        // multipleMatches comes before match.
        ZelCompletion c;
        c.setItems({S("abc"), S("abd")});
        c.setCompletionMode(ZelCompletion::CompletionAuto);
        QStringList seen;
        // Both receivers are called directly while the signal is emitted, so the list records the
        // order of emission.
        connect(&c, &ZelCompletion::multipleMatches, this, [&seen] {
            seen << S("multiple");
        });
        connect(&c, &ZelCompletion::match, this, [&seen](const QString &m) {
            seen << m;
        });
        c.makeCompletion(S("a"));
        QCOMPARE(seen, (QStringList{S("multiple"), S("abc")}));
    }

    void receiverDeletesObject_data()
    {
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("call");
        // The signatures are taken from the signals themselves, so a renamed signal fails to
        // compile instead of quietly not being found.
        const QByteArray multiple = QMetaMethod::fromSignal(&ZelCompletion::multipleMatches).methodSignature();
        const QByteArray one = QMetaMethod::fromSignal(&ZelCompletion::match).methodSignature();
        const QByteArray all = QMetaMethod::fromSignal(&ZelCompletion::matches).methodSignature();
        // The last column names the call that must emit the signal: "make" a first search, "next"
        // and "previous" a rotation step, and "manual" a repeated search in Manual mode.
        QTest::newRow("multipleMatches, Auto") << multiple << int(ZelCompletion::CompletionAuto) << S("make");
        QTest::newRow("multipleMatches, ShortAuto") << multiple << int(ZelCompletion::CompletionShortAuto) << S("make");
        QTest::newRow("multipleMatches, Dropdown") << multiple << int(ZelCompletion::CompletionDropdown) << S("make");
        QTest::newRow("match, Auto") << one << int(ZelCompletion::CompletionAuto) << S("make");
        QTest::newRow("match, Dropdown") << one << int(ZelCompletion::CompletionDropdown) << S("make");
        QTest::newRow("match, nextMatch") << one << int(ZelCompletion::CompletionAuto) << S("next");
        QTest::newRow("match, previousMatch") << one << int(ZelCompletion::CompletionAuto) << S("previous");
        QTest::newRow("matches, Manual twice") << all << int(ZelCompletion::CompletionManual) << S("manual");
    }

    void receiverDeletesObject()
    {
        // As with QObject's own signals, a receiver may delete the sender;
        // under AddressSanitizer any later use of its data is a failure.
        QFETCH(QByteArray, signal);
        QFETCH(int, mode);
        QFETCH(QString, call);
        // A QPointer becomes null when its object is destroyed, which lets the end of the test see
        // the deletion without touching the object.
        QPointer<ZelCompletion> c = new ZelCompletion;
        c->setItems({S("abc"), S("abd"), S("x")});
        c->setCompletionMode(ZelCompletion::CompletionMode(mode));
        if (call == S("next") || call == S("previous") || call == S("manual")) {
            // These cases need an earlier search to rotate through or to repeat. It runs before
            // the Deleter is connected, so its own signals do not delete the object too early.
            c->makeCompletion(S("a"));
        }
        int calls = 0;
        const int index = c->metaObject()->indexOfSignal(signal.constData());
        QVERIFY(index >= 0);
        // The signal is known only at run time, so it is connected through its QMetaMethod. The
        // Deleter is a child of the test object and not of the completion it deletes.
        QObject::connect(c, c->metaObject()->method(index), new Deleter(c, &calls, this),
                         Deleter::staticMetaObject.method(Deleter::staticMetaObject.indexOfSlot("run()")));
        if (call == S("make")) {
            c->makeCompletion(S("a"));
        } else if (call == S("next")) {
            c->nextMatch();
        } else if (call == S("previous")) {
            c->previousMatch();
        } else {
            c->makeCompletion(S("a"));
        }
        // The count shows that the signal really was sent by the call under test, and only once.
        QCOMPARE(calls, 1);
        QVERIFY(c.isNull());
    }

    void receiverReconfiguresObject()
    {
        // A receiver that refills or clears the object mid-way: the call
        // finishes on the new contents without touching freed nodes.
        ZelCompletion c;
        c.setItems({S("abc"), S("abd")});
        c.setCompletionMode(ZelCompletion::CompletionDropdown);
        // Runs while makeCompletion() is still in progress and replaces the tree it has just
        // searched.
        connect(&c, &ZelCompletion::multipleMatches, this, [&c] {
            c.clear();
            c.setItems({S("zz")});
        });
        // The result is not compared, since it depends on contents that were replaced halfway.
        // What counts is that the object holds and finds the new item afterwards.
        c.makeCompletion(S("a"));
        QCOMPARE(c.items(), QStringList{S("zz")});
        QCOMPARE(c.allMatches(S("z")), QStringList{S("zz")});
    }

    void completionNoneDoesNothing()
    {
        ZelCompletion c;
        c.setItems({S("abc"), S("abd")});
        c.setCompletionMode(ZelCompletion::CompletionDropdown);
        c.makeCompletion(S("a"));
        QVERIFY(c.hasMultipleMatches());
        c.setCompletionMode(ZelCompletion::CompletionNone);
        QSignalSpy matchSpy(&c, &ZelCompletion::match);
        QSignalSpy multipleSpy(&c, &ZelCompletion::multipleMatches);
        // In this mode the call returns null at once: it sends no signal and does not become the
        // search that nextMatch() goes on from.
        QVERIFY(c.makeCompletion(S("ab")).isNull());
        QCOMPARE(matchSpy.count(), 0);
        QCOMPARE(multipleSpy.count(), 0);
        // The earlier search and its text are untouched.
        QVERIFY(c.hasMultipleMatches());
        QCOMPARE(c.allMatches(), (QStringList{S("abc"), S("abd")}));
        // The rotation goes on from "abc", the match of the dropdown search, to "abd".
        QCOMPARE(c.nextMatch(), S("abd"));
    }

    void manualRepeated()
    {
        ZelCompletion c;
        c.setItems({S("abc"), S("abd")});
        c.setCompletionMode(ZelCompletion::CompletionManual);
        QCOMPARE(c.makeCompletion(S("a")), S("ab"));
        QSignalSpy matchSpy(&c, &ZelCompletion::match);
        QSignalSpy matchesSpy(&c, &ZelCompletion::matches);
        QSignalSpy multipleSpy(&c, &ZelCompletion::multipleMatches);
        // The same text a second time in Manual mode asks for the list: it is sent with matches(),
        // while the return value is null and neither match() nor multipleMatches() is sent.
        QVERIFY(c.makeCompletion(S("a")).isNull());
        QCOMPARE(matchesSpy.count(), 1);
        QCOMPARE(matchesSpy.at(0).at(0).toStringList(), (QStringList{S("abc"), S("abd")}));
        QCOMPARE(matchSpy.count(), 0);
        QCOMPARE(multipleSpy.count(), 0);
        QVERIFY(c.hasMultipleMatches());
        // The current match is still "ab", so rotation continues with the
        // second entry of the list.
        QCOMPARE(c.lastMatch(), S("ab"));
        QCOMPARE(c.nextMatch(), S("abd"));
        // The previous text stayed "a": a third call repeats again.
        QVERIFY(c.makeCompletion(S("a")).isNull());
        QCOMPARE(matchesSpy.count(), 2);
        // Another text completes again.
        QCOMPARE(c.makeCompletion(S("ab")), S("ab"));
    }

    void manualRepeatedNullEqualsEmpty()
    {
        // A new object's previous text is null; an empty text repeats it.
        ZelCompletion c;
        c.setItems({S("abc"), S("abd")});
        c.setCompletionMode(ZelCompletion::CompletionManual);
        QSignalSpy matchesSpy(&c, &ZelCompletion::matches);
        QVERIFY(c.makeCompletion(QString(S(""))).isNull());
        QCOMPARE(matchesSpy.count(), 1);
        // The signal is sent even though a search for an empty text gives no entries.
        QVERIFY(matchesSpy.at(0).at(0).toStringList().isEmpty());
    }

    void ignoreCaseDropdown()
    {
        ZelCompletion c;
        c.setIgnoreCase(true);
        c.setItems({S("Abc"), S("abd")});
        // "Abc" was added first, but items in the typed case come before those that match only
        // when case is ignored, so "abd" is the result and heads the list.
        QCOMPARE(c.makeCompletion(S("ab")), S("abd"));
        QCOMPARE(c.allMatches(), (QStringList{S("abd"), S("Abc")}));
        // ignoreCase has no effect on Auto mode, which still compares case: "AB" finds nothing
        // here.
        c.setCompletionMode(ZelCompletion::CompletionAuto);
        QVERIFY(c.makeCompletion(S("AB")).isNull());
    }

    void weightedAccumulatorList()
    {
        ZelCompletion c;
        c.setOrder(ZelCompletion::Weighted);
        c.addItem(S("abd"), 5);
        c.addItem(S("abc"), 1);
        QCOMPARE(c.makeCompletion(S("a")), S("abd"));
        // The rotation follows the weights, heaviest first, and wraps round after the last entry:
        // "abd", "abc", "abd".
        QCOMPARE(c.nextMatch(), S("abc"));
        QCOMPARE(c.nextMatch(), S("abd"));
        QCOMPARE(c.allMatches(), (QStringList{S("abd"), S("abc")}));
    }

    void insertItems_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QStringList>("expected");
        // The weight is what follows the last colon. "a:b:c" is the text "a:b" whose "c" is no
        // number, so it counts once. A colon at the very start does not separate anything: ":5" is
        // the whole text and gets weight 1. Outside Weighted order the strings are kept as they
        // are.
        const QStringList input{S("x:3"), S("y"), S(":5"), S("a:b:c")};
        QTest::newRow("weighted") << int(ZelCompletion::Weighted) << input
                                  << QStringList{S("x:3"), S("y:1"), S(":5:1"), S("a:b:1")};
        QTest::newRow("insertion") << int(ZelCompletion::Insertion) << input << input;
        // An item that is present counts at least once, so a weight of 0, an empty one or one that
        // does not parse, such as "-4", ends up as 1.
        QTest::newRow("weighted, 0 and 1 count once")
            << int(ZelCompletion::Weighted) << QStringList{S("p:0"), S("q:1"), S("r:"), S("s:-4")}
            << QStringList{S("p:1"), S("q:1"), S("r:1"), S("s:1")};
        // Adding an item again adds to its weight: 4 + 6 + 1 = 11, the last entry having no weight
        // of its own.
        QTest::newRow("weighted, accumulates")
            << int(ZelCompletion::Weighted) << QStringList{S("p:4"), S("p:6"), S("p")} << QStringList{S("p:11")};
        QTest::newRow("weighted, full unsigned range")
            << int(ZelCompletion::Weighted) << QStringList{S("p:4294967295")} << QStringList{S("p:4294967295")};
        // Decimal only: no octal, no hexadecimal prefix.
        QTest::newRow("weighted, base 10")
            << int(ZelCompletion::Weighted) << QStringList{S("p:010"), S("q:0x1F")} << QStringList{S("p:10"), S("q:1")};
        // One more than the largest unsigned 32-bit number. It does not parse, so it is taken as
        // 0, which then counts once.
        QTest::newRow("weighted, too large is 0")
            << int(ZelCompletion::Weighted) << QStringList{S("p:4294967296")} << QStringList{S("p:1")};
        QTest::newRow("weighted, empty item skipped")
            << int(ZelCompletion::Weighted) << QStringList{QString(), S("k")} << QStringList{S("k:1")};
        // A repeated item keeps its first place, and an empty string is not an item.
        QTest::newRow("insertion, duplicates once")
            << int(ZelCompletion::Insertion) << QStringList{S("b"), S("a"), S("b"), QString()}
            << QStringList{S("b"), S("a")};
        // Capitals come before small letters by code unit, and an item comes before the longer
        // ones it starts.
        QTest::newRow("sorted, code unit order")
            << int(ZelCompletion::Sorted) << QStringList{S("b"), S("a"), S("B"), S("ab")}
            << QStringList{S("B"), S("a"), S("ab"), S("b")};
    }
    void insertItems()
    {
        QFETCH(int, order);
        QFETCH(QStringList, input);
        QFETCH(QStringList, expected);
        ZelCompletion c;
        c.setOrder(ZelCompletion::CompOrder(order));
        c.insertItems(input);
        QCOMPARE(c.items(), expected);
    }

    void weightedRoundTrip()
    {
        ZelCompletion c;
        c.setOrder(ZelCompletion::Weighted);
        // Covers an item that is the start of another ("al" and "alpha"), one without a weight,
        // and one whose text holds a colon itself.
        c.setItems({S("alpha:7"), S("beta"), S("al:2"), S("a:b:9")});
        const QStringList stored = c.items();
        ZelCompletion d;
        d.setOrder(ZelCompletion::Weighted);
        d.setItems(stored);
        QCOMPARE(d.items(), stored);
        // setItems() empties the object first, so giving it its own list keeps the weights. If it
        // only added, "alpha" would go from 7 to 14.
        d.setItems(d.items());
        QCOMPARE(d.items(), stored);
    }

    void weightOnlyInWeightedOrder()
    {
        // The weights are passed while the order is still Insertion, and there they are not
        // recorded. Changing the order afterwards cannot bring them back.
        ZelCompletion c;
        c.addItem(S("abc"), 50);
        c.addItem(S("abd"), 1);
        c.setOrder(ZelCompletion::Weighted);
        // Both counted once while the order was Insertion.
        QCOMPARE(c.items(), (QStringList{S("abc:1"), S("abd:1")}));
    }

    void sortedOrder()
    {
        ZelCompletion c;
        c.setOrder(ZelCompletion::Sorted);
        c.setItems({S("xB"), S("xa")});
        // The tree goes by code unit, in which "B" comes before "a".
        QCOMPARE(c.items(), (QStringList{S("xB"), S("xa")}));
        // The dropdown follows the collation, in which a comes before B.
        QCOMPARE(c.makeCompletion(S("x")), S("xa"));
        QCOMPARE(c.allMatches(), (QStringList{S("xa"), S("xB")}));
    }

    void defaultSorter()
    {
        ZelCompletion c;
        c.setOrder(ZelCompletion::Sorted);
        c.setItems({S("xz"), S("xä"), S("xA"), S("xa")});
        // Tree order is by code unit; the collation is case-sensitive, so
        // "xa" and "xA" do not tie and keep their tree order.
        QCOMPARE(c.items(), (QStringList{S("xA"), S("xa"), S("xz"), S("xä")}));
        // The collator follows the default locale of each call.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // German sorts "ä" next to "a"; Swedish treats it as a letter of its own after "z". The
        // same object must give both orders, so the collator cannot be kept from an earlier call.
        QCOMPARE(c.allMatches(S("x")), (QStringList{S("xa"), S("xA"), S("xä"), S("xz")}));
        QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
        QCOMPARE(c.allMatches(S("x")), (QStringList{S("xa"), S("xA"), S("xz"), S("xä")}));
        // The default locale outlives this test, so it is set back for the ones that follow.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void defaultSorterIsStableCollation_data()
    {
        QTest::addColumn<bool>("sortedTree");
        // "sortedTree" tells whether children are kept by code unit or as inserted, and "shape" in
        // what order the items are handed over. Together they decide how much of the search result
        // is already in collation order when the sorter gets it.
        QTest::addColumn<int>("shape");
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<int>("count");
        // Few pieces that collate out of code unit order (long runs in
        // order), and many (short runs).
        const QStringList mostlyInOrder{S("a"), S("b"), S("c"), S("d"), S("e"),      S("f"),       S("g"),
                                        S("h"), S("i"), S("j"), S("k"), S("l"),      S("m"),       S("n"),
                                        S("o"), S("p"), S("q"), S("r"), S("\u00e1"), S("a\u0301"), S("B")};
        const QStringList mixed{S("a"), S("b"), S("\u00e1"), S("a\u0301"), S("B"), S("'"),
                                S("-"), S("z"), S("\u00df"), S("ss"),      S("1"), S("\u00c4")};
        // Shapes: 0 random, 1 nearly in order, 2 reversed (3: see below).
        for (bool sortedTree : {true, false}) {
            for (int shape = 0; shape < 3; ++shape) {
                QTest::addRow("%s tree, shape %d, mixed", sortedTree ? "sorted" : "insertion", shape)
                    << sortedTree << shape << mixed << 3000;
                QTest::addRow("%s tree, shape %d, mostly in order", sortedTree ? "sorted" : "insertion", shape)
                    << sortedTree << shape << mostlyInOrder << 3000;
            }
        }
        // A long list with a few items that collation moves far from their
        // code unit place (runs of very different lengths to merge), some
        // of them collating equal.
        QStringList rarelyOutOfOrder;
        // Gives 14 x 14 = 196 pairs from "aa" to "nn". With the three pieces added below, about 3
        // picks in 199 are ones that collation moves.
        for (char a = 'a'; a <= 'n'; ++a) {
            for (char b = 'a'; b <= 'n'; ++b) {
                rarelyOutOfOrder.append(QString(QLatin1Char(a)) + QLatin1Char(b));
            }
        }
        rarelyOutOfOrder << S("\u00e1") << S("a\u0301") << S("B");
        QTest::addRow("sorted tree, long, rarely out of order") << true << 0 << rarelyOutOfOrder << 20000;
        QTest::addRow("insertion tree, long, nearly in order") << false << 1 << rarelyOutOfOrder << 20000;
        // A short run of the last items by code unit ahead of a long one
        // that holds items collating equal to them.
        QTest::addRow("insertion tree, long, short run first") << false << 3 << rarelyOutOfOrder << 20000;
    }

    void defaultSorterIsStableCollation()
    {
        // Whatever order the matches come in, the default sorter gives the
        // stable sort by the locale's collation; strings that collate equal
        // (composed and decomposed accents) keep the order of the search.
        QFETCH(bool, sortedTree);
        QFETCH(int, shape);
        QFETCH(QStringList, pieces);
        QFETCH(int, count);
        // A fixed seed for each shape, so a failing row fails again with the same items.
        QRandomGenerator rng(uint(shape) + 31);
        QStringList items;
        for (int i = 0; i < count; ++i) {
            // All items start with "x", so one search for "x" returns the whole tree. Between 1
            // and 4 random pieces follow, and items that come out equal are stored once.
            QString t = S("x");
            const int length = 1 + int(rng.bounded(4));
            for (int k = 0; k < length; ++k) {
                t += pieces.at(rng.bounded(int(pieces.size())));
            }
            items.append(t);
        }
        if (shape == 1) {
            std::sort(items.begin(), items.end());
            // A sorted list disturbed by 20 random swaps is still nearly in order.
            for (int i = 0; i < 20; ++i) {
                items.swapItemsAt(rng.bounded(int(items.size())), rng.bounded(int(items.size())));
            }
        } else if (shape == 2) {
            std::sort(items.begin(), items.end(), std::greater<QString>());
        } else if (shape == 3) {
            std::sort(items.begin(), items.end());
            // Moves the last hundredth of the sorted list to the front: of 20000 items the last
            // 200 come first, followed by the 19800 smaller ones.
            std::rotate(items.begin(), items.end() - items.size() / 100, items.end());
        }
        ZelCompletion c;
        c.setOrder(sortedTree ? ZelCompletion::Sorted : ZelCompletion::Insertion);
        c.setItems(items);
        // Has to come first. It switches the object to Sorted order and leaves it there, so the
        // allMatches() call below goes through the default sorter.
        const QStringList expected = stablyCollated(c, S("x"));
        QCOMPARE(c.allMatches(S("x")), expected);
    }

    void defaultSorterInLocales_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("sortedTree");
        // Letters and marks that most locales collate in code unit order,
        // and what some tailor: "aa" after "z" (Danish), "ch" after "h"
        // (Czech), "cs" and "sz" as letters of their own (Hungarian), "y"
        // beside "i" (Lithuanian), "ll" and "dd" (Welsh), marks that sort
        // apart from their code units ("-" before "'") or are ignored.
        for (const char *locale :
             {"en_US", "de_DE", "da_DK", "cs_CZ", "hu_HU", "lt_LT", "cy_GB", "sv_SE", "th_TH", "ja_JP", "C"}) {
            for (bool sortedTree : {true, false}) {
                QTest::addRow("%s, %s tree", locale, sortedTree ? "sorted" : "insertion")
                    << QString::fromLatin1(locale) << sortedTree;
            }
        }
    }

    void defaultSorterInLocales()
    {
        // Long lists (the sorter then compares most pairs by code unit
        // where the locale allows it) give the stable sort by the locale's
        // collation whatever the locale tailors.
        QFETCH(QString, locale);
        QFETCH(bool, sortedTree);
        // Besides single letters there are pairs that some locales treat as one letter. Random
        // joins also create such pairs across the border of two pieces, as "c" followed by "h"
        // does.
        const QStringList pieces{S("a"), S("aa"), S("b"), S("c"),  S("ch"), S("cs"), S("d"), S("dd"),
                                 S("h"), S("i"),  S("l"), S("ll"), S("s"),  S("sz"), S("y"), S("z"),
                                 S("'"), S("-"),  S("."), S(" "),  S("0"),  S("9"),  S("A"), S("\u00e1")};
        QRandomGenerator rng(7);
        QStringList items;
        for (int i = 0; i < 4000; ++i) {
            QString t = S("x");
            const int length = 1 + int(rng.bounded(5));
            for (int k = 0; k < length; ++k) {
                t += pieces.at(rng.bounded(int(pieces.size())));
            }
            items.append(t);
        }
        // The locale must be in force for both the expected list and the sorter's own run, since
        // each of them takes the default locale when it is called.
        QLocale::setDefault(QLocale(locale));
        ZelCompletion c;
        c.setOrder(sortedTree ? ZelCompletion::Sorted : ZelCompletion::Insertion);
        c.setItems(items);
        const QStringList expected = stablyCollated(c, S("x"));
        const QStringList sorted = c.allMatches(S("x"));
        // Set back before the comparison: a failing QCOMPARE returns from the test at once and
        // would leave the other locale to the tests that follow.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(sorted, expected);
    }

    void defaultSorterShortRunFirst()
    {
        // Every item its own branch, so the search lists them as given: a
        // short run ("xá", "xz"), then a long one that starts below its end
        // and holds "xa\u0301", which collates equal to "xá". The stable sort
        // keeps "xá" ahead of it.
        QStringList items{S("x\u00e1"), S("xz"), S("xA"), S("xa\u0301")};
        for (char letter = 'b'; letter <= 'y'; ++letter) {
            items.append(S("x") + QLatin1Char(letter));
        }
        ZelCompletion c;
        c.setItems(items);
        // Confirms the starting point: the search really returns the items as given, so the sorter
        // is handed exactly the two runs described above.
        QCOMPARE(c.allMatches(S("x")), items);
        c.setOrder(ZelCompletion::Sorted);
        QStringList expected = items.mid(2);
        expected.insert(1, S("x\u00e1"));
        expected.append(S("xz"));
        QCOMPARE(c.allMatches(S("x")), expected);
    }

    void defaultSorterLongRunFirst()
    {
        // The mirror case: a long run holding "xá", then a short one that
        // starts below it and holds "xa\u0301", which collates equal to it.
        // The stable sort keeps "xá" ahead of it.
        QStringList items{S("x\u00e1")};
        for (char letter = 'b'; letter <= 'y'; ++letter) {
            items.append(S("x") + QLatin1Char(letter));
        }
        items << S("xa") << S("xa\u0301") << S("xz");
        ZelCompletion c;
        c.setItems(items);
        QCOMPARE(c.allMatches(S("x")), items);
        c.setOrder(ZelCompletion::Sorted);
        QStringList expected = items.mid(1, 24);
        expected.prepend(S("x\u00e1"));
        expected.prepend(S("xa"));
        expected.insert(2, S("xa\u0301"));
        expected.append(S("xz"));
        QCOMPARE(c.allMatches(S("x")), expected);
    }

    void sorterFunction()
    {
        ZelCompletion c;
        c.setOrder(ZelCompletion::Sorted);
        c.setItems({S("xb"), S("xa"), S("xc")});
        int calls = 0;
        // Sorts in descending order, the reverse of the default, so the lists below show which
        // sorter was used.
        c.setSorterFunction([&calls](QStringList &l) {
            ++calls;
            std::sort(l.begin(), l.end(), std::greater<QString>());
        });
        QCOMPARE(c.allMatches(S("x")), (QStringList{S("xc"), S("xb"), S("xa")}));
        QCOMPARE(c.makeCompletion(S("x")), S("xc"));
        // Only a lower bound: each of the two calls above needs a sorted list, but how often the
        // sorter runs for one is left open.
        QVERIFY(calls >= 2);
        // items() is never sorted.
        const int before = calls;
        QCOMPARE(c.items(), (QStringList{S("xa"), S("xb"), S("xc")}));
        QCOMPARE(calls, before);
        // An empty function brings back the default collation.
        c.setSorterFunction(ZelCompletion::SorterFunction());
        QCOMPARE(c.allMatches(S("x")), (QStringList{S("xa"), S("xb"), S("xc")}));
    }

    void sorterNotUsedInOtherOrders()
    {
        ZelCompletion c;
        c.setItems({S("xb"), S("xa")});
        bool called = false;
        c.setSorterFunction([&called](QStringList &) {
            called = true;
        });
        // Insertion order keeps "xb" first, and Weighted has an order of its own, so the function
        // must not be called in either.
        QCOMPARE(c.allMatches(S("x")), (QStringList{S("xb"), S("xa")}));
        c.setOrder(ZelCompletion::Weighted);
        c.allMatches(S("x"));
        QVERIFY(!called);
    }

    void setOrderKeepsTree()
    {
        ZelCompletion c;
        c.setItems({S("b"), S("a")});
        c.setOrder(ZelCompletion::Sorted);
        // "d" goes behind the children already there and "c" then goes in ahead of "d". Neither
        // disturbs "b" and "a", which are out of code unit order.
        c.addItem(S("d"));
        c.addItem(S("c"));
        // Old children stay where they were; new ones go into code unit order
        // among them.
        QCOMPARE(c.items(), (QStringList{S("b"), S("a"), S("c"), S("d")}));
    }

    // allMatches() may reuse the search makeCompletion() just made; whatever
    // changed since must give the list a fresh search gives.
    void allMatchesAfterDropdownSearch_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("order");
        const int ins = int(ZelCompletion::Insertion);
        const int w = int(ZelCompletion::Weighted);
        // The names of the steps done between the search and the list. Each runs in both orders,
        // since an item's text and weight are read differently in them.
        for (const char *change : {"none", "add1", "add2", "insert", "remove", "clear", "setItems", "ignoreCase",
                                   "orderSorted", "orderInsertion", "otherText", "manualRepeat", "nextMatch"}) {
            QTest::newRow(qPrintable(QString::fromLatin1(change) + QStringLiteral(", insertion"))) << S(change) << ins;
            QTest::newRow(qPrintable(QString::fromLatin1(change) + QStringLiteral(", weighted"))) << S(change) << w;
        }
    }
    void allMatchesAfterDropdownSearch()
    {
        QFETCH(QString, change);
        QFETCH(int, order);
        // In Insertion order the colon and the number belong to the text. Removing "abz" then
        // finds no such item, while in Weighted order it takes away the one with weight 2.
        const QStringList items{S("abd:1"), S("ABc:4"), S("abc:4"), S("abz:2"), S("xyz:9")};
        MarkingCompletion c;
        c.setOrder(ZelCompletion::CompOrder(order));
        c.setItems(items);
        c.setCompletionMode(ZelCompletion::CompletionDropdown);
        QString text = S("ab");
        QVERIFY(!c.makeCompletion(text).isEmpty());
        if (change == S("add1")) {
            c.addItem(S("abe"));
        } else if (change == S("add2")) {
            c.addItem(S("aba"), 7);
        } else if (change == S("insert")) {
            c.insertItems({S("abd:9")});
        } else if (change == S("remove")) {
            c.removeItem(S("abz"));
        } else if (change == S("clear")) {
            c.clear();
        } else if (change == S("setItems")) {
            c.setItems({S("abq")});
        } else if (change == S("ignoreCase")) {
            c.setIgnoreCase(true);
        } else if (change == S("orderSorted")) {
            c.setOrder(ZelCompletion::Sorted);
            // Sorting through reverse iterators gives a descending list. The same function is set
            // on the fresh object below, so both lists must come out alike.
            c.setSorterFunction([](QStringList &l) {
                std::sort(l.rbegin(), l.rend());
            });
        } else if (change == S("orderInsertion")) {
            c.setOrder(ZelCompletion::Insertion);
        } else if (change == S("otherText")) {
            text = S("a");
        } else if (change == S("manualRepeat")) {
            c.setCompletionMode(ZelCompletion::CompletionManual);
            // The same text as in the search above, now in Manual mode, so this is a repeat that
            // makes the list instead of a new completion.
            c.makeCompletion(S("ab"));
        } else if (change == S("nextMatch")) {
            c.nextMatch();
        }

        // The same state built from scratch, which has never searched.
        MarkingCompletion fresh;
        // The order comes before the items: under Weighted, items() gives texts with their
        // weights, and the fresh object must read them back as such.
        fresh.setOrder(c.order());
        fresh.setIgnoreCase(c.ignoreCase());
        if (change == S("orderSorted")) {
            fresh.setSorterFunction([](QStringList &l) {
                std::sort(l.rbegin(), l.rend());
            });
        }
        fresh.setItems(c.items());
        const QStringList expected = fresh.allMatches(text);
        const QStringList now = c.allMatches(text);
        QCOMPARE(now, expected);
        // Twice: the hook works on a copy, never on the kept matches.
        QCOMPARE(c.allMatches(text), now);
        QCOMPARE(now.last(), S("<list>"));
    }

    void itemOperationsResetState_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("resets");
        QTest::newRow("addItem(item)") << S("add1") << true;
        // Adding with a weight and adding a list leave the previous text and the running rotation
        // alone. The other operations drop both, and removeItem() does so even when the item does
        // not exist.
        QTest::newRow("addItem(item, weight)") << S("add2") << false;
        QTest::newRow("insertItems") << S("insert") << false;
        QTest::newRow("removeItem") << S("remove") << true;
        QTest::newRow("removeItem, absent") << S("removeAbsent") << true;
        QTest::newRow("clear") << S("clear") << true;
        QTest::newRow("setItems") << S("setItems") << true;
    }
    void itemOperationsResetState()
    {
        QFETCH(QString, operation);
        QFETCH(bool, resets);
        ZelCompletion c;
        c.setItems({S("abc"), S("abd"), S("abe")});
        c.setCompletionMode(ZelCompletion::CompletionDropdown);
        QCOMPARE(c.makeCompletion(S("a")), S("abc"));
        // One step into the rotation, so that going on ("abe") can be told apart from starting
        // again ("abc").
        QCOMPARE(c.nextMatch(), S("abd"));

        if (operation == S("add1")) {
            c.addItem(S("abf"));
        } else if (operation == S("add2")) {
            c.addItem(S("abf"), 3);
        } else if (operation == S("insert")) {
            c.insertItems({S("abf")});
        } else if (operation == S("remove")) {
            c.removeItem(S("abe"));
        } else if (operation == S("removeAbsent")) {
            c.removeItem(S("zzz"));
        } else if (operation == S("clear")) {
            c.clear();
        } else if (operation == S("setItems")) {
            c.setItems({S("abc"), S("abd"), S("abe")});
        }

        // No item operation touches the multiple-matches flag.
        QVERIFY(c.hasMultipleMatches());
        QSignalSpy matchSpy(&c, &ZelCompletion::match);
        const QString next = c.nextMatch();
        // A step that finds nothing sends its match signal too.
        QCOMPARE(matchSpy.count(), 1);
        if (resets) {
            // Previous text gone: the fresh search of it finds nothing.
            QVERIFY(next.isNull());
            QVERIFY(c.allMatches().isEmpty());
        } else {
            // The running rotation goes on over its old list.
            QCOMPARE(next, S("abe"));
            QCOMPARE(c.allMatches(), (QStringList{S("abc"), S("abd"), S("abe"), S("abf")}));
        }
        // Last and current match survive every item operation.
        QCOMPARE(c.lastMatch(), S("abd"));
    }

    void setOrderEmptiesAccumulator()
    {
        ZelCompletion c;
        c.setItems({S("abc"), S("abd"), S("abe")});
        QCOMPARE(c.makeCompletion(S("a")), S("abc"));
        QCOMPARE(c.nextMatch(), S("abd"));
        // The order is Insertion already. Setting it again still drops the collected matches, so
        // the rotation restarts at "abc" instead of going on to "abe".
        c.setOrder(ZelCompletion::Insertion);
        // The previous text stays, so the rotation searches again.
        QCOMPARE(c.nextMatch(), S("abc"));
    }

    void clearKeepsSettings()
    {
        ZelCompletion c;
        c.setOrder(ZelCompletion::Weighted);
        c.setIgnoreCase(true);
        c.setSoundsEnabled(false);
        c.setCompletionMode(ZelCompletion::CompletionAuto);
        c.setItems({S("abc:2")});
        // lastMatch() is one step behind the current match. The search is made twice so that it
        // holds "abc" before clear() is called.
        QCOMPARE(c.makeCompletion(S("a")), S("abc"));
        QCOMPARE(c.makeCompletion(S("ab")), S("abc"));
        c.clear();
        QVERIFY(c.isEmpty());
        QCOMPARE(c.order(), ZelCompletion::Weighted);
        QVERIFY(c.ignoreCase());
        QVERIFY(!c.soundsEnabled());
        QCOMPARE(c.completionMode(), ZelCompletion::CompletionAuto);
        QCOMPARE(c.lastMatch(), S("abc"));
        // The weight 4 is recorded, so the object is still in Weighted order after being emptied.
        c.addItem(S("q"), 4);
        QCOMPARE(c.items(), (QStringList{S("q:4")}));
    }

    void removeItem()
    {
        ZelCompletion c;
        c.setItems({S("ab"), S("abc"), S("b")});
        // "ab" is also the start of "abc". Removing it must take away only the item and not the
        // branch the longer one hangs on.
        c.removeItem(S("ab"));
        QCOMPARE(c.items(), (QStringList{S("abc"), S("b")}));
        c.removeItem(S("abc"));
        c.removeItem(S("b"));
        QVERIFY(c.isEmpty());
        // Removing from an empty object changes nothing.
        c.removeItem(S("b"));
        QVERIFY(c.isEmpty());
    }

    void weightedAfterRemoval_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("Auto") << int(ZelCompletion::CompletionAuto);
        QTest::newRow("DropdownAuto") << int(ZelCompletion::CompletionDropdownAuto);
    }

    void weightedAfterRemoval()
    {
        // The heavy item is gone; the walk follows what is left.
        QFETCH(int, mode);
        ZelCompletion c;
        c.setOrder(ZelCompletion::Weighted);
        c.setCompletionMode(ZelCompletion::CompletionMode(mode));
        c.insertItems({S("apple:100"), S("apricot:1"), S("avocado:50")});
        QCOMPARE(c.makeCompletion(S("a")), S("apple"));
        // The branch "p" weighed 100 + 1 = 101 against 50 for "v". The removal has to take the 100
        // off the branch as well; otherwise the walk would still enter "p" and end at "apricot".
        c.removeItem(S("apple"));
        QCOMPARE(c.makeCompletion(S("a")), S("avocado"));
        c.removeItem(S("avocado"));
        QCOMPARE(c.makeCompletion(S("a")), S("apricot"));
    }

    void hooks()
    {
        MarkingCompletion c;
        c.setItems({S("abc"), S("abd")});
        QCOMPARE(c.makeCompletion(S("a")), S("abc!"));
        QCOMPARE(c.nextMatch(), S("abd!"));
        // The stored matches are the forms before post-processing.
        QCOMPARE(c.lastMatch(), S("abc"));
        QCOMPARE(c.previousMatch(), S("abc!"));
        QCOMPARE(c.allMatches(), (QStringList{S("abc"), S("abd"), S("<list>")}));
        QCOMPARE(c.substringCompletion(S("b")), (QStringList{S("abc"), S("abd"), S("<list>")}));
        // Without an argument this lists the matches of the previous text, "a". The hook appends
        // its entry last, but with weight 0 it comes out ahead of the two real items.
        QCOMPARE(c.allWeightedMatches().list(false), (QStringList{S("<weighted>"), S("abc"), S("abd")}));
        // items() is not post-processed.
        QCOMPARE(c.items(), (QStringList{S("abc"), S("abd")}));

        QSignalSpy matchSpy(&c, &ZelCompletion::match);
        c.makeCompletion(S("x"));
        // Nothing matches "x", yet the hook still runs on the null result before it is sent, so
        // the signal carries the bare mark.
        QCOMPARE(matchSpy.at(0).at(0).toString(), S("!"));

        c.setCompletionMode(ZelCompletion::CompletionManual);
        QSignalSpy matchesSpy(&c, &ZelCompletion::matches);
        // The previous text is "x", so the first of these calls completes "a" and the second
        // repeats it, which is what sends the list.
        c.makeCompletion(S("a"));
        c.makeCompletion(S("a"));
        QCOMPARE(matchesSpy.at(0).at(0).toStringList(), (QStringList{S("abc"), S("abd"), S("<list>")}));

        // Empty object: substringCompletion skips the hook.
        MarkingCompletion empty;
        QVERIFY(empty.substringCompletion(S("a")).isEmpty());
        QCOMPARE(empty.substringCompletion(QString()), QStringList());
    }

    void slotsGoThroughVirtualTable()
    {
        MarkingCompletion c;
        QString result;
        // Called by name through the meta-object, as a string-based connection would do it. The
        // counters show that such calls end in the override and not in the base class.
        QVERIFY(QMetaObject::invokeMethod(&c, "setItems", Q_ARG(QStringList, (QStringList{S("abc")}))));
        QCOMPARE(c.setItemsCalls, 1);
        QCOMPARE(c.clearCalls, 1); // setItems calls the virtual clear()
        QVERIFY(QMetaObject::invokeMethod(&c, "makeCompletion", Q_RETURN_ARG(QString, result), Q_ARG(QString, S("a"))));
        QCOMPARE(c.makeCompletionCalls, 1);
        QCOMPARE(result, S("abc!"));
        QVERIFY(QMetaObject::invokeMethod(&c, "clear"));
        QCOMPARE(c.clearCalls, 2);
        QVERIFY(c.isEmpty());
    }

    void slotsAndSignalsByName()
    {
        ZelCompletion c;
        // Added while the order is Insertion, so "one" shows up with weight 1 once the order is
        // Weighted.
        QVERIFY(QMetaObject::invokeMethod(&c, "addItem", Q_ARG(QString, S("one"))));
        c.setOrder(ZelCompletion::Weighted);
        // The type names of the arguments select the overload, so the weight has to be passed as
        // uint.
        QVERIFY(QMetaObject::invokeMethod(&c, "addItem", Q_ARG(QString, S("two")), Q_ARG(uint, 4u)));
        QVERIFY(QMetaObject::invokeMethod(&c, "insertItems", Q_ARG(QStringList, (QStringList{S("three:2")}))));
        QCOMPARE(c.items(), (QStringList{S("one:1"), S("two:4"), S("three:2")}));
        QVERIFY(QMetaObject::invokeMethod(&c, "removeItem", Q_ARG(QString, S("one"))));
        QString result;
        // "t" matches "two" (4) and "three" (2). The search stops at the heavier one, so the next
        // match is "three" and the previous one is "two" again.
        c.makeCompletion(S("t"));
        QVERIFY(QMetaObject::invokeMethod(&c, "nextMatch", Q_RETURN_ARG(QString, result)));
        QCOMPARE(result, S("three"));
        QVERIFY(QMetaObject::invokeMethod(&c, "previousMatch", Q_RETURN_ARG(QString, result)));
        QCOMPARE(result, S("two"));
        const QMetaObject *mo = c.metaObject();
        QVERIFY(mo->indexOfSignal("match(QString)") >= 0);
        QVERIFY(mo->indexOfSignal("matches(QStringList)") >= 0);
        QVERIFY(mo->indexOfSignal("multipleMatches()") >= 0);
    }

    void properties()
    {
        ZelCompletion c;
        QCOMPARE(c.property("order").toInt(), int(ZelCompletion::Insertion));
        QVERIFY(c.setProperty("order", QVariant::fromValue(ZelCompletion::Weighted)));
        QCOMPARE(c.order(), ZelCompletion::Weighted);
        QVERIFY(c.setProperty("ignoreCase", true));
        QVERIFY(c.ignoreCase());
        // The order was set to Weighted through its property above, so writing "items" reads the
        // weights: "b" comes back as "b:1".
        QVERIFY(c.setProperty("items", QStringList{S("a:2"), S("b")}));
        QCOMPARE(c.property("items").toStringList(), (QStringList{S("a:2"), S("b:1")}));
        const QMetaProperty order = c.metaObject()->property(c.metaObject()->indexOfProperty("order"));
        QVERIFY(order.isEnumType());
        QCOMPARE(QByteArray(order.enumerator().valueToKey(c.order())), QByteArray("Weighted"));
        for (const char *name : {"order", "ignoreCase", "items"}) {
            const QMetaProperty p = c.metaObject()->property(c.metaObject()->indexOfProperty(name));
            QVERIFY(p.isWritable());
            // The properties can be written but announce no changes, so code that binds to them is
            // not told about a new value.
            QVERIFY(!p.hasNotifySignal());
        }
    }

    void hasMultipleMatches_data()
    {
        QTest::addColumn<int>("mode");
        // Goes from Auto (2) to DropdownAuto (6) and leaves out None (1), in which
        // makeCompletion() does not search.
        for (int m = ZelCompletion::CompletionAuto; m <= ZelCompletion::CompletionDropdownAuto; ++m) {
            QTest::addRow("mode %d", m) << m;
        }
    }
    void hasMultipleMatches()
    {
        QFETCH(int, mode);
        ZelCompletion c;
        c.setItems({S("abc"), S("abd"), S("abe")});
        c.setCompletionMode(ZelCompletion::CompletionMode(mode));
        c.makeCompletion(S("a"));
        QVERIFY(c.hasMultipleMatches());
        // A search with a single match has to clear the flag the previous search set.
        c.makeCompletion(S("abc"));
        QVERIFY(!c.hasMultipleMatches());
    }
};

// Creates only a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestZelCompletion)
#include "tst_zelcompletion.moc"
