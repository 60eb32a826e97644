/*
 * Checks matching of typed texts that hold one slip: which items are found, which of their
 * characters count as matched, and in what order they are listed. Each test fills its own
 * ZelCompletion, chooses kinds, folding or order, and compares either rankedMatches(), made
 * readable by described(), or the bare texts of allMatches(). Functions ending in _data supply
 * rows to the slot named like them. followsItems() and growingText() query one object again and
 * again, so each of their steps builds on what the earlier ones left in it.
 */
#include <zelcompletion.h>
#include <zelmatch.h>

#include <QTest>

#include "matchtext.h"

namespace
{
// Kind, then the item with its matched parts in brackets: "T:[xy]l[op]hone".
QStringList described(const QList<ZelMatch> &matches)
{
    QStringList l;
    for (const ZelMatch &m : matches) {
        const QString tag = kindTag(m);
        QString s = m.text();
        const QList<ZelMatch::Range> ranges = m.ranges();
        // Goes from the last range to the first, so that inserted brackets don't shift offsets
        // still to be used. With ranges 0+2 and 3+2, "xylophone" becomes "xyl[op]hone", then
        // "[xy]l[op]hone". This needs ranges in ascending order without overlap.
        for (auto it = ranges.crbegin(); it != ranges.crend(); ++it) {
            // The closing bracket goes in first; an opening one put before it would move the end
            // along by one.
            s.insert(it->start + it->length, QLatin1Char(']'));
            s.insert(it->start, QLatin1Char('['));
        }
        l.append(tag + QLatin1Char(':') + s);
    }
    return l;
}

// Typo has to be asked for by name, as AllMatchKinds leaves it out; belowOtherKinds() checks that.
const ZelCompletion::MatchKinds PrefixTypo = ZelCompletion::Prefix | ZelCompletion::Typo;
} // namespace

// QTest keeps column values by metatype, which these declarations provide.
Q_DECLARE_METATYPE(ZelCompletion::MatchKinds)
Q_DECLARE_METATYPE(ZelCompletion::MatchFolding)
Q_DECLARE_METATYPE(ZelCompletion::CompOrder)

