// Runs zelcompletion-demo the way scripts/demo and users do: screenshots with
// the popup open, another item list, and the errors of --items.

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Runs the demo as a child process and judges it from outside, by its exit code, its printed
// report and the PNG it writes. Item lists are made with writeItems(), the process is started by
// runDemo(), and the files of all tests share one temporary folder.
class TestDemo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void defaultWordList();
    void screenshot_data();
    void screenshot();
    void popupDrawnInScreenshot();
    void scaledScreenshot();
    void readmeExamples_data();
    void readmeExamples();
    void itemsFromFile();
    void matchOption_data();
    void matchOption();
    void badArguments_data();
    void badArguments();
    void unwritableScreenshot();

private:
    // An exit code of -1 stands for a run that did not end normally: not started, timed out or
    // crashed. It differs from the 0, 1 and 2 that the tests expect, so such a run fails them.
    struct Result {
        int exitCode = -1;
        QString out;
        QString err;
    };
    Result runDemo(const QStringList &arguments, const QStringList &environment = {});
    QString writeItems(const QByteArray &content);
    // Removed with its content when the test object is destroyed.
    QTemporaryDir m_dir;
    // Numbers the item files, so that the rows of a data-driven test do not overwrite each other's
    // lists.
    int m_files = 0;
};

void TestDemo::initTestCase()
{
    // Every path the tests build starts from this folder; a failure here keeps the test functions
    // from running.
    QVERIFY(m_dir.isValid());
}

// Starts from the system environment, takes out what ties the demo to the user's session, and
// applies the NAME=value entries of the caller last, so they win over both. Blocks until the demo
// has ended.
TestDemo::Result TestDemo::runDemo(const QStringList &arguments, const QStringList &environment)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Neither the user's display nor the user's configuration.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Removed as well, so that the demo's own choice of platform is what gets tested.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    // Splits at the first equals sign only: "QT_SCALE_FACTOR=2" gives the name "QT_SCALE_FACTOR"
    // and the value "2", and a value may itself contain further equals signs.
    for (const QString &setting : environment)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ZEL_DEMO_EXECUTABLE), arguments);
    Result result;
    // Up to two minutes. It is also false when the program could not be started; in both cases the
    // default result with -1 and empty output is returned.
    if (!process.waitForFinished(120000)) {
        process.kill();
        // Waits for the killed process to be gone before the QProcess object is destroyed.
        process.waitForFinished();
        return result;
    }
    // After a crash exitCode() carries no meaning, so the exit status is asked first.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Returns the path of a new file, or a null string if it could not be written in full. QVERIFY
// returns without a value and cannot be used in a function with a result, so the callers check for
// the empty path.
QString TestDemo::writeItems(const QByteArray &content)
{
    const QString path = m_dir.filePath(QStringLiteral("items-%1.txt").arg(++m_files));
    // Opened without the Text flag, so the bytes arrive unchanged, including the CRLF line ends
    // that itemsFromFile() relies on.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

// The default list: the system's word list, or the embedded one without it.
void TestDemo::defaultWordList()
{
    const QString png = m_dir.filePath(QStringLiteral("default.png"));
    const Result result = runDemo({QStringLiteral("--screenshot"), png});
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    // Without the multiline option the caret matches only at the very start of the output, so the
    // count has to come first. Four digits mean at least 1000 items.
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]{4,} items from ")).match(result.out).hasMatch(),
             qPrintable(result.out));
    // Ties the row count to a popup whose first row begins with "com"; the count must then be
    // above 1.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("popup: (\\d+) rows: com")).match(result.out);
    QVERIFY2(match.hasMatch(), qPrintable(result.out));
    QVERIFY(match.captured(1).toInt() > 1);
    // The closing quote is part of the search, so the field must hold exactly "compl" with nothing
    // completed behind it.
    QVERIFY2(result.out.contains(QStringLiteral("word field: \"compl\"")), qPrintable(result.out));
    QImage image;
    QVERIFY(image.load(png, "PNG"));
}

// An empty popup column means that the demo must report no popup. The tail is the suggested end of
// the text: "comet" with the tail "et" after "com" was typed.
void TestDemo::screenshot_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("popup");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tail");

    // The matches in the order of the item file, not of the alphabet, which would put comedy
    // before comet.
    const QString all = QStringLiteral("comet, comedy, compass");
    QTest::newRow("dropdown") << "dropdown" << all << "com"
                              << "";
    QTest::newRow("dropdownauto") << "dropdownauto" << all << "comet"
                                  << "et";
    QTest::newRow("manual") << "manual" << all << "com"
                            << "";
    QTest::newRow("auto") << "auto"
                          << ""
                          << "comet"
                          << "et";
    // The three matches have no more in common than "com", which is already typed, so this mode
    // has nothing to add.
    QTest::newRow("shortauto") << "shortauto"
                               << ""
                               << "com"
                               << "";
    QTest::newRow("none") << "none"
                          << ""
                          << "com"
                          << "";
}

