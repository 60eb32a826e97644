#include "zeltypoindex_p.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace
{
// Code unit order, a text before every longer text that starts with it.
bool unitLess(QStringView a, QStringView b)
{
    return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
}

bool startsWith(QStringView text, QStringView prefix)
{
    return text.size() >= prefix.size() && std::equal(prefix.utf16(), prefix.utf16() + prefix.size(), text.utf16());
}

void appendPoint(QString &out, char32_t cp)
{
    if (QChar::requiresSurrogates(cp)) {
        out.append(QChar(QChar::highSurrogate(cp)));
        out.append(QChar(QChar::lowSurrogate(cp)));
    } else {
        out.append(QChar(char16_t(cp)));
    }
}

QString textOfPoints(const std::vector<char32_t> &points, size_t from, size_t to)
{
    QString out;
    for (size_t i = from; i < to && i < points.size(); ++i) {
        appendPoint(out, points[i]);
    }
    return out;
}

// The code point at unit @p i; a lone surrogate stands for itself.
char32_t pointAt(QStringView s, qsizetype i, int *units)
{
    const char16_t c = s.utf16()[i];
    if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s.utf16()[i + 1])) {
        *units = 2;
        return QChar::surrogateToUcs4(c, s.utf16()[i + 1]);
    }
    *units = 1;
    return c;
}
} // namespace

void ZelTypoIndex::build(std::vector<quint32> entries, TextOf textOf, const void *owner)
{
    std::sort(entries.begin(), entries.end(), [&](quint32 a, quint32 b) {
        return unitLess(textOf(owner, a), textOf(owner, b));
    });
    m_sorted = std::move(entries);
    m_sorted.shrink_to_fit();
    m_built = true;
}

void ZelTypoIndex::clear()
{
    m_sorted.clear();
    m_sorted.shrink_to_fit();
    m_end = 0;
    m_built = false;
}

ZelTypoIndex::Range ZelTypoIndex::range(QStringView prefix, Range within, TextOf textOf, const void *owner) const
{
    const auto first = m_sorted.begin() + qsizetype(within.begin);
    const auto last = m_sorted.begin() + qsizetype(within.end);
    const auto lower = std::partition_point(first, last, [&](quint32 e) {
        const QStringView t = textOf(owner, e);
        return !startsWith(t, prefix) && unitLess(t, prefix);
    });
    const auto upper = std::partition_point(lower, last, [&](quint32 e) {
        return startsWith(textOf(owner, e), prefix);
    });
    return Range{size_t(lower - m_sorted.begin()), size_t(upper - m_sorted.begin())};
}

// The items whose text holds, at code point @p at of the query, some other
// character: in place of the query's (@p replace) or before it.
void ZelTypoIndex::collectVariants(const std::vector<char32_t> &query, int at, bool replace, TextOf textOf,
                                   const void *owner, std::vector<quint32> &out) const
{
    const QString head = textOfPoints(query, 0, size_t(at));
    const QString tail = textOfPoints(query, size_t(at) + (replace ? 1 : 0), query.size());
    const Range shared = range(head, Range{0, m_sorted.size()}, textOf, owner);
    size_t pos = shared.begin;
    QString probe;
    while (pos < shared.end) {
        const QStringView t = textOf(owner, m_sorted[pos]);
        if (t.size() <= head.size()) {
            ++pos; // the head itself, nothing after it
            continue;
        }
        int units = 1;
        const char32_t c = pointAt(t, head.size(), &units);
        if (units == 1 && QChar::isSurrogate(c)) {
            // Half of a pair alone: items with the whole pair sort among
            // those with the half, so this one is taken on its own (the
            // owner checks every candidate).
            out.push_back(m_sorted[pos]);
            ++pos;
            continue;
        }
        probe = head;
        appendPoint(probe, c);
        const Range same = range(probe, Range{pos, shared.end}, textOf, owner);
        if (same.end <= pos) {
            ++pos; // a lone surrogate half that the probe does not start
            continue;
        }
        if (!(replace && c == query[size_t(at)])) {
            probe += tail;
            const Range hit = range(probe, same, textOf, owner);
            out.insert(out.end(), m_sorted.begin() + qsizetype(hit.begin), m_sorted.begin() + qsizetype(hit.end));
        }
        pos = same.end;
    }
}

void ZelTypoIndex::search(const std::vector<char32_t> &query, TextOf textOf, const void *owner,
                          std::vector<quint32> &out) const
{
    if (!m_built || query.size() < size_t(MinLength)) {
        return;
    }
    const Range all{0, m_sorted.size()};
    auto addPrefix = [&](const QString &prefix) {
        const Range r = range(prefix, all, textOf, owner);
        out.insert(out.end(), m_sorted.begin() + qsizetype(r.begin), m_sorted.begin() + qsizetype(r.end));
    };
    const int m = int(query.size());
    addPrefix(textOfPoints(query, 0, query.size()));
    for (int i = 0; i < m; ++i) {
        // An extra character typed at i.
        std::vector<char32_t> v = query;
        v.erase(v.begin() + i);
        addPrefix(textOfPoints(v, 0, v.size()));
        // Two neighbours swapped.
        if (i + 1 < m && query[size_t(i)] != query[size_t(i) + 1]) {
            v = query;
            std::swap(v[size_t(i)], v[size_t(i) + 1]);
            addPrefix(textOfPoints(v, 0, v.size()));
        }
        // A wrong character at i, and a character missing before i (one
        // missing at the end leaves the query a prefix: found above).
        collectVariants(query, i, true, textOf, owner, out);
        collectVariants(query, i, false, textOf, owner, out);
    }
}

