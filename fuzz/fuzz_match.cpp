// Fuzz harness for the match kinds beyond prefixes: the input decodes into
// item operations, match settings and texts; every ranked result is checked
// against a brute-force reference (which items match, in which tier, in
// which order, with which fuzzy score and ranges), and the default kinds
// against an object that never had others switched on.
#include "fuzzinput.h"

#include <zelcompletion.h>
#include <zelmatch.h>

#include "zelmatcher_p.h"
#include "zeltypoindex_p.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <vector>

namespace
{
// Letters in both cases, word separators, characters that fold to more than
// one (sharp s, dotted capital I, a ligature), precomposed and combining
// accents, final and other sigma, Hebrew, a pair and its halves alone.
const char16_t alphabet[] = {
    u'a',   u'b',   u'c',   u'A',   u'B',   u'a',   u'b',   u' ',   u'-',   u'_', 0x00DF,
    0x1E9E, 0x0130, 0xFB01, 0x00E9, 0x00C9, 0x0301, u'e',   u'f',   u'i',   u's', u'S',
    0x03A3, 0x03C2, 0x03C3, 0x05D0, 0x05D1, 0xD835, 0xDC9C, 0xDC9E, 0x0000,
};
constexpr int alphabetSize = int(sizeof alphabet / sizeof alphabet[0]);

// One byte picks the length and each following byte one character, so the same input gives the
// same text. Length counts characters, not code units: with maxLength 8 a byte of 20 gives 20 % 9
// = 2 characters, which take up to four code units when both are pairs.
QString makeText(ZelFuzzReader &in, int maxLength = 8)
{
    const int len = in.byte() % (maxLength + 1);
    QString s;
    for (int i = 0; i < len; ++i) {
        const uint8_t b = in.byte();
        if (b >= 240) {
            // a whole pair
            s.append(QChar(0xD835));
            s.append(QChar(b & 1 ? 0xDC9C : 0xDC9E));
        } else {
            // The table has 31 entries, so a byte of 33 picks entry 2, the letter c. Halves of a
            // pair drawn here may stand alone or happen to meet and form a pair, which is why the
            // helpers below test both neighbours.
            s.append(QChar(alphabet[b % alphabetSize]));
        }
    }
    return s;
}

// What the model knows of a stored item. The sequence number is its rank in the object's own order
// and settles ties, the smaller first; only comparisons matter, so gaps in the numbers do no harm.
struct Item {
    quint32 weight;
    quint64 seq;
};

// Turns UTF-16 into code points, so that a pair counts as one typed character in the fuzzy and
// typo references. A half without its partner stays as a single element with its own value;
// nothing is dropped.
std::vector<char32_t> points(const QString &s)
{
    std::vector<char32_t> out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            out.push_back(QChar::surrogateToUcs4(c, s.at(i + 1)));
            ++i;
        } else {
            out.push_back(c.unicode());
        }
    }
    return out;
}

bool isMark(char32_t cp)
{
    const auto cat = QChar::category(cp);
    return cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing;
}

// Word starts of an item, as code unit positions: a letter or digit after
// anything else (marks belong to the character before them), or a capital
// after a small letter.
std::vector<qsizetype> wordStarts(const QString &item)
{
    std::vector<qsizetype> starts;
    // Zero at the beginning makes a letter at position 0 a word start. In "aB-c" the starts are 0,
    // 1 and 3: a after nothing, B after a small letter, c after the dash. In "ABc" only 0 counts,
    // because neither B after A nor c after B passes the test below.
    int previous = 0; // 0 other, 1 lower, 2 upper, 3 other letter or digit
    for (qsizetype i = 0; i < item.size();) {
        char32_t cp = item.at(i).unicode();
        qsizetype n = 1;
        if (item.at(i).isHighSurrogate() && i + 1 < item.size() && item.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(item.at(i), item.at(i + 1));
            n = 2;
        }
        // A mark leaves the class of its base character in place, so a capital after an accented
        // small letter still starts a word. Setting the class to 0 here would make any letter
        // after a mark a start.
        if (!isMark(cp)) {
            int cls = 0;
            if (QChar::isLower(cp))
                cls = 1;
            else if (QChar::isUpper(cp) || QChar::isTitleCase(cp))
                cls = 2;
            else if (QChar::isLetterOrNumber(cp))
                cls = 3;
            // A digit or a letter without case starts a word only after class 0. In "a1B" neither
            // 1 nor B is a start: 1 follows a small letter but is no capital, and B follows class
            // 3.
            if (cls != 0 && (previous == 0 || (previous == 1 && cls == 2)))
                starts.push_back(i);
            previous = cls;
        }
        i += n;
    }
    return starts;
}