class TestZelTypoMatching : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cases_data()
    {
        QTest::addColumn<ZelCompletion::MatchFolding>("folding");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");

        const ZelCompletion::MatchFolding none = ZelCompletion::NoFolding;
        const ZelCompletion::MatchFolding both = ZelCompletion::FoldCase | ZelCompletion::FoldDiacritics;
        const QStringList xy = L({"xylophone", "yellow"});
        // The y and l are swapped, yet all four letters were typed, so one unbroken range is
        // marked.
        QTest::newRow("neighbours swapped") << none << xy << S("xlyo") << L({"T:[xylo]phone"});
        // The y that was left out stays outside the brackets and splits the match into two ranges.
        QTest::newRow("character missing") << none << xy << S("xlop") << L({"T:[x]y[lop]hone"});
        QTest::newRow("extra character") << none << xy << S("xyylo") << L({"T:[xylo]phone"});
        QTest::newRow("wrong character") << none << xy << S("xykop") << L({"T:[xy]l[op]hone"});
        QTest::newRow("first character wrong") << none << xy << S("zylo") << L({"T:x[ylo]phone"});
        // Only "xy" is right, so both items starting with it match, the shorter first although it
        // was given second. "xenon" shares just the x and would need a second correction.
        QTest::newRow("last character wrong: every item with the rest")
            << none << L({"xylophone", "xylem", "xenon"}) << S("xyk") << L({"T:[xy]lem", "T:[xy]lophone"});
        QTest::newRow("extra character after the whole item")
            << none << L({"xylem"}) << S("xylemz") << L({"T:[xylem]"});
        // One swap turns "xlyp" into "xylp", which still lacks the o.
        QTest::newRow("two mistakes") << none << xy << S("xlyp") << QStringList();
        // Three characters are enough for a typo match, as "xyk" above shows; two are not.
        QTest::newRow("two characters: no typos") << none << xy << S("xl") << QStringList();
        QTest::newRow("a plain prefix is a prefix match") << none << xy << S("xylo") << L({"P:[xylo]phone"});

        // A character outside the basic plane is one character, not two.
        const QStringList pair = L({"a\U0001F600bcd"});
        // Both pairs begin with the same UTF-16 unit and differ in the second. Comparing unit by
        // unit would mark half a character; here the whole pair must stay outside the brackets.
        QTest::newRow("pair replaced by another pair")
            << none << pair << S("a\U0001F601bc") << L({"T:[a]\U0001F600[bc]d"});
        QTest::newRow("pair replaced by one unit") << none << pair << S("axbc") << L({"T:[a]\U0001F600[bc]d"});
        QTest::newRow("pair missing") << none << pair << S("abcd") << L({"T:[a]\U0001F600[bcd]"});
        QTest::newRow("pair typed twice") << none << pair << S("a\U0001F600\U0001F600bc") << L({"T:[a\U0001F600bc]d"});
        QTest::newRow("pair swapped with its neighbour")
            << none << pair << S("ab\U0001F600c") << L({"T:[a\U0001F600bc]d"});

        // Folding gives "krakwo" and "krakow", which leaves one swap to forgive.
        QTest::newRow("folded case and diacritics") << both << L({"Kraków"}) << S("KRAKWO") << L({"T:[Kraków]"});
        // The item folds to "strasse", so "strase" lacks one s. The sharp s is still marked whole,
        // since half of it can't be bracketed.
        QTest::newRow("sharp s folds to two letters") << both << L({"Straße"}) << S("strase") << L({"T:[Straße]"});
        QTest::newRow("no folding") << none << L({"Kraków"}) << S("KRAKWO") << QStringList();
        QTest::newRow("no folding, same case") << none << L({"Kraków"}) << S("Krkó") << L({"T:[Kr]a[kó]w"});
    }

    void cases()
    {
        QFETCH(ZelCompletion::MatchFolding, folding);
        QFETCH(QStringList, items);
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);

        ZelCompletion comp;
        comp.setItems(items);
        comp.setMatchKinds(PrefixTypo);
        comp.setMatchFolding(folding);
        QCOMPARE(described(comp.rankedMatches(typed)), expected);
        // The plain texts come from the same expectation: mid(2) drops the "T:" tag and the
        // brackets are removed, so "T:[xy]l[op]hone" gives "xylophone". This works as long as no
        // item contains brackets itself.
        QStringList texts;
        for (const QString &d : std::as_const(expected)) {
            texts.append(d.mid(2).remove(QLatin1Char('[')).remove(QLatin1Char(']')));
        }
        QCOMPARE(comp.allMatches(typed), texts);
    }

    // Typo matches rank below every other kind, in every order, even when
    // they weigh the most.
    void belowOtherKinds_data()
    {
        QTest::addColumn<ZelCompletion::CompOrder>("order");
        QTest::newRow("insertion") << ZelCompletion::Insertion;
        QTest::newRow("sorted") << ZelCompletion::Sorted;
        QTest::newRow("weighted") << ZelCompletion::Weighted;
    }

    void belowOtherKinds()
    {
        QFETCH(ZelCompletion::CompOrder, order);
        ZelCompletion comp;
        comp.setOrder(order);
        // At weight 100 against 1, this item would lead in Weighted order if weight were compared
        // before the kind of match.
        comp.addItem(S("tower"), 100);
        // Added in an order unlike the expected one, so insertion order alone can't produce the
        // result. "wtoer" is more than one slip away and must not appear at all.
        for (const char *item : {"xotwey", "bottle wear", "otwer", "otwe", "a otwe", "wtoer"}) {
            comp.addItem(S(item), 1);
        }
        comp.setMatchKinds(ZelCompletion::AllMatchKinds | ZelCompletion::Typo);
        QCOMPARE(described(comp.rankedMatches(S("otwe"))),
                 L({"E:[otwe]", "P:[otwe]r", "W:a [otwe]", "S:x[otwe]y", "F:b[ot]tle [we]ar", "T:[towe]r"}));

        // Not one of all the other kinds.
        comp.setMatchKinds(ZelCompletion::AllMatchKinds);
        QVERIFY(!comp.allMatches(S("otwe")).contains(S("tower")));
    }

    // Within the tier: the likelier slip (a letter left out, rather than one
    // typed before the first), then the shorter item; in Weighted order the
    // weight first.
    void withinTier_data()
    {
        QTest::addColumn<ZelCompletion::CompOrder>("order");
        QTest::addColumn<QStringList>("expected");
        // "vscou" lacks the i of "viscous" and "viscousness", while for "scout" and "scours" the v
        // is one letter too many. Within each pair the shorter item leads.
        QTest::newRow("insertion: fit, then length")
            << ZelCompletion::Insertion << L({"viscous", "viscousness", "scout", "scours"});
        // Weights 9, 5, 5 and 1 decide; the tie at 5 falls to the shorter "viscous".
        QTest::newRow("weighted: weight first")
            << ZelCompletion::Weighted << L({"scours", "viscous", "viscousness", "scout"});
    }

    void withinTier()
    {
        QFETCH(ZelCompletion::CompOrder, order);
        QFETCH(QStringList, expected);
        ZelCompletion comp;
        comp.setOrder(order);
        comp.addItem(S("scours"), 9);
        comp.addItem(S("viscousness"), 5);
        comp.addItem(S("scout"), 1);
        comp.addItem(S("viscous"), 5);
        comp.setMatchKinds(PrefixTypo);
        QCOMPARE(comp.allMatches(S("vscou")), expected);
    }

    // The index follows the items: added after it was made (checked one by
    // one, then indexed anew once there are many), removed, cleared.
    void followsItems()
    {
        ZelCompletion comp;
        comp.setMatchKinds(PrefixTypo);
        comp.setItems(L({"xylophone"}));
        QCOMPARE(comp.allMatches(S("xlyo")), L({"xylophone"}));
        comp.addItem(S("xylograph"));
        // Both items have nine letters and the same slip, so the one added first stays first.
        QCOMPARE(comp.allMatches(S("xlyo")), L({"xylophone", "xylograph"}));
        for (int i = 0; i < 3000; ++i) {
            comp.addItem(QStringLiteral("item%1").arg(i));
        }
        comp.addItem(S("xylotomy"));
        // The newest item leads because it has eight letters against nine.
        QCOMPARE(comp.allMatches(S("xlyo")), L({"xylotomy", "xylophone", "xylograph"}));
        QCOMPARE(comp.allMatches(S("itme2999")), L({"item2999"}));
        comp.removeItem(S("xylograph"));
        QCOMPARE(comp.allMatches(S("xlyo")), L({"xylotomy", "xylophone"}));
        // Changed folding has to reach items already indexed: "XLYO" can match them only once case
        // is folded.
        comp.setMatchFolding(ZelCompletion::FoldCase);
        QCOMPARE(comp.allMatches(S("XLYO")), L({"xylotomy", "xylophone"}));
        comp.clear();
        QCOMPARE(comp.allMatches(S("xlyo")), QStringList());
        comp.addItem(S("xylophone"));
        QCOMPARE(comp.allMatches(S("xlyo")), L({"xylophone"}));
    }

    // Half of a pair alone sorts among the items with the whole pair; it
    // must not hide them from a wrong first character.
    void halfPairBesidePairs()
    {
        ZelCompletion comp;
        comp.setMatchKinds(PrefixTypo);
        // The lone unit 0xD835 is also the first unit of the pair in the second item. In the two
        // expected matches, "q" stands in for one whole character, be it one unit or two.
        comp.setItems({QString(QChar(0xD835)) + S("xyz"), S("\U0001D49Css"), QString(QChar(0xD835)) + S("ss")});
        QCOMPARE(described(comp.rankedMatches(S("qss"))),
                 (QStringList{S("T:") + QChar(0xD835) + S("[ss]"), S("T:\U0001D49C[ss]")}));
    }

    // Typing on: each key's typo matches are those of the whole text, not
    // only of what the shorter text matched.
    void growingText()
    {
        ZelCompletion comp;
        comp.setMatchKinds(ZelCompletion::AllMatchKinds | ZelCompletion::Typo);
        comp.setItems(L({"xylophone", "xlyx"}));
        QCOMPARE(comp.allMatches(S("xly")), L({"xlyx", "xylophone"}));
        // One more key turns the ranking round: "xylophone" still needs one swap, while "xlyx" has
        // dropped from a plain prefix match to one with a wrong last character.
        QCOMPARE(comp.allMatches(S("xlyo")), L({"xylophone", "xlyx"}));
        QCOMPARE(comp.allMatches(S("xlyop")), L({"xylophone"}));
    }
};

QTEST_GUILESS_MAIN(TestZelTypoMatching)
#include "tst_zeltypomatching.moc"
