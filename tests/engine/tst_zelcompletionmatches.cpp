/*
 * Tests the weighted match list of the completion library, from single weighted items up to the
 * list that a completion object returns. The helpers turn a list into pairs of weight and text in
 * stored order, so a test can tell the order inside the list from the order in which list() hands
 * out the strings. The first tests build lists by hand and check sorting, duplicates and copies.
 * The later ones fill a completion object, ask it for its weighted matches and compare these with
 * its plain matches and its rotation.
 */
#include <zelcompletion.h>
#include <zelcompletionmatches.h>

#include <QLocale>
#include <QTest>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

using Pairs = QList<QPair<int, QString>>;

Pairs pairs(const ZelWeightedList &l)
{
    Pairs p;
    for (const ZelWeightedItem &item : l) {
        p.append({item.weight(), item.text()});
    }
    return p;
}

ZelCompletionMatches make(bool sorting, const Pairs &items)
{
    ZelCompletionMatches m(sorting);
    for (const auto &item : items) {
        m.append(item.first, item.second);
    }
    return m;
}
}

class TestZelCompletionMatches : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Qt Test runs this slot before the first test. Pinning the default locale keeps whatever
        // consults QLocale() from changing with the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void weightedItem()
    {
        const ZelWeightedItem a(3, S("zzz"));
        const ZelWeightedItem b(5, S("aaa"));
        QCOMPARE(a.weight(), 3);
        QCOMPARE(a.text(), S("zzz"));
        QVERIFY(a < b);
        QVERIFY(!(b < a));
        // The text plays no part.
        QVERIFY(!(ZelWeightedItem(1, S("a")) < ZelWeightedItem(1, S("b"))));
        QVERIFY(!(ZelWeightedItem(1, S("b")) < ZelWeightedItem(1, S("a"))));
    }

    void weightedListSort()
    {
        ZelWeightedList l;
        l.append(4, S("d"));
        l.append(-2, S("neg"));
        l.append(4, S("d2"));
        l.append(1, S("a"));
        l.append(ZelWeightedItem(4, S("d3")));
        l.sort();
        // Ascending by weight, negative weights first. The three items of weight 4 must keep the
        // order in which they were appended, so an unstable sort could fail here. The extra
        // parentheses keep the macro from splitting the braces at their commas.
        QCOMPARE(pairs(l), (Pairs{{-2, S("neg")}, {1, S("a")}, {4, S("d")}, {4, S("d2")}, {4, S("d3")}}));
    }

    void emptyList()
    {
        ZelCompletionMatches m(true);
        QVERIFY(m.isEmpty());
        QVERIFY(m.sorting());
        QVERIFY(m.list(true).isEmpty());
        QVERIFY(!ZelCompletionMatches(false).sorting());
    }

    void listSortsInPlace()
    {
        ZelCompletionMatches m = make(true, {{1, S("a")}, {5, S("b")}, {3, S("c")}});
        // list(false) gives the stored strings from back to front. list(true) first sorts the list
        // itself by ascending weight, so back to front then means heaviest first: 5, 3, 1. The
        // second list(false) shows that the sort stays.
        QCOMPARE(m.list(false), (QStringList{S("c"), S("b"), S("a")}));
        QCOMPARE(m.list(true), (QStringList{S("b"), S("c"), S("a")}));
        QCOMPARE(pairs(m), (Pairs{{1, S("a")}, {3, S("c")}, {5, S("b")}}));
        QCOMPARE(m.list(false), (QStringList{S("b"), S("c"), S("a")}));
    }

    void listWithoutSorting()
    {
        ZelCompletionMatches m = make(false, {{1, S("a")}, {5, S("b")}, {3, S("c")}});
        // With the sorting flag off, the request for a sorted list has no effect: the strings come
        // back to front as stored, and the stored order stays.
        QCOMPARE(m.list(true), (QStringList{S("c"), S("b"), S("a")}));
        QCOMPARE(pairs(m), (Pairs{{1, S("a")}, {5, S("b")}, {3, S("c")}}));
    }

    void removeDuplicates_data()
    {
        QTest::addColumn<Pairs>("input");
        QTest::addColumn<Pairs>("expected");
        QTest::newRow("later heavier") << Pairs{{1, S("a")}, {4, S("b")}, {3, S("a")}}
                                       << Pairs{{3, S("a")}, {4, S("b")}};
        QTest::newRow("earlier heavier") << Pairs{{9, S("a")}, {4, S("b")}, {3, S("a")}}
                                         << Pairs{{9, S("a")}, {4, S("b")}};
        // Of several items with equal text, the one left stands at the place of the first and
        // carries the largest weight. Here x has the weights 1, 2 and 5 and ends as 5, still ahead
        // of y.
        QTest::newRow("three copies") << Pairs{{1, S("x")}, {2, S("x")}, {7, S("y")}, {5, S("x")}}
                                      << Pairs{{5, S("x")}, {7, S("y")}};
        QTest::newRow("case-sensitive") << Pairs{{1, S("a")}, {2, S("A")}} << Pairs{{1, S("a")}, {2, S("A")}};
        QTest::newRow("none") << Pairs{{1, S("a")}, {2, S("b")}} << Pairs{{1, S("a")}, {2, S("b")}};
        QTest::newRow("empty") << Pairs{} << Pairs{};
    }
    void removeDuplicates()
    {
        QFETCH(Pairs, input);
        QFETCH(Pairs, expected);
        ZelCompletionMatches m = make(true, input);
        m.removeDuplicates();
        QCOMPARE(pairs(m), expected);
    }

    void copyAndAssign_data()
    {
        QTest::addColumn<bool>("targetSorting");
        QTest::addColumn<Pairs>("targetItems");
        QTest::addColumn<bool>("sourceSorting");
        QTest::addColumn<Pairs>("sourceItems");
        QTest::newRow("same weights, other texts")
            << true << Pairs{{1, S("a")}, {2, S("b")}} << true << Pairs{{1, S("x")}, {2, S("y")}};
        QTest::newRow("other sorting flag") << true << Pairs{{1, S("a")}} << false << Pairs{{1, S("a")}};
        QTest::newRow("shorter source") << false << Pairs{{1, S("a")}, {3, S("c")}} << true << Pairs{{7, S("q")}};
        QTest::newRow("empty source") << false << Pairs{{1, S("a")}} << true << Pairs{};
    }
    void copyAndAssign()
    {
        QFETCH(bool, targetSorting);
        QFETCH(Pairs, targetItems);
        QFETCH(bool, sourceSorting);
        QFETCH(Pairs, sourceItems);
        const ZelCompletionMatches source = make(sourceSorting, sourceItems);
        ZelCompletionMatches target = make(targetSorting, targetItems);
        // Assignment takes over the flag as well as the items and replaces what the target held,
        // also when the source is shorter, empty or differs in its texts alone.
        target = source;
        QCOMPARE(target.sorting(), sourceSorting);
        QCOMPARE(pairs(target), sourceItems);
        const ZelCompletionMatches copy(source);
        QCOMPARE(copy.sorting(), sourceSorting);
        QCOMPARE(pairs(copy), sourceItems);
        // Copies are independent.
        target.append(99, S("extra"));
        QCOMPARE(pairs(source), sourceItems);
        // Assigning an object to itself must keep its contents. The target still has the appended
        // item, hence one more than the source.
        target = target;
        QCOMPARE(target.size(), sourceItems.size() + 1);
    }

    void weightedOrder()
    {
        ZelCompletion c;
        c.setOrder(ZelCompletion::Weighted);
        c.addItem(S("abc"), 2);
        c.addItem(S("abd"), 7);
        c.makeCompletion(S("a"));
        ZelCompletionMatches m = c.allWeightedMatches();
        // Without a text, allWeightedMatches() uses the one given to makeCompletion().
        QCOMPARE(pairs(m), (Pairs{{2, S("abc")}, {7, S("abd")}}));
        QVERIFY(m.sorting());
        QCOMPARE(m.list(true), (QStringList{S("abd"), S("abc")}));
        QCOMPARE(pairs(c.allWeightedMatches(S("abd"))), (Pairs{{7, S("abd")}}));
    }

    void weightedOrderAfterSortedAccumulator()
    {
        // The object's own accumulator was sorted by makeCompletion; the
        // result still comes in search order.
        ZelCompletion c;
        c.setOrder(ZelCompletion::Weighted);
        // Under the weighted order setItems() takes the number after the colon as the weight, so
        // the object holds the same items as in the test above.
        c.setItems({S("abc:2"), S("abd:7")});
        c.makeCompletion(S("a"));
        QCOMPARE(pairs(c.allWeightedMatches()), (Pairs{{2, S("abc")}, {7, S("abd")}}));
    }

    void sortedOrder()
    {
        ZelCompletion c;
        c.setOrder(ZelCompletion::Sorted);
        c.setItems({S("ac"), S("aB"), S("ab")});
        const ZelCompletionMatches m = c.allWeightedMatches(S("a"));
        // Here the order comes from sorting the strings, not from weights: each item weighs 1 and
        // the flag is off. The strings are stored back to front, ac first, so that list(), which
        // reads from the back, agrees with allMatches().
        QVERIFY(!m.sorting());
        for (const ZelWeightedItem &item : m) {
            QCOMPARE(item.weight(), 1);
        }
        QCOMPARE(m.list(true), c.allMatches(S("a")));
        QCOMPARE(m.list(true), (QStringList{S("ab"), S("aB"), S("ac")}));
        QCOMPARE(pairs(m).constFirst().second, S("ac"));
    }

    void insertionOrder()
    {
        ZelCompletion c;
        c.setItems({S("ab"), S("ac"), S("aab"), S("b")});
        const ZelCompletionMatches m = c.allWeightedMatches(S("a"));
        QVERIFY(m.sorting());
        // These matches are stored in reverse too. All weights are equal, so list(true) reads them
        // from the back in the order of insertion: ab, ac, aab.
        QCOMPARE(pairs(m), (Pairs{{1, S("aab")}, {1, S("ac")}, {1, S("ab")}}));
        QCOMPARE(m.list(true), (QStringList{S("ab"), S("ac"), S("aab")}));
    }

    void noPreviousText()
    {
        ZelCompletion c;
        c.setItems({S("ab")});
        // Without an earlier makeCompletion() there is no text to fall back on, and a null text
        // finds nothing rather than all items.
        QVERIFY(c.allWeightedMatches().isEmpty());
        QVERIFY(c.allWeightedMatches(QString()).isEmpty());
    }

    void rotationUntouched()
    {
        ZelCompletion c;
        c.setItems({S("abc"), S("abd"), S("abe")});
        c.makeCompletion(S("abe"));
        QVERIFY(!c.hasMultipleMatches());
        // The completion of abe had one match. This separate query finds three, yet it must leave
        // the flag and the rotation alone, so the next match is abe again.
        QCOMPARE(c.allWeightedMatches(S("a")).size(), 3);
        QVERIFY(!c.hasMultipleMatches());
        QCOMPARE(c.nextMatch(), S("abe"));
    }
};

QTEST_GUILESS_MAIN(TestZelCompletionMatches)
#include "tst_zelcompletionmatches.moc"
