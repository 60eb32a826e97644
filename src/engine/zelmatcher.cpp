#include "zelcompletion_p.h"
#include "zelmatcher_p.h"
#include "zelworkers_p.h"

#include <QStringView>

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <memory>

namespace
{

struct FullFold {
    char32_t from;
    char32_t to[3];
};

// Characters whose full case folding is more than one character (the F
// entries of the Unicode case folding data), generated from Python's
// str.casefold(). Sorted by code point.
static const FullFold fullFolds[] = {
    {0x00DF, {0x73, 0x73, 0}},       {0x0130, {0x69, 0x307, 0}},      {0x0149, {0x2bc, 0x6e, 0}},
    {0x01F0, {0x6a, 0x30c, 0}},      {0x0390, {0x3b9, 0x308, 0x301}}, {0x03B0, {0x3c5, 0x308, 0x301}},
    {0x0587, {0x565, 0x582, 0}},     {0x1E96, {0x68, 0x331, 0}},      {0x1E97, {0x74, 0x308, 0}},
    {0x1E98, {0x77, 0x30a, 0}},      {0x1E99, {0x79, 0x30a, 0}},      {0x1E9A, {0x61, 0x2be, 0}},
    {0x1E9E, {0x73, 0x73, 0}},       {0x1F50, {0x3c5, 0x313, 0}},     {0x1F52, {0x3c5, 0x313, 0x300}},
    {0x1F54, {0x3c5, 0x313, 0x301}}, {0x1F56, {0x3c5, 0x313, 0x342}}, {0x1F80, {0x1f00, 0x3b9, 0}},
    {0x1F81, {0x1f01, 0x3b9, 0}},    {0x1F82, {0x1f02, 0x3b9, 0}},    {0x1F83, {0x1f03, 0x3b9, 0}},
    {0x1F84, {0x1f04, 0x3b9, 0}},    {0x1F85, {0x1f05, 0x3b9, 0}},    {0x1F86, {0x1f06, 0x3b9, 0}},
    {0x1F87, {0x1f07, 0x3b9, 0}},    {0x1F88, {0x1f00, 0x3b9, 0}},    {0x1F89, {0x1f01, 0x3b9, 0}},
    {0x1F8A, {0x1f02, 0x3b9, 0}},    {0x1F8B, {0x1f03, 0x3b9, 0}},    {0x1F8C, {0x1f04, 0x3b9, 0}},
    {0x1F8D, {0x1f05, 0x3b9, 0}},    {0x1F8E, {0x1f06, 0x3b9, 0}},    {0x1F8F, {0x1f07, 0x3b9, 0}},
    {0x1F90, {0x1f20, 0x3b9, 0}},    {0x1F91, {0x1f21, 0x3b9, 0}},    {0x1F92, {0x1f22, 0x3b9, 0}},
    {0x1F93, {0x1f23, 0x3b9, 0}},    {0x1F94, {0x1f24, 0x3b9, 0}},    {0x1F95, {0x1f25, 0x3b9, 0}},
    {0x1F96, {0x1f26, 0x3b9, 0}},    {0x1F97, {0x1f27, 0x3b9, 0}},    {0x1F98, {0x1f20, 0x3b9, 0}},
    {0x1F99, {0x1f21, 0x3b9, 0}},    {0x1F9A, {0x1f22, 0x3b9, 0}},    {0x1F9B, {0x1f23, 0x3b9, 0}},
    {0x1F9C, {0x1f24, 0x3b9, 0}},    {0x1F9D, {0x1f25, 0x3b9, 0}},    {0x1F9E, {0x1f26, 0x3b9, 0}},
    {0x1F9F, {0x1f27, 0x3b9, 0}},    {0x1FA0, {0x1f60, 0x3b9, 0}},    {0x1FA1, {0x1f61, 0x3b9, 0}},
    {0x1FA2, {0x1f62, 0x3b9, 0}},    {0x1FA3, {0x1f63, 0x3b9, 0}},    {0x1FA4, {0x1f64, 0x3b9, 0}},
    {0x1FA5, {0x1f65, 0x3b9, 0}},    {0x1FA6, {0x1f66, 0x3b9, 0}},    {0x1FA7, {0x1f67, 0x3b9, 0}},
    {0x1FA8, {0x1f60, 0x3b9, 0}},    {0x1FA9, {0x1f61, 0x3b9, 0}},    {0x1FAA, {0x1f62, 0x3b9, 0}},
    {0x1FAB, {0x1f63, 0x3b9, 0}},    {0x1FAC, {0x1f64, 0x3b9, 0}},    {0x1FAD, {0x1f65, 0x3b9, 0}},
    {0x1FAE, {0x1f66, 0x3b9, 0}},    {0x1FAF, {0x1f67, 0x3b9, 0}},    {0x1FB2, {0x1f70, 0x3b9, 0}},
    {0x1FB3, {0x3b1, 0x3b9, 0}},     {0x1FB4, {0x3ac, 0x3b9, 0}},     {0x1FB6, {0x3b1, 0x342, 0}},
    {0x1FB7, {0x3b1, 0x342, 0x3b9}}, {0x1FBC, {0x3b1, 0x3b9, 0}},     {0x1FC2, {0x1f74, 0x3b9, 0}},
    {0x1FC3, {0x3b7, 0x3b9, 0}},     {0x1FC4, {0x3ae, 0x3b9, 0}},     {0x1FC6, {0x3b7, 0x342, 0}},
    {0x1FC7, {0x3b7, 0x342, 0x3b9}}, {0x1FCC, {0x3b7, 0x3b9, 0}},     {0x1FD2, {0x3b9, 0x308, 0x300}},
    {0x1FD3, {0x3b9, 0x308, 0x301}}, {0x1FD6, {0x3b9, 0x342, 0}},     {0x1FD7, {0x3b9, 0x308, 0x342}},
    {0x1FE2, {0x3c5, 0x308, 0x300}}, {0x1FE3, {0x3c5, 0x308, 0x301}}, {0x1FE4, {0x3c1, 0x313, 0}},
    {0x1FE6, {0x3c5, 0x342, 0}},     {0x1FE7, {0x3c5, 0x308, 0x342}}, {0x1FF2, {0x1f7c, 0x3b9, 0}},
    {0x1FF3, {0x3c9, 0x3b9, 0}},     {0x1FF4, {0x3ce, 0x3b9, 0}},     {0x1FF6, {0x3c9, 0x342, 0}},
    {0x1FF7, {0x3c9, 0x342, 0x3b9}}, {0x1FFC, {0x3c9, 0x3b9, 0}},     {0xFB00, {0x66, 0x66, 0}},
    {0xFB01, {0x66, 0x69, 0}},       {0xFB02, {0x66, 0x6c, 0}},       {0xFB03, {0x66, 0x66, 0x69}},
    {0xFB04, {0x66, 0x66, 0x6c}},    {0xFB05, {0x73, 0x74, 0}},       {0xFB06, {0x73, 0x74, 0}},
    {0xFB13, {0x574, 0x576, 0}},     {0xFB14, {0x574, 0x565, 0}},     {0xFB15, {0x574, 0x56b, 0}},
    {0xFB16, {0x57e, 0x576, 0}},     {0xFB17, {0x574, 0x56d, 0}},
};

constexpr quint32 EmptySlot = ~quint32(0);

// Scores: every matched character counts, more at the start of a word (most
// of all for the first typed character) and in a run; gaps cost.
constexpr int ScoreMatch = 16;
constexpr int BonusWordStart = 8;
constexpr int BonusConsecutive = 8;
constexpr int PenaltyGapStart = 3; // plus 1 per further skipped character
// Fuzzy matches: abbreviations are made of the letters that start syllables
// ("xlpn" for "xylophone"). A word start starts one too, and stays ahead of
// a syllable start inside a word: BonusWordStart + BonusWordSyllable >
// BonusSyllableStart.
constexpr int BonusSyllableStart = 11;
constexpr int BonusWordSyllable = 4;
// Word-start matches: per typed word that is a whole word of the item, and
// per word of the item that no typed word starts (each the worth of four
// letters that were not typed).
constexpr int BonusWholeWord = 64;
constexpr int PenaltyUntouchedWord = 64;

// Above these sizes a fuzzy match is aligned greedily rather than optimally.
constexpr int MaxOptimalQuery = 64;
constexpr int MaxOptimalItem = 512;

bool isMark(char32_t cp)
{
    const auto cat = QChar::category(cp);
    return cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing;
}

void appendCodePoint(char32_t cp, QString &out)
{
    if (QChar::requiresSurrogates(cp)) {
        out.append(QChar(QChar::highSurrogate(cp)));
        out.append(QChar(QChar::lowSurrogate(cp)));
    } else {
        out.append(QChar(char16_t(cp)));
    }
}

void caseFold(char32_t cp, QString &out)
{
    const auto it = std::lower_bound(std::begin(fullFolds), std::end(fullFolds), cp, [](const FullFold &f, char32_t c) {
        return f.from < c;
    });
    if (it != std::end(fullFolds) && it->from == cp) {
        for (char32_t c : it->to) {
            if (c) {
                appendCodePoint(c, out);
            }
        }
        return;
    }
    appendCodePoint(QChar::toCaseFolded(cp), out);
}

// Decodes the code point at @p i of @p s; a lone surrogate stands for itself.
char32_t codePointAt(QStringView s, qsizetype i, int *units)
{
    const char16_t c = s[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode())) {
        *units = 2;
        return QChar::surrogateToUcs4(c, s[i + 1].unicode());
    }
    *units = 1;
    return c;
}

// What a character is for the word-start rule: marks belong to the
// character before them.
enum CharClass {
    ClassOther,
    ClassLower,
    ClassUpper,
    ClassAlnum
};

CharClass classOf(char32_t cp)
{
    if (QChar::isLower(cp)) {
        return ClassLower;
    }
    if (QChar::isUpper(cp) || QChar::isTitleCase(cp)) {
        return ClassUpper;
    }
    if (QChar::isLetterOrNumber(cp)) {
        return ClassAlnum;
    }
    return ClassOther;
}

