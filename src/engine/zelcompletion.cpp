#include "zelcompletion.h"
#include "zelcompletion_p.h"

#include "zelcomptreenode_p.h"
#include "zelworkers_p.h"
#include "zelzoneallocator_p.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <numeric>
#include <vector>

// ---- match accumulator

ZelCompletionMatchesWrapper::ZelCompletionMatchesWrapper(const ZelCompletion::SorterFunction &sorter,
                                                         ZelCompletion::CompOrder order)
    : m_weighted(order == ZelCompletion::Weighted ? new ZelWeightedList : nullptr)
    , m_order(order)
    , m_sorter(sorter)
{
}

ZelCompletionMatchesWrapper::~ZelCompletionMatchesWrapper() = default;

void ZelCompletionMatchesWrapper::reset(ZelCompletion::CompOrder order)
{
    if (order == ZelCompletion::Weighted) {
        if (m_weighted) {
            m_weighted->clear();
        } else {
            m_weighted.reset(new ZelWeightedList);
        }
    } else {
        m_weighted.reset();
    }
    m_strings.clear();
    m_dirty = false;
    m_sorted = false;
    m_order = order;
}

void ZelCompletionMatchesWrapper::clear()
{
    if (m_weighted) {
        m_weighted->clear();
    }
    m_strings.clear();
    m_dirty = false;
    m_sorted = false;
}

void ZelCompletionMatchesWrapper::keepOnlyPrefixed(const QString &text)
{
    Q_ASSERT(!m_weighted && m_sorted);
    m_strings.erase(std::remove_if(m_strings.begin(), m_strings.end(),
                                   [&text](const QString &s) {
                                       return !s.startsWith(text);
                                   }),
                    m_strings.end());
}

qsizetype ZelCompletionMatchesWrapper::count() const
{
    return m_weighted ? m_weighted->size() : m_strings.size();
}

QStringList ZelCompletionMatchesWrapper::list() const
{
    if (m_weighted && m_dirty) {
        // Ascending weight, and among equal weights the later match first, so
        // that reading from the back gives the heaviest first and equal
        // weights in search order.
        std::reverse(m_weighted->begin(), m_weighted->end());
        m_weighted->sort();
        m_dirty = false;
        m_strings.clear();
        m_strings.reserve(m_weighted->size());
        for (auto it = m_weighted->crbegin(); it != m_weighted->crend(); ++it) {
            m_strings.append(it->text());
        }
    } else if (m_order == ZelCompletion::Sorted && !m_sorted) {
        m_sorter(m_strings);
        m_sorted = true;
    }
    return m_strings;
}

// A sorter that broke its contract and dropped strings gives no match rather
// than a read past the end.
QString ZelCompletionMatchesWrapper::first() const
{
    const QStringList l = list();
    return l.isEmpty() ? QString() : l.constFirst();
}

QString ZelCompletionMatchesWrapper::last() const
{
    const QStringList l = list();
    return l.isEmpty() ? QString() : l.constLast();
}

// ---- private data

ZelCompletionPrivate::ZelCompletionPrivate(ZelCompletion *parent)
    : sorterFunction(defaultSorter)
    , matches(sorterFunction)
    , q_ptr(parent)
    , treeNodeAllocator(ZelCompTreeNode::m_alloc)
    , treeRoot(new ZelCompTreeNode)
    , treeZone(new ZelCompTreeZone)
    , order(ZelCompletion::Insertion)
    , beep(true)
    , ignoreCase(false)
    , shouldAutoSuggest(true)
    , matchesValid(false)
    , matchesIgnoreCase(false)
    , usesDefaultSorter(true)
{
}

ZelCompletionPrivate::~ZelCompletionPrivate()
{
    // The nodes must go back to the allocator while this object still keeps
    // it alive. All at once: the zone holds this tree only.
    treeZone->releaseTree(treeRoot.get());
    treeRoot.reset();
    treeZone.reset();
}

namespace
{
// The default sorter's collator for the default locale, one a thread (a
// collator must not serve two threads at once) and made again only when the
// default locale changed: making one costs as much as a thousand
// comparisons.
const QCollator &defaultCollator()
{
    struct Cached {
        QLocale locale;
        QCollator collator;
    };
    thread_local std::unique_ptr<Cached> cached;
    const QLocale locale;
    if (!cached || cached->locale != locale) {
        cached.reset(new Cached{locale, QCollator(locale)});
        cached->collator.setCaseSensitivity(Qt::CaseSensitive);
    }
    return cached->collator;
}

// ASCII code units among which a locale collates exactly as by code unit:
// two strings made of them only compare as their code units do, so the
// sorter needs no collator for them (a comparison costs 30 to 100 ns in a
// real locale, a code unit comparison a few).
class PlainUnits
{
public:
    bool covers(QStringView text) const
    {
        for (const QChar c : text) {
            if (!isPlain(c.unicode())) {
                return false;
            }
        }
        return true;
    }