// Best fuzzy score by trying every alignment of the typed code points.
int bestFuzzyScore(const std::vector<char32_t> &item, const std::vector<bool> &starts,
                   const std::vector<bool> &syllables, const std::vector<char32_t> &query, size_t qi, size_t from,
                   std::vector<int> &positions)
{
    // By now there is one index per typed code point, in rising order, and the matcher's own
    // scoring function rates them. The reference therefore tests the choice of alignment, not the
    // scoring formula.
    if (qi == query.size())
        return ZelMatcher::scoreOf(positions, starts, &syllables);
    // The lowest int stands for no alignment from here on and loses against any real score in the
    // caller's maximum.
    int best = std::numeric_limits<int>::min();
    for (size_t j = from; j < item.size(); ++j) {
        if (item[j] != query[qi])
            continue;
        // The vector is shared by the whole recursion, so each push needs its pop before the next
        // candidate. For "ab" in "aabb" this visits the index pairs 0 2, 0 3, 1 2 and 1 3.
        positions.push_back(int(j));
        best = std::max(best, bestFuzzyScore(item, starts, syllables, query, qi + 1, j + 1, positions));
        positions.pop_back();
    }
    return best;
}

// Taking the earliest place for each typed character is enough, because it leaves the most of the
// item for the rest. An empty query counts as found.
bool subsequence(const std::vector<char32_t> &item, const std::vector<char32_t> &query)
{
    size_t k = 0;
    for (size_t j = 0; j < item.size() && k < query.size(); ++j) {
        if (item[j] == query[k])
            ++k;
    }
    return k == query.size();
}

