/*
 * Tests the character tree behind the completion: how it stores strings, keeps weights, removes
 * items and walks its nodes to collect matches. A string is a path of one node per character that
 * ends in an end marker, and each node on the path carries the sum of the weights below it. The
 * walks write their matches to a sink, which the tests read back. Several tests run random steps
 * with fixed seeds against a simpler model, a recursive walk or a second tree, and consistent()
 * checks the links between nodes after changes. The last tests cover trees in a zone and the
 * allocator that all nodes share.
 */
#include "zelcomptreenode_p.h"
#include "zelzoneallocator_p.h"

#include <QRandomGenerator>
#include <QTest>

#include <memory>

namespace
{
// Receives the matches of a walk in the order found. The tree code calls append() with weight and
// text, and takes from count() whether a search that ignores case had more than one match.
struct Sink {
    QList<QPair<int, QString>> items;
    void append(int weight, const QString &text)
    {
        items.append({weight, text});
    }
    qsizetype count() const
    {
        return items.size();
    }
    QStringList texts() const
    {
        QStringList l;
        for (const auto &item : items) {
            l.append(item.second);
        }
        return l;
    }
};

// The characters of a node's children in list order, '$' for an end marker.
QString childChars(const ZelCompTreeNode *node)
{
    QString s;
    for (const ZelCompTreeNode *c = node->firstChild(); c; c = c->nextSibling()) {
        s.append(c->isEndMarker() ? QLatin1Char('$') : c->character());
    }
    return s;
}

const ZelCompTreeNode *walk(const ZelCompTreeNode *node, const QString &path)
{
    // A missing child gives null, and the check on the next round returns it. An empty path gives
    // the node itself.
    for (const QChar c : path) {
        if (!node) {
            return nullptr;
        }
        node = node->findChild(c);
    }
    return node;
}

// Checks what every tree must hold: counts match the lists, last-child
// pointers are right, no character twice among siblings, end markers first
// and childless, inner nodes never childless.
bool consistent(const ZelCompTreeNode *node, bool isRoot = true)
{
    // One pass counts the children and remembers the last one, and each inner child is checked by
    // recursion. A root without children passes, since 0 and null then agree with the node.
    int count = 0;
    const ZelCompTreeNode *last = nullptr;
    QString seen;
    for (const ZelCompTreeNode *c = node->firstChild(); c; c = c->nextSibling()) {
        if (seen.contains(c->character())) {
            return false;
        }
        seen.append(c->character());
        if (c->isEndMarker()) {
            // A count above 0 means that another child came before the marker, which must be
            // first.
            if (count != 0 || c->childCount() != 0) {
                return false;
            }
        } else if (c->childCount() == 0 || !consistent(c, false)) {
            return false;
        }
        last = c;
        ++count;
    }
    Q_UNUSED(isRoot)
    return count == node->childCount() && last == node->lastChild();
}

// Every node of the tree below @p node with its weight, '$' for end markers.
QString dump(const ZelCompTreeNode *node)
{
    // A tree with the single item abc of weight 1 reads [a1[b1[c1[$1]]]]. Inner nodes show their
    // weights too, so equal dumps mean the same structure, child order and path weights.
    QString s(QLatin1Char('['));
    for (const ZelCompTreeNode *c = node->firstChild(); c; c = c->nextSibling()) {
        s += (c->isEndMarker() ? QString(QLatin1Char('$')) : QString(c->character())) + QString::number(c->weight());
        if (c->childCount()) {
            s += dump(c);
        }
    }
    return s + QLatin1Char(']');
}

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// The walks written the plain recursive way, as a reference for the order
// in which the iterative ones must hand out their matches.
void referenceSubtree(const ZelCompTreeNode *node, const QString &prefix, Sink &sink, bool withWeights)
{
    for (const ZelCompTreeNode *c = node->firstChild(); c; c = c->nextSibling()) {
        QString s = prefix;
        if (!c->isEndMarker()) {
            s.append(c->character());
        }
        const ZelCompTreeNode *n = c;
        // Follows a run of single children without recursing. With ab and abc stored, the run from
        // a stops at b, which has two children, and the recursion goes on below it with the prefix
        // ab. A marker ends the run before its own character could be appended.
        while (n->childCount() == 1) {
            n = n->firstChild();
            if (n->isEndMarker()) {
                break;
            }
            s.append(n->character());
        }
        // If c itself is the marker, the loop has not run and the match is the prefix alone.
        // Otherwise the run ended either at a marker, which gives a match, or at a branch.
        if (n->isEndMarker()) {
            if (withWeights) {
                s += QLatin1Char(':') + QString::number(n->weight());
            }
            sink.append(int(n->weight()), s);
        } else if (n->childCount() >= 2) {
            referenceSubtree(n, s, sink, withWeights);
        }
    }
}

// Consumes one character of rest per level and collects the whole subtree once none is left. The
// typed case comes before the other one, which fixes the order of the matches. The prefix grows by
// the stored characters, so the results keep the spelling of the items.
void referenceIgnoringCase(const ZelCompTreeNode *node, const QString &prefix, const QString &rest, Sink &sink)
{
    if (rest.isEmpty()) {
        referenceSubtree(node, prefix, sink, false);
        return;
    }
    const QChar ch = rest.at(0);
    const QString tail = rest.mid(1);
    if (const ZelCompTreeNode *x = node->findChild(ch)) {
        referenceIgnoringCase(x, prefix + x->character(), tail, sink);
    }
    // The other case is the lower one, and the upper one only if the character is already lower. A
    // letter without cases has alt equal to ch and must not be searched twice. What is not a
    // letter matches exactly.
    if (ch.isLetter()) {
        QChar alt = ch.toLower();
        if (alt == ch) {
            alt = ch.toUpper();
        }
        if (alt != ch) {
            if (const ZelCompTreeNode *y = node->findChild(alt)) {
                referenceIgnoringCase(y, prefix + y->character(), tail, sink);
            }
        }
    }
}
}