    // Whether @p text is plain and, if so, below @p plainBefore by code unit:
    // one pass over it, for the neighbours of a long list.
    struct Step {
        bool plain;
        bool below;
    };
    Step stepAfter(const QString &plainBefore, const QString &text) const
    {
        const char16_t *before = reinterpret_cast<const char16_t *>(plainBefore.constData());
        const char16_t *here = reinterpret_cast<const char16_t *>(text.constData());
        const qsizetype beforeSize = plainBefore.size();
        const qsizetype size = text.size();
        qsizetype i = 0;
        // The shared start, then the rest only for whether it is plain.
        while (i < size && i < beforeSize && here[i] == before[i]) {
            ++i;
        }
        const bool below = i < size ? i < beforeSize && here[i] < before[i] : size < beforeSize;
        for (; i < size; ++i) {
            if (!isPlain(here[i])) {
                return {false, false};
            }
        }
        return {true, below};
    }

    void add(const QString &units)
    {
        for (const QChar c : units) {
            m_plain[c.unicode()] = true;
        }
    }

private:
    bool isPlain(char16_t u) const
    {
        return u < 128 && m_plain[u];
    }

    bool m_plain[128] = {};
};

// Whether every string of up to @p depth of @p units (in code unit order),
// taken in code unit order, collates strictly above the one before it, and
// so the collation of all of them is their code unit order. Shared out by
// the first unit.
bool collatesByCodeUnit(const QString &units, int depth)
{
    std::atomic<bool> plain{true};
    ZelWorkers::run(size_t(units.size()), [&units, depth, &plain](size_t first) {
        const QCollator &collator = defaultCollator();
        // The string just before this first unit's: the one before it
        // followed by the last unit as often as there is room.
        QString previous;
        if (first > 0) {
            previous = QString(units.at(qsizetype(first) - 1)) + QString(depth - 1, units.back());
        }
        std::vector<qsizetype> at{qsizetype(first)};
        QString text(units.at(qsizetype(first)));
        for (;;) {
            if (!plain.load(std::memory_order_relaxed)) {
                return;
            }
            if (!previous.isEmpty() && collator.compare(previous, text) >= 0) {
                plain = false;
                return;
            }
            previous = text;
            // The next string depth first: one unit longer, else the last
            // unit that can grow grown by one.
            if (text.size() < depth) {
                at.push_back(0);
                text.append(units.at(0));
                continue;
            }
            while (text.size() > 1 && at.back() == units.size() - 1) {
                at.pop_back();
                text.chop(1);
            }
            if (text.size() == 1) {
                return;
            }
            text[text.size() - 1] = units.at(++at.back());
        }
    });
    return plain;
}

// The plain units of the default locale, found once a locale by probing
// its collator: the lower-case letters (every string of up to three, which
// catches contractions such as "ch" or "aa" and letters that tie or sort
// apart), then digits, the apostrophe and a few other marks where each
// keeps the order (every string of up to two with them). A locale that
// fails on the letters has none.
PlainUnits defaultPlainUnits()
{
    static std::mutex mutex;
    static std::vector<std::pair<QLocale, PlainUnits>> known;
    const QLocale locale;
    const std::lock_guard<std::mutex> lock(mutex);
    for (const auto &entry : known) {
        if (entry.first == locale) {
            return entry.second;
        }
    }
    PlainUnits plain;
    QString units = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    if (collatesByCodeUnit(units, 3)) {
        for (const QString &more : {QStringLiteral("0123456789"), QStringLiteral("'"), QStringLiteral(" "),
                                    QStringLiteral("-"), QStringLiteral(".")}) {
            QString wider = units + more;
            std::sort(wider.begin(), wider.end());
            if (collatesByCodeUnit(wider, 2)) {
                units = wider;
            }
        }
        plain.add(units);
    }
    known.emplace_back(locale, plain);
    return plain;
}

// Where @p holds stops in [@p begin, @p end) (it holds on a leading part):
// probes 1, 2, 4, ... items in, then a binary search in the last step, so a
// short part costs few comparisons however long the range.
template<typename It, typename Holds>
It gallopFromFront(It begin, It end, Holds holds)
{
    qsizetype known = 0;
    const qsizetype size = end - begin;
    for (qsizetype step = 1; known < size; step *= 2) {
        const qsizetype probe = std::min(size, known + step) - 1;
        if (!holds(begin[probe])) {
            return std::partition_point(begin + known, begin + probe, holds);
        }
        known = probe + 1;
    }
    return end;
}

// Where the trailing part of [@p begin, @p end) on which @p holds holds
// starts: the same, probing from the end.
template<typename It, typename Holds>
It gallopFromBack(It begin, It end, Holds holds)
{
    return gallopFromFront(std::make_reverse_iterator(end), std::make_reverse_iterator(begin), holds).base();
}
}

void ZelCompletionPrivate::prepareDefaultSorter()
{
    (void)defaultPlainUnits();
}

