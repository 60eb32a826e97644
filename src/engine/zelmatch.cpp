/*
 * Holds the result of one match as a value: the constructors fill a shared data block, the
 * accessors read it, and copies go through the pointer to it.
 */
#include "zelmatch.h"

// The defaults describe no match: an empty text without ranges, of kind NoMatch.
class ZelMatchData : public QSharedData
{
public:
    QString text;
    QList<ZelMatch::Range> ranges;
    quint32 weight = 0;
    int score = 0;
    ZelMatch::Kind kind = ZelMatch::NoMatch;
    bool exact = false;
};

ZelMatch::ZelMatch()
    : d(new ZelMatchData)
{
}

ZelMatch::ZelMatch(const QString &text, quint32 weight, Kind kind, bool exact, int score, const QList<Range> &ranges)
    : d(new ZelMatchData)
{
    d->text = text;
    d->weight = weight;
    d->kind = kind;
    d->exact = exact;
    d->score = score;
    d->ranges = ranges;
}

// Defaulted here and not in a header, because copying and destroying the pointer needs the
// complete ZelMatchData.
ZelMatch::ZelMatch(const ZelMatch &other) = default;
ZelMatch &ZelMatch::operator=(const ZelMatch &other) = default;
ZelMatch::~ZelMatch() = default;

QString ZelMatch::text() const
{
    return d->text;
}

quint32 ZelMatch::weight() const
{
    return d->weight;
}

ZelMatch::Kind ZelMatch::kind() const
{
    return d->kind;
}

bool ZelMatch::isExact() const
{
    return d->exact;
}

int ZelMatch::score() const
{
    return d->score;
}

QList<ZelMatch::Range> ZelMatch::ranges() const
{
    return d->ranges;
}

bool ZelMatch::operator==(const ZelMatch &other) const
{
    // Copies that still share one block are equal without a look at the fields; the range list,
    // the costliest to compare, comes last.
    return d == other.d
        || (d->text == other.d->text && d->weight == other.d->weight && d->kind == other.d->kind
            && d->exact == other.d->exact && d->score == other.d->score && d->ranges == other.d->ranges);
}
