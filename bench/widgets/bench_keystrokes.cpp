/*
    This file is part of the ZelCompletion library.

    Keystroke latency of completing line edits over a large word list.

    One process, offscreen platform. A fixed script of keystrokes (words drawn
    with a fixed seed from the word list, typed letter by letter, with a
    Backspace now and then) goes into a ZelLineEdit in the dropdown and inline
    completion modes and into a QLineEdit with a QCompleter. Each keystroke is
    timed from the key event until the widget has updated its popup and all
    pending events (layout, paint) have been processed. The script runs in
    rounds through all widgets, forwards and backwards; the percentiles are
    taken over the keystrokes of all rounds.

    Usage: zelcompletion-bench-keystrokes [--words N] [--rounds N] [--dict FILE] [--markdown]
                                          [--slowest N] [--by-rows] [--no-qcompleter] [--orders]
                                          [--kinds] [--items N] [--letters N]
    --orders adds the dropdown modes over the same words in Sorted and Weighted order.
    --kinds adds the dropdown modes with every match kind on (folded) and a
    QCompleter with MatchContains, and compares each with prefix completion.
    --items N adds two-word phrases of the words until there are N items.
    --letters N types at most the first N letters of each word.
    Other arguments (such as Google Benchmark options from scripts/bench) are ignored.
*/

#include <zelcompletion.h>
#include <zelcompletionbox.h>
#include <zellineedit.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFile>
#include <QLineEdit>
#include <QStringListModel>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace
{
constexpr unsigned scriptSeed = 20261222;
constexpr const char *defaultDict = "/usr/share/dict/american-english-huge";

struct Keystroke {
    Qt::Key key;
    QString text;
    bool endOfWord = false; // reset the field after this key
};

struct Stats {
    QString name;
    int keystrokes = 0;
    double median = 0;
    double p99 = 0;
    double max = 0;
    double mean = 0;
    double meanRows = 0;
    // The slowest keystrokes: milliseconds, text after the key, rows shown.
    struct Slow {
        double ms;
        QString text;
        int rows;
    };
    std::vector<Slow> slowest;
    // Mean milliseconds by the number of rows shown after the key, split into
    // the key handling and the event processing after it.
    struct Bucket {
        int count = 0;
        double key = 0;
        double events = 0;
    };
    Bucket byRows[6];
};

const char *const bucketNames[6] = {"none", "1-7", "8-15", "16-100", "101-1000", "over 1000"};

int bucketOf(int rows)
{
    return rows == 0 ? 0 : rows <= 7 ? 1 : rows <= 15 ? 2 : rows <= 100 ? 3 : rows <= 1000 ? 4 : 5;
}

bool showByRows = false;

int slowestToShow = 0;

QStringList loadWords(const QString &path, bool *generated)
{
    QStringList words;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (!line.isEmpty()) {
                words.append(line);
            }
        }
    }
    *generated = words.isEmpty();
    if (words.isEmpty()) {
        // No word list installed: invent one of the same size and shape.
        std::mt19937 rng(scriptSeed);
        std::uniform_int_distribution<int> length(3, 12);
        std::uniform_int_distribution<int> letter(0, 25);
        std::set<QString> unique;
        while (unique.size() < 348000) {
            QString w;
            const int n = length(rng);
            for (int i = 0; i < n; ++i) {
                w.append(QChar(u'a' + letter(rng)));
            }
            unique.insert(w);
        }
        for (const QString &w : unique) {
            words.append(w);
        }
    }
    return words;
}

bool isTypable(const QString &word)
{
    if (word.size() < 2) {
        return false;
    }
    for (const QChar c : word) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) {
            return false;
        }
    }
    return true;
}

std::vector<Keystroke> makeScript(const QStringList &words, int wordCount, int maxLetters)
{
    std::mt19937 rng(scriptSeed);
    std::uniform_int_distribution<qsizetype> pick(0, words.size() - 1);
    std::uniform_int_distribution<int> chance(0, 99);
    std::vector<Keystroke> script;
    int drawn = 0;
    while (drawn < wordCount) {
        const QString &word = words.at(pick(rng));
        if (!isTypable(word)) {
            continue;
        }
        ++drawn;
        const int letters = maxLetters > 0 ? std::min(int(word.size()), maxLetters) : int(word.size());
        for (int i = 0; i < letters; ++i) {
            const QChar c = word.at(i);
            const Qt::Key key = Qt::Key(Qt::Key_A + (c.toLower().unicode() - u'a'));
            script.push_back({key, QString(c)});
            // Now and then a typo corrected at once: Backspace, then the letter again.
            if (i > 0 && chance(rng) < 8) {
                script.push_back({Qt::Key_Backspace, QString(QChar(0x08))});
                script.push_back({key, QString(c)});
            }
        }
        script.back().endOfWord = true;
    }
    return script;
}

