/*
 * Answers prefix look-ups from an index of one model column instead of scanning the model. The
 * index has two halves that must change together: values mirrors the top-level rows by position,
 * and counts holds each distinct non-empty value with its number of occurrences, sorted. Setters
 * and wholesale model changes go through rebuild(), while inserted(), removed() and changed()
 * patch both halves for the rows concerned. request() answers synchronously from counts, so it
 * does not touch the model.
 */
#include "zelmodelsource.h"
#include "zelmodelsource_p.h"

ZelModelSource::ZelModelSource(QObject *parent)
    : ZelCompletionSource(parent)
    , d(new ZelModelSourcePrivate(this))
{
}

ZelModelSource::ZelModelSource(QAbstractItemModel *model, int column, QObject *parent)
    : ZelModelSource(parent)
{
    // Set before setModel(), which reads the rows; the other way round the default column would be
    // indexed.
    d->column = column;
    setModel(model);
}

ZelModelSource::~ZelModelSource() = default;

void ZelModelSource::setModel(QAbstractItemModel *model)
{
    if (d->model == model) {
        return;
    }
    d->model = model;
    // Drops the old model's connections before the new rows are read, so its signals can no longer
    // alter the index.
    d->connectModel();
    d->rebuild();
}

QAbstractItemModel *ZelModelSource::model() const
{
    return d->model;
}

void ZelModelSource::setColumn(int column)
{
    if (d->column != column) {
        d->column = column;
        d->rebuild();
    }
}

int ZelModelSource::column() const
{
    return d->column;
}

void ZelModelSource::setRole(int role)
{
    if (d->role != role) {
        d->role = role;
        d->rebuild();
    }
}

int ZelModelSource::role() const
{
    return d->role;
}

QStringList ZelModelSource::matches(const QString &text) const
{
    QStringList list;
    // Values sharing a prefix are neighbours in the sorted map, so the walk starts at the first
    // candidate and stops at the first miss. With "ant", "apple", "apricot" and "bat", the text
    // "ap" starts at "apple" and ends at "bat". An empty text yields every value.
    for (auto it = d->counts.lower_bound(text); it != d->counts.end() && it->first.startsWith(text); ++it) {
        list << it->first;
    }
    return list;
}

void ZelModelSource::request(const QString &text, quint64 id)
{
    QList<Row> rows;
    const QStringList found = matches(text);
    rows.reserve(found.size());
    for (const QString &value : found) {
        rows << Row(value);
    }
    // Both signals are sent before request() returns, also when there are no rows.
    Q_EMIT resultsReady(id, rows);
    Q_EMIT finished(id);
}

void ZelModelSourcePrivate::connectModel()
{
    for (const QMetaObject::Connection &connection : std::as_const(connections)) {
        QObject::disconnect(connection);
    }
    connections.clear();
    if (!model) {
        return;
    }
    QAbstractItemModel *m = model;
    const auto all = [this] {
        rebuild();
    };
    connections << QObject::connect(m, &QAbstractItemModel::rowsInserted, q,
                                    [this](const QModelIndex &p, int first, int last) {
                                        inserted(p, first, last);
                                    });
    connections << QObject::connect(m, &QAbstractItemModel::rowsRemoved, q,
                                    [this](const QModelIndex &p, int first, int last) {
                                        removed(p, first, last);
                                    });
    connections << QObject::connect(m, &QAbstractItemModel::dataChanged, q,
                                    [this](const QModelIndex &tl, const QModelIndex &br, const QList<int> &roles) {
                                        changed(tl, br, roles);
                                    });
    // Moves, sorting and column changes shift rows wholesale: read again.
    connections << QObject::connect(m, &QAbstractItemModel::modelReset, q, all);
    connections << QObject::connect(m, &QAbstractItemModel::layoutChanged, q, all);
    connections << QObject::connect(m, &QAbstractItemModel::rowsMoved, q, all);
    connections << QObject::connect(m, &QAbstractItemModel::columnsInserted, q, all);
    connections << QObject::connect(m, &QAbstractItemModel::columnsRemoved, q, all);
    connections << QObject::connect(m, &QAbstractItemModel::columnsMoved, q, all);
    // By now the model can no longer be read, so the index is emptied directly.
    connections << QObject::connect(m, &QObject::destroyed, q, [this] {
        values.clear();
        counts.clear();
    });
}

void ZelModelSourcePrivate::rebuild()
{
    values.clear();
    counts.clear();
    if (!model) {
        return;
    }
    const int rows = model->rowCount();
    values.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        // Empty values are kept here though add() does not count them, since position in values
        // must equal the model row.
        values << read(row);
        add(values.last());
    }
}

QString ZelModelSourcePrivate::read(int row) const
{
    return model->index(row, column).data(role).toString();
}

void ZelModelSourcePrivate::add(const QString &value)
{
    if (!value.isEmpty()) {
        ++counts[value];
    }
}

void ZelModelSourcePrivate::remove(const QString &value)
{
    // A value goes only with its last occurrence: with two rows "a", removing one leaves a count
    // of 1 and "a" is still offered. Empty values were not counted and are not found here.
    const auto it = counts.find(value);
    if (it != counts.end() && --it->second == 0) {
        counts.erase(it);
    }
}

void ZelModelSourcePrivate::inserted(const QModelIndex &parent, int first, int last)
{
    // Only top-level rows are indexed. A range that does not fit the index is ignored.
    if (parent.isValid() || first < 0 || first > values.size() || last < first) {
        return;
    }
    QList<QString> added;
    added.reserve(last - first + 1);
    for (int row = first; row <= last; ++row) {
        added << read(row);
        add(added.last());
    }
    // Opens the gap in one shift, then fills it. Inserting rows 2 to 4 moves the old row 2 to
    // position 5.
    values.insert(first, added.size(), QString());
    std::copy(added.cbegin(), added.cend(), values.begin() + first);
}

void ZelModelSourcePrivate::removed(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid() || first < 0 || last >= values.size() || last < first) {
        return;
    }
    for (int row = first; row <= last; ++row) {
        // The model has already dropped these rows when rowsRemoved() arrives, so the old texts
        // come from values.
        remove(values.at(row));
    }
    values.remove(first, last - first + 1);
}

void ZelModelSourcePrivate::changed(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // An empty role list means that any role may have changed, so it is not filtered out.
    if (topLeft.parent().isValid() || column < topLeft.column() || column > bottomRight.column()
        || (!roles.isEmpty() && !roles.contains(role))) {
        return;
    }
    const int last = qMin(bottomRight.row(), int(values.size()) - 1);
    for (int row = qMax(0, topLeft.row()); row <= last; ++row) {
        const QString value = read(row);
        // The old value must leave counts before values is overwritten, as it is the only record
        // of what was counted. Unchanged rows cost just the read.
        if (value != values.at(row)) {
            remove(values.at(row));
            add(value);
            values[row] = value;
        }
    }
}