void ZelCompletionPrivate::defaultSorter(QStringList &list)
{
    // A stable sort that takes the runs already in order as they come: the
    // matches of a tree filled in Sorted order arrive in code unit order,
    // which collation mostly keeps, so a sort costs about one comparison per
    // match instead of a full merge sort. The result is the stable sort's.
    if (list.size() < 2) {
        return;
    }
    const QCollator &collator = defaultCollator();
    // Finding out which units are plain costs a few hundred comparisons a
    // core, once a locale: worth it for long lists only.
    const PlainUnits plain = list.size() >= plainSortFrom ? defaultPlainUnits() : PlainUnits();
    const auto less = [&collator, &plain](const QString &a, const QString &b) {
        if (plain.covers(a) && plain.covers(b)) {
            return a < b;
        }
        return collator.compare(a, b) < 0;
    };
    std::vector<qsizetype> runs;
    runs.push_back(0);
    // Finding the runs is most of the cost of a long list (a comparison is
    // dear in most locales): stretches of it side by side, more than
    // threads, so that a thread that starts late takes fewer.
#ifdef ZEL_SORT_STRETCH
    constexpr qsizetype stretch = ZEL_SORT_STRETCH; // the fuzz build's short lists
#else
    constexpr qsizetype stretch = 2048;
#endif
    const QStringList &items = list;
    // Where the item before is below this one; each item is looked at once
    // for whether it is plain.
    constexpr qsizetype prefetchAhead = 16;
    const auto findRuns = [&items, &plain](const QCollator &own, qsizetype begin, qsizetype end,
                                           std::vector<qsizetype> &starts) {
        if (begin >= end) {
            return; // a last stretch that the rounding left empty
        }
        bool plainBefore = plain.covers(items.at(begin - 1));
        for (qsizetype i = begin; i < end; ++i) {
#if defined(__GNUC__)
            // Each text is an allocation of its own, just made and mostly
            // in another core's cache: asking for them well ahead hides
            // most of the wait.
            if (i + prefetchAhead < end) {
                __builtin_prefetch(items.at(i + prefetchAhead).constData());
            }
#endif
            // Plain before: the shared start is plain, so one pass over
            // this text tells whether it is plain and how the two compare.
            bool plainHere = false;
            bool below = false;
            if (plainBefore) {
                const PlainUnits::Step step = plain.stepAfter(items.at(i - 1), items.at(i));
                plainHere = step.plain;
                below = step.below;
            } else {
                plainHere = plain.covers(items.at(i));
            }
            if (!plainHere || !plainBefore) {
                below = own.compare(items.at(i), items.at(i - 1)) < 0;
            }
            if (below) {
                starts.push_back(i);
            }
            plainBefore = plainHere;
        }
    };
    const size_t stretches = size_t(std::min<qsizetype>(64, (items.size() - 1) / stretch));
    if (stretches > 1) {
        const qsizetype per = (items.size() - 1 + qsizetype(stretches) - 1) / qsizetype(stretches);
        std::vector<std::vector<qsizetype>> starts(stretches);
        ZelWorkers::run(stretches, [&items, &starts, &findRuns, per](size_t c) {
            const qsizetype begin = 1 + qsizetype(c) * per;
            findRuns(defaultCollator(), begin, std::min(items.size(), begin + per), starts[c]);
        });
        for (const std::vector<qsizetype> &s : starts) {
            runs.insert(runs.end(), s.cbegin(), s.cend());
        }
    } else {
        findRuns(collator, 1, items.size(), runs);
    }
    if (runs.size() > size_t(list.size() / 8)) {
        std::stable_sort(list.begin(), list.end(), less);
        return;
    }
    runs.push_back(list.size());
    // Two runs need merging only where they overlap: the first one's items
    // up to the second one's first item, and the second one's from the first
    // one's last item on, are in place already. Within the overlap, items
    // mostly come in long stretches from one side (a few items that collation
    // moves far, an accented letter that sorts after "z" by code unit, split
    // the list into runs that interleave in large blocks), so each block's
    // end is found by galloping: a block costs about twice the logarithm of
    // its length in comparisons, and items alternating one by one two each.
    std::vector<QString> moving;
    const auto mergeRuns = [&less, &moving](QStringList::iterator first, QStringList::iterator middle,
                                            QStringList::iterator last) {
        first = std::upper_bound(first, middle, *middle, less);
        last = std::lower_bound(middle, last, *(middle - 1), less);
        if (last - middle <= middle - first) {
            // The second run's overlap aside; the largest items go to the
            // end first. An item of the first run that ties one of the
            // second stays ahead of it.
            moving.assign(std::make_move_iterator(middle), std::make_move_iterator(last));
            QStringList::iterator end = middle;
            QStringList::iterator to = last;
            auto kept = moving.end();
            while (kept != moving.begin()) {
                const QString &largest = *(kept - 1);
                const QStringList::iterator at = gallopFromBack(first, end, [&less, &largest](const QString &s) {
                    return less(largest, s);
                });
                to = std::move_backward(at, end, to);
                end = at;
                if (end == first) {
                    std::move_backward(moving.begin(), kept, to);
                    break;
                }
                const QString &before = *(end - 1);
                const auto from = gallopFromBack(moving.begin(), kept, [&less, &before](const QString &s) {
                    return !less(s, before);
                });
                to = std::move_backward(from, kept, to);
                kept = from;
            }
        } else {
            // The first run's overlap aside; the smallest items go to the
            // front first.
            moving.assign(std::make_move_iterator(first), std::make_move_iterator(middle));
            QStringList::iterator begin = middle;
            QStringList::iterator to = first;
            auto next = moving.begin();
            while (next != moving.end()) {
                const QString &smallest = *next;
                const QStringList::iterator at = gallopFromFront(begin, last, [&less, &smallest](const QString &s) {
                    return less(s, smallest);
                });
                to = std::move(begin, at, to);
                begin = at;
                if (begin == last) {
                    std::move(next, moving.end(), to);
                    break;
                }
                const QString &after = *begin;
                const auto until = gallopFromFront(next, moving.end(), [&less, &after](const QString &s) {
                    return !less(after, s);
                });
                to = std::move(next, until, to);
                next = until;
            }
        }
    };
    while (runs.size() > 2) {
        std::vector<qsizetype> merged;
        merged.reserve(runs.size() / 2 + 2);
        size_t k = 0;
        for (; k + 2 < runs.size(); k += 2) {
            mergeRuns(list.begin() + runs[k], list.begin() + runs[k + 1], list.begin() + runs[k + 2]);
            merged.push_back(runs[k]);
        }
        for (; k < runs.size(); ++k) {
            merged.push_back(runs[k]);
        }
        runs.swap(merged);
    }
}

