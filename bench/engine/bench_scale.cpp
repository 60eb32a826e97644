// The engine at scale, side by side with the baselines in one run: wide
// alphabets, heap per item, clearing, Sorted order keystrokes and rotation,
// objects filled in turn, shuffled input. Each case runs its competitors
// alternately, a few times, and reports medians (percentiles for the
// keystrokes). A plain executable: it prints one Markdown table per case.
//
//   zelcompletion-bench-scale [--quick] [--rounds N] [--memory-only] [--only CASE] [--write-million FILE]
//
// --only runs one case: wide, memory, interleaved, keystrokes, shuffled or prefix.
// --quick leaves out the 1M cases; --write-million writes the 1M list, one
// item a line, for the keystroke benchmark's --dict, and stops. Other arguments are ignored (scripts/bench
// passes Google Benchmark options to every executable).
#include <ZelCompletion>

#include "benchwords.h"
#include "zelcomptreenode_p.h"
#include "zelzoneallocator_p.h"

#include <QApplication>
#include <QCollator>
#include <QCompleter>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QStringListModel>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace
{
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's samples in the order they were measured. An even
// count gives the upper of the two middle values, and no samples give 0.
double median(std::vector<double> v)
{
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    // The index is cut to the last element. With 150 samples, 0.99 gives 148.5 and reads index
    // 148, while 1.0 gives 150 and reads index 149, the maximum.
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size())));
    return v[i];
}

// Bytes the C library's heap has handed out and not got back.
double heapBytes()
{
#ifdef __GLIBC__
    // Large allocations get their own mappings, which uordblks leaves out and hblkhd counts. The
    // sum is needed to see both small strings and big blocks.
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks) + double(m.hblkhd);
#else
    return 0;
#endif
}

// The process's resident set, in bytes.
double residentBytes()
{
    // The second field of statm is the number of resident pages, converted here at 4096 bytes a
    // page. Where the file can't be opened the result is 0.
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * 4096.0 : 0;
}

// Decimal megabytes of 1,000,000 bytes, not 1,048,576.
double mb(double bytes)
{
    return bytes / 1e6;
}

// A deep copy: the strings of the result share nothing with @p l, so that a
// model built from it owns its text as it would after reading a file.
QStringList deepCopy(const QStringList &l)
{
    QStringList out;
    out.reserve(l.size());
    for (const QString &s : l) {
        // Building from a pointer and a length copies the characters. Appending s itself would
        // only add a reference to the shared text.
        out.append(QString(s.constData(), s.size()));
    }
    return out;
}

// Distinct items of four CJK characters whose first characters spread over
// 20,000 code points, or of 26 letters (lengths 4 to 6), in random order.
QStringList wideItems(int count, bool cjk, quint32 seed)
{
    QRandomGenerator rng(seed);
    QSet<QString> seen;
    QStringList items;
    items.reserve(count);
    // Duplicates are drawn again, so the loop ends only if enough distinct items exist. The 26
    // letters give about 321 million strings of length 4 to 6, far above the million asked for.
    while (items.size() < count) {
        QString s;
        if (cjk) {
            // The highest value is 0x4E00 + 19999 = 0x9C1F, so each character is a single UTF-16
            // unit and left(1) returns a whole one.
            s.append(QChar(char16_t(0x4E00 + rng.bounded(20000))));
            for (int i = 0; i < 3; ++i) {
                // The later characters come from 2,000 code points only, so the widest branching
                // is at the root.
                s.append(QChar(char16_t(0x4E00 + rng.bounded(2000))));
            }
        } else {
            const int length = 4 + int(rng.bounded(3));
            for (int i = 0; i < length; ++i) {
                s.append(QChar(char16_t('a' + rng.bounded(26))));
            }
        }
        if (!seen.contains(s)) {
            seen.insert(s);
            items.append(s);
        }
    }
    return items;
}

// Times setItems() alone, leaving out construction and setOrder(). The caller gets the filled
// object through @p keep, replacing what the pointer held.
double buildMs(const QStringList &items, ZelCompletion::CompOrder order, std::unique_ptr<ZelCompletion> *keep = nullptr)
{
    auto c = std::make_unique<ZelCompletion>();
    c->setOrder(order);
    const auto start = Clock::now();
    c->setItems(items);
    const double ms = msSince(start);
    // The time is already taken here, so destroying an object that nobody keeps doesn't count.
    if (keep) {
        *keep = std::move(c);
    }
    return ms;
}

