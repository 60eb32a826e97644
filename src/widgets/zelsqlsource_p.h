#ifndef ZELSQLSOURCE_P_H
#define ZELSQLSOURCE_P_H

#include "zelsqlsource.h"

#include <QObject>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>

// What one query needs, copied with every request so that the thread reads
// nothing of the source's.
struct ZelSqlSourceSettings {
    QString driver;
    QString databaseName;
    QString connectOptions;
    QString table;
    QString column;
    QString secondaryColumn;
    QString weightColumn;
    int maximumRows = 100;

    bool sameDatabase(const ZelSqlSourceSettings &other) const
    {
        return driver == other.driver && databaseName == other.databaseName && connectOptions == other.connectOptions;
    }
    bool sameQuery(const ZelSqlSourceSettings &other) const
    {
        return sameDatabase(other) && table == other.table && column == other.column
            && secondaryColumn == other.secondaryColumn && weightColumn == other.weightColumn;
    }
};

class ZelSqlSourcePrivate;

// Lives in the source's thread and owns the connection there.
class ZelSqlSourceWorker : public QObject
{
    Q_OBJECT
public:
    ZelSqlSourceWorker(ZelSqlSource *source, ZelSqlSourcePrivate *d, const std::atomic<quint64> *latest);
    ~ZelSqlSourceWorker() override;

    // Takes the waiting request, if any.
    void wake();
    void query(const ZelSqlSourceSettings &settings, const QString &text, quint64 id);
    void close();

private:
    bool prepare(const ZelSqlSourceSettings &settings, bool bounded);

    ZelSqlSource *const m_source;
    ZelSqlSourcePrivate *const m_d;
    const std::atomic<quint64> *const m_latest;
    const QString m_connectionName;
    bool m_open = false;
    ZelSqlSourceSettings m_settings;
    // Prepared once per settings: with and without an upper bound.
    std::unique_ptr<QSqlQuery> m_bounded;
    std::unique_ptr<QSqlQuery> m_unbounded;
};

class ZelSqlSourcePrivate
{
public:
    // The latest request waits here; older ones not yet taken are replaced.
    struct Pending {
        ZelSqlSourceSettings settings;
        QString text;
        quint64 id = 0;
    };
    std::mutex mutex;
    Pending pending;

    QThread thread;
    ZelSqlSourceWorker *worker = nullptr;
    std::atomic<quint64> latest{0};
    ZelSqlSourceSettings settings;
};

#endif // ZELSQLSOURCE_P_H
