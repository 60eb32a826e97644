// Tidying a history: the user removes popup rows, entries age out, and the
// whole history goes to a configuration file and back.

#include <zelcompletion.h>
#include <zelcompletionbox.h>
#include <zelconfiggroup.h>
#include <zelhistorycombobox.h>
#include <zellineedit.h>
#include <zelsharedconfig.h>
#include <zelstandardshortcut.h>

#include <QApplication>
#include <QClipboard>
#include <QMap>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include "fixtures/configsandbox.h"

namespace
{
// Plays two roles below: the default key for DeleteCompletionEntry, and plain Cut in a line edit
// whenever no popup row is there to be removed.
const QKeySequence shiftDelete(Qt::SHIFT | Qt::Key_Delete);

// Keyed by text, so comparing two results ignores the order in which the completion lists its
// items. keys() comes back sorted, which the callers that compare it with a list rely on.
QMap<QString, int> weightsOf(const ZelCompletion *completion)
{
    QMap<QString, int> result;
    for (const ZelWeightedItem &item : completion->weightedItems()) {
        result.insert(item.text(), item.weight());
    }
    return result;
}

// A shown history combo box whose popup lists the matches while the user types.
struct HistoryFixture {
    // Key events go to the line edit, so the window has to be active and focused. show() merely
    // asks for the window; callers wait with exposed() before they send keys.
    HistoryFixture()
    {
        box.setCompletionMode(ZelCompletion::CompletionDropdown);
        box.show();
        box.activateWindow();
        box.setFocus();
    }
    bool exposed()
    {
        return QTest::qWaitForWindowExposed(&box);
    }
    // Gives null if the combo box holds another kind of line edit. The helpers below use the
    // result unchecked.
    ZelLineEdit *edit() const
    {
        return qobject_cast<ZelLineEdit *>(box.lineEdit());
    }
    // Can be null as long as no popup has been made, so go through popupShown() before using it.
    ZelCompletionBox *popup()
    {
        return box.completionBox(false);
    }
    bool popupShown()
    {
        return popup() && popup()->isVisible();
    }
    // Types @p text into an emptied field.
    void type(const QString &text)
    {
        // The first key typed replaces the selection, so no separate clearing is needed. With an
        // empty text no key is sent and the old text would stay, selected.
        edit()->selectAll();
        QTest::keyClicks(edit(), text);
    }
    // Moves the highlight down until it stands on @p text.
    bool highlight(const QString &text)
    {
        // With nothing highlighted at first, the n-th row takes n presses of Down, so the test for
        // a match runs one time more than there are rows. For alps, third of three, the checks at
        // i = 0, 1 and 2 fail and the one at i = 3 succeeds. The bound ends the search when the
        // text is not listed.
        for (int i = 0; popupShown() && i <= popup()->count(); ++i) {
            if (popup()->currentItem() && popup()->currentItem()->text() == text) {
                return true;
            }
            QTest::keyClick(edit(), Qt::Key_Down);
        }
        return false;
    }

    ZelHistoryComboBox box;
};

// alpha weighs 3, alpine 2, alps and beta 1; newest first: beta, alps, alpha, alpine.
void fillWeighted(ZelHistoryComboBox &box)
{
    // Weight and age deliberately disagree. By weight the matches for "al" are alpha, alpine,
    // alps, while by age they are alps, alpha, alpine, since alpha was last added fifth and alpine
    // fourth. A mix-up of popup order and history order therefore shows.
    for (const char *item : {"alpha", "alpine", "alpha", "alpine", "alpha", "alps", "beta"}) {
        box.addToHistory(QString::fromLatin1(item));
    }
}

// Takes the code units one by one without decoding them, so U+0000 does not end the string and
// unpaired surrogates arrive unchanged.
QString fromUtf16(std::initializer_list<char16_t> units)
{
    QString s;
    for (const char16_t u : units) {
        s += QChar(u);
    }
    return s;
}
} // namespace

// Qt Test runs initTestCase() first, then the other slots in the order of declaration. A slot
// whose name ends in _data fills the table for the slot of the same name without the ending, so
// the two must be renamed together.
class ZelHistoryTidyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void shortcutDefault();
    void removeRow_data();
    void removeRow();
    void keyOffCutsAsBefore_data();
    void keyOffCutsAsBefore();
    void removeDuringRotation_data();
    void removeDuringRotation();
    void lineEditForgetsRemovedText();
    void reboundKey();
    void stampKeepsEditText();
    void maximumAge_data();
    void maximumAge();
    void expiryWhenUsed_data();
    void expiryWhenUsed();
    void roundTripHostileTexts_data();
    void roundTripHostileTexts();
    void roundTripTenThousand();
    void restoreRefusesUnknownData_data();
    void restoreRefusesUnknownData();
    void restoreCutsToMaxCountAndDropsExpired();

