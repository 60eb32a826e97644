/*
 * Decides whether a text is one bare e-mail address by splitting it once and checking each side
 * with a small hand-written scanner. isValidSimpleAddress() limits the length, lets localPartEnd()
 * find the separating '@', then picks the quoted or dot-atom check for the left side and the
 * literal or name check for the right. The scanners keep no shared state and walk forward by
 * index; codePointAt() moves that index itself, so its callers must not advance again.
 */
#include "zelemailaddress.h"

#include <QStringView>

namespace
{
// All three limits count UTF-16 code units, so a character outside the BMP uses two.
constexpr qsizetype maxLocalPart = 64;
constexpr qsizetype maxAddress = 254;
constexpr qsizetype maxLabel = 63;

bool isAsciiAlnum(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Reads one code point at i, advancing i; -1 for an unpaired surrogate.
char32_t codePointAt(QStringView s, qsizetype &i)
{
    // Needs i < s.size(). The index moves by one, or by two for a surrogate pair, and also moves
    // when -1 is returned.
    const QChar c = s.at(i++);
    if (c.isHighSurrogate()) {
        if (i < s.size() && s.at(i).isLowSurrogate())
            return QChar::surrogateToUcs4(c, s.at(i++));
        return char32_t(-1);
    }
    if (c.isLowSurrogate())
        return char32_t(-1);
    return c.unicode();
}

// Letters, marks and digits of any script beyond ASCII.
bool isNonAsciiWordChar(char32_t cp)
{
    // As an unsigned value -1 is above 0x80, so it is excluded by name. ASCII is left to the
    // callers, which have their own rules for it.
    if (cp == char32_t(-1) || cp < 0x80)
        return false;
    return QChar::isLetterOrNumber(cp) || QChar::isMark(cp);
}

bool isAtext(char16_t c)
{
    if (isAsciiAlnum(c))
        return true;
    switch (c) {
    case u'!':
    case u'#':
    case u'$':
    case u'%':
    case u'&':
    case u'\'':
    case u'*':
    case u'+':
    case u'-':
    case u'/':
    case u'=':
    case u'?':
    case u'^':
    case u'_':
    case u'`':
    case u'{':
    case u'|':
    case u'}':
    case u'~':
        return true;
    default:
        return false;
    }
}

bool isDotAtom(QStringView s)
{
    // With the ends checked here, the loop only has to look for doubled dots: "a.b" passes, "a..b"
    // stops at the second dot.
    if (s.isEmpty() || s.front() == u'.' || s.back() == u'.')
        return false;
    bool previousDot = false;
    qsizetype i = 0;
    while (i < s.size()) {
        const char16_t c = s.at(i).unicode();
        if (c == u'.') {
            if (previousDot)
                return false;
            previousDot = true;
            ++i;
            continue;
        }
        previousDot = false;
        if (c < 0x80) {
            if (!isAtext(c))
                return false;
            ++i;
        } else if (!isNonAsciiWordChar(codePointAt(s, i))) {
            return false;
        }
    }
    return true;
}

// A quoted string that fills all of s, quotes included.
bool isQuotedString(QStringView s)
{
    if (s.size() < 2 || s.front() != u'"' || s.back() != u'"')
        return false;
    qsizetype i = 1;
    // Index of the closing quote, which the scan leaves out; any bare quote before it is therefore
    // an error.
    const qsizetype end = s.size() - 1;
    while (i < end) {
        const char16_t c = s.at(i).unicode();
        if (c == u'\\') {
            if (i + 1 >= end)
                return false; // would escape the closing quote
            const char16_t next = s.at(i + 1).unicode();
            // A backslash does not admit control characters: apart from tab they are refused here
            // just as they are unescaped.
            if (next < 0x20 && next != u'\t')
                return false;
            if (next == 0x7f)
                return false;
            i += 2;
            continue;
        }
        if (c == u'"')
            return false;
        if ((c < 0x20 && c != u'\t') || c == 0x7f)
            return false;
        if (c < 0x80) {
            ++i;
        } else if (codePointAt(s, i) == char32_t(-1)) {
            return false;
        }
    }
    return true;
}

// Where the local part ends: the index of the separating '@', or -1.
qsizetype localPartEnd(QStringView s)
{
    // A quoted local part may contain '@', so the search has to pass the closing quote first. For
    // "a@b"@example.com, quotes included, that quote is at index 4 and the result is 5.
    if (!s.isEmpty() && s.front() == u'"') {
        qsizetype i = 1;
        while (i < s.size()) {
            const QChar c = s.at(i);
            if (c == u'\\') {
                // Skips the escaped character too, so \" does not end the string. The index may
                // pass the end, which ends the loop with -1.
                i += 2;
                continue;
            }
            if (c == u'"')
                return (i + 1 < s.size() && s.at(i + 1) == u'@') ? i + 1 : -1;
            ++i;
        }
        return -1;
    }
    // The first '@' is enough: in a@b@c the rest, "b@c", later fails as a domain.
    return s.indexOf(u'@');
}

bool isDomainName(QStringView s)
{
    if (s.isEmpty())
        return false;
    qsizetype labelLength = 0;
    bool previousHyphen = false;
    qsizetype i = 0;
    while (i < s.size()) {
        const char16_t c = s.at(i).unicode();
        if (c == u'.') {
            // Refuses an empty label, as in "a..b" or ".a", and one that ends in a hyphen, as in
            // "a-.b".
            if (labelLength == 0 || previousHyphen)
                return false;
            labelLength = 0;
            ++i;
            continue;
        }
        if (c == u'-') {
            if (labelLength == 0)
                return false;
            previousHyphen = true;
            ++labelLength;
            ++i;
        } else if (c < 0x80) {
            if (!isAsciiAlnum(c))
                return false;
            previousHyphen = false;
            ++labelLength;
            ++i;
        } else {
            const qsizetype before = i;
            if (!isNonAsciiWordChar(codePointAt(s, i)))
                return false;
            previousHyphen = false;
            // Adds one or two units, depending on how far codePointAt() moved.
            labelLength += i - before;
        }
        if (labelLength > maxLabel)
            return false;
    }
    // The last label has no dot after it, so its end is checked here; "example.com." fails with a
    // length of 0.
    return labelLength > 0 && !previousHyphen;
}

bool isIPv4(QStringView s)
{
    int parts = 0;
    qsizetype i = 0;
    while (true) {
        int value = 0;
        int digits = 0;
        while (i < s.size() && s.at(i) >= u'0' && s.at(i) <= u'9') {
            value = value * 10 + (s.at(i).unicode() - u'0');
            // Stopping at the fourth digit keeps value at 9999 or less, so it cannot overflow on a
            // long run of digits.
            if (++digits > 3)
                return false;
            ++i;
        }
        if (digits == 0 || value > 255)
            return false;
        ++parts;
        // The text may end only after a number: "1.2.3" has three parts and fails, and "1.2.3."
        // fails above with no digits.
        if (i == s.size())
            return parts == 4;
        if (s.at(i) != u'.' || parts == 4)
            return false;
        ++i;
    }
}

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

bool isIPv6(QStringView s)
{
    // Up to eight groups of one to four hex digits, one "::" standing for
    // one or more zero groups, optionally ending in a dotted IPv4 address
    // that counts as two groups.
    int groups = 0;
    bool compressed = false;
    qsizetype i = 0;
    if (s.startsWith(u"::")) {
        compressed = true;
        i = 2;
        if (i == s.size())
            return true;
    } else if (s.startsWith(u':')) {
        return false;
    }
    while (i < s.size()) {
        qsizetype j = i;
        // Takes up to five digits, one more than allowed, so that an overlong group is seen below
        // without scanning the whole run.
        while (j < s.size() && isHexDigit(s.at(j)) && j - i < 5)
            ++j;
        if (j < s.size() && s.at(j) == u'.') {
            if (!isIPv4(s.mid(i)))
                return false;
            groups += 2;
            i = s.size();
            break;
        }
        const qsizetype digits = j - i;
        if (digits == 0 || digits > 4)
            return false;
        ++groups;
        i = j;
        if (i == s.size())
            break;
        if (s.at(i) != u':')
            return false;
        ++i;
        // A second colon right after the separator is the "::", allowed once. It may end the text,
        // as in "1::", while a single colon may not.
        if (i < s.size() && s.at(i) == u':') {
            if (compressed)
                return false;
            compressed = true;
            ++i;
            if (i == s.size())
                break;
        } else if (i == s.size()) {
            return false; // trailing single colon
        }
        if (groups > 8)
            return false;
    }
    // The "::" stands for at least one group, which leaves at most seven written ones; without it
    // all eight must be present.
    return compressed ? groups <= 7 : groups == 8;
}

bool isDomainLiteral(QStringView s)
{
    if (s.size() < 2 || s.front() != u'[' || s.back() != u']')
        return false;
    const QStringView inner = s.mid(1, s.size() - 2);
    // The tag decides the format: an IPv6 address without it goes to isIPv4() and fails. An empty
    // "[]" fails there too.
    if (inner.startsWith(u"IPv6:", Qt::CaseInsensitive))
        return isIPv6(inner.mid(5));
    return isIPv4(inner);
}
} // namespace

bool ZelEmailAddress::isValidSimpleAddress(const QString &address)
{
    const QStringView s(address);
    if (s.size() > maxAddress)
        return false;
    const qsizetype at = localPartEnd(s);
    // The index of '@' is also the length of the local part, quotes and backslashes included.
    // Refusing 0 and -1 makes local.front() below valid.
    if (at <= 0 || at > maxLocalPart)
        return false;
    const QStringView local = s.left(at);
    const QStringView domain = s.mid(at + 1);
    const bool localOk = local.front() == u'"' ? isQuotedString(local) : isDotAtom(local);
    if (!localOk || domain.isEmpty())
        return false;
    return domain.front() == u'[' ? isDomainLiteral(domain) : isDomainName(domain);
}
