#ifndef ZELTOKENS_P_H
#define ZELTOKENS_P_H

#include <QList>
#include <QString>
#include <QStringView>

// Splitting a text into the entries of a list ("a@x, b@y; c"): shared by
// the line edit's per-token completion and the e-mail list validator.
// Positions are in UTF-16 code units. A separator inside double quotes
// (with backslash escapes) belongs to its token, so "a, b"@x.org and
// "Name, Other" <x@y> stay one entry. Separators are never surrogates, so
// no boundary falls inside a surrogate pair.
namespace ZelTokens
{
struct Range {
    // The entry without its leading whitespace: [start, end). segmentStart
    // is where the entry begins after the previous separator; end is the
    // next separator or the end of the text.
    int segmentStart = 0;
    int start = 0;
    int end = 0;
    int length() const
    {
        return end - start;
    }
};

// The separators that can be used: no surrogate halves, quotes or backslashes.
QString usableSeparators(const QString &separators);

// Every entry of @p text, in order; n unquoted separators give n + 1 entries.
QList<Range> split(QStringView text, QStringView separators);

// The entry that @p cursor stands in: a cursor right before a separator
// belongs to the entry on its left, right after one to the entry on its right.
Range at(QStringView text, int cursor, QStringView separators);
}

#endif // ZELTOKENS_P_H
