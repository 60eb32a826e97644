#ifndef ZELPATHSOURCE_H
#define ZELPATHSOURCE_H

#include <zelcompletionsource.h>

#include <memory>

class ZelPathSourcePrivate;

/**
 * @brief Completes file-system paths, one segment at a time.
 *
 * The typed text is split at its last slash: the part before it names a
 * directory, the part after it is the start of an entry in it. "/us" thus
 * offers "/usr/", and "/usr/" the entries of /usr. Directories end with a
 * slash, so that choosing one goes on into it. A leading "~" stands for the
 * home directory and stays in the offered texts; a text without a slash
 * completes in the current directory.
 *
 * Directories are read in a thread of the source, so a slow or huge one
 * never holds up the user interface; the entries of the latest directory are
 * kept and read again only when it changes. A directory that does not exist,
 * vanished or cannot be read gives no rows, and nothing is reported.
 *
 * Hidden entries (names that start with a dot) are offered when hidden
 * entries are shown, or when the typed part itself starts with a dot.
 */
class ZELCOMPLETION_EXPORT ZelPathSource : public ZelCompletionSource
{
    Q_OBJECT
    /// Whether hidden entries are offered (default false).
    Q_PROPERTY(bool hiddenShown READ isHiddenShown WRITE setHiddenShown)
    /// The most rows one answer holds (default 500).
    Q_PROPERTY(int maximumRows READ maximumRows WRITE setMaximumRows)

public:
    /** Creates a source and starts its thread. */
    explicit ZelPathSource(QObject *parent = nullptr);
    /** Stops the thread, waiting for a directory being read. */
    ~ZelPathSource() override;

    /** Returns whether hidden entries are offered. */
    bool isHiddenShown() const;
    /** Offers hidden entries (true) or only when typed with their dot (false). */
    void setHiddenShown(bool show);
    /** Returns the most rows of one answer. */
    int maximumRows() const;
    /** Sets the most rows of one answer to @p rows (at least 1). */
    void setMaximumRows(int rows);

    /** Lists the directory of @p text in the source's thread and answers from there. */
    void request(const QString &text, quint64 id) override;
    /** Stops reading for @p id if that is the latest request. */
    void cancel(quint64 id) override;

private:
    std::unique_ptr<ZelPathSourcePrivate> const d;
    Q_DISABLE_COPY(ZelPathSource)
};

#endif // ZELPATHSOURCE_H
