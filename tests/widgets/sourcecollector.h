// Collects a source's answers on whatever thread they come from, under a
// standard mutex so that ThreadSanitizer sees the hand-over (a QSignalSpy
// would append from the source's thread while the test reads it).
#pragma once

#include <zelcompletionsource.h>

#include <QTest>

#include <map>
#include <mutex>

// Two directly connected lambdas file a source's row batches and finished ids under one mutex, and
// the accessors hand out copies taken under that same mutex. A test constructs it before sending
// requests, waits on an id with waitFor, then reads rows or texts for that id.
class SourceCollector
{
public:
    explicit SourceCollector(ZelCompletionSource *source)
    {
        m_connections[0] = QObject::connect(
            source, &ZelCompletionSource::resultsReady, source,
            [this](quint64 id, const QList<ZelCompletionSource::Row> &rows) {
                const std::lock_guard<std::mutex> lock(m_mutex);
                // Batches with the same id are joined in order of arrival, while m_answered gets
                // the id once per batch, so an id answered in two batches appears there twice.
                m_rows[id] += rows;
                m_answered.push_back(id);
            },
            Qt::DirectConnection);
        m_connections[1] = QObject::connect(
            source, &ZelCompletionSource::finished, source,
            [this](quint64 id) {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_finished.push_back(id);
            },
            Qt::DirectConnection);
    }

    ~SourceCollector()
    {
        // The lambdas hold this and have the source as context, so they would outlive the
        // collector if they were not cut here.
        QObject::disconnect(m_connections[0]);
        QObject::disconnect(m_connections[1]);
    }
    SourceCollector(const SourceCollector &) = delete;
    SourceCollector &operator=(const SourceCollector &) = delete;

    bool isFinished(quint64 id) const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return std::find(m_finished.begin(), m_finished.end(), id) != m_finished.end();
    }
    bool waitFor(quint64 id, int timeout = 30000) const
    {
        // The mutex is held only during each poll, not across the wait, so the source can deliver
        // between polls.
        return QTest::qWaitFor(
            [&] {
                return isFinished(id);
            },
            timeout);
    }
    QList<ZelCompletionSource::Row> rows(quint64 id) const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_rows.find(id);
        return it == m_rows.end() ? QList<ZelCompletionSource::Row>() : it->second;
    }
    QStringList texts(quint64 id) const
    {
        QStringList list;
        // rows does the locking; std::mutex is not recursive, so taking it here as well would
        // deadlock.
        for (const ZelCompletionSource::Row &row : rows(id)) {
            list << row.text;
        }
        return list;
    }
    std::vector<quint64> finished() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_finished;
    }
    std::vector<quint64> answered() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_answered;
    }

private:
    QMetaObject::Connection m_connections[2];
    mutable std::mutex m_mutex;
    std::map<quint64, QList<ZelCompletionSource::Row>> m_rows;
    std::vector<quint64> m_finished;
    std::vector<quint64> m_answered;
};
