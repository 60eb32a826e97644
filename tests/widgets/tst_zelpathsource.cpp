// The path source over a temporary tree: segments, hidden entries, "~",
// directories that vanish or cannot be read, and one of 100,000 entries.

#include "sourcecollector.h"

#include <zelpathsource.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
// Asks the source and waits for its answer to this request.
QStringList answer(ZelPathSource &source, const QString &text)
{
    static quint64 id = 0;
    const quint64 mine = ++id;
    SourceCollector collector(&source);
    source.request(text, mine);
    if (!collector.waitFor(mine)) {
        return {QStringLiteral("<no answer>")};
    }
    return collector.texts(mine);
}

// Root reads every directory whatever its mode; without these two
// capabilities the calling thread, and every thread it starts later, is
// held to the modes like any user.
bool setFileReadOverride(bool on)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0) {
        return false;
    }
    const quint32 bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    data[0].effective = on ? (data[0].effective | (bits & data[0].permitted)) : (data[0].effective & ~bits);
    return syscall(SYS_capset, &header, data) == 0;
}

void makeFile(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}
} // namespace

class TestZelPathSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void segments_data();
    void segments();
    void hiddenEntries();
    void homeDirectory();
    void changedAndVanishedDirectories();
    void unreadableDirectory();
    void hugeDirectory();
    void latestRequestAnswered();

private:
    QString path(const QString &relative) const
    {
        return m_tree.path() + QLatin1Char('/') + relative;
    }
    QTemporaryDir m_tree;
};

void TestZelPathSource::initTestCase()
{
    QVERIFY(m_tree.isValid());
    QDir root(m_tree.path());
    for (const char *dir : {"alpha", "alpha/two", "beta", ".hidden", "big", "locked", "locked/inner"}) {
        QVERIFY(root.mkpath(QString::fromLatin1(dir)));
    }
    makeFile(path(QStringLiteral("alphabet.txt")));
    makeFile(path(QStringLiteral("alpha/one")));
    makeFile(path(QStringLiteral(".profile")));
    for (int i = 0; i < 100000; ++i) {
        makeFile(path(QStringLiteral("big/f%1").arg(i, 6, 10, QLatin1Char('0'))));
    }
}

void TestZelPathSource::segments_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("start of a name") << "a" << QStringList{"alpha/", "alphabet.txt"};
    QTest::newRow("whole directory name") << "alpha" << QStringList{"alpha/", "alphabet.txt"};
    QTest::newRow("into a directory") << "alpha/" << QStringList{"alpha/one", "alpha/two/"};
    QTest::newRow("deeper") << "alpha/t" << QStringList{"alpha/two/"};
    QTest::newRow("nothing starts so") << "zeta" << QStringList{};
    QTest::newRow("directory that does not exist") << "zeta/a" << QStringList{};
    QTest::newRow("a file is no directory") << "alphabet.txt/" << QStringList{};
    QTest::newRow("case counts") << "A" << QStringList{};
}

void TestZelPathSource::segments()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, rows);
    ZelPathSource source;
    QStringList expected;
    for (const QString &row : std::as_const(rows)) {
        expected << path(row);
    }
    QCOMPARE(answer(source, path(typed)), expected);
}

void TestZelPathSource::hiddenEntries()
{
    ZelPathSource source;
    QCOMPARE(answer(source, path(QString())),
             QStringList({path("alpha/"), path("alphabet.txt"), path("beta/"), path("big/"), path("locked/")}));
    // Typing the dot asks for them.
    QCOMPARE(answer(source, path(".")), QStringList({path(".hidden/"), path(".profile")}));
    source.setHiddenShown(true);
    QCOMPARE(answer(source, path(QString())).first(), path(".hidden/"));
    QCOMPARE(answer(source, path(QString())).size(), 7);
}