// Whether some prefix of @p item is at most one edit from @p query (a
// character swapped with its neighbour, missing, extra or wrong): the
// optimal string alignment distance to every prefix at once, by the full
// table. Texts of fewer than three characters look for no typos.
bool withinOneEdit(const std::vector<char32_t> &query, const std::vector<char32_t> &item)
{
    const size_t m = query.size();
    const size_t n = item.size();
    if (m < 3)
        return false;
    // Cell i, j holds the edits between the first i typed characters and the first j of the item.
    // Both start at the beginning, hence the first row and column count up; the free end comes
    // from looking at the whole last row at the end.
    std::vector<std::vector<int>> d(m + 1, std::vector<int>(n + 1, 0));
    for (size_t i = 0; i <= m; ++i)
        d[i][0] = int(i);
    for (size_t j = 0; j <= n; ++j)
        d[0][j] = int(j);
    for (size_t i = 1; i <= m; ++i) {
        for (size_t j = 1; j <= n; ++j) {
            const int cost = query[i - 1] == item[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // Swapped neighbours cost one edit instead of two wrong characters. For "bac" against
            // "abc", cell 2, 2 becomes cell 0, 0 plus 1, and the equal c carries that 1 on to cell
            // 3, 3.
            if (i > 1 && j > 1 && query[i - 1] == item[j - 2] && query[i - 2] == item[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    // Each column of the last row is one prefix of the item, so an item longer than the text is
    // not charged for its tail: "abd" fits "abcdef" with one edit, through the prefix "abcd" or
    // "abc".
    return *std::min_element(d[m].begin(), d[m].end()) <= 1;
}

// The cost of the likeliest single edit that turns some prefix of @p item
// into @p query, by trying every edit of every prefix; 0 for a plain prefix,
// -1 for none.
int likeliestEditCost(const std::vector<char32_t> &query, const std::vector<char32_t> &item)
{
    // Builds every edited prefix and compares it with the whole text, without using the table of
    // withinOneEdit(). The two references thus check each other: checkQuery() wants a cost for
    // every item the table calls a typo.
    const size_t m = query.size();
    int best = -1;
    auto take = [&best](int cost) {
        if (best < 0 || cost < best)
            best = cost;
    };
    // Zero is passed as the neighbour when the edit lies at an end of the text; the left neighbour
    // below uses the same zero at index 0.
    auto at = [](const std::vector<char32_t> &v, size_t i) {
        return i < v.size() ? v[i] : char32_t(0);
    };
    for (size_t len = 0; len <= item.size(); ++len) {
        const std::vector<char32_t> p(item.begin(), item.begin() + qsizetype(len));
        if (p == query)
            take(0);
        for (size_t i = 0; i < len; ++i) {
            std::vector<char32_t> v = p;
            // Equal neighbours are left out, since swapping them changes nothing and would report
            // an edit for a plain prefix.
            if (i + 1 < len && p[i] != p[i + 1]) {
                std::swap(v[i], v[i + 1]);
                // The swap takes up two places, so the right neighbour is at i + 2. For "bac"
                // typed for "abc" the call gets b as typed, a as meant, 0 to the left and c to the
                // right.
                if (v == query)
                    take(ZelTypoIndex::editCost(ZelTypoIndex::Swapped, int(i), query[i], p[i], i ? query[i - 1] : 0,
                                                at(query, i + 2)));
            }
            v = p;
            // The text lacks this character of the item, so there is no typed one to pass and both
            // neighbours come from the item's prefix. For "abd" and the prefix "abcd" the lost
            // character is c, between b and d.
            v.erase(v.begin() + qsizetype(i));
            if (v == query)
                take(ZelTypoIndex::editCost(ZelTypoIndex::Missing, int(i), 0, p[i], i ? p[i - 1] : 0, at(p, i + 1)));
            // A wrong character keeps the length, so only the prefix as long as the text can fit,
            // and places that already agree are no edit.
            if (len == m && i < m && query[i] != p[i]) {
                v = p;
                v[i] = query[i];
                if (v == query)
                    take(ZelTypoIndex::editCost(ZelTypoIndex::Wrong, int(i), query[i], p[i], i ? query[i - 1] : 0,
                                                at(query, i + 1)));
            }
        }
        if (len + 1 == m) {
            // The index runs up to and including the prefix length, so an extra character at the
            // very end is tried too. It stays within the text, which is one longer than the prefix
            // here.
            for (size_t i = 0; i <= len; ++i) {
                std::vector<char32_t> v = p;
                v.insert(v.begin() + qsizetype(i), query[i]);
                if (v == query)
                    take(ZelTypoIndex::editCost(ZelTypoIndex::Extra, int(i), query[i], 0, i ? query[i - 1] : 0,
                                                at(query, i + 1)));
            }
        }
    }
    return best;
}

// The default sorter's collation: the default locale's, case sensitive.
const QCollator &collator()
{
    // Made on the first call and kept for the life of the process, across inputs, so a default
    // locale set later would not be picked up.
    static const QCollator c = [] {
        QCollator made{QLocale()};
        made.setCaseSensitivity(Qt::CaseSensitive);
        return made;
    }();
    return c;
}

// Reversed code unit order: a sorter nothing else would give.
void reverseSorter(QStringList &l)
{
    std::stable_sort(l.begin(), l.end(), [](const QString &a, const QString &b) {
        return b < a;
    });
}

// Drives one object with changing match settings next to a second one and a small model of the
// stored items. The second object gets the same items, order, sorter, mode and case setting, but
// never match kinds, folding or a limit. With the layer on, results are compared with the model;
// with it off, with the second object. Every change must reach all parties concerned, or later
// checks report differences that are not there.
struct Harness {
    ZelCompletion c;
    ZelCompletion plain;
    QHash<QString, Item> items;
    quint64 nextSeq = 0;
    // Chosen once in run() before the first item is added and not changed after that; the weights
    // in the model are counted by it.
    ZelCompletion::CompOrder order = ZelCompletion::Insertion;
    ZelCompletion::MatchKinds kinds = ZelCompletion::AllMatchKinds;
    ZelCompletion::MatchFolding folding = ZelCompletion::NoFolding;
    bool ignoreCase = false;
    // True unless the kinds are Prefix alone and there is no folding. It selects checkQuery() or
    // checkPlain(), so it has to be worked out again after each change of either setting.
    bool layerOn = true;
    // Kept apart from the kinds so that drawing new kinds in the middle of a run does not lose the
    // typo setting.
    bool typos = false;
    bool defaultSorter = false;
    // Zero means no limit; run() replaces the starting value with 0 to 5.
    int limit = 1000;

    // Ignoring case counts as case folding for matching, but it does not switch the layer on,
    // which is why layerOn looks at the plain folding setting instead.
    ZelCompletion::MatchFolding effectiveFolding() const
    {
        return folding | (ignoreCase ? ZelCompletion::FoldCase : ZelCompletion::NoFolding);
    }

    void add(const QString &item, quint32 weight)
    {
        c.addItem(item, weight);
        plain.addItem(item, weight);
        // Both objects are still given such items, but the model leaves them out, so checkQuery()
        // expects that they never appear in a result.
        if (item.isEmpty() || item.contains(QChar(0)))
            return;
        // Outside Weighted order each add counts one, whatever weight is given. Adding an item
        // twice with weight 3 makes 6 in Weighted order and 2 in the others; a weight of 0 counts
        // as 1. Adding a known item again keeps its sequence number.
        const quint32 inc = (order == ZelCompletion::Weighted && weight > 1) ? weight : 1;
        auto it = items.find(item);
        if (it == items.end())
            items.insert(item, Item{inc, nextSeq++});
        else
            it->weight += inc;
    }

    // Takes the item out whole, whatever its weight. If it is added again later it gets a new
    // sequence number and ranks after the items that stayed.
    void remove(const QString &item)
    {
        c.removeItem(item);
        plain.removeItem(item);
        items.remove(item);
    }

    // The layer was switched on again: its order is the tree's order now.
    void renumberFromTree()
    {
        const QStringList list = c.items();
        for (QString entry : list) {
            // In Weighted order each entry ends in a colon and the weight, so "ab:3" must become
            // "ab" before the lookup. Cutting at the last colon leaves any colon within the item
            // alone.
            if (order == ZelCompletion::Weighted)
                entry = entry.left(entry.lastIndexOf(QLatin1Char(':')));
            auto it = items.find(entry);
            ZEL_FUZZ_CHECK(it != items.end(), "items() has %s, not stored", zelFuzzShow(entry).constData());
            // Numbers go on from the running counter, so the listed items rank as listed and
            // anything added later comes after them.
            it->seq = nextSeq++;
        }
    }

    // Tier by brute force: 0 exact, 1 prefix, 2 word start, 3 substring, 4 fuzzy, 5 typo, 6 none.
    int tierOf(const QString &item, const QString &text) const
    {
        const ZelCompletion::MatchFolding f = effectiveFolding();
        const QString fi = ZelMatcher::fold(item, f);
        const QString ft = ZelMatcher::fold(text, f);
        if (ft.isEmpty())
            return 6;
        bool wordStart = false;
        if (kinds & ZelCompletion::WordStart) {
            // The text is folded first and then split; each word has to begin at some word start,
            // in any order, and two words may use the same start. So "b a" finds "a-b".
            const QStringList words = ft.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // A text of spaces alone has no words, and without this test it would match every item
            // as a word start.
            bool all = !words.isEmpty();
            const std::vector<qsizetype> starts = wordStarts(item);
            for (const QString &w : words) {
                bool found = false;
                // Starts are taken from the item as stored, because folding may remove the
                // capitals that mark them. Only the rest of the item from each start is folded for
                // the comparison.
                for (qsizetype s : starts)
                    found = found || ZelMatcher::fold(QStringView(item).mid(s), f).startsWith(w);
                all = all && found;
            }
            wordStart = all;
        }
        // Equal is every kind but word starts and typos (which need three characters).
        if (fi == ft && ((kinds & ~(ZelCompletion::WordStart | ZelCompletion::Typo)) || wordStart))
            return 0;
        // The tests run from best to worst and the first hit decides. With all kinds on and no
        // folding, "ab" gives tier 0 for "ab", 1 for "abc", 2 for "c-ab", 3 for "cab" and 4 for
        // "a-b".
        if (kinds & ZelCompletion::Prefix && fi.startsWith(ft))
            return 1;
        if (wordStart)
            return 2;
        if (kinds & ZelCompletion::Substring && fi.contains(ft))
            return 3;
        if (kinds & ZelCompletion::Fuzzy && subsequence(points(fi), points(ft)))
            return 4;
        // (A text with U+0000 matches nothing, not even with that as the extra character.)
        if (kinds & ZelCompletion::Typo && !ft.contains(QChar(0)) && withinOneEdit(points(ft), points(fi)))
            return 5;
        return 6;
    }

    // Ranges count code units of the item as stored, while matching works on folded text. So the
    // form of the ranges is checked first, then the covered pieces are joined, folded and held
    // against the folded text by the rule of the tier.
    void checkRanges(const ZelMatch &m, const QString &text, int tier) const
    {
        const QString item = m.text();
        const QList<ZelMatch::Range> ranges = m.ranges();
        const ZelCompletion::MatchFolding f = effectiveFolding();
        const QString ft = ZelMatcher::fold(text, f);
        ZEL_FUZZ_CHECK(!ranges.isEmpty(), "no ranges for %s", zelFuzzShow(item).constData());
        // With -1 the first range may start at 0. Later ones must start past the end of the one
        // before, not at it, so touching ranges have to be reported as one: after 0+2 the next may
        // start at 3 at the earliest.
        qsizetype end = -1;
        QString matched;
        for (const ZelMatch::Range &r : ranges) {
            ZEL_FUZZ_CHECK(r.length > 0 && r.start > end && r.start + r.length <= item.size(),
                           "bad range %lld+%lld in %s", (long long)r.start, (long long)r.length,
                           zelFuzzShow(item).constData());
            // Both ends are tested, since cutting between the halves of a pair would highlight
            // half a character. A half that stands alone may lie at an edge.
            ZEL_FUZZ_CHECK(r.start == 0 || !item.at(r.start).isLowSurrogate()
                               || !item.at(r.start - 1).isHighSurrogate(),
                           "range splits a pair in %s", zelFuzzShow(item).constData());
            const qsizetype e = r.start + r.length;
            ZEL_FUZZ_CHECK(e == item.size() || !item.at(e).isLowSurrogate() || !item.at(e - 1).isHighSurrogate(),
                           "range splits a pair in %s", zelFuzzShow(item).constData());
            end = e;
            matched += item.mid(r.start, r.length);
        }
        // The covered text may fold to more than was typed, as a range holds whole characters:
        // where sharp s folds to "ss", typing one s covers all of it. Hence the tests below ask
        // for containment rather than equality.
        const QString fm = ZelMatcher::fold(matched, f);
        if (tier <= 1) {
            ZEL_FUZZ_CHECK(ranges.size() == 1 && ranges[0].start == 0 && fm.startsWith(ft),
                           "prefix ranges of %s for %s", zelFuzzShow(item).constData(), zelFuzzShow(text).constData());
        } else if (tier == 3) {
            ZEL_FUZZ_CHECK(ranges.size() == 1 && fm.contains(ft), "substring ranges of %s for %s",
                           zelFuzzShow(item).constData(), zelFuzzShow(text).constData());
        } else if (tier == 4) {
            ZEL_FUZZ_CHECK(subsequence(points(fm), points(ft)), "fuzzy ranges of %s for %s",
                           zelFuzzShow(item).constData(), zelFuzzShow(text).constData());
        } else if (tier == 5) {
            // All typed characters but the mistaken one, within the prefix
            // that is one edit from the text.
            ZEL_FUZZ_CHECK(points(fm).size() + 1 >= points(ft).size(), "typo ranges of %s for %s",
                           zelFuzzShow(item).constData(), zelFuzzShow(text).constData());
        } else {
            const QStringList words = ft.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (const QString &w : words) {
                bool found = false;
                for (const ZelMatch::Range &r : ranges) {
                    // The word may begin anywhere within a range, because the ranges of
                    // neighbouring words can have been joined into one, but it has to end within
                    // that same range.
                    for (qsizetype o = r.start; o < r.start + r.length && !found; ++o)
                        found = ZelMatcher::fold(QStringView(item).mid(o, r.start + r.length - o), f).startsWith(w);
                }
                ZEL_FUZZ_CHECK(found, "word %s not in the ranges of %s", zelFuzzShow(w).constData(),
                               zelFuzzShow(item).constData());
            }
        }
    }

    // Works out the expected tier of every item, then walks the ranked list once, checking
    // membership, tier, weight, score, order and ranges. The other ways of asking are compared
    // with that list afterwards. It is valid only while the layer is on.
    void checkQuery(const QString &text)
    {
        const QList<ZelMatch> ranked = c.rankedMatches(text);
        // The expected set with tiers.
        QHash<QString, int> expected;
        for (auto it = items.cbegin(); it != items.cend(); ++it) {
            const int t = tierOf(it.key(), text);
            if (t < 6)
                expected.insert(it.key(), t);
        }
        if (ranked.size() != expected.size()) {
            QStringList got;
            for (const ZelMatch &m : ranked)
                got.append(m.text());
            ZEL_FUZZ_CHECK(false, "ranked matches of %s (kinds %d, folding %d): %s, expected %s",
                           zelFuzzShow(text).constData(), int(kinds), int(effectiveFolding()),
                           zelFuzzShow(got).constData(), zelFuzzShow(QStringList(expected.keys())).constData());
        }
        const QString ft = ZelMatcher::fold(text, effectiveFolding());
        QStringList texts;
        int previousTier = -1;
        for (qsizetype i = 0; i < ranked.size(); ++i) {
            const ZelMatch &m = ranked.at(i);
            texts.append(m.text());
            ZEL_FUZZ_CHECK(expected.contains(m.text()), "unexpected match %s of %s", zelFuzzShow(m.text()).constData(),
                           zelFuzzShow(text).constData());
            const int tier = expected.value(m.text());
            // Exactness is asked before the kind, as it is a tier of its own here. The numbers
            // must stay those of tierOf(); a kind not named counts as fuzzy.
            const int got = m.isExact()           ? 0
                : m.kind() == ZelMatch::Prefix    ? 1
                : m.kind() == ZelMatch::WordStart ? 2
                : m.kind() == ZelMatch::Substring ? 3
                : m.kind() == ZelMatch::Typo      ? 5
                                                  : 4;
            ZEL_FUZZ_CHECK(got == tier, "%s for %s: tier %d, expected %d", zelFuzzShow(m.text()).constData(),
                           zelFuzzShow(text).constData(), got, tier);
            ZEL_FUZZ_CHECK(tier >= previousTier, "tiers out of order at %s", zelFuzzShow(m.text()).constData());
            const Item item = items.value(m.text());
            ZEL_FUZZ_CHECK(m.weight() == item.weight, "weight of %s: %u, expected %u",
                           zelFuzzShow(m.text()).constData(), m.weight(), item.weight);
            if (tier == 4) {
                const QString fi = ZelMatcher::fold(m.text(), effectiveFolding());
                // Word starts in folded code points: where the fold of the
                // text before a starting character ends.
                std::vector<bool> starts;
                const std::vector<qsizetype> ws = wordStarts(m.text());
                const std::vector<char32_t> fp = points(fi);
                // One flag per folded code point. If sharp s folds to "ss", the word start at A in
                // a sharp s followed by A is code unit 1 of the item but index 2 here, because the
                // text before it folds to two.
                starts.assign(fp.size(), false);
                for (qsizetype s : ws) {
                    const QString before = ZelMatcher::fold(QStringView(m.text()).left(s), effectiveFolding());
                    const QString at = ZelMatcher::fold(QStringView(m.text()).mid(s), effectiveFolding());
                    // A start whose rest folds to nothing would give an index one past the end of
                    // the flags, so it is left out.
                    if (!at.isEmpty() && fi.startsWith(before))
                        starts[points(before).size()] = true;
                }
                std::vector<int> positions;
                std::vector<bool> syllables;
                // Has to come after all word starts are marked, because the syllables are worked
                // out from them.
                ZelMatcher::syllableStarts(fp, starts, syllables);
                // The cost of what was left unmatched does not depend on the alignment, so it is
                // taken off once, after the maximum. Tier 4 means that an alignment exists, so the
                // search cannot return the lowest int and the subtraction cannot overflow on it.
                const int best = bestFuzzyScore(fp, starts, syllables, points(ft), 0, 0, positions)
                    - ZelMatcher::unmatchedCost(fi, ft, points(ft).size(), ZelMatcher::TierFuzzy);
                ZEL_FUZZ_CHECK(m.score() == best, "fuzzy score of %s for %s: %d, best %d",
                               zelFuzzShow(m.text()).constData(), zelFuzzShow(text).constData(), m.score(), best);
            }
            if (tier == 5) {
                // The likeliest edit of all that fit sets the score.
                const std::vector<char32_t> typed = points(ft);
                const int cost = likeliestEditCost(typed, points(ZelMatcher::fold(m.text(), effectiveFolding())));
                ZEL_FUZZ_CHECK(cost >= 0 && m.score() == ZelTypoIndex::score(typed.size(), cost),
                               "typo score of %s for %s: %d, edit cost %d", zelFuzzShow(m.text()).constData(),
                               zelFuzzShow(text).constData(), m.score(), cost);
            }
            // Comparing each match with the one before it in the same tier is enough, since the
            // orders below are transitive. They are also strict, down to the sequence number or
            // the text.
            if (i > 0 && ranked.at(i - 1).isExact() == m.isExact() && tier == previousTier) {
                const ZelMatch &p = ranked.at(i - 1);
                const Item pi = items.value(p.text());
                // Lengths are taken after folding, in code units, and serve only to separate typos
                // of equal score.
                const qsizetype pl = ZelMatcher::fold(p.text(), effectiveFolding()).size();
                const qsizetype ml = ZelMatcher::fold(m.text(), effectiveFolding()).size();
                // Typos: the fit, then the shorter item, then the order.
                const bool typoAfter =
                    p.score() > m.score() || (p.score() == m.score() && (pl < ml || (pl == ml && pi.seq < item.seq)));
                // In Insertion order both weights are set to 0, so only the fit, length and
                // sequence decide. In Sorted order typos follow the sorter like every other tier.
                if (tier == 5 && order != ZelCompletion::Sorted) {
                    const qint32 wa = order == ZelCompletion::Weighted ? qint32(pi.weight) : 0;
                    const qint32 wb = order == ZelCompletion::Weighted ? qint32(item.weight) : 0;
                    ZEL_FUZZ_CHECK(wa > wb || (wa == wb && typoAfter), "typo %s before %s",
                                   zelFuzzShow(p.text()).constData(), zelFuzzShow(m.text()).constData());
                } else if (order == ZelCompletion::Insertion && tier == 4) {
                    ZEL_FUZZ_CHECK(p.score() > m.score() || (p.score() == m.score() && pi.seq < item.seq),
                                   "fuzzy %s before %s in Insertion order", zelFuzzShow(p.text()).constData(),
                                   zelFuzzShow(m.text()).constData());
                } else if (order == ZelCompletion::Insertion) {
                    ZEL_FUZZ_CHECK(pi.seq < item.seq, "%s before %s in Insertion order",
                                   zelFuzzShow(p.text()).constData(), zelFuzzShow(m.text()).constData());
                } else if (order == ZelCompletion::Sorted && defaultSorter) {
                    // The default sorter: a stable sort by the locale's collation.
                    const int collated = collator().compare(p.text(), m.text());
                    // Different texts can collate as equal, and then the stable sort must have
                    // kept their earlier order.
                    ZEL_FUZZ_CHECK(collated < 0 || (collated == 0 && pi.seq < item.seq),
                                   "%s before %s against the default sorter", zelFuzzShow(p.text()).constData(),
                                   zelFuzzShow(m.text()).constData());
                } else if (order == ZelCompletion::Sorted) {
                    // Stored texts are distinct, so the reversed order never has a tie and no
                    // sequence number is needed.
                    ZEL_FUZZ_CHECK(p.text() > m.text(), "%s before %s against the sorter",
                                   zelFuzzShow(p.text()).constData(), zelFuzzShow(m.text()).constData());
                } else {
                    const qint32 wa = qint32(pi.weight), wb = qint32(item.weight);
                    ZEL_FUZZ_CHECK(
                        wa > wb
                            || (wa == wb && (p.score() > m.score() || (p.score() == m.score() && pi.seq < item.seq))),
                        "%s before %s in Weighted order", zelFuzzShow(p.text()).constData(),
                        zelFuzzShow(m.text()).constData());
                }
            }
            previousTier = tier;
            checkRanges(m, text, tier);
        }
        // The lists hold the best matchLimit() of them.
        const QStringList top = limit > 0 ? texts.mid(0, limit) : texts;
        const QStringList all = c.allMatches(text);
        ZEL_FUZZ_CHECK(all == top, "allMatches(%s) = %s, ranked %s, limit %d", zelFuzzShow(text).constData(),
                       zelFuzzShow(all).constData(), zelFuzzShow(texts).constData(), limit);
        ZEL_FUZZ_CHECK(c.allWeightedMatches(text).list(true) == top, "allWeightedMatches(%s) out of rank",
                       zelFuzzShow(text).constData());
        // The model's zero for no limit is passed as -1 here.
        const QList<ZelMatch> limited = c.rankedMatches(text, limit > 0 ? limit : -1);
        ZEL_FUZZ_CHECK(limited == ranked.mid(0, top.size()), "rankedMatches(%s, %d) differs from the head of all",
                       zelFuzzShow(text).constData(), limit);
        // This call sets the state that the two calls without a text below read, so the three must
        // stay in this order. It returns the best match, so the first nextMatch() must give the
        // second one.
        const QString first = c.makeCompletion(text);
        ZEL_FUZZ_CHECK(first == (texts.isEmpty() ? QString() : texts.first()), "makeCompletion(%s) = %s",
                       zelFuzzShow(text).constData(), zelFuzzShow(first).constData());
        ZEL_FUZZ_CHECK(c.allMatches() == top, "allMatches() after makeCompletion(%s)", zelFuzzShow(text).constData());
        if (top.size() > 1) {
            ZEL_FUZZ_CHECK(c.nextMatch() == top.at(1), "nextMatch() after %s", zelFuzzShow(text).constData());
        }
    }

    // With the default kinds the object is the plain one, bit for bit.
    void checkPlain(const QString &text)
    {
        // Both objects get the same calls in the same order, because nextMatch() and
        // hasMultipleMatches() answer for the completion made just before.
        ZEL_FUZZ_CHECK(c.allMatches(text) == plain.allMatches(text), "allMatches(%s) differs from plain",
                       zelFuzzShow(text).constData());
        ZEL_FUZZ_CHECK(c.makeCompletion(text) == plain.makeCompletion(text), "makeCompletion(%s) differs from plain",
                       zelFuzzShow(text).constData());
        ZEL_FUZZ_CHECK(c.nextMatch() == plain.nextMatch(), "nextMatch() differs from plain");
        ZEL_FUZZ_CHECK(c.hasMultipleMatches() == plain.hasMultipleMatches(), "multiple matches differ from plain");
        QStringList ranked;
        for (const ZelMatch &m : c.rankedMatches(text))
            ranked.append(m.text());
        // Even with the layer off, ranked matches have to give the same texts in the same order as
        // the plain list.
        ZEL_FUZZ_CHECK(ranked == plain.allMatches(text), "rankedMatches(%s) with the default kinds",
                       zelFuzzShow(text).constData());
    }

    // Three of four first bytes cut the text out of a stored item, so that queries often hit; bit
    // 4 then adds up to two drawn characters, which makes near misses. The remainder, or an empty
    // store, gives a free text.
    QString pickText(ZelFuzzReader &in)
    {
        const uint8_t how = in.byte();
        if ((how & 3) != 0 && !items.isEmpty()) {
            QStringList keys = items.keys();
            // The order of hash keys can differ between runs. Sorting them makes the same input
            // pick the same item, so a finding can be replayed.
            std::sort(keys.begin(), keys.end());
            const QString item = keys.at(in.byte() % keys.size());
            const qsizetype from = in.byte() % (item.size() + 1);
            // The piece may be empty or cut a pair in half. For "a-bc", bytes 2 and 5 give start 2
            // % 5 = 2 and length 5 % 3 = 2, so "bc".
            QString piece = item.mid(from, in.byte() % (item.size() - from + 1));
            if (how & 4)
                piece += makeText(in, 2);
            return piece;
        }
        return makeText(in, 5);
    }

    // Reads the settings first, then up to 40 operations, each of which changes the objects and
    // the model together or queries them. Settings are packed into few bytes, so changing how one
    // byte is used gives saved inputs another meaning.
    void run(ZelFuzzReader &in)
    {
        const uint8_t setup = in.byte();
        // Both ways of finding the items that hold the typed code units.
        ZelMatcher::s_listsFrom = (setup & 6) == 6 ? 0 : 4096;
        order = ZelCompletion::CompOrder(setup % 3);
        c.setOrder(order);
        plain.setOrder(order);
        // Sorted order by a sorter of its own, or by the default one (which
        // the limited lists sort partially).
        defaultSorter = order == ZelCompletion::Sorted && (in.byte() & 1);
        // The byte that chooses the sorter is read in Sorted order only, so in that order the rest
        // of the input is read one byte later.
        if (order == ZelCompletion::Sorted && !defaultSorter) {
            c.setSorterFunction(reverseSorter);
            plain.setSorterFunction(reverseSorter);
        }
        // The result is 1 to 15, so never an empty set of kinds. A setup byte of 28 gives order 28
        // % 3 = 1 and kinds 1 + 7 % 15 = 8.
        kinds = ZelCompletion::MatchKinds(1 + (setup >> 2) % 15);
        c.setMatchKinds(kinds);
        layerOn = kinds != ZelCompletion::Prefix || folding != ZelCompletion::NoFolding;
        c.setCompletionMode(ZelCompletion::CompletionDropdown);
        plain.setCompletionMode(ZelCompletion::CompletionDropdown);
        // Small limits, so that the best tiers fill them from the sorted
        // indexes alone.
        const uint8_t limitByte = in.byte();
        // One byte holds several settings as digits of mixed base. For 50 the limit is 50 % 6 = 2,
        // typos are off as 8 is even, and the threshold for slices is 1, from 50 / 12 = 4, which
        // is no multiple of 3, and 50 / 36 = 1.
        limit = limitByte % 6;
        c.setMatchLimit(limit);
        typos = (limitByte / 6) & 1;
        kinds |= typos ? ZelCompletion::Typo : ZelCompletion::MatchKinds();
        c.setMatchKinds(kinds);
        // No renumbering is needed here, whatever the layer was before, because nothing is stored
        // yet.
        layerOn = kinds != ZelCompletion::Prefix || folding != ZelCompletion::NoFolding;
        // And both ways of testing the items: one by one, or in slices side
        // by side.
        ZelMatcher::s_parallelFrom = (limitByte / 12) % 3 == 0 ? 16384 : (limitByte / 36) % 4;

        int ops = 0;
        while (!in.atEnd() && ops++ < 40) {
            const uint8_t op = in.byte() % 12;
            switch (op) {
            case 0:
            case 1:
            case 2:
                add(makeText(in), uint32_t(in.byte() % 4));
                break;
            case 3:
                if (!items.isEmpty() && (in.byte() & 1)) {
                    QStringList keys = items.keys();
                    std::sort(keys.begin(), keys.end());
                    remove(keys.at(in.byte() % keys.size()));
                } else {
                    remove(makeText(in));
                }
                break;
            case 4:
                if (in.byte() % 4 == 0) {
                    c.clear();
                    plain.clear();
                    // The sequence counter is not reset; later items only need larger numbers than
                    // earlier ones.
                    items.clear();
                }
                break;
            case 5: {
                // Read before the kinds change, since only a step from off to on takes over the
                // order of the tree. A change while the layer stays on must keep the numbers.
                const bool wasOn = layerOn;
                kinds = ZelCompletion::MatchKinds(1 + in.byte() % 15);
                kinds |= typos ? ZelCompletion::Typo : ZelCompletion::MatchKinds();
                c.setMatchKinds(kinds);
                layerOn = kinds != ZelCompletion::Prefix || folding != ZelCompletion::NoFolding;
                if (layerOn && !wasOn)
                    renumberFromTree();
                break;
            }
            case 6: {
                const bool wasOn = layerOn;
                folding = ZelCompletion::MatchFolding(in.byte() % 4);
                c.setMatchFolding(folding);
                layerOn = kinds != ZelCompletion::Prefix || folding != ZelCompletion::NoFolding;
                if (layerOn && !wasOn)
                    renumberFromTree();
                break;
            }
            case 7:
                // Goes to both objects and leaves the layer as it is, so both checkQuery() and
                // checkPlain() run with case ignored.
                ignoreCase = in.byte() & 1;
                c.setIgnoreCase(ignoreCase);
                plain.setIgnoreCase(ignoreCase);
                break;
            case 8: {
                // Typing: every prefix of a text in turn, so the grown-text
                // path runs.
                const QString text = pickText(in);
                // Steps by code unit, so a text with a pair is also queried with only its first
                // half typed.
                for (qsizetype n = 1; n <= text.size(); ++n) {
                    if (layerOn)
                        checkQuery(text.left(n));
                    else
                        checkPlain(text.left(n));
                }
                break;
            }
            default: {
                const QString text = pickText(in);
                if (layerOn)
                    checkQuery(text);
                else
                    checkPlain(text);
                break;
            }
            }
        }
    }
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

// Each input gets a new harness, and run() sets the matcher's static thresholds before anything is
// queried, so the values left by an earlier input have no effect on this one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZelFuzzReader in(data, size);
    Harness h;
    h.run(in);
    return 0;
}
