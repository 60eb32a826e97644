// The README's code samples (docs/snippets) must not only compile but do
// what the README says they do.

#include "snippets.h"

#include <ZelCompletion>
#include <ZelCompletionBox>
#include <ZelHistoryComboBox>
#include <ZelLineEdit>
#include <ZelSharedConfig>

#include <ZelCompletionSource>
#include <ZelEmailListValidator>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QInputMethodEvent>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// QTest runs these slots in the order they are declared, with initTestCase() first. The order
// matters because the location bar tests share one configuration file: historySavedAndRestored()
// expects an empty history, so it has to run before the tests that save more entries.
class TestSnippets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void basics();
    void lineEditOverItems();
    void historySavedAndRestored();
    void locationBarLearns();
    void historyRemovalSaved();
    void recentSearchRemoval();
    void weightedHosts();
    void emailField_data();
    void emailField();
    void recipientField();
    void postProcessingHooks();
    void sourceFields_data();
    void sourceFields();

private:
    // Lives as long as the test object, so the configuration written by one test is still there
    // for the next. The folder is removed when the object is destroyed.
    QTemporaryDir m_config;
};

void TestSnippets::initTestCase()
{
    // The history sample writes the application's configuration file: keep
    // it in a folder of this run only.
    QVERIFY(m_config.isValid());
    // Has to happen before the first openConfig(), which the next line makes to check that the
    // file really lies in the temporary folder. If that check fails, QTest runs none of the tests,
    // and the user's own configuration is not written.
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

    // Keys are sent only once the window is exposed, because the popup checked below has to become
    // visible on top of it.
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
    // The first address is entered twice. The history must list it once, while the completion
    // counts both entries, which gives the weights 2 and 1 checked below.
    const QStringList entered = {
        QStringLiteral("https://a.example/"),
        QStringLiteral("https://b.example/?q=one,two"), // a comma must survive
        QStringLiteral("https://a.example/"),
    };
    {
        // The block ends this box's life before a second one is built, so what the second one
        // shows can only have come from the stored configuration.
        ZelHistoryComboBox box;
        setUpLocationBar(&box);
        QCOMPARE(box.count(), 0);
        for (const QString &text : entered) {
            box.lineEdit()->setText(text);
            // Setting the text alone enters nothing; the Return key is what puts it into the
            // history.
            QTest::keyClick(box.lineEdit(), Qt::Key_Return);
        }
        QCOMPARE(box.historyItems(), QStringList({entered.at(0), entered.at(1)}));
    }
    QVERIFY(QFile::exists(ZelSharedConfig::openConfig()->userFilePath()));

    // A new box, as after a restart, gets the history and the weights back.
    ZelHistoryComboBox restored;
    setUpLocationBar(&restored);
    QCOMPARE(restored.historyItems(), QStringList({entered.at(0), entered.at(1)}));
    // In Weighted order items() returns each text with ":" and its weight. The list is sorted
    // before the comparison so that the check does not depend on the order in which the items are
    // kept.
    QStringList weighted = restored.completionObject()->items();
    weighted.sort();
    QCOMPARE(weighted, QStringList({entered.at(0) + QStringLiteral(":2"), entered.at(1) + QStringLiteral(":1")}));
    QCOMPARE(restored.completionObject()->order(), ZelCompletion::Weighted);
}

void TestSnippets::locationBarLearns()
{
    // Both addresses start with the typed text, so each round offers both and only their order can
    // change.
    const QStringList history = {QStringLiteral("https://a.example/one"), QStringLiteral("https://a.example/two")};
    const QString typed = QStringLiteral("https://a");
    {
        QWidget window;
        auto *box = new ZelHistoryComboBox(&window);
        setUpLearningLocationBar(box);
        box->setHistoryItems(history, true);
        window.show();
        box->setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *edit = qobject_cast<ZelLineEdit *>(box->lineEdit());
        QVERIFY(edit);
        // In round 0 the rows are "one", "two", and two presses of Down reach "two". Return picks
        // it, and from round 1 on it is the first row, so a single Down is enough.
        for (int i = 0; i < 3; ++i) {
            edit->clear();
            QTest::keyClicks(edit, typed);
            ZelCompletionBox *popup = edit->completionBox(false);
            QVERIFY(popup && popup->isVisible());
            // Picked once, the second entry is the first row from then on.
            QCOMPARE(popup->items(), i == 0 ? history : QStringList({history.at(1), history.at(0)}));
            QTest::keyClick(edit, Qt::Key_Down);
            if (i == 0)
                QTest::keyClick(edit, Qt::Key_Down);
            QCOMPARE(edit->text(), history.at(1));
            QTest::keyClick(edit, Qt::Key_Return);
        }
    }
    // As after a restart: read from the file again.
    ZelSharedConfig::openConfig()->reparseConfiguration();
    QWidget window;
    auto *box = new ZelHistoryComboBox(&window);
    setUpLearningLocationBar(box);
    // The entries are handed over in their original order again, with "one" first. The reversed
    // order expected below can therefore only come from what was learned and stored by the first
    // box.
    box->setHistoryItems(history, true);
    QCOMPARE(box->completionObject()->order(), ZelCompletion::Frecency);
    QCOMPARE(box->completionObject()->allMatches(typed), QStringList({history.at(1), history.at(0)}));
}

