/*
 * Keeps two tables, one of decaying scores per item and one of the item last picked per typed
 * text, and orders match lists by them. recordUse() feeds both and trims them to their limits;
 * rankOrder() reads both through score() and pickFor() and yields positions, which rank() applies.
 * save() and restore() carry the tables through a config group. Operations that compare scores
 * read the clock once, so that all scores in one comparison are decayed to the same moment.
 */
#include "zelfrecency_p.h"

#include <zelconfiggroup.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
const QLatin1String versionKey("Frecency version");
const QLatin1String usesKey("Uses");
const QLatin1String picksKey("Picks");
const QLatin1String useKey("Use ");
const QLatin1String pickKey("Pick ");
constexpr QChar fieldSeparator = QLatin1Char('\t');
// Far beyond any real count; keeps the count from overflowing.
constexpr int maxPickCount = 1000000;
} // namespace

qint64 ZelFrecency::now() const
{
    QDateTime t;
    // An unset clock, or one that returns an invalid time, falls back to the system time.
    if (m_clock) {
        t = m_clock();
    }
    if (!t.isValid()) {
        t = QDateTime::currentDateTimeUtc();
    }
    return t.toMSecsSinceEpoch();
}

void ZelFrecency::setPickThreshold(int count)
{
    m_pickThreshold = std::max(1, count);
}

void ZelFrecency::setPrefixLimit(int limit)
{
    // At least 1, so that the entry recordUse() has just made fits.
    m_prefixLimit = std::max(1, limit);
    // The empty text protects no entry here, since an empty typed text is never stored.
    evictPicks(QString());
}

void ZelFrecency::setItemLimit(int limit)
{
    m_itemLimit = std::max(1, limit);
    evictUses(QString());
}

double ZelFrecency::decayed(const Use &use, qint64 at) const
{
    const qint64 elapsed = at - use.at;
    // A half-life of zero or less turns decay off. A time before the latest use, as after the
    // clock was set back, leaves the score as it is instead of raising it.
    if (m_halfLife <= 0 || elapsed <= 0) {
        return use.score;
    }
    // With a half-life of 30 days, a score of 4 last touched 60 days ago gives 4 * 2^-2 = 1. The
    // product is taken in double, so a huge half-life cannot overflow.
    return use.score * std::exp2(-double(elapsed) / (double(m_halfLife) * 1000.0));
}

double ZelFrecency::score(const QString &item, qint64 at) const
{
    const auto it = m_uses.constFind(item);
    // An unknown item scores 0 and is not inserted by the lookup.
    return it == m_uses.cend() ? 0.0 : decayed(*it, at);
}

void ZelFrecency::recordUse(const QString &typed, const QString &picked)
{
    if (picked.isEmpty() || picked.contains(QChar(0))) {
        return; // never an item
    }
    const qint64 t = now();
    // An item not seen before is inserted with score 0 and so ends at 1. The reference must not be
    // used after evictUses(), which may erase from the hash.
    Use &use = m_uses[picked];
    // The old time is still needed for the decay, so the score is updated before it. A score of 3
    // after one half-life becomes 1.5 + 1 = 2.5.
    use.score = decayed(use, t) + 1.0;
    // The time never moves back; otherwise the same stretch would be decayed again once the clock
    // catches up.
    use.at = std::max(use.at, t);
    // The new item may well have the lowest score of all, so it is exempt; otherwise a full table
    // could never take in a new one.
    evictUses(picked);

    // The whole item typed teaches nothing: it comes first anyway.
    if (typed.isEmpty() || typed == picked) {
        return;
    }
    Pick &pick = m_picks[typed];
    // A new entry has an empty item, which never equals picked, so it starts at 1 below. Another
    // item for the same text also restarts the count: picks A, A, B leave B with 1 and nothing of
    // A.
    if (pick.item == picked) {
        pick.count = std::min(pick.count + 1, maxPickCount);
    } else {
        pick.item = picked;
        pick.count = 1;
    }
    pick.at = std::max(pick.at, t);
    evictPicks(typed);
}

void ZelFrecency::forget(const QString &item)
{
    m_uses.remove(item);
    // Picks are keyed by typed text, so the item may sit under several keys and the whole table is
    // searched.
    m_picks.removeIf([&item](const QHash<QString, Pick>::iterator &it) {
        return it->item == item;
    });
}

void ZelFrecency::clear()
{
    m_uses.clear();
    m_picks.clear();
}

