/*
 * Completes from a database column by running a range query in a worker thread. The setters only
 * change settings on the caller's side; request() copies them with the text under the mutex and
 * queues wake(), which hands them to query(). That opens or reuses the connection, lets prepare()
 * build the statement once per shape, and emits the rows from the worker thread. The atomic latest
 * names the id still wanted, 0 meaning none, and outdated answers are dropped. The connection is
 * opened, used and closed in the worker's thread, as Qt requires.
 */
#include "zelsqlsource.h"
#include "zelsqlsource_p.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

namespace
{
// Accepts ASCII letters, digits and underscores, not starting with a digit. "first name",
// "main.users" and the empty string fail, so table and column must be set before anything is
// queried.
bool isIdentifier(const QString &name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(name).hasMatch();
}
} // namespace

ZelSqlSource::ZelSqlSource(QObject *parent)
    : ZelCompletionSource(parent)
    , d(new ZelSqlSourcePrivate)
{
    d->thread.setObjectName(QStringLiteral("ZelSqlSource"));
    d->worker = new ZelSqlSourceWorker(this, d.get(), &d->latest);
    d->worker->moveToThread(&d->thread);
    // The connection must go in the thread that used it.
    QObject::connect(&d->thread, &QThread::finished, d->worker, &QObject::deleteLater);
    d->thread.start();
}

ZelSqlSource::~ZelSqlSource()
{
    // Makes waiting requests outdated. A statement already running is not interrupted, so wait()
    // lasts until it returns; the worker's destructor then closes the connection in its own
    // thread.
    d->latest = 0;
    d->thread.quit();
    d->thread.wait();
}

void ZelSqlSource::setDatabase(const QString &driverName, const QString &name, const QString &connectOptions)
{
    d->settings.driver = driverName;
    d->settings.databaseName = name;
    d->settings.connectOptions = connectOptions;
}

QString ZelSqlSource::driver() const
{
    return d->settings.driver;
}

QString ZelSqlSource::databaseName() const
{
    return d->settings.databaseName;
}

void ZelSqlSource::setTable(const QString &name)
{
    d->settings.table = name;
}

QString ZelSqlSource::table() const
{
    return d->settings.table;
}

void ZelSqlSource::setColumn(const QString &name)
{
    d->settings.column = name;
}

QString ZelSqlSource::column() const
{
    return d->settings.column;
}

void ZelSqlSource::setSecondaryColumn(const QString &name)
{
    d->settings.secondaryColumn = name;
}

QString ZelSqlSource::secondaryColumn() const
{
    return d->settings.secondaryColumn;
}

void ZelSqlSource::setWeightColumn(const QString &name)
{
    d->settings.weightColumn = name;
}

QString ZelSqlSource::weightColumn() const
{
    return d->settings.weightColumn;
}

void ZelSqlSource::setMaximumRows(int rows)
{
    d->settings.maximumRows = qMax(1, rows);
}

int ZelSqlSource::maximumRows() const
{
    return d->settings.maximumRows;
}

void ZelSqlSource::request(const QString &text, quint64 id)
{
    d->latest = id;
    {
        const std::lock_guard<std::mutex> lock(d->mutex);
        // A request not yet taken is replaced, so quick typing leads to one query for the newest
        // text. Later setter calls do not affect the copy.
        d->pending = {d->settings, text, id};
    }
    QMetaObject::invokeMethod(d->worker, &ZelSqlSourceWorker::wake, Qt::QueuedConnection);
}

void ZelSqlSourceWorker::wake()
{
    ZelSqlSourcePrivate::Pending request;
    {
        const std::lock_guard<std::mutex> lock(m_d->mutex);
        request = std::move(m_d->pending);
        m_d->pending = {};
    }
    if (request.id) {
        query(request.settings, request.text, request.id);
    }
}

void ZelSqlSource::cancel(quint64 id)
{
    // A local copy, because a failed exchange overwrites expected with the current value. A newer
    // request is left alone.
    quint64 expected = id;
    d->latest.compare_exchange_strong(expected, 0);
}

QString ZelSqlSource::prefixUpperBound(const QString &prefix)
{
    // Every text that starts with the prefix lies below the prefix with its
    // last code point raised by one; a last code point that cannot be raised
    // is dropped and the one before it raised instead.
    QList<uint> codePoints = prefix.toUcs4();
    while (!codePoints.isEmpty()) {
        uint &last = codePoints.last();
        if (last < 0x10FFFF) {
            // "abc" gives "abd". U+D7FF jumps to U+E000 because the surrogates between them are
            // not valid code points.
            last = last == 0xD7FF ? 0xE000 : last + 1;
            return QString::fromUcs4(reinterpret_cast<const char32_t *>(codePoints.constData()), codePoints.size());
        }
        codePoints.removeLast();
    }
    // Reached for an empty prefix or one made only of U+10FFFF. The null string tells query() that
    // there is no upper bound.
    return QString();
}

ZelSqlSourceWorker::ZelSqlSourceWorker(ZelSqlSource *source, ZelSqlSourcePrivate *d, const std::atomic<quint64> *latest)
    : m_source(source)
    , m_d(d)
    , m_latest(latest)
    , m_connectionName(QStringLiteral("ZelSqlSource-%1").arg(quintptr(this), 0, 16))
{
}

