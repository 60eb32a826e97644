#ifndef ZELINIFILE_P_H
#define ZELINIFILE_P_H

#include "zelcompletion_export.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

class QFileDevice;
class QIODevice;

/// Entries of one group: key → value.
using ZelIniGroup = QHash<QString, QString>;
/// Groups of one file: group name → entries.
using ZelIniGroups = QHash<QString, ZelIniGroup>;

/**
 * One INI file, parsed. What cannot be read gives empty contents (status
 * tells why), what cannot be parsed is skipped. Lines that are not valid
 * UTF-8, hold a NUL byte or are longer than maxLineLength are malformed.
 */
class ZELCOMPLETION_AUTOTEST_EXPORT ZelIniFile
{
public:
    /// Longest line that is parsed; longer ones are skipped.
    static constexpr qsizetype maxLineLength = 64 * 1024;

    /// One line as found in the file, for rewriting it faithfully.
    struct Line {
        enum Kind {
            Other,
            Group,
            Entry
        };
        Kind kind = Other;
        QByteArray raw; ///< The line's bytes without its line feed.
        QString group; ///< The group the line belongs to (for a Group line: its name).
        QString key; ///< The key of an Entry line.
    };

    /// What read() found at the path.
    enum Status {
        Read, ///< A regular file, read to its end (also the status of parsed data).
        Missing, ///< Nothing there.
        Unreadable, ///< A regular file that could not be opened or read to its end.
        NotRegular, ///< A folder, device, pipe or the like (after following symlinks).
    };

    /// Parses the regular file at @p path. With @p keepLines the lines are kept for write().
    static ZelIniFile read(const QString &path, bool keepLines = false);
    /// Parses what @p device holds up to its end; a read error makes it Unreadable.
    static ZelIniFile read(QIODevice &device, bool keepLines = false);
    /// Parses @p data as the contents of a file.
    static ZelIniFile parse(const QByteArray &data, bool keepLines = false);

    /// How reading went; with anything but Read the contents are empty.
    Status status = Read;
    /// The entries, the last occurrence of a key winning.
    ZelIniGroups groups;
    /// The lines (only with keepLines).
    QList<Line> lines;

    /**
     * Applies @p changes to the kept lines: an entry with a value is
     * replaced in place or added to its group, one without is removed.
     * Comments and unrelated lines stay as they were.
     */
    void apply(const QHash<QString, QHash<QString, std::optional<QString>>> &changes);
    /// The file's contents from the kept lines.
    QByteArray serialize() const;
    /**
     * Writes @p data to @p device and flushes it, so that a failure (a full
     * disk) is seen here: a buffered write succeeds whatever the disk, and
     * QSaveFile::commit() does not fail on a flush that fails as it closes.
     */
    static bool writeTo(QFileDevice &device, const QByteArray &data);

    /// Whether @p key can be written so that it reads back the same.
    static bool isWritableKey(QStringView key);
    /// Whether @p group can be written as a header that reads back the same.
    static bool isWritableGroup(QStringView group);
    /// Whether @p value can be written so that it reads back the same.
    static bool isWritableValue(QStringView value);

private:
    class Parser;
    void feed(const QByteArray &line, bool tooLong, QString &group, bool keepLines, bool first);
};

/// Parses a boolean the way configuration files spell it; nullopt if it is none.
ZELCOMPLETION_AUTOTEST_EXPORT std::optional<bool> zelParseBool(QStringView text);

#endif // ZELINIFILE_P_H
