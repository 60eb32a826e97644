// Fuzz harness for ZelEmailAddress::isValidSimpleAddress and
// ZelEmailValidator.
//
// The first byte picks how the rest becomes a text: UTF-8, raw UTF-16
// (unpaired surrogates included), Latin-1, or an address built from the
// bytes by the rules of a simple address, which must be accepted, together
// with variants of it that must be refused. Every text is checked against
// what an accepted address can look like, and against the validator's
// contract.
#include "fuzzinput.h"

#include <zelemailaddress.h>

#if __has_include(<zelemailvalidator.h>)
#include <zelemailvalidator.h>
// Without the validator's header checkValidator() becomes an empty stub, and the address checks
// run all the same.
#define ZEL_FUZZ_HAVE_VALIDATOR 1
#endif

#include <QStringView>

namespace
{
// Compares ranges because QChar's own classification would also take letters such as é.
bool isAsciiAlnum(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// The dot is missing on purpose: it separates atoms, and checkAccepted() has rules of its own for
// where it may stand.
bool isAsciiAtext(char16_t c)
{
    return isAsciiAlnum(c) || QStringView(u"!#$%&'*+-/=?^_`{|}~").contains(QChar(c));
}

bool hasUnpairedSurrogate(QStringView s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i).isHighSurrogate()) {
            if (i + 1 >= s.size() || !s.at(i + 1).isLowSurrogate())
                return true;
            // Steps over the low half, which would otherwise be taken for a lone one. D83D DE00
            // passes this way, while DE00 D83D fails at its first unit.
            ++i;
        } else if (s.at(i).isLowSurrogate()) {
            return true;
        }
    }
    return false;
}

// What every accepted address satisfies, whatever the details of the
// grammar: one separating '@', bounded lengths, no surrounding whitespace,
// whitespace and specials only inside a quoted local part, a domain made of
// labels or one bracketed literal.
void checkAccepted(const QString &s)
{
    const QByteArray shown = zelFuzzShow(s);
    ZEL_FUZZ_CHECK(s.size() <= 254, "accepted %s longer than 254", shown.constData());
    ZEL_FUZZ_CHECK(s == s.trimmed(), "accepted %s with surrounding whitespace", shown.constData());
    ZEL_FUZZ_CHECK(!hasUnpairedSurrogate(s), "accepted %s with an unpaired surrogate", shown.constData());
    // The last '@' separates the parts, since a quoted local part may contain others: in
    // "a@b"@c.d, quotes included, the index is 5. It doubles as the length of the local part, and
    // the check below also catches -1, where there is no '@'.
    const qsizetype at = s.lastIndexOf(QLatin1Char('@'));
    ZEL_FUZZ_CHECK(at > 0 && at <= 64, "accepted %s: local part length %lld", shown.constData(), (long long)at);
    const QStringView local = QStringView(s).left(at);
    const QStringView domain = QStringView(s).mid(at + 1);
    // Guarantees that front() and back() may be called on the domain below.
    ZEL_FUZZ_CHECK(!domain.isEmpty(), "accepted %s without a domain", shown.constData());
    // A tab passes here if the local part is quoted, wherever the tab stands; one in the domain is
    // caught by the domain's own checks further down.
    for (const QChar c : s)
        ZEL_FUZZ_CHECK(c.unicode() >= 0x20 ? c.unicode() != 0x7f : c == u'\t' && local.front() == u'"',
                       "accepted %s with a control character", shown.constData());
    if (local.front() == u'"') {
        // The minimum of two keeps a single quote from counting as both the opening and the
        // closing one.
        ZEL_FUZZ_CHECK(local.size() >= 2 && local.back() == u'"', "accepted %s: unterminated quoted local part",
                       shown.constData());
    } else {
        ZEL_FUZZ_CHECK(local.front() != u'.' && local.back() != u'.' && !local.contains(u".."),
                       "accepted %s: dots of the local part", shown.constData());
        for (const QChar c : local) {
            // Units from 0x80 up pass without a closer look. A character that fails is therefore
            // ASCII, which makes the cast to char in the message exact.
            ZEL_FUZZ_CHECK(c.unicode() >= 0x80 || c == u'.' || isAsciiAtext(c.unicode()),
                           "accepted %s: %c in the local part", shown.constData(), char(c.unicode()));
            // Catches non-ASCII whitespace such as U+00A0, which the check above lets through.
            ZEL_FUZZ_CHECK(!c.isSpace(), "accepted %s: whitespace in a dot-atom", shown.constData());
        }
    }
    if (domain.front() == u'[') {
        ZEL_FUZZ_CHECK(domain.back() == u']', "accepted %s: unterminated literal", shown.constData());
        // Only the set of characters is checked, including the letters of an "IPv6:" tag; the
        // number and range of the groups are not.
        for (const QChar c : domain.mid(1, domain.size() - 2))
            ZEL_FUZZ_CHECK(isAsciiAlnum(c.unicode()) || c == u'.' || c == u':', "accepted %s: literal character",
                           shown.constData());
    } else {
        // Length of the current label in UTF-16 units, set back to zero at each dot.
        qsizetype label = 0;
        for (qsizetype i = 0; i < domain.size(); ++i) {
            const QChar c = domain.at(i);
            if (c == u'.') {
                // Testing label first also ensures that i - 1 is a valid index. In "a-.b" the
                // label has length 2 but ends in a hyphen, so it fails.
                ZEL_FUZZ_CHECK(label > 0 && domain.at(i - 1) != u'-', "accepted %s: empty label or trailing hyphen",
                               shown.constData());
                label = 0;
                continue;
            }
            // A hyphen met while the label is still empty is a leading one. Non-ASCII characters
            // are accepted unless they are whitespace or punctuation.
            if (c == u'-')
                ZEL_FUZZ_CHECK(label > 0, "accepted %s: leading hyphen", shown.constData());
            else
                ZEL_FUZZ_CHECK(c.unicode() >= 0x80 ? !c.isSpace() && !c.isPunct() : isAsciiAlnum(c.unicode()),
                               "accepted %s: character of the domain", shown.constData());
            ++label;
            ZEL_FUZZ_CHECK(label <= 63, "accepted %s: label longer than 63", shown.constData());
        }
        // The loop closes a label only at a dot, so the last one is checked here; a length of zero
        // means that the domain ended in a dot.
        ZEL_FUZZ_CHECK(label > 0 && domain.back() != u'-', "accepted %s: empty or hyphenated last label",
                       shown.constData());
    }
}