// The words, then two-word phrases of random words up to @p count items.
QStringList withPhrases(const QStringList &words, qsizetype count)
{
    QStringList items = words;
    std::set<QString> seen(words.cbegin(), words.cend());
    std::mt19937 rng(scriptSeed + 1);
    std::uniform_int_distribution<qsizetype> pick(0, words.size() - 1);
    while (items.size() < count) {
        const QString phrase = words.at(pick(rng)) + QLatin1Char(' ') + words.at(pick(rng));
        if (seen.insert(phrase).second) {
            items.append(phrase);
        }
    }
    return items;
}

void flushEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

double percentile(const std::vector<double> &sorted, double p)
{
    if (sorted.empty()) {
        return 0;
    }
    const auto rank = static_cast<size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    return sorted[std::min(sorted.size() - 1, rank == 0 ? 0 : rank - 1)];
}

// One widget under test. rows() reports how many popup rows are shown after a
// key (for the summary, and as a check that the popup is really used);
// reset() clears the field and closes the popup between words (not timed).
struct Subject {
    QString name;
    std::unique_ptr<QWidget> window;
    QWidget *edit = nullptr;
    std::function<int()> rows;
    std::function<void()> reset;

    std::vector<double> times;
    std::vector<Stats::Slow> slow;
    double rowSum = 0;
    Stats stats;

    void type(const Keystroke &k)
    {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        QTest::sendKeyEvent(QTest::Click, edit, k.key, k.text, Qt::NoModifier);
        const auto handled = Clock::now();
        flushEvents();
        const auto stop = Clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
        const int shown = rows();
        rowSum += shown;
        Stats::Bucket &bucket = stats.byRows[bucketOf(shown)];
        ++bucket.count;
        bucket.key += std::chrono::duration<double, std::milli>(handled - start).count();
        bucket.events += std::chrono::duration<double, std::milli>(stop - handled).count();
        if (slowestToShow > 0) {
            slow.push_back({times.back(), edit->property("text").toString(), shown});
        }
    }

    Stats finish()
    {
        Stats s = stats;
        s.name = name;
        s.keystrokes = int(times.size());
        s.meanRows = rowSum / double(times.size());
        double sum = 0;
        for (double t : times) {
            sum += t;
        }
        s.mean = sum / double(times.size());
        std::sort(times.begin(), times.end());
        s.median = percentile(times, 0.5);
        s.p99 = percentile(times, 0.99);
        s.max = times.back();
        std::sort(slow.begin(), slow.end(), [](const Stats::Slow &x, const Stats::Slow &y) {
            return x.ms > y.ms;
        });
        slow.resize(std::min(slow.size(), size_t(slowestToShow)));
        s.slowest = slow;
        return s;
    }
};

void showWindow(Subject &subject)
{
    subject.edit->setGeometry(10, 10, 300, 30);
    subject.window->resize(320, 60);
    subject.window->show();
    // No window activation: the offscreen plugin activates every window it
    // shows, and a field that had the focus would lose it to the popup.
    if (!QTest::qWaitForWindowExposed(subject.window.get())) {
        std::fprintf(stderr, "window not exposed\n");
    }
}

