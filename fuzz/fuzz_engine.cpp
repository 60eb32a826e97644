// Fuzz harness for ZelCompletion: the input decodes into a sequence of
// operations; every result is checked against a reference model of the item
// set (texts and weights) and of the rotation state, and against the
// engine's own invariants.
#include "fuzzinput.h"

#include <zelcompletion.h>
#include <zelcompletionmatches.h>

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <optional>

namespace
{
// Code units the texts are made of: few enough to collide often, with
// letter case pairs, characters whose case mapping is special, surrogates,
// the colon of the weighted text form and U+0000.
const char16_t alphabet[] = {
    u'a',
    u'b',
    u'c',
    u'A',
    u'B',
    u'C',
    u'a',
    u'b',
    u':',
    u'1',
    u'5',
    u' ',
    0x00DF /* sharp s */,
    0x00C9,
    0x00E9,
    0x0130 /* dotted I */,
    0x0131 /* dotless i */,
    0x017F /* long s */,
    0x212A /* Kelvin */,
    0x03A3,
    0x03C2,
    0x03C3,
    0xD83D,
    0xDE00,
    0xD800,
    0xDC00,
    0xDBFF,
    0xDFFF,
    0x0000,
    0xFFFF,
};
// The alphabet has 30 entries, with 'a' and 'b' listed twice so that they come up about twice as
// often as the other units. Adding or removing an entry changes what every existing input decodes
// to.
constexpr int alphabetSize = int(sizeof alphabet / sizeof alphabet[0]);

// Reads a length byte, then one byte per unit, plus a 16-bit value where that byte is 250 or more.
// The length runs from 0 to maxLength inclusive, so empty texts are a normal result and callers
// must cope with them.
QString makeText(ZelFuzzReader &in, int maxLength = 7)
{
    const int len = in.byte() % (maxLength + 1);
    QString s;
    s.reserve(len);
    for (int i = 0; i < len; ++i) {
        const uint8_t b = in.byte();
        if (b >= 250)
            s.append(QChar(in.u16())); // any code unit at all
        else
            s.append(QChar(alphabet[b % alphabetSize]));
    }
    return s;
}

// Bytes below 200 pick from the table, 20 byte values for each of its ten entries; the rest read a
// free 32-bit value. The table holds both sides of the signed limit because weights add up as
// unsigned but are ordered as signed in the match lists.
uint32_t makeWeight(ZelFuzzReader &in)
{
    static const uint32_t weights[] = {0, 1, 2, 3, 5, 1000, 0x7fffffffu, 0x80000000u, 0xfffffffeu, 0xffffffffu};
    const uint8_t b = in.byte();
    if (b < 200)
        return weights[b % (sizeof weights / sizeof weights[0])];
    return in.u32();
}

// The model drops empty texts and texts containing U+0000 when they are added, and thereby
// requires the engine to do the same. An engine that kept one would fail the size comparison in
// checkItems().
bool storable(const QString &item)
{
    return !item.isEmpty() && !item.contains(QChar(0));
}

// The all-matches search's notion of "extends the text": exact, or, with
// ignore-case, each letter of the text may also match its single-unit
// other case.
QChar otherCase(QChar ch)
{
    // Lower case is tried first and upper case only if that changed nothing: 'A' gives 'a', 'a'
    // gives 'A', and a unit without a single-unit counterpart gives itself. The mapping is not
    // symmetric: the Kelvin sign gives 'k', but 'k' gives 'K'.
    QChar alt = ch.toLower();
    if (alt == ch)
        alt = ch.toUpper();
    return alt;
}

// The other case is taken of the text's unit, not of the item's, so the direction matters. Text
// "aB" accepts item "Ab", and a Kelvin sign in the text accepts 'k' in the item, but 'k' in the
// text does not accept a Kelvin sign in the item. An item equal to the text counts as extending
// it, and units that are not letters, such as surrogates, must be identical.
bool extendsText(const QString &item, const QString &text, bool ignoreCase)
{
    if (item.size() < text.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar t = text.at(i);
        const QChar c = item.at(i);
        if (c == t)
            continue;
        if (ignoreCase && t.isLetter() && c == otherCase(t))
            continue;
        return false;
    }
    return true;
}

void sortByCodeUnits(QStringList &l)
{
    std::sort(l.begin(), l.end());
}

void sortReversed(QStringList &l)
{
    std::sort(l.begin(), l.end(), [](const QString &a, const QString &b) {
        return b < a;
    });
}

// Many texts compare equal here, so the sort has to be stable: checkMatchList() sorts an already
// sorted list again and expects it to come back unchanged.
void sortByLength(QStringList &l)
{
    std::stable_sort(l.begin(), l.end(), [](const QString &a, const QString &b) {
        return a.size() < b.size();
    });
}

// The plain reference the engine is compared with: a flat hash of texts and weights instead of a
// tree, plus the settings and the rotation state. Each operation in Harness::run() that changes
// the engine must make the same change here, or later checks report a difference that is not
// there.
struct Model {
    QHash<QString, uint32_t> weights; // item → end-marker weight
    // These defaults have to equal those of a newly built ZelCompletion, since the harness starts
    // checking without calling any setter first.
    ZelCompletion::CompOrder order = ZelCompletion::Insertion;
    ZelCompletion::CompletionMode mode = ZelCompletion::CompletionDropdown;
    bool ignoreCase = false;
    // Switching ignore-case off does not discard the accumulated list, so that list may still hold
    // items differing from the text in case. checkRotation() uses this flag to go on accepting
    // them until the list is filled afresh.
    bool ignoreCaseEverSet = false; // since the accumulator was last filled fresh
    ZelCompletion::SorterFunction sorter; // empty: the engine's default
    QString previousText; // null: none
    std::optional<QStringList> rotation; // the accumulator's list, if filled
    bool rotationNeedsSort = false; // a new sorter came since it was sorted
    int rotationIndex = 0;

