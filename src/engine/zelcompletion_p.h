#ifndef ZELCOMPLETION_P_H
#define ZELCOMPLETION_P_H

#include "zelcompletion.h"
#include "zelcompletionmatches.h"
#include "zelcomptreenode_p.h"
#include "zelfrecency_p.h"
#include "zelmatcher_p.h"

#include <QSharedPointer>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class ZelZoneAllocator;

/**
 * The match accumulator: collects the matches of one search, plain or with
 * weights, and hands them out in the completion object's order.
 */
class ZELCOMPLETION_AUTOTEST_EXPORT ZelCompletionMatchesWrapper
{
public:
    /** An empty accumulator for @p order that sorts with @p sorter in Sorted order. */
    explicit ZelCompletionMatchesWrapper(const ZelCompletion::SorterFunction &sorter,
                                         ZelCompletion::CompOrder order = ZelCompletion::Insertion);
    ~ZelCompletionMatchesWrapper();

    ZelCompletionMatchesWrapper(const ZelCompletionMatchesWrapper &) = delete;
    ZelCompletionMatchesWrapper &operator=(const ZelCompletionMatchesWrapper &) = delete;

    /** Empties the accumulator and switches it to @p order. */
    void reset(ZelCompletion::CompOrder order);
    /** Empties the accumulator. */
    void clear();
    /** Adds one match. */
    void append(int weight, const QString &text)
    {
        if (m_weighted) {
            m_weighted->append(weight, text);
        } else {
            m_strings.append(text);
        }
        m_dirty = true;
        m_sorted = false;
    }
    /** Adds one match. */
    void append(int weight, QString &&text)
    {
        if (m_weighted) {
            m_weighted->append(ZelWeightedItem(weight, std::move(text)));
        } else {
            m_strings.append(std::move(text));
        }
        m_dirty = true;
        m_sorted = false;
    }
    /** Lets the next list() in Sorted order run the sorter again (a new sorter). */
    void invalidateSort()
    {
        m_sorted = false;
    }
    /** True when the Sorted order list is sorted and needs no sorter run. */
    bool isSorted() const
    {
        return m_sorted;
    }
    /**
     * Keeps only the matches that begin with @p text, in their order. Only
     * asked in Sorted order, on a sorted list.
     */
    void keepOnlyPrefixed(const QString &text);
    /** The number of matches held. */
    qsizetype count() const;
    /** True when no match is held. */
    bool isEmpty() const
    {
        return count() == 0;
    }
    /** The matches in order: heaviest first, sorter order or as appended. */
    QStringList list() const;
    /** The first element of list(); only asked when count() is not 0. */
    QString first() const;
    /** The last element of list(); only asked when count() is not 0. */
    QString last() const;
    /** The order the accumulator was last reset to. */
    ZelCompletion::CompOrder order() const
    {
        return m_order;
    }
    /** The weighted form of the matches, null unless the order is Weighted. */
    const ZelWeightedList *weightedList() const
    {
        return m_weighted.get();
    }

private:
    mutable QStringList m_strings;
    std::unique_ptr<ZelWeightedList> m_weighted;
    mutable bool m_dirty = false;
    // Sorted order: the strings went through the sorter since they last
    // changed, so that reading the list again (rotation, allMatches() right
    // after a completion) costs no second sort.
    mutable bool m_sorted = false;
    ZelCompletion::CompOrder m_order;
    const ZelCompletion::SorterFunction &m_sorter;
};

class ZelCompletionPrivate
{
public:
    explicit ZelCompletionPrivate(ZelCompletion *parent);
    ~ZelCompletionPrivate();

