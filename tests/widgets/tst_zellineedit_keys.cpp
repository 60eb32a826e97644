// Keyboard handling of ZelLineEdit: standard editing shortcuts, Return,
// Escape, the keys over a suggested tail, the manual completion key,
// rotation, substring completion and the shortcut override.

#include <zelcombobox.h>
#include <zelcompletion.h>
#include <zelcompletionbox.h>
#include <zellineedit.h>
#include <zelstandardshortcut.h>

#include "zelservices_p.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "fixtures/configsandbox.h"
#include "fixtures/lineeditfixture.h"

#include <memory>

namespace
{
using Fixture = LineEditFixture<QDialog>;

// On xcb QLineEdit claims some extra keys, such as Ctrl+U, so the shortcut rows that depend on
// them check the platform first.
bool isXcb()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Sends a key press as one combined int (key | modifiers).
void press(QWidget *w, int combined)
{
    // The modifiers sit in the high bits of the combined value. Ctrl+Z is 0x0400005a, which splits
    // into the key 0x5a and the modifier 0x04000000.
    const auto key = Qt::Key(combined & ~Qt::KeyboardModifierMask);
    const auto modifiers = Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask);
    // A keyboard sends Delete with the DEL character as its text; QTest sends none.
    if (key == Qt::Key_Delete && modifiers == Qt::NoModifier) {
        // QTest::Click sends both the press and the release, as keyClick() does below. Delete with
        // a modifier takes the ordinary path.
        QTest::sendKeyEvent(QTest::Click, w, key, QString(QChar(0x7f)), modifiers);
        return;
    }
    QTest::keyClick(w, key, modifiers);
}

// Asks the widget the question Qt asks before it runs a shortcut. An accepted event means that the
// widget claims the key, which then arrives as a normal key press; an ignored one leaves the key
// to the shortcuts of the application.
bool overrideAccepted(QWidget *w, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent e(QEvent::ShortcutOverride, key, modifiers);
    // A new event starts out accepted. Without this call a widget that does not react at all would
    // look as if it claimed the key.
    e.ignore(); // as Qt delivers it
    QCoreApplication::sendEvent(w, &e);
    return e.isAccepted();
}
}

// Most tests are table driven: a _data() slot lists the rows and the slot of the same name runs
// once per row with a field of its own. The clipboard and the standard shortcuts are shared by the
// whole process, so what one test changes there can reach the next. cleanup() runs after each row,
// and a test that rebinds a standard key has to consider the tests that follow.
class tst_ZelLineEditKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void standardShortcuts_data();
    void standardShortcuts();
    void standardShortcutsComeFirst();
    void undoRedo();
    void pasteSelectionIntoReadOnly();
    void returnKey_data();
    void returnKey();
    void returnWithPopup();
    void escape_data();
    void escape();
    void tailKeys_data();
    void tailKeys();
    void shiftLeftMakesUserSelection();
    void undoRestoresTailAsUserSelection_data();
    void undoRestoresTailAsUserSelection();
    void nothingToUndoKeepsSuggestion_data();
    void nothingToUndoKeepsSuggestion();
    void refusedCharacter_data();
    void refusedCharacter();
    void nonPrintableKeyRunsNoCompletion_data();
    void nonPrintableKeyRunsNoCompletion();
    void manualCompletionKey();
    void rotation();
    void rotationMarksOnlyAfterASelection();
    void rotationWithCustomBinding();
    void rotationInDropdownAndWithoutObject();
    void substringCompletion();
    void showCompletions_data();
    void showCompletions();
    void showCompletionsRebound();
    void comboBoxKeepsAltDown();
    void minimumLength_data();
    void minimumLength();
    void showOnEmpty();
    void showOnFocus();
    void shortcutOverride_data();
    void shortcutOverride();
    void readOnlyShortcutOverride_data();
    void readOnlyShortcutOverride();
    void applicationShortcutsDoNotStealKeys();

private:
    // A member, so that the sandbox entered in initTestCase() lasts until the last test has run.
    ConfigSandbox m_config;
};

void tst_ZelLineEditKeys::initTestCase()
{
    QVERIFY(m_config.enter());
}

// Runs after each test function and each data row. Emptying the clipboard keeps a copied text from
// satisfying the expectation of a later copy or cut.
void tst_ZelLineEditKeys::cleanup()
{
    ZelServicesTesting::resetCaches();
    QGuiApplication::clipboard()->clear();
}

// The test puts "XY" on the clipboard, sets up text and cursor, then presses one key. The rows run
// in different completion modes, and in none of them may the key start a completion.
void tst_ZelLineEditKeys::standardShortcuts_data()
{
    QTest::addColumn<int>("echo");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor"); // -1: select all
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<int>("expectedCursor");
    QTest::addColumn<QString>("expectedSelection");
    QTest::addColumn<QString>("expectedClipboard"); // null: not checked

    const int normal = QLineEdit::Normal;
    const int password = QLineEdit::Password;
    const int none = ZelCompletion::CompletionNone;
    const int autoMode = ZelCompletion::CompletionAuto;
    const int dropdown = ZelCompletion::CompletionDropdown;
    // Held as int so that combining them with a key gives an int, the type of the key column.
    // QTest requires the type of the value to match that of the column.
    const int ctrl = Qt::ControlModifier;
    const int shift = Qt::ShiftModifier;
    // Null, as opposed to empty, means that the clipboard is not compared. An "" literal in a row
    // becomes an empty QString that is not null and would be compared.
    const QString unchecked;

    QTest::newRow("copy") << normal << autoMode << false << "hello" << -1 << (ctrl | Qt::Key_C) << "hello" << 5
                          << "hello"
                          << "hello";
    QTest::newRow("copy, ctrl+insert") << normal << none << false << "hello" << -1 << (ctrl | Qt::Key_Insert) << "hello"
                                       << 5 << "hello"
                                       << "hello";
    // Pasting "XY" at position 2 of "ab" gives "abXY" with the cursor at 4. With the cursor at 0,
    // as in the next row, the same clipboard gives "XYab" and 2.
    QTest::newRow("paste") << normal << autoMode << false << "ab" << 2 << (ctrl | Qt::Key_V) << "abXY" << 4 << ""
                           << unchecked;
    QTest::newRow("paste, shift+insert") << normal << dropdown << false << "ab" << 0 << (shift | Qt::Key_Insert)
                                         << "XYab" << 2 << "" << unchecked;
    QTest::newRow("paste, read-only") << normal << autoMode << true << "ab" << 2 << (ctrl | Qt::Key_V) << "ab" << 2
                                      << "" << unchecked;
    QTest::newRow("cut") << normal << autoMode << false << "hello" << -1 << (ctrl | Qt::Key_X) << "" << 0 << ""
                         << "hello";
    // A read-only field ignores the cut altogether: text and selection stay, and the clipboard
    // still holds the "XY" that the test put there.
    QTest::newRow("cut, read-only") << normal << autoMode << true << "hello" << -1 << (ctrl | Qt::Key_X) << "hello" << 5
                                    << "hello"
                                    << "XY";
    QTest::newRow("delete word back") << normal << autoMode << false << "one two" << 7 << (ctrl | Qt::Key_Backspace)
                                      << "one " << 4 << "" << unchecked;
    QTest::newRow("delete word back, none")
        << normal << none << false << "one two" << 7 << (ctrl | Qt::Key_Backspace) << "one " << 4 << "" << unchecked;
    // In a read-only field the word is not deleted but still gets selected: from 7 the cursor goes
    // back to 4 and "two" is left selected. The forward variant below selects "one " in the same
    // way.
    QTest::newRow("delete word back, read-only") << normal << autoMode << true << "one two" << 7
                                                 << (ctrl | Qt::Key_Backspace) << "one two" << 4 << "two" << unchecked;
    // The word forward includes the space after it: "one " goes and "two" remains.
    QTest::newRow("delete word forward") << normal << dropdown << false << "one two" << 0 << (ctrl | Qt::Key_Delete)
                                         << "two" << 0 << "" << unchecked;
    QTest::newRow("delete word forward, read-only") << normal << dropdown << true << "one two" << 0
                                                    << (ctrl | Qt::Key_Delete) << "one two" << 4 << "one " << unchecked;
    QTest::newRow("backward word") << normal << autoMode << false << "one two" << 7 << (ctrl | Qt::Key_Left)
                                   << "one two" << 4 << "" << unchecked;
    QTest::newRow("forward word") << normal << autoMode << false << "one two" << 0 << (ctrl | Qt::Key_Right)
                                  << "one two" << 4 << "" << unchecked;
    // A key without modifiers is still an enum value and needs the cast to int to fit the column.
    QTest::newRow("beginning of line") << normal << autoMode << false << "one two" << 5 << int(Qt::Key_Home)
                                       << "one two" << 0 << "" << unchecked;
    QTest::newRow("end of line") << normal << dropdown << false << "one two" << 2 << int(Qt::Key_End) << "one two" << 7
                                 << "" << unchecked;
    QTest::newRow("password, paste") << password << autoMode << false << "ab" << 2 << (ctrl | Qt::Key_V) << "abXY" << 4
                                     << "" << unchecked;
    QTest::newRow("password, home") << password << none << false << "secret" << 6 << int(Qt::Key_Home) << "secret" << 0
                                    << "" << unchecked;
}

