/*
 * Lists directories in a worker thread and offers the entries that continue a typed path.
 * request() stores the text and settings under the mutex and queues wake(), which takes them and
 * calls list(); list() gets the sorted entries from read() and emits the answer from the worker
 * thread. The atomic latest holds the id worth answering, with 0 for none, and the worker checks
 * it before, during and after reading. The worker points into the private object, so the thread
 * must end before that is destroyed.
 */
#include "zelpathsource.h"
#include "zelpathsource_p.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

ZelPathSource::ZelPathSource(QObject *parent)
    : ZelCompletionSource(parent)
    , d(new ZelPathSourcePrivate)
{
    d->thread.setObjectName(QStringLiteral("ZelPathSource"));
    d->worker = new ZelPathSourceWorker(this, d.get(), &d->latest);
    d->worker->moveToThread(&d->thread);
    QObject::connect(&d->thread, &QThread::finished, d->worker, &QObject::deleteLater);
    d->thread.start();
}

ZelPathSource::~ZelPathSource()
{
    // No request matches 0, so a long listing gives up at its next check and wait() returns
    // sooner. The worker is deleted as the thread finishes.
    d->latest = 0;
    d->thread.quit();
    d->thread.wait();
}

bool ZelPathSource::isHiddenShown() const
{
    return d->hiddenShown;
}

void ZelPathSource::setHiddenShown(bool show)
{
    d->hiddenShown = show;
}

int ZelPathSource::maximumRows() const
{
    return d->maximumRows;
}

void ZelPathSource::setMaximumRows(int rows)
{
    d->maximumRows = qMax(1, rows);
}

void ZelPathSource::request(const QString &text, quint64 id)
{
    d->latest = id;
    {
        // The settings travel with the request: the worker reads nothing else of ours.
        const std::lock_guard<std::mutex> lock(d->mutex);
        d->pending = {text, id, d->hiddenShown, d->maximumRows};
    }
    QMetaObject::invokeMethod(d->worker, &ZelPathSourceWorker::wake, Qt::QueuedConnection);
}

void ZelPathSourceWorker::wake()
{
    ZelPathSourcePrivate::Pending request;
    {
        const std::lock_guard<std::mutex> lock(m_d->mutex);
        // Several queued wakes may find one request: the first takes the newest, and the rest see
        // id 0 and do nothing. The reset is needed because moving does not clear the id.
        request = std::move(m_d->pending);
        m_d->pending = {};
    }
    if (request.id) {
        list(request.text, request.id, request.hiddenShown, request.maximumRows);
    }
}

void ZelPathSource::cancel(quint64 id)
{
    quint64 expected = id;
    // Clears latest only if it still holds this id: with latest 7, cancel(5) changes nothing.
    d->latest.compare_exchange_strong(expected, 0);
}

bool ZelPathSourceWorker::read(const QString &dir, quint64 id)
{
    const QFileInfo info(dir);
    if (!info.isDir()) {
        m_dir.clear();
        m_entries.clear();
        return false;
    }
    // Taken before listing, so a change that alters the time during the listing causes a new read
    // next time.
    const QDateTime modified = info.lastModified();
    if (dir == m_dir && modified == m_dirModified) {
        return true;
    }
    // Cleared first, so that a listing given up halfway is not taken for a cached one.
    m_dir.clear();
    m_entries.clear();
    QList<Entry> entries;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    int seen = 0;
    while (it.hasNext()) {
        it.next();
        // A huge directory: give up as soon as a newer request is waiting.
        if ((++seen & 1023) == 0 && m_latest->load() != id) {
            return false;
        }
        const QFileInfo entry = it.fileInfo();
        entries.append({entry.fileName(), entry.isDir()});
    }
    std::sort(entries.begin(), entries.end());
    m_dir = dir;
    m_dirModified = modified;
    m_entries = std::move(entries);
    return true;
}

void ZelPathSourceWorker::list(const QString &text, quint64 id, bool hiddenShown, int maximumRows)
{
    // Only the latest request is worth reading a directory for.
    if (m_latest->load() != id) {
        return;
    }
    // "src/ma" gives "src/" and "ma". Without a slash the index is -1, so the directory is empty
    // and mid(0) is the whole text.
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    const QString typedDir = slash < 0 ? QString() : text.left(slash + 1);
    const QString prefix = text.mid(slash + 1);
    QList<ZelCompletionSource::Row> rows;

    if (slash < 0 && text == QLatin1String("~")) {
        rows << ZelCompletionSource::Row(QStringLiteral("~/"));
    } else {
        QString dir = typedDir.isEmpty() ? QStringLiteral(".") : typedDir;
        if (dir.startsWith(QLatin1String("~/"))) {
            // mid(1) keeps the slash. Only dir is expanded; the rows are built from typedDir and
            // so keep the "~".
            dir = QDir::homePath() + dir.mid(1);
        }
        if (read(dir, id)) {
            const bool hidden = hiddenShown || prefix.startsWith(QLatin1Char('.'));
            // Entries are sorted by name, so those with the prefix are adjacent. Skipped hidden
            // entries do not count towards maximumRows.
            auto it = std::lower_bound(m_entries.cbegin(), m_entries.cend(), Entry{prefix, false});
            for (; it != m_entries.cend() && it->name.startsWith(prefix) && rows.size() < maximumRows; ++it) {
                if (!hidden && it->name.startsWith(QLatin1Char('.'))) {
                    continue;
                }
                rows << ZelCompletionSource::Row(typedDir + it->name + (it->isDir ? QStringLiteral("/") : QString()));
            }
        }
    }
    // read() also fails when a newer request interrupts it; this keeps that from going out as an
    // empty answer.
    if (m_latest->load() != id) {
        return;
    }
    Q_EMIT m_source->resultsReady(id, rows);
    Q_EMIT m_source->finished(id);
}
