/*
 * Holds weighted matches and gives back their texts. Items are stored in reverse, the first text
 * to hand out at the end, and list() reads them from back to front. A list built from the engine's
 * accumulator copies its weighted form as it is, or reverses its plain one. A flag in the private
 * object decides whether list() may sort by weight first.
 */
#include "zelcompletionmatches.h"

#include "zelcompletion_p.h"

#include <algorithm>

class ZelCompletionMatchesPrivate
{
public:
    ZelCompletionMatchesPrivate(bool sort, ZelCompletionMatches *parent)
        : sorting(sort)
        , q_ptr(parent)
    {
    }

    bool sorting;
    ZelCompletionMatches *const q_ptr;
};

void ZelWeightedList::append(int weight, const QString &text)
{
    QList<ZelWeightedItem>::append(ZelWeightedItem(weight, text));
}

void ZelWeightedList::sort()
{
    std::stable_sort(begin(), end());
}

ZelCompletionMatches::ZelCompletionMatches(bool sort)
    : d(new ZelCompletionMatchesPrivate(sort, this))
{
}

ZelCompletionMatches::ZelCompletionMatches(const ZelCompletionMatches &other)
    : ZelWeightedList(other)
    , d(new ZelCompletionMatchesPrivate(other.d->sorting, this))
{
}

ZelCompletionMatches::ZelCompletionMatches(const ZelCompletionMatchesWrapper &matches)
    : d(new ZelCompletionMatchesPrivate(matches.order() != ZelCompletion::Sorted, this))
{
    if (const ZelWeightedList *weighted = matches.weightedList()) {
        ZelWeightedList::operator=(*weighted);
        return;
    }
    const QStringList l = matches.list();
    reserve(l.size());
    // Stored back to front, like the weighted form, so that list() reads
    // them in the accumulator's order.
    for (auto it = l.crbegin(); it != l.crend(); ++it) {
        // With all weights 1, the stable sort in list() keeps this order.
        append(1, *it);
    }
}

ZelCompletionMatches::~ZelCompletionMatches() = default;

ZelCompletionMatches &ZelCompletionMatches::operator=(const ZelCompletionMatches &other)
{
    if (this != &other) {
        ZelWeightedList::operator=(other);
        d->sorting = other.d->sorting;
    }
    return *this;
}

bool ZelCompletionMatches::sorting() const
{
    return d->sorting;
}

QStringList ZelCompletionMatches::list(bool sort) const
{
    if (d->sorting && sort) {
        // Stored a (2), b (1), c (2) become b, a, c, which reads c, a, b: of equal weights the
        // later stored comes first.
        const_cast<ZelCompletionMatches *>(this)->ZelWeightedList::sort();
    }
    QStringList result;
    result.reserve(size());
    for (auto it = crbegin(); it != crend(); ++it) {
        result.append(it->text());
    }
    return result;
}

void ZelCompletionMatches::removeDuplicates()
{
    for (qsizetype i = 0; i < size(); ++i) {
        const QString text = at(i).text();
        int weight = at(i).weight();
        bool merged = false;
        // From the back, so that removeAt() shifts only items already compared. Items (2, a), (1,
        // b), (5, a) become (5, a), (1, b).
        for (qsizetype j = size() - 1; j > i; --j) {
            if (at(j).text() == text) {
                weight = std::max(weight, at(j).weight());
                removeAt(j);
                merged = true;
            }
        }
        if (merged) {
            (*this)[i] = ZelWeightedItem(weight, text);
        }
    }
}