    // The object's sorter: the installed one, else the default, which
    // collates by the default locale, case-sensitively and stably.
    void sort(QStringList &l) const
    {
        if (sorter) {
            sorter(l);
            return;
        }
        // The collator is built anew on each call, so it follows the default locale that
        // LLVMFuzzerTestOneInput() sets for the current input.
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseSensitive);
        std::stable_sort(l.begin(), l.end(), [&](const QString &a, const QString &b) {
            return collator.compare(a, b) < 0;
        });
    }

    // Forgets the previous text as well as the list, so a rotation that follows searches for a
    // null text and finds nothing. Not every change of the items calls this: adding with an
    // explicit weight and insertItems() leave the rotation as it was.
    void dropRotation()
    {
        rotation.reset();
        rotationIndex = 0;
        previousText = QString();
    }

    void add(const QString &item, uint32_t weight)
    {
        if (!storable(item))
            return;
        // Weights 0 and 1 both count as one occurrence, and outside Weighted order every addition
        // counts as one. Adding "a" twice with weight 5 stores 10 in Weighted order but 2 in the
        // others; 0xffffffff plus 5 wraps to 4.
        const uint32_t inc = (order == ZelCompletion::Weighted && weight > 1) ? weight : 1;
        weights[item] += inc; // wraps modulo 2^32
    }

    void insertItems(const QStringList &list)
    {
        for (const QString &text : list) {
            if (order != ZelCompletion::Weighted) {
                add(text, 0);
                continue;
            }
            // Only the last colon separates the weight, so "a:b:5" is item "a:b" with weight 5.
            // Without a colon, or with the only one in front as in ":5", the whole text is the
            // item.
            const qsizetype i = text.lastIndexOf(QLatin1Char(':'));
            if (i <= 0) {
                add(text, 0);
                continue;
            }
            bool ok = false;
            // An empty, malformed or too large number still removes the suffix: "a:x" and
            // "a:4294967296" both add "a" with weight 0, which add() then counts as 1.
            uint32_t w = QStringView(text).mid(i + 1).toUInt(&ok, 10);
            if (!ok)
                w = 0;
            add(text.left(i), w);
        }
    }

    // Scans all items and returns the matches in hash order, so callers may compare the result
    // only as a set. An empty text matches nothing here, unlike in the prefix modes, where it
    // matches every item.
    QStringList matchesOf(const QString &text, bool ic) const
    {
        QStringList out;
        if (text.isEmpty())
            return out;
        for (auto it = weights.cbegin(); it != weights.cend(); ++it) {
            if (extendsText(it.key(), text, ic))
                out.append(it.key());
        }
        return out;
    }
};

QSet<QString> toSet(const QStringList &l)
{
    return QSet<QString>(l.cbegin(), l.cend());
}

bool hasDuplicates(const QStringList &l)
{
    return toSet(l).size() != l.size();
}

// Drives one engine and one model side by side: run() decodes operations, applies each to both,
// and the check methods call the engine's queries and compare the answers with the model. The
// connected signals are counted so that emissions can be checked as well as return values.
class Harness
{
public:
    Harness()
    {
        // Connections to a lambda without a context object are direct, so the counters and the
        // last arguments are up to date as soon as the engine call that emitted returns.
        QObject::connect(&c, &ZelCompletion::match, [this](const QString &text) {
            ++matchSignals;
            lastMatchSignal = text;
        });
        QObject::connect(&c, &ZelCompletion::matches, [this](const QStringList &l) {
            ++matchesSignals;
            lastMatchesSignal = l;
        });
        QObject::connect(&c, &ZelCompletion::multipleMatches, [this] {
            ++multipleSignals;
        });
    }

    void run(ZelFuzzReader &in);

private:
    void checkItems();
    void checkMatchList(const QStringList &l, const QString &text, const char *what);
    void checkMakeCompletion(const QString &text);
    void checkRotation(bool next);
    void checkWeighted(const QString &text, bool withText);
    void checkSubstring(const QString &text);
    QString pickText(ZelFuzzReader &in);
    QStringList pickList(ZelFuzzReader &in);

    ZelCompletion c;
    Model m;
    int matchSignals = 0;
    // Counts only the lists that reach the tree-order test, because the other conditions in
    // checkMatchList() come first and short-circuit.
    int m_runChecks = 0; // the tree-order check walks every item: only every fourth list
    int matchesSignals = 0;
    int multipleSignals = 0;
    QString lastMatchSignal;
    QStringList lastMatchesSignal;
};

