#ifndef ZELINIFILE_P_H
#define ZELINIFILE_P_H

#include "zelcompletion_export.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

/// Entries of one group: key → value.
using ZelIniGroup = QHash<QString, QString>;
/// Groups of one file: group name → entries.
using ZelIniGroups = QHash<QString, ZelIniGroup>;

/**
 * One INI file, parsed. Reading never fails: what cannot be read is an
 * empty file, what cannot be parsed is skipped. Lines that are not valid
 * UTF-8, hold a NUL byte or are longer than maxLineLength are malformed.
 */
class ZELCOMPLETION_AUTOTEST_EXPORT ZelIniFile
{
public:
    /// Longest line that is parsed; longer ones are skipped.
    static constexpr qsizetype maxLineLength = 64 * 1024;

    /// One line as found in the file, for rewriting it faithfully.
    struct Line {
        enum Kind { Other, Group, Entry };
        Kind kind = Other;
        QByteArray raw; ///< The line's bytes without its line feed.
        QString group; ///< The group the line belongs to (for a Group line: its name).
        QString key; ///< The key of an Entry line.
    };

    /// Parses the regular file at @p path. With @p keepLines the lines are kept for write().
    static ZelIniFile read(const QString &path, bool keepLines = false);
    /// Parses @p data as the contents of a file.
    static ZelIniFile parse(const QByteArray &data, bool keepLines = false);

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