// The median time of one call of @p call per text, in microseconds.
double medianUs(const QStringList &texts, const std::function<void(const QString &)> &call)
{
    // One clock pair and one std::function call are part of every sample, the same for all
    // competitors. They weigh most on the shortest calls.
    std::vector<double> us;
    us.reserve(size_t(texts.size()));
    for (const QString &t : texts) {
        const auto start = Clock::now();
        call(t);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return median(us);
}

QStringList randomPrefixes(const QStringList &items, int count, quint32 seed)
{
    // A fixed seed gives the same prefixes for the same list. @p items must not be empty, and a
    // word shorter than the drawn length is taken whole.
    QRandomGenerator rng(seed);
    QStringList out;
    for (int i = 0; i < count; ++i) {
        const QString &w = items.at(rng.bounded(int(items.size())));
        out.append(w.left(1 + int(rng.bounded(4))));
    }
    return out;
}

// Set once from --rounds and kept at 1 or more, since every case takes its medians over this many
// repetitions.
int g_rounds = 3;

// ---- wide alphabets

void wideAlphabets(const std::vector<int> &sizes)
{
    std::printf("\n### Wide alphabets\n\n");
    std::printf("Items of four CJK characters whose first characters spread over 20,000 code points "
                "(the root gets about 20,000 children) against items of 4 to 6 of 26 letters, both in random "
                "order; `setItems` into a new object, median of %d. Baselines: append and `sort()` a QStringList; "
                "a QCompleter over a QStringListModel with its first query.\n\n",
                g_rounds);
    std::printf("| Items | Order | CJK ms | CJK ns/item | letters ms | letters ns/item | CJK / letters | QStringList "
                "sort ms (CJK) | QCompleter ms (CJK) |\n");
    std::printf("|---:|---|---:|---:|---:|---:|---:|---:|---:|\n");
    for (int n : sizes) {
        // Both kinds start from the same seed but use separate generators, so changing how one is
        // drawn leaves the other as it was.
        const QStringList cjk = wideItems(n, true, 14);
        const QStringList letters = wideItems(n, false, 14);
        for (auto order : {ZelCompletion::Insertion, ZelCompletion::Sorted}) {
            std::vector<double> a, b, sortMs, completerMs;
            // CJK and letters alternate within a round, so a slow phase of the machine touches
            // both and the ratio stays usable.
            for (int r = 0; r < g_rounds; ++r) {
                a.push_back(buildMs(cjk, order));
                b.push_back(buildMs(letters, order));
                // The baselines know no completion order, so they run only with the first one. In
                // the Sorted row their vectors stay empty and the cells are printed blank.
                if (order == ZelCompletion::Insertion) {
                    auto start = Clock::now();
                    QStringList l;
                    for (const QString &s : cjk) {
                        l.append(s);
                    }
                    l.sort();
                    sortMs.push_back(msSince(start));
                    // Covers making the model, the completer and its first query. The time is read
                    // before the two are destroyed at the end of the block.
                    start = Clock::now();
                    QStringListModel model(cjk);
                    QCompleter completer(&model);
                    completer.setCompletionPrefix(cjk.constFirst().left(1));
                    (void)completer.completionCount();
                    completerMs.push_back(msSince(start));
                }
            }
            const double ma = median(a), mb_ = median(b);
            // Milliseconds times 1e6 divided by the items gives nanoseconds per item: 100 ms for
            // 100,000 items is 1000. The qPrintable() results live only until the end of this
            // statement, so they are made inside the call.
            std::printf("| %d | %s | %.1f | %.0f | %.1f | %.0f | %.2f | %s | %s |\n", n,
                        order == ZelCompletion::Sorted ? "Sorted" : "Insertion", ma, ma * 1e6 / n, mb_, mb_ * 1e6 / n,
                        ma / mb_, sortMs.empty() ? "" : qPrintable(QString::number(median(sortMs), 'f', 1)),
                        completerMs.empty() ? "" : qPrintable(QString::number(median(completerMs), 'f', 1)));
        }
        // Lookups on the wide root: ShortAuto on the root's last child, and
        // the floor, a binary search in the sorted list.
        std::unique_ptr<ZelCompletion> c;
        buildMs(cjk, ZelCompletion::Insertion, &c);
        c->setCompletionMode(ZelCompletion::CompletionShortAuto);
        const QString last = cjk.constLast().left(1);
        QStringList sorted = cjk;
        std::sort(sorted.begin(), sorted.end());
        QStringList probes;
        for (int i = 0; i < 2000; ++i) {
            // Odd probes repeat one character and even ones take the first character of the item
            // at that index, 1000 of each. The list must therefore hold at least 2,000 items.
            probes.append(i % 2 ? last : cjk.at(i).left(1));
        }
        std::vector<double> engine, floor;
        // Each round adds the median of one pass over the probes, and the table shows the median
        // of these. Engine and floor take turns here as well.
        for (int r = 0; r < g_rounds; ++r) {
            engine.push_back(medianUs(probes, [&c](const QString &t) {
                (void)c->makeCompletion(t);
            }));
            // lower_bound needs the list ordered by the same operator< that std::sort used on it
            // above.
            floor.push_back(medianUs(probes, [&sorted](const QString &t) {
                auto it = std::lower_bound(sorted.cbegin(), sorted.cend(), t);
                (void)it;
            }));
        }
        std::printf("| %d | ShortAuto `makeCompletion` of a first character (half of them the root's last child) | "
                    "%.3f us | | | | | lower_bound %.3f us | |\n",
                    n, median(engine), median(floor));
    }
}

// ---- memory, clearing

void memoryAndClearing(const std::vector<std::pair<QString, QStringList>> &lists)
{
    std::printf("\n### Memory and clearing\n\n");
    std::printf("Heap growth (glibc `mallinfo2`) while building, in MB: `ZelCompletion::setItems` (Insertion "
                "order) against a QStringListModel over a deep copy of the words plus a QCompleter with its first "
                "query; the raw UTF-16 of the words for scale. Then `clear()` and destruction of a full object, "
                "and the resident set after the clear. Medians of %d.\n\n",
                g_rounds);
    std::printf("| Words | raw UTF-16 MB | ZelCompletion heap MB | QCompleter heap MB | Zel / QCompleter | Zel / raw | "
                "build ms | clear() ms | destruction ms | clear / build | RSS before / built / cleared MB |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|\n");
    for (const auto &entry : lists) {
        const QStringList &words = entry.second;
        double raw = 0;
        for (const QString &w : words) {
            // Two bytes per UTF-16 unit, without string headers or terminators, so this is the
            // bare text only.
            raw += double(w.size()) * 2;
        }
        std::vector<double> zelHeap, qcHeap, build, clearMs, destroyMs;
        double rssBefore = 0, rssBuilt = 0, rssCleared = 0;
        for (int r = 0; r < g_rounds; ++r) {
            {
                // Taken anew in each round, so whatever earlier rounds left on the heap isn't
                // charged to this one. The object lives in its own block and is gone before the
                // completer's baseline is read.
                const double before = heapBytes();
                // The three resident set figures are overwritten in each round, so the table shows
                // those of the last round, not medians.
                rssBefore = residentBytes();
                auto c = std::make_unique<ZelCompletion>();
                auto start = Clock::now();
                c->setItems(words);
                build.push_back(msSince(start));
                // Must be read while the object is still full, before clear().
                zelHeap.push_back(heapBytes() - before);
                rssBuilt = residentBytes();
                start = Clock::now();
                c->clear();
                clearMs.push_back(msSince(start));
                rssCleared = residentBytes();
                // The clear emptied the object, so it is filled again, untimed, to measure the
                // destruction of a full one.
                c->setItems(words);
                start = Clock::now();
                c.reset();
                destroyMs.push_back(msSince(start));
            }
            {
                const double before = heapBytes();
                // Without the deep copy the model would share its text with the word list, and the
                // heap growth would leave that text out.
                auto model = std::make_unique<QStringListModel>(deepCopy(words));
                // Declared after the model, so it is destroyed before the model it points to.
                auto completer = std::make_unique<QCompleter>(model.get());
                // The first query makes the completer build its index, which belongs to the memory
                // compared here. It takes the first word, so the list must not be empty.
                completer->setCompletionPrefix(words.constFirst().left(1));
                (void)completer->completionCount();
                qcHeap.push_back(heapBytes() - before);
            }
        }
        const double zh = median(zelHeap), qh = median(qcHeap), b = median(build), cl = median(clearMs);
        std::printf("| %s | %.1f | %.1f | %.1f | %.2f | %.2f | %.1f | %.2f | %.2f | %.3f | %.0f / %.0f / %.0f |\n",
                    qPrintable(entry.first), mb(raw), mb(zh), mb(qh), zh / qh, zh / raw, b, cl, median(destroyMs),
                    cl / b, mb(rssBefore), mb(rssBuilt), mb(rssCleared));
    }
}

// ---- objects filled in turn

void interleaved(const QStringList &words)
{
    std::printf("\n### Objects filled in turn\n\n");
    std::printf("A big object reloads the whole word list (`setItems`) five times while a small one gains 2,000 "
                "items between the reloads; heap (MB) and allocator blocks after each reload, then after clearing "
                "the big one.\n\n");
    std::printf("| After | heap MB | blocks |\n|---|---:|---:|\n");
    // Both objects draw their nodes from this one static allocator, so blocks for the small tree
    // can come between those of the big one.
    ZelZoneAllocator *alloc = ZelCompTreeNode::m_alloc.data();
    const double base = heapBytes();
    ZelCompletion big;
    ZelCompletion small;
    // Counts on across the rounds, so every item of the small object is new: 0 to 1999 in the
    // first round, 8000 to 9999 in the fifth.
    int n = 0;
    for (int round = 1; round <= 5; ++round) {
        big.setItems(words);
        for (int i = 0; i < 2000; ++i) {
            small.addItem(QStringLiteral("small %1").arg(n++));
        }
        // The heap figure is the growth since base, while the block count is the allocator's total
        // at this moment.
        std::printf("| reload %d | %.1f | %u |\n", round, mb(heapBytes() - base), alloc->blockCount());
    }
    // The small object still holds its 10,000 items, so neither figure is expected to fall back to
    // its starting value.
    big.clear();
    std::printf("| big one cleared | %.1f | %u |\n", mb(heapBytes() - base), alloc->blockCount());
}

// ---- keystrokes and rotation per order

// What a dropdown line edit asks per keystroke: the completion, then the
// list for the popup.
struct Keystroke {
    QString text;
    // True exactly once per word, at its start. keystrokes() relies on this to find where one word
    // ends and the next begins.
    bool firstLetter;
};

std::vector<Keystroke> typingScript(const QStringList &words, int count)
{
    QRandomGenerator rng(300);
    std::vector<Keystroke> script;
    for (int i = 0; i < count; ++i) {
        QString w;
        // Draws until a word consists of ASCII letters only, so words with apostrophes or accents
        // are passed over. The list must contain at least one such word or the loop never ends.
        do {
            w = words.at(rng.bounded(int(words.size())));
        } while (w.isEmpty() || !std::all_of(w.cbegin(), w.cend(), [](QChar c) {
                     return c.isLetter() && c.unicode() < 128;
                 }));
        for (qsizetype k = 1; k <= w.size(); ++k) {
            script.push_back({w.left(k), k == 1});
            // Nothing is deleted after the first letter, so the text never becomes empty. A
            // Backspace at the third letter of "cat" gives c, ca, cat, ca, cat.
            if (k > 1 && rng.bounded(100) < 8) {
                // Going back from two letters to one also leaves a single letter, but it isn't
                // marked as the first, because no new word starts there.
                script.push_back({w.left(k - 1), false}); // Backspace
                script.push_back({w.left(k), false});
            }
        }
    }
    return script;
}

void keystrokes(const QString &name, const QStringList &words)
{
    std::printf("\n### Dropdown keystrokes by order, %s\n\n", qPrintable(name));
    std::printf("The engine's share of a dropdown keystroke (`makeCompletion` in CompletionDropdown, then "
                "`allMatches()` for the popup), over a script of 300 random words typed letter by letter with 8 %% "
                "Backspaces; the orders take turns word by word, %d rounds. A sorter that counts its calls "
                "shows how often the Sorted order sorts per keystroke.\n\n",
                g_rounds);
    const std::vector<Keystroke> script = typingScript(words, 300);
    ZelCompletion objects[3];
    // Insertion has to stay at index 0, as the ratio columns of the table divide by the figures at
    // that index.
    const ZelCompletion::CompOrder orders[3] = {ZelCompletion::Insertion, ZelCompletion::Sorted,
                                                ZelCompletion::Weighted};
    for (int i = 0; i < 3; ++i) {
        objects[i].setOrder(orders[i]);
        objects[i].setItems(words);
        objects[i].setCompletionMode(ZelCompletion::CompletionDropdown);
    }
    std::vector<double> times[3];
    std::vector<double> first[3];
    for (int r = 0; r < g_rounds; ++r) {
        size_t k = 0;
        while (k < script.size()) {
            // Finds the end of the word that starts at k. For "to" and "at" the script is t, to,
            // a, at, so the first word spans indexes 0 to 1 and end is 2.
            size_t end = k + 1;
            while (end < script.size() && !script[end].firstLetter) {
                ++end;
            }
            // An order types the whole word before the next one has its turn, so each object sees
            // the texts in the sequence a user would produce, including the step from one prefix
            // to a longer one.
            for (int i = 0; i < 3; ++i) {
                for (size_t j = k; j < end; ++j) {
                    // One sample covers the completion and the list for the popup together, as
                    // both are due before the popup can be shown.
                    const auto start = Clock::now();
                    (void)objects[i].makeCompletion(script[j].text);
                    (void)objects[i].allMatches();
                    const double ms = msSince(start);
                    times[i].push_back(ms);
                    // First letters are kept a second time on their own, and they also remain part
                    // of the overall figures.
                    if (script[j].firstLetter) {
                        first[i].push_back(ms);
                    }
                }
            }
            k = end;
        }
    }
    int sorts = 0;
    // A separate object, so that the custom sorter has no influence on the times measured above.
    ZelCompletion counting;
    counting.setOrder(ZelCompletion::Sorted);
    counting.setItems(words);
    counting.setCompletionMode(ZelCompletion::CompletionDropdown);
    QCollator collator;
    // The lambda holds references to the counter and the collator, so both must exist whenever the
    // object sorts.
    counting.setSorterFunction([&sorts, &collator](QStringList &l) {
        ++sorts;
        std::stable_sort(l.begin(), l.end(), [&collator](const QString &a, const QString &b) {
            return collator.compare(a, b) < 0;
        });
    });
    // Runs through the script once and untimed, whatever the number of rounds, because only the
    // number of sorter calls matters.
    for (const Keystroke &k : script) {
        (void)counting.makeCompletion(k.text);
        (void)counting.allMatches();
    }
    std::printf("| Order | median ms | p99 ms | max ms | first letter median ms | first letter max ms | p99 / "
                "Insertion | first letter max / Insertion |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|\n");
    // The p99 and first letter ratios are relative to Insertion, so its own row shows 1.00 unless
    // its figures are 0.
    for (int i = 0; i < 3; ++i) {
        std::printf("| %s | %.3f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f |\n",
                    i == 0       ? "Insertion"
                        : i == 1 ? "Sorted"
                                 : "Weighted",
                    median(times[i]), percentile(times[i], 0.99), percentile(times[i], 1.0), median(first[i]),
                    percentile(first[i], 1.0), percentile(times[i], 0.99) / percentile(times[0], 0.99),
                    percentile(first[i], 1.0) / percentile(first[0], 1.0));
    }
    std::printf("\nSorter runs: %d for %zu keystrokes (a custom sorter; the default one also narrows the held "
                "list as the user types on).\n",
                sorts, script.size());

    // Rotation through the matches of the most frequent first letter.
    QHash<QChar, int> firstLetters;
    for (const QString &w : words) {
        // Counts entries of the list by their first UTF-16 unit, so no word may be empty.
        ++firstLetters[w.at(0)];
    }
    QChar letter;
    int best = 0;
    for (auto it = firstLetters.cbegin(); it != firstLetters.cend(); ++it) {
        if (it.value() > best) {
            best = it.value();
            letter = it.key();
        }
    }
    std::printf(
        "\n| `nextMatch()` over the %d matches of \"%s\" | first step us | later steps, mean us |\n|---|---:|---:|\n",
        best, qPrintable(QString(letter)));
    for (int i = 0; i < 3; ++i) {
        ZelCompletion &c = objects[i];
        // The timing loop left the objects in CompletionDropdown, so the mode is changed before
        // the rotation starts.
        c.setCompletionMode(ZelCompletion::CompletionAuto);
        (void)c.makeCompletion(QString(letter)); // leaves the accumulator empty
        // The first step is timed apart, so that work done only once at the start doesn't enter
        // the mean of the later steps.
        auto start = Clock::now();
        (void)c.nextMatch();
        const double firstUs = msSince(start) * 1000;
        const int steps = 2000;
        start = Clock::now();
        for (int s = 0; s < steps; ++s) {
            (void)c.nextMatch();
        }
        // Milliseconds times 1000 over 2000 steps: a loop of 4 ms is 2 us a step.
        const double laterUs = msSince(start) * 1000 / steps;
        std::printf("| %s | %.0f | %.3f |\n", i == 0 ? "Insertion" : i == 1 ? "Sorted" : "Weighted", firstUs, laterUs);
    }
}

// ---- shuffled input

void shuffled(const std::vector<std::pair<QString, QStringList>> &lists)
{
    std::printf("\n### Shuffled input\n\n");
    std::printf("`setItems` of the list sorted against the same list shuffled (Insertion order), then the "
                "median ShortAuto and Dropdown `makeCompletion` over 1,000 random prefixes of 1 to 4 letters on "
                "each tree. Medians of %d.\n\n",
                g_rounds);
    std::printf("| Words | sorted ns/item | shuffled ns/item | shuffled / sorted | ShortAuto us, sorted / shuffled "
                "tree | Dropdown us, sorted / shuffled tree |\n");
    std::printf("|---|---:|---:|---:|---|---|\n");
    for (const auto &entry : lists) {
        QStringList sortedList = entry.second;
        // Sorted here in any case, so the comparison doesn't depend on the order in which the list
        // arrives.
        std::sort(sortedList.begin(), sortedList.end());
        QStringList shuffledList = sortedList;
        // Created anew for each list, so the shuffle of one list doesn't depend on which others
        // ran before it.
        QRandomGenerator rng(2026);
        std::shuffle(shuffledList.begin(), shuffledList.end(), rng);
        // Drawn once per list and used on both trees in all rounds, so that the queries are
        // identical and only the insertion order differs.
        const QStringList prefixes = randomPrefixes(sortedList, 1000, 5);
        std::vector<double> a, b, qa[2], qb[2];
        for (int r = 0; r < g_rounds; ++r) {
            // Both trees are built afresh in each round and stay alive together while they are
            // queried.
            std::unique_ptr<ZelCompletion> c1, c2;
            a.push_back(buildMs(sortedList, ZelCompletion::Insertion, &c1));
            b.push_back(buildMs(shuffledList, ZelCompletion::Insertion, &c2));
            // Selects the slot for the mode: 0 is ShortAuto and 1 is Dropdown, the sequence of the
            // loop below and of the table columns.
            int m = 0;
            for (auto mode : {ZelCompletion::CompletionShortAuto, ZelCompletion::CompletionDropdown}) {
                c1->setCompletionMode(mode);
                c2->setCompletionMode(mode);
                qa[m].push_back(medianUs(prefixes, [&c1](const QString &p) {
                    (void)c1->makeCompletion(p);
                }));
                qb[m].push_back(medianUs(prefixes, [&c2](const QString &p) {
                    (void)c2->makeCompletion(p);
                }));
                ++m;
            }
        }
        const double n = double(sortedList.size());
        std::printf("| %s | %.0f | %.0f | %.2f | %.2f / %.2f | %.1f / %.1f |\n", qPrintable(entry.first),
                    median(a) * 1e6 / n, median(b) * 1e6 / n, median(b) / median(a), median(qa[0]), median(qb[0]),
                    median(qa[1]), median(qb[1]));
    }
}

// ---- the keep-figures: completion in the prefix modes at 1M

void prefixModes(const std::vector<std::pair<QString, QStringList>> &lists)
{
    std::printf("\n### Prefix modes\n\n| Words | Auto median us | ShortAuto median us |\n|---|---:|---:|\n");
    for (const auto &entry : lists) {
        ZelCompletion c;
        // The tree is built once and untimed, as only the queries are measured here.
        c.setItems(entry.second);
        const QStringList prefixes = randomPrefixes(entry.second, 1000, 9);
        double us[2];
        int m = 0;
        for (auto mode : {ZelCompletion::CompletionAuto, ZelCompletion::CompletionShortAuto}) {
            c.setCompletionMode(mode);
            std::vector<double> runs;
            // All rounds of one mode run in a row here, before the next mode is set.
            for (int r = 0; r < g_rounds; ++r) {
                runs.push_back(medianUs(prefixes, [&c](const QString &p) {
                    (void)c.makeCompletion(p);
                }));
            }
            us[m++] = median(runs);
        }
        std::printf("| %s | %.2f | %.2f |\n", qPrintable(entry.first), us[0], us[1]);
    }
}
}