// The lowest score goes first; of equal scores the one used longest ago,
// then the first in code unit order, so that the outcome never depends on
// the hash's order.
void ZelFrecency::evictUses(const QString &keep)
{
    if (m_uses.size() <= m_itemLimit) {
        return;
    }
    const qint64 t = now();
    // Each round scans the whole table and removes one entry, which is cheap enough for the usual
    // single entry over the limit.
    while (m_uses.size() > m_itemLimit) {
        auto victim = m_uses.end();
        double victimScore = 0;
        for (auto it = m_uses.begin(); it != m_uses.end(); ++it) {
            if (it.key() == keep) {
                continue;
            }
            const double s = decayed(*it, t);
            // The test for end() comes first, as the first candidate has no victim to be compared
            // with.
            if (victim == m_uses.end() || s < victimScore
                || (s == victimScore && (it->at < victim->at || (it->at == victim->at && it.key() < victim.key())))) {
                victim = it;
                victimScore = s;
            }
        }
        // Nothing but the kept entry is left, and end() must not be erased.
        if (victim == m_uses.end()) {
            return;
        }
        m_uses.erase(victim);
    }
}

// The prefix picked longest ago goes first; of equal times the one with the
// lower count, then the first in code unit order.
void ZelFrecency::evictPicks(const QString &keep)
{
    // Age decides here and scores play no part, so the clock is not needed.
    while (m_picks.size() > m_prefixLimit) {
        auto victim = m_picks.end();
        for (auto it = m_picks.begin(); it != m_picks.end(); ++it) {
            if (it.key() == keep) {
                continue;
            }
            if (victim == m_picks.end() || it->at < victim->at
                || (it->at == victim->at
                    && (it->count < victim->count || (it->count == victim->count && it.key() < victim.key())))) {
                victim = it;
            }
        }
        if (victim == m_picks.end()) {
            return;
        }
        m_picks.erase(victim);
    }
}

QString ZelFrecency::pickFor(const QString &typed, const QStringList &matches) const
{
    if (m_picks.isEmpty()) {
        return QString();
    }
    // For "abc" this tries "abc", "ab" and "a". A longer prefix that is below the threshold, or
    // whose item is not among the matches, does not end the search. An empty text tries nothing.
    for (qsizetype k = typed.size(); k > 0; --k) {
        const auto it = m_picks.constFind(k == typed.size() ? typed : typed.left(k));
        // The search through matches is linear, so it comes after the cheaper tests.
        if (it != m_picks.cend() && it->count >= m_pickThreshold && matches.contains(it->item)) {
            return it->item;
        }
    }
    return QString();
}