std::unique_ptr<Subject> lineEditSubject(ZelCompletion::CompletionMode mode, ZelCompletion *completion)
{
    auto subject = std::make_unique<Subject>();
    subject->window = std::make_unique<QWidget>();
    auto *edit = new ZelLineEdit(subject->window.get());
    edit->setCompletionObject(completion);
    edit->setCompletionMode(mode);
    subject->edit = edit;
    subject->name =
        QStringLiteral("ZelLineEdit, %1")
            .arg(mode == ZelCompletion::CompletionDropdown           ? QStringLiteral("CompletionDropdown")
                     : mode == ZelCompletion::CompletionDropdownAuto ? QStringLiteral("CompletionDropdownAuto")
                                                                     : QStringLiteral("CompletionAuto"));
    if (completion->matchKinds() != ZelCompletion::Prefix) {
        subject->name += QStringLiteral(", all match kinds");
    }
    if (completion->order() == ZelCompletion::Sorted) {
        subject->name += QStringLiteral(", Sorted order");
    } else if (completion->order() == ZelCompletion::Weighted) {
        subject->name += QStringLiteral(", Weighted order");
    }
    subject->rows = [edit]() {
        ZelCompletionBox *box = edit->completionBox(false);
        return box && box->isVisible() ? box->count() : 0;
    };
    subject->reset = [edit, completion, mode]() {
        // The widgets share one object, and the last one set up would leave
        // its mode on it for all: each types with its own.
        completion->setCompletionMode(mode);
        if (ZelCompletionBox *box = edit->completionBox(false)) {
            box->hide();
        }
        edit->clear();
        flushEvents();
    };
    showWindow(*subject);
    return subject;
}