int main(int argc, char **argv)
{
    // Has to happen before QApplication is constructed, since that is when the platform plugin is
    // loaded.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    bool quick = false;
    bool memoryOnly = false;
    QString millionFile;
    QString only;
    // Read from the application object, which has already taken out the options Qt handles itself.
    const QStringList args = app.arguments();
    // An option with a value counts only when another argument follows it, and ++i then steps over
    // that value so it isn't read as an option.
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--quick")) {
            quick = true;
        } else if (args.at(i) == QLatin1String("--memory-only")) {
            memoryOnly = true;
        } else if (args.at(i) == QLatin1String("--write-million") && i + 1 < args.size()) {
            millionFile = args.at(++i);
        } else if (args.at(i) == QLatin1String("--only") && i + 1 < args.size()) {
            only = args.at(++i);
        } else if (args.at(i) == QLatin1String("--rounds") && i + 1 < args.size()) {
            // toInt() gives 0 for text that isn't a number, which the lower bound turns into one
            // round.
            g_rounds = std::max(1, args.at(++i).toInt());
        }
    }
    QStringList words = BenchWords::wordList();
    QString source = QStringLiteral("american-english-huge");
    if (words.isEmpty()) {
        words = BenchWords::pseudoWords(348000, 348, 3);
        source = QStringLiteral("generated");
    }
    // The front is the plain word list and the back the largest one. In a quick run the list has a
    // single entry, so both are the same.
    std::vector<std::pair<QString, QStringList>> lists;
    lists.emplace_back(QStringLiteral("%1 (%2)").arg(words.size()).arg(source), words);
    // The million list is also made in a quick run when it is to be written to a file.
    if (!quick || !millionFile.isEmpty()) {
        // The word list plus pseudo-words up to a million.
        QStringList million = words;
        QSet<QString> seen(words.cbegin(), words.cend());
        // Asks for a full million although fewer are needed, so that enough remain after those
        // already in the word list are dropped. With 348,000 words, 652,000 have to be added.
        for (const QString &w : BenchWords::pseudoWords(1000000, 1000, 3)) {
            // Stops at exactly one million. A word list that is already that long gets nothing
            // added.
            if (million.size() >= 1000000) {
                break;
            }
            if (!seen.contains(w)) {
                million.append(w);
            }
        }
        lists.emplace_back(QStringLiteral("1,000,000 (the list and pseudo-words)"), million);
    }
    // Handled before the first table line is printed, so standard output stays empty in this mode.
    if (!millionFile.isEmpty()) {
        QFile out(millionFile);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return 1;
        }
        // The condition above made sure that the last list is the million one. join() puts a line
        // break between the items but none after the last.
        out.write(lists.back().second.join(QLatin1Char('\n')).toUtf8());
        return 0;
    }
    std::printf("## Engine at scale (%s, %d rounds)\n", quick ? "quick" : "full", g_rounds);
    // Takes precedence over --only, whose value has no effect in this case.
    if (memoryOnly) {
        memoryAndClearing(lists);
        return 0;
    }
    // Without --only every case runs. A name that matches none of them runs nothing and leaves
    // just the heading.
    auto runs = [&only](const char *name) {
        return only.isEmpty() || only == QLatin1String(name);
    };
    if (runs("wide")) {
        wideAlphabets(quick ? std::vector<int>{100000} : std::vector<int>{100000, 1000000});
    }
    if (runs("memory")) {
        memoryAndClearing(lists);
    }
    if (runs("interleaved")) {
        interleaved(words);
    }
    if (runs("keystrokes")) {
        keystrokes(lists.front().first, words);
        // In a quick run the last list is the plain one again, so a second pass would only repeat
        // the table above.
        if (!quick) {
            keystrokes(lists.back().first, lists.back().second);
        }
    }
    if (runs("shuffled")) {
        shuffled(lists);
    }
    if (runs("prefix")) {
        prefixModes(lists);
    }
    return 0;
}