// Without a display the demo picks the offscreen platform by itself and
// writes the window, with the popup where it is open.
void TestDemo::screenshot()
{
    QFETCH(QString, mode);
    QFETCH(QString, popup);
    QFETCH(QString, text);
    QFETCH(QString, tail);

    // The last item does not start with the prefix; if it slipped in, the popup line would no
    // longer say 3 rows.
    const QString items = writeItems("comet\ncomedy\ncompass\ncafe\n");
    QVERIFY(!items.isEmpty());
    const QString png = m_dir.filePath(mode + QStringLiteral(".png"));
    const Result result =
        runDemo({QStringLiteral("--items"), items, QStringLiteral("--mode"), mode, QStringLiteral("--prefix"),
                 QStringLiteral("com"), QStringLiteral("--screenshot"), png});
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));

    QImage image;
    QVERIFY(image.load(png, "PNG"));
    QVERIFY(image.width() >= 400);
    QVERIFY(image.height() >= 200);

    const QString field = QStringLiteral("word field: \"%1\", suggested tail \"%2\"").arg(text, tail);
    QVERIFY2(result.out.contains(field), qPrintable(result.out));
    // The popup is checked through the printed report here; whether it is really drawn is left to
    // popupDrawnInScreenshot().
    if (popup.isEmpty())
        QVERIFY2(result.out.contains(QStringLiteral("no popup")), qPrintable(result.out));
    else
        QVERIFY2(result.out.contains(QStringLiteral("popup: 3 rows: ") + popup), qPrintable(result.out));
}

// The popup is a window of its own: the screenshot must show it where it
// is, over the window, not just the window.
void TestDemo::popupDrawnInScreenshot()
{
    // Five matches make the popup tall enough for a meaningful pixel comparison.
    const QString items = writeItems("comet\ncomedy\ncompass\ncomrade\ncompost\n");
    QVERIFY(!items.isEmpty());
    QImage images[2];
    QRect area;
    const char *modes[2] = {"none", "dropdown"};
    // Two runs that differ in the mode alone, first without and then with the popup, so that
    // differing pixels inside the popup's area can be put down to the popup.
    for (int i = 0; i < 2; ++i) {
        const QString png = m_dir.filePath(QStringLiteral("popup-%1.png").arg(i));
        const Result result =
            runDemo({QStringLiteral("--items"), items, QStringLiteral("--mode"), QLatin1String(modes[i]),
                     QStringLiteral("--prefix"), QStringLiteral("com"), QStringLiteral("--screenshot"), png});
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        QVERIFY(images[i].load(png, "PNG"));
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("popup area: (\\d+),(\\d+) (\\d+)x(\\d+)")).match(result.out);
        // Only the dropdown run has to report an area; the first run serves as the background to
        // compare with.
        if (i == 1) {
            QVERIFY2(match.hasMatch(), qPrintable(result.out));
            area = QRect(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                         match.captured(4).toInt());
        }
    }
    QVERIFY(!area.isEmpty());
    QVERIFY(area.top() > 20); // under the word field, not over it
    QVERIFY(images[1].rect().contains(area));
    // The image with the popup may reach further down than the one without, so only the part that
    // both contain is compared.
    const QRect common = area & images[0].rect();
    QVERIFY(common.height() > 20);

    const qreal dpr = images[1].devicePixelRatio();
    qsizetype differing = 0;
    for (int y = common.top(); y <= common.bottom(); ++y) {
        for (int x = common.left(); x <= common.right(); ++x) {
            const QPoint p(int(x * dpr), int(y * dpr));
            // The comparison adds 1 for each pixel that differs and 0 otherwise.
            differing += images[0].pixel(p) != images[1].pixel(p);
        }
    }
    const qsizetype total = qsizetype(common.width()) * common.height();
    // A third is enough, because blank parts of the popup can have the same colour as what lies
    // under them. For an overlap of 300 by 100 pixels more than 10000 of the 30000 have to differ.
    QVERIFY2(differing > total / 3, qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(differing).arg(total)));

    // Outside the popup, in the window's lower right corner, both show the same.
    const QPoint corner(images[0].width() - 5, images[0].height() - 5);
    // Guards against counting differences that come from the window itself being drawn differently
    // in the two runs.
    QCOMPARE(images[0].pixel(corner), images[1].pixel(corner));
}