void tst_ZelLineEditKeys::standardShortcuts()
{
    QFETCH(int, echo);
    QFETCH(int, mode);
    QFETCH(bool, readOnly);
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(int, key);
    QFETCH(QString, expectedText);
    QFETCH(int, expectedCursor);
    QFETCH(QString, expectedSelection);
    QFETCH(QString, expectedClipboard);

    // Set before the key press on each run, because cleanup() has emptied the clipboard after the
    // row before.
    QGuiApplication::clipboard()->setText(QStringLiteral("XY"));
    Fixture f{ZelCompletion::CompletionMode(mode)};
    f.edit->setEchoMode(QLineEdit::EchoMode(echo));
    f.edit->setText(text);
    f.edit->setReadOnly(readOnly);
    // Selecting everything leaves the cursor at the end, which is why the copy rows expect
    // position 5 for "hello".
    if (cursor < 0) {
        f.edit->selectAll();
    } else {
        f.edit->setCursorPosition(cursor);
    }

    press(f.edit, key);
    QCOMPARE(f.edit->text(), expectedText);
    QCOMPARE(f.edit->cursorPosition(), expectedCursor);
    QCOMPARE(f.edit->selectedText(), expectedSelection);
    // Tests for null and not for empty, so a row could also ask for an empty clipboard.
    if (!expectedClipboard.isNull()) {
        QCOMPARE(QGuiApplication::clipboard()->text(), expectedClipboard);
    }
    QVERIFY(!f.boxVisible()); // no completion ran
}

void tst_ZelLineEditKeys::standardShortcutsComeFirst()
{
    // The user's own bindings win over completion keys and over QLineEdit:
    // Copy on the completion key, delete-word on a key QLineEdit ignores.
    ZelStandardShortcut::setShortcut(ZelStandardShortcut::Copy, {QKeySequence(Qt::CTRL | Qt::Key_E)});
    ZelStandardShortcut::setShortcut(ZelStandardShortcut::DeleteWordBack, {QKeySequence(Qt::ALT | Qt::Key_W)});

    Fixture f(ZelCompletion::CompletionManual);
    QSignalSpy completion(f.edit, &ZelLineEdit::completion);
    f.edit->setText(QStringLiteral("apple pie"));
    f.edit->setSelection(0, 5);
    // Ctrl+E is the completion key by default. Here the rebound Copy has to win, which shows in
    // the clipboard and in the completion signal staying silent.
    QTest::keyClick(f.edit, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("apple"));
    QCOMPARE(completion.count(), 0);

    // Drops the selection and puts the cursor behind "pie", so that the next key deletes a word
    // and not the selected "apple".
    f.edit->end(false);
    QTest::keyClick(f.edit, Qt::Key_W, Qt::AltModifier);
    QCOMPARE(f.edit->text(), QStringLiteral("apple "));

    // The bindings belong to the process and not to this field. The defaults are put back because
    // later tests press Ctrl+E to complete and Ctrl+C to copy.
    ZelStandardShortcut::setShortcut(ZelStandardShortcut::Copy,
                                     ZelStandardShortcut::defaultShortcut(ZelStandardShortcut::Copy));
    ZelStandardShortcut::setShortcut(ZelStandardShortcut::DeleteWordBack,
                                     ZelStandardShortcut::defaultShortcut(ZelStandardShortcut::DeleteWordBack));
}

void tst_ZelLineEditKeys::undoRedo()
{
    Fixture f(ZelCompletion::CompletionNone);
    QTest::keyClicks(f.edit, QStringLiteral("ab"));
    // Characters typed in a row form one undo step, so a single Ctrl+Z removes both "a" and "b".
    QTest::keyClick(f.edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.edit->text(), QString());
    QTest::keyClick(f.edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(f.edit->text(), QStringLiteral("ab"));

    // The typed text is still there to be undone, so it is the read-only state and not an empty
    // history that stops the key.
    f.edit->setReadOnly(true);
    QTest::keyClick(f.edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.edit->text(), QStringLiteral("ab"));
}

void tst_ZelLineEditKeys::pasteSelectionIntoReadOnly()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection()) {
        QSKIP("The platform has no selection clipboard");
    }
    clipboard->setText(QStringLiteral("SEL"), QClipboard::Selection);
    // The windowing system may hand over the selection a little later, so the test waits until the
    // text can be read back.
    QTRY_COMPARE(clipboard->text(QClipboard::Selection), QStringLiteral("SEL"));
    Fixture f(ZelCompletion::CompletionAuto);
    f.edit->setText(QStringLiteral("ab"));
    f.edit->setReadOnly(true);
    f.edit->setCursorPosition(1);
    // The selection text goes in at the cursor, 1, although the field is read-only: "a", "SEL" and
    // "b" make "aSELb". Ctrl+V in a read-only field leaves the text alone, as a row of
    // standardShortcuts() checks.
    QTest::keyClick(f.edit, Qt::Key_Insert, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(f.edit->text(), QStringLiteral("aSELb"));
    QVERIFY(!f.edit->hasSelectedText());
}

// expectedSignals gives the signals in the order they arrive. reachedLineEdit tells whether
// QLineEdit handled the key itself, which the test reads from editingFinished.
void tst_ZelLineEditKeys::returnKey_data()
{
    QTest::addColumn<int>("echo");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("trap");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("expectedSignals");
    QTest::addColumn<bool>("reachedLineEdit");

    const int normal = QLineEdit::Normal;
    const int autoMode = ZelCompletion::CompletionAuto;
    // The order tells the two paths apart. Trapped, the key does not get to QLineEdit and
    // returnPressed comes first. Passed on, returnKeyPressed comes first and returnPressed follows
    // from the handling in QLineEdit.
    const QStringList trapped{QStringLiteral("returnPressed"), QStringLiteral("returnKeyPressed:abc")};
    const QStringList passed{QStringLiteral("returnKeyPressed:abc"), QStringLiteral("returnPressed")};
    const QStringList plain{QStringLiteral("returnPressed")};

    QTest::newRow("trap") << normal << autoMode << true << int(Qt::Key_Return) << trapped << false;
    // A QKeyCombination does not convert to the int of the column by itself, hence toCombined();
    // press() takes the value apart again.
    QTest::newRow("trap, keypad enter") << normal << autoMode << true
                                        << (Qt::KeypadModifier | Qt::Key_Enter).toCombined() << trapped << false;
    // With Ctrl held the trap does not apply: the signals come as in the row without a trap.
    QTest::newRow("trap, ctrl") << normal << autoMode << true << (Qt::ControlModifier | Qt::Key_Return).toCombined()
                                << passed << true;
    QTest::newRow("no trap") << normal << autoMode << false << int(Qt::Key_Return) << passed << true;
    QTest::newRow("no trap, dropdown") << normal << int(ZelCompletion::CompletionDropdown) << false
                                       << int(Qt::Key_Enter) << passed << true;
    // In a password field, and in the mode without completion in the next row, only returnPressed
    // arrives and the trap has no effect.
    QTest::newRow("password ignores the trap")
        << int(QLineEdit::Password) << autoMode << true << int(Qt::Key_Return) << plain << true;
    QTest::newRow("none ignores the trap")
        << normal << int(ZelCompletion::CompletionNone) << true << int(Qt::Key_Return) << plain << true;
}

