// Configuration files: parsing, cascading, writing.

#include "xdgsandbox.h"

#include <zelconfiggroup.h>
#include <zelinifile_p.h>
#include <zelsharedconfig.h>

#include <QCoreApplication>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>

extern XdgSandbox *xdgSandbox;

namespace
{
// A small tmpfs of its own, so that the test can fill a file system for
// real (root only).
class TmpfsMount
{
public:
    explicit TmpfsMount(qint64 bytes)
    {
        if (!dir.isValid())
            return;
        const QByteArray options = "size=" + QByteArray::number(bytes);
        if (::mount("tmpfs", QFile::encodeName(dir.path()).constData(), "tmpfs", 0, options.constData()) == 0)
            mounted = true;
        else
            failure = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~TmpfsMount()
    {
        if (mounted)
            ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount &) = delete;
    TmpfsMount &operator=(const TmpfsMount &) = delete;

    QTemporaryDir dir;
    bool mounted = false;
    QString failure;
};

// Root reads and writes any file through these two capabilities; without
// them in the calling thread's effective set a mode 0200 file is as
// unreadable for root as for its owner.
class FileAccessChecksForRoot
{
public:
    FileAccessChecksForRoot()
    {
        header.version = _LINUX_CAPABILITY_VERSION_3;
        header.pid = 0;
        if (syscall(SYS_capget, &header, saved) != 0)
            return;
        __user_cap_data_struct lowered[2];
        std::memcpy(lowered, saved, sizeof lowered);
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        active = syscall(SYS_capset, &header, lowered) == 0;
    }
    ~FileAccessChecksForRoot()
    {
        if (active)
            syscall(SYS_capset, &header, saved);
    }
    FileAccessChecksForRoot(const FileAccessChecksForRoot &) = delete;
    FileAccessChecksForRoot &operator=(const FileAccessChecksForRoot &) = delete;