// A text to complete: often a prefix of a stored item, sometimes with the
// case of one letter flipped, else a fresh text.
QString Harness::pickText(ZelFuzzReader &in)
{
    // The bits of this byte steer the choice: the low two, unless both are zero, take a prefix of
    // a stored item; bit 2 flips the case of one unit; bit 3 appends up to two more units. With no
    // items stored, a fresh text is made whatever the bits say.
    const uint8_t how = in.byte();
    if ((how & 3) != 0 && !m.weights.isEmpty()) {
        // Sorted, so that an input means the same in every process
        // (QHash's order depends on a per-process seed).
        QStringList keys = m.weights.keys();
        std::sort(keys.begin(), keys.end());
        const QString item = keys.at(in.byte() % keys.size());
        // The modulus is one more than the size, so both the empty prefix and the whole item can
        // come out.
        QString prefix = item.left(in.byte() % (item.size() + 1));
        if ((how & 4) && !prefix.isEmpty()) {
            const qsizetype at = in.byte() % prefix.size();
            prefix[at] = otherCase(prefix.at(at));
        }
        if (how & 8)
            prefix += makeText(in, 2);
        return prefix;
    }
    return makeText(in);
}

// Makes up to five texts, some with ":weight" appended. The suffix is added whatever the current
// order is; outside Weighted order it simply becomes part of the item's text.
QStringList Harness::pickList(ZelFuzzReader &in)
{
    QStringList l;
    const int n = in.byte() % 6;
    for (int i = 0; i < n; ++i) {
        QString s = makeText(in);
        if (in.byte() & 1) // the weighted text form
            s += QLatin1Char(':') + QString::number(makeWeight(in));
        l.append(s);
    }
    return l;
}

void Harness::checkItems()
{
    // Equal sizes, every entry known to the model and no entry listed twice together prove that
    // both sides hold the same set, without a second pass over the model.
    const QStringList items = c.items();
    ZEL_FUZZ_CHECK(items.size() == m.weights.size(), "items() has %lld entries, model %lld: %s",
                   (long long)items.size(), (long long)m.weights.size(), zelFuzzShow(items).constData());
    ZEL_FUZZ_CHECK(c.isEmpty() == m.weights.isEmpty(), "isEmpty() disagrees");
    QSet<QString> seen;
    for (const QString &entry : items) {
        QString text = entry;
        if (m.order == ZelCompletion::Weighted) {
            // The text may contain colons of its own, so the weight is split off at the last one,
            // as Model::insertItems() does.
            const qsizetype colon = entry.lastIndexOf(QLatin1Char(':'));
            ZEL_FUZZ_CHECK(colon >= 0, "weighted item without weight: %s", zelFuzzShow(entry).constData());
            text = entry.left(colon);
            const QString weight = entry.mid(colon + 1);
            // Checked before the weight is compared, because value() returns 0 for an unknown key
            // and an item missing from the model would look like one of weight 0.
            ZEL_FUZZ_CHECK(m.weights.contains(text), "unknown item %s", zelFuzzShow(entry).constData());
            ZEL_FUZZ_CHECK(weight == QString::number(m.weights.value(text)), "item %s: model weight %u",
                           zelFuzzShow(entry).constData(), m.weights.value(text));
        }
        ZEL_FUZZ_CHECK(m.weights.contains(text), "items() holds %s, not stored", zelFuzzShow(text).constData());
        ZEL_FUZZ_CHECK(!seen.contains(text), "items() lists %s twice", zelFuzzShow(text).constData());
        seen.insert(text);
    }
}

// A list of all matches of text: exactly the model's matches, once each, in
// the order the object's order demands.
void Harness::checkMatchList(const QStringList &l, const QString &text, const char *what)
{
    // The model's matches come in hash order, so content is compared as sets first, with
    // duplicates ruled out separately, and the order is then tested on the engine's own list.
    const QStringList expected = m.matchesOf(text, m.ignoreCase);
    ZEL_FUZZ_CHECK(!hasDuplicates(l), "%s(%s) has duplicates: %s", what, zelFuzzShow(text).constData(),
                   zelFuzzShow(l).constData());
    ZEL_FUZZ_CHECK(toSet(l) == toSet(expected), "%s(%s) = %s, expected the set %s", what, zelFuzzShow(text).constData(),
                   zelFuzzShow(l).constData(), zelFuzzShow(expected).constData());
    if (m.order == ZelCompletion::Weighted) {
        for (qsizetype i = 1; i < l.size(); ++i) {
            // The order of match lists is that of signed 32-bit weights: 0xffffffff counts as -1
            // and so belongs after an item of weight 1. Comparing the unsigned values would demand
            // a different order.
            const int a = int(m.weights.value(l.at(i - 1)));
            const int b = int(m.weights.value(l.at(i)));
            ZEL_FUZZ_CHECK(a >= b, "%s(%s) not heaviest first: %s", what, zelFuzzShow(text).constData(),
                           zelFuzzShow(l).constData());
        }
    } else if (m.order == ZelCompletion::Sorted) {
        // Sorting a copy must change nothing. This allows any arrangement of items that compare
        // equal, since the length sorter and the default one are stable and keep the order they
        // are given.
        QStringList sorted = l;
        m.sort(sorted);
        ZEL_FUZZ_CHECK(sorted == l, "%s(%s) not sorted: %s", what, zelFuzzShow(text).constData(),
                       zelFuzzShow(l).constData());
    } else if (m.order == ZelCompletion::Insertion && !m.ignoreCase && !l.isEmpty() && (++m_runChecks & 3) == 0) {
        // Tree order: the matches are one contiguous run of items().
        const QStringList items = c.items();
        // With items() = "b", "ab", "ac" and text "a", the list must be exactly the two entries
        // from index 1 on. Case-insensitive lists are left out, as their matches can lie in
        // separate branches.
        const qsizetype start = items.indexOf(l.first());
        ZEL_FUZZ_CHECK(start >= 0 && items.mid(start, l.size()) == l, "%s(%s) = %s is not a run of items() %s", what,
                       zelFuzzShow(text).constData(), zelFuzzShow(l).constData(), zelFuzzShow(items).constData());
    }
}

