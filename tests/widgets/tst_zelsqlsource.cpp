// The SQL source on a real SQLite file of one million generated rows.

#include "fixtures/lineeditfixture.h"
#include "sourcecollector.h"
#include "sqlwordsfixture.h"

#include <zelsqlsource.h>

#include <QRandomGenerator>
#include <QTemporaryDir>

namespace
{
QList<ZelCompletionSource::Row> answerOf(ZelSqlSource &source, const QString &text)
{
    static quint64 id = 0;
    const quint64 mine = ++id;
    SourceCollector collector(&source);
    source.request(text, mine);
    if (!collector.waitFor(mine)) {
        return {ZelCompletionSource::Row(QStringLiteral("<no answer>"))};
    }
    return collector.rows(mine);
}

QStringList textsOf(const QList<ZelCompletionSource::Row> &rows)
{
    QStringList texts;
    for (const ZelCompletionSource::Row &row : rows) {
        texts << row.text;
    }
    return texts;
}
} // namespace

class TestZelSqlSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void prefixQuery_data();
    void prefixQuery();
    void typedTextIsData();
    void secondaryAndWeight();
    void unusableSettingsGiveNoRows_data();
    void unusableSettingsGiveNoRows();
    void upperBound_data();
    void upperBound();
    void typingFastShowsNoStaleAnswer_data();
    void typingFastShowsNoStaleAnswer();

private:
    void useWords(ZelSqlSource &source) const
    {
        source.setDatabase(QStringLiteral("QSQLITE"), m_file);
        source.setTable(QStringLiteral("words"));
        source.setColumn(QStringLiteral("word"));
    }
    QTemporaryDir m_dir;
    QString m_file;
    std::vector<QString> m_words;
};

void TestZelSqlSource::initTestCase()
{
    QVERIFY(QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")));
    QVERIFY(m_dir.isValid());
    m_file = m_dir.filePath(QStringLiteral("words.sqlite"));
    m_words = writeWordsDatabase(m_file, 1000000);
    QCOMPARE(m_words.size(), size_t(1000000));
}

void TestZelSqlSource::prefixQuery_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    for (const char *text : {"a", "qu", "zzz", "abcdefghij", "m", "%", "_", "'", "\\", "a%", "a_", ";"}) {
        QTest::addRow("%s", text) << QString::fromLatin1(text) << 100;
    }
    QTest::newRow("é") << QStringLiteral("é") << 100;
    QTest::newRow("many rows") << QStringLiteral("b") << 5000;
    QTest::newRow("one row") << QStringLiteral("k") << 1;
}

void TestZelSqlSource::prefixQuery()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    ZelSqlSource source;
    useWords(source);
    source.setMaximumRows(limit);
    const QStringList expected = wordsStartingWith(m_words, text, limit);
    QCOMPARE(textsOf(answerOf(source, text)), expected);
}

void TestZelSqlSource::typedTextIsData()
{
    ZelSqlSource source;
    useWords(source);
    QVERIFY(answerOf(source, QStringLiteral("x'; DROP TABLE words; --")).isEmpty());
    QVERIFY(answerOf(source, QStringLiteral("' OR '1'='1")).isEmpty());
    QVERIFY(answerOf(source, QStringLiteral("%")).size() > 0);
    // The table is still there and whole.
    QCOMPARE(textsOf(answerOf(source, QStringLiteral("ab"))), wordsStartingWith(m_words, QStringLiteral("ab"), 100));
}

void TestZelSqlSource::secondaryAndWeight()
{
    ZelSqlSource source;
    useWords(source);
    source.setSecondaryColumn(QStringLiteral("note"));
    source.setWeightColumn(QStringLiteral("weight"));
    source.setMaximumRows(50);
    const QList<ZelCompletionSource::Row> rows = answerOf(source, QStringLiteral("ab"));
    QCOMPARE(rows.size(), 50);
    for (int i = 0; i < rows.size(); ++i) {
        QVERIFY(rows.at(i).text.startsWith(QLatin1String("ab")));
        QVERIFY(rows.at(i).secondaryText.startsWith(QLatin1String("row ")));
        QVERIFY(rows.at(i).weight.has_value());
        if (i > 0) {
            QVERIFY(*rows.at(i - 1).weight >= *rows.at(i).weight);
        }
    }
    QCOMPARE(*rows.first().weight, 99);
}