std::vector<quint32> ZelCompletionPrivate::defaultSortedFirst(const std::vector<QStringView> &texts,
                                                              const std::vector<quint32> &ties, size_t count)
{
    // The same comparison as the sorter's, and the same choice of when to
    // compare plain texts by code unit; ties go as in the stable sort.
    const QCollator &collator = defaultCollator();
    const PlainUnits plain = qsizetype(texts.size()) >= plainSortFrom ? defaultPlainUnits() : PlainUnits();
    std::vector<bool> plainText(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        plainText[i] = plain.covers(texts[i]);
    }
    const auto less = [&texts, &ties, &plainText, &collator](quint32 a, quint32 b) {
        const int c = plainText[a] && plainText[b] ? texts[a].compare(texts[b]) : collator.compare(texts[a], texts[b]);
        return c != 0 ? c < 0 : ties[a] < ties[b];
    };
    std::vector<quint32> at(texts.size());
    std::iota(at.begin(), at.end(), 0);
    count = std::min(count, at.size());
    std::partial_sort(at.begin(), at.begin() + qsizetype(count), at.end(), less);
    at.resize(count);
    return at;
}

void ZelCompletionPrivate::resetMatches()
{
    matches.clear();
    matchesValid = false;
    rotationIndex = 0;
    previousText.clear();
}

void ZelCompletionPrivate::updateMatcher()
{
    matchesValid = false;
    if (matchKinds == ZelCompletion::Prefix && matchFolding == ZelCompletion::NoFolding) {
        matcher.reset();
        return;
    }
    const ZelCompletion::MatchFolding folding =
        matchFolding | (ignoreCase ? ZelCompletion::FoldCase : ZelCompletion::NoFolding);
    if (matcher) {
        matcher->setKinds(matchKinds);
        matcher->setFolding(folding);
        return;
    }
    matcher.reset(new ZelMatcher(matchKinds, folding));
    // Fed once from the items stored so far, then along with every change.
    struct Feed {
        ZelMatcher *matcher;
        qsizetype n = 0;
        void append(int weight, const QString &text)
        {
            matcher->addItem(text, quint32(weight));
            ++n;
        }
        qsizetype count() const
        {
            return n;
        }
    } feed{matcher.get()};
    ZelCompTree::collectSubtree(treeRoot.get(), QString(), feed, false);
    matcher->shrinkToFit();
}

void ZelCompletionPrivate::searchIntoMatches(const QString &text)
{
    if (matcher) {
        // Ranked matches: the accumulator keeps them in the order given.
        if (matches.order() != ZelCompletion::Insertion) {
            matches.reset(ZelCompletion::Insertion);
        }
        const std::vector<ZelMatcher::Hit> &hits = rankedSearch(text, matchLimit);
        for (const ZelMatcher::Hit &hit : hits) {
            matches.append(int(matcher->weight(hit.entry)), matcher->text(hit.entry));
        }
        hasMultipleMatches = hits.size() > 1;
        matchesValid = false;
        return;
    }
    if (matches.order() != order) {
        matches.reset(order); // back from ranked matches
    }
    ZelCompTree::searchAll(treeRoot.get(), text, ignoreCase, matches, hasMultipleMatches);
    if (order == ZelCompletion::Frecency) {
        rankHeldMatches(text);
    }
    matchesValid = true;
    matchesIgnoreCase = ignoreCase;
    matchesText = text;
}