// Reads a line such as "popup area: 10,60 200x120" into QRect(10, 60, 200, 120). The multiline
// option makes the anchors match at line ends, so the whole line must have this form; x and y may
// be negative. Without such a line the rectangle is null, which callers notice with isEmpty().
static QRect areaIn(const QString &out, const QString &what)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^%1 area: (-?\\d+),(-?\\d+) (\\d+)x(\\d+)$").arg(what),
                           QRegularExpression::MultilineOption)
            .match(out);
    if (!match.hasMatch())
        return QRect();
    return QRect(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                 match.captured(4).toInt());
}

// At QT_SCALE_FACTOR=2 the window fits a 1280-pixel screen and the popup is
// drawn right under the word field, as wide as the field.
void TestDemo::scaledScreenshot()
{
    const QString items = writeItems("comet\ncomedy\ncompass\ncomrade\ncompost\n");
    QVERIFY(!items.isEmpty());
    const QString png = m_dir.filePath(QStringLiteral("scaled.png"));
    const Result result = runDemo({QStringLiteral("--items"), items, QStringLiteral("--prefix"), QStringLiteral("com"),
                                   QStringLiteral("--screenshot"), png},
                                  {QStringLiteral("QT_SCALE_FACTOR=2")});
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    QImage image;
    QVERIFY(image.load(png, "PNG"));
    QVERIFY2(image.width() <= 1280, qPrintable(QString::number(image.width())));

    const QRect field = areaIn(result.out, QStringLiteral("word field"));
    const QRect popup = areaIn(result.out, QStringLiteral("popup"));
    QVERIFY2(!field.isEmpty() && !popup.isEmpty(), qPrintable(result.out));
    QCOMPARE(popup.left(), field.left());
    QCOMPARE(popup.width(), field.width());
    // QRect::bottom() is the last row inside the rectangle, so one more is the first row under it.
    // A field at y 30 with height 20 has bottom 49, the popup is expected at 50, and 48 to 52 are
    // accepted.
    QVERIFY2(qAbs(popup.top() - (field.bottom() + 1)) <= 2, qPrintable(result.out));
}

