#ifndef ZELSQLSOURCE_H
#define ZELSQLSOURCE_H

#include <zelcompletionsource.h>

#include <memory>

class ZelSqlSourcePrivate;

/**
 * @brief Completes from a column of a database table, queried in a thread.
 *
 * The source opens its own connection through Qt SQL (any driver; SQLite
 * with "QSQLITE") in a thread of its own and asks, for each request, for the
 * values of column() that start with the typed text:
 *
 * @code
 * SELECT column [, secondary] FROM table
 *  WHERE column >= :low AND column < :high ORDER BY column LIMIT :rows
 * @endcode
 *
 * The typed text only ever travels as a bound value, never inside the SQL
 * text, and the bounds make the match an exact, case-sensitive prefix match
 * that an index on the column serves. Table and column names must be plain
 * identifiers (letters, digits, underscores); with any other name the source
 * answers nothing. With a weight column the heaviest rows come first.
 *
 * A database that cannot be opened, or a query that fails, gives no rows.
 * Requests that a newer one overtook before their turn are skipped.
 */
class ZELCOMPLETION_EXPORT ZelSqlSource : public ZelCompletionSource
{
    Q_OBJECT
    /// The table queried.
    Q_PROPERTY(QString table READ table WRITE setTable)
    /// The column whose values are completed.
    Q_PROPERTY(QString column READ column WRITE setColumn)
    /// A column shown as each row's secondary text (none by default).
    Q_PROPERTY(QString secondaryColumn READ secondaryColumn WRITE setSecondaryColumn)
    /// An integer column that orders the rows, heaviest first (none by default).
    Q_PROPERTY(QString weightColumn READ weightColumn WRITE setWeightColumn)
    /// The most rows one answer holds (default 100).
    Q_PROPERTY(int maximumRows READ maximumRows WRITE setMaximumRows)

public:
    /** Creates a source without a database and starts its thread. */
    explicit ZelSqlSource(QObject *parent = nullptr);
    /** Closes the connection and stops the thread. */
    ~ZelSqlSource() override;

    /**
     * Uses the database @p databaseName through the Qt SQL driver @p driver
     * (for example "QSQLITE" and a file name), with the driver's
     * @p connectOptions. The connection is opened in the source's thread on
     * the next request.
     */
    void setDatabase(const QString &driver, const QString &databaseName, const QString &connectOptions = QString());
    /** Returns the driver name. */
    QString driver() const;
    /** Returns the database name. */
    QString databaseName() const;

    /** Queries @p table. */
    void setTable(const QString &table);
    /** Returns the table. */
    QString table() const;
    /** Completes the values of @p column. */
    void setColumn(const QString &column);
    /** Returns the completed column. */
    QString column() const;
    /** Shows @p column as secondary text (empty: none). */
    void setSecondaryColumn(const QString &column);
    /** Returns the secondary column. */
    QString secondaryColumn() const;
    /** Orders the rows by @p column, heaviest first (empty: by text). */
    void setWeightColumn(const QString &column);
    /** Returns the weight column. */
    QString weightColumn() const;
    /** Sets the most rows of one answer to @p rows (at least 1). */
    void setMaximumRows(int rows);
    /** Returns the most rows of one answer. */
    int maximumRows() const;

    /** Queries in the source's thread and answers from there. */
    void request(const QString &text, quint64 id) override;
    /** Skips the query of @p id if it has not started yet. */
    void cancel(quint64 id) override;

    /**
     * Returns the smallest text greater than every text that starts with
     * @p prefix, in code point order, or a null string if there is none.
     */
    static QString prefixUpperBound(const QString &prefix);

private:
    std::unique_ptr<ZelSqlSourcePrivate> const d;
    Q_DISABLE_COPY(ZelSqlSource)
};

#endif // ZELSQLSOURCE_H