QString ZelCompletionPrivate::completePrefix(const QString &text)
{
    QString completion;
    const ZelCompTreeNode *node = treeRoot.get();
    for (const QChar c : text) {
        if (c.unicode() == 0) {
            return QString(); // no item contains U+0000
        }
        node = node->findChild(c);
        if (!node) {
            return QString();
        }
        completion.append(c);
    }

    while (node->childCount() == 1) {
        node = node->firstChild();
        if (!node->isEndMarker()) {
            completion.append(node->character());
        }
    }

    if (node->childCount() >= 2) {
        hasMultipleMatches = true;
        if (completionMode == ZelCompletion::CompletionAuto && order == ZelCompletion::Frecency) {
            completion = frecencyCompletion(text);
        } else if (completionMode == ZelCompletion::CompletionAuto) {
            // Continue to one whole item: the heaviest branch in Weighted
            // order (the earliest of equal weights), else the first one.
            while (true) {
                const ZelCompTreeNode *next = node->firstChild();
                if (order == ZelCompletion::Weighted) {
                    for (const ZelCompTreeNode *c = next->nextSibling(); c; c = c->nextSibling()) {
                        if (c->weight() > next->weight()) {
                            next = c;
                        }
                    }
                }
                if (next->isEndMarker()) {
                    break;
                }
                completion.append(next->character());
                node = next;
            }
        } else if (completion.size() > text.size() && completion.back().isHighSurrogate()) {
            // The items branch between the two halves of a pair: stop before
            // the pair rather than hand out half of it. Nothing left means
            // no completion, which is a null string.
            completion.chop(1);
            if (completion.isEmpty()) {
                completion = QString();
            }
        }
    }
    return completion;
}

// ---- ZelCompletion

ZelCompletion::ZelCompletion()
    : d_ptr(new ZelCompletionPrivate(this))
{
    setOrder(Insertion);
}

ZelCompletion::~ZelCompletion() = default;

QString ZelCompletion::lastMatch() const
{
    Q_D(const ZelCompletion);
    return d->lastMatch;
}

void ZelCompletion::setCompletionMode(CompletionMode mode)
{
    Q_D(ZelCompletion);
    d->completionMode = mode;
}

ZelCompletion::CompletionMode ZelCompletion::completionMode() const
{
    Q_D(const ZelCompletion);
    return d->completionMode;
}

void ZelCompletion::setOrder(CompOrder order)
{
    Q_D(ZelCompletion);
    d->order = order;
    d->matches.reset(order);
    d->matchesValid = false;
}

ZelCompletion::CompOrder ZelCompletion::order() const
{
    Q_D(const ZelCompletion);
    return d->order;
}

void ZelCompletion::setIgnoreCase(bool ignoreCase)
{
    Q_D(ZelCompletion);
    d->ignoreCase = ignoreCase;
    if (d->matcher) {
        d->updateMatcher();
    }
}

bool ZelCompletion::ignoreCase() const
{
    Q_D(const ZelCompletion);
    return d->ignoreCase;
}

void ZelCompletion::setSoundsEnabled(bool enable)
{
    Q_D(ZelCompletion);
    d->beep = enable;
}

bool ZelCompletion::soundsEnabled() const
{
    Q_D(const ZelCompletion);
    return d->beep;
}

void ZelCompletion::setShouldAutoSuggest(bool shouldAutoSuggest)
{
    Q_D(ZelCompletion);
    d->shouldAutoSuggest = shouldAutoSuggest;
}

bool ZelCompletion::shouldAutoSuggest() const
{
    Q_D(const ZelCompletion);
    return d->shouldAutoSuggest;
}

void ZelCompletion::setSorterFunction(SorterFunction sortFunc)
{
    Q_D(ZelCompletion);
    d->usesDefaultSorter = !sortFunc;
    if (sortFunc) {
        d->sorterFunction = std::move(sortFunc);
    } else {
        d->sorterFunction = ZelCompletionPrivate::defaultSorter;
    }
    // A running rotation reads its list through the new sorter; a fresh
    // list comes from a fresh search.
    d->matches.invalidateSort();
    d->matchesValid = false;
    if (d->matcher) {
        d->matcher->invalidateRanking();
    }
}

bool ZelCompletion::isEmpty() const
{
    Q_D(const ZelCompletion);
    return d->treeRoot->childCount() == 0;
}

QStringList ZelCompletion::items() const
{
    Q_D(const ZelCompletion);
    ZelCompletionMatchesWrapper list(d->sorterFunction);
    ZelCompTree::collectSubtree(d->treeRoot.get(), QString(), list, d->order == Weighted);
    return list.list();
}

bool ZelCompletion::hasMultipleMatches() const
{
    Q_D(const ZelCompletion);
    return d->hasMultipleMatches;
}

QStringList ZelCompletion::allMatches()
{
    Q_D(ZelCompletion);
    return allMatches(d->previousText);
}

QStringList ZelCompletion::allMatches(const QString &text)
{
    Q_D(ZelCompletion);
    QStringList list;
    if (d->matcher) {
        list = d->matcher->texts(d->rankedSearch(text, d->matchLimit));
    } else if (d->matchesHold(text)) {
        // The dropdown modes ask right after makeCompletion() searched the
        // same text: skip the second search.
        list = d->matches.list();
    } else {
        ZelCompletionMatchesWrapper matches(d->sorterFunction, d->order);
        bool dummy = false;
        ZelCompTree::searchAll(d->treeRoot.get(), text, d->ignoreCase, matches, dummy);
        list = matches.list();
        if (d->order == Frecency) {
            d->frecency.rank(list, text, d->exactCase());
        }
    }
    postProcessMatches(&list);
    return list;
}

ZelCompletionMatches ZelCompletion::allWeightedMatches()
{
    Q_D(ZelCompletion);
    return allWeightedMatches(d->previousText);
}