// The README's examples of the inline modes (Automatic: "compl" becomes
// ...) hold for both of Debian's American word lists, the 100k one
// (wamerican) and the 350k one (wamerican-huge).
void TestDemo::readmeExamples_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("result");

    QFile readme(QStringLiteral(ZEL_SOURCE_DIR "/README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    // Captures the mode's label, the typed prefix and the promised result. The bar and blank
    // before the label keep "Automatic" from matching in the middle of "Short Automatic".
    const QRegularExpression example(
        QStringLiteral("\\| (Automatic|Short Automatic): \"([^\"]+)\" becomes \"([^\"]+)\""));
    const QStringList lists = {QStringLiteral("/usr/share/dict/american-english"),
                               QStringLiteral("/usr/share/dict/american-english-huge")};
    // Counts the examples in the README, not the rows: two examples tried with two lists give four
    // rows.
    int examples = 0;
    for (auto it = example.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString mode =
            match.captured(1) == QLatin1String("Automatic") ? QStringLiteral("auto") : QStringLiteral("shortauto");
        ++examples;
        for (const QString &list : lists) {
            // The row is named after the prefix and the last part of the list's path, for example
            // "american-english-huge".
            QTest::addRow("%s %s", qPrintable(match.captured(2)), qPrintable(list.section(QLatin1Char('/'), -1)))
                << list << mode << match.captured(2) << match.captured(3);
        }
    }
    // Without this, a reworded README that the expression no longer matches would leave the test
    // without rows and the examples unchecked.
    QCOMPARE(examples, 2);
}

void TestDemo::readmeExamples()
{
    QFETCH(QString, list);
    QFETCH(QString, mode);
    QFETCH(QString, prefix);
    QFETCH(QString, result);

    // Checked per row, so one installed list is still tested when the other is absent.
    if (!QFile::exists(list))
        QSKIP("word list not installed (scripts/test installs wamerican and wamerican-huge)");
    const QString png = m_dir.filePath(QStringLiteral("readme.png"));
    const Result run = runDemo({QStringLiteral("--items"), list, QStringLiteral("--mode"), mode,
                                QStringLiteral("--prefix"), prefix, QStringLiteral("--screenshot"), png});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The closing quote makes this an exact match of the completed text, not of its beginning.
    QVERIFY2(run.out.contains(QStringLiteral("word field: \"%1\"").arg(result)), qPrintable(run.out));
}

void TestDemo::itemsFromFile()
{
    // CRLF line ends, an empty line and a non-ASCII item.
    const QString items = writeItems("alpha\r\nalphabet\n\nalpine\nbeta\n\xc3\xa4lpli\n");
    QVERIFY(!items.isEmpty());

    const QString png = m_dir.filePath(QStringLiteral("items.png"));
    const Result result = runDemo({QStringLiteral("--items"), items, QStringLiteral("--prefix"), QStringLiteral("alp"),
                                   QStringLiteral("--screenshot"), png});
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    // A carriage return left on "alpha" would break this line, and the item with the umlaut must
    // not count as starting with "alp".
    QVERIFY2(result.out.contains(QStringLiteral("popup: 3 rows: alpha, alphabet, alpine")), qPrintable(result.out));
    // Six lines are written and one of them is empty, which leaves five items.
    QVERIFY2(result.out.contains(QStringLiteral("5 items")), qPrintable(result.out));
}

// --match picks the kinds; typos only where asked for.
void TestDemo::matchOption_data()
{
    QTest::addColumn<QString>("match");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("rows");

    // "xlyo" is the start of "xylophone" with two neighbouring letters swapped, so without typo
    // matching just the literal match remains. The line break at the end of the expected text
    // rules out further rows.
    QTest::newRow("all: no typos") << QStringLiteral("all") << QStringLiteral("xlyo")
                                   << QStringLiteral("popup: 1 rows: xlyo box\n");
    QTest::newRow("typo: prefixes first") << QStringLiteral("typo") << QStringLiteral("xlyo")
                                          << QStringLiteral("popup: 3 rows: xlyo box, xylophone, xylography\n");
    // Here the prefix fits "xylophone" literally and "xylography" with its last letter replaced,
    // so the literal match leads.
    QTest::newRow("typo at the end") << QStringLiteral("typo") << QStringLiteral("xylop")
                                     << QStringLiteral("popup: 2 rows: xylophone, xylography\n");
    QTest::newRow("all+typo") << QStringLiteral("all+typo") << QStringLiteral("xlyo")
                              << QStringLiteral("popup: 3 rows: xlyo box, xylophone, xylography\n");
}

void TestDemo::matchOption()
{
    QFETCH(QString, match);
    QFETCH(QString, prefix);
    QFETCH(QString, rows);
    // The literal match for "xlyo" stands after both typo matches in the file, so finding it first
    // in the popup shows ranking and not file order.
    const QString items = writeItems("xylophone\nxylography\nxlyo box\nbeta\n");
    QVERIFY(!items.isEmpty());
    const QString png = m_dir.filePath(QStringLiteral("match.png"));
    const Result result = runDemo({QStringLiteral("--items"), items, QStringLiteral("--match"), match,
                                   QStringLiteral("--prefix"), prefix, QStringLiteral("--screenshot"), png});
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    QVERIFY2(result.out.contains(rows), qPrintable(result.out));
}

// The second column is a piece of text that the error output has to contain, such as the path or
// the word that was refused.
void TestDemo::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    const QString missing = m_dir.filePath(QStringLiteral("no-such-file.txt"));
    QTest::newRow("missing items file") << QStringList{QStringLiteral("--items"), missing} << missing;
    QTest::newRow("items file is a folder") << QStringList{QStringLiteral("--items"), m_dir.path()} << m_dir.path();
    QTest::newRow("unknown mode") << QStringList{QStringLiteral("--mode"), QStringLiteral("psychic")}
                                  << QStringLiteral("psychic");
    // Given without the dashes, so the test does not depend on how the message spells the option.
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--colour")} << QStringLiteral("colour");
}

// Errors are a message naming the culprit and exit code 2, never a crash
// and never a window.
void TestDemo::badArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    const QString png = m_dir.filePath(QStringLiteral("never.png"));
    // The screenshot is requested in addition to the bad arguments, so a run that overlooked the
    // error would leave a PNG behind. The file name is used by no other test, so its existence can
    // only come from here.
    const Result result = runDemo(arguments + QStringList{QStringLiteral("--screenshot"), png});
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    QVERIFY(!QFile::exists(png));
}

// A screenshot that cannot be written is a failure, not a silent success.
void TestDemo::unwritableScreenshot()
{
    // The folder in this path is never created, so the file cannot be opened for writing.
    const QString png = m_dir.filePath(QStringLiteral("no-such-folder/shot.png"));
    const Result result = runDemo({QStringLiteral("--screenshot"), png});
    // 1, not the 2 of badArguments(): the command line was fine and the work itself failed.
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(png), qPrintable(result.err));
}

// The test process itself needs no GUI application: it starts the demo separately and only loads
// images, so it runs without a display.
QTEST_GUILESS_MAIN(TestDemo)
#include "tst_demo.moc"