std::vector<qsizetype> ZelFrecency::rankOrder(const QStringList &matches, const QString &typed,
                                              Qt::CaseSensitivity exactCase) const
{
    std::vector<qsizetype> order(size_t(matches.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    if (!isEmpty()) {
        const qint64 t = now();
        // Computed once per match and indexed by position in matches, not by rank, so the values
        // stay valid while order is being sorted.
        std::vector<double> scores(order.size());
        for (size_t i = 0; i < scores.size(); ++i) {
            scores[i] = score(matches.at(qsizetype(i)), t);
        }
        // The three steps run from weakest to strongest: score, learned pick, exact match. Each
        // one keeps the relative order of what it does not move.
        std::stable_sort(order.begin(), order.end(), [&scores](qsizetype a, qsizetype b) {
            return scores[size_t(a)] > scores[size_t(b)];
        });
        const QString pick = pickFor(typed, matches);
        if (!pick.isNull()) {
            // pickFor() returns only an item found in matches, so the search succeeds and at + 1
            // is valid.
            const auto at = std::find_if(order.begin(), order.end(), [&](qsizetype i) {
                return matches.at(i) == pick;
            });
            // Moves the pick to the front and shifts those before it by one: with the pick 3, the
            // order 2, 0, 3, 1 becomes 3, 2, 0, 1.
            std::rotate(order.begin(), at, at + 1);
        }
    }
    if (!typed.isEmpty()) {
        // Runs even with nothing learned, and last, so that an exact match also precedes the pick.
        // Ignoring case, several items may be equal to the typed text.
        std::stable_partition(order.begin(), order.end(), [&](qsizetype i) {
            return matches.at(i).compare(typed, exactCase) == 0;
        });
    }
    return order;
}

void ZelFrecency::rank(QStringList &matches, const QString &typed, Qt::CaseSensitivity exactCase) const
{
    // The positions refer to matches as it is now, so it is replaced only after the new list is
    // complete.
    const std::vector<qsizetype> order = rankOrder(matches, typed, exactCase);
    QStringList ranked;
    ranked.reserve(matches.size());
    for (qsizetype i : order) {
        ranked.append(matches.at(i));
    }
    matches.swap(ranked);
}

void ZelFrecency::rankByScore(QStringList &items) const
{
    // An empty typed text switches off both the learned pick and the exact match step, so the case
    // argument has no effect.
    rank(items, QString(), Qt::CaseSensitive);
}

// ---- saved form
//
// One entry per record, so that no list syntax is involved: "Use N" is
// "score<TAB>time<TAB>item", "Pick N" is "count<TAB>time<TAB>typed<TAB>item",
// with the score as stored at the time of the latest use and the time in
// milliseconds since the epoch. Texts are escaped so that any text reads
// back exactly, whatever the file format refuses.

QString ZelFrecency::escape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        bool lone = false;
        if (c.isHighSurrogate()) {
            // A high surrogate followed by a low one is a proper pair, and both halves are kept as
            // they are.
            lone = i + 1 >= n || !text.at(i + 1).isLowSurrogate();
        } else if (c.isLowSurrogate()) {
            lone = i == 0 || !text.at(i - 1).isHighSurrogate();
        }
        // Whitespace at either end would be trimmed, line breaks and NUL
        // end the entry, a lone surrogate has no UTF-8 form, a tab
        // separates the fields.
        const bool inner = i > 0 && i + 1 < n;
        // The percent sign is escaped too, so that each one in the result starts an escape. Plain
        // spaces inside the text stay readable: "a b " becomes "a b%0020".
        const bool special = c == QLatin1Char('%') || c.unicode() < 0x20 || c.unicode() == 0x7f || c.unicode() == 0xfeff
            || lone || (c.isSpace() && !(c == QLatin1Char(' ') && inner));
        if (special) {
            // Always four upper-case digits, the only form unescape() accepts; a tab becomes
            // %0009.
            out += QLatin1Char('%') + QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        } else {
            out += c;
        }
    }
    return out;
}

bool ZelFrecency::unescape(QStringView escaped, QString *text)
{
    // Built aside, so that *text is untouched when the form is malformed.
    QString out;
    out.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        // Fewer than four characters follow the percent sign.
        if (i + 4 >= escaped.size()) {
            return false;
        }
        char16_t unit = 0;
        for (qsizetype k = i + 1; k <= i + 4; ++k) {
            const char16_t h = escaped.at(k).unicode();
            int digit = -1;
            if (h >= u'0' && h <= u'9') {
                digit = h - u'0';
            } else if (h >= u'A' && h <= u'F') {
                digit = h - u'A' + 10;
            }
            if (digit < 0) {
                return false; // only the form escape() writes
            }
            // For %0041 the value runs 0, 0, 4, 4 * 16 + 1 = 65, which is "A". Four digits always
            // fit the 16 bits.
            unit = char16_t(unit * 16 + digit);
        }
        out += QChar(unit);
        // Skips the digits; the loop's own step passes the percent sign.
        i += 4;
    }
    *text = out;
    return true;
}

QList<QString> ZelFrecency::usesBest() const
{
    // One time for the whole sort: scores that changed between comparisons would break the
    // ordering std::sort relies on.
    const qint64 t = now();
    QList<QString> keys = m_uses.keys();
    std::sort(keys.begin(), keys.end(), [&](const QString &a, const QString &b) {
        const double sa = score(a, t);
        const double sb = score(b, t);
        if (sa != sb) {
            return sa > sb;
        }
        return a < b;
    });
    return keys;
}

QList<QString> ZelFrecency::picksNewest() const
{
    QList<QString> keys = m_picks.keys();
    std::sort(keys.begin(), keys.end(), [&](const QString &a, const QString &b) {
        const qint64 ta = m_picks.value(a).at;
        const qint64 tb = m_picks.value(b).at;
        if (ta != tb) {
            return ta > tb;
        }
        return a < b;
    });
    return keys;
}

