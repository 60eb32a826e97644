#ifndef ZELMATCHER_P_H
#define ZELMATCHER_P_H

#include "zelcompletion.h"
#include "zelmatch.h"
#include "zeltypoindex_p.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

/**
 * The index behind the match kinds other than prefix matching: every item
 * once, its weight, and its folded form in one contiguous buffer, with the
 * word starts of the folded text and, where folding moved characters, a map
 * from folded positions back to the item's own.
 *
 * It keeps its own storage, fed by the completion object's add, remove and
 * clear paths, so it does not depend on how the prefix tree is laid out.
 *
 * Results come in tiers (exact, prefix, word start, substring, fuzzy); see
 * search() for the order inside a tier. A search for a text that only grew
 * since the previous one looks only at the previous candidates.
 */
class ZELCOMPLETION_AUTOTEST_EXPORT ZelMatcher
{
public:
    /** The tiers, best first. */
    enum Tier : quint8 {
        TierExact,
        TierPrefix,
        TierWordStart,
        TierSubstring,
        TierFuzzy,
        TierTypo,
        TierNone
    };

    struct Hit {
        quint32 entry;
        quint8 tier;
        int score;
    };

    ZelMatcher(ZelCompletion::MatchKinds kinds, ZelCompletion::MatchFolding folding);
    ~ZelMatcher();

    ZelMatcher(const ZelMatcher &) = delete;
    ZelMatcher &operator=(const ZelMatcher &) = delete;

    ZelCompletion::MatchKinds kinds() const
    {
        return m_kinds;
    }
    void setKinds(ZelCompletion::MatchKinds kinds);
    ZelCompletion::MatchFolding folding() const
    {
        return m_folding;
    }
    /** Refolds every item when the folding changes. */
    void setFolding(ZelCompletion::MatchFolding folding);

    /** Adds @p increment to the weight of @p item, storing it first when it is new. */
    void addItem(const QString &item, quint32 increment);
    /** Forgets @p item, if stored. */
    void removeItem(const QString &item);
    /** Forgets every item. */
    void clear();
    /** Number of items stored. */
    qsizetype count() const
    {
        return qsizetype(m_entries.size()) - qsizetype(m_dead);
    }

    /**
     * The matches of @p text, ranked: by tier, then in Insertion order by
     * the order the items came in (fuzzy matches by score first), in
     * Weighted order by weight (heaviest
     * first), then score, then that order, and in Sorted order by
     * @p sorter within each tier. An empty text matches nothing. With a
     * positive @p limit only the first @p limit matches.
     */
    const std::vector<Hit> &search(const QString &text, ZelCompletion::CompOrder order,
                                   const ZelCompletion::SorterFunction &sorter, qsizetype limit = -1);

    /** The texts of the first @p limit hits (all when negative). */
    QStringList texts(const std::vector<Hit> &hits, qsizetype limit = -1) const;
    /** The full match of one hit of the latest search. */
    ZelMatch match(const Hit &hit) const;
    QString text(quint32 entry) const
    {
        return originalView(entry).toString();
    }
    quint32 weight(quint32 entry) const
    {
        return m_entries[entry].weight;
    }

    /** Bytes held by the index (buffers, entries, item texts and the lookup table). */
    size_t memoryBytes() const;

    /** The folded form of @p text, as items and typed texts are compared. */
    static QString fold(QStringView text, ZelCompletion::MatchFolding folding);

    /**
     * The match of prefix completion: @p item found by its first
     * @p typedLength code units, scored as a prefix match.
     */
    static ZelMatch prefixMatch(const QString &item, qsizetype typedLength, quint32 weight);

    /**
     * From how many items on a search that cannot reuse the previous
     * matches walks the per-unit item lists rather than the buffer. Tests
     * lower it to reach that path with few items.
     */
    static size_t s_listsFrom;
    /**
     * From how many items to test on a search shares them out to worker
     * threads (and from an eighth of it, the fuzzy scores). Tests lower it
     * to reach that path with few items.
     */
    static size_t s_parallelFrom;

    /**
     * The score of matching @p query at the folded code point positions
     * @p positions of @p item; @p wordStarts tells which code points of
     * the item start a word, @p syllableStarts (fuzzy matches only) which
     * start a syllable. Exposed for the tests and the fuzzer.
     */
    static int scoreOf(const std::vector<int> &positions, const std::vector<bool> &wordStarts,
                       const std::vector<bool> *syllableStarts = nullptr);
    /**
     * What the code points of the folded @p item that were not matched
     * (all but @p matched) take off the score of a match of the folded
     * @p query; see zelmatcherscore.cpp.
     */
    static int unmatchedCost(QStringView item, QStringView query, size_t matched);
    /** unmatchedCost() as a match of @p tier pays it: a fuzzy match counts a "y" that sounds as a vowel as one. */
    static int unmatchedCost(QStringView item, QStringView query, size_t matched, quint8 tier);
    /**
     * Sets @p starts to which code points of a folded text start a syllable: those that
     * start a word (@p wordStarts), and inside a word, of the consonants
     * between two vowels the last one, or the last two where they can
     * begin a syllable together ("ph", "tr", "st"); Latin letters only.
     * Fuzzy matches score the typed characters found there higher.
     */
    static void syllableStarts(const std::vector<char32_t> &points, const std::vector<bool> &wordStarts,
                               std::vector<bool> &starts);

private:
    struct WordStart {
        quint32 pos; // in m_folded
        quint32 entry;
    };

