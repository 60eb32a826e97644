/*
 * Checks how ZelCompletion finds, ranks and marks its matches, against literal lists or against a
 * second completion object set up another way. Many tests are data driven: a _data slot fills a
 * table, and Qt Test runs the slot of the same name once per row. The ranked matches are turned
 * into plain strings that show either the tier or the matched ranges, so one list comparison
 * covers content and order together. Tests build their own completion objects and so do not depend
 * on one another; typedSequences() also changes two static thresholds of ZelMatcher and puts them
 * back at its end.
 */
#include <zelcompletion.h>
#include <zelmatch.h>

#include "zelmatcher_p.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include "matchtext.h"

namespace
{
// "E:" exact, "P:" prefix, "W:" word start, "S:" substring, "F:" fuzzy.
QStringList describe(const QList<ZelMatch> &matches)
{
    // The order of the matches is kept, so comparing the list checks the ranking as well. The tag
    // is one character and the colon another, which is why tests that need the bare text cut it
    // off with mid(2).
    QStringList l;
    for (const ZelMatch &m : matches) {
        l.append(kindTag(m) + QLatin1Char(':') + m.text());
    }
    return l;
}

// The matched parts of a match, each in brackets: "xy[lophon]e".
QString marked(const ZelMatch &m)
{
    QString s = m.text();
    // Kept in a local so that both iterators of the loop come from the same list.
    const QList<ZelMatch::Range> ranges = m.ranges();
    // Runs from the last range to the first, because an inserted bracket shifts everything behind
    // it. Going forward, the offsets of the later ranges would no longer fit the string. This
    // relies on ranges that ascend and do not overlap.
    for (auto it = ranges.crbegin(); it != ranges.crend(); ++it) {
        // The closing bracket goes in first, since the opening one would move the end by one. For
        // "xylophone" with start 2 and length 6, "]" goes in at 8 and then "[" at 2, giving
        // "xy[lophon]e".
        s.insert(it->start + it->length, QLatin1Char(']'));
        s.insert(it->start, QLatin1Char('['));
    }
    return s;
}

QStringList markedAll(const QList<ZelMatch> &matches)
{
    // Shows positions but not tiers, so a wrong tier is noticed here only if it changes the order
    // or the ranges.
    QStringList l;
    for (const ZelMatch &m : matches) {
        l.append(marked(m));
    }
    return l;
}
}

// addColumn() and QFETCH pass values through Qt's meta type system, so the types used as columns
// are declared to it. MatchKinds is also read back from a property in defaults().
Q_DECLARE_METATYPE(ZelCompletion::MatchKinds)
Q_DECLARE_METATYPE(ZelCompletion::MatchFolding)
Q_DECLARE_METATYPE(ZelCompletion::CompOrder)

