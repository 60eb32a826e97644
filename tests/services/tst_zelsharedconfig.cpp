// Configuration files: parsing, cascading, writing.

#include "xdgsandbox.h"

#include <zelconfiggroup.h>
#include <zelsharedconfig.h>

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QtTest>

extern XdgSandbox *xdgSandbox;

class TestSharedConfig : public QObject
{
    Q_OBJECT

private:
    // Opens the file fresh: the handles are shared, so drop earlier ones first.
    static ZelSharedConfig::Ptr open(const QString &name, ZelSharedConfig::OpenFlags flags)
    {
        ZelSharedConfig::Ptr config = ZelSharedConfig::openConfig(name, flags);
        config->reparseConfiguration();
        return config;
    }

private Q_SLOTS:
    void init()
    {
        xdgSandbox->clear();
    }

    void parse_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("defaultValue");
        QTest::addColumn<QVariant>("expected");

        const QVariant none(QStringLiteral("<default>"));
        QTest::newRow("plain") << QByteArray("[General]\nkey=value\n") << "General" << "key" << none
                               << QVariant(QStringLiteral("value"));
        QTest::newRow("spaces around =") << QByteArray("[General]\n  key  =   value with spaces  \n")
                                         << "General" << "key" << none
                                         << QVariant(QStringLiteral("value with spaces"));
        QTest::newRow("key with spaces") << QByteArray("[General]\nBackspace performs completion=true\n")
                                         << "General" << "Backspace performs completion" << QVariant(false)
                                         << QVariant(true);
        QTest::newRow("key taken literally") << QByteArray("[G]\na\\x%20[b]=1\n") << "G" << "a\\x%20[b]" << none
                                             << QVariant(QStringLiteral("1"));
        QTest::newRow("value keeps further =") << QByteArray("[G]\na=b=c\n") << "G" << "a" << none
                                               << QVariant(QStringLiteral("b=c"));
        QTest::newRow("value keeps #") << QByteArray("[G]\na=b # c\n") << "G" << "a" << none
                                       << QVariant(QStringLiteral("b # c"));
        QTest::newRow("empty value") << QByteArray("[G]\na=\n") << "G" << "a" << none << QVariant(QString());
        QTest::newRow("hash comment") << QByteArray("[G]\n#a=1\n") << "G" << "#a" << none << none;
        QTest::newRow("semicolon comment") << QByteArray("[G]\n ; a=1\n") << "G" << "; a" << none << none;
        QTest::newRow("comment does not end group")
            << QByteArray("[G]\n# note\na=1\n") << "G" << "a" << none << QVariant(QStringLiteral("1"));
        QTest::newRow("other group") << QByteArray("[H]\na=1\n") << "G" << "a" << none << none;
        QTest::newRow("header trimmed") << QByteArray("  [ G ]  \na=1\n") << "G" << "a" << none
                                        << QVariant(QStringLiteral("1"));
        QTest::newRow("group names are case-sensitive") << QByteArray("[g]\na=1\n") << "G" << "a" << none << none;
        QTest::newRow("keys are case-sensitive") << QByteArray("[G]\nA=1\n") << "G" << "a" << none << none;
        QTest::newRow("before first header") << QByteArray("a=1\n[G]\nb=2\n") << "" << "a" << none
                                             << QVariant(QStringLiteral("1"));
        QTest::newRow("last duplicate wins") << QByteArray("[G]\na=1\n[H]\nx=y\n[G]\na=2\n") << "G" << "a" << none
                                             << QVariant(QStringLiteral("2"));
        QTest::newRow("CRLF") << QByteArray("[G]\r\na=1\r\nb=2\r\n") << "G" << "b" << none
                              << QVariant(QStringLiteral("2"));
        QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf[G]\na=1\n") << "G" << "a" << none
                                         << QVariant(QStringLiteral("1"));
        QTest::newRow("no final line feed") << QByteArray("[G]\na=1") << "G" << "a" << none
                                            << QVariant(QStringLiteral("1"));
        QTest::newRow("UTF-8") << QByteArray("[Grüße]\nschlüssel=wert ✓\n") << QString::fromUtf8("Grüße")
                               << QString::fromUtf8("schlüssel") << none << QVariant(QString::fromUtf8("wert ✓"));
        QTest::newRow("line without =, skipped") << QByteArray("[G]\nnonsense\na=1\n") << "G" << "nonsense" << none
                                                 << none;
        QTest::newRow("after a malformed line") << QByteArray("[G]\nnonsense\na=1\n") << "G" << "a" << none
                                                << QVariant(QStringLiteral("1"));
        QTest::newRow("empty key skipped") << QByteArray("[G]\n=1\n  =2\n") << "G" << "" << none << none;
        QTest::newRow("broken header skipped")
            << QByteArray("[G]\n[Broken\na=1\n") << "G" << "a" << none << QVariant(QStringLiteral("1"));
        QTest::newRow("invalid UTF-8 line skipped")
            << QByteArray("[G]\na=\xff\xfe\nb=2\n") << "G" << "a" << none << none;
        QTest::newRow("after invalid UTF-8") << QByteArray("[G]\na=\xff\xfe\nb=2\n") << "G" << "b" << none
                                             << QVariant(QStringLiteral("2"));
        QTest::newRow("NUL line skipped") << QByteArray("[G]\na=x\0y\nb=2\n", 14) << "G" << "a" << none << none;
        QTest::newRow("over-long line skipped")
            << (QByteArray("[G]\na=") + QByteArray(100 * 1024, 'x') + "\nb=2\n") << "G" << "a" << none << none;

