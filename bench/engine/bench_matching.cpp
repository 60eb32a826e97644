// Keystroke cost of the match kinds: prefix completion alone against all
// four kinds (word start, substring, fuzzy, with case and diacritic
// folding), against all four and typos, against QCompleter's MatchContains,
// at 348k and 1M items.
//
// A keystroke is what a completing line edit in a dropdown mode asks of the
// engine: makeCompletion(text) and allMatches(). For QCompleter it is
// setCompletionPrefix(text) and completionCount(), which makes it filter its
// whole model. The four take turns on every keystroke, the one going first
// rotating. A plain executable: it prints per-keystroke percentiles.
//
//   zelcompletion-bench-matching [--words N] [--slowest N] [--markdown] [--orders]
//
// --orders adds prefix only and all four kinds in Weighted and in Sorted
// order; each compares with prefix only in its own order.
#include <zelcompletion.h>

#include "benchwords.h"

#include <QCompleter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSet>
#include <QStringListModel>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
QStringList loadWords(QString *source)
{
    QStringList words = BenchWords::wordList();
    *source = QString::fromLatin1(BenchWords::wordListPath);
    if (words.isEmpty()) {
        words = BenchWords::pseudoWords(348000, 348);
        *source = QStringLiteral("generated");
    }
    return words;
}

// The words, then two-word phrases of random words up to @p count items.
QStringList itemsOf(const QStringList &words, qsizetype count)
{
    QStringList items = words;
    QSet<QString> seen(words.cbegin(), words.cend());
    QRandomGenerator rng(1000000);
    while (items.size() < count) {
        const QString phrase =
            words.at(rng.bounded(int(words.size()))) + QLatin1Char(' ') + words.at(rng.bounded(int(words.size())));
        if (!seen.contains(phrase)) {
            seen.insert(phrase);
            items.append(phrase);
        }
    }
    return items;
}

// Large blocks (the tree's zones among them) come from their own mappings,
// which the arena figure leaves out.
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

struct Stats {
    std::vector<double> all;
    std::vector<QString> texts;
    std::vector<double> first;
    double median() const
    {
        return percentile(all, 0.5);
    }
    static double percentile(std::vector<double> v, double p)
    {
        if (v.empty()) {
            return 0;
        }
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
    }
};

struct Contender {
    const char *name;
    std::function<void(const QString &)> keystroke;
    Stats stats;
    size_t base = 0; // the contender its ratios are to
};

int s_slowest = 0;
bool s_orders = false;

