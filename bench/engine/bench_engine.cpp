// Engine benchmarks over a large word list: building the tree in each order,
// its memory, and the queries a completing widget makes while the user types.
// Baselines in the same run: a sorted QStringList and a QCompleter over a
// QStringListModel of the same words.
#include <ZelCompletion>

#include "benchwords.h"
#include "zelcomptreenode_p.h"
#include "zelzoneallocator_p.h"

#include <QApplication>
#include <QCompleter>
#include <QRandomGenerator>
#include <QStringListModel>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace
{
// Filled once by makeData() and read-only afterwards, so every benchmark in the run works on the
// same words, order and prefixes.
struct Data {
    QString source;
    QStringList words; // in the order of the file
    QStringList shuffled; // the same words in a fixed random order
    QStringList prefixes; // 1000 prefixes of 1 to 4 letters of random words
    QString oneLetter; // the most frequent first letter
    qsizetype nodes = 0; // tree nodes for these words, root included
};

// One generator serves first the shuffle and then the prefixes, so a draw added or moved in
// between changes the later inputs and makes runs incomparable with earlier ones.
Data makeData()
{
    Data d;
    d.words = BenchWords::wordList();
    d.source = QString::fromLatin1(BenchWords::wordListPath);
    // Without the word list the run goes on with generated words, and source records this for the
    // context printed with the results.
    if (d.words.isEmpty()) {
        d.words = BenchWords::pseudoWords(348000, 348);
        d.source = QStringLiteral("generated");
    }
    QRandomGenerator rng(2026);
    d.shuffled = d.words;
    std::shuffle(d.shuffled.begin(), d.shuffled.end(), rng);

    for (int i = 0; i < 1000; ++i) {
        const QString &w = d.words.at(rng.bounded(int(d.words.size())));
        // bounded(4) gives 0 to 3, hence lengths 1 to 4. left() returns the whole word when it is
        // shorter, so "go" asked for four letters stays "go".
        d.prefixes.append(w.left(1 + int(rng.bounded(4))));
    }

    QHash<QChar, int> firstLetters;
    for (const QString &w : d.words) {
        // at(0) needs a non-empty word, so the list must hold no empty string.
        ++firstLetters[w.at(0)];
    }
    int best = 0;
    for (auto it = firstLetters.cbegin(); it != firstLetters.cend(); ++it) {
        // The strict comparison keeps the letter met first on a tie, and a QHash has no fixed
        // iteration order.
        if (it.value() > best) {
            best = it.value();
            d.oneLetter = it.key();
        }
    }

    // One node per distinct prefix, one end marker per distinct word, and
    // the root.
    QStringList sorted = d.words;
    // Sorting puts words with a common beginning next to each other, so comparing a word with its
    // predecessor alone finds all of its prefixes that were already counted.
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    d.nodes = 1;
    QString previous;
    for (const QString &w : sorted) {
        qsizetype common = 0;
        while (common < w.size() && common < previous.size() && w.at(common) == previous.at(common)) {
            ++common;
        }
        // For "car", "cart" and "cat" the shared lengths are 0, 3 and 2, which adds 4, 2 and 2
        // nodes to the root: 9 in all, made of five prefixes, three end markers and the root.
        d.nodes += w.size() - common + 1;
        previous = w;
    }
    return d;
}

// The static is built at the first call. main() makes that call before the benchmarks start, which
// keeps reading and sorting the words out of their times.
const Data &data()
{
    static const Data d = makeData();
    return d;
}

// One completion object per order, filled once and shared by the query
// benchmarks.
ZelCompletion &filled(ZelCompletion::CompOrder order)
{
    // Indexed by the value of the order, so these values must stay within 0 to 2. Since the
    // objects are shared, a completion mode set by one benchmark is still there for the next.
    static std::unique_ptr<ZelCompletion> objects[3];
    std::unique_ptr<ZelCompletion> &c = objects[order];
    if (!c) {
        c = std::make_unique<ZelCompletion>();
        // The order is set while the object is still empty, so that all items go in under it.
        c->setOrder(order);
        c->setItems(data().words);
    }
    return *c;
}

// The table follows the numeric values of CompOrder and has to change along with them.
const char *orderName(int order)
{
    static const char *names[] = {"Sorted", "Insertion", "Weighted"};
    return names[order];
}

const char *modeName(int mode)
{
    // Index 0 is a filler, as the named modes start at 1.
    static const char *names[] = {"", "None", "Auto", "ShortAuto", "Manual", "Dropdown", "DropdownAuto"};
    return names[mode];
}

using Clock = std::chrono::steady_clock;

// The median of one call of @p call per prefix, in nanoseconds.
template<typename Call>
double medianNs(const QStringList &prefixes, Call call)
{
    // Each call is timed on its own, so a few slow prefixes don't shift the result as they would a
    // mean. @p prefixes must not be empty, because the middle element is read unconditionally.
    std::vector<double> ns;
    ns.reserve(size_t(prefixes.size()));
    for (const QString &p : prefixes) {
        const auto start = Clock::now();
        call(p);
        ns.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
    }
    // nth_element places only the middle value, which is cheaper than a full sort. With 1000
    // samples it is index 500, the upper of the two middle ones.
    std::nth_element(ns.begin(), ns.begin() + qsizetype(ns.size() / 2), ns.end());
    return ns[ns.size() / 2];
}

void BM_Build(benchmark::State &state)
{
    const auto order = ZelCompletion::CompOrder(state.range(0));
    const bool shuffled = state.range(1);
    const QStringList &words = shuffled ? data().shuffled : data().words;
    // The allocator is a static member of the node class and so also serves the trees kept by
    // filled(). Only the difference in its block count belongs to the object built here.
    ZelZoneAllocator *alloc = ZelCompTreeNode::m_alloc.data();
    unsigned int blocks = 0;
    for (auto _ : state) {
        const unsigned int before = alloc->blockCount();
        auto c = std::make_unique<ZelCompletion>();
        c->setOrder(order);
        c->setItems(words);
        benchmark::DoNotOptimize(c.get());
        // Counting blocks and destroying the tree stay out of the measured time. The count must be
        // read before reset(), while the tree still holds its blocks.
        state.PauseTiming();
        blocks = alloc->blockCount() - before;
        c.reset();
        state.ResumeTiming();
    }
    // Whole blocks are counted, so the bytes include the unused rest of the last block. The figure
    // is that of the last iteration.
    const double bytes = double(blocks) * double(alloc->blockSize());
    state.SetLabel(std::string(orderName(order)) + (shuffled ? ", shuffled list" : ", list in file order"));
    // The flags multiply the items by the iterations, divide by the time and invert the rate,
    // which leaves seconds per item: 348,000 items in 69.6 ms give 2e-7, shown as 200n.
    state.counters["ns_per_item"] = benchmark::Counter(
        double(words.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["tree_bytes_per_item"] = bytes / double(words.size());
    state.counters["tree_bytes_per_node"] = bytes / double(data().nodes);
    state.counters["nodes"] = double(data().nodes);
    state.counters["items"] = double(words.size());
}

void BM_QStringListSort(benchmark::State &state)
{
    const QStringList &words = data().words;
    for (auto _ : state) {
        // The list starts empty without a reserve, so its growth is part of the time, as is its
        // destruction at the end of each iteration.
        QStringList l;
        for (const QString &w : words) {
            l.append(w);
        }
        l.sort();
        benchmark::DoNotOptimize(l.constData());
    }
    state.counters["ns_per_item"] = benchmark::Counter(
        double(words.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_QCompleterSetup(benchmark::State &state)
{
    const QStringList &words = data().words;
    for (auto _ : state) {
        // Both objects are also destroyed inside the timed loop, the completer before the model it
        // points to.
        QStringListModel model(words);
        QCompleter completer(&model);
        // The first query builds the completer's own index.
        completer.setCompletionPrefix(data().prefixes.constFirst());
        benchmark::DoNotOptimize(completer.completionCount());
    }
    state.counters["ns_per_item"] = benchmark::Counter(
        double(words.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_MakeCompletion(benchmark::State &state)
{
    const auto mode = ZelCompletion::CompletionMode(state.range(0));
    ZelCompletion &c = filled(ZelCompletion::Insertion);
    c.setCompletionMode(mode);
    const QStringList &prefixes = data().prefixes;
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.makeCompletion(prefixes.at(i)));
        if (++i == prefixes.size()) {
            i = 0;
        }
    }
    state.SetLabel(modeName(mode));
    // A separate pass after the loop, so that the clock reads around each call don't burden the
    // time the framework measures.
    state.counters["median_ns"] = medianNs(prefixes, [&c](const QString &p) {
        benchmark::DoNotOptimize(c.makeCompletion(p));
    });
    // The Insertion object is shared, and BM_AllMatches and BM_SubstringCompletion use it without
    // setting a mode themselves.
    c.setCompletionMode(ZelCompletion::CompletionDropdown);
}

void BM_DropdownOneLetter(benchmark::State &state)
{
    const auto order = ZelCompletion::CompOrder(state.range(0));
    ZelCompletion &c = filled(order);
    c.setCompletionMode(ZelCompletion::CompletionDropdown);
    const QString letter = data().oneLetter;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.makeCompletion(letter));
    }
    state.SetLabel(QStringLiteral("%1, \"%2\"").arg(QLatin1String(orderName(order)), letter).toStdString());
    state.counters["matches"] = double(c.allMatches(letter).size());
}

void BM_AllMatches(benchmark::State &state)
{
    ZelCompletion &c = filled(ZelCompletion::Insertion);
    const QStringList &prefixes = data().prefixes;
    qsizetype i = 0;
    qsizetype total = 0;
    for (auto _ : state) {
        const QStringList l = c.allMatches(prefixes.at(i));
        total += l.size();
        if (++i == prefixes.size()) {
            i = 0;
        }
    }
    state.counters["median_ns"] = medianNs(prefixes, [&c](const QString &p) {
        benchmark::DoNotOptimize(c.allMatches(p));
    });
    // The mean over the calls really made. It equals the mean of the prefix set only when the
    // iterations end on a full cycle through it.
    state.counters["matches_per_call"] = double(total) / double(state.iterations());
}

void BM_SubstringCompletion(benchmark::State &state)
{
    ZelCompletion &c = filled(ZelCompletion::Insertion);
    const QStringList texts{QStringLiteral("tion"), QStringLiteral("qu"), QStringLiteral("x"), QStringLiteral("ing")};
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.substringCompletion(texts.at(i)));
        i = (i + 1) % texts.size();
    }
}

void BM_NextMatch(benchmark::State &state)
{
    const auto order = ZelCompletion::CompOrder(state.range(0));
    ZelCompletion &c = filled(order);
    c.setCompletionMode(ZelCompletion::CompletionDropdown);
    const QString prefix = data().prefixes.constFirst().left(2);
    // Sets the text whose matches nextMatch() steps through. The loop never resets it, so each
    // iteration continues from the previous one.
    c.makeCompletion(prefix);
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.nextMatch());
    }
    state.SetLabel(QStringLiteral("%1, \"%2\"").arg(QLatin1String(orderName(order)), prefix).toStdString());
    state.counters["matches"] = double(c.allMatches().size());
}
}