void tst_ZelLineEditKeys::returnKey()
{
    QFETCH(int, echo);
    QFETCH(int, mode);
    QFETCH(bool, trap);
    QFETCH(int, key);
    QFETCH(QStringList, expectedSignals);
    QFETCH(bool, reachedLineEdit);

    Fixture f;
    f.edit->setEchoMode(QLineEdit::EchoMode(echo));
    f.edit->setCompletionMode(ZelCompletion::CompletionMode(mode));
    f.edit->setTrapReturnKey(trap);
    f.edit->setText(QStringLiteral("abc"));

    // Both signals write into one list because the order between them matters; two separate spies
    // would only give counts.
    QStringList order;
    connect(f.edit, &QLineEdit::returnPressed, this, [&order]() {
        order << QStringLiteral("returnPressed");
    });
    connect(f.edit, &ZelLineEdit::returnKeyPressed, this, [&order](const QString &t) {
        order << QStringLiteral("returnKeyPressed:") + t;
    });
    QSignalSpy finished(f.edit, &QLineEdit::editingFinished); // QLineEdit's own Return handling
    press(f.edit, key);
    QCOMPARE(order, expectedSignals);
    QCOMPARE(finished.count(), reachedLineEdit ? 1 : 0);
}

void tst_ZelLineEditKeys::returnWithPopup()
{
    // This mode gives both a popup and an inline tail, so a single Return has to close the one and
    // accept the other.
    Fixture f(ZelCompletion::CompletionDropdownAuto);
    QTest::keyClicks(f.edit, QStringLiteral("ap"));
    QVERIFY(f.boxVisible());
    QCOMPARE(f.edit->selectedText(), QStringLiteral("ple"));
    QSignalSpy keyPressed(f.edit, &ZelLineEdit::returnKeyPressed);
    QSignalSpy returnPressed(f.edit, &QLineEdit::returnPressed);
    QSignalSpy finished(f.edit, &QLineEdit::editingFinished);
    QTest::keyClick(f.edit, Qt::Key_Return);
    QVERIFY(!f.boxVisible());
    QCOMPARE(keyPressed.count(), 1);
    // The signal carries the whole text with the accepted tail, "apple", and not the typed "ap".
    QCOMPARE(keyPressed.at(0).at(0).toString(), QStringLiteral("apple"));
    QCOMPARE(returnPressed.count(), 1);
    QCOMPARE(finished.count(), 0); // consumed without the trap
    QVERIFY(!f.edit->hasSelectedText());
    // The tail has lost its selection and the cursor stands behind it, at 5, ready for more
    // typing.
    QCOMPARE(f.edit->cursorPosition(), 5);
}

// dialogRejected tells where Escape ends up. A QDialog closes with rejected() when the key reaches
// it, so true means that the field let it through and false that the popup used it up.
void tst_ZelLineEditKeys::escape_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<bool>("dialogRejected");

    // "ch" is first completed inline. Escape removes the tail, leaving "ch", and the same key
    // press still closes the dialog.
    QTest::newRow("auto, tail removed, dialog still sees Escape") << int(ZelCompletion::CompletionAuto) << "ch"
                                                                  << "ch" << true;
    QTest::newRow("short auto, nothing suggested") << int(ZelCompletion::CompletionShortAuto) << "x"
                                                   << "x" << true;
    QTest::newRow("manual, passed to QLineEdit") << int(ZelCompletion::CompletionManual) << "ch"
                                                 << "ch" << true;
    QTest::newRow("dropdown, popup takes Escape") << int(ZelCompletion::CompletionDropdown) << "ch"
                                                  << "ch" << false;
}

void tst_ZelLineEditKeys::escape()
{
    QFETCH(int, mode);
    QFETCH(QString, typed);
    QFETCH(QString, expectedText);
    QFETCH(bool, dialogRejected);

    // The window of the fixture is a QDialog in these tests, which makes an Escape that leaves the
    // field visible as a signal.
    Fixture f{ZelCompletion::CompletionMode(mode)};
    QSignalSpy rejected(f.window.get(), &QDialog::rejected);
    QTest::keyClicks(f.edit, typed);
    QTest::keyClick(f.edit, Qt::Key_Escape);
    QCOMPARE(f.edit->text(), expectedText);
    QVERIFY(!f.edit->hasSelectedText());
    QCOMPARE(rejected.count(), dialogRejected ? 1 : 0);
    QVERIFY(!f.boxVisible());
}

// Each row starts from a typed "he" that has been completed to "hello" with "llo" as the dimmed
// tail and the cursor at 2, in front of the tail.
void tst_ZelLineEditKeys::tailKeys_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<QString>("expectedSelection");
    QTest::addColumn<int>("expectedCursor");
    QTest::addColumn<bool>("dimmed");
    QTest::addColumn<QString>("edited"); // the textEdited report of the key, if any

    const int autoMode = ZelCompletion::CompletionAuto;
    const int dropdownAuto = ZelCompletion::CompletionDropdownAuto;
    const QString noEdit;

    // Right moves one letter from the tail to the typed part: the cursor goes from 2 to 3 and "lo"
    // stays suggested. The key is reported as an edit with the full text, "hello".
    QTest::newRow("right passes a character") << autoMode << "he" << int(Qt::Key_Right) << "hello"
                                              << "lo" << 3 << true << "hello";
    // Left moves the cursor from 2 to 1 and lets the tail grow to "ello". It must not count as an
    // edit.
    QTest::newRow("left keeps the tail") << autoMode << "he" << int(Qt::Key_Left) << "hello"
                                         << "ello" << 1 << true << noEdit;
    QTest::newRow("right in dropdown auto") << dropdownAuto << "he" << int(Qt::Key_Right) << "hello"
                                            << "lo" << 3 << true << "hello";
    // Backspace removes the tail and the "e" before the cursor in one press, so "hello" becomes
    // "h". Delete, in the next row, takes the tail and leaves "he".
    QTest::newRow("backspace takes tail and a character") << autoMode << "he" << int(Qt::Key_Backspace) << "h"
                                                          << "" << 1 << false << noEdit;
    QTest::newRow("delete takes the tail only") << autoMode << "he" << int(Qt::Key_Delete) << "he"
                                                << "" << 2 << false << noEdit;
    QTest::newRow("dropdown auto backspace") << dropdownAuto << "he" << int(Qt::Key_Backspace) << "h"
                                             << "" << 1 << false << noEdit;
    QTest::newRow("dropdown auto delete") << dropdownAuto << "he" << int(Qt::Key_Delete) << "he"
                                          << "" << 2 << false << noEdit;
}