void run(const char *label, const QStringList &items, const QStringList &script, bool markdown)
{
    // The tree alone, then the index on top of it: the heap growth of each.
    size_t before = heapInUse();
    ZelCompletion prefixOnly;
    prefixOnly.setItems(items);
    const size_t treeBytes = heapInUse() - before;

    ZelCompletion allKinds;
    allKinds.setItems(items);
    before = heapInUse();
    QElapsedTimer build;
    build.start();
    allKinds.setMatchKinds(ZelCompletion::AllMatchKinds);
    allKinds.setMatchFolding(ZelCompletion::FoldCase | ZelCompletion::FoldDiacritics);
    const double indexMs = double(build.nsecsElapsed()) / 1e6;
    // The first search makes the sorted indexes and the per-unit lists.
    build.start();
    allKinds.makeCompletion(QStringLiteral("zq"));
    allKinds.makeCompletion(QStringLiteral("q"));
    const double firstSearchMs = double(build.nsecsElapsed()) / 1e6;
    const size_t indexBytes = heapInUse() - before;

    // Every kind and typos: the typo index is made at its first search.
    ZelCompletion withTypos;
    withTypos.setItems(items);
    withTypos.setMatchKinds(ZelCompletion::AllMatchKinds | ZelCompletion::Typo);
    withTypos.setMatchFolding(ZelCompletion::FoldCase | ZelCompletion::FoldDiacritics);
    before = heapInUse();
    build.start();
    withTypos.makeCompletion(QStringLiteral("zqx"));
    const double typoFirstMs = double(build.nsecsElapsed()) / 1e6;
    const size_t typoBytes = heapInUse() - before;

    QStringListModel model(items);
    QCompleter completer;
    completer.setModel(&model);
    completer.setFilterMode(Qt::MatchContains);
    completer.setCaseSensitivity(Qt::CaseInsensitive);
    completer.setCompletionMode(QCompleter::UnfilteredPopupCompletion);

    qsizetype prefixRows = 0;
    qsizetype allRows = 0;
    qsizetype typoRows = 0;
    std::vector<Contender> contenders;
    contenders.push_back({"prefix only",
                          [&](const QString &t) {
                              prefixOnly.makeCompletion(t);
                              prefixRows += prefixOnly.allMatches().size();
                          },
                          {}});
    contenders.push_back({"all four kinds, folded",
                          [&](const QString &t) {
                              allKinds.makeCompletion(t);
                              allRows += allKinds.allMatches().size();
                          },
                          {}});
    contenders.push_back({"all kinds + typo, folded",
                          [&](const QString &t) {
                              withTypos.makeCompletion(t);
                              typoRows += withTypos.allMatches().size();
                          },
                          {}});
    contenders.push_back({"QCompleter MatchContains",
                          [&](const QString &t) {
                              completer.setCompletionPrefix(t);
                              completer.completionCount();
                          },
                          {}});
    // The same in the two orders that rank every match of a tier.
    ZelCompletion ordered[4];
    const char *const orderedNames[4] = {"prefix only, Weighted", "all four kinds, folded, Weighted",
                                         "prefix only, Sorted", "all four kinds, folded, Sorted"};
    if (s_orders) {
        for (int k = 0; k < 4; ++k) {
            ZelCompletion &c = ordered[k];
            c.setOrder(k < 2 ? ZelCompletion::Weighted : ZelCompletion::Sorted);
            c.setItems(items);
            if (k % 2 == 1) {
                c.setMatchKinds(ZelCompletion::AllMatchKinds);
                c.setMatchFolding(ZelCompletion::FoldCase | ZelCompletion::FoldDiacritics);
                c.makeCompletion(QStringLiteral("zq"));
            }
            const size_t base = k % 2 == 1 ? contenders.size() - 1 : contenders.size();
            contenders.push_back({orderedNames[k],
                                  [&c](const QString &t) {
                                      c.makeCompletion(t);
                                      c.allMatches();
                                  },
                                  {},
                                  base});
        }
    }

    QElapsedTimer timer;
    size_t turn = 0;
    for (const QString &word : script) {
        for (qsizetype n = 1; n <= word.size(); ++n) {
            const QString text = word.left(n);
            for (size_t k = 0; k < contenders.size(); ++k) {
                Contender &c = contenders[(turn + k) % contenders.size()];
                timer.start();
                c.keystroke(text);
                const double ms = double(timer.nsecsElapsed()) / 1e6;
                c.stats.all.push_back(ms);
                c.stats.texts.push_back(text);
                if (n == 1) {
                    c.stats.first.push_back(ms);
                }
            }
            ++turn;
        }
    }

    const size_t keys = contenders[0].stats.all.size();
    std::printf("%s%s items (%lld), %zu keystrokes of %lld words; rows per keystroke: prefix %.0f, all kinds %.0f\n",
                markdown ? "\n" : "== ", label, (long long)items.size(), keys, (long long)script.size(),
                double(prefixRows) / double(keys), double(allRows) / double(keys));
    std::printf("   tree %.1f MB (%.1f bytes per item), index %.1f MB (%.1f bytes per item, %.2f of the tree)\n",
                double(treeBytes) / 1e6, double(treeBytes) / double(items.size()), double(indexBytes) / 1e6,
                double(indexBytes) / double(items.size()), double(indexBytes) / double(treeBytes));
    std::printf("   index built from the tree in %.0f ms, sorted indexes at the first search %.0f ms\n", indexMs,
                firstSearchMs);
    std::printf(
        "   with typos: first search (all indexes and the typo index) %.0f ms, %.1f MB; rows per keystroke %.0f\n",
        typoFirstMs, double(typoBytes) / 1e6, double(typoRows) / double(keys));
    if (markdown) {
        std::printf("\n| %s | Median ms | p99 ms | Max ms | First letter, median ms | First letter, max ms | Median / "
                    "prefix only | p99 / prefix only |\n",
                    label);
        std::printf("|---|---|---|---|---|---|---|---|\n");
    }
    for (const Contender &c : contenders) {
        const double base = contenders[c.base].stats.median();
        const double baseP99 = Stats::percentile(contenders[c.base].stats.all, 0.99);
        const double med = c.stats.median();
        const double p99 = Stats::percentile(c.stats.all, 0.99);
        const double max = Stats::percentile(c.stats.all, 1.0);
        const double fmed = Stats::percentile(c.stats.first, 0.5);
        const double fmax = Stats::percentile(c.stats.first, 1.0);
        if (s_slowest > 0) {
            std::vector<size_t> order(c.stats.all.size());
            for (size_t i = 0; i < order.size(); ++i) {
                order[i] = i;
            }
            std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
                return c.stats.all[a] > c.stats.all[b];
            });
            for (int i = 0; i < s_slowest && i < int(order.size()); ++i) {
                std::printf("      %8.2f ms  \"%s\"\n", c.stats.all[order[size_t(i)]],
                            qPrintable(c.stats.texts[order[size_t(i)]]));
            }
        }
        if (markdown) {
            std::printf("| %s | %.3f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f |\n", c.name, med, p99, max, fmed, fmax,
                        med / base, p99 / baseP99);
        } else {
            std::printf("   %-26s median %8.3f ms  p99 %7.2f ms  max %7.2f ms  first letter median %6.2f max %6.2f ms  "
                        "(x%.2f, p99 x%.2f)\n",
                        c.name, med, p99, max, fmed, fmax, med / base, p99 / baseP99);
        }
    }
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int scriptWords = 300;
    bool markdown = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--words" && i + 1 < argc) {
            scriptWords = std::max(1, atoi(argv[++i]));
        } else if (a == "--slowest" && i + 1 < argc) {
            s_slowest = atoi(argv[++i]);
        } else if (a == "--markdown") {
            markdown = true;
        } else if (a == "--orders") {
            s_orders = true;
        }
    }
    QString source;
    const QStringList words = loadWords(&source);
    QRandomGenerator rng(2026);
    QStringList script;
    for (int i = 0; i < scriptWords; ++i) {
        // Up to eight letters of a random word, as far as people type before
        // they pick from the list.
        script.append(words.at(rng.bounded(int(words.size()))).left(8));
    }
    std::printf("word list: %s (%lld words)\n", qPrintable(source), (long long)words.size());
    run("348k", words, script, markdown);
    run("1M", itemsOf(words, 1000000), script, markdown);
    return 0;
}
