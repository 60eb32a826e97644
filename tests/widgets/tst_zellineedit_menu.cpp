// The context menu of ZelLineEdit: the Clear entry and the "Text
// Completion" submenu, opened through the line edit's own paths.

#include <zelcombobox.h>
#include <zelcompletion.h>
#include <zelcompletionbox.h>
#include <zelhistorycombobox.h>
#include <zellineedit.h>

#include "zelservices_p.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

#include <memory>

#include "fixtures/configsandbox.h"

namespace
{
// The six mode entries in menu order, paired by index with modeOrder: index 3 is "Dropdown List"
// here and CompletionDropdown there. A double "&&" in an action text stands for one visible
// ampersand, since a single one would mark a mnemonic.
const QStringList modeTexts{
    QStringLiteral("None"),          QStringLiteral("Manual"),          QStringLiteral("Automatic"),
    QStringLiteral("Dropdown List"), QStringLiteral("Short Automatic"), QStringLiteral("Dropdown List && Automatic")};
// Parallel to modeTexts. submenu() uses one index for both lists to decide which entry must be
// checked, so a mode added to one has to go in at the same position in the other. submenu_data()
// also makes one row from each value.
const QList<ZelCompletion::CompletionMode> modeOrder{
    ZelCompletion::CompletionNone,     ZelCompletion::CompletionManual,    ZelCompletion::CompletionAuto,
    ZelCompletion::CompletionDropdown, ZelCompletion::CompletionShortAuto, ZelCompletion::CompletionDropdownAuto};

// Writes a separator as "--", so that one list comparison checks the entries, their order and the
// places of the separators together.
QStringList texts(const QList<QAction *> &actions)
{
    QStringList result;
    for (QAction *a : actions) {
        result << (a->isSeparator() ? QStringLiteral("--") : a->text());
    }
    return result;
}

// Searches the top level for an action that has a submenu and the English title; nullptr means the
// submenu is absent, which several tests expect. With a translator installed the title differs, so
// the translation tests search for themselves.
QMenu *completionSubMenu(QMenu *menu)
{
    for (QAction *a : menu->actions()) {
        if (a->menu() && a->text() == QLatin1String("Text Completion")) {
            return a->menu();
        }
    }
    return nullptr;
}

// Compares the raw action text, ampersands included, so the last mode has to be asked for as
// "Dropdown List && Automatic". Gives the first match, or nullptr; callers that trigger the result
// without a check rely on the entry being there.
QAction *entry(QMenu *sub, const QString &text)
{
    for (QAction *a : sub->actions()) {
        if (a->text() == text) {
            return a;
        }
    }
    return nullptr;
}

// The text is matched with its mnemonic mark, "C&lear", so moving the mnemonic to another letter
// makes the entry count as absent.
QAction *findClearEntry(QMenu *menu)
{
    for (QAction *a : menu->actions()) {
        if (a->text() == QLatin1String("C&lear")) {
            return a;
        }
    }
    return nullptr;
}

// Makes protected contextMenuEvent callable, the way a subclass reaches it.
class MenuProbe : public ZelLineEdit
{
public:
    using ZelLineEdit::contextMenuEvent;
};

// A shown window with one focused line edit in it. Declare menus after the fixture: locals are
// destroyed in reverse order, so the menus then go before the line edit they act on.
struct Fixture {
    // The defaults give dropdown mode with a filled completion object, the one mode whose submenu
    // has no "Default" entry. Pass withObject as false to get a line edit whose completion object
    // was not asked for.
    explicit Fixture(ZelCompletion::CompletionMode mode = ZelCompletion::CompletionDropdown, bool withObject = true)
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        edit = new ZelLineEdit(window.get());
        layout->addWidget(edit);
        window->show();
        edit->setFocus();
        // Typing and popups need a window that is on the screen, so the tests start from an
        // exposed one.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // completionObject() hands out an object although none was set, so the call itself has to
        // be skipped for a line edit that must stay without one.
        if (withObject) {
            // Both items start with "ap", so typing "a" finds two. "ricot" occurs only inside
            // "apricot", which lets matchAnywhereEntry() tell a match inside an item from a prefix
            // match.
            edit->completionObject()->setItems({QStringLiteral("apple"), QStringLiteral("apricot")});
        }
        // Done before a test can attach a spy, so the signal counts in the tests begin after this
        // first mode change.
        edit->setCompletionMode(mode);
    }
    // Builds a new menu on each call and gives it to the caller. A later call makes the mode
    // entries of earlier menus ineffective, see entriesOfOlderMenusIgnored().
    std::unique_ptr<QMenu> menu()
    {
        return std::unique_ptr<QMenu>(edit->createStandardContextMenu());
    }
    // Owns the line edit too, as its Qt parent.
    std::unique_ptr<QWidget> window;
    // Not owned here; valid as long as the window is.
    ZelLineEdit *edit = nullptr;
};
}

