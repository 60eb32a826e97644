// Long items, long typed texts, surrogate pairs, U+0000 and other input that
// must neither crash the engine nor corrupt its tree. The heavy cases run on
// a thread with a small stack, so that any walk that recursed once per code
// unit or per tree level would overflow it.
#include <zelcompletion.h>

#include "zelcomptreenode_p.h"
#include "zelzoneallocator_p.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <functional>
#include <memory>

namespace
{
// Reads UTF-8, so a code point above U+FFFF in a literal becomes a surrogate pair. It stops at the
// first zero byte, which is why the tests append U+0000 as a QChar.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Runs @p work on a thread with a 256 KiB stack and waits for it.
void runWithSmallStack(const std::function<void()> &work)
{
    // The stack size has to be set before start() to take effect. wait() returns when the work is
    // done, so the work may capture the caller's locals by reference, and the caller can read the
    // results without a lock.
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->setStackSize(256 * 1024);
    thread->start();
    thread->wait();
}

// With 256 KiB of stack this leaves about a quarter of a byte for each code unit, so one stack
// frame per code unit cannot fit.
const int s_long = 1000000;

// A text of s_long code units. With b given, the odd positions are overwritten: 'a' and 'B' give
// "aBaB...", which ends in 'B'. Without b the text is one repeated character.
QString longText(QChar a, QChar b = QChar())
{
    QString s(s_long, a);
    if (!b.isNull()) {
        for (int i = 1; i < s_long; i += 2) {
            s[i] = b;
        }
    }
    return s;
}

// Both lists have six entries, and mode m is found at index m - 1. The tests read them on the main
// thread after the work has ended.
struct ModeResults {
    QList<QString> results;
    QList<bool> multiple;
};

ModeResults completeInEveryMode(ZelCompletion &c, const QString &text)
{
    // Results by mode, index = mode - 1. Manual goes first, while the
    // previous text still differs, so that it completes instead of listing.
    ModeResults r;
    r.results.resize(6);
    r.multiple.resize(6);
    for (int m : {4, 1, 2, 3, 5, 6}) {
        c.setCompletionMode(ZelCompletion::CompletionMode(m));
        r.results[m - 1] = c.makeCompletion(text);
        // Has to be read right after the completion it belongs to, before the next mode's
        // completion replaces it.
        r.multiple[m - 1] = c.hasMultipleMatches();
    }
    return r;
}
}