class TestZelMatching : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once, before the first test. With a fixed default locale, whatever reads
    // it, such as a collation, gives the same order on every machine.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void defaults()
    {
        ZelCompletion c;
        QCOMPARE(c.matchKinds(), ZelCompletion::MatchKinds(ZelCompletion::Prefix));
        QCOMPARE(c.matchFolding(), ZelCompletion::MatchFolding(ZelCompletion::NoFolding));
        // Reads the value through the meta object too, so the property and the getter have to
        // agree.
        QCOMPARE(c.property("matchKinds").value<ZelCompletion::MatchKinds>(),
                 ZelCompletion::MatchKinds(ZelCompletion::Prefix));
        // An empty set of kinds does not take effect: matchKinds() still reports Prefix, so there
        // is a kind to search with.
        c.setMatchKinds(ZelCompletion::MatchKinds());
        QCOMPARE(c.matchKinds(), ZelCompletion::MatchKinds(ZelCompletion::Prefix));
    }

    // Each kind on its own and together: which items match, in which tier
    // and order.
    void kinds_data()
    {
        // The values streamed into newRow() must follow the order of these columns and have
        // exactly their types. That is why a single kind is wrapped in MatchKinds(...) in the rows
        // below.
        QTest::addColumn<ZelCompletion::MatchKinds>("kinds");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");

        // The order of the cities matters: items of the same tier are expected in the order in
        // which they stand here.
        const QStringList cities = L({"New York City", "Newark", "York", "Yorkshire", "Old New York", "Brooklyn"});
        const ZelCompletion::MatchKinds all = ZelCompletion::AllMatchKinds;

        // Prefix looks at the start of the whole item, so "Old New York" is left out although one
        // of its words is "New".
        QTest::newRow("prefix only") << ZelCompletion::MatchKinds(ZelCompletion::Prefix) << cities << S("New")
                                     << L({"P:New York City", "P:Newark"});
        // Both typed words must begin some word of the item, in whichever order. "Newark" has a
        // word for "new" but none for "york", and "York" has none for "new".
        QTest::newRow("word start, words in any order") << ZelCompletion::MatchKinds(ZelCompletion::WordStart) << cities
                                                        << S("york new") << L({"W:New York City", "W:Old New York"});
        // An item equal to the text is tagged exact and comes first even when Prefix is off.
        // "Yorkshire" starts with the text, but without the Prefix kind it counts as a word start
        // and keeps its place among the others.
        QTest::newRow("word start, one word")
            << ZelCompletion::MatchKinds(ZelCompletion::WordStart) << cities << S("york")
            << L({"E:York", "W:New York City", "W:Yorkshire", "W:Old New York"});
        QTest::newRow("word start, leading space")
            << ZelCompletion::MatchKinds(ZelCompletion::WordStart) << cities << S(" city") << L({"W:New York City"});
        // A capital after a small letter starts a word, as does a letter after an underscore.
        // "foobar" has no such border, and the capital after the digit in "Foo2Bar" does not count
        // as one. The humps are found although kinds() folds case, so they must come from the
        // item's own spelling.
        QTest::newRow("word start, camel case humps")
            << ZelCompletion::MatchKinds(ZelCompletion::WordStart) << L({"fooBarBaz", "foobar", "foo_bar", "Foo2Bar"})
            << S("bar") << L({"W:fooBarBaz", "W:foo_bar"});
        QTest::newRow("word start needs each word")
            << ZelCompletion::MatchKinds(ZelCompletion::WordStart) << cities << S("new jersey") << QStringList();
        // "phone" starts with the text but is tagged as a substring, because the tier comes from
        // the kinds that are switched on. "photo" has just "pho" and drops out.
        QTest::newRow("substring") << ZelCompletion::MatchKinds(ZelCompletion::Substring)
                                   << L({"xylophone", "phone", "telephone", "lophon", "photo"}) << S("phon")
                                   << L({"S:xylophone", "S:phone", "S:telephone", "S:lophon"});
        // The typed letters must occur in order, with gaps allowed. "phonix" has an x, but behind
        // the p, and "lynx" has no p at all. The exact item moves to the front from fourth place.
        QTest::newRow("fuzzy") << ZelCompletion::MatchKinds(ZelCompletion::Fuzzy)
                               << L({"xylophone", "xylophones", "lynx", "xlphn", "phonix"}) << S("xlphn")
                               << L({"E:xlphn", "F:xylophone", "F:xylophones"});
        QTest::newRow("fuzzy keeps order")
            << ZelCompletion::MatchKinds(ZelCompletion::Fuzzy) << L({"abc", "cba"}) << S("ac") << L({"F:abc"});
        // An item is listed once, in its best tier: "carton" also contains "car" as a substring
        // but appears just as a prefix match. "c-a-r" has the letters apart and is left to the
        // fuzzy tier.
        QTest::newRow("all kinds, tiers")
            << all << L({"the cart", "carton", "scar", "c-a-r", "car", "Car Park"}) << S("car")
            << L({"E:car", "P:carton", "P:Car Park", "W:the cart", "S:scar", "F:c-a-r"});
        // An empty text gives an empty list, not the full list of items.
        QTest::newRow("no kind finds an empty text") << all << cities << QString() << QStringList();
        QTest::newRow("nothing matches") << all << cities << S("zzz") << QStringList();
    }

    void kinds()
    {
        QFETCH(ZelCompletion::MatchKinds, kinds);
        QFETCH(QStringList, items);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);

        ZelCompletion c;
        c.setMatchKinds(kinds);
        c.setMatchFolding(ZelCompletion::FoldCase);
        c.setItems(items);
        QCOMPARE(describe(c.rankedMatches(text)), expected);

        // Without their tags, "P:New York City" becomes "New York City", so the plain list can be
        // held against the same expectation, order included.
        QStringList texts;
        for (const QString &e : expected) {
            texts.append(e.mid(2));
        }
        QCOMPARE(c.allMatches(text), texts);

        // Switched on after the items came in, the same.
        ZelCompletion late;
        // Here the items come first and the settings after them, so what was stored for the items
        // has to follow the later change of kinds and folding.
        late.setItems(items);
        late.setMatchKinds(kinds);
        late.setMatchFolding(ZelCompletion::FoldCase);
        QCOMPARE(describe(late.rankedMatches(text)), expected);
    }

    // Ties and orders inside a tier.
    void ranking_data()
    {
        QTest::addColumn<ZelCompletion::CompOrder>("order");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");

        // "abz" stays ahead of "aba" because it was added first. The hyphen starts a word, so
        // "b-ab" and "a-ab" are word start matches behind both.
        QTest::newRow("insertion: items' order inside a tier")
            << ZelCompletion::Insertion << L({"b-ab", "a-ab", "abz", "aba"}) << S("ab")
            << L({"P:abz", "P:aba", "W:b-ab", "W:a-ab"});
        // "axlphn" holds the text in one piece and so is in the substring tier. Among the fuzzy
        // ones "xylphone" leads although it was added after "xylophone", as its "lph" is one run
        // where the other has "l" and "ph" apart. "hexachlorophane" has wider gaps and comes last.
        QTest::newRow("insertion: fuzzy matches by score, then the items' order")
            << ZelCompletion::Insertion << L({"hexachlorophane", "xylophone", "xylphone", "axlphn"}) << S("xlphn")
            << L({"S:axlphn", "F:xylphone", "F:xylophone", "F:hexachlorophane"});
        QTest::newRow("insertion: exact first")
            << ZelCompletion::Insertion << L({"abc", "xabx", "ab"}) << S("ab") << L({"E:ab", "P:abc", "S:xabx"});
        // The sorter works within a tier and does not mix tiers: "yab" and "zab" are sorted
        // between themselves, but behind both prefix matches.
        QTest::newRow("sorted: the sorter inside each tier") << ZelCompletion::Sorted << L({"zab", "yab", "abz", "aba"})
                                                             << S("ab") << L({"P:aba", "P:abz", "S:yab", "S:zab"});
        // The number after the colon is the weight and not part of the text. The tier still goes
        // first: "ab" with 2 leads "abd" with 5, and "xaxb" with 9 stays behind "abc" with 1.
        // Inside the fuzzy tier, 9 beats 1 although "x-a-b" has its letters at word starts.
        QTest::newRow("weighted: weight before score")
            << ZelCompletion::Weighted << L({"x-a-b:1", "xaxb:9", "ab:2", "abc:1", "abd:5"}) << S("ab")
            << L({"E:ab", "P:abd", "P:abc", "F:xaxb", "F:x-a-b"});
        // All three weigh 3, so the score decides: in "a-b" the b starts a word, "axb" has a gap
        // of one letter and "axxxxb" one of four.
        QTest::newRow("weighted: equal weights by score")
            << ZelCompletion::Weighted << L({"axxxxb:3", "a-b:3", "axb:3"}) << S("ab")
            << L({"F:a-b", "F:axb", "F:axxxxb"});
        QTest::newRow("weighted: equal weight and score keep the items' order")
            << ZelCompletion::Weighted << L({"xab:2", "yab:2"}) << S("ab") << L({"S:xab", "S:yab"});
    }

    void ranking()
    {
        QFETCH(ZelCompletion::CompOrder, order);
        QFETCH(QStringList, items);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);

        ZelCompletion c;
        c.setOrder(order);
        c.setMatchKinds(ZelCompletion::AllMatchKinds);
        c.setItems(items);
        QCOMPARE(describe(c.rankedMatches(text)), expected);
        // A limit of two must give the head of the full ranking and not just two of its items.
        // mid() also copes with lists shorter than two.
        QCOMPARE(describe(c.rankedMatches(text, 2)), expected.mid(0, 2));

        // The weighted list keeps the ranking and carries the weights.
        const ZelCompletionMatches weighted = c.allWeightedMatches(text);
        QStringList texts;
        for (const QString &e : expected) {
            texts.append(e.mid(2));
        }
        QCOMPARE(weighted.list(true), texts);
        QCOMPARE(c.allMatches(text), texts);
    }

    void scores()
    {
        ZelCompletion c;
        c.setMatchKinds(ZelCompletion::Fuzzy);
        c.setItems(L({"axb", "a-b", "ab", "xaxxxxb"}));
        // Keyed by text, so the comparisons do not depend on the order in which the matches come
        // back. Reading a text that was not found would give 0.
        QHash<QString, int> score;
        for (const ZelMatch &m : c.rankedMatches(S("ab"))) {
            score.insert(m.text(), m.score());
        }
        // A run beats a gap, a word start beats the middle of a word, a
        // short gap beats a long one.
        QVERIFY(score[S("ab")] > score[S("a-b")]);
        QVERIFY(score[S("a-b")] > score[S("axb")]);
        QVERIFY(score[S("axb")] > score[S("xaxxxxb")]);
    }

    // Folding for every kind; the results carry the items' spelling.
    void folding_data()
    {
        QTest::addColumn<ZelCompletion::MatchFolding>("folding");
        QTest::addColumn<ZelCompletion::MatchKinds>("kinds");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");

        const ZelCompletion::MatchFolding both = ZelCompletion::FoldCase | ZelCompletion::FoldDiacritics;
        const ZelCompletion::MatchKinds all = ZelCompletion::AllMatchKinds;
        const ZelCompletion::MatchKinds prefix = ZelCompletion::Prefix;

        // The item comes back with its own accent even though it was found without one. "Krakatoa"
        // parts from the text at its fifth letter.
        QTest::newRow("diacritics") << both << prefix << L({"Kraków", "Krakatoa"}) << S("krakow") << L({"[Kraków]"});
        // The match runs across the space. In "Café Noir" it starts at 2 and is 4 long, and "cafe"
        // has nothing after its e to match " n".
        QTest::newRow("diacritics, substring")
            << both << all << L({"Café Noir", "cafe"}) << S("fe n") << L({"Ca[fé N]oir"});
        // One ß folds to two letters, so the seven typed letters cover six code units of the item.
        // A range can therefore be shorter than the text.
        QTest::newRow("sharp s folds to ss")
            << both << prefix << L({"Straße", "Strasbourg"}) << S("strasse") << L({"[Straße]"});
        // The fifth typed letter is the first half of the folded ß. A range cannot end inside a
        // character, so it takes in the whole ß and ends at 5.
        QTest::newRow("half of a folded sharp s") << both << prefix << L({"Straße"}) << S("stras") << L({"[Straß]e"});
        QTest::newRow("capital sharp s") << ZelCompletion::MatchFolding(ZelCompletion::FoldCase) << prefix
                                         << L({"STRAẞE"}) << S("strasse") << L({"[STRAẞE]"});
        // With case folding alone, ó and o remain different letters, so the plain spelling is the
        // one found.
        QTest::newRow("case only keeps accents") << ZelCompletion::MatchFolding(ZelCompletion::FoldCase) << prefix
                                                 << L({"Kraków", "KRAKOW"}) << S("krakow") << L({"[KRAKOW]"});
        QTest::newRow("accents only keep case") << ZelCompletion::MatchFolding(ZelCompletion::FoldDiacritics) << prefix
                                                << L({"Kraków", "kraków"}) << S("krakow") << L({"[kraków]"});
        // The ligature is one character that folds to "fi". The typed "fil" thus covers two code
        // units in the first item and three in "profile".
        QTest::newRow("compatibility ligature")
            << both << all << L({"ﬁle", "profile"}) << S("fil") << L({"[ﬁl]e", "pro[fil]e"});
        // The text is typed as an o followed by a combining accent, while the item has the single
        // character ó. Both fold to a plain o.
        QTest::newRow("decomposed input") << both << prefix << L({"Kraków"}) << S("krako\xcc\x81") << L({"[Krakó]w"});
        // Folding works on both sides: accents in the typed text are dropped as well, so they do
        // not demand accents in the item.
        QTest::newRow("typed accent, item without")
            << both << prefix << L({"resume"}) << S("résumé") << L({"[resume]"});
        // The mark disappears in the folded form but belongs to the e before it. The range is
        // therefore five code units long for four typed letters, and the closing bracket does not
        // come between letter and accent.
        QTest::newRow("combining marks inside the range")
            << both << all << L({"cafe\xcc\x81 noir"}) << S("cafe") << L({"[cafe\xcc\x81] noir"});
        // The text ends in the ordinary sigma and the second item in the final form. They match
        // because both fold to the same letter, and the accent on the omicron is folded away too.
        QTest::newRow("greek final sigma")
            << both << all << L({"ΣΟΦΟΣ", "σοφός"}) << S("σοφοσ") << L({"[ΣΟΦΟΣ]", "[σοφός]"});
        // The first item differs from the text in vowel marks alone, so it matches as a whole. The
        // second has one more letter before the last, which leaves a fuzzy match with two ranges.
        QTest::newRow("arabic vowel marks")
            << both << all << L({"كَتَبَ", "كتاب"}) << S("كتب") << L({"[كَتَبَ]", "[كت]ا[ب]"});
        QTest::newRow("no folding is exact") << ZelCompletion::MatchFolding(ZelCompletion::NoFolding) << all
                                             << L({"Kraków", "krakow"}) << S("krakow") << L({"[krakow]"});
    }

    void folding()
    {
        QFETCH(ZelCompletion::MatchFolding, folding);
        QFETCH(ZelCompletion::MatchKinds, kinds);
        QFETCH(QStringList, items);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);

        ZelCompletion c;
        c.setMatchKinds(kinds);
        c.setMatchFolding(folding);
        c.setItems(items);
        QCOMPARE(markedAll(c.rankedMatches(text)), expected);

        // Folding switched on after the items: refolded.
        ZelCompletion late;
        late.setMatchKinds(kinds);
        late.setItems(items);
        late.setMatchFolding(folding);
        QCOMPARE(markedAll(late.rankedMatches(text)), expected);
    }

    void ignoreCaseFoldsCase()
    {
        ZelCompletion c;
        c.setMatchKinds(ZelCompletion::Substring);
        c.setItems(L({"Straße", "HELLO"}));
        QCOMPARE(c.allMatches(S("ell")), QStringList());
        // Set after the items and without touching the folding itself, this must reach the
        // substring search too: "ell" found nothing before and now finds "HELLO". Since ß folds to
        // "ss", the typed "SS" finds "Straße" as well.
        c.setIgnoreCase(true);
        QCOMPARE(c.allMatches(S("ell")), L({"HELLO"}));
        QCOMPARE(c.allMatches(S("SS")), L({"Straße"}));
    }

    // Ranges: in the item's own code units, merged, never splitting a pair.
    void ranges_data()
    {
        QTest::addColumn<ZelCompletion::MatchKinds>("kinds");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");

        const ZelCompletion::MatchKinds all = ZelCompletion::AllMatchKinds;
        QTest::newRow("prefix") << all << L({"xylophone"}) << S("xyl") << L({"[xyl]ophone"});
        QTest::newRow("substring") << all << L({"xylophone"}) << S("lophon") << L({"xy[lophon]e"});
        // Neighbouring letters share one range: p and h stand at 4 and 5 and become a single range
        // of length 2.
        QTest::newRow("fuzzy runs") << all << L({"xylophone"}) << S("xlphn") << L({"[x]y[l]o[ph]o[n]e"});
        // The first word holds "bc" in one run, but in the middle of the word. The two letters
        // that each start a word are chosen instead.
        QTest::newRow("fuzzy prefers word starts")
            << ZelCompletion::MatchKinds(ZelCompletion::Fuzzy) << L({"abc bx cy"}) << S("bc") << L({"abc [b]x [c]y"});
        QTest::newRow("fuzzy word starts over gaps")
            << ZelCompletion::MatchKinds(ZelCompletion::Fuzzy) << L({"xaxb a_b"}) << S("ab") << L({"xaxb [a]_[b]"});
        // The ranges ascend by their place in the item, not by the order of typing, so "York" is
        // marked before "Ci". marked() needs that order.
        QTest::newRow("word starts") << all << L({"New York City"}) << S("ci york") << L({"New [York] [Ci]ty"});
        // Each typed word on a word of its own where there is one, whichever
        // word is typed first.
        QTest::newRow("word starts, one item word each")
            << all << L({"remit reason"}) << S("re rem") << L({"[rem]it [re]ason"});
        QTest::newRow("word starts, one item word each, shorter first")
            << all << L({"remit reason"}) << S("rem re") << L({"[rem]it [re]ason"});
        // Both typed words can go to the same item word when there is no other. Their ranges 0 to
        // 2 and 0 to 3 overlap and are merged into one.
        QTest::newRow("word starts, one item word for two") << all << L({"remit"}) << S("re rem") << L({"[rem]it"});
        // Each emoji takes two code units: the first stands at 1 and 2, the second at 3 and 4. The
        // range must start at 3 with length 2, although the two pairs share their high half.
        QTest::newRow("surrogate pairs, substring")
            << all << L({"a\xf0\x9f\x98\x80\xf0\x9f\x98\x81z"}) << S("\xf0\x9f\x98\x81")
            << L({"a\xf0\x9f\x98\x80[\xf0\x9f\x98\x81]z"});
        // The first pair takes units 0 and 1, x is at 2, the other pair at 3 and 4, and y at 5.
        // The expected ranges are thus 0 with length 2 and 5 with length 1.
        QTest::newRow("surrogate pairs, fuzzy")
            << ZelCompletion::MatchKinds(ZelCompletion::Fuzzy) << L({"\xf0\x9d\x92\x9cx\xf0\x9d\x92\x9ey"})
            << S("\xf0\x9d\x92\x9cy") << L({"[\xf0\x9d\x92\x9c]x\xf0\x9d\x92\x9e[y]"});
        // A pair never matches half of another pair with the same high half.
        QTest::newRow("surrogate halves do not mix")
            << ZelCompletion::MatchKinds(ZelCompletion::Fuzzy) << L({"\xf0\x9f\x98\x80\xf0\x9f\x98\x81"})
            << S("\xf0\x9f\x98\x82") << QStringList();
        // Positions count in the stored order of the characters, whichever way they are displayed.
        // The second item comes first because it starts with the text, while in the other the
        // match is the start of a later word, at 5.
        QTest::newRow("right to left") << all << L({"שלום עולם", "עולם"}) << S("עול") << L({"[עול]ם", "שלום [עול]ם"});
        QTest::newRow("mixed scripts") << all << L({"Tel Aviv תל אביב"}) << S("אביב") << L({"Tel Aviv תל [אביב]"});
    }

    void ranges()
    {
        QFETCH(ZelCompletion::MatchKinds, kinds);
        QFETCH(QStringList, items);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);

        ZelCompletion c;
        c.setMatchKinds(kinds);
        // Case is folded for all rows, which lets "ci" find "City" in the word start row.
        c.setMatchFolding(ZelCompletion::FoldCase);
        c.setItems(items);
        QCOMPARE(markedAll(c.rankedMatches(text)), expected);
    }

    // With the default kinds the ranked matches are those of allMatches().
    void defaultKindsRanked_data()
    {
        QTest::addColumn<ZelCompletion::CompOrder>("order");
        QTest::addColumn<bool>("ignoreCase");
        QTest::newRow("insertion") << ZelCompletion::Insertion << false;
        QTest::newRow("sorted") << ZelCompletion::Sorted << false;
        QTest::newRow("weighted") << ZelCompletion::Weighted << false;
        QTest::newRow("ignore case") << ZelCompletion::Insertion << true;
    }

    void defaultKindsRanked()
    {
        QFETCH(ZelCompletion::CompOrder, order);
        QFETCH(bool, ignoreCase);
        ZelCompletion c;
        c.setOrder(order);
        c.setIgnoreCase(ignoreCase);
        // Weights are written into the items for the Weighted row alone. "Abd" carries the highest
        // one, so it would lead there if case were ignored.
        c.setItems(order == ZelCompletion::Weighted ? L({"abc:2", "Abd:7", "ab:1"}) : L({"abc", "Abd", "ab"}));
        const QList<ZelMatch> ranked = c.rankedMatches(S("ab"));
        QStringList texts;
        for (const ZelMatch &m : ranked) {
            texts.append(m.text());
            QCOMPARE(m.kind(), ZelMatch::Prefix);
            // The typed text has two letters, so a match of two letters is the whole item and has
            // to report itself as exact.
            QCOMPARE(m.isExact(), m.text().size() == 2);
            QCOMPARE(m.ranges(), (QList<ZelMatch::Range>{ZelMatch::Range{0, 2}}));
        }
        QCOMPARE(texts, c.allMatches(S("ab")));
        if (order == ZelCompletion::Weighted) {
            // The first match is "abc" with weight 2, ahead of the exact "ab" with 1. With the
            // default kinds the weight alone leads, unlike the tiers of ranking_data(), where an
            // exact match comes before heavier ones.
            QCOMPARE(ranked.first().weight(), 2u);
        }
    }

    // Switching kinds back to Prefix gives the plain lists and rotation again.
    void backToPrefix()
    {
        ZelCompletion plain;
        ZelCompletion c;
        // Both objects get the same order and items. The first keeps its default kinds throughout
        // and serves as the reference.
        for (ZelCompletion *o : {&plain, &c}) {
            o->setOrder(ZelCompletion::Weighted);
            o->setItems(L({"abc:2", "xab:9", "abd:7"}));
        }
        c.setMatchKinds(ZelCompletion::AllMatchKinds);
        // "xab" has the highest weight but is a substring match, so the heavier of the two prefix
        // matches is the completion.
        QCOMPARE(c.makeCompletion(S("ab")), S("abd"));
        QCOMPARE(c.allMatches(), L({"abd", "abc", "xab"}));
        c.setMatchKinds(ZelCompletion::Prefix);
        // Both objects complete the same text here, because the calls without an argument below
        // work on the text completed last. nextMatch() is then called once on each, which keeps
        // the two rotations in step.
        QCOMPARE(c.makeCompletion(S("ab")), plain.makeCompletion(S("ab")));
        QCOMPARE(c.allMatches(), plain.allMatches());
        QCOMPARE(c.nextMatch(), plain.nextMatch());
        QCOMPARE(c.allWeightedMatches().list(true), plain.allWeightedMatches().list(true));
    }

    // The dropdown modes and the rotation walk the ranked list; the inline
    // modes still complete prefixes only.
    void completionModes()
    {
        ZelCompletion c;
        c.setMatchKinds(ZelCompletion::AllMatchKinds);
        c.setItems(L({"xylophone", "lophophore", "xylem"}));
        QSignalSpy multiple(&c, &ZelCompletion::multipleMatches);
        QCOMPARE(c.makeCompletion(S("lop")), S("lophophore"));
        QCOMPARE(multiple.count(), 1);
        // "lophophore" starts with "lop" and so leads, although "xylophone" was added first.
        // "xylem" has no o and is left out.
        QCOMPARE(c.allMatches(), L({"lophophore", "xylophone"}));
        // makeCompletion() already gave the first match, so the next one is the second. With two
        // matches, one more step wraps to the front, and a step back from there wraps to the end.
        QCOMPARE(c.nextMatch(), S("xylophone"));
        QCOMPARE(c.nextMatch(), S("lophophore"));
        QCOMPARE(c.previousMatch(), S("xylophone"));
        QVERIFY(c.hasMultipleMatches());

        QCOMPARE(c.makeCompletion(S("phone")), S("xylophone"));
        QVERIFY(!c.hasMultipleMatches());

        c.setCompletionMode(ZelCompletion::CompletionAuto);
        QCOMPARE(c.makeCompletion(S("lop")), S("lophophore"));
        QCOMPARE(c.makeCompletion(S("phone")), QString()); // no item starts with it
        c.setCompletionMode(ZelCompletion::CompletionShortAuto);
        // "xylophone" and "xylem" part right after "xyl", so there is nothing further that the
        // short mode can add.
        QCOMPARE(c.makeCompletion(S("xyl")), S("xyl"));

        // Ctrl+T's substring completion keeps its meaning.
        QCOMPARE(c.substringCompletion(S("LEM")), L({"xylem"}));
    }

    // Adding, removing and clearing reach the index.
    void itemChanges()
    {
        ZelCompletion c;
        c.setMatchKinds(ZelCompletion::Substring);
        c.setItems(L({"alpha", "beta"}));
        QCOMPARE(c.allMatches(S("a")), L({"alpha", "beta"}));
        c.addItem(S("gamma"));
        c.removeItem(S("alpha"));
        // Removing an item that was never added must leave the others alone.
        c.removeItem(S("delta"));
        QCOMPARE(c.allMatches(S("a")), L({"beta", "gamma"}));
        c.addItem(S("alpha"));
        // An item that was removed and added again takes a new place at the end, not its old one.
        QCOMPARE(c.allMatches(S("a")), L({"beta", "gamma", "alpha"}));
        c.addItem(QString());
        c.addItem(S("a\0b"));
        QCOMPARE(c.allMatches(S("b")), L({"beta"}));
        c.clear();
        QCOMPARE(c.allMatches(S("a")), QStringList());
        QVERIFY(c.rankedMatches(S("a")).isEmpty());

        // Many removals compact the index; the order stays.
        QStringList many;
        for (int i = 0; i < 5000; ++i) {
            many.append(QStringLiteral("item%1").arg(i));
        }
        c.setItems(many);
        for (int i = 0; i < 5000; i += 2) {
            c.removeItem(many.at(i));
        }
        // The items with even numbers are gone, so 490 and 492 are missing between the expected
        // ones. The rest still come in the order they were added.
        QCOMPARE(c.allMatches(S("item49")).mid(0, 3), L({"item49", "item491", "item493"}));

        // Weights follow in Weighted order.
        ZelCompletion w;
        w.setOrder(ZelCompletion::Weighted);
        w.setMatchKinds(ZelCompletion::Substring);
        w.setItems(L({"xa:1", "ya:2"}));
        QCOMPARE(w.allMatches(S("a")), L({"ya", "xa"}));
        // Adding a known item adds to its weight: 1 and 5 make 6, which lifts "xa" above "ya" with
        // 2.
        w.addItem(S("xa"), 5);
        QCOMPARE(w.allMatches(S("a")), L({"xa", "ya"}));
        QCOMPARE(w.rankedMatches(S("a")).first().weight(), 6u);
    }

    // Every way an item's own text can relate to its folded form: each
    // comes back as it was added, is found again by that text (adding it
    // once more adds to its weight, removing it forgets it and no other),
    // also after a change of folding makes the index anew.
    void ownSpellings_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("typed");
        QTest::newRow("folded already") << S("harbor") << S("arbo");
        QTest::newRow("capital first") << S("Boston") << S("osto");
        QTest::newRow("capital later") << S("McDonald") << S("dona");
        QTest::newRow("all capitals") << S("NASA") << S("asa");
        QTest::newRow("one letter") << S("Q") << S("q");
        QTest::newRow("capital first, then a diacritic") << S("Kraków") << S("rakow");
        QTest::newRow("longer when folded") << S("Straße") << S("strasse");
        // The text is in folded letters, so its "fi" must meet the single ligature character of
        // the item.
        QTest::newRow("ligature") << QString(QChar(0xFB01)) + S("ne") << S("fin");
        QTest::newRow("capital beyond ASCII") << QString(QChar(0xC9)) + S("cole") << S("ecol");
        // The typed text runs across the place where the combining mark stood, so it matches only
        // if the mark is dropped from the folded form.
        QTest::newRow("marks folded away") << S("cafe") + QString(QChar(0x301)) + S(" noir") << S("fe noi");
        QTest::newRow("surrogate pair") << S("x") + QString::fromUcs4(U"\U0001D49C") + S("yz") << S("yz");
    }

    void ownSpellings()
    {
        QFETCH(QString, item);
        QFETCH(QString, typed);
        // Several of these equal an item once folded, such as "boston" and "Boston" or "strasse"
        // and "Straße". They must stay separate items with weights of their own.
        const QStringList others =
            L({"harbour", "boston", "Mcdonald", "nasa", "q", "krakow", "strasse", "fine", "ecole", "cafe noir", "xyz"});
        ZelCompletion c;
        c.setOrder(ZelCompletion::Weighted);
        c.setMatchKinds(ZelCompletion::AllMatchKinds);
        c.setMatchFolding(ZelCompletion::FoldCase | ZelCompletion::FoldDiacritics);
        c.setItems(others);
        c.addItem(item);
        // Searches anew at each call and compares the exact spelling, so a twin with the same
        // folded form is not mistaken for the item. The result -1 means that the text is not among
        // the matches.
        auto weightOf = [&](const QString &text) {
            for (const ZelMatch &m : c.rankedMatches(typed)) {
                if (m.text() == text) {
                    return int(m.weight());
                }
            }
            return -1;
        };
        QCOMPARE(weightOf(item), 1);
        // Past what a byte holds, while the others keep theirs.
        c.addItem(item, 300);
        // The first addition counted 1 and the second 300. The sum is more than the 255 that one
        // byte can hold.
        QCOMPARE(weightOf(item), 301);
        QCOMPARE(c.allMatches(typed).first(), item);
        for (const QString &other : others) {
            // Not every one of the others is found by the typed text, and weightOf() would give -1
            // for those.
            if (other != item && c.allMatches(typed).contains(other)) {
                QCOMPARE(weightOf(other), 1);
            }
        }
        // Two changes of folding, there and back, make the folded forms anew twice. The settings
        // end as they began, so a weight that differs afterwards was lost on the way.
        c.setMatchFolding(ZelCompletion::FoldCase);
        c.setMatchFolding(ZelCompletion::FoldCase | ZelCompletion::FoldDiacritics);
        QCOMPARE(weightOf(item), 301);
        // Taken before the removal, so that the later list can be checked for having lost this one
        // spelling and kept the order of the rest.
        QStringList left = c.allMatches(typed);
        c.removeItem(item);
        QCOMPARE(weightOf(item), -1);
        left.removeOne(item);
        QCOMPARE(c.allMatches(typed), left);
        for (const QString &other : others) {
            c.removeItem(other);
        }
        QVERIFY(c.allMatches(typed).isEmpty());
    }

    // A limit keeps the best matches, whether the best tiers fill it alone
    // (looked up in the sorted indexes) or the items are scanned.
    void limit_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("prefix tier fills it") << 2 << S("ab") << L({"ab", "abz"});
        QTest::newRow("word starts fill it") << 4 << S("ab") << L({"ab", "abz", "aba", "x ab"});
        QTest::newRow("scanned") << 6 << S("ab") << L({"ab", "abz", "aba", "x ab", "y-abc", "xab"});
        QTest::newRow("no limit") << 0 << S("ab") << L({"ab", "abz", "aba", "x ab", "y-abc", "xab", "a-b"});
        // No item equals "ab " or starts with it, so there is neither an exact nor a prefix match.
        // Its one word is looked up at word starts, where the order of the items counts, and there
        // "x ab" stands before "abz".
        QTest::newRow("one word, trailing space") << 1 << S("ab ") << L({"x ab"});
    }

    void limit()
    {
        QFETCH(int, limit);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        ZelCompletion c;
        c.setMatchKinds(ZelCompletion::AllMatchKinds);
        QCOMPARE(c.matchLimit(), 1000);
        c.setMatchLimit(limit);
        // The order is chosen so that better tiers come late: the exact item is last and a
        // substring match first. A search that stopped at the first few hits would return the
        // wrong ones.
        c.setItems(L({"xab", "x ab", "abz", "a-b", "y-abc", "aba", "ab"}));
        QCOMPARE(c.allMatches(text), expected);
        QCOMPARE(c.makeCompletion(text), expected.first());
        QStringList ranked;
        // The two limits write "none" differently: setMatchLimit() takes 0 and rankedMatches()
        // takes -1.
        for (const ZelMatch &m : c.rankedMatches(text, limit > 0 ? limit : -1)) {
            ranked.append(m.text());
        }
        QCOMPARE(ranked, expected);
        // Added after a search for the same text, the new item must not upset the ranking. "ab0"
        // is a prefix match, but the last one added, so the first two places stay as they were.
        c.addItem(S("ab0"));
        QCOMPARE(c.allMatches(text).mid(0, 2), expected.mid(0, 2));
    }

    // In Weighted and Sorted order a limit cuts the ranking of all matches,
    // in whichever tier it ends, whether the best tiers fill it (from the
    // sorted indexes) or the items are scanned, and with a sorter that
    // hands back new texts. The long folded set has a prefix tier longer
    // than the lists that the default sorter compares by code unit, of
    // items kept folded, with a capital, and as written.
    void limitInOtherOrders_data()
    {
        QTest::addColumn<ZelCompletion::CompOrder>("order");
        QTest::addColumn<int>("sorter"); // 0 default, 1 reversed, 2 reversed as new texts
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("longFolded");
        const auto weighted = ZelCompletion::Weighted;
        const auto sorted = ZelCompletion::Sorted;
        QTest::newRow("weighted, a prefix") << weighted << 0 << S("ab") << false;
        QTest::newRow("weighted, one letter") << weighted << 0 << S("b") << false;
        QTest::newRow("weighted, two words") << weighted << 0 << S("x ab") << false;
        QTest::newRow("weighted, typos") << weighted << 0 << S("abzx") << false;
        QTest::newRow("sorted, a prefix") << sorted << 0 << S("ab") << false;
        QTest::newRow("sorted, one letter") << sorted << 0 << S("b") << false;
        QTest::newRow("sorted, typos") << sorted << 0 << S("abzx") << false;
        QTest::newRow("sorted by its own sorter") << sorted << 1 << S("ab") << false;
        QTest::newRow("sorted by a sorter of new texts") << sorted << 2 << S("b") << false;
        QTest::newRow("weighted, long folded tier") << weighted << 0 << S("ab") << true;
        QTest::newRow("sorted, long folded tier") << sorted << 0 << S("ab") << true;
        QTest::newRow("sorted, long folded tier, its own sorter") << sorted << 1 << S("ab") << true;
    }

    void limitInOtherOrders()
    {
        QFETCH(ZelCompletion::CompOrder, order);
        QFETCH(int, sorter);
        QFETCH(QString, text);
        QFETCH(bool, longFolded);
        std::vector<std::pair<QString, uint>> items;
        if (longFolded) {
            // Spellings that sort apart by code unit and by collation, each
            // with the same numbers, so that case and accents decide among
            // them (the capital ahead of the lower case, which collates first).
            const QStringList forms = {S("Ab"),  S("ab"), S("AB"), QString::fromUtf8("áb"), QString::fromUtf8("Åb"),
                                       S("a b"), S("xab")};
            // Texts that collate as others do (a soft hyphen counts for
            // nothing), ahead of them, to be kept ahead of them.
            for (const char *number : {"0", "7919", "5838"}) {
                items.emplace_back(S("ab") + QChar(0xad) + S(number), 1u);
            }
            // Seven items in a row share a number, one for each form. The number is i / 7 * 7919 %
            // 1000, so items 0 to 6 get 0, 7 to 13 get 919 and 14 to 20 get 838, which keeps the
            // items out of numeric order. The weights repeat every five items and so shift against
            // the forms.
            for (int i = 0; i < 800; ++i) {
                items.emplace_back(forms.at(i % forms.size()) + QString::number(i / forms.size() * 7919 % 1000),
                                   uint(i % 5));
            }
        } else {
            for (const auto &[item, weight] : std::vector<std::pair<const char *, uint>>{{"xab", 3},
                                                                                         {"x ab", 1},
                                                                                         {"abz", 2},
                                                                                         {"a-b", 5},
                                                                                         {"y-abc", 1},
                                                                                         {"aba", 4},
                                                                                         {"ab", 1},
                                                                                         {"abba", 2},
                                                                                         {"b ab x", 3},
                                                                                         {"bab", 1},
                                                                                         {"zzb", 6},
                                                                                         {"abzxy", 2},
                                                                                         {"bazx", 1},
                                                                                         {"abxz", 3}}) {
                items.emplace_back(S(item), weight);
            }
        }
        auto reversed = [sorter](QStringList &l) {
            std::sort(l.begin(), l.end(), std::greater<QString>());
            if (sorter == 2) {
                for (QString &t : l) {
                    // Makes a copy with a buffer of its own. The text is equal to the item's but
                    // shares no data with it, so the ranking has to find the item again by its
                    // content.
                    t = QString(t.constData(), t.size());
                }
            }
        };
        // The full reference and the limited objects are set up by this same function, so that the
        // limit is the one thing that differs between them.
        auto make = [&](ZelCompletion &c) {
            c.setOrder(order);
            c.setMatchKinds(ZelCompletion::AllMatchKinds | ZelCompletion::Typo);
            if (longFolded) {
                c.setMatchFolding(ZelCompletion::FoldCase | ZelCompletion::FoldDiacritics);
            }
            if (sorter != 0) {
                c.setSorterFunction(reversed);
            }
            for (const auto &[item, weight] : items) {
                c.addItem(item, weight);
            }
        };
        ZelCompletion all;
        make(all);
        all.setMatchLimit(0);
        const QStringList full = all.allMatches(text);
        // An empty reference would make the comparisons below hold without testing anything.
        QVERIFY(!full.isEmpty());
        // Goes one past the number of matches, to cover a limit that cuts nothing. For the long
        // set it tries 1 to 21 one by one and then moves in steps of 41, to 62, 103 and so on.
        for (int limit = 1; limit <= full.size() + 1; limit += longFolded && limit > 20 ? 41 : 1) {
            ZelCompletion c;
            make(c);
            c.setMatchLimit(limit);
            QCOMPARE(c.allMatches(text), full.mid(0, limit));
            // The ranking kept from that search.
            QCOMPARE(c.allMatches(text), full.mid(0, limit));
        }
        if (order == ZelCompletion::Sorted) {
            // A new sorter ranks the next read anew.
            ZelCompletion c;
            make(c);
            // This first read makes a ranking with the old sorter, so the object has one that the
            // new sorter must replace.
            const QStringList before = c.allMatches(text);
            c.setSorterFunction([](QStringList &l) {
                std::sort(l.begin(), l.end());
            });
            ZelCompletion fresh;
            make(fresh);
            fresh.setSorterFunction([](QStringList &l) {
                std::sort(l.begin(), l.end());
            });
            QCOMPARE(c.allMatches(text), fresh.allMatches(text));
            // Both reversed sorters must give an order that the ascending one changes. The default
            // sorter may agree with it, so that case is left out.
            QVERIFY(sorter == 0 || c.allMatches(text) != before);
        }
    }

    // A text that grew reuses the previous matches; the result must equal a
    // fresh search.
    void growingText()
    {
        QStringList items;
        for (const char *w : {"new york", "newark", "york new", "ne w", "nework", "enwy", "n e w y o r k", "Work"}) {
            items.append(S(w));
        }
        ZelCompletion typed;
        typed.setMatchKinds(ZelCompletion::AllMatchKinds);
        typed.setMatchFolding(ZelCompletion::FoldCase);
        typed.setItems(items);
        const QString text = S("new york");
        // One object sees the text grow letter by letter, while a new one searches each text from
        // scratch. At "new y" the text gains a second word, and "york new" has to be found through
        // words in another order.
        for (int n = 1; n <= text.size(); ++n) {
            ZelCompletion fresh;
            fresh.setMatchKinds(ZelCompletion::AllMatchKinds);
            fresh.setMatchFolding(ZelCompletion::FoldCase);
            fresh.setItems(items);
            QCOMPARE(describe(typed.rankedMatches(text.left(n))), describe(fresh.rankedMatches(text.left(n))));
        }
    }

    // Typing, deleting and typing again, with a limit that cuts the scan
    // short (the next text resumes where it stopped), over the ways of
    // finding the items: each step must give the head of a fresh search
    // without a limit.
    void typedSequences_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("limit");
        QTest::addColumn<ZelCompletion::CompOrder>("order");
        QTest::addColumn<int>("listsFrom");
        QTest::addColumn<int>("parallelFrom");
        // Every join of one to three pieces: many matches of every kind.
        QStringList pieces = L({"me", "an", "Ma", "en", "s", "a n", "-m"});
        // Seven pieces give 7 single items, 49 joins of two and 343 of three, 399 in all.
        QStringList items = pieces;
        for (const QString &a : std::as_const(pieces)) {
            for (const QString &b : std::as_const(pieces)) {
                items.append(a + b);
                for (const QString &c : std::as_const(pieces)) {
                    items.append(a + b + c);
                }
            }
        }
        items.removeDuplicates();
        const QStringList typed = L({"m", "me", "mea", "mean", "meanm", "meanma"});
        // Goes back to shorter texts, changes a letter, puts in a space and passes through "x",
        // which finds nothing. The "mean" after it must not be narrowed down from that empty
        // result.
        const QStringList retyped =
            L({"m", "ma", "man", "ma", "m", "me", "mea", "me", "mea", "mean", "mea n", "x", "mean"});
        const auto I = ZelCompletion::Insertion;
        // The last two values replace the thresholds of ZelMatcher, so the same items and steps
        // run under different settings. The results must not depend on them.
        QTest::newRow("typed, one by one") << items << typed << 3 << I << 0 << 16384;
        QTest::newRow("typed, side by side") << items << typed << 3 << I << 0 << 0;
        QTest::newRow("typed, larger slices") << items << typed << 20 << I << 0 << 3;
        QTest::newRow("typed, buffer scan") << items << typed << 3 << I << 4096 << 16384;
        QTest::newRow("retyped, one by one") << items << retyped << 5 << I << 0 << 16384;
        QTest::newRow("retyped, side by side") << items << retyped << 5 << I << 0 << 1;
        QTest::newRow("retyped, no limit") << items << retyped << 0 << I << 0 << 0;
        QTest::newRow("retyped, weighted") << items << retyped << 5 << ZelCompletion::Weighted << 0 << 0;
        QTest::newRow("retyped, buffer scan") << items << retyped << 5 << I << 4096 << 16384;
        // A word at the start of an item that does not start with the text.
        QTest::newRow("one word, a space after it")
            << L({"abc", "x ab"}) << L({"a", "ab", "ab ", "ab c"}) << 1 << I << 4096 << 16384;
    }

    void typedSequences()
    {
        QFETCH(QStringList, items);
        QFETCH(QStringList, steps);
        QFETCH(int, limit);
        QFETCH(ZelCompletion::CompOrder, order);
        QFETCH(int, listsFrom);
        QFETCH(int, parallelFrom);
        // The thresholds are static and hold for every object, including those of the tests that
        // run later, so the old values are kept for the end.
        const size_t listsBefore = ZelMatcher::s_listsFrom;
        const size_t parallelBefore = ZelMatcher::s_parallelFrom;
        ZelMatcher::s_listsFrom = size_t(listsFrom);
        ZelMatcher::s_parallelFrom = size_t(parallelFrom);
        auto setUp = [&](ZelCompletion &c) {
            c.setOrder(order);
            c.setMatchKinds(ZelCompletion::AllMatchKinds);
            c.setMatchFolding(ZelCompletion::FoldCase);
            c.setItems(items);
        };
        // This object lives through all the steps and carries over what it kept from the previous
        // text. The one in the loop is new at each step and has nothing to reuse.
        ZelCompletion typed;
        setUp(typed);
        typed.setMatchLimit(limit);
        for (const QString &text : std::as_const(steps)) {
            ZelCompletion fresh;
            setUp(fresh);
            fresh.setMatchLimit(0);
            QStringList expected = describe(fresh.rankedMatches(text));
            if (limit > 0) {
                // The reference searches without a limit and is cut here, so the limit of the
                // object under test is checked against a ranking that never used one.
                expected = expected.mid(0, limit);
            }
            QCOMPARE(describe(typed.rankedMatches(text, limit > 0 ? limit : -1)), expected);
            QStringList texts;
            for (const QString &e : std::as_const(expected)) {
                texts.append(e.mid(2));
            }
            // Reads the same text a second time, now as a plain list, which must agree with the
            // ranked one just returned.
            QCOMPARE(typed.allMatches(text), texts);
        }
        ZelMatcher::s_listsFrom = listsBefore;
        ZelMatcher::s_parallelFrom = parallelBefore;
    }
};

// Supplies a main() that runs the tests with a core application and no GUI. The include after it
// brings in moc's output, which is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestZelMatching)
#include "tst_zelmatching.moc"