    /** The prefix completion of the non-dropdown modes. */
    QString completePrefix(const QString &text);
    /** Drops the latest search: accumulator, rotation and previous text. */
    void resetMatches();
    /**
     * One rotation step through the latest matches, @p step places on (+1
     * next, -1 previous, wrapping around), searching the previous text
     * afresh when the accumulator is empty. Returns the new current match.
     */
    QString rotate(int step);
    /** Searches @p text into the (empty) accumulator and remembers what it holds. */
    void searchIntoMatches(const QString &text);
    /**
     * True when the accumulator holds exactly what a fresh search for @p text
     * would give now, so allMatches() can hand out its list (in Sorted order
     * sorted once, by the current sorter).
     */
    bool matchesHold(const QString &text) const
    {
        return matchesValid && matches.order() == order && matchesIgnoreCase == ignoreCase && matchesText == text;
    }
    /**
     * True when the matches of @p text are exactly those of the held search
     * that begin with @p text, in the held order: the user typed on. Only
     * for the default sorter, a stable sort by one collation, under which a
     * sorted list filtered equals the filtered list sorted; and only for the
     * exact-case search, whose results for a longer text keep the relative
     * order they had for the shorter one.
     */
    bool canNarrowTo(const QString &text) const
    {
        return matchesValid && order == ZelCompletion::Sorted && matches.order() == order && usesDefaultSorter
            && !ignoreCase && !matchesIgnoreCase && matches.isSorted() && !matchesText.isEmpty()
            && text.size() > matchesText.size() && text.startsWith(matchesText);
    }

    static void defaultSorter(QStringList &list);
    // The places in @p texts of the first @p count texts of the default
    // sorter's result for them, in that order, had they come in the order
    // of @p ties (the lower first where they collate alike): a partial sort,
    // for a list of which a limit keeps only the start.
    static std::vector<quint32> defaultSortedFirst(const std::vector<QStringView> &texts,
                                                   const std::vector<quint32> &ties, size_t count);
    // Readies the default sorter for long lists in the default locale, so
    // that the first keystroke does not pay for it.
    static void prepareDefaultSorter();
    // How long a list must be for the default sorter to compare plain texts
    // by code unit.
#ifdef ZEL_SORT_PLAIN_FROM
    static constexpr qsizetype plainSortFrom = ZEL_SORT_PLAIN_FROM; // the fuzz build's short lists
#else
    static constexpr qsizetype plainSortFrom = 512;
#endif

    /** Creates, updates or drops the match index for the match settings. */
    void updateMatcher();

    // Frecency order (zelcompletion_frecency.cpp).
    /** How an item equal to the typed text is told in prefix completion. */
    Qt::CaseSensitivity exactCase() const
    {
        return ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    }
    /** Puts the accumulator's matches of @p text in Frecency order. */
    void rankHeldMatches(const QString &text);
    /** The matcher's search in the object's order. */
    const std::vector<ZelMatcher::Hit> &rankedSearch(const QString &text, qsizetype limit);
    /** The whole item that CompletionAuto completes @p text to in Frecency order. */
    QString frecencyCompletion(const QString &text) const;

    // The accumulators refer to the sorter, so it must come first.
    ZelCompletion::SorterFunction sorterFunction;
    ZelCompletionMatchesWrapper matches;
    ZelCompletion *const q_ptr;
    ZelCompletion::CompletionMode completionMode = ZelCompletion::CompletionDropdown;
    QSharedPointer<ZelZoneAllocator> treeNodeAllocator;
    QString previousText;
    QString lastMatch;
    QString currentMatch;
    std::unique_ptr<ZelCompTreeNode> treeRoot;
    // The blocks of treeRoot's nodes, which no other object shares.
    std::unique_ptr<ZelCompTreeZone> treeZone;
    int rotationIndex = 0;
    ZelCompletion::CompOrder order : 3;
    bool hasMultipleMatches = false;
    bool beep : 1;
    bool ignoreCase : 1;
    bool shouldAutoSuggest : 1;
    // Set by searchIntoMatches(); cleared when the accumulator is emptied or
    // the items change (addItem() with a weight keeps the accumulator).
    bool matchesValid : 1;
    bool matchesIgnoreCase : 1;
    bool usesDefaultSorter : 1;
    QString matchesText;
    // Speeds up filling from sorted lists; cleared whenever nodes go away.
    ZelCompTreePath insertPath;
    // The match kinds beyond prefix completion; null with the defaults.
    std::unique_ptr<ZelMatcher> matcher;
    ZelCompletion::MatchKinds matchKinds = ZelCompletion::Prefix;
    ZelCompletion::MatchFolding matchFolding = ZelCompletion::NoFolding;
    int matchLimit = 1000;
    ZelFrecency frecency;
    // The latest ranked search in Frecency order.
    std::vector<ZelMatcher::Hit> frecencyHits;

    Q_DECLARE_PUBLIC(ZelCompletion)
};

#endif // ZELCOMPLETION_P_H
