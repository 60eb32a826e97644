/*
 * Cuts a text into separator-delimited entries in one pass that tracks double quotes and backslash
 * escapes, and finds a cursor's entry by running the same pass and taking the first range that
 * ends at or after the cursor.
 */
#include "zeltokens_p.h"

namespace ZelTokens
{
QString usableSeparators(const QString &separators)
{
    QString result;
    for (const QChar c : separators) {
        if (!c.isSurrogate() && c != u'"' && c != u'\\' && !result.contains(c)) {
            result.append(c);
        }
    }
    return result;
}

QList<Range> split(QStringView text, QStringView separators)
{
    QList<Range> ranges;
    const int size = int(text.size());
    int segmentStart = 0;
    bool quoted = false;
    const auto close = [&](int end) {
        Range range;
        range.segmentStart = segmentStart;
        range.start = segmentStart;
        // Only the left side is trimmed: "a, b" split at commas gives [0, 1) and [3, 4), the
        // second with segmentStart 2.
        while (range.start < end && text.at(range.start).isSpace()) {
            ++range.start;
        }
        range.end = end;
        ranges.append(range);
    };
    for (int i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'\\') {
                ++i; // the escaped character, whatever it is
            } else if (c == u'"') {
                quoted = false;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (separators.contains(c)) {
            close(i);
            segmentStart = i + 1;
        }
    }
    // Runs even for an empty text or an unclosed quote, so the list holds at least one range and
    // at() may call last().
    close(size);
    return ranges;
}

Range at(QStringView text, int cursor, QStringView separators)
{
    const QList<Range> ranges = split(text, separators);
    for (const Range &range : ranges) {
        if (cursor <= range.end) {
            return range;
        }
    }
    return ranges.last();
}
}