void tst_ZelLineEditKeys::tailKeys()
{
    QFETCH(int, mode);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, expectedText);
    QFETCH(QString, expectedSelection);
    QFETCH(int, expectedCursor);
    QFETCH(bool, dimmed);
    QFETCH(QString, edited);

    Fixture f{ZelCompletion::CompletionMode(mode), {QStringLiteral("hello"), QStringLiteral("world")}};
    QTest::keyClicks(f.edit, typed);
    QCOMPARE(f.edit->text(), QStringLiteral("hello"));
    QCOMPARE(f.edit->selectedText(), QStringLiteral("llo"));
    QSignalSpy editedSpy(f.edit, &QLineEdit::textEdited);
    // Goes through press() because the Delete rows need the key event to carry the text a real
    // keyboard sends.
    press(f.edit, key);
    QCOMPARE(f.edit->text(), expectedText);
    QCOMPARE(f.edit->selectedText(), expectedSelection);
    QCOMPARE(f.edit->cursorPosition(), expectedCursor);
    // Dimming concerns the suggested tail, so it is only compared in rows that leave something
    // selected.
    if (!expectedSelection.isEmpty()) {
        QCOMPARE(looksDimmed(f.edit), dimmed);
    }
    // A null report means that the row expects none by name. Only for Left is the absence of
    // textEdited checked, since Backspace and Delete do edit the text.
    if (!edited.isNull()) {
        QCOMPARE(editedSpy.count(), 1);
        QCOMPARE(editedSpy.at(0).at(0).toString(), edited);
        QCOMPARE(f.edit->userText(), edited);
    } else if (key == Qt::Key_Left) {
        QCOMPARE(editedSpy.count(), 0);
    }
    // Without the configuration entry Backspace and Delete suggest nothing,
    // and the next typed character suggests again.
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        QVERIFY(f.edit->autoSuggest());
        // Types the letter that continues the remaining text: "e" after Backspace has left "h",
        // "l" after Delete has left "he". Both times the suggestion has to come back as "hello".
        QTest::keyClicks(f.edit, QStringLiteral("hello").mid(expectedText.length(), 1));
        QCOMPARE(f.edit->text(), QStringLiteral("hello"));
        QVERIFY(f.edit->hasSelectedText());
    }
}

// Undo is reached both by key and through the context menu, since the two can take different ways
// into the field and have to end in the same state.
void tst_ZelLineEditKeys::undoRestoresTailAsUserSelection_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("auto, key") << int(ZelCompletion::CompletionAuto) << false;
    QTest::newRow("auto, menu") << int(ZelCompletion::CompletionAuto) << true;
    QTest::newRow("dropdown auto, key") << int(ZelCompletion::CompletionDropdownAuto) << false;
    QTest::newRow("dropdown auto, menu") << int(ZelCompletion::CompletionDropdownAuto) << true;
}

// Undo brings back a deleted tail together with its selection, without a
// selection change: what returns is ordinary text the user may edit, not a
// suggestion (which would stay dimmed and be committed as typed later).
void tst_ZelLineEditKeys::undoRestoresTailAsUserSelection()
{
    QFETCH(int, mode);
    QFETCH(bool, fromMenu);
    Fixture f{ZelCompletion::CompletionMode(mode), {QStringLiteral("hello"), QStringLiteral("world")}};
    QTest::keyClicks(f.edit, QStringLiteral("he"));
    // Deletes the suggested tail, which creates the undo step that the rest of the test goes back
    // and forth over.
    press(f.edit, Qt::Key_Delete);
    QCOMPARE(f.edit->text(), QStringLiteral("he"));

    // Runs one undo or redo in the way the row asks for. The menu is built afresh for each step,
    // so its actions match the current state, and the caller owns it, hence the unique_ptr. Undo
    // and Redo are the first two entries of the standard menu.
    auto undoOrRedo = [&](bool undo) {
        if (fromMenu) {
            std::unique_ptr<QMenu> menu(f.edit->createStandardContextMenu());
            menu->actions().at(undo ? 0 : 1)->trigger();
        } else {
            QTest::keyClick(f.edit, Qt::Key_Z, undo ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
        }
    };
    undoOrRedo(true);
    QCOMPARE(f.edit->text(), QStringLiteral("hello"));
    QCOMPARE(f.edit->selectedText(), QStringLiteral("llo"));
    QVERIFY(!looksDimmed(f.edit));
    // The restored "llo" now counts as text of the user, so userText() is the whole "hello" and
    // not "he".
    QCOMPARE(f.edit->userText(), QStringLiteral("hello"));

    // The redo deletes the tail again and the second undo brings it back, to show that the state
    // also holds when the step is repeated.
    undoOrRedo(false);
    QCOMPARE(f.edit->text(), QStringLiteral("he"));
    undoOrRedo(true);
    QVERIFY(!looksDimmed(f.edit));
    // Typing over the restored selection replaces it like any selection.
    QTest::keyClicks(f.edit, QStringLiteral("x"));
    QCOMPARE(f.edit->text(), QStringLiteral("hex"));
}

void tst_ZelLineEditKeys::nothingToUndoKeepsSuggestion_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("key");
    // Stored as combined ints for press(). Redo is Ctrl+Shift+Z, so it differs from undo by one
    // modifier.
    const int undo = (Qt::ControlModifier | Qt::Key_Z).toCombined();
    const int redo = (Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Z).toCombined();
    QTest::newRow("auto, undo") << int(ZelCompletion::CompletionAuto) << undo;
    QTest::newRow("auto, redo") << int(ZelCompletion::CompletionAuto) << redo;
    QTest::newRow("dropdown auto, undo") << int(ZelCompletion::CompletionDropdownAuto) << undo;
    QTest::newRow("dropdown auto, redo") << int(ZelCompletion::CompletionDropdownAuto) << redo;
}

// Writing a suggestion leaves nothing to undo; the keys then change nothing,
// and the suggestion is neither taken as typed nor shown as a selection.
void tst_ZelLineEditKeys::nothingToUndoKeepsSuggestion()
{
    QFETCH(int, mode);
    QFETCH(int, key);
    Fixture f{ZelCompletion::CompletionMode(mode), {QStringLiteral("hello"), QStringLiteral("world")}};
    QTest::keyClicks(f.edit, QStringLiteral("he"));
    QCOMPARE(f.edit->selectedText(), QStringLiteral("llo"));
    // The look is checked before and after the key. If the tail were not dimmed to begin with, the
    // check at the end would say nothing.
    QVERIFY(looksDimmed(f.edit));
    QSignalSpy edited(f.edit, &QLineEdit::textEdited);
    press(f.edit, key);
    QCOMPARE(f.edit->text(), QStringLiteral("hello"));
    QCOMPARE(f.edit->selectedText(), QStringLiteral("llo"));
    QVERIFY(looksDimmed(f.edit));
    // Still the typed "he": the tail is on screen but has not been taken over.
    QCOMPARE(f.edit->userText(), QStringLiteral("he"));
    QCOMPARE(edited.count(), 0);
}

void tst_ZelLineEditKeys::shiftLeftMakesUserSelection()
{
    Fixture f(ZelCompletion::CompletionAuto, {QStringLiteral("hello")});
    QTest::keyClicks(f.edit, QStringLiteral("he"));
    QVERIFY(looksDimmed(f.edit));
    QSignalSpy edited(f.edit, &QLineEdit::textEdited);
    // Extending the selection by keyboard is a deliberate act on the tail. It ends the suggestion,
    // and what is selected from then on is an ordinary selection without the dimmed look.
    QTest::keyClick(f.edit, Qt::Key_Left, Qt::ShiftModifier);
    QVERIFY(f.edit->hasSelectedText());
    QVERIFY(!looksDimmed(f.edit));
    // The suggestion became the user's: reported as edited.
    QCOMPARE(edited.count(), 1);
    QCOMPARE(f.edit->userText(), QStringLiteral("hello"));
}

