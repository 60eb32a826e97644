#ifndef ZELPATHSOURCE_P_H
#define ZELPATHSOURCE_P_H

#include "zelpathsource.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QThread>

#include <atomic>
#include <mutex>

class ZelPathSourcePrivate;

// Lives in the source's thread and does all file-system work there.
class ZelPathSourceWorker : public QObject
{
    Q_OBJECT
public:
    ZelPathSourceWorker(ZelPathSource *source, ZelPathSourcePrivate *d, const std::atomic<quint64> *latest)
        : m_source(source)
        , m_d(d)
        , m_latest(latest)
    {
    }

    // Takes the waiting request, if any.
    void wake();
    void list(const QString &text, quint64 id, bool hiddenShown, int maximumRows);

private:
    struct Entry {
        QString name;
        bool isDir = false;
        bool operator<(const Entry &other) const
        {
            return name < other.name;
        }
    };
    bool read(const QString &dir, quint64 id);

    ZelPathSource *const m_source;
    ZelPathSourcePrivate *const m_d;
    const std::atomic<quint64> *const m_latest;
    // The entries of the directory read last, sorted by name.
    QString m_dir;
    QDateTime m_dirModified;
    QList<Entry> m_entries;
};

class ZelPathSourcePrivate
{
public:
    // The latest request waits here; older ones that the thread had not
    // taken yet are replaced.
    struct Pending {
        QString text;
        quint64 id = 0;
        bool hiddenShown = false;
        int maximumRows = 0;
    };
    std::mutex mutex;
    Pending pending;

    QThread thread;
    ZelPathSourceWorker *worker = nullptr;
    std::atomic<quint64> latest{0};
    bool hiddenShown = false;
    int maximumRows = 500;
};

#endif // ZELPATHSOURCE_P_H