bool startsWord(CharClass previous, CharClass current)
{
    if (current == ClassOther) {
        return false;
    }
    return previous == ClassOther || (previous == ClassLower && current == ClassUpper);
}

int workerCount()
{
    return ZelWorkers::count();
}

// Long scans and the scores of many fuzzy matches are shared out to the
// engine's worker threads.
template<typename Work>
void runInParallel(size_t count, const Work &work)
{
    ZelWorkers::run(count, work);
}

} // namespace

size_t ZelMatcher::s_listsFrom = 4096;
size_t ZelMatcher::s_parallelFrom = 16384;

ZelMatcher::ZelMatcher(ZelCompletion::MatchKinds kinds, ZelCompletion::MatchFolding folding)
    : m_kinds(kinds)
    , m_folding(folding)
{
}

ZelMatcher::~ZelMatcher() = default;

void ZelMatcher::setKinds(ZelCompletion::MatchKinds kinds)
{
    if (kinds != m_kinds) {
        m_kinds = kinds;
        ++m_generation;
    }
}

void ZelMatcher::setFolding(ZelCompletion::MatchFolding folding)
{
    if (folding == m_folding) {
        return;
    }
    m_folding = folding;
    m_foldCache.clear();
    rebuild();
}

QString ZelMatcher::fold(QStringView text, ZelCompletion::MatchFolding folding)
{
    ZelMatcher m(ZelCompletion::MatchKinds(), folding);
    std::vector<char16_t> out;
    m.foldInto(text, out, nullptr);
    return QString(reinterpret_cast<const QChar *>(out.data()), qsizetype(out.size()));
}

void ZelMatcher::foldInto(QStringView text, std::vector<char16_t> &out, std::vector<quint32> *map) const
{
    const bool foldCase = m_folding.testFlag(ZelCompletion::FoldCase);
    const bool foldMarks = m_folding.testFlag(ZelCompletion::FoldDiacritics);
    for (qsizetype i = 0; i < text.size();) {
        int units = 1;
        const char32_t cp = codePointAt(text, i, &units);
        if (cp < 0x80) {
            char16_t c = char16_t(cp);
            if (foldCase && c >= 'A' && c <= 'Z') {
                c = char16_t(c + ('a' - 'A'));
            }
            out.push_back(c);
            if (map) {
                map->push_back(quint32(i));
            }
            i += units;
            continue;
        }
        auto cached = m_foldCache.constFind(cp);
        if (cached == m_foldCache.constEnd()) {
            QString folded;
            if (foldCase) {
                caseFold(cp, folded);
            } else {
                appendCodePoint(cp, folded);
            }
            if (foldMarks) {
                // Compatibility decomposition, without the marks; folding the
                // case once more catches capitals that the decomposition made.
                const QString decomposed = folded.normalized(QString::NormalizationForm_KD);
                folded.clear();
                for (qsizetype k = 0; k < decomposed.size();) {
                    int n = 1;
                    const char32_t c = codePointAt(decomposed, k, &n);
                    k += n;
                    if (isMark(c)) {
                        continue;
                    }
                    if (foldCase) {
                        caseFold(c, folded);
                    } else {
                        appendCodePoint(c, folded);
                    }
                }
            }
            cached = m_foldCache.insert(cp, folded);
        }
        for (const QChar c : *cached) {
            out.push_back(c.unicode());
            if (map) {
                map->push_back(quint32(i));
            }
        }
        i += units;
    }
}

void ZelMatcher::appendFolded(quint32 entry, QStringView item)
{
    Entry &e = m_entries[entry];
    const size_t start = m_folded.size();
    // Called for every item: the buffers stay.
    static thread_local std::vector<quint32> map;
    static thread_local std::vector<bool> starts;
    map.clear();
    foldInto(item, m_folded, &map);
    e.foldStart = quint32(start);
    const quint32 foldLength = quint32(m_folded.size() - start);
    m_wordStarts.resize((m_folded.size() + 63) / 64, 0);
    m_spelling.resize(size_t(entry) / 32 + 1, 0);

    bool identity = map.size() == size_t(item.size());
    for (size_t k = 0; identity && k < map.size(); ++k) {
        identity = map[k] == k;
    }
    if (!identity) {
        m_mapOf.emplace_back(entry, quint32(m_maps.size()));
        m_maps.insert(m_maps.end(), map.begin(), map.end());
    }
    // Most items are their folded text, or that with a capital first.
    Spelling how = identity ? SpellingFolded : SpellingStored;
    const char16_t *folded = m_folded.data() + start;
    if (how == SpellingFolded && item[0].unicode() != folded[0]) {
        const char16_t c = item[0].unicode();
        how = c >= 'A' && c <= 'Z' && folded[0] == c + ('a' - 'A') ? SpellingCapital : SpellingStored;
    }
    if (how != SpellingStored && !std::equal(folded + 1, folded + foldLength, item.utf16() + 1)) {
        how = SpellingStored;
    }
    if (how == SpellingStored) {
        m_origOf.emplace_back(entry, quint32(m_orig.size()));
        m_orig.insert(m_orig.end(), item.utf16(), item.utf16() + item.size());
        m_orig.push_back(0);
    }
    setSpelling(entry, how);

    // Word starts of the item's own text, carried over to the first folded
    // code unit of each starting character.
    CharClass previous = ClassOther;
    starts.assign(size_t(item.size()), false);
    for (qsizetype i = 0; i < item.size();) {
        int units = 1;
        const char32_t cp = codePointAt(item, i, &units);
        if (!isMark(cp)) {
            const CharClass current = classOf(cp);
            starts[size_t(i)] = startsWord(previous, current);
            previous = current;
        }
        i += units;
    }
    for (quint32 f = 0; f < foldLength; ++f) {
        const quint32 o = identity ? f : map[f];
        if (starts[o] && (f == 0 || (identity ? f - 1 : map[f - 1]) != o)) {
            setWordStart(start + f);
        }
    }
}

const char16_t *ZelMatcher::storedOriginal(quint32 entry) const
{
    const auto it =
        std::lower_bound(m_origOf.begin(), m_origOf.end(), entry, [](const std::pair<quint32, quint32> &o, quint32 e) {
            return o.first < e;
        });
    return m_orig.data() + it->second;
}

const quint32 *ZelMatcher::mapOf(quint32 entry) const
{
    const auto it =
        std::lower_bound(m_mapOf.begin(), m_mapOf.end(), entry, [](const std::pair<quint32, quint32> &o, quint32 e) {
            return o.first < e;
        });
    return it != m_mapOf.end() && it->first == entry ? m_maps.data() + it->second : nullptr;
}

void ZelMatcher::originalInto(quint32 entry, QString &out) const
{
    if (spelling(entry) == SpellingStored) {
        const char16_t *o = storedOriginal(entry);
        out.resize(qsizetype(std::char_traits<char16_t>::length(o)));
        std::copy(o, o + out.size(), reinterpret_cast<char16_t *>(out.data()));
        return;
    }
    const quint32 start = m_entries[entry].foldStart;
    const quint32 length = foldLength(entry);
    out.resize(qsizetype(length));
    char16_t *to = reinterpret_cast<char16_t *>(out.data());
    std::copy(m_folded.data() + start, m_folded.data() + start + length, to);
    if (spelling(entry) == SpellingCapital) {
        to[0] = char16_t(to[0] - ('a' - 'A'));
    }
}

bool ZelMatcher::hasOriginal(quint32 entry, QStringView item) const
{
    switch (spelling(entry)) {
    case SpellingFolded:
        return foldedView(entry) == item;
    case SpellingCapital: {
        const QStringView f = foldedView(entry);
        return f.size() == item.size() && item[0].unicode() == f[0].unicode() - ('a' - 'A') && f.mid(1) == item.mid(1);
    }
    case SpellingStored: {
        const char16_t *o = storedOriginal(entry);
        for (qsizetype k = 0; k < item.size(); ++k) {
            if (o[k] != item[k].unicode()) {
                return false; // also where the stored text ends first
            }
        }
        return o[item.size()] == 0;
    }
    case SpellingDead:
        break;
    }
    return false;
}

size_t ZelMatcher::hashOfOriginal(quint32 entry) const
{
    switch (spelling(entry)) {
    case SpellingFolded:
        return qHash(foldedView(entry));
    case SpellingStored: {
        const char16_t *o = storedOriginal(entry);
        return qHash(QStringView(o, qsizetype(std::char_traits<char16_t>::length(o))));
    }
    default:
        break;
    }
    static thread_local QString text;
    originalInto(entry, text);
    return qHash(QStringView(text));
}

void ZelMatcher::setWeight(quint32 entry, quint32 weight)
{
    // A byte each while every weight fits, as it does for items without weights.
    if (!m_weightsWide && weight > 0xFF) {
        m_wideWeights.assign(m_weights.begin(), m_weights.end());
        m_weights.clear();
        m_weights.shrink_to_fit();
        m_weightsWide = true;
    }
    if (m_weightsWide) {
        if (entry == m_wideWeights.size()) {
            m_wideWeights.push_back(weight);
        } else {
            m_wideWeights[entry] = weight;
        }
    } else if (entry == m_weights.size()) {
        m_weights.push_back(quint8(weight));
    } else {
        m_weights[entry] = quint8(weight);
    }
}

quint32 ZelMatcher::entryAt(quint32 pos) const
{
    return quint32(std::upper_bound(m_entries.begin(), m_entries.end(), pos,
                                    [](quint32 p, const Entry &e) {
                                        return p < e.foldStart;
                                    })
                   - m_entries.begin() - 1);
}

namespace
{
// A slot of a table of @p size slots for @p hash, without needing a power of two.
size_t slotOf(size_t hash, size_t size)
{
    return size_t((quint64(quint32(hash ^ (quint64(hash) >> 32))) * quint64(size)) >> 32);
}
} // namespace