private:
    // A member and not a local of initTestCase(), because later tests still ask it for file paths.
    ConfigSandbox m_sandbox;
};

void ZelHistoryTidyTest::initTestCase()
{
    // If this fails, Qt Test runs none of the test functions.
    QVERIFY(m_sandbox.enter());
}

void ZelHistoryTidyTest::shortcutDefault()
{
    QCOMPARE(ZelStandardShortcut::deleteCompletionEntry(), QList<QKeySequence>{shiftDelete});
    QCOMPARE(ZelStandardShortcut::find(QStringLiteral("DeleteCompletionEntry")),
             ZelStandardShortcut::DeleteCompletionEntry);
    // Nobody gets the feature unasked.
    ZelHistoryComboBox box;
    QVERIFY(!box.isEntryRemovalEnabled());
    // The popup has a flag of its own beside the one of the combo box, so both are checked.
    QVERIFY(!box.completionBox(true)->isEntryRemovalEnabled());
}

void ZelHistoryTidyTest::removeRow_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QStringList>("rowsAfter");
    QTest::addColumn<QString>("highlightAfter"); // empty: the popup closed
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<QStringList>("historyAfter");

    // The popup lists alpha, alpine, alps for "al".
    QTest::newRow("first row") << "al"
                               << "alpha" << QStringList{"alpine", "alps"} << "alpine"
                               << "alpine" << QStringList{"beta", "alps", "alpine"};
    QTest::newRow("middle row") << "al"
                                << "alpine" << QStringList{"alpha", "alps"} << "alps"
                                << "alps" << QStringList{"beta", "alps", "alpha"};
    // No row lies below alps, so the highlight goes up to alpine instead.
    QTest::newRow("last row") << "al"
                              << "alps" << QStringList{"alpha", "alpine"} << "alpine"
                              << "alpine" << QStringList{"beta", "alpha", "alpine"};
    // The popup goes and the field gets back what was typed.
    QTest::newRow("only row") << "be"
                              << "beta" << QStringList{} << QString() << "be" << QStringList{"alps", "alpha", "alpine"};
}

// Takes the user's path: type, move the highlight, press the key. It then checks that the signal,
// the history, the completion object, the edit text and the popup agree on the removal.
void ZelHistoryTidyTest::removeRow()
{
    QFETCH(QString, typed);
    QFETCH(QString, removed);
    QFETCH(QStringList, rowsAfter);
    QFETCH(QString, highlightAfter);
    QFETCH(QString, textAfter);
    QFETCH(QStringList, historyAfter);

    HistoryFixture f;
    QVERIFY(f.exposed());
    fillWeighted(f.box);
    f.box.setEntryRemovalEnabled(true);
    // Has to exist before the key is pressed, as a spy records nothing that was emitted earlier.
    QSignalSpy removedSpy(&f.box, &ZelComboBox::completionEntryRemoved);

    f.type(typed);
    // The popup need not be up as soon as the last key is handled, so this polls for it.
    QTRY_VERIFY(f.popupShown());
    QVERIFY(f.highlight(removed));
    QTest::keySequence(f.edit(), shiftDelete);

    QCOMPARE(removedSpy.count(), 1);
    QCOMPARE(removedSpy.at(0).at(0).toString(), removed);
    QCOMPARE(f.box.historyItems(), historyAfter);
    // The history and the completion object are separate stores. A text left in the second would
    // be offered again although the history no longer has it.
    QVERIFY(!weightsOf(f.box.completionObject()).contains(removed));
    QCOMPARE(f.edit()->text(), textAfter);
    if (highlightAfter.isEmpty()) {
        QVERIFY(!f.popupShown());
    } else {
        QVERIFY(f.popupShown());
        QCOMPARE(f.popup()->items(), rowsAfter);
        QVERIFY(f.popup()->currentItem());
        QCOMPARE(f.popup()->currentItem()->text(), highlightAfter);
    }

    // Typing again does not bring the text back.
    f.type(typed.left(1));
    // One letter matches at least as much as the two typed before. For "b" nothing is left once
    // beta is gone, so a popup that stays closed is fine too.
    if (f.popupShown()) {
        QVERIFY(!f.popup()->items().contains(removed));
    }
}