// The tests build menus through Fixture and trigger their actions in code; two of them go through
// contextMenuEvent() instead, where the menu runs its own event loop. What they share is the
// sandboxed configuration and the icon theme, both set up once in initTestCase(). A test may write
// the "zelglobals" file, because cleanup() takes it away again before the next one.
class tst_ZelLineEditMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void readOnlyMenuIsQtsMenu();
    void clearEntry();
    void noSubmenuWithoutObject();
    void noSubmenuWithoutAuthorization();
    void submenu_data();
    void submenu();
    void disabledModes();
    void choosingAMode_data();
    void choosingAMode();
    void choosingHidesPopup();
    void entriesOfOlderMenusIgnored();
    void contextMenuEventShowsAndDeletesMenu();
    void contextMenuPolicy_data();
    void contextMenuPolicy();
    void germanMenu();
    void matchAnywhereEntry_data();
    void matchAnywhereEntry();
    void matchAnywhereRestoresFolding();
    void matchAnywhereLocked();
    void matchAnywhereInComboBoxes_data();
    void matchAnywhereInComboBoxes();
    void matchAnywhereTranslated_data();
    void matchAnywhereTranslated();

private:
    // Holds the "zelglobals" file with which two tests restrict text completion.
    ConfigSandbox m_config;
    // A member, because the directory is deleted together with this object and the icons have to
    // stay on disk while the tests run.
    QTemporaryDir m_icons;
};

void tst_ZelLineEditMenu::initTestCase()
{
    // Entered before any test creates a widget, so that the settings they read come from the
    // sandbox.
    QVERIFY(m_config.enter());

    // A minimal icon theme, so that the menu's icons carry their theme names.
    QVERIFY(m_icons.isValid());
    // The directory name has to equal the name given to setThemeName() below, since a theme is
    // looked up as a directory of that name under the search paths.
    QDir theme(m_icons.filePath(QStringLiteral("zeltest")));
    QVERIFY(theme.mkpath(QStringLiteral("16x16/actions")));
    QFile index(theme.filePath(QStringLiteral("index.theme")));
    QVERIFY(index.open(QIODevice::WriteOnly | QIODevice::Text));
    // "Directories" must name the very path created above, as icons are looked up only in the
    // directories that the index lists.
    index.write("[Icon Theme]\nName=zeltest\nDirectories=16x16/actions\n\n[16x16/actions]\nSize=16\nType=Fixed\n");
    index.close();
    // The picture itself does not matter: the tests compare icon names and never pixels.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    for (const char *name : {"edit-clear", "text-completion"}) {
        QVERIFY(image.save(theme.filePath(QStringLiteral("16x16/actions/%1.png").arg(QLatin1String(name)))));
    }
    // Replaces the search path list, so a theme installed on the machine with the same name cannot
    // be picked up instead.
    QIcon::setThemeSearchPaths({m_icons.path()});
    QIcon::setThemeName(QStringLiteral("zeltest"));
}

// QTest calls this after each test function, and after each row of a data-driven one. The file
// goes first and the caches second; the other way round, a read in between could bring the old
// restriction back. Removing a file that does not exist merely returns false.
void tst_ZelLineEditMenu::cleanup()
{
    QFile::remove(m_config.filePath(QStringLiteral("zelglobals")));
    ZelServicesTesting::resetCaches();
}

// A read-only line edit gets neither the Clear entry nor the submenu, even though the fixture has
// a completion object that would otherwise bring the submenu in.
void tst_ZelLineEditMenu::readOnlyMenuIsQtsMenu()
{
    Fixture f;
    f.edit->setText(QStringLiteral("text"));
    f.edit->setReadOnly(true);
    std::unique_ptr<QMenu> ours = f.menu();
    // createStandardContextMenu() is not virtual in QLineEdit, so the cast to the base class
    // selects Qt's own menu for the same widget in the same state.
    std::unique_ptr<QMenu> qts(static_cast<QLineEdit *>(f.edit)->createStandardContextMenu());
    QCOMPARE(texts(ours->actions()), texts(qts->actions()));
    QVERIFY(!findClearEntry(ours.get()));
    QVERIFY(!completionSubMenu(ours.get()));
}