// maxVisibleRows 0 keeps QCompleter's default (7 rows shown at once).
std::unique_ptr<Subject> completerSubject(const QStringList &words, int maxVisibleRows = 0, bool contains = false)
{
    auto subject = std::make_unique<Subject>();
    subject->window = std::make_unique<QWidget>();
    auto *edit = new QLineEdit(subject->window.get());
    QStringList sorted = words;
    std::sort(sorted.begin(), sorted.end());
    auto *model = new QStringListModel(sorted, subject->window.get());
    auto *completer = new QCompleter(model, subject->window.get());
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setModelSorting(QCompleter::CaseSensitivelySortedModel);
    completer->setCaseSensitivity(Qt::CaseSensitive);
    if (maxVisibleRows > 0) {
        completer->setMaxVisibleItems(maxVisibleRows);
    }
    if (contains) {
        completer->setFilterMode(Qt::MatchContains);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
    }
    edit->setCompleter(completer);
    subject->edit = edit;
    subject->name = maxVisibleRows > 0 ? QStringLiteral("QLineEdit + QCompleter, %1 rows shown").arg(maxVisibleRows)
                                       : QStringLiteral("QLineEdit + QCompleter");
    if (contains) {
        subject->name += QStringLiteral(", MatchContains");
    }
    subject->rows = [completer]() {
        return completer->popup()->isVisible() ? completer->completionCount() : 0;
    };
    subject->reset = [edit, completer]() {
        completer->popup()->hide();
        edit->clear();
        flushEvents();
    };
    showWindow(*subject);
    return subject;
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);

    int wordCount = 300;
    int rounds = 2;
    QString dict = QString::fromLatin1(defaultDict);
    bool markdown = false;
    bool withCompleter = true;
    bool withOrders = false;
    bool withKinds = false;
    qsizetype itemCount = 0;
    int maxLetters = 0;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--words") && i + 1 < args.size()) {
            wordCount = args.at(++i).toInt();
        } else if (args.at(i) == QLatin1String("--rounds") && i + 1 < args.size()) {
            rounds = qMax(1, args.at(++i).toInt());
        } else if (args.at(i) == QLatin1String("--dict") && i + 1 < args.size()) {
            dict = args.at(++i);
        } else if (args.at(i) == QLatin1String("--markdown")) {
            markdown = true;
        } else if (args.at(i) == QLatin1String("--by-rows")) {
            showByRows = true;
        } else if (args.at(i) == QLatin1String("--orders")) {
            withOrders = true;
        } else if (args.at(i) == QLatin1String("--kinds")) {
            withKinds = true;
        } else if (args.at(i) == QLatin1String("--items") && i + 1 < args.size()) {
            itemCount = args.at(++i).toLongLong();
        } else if (args.at(i) == QLatin1String("--letters") && i + 1 < args.size()) {
            maxLetters = args.at(++i).toInt();
        } else if (args.at(i) == QLatin1String("--no-qcompleter")) {
            // For profiling the line edit alone; no ratios are printed then.
            withCompleter = false;
        } else if (args.at(i) == QLatin1String("--slowest") && i + 1 < args.size()) {
            slowestToShow = args.at(++i).toInt();
        }
    }

    bool generated = false;
    const QStringList wordList = loadWords(dict, &generated);
    const std::vector<Keystroke> script = makeScript(wordList, wordCount, maxLetters);
    const QStringList words = itemCount > wordList.size() ? withPhrases(wordList, itemCount) : wordList;
    std::printf("items: %lld (%s), script: %d words, %zu keystrokes, %d rounds, platform %s\n",
                static_cast<long long>(words.size()), generated ? "generated" : qPrintable(dict), wordCount,
                script.size(), rounds, qPrintable(QGuiApplication::platformName()));
    std::fflush(stdout);

    ZelCompletion completion;
    completion.setSoundsEnabled(false);
    completion.setItems(words);

    std::vector<std::unique_ptr<Subject>> subjects;
    if (withCompleter) {
        subjects.push_back(completerSubject(words));
        // Like for like: the completion box shows up to 15 rows at once.
        subjects.push_back(completerSubject(words, 15));
    }
    for (auto mode :
         {ZelCompletion::CompletionDropdown, ZelCompletion::CompletionDropdownAuto, ZelCompletion::CompletionAuto}) {
        subjects.push_back(lineEditSubject(mode, &completion));
    }
    ZelCompletion sorted;
    ZelCompletion weighted;
    if (withOrders) {
        for (ZelCompletion *c : {&sorted, &weighted}) {
            c->setSoundsEnabled(false);
            c->setOrder(c == &sorted ? ZelCompletion::Sorted : ZelCompletion::Weighted);
            c->setItems(words);
            for (auto mode : {ZelCompletion::CompletionDropdown, ZelCompletion::CompletionDropdownAuto}) {
                subjects.push_back(lineEditSubject(mode, c));
            }
        }
    }
    // Each run with every kind on, beside the run it is compared with.
    std::vector<std::pair<size_t, size_t>> kindPairs;
    ZelCompletion anyPart;
    if (withKinds) {
        anyPart.setSoundsEnabled(false);
        anyPart.setItems(words);
        anyPart.setMatchKinds(ZelCompletion::AllMatchKinds);
        anyPart.setMatchFolding(ZelCompletion::FoldCase | ZelCompletion::FoldDiacritics);
        // The index and its sorted tables are made at the first search, not
        // at the first timed key.
        anyPart.makeCompletion(QStringLiteral("q"));
        const size_t prefixDropdown = withCompleter ? 2 : 0;
        for (size_t k = 0; k < 2; ++k) {
            const auto mode = k == 0 ? ZelCompletion::CompletionDropdown : ZelCompletion::CompletionDropdownAuto;
            kindPairs.emplace_back(prefixDropdown + k, subjects.size());
            subjects.push_back(lineEditSubject(mode, &anyPart));
        }
        if (withCompleter) {
            kindPairs.emplace_back(0, subjects.size());
            subjects.push_back(completerSubject(words, 0, true));
        }
    }

    // Each widget takes the whole script at a stretch, as a user would type
    // into one field (taking turns word by word would leave each widget the
    // caches of the one before). The rounds go forwards and backwards through
    // the widgets so that slow phases of a shared machine fall on all of them.
    for (int round = 0; round < rounds; ++round) {
        for (size_t n = 0; n < subjects.size(); ++n) {
            Subject &subject = *subjects[round % 2 == 0 ? n : subjects.size() - 1 - n];
            subject.reset();
            for (const Keystroke &k : script) {
                subject.type(k);
                if (k.endOfWord) {
                    subject.reset();
                }
            }
        }
    }

    std::vector<Stats> results;
    for (const auto &subject : subjects) {
        results.push_back(subject->finish());
    }

    Stats base = results.front();
    Stats base15 = withCompleter ? results.at(1) : results.front();
    if (!withCompleter) {
        base.median = base.p99 = base15.median = std::nan("");
    }
    if (markdown) {
        std::printf("\n| Run | median ms | p99 ms | max ms | median / QCompleter | p99 / QCompleter "
                    "| median / QCompleter, 15 rows | mean rows shown |\n");
        std::printf("|---|---:|---:|---:|---:|---:|---:|---:|\n");
        for (const Stats &s : results) {
            std::printf("| %s | %.3f | %.3f | %.3f | %.2f | %.2f | %.2f | %.0f |\n", qPrintable(s.name), s.median,
                        s.p99, s.max, s.median / base.median, s.p99 / base.p99, s.median / base15.median, s.meanRows);
        }
    } else {
        std::printf("\n%-42s %10s %10s %10s %10s %10s %10s %12s %8s\n", "run", "median ms", "p99 ms", "max ms",
                    "mean ms", "median/QC", "p99/QC", "median/QC15", "rows");
        for (const Stats &s : results) {
            std::printf("%-42s %10.3f %10.3f %10.3f %10.3f %10.2f %10.2f %12.2f %8.0f\n", qPrintable(s.name), s.median,
                        s.p99, s.max, s.mean, s.median / base.median, s.p99 / base.p99, s.median / base15.median,
                        s.meanRows);
        }
    }

    if (showByRows) {
        std::printf("\nmean ms per keystroke by rows shown after it (key handling + events):\n");
        std::printf("%-42s", "run");
        for (const char *b : bucketNames) {
            std::printf(" %20s", b);
        }
        std::printf("\n");
        for (const Stats &s : results) {
            std::printf("%-42s", qPrintable(s.name));
            for (const Stats::Bucket &b : s.byRows) {
                if (b.count == 0) {
                    std::printf(" %20s", "-");
                } else {
                    const QString cell = QStringLiteral("%1+%2 (%3)")
                                             .arg(b.key / b.count, 0, 'f', 2)
                                             .arg(b.events / b.count, 0, 'f', 2)
                                             .arg(b.count);
                    std::printf(" %20s", qPrintable(cell));
                }
            }
            std::printf("\n");
        }
    }

    if (!kindPairs.empty()) {
        std::printf(markdown
                        ? "\n| Run | prefix only median ms | p99 ms | any part median ms | p99 ms | median / prefix "
                          "only | p99 / prefix only |\n|---|---:|---:|---:|---:|---:|---:|\n"
                        : "\nmatching any part against prefix only:\n");
        for (const auto &[prefix, kinds] : kindPairs) {
            const Stats &a = results[prefix];
            const Stats &b = results[kinds];
            std::printf(markdown ? "| %s | %.3f | %.3f | %.3f | %.3f | %.2f | %.2f |\n"
                                 : "%-42s prefix %8.3f / %8.3f ms, any part %8.3f / %8.3f ms: x%.2f, p99 x%.2f\n",
                        qPrintable(b.name), a.median, a.p99, b.median, b.p99, b.median / a.median, b.p99 / a.p99);
        }
    }

    for (const Stats &s : results) {
        if (!s.slowest.empty()) {
            std::printf("\nslowest keystrokes, %s:\n", qPrintable(s.name));
            for (const Stats::Slow &k : s.slowest) {
                std::printf("  %8.3f ms  %-24s %6d rows\n", k.ms, qPrintable(k.text), k.rows);
            }
        }
    }

    bool ok = true;
    for (size_t i = withCompleter ? 2 : 0; i < results.size(); ++i) {
        if (!results[i].name.startsWith(QLatin1String("ZelLineEdit"))) {
            continue;
        }
        if (results[i].p99 > 16.0) {
            std::printf("target missed: %s p99 %.3f ms > 16 ms\n", qPrintable(results[i].name), results[i].p99);
            ok = false;
        }
        const auto pair = std::find_if(kindPairs.cbegin(), kindPairs.cend(), [i](const std::pair<size_t, size_t> &p) {
            return p.second == i;
        });
        if (pair != kindPairs.cend()) {
            // Matching any part: within twice the prefix completion's median.
            const Stats &prefix = results[pair->first];
            if (results[i].median > 2 * prefix.median) {
                std::printf("target missed: %s median %.3f ms > twice prefix completion's %.3f ms\n",
                            qPrintable(results[i].name), results[i].median, prefix.median);
                ok = false;
            }
        } else if (withCompleter && results[i].median > base.median) {
            std::printf("target missed: %s median %.3f ms > QCompleter's %.3f ms\n", qPrintable(results[i].name),
                        results[i].median, base.median);
            ok = false;
        }
    }
    std::printf("%s\n", ok ? "all targets met" : "some targets missed");
    return 0;
}