void ZelHistoryTidyTest::keyOffCutsAsBefore_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("highlighted");

    QTest::newRow("feature off, row highlighted") << false << true;
    QTest::newRow("feature off, nothing highlighted") << false << false;
    // The fourth combination, feature on with a row highlighted, is the one that removes an entry;
    // removeRow() covers it.
    QTest::newRow("feature on, nothing highlighted") << true << false;
}

void ZelHistoryTidyTest::keyOffCutsAsBefore()
{
    QFETCH(bool, enabled);
    QFETCH(bool, highlighted);

    HistoryFixture f;
    QVERIFY(f.exposed());
    fillWeighted(f.box);
    f.box.setEntryRemovalEnabled(enabled);
    const QStringList history = f.box.historyItems();
    QSignalSpy removedSpy(&f.box, &ZelComboBox::completionEntryRemoved);

    f.type(QStringLiteral("al"));
    QTRY_VERIFY(f.popupShown());
    if (highlighted) {
        QVERIFY(f.highlight(QStringLiteral("alpine")));
    }
    // Read from the field and not assumed to be "al", because highlighting a row can change the
    // edit text.
    const QString shown = f.edit()->text();
    // Without this, text left on the clipboard by an earlier row could pass for the result of the
    // cut.
    QApplication::clipboard()->clear();
    // Cut does nothing without a selection.
    f.edit()->selectAll();
    QTest::keySequence(f.edit(), shiftDelete);

    // Shift+Delete is Cut: the selection went to the clipboard.
    QCOMPARE(f.edit()->text(), QString());
    QCOMPARE(QApplication::clipboard()->text(), shown);
    QCOMPARE(f.box.historyItems(), history);
    QVERIFY(removedSpy.isEmpty());
}

void ZelHistoryTidyTest::removeDuringRotation_data()
{
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("nextUp");

    // Two rotation steps stand on x3 (newest first: x4 x3 x2 x1); the next
    // step goes to the next older entry that is still there.
    QTest::newRow("newer than the rotation") << "x4"
                                             << "x2";
    // Here x2 moves into the index the rotation stood on, so the next step must show that index
    // and not the one after it.
    QTest::newRow("the rotation's own entry") << "x3"
                                              << "x2";
    QTest::newRow("the next older entry") << "x2"
                                          << "x1";
    QTest::newRow("older than the next") << "x1"
                                         << "x2";
}

void ZelHistoryTidyTest::removeDuringRotation()
{
    QFETCH(QString, removed);
    QFETCH(QString, nextUp);

    HistoryFixture f;
    QVERIFY(f.exposed());
    for (const char *item : {"x1", "x2", "x3", "x4"}) {
        f.box.addToHistory(QString::fromLatin1(item));
    }
    f.box.setEntryRemovalEnabled(true);
    // The rotation starts from an empty field, so its first step shows the newest entry, x4, and
    // its second x3.
    f.box.setEditText(QString());

    const QKeySequence up = ZelStandardShortcut::rotateUp().constFirst();
    QTest::keySequence(f.edit(), up);
    QTest::keySequence(f.edit(), up);
    QCOMPARE(f.box.currentText(), QStringLiteral("x3"));

    // Typing opens the popup for the removal, but the place reached by the two steps above has to
    // outlast it, or the last check would see the rotation start anew.
    f.type(QStringLiteral("x"));
    QTRY_VERIFY(f.popupShown());
    QVERIFY(f.highlight(removed));
    QTest::keySequence(f.edit(), shiftDelete);
    QVERIFY(!f.box.historyItems().contains(removed));
    QVERIFY(f.popupShown());
    // Three entries still match "x", so the popup is open until here. The next rotation key then
    // meets a field without one.
    f.popup()->hide();

    QTest::keySequence(f.edit(), up);
    QCOMPARE(f.box.currentText(), nextUp);
}