// A row removed with Shift+Delete stays removed after a restart.
void TestSnippets::historyRemovalSaved()
{
    {
        ZelHistoryComboBox box;
        setUpLocationBar(&box);
        // historySavedAndRestored() left its addresses in the same configuration file, so the
        // history has to be emptied before the exact lists below can be expected.
        box.clearHistory();
        for (const char *text : {"https://one.example/", "https://two.example/"}) {
            box.lineEdit()->setText(QString::fromLatin1(text));
            QTest::keyClick(box.lineEdit(), Qt::Key_Return);
        }
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.setCompletionMode(ZelCompletion::CompletionDropdown);
        box.lineEdit()->setFocus();
        box.lineEdit()->clear();
        QTest::keyClicks(box.lineEdit(), QStringLiteral("https://t"));
        ZelCompletionBox *popup = box.completionBox(false);
        QVERIFY(popup);
        QTRY_VERIFY(popup->isVisible());
        QTest::keyClick(box.lineEdit(), Qt::Key_Down);
        // The keys go to the line edit, which keeps the focus while the popup is open; the row
        // marked there is the one removed.
        QTest::keySequence(box.lineEdit(), QKeySequence(Qt::SHIFT | Qt::Key_Delete));
        QCOMPARE(box.historyItems(), QStringList{QStringLiteral("https://one.example/")});
    }
    ZelHistoryComboBox restored;
    setUpLocationBar(&restored);
    QCOMPARE(restored.historyItems(), QStringList{QStringLiteral("https://one.example/")});
    // The removed address must be gone from the completion as well as from the history. The one
    // that is left was entered once, hence the weight 1.
    QCOMPARE(restored.completionObject()->items(), QStringList{QStringLiteral("https://one.example/:1")});
}

void TestSnippets::recentSearchRemoval()
{
    // "tid" matches the first two texts but not "tiles". The field works on this very list through
    // the pointer, so it is declared before the window and outlives the field.
    QStringList recent{QStringLiteral("tide tables"), QStringLiteral("tidy history"), QStringLiteral("tiles")};
    QWidget window;
    ZelLineEdit *field = createRecentSearchField(&window, &recent);
    window.show();
    field->setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::keyClicks(field, QStringLiteral("tid"));
    ZelCompletionBox *popup = field->completionBox(false);
    QVERIFY(popup);
    QTRY_VERIFY(popup->isVisible());
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keySequence(field, QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    // The removal reaches the caller's list, where "tiles" stays although it was not on show. The
    // open popup is updated too, without another key being typed.
    QCOMPARE(recent, (QStringList{QStringLiteral("tidy history"), QStringLiteral("tiles")}));
    QCOMPARE(popup->items(), QStringList{QStringLiteral("tidy history")});
}

void TestSnippets::weightedHosts()
{
    ZelCompletion completion;
    fillHosts(&completion);
    // A port looks like the ":number" weight that item lists carry in Weighted order, so the
    // matches must come back with their ports whole. The expected order is not the alphabetical
    // one, in which 5432 would come before 8080.
    QCOMPARE(completion.allMatches(QStringLiteral("local")),
             (QStringList{QStringLiteral("localhost:8080"), QStringLiteral("localhost:5432")}));
    QCOMPARE(completion.allMatches(QStringLiteral("[")), QStringList{QStringLiteral("[::1]:8080")});
}

void TestSnippets::emailField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("complete");

    QTest::newRow("complete address") << "me@example.org"
                                      << "me@example.org" << true;
    QTest::newRow("unfinished") << "me@"
                                << "me@" << false;
    // The two spaces never get into the text. What is left of the typed keys is a complete
    // address.
    QTest::newRow("spaces refused") << "me @ex ample.org"
                                    << "me@example.org" << true;
}