void Harness::checkMakeCompletion(const QString &text)
{
    // Cleared right before the call, since allMatches() and other engine calls made by earlier
    // checks may not leak into these counts.
    matchSignals = matchesSignals = multipleSignals = 0;
    lastMatchSignal = QString();
    const ZelCompletion::CompletionMode mode = m.mode;
    // Worked out before previousText is overwritten further down. QString treats null and empty as
    // equal, so in manual mode an empty text counts as repeated even when there is no previous
    // text.
    const bool repeatedManual = mode == ZelCompletion::CompletionManual && text == m.previousText;
    const QString result = c.makeCompletion(text);

    // This mode returns before the model is touched: the accumulated list, its index and the
    // previous text all survive the call.
    if (mode == ZelCompletion::CompletionNone) {
        ZEL_FUZZ_CHECK(result.isNull(), "CompletionNone returned %s", zelFuzzShow(result).constData());
        ZEL_FUZZ_CHECK(matchSignals + matchesSignals + multipleSignals == 0, "CompletionNone emitted");
        return;
    }
    // Every other mode discards the old list. Only the dropdown modes and a repeated manual
    // completion fill it again; after the rest, the next rotation starts with a fresh search.
    // Index 0 stands for the result just returned, so after a dropdown completion nextMatch() goes
    // on to the second match.
    m.rotation.reset();
    m.rotationNeedsSort = false;
    m.rotationIndex = 0;
    m.ignoreCaseEverSet = m.ignoreCase;

    if (repeatedManual) {
        ZEL_FUZZ_CHECK(result.isNull(), "repeated CompletionManual returned %s", zelFuzzShow(result).constData());
        ZEL_FUZZ_CHECK(matchesSignals == 1 && matchSignals == 0 && multipleSignals == 0,
                       "repeated CompletionManual: %d matches, %d match, %d multipleMatches signals", matchesSignals,
                       matchSignals, multipleSignals);
        checkMatchList(lastMatchesSignal, text, "matches signal");
        // checkMatchList() leaves the order open in some cases; this also demands the same
        // sequence as a direct search.
        ZEL_FUZZ_CHECK(lastMatchesSignal == c.allMatches(text), "matches signal differs from allMatches");
        m.rotation = lastMatchesSignal;
        return;
    }

    m.previousText = text;
    // The match signal depends on the text, not on success: a non-empty text emits it once even if
    // nothing was found, an empty one not at all.
    ZEL_FUZZ_CHECK(matchSignals == (text.isEmpty() ? 0 : 1), "%d match signals for %s", matchSignals,
                   zelFuzzShow(text).constData());
    if (matchSignals)
        ZEL_FUZZ_CHECK(lastMatchSignal == result, "match signal %s, result %s",
                       zelFuzzShow(lastMatchSignal).constData(), zelFuzzShow(result).constData());

    if (mode == ZelCompletion::CompletionDropdown || mode == ZelCompletion::CompletionDropdownAuto) {
        const QStringList all = c.allMatches(text);
        checkMatchList(all, text, "allMatches");
        // value(0) yields a null string for an empty list. Null and empty strings compare equal,
        // so the second condition is what ensures a null result exactly when there are no matches.
        ZEL_FUZZ_CHECK(result == all.value(0) && result.isNull() == all.isEmpty(),
                       "dropdown completion of %s = %s, first match %s", zelFuzzShow(text).constData(),
                       zelFuzzShow(result).constData(), zelFuzzShow(all.value(0)).constData());
        ZEL_FUZZ_CHECK(c.hasMultipleMatches() == (all.size() > 1), "hasMultipleMatches() wrong after dropdown %s",
                       zelFuzzShow(text).constData());
        ZEL_FUZZ_CHECK(multipleSignals == (all.size() > 1 ? 1 : 0), "multipleMatches emitted %d times",
                       multipleSignals);
        m.rotation = all;
        return;
    }

    // The prefix modes complete exactly, from all items for an empty text.
    QStringList prefixMatches;
    // matchesOf() cannot be used here: it honours ignore-case and finds nothing for an empty text,
    // while these modes compare exactly and accept an empty prefix.
    for (auto it = m.weights.cbegin(); it != m.weights.cend(); ++it) {
        if (it.key().startsWith(text) && !text.contains(QChar(0)))
            prefixMatches.append(it.key());
    }
    ZEL_FUZZ_CHECK(c.hasMultipleMatches() == (prefixMatches.size() > 1), "hasMultipleMatches() wrong after %s",
                   zelFuzzShow(text).constData());
    ZEL_FUZZ_CHECK(multipleSignals == (prefixMatches.size() > 1 ? 1 : 0), "multipleMatches emitted %d times",
                   multipleSignals);
    if (prefixMatches.isEmpty()) {
        ZEL_FUZZ_CHECK(result.isEmpty(), "completion %s of %s without any match", zelFuzzShow(result).constData(),
                       zelFuzzShow(text).constData());
        return;
    }
    if (mode == ZelCompletion::CompletionAuto) {
        ZEL_FUZZ_CHECK(prefixMatches.contains(result), "CompletionAuto of %s = %s, not a matching item",
                       zelFuzzShow(text).constData(), zelFuzzShow(result).constData());
        if (m.order != ZelCompletion::Weighted) {
            // The first branch everywhere: the first match in tree order.
            const QStringList items = c.items();
            QString first;
            for (const QString &item : items) {
                if (item.startsWith(text)) {
                    first = item;
                    break;
                }
            }
            ZEL_FUZZ_CHECK(result == first, "CompletionAuto of %s = %s, first match in tree order %s",
                           zelFuzzShow(text).constData(), zelFuzzShow(result).constData(),
                           zelFuzzShow(first).constData());
        } else {
            // The heaviest branch at every step, a branch weighing what the
            // items below it weigh (modulo 2^32, also after removals); the
            // end marker comes first, so it wins ties.
            auto branches = [this](const QString &p) {
                // Sums the weights of all items strictly longer than p by the unit that follows p.
                // With "ab" of 2, "ac" of 3 and "b" of 4, the empty prefix gives a: 5 and b: 4,
                // and "a" gives b: 2 and c: 3. An item equal to p is not included; its weight is
                // the marker.
                QMap<QChar, uint32_t> out;
                for (auto it = m.weights.cbegin(); it != m.weights.cend(); ++it) {
                    if (it.key().size() > p.size() && it.key().startsWith(p))
                        out[it.key().at(p.size())] += it.value();
                }
                return out;
            };
            // Replays the walk from the end of the typed text to the end of the result. The last
            // step, where k equals the result's size, checks the decision to stop there. Weights
            // are compared unsigned here, unlike in the match lists, so 0x80000000 beats
            // 0x7fffffff.
            for (qsizetype k = text.size(); k <= result.size(); ++k) {
                const QString p = result.left(k);
                const QMap<QChar, uint32_t> b = branches(p);
                const bool stored = m.weights.contains(p);
                // The end marker counts as an alternative beside the branches. With a single way
                // on, the weight does not matter, not even one that wrapped to 0.
                if (b.size() + (stored ? 1 : 0) < 2)
                    continue; // no choice here
                const uint32_t marker = stored ? m.weights.value(p) : 0;
                if (k == result.size()) {
                    // Stopping is right if no branch weighs more than the item itself. With "a"
                    // and "ab" both of weight 3, completing "a" stays at "a"; if "ab" weighed 4,
                    // the walk would have to go on.
                    for (auto it = b.cbegin(); it != b.cend(); ++it)
                        ZEL_FUZZ_CHECK(it.value() <= marker, "CompletionAuto of %s stops at %s, branch %s weighs more",
                                       zelFuzzShow(text).constData(), zelFuzzShow(result).constData(),
                                       zelFuzzShow(p + it.key()).constData());
                } else {
                    const uint32_t chosen = b.value(result.at(k));
                    // Going on needs strictly more weight than the item that ends here, since a
                    // tie belongs to the marker. Among the branches themselves a tie may go either
                    // way, so the loop below accepts equal weights.
                    ZEL_FUZZ_CHECK(!stored || chosen > marker, "CompletionAuto of %s = %s passes the heavier item %s",
                                   zelFuzzShow(text).constData(), zelFuzzShow(result).constData(),
                                   zelFuzzShow(p).constData());
                    for (auto it = b.cbegin(); it != b.cend(); ++it)
                        ZEL_FUZZ_CHECK(it.value() <= chosen, "CompletionAuto of %s = %s, branch %s weighs more",
                                       zelFuzzShow(text).constData(), zelFuzzShow(result).constData(),
                                       zelFuzzShow(p + it.key()).constData());
                }
            }
        }
        return;
    }
    // CompletionShortAuto, CompletionManual and unknown modes: the longest
    // common prefix, never ending inside a surrogate pair where the items
    // branch.
    QString lcp = prefixMatches.first();
    // Shortens the first match to what it shares with each other one, so the outcome does not
    // depend on hash order. A single match stays whole and is the completion.
    for (const QString &s : std::as_const(prefixMatches)) {
        qsizetype n = 0;
        while (n < lcp.size() && n < s.size() && lcp.at(n) == s.at(n))
            ++n;
        lcp.truncate(n);
    }
    // If items branch after a shared 0xD83D, the prefix drops that half: "a" plus two different
    // emoji from that block completes to "a". The size condition keeps a high surrogate the user's
    // text already ended with, and a single match is never shortened.
    if (prefixMatches.size() > 1 && lcp.size() > text.size() && lcp.back().isHighSurrogate())
        lcp.chop(1);
    ZEL_FUZZ_CHECK(result == lcp, "mode %d completion of %s = %s, expected %s", int(mode),
                   zelFuzzShow(text).constData(), zelFuzzShow(result).constData(), zelFuzzShow(lcp).constData());
    ZEL_FUZZ_CHECK(result.isEmpty() || result.startsWith(text), "completion does not extend the text");
}

