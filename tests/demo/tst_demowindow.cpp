// The demo window's controls must do what their labels say: a demo that
// shows a wrong mode or loses its history would mislead the people who try
// the library.

#include "demowindow.h"

#include <ZelComboBox>
#include <ZelCompletionBox>
#include <ZelHistoryComboBox>
#include <ZelLineEdit>
#include <ZelSharedConfig>
#include <ZelStandardShortcut>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Drives a DemoWindow through its child widgets, which are found by object name, and compares what
// the controls, labels and completion objects then report. The configuration is redirected once
// for the whole run; before each test function or data row, init() removes the configuration file
// and opens a new window over the same word list, so no history carries over. Functions ending in
// _data supply the rows for the test function of the same name. The two restart tests destroy
// m_window and build a second window on the same configuration file, so what they find there must
// have been saved.
class TestDemoWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void modeControl();
    void modeFromContextMenu();
    void hintNamesTheKeys();
    void readableSuggestionCheckBox();
    void orderControl_data();
    void orderControl();
    void weightedOrderCountsReturn();
    void matchControl_data();
    void matchControl();
    void returnSaysWhatItDid_data();
    void returnSaysWhatItDid();
    void windowKeepsItsWidth();
    void contextMenuNamesTheKeys();
    void ignoreCaseControl();
    void statusLine();
    void emailState_data();
    void emailState();
    void locationHistoryKept();
    void locationLearnsPicks();
    void squeezedPathAndUrls();
    void sourceFields_data();
    void sourceFields();

private:
    template<typename T>
    T *child(const char *name) const
    {
        // Matches both the type and the object name, and gives null when either differs. Renaming
        // a widget in the demo window therefore breaks the tests that look it up.
        return m_window->findChild<T *>(QLatin1String(name));
    }
    void chooseData(const char *comboName, int data);

    // The order and spelling matter. "apricot" stands before "apple", so insertion order and
    // sorted order differ for "ap"; "Apple" and "apple" differ in case alone, which the ignoreCase
    // test needs; and the status line is expected to count five items.
    const QStringList m_words = {
        QStringLiteral("banana"), QStringLiteral("apricot"), QStringLiteral("Apple"),
        QStringLiteral("cherry"), QStringLiteral("apple"),
    };
    // Replaced by init() for each test; the restart tests empty it themselves halfway through.
    std::unique_ptr<DemoWindow> m_window;
    // Lives as long as the test object, so the folder exists for all test functions and is removed
    // with its contents afterwards.
    QTemporaryDir m_config;
};

void TestDemoWindow::initTestCase()
{
    // The location bar writes the application's configuration file: keep it
    // in a folder of this run only.
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    // Proves that the redirection took effect. init() deletes the file at this path, so without
    // the check a run could remove the user's own configuration. Qt Test runs no test function
    // when initTestCase() fails.
    QVERIFY(ZelSharedConfig::openConfig()->userFilePath().startsWith(m_config.path()));
}

