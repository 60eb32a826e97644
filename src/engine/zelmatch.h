#ifndef ZELMATCH_H
#define ZELMATCH_H

#include "zelcompletion_export.h"

#include <QList>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>

class ZelMatchData;

/**
 * One ranked match of ZelCompletion::rankedMatches(): the item's own text,
 * its weight, how it matched, its score and the parts of the text that
 * matched.
 *
 * A plain value, implicitly shared.
 */
class ZELCOMPLETION_EXPORT ZelMatch
{
public:
    /**
     * How an item matched, best first. The values are those of
     * ZelCompletion::MatchKind.
     */
    enum Kind {
        /** No match; only a default-constructed ZelMatch has it. */
        NoMatch = 0,
        /** The item starts with the text. */
        Prefix = 0x1,
        /** Every typed word starts a word of the item. */
        WordStart = 0x2,
        /** The item contains the text. */
        Substring = 0x4,
        /** The item contains the typed characters in order. */
        Fuzzy = 0x8,
        /** The item starts with the text after one typing mistake. */
        Typo = 0x10
    };

    /** A run of matched UTF-16 code units in the item's text. */
    struct Range {
        /** Index of the first code unit. */
        qsizetype start = 0;
        /** Number of code units. */
        qsizetype length = 0;

        friend bool operator==(const Range &a, const Range &b)
        {
            return a.start == b.start && a.length == b.length;
        }
        friend bool operator!=(const Range &a, const Range &b)
        {
            return !(a == b);
        }
    };

    /** An empty match: no text, kind NoMatch. */
    ZelMatch();
    /** A match of @p text. */
    ZelMatch(const QString &text, quint32 weight, Kind kind, bool exact, int score, const QList<Range> &ranges);
    /** A copy of @p other (shared until one of them changes). */
    ZelMatch(const ZelMatch &other);
    /** Makes this match a copy of @p other. */
    ZelMatch &operator=(const ZelMatch &other);
    /** Destroys the match. */
    ~ZelMatch();

    /** The item as stored. */
    QString text() const;
    /** The item's weight: how often it was added, or its summed weights in Weighted order. */
    quint32 weight() const;
    /** The best kind by which the item matched among those switched on. */
    Kind kind() const;
    /** Whether the item equals the text (after folding). Exact matches rank first. */
    bool isExact() const;
    /** Higher is better; compares matches of one text only. */
    int score() const;
    /** The matched runs of text(), in ascending order, neither overlapping nor touching. */
    QList<Range> ranges() const;

    /** True when every field equals that of @p other. */
    bool operator==(const ZelMatch &other) const;
    /** True when any field differs from that of @p other. */
    bool operator!=(const ZelMatch &other) const
    {
        return !(*this == other);
    }

private:
    QSharedDataPointer<ZelMatchData> d;
};

Q_DECLARE_TYPEINFO(ZelMatch::Range, Q_PRIMITIVE_TYPE);

#endif // ZELMATCH_H