// The heavy tests follow one pattern: the engine is built, used and mostly also destroyed inside
// runWithSmallStack(), its results are copied to locals, and the checks run afterwards on the main
// thread. The tests about memory reach past the public class to the allocator that the tree nodes
// of all completion objects share.
class TestZelCompletionExtreme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void longItemEveryOperation_data()
    {
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<int>("order");
        QTest::newRow("insertion") << false << int(ZelCompletion::Insertion);
        QTest::newRow("insertion, ignore case") << true << int(ZelCompletion::Insertion);
        QTest::newRow("sorted") << false << int(ZelCompletion::Sorted);
        QTest::newRow("weighted, ignore case") << true << int(ZelCompletion::Weighted);
    }
    void longItemEveryOperation()
    {
        QFETCH(bool, ignoreCase);
        QFETCH(int, order);
        const QString item = longText(QLatin1Char('a'), QLatin1Char('B'));
        // These locals carry the results out of the worker thread. The checks stay outside it,
        // where a failing one can end the test function itself.
        QString prefixResult;
        QString fullResult;
        QString shortResult;
        QStringList items;
        QStringList all;
        QStringList substring;
        QStringList ignoreCaseAll;
        bool emptyAfterRemove = false;
        QStringList afterRemove;
        ModeResults modes;

        runWithSmallStack([&] {
            // Created inside the work, so that the destruction at its end also runs on the small
            // stack.
            auto c = std::make_unique<ZelCompletion>();
            c->setOrder(ZelCompletion::CompOrder(order));
            c->setIgnoreCase(ignoreCase);
            c->addItem(item);
            // This item is itself a prefix of the long one, so the long chain has an item ending
            // near its top.
            c->addItem(S("aB"));
            // The first three code units, "aBa", exclude the short item "aB" and leave the long
            // one as the unique match.
            modes = completeInEveryMode(*c, item.left(3));
            c->setCompletionMode(ZelCompletion::CompletionAuto);
            prefixResult = c->makeCompletion(S("aBa"));
            fullResult = c->makeCompletion(item);
            c->setCompletionMode(ZelCompletion::CompletionShortAuto);
            shortResult = c->makeCompletion(S("aBa"));
            items = c->items();
            all = c->allMatches(S("a"));
            // Both items begin with "aB", so this text matches by ignoring case or not at all.
            ignoreCaseAll = c->allMatches(S("Ab"));
            // "bab" occurs in "aBaB" when case is ignored, but the two letters of the short item
            // cannot contain it.
            substring = c->substringCompletion(S("bab"));
            // The long item is removed first while the short one stays. After it is added again,
            // the two go in the opposite order, so both ways of taking down the shared start are
            // covered.
            c->removeItem(item);
            afterRemove = c->items();
            c->addItem(item);
            c->removeItem(S("aB"));
            c->removeItem(item);
            emptyAfterRemove = c->isEmpty();
            c->addItem(item);
            // An item one code unit shorter puts another item end just above the bottom of the
            // chain, so the tree that is freed is not a plain chain.
            c->addItem(item.left(s_long - 1));
            // Destroying the object frees a million-node chain.
        });

        QCOMPARE(prefixResult.size(), item.size());
        QVERIFY(prefixResult == item);
        QVERIFY(fullResult == item);
        QVERIFY(shortResult == item);
        QCOMPARE(modes.results.size(), 6);
        QVERIFY(modes.results.at(0).isNull());
        // Index 0 is the mode that completes nothing and was checked above. The other five agree,
        // because "aBa" leaves one match.
        for (int i = 1; i < 6; ++i) {
            QVERIFY2(modes.results.at(i) == item, qPrintable(QString::number(i)));
            QVERIFY(!modes.multiple.at(i));
        }
        QCOMPARE(items.size(), 2);
        // The second form is the one for Weighted order, where items() appends the weight.
        QVERIFY(items.contains(S("aB")) || items.contains(S("aB:1")));
        QCOMPARE(all.size(), 2);
        QVERIFY(all.contains(item));
        QCOMPARE(ignoreCaseAll.size(), ignoreCase ? 2 : 0);
        QCOMPARE(substring.size(), 1);
        QVERIFY(substring.constFirst() == item);
        QCOMPARE(afterRemove.size(), 1);
        QVERIFY(emptyAfterRemove);
    }

    // A deep tree that branches at every level: items a, aa, aaa, ...
    void deepBranchingTree()
    {
        const int depth = 4000;
        QStringList items;
        qsizetype total = 0;
        runWithSmallStack([&] {
            ZelCompletion c;
            for (int i = 1; i <= depth; ++i) {
                // Each item is the one before plus one letter, so at every level but the last one
                // item ends while others continue.
                c.addItem(QString(i, QLatin1Char('a')), 0);
            }
            items = c.items();
            const QStringList matches = c.allMatches(S("aaa"));
            total = matches.size();
            c.setIgnoreCase(true);
            total += c.allMatches(S("AAA")).size();
        });
        QCOMPARE(items.size(), depth);
        QCOMPARE(items.constFirst(), S("a"));
        QCOMPARE(items.constLast().size(), depth);
        // The items of 3 to 4000 letters match, which are 3998. The second search finds the same
        // ones by ignoring case, for 7996 in total.
        QCOMPARE(total, qsizetype(2 * (depth - 2)));
    }

    void longTypedText_data()
    {
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<bool>("storeLong");
        QTest::newRow("short items") << false << false;
        QTest::newRow("short items, ignore case") << true << false;
        QTest::newRow("long item") << false << true;
        QTest::newRow("long item, ignore case") << true << true;
    }
    void longTypedText()
    {
        QFETCH(bool, ignoreCase);
        QFETCH(bool, storeLong);
        // The typed and the stored text differ in case at every position. They match when case is
        // ignored, and have no common start otherwise.
        const QString typed = longText(QLatin1Char('A'), QLatin1Char('b'));
        const QString stored = longText(QLatin1Char('a'), QLatin1Char('B'));
        ModeResults modes;
        QStringList all;
        int matchesEmitted = 0;
        runWithSmallStack([&] {
            ZelCompletion c;
            c.setIgnoreCase(ignoreCase);
            // Every case variant of the first letters, so that the
            // case-insensitive walk has many branches to follow.
            for (int v = 0; v < 1024; ++v) {
                QString s;
                for (int bit = 0; bit < 10; ++bit) {
                    const bool upper = v & (1 << bit);
                    const QChar ch = QLatin1Char(bit % 2 ? 'b' : 'a');
                    s.append(upper ? ch.toUpper() : ch);
                }
                // The 'z' stands where the typed text goes on with 'A', so each of these items
                // follows it for ten letters and then fails.
                c.addItem(s + S("z"));
            }
            if (storeLong) {
                c.addItem(stored);
            }
            modes = completeInEveryMode(c, typed);
            all = c.allMatches(typed);
            // The spy comes after the earlier completions, so their signals are not counted.
            QSignalSpy spy(&c, &ZelCompletion::matches);
            c.setCompletionMode(ZelCompletion::CompletionManual);
            // Another text in between makes the next completion a first one and not a repetition.
            // The typed text then completes once and is listed once, which gives the single
            // emission expected below, with or without a match.
            c.makeCompletion(S("x"));
            c.makeCompletion(typed);
            c.makeCompletion(typed);
            matchesEmitted = int(spy.count());
            // The returned items are not looked at. The point is that the rotation copes with the
            // long text on this stack.
            c.nextMatch();
            c.previousMatch();
        });
        const bool found = storeLong && ignoreCase;
        for (int i = 0; i < 6; ++i) {
            const QString &r = modes.results.at(i);
            // Indexes 4 and 5 are the two dropdown modes, which respect ignoreCase. The others go
            // by exact case and find nothing for the typed text.
            if (found && i >= 4) {
                QVERIFY(r == stored);
            } else {
                QVERIFY(r.isNull());
            }
        }
        QCOMPARE(all.size(), found ? 1 : 0);
        QCOMPARE(matchesEmitted, 1);
    }

    void manyCaseVariants()
    {
        // 2^12 case variants of one word: the case-insensitive search must
        // list each once, exact case first.
        ZelCompletion c;
        c.setIgnoreCase(true);
        const QString word = S("abcdefghijkl");
        // A set bit makes the letter at its position upper case. The all-lower word goes in first,
        // with v = 0, and the all-upper one last, with v = 4095.
        for (int v = 0; v < 4096; ++v) {
            QString s = word;
            for (int bit = 0; bit < 12; ++bit) {
                if (v & (1 << bit)) {
                    s[bit] = s[bit].toUpper();
                }
            }
            c.addItem(s);
        }
        const QStringList all = c.allMatches(word.toUpper());
        QCOMPARE(all.size(), 4096);
        // The item added last comes out first and the one added first comes out last. Insertion
        // order alone would give the reverse, so this shows that the exact case is preferred.
        QCOMPARE(all.constFirst(), word.toUpper());
        QCOMPARE(all.constLast(), word);
        // The list has 4096 entries, so a set of the same size proves that none of them is
        // repeated.
        QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 4096);
    }

    void surrogatePairs_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Both faces begin with the high surrogate 0xD83D and differ in the low one. Compared by
        // code units, their common prefix would be "x" and half a pair, which a completion must
        // not return unless the text already ended in it.
        const QStringList faces{S("x\U0001F600"), S("x\U0001F601")};
        const int shortAuto = ZelCompletion::CompletionShortAuto;
        QTest::newRow("short auto stops before the pair") << faces << shortAuto << S("x") << S("x");
        QTest::newRow("manual stops before the pair")
            << faces << int(ZelCompletion::CompletionManual) << S("x") << S("x");
        QTest::newRow("empty text") << QStringList{S("\U0001F600"), S("\U0001F601")} << shortAuto << QString()
                                    << QString();
        QTest::newRow("auto gives a whole item")
            << faces << int(ZelCompletion::CompletionAuto) << S("x") << S("x\U0001F600");
        QTest::newRow("dropdown gives a whole item")
            << faces << int(ZelCompletion::CompletionDropdown) << S("x") << S("x\U0001F600");
        QTest::newRow("typed high surrogate kept")
            << faces << shortAuto << (S("x") + QChar(0xD83D)) << (S("x") + QChar(0xD83D));
        // Here the whole pair is shared and the items part after it, so the completion keeps the
        // pair.
        QTest::newRow("branch after the pair")
            << QStringList{S("x\U0001F600a"), S("x\U0001F600b")} << shortAuto << S("x") << S("x\U0001F600");
        QTest::newRow("shared pair then letters")
            << QStringList{S("\U0001F600yz1"), S("\U0001F600yz2")} << shortAuto << QString() << S("\U0001F600yz");
        QTest::newRow("unique item") << QStringList{S("x\U0001F600")} << shortAuto << S("x") << S("x\U0001F600");
    }
    void surrogatePairs()
    {
        QFETCH(QStringList, items);
        QFETCH(int, mode);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        ZelCompletion c;
        c.setItems(items);
        c.setCompletionMode(ZelCompletion::CompletionMode(mode));
        const QString result = c.makeCompletion(text);
        QCOMPARE(result, expected);
        // QCOMPARE takes a null and an empty QString as equal, so this property needs its own
        // check. It matters for the row with empty text, where nothing is left after the half pair
        // is dropped.
        QCOMPARE(result.isNull(), expected.isNull());
        // The tree itself stays per code unit: both items are listed whole.
        QCOMPARE(c.items(), items);
        // allMatches() returns nothing for empty text, so that case searches with the first code
        // unit of the first item. There it is a lone high surrogate, which still has to find both
        // items.
        QCOMPARE(c.allMatches(text.isEmpty() ? items.constFirst().left(1) : text), items);
    }

    void nulCharacter()
    {
        const QString withNul = S("ab") + QChar(0) + S("c");
        ZelCompletion c;
        c.setItems({S("ab"), S("abc")});
        // Each way of adding is tried in turn: a single item, U+0000 alone, an item with a weight
        // and a list. The check below expects none of them to have left a trace.
        c.addItem(withNul);
        c.addItem(QString(QChar(0)));
        c.addItem(withNul, 3);
        c.insertItems({withNul});
        QCOMPARE(c.items(), (QStringList{S("ab"), S("abc")}));
        // Would otherwise walk into the end marker of "ab" and remove it.
        c.removeItem(S("ab") + QChar(0));
        c.removeItem(withNul);
        QCOMPARE(c.items(), (QStringList{S("ab"), S("abc")}));
        for (int m = ZelCompletion::CompletionAuto; m <= ZelCompletion::CompletionDropdownAuto; ++m) {
            c.setCompletionMode(ZelCompletion::CompletionMode(m));
            // Both case settings are tried in each mode, since the exact and the case-insensitive
            // search could meet the end marker on different paths.
            for (bool ignoreCase : {false, true}) {
                c.setIgnoreCase(ignoreCase);
                QVERIFY(c.makeCompletion(S("ab") + QChar(0)).isNull());
                QVERIFY(c.allMatches(S("ab") + QChar(0)).isEmpty());
            }
        }
        QVERIFY(c.substringCompletion(QString(QChar(0))).isEmpty());

        ZelCompletion w;
        w.setOrder(ZelCompletion::Weighted);
        // The weight suffix does not help the first item in: its text still holds U+0000 after
        // ":5" is split off. The valid item next to it is kept.
        w.setItems({S("a") + QChar(0) + S(":5"), S("b:2")});
        QCOMPARE(w.items(), (QStringList{S("b:2")}));
    }

    void oddWeightsAndDuplicates()
    {
        ZelCompletion c;
        c.setOrder(ZelCompletion::Weighted);
        // The weights lie on both sides of the signed limit: 0x7FFFFFFF is the largest positive
        // 32-bit value, and anything above it turns negative when read as signed.
        c.addItem(S("big"), 0xFFFFFFFFu);
        c.addItem(S("bag"), 0x7FFFFFFFu);
        c.addItem(S("bog"), 2);
        // 0xFFFFFFFF is -1 as a signed weight: the lightest in match lists,
        // but the prefix walk compares unsigned.
        QCOMPARE(c.allMatches(S("b")), (QStringList{S("bag"), S("bog"), S("big")}));
        c.setCompletionMode(ZelCompletion::CompletionAuto);
        QCOMPARE(c.makeCompletion(S("b")), S("big"));
        // The weights are written as unsigned numbers and the items keep the order in which they
        // were added, unlike in the match list.
        QCOMPARE(c.items(), (QStringList{S("big:4294967295"), S("bag:2147483647"), S("bog:2")}));

        ZelCompletion d;
        QStringList many;
        for (int i = 0; i < 100000; ++i) {
            many.append(S("same"));
        }
        // The 100000 equal entries add up in one item, so the tree does not grow with them.
        d.setItems(many);
        QCOMPARE(d.items(), QStringList{S("same")});
    }

    void interleavedObjectsFreeTheirOwnBlocks()
    {
        // Two objects filled in turn: clearing one gives back its blocks,
        // though the other one's nodes were made in between.
        ZelZoneAllocator *alloc = ZelCompTreeNode::m_alloc.data();
        // The allocator is shared, so it may hold blocks that other objects took. The checks below
        // use the growth since this point and not the bare count.
        const unsigned int before = alloc->blockCount();
        ZelCompletion big;
        ZelCompletion small;
        for (int i = 0; i < 20000; ++i) {
            // The multiples of 7919 are all different and reach about 158 million at most, which
            // fits an int. Their digits spread over many branches.
            big.addItem(QString::number(i * 7919));
            if (i % 10 == 0) {
                small.addItem(S("s") + QString::number(i));
            }
        }
        const unsigned int both = alloc->blockCount() - before;
        // Makes sure that enough blocks are in use for the ratio below to mean something.
        QVERIFY(both > 50);
        big.clear();
        const unsigned int smallOnly = alloc->blockCount() - before;
        // The small object has a tenth as many items as the big one. After big.clear(), less than
        // a fifth of the blocks may be left, which would fail if blocks were held back because
        // both objects had nodes in them.
        QVERIFY2(smallOnly * 5 < both, qPrintable(QStringLiteral("%1 of %2 blocks left").arg(smallOnly).arg(both)));
        QVERIFY(big.isEmpty());
        QCOMPARE(small.items().size(), 2000);
    }

    void reloadingWhileAnotherGrowsStaysBounded()
    {
        // Reloading a big list while a small one grows used to keep every
        // old block that one small node had landed in.
        ZelZoneAllocator *alloc = ZelCompTreeNode::m_alloc.data();
        QStringList list;
        for (int i = 0; i < 20000; ++i) {
            list.append(QString::number(i * 7919));
        }
        ZelCompletion big;
        ZelCompletion small;
        unsigned int first = 0;
        for (int round = 0; round < 5; ++round) {
            // setItems() replaces the list of the round before, while the small object keeps all
            // its items and gains 50 in each round.
            big.setItems(list);
            for (int i = 0; i < 50; ++i) {
                small.addItem(S("r%1-%2").arg(round).arg(i));
            }
            if (round == 0) {
                // Taken after the first round, when the big list is fully loaded, so the later
                // counts are compared with a normal load and not with an empty allocator.
                first = alloc->blockCount();
            }
        }
        // Four more rounds add 200 small items, and two blocks are allowed for them. A block kept
        // from each reload would go past that limit.
        QVERIFY2(alloc->blockCount() <= first + 2,
                 qPrintable(QStringLiteral("%1 blocks, %2 after the first round").arg(alloc->blockCount()).arg(first)));
        QCOMPARE(big.items().size(), list.size());
    }

    void clearThenRefill()
    {
        // The released zone serves the next filling.
        ZelCompletion c;
        QStringList list;
        for (int i = 0; i < 5000; ++i) {
            list.append(S("w") + QString::number(i));
        }
        for (int round = 0; round < 3; ++round) {
            c.setItems(list);
            // Takes away the item "w17" but not the longer ones that pass through it. They are the
            // 10 with one more digit and the 100 with two, which makes the 110 checked below.
            c.removeItem(S("w17"));
            c.setCompletionMode(ZelCompletion::CompletionDropdown);
            QCOMPARE(c.makeCompletion(S("w4999")), S("w4999"));
            QCOMPARE(c.allMatches(S("w17")).size(), 110); // w170-w179, w1700-w1799
            c.clear();
            QVERIFY(c.isEmpty());
            QVERIFY(c.allMatches(S("w")).isEmpty());
        }
    }

    void unsortedBulkListKeepsTree_data()
    {
        QTest::addColumn<int>("order");
        QTest::newRow("Insertion") << int(ZelCompletion::Insertion);
        QTest::newRow("Sorted") << int(ZelCompletion::Sorted);
        QTest::newRow("Weighted") << int(ZelCompletion::Weighted);
    }

    void unsortedBulkListKeepsTree()
    {
        // A long unsorted list gets its tree laid out afresh while it is
        // inserted; the tree must be the one that adding the items one by
        // one builds: the same items, child order and weights, and it must
        // go on working.
        QFETCH(int, order);
        QRandomGenerator rng(1414);
        QStringList list;
        for (int i = 0; i < 30000; ++i) {
            QString s;
            const int length = 2 + int(rng.bounded(7));
            for (int k = 0; k < length; ++k) {
                // Every fiftieth item starts with one of 3000 other characters, which gives the
                // root many children. The remaining letters lie between 'a' and 't'.
                s.append(QChar(char16_t(k == 0 && i % 50 == 0 ? 0x4E00 + rng.bounded(3000) : 'a' + rng.bounded(20))));
            }
            if (order == ZelCompletion::Weighted && i % 3 == 0) {
                // Gives a third of the items a weight from 0 to 8. In the other orders the colon
                // would become part of the item, so it is left out there.
                s += QStringLiteral(":%1").arg(rng.bounded(9));
            }
            list.append(s);
        }
        ZelCompletion bulk;
        ZelCompletion single;
        for (ZelCompletion *c : {&bulk, &single}) {
            c->setOrder(ZelCompletion::CompOrder(order));
            // The mode is fixed once for both objects, so any difference in the completions below
            // comes from the way the tree was built.
            c->setCompletionMode(ZelCompletion::CompletionAuto);
        }
        bulk.insertItems(list);
        for (const QString &item : std::as_const(list)) {
            single.insertItems({item});
        }
        QCOMPARE(bulk.items(), single.items());
        for (const char *p : {"a", "b", "ab", "st", "t", "aaa"}) {
            QCOMPARE(bulk.makeCompletion(S(p)), single.makeCompletion(S(p)));
            QCOMPARE(bulk.allMatches(S(p)), single.allMatches(S(p)));
        }
        for (int i = 0; i < 2000; ++i) {
            // The index reaches 13993, well within the 30000 entries. Several entries may have the
            // same text, so a later removal can also meet an item that is already gone; both
            // objects must treat it alike.
            const QString &item = list.at(i * 7);
            const QString text =
                item.left(item.lastIndexOf(QLatin1Char(':')) > 0 ? item.lastIndexOf(QLatin1Char(':')) : item.size());
            // removeItem() gets the text without its weight: "abc:4" is removed as "abc". An entry
            // without a colon is used whole.
            bulk.removeItem(text);
            single.removeItem(text);
        }
        // 'z' lies outside the letters used for the list, so this item needs a new child at the
        // root of the rebuilt tree.
        bulk.addItem(S("zz-new"));
        single.addItem(S("zz-new"));
        QCOMPARE(bulk.items(), single.items());
        QCOMPARE(bulk.makeCompletion(S("a")), single.makeCompletion(S("a")));
        // A second bulk list on top of the laid out tree.
        std::reverse(list.begin(), list.end());
        // After the reversal these are the last 8000 entries of the original list, none of which
        // was picked by index for removal above. Most of their items are thus still stored, and
        // their weights have to be added up in the existing tree.
        bulk.insertItems(list.mid(0, 8000));
        for (const QString &item : list.mid(0, 8000)) {
            single.insertItems({item});
        }
        QCOMPARE(bulk.items(), single.items());
    }

    void objectOutlivesStaticHandle()
    {
        // At process exit the static handle may go before a completion
        // object; the object's nodes must still go back to the allocator.
        QSharedPointer<ZelZoneAllocator> keep = ZelCompTreeNode::m_alloc;
        // Held by pointer, so that the object can be destroyed at a chosen moment, while the
        // static handle is still empty.
        auto c = std::make_unique<ZelCompletion>();
        c->setItems({S("one"), S("two")});
        // From here on the object has to add, remove and free nodes without the static handle. The
        // copy in keep holds the allocator alive meanwhile.
        ZelCompTreeNode::m_alloc.reset();
        c->addItem(S("three"));
        c->removeItem(S("one"));
        QCOMPARE(c->items(), (QStringList{S("two"), S("three")}));
        c.reset();
        // Puts the shared allocator back, so that completion objects made later find it again.
        ZelCompTreeNode::m_alloc = keep;
    }
};

QTEST_GUILESS_MAIN(TestZelCompletionExtreme)
#include "tst_zelcompletionextreme.moc"