// Checks place, shortcut, icon, parent and effect of the entry, using Qt's own menu as the
// reference for what surrounds it.
void tst_ZelLineEditMenu::clearEntry()
{
    Fixture f;
    std::unique_ptr<QMenu> qts(static_cast<QLineEdit *>(f.edit)->createStandardContextMenu());
    const QList<QAction *> qtActions = qts->actions();
    // The comparison below takes Qt's entries 0 to 6 and expects the separator that follows them,
    // so fewer than eight entries would leave nothing to compare with.
    QVERIFY(qtActions.size() >= 8);

    // Empty line edit: the entry is there, disabled.
    std::unique_ptr<QMenu> empty = f.menu();
    QAction *clear = findClearEntry(empty.get());
    QVERIFY(clear);
    QVERIFY(!clear->isEnabled());

    f.edit->setText(QStringLiteral("some text"));
    std::unique_ptr<QMenu> menu = f.menu();
    const QList<QAction *> actions = menu->actions();
    clear = findClearEntry(menu.get());
    QVERIFY(clear);
    QVERIFY(clear->isEnabled());
    // Right after Qt's seventh entry (Delete), before the separator.
    QCOMPARE(actions.indexOf(clear), 7);
    QCOMPARE(texts(actions.mid(0, 7)), texts(qtActions.mid(0, 7)));
    // In Qt's menu this separator has index 7; the inserted entry moves it to 8.
    QVERIFY(actions.at(8)->isSeparator());
    // The key for this differs between platforms and may have several bindings, so the expectation
    // is asked from Qt and not written down as a fixed key.
    QCOMPARE(clear->shortcuts(), QKeySequence::keyBindings(QKeySequence::DeleteCompleteLine));
    // Being a child of the line edit is what keeps the action alive when the menu is deleted at
    // the end of this test.
    QCOMPARE(clear->parent(), f.edit);
    QCOMPARE(clear->icon().name(), QStringLiteral("edit-clear"));

    clear->trigger();
    QVERIFY(f.edit->text().isEmpty());

    // The action outlives its menu.
    QPointer<QAction> guard = clear;
    menu.reset();
    QVERIFY(!guard.isNull());
}

// The submenu depends on a completion object being there, while the Clear entry does not.
void tst_ZelLineEditMenu::noSubmenuWithoutObject()
{
    Fixture f(ZelCompletion::CompletionDropdown, false);
    f.edit->setText(QStringLiteral("x"));
    std::unique_ptr<QMenu> menu = f.menu();
    QVERIFY(findClearEntry(menu.get()));
    QVERIFY(!completionSubMenu(menu.get()));
}

// The restriction takes away the submenu only; the Clear entry stays.
void tst_ZelLineEditMenu::noSubmenuWithoutAuthorization()
{
    Fixture f;
    QFile globals(m_config.filePath(QStringLiteral("zelglobals")));
    QVERIFY(globals.open(QIODevice::WriteOnly | QIODevice::Text));
    globals.write("[Action Restrictions]\nlineedit_text_completion=false\n");
    // Closing writes the buffered text out, which has to happen before the configuration is read
    // again.
    globals.close();
    // The line edit already exists at this point, so the restriction is looked up when a menu is
    // built. Without the reset, an answer cached earlier could still be used.
    ZelServicesTesting::resetCaches();

    std::unique_ptr<QMenu> menu = f.menu();
    QVERIFY(findClearEntry(menu.get()));
    QVERIFY(!completionSubMenu(menu.get()));
}

// Dropdown is the default mode. A "Default" entry would lead nowhere from there, so that row
// expects none.
void tst_ZelLineEditMenu::submenu_data()
{
    QTest::addColumn<ZelCompletion::CompletionMode>("mode");
    QTest::addColumn<bool>("hasDefault");
    for (const ZelCompletion::CompletionMode mode : modeOrder) {
        QTest::addRow("%d", int(mode)) << mode << (mode != ZelCompletion::CompletionDropdown);
    }
}

// Checks the whole submenu for each mode: six entries in dropdown mode, eight in the others, where
// a separator and "Default" follow.
void tst_ZelLineEditMenu::submenu()
{
    QFETCH(ZelCompletion::CompletionMode, mode);
    QFETCH(bool, hasDefault);

    Fixture f(mode);
    std::unique_ptr<QMenu> menu = f.menu();
    QMenu *sub = completionSubMenu(menu.get());
    QVERIFY(sub);
    // The submenu entry comes last, followed by a separator.
    const QList<QAction *> top = menu->actions();
    // The last entry is the closing separator, so the submenu's action is the one before it.
    QCOMPARE(top.at(top.size() - 2)->menu(), sub);
    QVERIFY(top.last()->isSeparator());
    QCOMPARE(sub->icon().name(), QStringLiteral("text-completion"));

    QStringList expected = modeTexts;
    if (hasDefault) {
        expected << QStringLiteral("--") << QStringLiteral("Default");
    }
    QCOMPARE(texts(sub->actions()), expected);
    for (int i = 0; i < modeTexts.size(); ++i) {
        QAction *a = sub->actions().at(i);
        QVERIFY(a->isCheckable());
        QVERIFY(a->isEnabled());
        // Holds for exactly one index, so this also proves that no second mode is shown as
        // checked.
        QCOMPARE(a->isChecked(), modeOrder.at(i) == mode);
        QCOMPARE(a->parent()->parent(), f.edit); // through the action group, a child of the line edit
    }
    if (hasDefault) {
        QAction *defaultEntry = entry(sub, QStringLiteral("Default"));
        // "Default" is a command and not a state: it carries no check mark and stays outside the
        // exclusive group of the modes.
        QVERIFY(!defaultEntry->isCheckable());
        QVERIFY(!defaultEntry->actionGroup());
    }
}

