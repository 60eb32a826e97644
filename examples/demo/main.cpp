// zelcompletion-demo: every widget of the library on real data.
//
//   zelcompletion-demo [--items FILE] [--mode MODE] [--match KIND] [--prefix TEXT] [--screenshot FILE.png]

#include "demowindow.h"

#include <ZelCompletionBox>
#include <ZelLineEdit>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryFile>
#include <QTimer>

#include <cstdio>

namespace
{
// Tried first when --items is absent. If it can't be read or yields no items, main() falls back to
// embeddedWordList.
const char *const systemWordList = "/usr/share/dict/words";
// The ":/" prefix makes QFile read from the resources built into the program, so this list needs
// no file on disk.
const char *const embeddedWordList = ":/demo/words.txt";

// Pairs a --mode spelling with its completion mode. Spellings must be lower case, because main()
// lowers the user's value before looking it up.
struct ModeName {
    const char *name;
    ZelCompletion::CompletionMode mode;
};

// main() builds modeList from this table in the same order and uses an index found there to pick
// the entry here, so the two must stay parallel.
const ModeName modeNames[] = {
    {"none", ZelCompletion::CompletionNone},         {"manual", ZelCompletion::CompletionManual},
    {"auto", ZelCompletion::CompletionAuto},         {"shortauto", ZelCompletion::CompletionShortAuto},
    {"dropdown", ZelCompletion::CompletionDropdown}, {"dropdownauto", ZelCompletion::CompletionDropdownAuto},
};

// Errors go to stderr, so stdout carries just the lines that scripts read from report() and
// main().
void printError(const QString &message)
{
    std::fprintf(stderr, "zelcompletion-demo: %s\n", qUtf8Printable(message));
}

// One item a line, UTF-8; empty lines and line-end carriage returns are dropped.
bool readItems(const QString &path, QStringList *items, QString *error)
{
    QFile file(path);
    // Tested ahead of open() so that a directory gets its own message instead of whatever error
    // the system would give.
    if (QFileInfo(path).isDir()) {
        *error = QStringLiteral("cannot read item file %1: it is a directory").arg(path);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read item file %1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray data = file.readAll();
    // readAll() returns plain bytes and can't signal failure itself, so a read that broke off
    // midway shows up only in error(). Nothing has been appended to items by then, so every
    // failure leaves the caller's list as it was.
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("cannot read item file %1: %2").arg(path, file.errorString());
        return false;
    }
    const QString text = QString::fromUtf8(data);
    // The views point into text rather than owning characters, so text must outlive the loop;
    // toString() makes the copy that is kept.
    const QList<QStringView> lines = QStringView(text).split(QLatin1Char('\n'));
    items->reserve(lines.size());
    for (QStringView line : lines) {
        // The carriage return goes before the emptiness test, so a blank line with a Windows
        // ending is dropped too. For example, "a\r\n\r\nb\n" splits into "a\r", "\r", "b" and "",
        // and gives the items "a" and "b".
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.isEmpty())
            items->append(line.toString());
    }
    return true;
}
// What the screenshot shows, for scripts and the smoke test.
void report(const DemoWindow &window, qsizetype itemCount, const QString &source)
{
    // qsizetype differs in width between platforms, so it is cast to match %lld.
    std::printf("%lld items from %s\n", static_cast<long long>(itemCount), qUtf8Printable(source));
    ZelLineEdit *field = window.wordField();
    // The suggested tail is read from the field's selection, so this must run while the completion
    // is still selected.
    std::printf("word field: \"%s\", suggested tail \"%s\"\n", qUtf8Printable(field->text()),
                qUtf8Printable(field->selectedText()));
    ZelCompletionBox *popup = field->completionBox(false);
    if (popup && popup->isVisible()) {
        // At most ten rows are printed: 12 rows give the full count, the first ten and then ",
        // ...", while exactly ten give no ellipsis.
        const QStringList rows = popup->items();
        std::printf("popup: %lld rows: %s%s\n", static_cast<long long>(rows.size()),
                    qUtf8Printable(rows.mid(0, 10).join(QStringLiteral(", "))), rows.size() > 10 ? ", ..." : "");
        // Both rectangles come from the latest renderWithPopup(), so the caller has to render
        // before it reports.
        const QRect area = window.renderedPopupRect();
        std::printf("popup area: %d,%d %dx%d\n", area.x(), area.y(), area.width(), area.height());
        const QRect fieldArea = window.renderedWordFieldRect();
        std::printf("word field area: %d,%d %dx%d\n", fieldArea.x(), fieldArea.y(), fieldArea.width(),
                    fieldArea.height());
    } else {
        std::printf("no popup\n");
    }
    std::printf("window: %dx%d\n", window.width(), window.height());
    std::fflush(stdout);
}