ZelSqlSourceWorker::~ZelSqlSourceWorker()
{
    close();
}

void ZelSqlSourceWorker::close()
{
    // The queries must go before the connection they use, and the inner scope ends the local
    // handle before removeDatabase(), which expects the connection to be out of use.
    m_bounded.reset();
    m_unbounded.reset();
    if (m_open) {
        m_open = false;
        {
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

bool ZelSqlSourceWorker::prepare(const ZelSqlSourceSettings &settings, bool bounded)
{
    // With and without an upper bound the SQL differs, so each form has its own slot. A filled
    // slot matches the current settings because query() empties both when they change.
    std::unique_ptr<QSqlQuery> &slot = bounded ? m_bounded : m_unbounded;
    if (slot) {
        return true;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    const QSqlDriver *driver = db.driver();
    const auto name = [driver](const QString &identifier) {
        return driver->escapeIdentifier(identifier, QSqlDriver::FieldName);
    };
    // Only names that passed isIdentifier() reach this text, quoted by the
    // driver; the typed text is bound below.
    QString sql = QStringLiteral("SELECT ") + name(settings.column);
    if (!settings.secondaryColumn.isEmpty()) {
        sql += QStringLiteral(", ") + name(settings.secondaryColumn);
    }
    if (!settings.weightColumn.isEmpty()) {
        sql += QStringLiteral(", ") + name(settings.weightColumn);
    }
    sql += QStringLiteral(" FROM ") + driver->escapeIdentifier(settings.table, QSqlDriver::TableName)
        + QStringLiteral(" WHERE ") + name(settings.column) + QStringLiteral(" >= :low");
    if (bounded) {
        sql += QStringLiteral(" AND ") + name(settings.column) + QStringLiteral(" < :high");
    }
    sql += QStringLiteral(" ORDER BY ");
    if (!settings.weightColumn.isEmpty()) {
        // The highest weights come first, so the limit cuts off the lightest rows; equal weights
        // are sorted by the column.
        sql += name(settings.weightColumn) + QStringLiteral(" DESC, ");
    }
    // The limit is bound too, so the statement text does not depend on it.
    sql += name(settings.column) + QStringLiteral(" LIMIT :rows");
    auto query = std::make_unique<QSqlQuery>(db);
    query->setForwardOnly(true);
    if (!query->prepare(sql)) {
        // The slot stays empty, so the next request tries to prepare again.
        return false;
    }
    slot = std::move(query);
    return true;
}

void ZelSqlSourceWorker::query(const ZelSqlSourceSettings &settings, const QString &text, quint64 id)
{
    if (m_latest->load() != id) {
        return;
    }
    QList<ZelCompletionSource::Row> rows;
    const bool namesValid = isIdentifier(settings.table) && isIdentifier(settings.column)
        && (settings.secondaryColumn.isEmpty() || isIdentifier(settings.secondaryColumn))
        && (settings.weightColumn.isEmpty() || isIdentifier(settings.weightColumn));
    // Compared with the settings of the previous query, so m_settings may only be updated after
    // this block. Another database needs a new connection; other names on the same one only need
    // new statements.
    if (!m_open || !settings.sameDatabase(m_settings)) {
        close();
        if (namesValid && !settings.driver.isEmpty()) {
            QSqlDatabase db = QSqlDatabase::addDatabase(settings.driver, m_connectionName);
            db.setDatabaseName(settings.databaseName);
            db.setConnectOptions(settings.connectOptions);
            // Set before open(), since close() removes the connection only when this is set. After
            // a failed open it is false again, and the next request retries.
            m_open = true;
            if (!db.open()) {
                close();
            }
        }
    } else if (!settings.sameQuery(m_settings)) {
        m_bounded.reset();
        m_unbounded.reset();
    }
    m_settings = settings;

    const QString high = ZelSqlSource::prefixUpperBound(text);
    // An empty text is not queried. Any failure here or in exec() leaves rows empty, and the
    // request is still answered and finished.
    if (m_open && namesValid && !text.isEmpty() && prepare(settings, !high.isNull())) {
        QSqlQuery &q = high.isNull() ? *m_unbounded : *m_bounded;
        q.bindValue(QStringLiteral(":low"), text);
        if (!high.isNull()) {
            q.bindValue(QStringLiteral(":high"), high);
        }
        q.bindValue(QStringLiteral(":rows"), settings.maximumRows);
        if (q.exec()) {
            const bool secondary = !settings.secondaryColumn.isEmpty();
            const bool weighted = !settings.weightColumn.isEmpty();
            while (q.next()) {
                ZelCompletionSource::Row row(q.value(0).toString());
                if (secondary) {
                    row.secondaryText = q.value(1).toString();
                }
                if (weighted) {
                    // The result columns follow the order in prepare(): the weight is third after
                    // a secondary column and second without one.
                    row.weight = q.value(secondary ? 2 : 1).toInt();
                }
                rows << row;
            }
            // Releases the result but keeps the statement prepared for the next request.
            q.finish();
        }
    }
    // The query may have taken long enough for a newer request or a cancel to arrive.
    if (m_latest->load() != id) {
        return;
    }
    Q_EMIT m_source->resultsReady(id, rows);
    Q_EMIT m_source->finished(id);
}