// A menu records the disabled modes at the moment it is built, so a new one is made after each
// change. Disabling a mode affects what the menu offers and does not switch the line edit away
// from it.
void tst_ZelLineEditMenu::disabledModes()
{
    Fixture f(ZelCompletion::CompletionAuto);
    std::unique_ptr<QMenu> before = f.menu();
    f.edit->setCompletionModeDisabled(ZelCompletion::CompletionAuto, true);
    // Built menus do not change.
    QVERIFY(entry(completionSubMenu(before.get()), QStringLiteral("Automatic"))->isEnabled());

    std::unique_ptr<QMenu> menu = f.menu();
    QAction *automatic = entry(completionSubMenu(menu.get()), QStringLiteral("Automatic"));
    QVERIFY(!automatic->isEnabled());
    QVERIFY(automatic->isChecked()); // the current mode, shown checked and disabled
    QCOMPARE(f.edit->completionMode(), ZelCompletion::CompletionAuto);

    // Dropdown is the mode that "Default" leads to, so disabling it takes away two things: its own
    // entry is greyed out and "Default" is left out altogether.
    f.edit->setCompletionModeDisabled(ZelCompletion::CompletionDropdown, true);
    menu = f.menu();
    QMenu *sub = completionSubMenu(menu.get());
    QVERIFY(!entry(sub, QStringLiteral("Dropdown List"))->isEnabled());
    QVERIFY(!entry(sub, QStringLiteral("Default"))); // no way back to a disabled default

    // Enabling the mode again is enough to bring "Default" back in the next menu.
    f.edit->setCompletionModeDisabled(ZelCompletion::CompletionDropdown, false);
    menu = f.menu();
    QVERIFY(entry(completionSubMenu(menu.get()), QStringLiteral("Default")));
}

// "signalled" is true just where the resulting mode differs from the initial one; choosing an
// entry without effect must stay silent.
void tst_ZelLineEditMenu::choosingAMode_data()
{
    QTest::addColumn<ZelCompletion::CompletionMode>("initial");
    QTest::addColumn<bool>("password");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<ZelCompletion::CompletionMode>("result");
    QTest::addColumn<bool>("signalled");

    QTest::newRow("automatic") << ZelCompletion::CompletionDropdown << false << "Automatic"
                               << ZelCompletion::CompletionAuto << true;
    // "Default" resolves to the dropdown mode, so the result differs from the text that was
    // chosen.
    QTest::newRow("default from auto") << ZelCompletion::CompletionAuto << false << "Default"
                                       << ZelCompletion::CompletionDropdown << true;
    QTest::newRow("same mode") << ZelCompletion::CompletionDropdown << false << "Dropdown List"
                               << ZelCompletion::CompletionDropdown << false;
    QTest::newRow("none") << ZelCompletion::CompletionShortAuto << false << "None" << ZelCompletion::CompletionNone
                          << true;
    QTest::newRow("dropdown auto") << ZelCompletion::CompletionManual << false << "Dropdown List && Automatic"
                                   << ZelCompletion::CompletionDropdownAuto << true;
    // With a password echo mode a chosen mode becomes CompletionNone. Coming from dropdown that is
    // still a change, so one signal is due, and it carries the mode that results and not the one
    // chosen.
    QTest::newRow("password turns it into none")
        << ZelCompletion::CompletionDropdown << true << "Automatic" << ZelCompletion::CompletionNone << true;
    // Here the forced result equals the initial mode, so no signal may be sent.
    QTest::newRow("password, already none")
        << ZelCompletion::CompletionNone << true << "Automatic" << ZelCompletion::CompletionNone << false;
}

void tst_ZelLineEditMenu::choosingAMode()
{
    QFETCH(ZelCompletion::CompletionMode, initial);
    QFETCH(bool, password);
    QFETCH(QString, choice);
    QFETCH(ZelCompletion::CompletionMode, result);
    QFETCH(bool, signalled);

    Fixture f(initial);
    if (password) {
        // After the mode was set: the echo mode rule applies to the next change.
        f.edit->setEchoMode(QLineEdit::Password);
    }
    // Attached after the mode and echo mode were set, so it counts only what the menu entry
    // causes.
    QSignalSpy changed(f.edit, &ZelLineEdit::completionModeChanged);
    std::unique_ptr<QMenu> menu = f.menu();
    QAction *a = entry(completionSubMenu(menu.get()), choice);
    QVERIFY(a);
    a->trigger();
    QCOMPARE(f.edit->completionMode(), result);
    QCOMPARE(changed.count(), signalled ? 1 : 0);
    if (signalled) {
        // The signal must report the mode now in effect, which in the password row is None
        // although "Automatic" was chosen.
        QCOMPARE(changed.at(0).at(0).value<ZelCompletion::CompletionMode>(), result);
    }
}

// Changing the mode must close a popup that the old mode opened.
void tst_ZelLineEditMenu::choosingHidesPopup()
{
    Fixture f(ZelCompletion::CompletionDropdown);
    // "a" is the start of both fixture items, so the popup has rows to show.
    QTest::keyClick(f.edit, Qt::Key_A);
    ZelCompletionBox *box = f.edit->completionBox(false);
    QVERIFY(box && box->isVisible());
    std::unique_ptr<QMenu> menu = f.menu();
    entry(completionSubMenu(menu.get()), QStringLiteral("Manual"))->trigger();
    QVERIFY(!box->isVisible());
}

