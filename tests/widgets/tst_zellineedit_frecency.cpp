// The line edit and the history combo box record what the user accepts as
// uses of the Frecency order: a popup row taken with Return or the mouse, a
// suggested tail taken with Return; nothing in the other orders.

#include "fixtures/lineeditfixture.h"

#include <zelcompletion.h>
#include <zelcompletionbox.h>
#include <zelhistorycombobox.h>
#include <zellineedit.h>

#include <QListWidgetItem>
#include <QTest>
#include <QWidget>

namespace
{
// Builds a QString from a UTF-8 literal; short enough to keep the long data rows below on one
// line.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// A fixed time for the clock of each completion object here. Recording and scoring then happen at
// the same instant, so a score of 1.0 for a single use cannot drift with the running time of the
// test.
const QDateTime frozen(QDate(2026, 6, 1), QTime(8, 0), Qt::UTC);

// Chooses the key or mouse sequence that acceptRecords() and tokenEntryRecorded() play after the
// text has been typed.
enum Action {
    ReturnOnRow,
    ClickOnRow,
    ReturnOnTail,
    EscapeOnRow
};
} // namespace

// Needed so that Action can be a column type and be read back with QFETCH. The macro specializes a
// template of Qt, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Action)

class TestZelLineEditFrecency : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void acceptRecords_data();
    void acceptRecords();
    void tokenEntryRecorded_data();
    void tokenEntryRecorded();
    void learnsThroughTheField();
    void historyComboBox();
};

// Each row types "ap", plays one action and names the item that must score 1.0 afterwards. A null
// name equals no item, so the loop at the end of the test then expects 0.0 throughout.
void TestZelLineEditFrecency::acceptRecords_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("order");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("used"); // null: nothing recorded

    const int frecency = ZelCompletion::Frecency;
    const int dropdown = ZelCompletion::CompletionDropdown;
    QTest::newRow("return on the second row") << dropdown << frecency << ReturnOnRow << S("apricot");
    QTest::newRow("click on the second row") << dropdown << frecency << ClickOnRow << S("apricot");
    QTest::newRow("escape takes nothing") << dropdown << frecency << EscapeOnRow << QString();
    QTest::newRow("return on an inline tail")
        << int(ZelCompletion::CompletionAuto) << frecency << ReturnOnTail << S("apple");
    QTest::newRow("return on the inline tail of the dropdown")
        << int(ZelCompletion::CompletionDropdownAuto) << frecency << ReturnOnTail << S("apple");
    QTest::newRow("insertion order records nothing")
        << dropdown << int(ZelCompletion::Insertion) << ReturnOnRow << QString();
    QTest::newRow("weighted order records nothing")
        << int(ZelCompletion::CompletionAuto) << int(ZelCompletion::Weighted) << ReturnOnTail << QString();
}

void TestZelLineEditFrecency::acceptRecords()
{
    QFETCH(int, mode);
    QFETCH(int, order);
    QFETCH(Action, action);
    QFETCH(QString, used);

    // Braces are needed: with parentheses this line would declare a function that takes a
    // parameter called mode.
    LineEditFixture<QWidget> f{ZelCompletion::CompletionMode(mode)};
    ZelCompletion *comp = f.edit->completionObject();
    // The clock is replaced before anything is typed, so no use can carry the real time.
    comp->setClock([]() {
        return frozen;
    });
    comp->setOrder(ZelCompletion::CompOrder(order));
    comp->setItems(fruit);

    QTest::keyClicks(f.edit, S("ap"));
    switch (action) {
    case ReturnOnRow:
    case EscapeOnRow:
        QVERIFY(f.boxVisible());
        // The popup opens without a current row: the first Down goes to apple, the second to
        // apricot. The field shows apricot before the deciding key, so the Escape case proves that
        // showing a row is not yet a use.
        QTest::keyClick(f.edit, Qt::Key_Down);
        QTest::keyClick(f.edit, Qt::Key_Down);
        QCOMPARE(f.edit->text(), S("apricot"));
        QTest::keyClick(f.edit, action == ReturnOnRow ? Qt::Key_Return : Qt::Key_Escape);
        break;
    case ClickOnRow: {
        QVERIFY(f.boxVisible());
        // Index 1 is the second row, apricot. Its rectangle is in viewport coordinates, which is
        // why the click goes to the viewport and not to the box.
        QListWidgetItem *row = f.box()->item(1);
        QVERIFY(row);
        QTest::mouseClick(f.box()->viewport(), Qt::LeftButton, Qt::NoModifier, f.box()->visualItemRect(row).center());
        QCOMPARE(f.edit->text(), S("apricot"));
        break;
    }
    case ReturnOnTail:
        // Only "ap" was typed; "ple" is the suggested, selected tail. Return takes it, so the use
        // belongs to apple.
        QCOMPARE(f.edit->text(), S("apple"));
        QCOMPARE(f.edit->selectedText(), S("ple"));
        QTest::keyClick(f.edit, Qt::Key_Return);
        break;
    }

    // Rows that ran in the Insertion or Weighted order are scored under Frecency too, so a use
    // wrongly recorded there would show up here.
    comp->setOrder(ZelCompletion::Frecency);
    // Checking the whole list, not just the used item, also catches a use that was credited to a
    // neighbour.
    for (const QString &item : fruit) {
        QCOMPARE(comp->frecencyScore(item), item == used ? 1.0 : 0.0);
    }
}

