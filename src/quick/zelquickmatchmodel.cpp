#include "zelquickmatchmodel.h"
#include "zelquickmatchmodel_p.h"

#include "zelcompletionmatches.h"

QList<ZelQuickMatch> ZelQuickMatchModelPrivate::findMatches() const
{
    QList<ZelQuickMatch> found;
    if (!completion || text.isEmpty()) {
        return found;
    }
    ZelCompletionMatches matches = completion->weightedMatches(text);
    // list() puts the items in the order allMatches() gives (it sorts them
    // by weight first where the order asks for it); the rows read them the
    // same way, from the last item to the first, keeping each weight.
    const QStringList texts = matches.list();
    found.reserve(matches.size());
    for (auto it = matches.crbegin(); it != matches.crend(); ++it) {
        found.append(ZelQuickMatch{it->text(), it->weight(), QVariantList()});
    }
    Q_ASSERT(found.size() == texts.size());
    return found;
}

void ZelQuickMatchModelPrivate::refresh()
{
    Q_Q(ZelQuickMatchModel);
    QList<ZelQuickMatch> found = findMatches();
    if (found == rows) {
        return;
    }
    const int oldCount = rows.size();
    // A reset rather than a row-by-row update: views re-read the few rows
    // they show, which costs less than comparing long match lists.
    q->beginResetModel();
    rows = std::move(found);
    q->endResetModel();
    if (rows.size() != oldCount) {
        Q_EMIT q->countChanged();
    }
}

ZelQuickMatchModel::ZelQuickMatchModel(QObject *parent)
    : QAbstractListModel(parent)
    , d_ptr(new ZelQuickMatchModelPrivate(this))
{
}

ZelQuickMatchModel::~ZelQuickMatchModel() = default;

ZelQuickCompletion *ZelQuickMatchModel::completion() const
{
    Q_D(const ZelQuickMatchModel);
    return d->completion;
}

void ZelQuickMatchModel::setCompletion(ZelQuickCompletion *completion)
{
    Q_D(ZelQuickMatchModel);
    if (completion == d->completion) {
        return;
    }
    for (const QMetaObject::Connection &connection : std::as_const(d->connections)) {
        disconnect(connection);
    }
    d->connections.clear();
    d->completion = completion;
    if (completion) {
        auto refresh = [d] {
            d->refresh();
        };
        d->connections = {
            connect(completion, &ZelQuickCompletion::itemsChanged, this, refresh),
            connect(completion, &ZelQuickCompletion::orderChanged, this, refresh),
            connect(completion, &ZelQuickCompletion::ignoreCaseChanged, this, refresh),
            // The guarded pointer reads null from now on; the rows go with it.
            connect(completion, &QObject::destroyed, this, refresh),
        };
    }
    d->refresh();
    Q_EMIT completionChanged();
}

QString ZelQuickMatchModel::text() const
{
    Q_D(const ZelQuickMatchModel);
    return d->text;
}

void ZelQuickMatchModel::setText(const QString &text)
{
    Q_D(ZelQuickMatchModel);
    if (text == d->text) {
        return;
    }
    d->text = text;
    d->refresh();
    Q_EMIT textChanged();
}

QString ZelQuickMatchModel::textAt(int row) const
{
    Q_D(const ZelQuickMatchModel);
    if (row < 0 || row >= d->rows.size()) {
        return QString();
    }
    return d->rows.at(row).text;
}

int ZelQuickMatchModel::rowCount(const QModelIndex &parent) const
{
    Q_D(const ZelQuickMatchModel);
    return parent.isValid() ? 0 : int(d->rows.size());
}

QVariant ZelQuickMatchModel::data(const QModelIndex &index, int role) const
{
    Q_D(const ZelQuickMatchModel);
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return QVariant();
    }
    const ZelQuickMatch &row = d->rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TextRole:
        return row.text;
    case WeightRole:
        return row.weight;
    case RangesRole:
        return row.ranges;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> ZelQuickMatchModel::roleNames() const
{
    return {
        {Qt::DisplayRole, "display"},
        {TextRole, "text"},
        {WeightRole, "weight"},
        {RangesRole, "ranges"},
    };
}
