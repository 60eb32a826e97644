#ifndef ZELCOMPLETIONMATCHES_H
#define ZELCOMPLETIONMATCHES_H

#include "zelcompletion_export.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class ZelCompletionMatchesWrapper;
class ZelCompletionMatchesPrivate;

/**
 * One match with its weight.
 *
 * Items compare by weight only; the text plays no part in comparisons.
 */
class ZelWeightedItem
{
public:
    /** Creates an item of weight 0 with an empty text. */
    ZelWeightedItem() = default;

    /** Creates an item with the given @p weight and @p text. */
    ZelWeightedItem(int weight, const QString &text)
        : m_weight(weight)
        , m_text(text)
    {
    }

    /** The weight of the item. */
    int weight() const
    {
        return m_weight;
    }

    /** The text of the item. */
    QString text() const
    {
        return m_text;
    }

    /** True when this item's weight is smaller than @p other's. */
    bool operator<(const ZelWeightedItem &other) const
    {
        return m_weight < other.m_weight;
    }

private:
    int m_weight = 0;
    QString m_text;
};

Q_DECLARE_TYPEINFO(ZelWeightedItem, Q_RELOCATABLE_TYPE);

/**
 * A list of weighted matches that can be sorted by weight.
 */
class ZELCOMPLETION_EXPORT ZelWeightedList : public QList<ZelWeightedItem>
{
public:
    using QList<ZelWeightedItem>::append;

    /** Appends an item of @p weight and @p text at the end of the list. */
    void append(int weight, const QString &text);

    /**
     * Orders the items by ascending weight. Items of equal weight keep their
     * relative order.
     */
    void sort();
};

/**
 * The matches of a text together with their weights, as returned by
 * ZelCompletion::allWeightedMatches().
 *
 * The items are stored so that list() returns them in the completion
 * object's order: heaviest first for the weighted order, otherwise in
 * search or sorter order.
 */
class ZELCOMPLETION_EXPORT ZelCompletionMatches : public ZelWeightedList
{
public:
    /** Creates an empty list; @p sort says whether list() may sort by weight. */
    ZelCompletionMatches(bool sort);

    /** Creates a copy of @p other, including its sorting flag. */
    ZelCompletionMatches(const ZelCompletionMatches &other);

    /**
     * Creates the list from the engine's match accumulator @p matches.
     * Only the library itself has access to accumulators.
     */
    ZelCompletionMatches(const ZelCompletionMatchesWrapper &matches);

    /** Destroys the list. */
    ~ZelCompletionMatches();

    /** Makes this list an exact copy of @p other, including its sorting flag. */
    ZelCompletionMatches &operator=(const ZelCompletionMatches &other);

    /** Whether list() sorts the items by weight when asked to. */
    bool sorting() const;

    /**
     * The texts of the items from the last item to the first.
     *
     * When sorting() is true and @p sort is true, the items are first sorted
     * in place by ascending weight, so that the heaviest match comes first in
     * the result. That sort changes this object although the call is const.
     */
    QStringList list(bool sort = true) const;

    /**
     * Removes every item whose text already occurred earlier in the list; the
     * earlier item keeps the larger of the two weights.
     */
    void removeDuplicates();

private:
    std::unique_ptr<ZelCompletionMatchesPrivate> const d;
};

#endif // ZELCOMPLETIONMATCHES_H