ZelCompletionMatches ZelCompletion::allWeightedMatches(const QString &text)
{
    Q_D(ZelCompletion);
    if (d->matcher) {
        // Ranked already: list() reads the items from the back, and must not sort.
        ZelCompletionMatches result(false);
        const std::vector<ZelMatcher::Hit> &hits = d->rankedSearch(text, d->matchLimit);
        result.reserve(qsizetype(hits.size()));
        for (auto it = hits.crbegin(); it != hits.crend(); ++it) {
            result.append(int(d->matcher->weight(it->entry)), d->matcher->text(it->entry));
        }
        postProcessMatches(&result);
        return result;
    }
    ZelCompletionMatchesWrapper matches(d->sorterFunction, d->order);
    bool dummy = false;
    ZelCompTree::searchAll(d->treeRoot.get(), text, d->ignoreCase, matches, dummy);
    if (d->order == Frecency) {
        // Ranked already: stored from the last so that list() reads them in order.
        QStringList list = matches.list();
        d->frecency.rank(list, text, d->exactCase());
        ZelCompletionMatches result(false);
        result.reserve(list.size());
        for (auto it = list.crbegin(); it != list.crend(); ++it) {
            result.append(1, *it);
        }
        postProcessMatches(&result);
        return result;
    }
    ZelCompletionMatches result(matches);
    postProcessMatches(&result);
    return result;
}

void ZelCompletion::setMatchKinds(MatchKinds kinds)
{
    Q_D(ZelCompletion);
    d->matchKinds = kinds ? kinds : MatchKinds(Prefix);
    d->updateMatcher();
}

ZelCompletion::MatchKinds ZelCompletion::matchKinds() const
{
    Q_D(const ZelCompletion);
    return d->matchKinds;
}

void ZelCompletion::setMatchFolding(MatchFolding folding)
{
    Q_D(ZelCompletion);
    d->matchFolding = folding;
    d->updateMatcher();
}

void ZelCompletion::setMatchLimit(int limit)
{
    Q_D(ZelCompletion);
    d->matchLimit = limit;
}

int ZelCompletion::matchLimit() const
{
    Q_D(const ZelCompletion);
    return d->matchLimit;
}

ZelCompletion::MatchFolding ZelCompletion::matchFolding() const
{
    Q_D(const ZelCompletion);
    return d->matchFolding;
}

QList<ZelMatch> ZelCompletion::rankedMatches(const QString &text, qsizetype limit)
{
    Q_D(ZelCompletion);
    QList<ZelMatch> result;
    if (d->matcher) {
        // A short list is the head of the list the match limit allows, which
        // the dropdown has just asked for with the same text: asking with
        // the match limit finds it held instead of searching again.
        const qsizetype searchLimit =
            limit > 0 && (d->matchLimit <= 0 || limit <= d->matchLimit) ? d->matchLimit : limit;
        const std::vector<ZelMatcher::Hit> &hits = d->rankedSearch(text, searchLimit);
        const size_t n = limit < 0 ? hits.size() : std::min(hits.size(), size_t(limit));
        result.reserve(qsizetype(n));
        for (size_t i = 0; i < n; ++i) {
            result.append(d->matcher->match(hits[i]));
        }
        return result;
    }
    // Prefix completion: the matches of allMatches(text), with their weights.
    struct Collect {
        std::vector<std::pair<int, QString>> items;
        void append(int weight, const QString &item)
        {
            items.emplace_back(weight, item);
        }
        qsizetype count() const
        {
            return qsizetype(items.size());
        }
    } collect;
    bool dummy = false;
    ZelCompTree::searchAll(d->treeRoot.get(), text, d->ignoreCase, collect, dummy);
    if (d->order == Weighted) {
        std::stable_sort(collect.items.begin(), collect.items.end(), [](const auto &a, const auto &b) {
            return a.first > b.first;
        });
    } else if (d->order == Sorted) {
        QStringList texts;
        QHash<QString, int> weights;
        for (const auto &item : collect.items) {
            texts.append(item.second);
            weights.insert(item.second, item.first);
        }
        d->sorterFunction(texts);
        collect.items.clear();
        for (const QString &t : std::as_const(texts)) {
            collect.items.emplace_back(weights.value(t), t);
        }
    } else if (d->order == Frecency) {
        QStringList texts;
        texts.reserve(qsizetype(collect.items.size()));
        for (const auto &item : collect.items) {
            texts.append(item.second);
        }
        std::vector<std::pair<int, QString>> ranked;
        ranked.reserve(collect.items.size());
        for (qsizetype i : d->frecency.rankOrder(texts, text, d->exactCase())) {
            ranked.push_back(std::move(collect.items[size_t(i)]));
        }
        collect.items.swap(ranked);
    }
    const size_t n = limit < 0 ? collect.items.size() : std::min(collect.items.size(), size_t(limit));
    result.reserve(qsizetype(n));
    for (size_t i = 0; i < n; ++i) {
        result.append(ZelMatcher::prefixMatch(collect.items[i].second, text.size(), quint32(collect.items[i].first)));
    }
    return result;
}