// The offscreen platform reports every window operation it cannot do; none
// of them matters for a screenshot.
QtMessageHandler defaultHandler = nullptr;

// Drops a message only if it is a warning and starts with this exact text; everything else goes on
// to the handler that was installed before, kept in defaultHandler.
void filterPlatformNoise(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support")))
        return;
    defaultHandler(type, context, message);
}
} // namespace

// Prepares the platform environment, parses the options, loads the items and then either runs
// interactively or takes one screenshot and quits. Returns 2 for bad options or an unreadable item
// file, and 1 when the screenshot can't be saved. The environment must be settled before
// QApplication is constructed, since that is when the platform plugin is loaded.
int main(int argc, char **argv)
{
    // Without a window system the demo still runs (and takes screenshots).
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // The offscreen platform's own screen (800 pixels square) is smaller than
    // the window at QT_SCALE_FACTOR=2, and the popup keeps to the screen, so
    // it would move away from the field. Give it a common desktop screen.
    QTemporaryFile offscreenConfig(QDir::tempPath() + QStringLiteral("/zelcompletion-demo-XXXXXX.json"));
    // Only the bare name matches, so a value that already carries its own parameters is kept. If
    // the temporary file can't be opened, the platform keeps its default screen.
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen") && offscreenConfig.open()) {
        offscreenConfig.write(R"({"screens": [{"name": "demo", "x": 0, "y": 0, "width": 1280, "height": 1024,)"
                              R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        // Closing flushes the text to disk for the plugin to read. The file itself remains until
        // offscreenConfig is destroyed at the end of main().
        offscreenConfig.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(offscreenConfig.fileName()));
    }

    // A prefix test, because the value may by now read "offscreen:configfile=...".
    if (qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen")))
        defaultHandler = qInstallMessageHandler(filterPlatformNoise);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zelcompletion-demo"));
    QApplication::setApplicationDisplayName(QStringLiteral("ZelCompletion demo"));

    QStringList modeList;
    for (const ModeName &m : modeNames)
        modeList.append(QString::fromLatin1(m.name));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows the completing widgets of ZelCompletion."));
    parser.addHelpOption();
    const QCommandLineOption itemsOption(QStringLiteral("items"),
                                         QStringLiteral("Complete the word field from FILE (one item a line, UTF-8)."),
                                         QStringLiteral("FILE"));
    const QCommandLineOption modeOption(
        QStringLiteral("mode"),
        QStringLiteral("Completion mode of the word field: %1.").arg(modeList.join(QStringLiteral(", "))),
        QStringLiteral("MODE"), QStringLiteral("dropdown"));
    const QCommandLineOption matchOption(
        QStringLiteral("match"),
        QStringLiteral("How the word field finds items: prefix, wordstart, substring, fuzzy, all, typo "
                       "(prefixes with one typing mistake) or all+typo (all but prefix ignore case and accents)."),
        QStringLiteral("KIND"), QStringLiteral("prefix"));
    const QCommandLineOption prefixOption(QStringLiteral("prefix"),
                                          QStringLiteral("Text typed into the word field for --screenshot."),
                                          QStringLiteral("TEXT"), QStringLiteral("compl"));
    const QCommandLineOption screenshotOption(
        QStringLiteral("screenshot"),
        QStringLiteral("Type the prefix, save the window with its popup as PNG to FILE and exit."),
        QStringLiteral("FILE"));
    parser.addOption(itemsOption);
    parser.addOption(modeOption);
    parser.addOption(matchOption);
    parser.addOption(prefixOption);
    parser.addOption(screenshotOption);
    // parse() neither prints nor exits, unlike process(), which lets errors take this program's
    // format and exit code. Help therefore has to be handled by hand below; showHelp() ends the
    // process.
    if (!parser.parse(QApplication::arguments())) {
        printError(parser.errorText());
        return 2;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (!parser.positionalArguments().isEmpty()) {
        printError(QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().constFirst()));
        return 2;
    }

    // The lookup gives -1 for an unknown name, which must be rejected before the index reaches
    // modeNames.
    int modeIndex = modeList.indexOf(parser.value(modeOption).toLower());
    if (modeIndex < 0) {
        printError(QStringLiteral("unknown mode %1 (one of: %2)")
                       .arg(parser.value(modeOption), modeList.join(QStringLiteral(", "))));
        return 2;
    }

    static const struct {
        const char *name;
        ZelCompletion::MatchKinds kinds;
    } matchNames[] = {
        {"prefix", ZelCompletion::Prefix},
        {"wordstart", ZelCompletion::WordStart},
        {"substring", ZelCompletion::Substring},
        {"fuzzy", ZelCompletion::Fuzzy},
        {"all", ZelCompletion::AllMatchKinds},
        {"typo", ZelCompletion::Prefix | ZelCompletion::Typo},
        {"all+typo", ZelCompletion::AllMatchKinds | ZelCompletion::Typo},
    };
    const QString matchName = parser.value(matchOption).toLower();
    // Starts with no flags set, which doubles as "not found" after the loop. An entry with zero
    // kinds would thus be refused as unknown. The loop runs to the end even after a hit, so that
    // matchList is complete for the error message.
    ZelCompletion::MatchKinds matchKinds;
    QStringList matchList;
    for (const auto &m : matchNames) {
        matchList.append(QString::fromLatin1(m.name));
        if (matchName == QLatin1String(m.name))
            matchKinds = m.kinds;
    }
    if (!matchKinds) {
        printError(QStringLiteral("unknown match kind %1 (one of: %2)")
                       .arg(parser.value(matchOption), matchList.join(QStringLiteral(", "))));
        return 2;
    }

    QStringList items;
    QString source;
    QString error;
    if (parser.isSet(itemsOption)) {
        source = parser.value(itemsOption);
        // A file named by the user is never replaced by another list: failure ends the program,
        // while a readable file without items is accepted.
        if (!readItems(source, &items, &error)) {
            printError(error);
            return 2;
        }
    } else {
        source = QString::fromLatin1(systemWordList);
        // The order matters: readability is checked before reading, and isEmpty() is meaningful
        // only once readItems() has succeeded.
        if (!QFileInfo(source).isReadable() || !readItems(source, &items, &error) || items.isEmpty()) {
            items.clear();
            source = QStringLiteral("the embedded word list");
            readItems(QString::fromLatin1(embeddedWordList), &items, &error);
        }
    }

    DemoWindow window(items, source);
    window.setCompletionMode(modeNames[modeIndex].mode);
    // Compares the whole set, so "typo", which is Prefix together with Typo, still goes through
    // setMatchKinds().
    if (matchKinds != ZelCompletion::Prefix) {
        window.setMatchKinds(matchKinds);
    }
    window.move(0, 0);
    window.show();

    if (!parser.isSet(screenshotOption))
        return app.exec();

    const QString screenshot = parser.value(screenshotOption);
    const QString prefix = parser.value(prefixOption);
    int status = 0;
    // Runs once app.exec() starts handling events. The lambdas capture by reference, which works
    // because main() stays inside exec() until they have finished. The inner one runs after the
    // outer has returned, so it may use main()'s variables but not waited.
    QTimer::singleShot(0, &window, [&] {
        // Type only once the window is active, so that the field has the focus
        // and draws its selection as a person would see it.
        window.activateWindow();
        QElapsedTimer waited;
        waited.start();
        // Handles events in slices of about 20 ms so that activation can arrive. After two seconds
        // typing goes ahead anyway, so a platform that never activates the window can't hang the
        // run.
        while (!window.isActiveWindow() && waited.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        window.typeIntoWordField(prefix);
        // Let the popup show and lay itself out before it is grabbed.
        QTimer::singleShot(200, &window, [&] {
            const QImage image = window.renderWithPopup();
            // The format is given explicitly, so the file is PNG whatever its suffix.
            if (!image.save(screenshot, "PNG")) {
                printError(QStringLiteral("cannot write screenshot %1").arg(screenshot));
                status = 1;
            } else {
                report(window, items.size(), source);
                std::printf("wrote %s\n", qUtf8Printable(screenshot));
            }
            // Reached after success and failure alike; without it exec() would keep running and
            // status would never be returned.
            QApplication::quit();
        });
    });
    app.exec();
    return status;
}