class TestZelCompTree : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void childOrder_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("sorted");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sorted, marker first")
            << QStringList{S("ab"), S("abc"), S("abd")} << true << S("ab") << S("$cd");
        QTest::newRow("sorted, reversed input")
            << QStringList{S("abd"), S("abc"), S("ab")} << true << S("ab") << S("$cd");
        QTest::newRow("sorted, middle insert") << QStringList{S("c"), S("a"), S("b")} << true << QString() << S("abc");
        // As a signed 16-bit number 0xE000 would be negative and come before z; as an unsigned one
        // it comes after.
        QTest::newRow("sorted, unsigned compare") << QStringList{QString(QChar(0xE000)), S("z")} << true << QString()
                                                  << QString(QLatin1Char('z')) + QChar(0xE000);
        QTest::newRow("insertion") << QStringList{S("b"), S("a")} << false << QString() << S("ba");
        // The marker goes to the front even though ab arrives after abc and nothing is sorted.
        QTest::newRow("insertion, marker still first") << QStringList{S("abc"), S("ab")} << false << S("ab") << S("$c");
    }
    void childOrder()
    {
        QFETCH(QStringList, items);
        QFETCH(bool, sorted);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        ZelCompTreeNode root;
        for (const QString &item : items) {
            root.addString(item, sorted, 1);
        }
        QCOMPARE(childChars(walk(&root, path)), expected);
        QVERIFY(consistent(&root));
    }

    void weights()
    {
        ZelCompTreeNode root;
        root.addString(S("abc"), false, 1);
        root.addString(S("abc"), false, 1);
        // Adding an item again raises its weight instead of making a second entry: 1 + 1 = 2, held
        // by the end marker and by each node on the path.
        QCOMPARE(walk(&root, S("abc"))->firstChild()->weight(), 2u);
        for (const QString &p : {S("a"), S("ab"), S("abc")}) {
            QCOMPARE(walk(&root, p)->weight(), 2u);
        }
        root.addString(S("abc"), false, 5);
        QCOMPARE(walk(&root, S("abc"))->firstChild()->weight(), 7u);
        QCOMPARE(walk(&root, S("a"))->weight(), 7u);
        // abx shares the path up to ab, which now carries 7 + 1 = 8, while the new node x starts
        // at 1.
        root.addString(S("abx"), false, 1);
        QCOMPARE(walk(&root, S("ab"))->weight(), 8u);
        QCOMPARE(walk(&root, S("abx"))->weight(), 1u);
    }

    void removalLowersPathWeights_data()
    {
        QTest::addColumn<QString>("removed");
        QTest::addColumn<quint32>("a");
        QTest::addColumn<quint32>("ab");
        QTest::addColumn<quint32>("ax");
        // Stored: "ab" x3, "abc" x5, "ax" x2.
        QTest::newRow("inner item") << S("ab") << 7u << 5u << 2u;
        // Before the removal a weighs 3 + 5 + 2 = 10 and ab weighs 3 + 5 = 8. Without abc they
        // weigh 5 and 3.
        QTest::newRow("leaf below an item") << S("abc") << 5u << 3u << 2u;
        // No other item lies below ax, so its node goes too, and 0 stands for the missing node.
        QTest::newRow("sibling branch") << S("ax") << 8u << 8u << 0u;
        QTest::newRow("absent, shares the path") << S("abd") << 10u << 8u << 2u;
        QTest::newRow("absent prefix of an item") << S("a") << 10u << 8u << 2u;
    }

    void removalLowersPathWeights()
    {
        // An inner node weighs what the items below it weigh, also after a
        // removal; absent items take nothing off.
        QFETCH(QString, removed);
        ZelCompTreeNode root;
        root.addString(S("ab"), false, 3);
        root.addString(S("abc"), false, 5);
        root.addString(S("ax"), false, 2);
        // One call takes the item out with its whole weight. Removing ab, added with 3, lowers a
        // from 10 to 7.
        root.removeString(removed);
        QVERIFY(consistent(&root));
        QTEST(walk(&root, S("a"))->weight(), "a");
        QTEST(walk(&root, S("ab"))->weight(), "ab");
        const ZelCompTreeNode *ax = walk(&root, S("ax"));
        QTEST(ax ? ax->weight() : 0u, "ax");
    }

    void removalWeightWraps()
    {
        // Weights count modulo 2^32 both ways.
        ZelCompTreeNode root;
        // 0xFFFFFFFF + 3 wraps to 2. Taking 0xFFFFFFFF off again gives 3, the weight of ac, so a
        // wrapped sum comes out right after the removal.
        root.addString(S("ab"), false, 0xFFFFFFFFu);
        root.addString(S("ac"), false, 3);
        QCOMPARE(walk(&root, S("a"))->weight(), 2u);
        root.removeString(S("ab"));
        QCOMPARE(walk(&root, S("a"))->weight(), 3u);
    }

    void weightWraps()
    {
        ZelCompTreeNode root;
        // The end marker wraps by the same sum when one item is added twice.
        root.addString(S("a"), false, 0xFFFFFFFFu);
        root.addString(S("a"), false, 3);
        QCOMPARE(walk(&root, S("a"))->firstChild()->weight(), 2u);
    }

    void refusedTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("only U+0000") << QString(QChar(0));
        // U+0000 is the character of the end marker, so a text that holds one cannot be stored. It
        // is refused as a whole: not even the ab before it may reach the tree.
        QTest::newRow("U+0000 inside") << (S("ab") + QChar(0) + S("c"));
        QTest::newRow("U+0000 at end") << (S("ab") + QChar(0));
    }
    void refusedTexts()
    {
        QFETCH(QString, text);
        ZelCompTreeNode root;
        root.addString(text, false, 1);
        QCOMPARE(root.childCount(), 0);
    }

    void removeString()
    {
        ZelCompTreeNode root;
        root.addString(S("ab"), false, 1);
        root.addString(S("abc"), false, 1);
        // The node b stays because abc runs through it; only the marker goes. Removing abc
        // afterwards leaves nodes with nothing below them, which must go all the way up, so that
        // both child pointers of the root are null.
        root.removeString(S("ab"));
        QCOMPARE(childChars(walk(&root, S("ab"))), S("c"));
        QCOMPARE(childChars(walk(&root, S("abc"))), S("$"));
        QVERIFY(consistent(&root));
        root.removeString(S("abc"));
        QCOMPARE(root.childCount(), 0);
        QCOMPARE(root.firstChild(), nullptr);
        QCOMPARE(root.lastChild(), nullptr);
    }

    void removeKeepsSiblings()
    {
        ZelCompTreeNode root;
        for (const QString &s : {S("ax"), S("ay"), S("az")}) {
            root.addString(s, false, 1);
        }
        // az is the last child of a, so the pointer to the last child must move back to y. The
        // later insertion of aw goes to the end of the list and relies on that pointer being
        // right.
        root.removeString(S("az"));
        QCOMPARE(childChars(walk(&root, S("a"))), S("xy"));
        QVERIFY(consistent(&root));
        root.removeString(S("ax"));
        QCOMPARE(childChars(walk(&root, S("a"))), S("y"));
        QVERIFY(consistent(&root));
        root.addString(S("aw"), false, 1);
        QCOMPARE(childChars(walk(&root, S("a"))), S("yw"));
        QVERIFY(consistent(&root));
    }

    void removeNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("longer than stored") << S("xy");
        QTest::newRow("prefix of stored") << S("x");
        QTest::newRow("empty") << QString();
        QTest::newRow("absent") << S("q");
        // "xy" + U+0000 would reach the end marker of "xy" if U+0000 counted.
        QTest::newRow("stored item, U+0000, more") << (S("xyz") + QChar(0) + S("q"));
        QTest::newRow("stored item, U+0000") << (S("xyz") + QChar(0));
    }
    void removeNothing()
    {
        QFETCH(QString, text);
        ZelCompTreeNode root;
        root.addString(S("xyz"), false, 1);
        root.addString(S("xa"), false, 1);
        // The tree must read the same after each of these texts, also after x, which is a node on
        // the path but no item.
        root.removeString(text);
        Sink sink;
        ZelCompTree::collectSubtree(&root, QString(), sink, false);
        QCOMPARE(sink.texts(), (QStringList{S("xyz"), S("xa")}));
        QVERIFY(consistent(&root));
    }

    void childAt()
    {
        ZelCompTreeNode root;
        for (const QString &s : {S("b"), S("a"), S("c")}) {
            root.addString(s, false, 1);
        }
        QCOMPARE(root.childAt(0)->character(), QLatin1Char('b'));
        QCOMPARE(root.childAt(2)->character(), QLatin1Char('c'));
        // Positions outside 0 to 2 give null on either side.
        QCOMPARE(root.childAt(3), nullptr);
        QCOMPARE(root.childAt(-1), nullptr);
        QCOMPARE(root.findChild(QLatin1Char('d')), nullptr);
    }

    void collectSubtree_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("withWeights");
        QTest::addColumn<QStringList>("expected");
        // The marker precedes the other children of a node, hence an item comes before its
        // extensions whatever the order of insertion. b still comes last, because abc had already
        // put a first in the root.
        QTest::newRow("depth first, item before extensions")
            << QStringList{S("abc"), S("b"), S("ab"), S("abd"), S("a")} << false
            << QStringList{S("a"), S("ab"), S("abc"), S("abd"), S("b")};
        // Three insertions of ab add up to the weight 3, which follows the text after a colon.
        QTest::newRow("with weights") << QStringList{S("ab"), S("ab"), S("ab"), S("c")} << true
                                      << QStringList{S("ab:3"), S("c:1")};
        QTest::newRow("empty tree") << QStringList{} << false << QStringList{};
    }
    void collectSubtree()
    {
        QFETCH(QStringList, items);
        QFETCH(bool, withWeights);
        QFETCH(QStringList, expected);
        ZelCompTreeNode root;
        for (const QString &s : items) {
            root.addString(s, false, 1);
        }
        Sink sink;
        ZelCompTree::collectSubtree(&root, QString(), sink, withWeights);
        QCOMPARE(sink.texts(), expected);
    }

    void collectSubtreeWeightsBits()
    {
        // The sink gets the marker's weight as the same bits, signed.
        ZelCompTreeNode root;
        root.addString(S("a"), false, 0x80000001u);
        Sink sink;
        ZelCompTree::collectSubtree(&root, S("pre"), sink, true);
        QCOMPARE(sink.items.size(), 1);
        // 0x80000001 is 2147483649. As a signed int the same bits are 2147483649 - 4294967296 =
        // -2147483647, while the text shows the unsigned value. The long long constant keeps the
        // subtraction from wrapping.
        QCOMPARE(sink.items[0].first, int(0x80000001u - 0x100000000LL));
        QCOMPARE(sink.items[0].second, S("prea:2147483649"));
    }

    void searchAll_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("flag");

        const QStringList three{S("abc"), S("Abd"), S("ABe")};
        QTest::newRow("ignore case, exact first")
            << three << S("AB") << true << QStringList{S("ABe"), S("Abd"), S("abc")} << true;
        // For ab the walk takes a with b, then A with b, then A with B, since the typed case is
        // tried first at each letter.
        QTest::newRow("ignore case, lower first")
            << three << S("ab") << true << QStringList{S("abc"), S("Abd"), S("ABe")} << true;
        QTest::newRow("case-sensitive") << three << S("AB") << false << QStringList{S("ABe")} << false;
        QTest::newRow("case-sensitive, several")
            << QStringList{S("abc"), S("abd")} << S("a") << false << QStringList{S("abc"), S("abd")} << true;
        // The node for ab has two children, the marker and c, so there are two matches although
        // one is the text itself.
        QTest::newRow("case-sensitive, item and extension")
            << QStringList{S("ab"), S("abc")} << S("ab") << false << QStringList{S("ab"), S("abc")} << true;
        // The chain below ab has no branch and ends in one marker, so the flag stays false however
        // long the tail is.
        QTest::newRow("case-sensitive, unique tail")
            << QStringList{S("abcdef")} << S("ab") << false << QStringList{S("abcdef")} << false;
        QTest::newRow("ignore case, one match")
            << QStringList{S("Hello")} << S("hE") << true << QStringList{S("Hello")} << false;
        // The text 1 leads to one node. The letters below it are not compared with anything, so
        // both items match, in the order of insertion.
        QTest::newRow("non-letters exact")
            << QStringList{S("1a"), S("1A")} << S("1") << true << QStringList{S("1a"), S("1A")} << true;
        // U+01C5 is a title-case letter: its other case is its lower case
        // U+01C6 only, never its upper case U+01C4.
        QTest::newRow("ignore case, title case takes lower only")
            << QStringList{QString(QChar(0x01C4)) + S("a"), QString(QChar(0x01C6)) + S("b"),
                           QString(QChar(0x01C5)) + S("c")}
            << QString(QChar(0x01C5)) << true
            << QStringList{QString(QChar(0x01C5)) + S("c"), QString(QChar(0x01C6)) + S("b")} << true;
        // Roman numeral one (U+2160) has a lower case (U+2170) but is no letter.
        QTest::newRow("ignore case, non-letter with a case stays exact")
            << QStringList{QString(QChar(0x2170)) + S("x"), QString(QChar(0x2160)) + S("y")} << QString(QChar(0x2160))
            << true << QStringList{QString(QChar(0x2160)) + S("y")} << false;
        // An empty text finds nothing here, unlike in collectIgnoringCase(), which lists the whole
        // tree for it.
        QTest::newRow("empty text") << three << QString() << true << QStringList{} << false;
        QTest::newRow("no match") << three << S("x") << false << QStringList{} << false;
        QTest::newRow("U+0000 in text") << QStringList{S("ab")} << (S("ab") + QChar(0)) << false << QStringList{}
                                        << false;
        QTest::newRow("U+0000 in text, ignore case")
            << QStringList{S("ab")} << (S("ab") + QChar(0)) << true << QStringList{} << false;
    }
    void searchAll()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, text);
        QFETCH(bool, ignoreCase);
        QFETCH(QStringList, expected);
        QFETCH(bool, flag);
        ZelCompTreeNode root;
        for (const QString &s : items) {
            root.addString(s, false, 1);
        }
        Sink sink;
        // Starts as false because the case-sensitive search can raise the flag but does not lower
        // it.
        bool multiple = false;
        ZelCompTree::searchAll(&root, text, ignoreCase, sink, multiple);
        QCOMPARE(sink.texts(), expected);
        QCOMPARE(multiple, flag);
    }

    void searchAllFlagRules()
    {
        ZelCompTreeNode root;
        root.addString(S("abc"), false, 1);
        Sink sink;
        bool multiple = true;
        // Case-sensitive: only ever set to true.
        ZelCompTree::searchAll(&root, S("a"), false, sink, multiple);
        QVERIFY(multiple);
        ZelCompTree::searchAll(&root, S("x"), false, sink, multiple);
        QVERIFY(multiple);
        // Empty text: untouched.
        ZelCompTree::searchAll(&root, QString(), true, sink, multiple);
        QVERIFY(multiple);
        // Case-insensitive: assigned from the sink's count.
        Sink fresh;
        // The new sink matters: the first one already holds abc from the search above, so its
        // count would reach 2 and the flag would be true.
        ZelCompTree::searchAll(&root, S("A"), true, fresh, multiple);
        QVERIFY(!multiple);
    }

    void collectIgnoringCaseKeepsPrefix()
    {
        ZelCompTreeNode root;
        root.addString(S("Straße"), false, 1);
        root.addString(S("STRASSE"), false, 1);
        Sink sink;
        // The root has no child s, only S. Below it the typed t leads to Straße before T leads to
        // STRASSE. The results keep the stored spelling behind the given prefix.
        ZelCompTree::collectIgnoringCase(&root, S(">"), S("str"), sink);
        QCOMPARE(sink.texts(), (QStringList{S(">Straße"), S(">STRASSE")}));
    }

    // Insertions that reuse the path of the previous one build the same tree,
    // weights included, as plain insertions.
    void insertPathSameTree()
    {
        // The order matters, since each text meets the path left by the one before it. abc follows
        // abcde and is a prefix of it, the 300 letters make a long path, and the text with U+0000
        // is refused between two insertions of aab.
        const QStringList texts{S("abc"),
                                S("abd"),
                                S("ab"),
                                S("abd"),
                                S("b"),
                                S("abcde"),
                                S("abc"),
                                S("a"),
                                QString(300, QLatin1Char('a')),
                                S("aab"),
                                S("x") + QChar(0) + S("y"),
                                S("aab")};
        for (bool sorted : {false, true}) {
            ZelCompTreeNode plain;
            ZelCompTreeNode fast;
            ZelCompTreePath path;
            // Each text gets a different increment, so weight added along a wrong path changes
            // some sum. abc, for instance, is added with 1 and 7 and must end at 8.
            quint32 increment = 1;
            for (const QString &t : texts) {
                plain.addString(t, sorted, increment);
                fast.addString(t, sorted, increment, &path);
                ++increment;
            }
            Sink a;
            Sink b;
            ZelCompTree::collectSubtree(&plain, QString(), a, true);
            ZelCompTree::collectSubtree(&fast, QString(), b, true);
            QCOMPARE(b.texts(), a.texts());
            for (const QString &p : {S("a"), S("ab"), S("abc"), S("b")}) {
                QCOMPARE(walk(&fast, p)->weight(), walk(&plain, p)->weight());
            }
            QVERIFY(consistent(&fast));
        }
    }

    void wideNodesKeepListOrder_data()
    {
        // The first column is the share of insertions that ask for the sorted place, the second
        // the range from which the first character of a text is drawn.
        QTest::addColumn<int>("sortedPercent");
        QTest::addColumn<int>("alphabet");
        QTest::newRow("insertion, 3000 characters") << 0 << 3000;
        QTest::newRow("sorted, 3000 characters") << 100 << 3000;
        QTest::newRow("mixed, 3000 characters") << 50 << 3000;
        QTest::newRow("sorted, 40 characters") << 100 << 40;
        QTest::newRow("mixed, 40 characters") << 50 << 40;
    }

    void wideNodesKeepListOrder()
    {
        // Nodes with many children look them up through an index; the lists
        // must still be exactly those of the plain linear rules, through
        // insertions in either order and removals. The model keeps each
        // node's children as a string of characters in list order.
        QFETCH(int, sortedPercent);
        QFETCH(int, alphabet);
        QRandomGenerator rng(14);
        // Maps each path to the characters of the children there, with U+0000 for the end marker.
        // With ab stored, the empty key holds a, the key a holds b, and the key ab holds U+0000.
        QHash<QString, QString> model;
        auto randomChar = [&]() {
            // CJK, Latin and the high end of the code unit range.
            const int k = int(rng.bounded(alphabet));
            // For example, 7 gives U+FFFE, 5 gives U+4E05 and 8 gives U+0049. None of the three
            // branches reaches U+0000, which addString() would refuse.
            if (k % 7 == 0) {
                return QChar(char16_t(0xFFFF - k / 7));
            }
            return QChar(char16_t(k % 2 ? 0x4E00 + k : 0x41 + k % 60));
        };
        auto randomText = [&]() {
            QString t;
            const int length = 1 + int(rng.bounded(3));
            for (int i = 0; i < length; ++i) {
                // Only the first character comes from the large alphabet, so the root grows wide
                // while the nodes below it have at most four children.
                t.append(i == 0 ? randomChar() : QChar(char16_t(0x61 + rng.bounded(3))));
            }
            return t;
        };
        auto modelAdd = [&](const QString &t, bool sorted) {
            // Runs one step past the last character, where U+0000 stands for the end marker below
            // the full text.
            for (qsizetype i = 0; i <= t.size(); ++i) {
                const QString parent = t.left(i);
                QString &children = model[parent];
                const QChar c = i < t.size() ? t.at(i) : QChar(0);
                if (children.contains(c)) {
                    continue;
                }
                if (c.unicode() == 0) {
                    children.prepend(c);
                } else if (sorted) {
                    // Looks for the first child that is not smaller, without assuming a sorted
                    // list. After mixed insertions the children may read ca, and a sorted b then
                    // goes in front of c.
                    qsizetype at = 0;
                    while (at < children.size() && children.at(at).unicode() < c.unicode()) {
                        ++at;
                    }
                    children.insert(at, c);
                } else {
                    children.append(c);
                }
            }
        };
        auto modelRemove = [&](const QString &t) {
            // Without an end marker the text is no item, even if longer texts run through its
            // node, so nothing changes.
            if (!model.value(t).contains(QChar(0))) {
                return;
            }
            QString removed = t + QChar(0);
            // Goes from the end marker towards the root and deletes each node left without
            // children, stopping at the first one that still has some.
            for (qsizetype i = t.size(); i >= 0; --i) {
                const QString node = removed.left(i + 1);
                if (!model.value(node).isEmpty()) {
                    break;
                }
                model.remove(node);
                model[removed.left(i)].remove(removed.at(i));
            }
        };
        QStringList stored;
        ZelCompTreeNode root;
        for (int step = 0; step < 20000; ++step) {
            if (!stored.isEmpty() && rng.bounded(4) == 0) {
                const QString t = stored.takeAt(rng.bounded(int(stored.size())));
                root.removeString(t);
                modelRemove(t);
                // The list may hold a text several times, as repeated insertions only add weight.
                // One removal takes the item away altogether, so the other copies must leave the
                // list too.
                stored.removeAll(t);
            } else {
                const QString t = randomText();
                // bounded(100) gives 0 to 99, so 0 percent never asks for the sorted place and 100
                // percent asks for it each time.
                const bool sorted = int(rng.bounded(100)) < sortedPercent;
                root.addString(t, sorted, 1);
                modelAdd(t, sorted);
                stored.append(t);
            }
        }
        // Without this check the test could pass while the root stays too small to use the index.
        QVERIFY(root.childCount() > ZelCompTreeNode::wideChildCount);
        for (auto it = model.cbegin(); it != model.cend(); ++it) {
            if (it.key().contains(QChar(0))) {
                continue;
            }
            const ZelCompTreeNode *node = walk(&root, it.key());
            QVERIFY2(node, qPrintable(it.key()));
            QString expected = it.value();
            expected.replace(QChar(0), QLatin1Char('$'));
            QCOMPARE(childChars(node), expected);
        }
        QVERIFY(consistent(&root));
        // Characters that are not there are not found.
        for (int i = 0; i < 2000; ++i) {
            const QChar c = randomChar();
            QCOMPARE(root.findChild(c) != nullptr, model.value(QString()).contains(c));
        }
        // Removing everything leaves an empty root.
        for (const QString &t : std::as_const(stored)) {
            root.removeString(t);
        }
        QCOMPARE(root.childCount(), 0);
        QCOMPARE(root.firstChild(), nullptr);
        QCOMPARE(root.lastChild(), nullptr);
    }

    void walksMatchReference()
    {
        const char alphabet[] = "aAbB1";
        QRandomGenerator rng(11);
        auto randomText = [&](int maxLength) {
            QString t;
            // Lengths run from 0 to maxLength. addString() refuses an empty text, while
            // collectIgnoringCase() answers it with the whole tree.
            const int n = int(rng.bounded(maxLength + 1));
            for (int i = 0; i < n; ++i) {
                // Two letters in both cases and a digit make branches and case variants frequent.
                // bounded(5) leaves out the terminating null of the array.
                t.append(QLatin1Char(alphabet[rng.bounded(5)]));
            }
            return t;
        };
        for (int round = 0; round < 200; ++round) {
            ZelCompTreeNode root;
            const bool sorted = rng.bounded(2);
            const int count = int(rng.bounded(40));
            for (int i = 0; i < count; ++i) {
                root.addString(randomText(7), sorted, 1 + rng.bounded(3));
            }
            for (int i = 0; i < 5; ++i) {
                // A random text may be stored or not; either way the walks must agree on what
                // remains.
                root.removeString(randomText(7));
            }
            Sink expected;
            Sink actual;
            referenceSubtree(&root, S("p"), expected, true);
            ZelCompTree::collectSubtree(&root, S("p"), actual, true);
            // Compares weights and texts in order, so the right matches in a wrong order fail as
            // well.
            QCOMPARE(actual.items, expected.items);
            for (int i = 0; i < 10; ++i) {
                const QString text = randomText(4);
                Sink e;
                Sink a;
                referenceIgnoringCase(&root, QString(), text, e);
                ZelCompTree::collectIgnoringCase(&root, QString(), text, a);
                QCOMPARE(a.items, e.items);
            }
        }
    }

    // Leaves of a tree in a zone share their end markers; the tree must
    // read the same as one without, through every change of an item.
    void zoneTreeSameAsPlain()
    {
        const char alphabet[] = "abc";
        QRandomGenerator rng(5);
        auto randomText = [&](int maxLength) {
            QString t;
            const int n = 1 + int(rng.bounded(maxLength));
            for (int i = 0; i < n; ++i) {
                t.append(QLatin1Char(alphabet[rng.bounded(3)]));
            }
            return t;
        };
        // 0 leaves an existing weight as it is, and 0xffffffff lowers it by one, modulo 2^32.
        const quint32 increments[] = {1, 1, 1, 2, 0, 63, 64, 65, 1000, 0xffffffffu};
        for (int round = 0; round < 300; ++round) {
            const bool sorted = rng.bounded(2);
            const bool release = rng.bounded(2);
            // Declared before the tree, so the zone is destroyed after it even when a failed check
            // returns early.
            ZelCompTreeZone zone;
            auto zoned = std::make_unique<ZelCompTreeNode>();
            ZelCompTreeNode plain;
            ZelCompTreePath path;
            const int steps = 1 + int(rng.bounded(60));
            for (int i = 0; i < steps; ++i) {
                const QString text = randomText(5);
                if (rng.bounded(4) == 0) {
                    plain.removeString(text);
                    zoned->removeString(text);
                    // A removal may delete nodes that the path of the last insertion runs through,
                    // so the path is cleared before its next use.
                    path.clear();
                } else {
                    const quint32 increment = increments[rng.bounded(10)];
                    plain.addString(text, sorted, increment);
                    zoned->addString(text, sorted, increment, &path, &zone);
                }
                // Compared after each step, so a change that reaches a second leaf through a
                // shared marker shows at once.
                QCOMPARE(dump(zoned.get()), dump(&plain));
                QVERIFY(consistent(zoned.get()));
            }
            if (release) {
                // Releasing empties the tree but leaves the root and the zone usable. The next
                // insertion gets no path, since the nodes the old one ran through are gone.
                zone.releaseTree(zoned.get());
                QCOMPARE(zoned->childCount(), 0);
                zoned->addString(S("abc"), sorted, 1, nullptr, &zone);
                QCOMPARE(dump(zoned.get()), S("[a1[b1[c1[$1]]]]"));
            }
            // Here the tree goes before its zone, whether or not it was released.
            zoned.reset();
        }
    }

    void nodesComeFromSharedAllocator()
    {
        ZelZoneAllocator *alloc = ZelCompTreeNode::m_alloc.data();
        QVERIFY(alloc);
        QCOMPARE(alloc->blockSize(), size_t(8192));
        // The allocator is shared by the nodes of all trees, so the test compares with the number
        // of blocks at this point and not with a fixed number.
        const unsigned int before = alloc->blockCount();
        auto root = std::make_unique<ZelCompTreeNode>();
        for (int i = 0; i < 20000; ++i) {
            // Each i gives a different number, so 20000 items are stored. The largest product,
            // 158372081, fits an int.
            root->addString(QString::number(i * 7919), false, 1);
        }
        QVERIFY(alloc->blockCount() > before + 10);
        root.reset();
        // Deleting the tree must give its blocks back; one more than before may remain.
        QVERIFY(alloc->blockCount() <= before + 1);
    }
};

QTEST_GUILESS_MAIN(TestZelCompTree)
#include "tst_zelcomptree.moc"
