#ifndef ZELCOMPLETIONSOURCE_H
#define ZELCOMPLETIONSOURCE_H

#include "zelcompletion_export.h"

#include <QIcon>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class ZelCompletionSourcePrivate;

/**
 * @brief Where a line edit gets completion rows from besides its own items.
 *
 * A source answers requests that a ZelLineEdit makes while the user types
 * (see ZelLineEdit::setCompletionSource()). For each request the line edit
 * calls request() with the typed text and a new id; the source answers with
 * resultsReady() for that id, as often as it likes (each call adds rows), and
 * ends the answer with finished(). Both signals may be emitted from any
 * thread and inside request() itself; the line edit receives them on its own
 * thread.
 *
 * The line edit shows only the answer of its latest request: answers with an
 * older id, and every answer after the user accepted a text (Return, a click
 * in the popup) or cancelled (Escape, the popup closed, the focus left), are
 * dropped. A source therefore never has to track what is still wanted; it
 * may use cancel() to stop work that nobody will see.
 *
 * The properties say how the line edit shows the rows: requestDelay holds
 * requests back while the user is still typing, searchingRowShown and
 * noMatchesRowShown add a status row, localItemsMerged puts the line edit's
 * own matching items first. All of them are off (0) by default.
 */
class ZELCOMPLETION_EXPORT ZelCompletionSource : public QObject
{
    Q_OBJECT
    /// Milliseconds without typing before a request is made; 0 (the default) asks at once.
    Q_PROPERTY(int requestDelay READ requestDelay WRITE setRequestDelay)
    /// Whether a "Searching..." row is shown while an answer is not finished.
    Q_PROPERTY(bool searchingRowShown READ isSearchingRowShown WRITE setSearchingRowShown)
    /// Whether a "No matches" row is shown when a finished answer has no rows.
    Q_PROPERTY(bool noMatchesRowShown READ isNoMatchesRowShown WRITE setNoMatchesRowShown)
    /// Whether the matches of the line edit's completion object come first.
    Q_PROPERTY(bool localItemsMerged READ areLocalItemsMerged WRITE setLocalItemsMerged)

public:
    /**
     * @brief One completion offered by a source.
     *
     * Only the text is needed; it is what the line edit takes when the row is
     * chosen. Rows with a weight are shown before rows without one, the
     * heaviest first; otherwise rows keep the order in which they came.
     */
    struct Row {
        /** The completed text. */
        QString text;
        /** A second, dimmed text shown at the right of the row (a path, a count...). */
        QString secondaryText;
        /** An icon shown before the text. */
        QIcon icon;
        /** The row's weight, if it has one. */
        std::optional<int> weight;

        /** A row without text. */
        Row() = default;
        /** A row of @p rowText with an optional @p secondary text. */
        explicit Row(const QString &rowText, const QString &secondary = QString())
            : text(rowText)
            , secondaryText(secondary)
        {
        }
    };

    /** Creates a source with all display properties off. */
    explicit ZelCompletionSource(QObject *parent = nullptr);
    /** Destroys the source; line edits that use it stop asking. */
    ~ZelCompletionSource() override;

    /**
     * Asked for the rows that complete @p text. Answer with resultsReady()
     * and finished() carrying @p id, now or later, from any thread.
     */
    virtual void request(const QString &text, quint64 id) = 0;
    /**
     * No answer to @p id will be shown any more (a newer request was made or
     * the user accepted or cancelled). Does nothing by default.
     */
    virtual void cancel(quint64 id);

    /** Returns the delay before a request, in milliseconds. */
    int requestDelay() const;
    /** Sets the delay before a request to @p milliseconds (negative counts as 0). */
    void setRequestDelay(int milliseconds);
    /** Returns whether a "Searching..." row is shown. */
    bool isSearchingRowShown() const;
    /** Shows a "Searching..." row while an answer is not finished. */
    void setSearchingRowShown(bool show);
    /** Returns whether a "No matches" row is shown. */
    bool isNoMatchesRowShown() const;
    /** Shows a "No matches" row when a finished answer has nothing to show. */
    void setNoMatchesRowShown(bool show);
    /** Returns whether the line edit's own matches are merged in. */
    bool areLocalItemsMerged() const;
    /** Puts the line edit's own matches first, followed by the rows not among them. */
    void setLocalItemsMerged(bool merge);

    /** The text of the "Searching..." row, translated. */
    static QString searchingText();
    /** The text of the "No matches" row, translated. */
    static QString noMatchesText();

Q_SIGNALS:
    /** Adds @p rows to the answer of request @p id. May be emitted from any thread. */
    void resultsReady(quint64 id, const QList<ZelCompletionSource::Row> &rows);
    /** The answer of request @p id is complete. May be emitted from any thread. */
    void finished(quint64 id);

private:
    std::unique_ptr<ZelCompletionSourcePrivate> const d;
    Q_DISABLE_COPY(ZelCompletionSource)
};

Q_DECLARE_METATYPE(ZelCompletionSource::Row)

#endif // ZELCOMPLETIONSOURCE_H