// Steps the engine once and predicts the result from the model's copy of the accumulated list. A
// missing list and an empty one are treated alike: both lead to a new search for the previous
// text.
void Harness::checkRotation(bool next)
{
    matchSignals = 0;
    const QString result = next ? c.nextMatch() : c.previousMatch();
    ZEL_FUZZ_CHECK(matchSignals == 1, "rotation emitted match %d times", matchSignals);
    ZEL_FUZZ_CHECK(lastMatchSignal == result, "rotation signal differs from result");
    QString expected;
    if (!m.rotation || m.rotation->isEmpty()) {
        // A fresh search of the previous text.
        m.rotation = c.allMatches(m.previousText);
        m.rotationNeedsSort = false;
        m.ignoreCaseEverSet = m.ignoreCase;
        if (m.rotation->isEmpty()) {
            // After a fresh search, next starts at the first match and previous at the last: with
            // three matches, index 0 or 2. For an empty list the index is 0 and value() gives the
            // null string expected as the result.
            m.rotationIndex = 0;
        } else if (next) {
            m.rotationIndex = 0;
        } else {
            m.rotationIndex = int(m.rotation->size() - 1);
        }
        expected = m.rotation->value(m.rotationIndex);
    } else {
        // Only the list is sorted again; the index stays, so the step continues from the same
        // position in the new arrangement, not from the same item.
        if (m.order == ZelCompletion::Sorted && m.rotationNeedsSort)
            m.sort(*m.rotation); // sorted once per filling, again after a new sorter
        m.rotationNeedsSort = false;
        const int n = int(m.rotation->size());
        if (next) {
            // Both directions wrap around. With n = 3, next goes from 2 to 0 and previous from 0
            // to 2. The list is known to be non-empty here, so the modulus is never taken by zero.
            m.rotationIndex = (m.rotationIndex + 1) % n;
        } else {
            m.rotationIndex = (m.rotationIndex == 0 ? n : m.rotationIndex) - 1;
        }
        expected = m.rotation->at(m.rotationIndex);
    }
    ZEL_FUZZ_CHECK(result == expected, "%s = %s, model %s (previous text %s, list %s)",
                   next ? "nextMatch" : "previousMatch", zelFuzzShow(result).constData(),
                   zelFuzzShow(expected).constData(), zelFuzzShow(m.previousText).constData(),
                   zelFuzzShow(*m.rotation).constData());
    if (!result.isNull()) {
        // Holds for an old list too, because the operations that remove items also drop the
        // rotation.
        ZEL_FUZZ_CHECK(m.weights.contains(result), "rotation returned %s, not stored", zelFuzzShow(result).constData());
        ZEL_FUZZ_CHECK(extendsText(result, m.previousText, m.ignoreCase || m.ignoreCaseEverSet),
                       "rotation returned %s, which does not extend %s", zelFuzzShow(result).constData(),
                       zelFuzzShow(m.previousText).constData());
    }
}

