// The README's code samples (docs/snippets) must not only compile but do
// what the README says they do.

#include "snippets.h"

#include <ZelCompletion>
#include <ZelCompletionBox>
#include <ZelHistoryComboBox>
#include <ZelLineEdit>
#include <ZelSharedConfig>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestSnippets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void basics();
    void lineEditOverItems();
    void historySavedAndRestored();
    void emailField_data();
    void emailField();
    void postProcessingHooks();

private:
    QTemporaryDir m_config;
};

void TestSnippets::initTestCase()
{
    // The history sample writes the application's configuration file: keep
    // it in a folder of this run only.
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    QVERIFY(ZelSharedConfig::openConfig()->userFilePath().startsWith(m_config.path()));
}

void TestSnippets::basics()
{
    QCOMPARE(completeFruit(), QStringLiteral("ap"));
}

void TestSnippets::lineEditOverItems()
{
    QWidget window;
    ZelLineEdit *field = createFruitField(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::keyClicks(field, QStringLiteral("ap"));
    ZelCompletionBox *popup = field->completionBox(false);
    QVERIFY(popup);
    QTRY_VERIFY(popup->isVisible());
    QCOMPARE(popup->items(), QStringList({QStringLiteral("apple"), QStringLiteral("apricot")}));
    // The first match is written inline, its tail selected.
    QCOMPARE(field->text(), QStringLiteral("apple"));
    QCOMPARE(field->selectedText(), QStringLiteral("ple"));
}

void TestSnippets::historySavedAndRestored()
{
    const QStringList entered = {
        QStringLiteral("https://a.example/"),
        QStringLiteral("https://b.example/?q=one,two"), // a comma must survive
        QStringLiteral("https://a.example/"),
    };
    {
        ZelHistoryComboBox box;
        setUpLocationBar(&box);
        QCOMPARE(box.count(), 0);
        for (const QString &text : entered) {
            box.lineEdit()->setText(text);
            QTest::keyClick(box.lineEdit(), Qt::Key_Return);
        }
        QCOMPARE(box.historyItems(), QStringList({entered.at(0), entered.at(1)}));
    }
    QVERIFY(QFile::exists(ZelSharedConfig::openConfig()->userFilePath()));

    // A new box, as after a restart, gets the history and the weights back.
    ZelHistoryComboBox restored;
    setUpLocationBar(&restored);
    QCOMPARE(restored.historyItems(), QStringList({entered.at(0), entered.at(1)}));
    QStringList weighted = restored.completionObject()->items();
    weighted.sort();
    QCOMPARE(weighted, QStringList({entered.at(0) + QStringLiteral(":2"), entered.at(1) + QStringLiteral(":1")}));
    QCOMPARE(restored.completionObject()->order(), ZelCompletion::Weighted);
}

void TestSnippets::emailField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("complete");

    QTest::newRow("complete address") << "me@example.org" << "me@example.org" << true;
    QTest::newRow("unfinished") << "me@" << "me@" << false;
    QTest::newRow("spaces refused") << "me @ex ample.org" << "me@example.org" << true;
}

void TestSnippets::emailField()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(bool, complete);

    std::unique_ptr<ZelLineEdit> field(createEmailField(nullptr));
    QTest::keyClicks(field.get(), typed);
    QCOMPARE(field->text(), text);
    QCOMPARE(field->hasAcceptableInput(), complete);
    QCOMPARE(field->toolTip(), complete ? QStringLiteral("A complete address") : QStringLiteral("Not complete yet"));
}

void TestSnippets::postProcessingHooks()
{
    std::unique_ptr<ZelCompletion> completion(createFileNameCompletion(
        {QStringLiteral("notes.txt~"), QStringLiteral("notes.txt"), QStringLiteral("todo.txt")}));

    completion->setCompletionMode(ZelCompletion::CompletionDropdown);
    QCOMPARE(completion->makeCompletion(QStringLiteral("no")), QStringLiteral("notes.txt"));
    QCOMPARE(completion->allMatches(), QStringList{QStringLiteral("notes.txt")});
    QCOMPARE(completion->allMatches(QStringLiteral("n")), QStringList{QStringLiteral("notes.txt")});
    QCOMPARE(completion->substringCompletion(QStringLiteral("TXT")),
             QStringList({QStringLiteral("notes.txt"), QStringLiteral("todo.txt")}));
    const ZelCompletionMatches weighted = completion->allWeightedMatches(QStringLiteral("no"));
    QCOMPARE(weighted.size(), 1);
    QCOMPARE(weighted.first().text(), QStringLiteral("notes.txt"));
}

QTEST_MAIN(TestSnippets)
#include "tst_snippets.moc"