quint32 ZelMatcher::find(QStringView item) const
{
    if (m_slots.empty()) {
        return EmptySlot;
    }
    const size_t size = m_slots.size();
    for (size_t s = slotOf(qHash(item), size);; s = s + 1 == size ? 0 : s + 1) {
        const quint32 entry = m_slots[s];
        if (entry == EmptySlot) {
            return EmptySlot;
        }
        if (hasOriginal(entry, item)) {
            return entry;
        }
    }
}

void ZelMatcher::insertSlot(quint32 entry)
{
    const size_t size = m_slots.size();
    size_t s = slotOf(hashOfOriginal(entry), size);
    while (m_slots[s] != EmptySlot) {
        s = s + 1 == size ? 0 : s + 1;
    }
    m_slots[s] = entry;
}

// Four live entries in five slots at most.
void ZelMatcher::growSlots(size_t size)
{
    m_slots.assign(std::max<size_t>(1024, size), EmptySlot);
    m_slots.shrink_to_fit();
    for (quint32 entry = 0; entry < m_entries.size(); ++entry) {
        if (isLive(entry)) {
            insertSlot(entry);
        }
    }
}

void ZelMatcher::addItem(const QString &item, quint32 increment)
{
    // The tree refuses these, so the index does too.
    if (item.isEmpty() || item.contains(QChar(0))) {
        return;
    }
    ++m_generation;
    const quint32 existing = find(item);
    if (existing != EmptySlot) {
        setWeight(existing, weight(existing) + increment);
        return;
    }
    const quint32 entry = quint32(m_entries.size());
    m_entries.push_back(Entry{0});
    setWeight(entry, increment);
    appendFolded(entry, item);
    if ((m_entries.size() - m_dead) * 5 > m_slots.size() * 4) {
        growSlots((m_entries.size() - m_dead) * 2);
    } else {
        insertSlot(entry);
    }
}

void ZelMatcher::removeItem(const QString &item)
{
    const quint32 entry = find(item);
    if (entry == EmptySlot) {
        return;
    }
    ++m_generation;
    setSpelling(entry, SpellingDead);
    ++m_dead;
    // Linear probing: take the slot out and put back the run after it.
    const size_t size = m_slots.size();
    auto next = [size](size_t s) {
        return s + 1 == size ? 0 : s + 1;
    };
    size_t s = slotOf(qHash(QStringView(item)), size);
    while (m_slots[s] != entry) {
        s = next(s);
    }
    m_slots[s] = EmptySlot;
    for (size_t t = next(s); m_slots[t] != EmptySlot; t = next(t)) {
        const quint32 moved = m_slots[t];
        m_slots[t] = EmptySlot;
        insertSlot(moved);
    }
    if (m_dead > 1024 && m_dead * 2 > m_entries.size()) {
        rebuild();
    }
}

void ZelMatcher::clear()
{
    ++m_generation;
    m_entries.clear();
    m_spelling.clear();
    m_orig.clear();
    m_origOf.clear();
    m_folded.clear();
    m_wordStarts.clear();
    m_weights.clear();
    m_wideWeights.clear();
    m_weightsWide = false;
    m_maps.clear();
    m_mapOf.clear();
    m_slots.clear();
    m_dead = 0;
    m_byText.clear();
    m_byWord.clear();
    m_sortedValid = false;
    m_candidatesValid = false;
    m_candidates.clear();
    m_topBits.clear();
    m_hits.clear();
    m_rankingValid = false;
    m_typoIndex.clear();
}

// Drops removed items and folds everything anew; the order of the items stays.
void ZelMatcher::rebuild()
{
    ++m_generation;
    // The own texts first: most of them live in the folded buffer.
    std::vector<Entry> entries;
    entries.reserve(m_entries.size() - m_dead);
    QString items;
    std::vector<qsizetype> ends;
    ends.reserve(m_entries.size() - m_dead);
    QString one;
    std::vector<quint32> weights;
    weights.reserve(m_entries.size() - m_dead);
    for (quint32 i = 0; i < m_entries.size(); ++i) {
        if (isLive(i)) {
            entries.push_back(Entry{0});
            weights.push_back(weight(i));
            originalInto(i, one);
            items.append(one);
            ends.push_back(items.size());
        }
    }
    m_entries = std::move(entries);
    m_weights.clear();
    m_wideWeights.clear();
    m_weightsWide = false;
    for (quint32 entry = 0; entry < weights.size(); ++entry) {
        setWeight(entry, weights[entry]);
    }
    m_spelling.assign((m_entries.size() + 31) / 32, 0);
    m_orig.clear();
    m_origOf.clear();
    m_folded.clear();
    m_wordStarts.clear();
    m_maps.clear();
    m_mapOf.clear();
    m_dead = 0;
    m_candidatesValid = false;
    m_sortedValid = false;
    m_folded.reserve(size_t(items.size() + qsizetype(ends.size())));
    qsizetype from = 0;
    for (quint32 entry = 0; entry < m_entries.size(); ++entry) {
        appendFolded(entry, QStringView(items).mid(from, ends[entry] - from));
        from = ends[entry];
    }
    shrinkToFit();
    m_candidates.clear();
    m_hits.clear();
    m_rankingValid = false;
    m_typoIndex.clear();
}

void ZelMatcher::shrinkToFit()
{
    // Three live entries in four slots.
    const size_t live = m_entries.size() - m_dead;
    growSlots(live + live / 3);
    m_entries.shrink_to_fit();
    m_spelling.shrink_to_fit();
    m_orig.shrink_to_fit();
    m_origOf.shrink_to_fit();
    m_folded.shrink_to_fit();
    m_wordStarts.shrink_to_fit();
    m_weights.shrink_to_fit();
    m_wideWeights.shrink_to_fit();
    m_maps.shrink_to_fit();
    m_mapOf.shrink_to_fit();
}

size_t ZelMatcher::memoryBytes() const
{
    using Pair = std::pair<quint32, quint32>;
    return m_entries.capacity() * sizeof(Entry) + m_spelling.capacity() * sizeof(quint64)
        + m_orig.capacity() * sizeof(char16_t) + m_origOf.capacity() * sizeof(Pair)
        + m_folded.capacity() * sizeof(char16_t) + m_wordStarts.capacity() * sizeof(quint64) + m_weights.capacity()
        + m_wideWeights.capacity() * sizeof(quint32) + m_maps.capacity() * sizeof(quint32)
        + m_mapOf.capacity() * sizeof(Pair) + m_slots.capacity() * sizeof(quint32)
        + m_candidates.capacity() * sizeof(quint32) + m_hits.capacity() * sizeof(Hit)
        + m_byText.capacity() * sizeof(quint32) + m_byWord.capacity() * sizeof(quint32)
        + m_postUnits.capacity() * sizeof(char16_t) + m_postCount.capacity() * sizeof(quint32)
        + m_postStart.capacity() * sizeof(quint32) + m_postings.capacity() * sizeof(quint32)
        + m_bitmapOf.capacity() * sizeof(int) + m_bitmaps.capacity() * sizeof(quint64)
        + m_topBits.capacity() * sizeof(quint64) + m_typoIndex.memoryBytes();
}

