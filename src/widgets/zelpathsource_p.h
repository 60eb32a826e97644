#ifndef ZELPATHSOURCE_P_H
#define ZELPATHSOURCE_P_H

#include "zelpathsource.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QThread>

#include <atomic>

// Lives in the source's thread and does all file-system work there.
class ZelPathSourceWorker : public QObject
{
    Q_OBJECT
public:
    ZelPathSourceWorker(ZelPathSource *source, const std::atomic<quint64> *latest)
        : m_source(source)
        , m_latest(latest)
    {
    }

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
    const std::atomic<quint64> *const m_latest;
    // The entries of the directory read last, sorted by name.
    QString m_dir;
    QDateTime m_dirModified;
    QList<Entry> m_entries;
};

class ZelPathSourcePrivate
{
public:
    QThread thread;
    ZelPathSourceWorker *worker = nullptr;
    std::atomic<quint64> latest{0};
    bool hiddenShown = false;
    int maximumRows = 500;
};

#endif // ZELPATHSOURCE_P_H