void TestZelSqlSource::unusableSettingsGiveNoRows_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::newRow("no such table") << QString() << "nothing"
                                   << "word";
    QTest::newRow("no such column") << QString() << "words"
                                    << "nothing";
    QTest::newRow("name that is no identifier") << QString() << "words; DROP TABLE words"
                                                << "word";
    QTest::newRow("quoted name") << QString() << "words"
                                 << "\"word\"";
    QTest::newRow("database cannot be opened") << "/nonexistent/dir/x.sqlite"
                                               << "words"
                                               << "word";
}

void TestZelSqlSource::unusableSettingsGiveNoRows()
{
    QFETCH(QString, file);
    QFETCH(QString, table);
    QFETCH(QString, column);
    ZelSqlSource source;
    source.setDatabase(QStringLiteral("QSQLITE"), file.isEmpty() ? m_file : file);
    source.setTable(table);
    source.setColumn(column);
    QVERIFY(answerOf(source, QStringLiteral("ab")).isEmpty());
    // The same source works once the settings are right.
    useWords(source);
    QCOMPARE(answerOf(source, QStringLiteral("ab")).size(), 100);
}

void TestZelSqlSource::upperBound_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("bound");
    QTest::newRow("letter") << "ab"
                            << "ac";
    QTest::newRow("empty") << "" << QString();
    QTest::newRow("before the surrogates") << QString(QChar(0xD7FF)) << QString(QChar(0xE000));
    QTest::newRow("last of the plane") << QString(QChar(0xFFFF)) << QString::fromUcs4(U"\U00010000");
    QTest::newRow("astral") << QString::fromUcs4(U"a\U0001F600") << QString::fromUcs4(U"a\U0001F601");
    QTest::newRow("highest code point dropped") << QString::fromUcs4(U"a\U0010FFFF") << "b";
}

void TestZelSqlSource::upperBound()
{
    QFETCH(QString, prefix);
    QFETCH(QString, bound);
    QCOMPARE(ZelSqlSource::prefixUpperBound(prefix), bound);
    QCOMPARE(ZelSqlSource::prefixUpperBound(prefix).isNull(), bound.isNull());
}

void TestZelSqlSource::typingFastShowsNoStaleAnswer_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 6; ++seed) {
        QTest::addRow("seed %u", seed) << seed;
    }
}

void TestZelSqlSource::typingFastShowsNoStaleAnswer()
{
    QFETCH(quint32, seed);
    LineEditFixture<QWidget> f(ZelCompletion::CompletionDropdown, {}, false);
    ZelSqlSource source;
    useWords(source);
    // A short popup: Qt paints large images with its thread pool, which the
    // ThreadSanitizer build would report as Qt's own.
    source.setMaximumRows(8);
    f.edit->setCompletionSource(&source);
    // See the stale-answer test of the completion sources.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        f.box()->setWindowFlag(Qt::ToolTip);
    }
    QRandomGenerator random(seed);
    // What the popup shows once the answer for the text is in: the distinct
    // words of the query's rows, nothing for a lone word equal to the text.
    const auto expectedFor = [&](const QString &text) {
        QStringList words = wordsStartingWith(m_words, text, 8);
        words.removeDuplicates();
        return words.size() == 1 && words.first() == text ? QStringList() : words;
    };
    const auto shown = [&] {
        return f.boxVisible() ? f.box()->items() : QStringList();
    };
    const auto check = [&] {
        const QString text = f.edit->text();
        const QStringList rows = shown();
        QVERIFY2(rows.isEmpty() || rows == expectedFor(text),
                 qPrintable(QStringLiteral("%1 shown for %2").arg(rows.join(QLatin1Char(',')), text)));
    };
    for (int key = 0; key < 30; ++key) {
        if (random.bounded(4) == 0 && !f.edit->text().isEmpty()) {
            QTest::keyClick(f.edit, Qt::Key_Backspace);
        } else if (f.edit->text().size() < 4) {
            QTest::keyClick(f.edit, char('a' + random.bounded(5)));
        } else {
            QTest::keyClick(f.edit, Qt::Key_Backspace);
        }
        check();
        if (random.bounded(3) == 0) {
            QTest::qWait(random.bounded(1, 6));
            check();
        }
    }
    QTest::keyClick(f.edit, 'a');
    QTRY_COMPARE(shown(), expectedFor(f.edit->text()));
    check();
}

QTEST_MAIN(TestZelSqlSource)
#include "tst_zelsqlsource.moc"