// Only the menu built last may change the mode. Both menus are alive here, so an entry of the
// older one is ignored because of its age and not because its menu is gone.
void tst_ZelLineEditMenu::entriesOfOlderMenusIgnored()
{
    Fixture f(ZelCompletion::CompletionDropdown);
    QSignalSpy changed(f.edit, &ZelLineEdit::completionModeChanged);
    std::unique_ptr<QMenu> older = f.menu();
    std::unique_ptr<QMenu> newer = f.menu();
    entry(completionSubMenu(older.get()), QStringLiteral("Automatic"))->trigger();
    QCOMPARE(f.edit->completionMode(), ZelCompletion::CompletionDropdown);
    QCOMPARE(changed.count(), 0);

    // An entry that a receiver added to the submenu is not a mode.
    QAction *extra = completionSubMenu(newer.get())->addAction(QStringLiteral("Extra"));
    extra->trigger();
    QCOMPARE(changed.count(), 0);
    // The newest menu still works after the ignored attempts, which shows that they did not break
    // its connection.
    entry(completionSubMenu(newer.get()), QStringLiteral("Automatic"))->trigger();
    QCOMPARE(f.edit->completionMode(), ZelCompletion::CompletionAuto);
}

// Follows one real context menu event from the signal to the deletion of the menu. Sending the
// event blocks while the menu is open, so the lambda and its timer do the work in the meantime,
// and the checks follow once the menu has closed.
void tst_ZelLineEditMenu::contextMenuEventShowsAndDeletesMenu()
{
    Fixture f(ZelCompletion::CompletionDropdown);
    f.edit->setText(QStringLiteral("abc"));
    QPointer<QMenu> shown;
    bool visibleWhileOpen = false;
    QStringList seen;
    QSignalSpy changed(f.edit, &ZelLineEdit::completionModeChanged);
    // Capturing the locals by reference works because sendEvent() returns only after the menu
    // closed, so they are still in scope whenever this runs.
    connect(f.edit, &ZelLineEdit::aboutToShowContextMenu, this, [&](QMenu *menu) {
        shown = menu;
        // Copied as text at once, since the menu and its actions no longer exist when the list is
        // checked.
        seen = texts(menu->actions());
        menu->addAction(QStringLiteral("Added by the application"));
        // Runs inside the menu's own event loop.
        QTimer::singleShot(0, menu, [&, menu]() {
            visibleWhileOpen = menu->isVisible();
            QMenu *sub = completionSubMenu(menu);
            entry(sub, QStringLiteral("Short Automatic"))->trigger();
            // Triggering an action in code does not close the menu. Without this call the menu's
            // loop would go on and sendEvent() would not return.
            menu->close();
        });
    });

    const QPoint pos = f.edit->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, f.edit->mapToGlobal(pos));
    QCoreApplication::sendEvent(f.edit, &event);

    QVERIFY(visibleWhileOpen);
    QVERIFY(seen.contains(QStringLiteral("C&lear")));
    QVERIFY(seen.contains(QStringLiteral("Text Completion")));
    // No events are processed between sendEvent() and this check, so the menu has to be gone by
    // the time the event handler returns.
    QVERIFY(shown.isNull()); // deleted after it closed
    QCOMPARE(f.edit->completionMode(), ZelCompletion::CompletionShortAuto);
    QCOMPARE(changed.count(), 1);
}

// Only the default policy lets the menu appear.
void tst_ZelLineEditMenu::contextMenuPolicy_data()
{
    QTest::addColumn<Qt::ContextMenuPolicy>("policy");
    QTest::addColumn<bool>("shown");
    QTest::newRow("default") << Qt::DefaultContextMenu << true;
    QTest::newRow("custom") << Qt::CustomContextMenu << false;
    QTest::newRow("prevent") << Qt::PreventContextMenu << false;
    QTest::newRow("actions") << Qt::ActionsContextMenu << false;
    QTest::newRow("none") << Qt::NoContextMenu << false;
}