    bool active = false;

private:
    __user_cap_header_struct header;
    __user_cap_data_struct saved[2];
};

// Gives the first bytes of @p data, then fails like a disk with a bad block.
class FailingDevice : public QIODevice
{
public:
    FailingDevice(const QByteArray &data, qint64 failAt)
        : m_data(data)
        , m_failAt(failAt)
    {
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_pos >= m_failAt)
            return -1;
        const qint64 n = qMin(maxSize, m_failAt - m_pos);
        std::memcpy(data, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override
    {
        return -1;
    }

private:
    QByteArray m_data;
    qint64 m_failAt;
    qint64 m_pos = 0;
};

// Writes @p path until the file system is full.
bool fillUp(const QString &path)
{
    QFile filler(path);
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray chunk(4096, 'f');
    while (filler.write(chunk) == chunk.size()) { }
    return true;
}

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// The file type and link target of @p path itself, not of what it links to.
QString describe(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("missing");
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("link to ") + QFileInfo(path).symLinkTarget();
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("fifo");
    if (S_ISCHR(st.st_mode))
        return QStringLiteral("character device");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("folder");
    if (S_ISREG(st.st_mode))
        return QStringLiteral("file");
    return QStringLiteral("other");
}

// The other side of twoWritersKeepEveryEntry: a process of its own that
// writes and syncs entries of its own into the same file.
int runWriter(const QString &path, const QString &prefix, int count)
{
    const ZelSharedConfig::Ptr config = ZelSharedConfig::openConfig(path, ZelSharedConfig::SimpleConfig);
    ZelConfigGroup group(config, QStringLiteral("Writers"));
    for (int i = 0; i < count; ++i) {
        if (!group.writeEntry(prefix + QString::number(i), i) || !config->sync()) {
            std::fprintf(stderr, "writer %s: sync %d failed\n", qPrintable(prefix), i);
            return 1;
        }
    }
    return 0;
}
} // namespace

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
        QTest::newRow("plain") << QByteArray("[General]\nkey=value\n") << "General"
                               << "key" << none << QVariant(QStringLiteral("value"));
        QTest::newRow("spaces around =") << QByteArray("[General]\n  key  =   value with spaces  \n") << "General"
                                         << "key" << none << QVariant(QStringLiteral("value with spaces"));
        QTest::newRow("key with spaces") << QByteArray("[General]\nBackspace performs completion=true\n") << "General"
                                         << "Backspace performs completion" << QVariant(false) << QVariant(true);
        QTest::newRow("key taken literally") << QByteArray("[G]\na\\x%20[b]=1\n") << "G"
                                             << "a\\x%20[b]" << none << QVariant(QStringLiteral("1"));
        QTest::newRow("value keeps further =") << QByteArray("[G]\na=b=c\n") << "G"
                                               << "a" << none << QVariant(QStringLiteral("b=c"));
        QTest::newRow("value keeps #") << QByteArray("[G]\na=b # c\n") << "G"
                                       << "a" << none << QVariant(QStringLiteral("b # c"));
        QTest::newRow("empty value") << QByteArray("[G]\na=\n") << "G"
                                     << "a" << none << QVariant(QString());
        QTest::newRow("hash comment") << QByteArray("[G]\n#a=1\n") << "G"
                                      << "#a" << none << none;
        QTest::newRow("semicolon comment") << QByteArray("[G]\n ; a=1\n") << "G"
                                           << "; a" << none << none;
        QTest::newRow("comment does not end group") << QByteArray("[G]\n# note\na=1\n") << "G"
                                                    << "a" << none << QVariant(QStringLiteral("1"));
        QTest::newRow("other group") << QByteArray("[H]\na=1\n") << "G"
                                     << "a" << none << none;
        QTest::newRow("header trimmed") << QByteArray("  [ G ]  \na=1\n") << "G"
                                        << "a" << none << QVariant(QStringLiteral("1"));
        QTest::newRow("group names are case-sensitive") << QByteArray("[g]\na=1\n") << "G"
                                                        << "a" << none << none;
        QTest::newRow("keys are case-sensitive") << QByteArray("[G]\nA=1\n") << "G"
                                                 << "a" << none << none;
        QTest::newRow("before first header") << QByteArray("a=1\n[G]\nb=2\n") << ""
                                             << "a" << none << QVariant(QStringLiteral("1"));
        QTest::newRow("last duplicate wins") << QByteArray("[G]\na=1\n[H]\nx=y\n[G]\na=2\n") << "G"
                                             << "a" << none << QVariant(QStringLiteral("2"));
        QTest::newRow("CRLF") << QByteArray("[G]\r\na=1\r\nb=2\r\n") << "G"
                              << "b" << none << QVariant(QStringLiteral("2"));
        QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf[G]\na=1\n") << "G"
                                         << "a" << none << QVariant(QStringLiteral("1"));
        QTest::newRow("no final line feed") << QByteArray("[G]\na=1") << "G"
                                            << "a" << none << QVariant(QStringLiteral("1"));
        QTest::newRow("UTF-8") << QByteArray("[Grüße]\nschlüssel=wert ✓\n") << QString::fromUtf8("Grüße")
                               << QString::fromUtf8("schlüssel") << none << QVariant(QString::fromUtf8("wert ✓"));
        QTest::newRow("line without =, skipped") << QByteArray("[G]\nnonsense\na=1\n") << "G"
                                                 << "nonsense" << none << none;
        QTest::newRow("after a malformed line") << QByteArray("[G]\nnonsense\na=1\n") << "G"
                                                << "a" << none << QVariant(QStringLiteral("1"));
        QTest::newRow("empty key skipped") << QByteArray("[G]\n=1\n  =2\n") << "G"
                                           << "" << none << none;
        QTest::newRow("broken header skipped") << QByteArray("[G]\n[Broken\na=1\n") << "G"
                                               << "a" << none << QVariant(QStringLiteral("1"));
        QTest::newRow("invalid UTF-8 line skipped") << QByteArray("[G]\na=\xff\xfe\nb=2\n") << "G"
                                                    << "a" << none << none;
        QTest::newRow("after invalid UTF-8") << QByteArray("[G]\na=\xff\xfe\nb=2\n") << "G"
                                             << "b" << none << QVariant(QStringLiteral("2"));
        QTest::newRow("NUL line skipped") << QByteArray("[G]\na=x\0y\nb=2\n", 14) << "G"
                                          << "a" << none << none;
        QTest::newRow("over-long line skipped")
            << (QByteArray("[G]\na=") + QByteArray(100 * 1024, 'x') + "\nb=2\n") << "G"
            << "a" << none << none;