// Checks the weighted list in storage order, then its conversions, duplicate removal and
// assignment. Without a text the engine searches for the previous one, so the model does the same.
void Harness::checkWeighted(const QString &text, bool withText)
{
    ZelCompletionMatches w = withText ? c.allWeightedMatches(text) : c.allWeightedMatches();
    const QString &t = withText ? text : m.previousText;
    // Only Sorted order delivers a list that asks not to be sorted by weight.
    ZEL_FUZZ_CHECK(w.sorting() == (m.order != ZelCompletion::Sorted), "sorting() wrong");
    QStringList texts;
    for (const ZelWeightedItem &item : std::as_const(w)) {
        texts.append(item.text());
        const int expected = m.order == ZelCompletion::Weighted ? int(m.weights.value(item.text())) : 1;
        ZEL_FUZZ_CHECK(item.weight() == expected, "weight of %s is %d, expected %d",
                       zelFuzzShow(item.text()).constData(), item.weight(), expected);
    }
    ZEL_FUZZ_CHECK(toSet(texts) == toSet(m.matchesOf(t, m.ignoreCase)) && !hasDuplicates(texts),
                   "allWeightedMatches(%s) = %s", zelFuzzShow(t).constData(), zelFuzzShow(texts).constData());
    // Has to come before list(true), which sorts the stored items in place; afterwards the storage
    // order would no longer be the one collected in texts.
    const QStringList plain = w.list(false);
    QStringList reversed = texts;
    std::reverse(reversed.begin(), reversed.end());
    ZEL_FUZZ_CHECK(plain == reversed, "list(false) is not the reversed storage order");
    const QStringList sorted = w.list(true);
    ZEL_FUZZ_CHECK(toSet(sorted) == toSet(texts) && sorted.size() == texts.size(), "list(true) lost items");
    if (w.sorting()) {
        // Storage ends up lightest first, and list() reads it backwards, so the caller gets the
        // heaviest first.
        for (qsizetype i = 1; i < w.size(); ++i)
            ZEL_FUZZ_CHECK(w.at(i - 1).weight() <= w.at(i).weight(), "list(true) left the items unsorted");
    }
    // removeDuplicates over the list doubled: the same texts, the larger weights.
    ZelCompletionMatches doubled(w);
    // The second copy carries halved weights, which makes it visible which of the two survives.
    // The first occurrence must keep its place, as the loop after the removal compares position by
    // position.
    for (const ZelWeightedItem &item : std::as_const(w))
        doubled.append(item.weight() / 2, item.text());
    doubled.removeDuplicates();
    ZEL_FUZZ_CHECK(doubled.size() == w.size(), "removeDuplicates left %lld of %lld", (long long)doubled.size(),
                   (long long)w.size());
    for (qsizetype i = 0; i < w.size(); ++i) {
        ZEL_FUZZ_CHECK(doubled.at(i).text() == w.at(i).text(), "removeDuplicates reordered");
        // For a weight of 5 the original wins over 2. Weights beyond the signed limit are
        // negative, and there the half is larger: -4 against -2 keeps -2.
        ZEL_FUZZ_CHECK(doubled.at(i).weight() == std::max(w.at(i).weight(), w.at(i).weight() / 2),
                       "removeDuplicates kept the wrong weight");
    }
    // Built with the opposite flag of most lists, so the comparison shows that assignment carries
    // over the sorting flag and not just the items.
    ZelCompletionMatches copy(false);
    copy = w;
    ZEL_FUZZ_CHECK(copy.sorting() == w.sorting() && copy.list(false) == w.list(false), "assignment is no copy");
}