void TestSnippets::emailField()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(bool, complete);

    // Created without a parent, so the unique_ptr is the field's only owner.
    std::unique_ptr<ZelLineEdit> field(createEmailField(nullptr));
    // The text is typed key by key because a line edit's validator can then refuse a single
    // character and keep the others.
    QTest::keyClicks(field.get(), typed);
    QCOMPARE(field->text(), text);
    QCOMPARE(field->hasAcceptableInput(), complete);
    // The tool tip has to follow the state of the input as it is typed.
    QCOMPARE(field->toolTip(), complete ? QStringLiteral("A complete address") : QStringLiteral("Not complete yet"));
}

void TestSnippets::recipientField()
{
    QWidget window;
    ZelLineEdit *field = createRecipientField(
        &window, {QStringLiteral("alice@example.org"), QStringLiteral("\"Smith, Carol\" <carol@example.org>")});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *validator = qobject_cast<const ZelEmailListValidator *>(field->validator());
    QVERIFY(validator);

    // Each entry completes on its own; a chosen row is followed by ", ".
    QTest::keyClicks(field, QStringLiteral("x@, al"));
    ZelCompletionBox *popup = field->completionBox(false);
    QVERIFY(popup);
    QTRY_VERIFY(popup->isVisible());
    // Only the entry after the comma, "al", is completed. The unfinished "x@" before it has no
    // part in the search.
    QCOMPARE(popup->items(), QStringList{QStringLiteral("alice@example.org")});
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(field->text(), QStringLiteral("x@, alice@example.org, "));
    // This name holds a comma inside its quotes. It must be offered and inserted as one entry and
    // not be split at that comma.
    QTest::keyClicks(field, QStringLiteral("\"Sm"));
    QTRY_VERIFY(popup->isVisible());
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Return);
    const QString list = QStringLiteral("x@, alice@example.org, \"Smith, Carol\" <carol@example.org>, ");
    QCOMPARE(field->text(), list);

    // The first entry is the wrong one; marking it changes nothing else.
    QVERIFY(!field->hasAcceptableInput());
    QCOMPARE(validator->invalidTokenIndex(field->text()), 0);
    // Position 4 is the first character after "x@, ", so this selects "alice". Marking the wrong
    // entry must leave both the text and this selection as they are.
    field->setSelection(4, 5);
    markWrongRecipient(field, validator);
    QCOMPARE(field->text(), list);
    QCOMPARE(field->selectedText(), QStringLiteral("alice"));

    // The mark shows: the field looks different with it than without.
    field->resize(400, field->sizeHint().height());
    field->setText(QStringLiteral("x@, alice@example.org"));
    field->setCursorPosition(int(field->text().length()));
    // An input method event without text or attributes inserts nothing, but it drops the formats
    // an earlier event gave the text. The picture taken next is thus free of marks.
    QInputMethodEvent noMarks(QString(), {});
    QCoreApplication::sendEvent(field, &noMarks);
    const QImage unmarked = field->grab().toImage();
    markWrongRecipient(field, validator);
    QVERIFY(field->grab().toImage() != unmarked);
    // Standing in the wrong entry, the user is still typing it: no mark.
    field->setCursorPosition(1);
    QCoreApplication::sendEvent(field, &noMarks);
    // The cursor has moved since the first picture, so a new one is needed to compare with.
    const QImage typing = field->grab().toImage();
    markWrongRecipient(field, validator);
    QCOMPARE(field->grab().toImage(), typing);

    // Without its first four characters, "x@, ", the list holds only good entries. The trailing ",
    // " is accepted and adds no address, and the comma in the quoted name does not split it, so
    // two addresses are found.
    field->setText(list.mid(4));
    QVERIFY(field->hasAcceptableInput());
    QCOMPARE(field->text(), list.mid(4));
    QCOMPARE(validator->addresses(field->text()).size(), 2);
}