void TestDemoWindow::init()
{
    // The result is ignored because the file need not exist yet, for example before the first
    // test.
    QFile::remove(ZelSharedConfig::openConfig()->userFilePath());
    m_window = std::make_unique<DemoWindow>(m_words, QStringLiteral("the test"));
    m_window->show();
    // Later checks read popup visibility and window width, which mean little before the window is
    // really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// Picks the entry with @p data in a combo box as the user would.
void TestDemoWindow::chooseData(const char *comboName, int data)
{
    auto *combo = child<QComboBox>(comboName);
    // A failed check returns from this helper alone. The calling test is marked as failed but goes
    // on with its next line.
    QVERIFY(combo);
    const int index = combo->findData(data);
    QVERIFY(index >= 0);
    combo->setCurrentIndex(index);
    // setCurrentIndex() does not emit activated(), which Qt keeps for choices made by the user, so
    // a slot connected to it would not run without this line.
    Q_EMIT combo->activated(index);
}

// Checks the link in both directions: the combo box changes the field, and a mode set in code
// moves the combo box.
void TestDemoWindow::modeControl()
{
    ZelLineEdit *field = m_window->wordField();
    auto *mode = child<QComboBox>("mode");
    QVERIFY(mode);
    QCOMPARE(mode->currentData().toInt(), int(field->completionMode()));

    chooseData("mode", ZelCompletion::CompletionAuto);
    QCOMPARE(field->completionMode(), ZelCompletion::CompletionAuto);
    // "ch" fits "cherry" alone, so the field fills in the rest and selects the added "erry"; the
    // next typed character would replace that tail.
    QTest::keyClicks(field, QStringLiteral("ch"));
    QCOMPARE(field->text(), QStringLiteral("cherry"));
    QCOMPARE(field->selectedText(), QStringLiteral("erry"));

    m_window->setCompletionMode(ZelCompletion::CompletionNone);
    QCOMPARE(mode->currentData().toInt(), int(ZelCompletion::CompletionNone));
}

void TestDemoWindow::modeFromContextMenu()
{
    ZelLineEdit *field = m_window->wordField();
    // The caller owns the menu that this returns, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
    QMenu *modes = nullptr;
    for (QAction *action : menu->actions()) {
        // The submenu and its entry are recognised by their English texts, so a changed or
        // translated title ends in a failed check below.
        if (action->menu() && action->menu()->title() == QLatin1String("Text Completion"))
            modes = action->menu();
    }
    QVERIFY(modes);
    QAction *automatic = nullptr;
    for (QAction *action : modes->actions()) {
        if (action->text() == QLatin1String("Automatic"))
            automatic = action;
    }
    QVERIFY(automatic);
    // Emitted on the submenu itself, so that a handler connected to the menu receives the action
    // without the menu being opened.
    Q_EMIT modes->triggered(automatic);

    QCOMPARE(field->completionMode(), ZelCompletion::CompletionAuto);
    QCOMPARE(child<QComboBox>("mode")->currentData().toInt(), int(ZelCompletion::CompletionAuto));
}

// The hint under the field tells the keys that work in the current mode,
// as they are bound.
void TestDemoWindow::hintNamesTheKeys()
{
    ZelLineEdit *field = m_window->wordField();
    auto *hint = child<QLabel>("hint");
    QVERIFY(hint);
    // The mode is set after the key is bound. The test thus asks that the hint is right once a
    // mode has been set, not that it changes at the moment of rebinding.
    QVERIFY(field->setKeyBinding(ZelCompletionBase::KeyCompleteText, {QKeySequence(Qt::CTRL | Qt::Key_Space)}));
    m_window->setCompletionMode(ZelCompletion::CompletionManual);
    // The expected text is built in the native spelling of the platform, so the comparison does
    // not depend on how that platform writes Ctrl.
    const QString key = QKeySequence(Qt::CTRL | Qt::Key_Space).toString(QKeySequence::NativeText);
    QVERIFY2(hint->text().contains(QStringLiteral("Press %1 twice").arg(key)), qPrintable(hint->text()));

    m_window->setCompletionMode(ZelCompletion::CompletionNone);
    QVERIFY2(hint->text().startsWith(QStringLiteral("No completion")), qPrintable(hint->text()));

    // The key that brings the popup back, in the modes that have one.
    const QString alt = QKeySequence(Qt::ALT | Qt::Key_Down).toString(QKeySequence::NativeText);
    for (const auto mode :
         {ZelCompletion::CompletionManual, ZelCompletion::CompletionDropdown, ZelCompletion::CompletionDropdownAuto}) {
        m_window->setCompletionMode(mode);
        QVERIFY2(hint->text().contains(QStringLiteral("%1 lists the matches again").arg(alt)),
                 qPrintable(hint->text()));
    }
    // This mode must not mention the key: the hint may not promise a list that the mode does not
    // offer.
    m_window->setCompletionMode(ZelCompletion::CompletionAuto);
    QVERIFY2(!hint->text().contains(alt), qPrintable(hint->text()));
}

// The check box draws the suggested tail in the readable colour.
void TestDemoWindow::readableSuggestionCheckBox()
{
    ZelLineEdit *field = m_window->wordField();
    auto *box = child<QCheckBox>("readableSuggestion");
    QVERIFY(box);
    // Both sides must start switched off, otherwise the first click would turn the colour off and
    // the checks below would be reversed.
    QVERIFY(!box->isChecked());
    QVERIFY(!field->readableSuggestion());
    box->click();
    QVERIFY(field->readableSuggestion());
    box->click();
    QVERIFY(!field->readableSuggestion());
}

// Both rows list the matches for "ap". "Apple" is in neither, because case counts until the
// ignoreCase box is ticked.
void TestDemoWindow::orderControl_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("matches");

    // Insertion keeps the list's order; Sorted collates.
    QTest::newRow("insertion") << int(ZelCompletion::Insertion)
                               << QStringList{QStringLiteral("apricot"), QStringLiteral("apple")};
    // The list holds "apricot" before "apple", so this result can come from sorting but not from
    // the order of the list.
    QTest::newRow("sorted") << int(ZelCompletion::Sorted)
                            << QStringList{QStringLiteral("apple"), QStringLiteral("apricot")};
}