// Substring search ignores case whatever the ignore-case setting is, and an empty text returns
// every item. The sequence is checked only in Weighted order, by signed weight as in
// checkMatchList().
void Harness::checkSubstring(const QString &text)
{
    const QStringList l = c.substringCompletion(text);
    QStringList expected;
    for (auto it = m.weights.cbegin(); it != m.weights.cend(); ++it) {
        if (text.isEmpty() || it.key().contains(text, Qt::CaseInsensitive))
            expected.append(it.key());
    }
    ZEL_FUZZ_CHECK(!hasDuplicates(l) && toSet(l) == toSet(expected), "substringCompletion(%s) = %s, expected %s",
                   zelFuzzShow(text).constData(), zelFuzzShow(l).constData(), zelFuzzShow(expected).constData());
    if (m.order == ZelCompletion::Weighted) {
        for (qsizetype i = 1; i < l.size(); ++i)
            ZEL_FUZZ_CHECK(int(m.weights.value(l.at(i - 1))) >= int(m.weights.value(l.at(i))),
                           "substringCompletion not heaviest first");
    }
}

// Each turn reads one byte for the operation and then that operation's arguments. At most 200
// operations run, which bounds the time a long input can take.
void Harness::run(ZelFuzzReader &in)
{
    int ops = 0;
    while (!in.atEnd() && ops++ < 200) {
        const uint8_t op = in.byte();
        // The modulus must match the number of case labels, 0 to 20. Operations listed under
        // several labels are drawn that much more often. Renumbering them changes the meaning of
        // every stored input.
        switch (op % 21) {
        case 0: {
            const QString s = makeText(in);
            c.addItem(s);
            m.add(s, 0);
            // Adding without a weight resets the rotation in the engine, while the overload with a
            // weight below does not; the model has to keep the two apart.
            m.dropRotation();
            break;
        }
        case 1:
        case 2: {
            const QString s = makeText(in);
            const uint32_t w = makeWeight(in);
            c.addItem(s, w);
            m.add(s, w);
            break;
        }
        case 3: {
            const QString s = pickText(in);
            c.removeItem(s);
            // The picked text is often not stored at all. Removing it then changes no item, but
            // the rotation is dropped all the same.
            m.weights.remove(s);
            m.dropRotation();
            break;
        }
        case 4:
            c.clear();
            m.weights.clear();
            m.dropRotation();
            break;
        case 5: {
            const QStringList l = pickList(in);
            c.setItems(l);
            // The old items go first and the rotation with them; insertItems() then reads the list
            // according to the current order, which setItems() does not change.
            m.weights.clear();
            m.dropRotation();
            m.insertItems(l);
            break;
        }
        case 6: {
            const QStringList l = pickList(in);
            c.insertItems(l);
            m.insertItems(l);
            break;
        }
        case 7: {
            const auto order = ZelCompletion::CompOrder(in.byte() % 3);
            c.setOrder(order);
            m.order = order;
            // Only the list goes; the previous text stays, so the next rotation searches for it
            // again under the new order. Stored weights are kept too, as the order affects only
            // how later additions count.
            m.rotation.reset();
            break;
        }
        case 8: {
            const bool ic = in.byte() & 1;
            c.setIgnoreCase(ic);
            m.ignoreCase = ic;
            // The flag can only be raised here. It falls back to the current setting when the list
            // is filled afresh, in checkMakeCompletion() or checkRotation().
            m.ignoreCaseEverSet = m.ignoreCaseEverSet || ic;
            break;
        }
        case 9: {
            // 0 and 7 are outside the named modes and act like CompletionShortAuto.
            const auto mode = ZelCompletion::CompletionMode(in.byte() % 8);
            c.setCompletionMode(mode);
            m.mode = mode;
            ZEL_FUZZ_CHECK(c.completionMode() == mode, "completionMode() did not store the mode");
            break;
        }
        case 10: {
            // Left empty for byte values divisible by four, which returns both the engine and
            // Model::sort() to the default collation.
            ZelCompletion::SorterFunction f;
            switch (in.byte() % 4) {
            case 1:
                f = sortByCodeUnits;
                break;
            case 2:
                f = sortReversed;
                break;
            case 3:
                f = sortByLength;
                break;
            default:
                break;
            }
            c.setSorterFunction(f);
            m.sorter = f;
            m.rotationNeedsSort = true;
            break;
        }
        case 11:
        case 12:
        case 13:
            checkMakeCompletion(pickText(in));
            break;
        case 14: {
            const QString t = pickText(in);
            checkMatchList(c.allMatches(t), t, "allMatches");
            break;
        }
        case 15:
            checkMatchList(c.allMatches(), m.previousText, "allMatches()");
            break;
        case 16: {
            const bool withText = in.byte() & 1;
            checkWeighted(withText ? pickText(in) : QString(), withText);
            break;
        }
        case 17:
            checkSubstring(pickText(in));
            break;
        case 18:
            checkRotation(in.byte() & 1);
            break;
        case 20: {
            // A long item: every walk over the tree must cope with depth.
            QString piece = makeText(in, 3);
            if (piece.isEmpty())
                piece = QStringLiteral("a");
            // Deep trees; the very deep one is built once per process (see
            // LLVMFuzzerInitialize), as it would slow every later operation.
            const qsizetype length = 8 + in.byte() % 64;
            // The division rounds down and one is added, so the item is always longer than the
            // drawn length: a piece of 3 units and a length of 8 give three repeats, 9 units. A
            // piece containing U+0000 makes an item that neither side stores.
            const QString item = piece.repeated(1 + length / piece.size());
            const uint32_t w = makeWeight(in);
            c.addItem(item, w);
            m.add(item, w);
            break;
        }
        case 19: {
            checkItems();
            if (in.byte() % 4 == 0) {
                // setItems(items()) keeps every item, with its weight in
                // Weighted order (a weight that wrapped to 0 reads as 1).
                c.setItems(c.items());
                m.dropRotation();
                if (m.order == ZelCompletion::Weighted) {
                    for (auto it = m.weights.begin(); it != m.weights.end(); ++it)
                        if (*it == 0)
                            *it = 1;
                } else {
                    // Outside Weighted order items() carries no weights, so an item added three
                    // times comes back with a count of 1.
                    for (auto it = m.weights.begin(); it != m.weights.end(); ++it)
                        *it = 1;
                }
                checkItems();
            }
            break;
        }
        }
    }
    checkItems();
}