        // Conversions to the default's type.
        const QList<QPair<const char *, bool>> booleans = {
            {"true", true}, {"TRUE", true}, {"1", true},  {"yes", true},  {"Yes", true},   {"on", true},
            {"ON", true},   {"false", false}, {"False", false}, {"0", false}, {"no", false}, {"NO", false},
            {"off", false}, {"oFf", false},
        };
        for (const auto &b : booleans) {
            QTest::addRow("bool %s", b.first) << (QByteArray("[G]\nb=") + b.first + '\n') << "G" << "b"
                                              << QVariant(!b.second) << QVariant(b.second);
        }
        QTest::newRow("bool garbage gives default") << QByteArray("[G]\nb=maybe\n") << "G" << "b" << QVariant(true)
                                                    << QVariant(true);
        QTest::newRow("bool missing gives default") << QByteArray("[G]\n") << "G" << "b" << QVariant(true)
                                                    << QVariant(true);
        QTest::newRow("int") << QByteArray("[G]\nn=-42\n") << "G" << "n" << QVariant(7) << QVariant(-42);
        QTest::newRow("int garbage gives default") << QByteArray("[G]\nn=4x2\n") << "G" << "n" << QVariant(7)
                                                   << QVariant(7);
        QTest::newRow("double") << QByteArray("[G]\nn=2.5\n") << "G" << "n" << QVariant(1.0) << QVariant(2.5);
        QTest::newRow("string list") << QByteArray("[G]\nl=a,b c,d\n") << "G" << "l" << QVariant(QStringList())
                                     << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b c"),
                                                             QStringLiteral("d")});
        QTest::newRow("invalid default gives text") << QByteArray("[G]\nn=12\n") << "G" << "n" << QVariant()
                                                    << QVariant(QStringLiteral("12"));
    }

    void parse()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, group);
        QFETCH(QString, key);
        QFETCH(QVariant, defaultValue);
        QFETCH(QVariant, expected);

        QVERIFY(XdgSandbox::write(xdgSandbox->userFile(QStringLiteral("parserc")), content));
        const ZelSharedConfig::Ptr config = open(QStringLiteral("parserc"), ZelSharedConfig::SimpleConfig);
        const ZelConfigGroup g(config, group);
        const QVariant value = g.readEntry(key, defaultValue);
        QCOMPARE(value, expected);
        QCOMPARE(value.metaType(), expected.metaType());
    }

    void typedReading()
    {
        QVERIFY(XdgSandbox::write(xdgSandbox->userFile(QStringLiteral("typedrc")),
                                  "[General]\nBackspace performs completion=yes\ncount=12\nname=x\n"));
        const ZelConfigGroup g(open(QStringLiteral("typedrc"), ZelSharedConfig::SimpleConfig),
                               QStringLiteral("General"));
        QCOMPARE(g.readEntry(QStringLiteral("Backspace performs completion"), false), true);
        QCOMPARE(g.readEntry(QStringLiteral("count"), 0), 12);
        QCOMPARE(g.readEntry(QStringLiteral("name"), QString()), QStringLiteral("x"));
        QCOMPARE(g.readEntry(QStringLiteral("name"), "fallback"), QStringLiteral("x"));
        QCOMPARE(g.readEntry(QStringLiteral("missing"), "fallback"), QStringLiteral("fallback"));
        QVERIFY(g.readEntry(QStringLiteral("missing")).isNull());
        QVERIFY(g.hasKey(QStringLiteral("count")));
        QCOMPARE(g.keyList(), (QStringList{QStringLiteral("Backspace performs completion"),
                                           QStringLiteral("count"), QStringLiteral("name")}));
    }

    void missingOrUnreadableFileIsEmpty()
    {
        const ZelSharedConfig::Ptr missing = open(QStringLiteral("nosuchrc"), ZelSharedConfig::FullConfig);
        QVERIFY(missing->groupList().isEmpty());
        QCOMPARE(ZelConfigGroup(missing, QStringLiteral("G")).readEntry(QStringLiteral("a"), 5), 5);

        // A folder where the file should be cannot be read as one.
        QVERIFY(QDir().mkpath(xdgSandbox->userFile(QStringLiteral("folderrc"))));
        const ZelSharedConfig::Ptr folder = open(QStringLiteral("folderrc"), ZelSharedConfig::FullConfig);
        QVERIFY(folder->groupList().isEmpty());
    }

    void binaryGarbage_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("random bytes") << 0;
        QTest::newRow("one line without line feed") << 1;
        QTest::newRow("NUL bytes") << 2;
    }

    // 100 MB that is not text must neither crash nor hang the reader, and
    // real entries behind it are still found.
    void binaryGarbage()
    {
        QFETCH(int, kind);
        const qsizetype size = 100 * 1024 * 1024;
        QByteArray data(size, Qt::Uninitialized);
        if (kind == 0) {
            QRandomGenerator gen(4711);
            gen.fillRange(reinterpret_cast<quint32 *>(data.data()), size / 4);
        } else if (kind == 1) {
            data.fill('=');
            data[0] = 'k';
        } else {
            data.fill('\0');
        }
        data += "\n[Tail]\nfound=yes\n";
        const QString path = xdgSandbox->userFile(QStringLiteral("garbagerc"));
        QVERIFY(XdgSandbox::write(path, data));
        data.clear();
        data.squeeze();

        const ZelSharedConfig::Ptr config = open(QStringLiteral("garbagerc"), ZelSharedConfig::SimpleConfig);
        QCOMPARE(ZelConfigGroup(config, QStringLiteral("Tail")).readEntry(QStringLiteral("found"), false), true);
        QFile::remove(path);
    }

    void sharedHandle()
    {
        const ZelSharedConfig::Ptr a = ZelSharedConfig::openConfig(QStringLiteral("sharedrc"));
        const ZelSharedConfig::Ptr b = ZelSharedConfig::openConfig(QStringLiteral("sharedrc"));
        QCOMPARE(a.data(), b.data());
        ZelConfigGroup(a, QStringLiteral("G")).writeEntry(QStringLiteral("k"), QStringLiteral("v"));
        QCOMPARE(ZelConfigGroup(b, QStringLiteral("G")).readEntry(QStringLiteral("k"), QString()),
                 QStringLiteral("v"));
        QVERIFY(a->sync());
        const ZelSharedConfig::Ptr simple =
            ZelSharedConfig::openConfig(QStringLiteral("sharedrc"), ZelSharedConfig::SimpleConfig);
        QVERIFY(simple.data() != a.data());
    }

    void applicationFile()
    {
        const ZelSharedConfig::Ptr config = ZelSharedConfig::openConfig();
        QCOMPARE(config->name(), QStringLiteral("zeltestapprc"));
        QCOMPARE(config->userFilePath(), xdgSandbox->userFile(QStringLiteral("zeltestapprc")));
        QCOMPARE(config->openFlags(), ZelSharedConfig::FullConfig);
        QCOMPARE(config->locationType(), QStandardPaths::GenericConfigLocation);
    }

    void cascade_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QByteArray>("userApp");
        QTest::addColumn<QByteArray>("systemApp");
        QTest::addColumn<QByteArray>("lowerSystemApp");
        QTest::addColumn<QByteArray>("userGlobals");
        QTest::addColumn<QByteArray>("systemGlobals");
        QTest::addColumn<QString>("expected");

        const QByteArray none;
        const int full = int(ZelSharedConfig::FullConfig);
        QTest::newRow("user only") << full << QByteArray("[G]\nk=user\n") << none << none << none << none
                                   << "user";
        QTest::newRow("user beats system") << full << QByteArray("[G]\nk=user\n") << QByteArray("[G]\nk=sys\n")
                                           << none << none << none << "user";
        QTest::newRow("system fills in") << full << QByteArray("[G]\nother=1\n") << QByteArray("[G]\nk=sys\n")
                                         << none << none << none << "sys";
        QTest::newRow("first system folder beats second")
            << full << none << QByteArray("[G]\nk=sys1\n") << QByteArray("[G]\nk=sys2\n") << none << none << "sys1";
        QTest::newRow("second system folder fills in")
            << full << none << QByteArray("[H]\nk=sys1\n") << QByteArray("[G]\nk=sys2\n") << none << none << "sys2";
        QTest::newRow("globals beneath the file") << full << none << none << none << QByteArray("[G]\nk=glob\n")
                                                  << none << "glob";
        QTest::newRow("application beats globals") << full << QByteArray("[G]\nk=user\n") << none << none
                                                    << QByteArray("[G]\nk=glob\n") << none << "user";
        QTest::newRow("system application file beats user globals")
            << full << none << QByteArray("[G]\nk=sys\n") << none << QByteArray("[G]\nk=glob\n") << none << "sys";
        QTest::newRow("user globals beat system globals")
            << full << none << none << none << QByteArray("[G]\nk=glob\n") << QByteArray("[G]\nk=sysglob\n")
            << "glob";
        QTest::newRow("system globals") << full << none << none << none << none << QByteArray("[G]\nk=sysglob\n")
                                        << "sysglob";
        QTest::newRow("without cascade no system file")
            << int(ZelSharedConfig::IncludeGlobals) << none << QByteArray("[G]\nk=sys\n") << none
            << QByteArray("[G]\nk=glob\n") << QByteArray("[G]\nk=sysglob\n") << "glob";
        QTest::newRow("without globals no globals")
            << int(ZelSharedConfig::CascadeConfig) << none << QByteArray("[G]\nk=sys\n") << none
            << QByteArray("[G]\nk=glob\n") << none << "sys";
        QTest::newRow("simple reads only the user file")
            << int(ZelSharedConfig::SimpleConfig) << none << QByteArray("[G]\nk=sys\n") << none
            << QByteArray("[G]\nk=glob\n") << none << "<default>";
    }

    void cascade()
    {
        QFETCH(int, flags);
        QFETCH(QByteArray, userApp);
        QFETCH(QByteArray, systemApp);
        QFETCH(QByteArray, lowerSystemApp);
        QFETCH(QByteArray, userGlobals);
        QFETCH(QByteArray, systemGlobals);
        QFETCH(QString, expected);

        const QString app = QStringLiteral("cascaderc");
        const QString globals = QStringLiteral("zelglobals");
        if (!userApp.isNull())
            QVERIFY(XdgSandbox::write(xdgSandbox->userFile(app), userApp));
        if (!systemApp.isNull())
            QVERIFY(XdgSandbox::write(xdgSandbox->systemFile(app), systemApp));
        if (!lowerSystemApp.isNull())
            QVERIFY(XdgSandbox::write(xdgSandbox->lowerSystemFile(app), lowerSystemApp));
        if (!userGlobals.isNull())
            QVERIFY(XdgSandbox::write(xdgSandbox->userFile(globals), userGlobals));
        if (!systemGlobals.isNull())
            QVERIFY(XdgSandbox::write(xdgSandbox->systemFile(globals), systemGlobals));

        const ZelSharedConfig::Ptr config = open(app, ZelSharedConfig::OpenFlags(flags));
        QCOMPARE(ZelConfigGroup(config, QStringLiteral("G")).readEntry(QStringLiteral("k"), "<default>"), expected);
    }

    // The shared file is the generic one even when the application's file
    // lies in other folders.
    void globalsBeneathOtherLocation()
    {
        const QString globals = QStringLiteral("zelglobals");
        QVERIFY(XdgSandbox::write(xdgSandbox->userFile(globals), "[G]\nk=glob\nonlyGlobals=1\n"));
        QVERIFY(XdgSandbox::write(xdgSandbox->systemFile(globals), "[G]\nsysGlobals=1\n"));
        const QString appDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        QVERIFY(appDir != xdgSandbox->user.path());
        QVERIFY(XdgSandbox::write(appDir + QStringLiteral("/locationrc"), "[G]\nk=app\n"));

        const ZelSharedConfig::Ptr config = ZelSharedConfig::openConfig(
            QStringLiteral("locationrc"), ZelSharedConfig::FullConfig, QStandardPaths::AppConfigLocation);
        config->reparseConfiguration();
        const ZelConfigGroup g(config, QStringLiteral("G"));
        QCOMPARE(g.readEntry(QStringLiteral("k"), QString()), QStringLiteral("app"));
        QCOMPARE(g.readEntry(QStringLiteral("onlyGlobals"), 0), 1);
        QCOMPARE(g.readEntry(QStringLiteral("sysGlobals"), 0), 1);
        QCOMPARE(config->userFilePath(), appDir + QStringLiteral("/locationrc"));
    }

    void reparse()
    {
        const QString path = xdgSandbox->userFile(QStringLiteral("reparserc"));
        QVERIFY(XdgSandbox::write(path, "[G]\nk=1\n"));
        const ZelSharedConfig::Ptr config = open(QStringLiteral("reparserc"), ZelSharedConfig::FullConfig);
        ZelConfigGroup g(config, QStringLiteral("G"));
        QCOMPARE(g.readEntry(QStringLiteral("k"), 0), 1);
        g.writeEntry(QStringLiteral("mine"), 5);
        QVERIFY(XdgSandbox::write(path, "[G]\nk=2\n"));
        QCOMPARE(g.readEntry(QStringLiteral("k"), 0), 1);
        config->reparseConfiguration();
        QCOMPARE(g.readEntry(QStringLiteral("k"), 0), 2);
        QCOMPARE(g.readEntry(QStringLiteral("mine"), 0), 5); // unsynced changes survive
        QVERIFY(config->sync());
    }

    // sync() merges into the file as it is on disk now and keeps every line
    // it has no business with.
    void syncRewritesFaithfully()
    {
        const QString path = xdgSandbox->userFile(QStringLiteral("syncrc"));
        QVERIFY(XdgSandbox::write(path,
                                  "# my settings\n"
                                  "top=1\n"
                                  "[General]\n"
                                  "; keep this\n"
                                  "  colour = blue  \n"
                                  "broken line\n"
                                  "gone=x\n"
                                  "[Other]\n"
                                  "a=\xff\n"
                                  "b=2\n"));
        QVERIFY(XdgSandbox::write(xdgSandbox->systemFile(QStringLiteral("syncrc")), "[General]\nsystem=1\n"));
        const ZelSharedConfig::Ptr config = open(QStringLiteral("syncrc"), ZelSharedConfig::FullConfig);
        ZelConfigGroup general(config, QStringLiteral("General"));
        QVERIFY(general.writeEntry(QStringLiteral("colour"), QStringLiteral("red")));
        QVERIFY(general.writeEntry(QStringLiteral("Backspace performs completion"), true));
        general.deleteEntry(QStringLiteral("gone"));
        QVERIFY(ZelConfigGroup(config, QStringLiteral("New Group")).writeEntry(QStringLiteral("n"), 3));
        QVERIFY(ZelConfigGroup(config, QString()).writeEntry(QStringLiteral("top2"), QStringLiteral("t")));
        QVERIFY(config->isDirty());

        // Meanwhile someone else changed the file.
        QByteArray onDisk = XdgSandbox::read(path);
        onDisk.replace("b=2", "b=3");
        QVERIFY(XdgSandbox::write(path, onDisk));

        QVERIFY(config->sync());
        QVERIFY(!config->isDirty());
        QCOMPARE(XdgSandbox::read(path), QByteArray("# my settings\n"
                                                    "top=1\n"
                                                    "top2=t\n"
                                                    "[General]\n"
                                                    "; keep this\n"
                                                    "colour=red\n"
                                                    "Backspace performs completion=true\n"
                                                    "broken line\n"
                                                    "[Other]\n"
                                                    "a=\xff\n"
                                                    "b=3\n"
                                                    "\n"
                                                    "[New Group]\n"
                                                    "n=3\n"));
        // Nothing but the file itself is left in the folder.
        const QStringList files = QDir(xdgSandbox->user.path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(files, QStringList{QStringLiteral("syncrc")});

        const ZelSharedConfig::Ptr fresh = open(QStringLiteral("syncrc"), ZelSharedConfig::SimpleConfig);
        QCOMPARE(ZelConfigGroup(fresh, QStringLiteral("New Group")).readEntry(QStringLiteral("n"), 0), 3);
        QCOMPARE(ZelConfigGroup(fresh, QStringLiteral("General")).readEntry(QStringLiteral("gone"), "-"),
                 QStringLiteral("-"));
    }

    void syncCreatesFolderAndFile()
    {
        const ZelSharedConfig::Ptr config = open(QStringLiteral("sub/dir/newrc"), ZelSharedConfig::FullConfig);
        QVERIFY(config->sync()); // nothing to write
        QVERIFY(!QFile::exists(config->userFilePath()));
        ZelConfigGroup(config, QStringLiteral("G")).writeEntry(QStringLiteral("k"), QStringLiteral("v"));
        QVERIFY(config->sync());
        QCOMPARE(XdgSandbox::read(xdgSandbox->userFile(QStringLiteral("sub/dir/newrc"))),
                 QByteArray("[G]\nk=v\n"));
    }

    void deleteRevealsSystemValue()
    {
        QVERIFY(XdgSandbox::write(xdgSandbox->userFile(QStringLiteral("delrc")), "[G]\nk=user\n"));
        QVERIFY(XdgSandbox::write(xdgSandbox->systemFile(QStringLiteral("delrc")), "[G]\nk=sys\n"));
        const ZelSharedConfig::Ptr config = open(QStringLiteral("delrc"), ZelSharedConfig::FullConfig);
        ZelConfigGroup g(config, QStringLiteral("G"));
        g.deleteEntry(QStringLiteral("k"));
        QCOMPARE(g.readEntry(QStringLiteral("k"), QString()), QStringLiteral("sys"));
        QVERIFY(config->sync());
        QCOMPARE(g.readEntry(QStringLiteral("k"), QString()), QStringLiteral("sys"));
        QCOMPARE(XdgSandbox::read(xdgSandbox->userFile(QStringLiteral("delrc"))), QByteArray("[G]\n"));
    }

    void systemValuesAreNotCopied()
    {
        QVERIFY(XdgSandbox::write(xdgSandbox->systemFile(QStringLiteral("copyrc")), "[G]\nk=sys\n"));
        const ZelSharedConfig::Ptr config = open(QStringLiteral("copyrc"), ZelSharedConfig::FullConfig);
        ZelConfigGroup g(config, QStringLiteral("G"));
        QVERIFY(g.writeEntry(QStringLiteral("k"), QStringLiteral("sys"))); // same as beneath: nothing to store
        QVERIFY(g.writeEntry(QStringLiteral("mine"), QStringLiteral("1")));
        QVERIFY(config->sync());
        QCOMPARE(XdgSandbox::read(xdgSandbox->userFile(QStringLiteral("copyrc"))), QByteArray("[G]\nmine=1\n"));
    }

    void pendingChangesAreWrittenAtTheEnd()
    {
        {
            const ZelSharedConfig::Ptr config = open(QStringLiteral("endrc"), ZelSharedConfig::SimpleConfig);
            ZelConfigGroup(config, QStringLiteral("G")).writeEntry(QStringLiteral("k"), false);
        }
        QCOMPARE(XdgSandbox::read(xdgSandbox->userFile(QStringLiteral("endrc"))), QByteArray("[G]\nk=false\n"));
    }

    void refusedWrites_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");

        const QVariant v(QStringLiteral("v"));
        QTest::newRow("empty key") << "G" << "" << v;
        QTest::newRow("key with =") << "G" << "a=b" << v;
        QTest::newRow("key with line feed") << "G" << "a\nb=c" << v;
        QTest::newRow("key with carriage return") << "G" << "a\rb" << v;
        QTest::newRow("key with leading space") << "G" << " a" << v;
        QTest::newRow("key with trailing tab") << "G" << "a\t" << v;
        QTest::newRow("key like a comment") << "G" << "#a" << v;
        QTest::newRow("key like a semicolon comment") << "G" << ";a" << v;
        QTest::newRow("key like a header") << "G" << "[a]" << v;
        QTest::newRow("value with line feed") << "G" << "k" << QVariant(QStringLiteral("a\n[Evil]\nx=y"));
        QTest::newRow("value with NUL") << "G" << "k" << QVariant(QString(QStringLiteral("a") + QChar(0)));
        QTest::newRow("value with outer space") << "G" << "k" << QVariant(QStringLiteral(" a"));
        QTest::newRow("list item with comma") << "G" << "k"
                                              << QVariant(QStringList{QStringLiteral("a,b"), QStringLiteral("c")});
        QTest::newRow("group with line feed") << "G\n[H]" << "k" << v;
        QTest::newRow("group with outer space") << " G" << "k" << v;
    }

    void refusedWrites()
    {
        QFETCH(QString, group);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        const ZelSharedConfig::Ptr config = open(QStringLiteral("refusedrc"), ZelSharedConfig::SimpleConfig);
        ZelConfigGroup g(config, group);
        QVERIFY(!g.writeEntry(key, value));
        QVERIFY(!g.hasKey(key));
        QVERIFY(!config->isDirty());
    }

    void writeReadRoundTrip_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("bool") << QVariant(true);
        QTest::newRow("int") << QVariant(-17);
        QTest::newRow("double") << QVariant(0.1);
        QTest::newRow("text with = and #") << QVariant(QStringLiteral("a=b # c ; d"));
        QTest::newRow("text with inner spaces") << QVariant(QStringLiteral("a  b"));
        QTest::newRow("non-ASCII") << QVariant(QString::fromUtf8("Grüße ✓"));
        QTest::newRow("list") << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b c")});
    }

    void writeReadRoundTrip()
    {
        QFETCH(QVariant, value);
        const QString key = QStringLiteral("a key with spaces");
        {
            const ZelSharedConfig::Ptr config = open(QStringLiteral("roundrc"), ZelSharedConfig::SimpleConfig);
            QVERIFY(ZelConfigGroup(config, QStringLiteral("Round Trip")).writeEntry(key, value));
            QVERIFY(config->sync());
        }
        const ZelSharedConfig::Ptr config = open(QStringLiteral("roundrc"), ZelSharedConfig::SimpleConfig);
        const QVariant back = ZelConfigGroup(config, QStringLiteral("Round Trip")).readEntry(key, QVariant(value.metaType()));
        QCOMPARE(back, value);
    }

    void invalidGroup()
    {
        ZelConfigGroup g;
        QVERIFY(!g.isValid());
        QVERIFY(!g.exists());
        QCOMPARE(g.readEntry(QStringLiteral("k"), 3), 3);
        QVERIFY(!g.writeEntry(QStringLiteral("k"), 1));
        QVERIFY(!g.sync());
    }
};

ZEL_XDG_TEST_MAIN(TestSharedConfig, QCoreApplication)
#include "tst_zelsharedconfig.moc"
