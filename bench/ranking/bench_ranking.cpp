// Ranking quality: does the item the user meant come first? Seeded queries
// of the kinds people type, each with the item it was made from, over the
// word lists and phrases made of their words; hit@1, hit@5 and hit@10 of
// that item in ZelCompletion's ranked matches, in fzf --filter's output over
// the same items and queries, and in a naive ranker (subsequence matches,
// shortest first, then the items' order).
//
//   zelcompletion-bench-ranking [--queries N] [--seed S] [--sizes 104k,348k]
//                               [--order weighted|insertion] [--no-fzf] [--jobs N]
//                               [--dump DIR] [--kinds K1,K2] [--misses N] [--markdown]
//
// Items of a size: the word list, then 50,000 phrases of two or three of
// its words. Query kinds and their targets:
//   initials   syllable initials of a word ("xlpn" for "xylophone")
//   skeleton   first letter and consonants of a word ("xlphn")
//   fragment   four to six letters from the middle of a word ("lopho"); fzf with --exact
//   words2     starts of two words of a phrase, in random order ("yor new")
//   words3     starts of three words of a phrase, in random order
//   typo-*     a prefix of a word with one mistake: two neighbours swapped,
//              a letter missing, an extra letter, a wrong letter
// --dump DIR writes the items and the queries (query, tab, target) per kind.
// --kinds runs only the kinds named; --misses N prints every query whose
// target did not come first, with our first N results (Prefix | Typo for
// the typo kinds; for the others, whether fzf had the target first).
#include <zelcompletion.h>
#include <zelmatch.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <vector>