// Items far longer than any stack: every operation must cope (the walks
// are iterative).
void checkDeepItems()
{
    // The two items share 150000 units and part there: the long one goes on with 'a', the other
    // ends in 'x'. That puts a branch at great depth as well as a long single path.
    ZelCompletion c;
    const QString deep = QStringLiteral("ab").repeated(100000);
    c.addItem(deep);
    c.addItem(deep.left(150000) + QLatin1Char('x'), 3);
    for (int mode = ZelCompletion::CompletionNone; mode <= ZelCompletion::CompletionDropdownAuto; ++mode) {
        c.setCompletionMode(ZelCompletion::CompletionMode(mode));
        for (const bool ic : {false, true}) {
            c.setIgnoreCase(ic);
            // With ignore-case the text "aB" differs in case from both items. The dropdown modes
            // must still find them, while the exact prefix modes must return nothing, which the
            // size check below distinguishes.
            const QString result = c.makeCompletion(ic ? QStringLiteral("aB") : QStringLiteral("a"));
            if (mode == ZelCompletion::CompletionNone)
                continue;
            const bool prefixMode = mode == ZelCompletion::CompletionAuto || mode == ZelCompletion::CompletionShortAuto;
            const bool dropdown = mode >= ZelCompletion::CompletionDropdown;
            ZEL_FUZZ_CHECK(!(prefixMode || dropdown) || (prefixMode && ic ? result.isEmpty() : result.size() >= 150000),
                           "deep completion in mode %d is %lld code units", mode, (long long)result.size());
            ZEL_FUZZ_CHECK(c.allMatches().size() == 2, "deep allMatches");
            // The results are not compared; the calls only have to complete on items of this
            // length.
            c.nextMatch();
            c.previousMatch();
        }
    }
    c.setOrder(ZelCompletion::Weighted);
    // The shorter item has 'b' as its last shared unit, followed by 'x', so "bx" occurs in that
    // one alone.
    ZEL_FUZZ_CHECK(c.items().size() == 2 && c.substringCompletion(QStringLiteral("bx")).size() == 1, "deep items");
    c.setItems(c.items());
    // The removed item shares its first 150000 units with the one that stays, so removal must take
    // away only the part after the branch.
    c.removeItem(deep);
    ZEL_FUZZ_CHECK(c.items().size() == 1, "deep removal");
}
} // namespace

// libFuzzer calls this once before the first input, which keeps the cost of the deep items out of
// the individual runs.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    checkDeepItems();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The default sorter compares texts by code unit where the locale's
    // collation allows it: inputs take turns between a locale where it
    // allows nothing else, one where it allows it for some units and one
    // where it does not (Danish "aa" sorts after "z"). Chosen by the size,
    // so that an input means what it meant before.
    static const QLocale locales[] = {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                      QLocale(QLocale::Danish, QLocale::Denmark)};
    // The default locale is process-wide and must be set before the harness runs, or sorting would
    // follow the locale of the previous input. Sizes 6, 7 and 8 select C, US English and Danish.
    QLocale::setDefault(locales[size % 3]);
    ZelFuzzReader in(data, size);
    // A new engine and model for each input, so that a result depends on that input alone and can
    // be reproduced by itself.
    Harness h;
    h.run(in);
    return 0;
}