bool ZelMatcher::wordStartsMatch(quint32 entry) const
{
    if (m_queryWords.empty()) {
        return false;
    }
    const Entry &e = m_entries[entry];
    const char16_t *f = m_folded.data() + e.foldStart;
    const qsizetype fl = qsizetype(foldLength(entry));
    for (const QStringView word : m_queryWords) {
        bool found = false;
        const qsizetype n = word.size();
        for (qsizetype p = 0; p + n <= fl && !found; ++p) {
            if (isWordStart(e.foldStart + size_t(p)) && f[p] == word[0].unicode()) {
                found = std::equal(word.begin(), word.end(), f + p, [](QChar a, char16_t b) {
                    return a.unicode() == b;
                });
            }
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

quint8 ZelMatcher::tierOf(quint32 entry) const
{
    const char16_t *f = m_folded.data() + m_entries[entry].foldStart;
    const qsizetype fl = qsizetype(foldLength(entry));
    const char16_t *q = reinterpret_cast<const char16_t *>(m_query.constData());
    const qsizetype ql = m_query.size();
    if (ql > fl && !m_kinds.testFlag(ZelCompletion::WordStart)) {
        return TierNone;
    }
    const bool startsWith = ql <= fl && std::equal(q, q + ql, f);
    if (startsWith && ql == fl) {
        // Equal is a match of every kind but word starts, which need the
        // text to start with a word; asking for it keeps a longer text from
        // finding what a shorter one did not.
        // Typos do not count: below three characters they match nothing.
        if ((m_kinds & ~(ZelCompletion::WordStart | ZelCompletion::Typo))
            || (m_kinds.testFlag(ZelCompletion::WordStart) && wordStartsMatch(entry))) {
            return TierExact;
        }
        return TierNone;
    }
    if (startsWith && m_kinds.testFlag(ZelCompletion::Prefix)) {
        return TierPrefix;
    }
    if (m_kinds.testFlag(ZelCompletion::WordStart) && wordStartsMatch(entry)) {
        return TierWordStart;
    }
    if (ql > fl) {
        return TierNone;
    }
    if (m_kinds.testFlag(ZelCompletion::Substring)) {
        if (startsWith || QStringView(f, fl).indexOf(QStringView(q, ql)) >= 0) {
            return TierSubstring;
        }
    }
    if (m_kinds.testFlag(ZelCompletion::Fuzzy)) {
        // The typed code points in order; a pair only ever matches a pair.
        size_t k = 0;
        const size_t m = m_queryPoints.size();
        for (qsizetype i = 0; i < fl && k < m;) {
            int units = 1;
            const char32_t cp = codePointAt(QStringView(f, fl), i, &units);
            if (cp == m_queryPoints[k]) {
                ++k;
            }
            i += units;
        }
        if (k == m) {
            return TierFuzzy;
        }
    }
    return TierNone;
}

quint8 ZelMatcher::lowerTierOf(quint32 entry) const
{
    const char16_t *f = m_folded.data() + m_entries[entry].foldStart;
    const size_t fl = foldLength(entry);
    const char16_t *q = reinterpret_cast<const char16_t *>(m_query.constData());
    const size_t ql = size_t(m_query.size());
    if (ql > fl) {
        return TierNone;
    }
    const bool fuzzy = m_kinds.testFlag(ZelCompletion::Fuzzy);
    if (fuzzy) {
        // Most items fail here, so the in-order test goes first. Without
        // surrogates in the text, code units in order are code points in
        // order.
        if (!m_querySurrogates) {
            size_t k = 0;
            for (size_t i = 0; i < fl; ++i) {
                if (f[i] == q[k] && ++k == ql) {
                    break;
                }
            }
            if (k < ql) {
                return TierNone;
            }
        } else if (tierOf(entry) == TierNone) {
            return TierNone;
        }
    }
    if (m_kinds.testFlag(ZelCompletion::Substring)) {
        const char16_t first = q[0];
        for (size_t i = 0; i + ql <= fl; ++i) {
            if (f[i] == first && std::equal(q + 1, q + ql, f + i + 1)) {
                return TierSubstring;
            }
        }
    }
    return fuzzy ? TierFuzzy : TierNone;
}

// Compares the folded text at buffer position @p a (@p al code units
// long) with @p q (length @p ql) over at most @p ql code units: negative,
// 0 (starts with q) or positive. A text that ends first sorts first.
static int comparePrefix(const char16_t *a, qsizetype al, const char16_t *q, qsizetype ql)
{
    for (qsizetype i = 0; i < ql; ++i) {
        if (i == al) {
            return -1;
        }
        if (a[i] != q[i]) {
            return a[i] < q[i] ? -1 : 1;
        }
    }
    return 0;
}

void ZelMatcher::ensureSorted()
{
    // Items added later are looked at one by one, until there are many.
    if (m_sortedValid && m_entries.size() - m_indexedEntries <= std::max<size_t>(1024, m_indexedEntries / 8)
        && (m_postingsBuilt || m_entries.size() < s_listsFrom)) {
        return;
    }
    m_sortedValid = true;
    m_byText.clear();
    m_byWord.clear();
    size_t live = 0;
    size_t starts = 0;
    for (quint32 entry = 0; entry < m_entries.size(); ++entry) {
        if (isLive(entry)) {
            ++live;
            const quint32 start = m_entries[entry].foldStart;
            for (quint32 f = 1, n = foldLength(entry); f < n; ++f) {
                starts += isWordStart(start + f);
            }
        }
    }
    m_byText.reserve(live);
    // Word starts with where their item ends, while they are sorted.
    std::vector<std::pair<quint32, quint32>> wordStarts;
    wordStarts.reserve(starts);
    for (quint32 entry = 0; entry < m_entries.size(); ++entry) {
        if (!isLive(entry)) {
            continue;
        }
        const quint32 start = m_entries[entry].foldStart;
        const quint32 n = foldLength(entry);
        m_byText.push_back(entry);
        for (quint32 f = 1; f < n; ++f) {
            if (isWordStart(start + f)) {
                wordStarts.emplace_back(start + f, start + n);
            }
        }
    }
    const char16_t *buffer = m_folded.data();
    m_indexedEntries = quint32(m_entries.size());
    m_postingsBuilt = m_entries.size() >= s_listsFrom;
    m_postUnits.clear();
    m_postCount.clear();
    m_postStart.clear();
    m_postings.clear();
    m_bitmapOf.clear();
    m_bitmaps.clear();
    if (m_postingsBuilt) {
        // Which items hold each code unit: a list per unit, or a bitmap
        // where that takes less room (from one item in 32 on).
        std::vector<quint32> counts(0x10000, 0);
        std::vector<char16_t> units;
        auto distinctUnits = [&](quint32 entry) {
            const char16_t *f = buffer + m_entries[entry].foldStart;
            units.assign(f, f + foldLength(entry));
            std::sort(units.begin(), units.end());
            units.erase(std::unique(units.begin(), units.end()), units.end());
        };
        for (quint32 entry = 0; entry < m_entries.size(); ++entry) {
            if (isLive(entry)) {
                distinctUnits(entry);
                for (const char16_t u : units) {
                    ++counts[u];
                }
            }
        }
        const size_t words = (m_entries.size() + 63) / 64;
        std::vector<int> indexOf(0x10000, -1);
        size_t listed = 0;
        int bitmaps = 0;
        for (size_t u = 0; u < 0x10000; ++u) {
            if (counts[u] == 0) {
                continue;
            }
            indexOf[u] = int(m_postUnits.size());
            m_postUnits.push_back(char16_t(u));
            m_postCount.push_back(counts[u]);
            m_postStart.push_back(quint32(listed));
            if (size_t(counts[u]) * sizeof(quint32) >= words * sizeof(quint64)) {
                m_bitmapOf.push_back(bitmaps++);
            } else {
                m_bitmapOf.push_back(-1);
                listed += counts[u];
            }
        }
        m_postStart.push_back(quint32(listed));
        m_postings.assign(listed, 0);
        m_bitmaps.assign(size_t(bitmaps) * words, 0);
        std::vector<quint32> fill(m_postStart.begin(), m_postStart.end() - 1);
        for (quint32 entry = 0; entry < m_entries.size(); ++entry) {
            if (isLive(entry)) {
                distinctUnits(entry);
                for (const char16_t u : units) {
                    const int k = indexOf[u];
                    if (m_bitmapOf[size_t(k)] >= 0) {
                        m_bitmaps[size_t(m_bitmapOf[size_t(k)]) * words + entry / 64] |= quint64(1) << (entry % 64);
                    } else {
                        m_postings[fill[size_t(k)]++] = entry;
                    }
                }
            }
        }
        m_bitmapWords = words;
    }
    m_postUnits.shrink_to_fit();
    m_postCount.shrink_to_fit();
    m_postStart.shrink_to_fit();
    m_bitmapOf.shrink_to_fit();

    std::sort(m_byText.begin(), m_byText.end(), [this, buffer](quint32 a, quint32 b) {
        const char16_t *ta = buffer + m_entries[a].foldStart;
        const char16_t *tb = buffer + m_entries[b].foldStart;
        return std::lexicographical_compare(ta, ta + foldLength(a), tb, tb + foldLength(b));
    });
    std::sort(wordStarts.begin(), wordStarts.end(),
              [buffer](const std::pair<quint32, quint32> &a, const std::pair<quint32, quint32> &b) {
                  return std::lexicographical_compare(buffer + a.first, buffer + a.second, buffer + b.first,
                                                      buffer + b.second);
              });
    m_byWord.resize(wordStarts.size());
    std::transform(wordStarts.begin(), wordStarts.end(), m_byWord.begin(), [](const std::pair<quint32, quint32> &w) {
        return w.first;
    });
}

int ZelMatcher::unitIndex(char16_t u) const
{
    const auto it = std::lower_bound(m_postUnits.begin(), m_postUnits.end(), u);
    return it != m_postUnits.end() && *it == u ? int(it - m_postUnits.begin()) : -1;
}

bool ZelMatcher::searchTopTiers(qsizetype limit, bool wholeTiers)
{
    ensureSorted();
    const char16_t *buffer = m_folded.data();
    const char16_t *q = reinterpret_cast<const char16_t *>(m_query.constData());
    const qsizetype ql = m_query.size();

    // The folded text of an entry, and of an item from one of its word starts on.
    auto textOf = [&](quint32 e) {
        return comparePrefix(buffer + m_entries[e].foldStart, qsizetype(foldLength(e)), q, ql);
    };
    auto wordOf = [&](quint32 w, qsizetype wl) {
        const quint32 e = entryAt(w);
        return comparePrefix(buffer + w, qsizetype(m_entries[e].foldStart + foldLength(e) - w), q, wl);
    };
    auto textBegin = std::partition_point(m_byText.begin(), m_byText.end(), [&](quint32 e) {
        return textOf(e) < 0;
    });
    auto textEnd = std::partition_point(textBegin, m_byText.end(), [&](quint32 e) {
        return textOf(e) == 0;
    });
    std::vector<quint32> exact;
    std::vector<quint32> prefix;
    for (auto it = textBegin; it != textEnd; ++it) {
        if (!isLive(*it)) {
            continue;
        }
        (foldLength(*it) == quint32(ql) ? exact : prefix).push_back(*it);
    }
    for (quint32 entry = m_indexedEntries; entry < m_entries.size(); ++entry) {
        const quint32 length = foldLength(entry);
        if (isLive(entry) && length >= quint32(ql) && textOf(entry) == 0) {
            (length == quint32(ql) ? exact : prefix).push_back(entry);
        }
    }
    // When the three tiers do not fill the limit, they go to m_hits whole,
    // and the caller adds the substring and fuzzy matches.
    auto all = [&](std::vector<quint32> &tier, quint8 t) {
        std::sort(tier.begin(), tier.end());
        for (const quint32 entry : tier) {
            m_hits.push_back(Hit{entry, t, 0});
        }
    };
    std::vector<quint32> words;
    if (qsizetype(exact.size() + prefix.size()) < limit) {
        if (!m_kinds.testFlag(ZelCompletion::WordStart)) {
            all(exact, TierExact);
            all(prefix, TierPrefix);
            return false;
        }
        // The text is one word here, so a word-start match is an occurrence
        // at a word start of an item that does not start with the text.
        const qsizetype wl = m_queryWords.front().size();
        auto wordBegin = std::partition_point(m_byWord.begin(), m_byWord.end(), [&](quint32 w) {
            return wordOf(w, wl) < 0;
        });
        auto wordEnd = std::partition_point(wordBegin, m_byWord.end(), [&](quint32 w) {
            return wordOf(w, wl) == 0;
        });
        for (auto it = wordBegin; it != wordEnd; ++it) {
            const quint32 entry = entryAt(*it);
            if (isLive(entry) && textOf(entry) != 0) {
                words.push_back(entry);
            }
        }
        for (quint32 entry = m_indexedEntries; entry < m_entries.size(); ++entry) {
            if (isLive(entry) && textOf(entry) != 0 && wordStartsMatch(entry)) {
                words.push_back(entry);
            }
        }
        std::sort(words.begin(), words.end());
        words.erase(std::unique(words.begin(), words.end()), words.end());
        if (qsizetype(exact.size() + prefix.size() + words.size()) < limit) {
            all(exact, TierExact);
            all(prefix, TierPrefix);
            all(words, TierWordStart);
            return false;
        }
    }
    // The first @p limit in the items' order, tier by tier; with
    // @p wholeTiers every tier that holds some of them, in full.
    qsizetype room = limit;
    auto take = [&](std::vector<quint32> &tier, quint8 t) {
        if (room <= 0) {
            return;
        }
        const qsizetype n = wholeTiers ? qsizetype(tier.size()) : std::min(room, qsizetype(tier.size()));
        if (n < qsizetype(tier.size())) {
            std::nth_element(tier.begin(), tier.begin() + n, tier.end());
        }
        // A whole tier that the limit cuts is ranked for its first few
        // only, with the items' order breaking ties: it needs no order here.
        if (!wholeTiers || n <= room) {
            std::sort(tier.begin(), tier.begin() + n);
        }
        for (qsizetype i = 0; i < n; ++i) {
            m_hits.push_back(Hit{tier[size_t(i)], t, 0});
        }
        room -= n;
    };
    take(exact, TierExact);
    take(prefix, TierPrefix);
    take(words, TierWordStart);
    return true;
}

const std::vector<ZelMatcher::Hit> &ZelMatcher::search(const QString &text, ZelCompletion::CompOrder order,
                                                       const ZelCompletion::SorterFunction &sorter, qsizetype limit)
{
    std::vector<char16_t> folded;
    foldInto(text, folded, nullptr);
    const QString query(reinterpret_cast<const QChar *>(folded.data()), qsizetype(folded.size()));
    if (limit <= 0) {
        limit = -1;
    }

    const bool sameItems = m_queryGeneration == m_generation && m_queryKinds == m_kinds;
    if (sameItems && m_rankingValid && order == m_queryOrder && limit == m_queryLimit && query == m_query) {
        return m_hits;
    }
    // Every kind is kept by a longer text only where it was kept by the
    // shorter one, so a grown text needs to look at the previous matches only.
    // Not after half of a pair, though: the fuzzy match compares code
    // points, and the half alone matched nothing that the whole pair does.
    // Nor after a text without a word while word starts are on: no word
    // matched nothing, while a word may match what the text did not.
    const bool grown = sameItems && m_candidatesValid && !m_query.isEmpty() && !m_query.back().isHighSurrogate()
        && (!m_kinds.testFlag(ZelCompletion::WordStart) || !m_queryWords.empty()) && query.startsWith(m_query);

    m_query = query;
    m_queryPoints.clear();
    m_querySurrogates = false;
    for (qsizetype i = 0; i < m_query.size();) {
        int units = 1;
        m_queryPoints.push_back(codePointAt(m_query, i, &units));
        m_querySurrogates = m_querySurrogates || QChar::isSurrogate(m_queryPoints.back()) || units > 1;
        i += units;
    }
    m_queryWords.clear();
    for (qsizetype i = 0; i < m_query.size();) {
        while (i < m_query.size() && m_query[i].isSpace()) {
            ++i;
        }
        const qsizetype start = i;
        while (i < m_query.size() && !m_query[i].isSpace()) {
            ++i;
        }
        if (i > start) {
            m_queryWords.push_back(QStringView(m_query).mid(start, i - start));
        }
    }
    m_queryGeneration = m_generation;
    m_queryKinds = m_kinds;
    m_queryOrder = order;
    m_queryLimit = limit;
    m_rankingValid = true;
    m_hits.clear();
    if (m_query.isEmpty() || m_query.contains(QChar(0)) || m_entries.empty()) {
        // No item holds U+0000.
        m_candidatesValid = false;
        return m_hits;
    }

    const bool oneWordAtStart = m_queryWords.size() == 1 && m_queryWords.front().data() == m_query.constData();
    // With a limit, in Insertion order, the best tiers often fill it alone;
    // they come from the sorted indexes without looking at every item.
    // Then the three best tiers are complete in m_hits, and the scan below
    // only needs substring and fuzzy matches: in the items' order it can
    // stop as soon as the substring matches fill the limit.
    bool topTiersDone = false;
    const bool topTiersApply = limit > 0 && m_kinds.testFlag(ZelCompletion::Prefix)
        && (!m_kinds.testFlag(ZelCompletion::WordStart)
            || (oneWordAtStart && m_queryWords.front().size() == m_query.size()));
    const bool rankedOrder = order == ZelCompletion::Weighted || order == ZelCompletion::Sorted;
    if (topTiersApply && (rankedOrder || order == ZelCompletion::Insertion)) {
        // In Weighted and Sorted order the tiers that fill the limit come
        // whole, as each is ranked in full.
        if (searchTopTiers(limit, rankedOrder)) {
            // The previous candidates, if any, hold these matches too.
            m_candidatesValid = grown;
            if (rankedOrder) {
                rankHits(order, sorter, limit);
            }
            return m_hits;
        }
        // The three best tiers are whole in m_hits: the scan looks for the
        // others only.
        topTiersDone = true;
        m_topBits.resize((m_entries.size() + 63) / 64, 0);
        for (const Hit &h : m_hits) {
            m_topBits[h.entry / 64] |= quint64(1) << (h.entry % 64);
        }
    }

    std::vector<quint32> candidates;
    std::vector<quint32> tiers[TierNone];
    bool enough = false;
    quint32 stoppedAt = 0; // past the entry the scan stopped at
    // The test of one item, read-only so that several threads may run it:
    // its tier, TierNone, or InTopTiers for an item found there already.
    constexpr quint8 InTopTiers = TierNone + 1;
    auto classify = [&](quint32 entry) -> quint8 {
        if (topTiersDone) {
            if ((m_topBits[entry / 64] >> (entry % 64)) & 1) {
                return InTopTiers;
            }
            return lowerTierOf(entry);
        }
        return tierOf(entry);
    };
    auto accept = [&](quint32 entry, quint8 tier) {
        if (tier == TierNone) {
            return;
        }
        candidates.push_back(entry);
        if (tier == InTopTiers) {
            return;
        }
        tiers[tier].push_back(entry);
        // Weighted and Sorted order rank the substring tier whole.
        enough = topTiersDone && order == ZelCompletion::Insertion
            && m_hits.size() + tiers[TierSubstring].size() >= size_t(limit);
        stoppedAt = entry + 1;
    };
    auto consider = [&](quint32 entry) {
        accept(entry, classify(entry));
    };
    // Tests the items of [begin, end) in turn (those of a list that hold
    // every typed code unit, when @p bitmaps is given) until the limit is
    // filled; returns where it stopped. Long runs go in waves of slices
    // tested side by side and taken in order, so that the outcome is the
    // same as one by one.
    std::vector<std::vector<std::pair<quint32, quint8>>> slices;
    // A scan in parts (scanArray() called in turn) goes on as one: the
    // first items one by one, then waves of slices, several slices a
    // thread, so that a thread that the system holds back leaves its share
    // to the others; growing, since the longer the limit takes to fill, the
    // less likely it fills soon.
    size_t aloneLeft = 0;
    size_t sliceSize = 0;
    auto startScan = [&] {
        aloneLeft = s_parallelFrom;
        sliceSize = std::max<size_t>(1, s_parallelFrom / 16);
    };
    auto scanArray = [&](const quint32 *begin, const quint32 *end,
                         const std::vector<const quint64 *> *bitmaps) -> const quint32 * {
        // The lists go up, so the bitmaps' word for the next item is often
        // the one for this item.
        struct Filter {
            const std::vector<const quint64 *> *bitmaps;
            size_t word = ~size_t(0);
            quint64 mask = 0;
            bool holdsAll(quint32 entry)
            {
                if (!bitmaps) {
                    return true;
                }
                if (entry / 64 != word) {
                    word = entry / 64;
                    mask = ~quint64(0);
                    for (const quint64 *b : *bitmaps) {
                        mask &= b[word];
                    }
                }
                return (mask >> (entry % 64)) & 1;
            }
        };
        const quint32 *it = begin;
        Filter filter{bitmaps};
        for (const quint32 *alone = begin + std::min<size_t>(size_t(end - begin), aloneLeft); it != alone && !enough;
             ++it) {
            if (filter.holdsAll(*it) && isLive(*it)) {
                consider(*it);
            }
        }
        aloneLeft -= size_t(it - begin);
        const int threads = workerCount();
        while (it != end && !enough) {
            const size_t count = std::min<size_t>(size_t(threads) * 4, (size_t(end - it) + sliceSize - 1) / sliceSize);
            slices.resize(std::max(slices.size(), count));
            const quint32 *waveBegin = it;
            runInParallel(count, [&](size_t k) {
                std::vector<std::pair<quint32, quint8>> &out = slices[k];
                out.clear();
                const quint32 *from = waveBegin + std::min(size_t(end - waveBegin), k * sliceSize);
                const quint32 *to = waveBegin + std::min(size_t(end - waveBegin), (k + 1) * sliceSize);
                Filter sliceFilter{bitmaps};
                for (const quint32 *p = from; p != to; ++p) {
                    if (sliceFilter.holdsAll(*p) && isLive(*p)) {
                        const quint8 tier = classify(*p);
                        if (tier != TierNone) {
                            out.emplace_back(quint32(p - begin), tier);
                        }
                    }
                }
            });
            it = waveBegin + std::min(size_t(end - waveBegin), count * sliceSize);
            for (size_t k = 0; k < count && !enough; ++k) {
                for (const auto &[index, tier] : slices[k]) {
                    accept(begin[index], tier);
                    if (enough) {
                        it = begin + index + 1;
                        break;
                    }
                }
            }
            sliceSize = std::min(sliceSize * 2, std::max<size_t>(1, s_parallelFrom));
        }
        return it;
    };

    // First the previous candidates; an early stop keeps the untested rest
    // of them, which still holds every match before where they end.
    const quint32 entries = quint32(m_entries.size());
    quint32 scanFrom = 0;
    if (grown) {
        scanFrom = m_scannedUpTo;
        const quint32 *previous = m_candidates.data();
        const quint32 *previousEnd = previous + m_candidates.size();
        startScan();
        const quint32 *stop = scanArray(previous, previousEnd, nullptr);
        if (enough) {
            candidates.insert(candidates.end(), stop, previousEnd);
            stoppedAt = scanFrom;
        }
    }
    if (enough || scanFrom >= entries) {
        // Nothing to add from the items beyond.
    } else if (m_entries.size() >= s_listsFrom) {
        // Every kind needs each typed code unit somewhere in the item: walk the items that hold the rarest one and look
        // only at those that also hold the common ones.
        ensureSorted();
        // (Word starts do not need the spaces; the other kinds do.)
        const bool skipSpaces = m_kinds.testFlag(ZelCompletion::WordStart) && !m_queryWords.empty();
        std::vector<char16_t> units;
        for (const QChar c : std::as_const(m_query)) {
            if (!skipSpaces || !c.isSpace()) {
                units.push_back(c.unicode());
            }
        }
        std::sort(units.begin(), units.end());
        units.erase(std::unique(units.begin(), units.end()), units.end());
        auto listSize = [this](char16_t u) {
            const int k = unitIndex(u);
            return k < 0 ? quint32(0) : m_postCount[size_t(k)];
        };
        std::sort(units.begin(), units.end(), [&](char16_t a, char16_t b) {
            return listSize(a) < listSize(b);
        });
        auto bitmapOf = [this](char16_t u) -> const quint64 * {
            const int k = unitIndex(u);
            return k < 0 || m_bitmapOf[size_t(k)] < 0
                ? nullptr
                : m_bitmaps.data() + size_t(m_bitmapOf[size_t(k)]) * m_bitmapWords;
        };
        std::vector<const quint64 *> bitmaps;
        for (size_t k = 1; k < units.size(); ++k) {
            if (const quint64 *b = bitmapOf(units[k])) {
                bitmaps.push_back(b);
            }
        }
        const int rarest = units.empty() ? -1 : unitIndex(units.front());
        startScan();
        if (rarest >= 0 && m_bitmapOf[size_t(rarest)] < 0) {
            const quint32 *list = m_postings.data() + m_postStart[size_t(rarest)];
            const quint32 *end = m_postings.data() + m_postStart[size_t(rarest) + 1];
            scanArray(std::lower_bound(list, end, scanFrom), end, &bitmaps);
        } else if (rarest >= 0) {
            // Every typed unit is common: the items that hold them all, from
            // the bitmaps, in growing parts so that an early stop leaves the
            // rest alone.
            bitmaps.push_back(bitmapOf(units.front()));
            std::vector<quint32> held;
            size_t w = scanFrom / 64;
            for (size_t part = 1024; w < m_bitmapWords && !enough; part *= 2) {
                held.clear();
                for (const size_t partEnd = std::min(m_bitmapWords, w + part); w < partEnd; ++w) {
                    quint64 mask = w == scanFrom / 64 ? ~quint64(0) << (scanFrom % 64) : ~quint64(0);
                    for (const quint64 *b : bitmaps) {
                        mask &= b[w];
                    }
                    for (; mask; mask &= mask - 1) {
                        held.push_back(quint32(w * 64 + size_t(qCountTrailingZeroBits(mask))));
                    }
                }
                scanArray(held.data(), held.data() + held.size(), nullptr);
            }
        }
        // Items added since the lists were made are not in them.
        for (quint32 entry = std::max(m_indexedEntries, scanFrom); entry < entries && !enough; ++entry) {
            if (isLive(entry)) {
                consider(entry);
            }
        }
    } else if (m_kinds.testFlag(ZelCompletion::WordStart) && !oneWordAtStart) {
        // The typed words may be anywhere in the item: look at every item.
        for (quint32 entry = scanFrom; entry < entries && !enough; ++entry) {
            if (isLive(entry)) {
                consider(entry);
            }
        }
    } else {
        // Few items: every kind needs the first typed code unit somewhere in
        // the item (word starts: of the one word, which starts the text), so
        // find its occurrences over the whole buffer at once and test only
        // the items they fall in.
        const QChar rare = m_query.front();
        const QStringView buffer(m_folded.data(), qsizetype(m_folded.size()));
        quint32 entry = scanFrom;
        qsizetype pos = buffer.indexOf(rare, qsizetype(m_entries[entry].foldStart));
        while (pos >= 0 && !enough) {
            // The entries lie in buffer order.
            if (entry < entries && quint64(pos) > m_entries[entry].foldStart + quint64(foldLength(entry)) + 64) {
                entry = quint32(std::upper_bound(m_entries.begin() + entry, m_entries.end(), quint32(pos),
                                                 [](quint32 p, const Entry &e) {
                                                     return p < e.foldStart;
                                                 })
                                - m_entries.begin() - 1);
            }
            while (entry < entries && m_entries[entry].foldStart + quint64(foldLength(entry)) <= quint64(pos)) {
                ++entry;
            }
            if (entry >= entries) {
                break;
            }
            if (isLive(entry)) {
                consider(entry);
            }
            const qsizetype next = qsizetype(m_entries[entry].foldStart) + qsizetype(foldLength(entry));
            ++entry;
            pos = next < buffer.size() ? buffer.indexOf(rare, next) : -1;
        }
    }
    if (topTiersDone) {
        for (const Hit &h : m_hits) {
            m_topBits[h.entry / 64] = 0;
        }
    }
    m_candidates = std::move(candidates);
    // Every match before the point the scan stopped at is among them.
    m_candidatesValid = true;
    m_scannedUpTo = enough ? stoppedAt : entries;

    // Rank: the scan went in the items' order, so each tier is in that order.
    size_t total = m_hits.size();
    for (const auto &tier : tiers) {
        total += tier.size();
    }
    m_hits.reserve(total);
    for (quint8 t = 0; t < TierNone; ++t) {
        // The tiers after the one that fills the limit are cut anyway: in
        // Weighted and Sorted order they need neither scores nor the sorter.
        if (order != ZelCompletion::Insertion && limit > 0 && m_hits.size() >= size_t(limit)) {
            break;
        }
        for (const quint32 entry : tiers[t]) {
            m_hits.push_back(Hit{entry, t, 0});
        }
    }
    if (order == ZelCompletion::Insertion && !tiers[TierFuzzy].empty()) {
        // Fuzzy matches differ in how well they fit, which says more than
        // the order the items came in: best score first, then that order.
        auto fuzzyBegin = m_hits.end() - qsizetype(tiers[TierFuzzy].size());
        // Only the best that fit in the limit need their place.
        const qsizetype room = limit > 0 ? limit - (fuzzyBegin - m_hits.begin()) : m_hits.end() - fuzzyBegin;
        if (room > 0) {
            scoreHits(fuzzyBegin, m_hits.end());
            // They came in the items' order, which breaks ties.
            auto better = [](const Hit &a, const Hit &b) {
                return a.score != b.score ? a.score > b.score : a.entry < b.entry;
            };
            auto last = room < m_hits.end() - fuzzyBegin ? fuzzyBegin + room : m_hits.end();
            std::partial_sort(fuzzyBegin, last, m_hits.end(), better);
        }
    }
    if (order != ZelCompletion::Insertion) {
        rankHits(order, sorter, limit);
        return m_hits;
    }
    if (m_kinds.testFlag(ZelCompletion::Typo) && !enough && (limit <= 0 || m_hits.size() < size_t(limit))) {
        appendTypoHits(order, sorter);
    }
    if (limit > 0 && m_hits.size() > size_t(limit)) {
        m_hits.resize(size_t(limit));
    }
    return m_hits;
}

void ZelMatcher::rankHits(ZelCompletion::CompOrder order, const ZelCompletion::SorterFunction &sorter, qsizetype limit)
{
    // m_hits holds whole tiers, best first, each in the items' order but
    // the one that the limit cuts, which may come in any order.
    if (order == ZelCompletion::Weighted) {
        scoreHits(m_hits.begin(), m_hits.end());
        // Heavier first (signed, as the weighted match lists compare them),
        // then the better score, then the items' order; of the tier that
        // fills the limit only the best that fit need their place.
        struct Key {
            qint32 weight;
            int score;
            quint32 entry;
            quint32 at;
        };
        auto better = [](const Key &a, const Key &b) {
            if (a.weight != b.weight) {
                return a.weight > b.weight;
            }
            return a.score != b.score ? a.score > b.score : a.entry < b.entry;
        };
        std::vector<Key> keys;
        std::vector<Hit> ranked;
        size_t room = limit > 0 ? size_t(limit) : m_hits.size();
        auto begin = m_hits.begin();
        while (begin != m_hits.end() && room > 0) {
            const auto end = std::find_if(begin, m_hits.end(), [begin](const Hit &h) {
                return h.tier != begin->tier;
            });
            keys.clear();
            for (auto it = begin; it != end; ++it) {
                keys.push_back(Key{qint32(weight(it->entry)), it->score, it->entry, quint32(it - begin)});
            }
            const size_t n = std::min(room, keys.size());
            if (n < keys.size()) {
                std::partial_sort(keys.begin(), keys.begin() + qsizetype(n), keys.end(), better);
            } else {
                std::sort(keys.begin(), keys.end(), better);
            }
            ranked.clear();
            for (size_t i = 0; i < n; ++i) {
                ranked.push_back(*(begin + qsizetype(keys[i].at)));
            }
            std::copy(ranked.begin(), ranked.end(), begin);
            room -= n;
            begin = end;
        }
    } else if (order == ZelCompletion::Sorted) {
        // The sorter orders each tier on its own; of the tier in which the
        // limit ends only the first that fit need their items.
        const auto *function = sorter.target<void (*)(QStringList &)>();
        const bool defaultSorter = function && *function == &ZelCompletionPrivate::defaultSorter;
        auto begin = m_hits.begin();
        while (begin != m_hits.end()) {
            auto end = std::find_if(begin, m_hits.end(), [begin](const Hit &h) {
                return h.tier != begin->tier;
            });
            const size_t n = size_t(end - begin);
            const size_t room = limit > 0 ? size_t(limit) - size_t(begin - m_hits.begin()) : n;
            if (defaultSorter && room < n) {
                // The default sorter's first texts by a partial sort, on the
                // stored texts without making a string of each.
                sortedFirst(begin, end, room);
                begin = end;
                continue;
            }
            if (room < n) {
                // The sorter's ties keep the order it was given.
                std::sort(begin, end, [](const Hit &a, const Hit &b) {
                    return a.entry < b.entry;
                });
            }
            QStringList tier;
            tier.reserve(qsizetype(n));
            for (auto it = begin; it != end; ++it) {
                tier.append(this->text(it->entry));
            }
            const size_t mapped = std::min(room, n);
            // A sorter moves the texts it was given: each one's data tells
            // its entry without looking the text up (texts that it made or
            // changed are looked up). Worth it only where most are mapped.
            std::vector<std::pair<const QChar *, quint32>> byData;
            if (mapped * 8 >= n) {
                byData.reserve(n);
                for (qsizetype i = 0; i < tier.size(); ++i) {
                    byData.emplace_back(tier.at(i).constData(), (begin + i)->entry);
                }
                std::sort(byData.begin(), byData.end());
            }
            // Held until the look-ups are done, so that no text the sorter
            // makes can take the place of one given.
            const QStringList given = tier;
            sorter(tier);
            if (size_t(tier.size()) == n) {
                auto it = begin;
                for (qsizetype i = 0; i < qsizetype(mapped); ++i) {
                    const QString &t = tier.at(i);
                    const auto same = std::lower_bound(byData.cbegin(), byData.cend(),
                                                       std::pair<const QChar *, quint32>(t.constData(), 0));
                    const quint32 e = same != byData.cend() && same->first == t.constData() ? same->second : find(t);
                    if (e != EmptySlot) {
                        it->entry = e;
                    }
                    ++it;
                }
            }
            begin = end;
        }
    }
    if (m_kinds.testFlag(ZelCompletion::Typo) && (limit <= 0 || m_hits.size() < size_t(limit))) {
        appendTypoHits(order, sorter);
    }
    if (limit > 0 && m_hits.size() > size_t(limit)) {
        m_hits.resize(size_t(limit));
    }
}

void ZelMatcher::sortedFirst(std::vector<Hit>::iterator begin, std::vector<Hit>::iterator end, size_t count)
{
    // Texts stored as given are read in place; those stored folded with a
    // capital are written out, to a buffer that never moves.
    const size_t n = size_t(end - begin);
    size_t capitals = 0;
    for (auto it = begin; it != end; ++it) {
        if (spelling(it->entry) == SpellingCapital) {
            capitals += foldLength(it->entry);
        }
    }
    std::vector<char16_t> written;
    written.reserve(capitals);
    std::vector<QStringView> views;
    views.reserve(n);
    std::vector<quint32> ties;
    ties.reserve(n);
    for (auto it = begin; it != end; ++it) {
        const quint32 e = it->entry;
        ties.push_back(e);
        switch (spelling(e)) {
        case SpellingStored: {
            const char16_t *o = storedOriginal(e);
            views.emplace_back(o, qsizetype(std::char_traits<char16_t>::length(o)));
            break;
        }
        case SpellingCapital: {
            const QStringView f = foldedView(e);
            const char16_t *at = written.data() + written.size();
            written.push_back(char16_t(f[0].unicode() - ('a' - 'A')));
            written.insert(written.end(), f.utf16() + 1, f.utf16() + f.size());
            views.emplace_back(at, f.size());
            break;
        }
        default:
            views.push_back(foldedView(e));
            break;
        }
    }
    const std::vector<quint32> first = ZelCompletionPrivate::defaultSortedFirst(views, ties, count);
    std::vector<quint32> entries;
    entries.reserve(first.size());
    for (const quint32 at : first) {
        entries.push_back((begin + qsizetype(at))->entry);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        (begin + qsizetype(i))->entry = entries[i];
    }
}

QStringList ZelMatcher::texts(const std::vector<Hit> &hits, qsizetype limit) const
{
    const size_t n = limit < 0 ? hits.size() : std::min(hits.size(), size_t(limit));
    QStringList list;
    list.reserve(qsizetype(n));
    for (size_t i = 0; i < n; ++i) {
        list.append(text(hits[i].entry));
    }
    return list;
}

int ZelMatcher::scoreOf(const std::vector<int> &positions, const std::vector<bool> &wordStarts,
                        const std::vector<bool> *syllableStarts)
{
    int score = 0;
    for (size_t i = 0; i < positions.size(); ++i) {
        const int p = positions[i];
        score += ScoreMatch;
        if (wordStarts[size_t(p)]) {
            score += i == 0 ? 2 * BonusWordStart : BonusWordStart;
        }
        if (syllableStarts && (*syllableStarts)[size_t(p)]) {
            score += wordStarts[size_t(p)] ? BonusWordSyllable : BonusSyllableStart;
        }
        if (i > 0) {
            const int gap = p - positions[i - 1] - 1;
            if (gap == 0) {
                score += BonusConsecutive;
            } else if (gap > 0) {
                score -= PenaltyGapStart + gap - 1;
            }
        }
    }
    return score;
}

void ZelMatcher::alignment(quint32 entry, quint8 tier, std::vector<int> &positions, std::vector<bool> &starts,
                           std::vector<int> &cpToUnit, std::vector<bool> *syllables,
                           std::vector<std::pair<qsizetype, qsizetype>> *spans) const
{
    if (spans) {
        spans->clear();
    }
    const Entry &e = m_entries[entry];
    const QStringView f = foldedView(entry);
    // Called for every hit that is scored: the buffers stay.
    static thread_local std::vector<char32_t> points;
    static thread_local std::vector<int> unitToCp;
    points.clear();
    unitToCp.assign(size_t(f.size()) + 1, 0);
    cpToUnit.clear();
    starts.clear();
    for (qsizetype i = 0; i < f.size();) {
        int units = 1;
        points.push_back(codePointAt(f, i, &units));
        cpToUnit.push_back(int(i));
        starts.push_back(isWordStart(e.foldStart + size_t(i)));
        for (int k = 0; k < units; ++k) {
            unitToCp[size_t(i + k)] = int(points.size() - 1);
        }
        i += units;
    }
    unitToCp[size_t(f.size())] = int(points.size());
    cpToUnit.push_back(int(f.size()));
    positions.clear();

    // Every code point that the code units touch, so that a text ending in
    // half of a pair still marks the whole pair.
    auto contiguous = [&](qsizetype unitStart, qsizetype unitLength) {
        if (unitLength <= 0) {
            return;
        }
        const int a = unitToCp[size_t(unitStart)];
        const int b = unitToCp[size_t(unitStart + unitLength - 1)] + 1;
        for (int p = a; p < b; ++p) {
            positions.push_back(p);
        }
    };

    switch (tier) {
    case TierExact:
    case TierPrefix:
        contiguous(0, m_query.size());
        return;
    case TierWordStart: {
        std::vector<std::pair<qsizetype, qsizetype>> ownSpans;
        std::vector<std::pair<qsizetype, qsizetype>> &words = spans ? *spans : ownSpans;
        wordSpans(entry, words);
        for (const auto &[start, length] : words) {
            contiguous(start, length);
        }
        std::sort(positions.begin(), positions.end());
        positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
        return;
    }
    case TierSubstring:
        contiguous(f.indexOf(QStringView(m_query)), m_query.size());
        return;
    case TierTypo:
        ZelTypoIndex::matches(m_queryPoints, f, &positions);
        return;
    default:
        break;
    }

    // Fuzzy: the alignment with the best score, found by dynamic programming
    // over (typed code point, item code point); greedy for very long texts.
    std::vector<bool> ownSyllables;
    std::vector<bool> &syllable = syllables ? *syllables : ownSyllables;
    syllableStarts(points, starts, syllable);
    const int m = int(m_queryPoints.size());
    const int n = int(points.size());
    if (m > MaxOptimalQuery || n > MaxOptimalItem) {
        int k = 0;
        for (int j = 0; j < n && k < m; ++j) {
            if (points[size_t(j)] == m_queryPoints[size_t(k)]) {
                positions.push_back(j);
                ++k;
            }
        }
        return;
    }
    constexpr int None = std::numeric_limits<int>::min() / 2;
    static thread_local std::vector<int> score;
    static thread_local std::vector<int> from;
    score.assign(size_t(m) * size_t(n), None);
    from.assign(size_t(m) * size_t(n), -1);
    auto at = [n](int i, int j) {
        return size_t(i) * size_t(n) + size_t(j);
    };
    for (int i = 0; i < m; ++i) {
        int best = None; // max over k <= j - 2 of score(i - 1, k) + k
        int bestK = -1;
        for (int j = 0; j < n; ++j) {
            if (i > 0 && j >= 2) {
                const int s = score[at(i - 1, j - 2)];
                if (s != None && s + (j - 2) > best) {
                    best = s + (j - 2);
                    bestK = j - 2;
                }
            }
            if (points[size_t(j)] != m_queryPoints[size_t(i)]) {
                continue;
            }
            const int base = ScoreMatch + (starts[size_t(j)] ? (i == 0 ? 2 * BonusWordStart : BonusWordStart) : 0)
                + (syllable[size_t(j)] ? (starts[size_t(j)] ? BonusWordSyllable : BonusSyllableStart) : 0);
            if (i == 0) {
                score[at(i, j)] = base;
                continue;
            }
            int value = None;
            int prev = -1;
            if (j >= 1 && score[at(i - 1, j - 1)] != None) {
                value = score[at(i - 1, j - 1)] + BonusConsecutive;
                prev = j - 1;
            }
            // A gap of g >= 1 code points costs PenaltyGapStart + g - 1.
            if (best != None) {
                const int gapped = best - j - (PenaltyGapStart - 2);
                if (gapped > value) {
                    value = gapped;
                    prev = bestK;
                }
            }
            if (prev >= 0) {
                score[at(i, j)] = base + value;
                from[at(i, j)] = prev;
            }
        }
    }
    int bestJ = -1;
    for (int j = 0; j < n; ++j) {
        if (score[at(m - 1, j)] != None && (bestJ < 0 || score[at(m - 1, j)] > score[at(m - 1, bestJ)])) {
            bestJ = j;
        }
    }
    positions.resize(size_t(m));
    for (int i = m - 1; i >= 0; --i) {
        positions[size_t(i)] = bestJ;
        bestJ = from[at(i, bestJ)];
    }
}

void ZelMatcher::scoreHits(std::vector<Hit>::iterator begin, std::vector<Hit>::iterator end) const
{
    const size_t n = size_t(end - begin);
    const size_t slices =
        n < std::max<size_t>(1, s_parallelFrom / 8) ? std::min<size_t>(n, 1) : std::min(n, size_t(workerCount()) * 4);
    runInParallel(slices, [&](size_t k) {
        const size_t from = n * k / slices;
        const size_t to = n * (k + 1) / slices;
        for (auto it = begin + qsizetype(from); it != begin + qsizetype(to); ++it) {
            it->score = scoreHit(it->entry, it->tier);
        }
    });
}

void ZelMatcher::wordSpans(quint32 entry, std::vector<std::pair<qsizetype, qsizetype>> &spans) const
{
    // Each typed word takes a word of its own where the item has one; the
    // longer typed words choose first, so that "re rem" finds "rem" in
    // "remit" and "re" in "reason" rather than both in "remit".
    const Entry &e = m_entries[entry];
    const QStringView f = foldedView(entry);
    std::vector<size_t> order(m_queryWords.size());
    for (size_t w = 0; w < order.size(); ++w) {
        order[w] = w;
    }
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
        return m_queryWords[a].size() > m_queryWords[b].size();
    });
    std::vector<qsizetype> chosen(m_queryWords.size(), -1);
    for (const size_t w : order) {
        const QStringView word = m_queryWords[w];
        qsizetype first = -1;
        for (qsizetype p = 0; p + word.size() <= f.size(); ++p) {
            if (!isWordStart(e.foldStart + size_t(p)) || f.mid(p, word.size()) != word) {
                continue;
            }
            if (first < 0) {
                first = p;
            }
            if (std::find(chosen.cbegin(), chosen.cend(), p) == chosen.cend()) {
                chosen[w] = p;
                break;
            }
        }
        if (chosen[w] < 0) {
            chosen[w] = first;
        }
    }
    spans.clear();
    for (size_t w = 0; w < chosen.size(); ++w) {
        if (chosen[w] >= 0) {
            spans.emplace_back(chosen[w], m_queryWords[w].size());
        }
    }
}

int ZelMatcher::fitBonus(quint32 entry, quint8 tier, const std::vector<std::pair<qsizetype, qsizetype>> &spans) const
{
    if (tier != TierWordStart) {
        return 0;
    }
    // A typed word that is a whole word of the item was typed to its end:
    // "vi astr" is more likely "vi astronomy" than "vies astronomic".
    const Entry &e = m_entries[entry];
    const QStringView f = foldedView(entry);
    int whole = 0;
    for (const auto &[start, length] : spans) {
        const qsizetype end = start + length;
        bool ends = end >= f.size() || isWordStart(e.foldStart + size_t(end));
        if (!ends) {
            int units = 1;
            const char32_t cp = codePointAt(f, end, &units);
            ends = !isMark(cp) && classOf(cp) == ClassOther;
        }
        whole += ends ? 1 : 0;
    }
    // Words that no typed word starts: "new york" is "New York" more likely
    // than "New York Yankees".
    int untouched = 0;
    for (qsizetype p = 0; p < f.size(); ++p) {
        if (isWordStart(e.foldStart + size_t(p))
            && std::none_of(spans.cbegin(), spans.cend(), [p](const std::pair<qsizetype, qsizetype> &span) {
                   return span.first == p;
               })) {
            ++untouched;
        }
    }
    return BonusWholeWord * whole - PenaltyUntouchedWord * untouched;
}

int ZelMatcher::scoreHit(quint32 entry, quint8 tier) const
{
    if (tier == TierExact || tier == TierPrefix) {
        // The typed text from the item's start on, a run with nothing to
        // align: the code points that hold its code units score, as
        // alignment() would place them.
        const Entry &e = m_entries[entry];
        const QStringView f = foldedView(entry);
        int score = 0;
        size_t matched = 0;
        for (qsizetype u = 0; u < m_query.size() && u < f.size();) {
            int units = 1;
            codePointAt(f, u, &units);
            score += ScoreMatch;
            if (isWordStart(e.foldStart + size_t(u))) {
                score += matched == 0 ? 2 * BonusWordStart : BonusWordStart;
            }
            if (matched > 0) {
                score += BonusConsecutive;
            }
            ++matched;
            u += units;
        }
        return score - unmatchedCost(f, m_query, matched, tier);
    }
    // Called for every fuzzy match of a search: the buffers stay.
    static thread_local std::vector<int> positions;
    static thread_local std::vector<bool> starts;
    static thread_local std::vector<int> cpToUnit;
    static thread_local std::vector<bool> syllables;
    static thread_local std::vector<std::pair<qsizetype, qsizetype>> spans;
    alignment(entry, tier, positions, starts, cpToUnit, &syllables, &spans);
    return scoreOf(positions, starts, tier == TierFuzzy ? &syllables : nullptr)
        - unmatchedCost(foldedView(entry), m_query, positions.size(), tier) + fitBonus(entry, tier, spans);
}

QList<ZelMatch::Range> ZelMatcher::rangesOf(quint32 entry, const std::vector<int> &positions,
                                            const std::vector<int> &cpToUnit) const
{
    const QString item = text(entry);
    const quint32 *map = mapOf(entry);
    const quint32 foldedLength = foldLength(entry);
    auto original = [&](quint32 f) {
        return map ? qsizetype(map[f]) : qsizetype(f);
    };
    auto originalEnd = [&](qsizetype o) {
        // Past the character at o, and past marks that folded to nothing.
        int units = 1;
        codePointAt(item, o, &units);
        return o + units;
    };

    QList<ZelMatch::Range> ranges;
    for (const int p : positions) {
        const quint32 fs = quint32(cpToUnit[size_t(p)]);
        const quint32 fe = quint32(cpToUnit[size_t(p) + 1]);
        // From the start of the item on, marks that folded to nothing included.
        const qsizetype start = fs == 0 ? 0 : original(fs);
        qsizetype end = originalEnd(original(fe - 1));
        if (fe < foldedLength) {
            end = std::max(end, original(fe));
        } else {
            end = item.size();
        }
        if (!ranges.isEmpty() && ranges.back().start + ranges.back().length >= start) {
            ZelMatch::Range &last = ranges.back();
            last.length = std::max(last.start + last.length, end) - last.start;
        } else {
            ranges.append(ZelMatch::Range{start, end - start});
        }
    }
    return ranges;
}

ZelMatch ZelMatcher::prefixMatch(const QString &item, qsizetype typedLength, quint32 weight)
{
    ZelMatcher m(ZelCompletion::Prefix, ZelCompletion::NoFolding);
    m.addItem(item, weight);
    if (m.m_entries.empty()) {
        return ZelMatch();
    }
    m.m_query = item.left(typedLength);
    std::vector<int> positions;
    std::vector<bool> starts;
    std::vector<int> cpToUnit;
    const quint8 tier = typedLength >= item.size() ? TierExact : TierPrefix;
    m.alignment(0, tier, positions, starts, cpToUnit);
    return ZelMatch(item, weight, ZelMatch::Prefix, tier == TierExact, scoreOf(positions, starts),
                    m.rangesOf(0, positions, cpToUnit));
}

ZelMatch ZelMatcher::match(const Hit &hit) const
{
    std::vector<int> positions;
    std::vector<bool> starts;
    std::vector<int> cpToUnit;
    std::vector<bool> syllables;
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    alignment(hit.entry, hit.tier, positions, starts, cpToUnit, &syllables, &spans);
    int score = 0;
    if (hit.tier == TierTypo) {
        int typoCost = 0;
        ZelTypoIndex::matches(m_queryPoints, foldedView(hit.entry), nullptr, &typoCost);
        score = ZelTypoIndex::score(m_queryPoints.size(), typoCost);
    } else {
        score = scoreOf(positions, starts, hit.tier == TierFuzzy ? &syllables : nullptr)
            - unmatchedCost(foldedView(hit.entry), m_query, positions.size(), hit.tier)
            + fitBonus(hit.entry, hit.tier, spans);
    }
    ZelMatch::Kind kind = ZelMatch::Fuzzy;
    switch (hit.tier) {
    case TierExact: {
        // An exact match is a match of every kind; it reports the best one on.
        int kinds = int(m_kinds);
        if ((kinds & -kinds) == ZelCompletion::WordStart && !wordStartsMatch(hit.entry)) {
            kinds &= ~int(ZelCompletion::WordStart);
        }
        kind = ZelMatch::Kind(kinds & -kinds);
        break;
    }
    case TierPrefix:
        kind = ZelMatch::Prefix;
        break;
    case TierWordStart:
        kind = ZelMatch::WordStart;
        break;
    case TierSubstring:
        kind = ZelMatch::Substring;
        break;
    case TierTypo:
        kind = ZelMatch::Typo;
        break;
    default:
        break;
    }
    return ZelMatch(text(hit.entry), weight(hit.entry), kind, hit.tier == TierExact, score,
                    rangesOf(hit.entry, positions, cpToUnit));
}