void TestSnippets::postProcessingHooks()
{
    // The backup name comes first in the list and matches the searches for "no", "n" and "TXT" as
    // well. Any kind of search that did not filter it out would show it in the results below.
    std::unique_ptr<ZelCompletion> completion(createFileNameCompletion(
        {QStringLiteral("notes.txt~"), QStringLiteral("notes.txt"), QStringLiteral("todo.txt")}));

    completion->setCompletionMode(ZelCompletion::CompletionDropdown);
    QCOMPARE(completion->makeCompletion(QStringLiteral("no")), QStringLiteral("notes.txt"));
    QCOMPARE(completion->allMatches(), QStringList{QStringLiteral("notes.txt")});
    QCOMPARE(completion->allMatches(QStringLiteral("n")), QStringList{QStringLiteral("notes.txt")});
    // The substring search ignores case here: "TXT" finds the names in small letters.
    QCOMPARE(completion->substringCompletion(QStringLiteral("TXT")),
             QStringList({QStringLiteral("notes.txt"), QStringLiteral("todo.txt")}));
    const ZelCompletionMatches weighted = completion->allWeightedMatches(QStringLiteral("no"));
    QCOMPARE(weighted.size(), 1);
    QCOMPARE(weighted.first().text(), QStringLiteral("notes.txt"));
}

namespace
{
// The rows a user would see now: none while there is no popup or it is hidden, and rows without
// text are left out. It never waits, so QTRY_COMPARE can call it again and again until the rows
// arrive.
QStringList shownRows(ZelLineEdit *field)
{
    ZelCompletionBox *box = field->completionBox(false);
    QStringList rows;
    if (box && box->isVisible()) {
        for (const QString &row : box->items()) {
            if (!row.isEmpty()) {
                rows << row;
            }
        }
    }
    return rows;
}
} // namespace

void TestSnippets::sourceFields_data()
{
    // "field" selects which sample field sourceFields() builds. An "@" in the other columns stands
    // for the temporary folder, whose path is known only while the test runs.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("own source") << "city"
                                << "pa" << QStringList{"Paris", "Parma"};
    QTest::newRow("model") << "contact"
                           << "Al" << QStringList{"Alice", "Alma"};
    QTest::newRow("paths") << "path"
                           << "@/a" << QStringList{"@/alpha/", "@/apple.txt"};
    QTest::newRow("database") << "word"
                              << "ca" << QStringList{"car", "cat"};
}

void TestSnippets::sourceFields()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QStringList, rows);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QWidget window;
    // The names are in column 1 and column 0 holds the same "id" for everyone, so a field that
    // completed from the wrong column would find nothing for "Al".
    QStandardItemModel contacts(0, 2);
    for (const char *name : {"Alice", "Bob", "Alma"}) {
        contacts.appendRow({new QStandardItem(QStringLiteral("id")), new QStandardItem(QString::fromLatin1(name))});
    }
    ZelLineEdit *edit = nullptr;
    if (field == QLatin1String("city")) {
        edit = createCityField(&window);
    } else if (field == QLatin1String("contact")) {
        edit = createContactField(&window, &contacts);
    } else if (field == QLatin1String("path")) {
        // One folder and one file that both start with "a". The folder is expected back with a
        // slash at its end, the file without one.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("alpha")));
        QFile file(dir.filePath(QStringLiteral("apple.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        edit = createPathField(&window);
    } else {
        const QString path = dir.filePath(QStringLiteral("words.sqlite"));
        {
            // The connection has a name of its own, so the default connection is not touched. The
            // block destroys the handle and the query before removeDatabase(), which requires that
            // nothing uses the connection any more.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("snippet"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE words (word TEXT, note TEXT)")));
            QVERIFY(q.exec(
                QStringLiteral("INSERT INTO words VALUES ('cat', 'animal'), ('car', 'thing'), ('dog', 'animal')")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("snippet"));
        edit = createWordField(&window, path);
    }
    window.resize(300, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The offscreen platform activates every window it shows but tool tips,
    // which would take the focus from the field and close the popup.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        // Done before a key is typed, since changing the flags of a visible window hides it.
        edit->completionBox()->setWindowFlag(Qt::ToolTip);
    }
    edit->setFocus();
    QTest::keyClicks(edit, typed.replace(QLatin1Char('@'), dir.path()));
    for (QString &row : rows) {
        row.replace(QLatin1Char('@'), dir.path());
    }
    // Polled, because a source may deliver its rows some time after the last key.
    QTRY_COMPARE(shownRows(edit), rows);
    // The source's rows are chosen with the keys, as items are.
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(edit->text(), rows.first());
}

QTEST_MAIN(TestSnippets)
#include "tst_snippets.moc"
