/*
 * Runs a data-driven Qt test on the order in which ZelCompletion returns two matching items. The
 * data function fills a table with match kinds, order mode, typed text and the two items, winner
 * first. The test function then runs once per row, building a new completer for each insertion
 * order and comparing the full ranked list.
 */
#include <zelcompletion.h>
#include <zelmatch.h>

#include <QTest>

Q_DECLARE_METATYPE(ZelCompletion::MatchKinds)
Q_DECLARE_METATYPE(ZelCompletion::CompOrder)

// Which of two items ranks first, and why: one row per signal.
class TestZelRankingSignals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The column names must equal the QFETCH names in firstOfTwo(), and their order must equal the
    // streaming order in the row lambda.
    void firstOfTwo_data()
    {
        QTest::addColumn<ZelCompletion::MatchKinds>("kinds");
        QTest::addColumn<ZelCompletion::CompOrder>("order");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("first"); // "item" or "item:weight"
        QTest::addColumn<QString>("second");

        // With Fuzzy alone, a pair is told apart by fit and not by the kind of match.
        const ZelCompletion::MatchKinds fuzzy = ZelCompletion::Fuzzy;
        const ZelCompletion::MatchKinds all = ZelCompletion::AllMatchKinds;
        const ZelCompletion::MatchKinds allTypo = ZelCompletion::AllMatchKinds | ZelCompletion::Typo;
        const auto ins = ZelCompletion::Insertion;
        const auto wei = ZelCompletion::Weighted;
        auto row = [](const char *name, ZelCompletion::MatchKinds k, ZelCompletion::CompOrder o, const char *text,
                      const char *first, const char *second) {
            QTest::newRow(name) << k << o << QString::fromUtf8(text) << QString::fromUtf8(first)
                                << QString::fromUtf8(second);
        };
        // Each pair has the same length unless length is the signal.
        row("word starts", fuzzy, ins, "fb", "foo bar", "fooxbar");
        // Both items hold a capital F and B, so typed case cannot decide; only in FooBar does the
        // B follow a small letter.
        row("camelCase hump", fuzzy, ins, "FB", "FooBar", "FOOBAR");
        row("consecutive run", fuzzy, ins, "abc", "abcxx", "axbxc");
        row("short gap before long gap", fuzzy, ins, "ab", "axbxxx", "axxxxb");
        row("shorter item", fuzzy, ins, "ac", "abc", "abcd");
        row("shorter item, weighted and equal weights", fuzzy, wei, "ac", "abcd:2", "abcde:2");
        // The winner is longer and leaves out four letters (a, n, a, e) against three (t, x, z),
        // so vowels must be cheap enough to outweigh both the unbroken run and the length.
        row("left-out vowels cost less than other letters", fuzzy, ins, "mgr", "manager", "mgrtxz");
        row("left-out vowels, not the case of the item", fuzzy, ins, "MGR", "MANAGER", "MGRTXZ");
        // The t is the third letter in both, but it opens a syllable in ba-tok and closes one in
        // bat-ko.
        row("typed letters at syllable starts", fuzzy, ins, "bt", "batok", "batko");
        row("two consonants that start a syllable together", fuzzy, ins, "bp", "bapro", "bapto");
        row("a y that sounds as a vowel costs as one when left out", fuzzy, ins, "gm", "gmy", "gmx");
        row("a y before a vowel costs as a consonant", fuzzy, ins, "gl", "glou", "glyo");
        row("weight before fit", fuzzy, wei, "ab", "axxxxb:5", "axb:1");
        row("fit in Insertion order, weight aside", fuzzy, ins, "ab", "axb:1", "axxxxb:5");
        row("prefix above a better fitting fuzzy match", all, ins, "ab", "abzzzzzzzzzzzzzzzzzzzzzzzzzz", "a b");
        row("prefix above a heavier fuzzy match", all, wei, "ab", "abzzzzzzzzzzzzzzzzzzzzzzzzzz:1", "a b:9");
        row("exact above prefix", all, wei, "ab", "ab:1", "abc:9");
        // Here "rem" can take remit and "re" reason; raeson does not start with "re", leaving
        // remit for both typed words.
        row("word starts: each typed word on a word of its own", all, wei, "re rem", "remit reason", "remit raeson");
        row("word starts: a typed word that is a whole word, over a shorter gap", all, wei, "ab cd", "cdxx ab",
            "abx cdx");
        row("word starts: a whole word before a hyphen", all, wei, "ab cd", "cdxx ab-x", "abx cdx-x");
        // Before unmatched vowels cost less here too, which put the item with
        // a word more first.
        row("word starts: an item word not typed, letters alike", all, wei, "yo new", "new yorkbcdfg", "new york aeio");
        row("substring above a shorter fuzzy match", all, wei, "bcd", "xxxxxxxxbcdxxxxxxxx", "bxcd");
        // The first item contains "xlyo" as it stands, while xylo needs two letters swapped, so
        // weight 9 loses to 1.
        row("other kinds above a heavier typo match", allTypo, wei, "xlyo", "xaxlyo:1", "xylo:9");
        row("typo: more typed characters in place", allTypo, ins, "vscou", "viscous", "scout");
        row("typo: shorter item", allTypo, ins, "xlye", "xylem", "xylems");
        // Of two typo matches of one length, the likelier slip first.
        const ZelCompletion::MatchKinds prefixTypo = ZelCompletion::Prefix | ZelCompletion::Typo;
        row("typo: neighbours swapped before a wrong letter", prefixTypo, ins, "fomr", "former", "fomate");
        row("typo: a letter left out before a wrong letter", prefixTypo, ins, "abde", "abcdex", "abqeyy");
        row("typo: neighbours swapped before a letter left out", prefixTypo, ins, "acbd", "abcdxy", "acxbdy");
        row("typo: one of a doubled letter left out before another", prefixTypo, ins, "bok", "bookxy", "bolkxy");
        row("typo: a letter typed twice before another extra letter", prefixTypo, ins, "aabcd", "abcdxy", "aacdxy");
        // On a QWERTY keyboard x lies beside c, but b does not lie beside p.
        row("typo: a key next to the right one before another wrong letter", prefixTypo, ins, "abxd", "abcdxy",
            "apxdxy");
        row("typo: an extra key next to its neighbour before another extra letter", prefixTypo, ins, "apvcd", "apcdxy",
            "avcdxy");
        row("typo: a later letter wrong before the first letter wrong", prefixTypo, ins, "xbcd", "xbqdxy", "abcdxy");
        row("typo: case aside for neighbouring keys", prefixTypo, ins, "ABXD", "ABCDXY", "APXDXY");
        // Same pair as the first swap row with the result reversed: weight 5 beats the likelier
        // slip.
        row("typo: weight before the slip", prefixTypo, wei, "fomr", "fomate:5", "former:1");
    }

    void firstOfTwo()
    {
        QFETCH(ZelCompletion::MatchKinds, kinds);
        QFETCH(ZelCompletion::CompOrder, order);
        QFETCH(QString, text);
        QFETCH(QString, first);
        QFETCH(QString, second);

        // Splits at the last colon, so "abcd:2" adds abcd with weight 2; without a colon the
        // weight is 1. Returns the bare text, which is what the matches are compared with.
        auto add = [](ZelCompletion &c, const QString &entry) {
            const qsizetype colon = entry.lastIndexOf(QLatin1Char(':'));
            const QString item = colon < 0 ? entry : entry.left(colon);
            c.addItem(item, colon < 0 ? 1u : entry.mid(colon + 1).toUInt());
            return item;
        };
        // Both ways round, so that the items' order is not what decides.
        for (int turn = 0; turn < 2; ++turn) {
            // A new completer per turn keeps the first turn's items out of the second.
            ZelCompletion c;
            c.setOrder(order);
            c.setMatchKinds(kinds);
            // Turn 0 adds the expected loser first, turn 1 the expected winner. A ranking that
            // merely kept insertion order would fail on turn 0.
            const QString a = add(c, turn == 0 ? second : first);
            const QString b = add(c, turn == 0 ? first : second);
            const QString expectedFirst = turn == 0 ? b : a;
            const QString expectedSecond = turn == 0 ? a : b;
            QStringList texts;
            for (const ZelMatch &m : c.rankedMatches(text)) {
                texts.append(m.text());
            }
            // Comparing whole lists also fails when an item is not matched at all. The parentheses
            // keep the macro from splitting the braced list at its comma.
            QCOMPARE(texts, (QStringList{expectedFirst, expectedSecond}));
        }
    }
};

QTEST_GUILESS_MAIN(TestZelRankingSignals)
#include "tst_zelrankingsignals.moc"