// The same removal in a plain line edit, where no history stands behind the completion object.
void ZelHistoryTidyTest::lineEditForgetsRemovedText()
{
    QWidget window;
    auto *edit = new ZelLineEdit(&window);
    window.show();
    edit->setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // All three begin with "r", so one typed letter lists them all and two rows must be left after
    // the removal.
    edit->completionObject()->setItems({QStringLiteral("red"), QStringLiteral("rose"), QStringLiteral("ruby")});
    edit->setCompletionMode(ZelCompletion::CompletionDropdown);
    edit->setEntryRemovalEnabled(true);
    QSignalSpy removedSpy(edit, &ZelLineEdit::completionEntryRemoved);

    QTest::keyClicks(edit, QStringLiteral("r"));
    ZelCompletionBox *popup = edit->completionBox(false);
    QVERIFY(popup);
    QTRY_VERIFY(popup->isVisible());
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Down);
    // Asks the popup which row is highlighted, so the test does not depend on the order of the
    // rows.
    const QString removed = popup->currentItem()->text();
    QTest::keySequence(edit, shiftDelete);

    QCOMPARE(removedSpy.count(), 1);
    QCOMPARE(removedSpy.at(0).at(0).toString(), removed);
    QVERIFY(!edit->completionObject()->items().contains(removed));
    QCOMPARE(popup->count(), 2);
    QVERIFY(!popup->items().contains(removed));
}

void ZelHistoryTidyTest::reboundKey()
{
    const QKeySequence rebound(Qt::CTRL | Qt::SHIFT | Qt::Key_D);
    // Set through a static function and so not tied to one box. The last statement puts the
    // default back for the tests that run later.
    ZelStandardShortcut::setShortcut(ZelStandardShortcut::DeleteCompletionEntry, {rebound});
    HistoryFixture f;
    QVERIFY(f.exposed());
    fillWeighted(f.box);
    f.box.setEntryRemovalEnabled(true);

    f.type(QStringLiteral("al"));
    QTRY_VERIFY(f.popupShown());
    QVERIFY(f.highlight(QStringLiteral("alpine")));
    // Shift+Delete is only Cut again (nothing selected: nothing happens).
    QTest::keySequence(f.edit(), shiftDelete);
    QVERIFY(f.box.historyItems().contains(QStringLiteral("alpine")));
    // The highlight is not moved again: the key that did nothing must also have left alpine
    // highlighted.
    QTest::keySequence(f.edit(), rebound);
    QVERIFY(!f.box.historyItems().contains(QStringLiteral("alpine")));
    ZelStandardShortcut::setShortcut(ZelStandardShortcut::DeleteCompletionEntry,
                                     ZelStandardShortcut::defaultShortcut(ZelStandardShortcut::DeleteCompletionEntry));
}