// The maximum length equals the length of the text, so the typed character is refused and the text
// does not change. completions is the number of completion signals expected all the same.
void tst_ZelLineEditKeys::refusedCharacter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("completions");

    // "r" does not fit into "ap", but the key still completes "ap" and opens the popup. In the
    // next row the refused "a" equals the whole text, and no completion runs.
    QTest::newRow("refused character completes the unchanged text") << "ap" << 2 << "r" << 1;
    QTest::newRow("refused character equal to the text") << "a" << 1 << "a" << 0;
}

void tst_ZelLineEditKeys::refusedCharacter()
{
    QFETCH(QString, text);
    QFETCH(int, maxLength);
    QFETCH(QString, typed);
    QFETCH(int, completions);

    Fixture f(ZelCompletion::CompletionDropdown);
    f.edit->setText(text);
    f.edit->setMaxLength(maxLength);
    QSignalSpy completion(f.edit, &ZelLineEdit::completion);
    QTest::keyClicks(f.edit, typed);
    QCOMPARE(f.edit->text(), text);
    QCOMPARE(completion.count(), completions);
    if (completions) {
        // The completion is asked for the text in the field, without the refused character.
        QCOMPARE(completion.at(0).at(0).toString(), text);
        QVERIFY(f.boxVisible());
    }
}

// Escape has no popup to close here and goes on to the dialog. Return must not reject the dialog.
void tst_ZelLineEditKeys::nonPrintableKeyRunsNoCompletion_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("dialogRejected");

    QTest::newRow("dropdown, escape") << int(ZelCompletion::CompletionDropdown) << int(Qt::Key_Escape) << true;
    QTest::newRow("dropdown, return") << int(ZelCompletion::CompletionDropdown) << int(Qt::Key_Return) << false;
    QTest::newRow("dropdown auto, return")
        << int(ZelCompletion::CompletionDropdownAuto) << int(Qt::Key_Return) << false;
}

void tst_ZelLineEditKeys::nonPrintableKeyRunsNoCompletion()
{
    QFETCH(int, mode);
    QFETCH(int, key);
    QFETCH(bool, dialogRejected);

    Fixture f{ZelCompletion::CompletionMode(mode)};
    // Setting the text from code opens no popup, which leaves a field with matches in which only
    // the pressed key could start a completion.
    f.edit->setText(QStringLiteral("ap")); // matches, but no popup yet
    QSignalSpy completion(f.edit, &ZelLineEdit::completion);
    QSignalSpy rejected(f.window.get(), &QDialog::rejected);
    press(f.edit, key);
    QCOMPARE(completion.count(), 0);
    QVERIFY(!f.boxVisible());
    QCOMPARE(f.edit->text(), QStringLiteral("ap"));
    QCOMPARE(rejected.count(), dialogRejected ? 1 : 0);
}