QStringList ZelCompletion::substringCompletion(const QString &text) const
{
    Q_D(const ZelCompletion);
    if (d->treeRoot->childCount() == 0) {
        return QStringList();
    }
    ZelCompletionMatchesWrapper allItems(d->sorterFunction, d->order);
    if (d->order != Sorted && !text.isEmpty()) {
        // Without a sorter, filtering during the walk gives the same list
        // (the weight sort keeps the relative order of what it is given)
        // and costs no string for the items that do not match.
        ZelCompTree::collectSubtreeIf(d->treeRoot.get(), QString(), allItems, false, [&text](QStringView item) {
            return item.contains(text, Qt::CaseInsensitive);
        });
        QStringList list = allItems.list();
        if (d->order == Frecency) {
            d->frecency.rankByScore(list);
        }
        postProcessMatches(&list);
        return list;
    }
    // The sorter sees every item, then the list is filtered.
    ZelCompTree::collectSubtree(d->treeRoot.get(), QString(), allItems, false);
    QStringList list = allItems.list();
    if (list.isEmpty()) {
        return list;
    }
    if (d->order == Frecency) {
        d->frecency.rankByScore(list);
    }
    if (!text.isEmpty()) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&text](const QString &item) {
                                      return !item.contains(text, Qt::CaseInsensitive);
                                  }),
                   list.end());
    }
    postProcessMatches(&list);
    return list;
}

QString ZelCompletion::makeCompletion(const QString &string)
{
    Q_D(ZelCompletion);
    if (d->completionMode == CompletionNone) {
        return QString();
    }

    const bool dropdown = d->completionMode == CompletionDropdown || d->completionMode == CompletionDropdownAuto;
    // Typing on in Sorted order: the held sorted matches, filtered, are the
    // new ones, without another search or sort.
    const bool narrow = dropdown && d->canNarrowTo(string);
    if (!narrow) {
        d->matches.clear();
    }
    d->matchesValid = false;
    d->hasMultipleMatches = false;
    d->rotationIndex = 0;
    d->lastMatch = d->currentMatch;

    if (d->completionMode == CompletionManual && string == d->previousText) {
        // Asked twice for the same text: hand out all matches instead.
        d->searchIntoMatches(string);
        QStringList l = d->matches.list();
        postProcessMatches(&l);
        Q_EMIT matches(l);
        return QString();
    }

    QString completion;
    if (narrow) {
        d->matches.keepOnlyPrefixed(string);
        d->matchesValid = true;
        d->matchesText = string;
        d->hasMultipleMatches = d->matches.count() > 1;
        if (!d->matches.isEmpty()) {
            completion = d->matches.first();
        }
    } else if (dropdown) {
        d->searchIntoMatches(string);
        if (!d->matches.isEmpty()) {
            completion = d->matches.first();
        }
    } else {
        completion = d->completePrefix(string);
    }

    if (d->hasMultipleMatches) {
        // The receiver may delete this object; then there is nobody left to
        // complete for.
        const QPointer<ZelCompletion> guard(this);
        Q_EMIT multipleMatches();
        if (!guard) {
            return QString();
        }
    }

    d->previousText = string;
    d->currentMatch = completion;

    postProcessMatch(&completion);

    if (!string.isEmpty()) {
        Q_EMIT match(completion);
    }
    return completion;
}

QString ZelCompletionPrivate::rotate(int step)
{
    QString completion;
    lastMatch = currentMatch;

    if (matches.isEmpty()) {
        // A fresh search starts at the end the step points to.
        searchIntoMatches(previousText);
        if (!matches.isEmpty()) {
            completion = step > 0 ? matches.first() : matches.last();
        }
        currentMatch = completion;
        rotationIndex = (step > 0 || matches.isEmpty()) ? 0 : int(matches.count() - 1);
    } else {
        const QStringList list = matches.list();
        if (rotationIndex >= list.size()) {
            rotationIndex = 0; // only after a sorter dropped strings
        }
        if (!list.isEmpty()) {
            const int size = int(list.size());
            lastMatch = list.at(rotationIndex);
            rotationIndex = ((rotationIndex + step) % size + size) % size;
            completion = list.at(rotationIndex);
        }
        currentMatch = completion;
    }
    return completion;
}

QString ZelCompletion::previousMatch()
{
    Q_D(ZelCompletion);
    QString completion = d->rotate(-1);
    postProcessMatch(&completion);
    Q_EMIT match(completion);
    return completion;
}

QString ZelCompletion::nextMatch()
{
    Q_D(ZelCompletion);
    QString completion = d->rotate(1);
    postProcessMatch(&completion);
    Q_EMIT match(completion);
    return completion;
}