// Renewing the time stamp of the current entry leaves the edit text alone.
void ZelHistoryTidyTest::stampKeepsEditText()
{
    const QDateTime start(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    qint64 seconds = 0;
    ZelHistoryComboBox box;
    box.setClock([&]() {
        // Every reading is one second later than the one before. The first addition is stamped
        // start + 1 and the second start + 2, so the check of entryTime(0) also shows that nothing
        // else read the clock in between.
        return start.addSecs(++seconds);
    });
    box.addToHistory(QStringLiteral("a"));
    QCOMPARE(box.currentIndex(), 0);
    // Differs from the current entry "a", so selecting that entry again while renewing its stamp
    // would overwrite it and be noticed.
    box.setEditText(QStringLiteral("typing"));
    box.addToHistory(QStringLiteral("a"));
    QCOMPARE(box.currentText(), QStringLiteral("typing"));
    QCOMPARE(box.entryTime(0), start.addSecs(2));
    box.insertItems(QStringList{QStringLiteral("b")});
    QCOMPARE(box.currentText(), QStringLiteral("typing"));
}

void ZelHistoryTidyTest::maximumAge_data()
{
    QTest::addColumn<QStringList>("added"); // "text@second", oldest first
    QTest::addColumn<qint64>("now");
    QTest::addColumn<qint64>("maximumAge");
    QTest::addColumn<QStringList>("kept");

    // At second 250 the ages are 250, 150 and 50, and only the last is within 100.
    QTest::newRow("older ones go") << QStringList{"a@0", "b@100", "c@200"} << qint64(250) << qint64(100)
                                   << QStringList{"c"};
    // b is 100 seconds old, equal to the maximum; an entry has to be older than that to go.
    QTest::newRow("exactly the maximum stays")
        << QStringList{"a@0", "b@150"} << qint64(250) << qint64(100) << QStringList{"b"};
    // The second addition moves a from second 0 to 200, so it is 50 seconds old and outlives b,
    // which was added between the two.
    QTest::newRow("adding again renews") << QStringList{"a@0", "b@100", "a@200"} << qint64(250) << qint64(100)
                                         << QStringList{"a"};
    // Here a is already on top and does not move, yet its stamp has to change from 0 to 200.
    QTest::newRow("adding the newest again renews")
        << QStringList{"a@0", "a@200"} << qint64(250) << qint64(100) << QStringList{"a"};
    // A maximum of 0 switches expiry off; it does not mean that everything is too old.
    QTest::newRow("no maximum") << QStringList{"a@0", "b@100"} << qint64(1000000) << qint64(0) << QStringList{"b", "a"};
    QTest::newRow("all expired") << QStringList{"a@0", "b@1"} << qint64(500) << qint64(10) << QStringList{};
}

void ZelHistoryTidyTest::maximumAge()
{
    QFETCH(QStringList, added);
    QFETCH(qint64, now);
    QFETCH(qint64, maximumAge);
    QFETCH(QStringList, kept);

    const QDateTime start(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    qint64 seconds = 0;
    ZelHistoryComboBox box;
    box.setClock([&]() {
        return start.addSecs(seconds);
    });
    for (const QString &entry : std::as_const(added)) {
        const qsizetype at = entry.indexOf(QLatin1Char('@'));
        // The clock is set before the entry is added, since the addition takes its stamp from it.
        seconds = entry.mid(at + 1).toLongLong();
        box.addToHistory(entry.left(at));
        QCOMPARE(box.entryTime(0), start.addSecs(seconds));
    }
    seconds = now;
    box.setMaximumAge(maximumAge);

    QCOMPARE(box.historyItems(), kept);
    QStringList offered = weightsOf(box.completionObject()).keys();
    QStringList expected = kept;
    // kept is newest first, while the keys of the map are sorted by text.
    expected.sort();
    QCOMPARE(offered, expected);
}

void ZelHistoryTidyTest::expiryWhenUsed_data()
{
    QTest::addColumn<QString>("use");
    QTest::addColumn<QStringList>("history");

    // The new entry is stamped 200 and stays, and adding it also drops alpha.
    QTest::newRow("addToHistory") << "add" << QStringList{"c", "beta"};
    QTest::newRow("removeExpiredEntries") << "check" << QStringList{"beta"};
    QTest::newRow("typing") << "type" << QStringList{"beta"};
    QTest::newRow("rotation") << "rotate" << QStringList{"beta"};
}

void ZelHistoryTidyTest::expiryWhenUsed()
{
    QFETCH(QString, use);
    QFETCH(QStringList, history);

    const QDateTime start(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    qint64 seconds = 0;
    HistoryFixture f;
    QVERIFY(f.exposed());
    f.box.setClock([&]() {
        return start.addSecs(seconds);
    });
    f.box.addToHistory(QStringLiteral("alpha"));
    seconds = 100;
    f.box.addToHistory(QStringLiteral("beta"));
    f.box.setMaximumAge(150);
    // At second 100 alpha is 100 seconds old, below the maximum of 150, so setting the maximum
    // removes nothing yet. What follows shows that the entry goes on later use.
    QCOMPARE(f.box.historyItems(), (QStringList{"beta", "alpha"}));
    seconds = 200; // alpha is 200 seconds old now, beta 100

    if (use == QLatin1String("add")) {
        f.box.addToHistory(QStringLiteral("c"));
    } else if (use == QLatin1String("check")) {
        QCOMPARE(f.box.removeExpiredEntries(), 1);
    } else if (use == QLatin1String("type")) {
        f.type(QStringLiteral("a"));
        // Nothing left to offer for "a", and the typed text stays.
        QVERIFY(!f.popupShown() || !f.popup()->items().contains(QStringLiteral("alpha")));
        QCOMPARE(f.edit()->text(), QStringLiteral("a"));
    } else {
        f.box.setEditText(QString());
        QTest::keySequence(f.edit(), ZelStandardShortcut::rotateUp().constFirst());
        QCOMPARE(f.box.currentText(), QStringLiteral("beta"));
        // beta is the one entry left, so a second step runs past the oldest and brings back the
        // empty text the rotation began with.
        QTest::keySequence(f.edit(), ZelStandardShortcut::rotateUp().constFirst());
        QCOMPARE(f.box.currentText(), QString());
    }
    QCOMPARE(f.box.historyItems(), history);
    QVERIFY(!weightsOf(f.box.completionObject()).contains(QStringLiteral("alpha")));
}

void ZelHistoryTidyTest::roundTripHostileTexts_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("comma") << QStringLiteral("a,b");
    QTest::newRow("colon and number") << QStringLiteral("localhost:8080");
    QTest::newRow("line feed") << QStringLiteral("first\nsecond");
    QTest::newRow("carriage return") << QStringLiteral("first\r\nsecond");
    QTest::newRow("backslashes") << QStringLiteral("C:\\dir\\");
    // The text really holds a backslash, a "u" and four digits. Unless the backslash is itself
    // escaped on saving, reading would turn these into the letter A.
    QTest::newRow("escape look-alike") << QStringLiteral("\\u0041\\");
    QTest::newRow("group look-alike") << QStringLiteral("[Group]");
    QTest::newRow("key look-alike") << QStringLiteral("key=value");
    QTest::newRow("comment look-alike") << QStringLiteral("#;x");
    QTest::newRow("leading and trailing spaces") << QStringLiteral("  padded  ");
    // Trimming the value on reading would leave an empty text.
    QTest::newRow("only a space") << QStringLiteral(" ");
    QTest::newRow("tab") << QStringLiteral("\tx\t");
    QTest::newRow("nul") << fromUtf16({u'a', 0, u'b'});
    QTest::newRow("line separator") << fromUtf16({0x2028, u'x', 0x2029, 0x85});
    QTest::newRow("byte order mark") << fromUtf16({0xfeff, u'x'});
    QTest::newRow("surrogate pair") << fromUtf16({0xd83d, 0xde00, u':'});
    // Unpaired surrogates have no valid UTF-8 form, so an ordinary conversion would replace them
    // and the text would come back different.
    QTest::newRow("lone high surrogate") << fromUtf16({u'x', 0xd83d});
    QTest::newRow("lone low surrogate") << fromUtf16({0xde00, u'x'});
    QTest::newRow("reversed pair") << fromUtf16({0xde00, 0xd83d});
    QTest::newRow("noncharacter") << fromUtf16({0xffff, 0xfffe});
    QTest::newRow("right-to-left") << QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd, \u0645\u0631\u062d\u0628\u0627");
}

void ZelHistoryTidyTest::roundTripHostileTexts()
{
    QFETCH(QString, text);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("historyrc"));
    // The 250 milliseconds reveal a format that stores whole seconds.
    const QDateTime when(QDate(2025, 12, 24), QTime(18, 30, 15, 250), Qt::UTC);

    QStringList saved;
    QMap<QString, int> weights;
    {
        ZelHistoryComboBox box;
        box.setClock([&]() {
            return when;
        });
        // The text under test is added twice and ends up between two ordinary entries, newest
        // first: after, text, plain. If it were split wrongly, its neighbours would suffer too.
        // Its weight of 2 differs from the 1 of "after".
        box.addToHistory(QStringLiteral("plain"));
        box.addToHistory(text);
        box.addToHistory(QStringLiteral("plain"));
        box.addToHistory(text);
        box.addToHistory(QStringLiteral("after"));
        saved = box.historyItems();
        weights = weightsOf(box.completionObject());
        QCOMPARE(saved.count(), 3);
        ZelSharedConfig::Ptr config = ZelSharedConfig::openConfig(path, ZelSharedConfig::SimpleConfig);
        ZelConfigGroup group(config, QStringLiteral("History"));
        QVERIFY(box.saveHistory(group));
        QVERIFY(config->sync());
    }

    // A new configuration object reads the file afresh.
    const ZelSharedConfig::Ptr config = ZelSharedConfig::openConfig(path, ZelSharedConfig::SimpleConfig);
    const ZelConfigGroup group(config, QStringLiteral("History"));
    ZelHistoryComboBox restored;
    QVERIFY(restored.restoreHistory(group));
    QCOMPARE(restored.historyItems(), saved);
    QCOMPARE(weightsOf(restored.completionObject()), weights);
    for (int i = 0; i < restored.count(); ++i) {
        QCOMPARE(restored.entryTime(i), when);
    }
}

void ZelHistoryTidyTest::roundTripTenThousand()
{
    constexpr int entries = 10000;
    // Characters that a configuration file or a list format may take for its own.
    const QList<char16_t> hostile{u',', u':',   u'\n',  u'\r',  u'\\',  u'=',   u'[', u']', u';', u'#',   u' ',  u'\t',
                                  0,    0x2028, 0xfeff, 0xd83d, 0xde00, 0xffff, u'u', u'0', u'a', 0x00e9, 0x05d0};
    // The fixed seed gives the same texts and weights in every run, so a failure can be repeated.
    QRandomGenerator random(18);
    QStringList texts;
    texts.reserve(entries);
    for (int i = 0; i < entries; ++i) {
        QString text;
        // From 0 to 11 characters; with 0 the text is just its number between bars.
        const int length = random.bounded(12);
        for (int j = 0; j < length; ++j) {
            text += QChar(hostile.at(random.bounded(int(hostile.size()))));
        }
        // Unique, wherever the number lands.
        text.insert(random.bounded(int(text.size()) + 1), QStringLiteral("|%1|").arg(i));
        // The bar is not among the hostile characters, so each text has exactly two, and the
        // digits between them are its index. The number may land at either end or split a
        // surrogate pair.
        texts.append(text);
    }

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("bighistoryrc"));
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    QList<QDateTime> times;
    QMap<QString, int> weights;
    {
        ZelHistoryComboBox box;
        // Raised before filling, and again on the restored box, because a box cuts its history to
        // its own maximum.
        box.setMaxCount(entries);
        QDateTime now = start;
        box.setClock([&]() {
            return now;
        });
        for (int i = 0; i < entries; ++i) {
            // Gives every entry a time of its own with a millisecond part: 0, 7919, 15838 and so
            // on, up to 79182081, about 22 hours after the start.
            now = start.addMSecs(qint64(i) * 7919);
            // Unlike addToHistory(), this puts each text behind those already there, so the
            // history has the same order as texts.
            box.insertItems(QStringList{texts.at(i)});
        }
        ZelWeightedList list;
        for (int i = 0; i < entries; ++i) {
            // bounded(1000) gives 0 to 999, so the weights run from 1 to 1000.
            list.append(1 + random.bounded(1000), texts.at(i));
        }
        box.completionObject()->setWeightedItems(list);
        QCOMPARE(box.historyItems(), texts);
        for (int i = 0; i < entries; ++i) {
            times.append(box.entryTime(i));
        }
        weights = weightsOf(box.completionObject());
        // The completion object leaves out texts with U+0000; the history keeps them.
        const auto withoutNul = std::count_if(texts.cbegin(), texts.cend(), [](const QString &text) {
            return !text.contains(QChar(0));
        });
        QCOMPARE(weights.size(), int(withoutNul));

        ZelSharedConfig::Ptr config = ZelSharedConfig::openConfig(path, ZelSharedConfig::SimpleConfig);
        ZelConfigGroup group(config, QStringLiteral("History"));
        QVERIFY(box.saveHistory(group));
        QVERIFY(config->sync());
    }

    const ZelSharedConfig::Ptr config = ZelSharedConfig::openConfig(path, ZelSharedConfig::SimpleConfig);
    const ZelConfigGroup group(config, QStringLiteral("History"));
    ZelHistoryComboBox restored;
    restored.setMaxCount(entries);
    QVERIFY(restored.restoreHistory(group));
    const QStringList back = restored.historyItems();
    QCOMPARE(back.size(), texts.size());
    for (int i = 0; i < entries; ++i) {
        // Compared one by one so that a failure names the entry; the texts themselves are hard to
        // read in a message.
        QVERIFY2(back.at(i) == texts.at(i), qPrintable(QStringLiteral("entry %1").arg(i)));
        QVERIFY2(restored.entryTime(i) == times.at(i), qPrintable(QStringLiteral("time of entry %1").arg(i)));
    }
    QVERIFY(weightsOf(restored.completionObject()) == weights);
}