bool ZelFrecency::save(ZelConfigGroup &group) const
{
    // Old records go first, or those numbered beyond the new count would stay behind.
    const QStringList old = group.keyList();
    for (const QString &key : old) {
        group.deleteEntry(key);
    }
    bool ok = group.writeEntry(versionKey, QVariant(formatVersion));
    // Best first: reading back under a lower limit keeps the best.
    int written = 0;
    for (const QString &item : usesBest()) {
        const Use &use = m_uses[item];
        // 17 significant digits bring a double back exactly.
        const QString value = QString::number(use.score, 'g', 17) + fieldSeparator + QString::number(use.at)
            + fieldSeparator + escape(item);
        // The number advances only after a successful write, so the records stay numbered without
        // gaps.
        if (group.writeEntry(useKey + QString::number(written), value)) {
            ++written;
        } else {
            ok = false; // longer than a line of the file can be
        }
    }
    // The count is written after the records, when it is known. The write stands before && so that
    // it happens even if an earlier one failed.
    ok = group.writeEntry(usesKey, QVariant(written)) && ok;
    written = 0;
    // Newest first, so that a lower prefix limit on reading drops the oldest.
    for (const QString &typed : picksNewest()) {
        const Pick &pick = m_picks[typed];
        const QString value = QString::number(pick.count) + fieldSeparator + QString::number(pick.at) + fieldSeparator
            + escape(typed) + fieldSeparator + escape(pick.item);
        if (group.writeEntry(pickKey + QString::number(written), value)) {
            ++written;
        } else {
            ok = false;
        }
    }
    ok = group.writeEntry(picksKey, QVariant(written)) && ok;
    return ok;
}

bool ZelFrecency::restore(const ZelConfigGroup &group)
{
    bool ok = false;
    const int version = group.readEntry(versionKey, QString()).toInt(&ok);
    // A missing version reads as an empty text, fails to parse and is refused like a wrong one.
    if (!ok || version != formatVersion) {
        return false;
    }
    // A count is only a bound: a file that claims more records than it
    // holds costs no more lookups than it has entries.
    const qsizetype entries = group.keyList().size();
    // Both tables are filled aside and swapped in at the end. Malformed records are skipped one by
    // one and do not make the whole fail.
    QHash<QString, Use> uses;
    qsizetype count = group.readEntry(usesKey, QString()).toLongLong(&ok);
    count = ok ? std::min(count, entries) : 0;
    // Only accepted records count towards the limit; a negative count reads nothing.
    for (qsizetype i = 0; i < count && uses.size() < m_itemLimit; ++i) {
        const QString value = group.readEntry(useKey + QString::number(i), QString());
        // The fields are views into value, which must outlive them. Escaped texts contain no tab,
        // so a proper record splits into exactly three.
        const QList<QStringView> fields = QStringView(value).split(fieldSeparator);
        if (fields.size() != 3) {
            continue;
        }
        bool scoreOk = false;
        bool atOk = false;
        Use use;
        use.score = fields.at(0).toDouble(&scoreOk);
        use.at = fields.at(1).toLongLong(&atOk);
        QString item;
        // NaN would upset the sorting by score and infinity would never decay, so both are
        // refused. Of duplicates the first is kept, which save() wrote as the better one.
        if (!scoreOk || !atOk || !std::isfinite(use.score) || use.score < 0 || !unescape(fields.at(2), &item)
            || item.isEmpty() || item.contains(QChar(0)) || uses.contains(item)) {
            continue;
        }
        uses.insert(item, use);
    }
    QHash<QString, Pick> picks;
    count = group.readEntry(picksKey, QString()).toLongLong(&ok);
    count = ok ? std::min(count, entries) : 0;
    for (qsizetype i = 0; i < count && picks.size() < m_prefixLimit; ++i) {
        const QString value = group.readEntry(pickKey + QString::number(i), QString());
        const QList<QStringView> fields = QStringView(value).split(fieldSeparator);
        if (fields.size() != 4) {
            continue;
        }
        bool countOk = false;
        bool atOk = false;
        Pick pick;
        pick.count = fields.at(0).toInt(&countOk);
        pick.at = fields.at(1).toLongLong(&atOk);
        QString typed;
        // Holds records to what recordUse() can produce: a count from 1 to the maximum, no empty
        // texts, and no text that picks itself.
        if (!countOk || !atOk || pick.count < 1 || pick.count > maxPickCount || !unescape(fields.at(2), &typed)
            || !unescape(fields.at(3), &pick.item) || typed.isEmpty() || pick.item.isEmpty() || typed == pick.item
            || picks.contains(typed)) {
            continue;
        }
        picks.insert(typed, pick);
    }
    m_uses.swap(uses);
    m_picks.swap(picks);
    return true;
}