// All verdicts are taken through this function, so even an address that a caller expects to be
// refused has its shape checked if it is accepted.
bool isValid(const QString &s)
{
    const bool ok = ZelEmailAddress::isValidSimpleAddress(s);
    if (ok)
        checkAccepted(s);
    return ok;
}

#ifdef ZEL_FUZZ_HAVE_VALIDATOR
// Takes the verdict of isValid() for the same text, with which the validator has to agree.
void checkValidator(const QString &s, bool accepted)
{
    static ZelEmailValidator validator;
    // validate() may modify both arguments, so it works on copies. The cursor starts in the
    // middle, where a move in either direction would show.
    QString input = s;
    int pos = int(s.size() / 2);
    const QValidator::State state = validator.validate(input, pos);
    ZEL_FUZZ_CHECK(input == s && pos == int(s.size() / 2), "validate() changed its arguments");
    bool space = false;
    for (const QChar c : s)
        space = space || c.isSpace();
    // Whitespace makes only a refused text Invalid: "a b@c" can no longer become an address by
    // typing on, while "a@" is Intermediate. An accepted quoted local part with a space stays
    // Acceptable.
    const QValidator::State expected = accepted ? QValidator::Acceptable
        : space                                 ? QValidator::Invalid
                                                : QValidator::Intermediate;
    ZEL_FUZZ_CHECK(state == expected, "validate(%s) = %d, expected %d", zelFuzzShow(s).constData(), int(state),
                   int(expected));
    QString fixed = s;
    validator.fixup(fixed);
    // Only trimming is expected, so the fixed text may still be no address.
    ZEL_FUZZ_CHECK(fixed == s.trimmed(), "fixup(%s) = %s", zelFuzzShow(s).constData(), zelFuzzShow(fixed).constData());
}
#else
void checkValidator(const QString &, bool)
{
}
#endif