void TestDemoWindow::orderControl()
{
    QFETCH(int, order);
    QFETCH(QStringList, matches);

    chooseData("order", int(ZelCompletion::Weighted)); // away from the default first
    chooseData("order", order);
    ZelCompletion *completion = m_window->wordField()->compObj();
    QCOMPARE(int(completion->order()), order);
    // A change of order must not lose or double any of the words.
    QCOMPARE(completion->items().size(), m_words.size());
    QCOMPARE(completion->allMatches(QStringLiteral("ap")), matches);
}

void TestDemoWindow::matchControl_data()
{
    QTest::addColumn<int>("kinds");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("matches");

    // "ricot" occurs inside "apricot" but begins no word, so prefix matching has to return an
    // empty list.
    QTest::newRow("prefix") << int(ZelCompletion::Prefix) << QStringLiteral("ricot") << QStringList();
    // The capitals are deliberate: they match a lower-case word, so this row also needs the
    // folding that test function checks for every kind but plain Prefix.
    QTest::newRow("substring") << int(ZelCompletion::Substring) << QStringLiteral("RICOT")
                               << QStringList{QStringLiteral("apricot")};
    // "aprct" is "apricot" without its "i" and "o"; the remaining letters still come in the right
    // order.
    QTest::newRow("fuzzy") << int(ZelCompletion::Fuzzy) << QStringLiteral("aprct")
                           << QStringList{QStringLiteral("apricot")};
    QTest::newRow("all") << int(ZelCompletion::AllMatchKinds) << QStringLiteral("ricot")
                         << QStringList{QStringLiteral("apricot")};
    // "aprci" swaps the last two letters of the prefix "apric", so it tests a typo in an
    // unfinished word.
    QTest::newRow("prefix and typos") << int(ZelCompletion::Prefix | ZelCompletion::Typo) << QStringLiteral("aprci")
                                      << QStringList{QStringLiteral("apricot")};
    // "CHRERY" swaps the "e" and the first "r" of "cherry" and is in capitals, so typo matching
    // and folding have to work together.
    QTest::newRow("all and typos") << int(ZelCompletion::AllMatchKinds | ZelCompletion::Typo)
                                   << QStringLiteral("CHRERY") << QStringList{QStringLiteral("cherry")};
}

void TestDemoWindow::matchControl()
{
    QFETCH(int, kinds);
    QFETCH(QString, typed);
    QFETCH(QStringList, matches);

    auto *match = child<QComboBox>("match");
    QVERIFY(match);
    // A new window must start with plain prefix matching; init() makes this hold for each row.
    QCOMPARE(match->currentData().toInt(), int(ZelCompletion::Prefix));
    chooseData("match", int(ZelCompletion::AllMatchKinds)); // away from the default first
    chooseData("match", kinds);
    ZelCompletion *completion = m_window->wordField()->compObj();
    QCOMPARE(int(completion->matchKinds()), kinds);
    // Compares two truth values: folding must be off when the kind is exactly Prefix and on for
    // every other row. Prefix combined with Typo is a different value, so it counts among those
    // with folding.
    QCOMPARE(completion->matchFolding() == ZelCompletion::NoFolding, kinds == int(ZelCompletion::Prefix));
    QCOMPARE(completion->allMatches(typed), matches);

    // Set in code (as --match does), the control follows.
    m_window->setMatchKinds(ZelCompletion::Prefix);
    QCOMPARE(match->currentData().toInt(), int(ZelCompletion::Prefix));
}

