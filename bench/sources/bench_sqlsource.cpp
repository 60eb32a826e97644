/*
    This file is part of the ZelCompletion library.

    Keystroke latency of a line edit completing from ZelSqlSource over a
    generated SQLite file of one million words, against a QLineEdit whose
    QCompleter holds the same million words in memory (a sorted
    QStringListModel, so it searches by bisection).

    A fixed script (words drawn with a fixed seed, typed letter by letter,
    the field cleared after each word) is typed into both fields, one
    keystroke into each in turn. A keystroke is timed from the key event
    until the popup shows the answer for the new text (or is closed when
    there is none), events processed meanwhile; for the SQL field this
    includes the query in the source's thread and the hand-over back.

    Usage: zelcompletion-bench-sqlsource [--rows N] [--words N] [--markdown]
*/

#include "sqlwordsfixture.h"

#include <zelcompletionbox.h>
#include <zellineedit.h>
#include <zelsqlsource.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <random>

namespace
{
double percentile(std::vector<double> values, double p)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}
} // namespace

// The offscreen platform says for every popup that it cannot raise it.
void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtWarningMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
}

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietHandler);
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    int rows = 1000000;
    int words = 200;
    bool markdown = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--rows") && i + 1 < args.size()) {
            rows = args.at(++i).toInt();
        } else if (args.at(i) == QLatin1String("--words") && i + 1 < args.size()) {
            words = args.at(++i).toInt();
        } else if (args.at(i) == QLatin1String("--markdown")) {
            markdown = true;
        }
    }

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("words.sqlite"));
    QElapsedTimer clock;
    clock.start();
    const std::vector<QString> sorted = writeWordsDatabase(file, rows);
    if (sorted.empty()) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        return 1;
    }
    std::printf("generated %d rows in %.1f s\n", rows, double(clock.elapsed()) / 1000.0);
    constexpr int popupRows = 20;

    QWidget window;
    auto *sqlField = new ZelLineEdit(&window);
    sqlField->setCompletionMode(ZelCompletion::CompletionDropdown);
    ZelSqlSource source;
    source.setDatabase(QStringLiteral("QSQLITE"), file);
    source.setTable(QStringLiteral("words"));
    source.setColumn(QStringLiteral("word"));
    source.setMaximumRows(popupRows);
    sqlField->setCompletionSource(&source);

    auto *plainField = new QLineEdit(&window);
    plainField->move(0, 40);
    QStringList all;
    all.reserve(int(sorted.size()));
    for (const QString &word : sorted) {
        all << word;
    }
    auto *model = new QStringListModel(all, &window);
    auto *completer = new QCompleter(model, &window);
    completer->setModelSorting(QCompleter::CaseSensitivelySortedModel);
    completer->setCaseSensitivity(Qt::CaseSensitive);
    completer->setMaxVisibleItems(popupRows);
    plainField->setCompleter(completer);
    window.resize(400, 100);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "window not exposed\n");
        return 1;
    }

    // The offscreen platform activates every window it shows but tool tips:
    // the popup would take the focus from the field and close at once.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        sqlField->completionBox()->setWindowFlag(Qt::ToolTip);
    }

    // The answer the SQL field must show for a text: its distinct first rows.
    const auto expected = [&](const QString &text) {
        QStringList found = wordsStartingWith(sorted, text, popupRows);
        found.removeDuplicates();
        return found.size() == 1 && found.first() == text ? QStringList() : found;
    };
    const auto shown = [&] {
        ZelCompletionBox *box = sqlField->completionBox(false);
        return box && box->isVisible() ? box->items() : QStringList();
    };

    std::mt19937 random(20261225);
    std::vector<double> sqlTimes;
    std::vector<double> completerTimes;
    int timeouts = 0;
    for (int w = 0; w < words; ++w) {
        QString word = sorted[random() % sorted.size()];
        // Letters only: the script types with plain key clicks.
        while (word.contains(QRegularExpression(QStringLiteral("[^a-z]")))) {
            word = sorted[random() % sorted.size()];
        }
        sqlField->clear();
        plainField->clear();
        QCoreApplication::processEvents();
        for (const QChar c : word) {
            // The SQL field: until the popup shows the new text's answer.
            const QString next = sqlField->text() + c;
            const QStringList want = expected(next);
            clock.restart();
            QTest::keyClick(sqlField, c.toLatin1());
            while (shown() != want && clock.elapsed() < 2000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            }
            if (shown() != want) {
                ++timeouts;
                std::printf("no answer for \"%s\" in 2 s: shown %s, wanted %s\n", qPrintable(next),
                            qPrintable(shown().join(QLatin1Char(','))), qPrintable(want.join(QLatin1Char(','))));
            }
            QCoreApplication::processEvents();
            sqlTimes.push_back(double(clock.nsecsElapsed()) / 1e6);

            // QCompleter: it filters on the key itself.
            clock.restart();
            QTest::keyClick(plainField, c.toLatin1());
            QCoreApplication::processEvents();
            completerTimes.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
    }

    const double sqlMedian = percentile(sqlTimes, 0.5);
    const double completerMedian = percentile(completerTimes, 0.5);
    if (markdown) {
        std::printf("| Field | Keystrokes | Median | p90 | p99 | Max |\n|---|---|---|---|---|---|\n");
    }
    const auto line = [&](const char *name, const std::vector<double> &times) {
        if (markdown) {
            std::printf("| %s | %zu | %.2f ms | %.2f ms | %.2f ms | %.2f ms |\n", name, times.size(),
                        percentile(times, 0.5), percentile(times, 0.9), percentile(times, 0.99),
                        percentile(times, 1.0));
        } else {
            std::printf("%-40s keystrokes %zu  median %.2f ms  p90 %.2f ms  p99 %.2f ms  max %.2f ms\n", name,
                        times.size(), percentile(times, 0.5), percentile(times, 0.9), percentile(times, 0.99),
                        percentile(times, 1.0));
        }
    };
    line("ZelLineEdit + ZelSqlSource (SQLite file)", sqlTimes);
    line("QLineEdit + QCompleter (words in memory)", completerTimes);
    std::printf("median ratio SQL source / QCompleter: %.2f; keystrokes whose answer did not come in 2 s: %d\n",
                completerMedian > 0 ? sqlMedian / completerMedian : 0.0, timeouts);
    return 0;
}
