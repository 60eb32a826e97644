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
    /** Gives back the room that the buffers grew into while many items came in. */
    void shrinkToFit();
    /** Number of items stored. */
    qsizetype count() const
    {
        return qsizetype(m_entries.size()) - qsizetype(m_dead);
    }

    /** Forgets the ranking of the last search, as when the sorter changes. */
    void invalidateRanking()
    {
        m_rankingValid = false;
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
        QString s;
        originalInto(entry, s);
        return s;
    }
    quint32 weight(quint32 entry) const
    {
        return m_weightsWide ? m_wideWeights[entry] : m_weights[entry];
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
    void ensureSorted();
    bool searchTopTiers(qsizetype limit, bool wholeTiers);
    /** Ranks m_hits (whole tiers, best first) in Weighted or Sorted order, adds typo matches, cuts to @p limit. */
    void rankHits(ZelCompletion::CompOrder order, const ZelCompletion::SorterFunction &sorter, qsizetype limit);
    // Puts the first @p count hits of [@p begin, @p end) in the default
    // sorter's order at its start (the rest are left to be cut); they may
    // come in any order, ties go by the items' order.
    void sortedFirst(std::vector<Hit>::iterator begin, std::vector<Hit>::iterator end, size_t count);

    // The folded text ends where the next one starts;
    // how the item's own text is kept is in m_spelling, the weight in m_weights.
    struct Entry {
        quint32 foldStart;
    };
    // How an entry's own text is kept, two bits an entry.
    enum Spelling : quint8 {
        SpellingFolded, // it is the folded text
        SpellingCapital, // the folded text with its first code unit in upper case (A to Z)
        SpellingStored, // in m_orig, 0-terminated, from where m_origOf says
        SpellingDead // removed
    };
    Spelling spelling(quint32 entry) const
    {
        return Spelling((m_spelling[entry / 32] >> (2 * (entry % 32))) & 3);
    }
    void setSpelling(quint32 entry, Spelling s)
    {
        quint64 &word = m_spelling[entry / 32];
        const unsigned shift = 2 * (entry % 32);
        word = (word & ~(quint64(3) << shift)) | (quint64(s) << shift);
    }
    bool isLive(quint32 entry) const
    {
        return spelling(entry) != SpellingDead;
    }
    quint32 foldLength(quint32 entry) const
    {
        const quint32 end = entry + 1 < m_entries.size() ? m_entries[entry + 1].foldStart : quint32(m_folded.size());
        return end - m_entries[entry].foldStart;
    }
    /** Where in m_orig the own text of a SpellingStored entry starts. */
    const char16_t *storedOriginal(quint32 entry) const;
    /** Where in m_maps the map of @p entry starts; null where folded position i is the item's position i. */
    const quint32 *mapOf(quint32 entry) const;
    /** Sets @p out to the item's own text. */
    void originalInto(quint32 entry, QString &out) const;
    /** Whether the item's own text is @p item. */
    bool hasOriginal(quint32 entry, QStringView item) const;
    size_t hashOfOriginal(quint32 entry) const;
    void setWeight(quint32 entry, quint32 weight);
    /** The entry whose folded text holds buffer position @p pos. */
    quint32 entryAt(quint32 pos) const;

    void appendFolded(quint32 entry, QStringView item);
    void rebuild();
    quint32 find(QStringView item) const;
    void insertSlot(quint32 entry);
    void growSlots(size_t size);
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
    /** The index of @p u among the units that m_postUnits holds, or -1. */
    int unitIndex(char16_t u) const;
    /** Folded code point positions matched by @p hit's tier, and the item's word starts. */
    void alignment(quint32 entry, quint8 tier, std::vector<int> &positions, std::vector<bool> &starts,
                   std::vector<int> &cpToUnit, std::vector<bool> *syllables = nullptr,
                   std::vector<std::pair<qsizetype, qsizetype>> *spans = nullptr) const;
    int scoreHit(quint32 entry, quint8 tier) const;
    /** Where each typed word matches a word start of @p entry: (folded start, length) per typed word. */
    void wordSpans(quint32 entry, std::vector<std::pair<qsizetype, qsizetype>> &spans) const;
    /**
     * What a match of @p tier gains beyond its alignment: typed words that are whole words of the item,
     * less the item's words that none starts; @p spans as alignment() gave them.
     */
    int fitBonus(quint32 entry, quint8 tier, const std::vector<std::pair<qsizetype, qsizetype>> &spans) const;
    /** scoreHit() of every hit in [begin, end), on several threads when they are many. */
    void scoreHits(std::vector<Hit>::iterator begin, std::vector<Hit>::iterator end) const;
    QList<ZelMatch::Range> rangesOf(quint32 entry, const std::vector<int> &positions,
                                    const std::vector<int> &cpToUnit) const;
    void foldInto(QStringView text, std::vector<char16_t> &out, std::vector<quint32> *map) const;
    // Typo matches of m_query (zelmatchertypo.cpp), after every other tier in m_hits.
    void appendTypoHits(ZelCompletion::CompOrder order, const ZelCompletion::SorterFunction &sorter);
    QStringView foldedView(quint32 entry) const
    {
        return QStringView(m_folded.data() + m_entries[entry].foldStart, qsizetype(foldLength(entry)));
    }

    ZelCompletion::MatchKinds m_kinds;
    ZelCompletion::MatchFolding m_folding;

    std::vector<Entry> m_entries;
    std::vector<quint64> m_spelling; // two bits per entry
    // The own texts of the items that are neither their folded text nor
    // that text with a capital first, each followed by a 0, and
    // (entry, start) of each, ascending.
    std::vector<char16_t> m_orig;
    std::vector<std::pair<quint32, quint32>> m_origOf;
    std::vector<char16_t> m_folded; // every folded item, one after the other
    std::vector<quint64> m_wordStarts; // one bit per code unit of m_folded
    // A byte a weight until one does not fit, then four.
    std::vector<quint8> m_weights;
    std::vector<quint32> m_wideWeights;
    bool m_weightsWide = false;
    // Folded positions to the item's own where they differ: (entry, start in m_maps), ascending.
    std::vector<quint32> m_maps;
    std::vector<std::pair<quint32, quint32>> m_mapOf;
    std::vector<quint32> m_slots; // open addressing over the live entries
    // Built at the first search that needs them after items came in:
    // entries by folded text, and word starts past the first character of
    // an item (their positions in m_folded) by the folded text from there on.
    std::vector<quint32> m_byText;
    std::vector<quint32> m_byWord;
    // Which items hold each folded code unit, for the units that some item
    // holds (m_postUnits, ascending): how many (m_postCount), and either a
    // list (m_postings from m_postStart[k] to m_postStart[k + 1],
    // ascending) or, where that is smaller, a bitmap over the entries
    // (m_bitmapOf[k] >= 0).
    std::vector<char16_t> m_postUnits;
    std::vector<quint32> m_postCount;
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