// In Weighted order the words that were confirmed with Return come first.
void TestDemoWindow::weightedOrderCountsReturn()
{
    chooseData("order", int(ZelCompletion::Weighted));
    ZelLineEdit *field = m_window->wordField();
    // "apple" comes after "apricot" in the word list, so it cannot reach the first place by
    // insertion order; the Return below has to put it there.
    field->setText(QStringLiteral("apple"));
    QTest::keyClick(field, Qt::Key_Return);
    ZelCompletion *completion = field->compObj();
    // value(0) gives an empty string for an empty list, so a missing match fails the comparison
    // instead of stopping the program.
    QCOMPARE(completion->allMatches(QStringLiteral("ap")).value(0), QStringLiteral("apple"));
}

// Return adds a text that is not a word yet to the list, so that this prefix
// completes to it from then on: the window must say so, and the word must
// stay when the list is refilled for another order.
void TestDemoWindow::returnSaysWhatItDid_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("note");
    QTest::addColumn<int>("added");

    // "apri" begins "apricot" but is not in the list itself, so a text that merely completes to a
    // word still counts as new.
    QTest::newRow("new word") << "apri"
                              << "Return added \u201capri\u201d as a new word" << 1;
    QTest::newRow("known word") << "apricot"
                                << "Return counted \u201capricot\u201d as used" << 0;
}

void TestDemoWindow::returnSaysWhatItDid()
{
    QFETCH(QString, text);
    QFETCH(QString, note);
    QFETCH(int, added);

    auto *returnNote = child<QLabel>("returnNote");
    auto *status = child<QLabel>("status");
    QVERIFY(returnNote && status);
    // Before any Return the note explains what the key will do; later it reports what the key did.
    QVERIFY2(returnNote->text().startsWith(QStringLiteral("Return adds the typed text as a new word")),
             qPrintable(returnNote->text()));

    ZelLineEdit *field = m_window->wordField();
    field->setText(text);
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY2(returnNote->text().startsWith(note), qPrintable(returnNote->text()));
    QCOMPARE(m_window->addedWordCount(), added);
    // Works both ways: the status must mention the added word in the first row and must not
    // mention it in the second, where nothing was added.
    QCOMPARE(status->text().contains(QStringLiteral("1 added with Return")), added == 1);

    // Choosing another order refills the list, which is where an added word could get lost.
    chooseData("order", int(ZelCompletion::Sorted));
    const QStringList items = field->compObj()->items();
    // Gives 5 + 1 = 6 items for "apri" and stays at 5 for "apricot", which must not be entered
    // twice.
    QCOMPARE(items.size(), m_words.size() + added);
    QVERIFY(items.contains(text));
}

// The window keeps the width it opened with while it is used: long status
// texts and hints are shortened or wrapped instead. Its smallest width fits
// half of a 1280-pixel screen (QT_SCALE_FACTOR=2).
void TestDemoWindow::windowKeepsItsWidth()
{
    const int width = m_window->width();
    // With a scale factor of 2, a 1280-pixel screen is 640 logical pixels wide, so a limit of 600
    // leaves 40 to spare.
    QVERIFY(width <= 600);
    ZelLineEdit *field = m_window->wordField();
    const ZelCompletion::CompletionMode modes[] = {
        ZelCompletion::CompletionNone,      ZelCompletion::CompletionManual,   ZelCompletion::CompletionAuto,
        ZelCompletion::CompletionShortAuto, ZelCompletion::CompletionDropdown, ZelCompletion::CompletionDropdownAuto,
    };
    for (const ZelCompletion::CompletionMode mode : modes) {
        m_window->setCompletionMode(mode);
        field->clear();
        m_window->typeIntoWordField(QStringLiteral("ap"));
        // One window goes through all the modes, so Return meets this text as a new word in the
        // first round and as a known one afterwards. Both forms of the note are thus tried with a
        // long text.
        field->setText(QStringLiteral("a-rather-long-text-that-is-not-a-word-of-the-list-at-all-and-goes-on"));
        QTest::keyClick(field, Qt::Key_Return);
        // Layout changes are handled through posted events. Without this the sizes read below
        // could be those from before the texts changed.
        QCoreApplication::processEvents();
        // A window cannot stay narrower than its layout's minimum, so this fails with the mode and
        // the wanted width before the plain comparison below would.
        QVERIFY2(
            m_window->minimumSizeHint().width() <= width,
            qPrintable(
                QStringLiteral("mode %1 wants %2 pixels").arg(int(mode)).arg(m_window->minimumSizeHint().width())));
        QCOMPARE(m_window->width(), width);
    }
}

