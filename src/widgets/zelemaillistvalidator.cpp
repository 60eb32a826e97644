/*
 * Checks a text that holds several addresses by cutting it into entries and testing each entry on
 * its own. entries() does the cutting and marks each entry as valid or not; validation, repair,
 * the position of an error and the list of addresses are all read from its result. Nothing is
 * cached between calls, so a change of separators takes effect at the next call.
 */
#include "zelemaillistvalidator.h"
#include "zelemaillistvalidator_p.h"

#include "zelemailvalidator.h"

bool ZelEmailListValidatorPrivate::isAddressEntry(QStringView entry)
{
    // "Display name" <address>: the address is what the last unquoted
    // angle bracket holds.
    if (entry.endsWith(u'>')) {
        int open = -1;
        bool quoted = false;
        // Stops before the closing bracket. In N <abc>, 7 characters long, open becomes 2, and the
        // cut below takes 7 - 2 - 2 = 3 characters from index 3, which is abc.
        for (int i = 0; i < int(entry.size()) - 1; ++i) {
            const QChar c = entry.at(i);
            // A backslash inside quotes hides the next character, so an escaped quote does not end
            // the quoted part.
            if (quoted && c == u'\\') {
                ++i;
            } else if (c == u'"') {
                quoted = !quoted;
            } else if (!quoted && c == u'<') {
                open = i;
            }
        }
        // Without an unquoted opening bracket the whole entry, closing bracket included, goes to
        // the address check.
        if (open >= 0) {
            entry = entry.mid(open + 1, entry.size() - open - 2);
        }
    }
    const ZelEmailValidator single;
    QString address = entry.toString();
    int pos = 0;
    return single.validate(address, pos) == QValidator::Acceptable;
}

QList<ZelEmailListValidatorPrivate::Entry> ZelEmailListValidatorPrivate::entries(const QString &input) const
{
    const QList<ZelTokens::Range> ranges = ZelTokens::split(input, separators);
    QList<Entry> result;
    result.reserve(ranges.size());
    for (const ZelTokens::Range &range : ranges) {
        // range.end is the position of the separator behind the entry, or the input length. The
        // blank test below still needs it, so the trimming works on a copy.
        int end = range.end;
        while (end > range.start && input.at(end - 1).isSpace()) {
            --end;
        }
        // With a blank among the separators, runs of blanks leave empty
        // entries that nobody typed.
        if (end == range.start && range.end < input.length() && input.at(range.end).isSpace()) {
            continue;
        }
        Entry entry;
        entry.start = range.start;
        entry.length = end - range.start;
        entry.valid = entry.length > 0 && isAddressEntry(QStringView(input).mid(entry.start, entry.length));
        result.append(entry);
    }
    // A trailing separator opens an entry that is not typed yet.
    if (result.size() > 1 && result.last().length == 0) {
        result.removeLast();
    }
    return result;
}

ZelEmailListValidator::ZelEmailListValidator(QObject *parent)
    : QValidator(parent)
    , d_ptr(new ZelEmailListValidatorPrivate(this))
{
}

ZelEmailListValidator::~ZelEmailListValidator() = default;

void ZelEmailListValidator::setSeparators(const QString &separators)
{
    Q_D(ZelEmailListValidator);
    const QString usable = ZelTokens::usableSeparators(separators);
    // Never empty, so fixup() has a first separator to join with.
    d->separators = usable.isEmpty() ? QStringLiteral(",;") : usable;
}

QString ZelEmailListValidator::separators() const
{
    Q_D(const ZelEmailListValidator);
    return d->separators;
}

QValidator::State ZelEmailListValidator::validate(QString &input, int &pos) const
{
    // invalidTokenIndex() gives -1 for a blank text too, so the second test is what keeps that
    // Intermediate.
    Q_UNUSED(pos)
    return invalidTokenIndex(input) < 0 && !input.trimmed().isEmpty() ? Acceptable : Intermediate;
}

void ZelEmailListValidator::fixup(QString &input) const
{
    Q_D(const ZelEmailListValidator);
    QStringList kept;
    for (const ZelEmailListValidatorPrivate::Entry &entry : d->entries(input)) {
        if (entry.length > 0) {
            kept.append(input.mid(entry.start, entry.length));
        }
    }
    // Wrong entries are kept for the user to correct; with the default separators, "a ;; b;"
    // becomes "a, b".
    input = kept.join(d->separators.left(1) + QLatin1Char(' '));
}

int ZelEmailListValidator::invalidTokenIndex(const QString &input) const
{
    Q_D(const ZelEmailListValidator);
    if (input.trimmed().isEmpty()) {
        return -1;
    }
    const QList<ZelEmailListValidatorPrivate::Entry> entries = d->entries(input);
    for (int i = 0; i < entries.size(); ++i) {
        if (!entries.at(i).valid) {
            return i;
        }
    }
    return -1;
}

bool ZelEmailListValidator::invalidTokenRange(const QString &input, int &start, int &length) const
{
    Q_D(const ZelEmailListValidator);
    const int index = invalidTokenIndex(input);
    if (index < 0) {
        return false;
    }
    // The same input gives the same entries again, so the index is within the list.
    const ZelEmailListValidatorPrivate::Entry entry = d->entries(input).at(index);
    start = entry.start;
    length = entry.length;
    return true;
}

QStringList ZelEmailListValidator::addresses(const QString &input) const
{
    Q_D(const ZelEmailListValidator);
    QStringList result;
    for (const ZelEmailListValidatorPrivate::Entry &entry : d->entries(input)) {
        if (entry.valid) {
            result.append(input.mid(entry.start, entry.length));
        }
    }
    return result;
}