        // Conversions to the default's type.
        const QList<QPair<const char *, bool>> booleans = {
            {"true", true}, {"TRUE", true}, {"1", true},      {"yes", true},    {"Yes", true},
            {"on", true},   {"ON", true},   {"false", false}, {"False", false}, {"0", false},
            {"no", false},  {"NO", false},  {"off", false},   {"oFf", false},
        };
        for (const auto &b : booleans) {
            QTest::addRow("bool %s", b.first) << (QByteArray("[G]\nb=") + b.first + '\n') << "G"
                                              << "b" << QVariant(!b.second) << QVariant(b.second);
        }
        QTest::newRow("bool garbage gives default") << QByteArray("[G]\nb=maybe\n") << "G"
                                                    << "b" << QVariant(true) << QVariant(true);
        QTest::newRow("bool missing gives default") << QByteArray("[G]\n") << "G"
                                                    << "b" << QVariant(true) << QVariant(true);
        QTest::newRow("int") << QByteArray("[G]\nn=-42\n") << "G"
                             << "n" << QVariant(7) << QVariant(-42);
        QTest::newRow("int garbage gives default") << QByteArray("[G]\nn=4x2\n") << "G"
                                                   << "n" << QVariant(7) << QVariant(7);
        QTest::newRow("double") << QByteArray("[G]\nn=2.5\n") << "G"
                                << "n" << QVariant(1.0) << QVariant(2.5);
        QTest::newRow("string list") << QByteArray("[G]\nl=a,b c,d\n") << "G"
                                     << "l" << QVariant(QStringList())
                                     << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b c"),
                                                             QStringLiteral("d")});
        QTest::newRow("invalid default gives text") << QByteArray("[G]\nn=12\n") << "G"
                                                    << "n" << QVariant() << QVariant(QStringLiteral("12"));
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
        QCOMPARE(g.keyList(),
                 (QStringList{QStringLiteral("Backspace performs completion"), QStringLiteral("count"),
                              QStringLiteral("name")}));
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
        QCOMPARE(ZelConfigGroup(b, QStringLiteral("G")).readEntry(QStringLiteral("k"), QString()), QStringLiteral("v"));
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
        QTest::newRow("user only") << full << QByteArray("[G]\nk=user\n") << none << none << none << none << "user";
        QTest::newRow("user beats system")
            << full << QByteArray("[G]\nk=user\n") << QByteArray("[G]\nk=sys\n") << none << none << none << "user";
        QTest::newRow("system fills in") << full << QByteArray("[G]\nother=1\n") << QByteArray("[G]\nk=sys\n") << none
                                         << none << none << "sys";
        QTest::newRow("first system folder beats second")
            << full << none << QByteArray("[G]\nk=sys1\n") << QByteArray("[G]\nk=sys2\n") << none << none << "sys1";
        QTest::newRow("second system folder fills in")
            << full << none << QByteArray("[H]\nk=sys1\n") << QByteArray("[G]\nk=sys2\n") << none << none << "sys2";
        QTest::newRow("globals beneath the file")
            << full << none << none << none << QByteArray("[G]\nk=glob\n") << none << "glob";
        QTest::newRow("application beats globals")
            << full << QByteArray("[G]\nk=user\n") << none << none << QByteArray("[G]\nk=glob\n") << none << "user";
        QTest::newRow("system application file beats user globals")
            << full << none << QByteArray("[G]\nk=sys\n") << none << QByteArray("[G]\nk=glob\n") << none << "sys";
        QTest::newRow("user globals beat system globals")
            << full << none << none << none << QByteArray("[G]\nk=glob\n") << QByteArray("[G]\nk=sysglob\n") << "glob";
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
        QCOMPARE(XdgSandbox::read(path),
                 QByteArray("# my settings\n"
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
        QCOMPARE(XdgSandbox::read(xdgSandbox->userFile(QStringLiteral("sub/dir/newrc"))), QByteArray("[G]\nk=v\n"));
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
        QTest::newRow("empty key") << "G"
                                   << "" << v;
        QTest::newRow("key with =") << "G"
                                    << "a=b" << v;
        QTest::newRow("key with line feed") << "G"
                                            << "a\nb=c" << v;
        QTest::newRow("key with carriage return") << "G"
                                                  << "a\rb" << v;
        QTest::newRow("key with leading space") << "G"
                                                << " a" << v;
        QTest::newRow("key with trailing tab") << "G"
                                               << "a\t" << v;
        QTest::newRow("key like a comment") << "G"
                                            << "#a" << v;
        QTest::newRow("key like a semicolon comment") << "G"
                                                      << ";a" << v;
        QTest::newRow("key like a header") << "G"
                                           << "[a]" << v;
        QTest::newRow("value with line feed") << "G"
                                              << "k" << QVariant(QStringLiteral("a\n[Evil]\nx=y"));
        QTest::newRow("value with NUL") << "G"
                                        << "k" << QVariant(QString(QStringLiteral("a") + QChar(0)));
        QTest::newRow("value with outer space") << "G"
                                                << "k" << QVariant(QStringLiteral(" a"));
        QTest::newRow("list item with comma")
            << "G"
            << "k" << QVariant(QStringList{QStringLiteral("a,b"), QStringLiteral("c")});
        QTest::newRow("group with line feed") << "G\n[H]"
                                              << "k" << v;
        QTest::newRow("group with outer space") << " G"
                                                << "k" << v;
        // Unpaired surrogates have no UTF-8 form: they would be written as
        // something else and the entry never read back.
        const QString high(QChar(0xD83D));
        const QString low(QChar(0xDE00));
        QTest::newRow("key with lone high surrogate")
            << "G" << QString(QStringLiteral("a") + high + QStringLiteral("b")) << v;
        QTest::newRow("key ending in high surrogate") << "G" << QString(QStringLiteral("a") + high) << v;
        QTest::newRow("key with lone low surrogate") << "G" << QString(low + QStringLiteral("a")) << v;
        QTest::newRow("key with reversed pair") << "G" << QString(low + high) << v;
        QTest::newRow("value with lone high surrogate") << "G"
                                                        << "k" << QVariant(QString(QStringLiteral("a") + high));
        QTest::newRow("value with lone low surrogate") << "G"
                                                       << "k" << QVariant(QString(low + QStringLiteral("a")));
        QTest::newRow("list item with lone surrogate") << "G"
                                                       << "k" << QVariant(QStringList{QStringLiteral("a"), high});
        QTest::newRow("group with lone surrogate") << QString(QStringLiteral("G") + low) << "k" << v;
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
        QTest::newRow("surrogate pair") << QVariant(QString::fromUtf8("smile \xF0\x9F\x98\x80"));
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
        const QVariant back =
            ZelConfigGroup(config, QStringLiteral("Round Trip")).readEntry(key, QVariant(value.metaType()));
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

    void readTellsWhyNothingWasRead_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status");
        QTest::newRow("regular file") << 0 << int(ZelIniFile::Read);
        QTest::newRow("empty file") << 1 << int(ZelIniFile::Read);
        QTest::newRow("missing") << 2 << int(ZelIniFile::Missing);
        QTest::newRow("dangling symlink") << 3 << int(ZelIniFile::Missing);
        QTest::newRow("mode 0200") << 4 << int(ZelIniFile::Unreadable);
        QTest::newRow("folder") << 5 << int(ZelIniFile::NotRegular);
        QTest::newRow("fifo") << 6 << int(ZelIniFile::NotRegular);
    }

    void readTellsWhyNothingWasRead()
    {
        QFETCH(int, kind);
        QFETCH(int, status);
        const QString path = xdgSandbox->userFile(QStringLiteral("statusrc"));
        const QByteArray path8 = QFile::encodeName(path);
        std::optional<FileAccessChecksForRoot> asOwner;
        switch (kind) {
        case 0:
        case 4:
            QVERIFY(XdgSandbox::write(path, "[G]\nk=1\n"));
            if (kind == 4) {
                QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
                if (::geteuid() == 0) {
                    asOwner.emplace();
                    if (!asOwner->active)
                        QSKIP("cannot drop root's file access capabilities, so nothing is unreadable");
                }
            }
            break;
        case 1:
            QVERIFY(XdgSandbox::write(path, QByteArray()));
            break;
        case 2:
            break;
        case 3:
            QVERIFY(QFile::link(xdgSandbox->userFile(QStringLiteral("nowhere")), path));
            break;
        case 5:
            QVERIFY(QDir().mkpath(path));
            break;
        case 6:
            QCOMPARE(::mkfifo(path8.constData(), 0600), 0);
            break;
        }
        const ZelIniFile file = ZelIniFile::read(path, true);
        asOwner.reset();
        QCOMPARE(int(file.status), status);
        QCOMPARE(file.groups.isEmpty(), kind != 0);
    }

    // An I/O error part way is no end of file: what came before it is not
    // the file's contents.
    void readErrorPartWayIsUnreadable()
    {
        const QByteArray data("# mine\n[G]\na=1\n[H]\nb=2\n");
        FailingDevice device(data, 12);
        QVERIFY(device.open(QIODevice::ReadOnly));
        const ZelIniFile file = ZelIniFile::read(device, true);
        QCOMPARE(file.status, ZelIniFile::Unreadable);
        QVERIFY(file.groups.isEmpty());
        QVERIFY(file.lines.isEmpty());

        FailingDevice whole(data, data.size());
        QVERIFY(whole.open(QIODevice::ReadOnly));
        QCOMPARE(ZelIniFile::read(whole).status, ZelIniFile::Unreadable); // the error comes before the end

        QBuffer buffer;
        buffer.setData(data);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const ZelIniFile fine = ZelIniFile::read(buffer);
        QCOMPARE(fine.status, ZelIniFile::Read);
        QCOMPARE(fine.groups.value(QStringLiteral("H")).value(QStringLiteral("b")), QStringLiteral("2"));
    }

    void writeToReportsAFailedFlush_data()
    {
        QTest::addColumn<bool>("unbuffered");
        QTest::newRow("buffered") << false;
        QTest::newRow("unbuffered") << true;
    }

    // /dev/full takes the place of the save file on a full disk.
    void writeToReportsAFailedFlush()
    {
        QFETCH(bool, unbuffered);
        QFile full(QStringLiteral("/dev/full"));
        if (!full.exists())
            QSKIP("no /dev/full on this system");
        QIODevice::OpenMode mode = QIODevice::WriteOnly;
        if (unbuffered)
            mode |= QIODevice::Unbuffered;
        QVERIFY(full.open(mode));
        const QByteArray data("[G]\nk=1\n");
        QVERIFY(!ZelIniFile::writeTo(full, data));
        QVERIFY(full.error() != QFileDevice::NoError);

        QFile regular(xdgSandbox->userFile(QStringLiteral("writetorc")));
        QVERIFY(regular.open(mode));
        QVERIFY(ZelIniFile::writeTo(regular, data));
        regular.close();
        QCOMPARE(XdgSandbox::read(regular.fileName()), data);
    }

    void syncOnFullDiskKeepsTheFile_data()
    {
        QTest::addColumn<int>("how");
        // With every block taken no new file can be made at all; with one
        // block left the new contents get a start and are cut off.
        QTest::newRow("full tmpfs") << 0;
        QTest::newRow("tmpfs with one block left") << 1;
        QTest::newRow("file size limit") << 2;
    }

    // The new contents fit the save file's write buffer, so the write
    // itself succeeds and only the flush meets the full disk.
    void syncOnFullDiskKeepsTheFile()
    {
        QFETCH(int, how);
        std::optional<TmpfsMount> tmpfs;
        QString dir = xdgSandbox->user.path();
        if (how != 2) {
            if (::geteuid() != 0)
                QSKIP("mounting a small tmpfs needs root");
            tmpfs.emplace(64 * 1024);
            if (!tmpfs->mounted)
                QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs: ") + tmpfs->failure));
            dir = tmpfs->dir.path();
        }
        const QString path = dir + QStringLiteral("/fullrc");
        const QString filler = dir + QStringLiteral("/filler");
        const QByteArray before("# keep me\n[Other]\nx=1\n");
        QVERIFY(XdgSandbox::write(path, before));
        const ZelSharedConfig::Ptr config = open(path, ZelSharedConfig::SimpleConfig);
        ZelConfigGroup g(config, QStringLiteral("G"));
        const QString value(6000, QLatin1Char('v'));
        QVERIFY(g.writeEntry(QStringLiteral("k"), value));

        bool synced = true;
        if (how == 2) {
            struct rlimit saved;
            QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
            struct rlimit low = saved;
            low.rlim_cur = 1024;
            const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &low), 0);
            synced = config->sync();
            ::setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, oldHandler);
        } else {
            QVERIFY(fillUp(filler));
            if (how == 1) {
                QFile f(filler);
                QVERIFY(f.resize(f.size() - ::sysconf(_SC_PAGESIZE)));
            }
            synced = config->sync();
        }
        QVERIFY(!synced);
        QCOMPARE(XdgSandbox::read(path), before);
        QVERIFY(config->isDirty());
        QStringList expected{QStringLiteral("fullrc")};
        if (how != 2)
            expected.prepend(QStringLiteral("filler"));
        QCOMPARE(entries(dir), expected); // no temporary or lock file left behind

        // With room again the changes are still there to be written.
        QFile::remove(filler);
        QVERIFY(config->sync());
        QVERIFY(!config->isDirty());
        QCOMPARE(XdgSandbox::read(path), before + "\n[G]\nk=" + value.toUtf8() + "\n");
    }

    // Two processes that write and sync entries of their own into one file
    // all the time: each sync merges into what the other wrote.
    void twoWritersKeepEveryEntry()
    {
        const QString path = xdgSandbox->userFile(QStringLiteral("writersrc"));
        QVERIFY(XdgSandbox::write(path, "# both write here\n"));
        const int count = 300;
        QProcess a;
        QProcess b;
        const QStringList common{QStringLiteral("--config-writer"), path};
        for (QProcess *p : {&a, &b})
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString self = QCoreApplication::applicationFilePath();
        a.start(self, common + QStringList{QStringLiteral("a"), QString::number(count)});
        b.start(self, common + QStringList{QStringLiteral("b"), QString::number(count)});
        QVERIFY(a.waitForStarted());
        QVERIFY(b.waitForStarted());
        QVERIFY(a.waitForFinished(240000));
        QVERIFY(b.waitForFinished(240000));
        QCOMPARE(a.exitStatus(), QProcess::NormalExit);
        QCOMPARE(b.exitStatus(), QProcess::NormalExit);
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);

        const ZelSharedConfig::Ptr config = open(path, ZelSharedConfig::SimpleConfig);
        const ZelConfigGroup g(config, QStringLiteral("Writers"));
        QStringList missing;
        for (int i = 0; i < count; ++i) {
            for (const QString &prefix : {QStringLiteral("a"), QStringLiteral("b")}) {
                if (g.readEntry(prefix + QString::number(i), -1) != i)
                    missing.append(prefix + QString::number(i));
            }
        }
        QCOMPARE(missing, QStringList());
        QCOMPARE(g.keyList().size(), 2 * count);
        QVERIFY(XdgSandbox::read(path).startsWith("# both write here\n"));
        QCOMPARE(entries(xdgSandbox->user.path()), QStringList{QStringLiteral("writersrc")});
    }

    // Another writer holds the file: sync gives up after a while and keeps
    // the changes for later.
    void syncGivesUpWhileTheFileIsLocked()
    {
        const QString path = xdgSandbox->userFile(QStringLiteral("lockedrc"));
        const QByteArray before("[G]\nk=1\n");
        QVERIFY(XdgSandbox::write(path, before));
        const ZelSharedConfig::Ptr config = open(QStringLiteral("lockedrc"), ZelSharedConfig::SimpleConfig);
        ZelConfigGroup g(config, QStringLiteral("G"));
        QVERIFY(g.writeEntry(QStringLiteral("k"), 2));

        QLockFile other(path + QStringLiteral(".lock"));
        QVERIFY(other.tryLock(0));
        QVERIFY(!config->sync());
        QVERIFY(config->isDirty());
        QCOMPARE(XdgSandbox::read(path), before);
        other.unlock();

        QVERIFY(config->sync());
        QCOMPARE(XdgSandbox::read(path), QByteArray("[G]\nk=2\n"));
    }

    void syncRefusesSpecialFiles_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("fifo") << 0;
        QTest::newRow("symlink to a fifo") << 1;
        QTest::newRow("character device") << 2;
        QTest::newRow("symlink to a character device") << 3;
        QTest::newRow("folder") << 4;
    }

    // Reading takes only regular files; writing must not replace anything
    // else (as root that could be a system device) with one.
    void syncRefusesSpecialFiles()
    {
        QFETCH(int, kind);
        const QString path = xdgSandbox->userFile(QStringLiteral("specialrc"));
        const QString other = xdgSandbox->systemFile(QStringLiteral("special"));
        const QByteArray otherPath = QFile::encodeName(other);
        switch (kind) {
        case 0:
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            break;
        case 1:
            QCOMPARE(::mkfifo(otherPath.constData(), 0600), 0);
            QVERIFY(QFile::link(other, path));
            break;
        case 2:
        case 3: {
            // A device node of the test's own (like /dev/null), so that a
            // fault cannot replace the machine's; without root, /dev/null
            // itself, which cannot be replaced then.
            const QString device = kind == 2 ? path : other;
            if (::geteuid() == 0) {
                if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                    QSKIP(qPrintable(QStringLiteral("cannot make a device node: ")
                                     + QString::fromLocal8Bit(std::strerror(errno))));
            } else if (kind == 2) {
                QSKIP("making a device node needs root");
            }
            if (kind == 3)
                QVERIFY(QFile::link(::geteuid() == 0 ? other : QStringLiteral("/dev/null"), path));
            break;
        }
        case 4:
            QVERIFY(QDir().mkpath(path));
            break;
        }
        const QString shapeBefore = describe(path);
        const QString otherBefore = describe(other);
        const QStringList before = entries(xdgSandbox->user.path());
        const QStringList otherFolder = entries(QFileInfo(other).absolutePath());

        const ZelSharedConfig::Ptr config = open(QStringLiteral("specialrc"), ZelSharedConfig::SimpleConfig);
        ZelConfigGroup g(config, QStringLiteral("G"));
        QVERIFY(g.writeEntry(QStringLiteral("k"), 1));
        QVERIFY(!config->sync());
        QVERIFY(config->isDirty());
        QCOMPARE(describe(path), shapeBefore);
        QCOMPARE(describe(other), otherBefore);
        QCOMPARE(entries(xdgSandbox->user.path()), before);
        QCOMPARE(entries(QFileInfo(other).absolutePath()), otherFolder);
    }

    // A link to a regular file stays a link; the file it points to is updated.
    void syncThroughSymlinkUpdatesItsTarget()
    {
        const QString target = xdgSandbox->systemFile(QStringLiteral("elsewhere/targetrc"));
        QVERIFY(XdgSandbox::write(target, "# mine\n[G]\na=1\n"));
        const QString link = xdgSandbox->userFile(QStringLiteral("linkrc"));
        QVERIFY(QFile::link(target, link));
        const ZelSharedConfig::Ptr config = open(QStringLiteral("linkrc"), ZelSharedConfig::SimpleConfig);
        ZelConfigGroup g(config, QStringLiteral("G"));
        QCOMPARE(g.readEntry(QStringLiteral("a"), 0), 1);
        QVERIFY(g.writeEntry(QStringLiteral("b"), 2));
        QVERIFY(config->sync());
        QCOMPARE(describe(link), QStringLiteral("link to ") + target);
        QCOMPARE(XdgSandbox::read(target), QByteArray("# mine\n[G]\na=1\nb=2\n"));
        QCOMPARE(entries(QFileInfo(target).absolutePath()), QStringList{QStringLiteral("targetrc")});
    }

    // A file that is there but cannot be read is not an empty file: writing
    // only the pending entries would throw away all the others.
    void syncLeavesAnUnreadableFileAlone()
    {
        const QString path = xdgSandbox->userFile(QStringLiteral("unreadablerc"));
        const QByteArray before("# mine\n[Other]\nx=1\n");
        QVERIFY(XdgSandbox::write(path, before));
        QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
        std::optional<FileAccessChecksForRoot> asOwner;
        if (::geteuid() == 0) {
            asOwner.emplace();
            if (!asOwner->active)
                QSKIP("cannot drop root's file access capabilities, so nothing is unreadable");
        }
        QVERIFY(!QFile(path).open(QIODevice::ReadOnly));

        const ZelSharedConfig::Ptr config = open(QStringLiteral("unreadablerc"), ZelSharedConfig::SimpleConfig);
        QVERIFY(config->groupList().isEmpty()); // reads as empty, as before
        ZelConfigGroup g(config, QStringLiteral("G"));
        QVERIFY(g.writeEntry(QStringLiteral("k"), 1));
        const bool synced = config->sync();
        asOwner.reset();
        QVERIFY(!synced);
        QVERIFY(config->isDirty());
        QCOMPARE(XdgSandbox::read(path), before);
        QCOMPARE(QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser), QFile::WriteOwner);
        QCOMPARE(entries(xdgSandbox->user.path()), QStringList{QStringLiteral("unreadablerc")}); // no lock left behind

        // Readable again, the file takes the changes.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(config->sync());
        QCOMPARE(XdgSandbox::read(path), before + "\n[G]\nk=1\n");
    }
};

// ZEL_XDG_TEST_MAIN, and the writer processes of twoWritersKeepEveryEntry.
XdgSandbox *xdgSandbox = nullptr;
int main(int argc, char **argv)
{
    if (argc == 5 && qstrcmp(argv[1], "--config-writer") == 0) {
        QCoreApplication app(argc, argv);
        return runWriter(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
    }
    XdgSandbox sandbox;
    xdgSandbox = &sandbox;
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("zeltestapp"));
    TestSharedConfig tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_zelsharedconfig.moc"