// Uses MenuProbe and not Fixture because the second half calls the protected handler directly,
// which bypasses the policy check in Qt's event dispatch. The line edit therefore has to respect
// the policy in its own handler as well.
void tst_ZelLineEditMenu::contextMenuPolicy()
{
    QFETCH(Qt::ContextMenuPolicy, policy);
    QFETCH(bool, shown);

    MenuProbe probe;
    probe.completionObject()->setItems({QStringLiteral("apple")});
    probe.setText(QStringLiteral("text"));
    probe.setContextMenuPolicy(policy);
    probe.show();
    QVERIFY(QTest::qWaitForWindowExposed(&probe));
    QSignalSpy about(&probe, &ZelLineEdit::aboutToShowContextMenu);

    // Counts any popup that opens. The signal spy would miss a menu of QLineEdit itself, which
    // does not send aboutToShowContextMenu.
    int menusShown = 0;
    QTimer closer;
    closer.setSingleShot(true);
    // An open menu blocks the test in its own event loop; closing it from the timer lets the call
    // that opened it return. When no popup is open, nothing is counted.
    connect(&closer, &QTimer::timeout, this, [&menusShown]() {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            ++menusShown;
            popup->close();
        }
    });
    const QPoint pos(2, 2);

    // Through Qt's event dispatch, and called directly as a subclass may do:
    // under any other policy neither our menu nor QLineEdit's appears.
    QContextMenuEvent sent(QContextMenuEvent::Mouse, pos, probe.mapToGlobal(pos));
    // Started before the event is sent, because nothing after a blocking sendEvent() would run
    // while the menu is open.
    closer.start(0);
    QCoreApplication::sendEvent(&probe, &sent);
    // If no menu opened, the timer is still pending. It has to fire here and find nothing, or it
    // would run into the second half.
    QCoreApplication::processEvents();

    QContextMenuEvent direct(QContextMenuEvent::Mouse, pos, probe.mapToGlobal(pos));
    closer.start(0);
    probe.contextMenuEvent(&direct);
    QCoreApplication::processEvents();

    // One menu for each of the two paths, so two or none.
    QCOMPARE(about.count(), shown ? 2 : 0);
    QCOMPARE(menusShown, shown ? 2 : 0);
}

// Entry texts are translated while the menu is built, so the translator has to be installed before
// that.
void tst_ZelLineEditMenu::germanMenu()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(ZEL_LOCALE_DIR "/de/LC_MESSAGES/zelcompletion6_qt.qm")));
    QCoreApplication::installTranslator(&translator);

    Fixture f(ZelCompletion::CompletionAuto);
    f.edit->setText(QStringLiteral("x"));
    std::unique_ptr<QMenu> menu = f.menu();
    const QStringList top = texts(menu->actions());
    // On failure the message lists the entries that were found, which shows whether the
    // translation was missing or merely different.
    QVERIFY2(top.contains(QStringLiteral("&Leeren")), qPrintable(top.join(QLatin1Char('|'))));
    // Looked up by hand, because completionSubMenu() knows only the English title.
    QMenu *sub = nullptr;
    for (QAction *a : menu->actions()) {
        if (a->menu() && a->text() == QStringLiteral("Textvervollständigung")) {
            sub = a->menu();
        }
    }
    QVERIFY(sub);
    QCOMPARE(
        texts(sub->actions()),
        (QStringList{QStringLiteral("Keine"), QStringLiteral("Manuell"), QStringLiteral("Automatisch"),
                     QStringLiteral("Auswahlliste"), QStringLiteral("Kurz automatisch"),
                     QStringLiteral("Auswahlliste && automatisch"), QStringLiteral("--"), QStringLiteral("Standard")}));
    // The German entries still map to their modes.
    QSignalSpy changed(f.edit, &ZelLineEdit::completionModeChanged);
    // "Standard" is the German "Default" entry; choosing it in automatic mode leads to dropdown,
    // so the mapping does not depend on the translated text.
    entry(sub, QStringLiteral("Standard"))->trigger();
    QCOMPARE(f.edit->completionMode(), ZelCompletion::CompletionDropdown);
    QCOMPARE(changed.count(), 1);
    // Removed so that the tests after this one find the English texts again.
    QCoreApplication::removeTranslator(&translator);
}

// Whether the entry is shown and whether the setting is on are independent: the second row has it
// on with no entry. The rows also cover menus with and without "Default", as the new entry comes
// after whatever is there.
void tst_ZelLineEditMenu::matchAnywhereEntry_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("enabledBefore");
    QTest::addColumn<ZelCompletion::CompletionMode>("mode");
    QTest::newRow("hidden by default") << false << false << ZelCompletion::CompletionDropdown;
    QTest::newRow("hidden, even when on") << false << true << ZelCompletion::CompletionAuto;
    QTest::newRow("shown, off, after Default") << true << false << ZelCompletion::CompletionAuto;
    QTest::newRow("shown, off, no Default") << true << false << ZelCompletion::CompletionDropdown;
    QTest::newRow("shown, on") << true << true << ZelCompletion::CompletionDropdownAuto;
}