// An entry is written as text:weight:time. The first four rows share the entry "a:1:" and vary the
// format or the part count; the last five keep both at 1 and spoil the entry itself.
void ZelHistoryTidyTest::restoreRefusesUnknownData_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("parts");
    QTest::addColumn<QString>("entries");

    QTest::newRow("no format") << QString() << "1"
                               << "a:1:";
    QTest::newRow("later format") << "2"
                                  << "1"
                                  << "a:1:";
    // Two parts are announced, but the test writes just History0.
    QTest::newRow("part missing") << "1"
                                  << "2"
                                  << "a:1:";
    QTest::newRow("no part count") << "1" << QString() << "a:1:";
    // In the file this is a backslash followed by "n", not a line feed.
    QTest::newRow("unknown escape") << "1"
                                    << "1"
                                    << "a\\n:1:";
    QTest::newRow("short escape") << "1"
                                  << "1"
                                  << "a\\u12:1:";
    // One colon instead of two, so the field for the time is absent and not merely empty.
    QTest::newRow("missing field") << "1"
                                   << "1"
                                   << "a:1";
    QTest::newRow("bad weight") << "1"
                                << "1"
                                << "a:x:";
    QTest::newRow("bad time") << "1"
                              << "1"
                              << "a:1:soon";
}

void ZelHistoryTidyTest::restoreRefusesUnknownData()
{
    QFETCH(QString, format);
    QFETCH(QString, parts);
    QFETCH(QString, entries);

    ZelSharedConfig::Ptr config =
        ZelSharedConfig::openConfig(m_sandbox.filePath(QStringLiteral("refusedrc")), ZelSharedConfig::SimpleConfig);
    ZelConfigGroup group(config, QStringLiteral("History"));
    // The rows of the table share one file and group, so keys from the row before are deleted
    // first. A null column then means that the key is missing, which differs from a key with an
    // empty value.
    group.deleteEntry(QStringLiteral("HistoryFormat"));
    group.deleteEntry(QStringLiteral("HistoryParts"));
    if (!format.isNull()) {
        QVERIFY(group.writeEntry(QStringLiteral("HistoryFormat"), format));
    }
    if (!parts.isNull()) {
        QVERIFY(group.writeEntry(QStringLiteral("HistoryParts"), parts));
    }
    QVERIFY(group.writeEntry(QStringLiteral("History0"), entries));

    ZelHistoryComboBox box;
    // Refusing has to leave the box as it was: neither emptied nor filled with the part that could
    // be read.
    box.addToHistory(QStringLiteral("kept"));
    QVERIFY(!box.restoreHistory(group));
    QCOMPARE(box.historyItems(), QStringList{QStringLiteral("kept")});
    QCOMPARE(weightsOf(box.completionObject()).keys(), QStringList{QStringLiteral("kept")});
}