// The first argument is the order, the second tells whether the list is shuffled. Shuffled input
// is measured in Insertion order only.
BENCHMARK(BM_Build)
    ->Args({ZelCompletion::Insertion, 0})
    ->Args({ZelCompletion::Sorted, 0})
    ->Args({ZelCompletion::Weighted, 0})
    ->Args({ZelCompletion::Insertion, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_QStringListSort)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_QCompleterSetup)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// DenseRange includes both ends in steps of 1, so there is one run for each mode value in between.
BENCHMARK(BM_MakeCompletion)
    ->DenseRange(ZelCompletion::CompletionNone, ZelCompletion::CompletionDropdownAuto)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DropdownOneLetter)
    ->Arg(ZelCompletion::Insertion)
    ->Arg(ZelCompletion::Weighted)
    ->Arg(ZelCompletion::Sorted)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllMatches)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SubstringCompletion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextMatch)
    ->Arg(ZelCompletion::Insertion)
    ->Arg(ZelCompletion::Weighted)
    ->Arg(ZelCompletion::Sorted)
    ->Unit(benchmark::kNanosecond);

int main(int argc, char **argv)
{
    // The platform plugin is chosen in the QApplication constructor, so this has to come first. A
    // platform set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // Initialize() takes its own options out of argv, and whatever is left after that counts as an
    // error.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    const Data &d = data();
    // The context is printed when the run starts, so it must be added before
    // RunSpecifiedBenchmarks().
    benchmark::AddCustomContext("word_list", d.source.toStdString());
    benchmark::AddCustomContext("words", std::to_string(d.words.size()));
    benchmark::AddCustomContext("tree_nodes", std::to_string(d.nodes));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