bool ZelTypoIndex::keyNeighbours(char32_t a, char32_t b)
{
    // Where each letter's key is: its row, and how far across in half key
    // widths (each row sits half a key right of the one above).
    struct Key {
        signed char row;
        signed char across;
    };
    static const auto keys = [] {
        std::array<Key, 26> k{};
        const char *const rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
        for (int r = 0; r < 3; ++r) {
            for (int i = 0; rows[r][i]; ++i) {
                k[size_t(rows[r][i] - 'a')] = Key{static_cast<signed char>(r), static_cast<signed char>(2 * i + r)};
            }
        }
        return k;
    }();
    auto index = [](char32_t c) {
        if (c >= U'A' && c <= U'Z') {
            return int(c - U'A');
        }
        return c >= U'a' && c <= U'z' ? int(c - U'a') : -1;
    };
    const int ia = index(a);
    const int ib = index(b);
    if (ia < 0 || ib < 0) {
        return false;
    }
    const Key ka = keys[size_t(ia)];
    const Key kb = keys[size_t(ib)];
    const int across = std::abs(ka.across - kb.across);
    return (ka.row == kb.row && across == 2) || (std::abs(ka.row - kb.row) == 1 && across == 1);
}

int ZelTypoIndex::editCost(EditKind kind, int at, char32_t typed, char32_t intended, char32_t before, char32_t after)
{
    int cost = 0;
    switch (kind) {
    case NoEdit:
        return 0;
    case Swapped:
        cost = 2;
        break;
    case Missing:
        // One of a doubled letter is the easiest to leave out.
        cost = intended == before || intended == after ? 2 : 3;
        break;
    case Extra:
        cost = typed == before || typed == after                          ? 3
            : keyNeighbours(typed, before) || keyNeighbours(typed, after) ? 5
                                                                          : 9;
        break;
    case Wrong:
        cost = keyNeighbours(typed, intended) ? 5 : 9;
        break;
    }
    return at == 0 ? cost + 6 : cost;
}

int ZelTypoIndex::score(size_t typed, int cost)
{
    return 16 * int(typed) - cost;
}

bool ZelTypoIndex::matches(const std::vector<char32_t> &query, QStringView item, std::vector<int> *positions, int *cost)
{
    std::vector<char32_t> points;
    for (qsizetype i = 0; i < item.size();) {
        int units = 1;
        points.push_back(pointAt(item, i, &units));
        i += units;
    }
    const size_t m = query.size();
    const size_t n = points.size();
    size_t k = 0;
    while (k < m && k < n && query[k] == points[k]) {
        ++k;
    }
    // Does query[q...] start points[p...]?
    auto rest = [&](size_t q, size_t p) {
        if (q >= m) {
            return true;
        }
        if (p > n || m - q > n - p) {
            return false;
        }
        return std::equal(query.begin() + qsizetype(q), query.end(), points.begin() + qsizetype(p));
    };
    auto typedAt = [&](size_t i) {
        return i < m ? query[i] : char32_t(0);
    };
    auto itemAt = [&](size_t i) {
        return i < n ? points[i] : char32_t(0);
    };
    auto fill = [&](size_t skipQuery, size_t skipItem, bool swapped) {
        if (!positions) {
            return;
        }
        positions->clear();
        for (size_t i = 0; i < k; ++i) {
            positions->push_back(int(i));
        }
        if (swapped) {
            positions->push_back(int(k));
            positions->push_back(int(k) + 1);
            for (size_t i = k + 2; i < m; ++i) {
                positions->push_back(int(i));
            }
            return;
        }
        // After the edit, query[k + skipQuery...] sits at points[k + skipItem...].
        for (size_t i = k + skipQuery; i < m; ++i) {
            positions->push_back(int(i - skipQuery + skipItem));
        }
    };
    if (k == m) {
        fill(0, 0, false);
        if (cost) {
            *cost = 0;
        }
        return true;
    }
    // With one edit, the first difference is where it is (in a run of one
    // letter, at the run's end); of the edits that fit there, the likeliest.
    const int at = int(k);
    const char32_t before = k > 0 ? query[k - 1] : char32_t(0);
    int best = -1;
    EditKind kind = NoEdit;
    auto consider = [&](EditKind candidate, int c) {
        if (best < 0 || c < best) {
            best = c;
            kind = candidate;
        }
    };
    if (k + 1 < m && k + 1 < n && query[k] == points[k + 1] && query[k + 1] == points[k] && rest(k + 2, k + 2)) {
        consider(Swapped, editCost(Swapped, at, query[k], points[k], before, typedAt(k + 2)));
    }
    if (k < n && rest(k, k + 1)) { // a character missing from the query
        consider(Missing, editCost(Missing, at, 0, points[k], before, itemAt(k + 1)));
    }
    if (k < n && rest(k + 1, k + 1)) { // a wrong character
        consider(Wrong, editCost(Wrong, at, query[k], points[k], before, typedAt(k + 1)));
    }
    if (rest(k + 1, k)) { // an extra character in the query
        consider(Extra, editCost(Extra, at, query[k], 0, before, typedAt(k + 1)));
    }
    if (kind == NoEdit) {
        return false;
    }
    switch (kind) {
    case Swapped:
        fill(0, 0, true);
        break;
    case Missing:
        fill(0, 1, false);
        break;
    case Wrong:
        fill(1, 1, false);
        break;
    default:
        fill(1, 0, false);
        break;
    }
    if (cost) {
        *cost = best;
    }
    return true;
}