void ZelHistoryTidyTest::restoreCutsToMaxCountAndDropsExpired()
{
    const QDateTime start(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    qint64 seconds = 0;
    // Holds seconds by reference, so every box given this clock sees later changes of the
    // variable.
    auto clock = [&]() {
        return start.addSecs(seconds);
    };
    ZelSharedConfig::Ptr config =
        ZelSharedConfig::openConfig(m_sandbox.filePath(QStringLiteral("cutrc")), ZelSharedConfig::SimpleConfig);
    ZelConfigGroup group(config, QStringLiteral("History"));
    {
        ZelHistoryComboBox box;
        box.setClock(clock);
        for (const char *item : {"e1", "e2", "e3", "e4", "e5"}) {
            box.addToHistory(QString::fromLatin1(item));
            // Also runs after e5, which leaves the clock at 500 and the ages of e1 to e5 at 500,
            // 400, 300, 200 and 100.
            seconds += 100;
        }
        QVERIFY(box.saveHistory(group));
    }
    // Added at 0, 100, ..., 400; now 500.
    ZelHistoryComboBox small;
    small.setClock(clock);
    small.setMaxCount(3);
    QVERIFY(small.restoreHistory(group));
    // The cut keeps the newest three, and the completion object must lose e1 and e2 as well.
    QCOMPARE(small.historyItems(), (QStringList{"e5", "e4", "e3"}));
    QCOMPARE(weightsOf(small.completionObject()).keys(), (QStringList{"e3", "e4", "e5"}));

    ZelHistoryComboBox aging;
    aging.setClock(clock);
    // Set before restoring, so expiry applies to the entries as they come in: e3 is 300 seconds
    // old and goes, e4 with 200 stays.
    aging.setMaximumAge(250);
    QVERIFY(aging.restoreHistory(group));
    QCOMPARE(aging.historyItems(), (QStringList{"e5", "e4"}));
    QCOMPARE(weightsOf(aging.completionObject()).keys(), (QStringList{"e4", "e5"}));

    // Saving leaves out what expired meanwhile, without removing anything.
    seconds = 600; // e4 is 300 seconds old, e5 200
    ZelConfigGroup later(config, QStringLiteral("Later"));
    QVERIFY(aging.saveHistory(later));
    // Still two entries, although e4 is past the maximum of 250 by now and was not written.
    QCOMPARE(aging.count(), 2);
    // Is given no maximum age, so the missing e4 was left out when saving and not dropped when
    // restoring.
    ZelHistoryComboBox plain;
    QVERIFY(plain.restoreHistory(later));
    QCOMPARE(plain.historyItems(), QStringList{QStringLiteral("e5")});
}

// Supplies main() with the QApplication that widgets and the clipboard need. The moc output is
// included below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(ZelHistoryTidyTest)
#include "tst_zelhistorytidy.moc"