void TestZelPathSource::homeDirectory()
{
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(m_tree.path()));
    ZelPathSource source;
    QCOMPARE(answer(source, QStringLiteral("~")), QStringList{QStringLiteral("~/")});
    QCOMPARE(answer(source, QStringLiteral("~/al")),
             QStringList({QStringLiteral("~/alpha/"), QStringLiteral("~/alphabet.txt")}));
    QCOMPARE(answer(source, QStringLiteral("~/alpha/o")), QStringList{QStringLiteral("~/alpha/one")});
    qputenv("HOME", oldHome);
}

void TestZelPathSource::changedAndVanishedDirectories()
{
    ZelPathSource source;
    QDir root(m_tree.path());
    QVERIFY(root.mkpath(QStringLiteral("gone/sub")));
    QCOMPARE(answer(source, path("gone/")), QStringList{path("gone/sub/")});
    // A new entry is seen: the directory changed since it was read.
    QTest::qWait(20);
    makeFile(path(QStringLiteral("gone/file")));
    QCOMPARE(answer(source, path("gone/")), QStringList({path("gone/file"), path("gone/sub/")}));
    QVERIFY(QDir(path("gone")).removeRecursively());
    QCOMPARE(answer(source, path("gone/")), QStringList{});
    QCOMPARE(answer(source, path("gone/sub/")), QStringList{});
}

void TestZelPathSource::unreadableDirectory()
{
    QVERIFY(QFile::setPermissions(path("locked"), QFileDevice::Permissions()));
    const bool root = geteuid() == 0;
    if (root && !setFileReadOverride(false)) {
        QFile::setPermissions(path("locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QSKIP("running as root without the right to drop its file-reading capabilities");
    }
    const bool readable = !QDir(path("locked")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty();
    QStringList rows;
    QStringList deeper;
    if (!readable) {
        ZelPathSource source; // its thread starts without the capabilities
        rows = answer(source, path("locked/"));
        deeper = answer(source, path("locked/inner/"));
    }
    if (root) {
        QVERIFY(setFileReadOverride(true));
    }
    QVERIFY(QFile::setPermissions(path("locked"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    if (readable) {
        QSKIP("the mode 0000 directory can still be read here");
    }
    QCOMPARE(rows, QStringList{});
    QCOMPARE(deeper, QStringList{});
}

void TestZelPathSource::hugeDirectory()
{
    ZelPathSource source;
    SourceCollector collector(&source);
    source.request(path("big/f0999"), 1000001);
    // Listing 100,000 entries happens in the source's thread, not in request().
    QVERIFY(!collector.isFinished(1000001));
    QVERIFY(collector.waitFor(1000001));

    QStringList tail;
    for (int i = 99990; i < 100000; ++i) {
        tail << path(QStringLiteral("big/f%1").arg(i, 6, 10, QLatin1Char('0')));
    }
    QCOMPARE(answer(source, path("big/f09999")), tail);
    QCOMPARE(answer(source, path("big/")).size(), 500);
    source.setMaximumRows(100000);
    QCOMPARE(answer(source, path("big/f")).size(), 100000);
}

void TestZelPathSource::latestRequestAnswered()
{
    ZelPathSource source;
    SourceCollector collector(&source);
    const QStringList texts{path("big/f01"), path("a"), path("big/f0"), path("alpha/"), path("big/f00001")};
    for (int i = 0; i < 50; ++i) {
        source.request(texts.at(i % texts.size()), quint64(5000 + i));
    }
    QVERIFY(collector.waitFor(5049));
    QTest::qWait(50);
    QCOMPARE(collector.finished().back(), quint64(5049));
    // Older requests may be skipped, but whatever was answered fits its own text.
    for (const quint64 id : collector.answered()) {
        const int i = int(id - 5000);
        for (const QString &row : collector.texts(id)) {
            QVERIFY(row.startsWith(texts.at(i % texts.size())));
        }
    }
    QCOMPARE(collector.texts(5049).size(), 10);
}

QTEST_MAIN(TestZelPathSource)
#include "tst_zelpathsource.moc"
