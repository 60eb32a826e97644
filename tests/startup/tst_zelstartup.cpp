// Loading the library's translation catalogs: fallbacks, worker threads,
// language changes and the catalogs the build ships.

#include <zelstartup_p.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTranslator>
#include <QtTest>

namespace
{
// A catalog root that holds no catalogs, used by settle() to change the language without loading
// anything. It points at a local of main() and is set before the tests run.
QTemporaryDir *emptyRoot = nullptr;

// The root is joined without adding a separator, so it must end with a slash: "/tmp/x/" and "de"
// give "/tmp/x/locale/de/LC_MESSAGES/zelcompletion6_qt.qm".
QString catalogPath(const QString &root, const QString &language)
{
    return root + QLatin1String("locale/") + language + QLatin1String("/LC_MESSAGES/zelcompletion6_qt.qm");
}

// Compiles a catalog at @p target whose message "which catalog" answers
// @p answer.
bool compileCatalog(const QString &target, const QString &answer)
{
    // Neither QFile nor the compiler run is asked to create folders, so the language's folder tree
    // has to exist first.
    QDir().mkpath(QFileInfo(target).absolutePath());
    const QString ts = target + QLatin1String(".ts");
    QFile file(ts);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The answer goes into the XML unescaped, so it must not contain characters such as & or <.
    // The language codes and the plain word passed in this file meet that.
    file.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\">\n"
               "<context><name>ZelStartupTest</name>\n"
               "<message><source>which catalog</source><translation>"
               + answer.toUtf8() + "</translation></message>\n</context>\n</TS>\n");
    // Flushes the source to disk before another process reads it.
    file.close();
    QProcess lrelease;
    lrelease.start(QStringLiteral(ZEL_LRELEASE), {QStringLiteral("-silent"), ts, QStringLiteral("-qm"), target});
    // The order matters: an exit code means something only once the process has finished, and
    // waitForFinished() is false when it failed to start or ran longer than a minute. The
    // existence check makes sure that a catalog was really written.
    const bool ok = lrelease.waitForFinished(60000) && lrelease.exitCode() == 0 && QFile::exists(target);
    QFile::remove(ts);
    return ok;
}

// A catalog that answers with its language folder's name.
bool makeCatalog(const QString &root, const QString &language)
{
    return compileCatalog(catalogPath(root, language), language);
}

// Direct children of the application only, in the order in which they were added. The tests rely
// on that order to compare the load sequence.
QList<QTranslator *> translators()
{
    return QCoreApplication::instance()->findChildren<QTranslator *>(QString(), Qt::FindDirectChildrenOnly);
}

// The language folders of the translators installed since @p before.
QStringList loadedSince(const QList<QTranslator *> &before)
{
    QStringList result;
    for (QTranslator *t : translators()) {
        // For ".../locale/de/LC_MESSAGES/zelcompletion6_qt.qm" the folder path ends in
        // "de/LC_MESSAGES", and the second section from the end is "de". Comparing pointers with
        // the earlier list keeps out catalogs from previous tests, which stay installed.
        if (!before.contains(t))
            result.append(QFileInfo(t->filePath()).dir().path().section(QLatin1Char('/'), -2, -2));
    }
    return result;
}

// sendEvent() delivers at once, so whatever the event triggers on this thread has happened when
// the function returns. That lets tests compare the installed catalogs on the very next line.
void sendLanguageChange()
{
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
}

// Lets the application's watcher take note of @p locale without loading
// anything, so that the next change to another language reloads.
void settle(const QLocale &locale)
{
    ZelStartupTesting::setCatalogRoot(emptyRoot->path() + QLatin1Char('/'));
    ZelStartupTesting::setSystemLocale(&locale);
    sendLanguageChange();
}

// The system language becomes @p locale, with the catalogs under @p root
// (empty: the real ones), and the application hears of it.
void switchLanguage(const QString &root, const QLocale &locale)
{
    // A change is acted on only when the language name differs from the last one noted. Passing
    // through Japanese makes the following switch a real change even if the language was already
    // the wanted one, as happens when two rows both use de_DE. The target must therefore not be
    // ja_JP itself.
    settle(QLocale(QStringLiteral("ja_JP")));
    ZelStartupTesting::setCatalogRoot(root);
    ZelStartupTesting::setSystemLocale(&locale);
    sendLanguageChange();
}