namespace
{
struct Query {
    QString text;
    QString target;
    QString intended = {}; // typo kinds: the prefix before the mistake
};

struct Kind {
    QString name;
    bool exact = false; // fzf --exact
    std::vector<Query> queries;
};

QStringList readList(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool plainLower(const QString &w)
{
    for (const QChar c : w) {
        if (c < QLatin1Char('a') || c > QLatin1Char('z')) {
            return false;
        }
    }
    return true;
}

bool isVowel(QChar c)
{
    return QStringView(u"aeiouy").contains(c);
}

// First letter, then the first letter of each later syllable's onset: of a
// consonant run between vowels, the last consonant, or the last two where
// they commonly start a syllable together ("ph", "tr", ...).
QString syllableInitials(const QString &w)
{
    static const QSet<QString> onsets = {
        QStringLiteral("ph"), QStringLiteral("th"), QStringLiteral("ch"), QStringLiteral("sh"), QStringLiteral("wh"),
        QStringLiteral("pl"), QStringLiteral("pr"), QStringLiteral("tr"), QStringLiteral("br"), QStringLiteral("cr"),
        QStringLiteral("dr"), QStringLiteral("gr"), QStringLiteral("fr"), QStringLiteral("bl"), QStringLiteral("cl"),
        QStringLiteral("fl"), QStringLiteral("gl"), QStringLiteral("st")};
    QString out(w.front());
    // The consonants that start the word belong to its first syllable.
    qsizetype i = 1;
    while (!isVowel(w.front()) && i < w.size() && !isVowel(w[i])) {
        ++i;
    }
    while (i < w.size()) {
        while (i < w.size() && isVowel(w[i])) {
            ++i;
        }
        const qsizetype start = i;
        while (i < w.size() && !isVowel(w[i])) {
            ++i;
        }
        if (i >= w.size() || i == start) {
            break; // consonants at the end start no syllable
        }
        const qsizetype run = i - start;
        qsizetype onset = i - 1;
        if (run >= 2 && onsets.contains(w.mid(i - 2, 2))) {
            onset = i - 2;
        }
        // A final "e" after one consonant is silent.
        if (i == w.size() - 1 && w[i] == QLatin1Char('e')) {
            break;
        }
        out.append(w[onset]);
    }
    return out;
}

QString skeleton(const QString &w)
{
    QString out(w.front());
    for (qsizetype i = 1; i < w.size(); ++i) {
        if (!isVowel(w[i])) {
            out.append(w[i]);
        }
    }
    return out;
}

QChar randomLetter(QRandomGenerator &rng)
{
    return QChar(char16_t(u'a' + rng.bounded(26)));
}

struct Sets {
    QString label;
    QStringList items;
    QStringList words; // candidates for targets: plain lower-case words
    QStringList phrases;
};

Sets makeSets(const QString &label, const QStringList &list, quint32 seed)
{
    Sets s;
    s.label = label;
    s.items = list;
    QSet<QString> seen(list.cbegin(), list.cend());
    QStringList letters;
    for (const QString &w : list) {
        bool ok = w.size() >= 2;
        for (const QChar c : w) {
            ok = ok && c.isLetter();
        }
        if (ok) {
            letters.append(w);
        }
        if (w.size() >= 5 && plainLower(w)) {
            s.words.append(w);
        }
    }
    QRandomGenerator rng(seed);
    while (s.phrases.size() < 50000) {
        const int n = 2 + int(rng.bounded(2));
        QStringList parts;
        for (int k = 0; k < n; ++k) {
            parts.append(letters.at(rng.bounded(int(letters.size()))));
        }
        const QString phrase = parts.join(QLatin1Char(' '));
        if (!seen.contains(phrase)) {
            seen.insert(phrase);
            s.phrases.append(phrase);
        }
    }
    s.items += s.phrases;
    return s;
}

std::vector<Kind> makeQueries(const Sets &s, int count, quint32 seed)
{
    std::vector<Kind> kinds;
    auto pick = [&](QRandomGenerator &rng, int minLength) {
        for (;;) {
            const QString &w = s.words.at(rng.bounded(int(s.words.size())));
            if (w.size() >= minLength) {
                return w;
            }
        }
    };
    {
        Kind k{QStringLiteral("initials"), false, {}};
        QRandomGenerator rng(seed + 1);
        while (int(k.queries.size()) < count) {
            const QString w = pick(rng, 6);
            const QString q = syllableInitials(w);
            if (q.size() >= 3) {
                k.queries.push_back({q, w});
            }
        }
        kinds.push_back(k);
    }
    {
        Kind k{QStringLiteral("skeleton"), false, {}};
        QRandomGenerator rng(seed + 2);
        while (int(k.queries.size()) < count) {
            const QString w = pick(rng, 6);
            const QString q = skeleton(w);
            if (q.size() >= 3 && q.size() < w.size()) {
                k.queries.push_back({q, w});
            }
        }
        kinds.push_back(k);
    }
    {
        Kind k{QStringLiteral("fragment"), true, {}};
        QRandomGenerator rng(seed + 3);
        while (int(k.queries.size()) < count) {
            const QString w = pick(rng, 8);
            const int length = 4 + int(rng.bounded(3));
            if (w.size() < length + 2) {
                continue;
            }
            const int start = 1 + int(rng.bounded(int(w.size()) - length - 1));
            k.queries.push_back({w.mid(start, length), w});
        }
        kinds.push_back(k);
    }
    for (int words = 2; words <= 3; ++words) {
        Kind k{QStringLiteral("words%1").arg(words), false, {}};
        QRandomGenerator rng(seed + 3 + quint32(words));
        while (int(k.queries.size()) < count) {
            const QString &phrase = s.phrases.at(rng.bounded(int(s.phrases.size())));
            QStringList parts = phrase.split(QLatin1Char(' '));
            if (parts.size() < words) {
                continue;
            }
            // Which words, and in which order.
            for (int i = int(parts.size()) - 1; i > 0; --i) {
                parts.swapItemsAt(i, int(rng.bounded(i + 1)));
            }
            QStringList starts;
            for (int i = 0; i < words; ++i) {
                starts.append(parts.at(i).left(2 + int(rng.bounded(3))).toLower());
            }
            k.queries.push_back({starts.join(QLatin1Char(' ')), phrase});
        }
        kinds.push_back(k);
    }
    const char *edits[] = {"typo-swap", "typo-missing", "typo-extra", "typo-wrong"};
    for (int e = 0; e < 4; ++e) {
        Kind k{QString::fromLatin1(edits[e]), false, {}};
        QRandomGenerator rng(seed + 10 + quint32(e));
        while (int(k.queries.size()) < count) {
            const QString w = pick(rng, 6);
            const int length = std::min(int(w.size()), 5 + int(rng.bounded(4)));
            QString p = w.left(length);
            const int at = int(rng.bounded(length));
            switch (e) {
            case 0:
                if (at + 1 >= length || p[at] == p[at + 1]) {
                    continue;
                }
                std::swap(p[at], p[at + 1]);
                break;
            case 1:
                p.remove(at, 1);
                break;
            case 2:
                p.insert(at, randomLetter(rng));
                break;
            default: {
                const QChar c = randomLetter(rng);
                if (c == p[at]) {
                    continue;
                }
                p[at] = c;
            }
            }
            if (w.startsWith(p)) {
                continue; // no mistake after all
            }
            k.queries.push_back({p, w, w.left(length)});
        }
        kinds.push_back(k);
    }
    return kinds;
}

// The hit@1 that a ranker knowing how the queries of @p kind are made could
// expect at best (in per cent): for each query, the chance of the likeliest
// target among all that could have given it. Initials and skeletons: every
// word of six letters or more with that abbreviation alike; fragments: a
// word of eight or more, weighed by how many of the places a fragment of
// that length could come from hold it. Below 0 for the other kinds.
double idealAt1(const Sets &s, const Kind &k)
{
    const bool abbreviation = k.name == QLatin1String("initials") || k.name == QLatin1String("skeleton");
    if (!abbreviation && k.name != QLatin1String("fragment")) {
        return -1;
    }
    QHash<QString, int> sharing; // abbreviation -> words with it
    if (abbreviation) {
        for (const QString &w : s.words) {
            if (w.size() < 6) {
                continue;
            }
            const QString a = k.name == QLatin1String("initials") ? syllableInitials(w) : skeleton(w);
            if (k.name == QLatin1String("initials") || a.size() < w.size()) {
                ++sharing[a];
            }
        }
    }
    double sum = 0;
    for (const Query &q : k.queries) {
        if (abbreviation) {
            sum += 1.0 / std::max(1, sharing.value(q.text));
            continue;
        }
        double total = 0;
        double best = 0;
        const qsizetype length = q.text.size();
        for (const QString &w : s.words) {
            if (w.size() < 8) {
                continue;
            }
            int places = 0;
            for (qsizetype at = w.indexOf(q.text, 1); at >= 1 && at + length <= w.size() - 1;
                 at = w.indexOf(q.text, at + 1)) {
                ++places;
            }
            const double p = double(places) / double(w.size() - length - 1);
            total += p;
            best = std::max(best, p);
        }
        sum += total > 0 ? best / total : 0;
    }
    return k.queries.empty() ? -1 : 100.0 * sum / double(k.queries.size());
}

// The hit@5 (in per cent) that a ranker which is told the prefix before the
// mistake and knows how the typo queries are made could expect at best:
// for each query, the share of the five likeliest of all words that start
// with that prefix. A word is as likely as any other to be picked (six
// letters or more), and the prefix length is the word's length or five to
// eight letters at random, whichever is less, so a word as long as the
// prefix is likelier than a longer one. The mistake only takes information
// away, so no ranker of the texts with the mistake does better. Below 0 for
// the other kinds.
double idealAt5WithoutMistake(const Sets &s, const Kind &k)
{
    if (!k.name.startsWith(QLatin1String("typo"))) {
        return -1;
    }
    QStringList words;
    for (const QString &w : s.words) {
        if (w.size() >= 6) {
            words.append(w);
        }
    }
    std::sort(words.begin(), words.end());
    double sum = 0;
    for (const Query &q : k.queries) {
        const QString &p = q.intended;
        std::vector<double> likely;
        for (auto it = std::lower_bound(words.cbegin(), words.cend(), p); it != words.cend() && it->startsWith(p);
             ++it) {
            // Of the four lengths 5 to 8, those that give this prefix.
            const qsizetype l = it->size();
            const int ways = p.size() < l ? 1 : int(8 - l + 1);
            likely.push_back(ways / 4.0);
        }
        std::sort(likely.begin(), likely.end(), std::greater<double>());
        const double total = std::accumulate(likely.cbegin(), likely.cend(), 0.0);
        const double top =
            std::accumulate(likely.cbegin(), likely.cbegin() + qsizetype(std::min<size_t>(5, likely.size())), 0.0);
        sum += total > 0 ? top / total : 0;
    }
    return k.queries.empty() ? -1 : 100.0 * sum / double(k.queries.size());
}

// Rank (0-based) of @p target in @p list, or -1.
int rankOf(const QStringList &list, const QString &target)
{
    return int(list.indexOf(target));
}

struct Hits {
    int at1 = 0;
    int at5 = 0;
    int at10 = 0;
    void add(int rank)
    {
        at1 += rank == 0;
        at5 += rank >= 0 && rank < 5;
        at10 += rank >= 0 && rank < 10;
    }
};

// Subsequence matches, shortest first, then the items' order.
class NaiveRanker
{
public:
    explicit NaiveRanker(const QStringList &items)
    {
        for (const QString &item : items) {
            m_lower.append(item.toLower());
        }
        m_items = items;
    }
    QStringList top(const QString &query, int n) const
    {
        const QString q = query.toLower();
        std::vector<int> hits;
        for (int i = 0; i < int(m_lower.size()); ++i) {
            const QString &item = m_lower.at(i);
            qsizetype k = 0;
            for (qsizetype j = 0; j < item.size() && k < q.size(); ++j) {
                if (item[j] == q[k]) {
                    ++k;
                }
            }
            if (k == q.size()) {
                hits.push_back(i);
            }
        }
        std::stable_sort(hits.begin(), hits.end(), [this](int a, int b) {
            return m_items.at(a).size() < m_items.at(b).size();
        });
        QStringList out;
        for (int i = 0; i < n && i < int(hits.size()); ++i) {
            out.append(m_items.at(hits[size_t(i)]));
        }
        return out;
    }

private:
    QStringList m_items;
    QStringList m_lower;
};

// fzf --filter over the items file, several queries at a time.
std::vector<QStringList> fzfTop(const QString &itemsFile, const std::vector<Query> &queries, bool exact, int n,
                                int jobs)
{
    std::vector<QStringList> result(queries.size());
    size_t next = 0;
    std::vector<std::pair<QProcess *, size_t>> running;
    auto start = [&](size_t i) {
        auto *p = new QProcess;
        QStringList args{QStringLiteral("--filter"), queries[i].text};
        if (exact) {
            args.append(QStringLiteral("--exact"));
        }
        p->setStandardInputFile(itemsFile);
        p->start(QStringLiteral("fzf"), args);
        running.emplace_back(p, i);
    };
    while (next < queries.size() || !running.empty()) {
        while (next < queries.size() && int(running.size()) < jobs) {
            start(next++);
        }
        auto [p, i] = running.front();
        running.erase(running.begin());
        p->waitForFinished(-1);
        const QList<QByteArray> lines = p->readAllStandardOutput().split('\n');
        for (int k = 0; k < n && k < lines.size(); ++k) {
            if (!lines.at(k).isEmpty()) {
                result[i].append(QString::fromUtf8(lines.at(k)));
            }
        }
        delete p;
    }
    return result;
}

struct Row {
    QString kind;
    int n = 0;
    Hits ours;
    Hits oursPrefixTypo;
    Hits intended; // the prefix without the mistake, through the same object: what the edit costs
    Hits fzf;
    Hits naive;
    double ideal = -1; // idealAt1()
    double ideal5 = -1; // idealAt5WithoutMistake()
    bool fzfRan = false;
};

double pct(int hits, int n)
{
    return n ? 100.0 * hits / n : 0;
}

void printRows(const QString &label, const std::vector<Row> &rows, bool markdown)
{
    if (markdown) {
        std::printf("\n%s\n\n", qPrintable(label));
        std::printf(
            "| Kind | Queries | Ours @1 / @5 / @10 | fzf @1 / @5 / @10 | Naive @1 / @5 / @10 | Ours @1 / best "
            "other @1 | Ideal @1 | Prefix+typo @1 / @5 / @10 | Prefix without the mistake @1 / @5 / @10 | Ideal @5 "
            "without the mistake |\n");
        std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    } else {
        std::printf("== %s\n", qPrintable(label));
    }
    for (const Row &r : rows) {
        const double best = std::max(r.fzfRan ? pct(r.fzf.at1, r.n) : 0.0, pct(r.naive.at1, r.n));
        const double ratio = best > 0 ? pct(r.ours.at1, r.n) / best : 0;
        const bool typo = r.kind.startsWith(QLatin1String("typo"));
        if (markdown) {
            std::printf("| %s | %d | %.1f / %.1f / %.1f | ", qPrintable(r.kind), r.n, pct(r.ours.at1, r.n),
                        pct(r.ours.at5, r.n), pct(r.ours.at10, r.n));
            if (r.fzfRan) {
                std::printf("%.1f / %.1f / %.1f | ", pct(r.fzf.at1, r.n), pct(r.fzf.at5, r.n), pct(r.fzf.at10, r.n));
            } else {
                std::printf("- | ");
            }
            std::printf("%.1f / %.1f / %.1f | %s | %s | ", pct(r.naive.at1, r.n), pct(r.naive.at5, r.n),
                        pct(r.naive.at10, r.n), best > 0 ? qPrintable(QString::number(ratio, 'f', 2)) : "-",
                        r.ideal >= 0 ? qPrintable(QString::number(r.ideal, 'f', 1)) : "");
            if (typo) {
                std::printf("%.1f / %.1f / %.1f | %.1f / %.1f / %.1f | %.1f |\n", pct(r.oursPrefixTypo.at1, r.n),
                            pct(r.oursPrefixTypo.at5, r.n), pct(r.oursPrefixTypo.at10, r.n), pct(r.intended.at1, r.n),
                            pct(r.intended.at5, r.n), pct(r.intended.at10, r.n), r.ideal5);
            } else {
                std::printf(" | | |\n");
            }
        } else {
            std::printf("   %-13s n=%4d  ours %5.1f %5.1f %5.1f  fzf %5.1f %5.1f %5.1f  naive %5.1f %5.1f %5.1f  "
                        "ours/best@1 %5.2f",
                        qPrintable(r.kind), r.n, pct(r.ours.at1, r.n), pct(r.ours.at5, r.n), pct(r.ours.at10, r.n),
                        pct(r.fzf.at1, r.n), pct(r.fzf.at5, r.n), pct(r.fzf.at10, r.n), pct(r.naive.at1, r.n),
                        pct(r.naive.at5, r.n), pct(r.naive.at10, r.n), ratio);
            if (r.ideal >= 0) {
                std::printf("  ideal@1 %5.1f", r.ideal);
            }
            if (typo) {
                std::printf("  prefix+typo %5.1f %5.1f %5.1f  no mistake %5.1f %5.1f %5.1f",
                            pct(r.oursPrefixTypo.at1, r.n), pct(r.oursPrefixTypo.at5, r.n),
                            pct(r.oursPrefixTypo.at10, r.n), pct(r.intended.at1, r.n), pct(r.intended.at5, r.n),
                            pct(r.intended.at10, r.n));
                std::printf("  ideal@5 without the mistake %5.1f", r.ideal5);
            }
            std::printf("\n");
        }
    }
    std::fflush(stdout);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int count = 200;
    quint32 seed = 21;
    bool useFzf = true;
    // Items without use counts all weigh the same, so in Weighted order the
    // fit decides within a tier; Insertion order keeps the list's order there.
    ZelCompletion::CompOrder order = ZelCompletion::Weighted;
    bool markdown = false;
    int jobs = 3;
    QString dump;
    QStringList only;
    int misses = 0;
    QStringList sizes{QStringLiteral("104k"), QStringLiteral("348k")};
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--queries" && i + 1 < argc) {
            count = std::max(1, atoi(argv[++i]));
        } else if (a == "--seed" && i + 1 < argc) {
            seed = quint32(strtoul(argv[++i], nullptr, 10));
        } else if (a == "--sizes" && i + 1 < argc) {
            sizes = QString::fromLocal8Bit(argv[++i]).split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else if (a == "--order" && i + 1 < argc) {
            order = qstrcmp(argv[++i], "insertion") == 0 ? ZelCompletion::Insertion : ZelCompletion::Weighted;
        } else if (a == "--no-fzf") {
            useFzf = false;
        } else if (a == "--jobs" && i + 1 < argc) {
            jobs = std::max(1, atoi(argv[++i]));
        } else if (a == "--dump" && i + 1 < argc) {
            dump = QString::fromLocal8Bit(argv[++i]);
        } else if (a == "--kinds" && i + 1 < argc) {
            only = QString::fromLocal8Bit(argv[++i]).split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else if (a == "--misses" && i + 1 < argc) {
            misses = std::max(0, atoi(argv[++i]));
        } else if (a == "--markdown") {
            markdown = true;
        }
        // Other arguments are for the other benchmarks of scripts/bench.
    }
    if (useFzf && QProcess::execute(QStringLiteral("fzf"), {QStringLiteral("--version")}) != 0) {
        std::printf("fzf not found: its columns stay empty (scripts/bench installs it)\n");
        useFzf = false;
    }
    QTemporaryDir tmp;

    for (const QString &size : std::as_const(sizes)) {
        const QString path = size == QLatin1String("104k") ? QStringLiteral("/usr/share/dict/american-english")
                                                           : QStringLiteral("/usr/share/dict/american-english-huge");
        const QStringList list = readList(path);
        if (list.isEmpty()) {
            std::printf("%s: %s is missing (package wamerican%s), skipped\n", qPrintable(size), qPrintable(path),
                        size == QLatin1String("104k") ? "" : "-huge");
            continue;
        }
        const Sets sets = makeSets(size, list, seed);
        const std::vector<Kind> kinds = makeQueries(sets, count, seed);

        const QString itemsFile = tmp.filePath(size + QStringLiteral(".items"));
        {
            QFile f(itemsFile);
            if (!f.open(QIODevice::WriteOnly)) {
                return 1;
            }
            f.write(sets.items.join(QLatin1Char('\n')).toUtf8());
            f.write("\n");
        }
        if (!dump.isEmpty()) {
            QDir().mkpath(dump);
            QFile::remove(dump + QLatin1Char('/') + size + QStringLiteral(".items"));
            QFile::copy(itemsFile, dump + QLatin1Char('/') + size + QStringLiteral(".items"));
            for (const Kind &k : kinds) {
                QFile f(dump + QLatin1Char('/') + size + QLatin1Char('-') + k.name + QStringLiteral(".tsv"));
                if (f.open(QIODevice::WriteOnly)) {
                    for (const Query &q : k.queries) {
                        f.write((q.text + QLatin1Char('\t') + q.target + QLatin1Char('\n')).toUtf8());
                    }
                }
            }
        }

        const ZelCompletion::MatchKinds typo = ZelCompletion::Typo;
        ZelCompletion ours;
        ours.setOrder(order);
        ours.setItems(sets.items);
        ours.setMatchKinds(ZelCompletion::AllMatchKinds | typo);
        ours.setMatchFolding(ZelCompletion::FoldCase | ZelCompletion::FoldDiacritics);
        ZelCompletion prefixTypo;
        prefixTypo.setOrder(order);
        prefixTypo.setItems(sets.items);
        prefixTypo.setMatchKinds(ZelCompletion::Prefix | typo);
        prefixTypo.setMatchFolding(ZelCompletion::FoldCase | ZelCompletion::FoldDiacritics);
        const NaiveRanker naive(sets.items);

        auto texts = [](const QList<ZelMatch> &matches) {
            QStringList out;
            for (const ZelMatch &m : matches) {
                out.append(m.text());
            }
            return out;
        };

        std::vector<Row> rows;
        QElapsedTimer timer;
        timer.start();
        for (const Kind &k : kinds) {
            if (!only.isEmpty() && !only.contains(k.name)) {
                continue;
            }
            Row r;
            r.kind = k.name;
            r.n = int(k.queries.size());
            r.ideal = idealAt1(sets, k);
            r.ideal5 = idealAt5WithoutMistake(sets, k);
            const bool isTypo = k.name.startsWith(QLatin1String("typo"));
            std::vector<QStringList> fzf;
            if (useFzf) {
                fzf = fzfTop(itemsFile, k.queries, k.exact, 10, jobs);
                r.fzfRan = true;
            }
            for (size_t i = 0; i < k.queries.size(); ++i) {
                const Query &q = k.queries[i];
                r.ours.add(rankOf(texts(ours.rankedMatches(q.text, 10)), q.target));
                if (isTypo) {
                    const QStringList got = texts(prefixTypo.rankedMatches(q.text, 10));
                    r.oursPrefixTypo.add(rankOf(got, q.target));
                    r.intended.add(rankOf(texts(prefixTypo.rankedMatches(q.intended, 10)), q.target));
                    if (misses > 0 && rankOf(got, q.target) != 0) {
                        std::printf("miss %s %s -> %s: %s\n", qPrintable(k.name), qPrintable(q.text),
                                    qPrintable(q.target), qPrintable(got.mid(0, misses).join(QLatin1Char(' '))));
                    }
                } else if (misses > 0) {
                    const QStringList got = texts(ours.rankedMatches(q.text, 10));
                    if (rankOf(got, q.target) != 0) {
                        std::printf("miss %s %s -> %s: %s%s%s\n", qPrintable(k.name), qPrintable(q.text),
                                    qPrintable(q.target), qPrintable(got.mid(0, misses).join(QLatin1String(" | "))),
                                    useFzf && rankOf(fzf[i], q.target) == 0 ? "  (fzf first: " : "",
                                    useFzf && rankOf(fzf[i], q.target) == 0 ? "yes)" : "");
                    }
                }
                r.naive.add(rankOf(naive.top(q.text, 10), q.target));
                if (useFzf) {
                    r.fzf.add(rankOf(fzf[i], q.target));
                }
            }
            rows.push_back(r);
        }
        printRows(QStringLiteral("%1 words + %2 phrases (%3 items), seed %4, %5 order, %6 s")
                      .arg(list.size())
                      .arg(sets.phrases.size())
                      .arg(sets.items.size())
                      .arg(seed)
                      .arg(order == ZelCompletion::Weighted ? QStringLiteral("Weighted") : QStringLiteral("Insertion"))
                      .arg(double(timer.elapsed()) / 1000.0, 0, 'f', 0),
                  rows, markdown);
    }
    return 0;
}