// In a list of entries, the use is the entry under the cursor, not the
// whole text.
void TestZelLineEditFrecency::tokenEntryRecorded_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<Action>("action");

    QTest::newRow("return on a row") << int(ZelCompletion::CompletionDropdown) << ReturnOnRow;
    QTest::newRow("return on an inline tail") << int(ZelCompletion::CompletionAuto) << ReturnOnTail;
}

void TestZelLineEditFrecency::tokenEntryRecorded()
{
    QFETCH(int, mode);
    QFETCH(Action, action);

    LineEditFixture<QWidget> f{ZelCompletion::CompletionMode(mode)};
    ZelCompletion *comp = f.edit->completionObject();
    comp->setClock([]() {
        return frozen;
    });
    comp->setOrder(ZelCompletion::Frecency);
    comp->setItems(fruit);
    f.edit->setTokenSeparators(S(","));

    // The comma ends the first entry, so the cursor is in "ap". The finished entry banana has to
    // score 0.0 later although it is part of the accepted text.
    QTest::keyClicks(f.edit, S("banana, ap"));
    if (action == ReturnOnRow) {
        QVERIFY(f.boxVisible());
        QTest::keyClick(f.edit, Qt::Key_Down);
        QTest::keyClick(f.edit, Qt::Key_Down);
        // Only the entry under the cursor is replaced; "banana, " with its space stays in place.
        QCOMPARE(f.edit->text(), S("banana, apricot"));
    } else {
        QCOMPARE(f.edit->text(), S("banana, apple"));
    }
    QTest::keyClick(f.edit, Qt::Key_Return);

    const QString used = action == ReturnOnRow ? S("apricot") : S("apple");
    for (const QString &item : fruit) {
        QCOMPARE(comp->frecencyScore(item), item == used ? 1.0 : 0.0);
    }
}

// Picked three times after typing "ap", apricot is the first row for "ap".
void TestZelLineEditFrecency::learnsThroughTheField()
{
    LineEditFixture<QWidget> f(ZelCompletion::CompletionDropdown);
    ZelCompletion *comp = f.edit->completionObject();
    comp->setClock([]() {
        return frozen;
    });
    comp->setOrder(ZelCompletion::Frecency);
    // apple is used more, so only the learned pick puts apricot first.
    for (int i = 0; i < 5; ++i) {
        comp->recordUse(QString(), S("apple"));
    }
    // At the check in round i there have been i picks. After 0, 1 and 2 picks apple still leads
    // with its five uses; the third pick, made at the end of the last round, turns the order
    // round.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClicks(f.edit, S("ap"));
        QVERIFY(f.boxVisible());
        QCOMPARE(f.box()->items(), (QStringList{S("apple"), S("apricot")}));
        QTest::keyClick(f.edit, Qt::Key_Down);
        QTest::keyClick(f.edit, Qt::Key_Down);
        QTest::keyClick(f.edit, Qt::Key_Return);
        QVERIFY(!f.boxVisible());
        // Each round must start from an empty field, or the next "ap" would be added to the
        // accepted apricot.
        f.edit->clear();
    }
    QTest::keyClicks(f.edit, S("ap"));
    QVERIFY(f.boxVisible());
    QCOMPARE(f.box()->items(), (QStringList{S("apricot"), S("apple")}));
}

void TestZelLineEditFrecency::historyComboBox()
{
    QWidget window;
    auto *box = new ZelHistoryComboBox(&window);
    window.show();
    box->setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ZelCompletion *comp = box->completionObject();
    comp->setClock([]() {
        return frozen;
    });
    comp->setOrder(ZelCompletion::Frecency);
    box->setCompletionMode(ZelCompletion::CompletionDropdown);
    // The entries contain a colon, as a "text:weight" item would, so misreading them as weighted
    // would damage the texts compared below.
    const QStringList history{S("https://a.example/one"), S("https://a.example/two"), S("https://b.example/")};
    box->setHistoryItems(history, true);
    // Setting the history keeps the order and reads "text:weight" nowhere.
    QCOMPARE(comp->order(), ZelCompletion::Frecency);

    auto *edit = qobject_cast<ZelLineEdit *>(box->lineEdit());
    QVERIFY(edit);
    QTest::keyClicks(edit, S("https://a"));
    // With false the popup is not created on demand, so the pointer can be null and is tested
    // before use.
    ZelCompletionBox *popup = edit->completionBox(false);
    QVERIFY(popup && popup->isVisible());
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Down);
    QCOMPARE(edit->text(), history.at(1));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(comp->frecencyScore(history.at(1)), 1.0);
    // One use lifts the second entry above the first, which the history lists earlier.
    QCOMPARE(comp->allMatches(S("https://a")), (QStringList{history.at(1), history.at(0)}));

    // Taken out of the history, its uses go too.
    QVERIFY(box->removeFromHistory(history.at(1)));
    QCOMPARE(comp->frecencyScore(history.at(1)), 0.0);
    // The entry used before has already lost its score through the removal. A fresh use of another
    // one gives clearHistory() something to drop.
    comp->recordUse(QString(), history.at(2));
    box->clearHistory();
    QCOMPARE(comp->frecencyScore(history.at(2)), 0.0);
}

QTEST_MAIN(TestZelLineEditFrecency)
#include "tst_zellineedit_frecency.moc"