    void ensureSorted();
    bool searchTopTiers(qsizetype limit);

    struct Entry {
        quint32 foldStart;
        quint32 foldLength;
        quint32 weight;
        quint32 mapStart; // ~0u: folded position i is the item's position i
        quint32 origStart; // in m_orig; ~0u for a removed item
        quint32 origLength;
    };

    bool isLive(quint32 entry) const
    {
        return m_entries[entry].origStart != ~quint32(0);
    }
    QStringView originalView(quint32 entry) const
    {
        const Entry &e = m_entries[entry];
        return QStringView(m_orig.data() + e.origStart, qsizetype(e.origLength));
    }

    void appendFolded(quint32 entry, QStringView item);
    void rebuild();
    quint32 find(QStringView item) const;
    void insertSlot(quint32 entry);
    void growSlots();
    quint8 tierOf(quint32 entry) const;
    /** tierOf() for an item known to be in none of the three best tiers. */
    quint8 lowerTierOf(quint32 entry) const;
    bool wordStartsMatch(quint32 entry) const;
    bool isWordStart(size_t bufferPos) const
    {
        return (m_wordStarts[bufferPos >> 6] >> (bufferPos & 63)) & 1;
    }
    void setWordStart(size_t bufferPos)
    {
        m_wordStarts[bufferPos >> 6] |= quint64(1) << (bufferPos & 63);
    }
    /** Folded code point positions matched by @p hit's tier, and the item's word starts. */
    void alignment(quint32 entry, quint8 tier, std::vector<int> &positions, std::vector<bool> &starts,
                   std::vector<int> &cpToUnit, std::vector<bool> *syllables = nullptr) const;
    int scoreHit(quint32 entry, quint8 tier) const;
    /** scoreHit() of every hit in [begin, end), on several threads when they are many. */
    void scoreHits(std::vector<Hit>::iterator begin, std::vector<Hit>::iterator end) const;
    QList<ZelMatch::Range> rangesOf(quint32 entry, const std::vector<int> &positions,
                                    const std::vector<int> &cpToUnit) const;
    void foldInto(QStringView text, std::vector<char16_t> &out, std::vector<quint32> *map) const;
    // Typo matches of m_query (zelmatchertypo.cpp), after every other tier in m_hits.
    void appendTypoHits(ZelCompletion::CompOrder order, const ZelCompletion::SorterFunction &sorter);
    QStringView foldedView(quint32 entry) const
    {
        const Entry &e = m_entries[entry];
        return QStringView(m_folded.data() + e.foldStart, qsizetype(e.foldLength));
    }

    ZelCompletion::MatchKinds m_kinds;
    ZelCompletion::MatchFolding m_folding;

    std::vector<Entry> m_entries;
    std::vector<char16_t> m_orig; // every item's own text, one after the other
    std::vector<char16_t> m_folded; // every folded item followed by a 0
    std::vector<quint64> m_wordStarts; // one bit per code unit of m_folded
    std::vector<quint32> m_maps;
    std::vector<quint32> m_slots; // open addressing over the live entries
    // Built at the first search that needs them after items came in:
    // entries by folded text, and word starts past the first character of
    // an item by the folded text from there on.
    std::vector<quint32> m_byText;
    std::vector<WordStart> m_byWord;
    // Which items hold each folded code unit: m_postings from
    // m_postStart[u] to m_postStart[u + 1], ascending; a bitmap over the
    // entries for the units many items hold.
    std::vector<quint32> m_postStart;
    std::vector<quint32> m_postings;
    std::vector<int> m_bitmapOf;
    std::vector<quint64> m_bitmaps;
    size_t m_bitmapWords = 0;
    quint32 m_indexedEntries = 0;
    bool m_sortedValid = false;
    bool m_postingsBuilt = false;
    size_t m_dead = 0;
    quint64 m_generation = 0;
    mutable QHash<char32_t, QString> m_foldCache;
    ZelTypoIndex m_typoIndex; // built at the first search with typos on

    // The latest search.
    QString m_query; // folded
    std::vector<char32_t> m_queryPoints;
    bool m_querySurrogates = false;
    std::vector<QStringView> m_queryWords;
    quint64 m_queryGeneration = ~quint64(0);
    ZelCompletion::MatchKinds m_queryKinds;
    ZelCompletion::CompOrder m_queryOrder = ZelCompletion::Insertion;
    qsizetype m_queryLimit = -1;
    bool m_rankingValid = false;
    // m_candidates holds every match of m_query among the entries before
    // m_scannedUpTo (and maybe more), ascending.
    bool m_candidatesValid = false;
    quint32 m_scannedUpTo = 0;
    std::vector<quint32> m_candidates;
    std::vector<quint64> m_topBits; // during a search: the items of the three best tiers
    std::vector<Hit> m_hits;
};

#endif // ZELMATCHER_P_H