// The word field's menu names the keys the field acts on, the user's own
// bindings included.
void TestDemoWindow::contextMenuNamesTheKeys()
{
    // The shortcuts are shared by the whole process, so the current ones are kept here and put
    // back after the menu has been built.
    const QList<QKeySequence> copyKeys = ZelStandardShortcut::copy();
    const QList<QKeySequence> undoKeys = ZelStandardShortcut::undo();
    const QKeySequence copy(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
    ZelStandardShortcut::setShortcut(ZelStandardShortcut::Copy, {copy});
    // An empty list leaves Undo without any key, the case in which the menu must show none.
    ZelStandardShortcut::setShortcut(ZelStandardShortcut::Undo, {});

    ZelLineEdit *field = m_window->wordField();
    field->setText(QStringLiteral("apple"));
    field->selectAll();
    std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
    Q_EMIT field->aboutToShowContextMenu(menu.get()); // as the field does before it shows the menu
    // Restored before the first check, because a failing check returns at once and would leave the
    // changed keys to the tests that follow.
    ZelStandardShortcut::setShortcut(ZelStandardShortcut::Copy, copyKeys);
    ZelStandardShortcut::setShortcut(ZelStandardShortcut::Undo, undoKeys);

    QHash<QString, QString> keys;
    for (QAction *action : menu->actions()) {
        QString text = action->text();
        // Drops the mnemonic marker, so that "&Copy" is found under "Copy".
        text.remove(QLatin1Char('&'));
        // A key can appear in two ways: as the visible shortcut of the action, or as text after a
        // tab. "Copy\tCtrl+Shift+C" yields the name "Copy" and the key "Ctrl+Shift+C"; a text
        // without a tab yields an empty key.
        const QString key = action->shortcut().isEmpty() || !action->isShortcutVisibleInContextMenu()
            ? text.section(QLatin1Char('\t'), 1)
            : action->shortcut().toString(QKeySequence::NativeText);
        keys.insert(text.section(QLatin1Char('\t'), 0, 0), key);
    }
    QCOMPARE(keys.value(QStringLiteral("Copy")), copy.toString(QKeySequence::NativeText));
    // The default value tells an entry without a key, which is right here, from an entry that is
    // not in the menu at all.
    QCOMPARE(keys.value(QStringLiteral("Undo"), QStringLiteral("missing")), QString()); // bound to no key
    QCOMPARE(keys.value(QStringLiteral("Paste")),
             ZelStandardShortcut::paste().value(0).toString(QKeySequence::NativeText));
    QVERIFY(!keys.value(QStringLiteral("Select All")).isEmpty());
    // The platform may have no key for this action, in which case an empty text is expected; the
    // default still reveals a missing entry.
    QCOMPARE(keys.value(QStringLiteral("Clear"), QStringLiteral("missing")),
             QKeySequence::keyBindings(QKeySequence::DeleteCompleteLine).value(0).toString(QKeySequence::NativeText));
}

void TestDemoWindow::ignoreCaseControl()
{
    ZelLineEdit *field = m_window->wordField();
    auto *ignoreCase = child<QCheckBox>("ignoreCase");
    QVERIFY(ignoreCase);
    QTest::keyClicks(field, QStringLiteral("APP"));
    ZelCompletionBox *popup = field->completionBox(false);
    // There may be no popup object yet or a hidden one; either means that "APP" found nothing
    // while case counts.
    QVERIFY(!popup || !popup->isVisible());

    // Without this the second round would type into the old text and search for "APPAPP".
    field->clear();
    ignoreCase->click();
    QVERIFY(field->compObj()->ignoreCase());
    QTest::keyClicks(field, QStringLiteral("APP"));
    popup = field->completionBox(false);
    QVERIFY(popup);
    QVERIFY(popup->isVisible());
    QStringList rows = popup->items();
    // The order of the rows is not under test here. After sorting, "Apple" precedes "apple", since
    // capitals have the lower character codes.
    rows.sort();
    QCOMPARE(rows, QStringList({QStringLiteral("Apple"), QStringLiteral("apple")}));
}

void TestDemoWindow::statusLine()
{
    auto *status = child<QLabel>("status");
    QVERIFY(status);
    // The number is the size of m_words, and "the test" is the source name that init() passes to
    // the window.
    QVERIFY2(status->text().startsWith(QStringLiteral("5 items from the test")), qPrintable(status->text()));
    // The keys arrive one at a time, so the status must have moved on from "b" to "ba".
    QTest::keyClicks(m_window->wordField(), QStringLiteral("ba"));
    QVERIFY2(status->text().contains(QStringLiteral("latest completion of \u201cba\u201d: ")),
             qPrintable(status->text()));
    // The measured time differs from run to run, so the unit is all that is compared.
    QVERIFY(status->text().endsWith(QStringLiteral(" ms")));
}

void TestDemoWindow::emailState_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("state");

    QTest::newRow("empty") << ""
                           << "\u2026 empty";
    QTest::newRow("unfinished") << "someone@"
                                << "\u2026 incomplete";
    QTest::newRow("complete") << "someone@example.org"
                              << "\u2714 complete address";
    QTest::newRow("two addresses") << "someone@example.org, other@example.net"
                                   << "\u2714 2 addresses";
    // The comma ends the first address, so "someone@" can no longer be completed and is wrong.
    // Addresses are counted from 1.
    QTest::newRow("a wrong address before the cursor") << "someone@, other@example.net"
                                                       << "\u2716 address 1 is wrong";
    // Here "other@" is the last address and may still be continued, so it is incomplete and not
    // wrong. The row also shows that a semicolon separates addresses.
    QTest::newRow("the address being typed") << "someone@example.org; other@"
                                             << "\u2026 incomplete";
}

