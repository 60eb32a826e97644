// zelcompletion-quick-example: a completing text field in QML.
//
//   zelcompletion-quick-example [--items FILE] [--prefix TEXT] [--screenshot FILE.png]

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

namespace
{
void printError(const QString &message)
{
    std::fprintf(stderr, "zelcompletion-quick-example: %s\n", qUtf8Printable(message));
}

// One item a line, UTF-8; empty lines are dropped.
bool readItems(const QString &path, QStringList *items)
{
    // A failed open leaves *items untouched. Otherwise lines are appended to what the list already
    // holds, and an empty file succeeds without adding anything.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // With CRLF line ends a carriage return is left over: "word\r" becomes "word", and a line
        // of only "\r" passes SkipEmptyParts but turns empty here and is dropped below.
        const QString item = line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line;
        if (!item.isEmpty())
            items->append(item);
    }
    return true;
}

// Types as a person would: one key press and release per character, sent to
// the window, which hands them to the item that has the focus.
void type(QQuickWindow *window, const QString &text)
{
    for (const QChar c : text) {
        // Qt's key codes for letters and digits equal the upper-case character code, so 'c' gives
        // 0x43, Qt::Key_C. The typed case survives in the event's text.
        const int key = c.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        // sendEvent() delivers before it returns, which is why the events may live on the stack;
        // postEvent() would need them on the heap.
        QCoreApplication::sendEvent(window, &press);
        QCoreApplication::sendEvent(window, &release);
    }
}
} // namespace

int main(int argc, char **argv)
{
    // Without a window system the example still runs (and takes screenshots).
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Has to happen before QGuiApplication is constructed, because its constructor loads the
        // platform plugin.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Reads the variable again, so it covers both the value set just above and one set by the
    // user. A backend the user chose is left alone.
    if (qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen"))
        && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) {
        // No GPU there: the software renderer draws the picture.
        qputenv("QT_QUICK_BACKEND", "software");
    }
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A completing text field from the QML module ZelCompletion."));
    parser.addHelpOption();
    const QCommandLineOption itemsOption(QStringLiteral("items"),
                                         QStringLiteral("Complete from FILE (one item a line, UTF-8)."),
                                         QStringLiteral("FILE"));
    const QCommandLineOption prefixOption(QStringLiteral("prefix"),
                                          QStringLiteral("Text typed into the field for --screenshot."),
                                          QStringLiteral("TEXT"), QStringLiteral("compl"));
    const QCommandLineOption screenshotOption(
        QStringLiteral("screenshot"), QStringLiteral("Type the prefix, save the window as PNG to FILE and exit."),
        QStringLiteral("FILE"));
    parser.addOption(itemsOption);
    parser.addOption(prefixOption);
    parser.addOption(screenshotOption);
    // Prints the help or an error and ends the process by itself for --help and unknown options.
    parser.process(app);

    QStringList items;
    // The default list is a Qt resource, which QFile opens like an ordinary file, so readItems()
    // serves both cases.
    const QString source =
        parser.isSet(itemsOption) ? parser.value(itemsOption) : QStringLiteral(":/quickexample/words.txt");
    if (!readItems(source, &items)) {
        printError(QStringLiteral("cannot read item file %1").arg(source));
        return 2;
    }

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral(ZEL_QML_BUILD_DIR));
    // Must come before load(), since initial properties only reach root objects created
    // afterwards.
    engine.setInitialProperties({{QStringLiteral("words"), items}});
    engine.load(QUrl(QStringLiteral("qrc:/quickexample/Main.qml")));
    // Null if the QML failed to load, which leaves no root object, or if the root is not a window.
    auto *window =
        engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window) {
        printError(QStringLiteral("cannot load the window"));
        return 1;
    }
    if (!parser.isSet(screenshotOption))
        return app.exec();

    const QString screenshot = parser.value(screenshotOption);
    int status = 0;
    window->requestActivate();
    // The delay gives the requested activation time to take effect, as key events need an item
    // with focus. The lambdas capture locals of main() by reference, which works because
    // app.exec() below keeps main() running until quit() is called.
    QTimer::singleShot(100, window, [&] {
        type(window, parser.value(prefixOption));
        // Let the popup open and lay out its rows before the grab.
        QTimer::singleShot(300, window, [&] {
            const QImage image = window->grabWindow();
            auto *field = window->findChild<QQuickItem *>(QStringLiteral("wordField"));
            // The image is saved before the popup is checked, so a run that fails because of the
            // popup still leaves its picture behind.
            if (image.isNull() || !image.save(screenshot, "PNG")) {
                printError(QStringLiteral("cannot write screenshot %1").arg(screenshot));
                status = 1;
            } else if (!field || !QQmlProperty::read(field, QStringLiteral("popupVisible")).toBool()) {
                printError(QStringLiteral("the popup did not open"));
                status = 1;
            } else {
                std::printf("field: \"%s\", suggested tail \"%s\", %d matches\n",
                            qUtf8Printable(QQmlProperty::read(field, QStringLiteral("text")).toString()),
                            qUtf8Printable(QQmlProperty::read(field, QStringLiteral("selectedText")).toString()),
                            QQmlProperty::read(field, QStringLiteral("matches.count")).toInt());
                std::printf("wrote %s\n", qUtf8Printable(screenshot));
            }
            // Reached from each of the three branches; without it app.exec() would not return
            // after a failure.
            QCoreApplication::quit();
        });
    });
    app.exec();
    // Filled in by the inner lambda while the event loop ran; the loop's own result is not used.
    return status;
}