// Notes which catalogs had been installed when its posted event arrived.
class Witness : public QObject
{
public:
    explicit Witness(const QList<QTranslator *> &before)
        : m_before(before)
    {
    }
    bool event(QEvent *e) override
    {
        // Other events keep their normal handling; only the posted user event triggers the
        // snapshot.
        if (e->type() != QEvent::User)
            return QObject::event(e);
        seen = loadedSince(m_before);
        arrived = true;
        return true;
    }
    QStringList seen;
    bool arrived = false;

private:
    QList<QTranslator *> m_before;
};

QString translate(const char *context, const char *text, const char *disambiguation = nullptr)
{
    return QCoreApplication::translate(context, text, disambiguation);
}
} // namespace

// Drives catalog loading through its test hooks: a test chooses a catalog root and a system
// language, sends a language change, and compares which translators became children of the
// application. Translators are never removed between tests, so each check works on the difference
// from a list taken beforehand. Because the translator installed last is asked first, the answer
// to "which catalog" tells which one is in effect. Further tests cover loading from a worker
// thread, the shipped translations and a library copied elsewhere.
class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Expected lists follow the load order. The en catalog is loaded first if present, as a base,
    // and then the first usable one of full name, BCP 47 name and bare language. For de_CH these
    // are de_CH, de-CH and de.
    void fallbacks_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("corrupt");
        QTest::addColumn<QStringList>("expected");

        const QStringList none;
        QTest::newRow("language folder only") << "de_DE" << QStringList{"de"} << none << QStringList{"de"};
        QTest::newRow("en first, then the full name")
            << "de_DE" << QStringList{"en", "de_DE", "de"} << none << QStringList{"en", "de_DE"};
        QTest::newRow("BCP 47 name") << "de_CH" << QStringList{"de-CH", "de"} << none << QStringList{"de-CH"};
        QTest::newRow("full name before BCP 47")
            << "de_CH" << QStringList{"de_CH", "de-CH", "de"} << none << QStringList{"de_CH"};
        QTest::newRow("language after BCP 47") << "de_CH" << QStringList{"de"} << none << QStringList{"de"};
        QTest::newRow("French") << "fr_FR" << QStringList{"de", "fr"} << none << QStringList{"fr"};
        QTest::newRow("English") << "en_US" << QStringList{"en", "en_US"} << none << QStringList{"en", "en_US"};
        QTest::newRow("nothing present") << "fr_FR" << none << none << QStringList();
        QTest::newRow("other languages only") << "fr_FR" << QStringList{"de", "de_DE"} << none << QStringList();
        // The file for de_DE exists but can't be loaded, so the search must go on to de as if the
        // file were absent.
        QTest::newRow("corrupt catalog is skipped")
            << "de_DE" << QStringList{"de"} << QStringList{"de_DE"} << QStringList{"de"};
        QTest::newRow("corrupt en is skipped")
            << "de_DE" << QStringList{"de"} << QStringList{"en"} << QStringList{"de"};
        // "C" has no '_': only en, the name and the BCP 47 name ("en") are tried.
        QTest::newRow("name without underscore") << "C" << QStringList{"C"} << none << QStringList{"C"};
        // With only en present, it is loaded once as the base. The name C finds nothing, and the
        // BCP 47 name then leads to en a second time, which gives two separate translators.
        QTest::newRow("name without underscore, en twice")
            << "C" << QStringList{"en"} << none << QStringList{"en", "en"};
    }

    void fallbacks()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, present);
        QFETCH(QStringList, corrupt);
        QFETCH(QStringList, expected);

        QTemporaryDir dir;
        const QString root = dir.path() + QLatin1Char('/');
        for (const QString &language : std::as_const(present))
            QVERIFY(makeCatalog(root, language));
        for (const QString &language : std::as_const(corrupt)) {
            QDir().mkpath(QFileInfo(catalogPath(root, language)).absolutePath());
            // The file closes at the end of each pass, so the bad content is on disk before the
            // language is switched.
            QFile file(catalogPath(root, language));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("this is not a catalog");
        }
        // Done before the snapshot so that the language is already Japanese. The same step inside
        // switchLanguage() then finds no change, and the difference holds only what the row's own
        // language loads.
        settle(QLocale(QStringLiteral("ja_JP")));
        const QList<QTranslator *> before = translators();
        switchLanguage(root, QLocale(locale));
        QCOMPARE(loadedSince(before), expected);
        // Skipped when nothing is expected, because translators from earlier rows are still
        // installed and would answer. Otherwise the last one loaded has priority: for en and de_DE
        // the answer is "de_DE".
        if (!expected.isEmpty())
            QCOMPARE(translate("ZelStartupTest", "which catalog"), expected.constLast());
    }

    // Only the catalog path itself is read: where something that is not a
    // catalog file stands there, no similarly named file beside it is taken.
    void onlyTheCatalogPath()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + QLatin1Char('/');
        QVERIFY(makeCatalog(root, QStringLiteral("de")));
        const QString blocked = catalogPath(root, QStringLiteral("de_DE"));
        // Creates a folder at the exact path where the de_DE catalog would be, so something exists
        // there but can't be read as a catalog.
        QVERIFY(QDir().mkpath(blocked));
        // QTranslator's name search shortens a file name at its delimiters, which would lead from
        // zelcompletion6_qt.qm to this neighbour. If such a search were used, the answer would be
        // "decoy" in place of "de".
        QVERIFY(compileCatalog(QFileInfo(blocked).absolutePath() + QLatin1String("/zelcompletion6.qm"),
                               QStringLiteral("decoy")));
        settle(QLocale(QStringLiteral("ja_JP")));
        const QList<QTranslator *> before = translators();
        switchLanguage(root, QLocale(QStringLiteral("de_DE")));
        QCOMPARE(loadedSince(before), QStringList{"de"});
        QCOMPARE(translate("ZelStartupTest", "which catalog"), QStringLiteral("de"));
    }

    // The watcher created when the application started reloads only when
    // the system language really changed.
    void languageChange()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + QLatin1Char('/');
        for (const char *language : {"en", "de", "fr"})
            QVERIFY(makeCatalog(root, QString::fromLatin1(language)));
        const QLocale germany(QStringLiteral("de_DE"));
        // Makes de_DE the noted language while no catalogs can be found. Only afterwards is the
        // root with catalogs set, so the next event tests the comparison of names and not a lack
        // of files.
        settle(germany);
        ZelStartupTesting::setCatalogRoot(root);

        // The same language as before: nothing happens.
        QList<QTranslator *> before = translators();
        sendLanguageChange();
        QCOMPARE(loadedSince(before), QStringList());

        const QLocale france(QStringLiteral("fr_FR"));
        // Changing the locale alone loads nothing; the application acts when the event arrives.
        // There is no fr_FR folder here, so fr is found after the en base.
        ZelStartupTesting::setSystemLocale(&france);
        sendLanguageChange();
        // Installing them sent further language changes; those found the
        // name unchanged and loaded nothing more.
        QCOMPARE(loadedSince(before), (QStringList{"en", "fr"}));
        QCOMPARE(translate("ZelStartupTest", "which catalog"), QStringLiteral("fr"));
        for (QTranslator *t : std::as_const(before))
            QVERIFY(translators().contains(t)); // earlier ones stay

        // A new snapshot, so that the French pair counts as old in the checks that follow.
        before = translators();
        sendLanguageChange();
        QCOMPARE(loadedSince(before), QStringList());

        // Returning to an earlier language loads its catalogs again. The new pair goes on top of
        // the French one, which is still installed, and so German answers once more.
        ZelStartupTesting::setSystemLocale(&germany);
        sendLanguageChange();
        QCOMPARE(loadedSince(before), (QStringList{"en", "de"}));
        QCOMPARE(translate("ZelStartupTest", "which catalog"), QStringLiteral("de"));
    }

    // Loaded on a worker thread after the application exists, the catalogs
    // are installed by the application's thread.
    void workerThread()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + QLatin1Char('/');
        QVERIFY(makeCatalog(root, QStringLiteral("fr")));
        const QLocale france(QStringLiteral("fr_FR"));
        // The existing watcher must already know French. Installing a translator sends a language
        // change, and a watcher still on another language would then load the same catalog a
        // second time and spoil the counts.
        settle(france);
        ZelStartupTesting::setCatalogRoot(root);

        const QList<QTranslator *> before = translators();
        const QList<QObject *> filtersBefore = QCoreApplication::instance()->children();
        // Posted before the loader's event, but at normal priority: the
        // loader's event overtakes it.
        Witness witness(before);
        QCoreApplication::postEvent(&witness, new QEvent(QEvent::User));
        QThread *worker = QThread::create([] {
            ZelStartupTesting::runStartupRoutine();
        });
        worker->start();
        // Waiting blocks this thread without running its event loop, so the loader's event can't
        // be handled yet. This makes the next two checks dependable: one loader is alive and
        // nothing is installed.
        QVERIFY(worker->wait(10000));
        delete worker;

        QCOMPARE(ZelStartupTesting::liveLoaders(), 1);
        QCOMPARE(loadedSince(before), QStringList()); // nothing on the worker
        // Runs the event loop until the catalog appears, which is when the application's thread
        // does the installing.
        QTRY_COMPARE(loadedSince(before), QStringList{"fr"});
        QTRY_VERIFY(witness.arrived);
        // The witness event was posted first, yet its snapshot already contains fr. With equal
        // priorities the list would have been empty.
        QCOMPARE(witness.seen, QStringList{"fr"});
        for (QTranslator *t : translators())
            QCOMPARE(t->thread(), QCoreApplication::instance()->thread());
        // The loader must go away once its work is done. Waiting for that also lets the count of
        // the application's children below settle.
        QTRY_COMPARE(ZelStartupTesting::liveLoaders(), 0);
        // A second watcher came with it, also a child of the application.
        qsizetype newObjects = 0;
        for (QObject *child : QCoreApplication::instance()->children()) {
            // Translators are left out because the new catalog is a child of the application too;
            // what remains is the watcher.
            if (!filtersBefore.contains(child) && !qobject_cast<QTranslator *>(child))
                ++newObjects;
        }
        QCOMPARE(newObjects, 1);
    }

    void realCatalogRoot()
    {
        // An empty root ends the override from earlier tests and brings back the library's own
        // lookup. Canonical paths are compared so that symbolic links or ".." in either spelling
        // don't matter.
        ZelStartupTesting::setCatalogRoot(QString());
        QCOMPARE(QDir(ZelStartupTesting::catalogRoot()).canonicalPath(),
                 QDir(QStringLiteral(ZEL_BUILD_DATADIR)).canonicalPath());
        // Catalog paths are formed by plain concatenation, so a root without the slash would lead
        // to wrong paths.
        QVERIFY(ZelStartupTesting::catalogRoot().endsWith(QLatin1Char('/')));
    }

    void shippedCatalogs_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("disambiguation");
        QTest::addColumn<QString>("expected");

        // The disambiguation is part of the lookup key along with context and source text. It has
        // to match the catalog entry exactly, or the English source text comes back.
        const QString item = QStringLiteral("@item:inmenu Text Completion");
        const QString action = QStringLiteral("@action:inmenu");
        const QString menu = QStringLiteral("@title:menu");
        struct Row {
            const char *context;
            const char *text;
            QString disambiguation;
            const char *de;
            const char *fr;
        };
        const Row rows[] = {
            {"ZelLineEdit", "C&lear", action, "&Leeren", "&Effacer"},
            {"ZelLineEdit", "Text Completion", menu, "Textvervollständigung", "Complètement de texte"},
            {"ZelLineEdit", "None", item, "Keine", "Aucun"},
            {"ZelLineEdit", "Manual", item, "Manuell", "Manuel"},
            {"ZelLineEdit", "Automatic", item, "Automatisch", "Automatique"},
            {"ZelLineEdit", "Dropdown List", item, "Auswahlliste", "Liste déroulante"},
            {"ZelLineEdit", "Short Automatic", item, "Kurz automatisch", "Automatique court"},
            {"ZelLineEdit", "Dropdown List && Automatic", item, "Auswahlliste && automatisch",
             "Liste déroulante && automatique"},
            {"ZelLineEdit", "Default", item, "Standard", "Par défaut"},
            {"ZelHistoryComboBox", "Clear &History", action, "&Verlauf leeren", "Effacer l'&historique"},
        };
        // Each entry becomes two test rows, one for German and one for French. The texts are
        // decoded as UTF-8 because of their accented letters.
        for (const Row &r : rows) {
            QTest::addRow("de %s", r.text)
                << "de_DE" << r.context << r.text << r.disambiguation << QString::fromUtf8(r.de);
            QTest::addRow("fr %s", r.text)
                << "fr_FR" << r.context << r.text << r.disambiguation << QString::fromUtf8(r.fr);
        }
    }

    void shippedCatalogs()
    {
        QFETCH(QString, locale);
        QFETCH(QString, context);
        QFETCH(QString, text);
        QFETCH(QString, disambiguation);
        QFETCH(QString, expected);
        // Reloads the language for each row, which puts its catalogs above those left by the
        // previous one. The rows alternate between German and French, so without this the wrong
        // language would answer.
        switchLanguage(QString(), QLocale(locale));
        QCOMPARE(QCoreApplication::translate(context.toUtf8().constData(), text.toUtf8().constData(),
                                             disambiguation.toUtf8().constData()),
                 expected);
    }

    // A copy of the library in another prefix finds the catalogs beside it.
    void movedInstallation()
    {
        QTemporaryDir prefix;
        const QString lib = prefix.path() + QLatin1String("/" ZEL_INSTALL_LIBDIR "/");
        const QString share = prefix.path() + QLatin1String("/" ZEL_INSTALL_DATADIR "/");
        QVERIFY(QDir().mkpath(lib));
        // The copy is named after the SONAME, since that is the name the dynamic loader looks for
        // when it starts the probe.
        QVERIFY(QFile::copy(QStringLiteral(ZEL_LIBRARY_FILE), lib + QStringLiteral(ZEL_LIBRARY_SONAME)));
        const QString catalog = QStringLiteral("locale/de/LC_MESSAGES/zelcompletion6_qt.qm");
        QVERIFY(QDir().mkpath(QFileInfo(share + catalog).absolutePath()));
        QVERIFY(QFile::copy(QStringLiteral(ZEL_BUILD_DATADIR "/") + catalog, share + catalog));

        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Makes the probe load the copied library ahead of the one in the build folder. The
        // expected root passed next lies in the same temporary prefix, so a path fixed to the
        // build folder would not match.
        env.insert(QStringLiteral("LD_LIBRARY_PATH"), lib);
        env.insert(QStringLiteral("ZEL_EXPECTED_CATALOG_ROOT"), share);
        env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
        // Also when run by hand, outside the test runner's environment.
        if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // These variables take precedence over LANG for some or all categories, so a value
        // inherited from the machine could override the German setting.
        for (const char *name : {"LC_ALL", "LC_MESSAGES", "LC_NUMERIC", "LANGUAGE"})
            env.remove(QString::fromLatin1(name));
        probe.setProcessEnvironment(env);
        // Error output is joined to standard output, so the single readAll() below gets both.
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(QStringLiteral(ZEL_LANG_PROBE), {});
        QVERIFY(probe.waitForFinished(120000));
        const QByteArray output = probe.readAll();
        // Printed before the comparisons, because a failed QCOMPARE leaves the function at once
        // and the probe's own explanation would be lost.
        if (probe.exitCode() != 0)
            qWarning("%s", output.constData());
        // Checked apart from the exit code, because after a crash the exit code isn't meaningful.
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);
    }
};

// Locals are destroyed in reverse order, so the empty folder and the German locale outlive the
// application and the tests that use them. The watcher created during start-up is the one that
// later reacts to the language changes the tests send.
int main(int argc, char **argv)
{
    // Start with a known language and no catalogs, before the application
    // object runs the start-up routine.
    QTemporaryDir empty;
    emptyRoot = &empty;
    ZelStartupTesting::setCatalogRoot(empty.path() + QLatin1Char('/'));
    const QLocale germany(QStringLiteral("de_DE"));
    ZelStartupTesting::setSystemLocale(&germany);
    QCoreApplication app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zelstartup.moc"