// With the entry shown, automatic mode gives ten items: six modes, a separator, "Default", a
// separator and "Match Anywhere". Dropdown mode has no "Default" and gives eight.
void tst_ZelLineEditMenu::matchAnywhereEntry()
{
    QFETCH(bool, shown);
    QFETCH(bool, enabledBefore);
    QFETCH(ZelCompletion::CompletionMode, mode);

    Fixture f(mode);
    f.edit->setMatchAnywhereMenuEntryShown(shown);
    f.edit->setMatchAnywhere(enabledBefore);
    QCOMPARE(f.edit->matchAnywhere(), enabledBefore);
    ZelCompletion *comp = f.edit->completionObject();
    // The setting works through the completion object: on means all match kinds, off means prefix
    // only.
    QCOMPARE(comp->matchKinds(),
             enabledBefore ? ZelCompletion::MatchKinds(ZelCompletion::AllMatchKinds)
                           : ZelCompletion::MatchKinds(ZelCompletion::Prefix));

    std::unique_ptr<QMenu> menu = f.menu();
    QMenu *sub = completionSubMenu(menu.get());
    QVERIFY(sub);
    QStringList expected = modeTexts;
    if (mode != ZelCompletion::CompletionDropdown) {
        expected << QStringLiteral("--") << QStringLiteral("Default");
    }
    if (shown) {
        expected << QStringLiteral("--") << QStringLiteral("Match Anywhere");
    }
    QCOMPARE(texts(sub->actions()), expected);
    // The rest triggers the entry, which these rows do not have.
    if (!shown) {
        return;
    }

    QAction *anywhere = entry(sub, QStringLiteral("Match Anywhere"));
    QVERIFY(anywhere->isCheckable());
    QVERIFY(!anywhere->actionGroup()); // not one of the exclusive modes
    QCOMPARE(anywhere->isChecked(), enabledBefore);

    QSignalSpy modeChanged(f.edit, &ZelLineEdit::completionModeChanged);
    QSignalSpy changed(f.edit, &ZelLineEdit::matchAnywhereChanged);
    anywhere->trigger();
    QCOMPARE(f.edit->matchAnywhere(), !enabledBefore);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toBool(), !enabledBefore);
    // Toggling the entry must leave the completion mode alone and report through its own signal
    // only.
    QCOMPARE(modeChanged.count(), 0);
    QCOMPARE(f.edit->completionMode(), mode);
    // The trigger inverts the setting, so a row that began with it off is now on, and the other
    // way round.
    if (!enabledBefore) {
        QCOMPARE(comp->matchKinds(), ZelCompletion::MatchKinds(ZelCompletion::AllMatchKinds));
        QCOMPARE(comp->matchFolding(), ZelCompletion::FoldCase | ZelCompletion::FoldDiacritics);
        // Found by a later part of the item.
        QCOMPARE(comp->allMatches(QStringLiteral("ricot")), QStringList{QStringLiteral("apricot")});
    } else {
        QCOMPARE(comp->matchKinds(), ZelCompletion::MatchKinds(ZelCompletion::Prefix));
        // With prefix matching alone, "ricot" finds nothing, since no item starts with it.
        QVERIFY(comp->allMatches(QStringLiteral("ricot")).isEmpty());
    }
    // The next menu shows the new state.
    menu = f.menu();
    QCOMPARE(entry(completionSubMenu(menu.get()), QStringLiteral("Match Anywhere"))->isChecked(), !enabledBefore);
}

// Switching the setting on changes the object's folding, and switching it off has to put the
// former value back. The object therefore starts with FoldDiacritics, so that restoring it can be
// told apart from a reset to NoFolding.
void tst_ZelLineEditMenu::matchAnywhereRestoresFolding()
{
    Fixture f(ZelCompletion::CompletionDropdown, false);
    // Objects owned here, so that replacing one does not delete it.
    auto comp = std::make_unique<ZelCompletion>();
    auto other = std::make_unique<ZelCompletion>();
    f.edit->setCompletionObject(comp.get());
    comp->setMatchFolding(ZelCompletion::FoldDiacritics);
    f.edit->setMatchAnywhere(true);
    // FoldCase was added by the setting, FoldDiacritics was there before.
    QCOMPARE(comp->matchFolding(), ZelCompletion::FoldCase | ZelCompletion::FoldDiacritics);
    f.edit->setMatchAnywhere(false);
    QCOMPARE(comp->matchKinds(), ZelCompletion::MatchKinds(ZelCompletion::Prefix));
    QCOMPARE(comp->matchFolding(), ZelCompletion::MatchFolding(ZelCompletion::FoldDiacritics));

    // A replacement object takes the setting; the replaced one is given back its own.
    f.edit->setMatchAnywhere(true);
    // Replaced while the setting is on, so both objects change in this call: the new one is
    // switched over and the old one is restored.
    f.edit->setCompletionObject(other.get());
    QCOMPARE(other->matchKinds(), ZelCompletion::MatchKinds(ZelCompletion::AllMatchKinds));
    QCOMPARE(comp->matchKinds(), ZelCompletion::MatchKinds(ZelCompletion::Prefix));
    QCOMPARE(comp->matchFolding(), ZelCompletion::MatchFolding(ZelCompletion::FoldDiacritics));
    f.edit->setMatchAnywhere(false);
    QCOMPARE(other->matchKinds(), ZelCompletion::MatchKinds(ZelCompletion::Prefix));
    // The second object began without folding, so it must not inherit the FoldDiacritics
    // remembered for the first.
    QCOMPARE(other->matchFolding(), ZelCompletion::MatchFolding(ZelCompletion::NoFolding));
    // The objects are declared after the fixture and destroyed before it, so the line edit has to
    // let go of them first.
    f.edit->setCompletionObject(nullptr);
}