void TestDemoWindow::emailState()
{
    QFETCH(QString, typed);
    QFETCH(QString, state);

    auto *email = child<ZelLineEdit>("email");
    auto *label = child<QLabel>("emailState");
    QVERIFY(email && label);
    QTest::keyClicks(email, typed);
    // The field must hold exactly what was typed; an automatic completion would change the text
    // that the label judges.
    QCOMPARE(email->text(), typed);
    QCOMPARE(label->text(), state);
}

// The location bar's history survives a restart of the demo, its items
// plain texts in Frecency order.
void TestDemoWindow::locationHistoryKept()
{
    auto *location = child<ZelHistoryComboBox>("location");
    QVERIFY(location);
    // The comma, question mark and equals sign could be mistaken for syntax when a list is written
    // to a file, so they test that the text comes back unchanged.
    const QString url = QStringLiteral("https://example.org/a,b?c=d");
    location->lineEdit()->setText(url);
    QTest::keyClick(location->lineEdit(), Qt::Key_Return);
    // The entry confirmed last stands first in the history.
    QCOMPARE(location->historyItems().value(0), url);
    const QStringList history = location->historyItems();

    // The old window has to be gone before the new one is built, so that the new one must rely on
    // what was saved. init() does not run in between, so the configuration file is kept.
    m_window.reset();
    DemoWindow restarted(m_words, QStringLiteral("the test"));
    auto *again = restarted.findChild<ZelHistoryComboBox *>(QStringLiteral("location"));
    QVERIFY(again);
    QCOMPARE(again->historyItems(), history);
    QCOMPARE(again->compObj()->order(), ZelCompletion::Frecency);
    QVERIFY(again->compObj()->items().contains(url));
}

