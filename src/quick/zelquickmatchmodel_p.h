#ifndef ZELQUICKMATCHMODEL_P_H
#define ZELQUICKMATCHMODEL_P_H

#include "zelquickcompletion.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QVariantList>

class ZelQuickMatchModel;

/** One row: a match, its weight and the parts of it that the text matched. */
struct ZelQuickMatch {
    QString text;
    int weight = 0;
    // {start, length} objects; filled once matching goes beyond prefixes.
    QVariantList ranges;

    bool operator==(const ZelQuickMatch &other) const
    {
        return weight == other.weight && text == other.text && ranges == other.ranges;
    }
};

class ZelQuickMatchModelPrivate
{
public:
    explicit ZelQuickMatchModelPrivate(ZelQuickMatchModel *owner)
        : q_ptr(owner)
    {
    }

    QList<ZelQuickMatch> findMatches() const;
    void refresh();

    ZelQuickMatchModel *const q_ptr;
    QPointer<ZelQuickCompletion> completion;
    QList<QMetaObject::Connection> connections;
    QString text;
    QList<ZelQuickMatch> rows;
    Q_DECLARE_PUBLIC(ZelQuickMatchModel)
};

#endif // ZELQUICKMATCHMODEL_P_H