void ZelCompletion::insertItems(const QStringList &items)
{
    Q_D(ZelCompletion);
    const bool weighted = d->order == Weighted;
    // Weighted order: "text:weight", of which the text (a colon at the very
    // start belongs to the text) and the weight.
    struct Entry {
        QStringView text;
        quint32 increment;
    };
    auto entryAt = [&items, weighted](qsizetype i) {
        const QString &item = items.at(i);
        const qsizetype index = weighted ? item.lastIndexOf(QLatin1Char(':')) : -1;
        if (index <= 0) {
            return Entry{QStringView(item), 1u};
        }
        bool ok = false;
        const unsigned int weight = QStringView(item).mid(index + 1).toUInt(&ok, 10);
        return Entry{QStringView(item).left(index), ok && weight > 1 ? weight : 1u};
    };
    auto textAt = [&entryAt](qsizetype i) {
        return entryAt(i).text;
    };
    // A scattered list goes in by groups of shared first characters: the
    // same tree, laid out and walked a group at a time.
    const std::vector<quint32> order = ZelCompTree::groupedOrder(items.size(), textAt);
    const bool sorted = d->order == Sorted;
    bool added = false;
    const qsizetype count = items.size();
    if (order.empty()) {
        for (qsizetype i = 0; i < count; ++i) {
            const Entry entry = entryAt(i);
            if (!entry.text.isEmpty()) {
                d->treeRoot->addString(entry.text, sorted, entry.increment, &d->insertPath, d->treeZone.get());
                added = true;
            }
        }
    } else {
        // The texts of a group lie all over the list: gathered first, with
        // nothing to wait for between them, then fetched ahead.
        // In stretches side by side, like the keys before.
        constexpr size_t chunk = ZelCompTree::bulkStretch;
        std::vector<Entry> grouped(order.size());
        ZelWorkers::run((order.size() + chunk - 1) / chunk, [&](size_t c) {
            const size_t end = std::min(order.size(), (c + 1) * chunk);
            for (size_t k = c * chunk; k < end; ++k) {
                grouped[k] = entryAt(qsizetype(order[k]));
            }
        });
        for (size_t k = 0; k < grouped.size(); ++k) {
            if (k + 16 < grouped.size()) {
                ZelCompTree::prefetch(grouped[k + 16].text.data());
            }
            d->treeRoot->addString(grouped[k].text, sorted, grouped[k].increment, &d->insertPath, d->treeZone.get());
        }
        added = true;
    }
    if (added) {
        d->matchesValid = false;
        // Finding out how the locale collates (and the collators of the
        // worker threads) costs milliseconds once: here rather than at the
        // first keystroke.
        if (sorted && d->usesDefaultSorter && count >= ZelCompletionPrivate::plainSortFrom) {
            ZelCompletionPrivate::prepareDefaultSorter();
        }
    }
    if (d->matcher) {
        // The match index takes the items in their own order.
        for (qsizetype i = 0; i < count; ++i) {
            const Entry entry = entryAt(i);
            if (!entry.text.isEmpty()) {
                d->matcher->addItem(weighted ? entry.text.toString() : items.at(i), entry.increment);
            }
        }
        // A batch that is a good part of the index leaves its buffers up
        // to twice their size; giving the room back costs a copy of them.
        if (count >= 1024 && count * 4 >= d->matcher->count()) {
            d->matcher->shrinkToFit();
        }
    }
}

void ZelCompletion::setItems(const QStringList &itemList)
{
    clear();
    insertItems(itemList);
}

void ZelCompletion::addItem(const QString &item)
{
    Q_D(ZelCompletion);
    d->resetMatches();
    addItem(item, 0);
}

void ZelCompletion::addItem(const QString &item, unsigned int weight)
{
    Q_D(ZelCompletion);
    if (item.isEmpty()) {
        return;
    }
    d->matchesValid = false;
    const quint32 increment = (d->order == Weighted && weight > 1) ? weight : 1;
    d->treeRoot->addString(item, d->order == Sorted, increment, &d->insertPath, d->treeZone.get());
    if (d->matcher) {
        d->matcher->addItem(item, increment);
    }
}

void ZelCompletion::insertWeightedItems(const ZelWeightedList &items)
{
    Q_D(ZelCompletion);
    d->resetMatches();
    for (const ZelWeightedItem &item : items) {
        addItem(item.text(), unsigned(qMax(1, item.weight())));
    }
}

void ZelCompletion::setWeightedItems(const ZelWeightedList &items)
{
    clear();
    insertWeightedItems(items);
}

ZelWeightedList ZelCompletion::weightedItems() const
{
    Q_D(const ZelCompletion);
    ZelWeightedList list;
    ZelCompTree::collectSubtree(d->treeRoot.get(), QString(), list, false);
    return list;
}

void ZelCompletion::removeItem(const QString &item)
{
    Q_D(ZelCompletion);
    d->resetMatches();
    d->insertPath.clear();
    d->treeRoot->removeString(item);
    if (d->matcher) {
        d->matcher->removeItem(item);
    }
}

void ZelCompletion::clear()
{
    Q_D(ZelCompletion);
    d->resetMatches();
    d->insertPath.clear();
    // Every node at once, and the memory back to the system after a big
    // list.
    d->treeZone->releaseTree(d->treeRoot.get());
    if (d->matcher) {
        d->matcher->clear();
    }
}

void ZelCompletion::postProcessMatch(QString *match) const
{
    Q_UNUSED(match)
}

void ZelCompletion::postProcessMatches(QStringList *matches) const
{
    Q_UNUSED(matches)
}

void ZelCompletion::postProcessMatches(ZelCompletionMatches *matches) const
{
    Q_UNUSED(matches)
}

#include "moc_zelcompletion.cpp"