// The restriction blocks the setter as well as the menu: the value stays off, no signal is sent
// and the object keeps matching by prefix.
void tst_ZelLineEditMenu::matchAnywhereLocked()
{
    Fixture f;
    f.edit->setMatchAnywhereMenuEntryShown(true);
    QFile globals(m_config.filePath(QStringLiteral("zelglobals")));
    QVERIFY(globals.open(QIODevice::WriteOnly | QIODevice::Text));
    globals.write("[Action Restrictions]\nlineedit_text_completion=false\n");
    globals.close();
    ZelServicesTesting::resetCaches();

    QSignalSpy changed(f.edit, &ZelLineEdit::matchAnywhereChanged);
    f.edit->setMatchAnywhere(true);
    QVERIFY(!f.edit->matchAnywhere());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(f.edit->completionObject()->matchKinds(), ZelCompletion::MatchKinds(ZelCompletion::Prefix));
    std::unique_ptr<QMenu> menu = f.menu();
    QVERIFY(!completionSubMenu(menu.get()));
}

// The history box has no "before the editor" row, since the test relies on it having an editor
// from the start.
void tst_ZelLineEditMenu::matchAnywhereInComboBoxes_data()
{
    QTest::addColumn<bool>("history");
    QTest::addColumn<bool>("beforeEditor");
    QTest::newRow("combo box") << false << false;
    QTest::newRow("combo box, set before the editor") << false << true;
    QTest::newRow("history combo box") << true << false;
}

// The box passes the setting on to its editor, whether the editor exists already or comes later,
// and takes back what the user chooses there.
void tst_ZelLineEditMenu::matchAnywhereInComboBoxes()
{
    QFETCH(bool, history);
    QFETCH(bool, beforeEditor);

    std::unique_ptr<ZelComboBox> box(history ? new ZelHistoryComboBox(true) : new ZelComboBox(false));
    QSignalSpy changed(box.get(), &ZelComboBox::matchAnywhereChanged);
    // No editor exists yet, so the box itself has to remember both values and hand them over when
    // setEditable() creates one.
    if (beforeEditor) {
        box->setMatchAnywhereMenuEntryShown(true);
        box->setMatchAnywhere(true);
        QVERIFY(box->matchAnywhere());
        box->setEditable(true);
    } else {
        if (!history) {
            box->setEditable(true);
        }
        box->setMatchAnywhereMenuEntryShown(true);
        box->setMatchAnywhere(true);
    }
    auto *edit = qobject_cast<ZelLineEdit *>(box->lineEdit());
    QVERIFY(edit);
    QVERIFY(edit->matchAnywhere());
    QVERIFY(edit->isMatchAnywhereMenuEntryShown());
    // Still one signal in the row where the editor came later: handing the value to the new editor
    // is not a change.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(box->completionObject()->matchKinds(), ZelCompletion::MatchKinds(ZelCompletion::AllMatchKinds));

    // The user's choice in the editor's menu reaches the box.
    std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
    QAction *anywhere = entry(completionSubMenu(menu.get()), QStringLiteral("Match Anywhere"));
    QVERIFY(anywhere);
    // The entry was checked, so this switches the setting off, which accounts for the second
    // signal.
    anywhere->trigger();
    QVERIFY(!box->matchAnywhere());
    QCOMPARE(changed.count(), 2);
    QCOMPARE(box->completionObject()->matchKinds(), ZelCompletion::MatchKinds(ZelCompletion::Prefix));
}

void tst_ZelLineEditMenu::matchAnywhereTranslated_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected");
    QTest::newRow("de") << QStringLiteral("de") << QStringLiteral("Überall suchen");
    QTest::newRow("fr") << QStringLiteral("fr") << QStringLiteral("Rechercher partout");
}

void tst_ZelLineEditMenu::matchAnywhereTranslated()
{
    QFETCH(QString, language);
    QFETCH(QString, expected);
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(ZEL_LOCALE_DIR "/%1/LC_MESSAGES/zelcompletion6_qt.qm").arg(language)));
    QCoreApplication::installTranslator(&translator);
    Fixture f;
    f.edit->setMatchAnywhereMenuEntryShown(true);
    std::unique_ptr<QMenu> menu = f.menu();
    QMenu *sub = nullptr;
    for (QAction *a : menu->actions()) {
        // The loop keeps the last submenu it meets, whatever its title. That is the completion
        // one, because it is placed at the end of the menu.
        if (a->menu()) {
            sub = a->menu();
        }
    }
    // Removed before the checks, as a failing one returns at once. The menu keeps the texts it was
    // built with.
    QCoreApplication::removeTranslator(&translator);
    QVERIFY(sub);
    // "Match Anywhere" closes the submenu, so it can be found without knowing its translated text.
    QAction *last = sub->actions().last();
    QCOMPARE(last->text(), expected);
    last->trigger();
    QVERIFY(f.edit->matchAnywhere());
}

QTEST_MAIN(tst_ZelLineEditMenu)
#include "tst_zellineedit_menu.moc"