void tst_ZelLineEditKeys::manualCompletionKey()
{
    Fixture f(ZelCompletion::CompletionManual);
    QSignalSpy completion(f.edit, &ZelLineEdit::completion);
    QTest::keyClicks(f.edit, QStringLiteral("ap"));
    QCOMPARE(completion.count(), 0);
    QVERIFY(!f.boxVisible());

    // The matches apple and apricot share no more than "ap", so the first request has nothing to
    // add to the text. The popup only comes with the second request.
    QTest::keyClick(f.edit, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(completion.count(), 1);
    QCOMPARE(f.edit->text(), QStringLiteral("ap"));
    // Asked again for the same text, the matches show up in the popup.
    QTest::keyClick(f.edit, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(completion.count(), 2);
    QVERIFY(f.boxVisible());
    QCOMPARE(f.box()->items(), (QStringList{QStringLiteral("apple"), QStringLiteral("apricot")}));

    // Any other key hides the popup and goes on to QLineEdit.
    QTest::keyClick(f.edit, Qt::Key_Left);
    QVERIFY(!f.boxVisible());
    QCOMPARE(f.edit->cursorPosition(), 1);

    // Not at the end: no completion.
    QTest::keyClick(f.edit, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(completion.count(), 2);
    QCOMPARE(f.edit->text(), QStringLiteral("ap"));

    // An empty text is not completed either.
    f.edit->clear();
    // The count stays at 2, so the key emits nothing for an empty text.
    QTest::keyClick(f.edit, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(completion.count(), 2);
}

// Walks through three items with a common beginning, then checks the two switches that separate
// reporting a rotation from acting on it.
void tst_ZelLineEditKeys::rotation()
{
    const QStringList items{QStringLiteral("abc"), QStringLiteral("abd"), QStringLiteral("abe")};
    Fixture f(ZelCompletion::CompletionAuto, items);
    QSignalSpy rotations(f.edit, &ZelLineEdit::textRotation);
    QTest::keyClick(f.edit, Qt::Key_A);
    QCOMPARE(f.edit->text(), QStringLiteral("abc"));
    QCOMPARE(f.edit->selectedText(), QStringLiteral("bc"));

    // The first step finds the shown text itself: nothing changes, the
    // suggestion stays a suggestion.
    QTest::keyClick(f.edit, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(f.edit->text(), QStringLiteral("abc"));
    QCOMPARE(f.edit->selectedText(), QStringLiteral("bc"));
    QVERIFY(looksDimmed(f.edit));
    QTest::keyClick(f.edit, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(f.edit->text(), QStringLiteral("abd"));
    QVERIFY(looksDimmed(f.edit));
    QTest::keyClick(f.edit, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(f.edit->text(), QStringLiteral("abe"));
    // Goes back by one item, from "abe" to "abd", which shows that both directions share one
    // position in the list.
    QTest::keyClick(f.edit, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(f.edit->text(), QStringLiteral("abd"));

    // Three presses of Down and one of Up. The first Down counts although it changed nothing.
    QCOMPARE(rotations.count(), 4);
    QCOMPARE(rotations.at(0).at(0).value<ZelCompletionBase::KeyBindingType>(), ZelCompletionBase::KeyNextMatch);
    QCOMPARE(rotations.at(3).at(0).value<ZelCompletionBase::KeyBindingType>(), ZelCompletionBase::KeyPreviousMatch);

    // Only reported when signals are not handled.
    f.edit->setHandleSignals(false);
    QTest::keyClick(f.edit, Qt::Key_Up, Qt::ControlModifier);
    // The signal is sent, the fifth in all, but the field leaves the text to whoever listens.
    QCOMPARE(f.edit->text(), QStringLiteral("abd"));
    QCOMPARE(rotations.count(), 5);

    // Only acted on when signals are not emitted.
    f.edit->setHandleSignals(true);
    f.edit->setEmitSignals(false);
    QTest::keyClick(f.edit, Qt::Key_Up, Qt::ControlModifier);
    // From "abd" the step leads to "abc", the direct neighbour. The press before, which was only
    // reported, has not moved the position in the list.
    QCOMPARE(f.edit->text(), QStringLiteral("abc"));
    QCOMPARE(rotations.count(), 5);
}

void tst_ZelLineEditKeys::rotationMarksOnlyAfterASelection()
{
    // The second item extends the first, so a rotation from one to the other adds a part that can
    // be selected.
    const QStringList items{QStringLiteral("abc"), QStringLiteral("abcdef")};
    Fixture f(ZelCompletion::CompletionAuto, items);
    QTest::keyClick(f.edit, Qt::Key_A);
    QCOMPARE(f.edit->text(), QStringLiteral("abc"));
    // The first Down finds "abc", which is already shown; the second goes on to "abcdef". What is
    // new against "abc" is "def".
    QTest::keyClick(f.edit, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(f.edit, Qt::Key_Down, Qt::ControlModifier);
    // Something was selected: the new part is selected.
    QCOMPARE(f.edit->text(), QStringLiteral("abcdef"));
    QCOMPARE(f.edit->selectedText(), QStringLiteral("def"));

    // Removes the selection without changing the text, so the steps that follow start with nothing
    // selected.
    f.edit->end(false);
    QTest::keyClick(f.edit, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(f.edit->text(), QStringLiteral("abc"));
    f.edit->setText(QStringLiteral("ab"));
    QTest::keyClick(f.edit, Qt::Key_Down, Qt::ControlModifier);
    // Nothing was selected: the text is replaced without a selection.
    QCOMPARE(f.edit->text(), QStringLiteral("abcdef"));
    QVERIFY(!f.edit->hasSelectedText());
}

void tst_ZelLineEditKeys::rotationWithCustomBinding()
{
    const QStringList items{QStringLiteral("abc"), QStringLiteral("abd")};
    Fixture f(ZelCompletion::CompletionAuto, items);
    QVERIFY(f.edit->setKeyBinding(ZelCompletionBase::KeyNextMatch, {QKeySequence(Qt::Key_F8)}));
    QTest::keyClick(f.edit, Qt::Key_A);
    // As with the standard key, the first press finds the shown "abc" itself and only the second
    // moves on to "abd".
    QTest::keyClick(f.edit, Qt::Key_F8);
    QTest::keyClick(f.edit, Qt::Key_F8);
    QCOMPARE(f.edit->text(), QStringLiteral("abd"));
    // The standard key no longer rotates; it reaches QLineEdit.
    QSignalSpy rotations(f.edit, &ZelLineEdit::textRotation);
    // A count of 0 shows that the custom binding replaced the standard key instead of being added
    // to it.
    QTest::keyClick(f.edit, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(rotations.count(), 0);
    QCOMPARE(f.edit->text(), QStringLiteral("abd"));
}

void tst_ZelLineEditKeys::rotationInDropdownAndWithoutObject()
{
    Fixture f(ZelCompletion::CompletionDropdown, {QStringLiteral("abc"), QStringLiteral("abd")});
    QTest::keyClick(f.edit, Qt::Key_A);
    // Hidden, so that the rotation keys are tried on the field itself and not with an open popup.
    f.box()->hide();
    QTest::keyClick(f.edit, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(f.edit, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(f.edit->text(), QStringLiteral("a")); // nothing is written inline in this mode

    // The third argument false gives a field without a completion object. The signal still has to
    // be sent on the rotation key, while the text stays as typed.
    Fixture bare(ZelCompletion::CompletionAuto, {}, false);
    bare.edit->setEmitSignals(true);
    QSignalSpy rotations(bare.edit, &ZelLineEdit::textRotation);
    QTest::keyClicks(bare.edit, QStringLiteral("ab"));
    QTest::keyClick(bare.edit, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(rotations.count(), 1);
    QCOMPARE(bare.edit->text(), QStringLiteral("ab"));
}

void tst_ZelLineEditKeys::substringCompletion()
{
    Fixture f(ZelCompletion::CompletionDropdown);
    QSignalSpy substring(f.edit, &ZelLineEdit::substringCompletion);
    // No item starts with "e", so a popup that appears after the next key can only come from the
    // substring search.
    QTest::keyClick(f.edit, Qt::Key_E);
    QVERIFY(!f.boxVisible()); // no item starts with e
    QTest::keyClick(f.edit, Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(substring.count(), 1);
    QCOMPARE(substring.at(0).at(0).toString(), QStringLiteral("e"));
    QVERIFY(f.boxVisible());
    // apple, blueberry and cherry contain an "e" somewhere; apricot and banana do not.
    QCOMPARE(f.box()->items(),
             (QStringList{QStringLiteral("apple"), QStringLiteral("blueberry"), QStringLiteral("cherry")}));
    QCOMPARE(f.edit->text(), QStringLiteral("e"));

    // Without a completion object the key is not recognised at all.
    Fixture bare(ZelCompletion::CompletionDropdown, {}, false);
    // Signals are switched on so that a count of 0 below means that the key was not recognised,
    // not that reporting was off.
    bare.edit->setEmitSignals(true);
    QSignalSpy bareSubstring(bare.edit, &ZelLineEdit::substringCompletion);
    QTest::keyClick(bare.edit, Qt::Key_E);
    QTest::keyClick(bare.edit, Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(bareSubstring.count(), 0);
    // Null, as no popup was created; merely hidden would not be enough here.
    QVERIFY(!bare.edit->completionBox(false));
}

// Alt+Down asks for the popup in each mode. An empty expectation covers three reasons: nothing
// matches, the one match is the text itself, or the mode shows no popup.
void tst_ZelLineEditKeys::showCompletions_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected"); // empty: no popup

    const QStringList ap{QStringLiteral("apple"), QStringLiteral("apricot")};
    QTest::newRow("dropdown") << int(ZelCompletion::CompletionDropdown) << "ap" << ap;
    QTest::newRow("dropdown auto") << int(ZelCompletion::CompletionDropdownAuto) << "ap" << ap;
    QTest::newRow("manual") << int(ZelCompletion::CompletionManual) << "ap" << ap;
    // With no text to match against, the key lists the items in their own order, without a minimum
    // length getting in the way.
    QTest::newRow("empty field lists all items") << int(ZelCompletion::CompletionDropdown) << "" << fruit;
    QTest::newRow("no match") << int(ZelCompletion::CompletionDropdown) << "z" << QStringList();
    // The popup would offer just "cherry", which is already in the field, so it stays closed.
    QTest::newRow("only the text itself") << int(ZelCompletion::CompletionDropdown) << "cherry" << QStringList();
    QTest::newRow("auto: no popup") << int(ZelCompletion::CompletionAuto) << "ap" << QStringList();
    QTest::newRow("short auto: no popup") << int(ZelCompletion::CompletionShortAuto) << "ap" << QStringList();
    QTest::newRow("none: no popup") << int(ZelCompletion::CompletionNone) << "ap" << QStringList();
}

void tst_ZelLineEditKeys::showCompletions()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    Fixture f{ZelCompletion::CompletionMode(mode)};
    f.edit->setText(text);
    // setText() alone opens nothing, so a popup seen after the next key is the work of that key.
    QVERIFY(!f.boxVisible());
    QTest::keyClick(f.edit, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(f.boxVisible(), !expected.isEmpty());
    if (!expected.isEmpty()) {
        QCOMPARE(f.box()->items(), expected);
        // Nothing is written into the field until a row is chosen.
        QCOMPARE(f.edit->text(), text);
        // A row of -1 means that none is chosen yet, so the popup has opened without preselecting
        // its first entry.
        QCOMPARE(f.box()->currentRow(), -1);
    }
    // After Escape the key brings the popup back.
    QTest::keyClick(f.edit, Qt::Key_Escape);
    QVERIFY(!f.boxVisible());
    QTest::keyClick(f.edit, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(f.boxVisible(), !expected.isEmpty());
}

void tst_ZelLineEditKeys::showCompletionsRebound()
{
    ZelStandardShortcut::setShortcut(ZelStandardShortcut::ShowCompletions, {QKeySequence(Qt::CTRL | Qt::Key_Space)});
    Fixture f(ZelCompletion::CompletionDropdown);
    f.edit->setText(QStringLiteral("b"));
    // Once the action is bound to Ctrl+Space, the former key must no longer open the popup; the
    // new one then does, with the matches for "b".
    QTest::keyClick(f.edit, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(!f.boxVisible());
    QTest::keyClick(f.edit, Qt::Key_Space, Qt::ControlModifier);
    QVERIFY(f.boxVisible());
    QCOMPARE(f.box()->items(), (QStringList{QStringLiteral("banana"), QStringLiteral("blueberry")}));
}

// In a combo box Alt+Down conventionally opens the list of the box, so the edit field inside has
// to leave the key alone even though its mode and text would allow a completion popup.
void tst_ZelLineEditKeys::comboBoxKeepsAltDown()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *combo = new ZelComboBox(true, &window);
    combo->addItems(fruit);
    combo->completionObject()->setItems(fruit);
    combo->setCompletionMode(ZelCompletion::CompletionDropdown);
    layout->addWidget(combo);
    window.show();
    combo->setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *edit = qobject_cast<ZelLineEdit *>(combo->lineEdit());
    QVERIFY(edit);
    edit->setText(QStringLiteral("b"));
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    // Either state is fine: the popup was not created, or it exists but is hidden. The null test
    // comes first to guard the second call.
    QVERIFY(!edit->completionBox(false) || !edit->completionBox(false)->isVisible());
    // The list may need a moment to appear, hence the retry.
    QTRY_VERIFY(combo->view()->isVisible());
    // Closes the open list before the window on the stack goes away, so that no popup is left
    // holding the mouse and keyboard input.
    combo->hidePopup();
}

void tst_ZelLineEditKeys::minimumLength_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("dropdown") << int(ZelCompletion::CompletionDropdown);
    QTest::newRow("auto") << int(ZelCompletion::CompletionAuto);
}

void tst_ZelLineEditKeys::minimumLength()
{
    QFETCH(int, mode);
    const bool dropdown = mode == int(ZelCompletion::CompletionDropdown);
    Fixture f{ZelCompletion::CompletionMode(mode)};
    QCOMPARE(f.edit->completionMinimumLength(), 1);
    // Values below 1 are raised to 1, so 0 is no way to ask for completion of an empty field;
    // setShowCompletionsOnEmpty() is there for that.
    f.edit->setCompletionMinimumLength(0);
    QCOMPARE(f.edit->completionMinimumLength(), 1);
    f.edit->setCompletionMinimumLength(3);
    // Two characters are below the limit of 3, so neither a popup nor a tail may appear although
    // "ap" has matches.
    QTest::keyClicks(f.edit, QStringLiteral("ap"));
    QCOMPARE(f.edit->text(), QStringLiteral("ap"));
    QVERIFY(!f.boxVisible());
    // "apr" reaches the limit of 3 exactly, so the limit itself already completes.
    QTest::keyClick(f.edit, Qt::Key_R);
    if (dropdown) {
        QVERIFY(f.boxVisible());
        QCOMPARE(f.box()->items(), QStringList{QStringLiteral("apricot")});
    } else {
        QCOMPARE(f.edit->text(), QStringLiteral("apricot"));
        QCOMPARE(f.edit->selectedText(), QStringLiteral("icot"));
    }
    // Shorter again: the popup goes.
    QTest::keyClick(f.edit, Qt::Key_Backspace);
    // Back at "ap" the text is below the limit again. This is checked for the popup only; the
    // inline mode has none to close.
    if (dropdown) {
        QVERIFY(!f.boxVisible());
    }
}

void tst_ZelLineEditKeys::showOnEmpty()
{
    Fixture f(ZelCompletion::CompletionDropdown);
    QVERIFY(!f.edit->showCompletionsOnEmpty());

    // Off: an emptied field closes the popup.
    QTest::keyClick(f.edit, Qt::Key_A);
    QVERIFY(f.boxVisible());
    QTest::keyClick(f.edit, Qt::Key_Backspace);
    // Handles events for a moment, so that a popup opened with a delay would be seen before its
    // absence is checked.
    QTest::qWait(20);
    QVERIFY(!f.boxVisible());

    f.edit->setShowCompletionsOnEmpty(true);
    QTest::keyClick(f.edit, Qt::Key_B);
    QCOMPARE(f.box()->items(), (QStringList{QStringLiteral("banana"), QStringLiteral("blueberry")}));
    QTest::keyClick(f.edit, Qt::Key_Backspace);
    // The list on an emptied field may open only after the key event has been handled, so the test
    // waits for it instead of checking at once.
    QTRY_VERIFY(f.boxVisible());
    QCOMPARE(f.box()->items(), fruit);
    QTest::keyClick(f.edit, Qt::Key_Escape);
    QVERIFY(!f.boxVisible());
    f.edit->setShowCompletionsOnEmpty(false);
    QVERIFY(!f.edit->showCompletionsOnEmpty());
}

void tst_ZelLineEditKeys::showOnFocus()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        QSKIP("focus changes need a window system; the xcb run checks them");
    }
    Fixture f(ZelCompletion::CompletionDropdown);
    QVERIFY(!f.edit->showCompletionsOnFocus());
    // A second widget is needed to take the focus away from the field. The dialog owns it.
    auto *other = new QLineEdit(f.window.get());
    f.window->layout()->addWidget(other);
    other->show();

    // Off: the focus alone opens nothing.
    other->setFocus(Qt::TabFocusReason);
    f.edit->setFocus(Qt::TabFocusReason);
    // Gives a delayed popup time to appear; without the wait the check would pass too early to
    // mean anything.
    QTest::qWait(20);
    QVERIFY(!f.boxVisible());

    f.edit->setShowCompletionsOnFocus(true);
    // The focus has to leave first. Setting it on a widget that already has it produces no focus
    // event, and nothing would open.
    other->setFocus(Qt::TabFocusReason);
    QVERIFY(!f.boxVisible());
    f.edit->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.boxVisible());
    QCOMPARE(f.box()->items(), fruit);
    QCOMPARE(f.edit->text(), QString());

    // With a text, its matches.
    QTest::keyClick(f.edit, Qt::Key_Escape);
    // The popup was closed by Escape and the text is set from code, so the next one can only come
    // from the focus change.
    f.edit->setText(QStringLiteral("b"));
    other->setFocus(Qt::TabFocusReason);
    f.edit->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.boxVisible());
    QCOMPARE(f.box()->items(), (QStringList{QStringLiteral("banana"), QStringLiteral("blueberry")}));

    f.edit->setShowCompletionsOnFocus(false);
    QVERIFY(!f.edit->showCompletionsOnFocus());
}

// Lists which keys the field claims against application shortcuts. expected is whether the
// override event comes back accepted.
void tst_ZelLineEditKeys::shortcutOverride_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("popup");
    QTest::addColumn<bool>("password");
    QTest::addColumn<bool>("rebindCompletion");
    QTest::addColumn<QString>("platform"); // "" for every platform
    QTest::addColumn<bool>("expected");

    const int ctrl = Qt::ControlModifier;
    const int shift = Qt::ShiftModifier;
    const int noMod = Qt::NoModifier;
    // Equal to neither platform name, so such a row runs everywhere.
    const QString any;
    const QString xcb = QStringLiteral("xcb");
    const QString other = QStringLiteral("other");

    QTest::newRow("completion key") << int(Qt::Key_E) << ctrl << false << false << false << any << true;
    QTest::newRow("next match") << int(Qt::Key_Down) << ctrl << false << false << false << any << true;
    QTest::newRow("previous match") << int(Qt::Key_Up) << ctrl << false << false << false << any << true;
    // The key stays claimed in a password field, so an application shortcut on it does not fire
    // while a password is typed.
    QTest::newRow("rotation in a password field") << int(Qt::Key_Up) << ctrl << false << true << false << any << true;
    QTest::newRow("substring key is not claimed") << int(Qt::Key_T) << ctrl << false << false << false << any << false;
    QTest::newRow("copy") << int(Qt::Key_C) << ctrl << false << false << false << any << true;
    QTest::newRow("paste") << int(Qt::Key_Insert) << shift << false << false << false << any << true;
    // Not on xcb, where QLineEdit itself claims Ctrl+Shift+Insert as a paste key.
    QTest::newRow("paste selection is not claimed")
        << int(Qt::Key_Insert) << (ctrl | shift) << false << false << false << other << false;
    QTest::newRow("redo") << int(Qt::Key_Z) << (ctrl | shift) << false << false << false << any << true;
    QTest::newRow("end of line") << int(Qt::Key_End) << noMod << false << false << false << any << true;
    QTest::newRow("select all") << int(Qt::Key_A) << ctrl << false << false << false << any << true;
    QTest::newRow("function key") << int(Qt::Key_F5) << noMod << false << false << false << any << false;
    // Ctrl+U is one of the keys that QLineEdit itself claims on xcb. Elsewhere it is free, so the
    // same key appears twice with opposite results.
    QTest::newRow("ctrl+u on xcb") << int(Qt::Key_U) << ctrl << false << false << false << xcb << true;
    QTest::newRow("ctrl+u elsewhere") << int(Qt::Key_U) << ctrl << false << false << false << other << false;
    QTest::newRow("ctrl+shift+u") << int(Qt::Key_U) << (ctrl | shift) << false << false << false << any << false;
    // With completion moved to F2 the field has no claim of its own on Ctrl+E. What remains is the
    // claim of QLineEdit, which exists on xcb only.
    QTest::newRow("ctrl+e rebound, on xcb") << int(Qt::Key_E) << ctrl << false << false << true << xcb << true;
    QTest::newRow("ctrl+e rebound, elsewhere") << int(Qt::Key_E) << ctrl << false << false << true << other << false;
    // An open popup needs Tab, so the field claims it. Without a popup, in the last row, Tab is
    // left unclaimed.
    QTest::newRow("tab with popup") << int(Qt::Key_Tab) << noMod << true << false << false << any << true;
    // Shift+Tab arrives as its own key, Backtab, with the Shift modifier still set, so the row
    // needs both.
    QTest::newRow("backtab with popup") << int(Qt::Key_Backtab) << shift << true << false << false << any << true;
    QTest::newRow("ctrl+tab with popup") << int(Qt::Key_Tab) << ctrl << true << false << false << any << false;
    QTest::newRow("tab without popup") << int(Qt::Key_Tab) << noMod << false << false << false << any << false;
}

void tst_ZelLineEditKeys::shortcutOverride()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, popup);
    QFETCH(bool, password);
    QFETCH(bool, rebindCompletion);
    QFETCH(QString, platform);
    QFETCH(bool, expected);

    // A data row cannot know in advance where it runs, so the two platform cases are sorted out
    // here. Rows for the other side are reported as skipped, not as passed.
    if (platform == QLatin1String("xcb") && !isXcb()) {
        QSKIP("Only on the xcb platform");
    }
    if (platform == QLatin1String("other") && isXcb()) {
        QSKIP("Not on the xcb platform");
    }

    Fixture f(ZelCompletion::CompletionDropdown);
    if (password) {
        f.edit->setEchoMode(QLineEdit::Password);
    }
    if (rebindCompletion) {
        // Completion moves to F2, which leaves Ctrl+E to whatever else may claim it.
        QVERIFY(f.edit->setKeyBinding(ZelCompletionBase::KeyCompleteText, {QKeySequence(Qt::Key_F2)}));
    }
    if (popup) {
        // "a" has matches and opens the popup; the check makes sure the Tab rows really ask a
        // field with an open one.
        QTest::keyClick(f.edit, Qt::Key_A);
        QVERIFY(f.boxVisible());
    }
    QCOMPARE(overrideAccepted(f.edit, key, Qt::KeyboardModifiers(modifiers)), expected);
}

// The field first has to claim each key while it can be edited; expected is the answer for the
// same key once it is read-only.
void tst_ZelLineEditKeys::readOnlyShortcutOverride_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("xcbOnly");
    QTest::addColumn<bool>("expected");

    const int ctrl = Qt::ControlModifier;
    const int shift = Qt::ShiftModifier;
    const int noMod = Qt::NoModifier;

    // Keys that only edit: an application's shortcut on them must still fire.
    QTest::newRow("paste") << int(Qt::Key_V) << ctrl << false << false;
    QTest::newRow("paste, shift+insert") << int(Qt::Key_Insert) << shift << false << false;
    QTest::newRow("cut") << int(Qt::Key_X) << ctrl << false << false;
    QTest::newRow("cut, shift+delete") << int(Qt::Key_Delete) << shift << false << false;
    QTest::newRow("undo") << int(Qt::Key_Z) << ctrl << false << false;
    QTest::newRow("redo") << int(Qt::Key_Z) << (ctrl | shift) << false << false;
    QTest::newRow("delete word back") << int(Qt::Key_Backspace) << ctrl << false << false;
    QTest::newRow("delete word forward") << int(Qt::Key_Delete) << ctrl << false << false;
    // An xcb key that deletes text, so it is given up with the other editing keys. Ctrl+E in the
    // last row only moves the cursor and is kept.
    QTest::newRow("ctrl+u on xcb") << int(Qt::Key_U) << ctrl << true << false;
    // Keys that work without editing stay with the line edit.
    QTest::newRow("copy") << int(Qt::Key_C) << ctrl << false << true;
    QTest::newRow("copy, ctrl+insert") << int(Qt::Key_Insert) << ctrl << false << true;
    QTest::newRow("select all") << int(Qt::Key_A) << ctrl << false << true;
    QTest::newRow("beginning of line") << int(Qt::Key_Home) << noMod << false << true;
    QTest::newRow("end of line") << int(Qt::Key_End) << noMod << false << true;
    QTest::newRow("select to end") << int(Qt::Key_End) << shift << false << true;
    QTest::newRow("backward word") << int(Qt::Key_Left) << ctrl << false << true;
    QTest::newRow("forward word") << int(Qt::Key_Right) << ctrl << false << true;
    QTest::newRow("ctrl+e on xcb") << int(Qt::Key_E) << ctrl << true << true;
}

void tst_ZelLineEditKeys::readOnlyShortcutOverride()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, xcbOnly);
    QFETCH(bool, expected);

    if (xcbOnly && !isXcb()) {
        QSKIP("Only on the xcb platform");
    }

    Fixture f(ZelCompletion::CompletionAuto);
    f.edit->setText(QStringLiteral("apple"));
    // Editable, the line edit claims every one of them.
    QVERIFY(overrideAccepted(f.edit, key, Qt::KeyboardModifiers(modifiers)));
    // The same field is asked twice and only this setting changes in between, so a different
    // answer can have no other cause.
    f.edit->setReadOnly(true);
    QCOMPARE(overrideAccepted(f.edit, key, Qt::KeyboardModifiers(modifiers)), expected);
}

void tst_ZelLineEditKeys::applicationShortcutsDoNotStealKeys()
{
    Fixture f(ZelCompletion::CompletionAuto);
    // The actions stand on the stack but have the window as parent. Declared after the fixture,
    // they are destroyed before it and leave their parent in time; in the reverse order the window
    // would try to delete them itself.
    QAction copyAction(f.window.get());
    copyAction.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    QAction substringAction(f.window.get());
    substringAction.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    f.window->addAction(&copyAction);
    f.window->addAction(&substringAction);
    QSignalSpy copyTriggered(&copyAction, &QAction::triggered);
    QSignalSpy substringTriggered(&substringAction, &QAction::triggered);
    // Shortcuts are matched only in an active window. Without activation the second half would
    // fail for reasons that have nothing to do with the field.
    if (!QTest::qWaitForWindowActive(f.window.get())) {
        QSKIP("The window did not become active; shortcuts are not delivered");
    }

    f.edit->setText(QStringLiteral("apple"));
    f.edit->selectAll();
    // Both the field and copyAction want this key. The action must stay silent and the clipboard
    // must receive the text, which proves that the field did the copying.
    QTest::keyClick(f.edit, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(copyTriggered.count(), 0);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("apple"));
    // Not claimed: the application's shortcut runs.
    QTest::keyClick(f.edit, Qt::Key_T, Qt::ControlModifier);
    // One trigger shows that the shortcuts do work in this window, so the count of 0 for copy is
    // due to the field claiming the key.
    QCOMPARE(substringTriggered.count(), 1);
}

QTEST_MAIN(tst_ZelLineEditKeys)
#include "tst_zellineedit_keys.moc"