// A row picked three times after the same typed text comes first for it,
// also after a restart.
void TestDemoWindow::locationLearnsPicks()
{
    auto *location = child<ZelHistoryComboBox>("location");
    QVERIFY(location);
    auto *edit = qobject_cast<ZelLineEdit *>(location->lineEdit());
    QVERIFY(edit);
    location->setFocus();
    const QString typed = QStringLiteral("https://");
    QStringList rows;
    QString second;
    for (int i = 0; i < 3; ++i) {
        edit->clear();
        QTest::keyClicks(edit, typed);
        ZelCompletionBox *popup = edit->completionBox(false);
        QVERIFY(popup && popup->isVisible());
        // The test needs a second row; rows.at(1) on a shorter list would abort the program.
        QVERIFY(popup->count() >= 2);
        if (i == 0) {
            rows = popup->items();
            // The second row is chosen because the first is already on top, so its place would
            // prove nothing. The choice is made in the first round and kept, though the rows may
            // move later.
            second = rows.at(1);
        }
        // The row moves up once picked: go down to it.
        for (int down = 0; down < popup->count() && edit->text() != second; ++down) {
            QTest::keyClick(edit, Qt::Key_Down);
        }
        QCOMPARE(edit->text(), second);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    QCOMPARE(location->compObj()->allMatches(typed).value(0), second);

    m_window.reset();
    DemoWindow restarted(m_words, QStringLiteral("the test"));
    auto *again = restarted.findChild<ZelHistoryComboBox *>(QStringLiteral("location"));
    QVERIFY(again);
    QCOMPARE(again->compObj()->allMatches(typed).value(0), second);
    // Three picks must come back as a score near 3; the bound of 2.9 lets a slight loss pass,
    // while two picks counted as one each would not be enough.
    QVERIFY(again->compObj()->frecencyScore(second) > 2.9);
}

void TestDemoWindow::squeezedPathAndUrls()
{
    auto *path = child<ZelLineEdit>("path");
    QVERIFY(path);
    QVERIFY(path->isReadOnly());
    QVERIFY(path->isSqueezedTextEnabled());
    QVERIFY(path->originalText().endsWith(QStringLiteral("report-final-really-final-v7.odt")));
    // text() holds the shortened form on display, while originalText() keeps the whole path. The
    // two differ in length only if the field is too narrow for the path.
    QVERIFY(path->text().size() < path->originalText().size());

    auto *bookmarks = child<ZelComboBox>("bookmarks");
    QVERIFY(bookmarks);
    QVERIFY(bookmarks->count() >= 3);
    bool decoded = false;
    for (int i = 0; i < bookmarks->count(); ++i) {
        QVERIFY2(!bookmarks->itemText(i).contains(QStringLiteral("secret")), qPrintable(bookmarks->itemText(i)));
        // One entry with the readable "café" is enough. Left encoded, the last letter would appear
        // as "%C3%A9" and no entry would match.
        decoded = decoded || bookmarks->itemText(i).contains(QStringLiteral("caf\u00e9"));
    }
    QVERIFY(decoded);
}

void TestDemoWindow::sourceFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("database of the word list") << "database"
                                               << "ap" << QStringList{"apple", "apricot"};
    // "@" stands for a temporary folder whose path is known only at run time; the test function
    // fills it in. The slash after "two" is how a folder is told from a file.
    QTest::newRow("files") << "files"
                           << "@/" << QStringList{"@/one.txt", "@/two/"};
}

void TestDemoWindow::sourceFields()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QStringList, rows);
    QTemporaryDir tree;
    QVERIFY(QDir(tree.path()).mkdir(QStringLiteral("two")));
    QFile file(tree.filePath(QStringLiteral("one.txt")));
    // Opening for writing creates the file; it can stay empty because its name is all that gets
    // listed.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Changes the typed text and the expected rows alike. The database row contains no "@" and
    // passes through unchanged.
    typed.replace(QLatin1Char('@'), tree.path());
    for (QString &row : rows) {
        row.replace(QLatin1Char('@'), tree.path());
    }
    auto *edit = child<ZelLineEdit>(field.toLatin1().constData());
    QVERIFY(edit);
    // The offscreen platform activates every window it shows but tool tips,
    // which would take the focus from the field and close the popup.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        // Done before typing, because changing the window flags hides a widget that is already
        // visible.
        edit->completionBox()->setWindowFlag(Qt::ToolTip);
    }
    edit->setFocus();
    QTest::keyClicks(edit, typed);
    // Keeps the event loop running until the popup shows or the time is up, so matches that arrive
    // later than the last key still count.
    QTRY_VERIFY(edit->completionBox()->isVisible());
    QCOMPARE(edit->completionBox()->items(), rows);
}

QTEST_MAIN(TestDemoWindow)
#include "tst_demowindow.moc"