void check(const QString &s)
{
    const bool ok = isValid(s);
    checkValidator(s, ok);
    if (ok) {
        // Nothing may be put around an accepted address.
        static const char *const wrappers[][2] = {
            {" ", ""},       {"", " "},          {"\t", ""}, {"", "\n"},       {"<", ">"},
            {"Name <", ">"}, {"", " (comment)"}, {"", ","},  {"\xc2\xa0", ""}, {"", "\xe2\x80\xa8"},
            {"@", ""},       {"", "@"},          {"", "."},  {".", ""},
        };
        // The pieces are UTF-8, as some of them lie outside ASCII. Each goes around the accepted
        // address on its own, so a refusal can be put down to that piece.
        for (const auto &w : wrappers) {
            const QString wrapped = QString::fromUtf8(w[0]) + s + QString::fromUtf8(w[1]);
            ZEL_FUZZ_CHECK(!isValid(wrapped), "accepted %s, wrapped from %s", zelFuzzShow(wrapped).constData(),
                           zelFuzzShow(s).constData());
            // The line above has established the refusal, so the verdict is passed as a constant.
            checkValidator(wrapped, false);
        }
    }
}

// Builds an address that follows the rules; with a defect chosen by the
// bytes it breaks exactly one of them.
void checkBuilt(ZelFuzzReader &in)
{
    static const char atext[] = "abcxyzABCXYZ0123456789!#$%&'*+-/=?^_`{|}~";
    static const char16_t nonAscii[] = {0x00E9, 0x00DF, 0x0436, 0x4E2D, 0x0661};
    // Values 0 to 4 select a defect and 5 to 9 leave the address intact, so about half of the
    // inputs must be accepted.
    const uint8_t defect = in.byte() % 10;
    QString local;
    const bool quoted = in.byte() % 4 == 0;
    if (quoted) {
        local = QStringLiteral("\"");
        // May be zero, which gives an empty quoted string. At most 19 pieces of two units plus the
        // quotes make 40 units, well within the limit of 64.
        const int n = in.byte() % 20;
        for (int i = 0; i < n; ++i) {
            const uint8_t b = in.byte();
            if (b % 7 == 0)
                local += QStringLiteral("\\\"");
            else if (b % 7 == 1)
                local += QLatin1Char(' ');
            else if (b % 7 == 2)
                local += QStringLiteral("@<>(),;:[]").at(b % 10);
            else
                local += QLatin1Char(atext[b % (sizeof atext - 1)]);
        }
        local += QLatin1Char('"');
    } else {
        // At most four atoms of eight characters and three dots, 35 units in all.
        const int atoms = 1 + in.byte() % 4;
        for (int a = 0; a < atoms; ++a) {
            if (a)
                local += QLatin1Char('.');
            const int n = 1 + in.byte() % 8;
            for (int i = 0; i < n; ++i) {
                const uint8_t b = in.byte();
                if (b >= 240)
                    local += QChar(nonAscii[b % 5]);
                else
                    local += QLatin1Char(atext[b % (sizeof atext - 1)]);
            }
        }
    }
    QString domain;
    // Kind 0 is an IPv4 literal, 1 an IPv6 literal and 2 to 5 a domain name. Defect 4 depends on
    // literals being the kinds below 2.
    const uint8_t kind = in.byte() % 6;
    if (kind == 0) {
        // A byte runs from 0 to 255, so each of the four numbers is in range.
        domain = QStringLiteral("[%1.%2.%3.%4]").arg(in.byte()).arg(in.byte()).arg(in.byte()).arg(in.byte());
    } else if (kind == 1) {
        QStringList groups;
        const int n = in.byte() % 9; // 8 groups, or fewer with "::"
        for (int i = 0; i < n; ++i)
            groups.append(QString::number(in.u16(), 16));
        if (n == 8) {
            domain = QStringLiteral("[IPv6:") + groups.join(QLatin1Char(':')) + QLatin1Char(']');
        } else {
            // The position of the "::" among the groups: three groups with a split of 1 give
            // a::b:c, and no groups at all give just "::".
            const int split = n ? in.byte() % (n + 1) : 0;
            domain = QStringLiteral("[IPv6:") + groups.mid(0, split).join(QLatin1Char(':')) + QStringLiteral("::")
                + groups.mid(split).join(QLatin1Char(':')) + QLatin1Char(']');
            // Writes out the one group that "::" stands for: with a split of 3, a:b:c::d:e:f:g
            // becomes a:b:c:0:d:e:f:g. A split at either end is excluded, as it would leave a
            // stray colon there.
            if (n == 7 && split > 0 && split < n && in.byte() % 2)
                domain.replace(QStringLiteral("::"), QStringLiteral(":0:")); // still eight groups
        }
    } else {
        const int labels = 1 + in.byte() % 4;
        for (int l = 0; l < labels; ++l) {
            if (l)
                domain += QLatin1Char('.');
            const int n = 1 + in.byte() % 12;
            for (int i = 0; i < n; ++i) {
                const uint8_t b = in.byte();
                // Hyphens go only inside a label, so labels of one or two characters get none.
                if (i > 0 && i < n - 1 && b % 9 == 0)
                    domain += QLatin1Char('-');
                else if (b >= 240)
                    domain += QChar(nonAscii[b % 5]);
                else
                    domain += QLatin1Char("abcxyz0189"[b % 10]);
            }
        }
    }
    QString address = local + QLatin1Char('@') + domain;
    // With the counts above an address has at most 40 + 1 + 51 = 92 units; raising them could make
    // a well-formed one too long, and then a refusal is no failure.
    const bool fits = local.size() <= 64 && address.size() <= 254;
    switch (defect) {
    case 0:
        if (!quoted)
            address.insert(0, QLatin1Char('.'));
        else
            address.remove(0, 1); // the opening quote
        break;
    case 1:
        // The '@' sits at index local.size(), so this adds a trailing dot to a plain local part or
        // a second closing quote to a quoted one.
        address.insert(local.size(), QLatin1Char(quoted ? '"' : '.'));
        break;
    case 2:
        address.replace(local.size(), 1, QStringLiteral("@@"));
        break;
    case 3:
        // One character over the limit of 64; mid() keeps everything from the '@' on.
        address = QString(65, QLatin1Char('a')) + address.mid(local.size());
        break;
    case 4:
        // A literal loses its closing bracket, and a domain name gets a trailing hyphen.
        address = local + QLatin1Char('@') + (kind < 2 ? domain.chopped(1) : domain + QLatin1Char('-'));
        break;
    default:
        // Also runs the validator and the wrapped variants; as it takes either verdict, the next
        // line has to insist on acceptance.
        check(address);
        ZEL_FUZZ_CHECK(!fits || isValid(address), "refused the well-formed %s", zelFuzzShow(address).constData());
        return;
    }
    check(address);
    // Here too check() is content with either verdict, so the refusal is demanded separately.
    ZEL_FUZZ_CHECK(!isValid(address), "accepted the malformed %s (defect %d)", zelFuzzShow(address).constData(),
                   int(defect));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZelFuzzReader in(data, size);
    const uint8_t how = in.byte();
    // UTF-8, raw UTF-16 and built addresses get two of the eight values each, Latin-1 and the
    // repeated text one each.
    switch (how % 8) {
    case 0:
    case 5:
        check(QString::fromUtf8(in.rest()));
        break;
    case 1:
    case 6: {
        const QByteArray raw = in.rest();
        // An odd last byte is dropped by the division. The constructor copies the units, so the
        // text does not depend on raw afterwards.
        check(QString(reinterpret_cast<const QChar *>(raw.constData()), raw.size() / 2));
        break;
    }
    case 2:
        // Each byte becomes one character up to U+00FF, so this path cannot produce surrogates.
        check(QString::fromLatin1(in.rest()));
        break;
    case 3:
    case 7:
        checkBuilt(in);
        break;
    case 4: {
        // A long text made of the same piece: the check must stay linear.
        const QString piece = QString::fromUtf8(in.rest());
        // Also prevents a division by zero in the repeat count below.
        if (piece.isEmpty())
            break;
        // Gives just over 65536 units: a piece of 3 is repeated 21846 times, which makes 65538.
        // That is far beyond 254, so checkAccepted() would report any acceptance.
        check(piece.repeated(qsizetype(1 + (64 * 1024) / piece.size())));
        break;
    }
    }
    return 0;
}
