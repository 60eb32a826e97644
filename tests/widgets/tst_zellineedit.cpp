// Completion behaviour of ZelLineEdit: modes, suggested tails, the user's
// text, the popup wiring and the completion object's signals.

#include <zelcompletion.h>
#include <zelcompletionbox.h>
#include <zellineedit.h>
#include <zellineediturldropeventfilter.h>

#include "zelservices_p.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "fixtures/configsandbox.h"
#include "fixtures/lineeditfixture.h"

#include <memory>

namespace
{
using Fixture = LineEditFixture<QWidget>;
}

class tst_ZelLineEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void defaults();
    void metaCastToCompletionBase();
    void properties();
    void userTextTracksTyping();
    void modeSetBeforeCompletionObject();
    void setCompletionMode_data();
    void setCompletionMode();
    void modeDeniedByAdministrator();
    void modeChangeHidesPopup();
    void setCompletedTextMarked();
    void setCompletedTextSameText();
    void setCompletedTextWithoutAutoSuggest();
    void makeCompletionManualNeverWrites();
    void typing_data();
    void typing();
    void dropdownShowsMatches();
    void dropdownAutoSuggestsFirstMatch();
    void suggestedTailOfFirstItem_data();
    void suggestedTailOfFirstItem();
    void emptyFieldKeepsCancelledText();
    void setCompletedItemsHides_data();
    void setCompletedItemsHides();
    void setCompletedItemsKeepsHighlight();
    void popupWiring();
    void highlightWritesText();
    void activationSignalsInOrder();
    void tabOnSingleRowCompletes();
    void escapeInPopupRestoresTypedText();
    void escapeInPopupDropsSuggestedTail();
    void secondCompletionBoxIgnored();
    void completionBoxWithoutSignalHandling();
    void matchesSignalFillsPopup();
    void completionObjectReplacedMovesConnection();
    void signalFlags();
    void applicationPaletteChange();
    void urlDropFilterInstalled();
    void cursorHiddenWhileTyping();

private:
    ConfigSandbox m_config;
};

void tst_ZelLineEdit::initTestCase()
{
    QVERIFY(m_config.enter());
}

void tst_ZelLineEdit::defaults()
{
    ZelLineEdit edit(QStringLiteral("given"));
    QCOMPARE(edit.completionMode(), ZelCompletion::CompletionDropdown);
    QVERIFY(!edit.autoSuggest());
    QVERIFY(!edit.compObj());
    QVERIFY(!edit.completionBox(false));
    QVERIFY(!edit.trapReturnKey());
    QVERIFY(!edit.isSqueezedTextEnabled());
    QVERIFY(edit.urlDropsEnabled());
    QCOMPARE(edit.contextMenuPolicy(), Qt::DefaultContextMenu);
    QVERIFY(!looksDimmed(&edit));
    // The constructor's text is not the user's.
    QCOMPARE(edit.text(), QStringLiteral("given"));
    QVERIFY(edit.userText().isEmpty());

    // Also for a password field: the echo-mode rule applies only to setCompletionMode.
    ZelLineEdit password;
    password.setEchoMode(QLineEdit::Password);
    QCOMPARE(password.completionMode(), ZelCompletion::CompletionDropdown);
}

void tst_ZelLineEdit::metaCastToCompletionBase()
{
    ZelLineEdit edit;
    QObject *object = &edit;
    QCOMPARE(object->qt_metacast("ZelCompletionBase"), static_cast<void *>(static_cast<ZelCompletionBase *>(&edit)));
    QCOMPARE(QString::fromLatin1(edit.metaObject()->className()), QStringLiteral("ZelLineEdit"));
    QCOMPARE(edit.metaObject()->superClass(), &QLineEdit::staticMetaObject);
}

void tst_ZelLineEdit::properties()
{
    ZelLineEdit edit;
    QVERIFY(edit.setProperty("trapEnterKeyEvent", true));
    QVERIFY(edit.trapReturnKey());
    QVERIFY(edit.setProperty("squeezedTextEnabled", true));
    QVERIFY(edit.isSqueezedTextEnabled());
    QCOMPARE(edit.property("trapEnterKeyEvent").toBool(), true);
    edit.setTrapReturnKey(false);
    QCOMPARE(edit.property("trapEnterKeyEvent").toBool(), false);
}

void tst_ZelLineEdit::userTextTracksTyping()
{
    Fixture f(ZelCompletion::CompletionAuto);
    QTest::keyClicks(f.edit, QStringLiteral("ap"));
    // "ap" completes to the first branch, "apple", with "ple" suggested.
    QCOMPARE(f.edit->text(), QStringLiteral("apple"));
    QCOMPARE(f.edit->userText(), QStringLiteral("ap"));
    f.edit->setText(QStringLiteral("other"));
    QCOMPARE(f.edit->userText(), QStringLiteral("other"));
}

void tst_ZelLineEdit::modeSetBeforeCompletionObject()
{
    // The usual set-up: the mode first, then the object that the line edit
    // creates. The object must complete in that mode, so "a" gets the common
    // prefix of "apple" and "apricot", not the first whole item.
    const LineEditFixture<QWidget> f{ZelCompletion::CompletionShortAuto, {}, false};
    ZelLineEdit *edit = f.edit;
    edit->completionObject()->setItems(fruit);
    QTest::keyClick(edit, Qt::Key_A);
    QCOMPARE(edit->text(), QStringLiteral("ap"));
    QCOMPARE(edit->selectedText(), QStringLiteral("p"));
}

void tst_ZelLineEdit::setCompletionMode_data()
{
    QTest::addColumn<int>("echo");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("autoSuggest");

    const int normal = QLineEdit::Normal;
    QTest::newRow("none") << normal << int(ZelCompletion::CompletionNone) << int(ZelCompletion::CompletionNone)
                          << false;
    QTest::newRow("auto") << normal << int(ZelCompletion::CompletionAuto) << int(ZelCompletion::CompletionAuto) << true;
    QTest::newRow("short auto") << normal << int(ZelCompletion::CompletionShortAuto)
                                << int(ZelCompletion::CompletionShortAuto) << true;
    QTest::newRow("manual") << normal << int(ZelCompletion::CompletionManual) << int(ZelCompletion::CompletionManual)
                            << false;
    QTest::newRow("dropdown") << normal << int(ZelCompletion::CompletionDropdown)
                              << int(ZelCompletion::CompletionDropdown) << false;
    QTest::newRow("dropdown auto") << normal << int(ZelCompletion::CompletionDropdownAuto)
                                   << int(ZelCompletion::CompletionDropdownAuto) << true;
    QTest::newRow("password auto") << int(QLineEdit::Password) << int(ZelCompletion::CompletionAuto)
                                   << int(ZelCompletion::CompletionNone) << false;
    QTest::newRow("no echo dropdown") << int(QLineEdit::NoEcho) << int(ZelCompletion::CompletionDropdown)
                                      << int(ZelCompletion::CompletionNone) << false;
    QTest::newRow("password echo on edit manual")
        << int(QLineEdit::PasswordEchoOnEdit) << int(ZelCompletion::CompletionManual)
        << int(ZelCompletion::CompletionNone) << false;
}

void tst_ZelLineEdit::setCompletionMode()
{
    QFETCH(int, echo);
    QFETCH(int, requested);
    QFETCH(int, expected);
    QFETCH(bool, autoSuggest);

    ZelLineEdit edit;
    ZelCompletion *comp = edit.completionObject();
    edit.setEchoMode(QLineEdit::EchoMode(echo));
    edit.setCompletionMode(ZelCompletion::CompletionMode(requested));
    QCOMPARE(int(edit.completionMode()), expected);
    QCOMPARE(edit.autoSuggest(), autoSuggest);
    // The object follows every mode but CompletionNone.
    if (expected != ZelCompletion::CompletionNone) {
        QCOMPARE(int(comp->completionMode()), expected);
    }
}

void tst_ZelLineEdit::modeDeniedByAdministrator()
{
    QFile globals(m_config.filePath(QStringLiteral("zelglobals")));
    QVERIFY(globals.open(QIODevice::WriteOnly | QIODevice::Text));
    globals.write("[Action Restrictions]\nlineedit_text_completion=false\n");
    globals.close();
    ZelServicesTesting::resetCaches();

    ZelLineEdit edit;
    // The check belongs to setCompletionMode: a new line edit keeps the default.
    QCOMPARE(edit.completionMode(), ZelCompletion::CompletionDropdown);
    QVERIFY(!edit.autoSuggest());
    edit.setCompletionMode(ZelCompletion::CompletionAuto);
    QCOMPARE(edit.completionMode(), ZelCompletion::CompletionNone);
    QVERIFY(!edit.autoSuggest());
    edit.setCompletionMode(ZelCompletion::CompletionDropdown);
    QCOMPARE(edit.completionMode(), ZelCompletion::CompletionNone);

    QVERIFY(globals.remove());
    ZelServicesTesting::resetCaches();
    // Asked on every call: allowed again, the mode sticks.
    edit.setCompletionMode(ZelCompletion::CompletionAuto);
    QCOMPARE(edit.completionMode(), ZelCompletion::CompletionAuto);
}

void tst_ZelLineEdit::modeChangeHidesPopup()
{
    Fixture f(ZelCompletion::CompletionDropdown);
    QTest::keyClick(f.edit, Qt::Key_A);
    QVERIFY(f.boxVisible());
    f.edit->setCompletionMode(ZelCompletion::CompletionDropdown); // same mode: stays
    QVERIFY(f.boxVisible());
    f.edit->setCompletionMode(ZelCompletion::CompletionAuto);
    QVERIFY(!f.boxVisible());
}

void tst_ZelLineEdit::setCompletedTextMarked()
{
    Fixture f(ZelCompletion::CompletionAuto, {});
    f.edit->setText(QStringLiteral("he"));
    f.edit->setCompletedText(QStringLiteral("hello"), true);
    QCOMPARE(f.edit->text(), QStringLiteral("hello"));
    QCOMPARE(f.edit->selectedText(), QStringLiteral("llo"));
    QCOMPARE(f.edit->cursorPosition(), 2);
    QVERIFY(looksDimmed(f.edit));

    f.edit->setText(QStringLiteral("he"));
    f.edit->setCompletedText(QStringLiteral("hello"), false);
    QCOMPARE(f.edit->text(), QStringLiteral("hello"));
    QVERIFY(!f.edit->hasSelectedText());

    // The one-argument form marks in the inline modes...
    f.edit->setText(QStringLiteral("he"));
    f.edit->setCompletedText(QStringLiteral("help"));
    QCOMPARE(f.edit->selectedText(), QStringLiteral("lp"));
    // ... and in the dropdown mode that writes inline.
    f.edit->setCompletionMode(ZelCompletion::CompletionDropdownAuto);
    f.edit->setText(QStringLiteral("he"));
    f.edit->setCompletedText(QStringLiteral("help"));
    QCOMPARE(f.edit->selectedText(), QStringLiteral("lp"));
}

void tst_ZelLineEdit::setCompletedTextSameText()
{
    Fixture f(ZelCompletion::CompletionAuto, {QStringLiteral("hello")});
    f.edit->setText(QStringLiteral("he"));
    f.edit->doCompletion(QStringLiteral("he"));
    QCOMPARE(f.edit->text(), QStringLiteral("hello"));
    QVERIFY(looksDimmed(f.edit));
    QCOMPARE(f.edit->userText(), QStringLiteral("he")); // a completion is not the user's text
    f.edit->setModified(false);
    QSignalSpy edited(f.edit, &QLineEdit::textEdited);
    QStringList order;
    connect(f.edit, &QLineEdit::textEdited, this, [&order](const QString &t) {
        order << QStringLiteral("edited:") + t;
    });
    connect(f.edit, &QLineEdit::textChanged, this, [&order](const QString &t) {
        order << QStringLiteral("changed:") + t;
    });
    f.edit->setCompletedText(QStringLiteral("hello"), true);
    // Accepting the suggestion: no longer dimmed, reported as edited.
    QVERIFY(!looksDimmed(f.edit));
    QCOMPARE(f.edit->text(), QStringLiteral("hello"));
    QCOMPARE(edited.count(), 1);
    QCOMPARE(edited.at(0).at(0).toString(), QStringLiteral("hello"));
    QCOMPARE(order, (QStringList{QStringLiteral("edited:hello"), QStringLiteral("changed:hello")}));
    QCOMPARE(f.edit->userText(), QStringLiteral("hello"));
    QVERIFY(f.edit->isModified());
}

void tst_ZelLineEdit::setCompletedTextWithoutAutoSuggest()
{
    Fixture f(ZelCompletion::CompletionDropdown, {});
    f.edit->setText(QStringLiteral("he"));
    f.edit->setCompletedText(QStringLiteral("hello"), true);
    f.edit->setCompletedText(QStringLiteral("hello"));
    QCOMPARE(f.edit->text(), QStringLiteral("he"));
    QVERIFY(!looksDimmed(f.edit));

    ZelLineEdit manual;
    manual.setCompletionMode(ZelCompletion::CompletionManual);
    manual.setText(QStringLiteral("he"));
    manual.setCompletedText(QStringLiteral("hello"));
    QCOMPARE(manual.text(), QStringLiteral("he"));
}

void tst_ZelLineEdit::makeCompletionManualNeverWrites()
{
    Fixture f(ZelCompletion::CompletionManual);
    QSignalSpy completion(f.edit, &ZelLineEdit::completion);
    f.edit->setText(QStringLiteral("ap"));
    f.edit->doCompletion(QStringLiteral("ap"));
    QCOMPARE(f.edit->text(), QStringLiteral("ap"));
    QCOMPARE(completion.count(), 1);
    // Asked twice in a row, the object lists its matches: the popup shows them.
    f.edit->doCompletion(QStringLiteral("ap"));
    QCOMPARE(f.edit->text(), QStringLiteral("ap"));
    QVERIFY(f.boxVisible());
    QCOMPARE(f.box()->items(), (QStringList{QStringLiteral("apple"), QStringLiteral("apricot")}));

    // A unique match is not suggested either: the user's selection stays the user's.
    f.edit->setText(QStringLiteral("ch"));
    f.edit->selectAll();
    f.edit->doCompletion(QStringLiteral("ch"));
    QCOMPARE(f.edit->text(), QStringLiteral("ch"));
    QCOMPARE(f.edit->selectedText(), QStringLiteral("ch"));
    QVERIFY(!looksDimmed(f.edit));
}

void tst_ZelLineEdit::typing_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QStringList>("rows");

    const int autoMode = ZelCompletion::CompletionAuto;
    const int shortAuto = ZelCompletion::CompletionShortAuto;
    const int dropdown = ZelCompletion::CompletionDropdown;
    const int dropdownAuto = ZelCompletion::CompletionDropdownAuto;
    const int manual = ZelCompletion::CompletionManual;
    const int none = ZelCompletion::CompletionNone;
    const QStringList noRows;
    const QStringList ap{QStringLiteral("apple"), QStringLiteral("apricot")};

    QTest::newRow("auto, branch point") << autoMode << "a"
                                        << "apple"
                                        << "pple" << 1 << noRows;
    QTest::newRow("auto, unique") << autoMode << "ba"
                                  << "banana"
                                  << "nana" << 2 << noRows;
    QTest::newRow("auto, typing over the tail") << autoMode << "apr"
                                                << "apricot"
                                                << "icot" << 3 << noRows;
    QTest::newRow("auto, no match") << autoMode << "x"
                                    << "x"
                                    << "" << 1 << noRows;
    QTest::newRow("short auto, common prefix") << shortAuto << "a"
                                               << "ap"
                                               << "p" << 1 << noRows;
    QTest::newRow("short auto, unique") << shortAuto << "c"
                                        << "cherry"
                                        << "herry" << 1 << noRows;
    QTest::newRow("dropdown, popup only") << dropdown << "ap"
                                          << "ap"
                                          << "" << 2 << ap;
    QTest::newRow("dropdown auto") << dropdownAuto << "ap"
                                   << "apple"
                                   << "ple" << 2 << ap;
    QTest::newRow("dropdown, single exact match hides") << dropdown << "apple"
                                                        << "apple"
                                                        << "" << 5 << noRows;
    QTest::newRow("manual, typing writes nothing") << manual << "ap"
                                                   << "ap"
                                                   << "" << 2 << noRows;
    QTest::newRow("none") << none << "ap"
                          << "ap"
                          << "" << 2 << noRows;
}

void tst_ZelLineEdit::typing()
{
    QFETCH(int, mode);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    QFETCH(int, cursor);
    QFETCH(QStringList, rows);

    Fixture f{ZelCompletion::CompletionMode(mode)};
    QTest::keyClicks(f.edit, keys);
    QCOMPARE(f.edit->text(), text);
    QCOMPARE(f.edit->selectedText(), selected);
    QCOMPARE(f.edit->cursorPosition(), cursor);
    QCOMPARE(f.boxVisible(), !rows.isEmpty());
    if (!rows.isEmpty()) {
        QCOMPARE(f.box()->items(), rows);
        QCOMPARE(f.box()->currentRow(), -1);
    }
    QCOMPARE(looksDimmed(f.edit), !selected.isEmpty());
    QCOMPARE(f.edit->userText(), keys);
}

void tst_ZelLineEdit::dropdownShowsMatches()
{
    Fixture f(ZelCompletion::CompletionDropdown);
    QTest::keyClick(f.edit, Qt::Key_B);
    QVERIFY(f.boxVisible());
    QCOMPARE(f.box()->items(), (QStringList{QStringLiteral("banana"), QStringLiteral("blueberry")}));
    QCOMPARE(f.box()->cancelledText(), QStringLiteral("b"));
    QTest::keyClick(f.edit, Qt::Key_L);
    QCOMPARE(f.box()->items(), QStringList{QStringLiteral("blueberry")});
    QTest::keyClick(f.edit, Qt::Key_X);
    QVERIFY(!f.boxVisible()); // no match: hidden and emptied
    QCOMPARE(f.box()->count(), 0);
    QTest::keyClick(f.edit, Qt::Key_Backspace);
    QVERIFY(f.boxVisible() == false || f.box()->items() == QStringList{QStringLiteral("blueberry")});
    // Deleting the last characters empties the text and hides the popup.
    QTest::keyClick(f.edit, Qt::Key_Backspace);
    QTest::keyClick(f.edit, Qt::Key_Backspace);
    QVERIFY(f.edit->text().isEmpty());
    QVERIFY(!f.boxVisible());
}

void tst_ZelLineEdit::dropdownAutoSuggestsFirstMatch()
{
    Fixture f(ZelCompletion::CompletionDropdownAuto, {QStringLiteral("foobar"), QStringLiteral("fox")});
    f.edit->setText(QStringLiteral("fo"));
    f.edit->setCompletedItems({QStringLiteral("foobar"), QStringLiteral("fox")}, true);
    QVERIFY(f.boxVisible());
    QCOMPARE(f.box()->cancelledText(), QStringLiteral("fo"));
    QCOMPARE(f.box()->items(), (QStringList{QStringLiteral("foobar"), QStringLiteral("fox")}));
    QCOMPARE(f.edit->text(), QStringLiteral("foobar"));
    QCOMPARE(f.edit->selectedText(), QStringLiteral("obar"));
    QCOMPARE(f.edit->cursorPosition(), 2);

    // Without the argument's consent nothing is written inline.
    f.box()->hide();
    f.edit->setText(QStringLiteral("fo"));
    f.edit->setCompletedItems({QStringLiteral("foobar"), QStringLiteral("fox")}, false);
    QCOMPARE(f.edit->text(), QStringLiteral("fo"));
    QVERIFY(f.boxVisible());
}

void tst_ZelLineEdit::suggestedTailOfFirstItem_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<QString>("expectedSelection");

    // The first item from where the typed text occurs in it; the whole item
    // when it does not occur.
    QTest::newRow("prefix") << "fo"
                            << "foobar"
                            << "obar";
    QTest::newRow("inside") << "ob"
                            << "obar"
                            << "ar";
    QTest::newRow("absent") << "zz"
                            << "foobar"
                            << "obar";
}

void tst_ZelLineEdit::suggestedTailOfFirstItem()
{
    QFETCH(QString, typed);
    QFETCH(QString, expectedText);
    QFETCH(QString, expectedSelection);

    Fixture f(ZelCompletion::CompletionDropdownAuto, {});
    f.edit->setText(typed);
    f.edit->setCompletedItems({QStringLiteral("foobar"), QStringLiteral("fox")}, true);
    QCOMPARE(f.edit->text(), expectedText);
    QCOMPARE(f.edit->selectedText(), expectedSelection);
    QVERIFY(looksDimmed(f.edit));
}

void tst_ZelLineEdit::emptyFieldKeepsCancelledText()
{
    Fixture f(ZelCompletion::CompletionDropdown, {});
    ZelCompletionBox *box = f.edit->completionBox();
    box->setCancelledText(QStringLiteral("before"));
    f.edit->setCompletedItems({QStringLiteral("one"), QStringLiteral("two")});
    QVERIFY(f.boxVisible());
    QCOMPARE(box->cancelledText(), QStringLiteral("before"));
}

void tst_ZelLineEdit::setCompletedItemsHides_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::newRow("empty") << QStringList();
    QTest::newRow("single equal to the typed text") << QStringList{QStringLiteral("ap")};
}

void tst_ZelLineEdit::setCompletedItemsHides()
{
    QFETCH(QStringList, items);
    Fixture f(ZelCompletion::CompletionDropdown);
    QTest::keyClicks(f.edit, QStringLiteral("ap"));
    QVERIFY(f.boxVisible());
    const QStringList before = f.box()->items();
    f.edit->setCompletedItems(items);
    QVERIFY(!f.boxVisible());
    QCOMPARE(f.edit->text(), QStringLiteral("ap"));
    QCOMPARE(f.box()->items(), before);
}

void tst_ZelLineEdit::setCompletedItemsKeepsHighlight()
{
    Fixture f(ZelCompletion::CompletionDropdown);
    QTest::keyClick(f.edit, Qt::Key_A);
    QVERIFY(f.boxVisible());
    f.box()->setCurrentRow(1); // apricot; writes it into the field
    QCOMPARE(f.edit->text(), QStringLiteral("apricot"));
    QSignalSpy current(f.box(), &QListWidget::currentTextChanged);

    f.edit->setCompletedItems({QStringLiteral("apex"), QStringLiteral("apricot"), QStringLiteral("ape")});
    QCOMPARE(f.box()->currentItem()->text(), QStringLiteral("apricot"));
    QCOMPARE(f.box()->items(), (QStringList{QStringLiteral("apex"), QStringLiteral("apricot"), QStringLiteral("ape")}));
    QCOMPARE(current.count(), 0);
    QCOMPARE(f.box()->cancelledText(), QStringLiteral("a")); // unchanged

    // The entry moved to another row: still highlighted, still silent.
    f.edit->setCompletedItems({QStringLiteral("apricot"), QStringLiteral("apex"), QStringLiteral("ape")});
    QCOMPARE(f.box()->currentRow(), 0);
    QCOMPARE(current.count(), 0);
    QCOMPARE(f.edit->text(), QStringLiteral("apricot"));

    // Of two equal rows the first one is taken.
    f.edit->setCompletedItems({QStringLiteral("apex"), QStringLiteral("apricot"), QStringLiteral("apricot")});
    QCOMPARE(f.box()->currentRow(), 1);
    QCOMPARE(current.count(), 0);

    // Signals blocked by someone else stay blocked.
    f.box()->blockSignals(true);
    f.edit->setCompletedItems({QStringLiteral("apex"), QStringLiteral("apricot")});
    QVERIFY(f.box()->signalsBlocked());
    f.box()->blockSignals(false);
    QCOMPARE(f.box()->currentRow(), 1);

    // The single match is compared with the typed text, not with the highlighted one.
    f.edit->setCompletedItems({QStringLiteral("apricot")});
    QVERIFY(f.boxVisible());

    f.edit->setCompletedItems({QStringLiteral("apex"), QStringLiteral("ape")});
    QCOMPARE(f.box()->currentRow(), -1);
    QVERIFY(f.boxVisible());
    QCOMPARE(f.edit->text(), QStringLiteral("apricot")); // an empty highlight writes nothing
}

void tst_ZelLineEdit::popupWiring()
{
    Fixture f;
    ZelCompletionBox *box = f.edit->completionBox();
    QVERIFY(box);
    QCOMPARE(f.edit->completionBox(true), box);
    QCOMPARE(box->objectName(), QStringLiteral("completion box"));
    QCOMPARE(box->parentWidget(), f.edit);
    QCOMPARE(box->font(), f.edit->font());
}

void tst_ZelLineEdit::highlightWritesText()
{
    Fixture f(ZelCompletion::CompletionDropdown);
    QTest::keyClick(f.edit, Qt::Key_A);
    f.edit->setModified(false);
    QTest::keyClick(f.edit, Qt::Key_Down); // taken by the popup
    QCOMPARE(f.box()->currentRow(), 0);
    QCOMPARE(f.edit->text(), QStringLiteral("apple"));
    QVERIFY(f.edit->isModified());
    QCOMPARE(f.edit->cursorPosition(), 5);
    QVERIFY(!f.edit->hasSelectedText());
    QTest::keyClick(f.edit, Qt::Key_Down);
    QCOMPARE(f.edit->text(), QStringLiteral("apricot"));

    // A row without text leaves the field alone.
    f.box()->addItem(QString());
    f.box()->setCurrentRow(2);
    QCOMPARE(f.edit->text(), QStringLiteral("apricot"));
}

void tst_ZelLineEdit::activationSignalsInOrder()
{
    Fixture f(ZelCompletion::CompletionDropdown);
    QStringList order;
    connect(f.edit, &ZelLineEdit::completionBoxActivated, this, [&order](const QString &t) {
        order << QStringLiteral("activated:") + t;
    });
    connect(f.edit, &QLineEdit::textEdited, this, [&order](const QString &t) {
        order << QStringLiteral("edited:") + t;
    });
    QTest::keyClick(f.edit, Qt::Key_B);
    order.clear();
    QVERIFY(f.boxVisible());
    const QRect rect = f.box()->visualItemRect(f.box()->item(1));
    QTest::mouseClick(f.box()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QVERIFY(!f.boxVisible());
    QCOMPARE(f.edit->text(), QStringLiteral("blueberry"));
    QCOMPARE(order, (QStringList{QStringLiteral("activated:blueberry"), QStringLiteral("edited:blueberry")}));
}

void tst_ZelLineEdit::tabOnSingleRowCompletes()
{
    Fixture f(ZelCompletion::CompletionDropdown);
    auto *next = new QLineEdit(f.window.get());
    f.window->layout()->addWidget(next);
    next->show();
    // On a real window system activation arrives asynchronously; without it
    // the field has no focus to keep.
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    QTRY_VERIFY(f.edit->hasFocus());
    f.edit->setEmitSignals(true);
    QSignalSpy completion(f.edit, &ZelLineEdit::completion);
    QTest::keyClicks(f.edit, QStringLiteral("bl"));
    QCOMPARE(f.box()->items(), QStringList{QStringLiteral("blueberry")});
    completion.clear();
    QTest::keyClick(f.edit, Qt::Key_Tab);
    QCOMPARE(f.edit->text(), QStringLiteral("blueberry"));
    QCOMPARE(completion.count(), 1);
    QCOMPARE(completion.at(0).at(0).toString(), QStringLiteral("blueberry"));
    QVERIFY(f.edit->hasFocus()); // Tab did not move the focus on
}

void tst_ZelLineEdit::escapeInPopupRestoresTypedText()
{
    Fixture f(ZelCompletion::CompletionDropdown);
    QTest::keyClicks(f.edit, QStringLiteral("ap"));
    QTest::keyClick(f.edit, Qt::Key_Down);
    QCOMPARE(f.edit->text(), QStringLiteral("apple"));
    f.edit->setModified(false);
    QTest::keyClick(f.edit, Qt::Key_Escape);
    QVERIFY(!f.boxVisible());
    QCOMPARE(f.edit->text(), QStringLiteral("ap"));
    QVERIFY(!f.edit->isModified()); // the modified flag survives the restore

    // Also when it is set (setText alone would clear it).
    QTest::keyClick(f.edit, Qt::Key_R);
    QTest::keyClick(f.edit, Qt::Key_Down);
    QCOMPARE(f.edit->text(), QStringLiteral("apricot"));
    QVERIFY(f.edit->isModified());
    QTest::keyClick(f.edit, Qt::Key_Escape);
    QCOMPARE(f.edit->text(), QStringLiteral("apr"));
    QVERIFY(f.edit->isModified());
}

void tst_ZelLineEdit::escapeInPopupDropsSuggestedTail()
{
    Fixture f(ZelCompletion::CompletionDropdownAuto);
    QTest::keyClicks(f.edit, QStringLiteral("ap"));
    QCOMPARE(f.edit->text(), QStringLiteral("apple"));
    QCOMPARE(f.edit->selectedText(), QStringLiteral("ple"));
    QTest::keyClick(f.edit, Qt::Key_Escape);
    QVERIFY(!f.boxVisible());
    QCOMPARE(f.edit->text(), QStringLiteral("ap"));
    QCOMPARE(f.edit->cursorPosition(), 2);
    QVERIFY(f.edit->autoSuggest());

    // A user's selection is only deselected.
    QTest::keyClick(f.edit, Qt::Key_R);
    QVERIFY(f.boxVisible());
    f.edit->setSelection(0, 2);
    QVERIFY(!looksDimmed(f.edit));
    QTest::keyClick(f.edit, Qt::Key_Escape);
    QVERIFY(!f.edit->hasSelectedText());
    QCOMPARE(f.edit->text(), QStringLiteral("apricot"));
}

void tst_ZelLineEdit::secondCompletionBoxIgnored()
{
    Fixture f(ZelCompletion::CompletionDropdown);
    ZelCompletionBox *first = f.edit->completionBox();
    auto *second = new ZelCompletionBox(f.edit);
    f.edit->setCompletionBox(second);
    QCOMPARE(f.edit->completionBox(), first);
    second->addItem(QStringLiteral("zzz"));
    second->setCurrentRow(0);
    QVERIFY(f.edit->text().isEmpty()); // not connected
}

void tst_ZelLineEdit::completionBoxWithoutSignalHandling()
{
    Fixture f(ZelCompletion::CompletionDropdown);
    f.edit->setHandleSignals(false);
    auto *box = new ZelCompletionBox(f.edit);
    f.edit->setCompletionBox(box);
    f.edit->setHandleSignals(true);
    box->addItem(QStringLiteral("zzz"));
    box->setCurrentRow(0);
    QVERIFY(f.edit->text().isEmpty());
    QSignalSpy activated(f.edit, &ZelLineEdit::completionBoxActivated);
    Q_EMIT box->textActivated(QStringLiteral("zzz"));
    QCOMPARE(activated.count(), 0);
}

void tst_ZelLineEdit::matchesSignalFillsPopup()
{
    Fixture f(ZelCompletion::CompletionDropdown, {});
    ZelCompletion *comp = f.edit->compObj();
    Q_EMIT comp->matches({QStringLiteral("one"), QStringLiteral("two")});
    QVERIFY(f.boxVisible());
    QCOMPARE(f.box()->items(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
}

void tst_ZelLineEdit::completionObjectReplacedMovesConnection()
{
    Fixture f(ZelCompletion::CompletionDropdown, {});
    QPointer<ZelCompletion> owned = f.edit->compObj();
    ZelCompletion other;
    f.edit->setCompletionObject(&other);
    QVERIFY(owned.isNull()); // owned and replaced
    QCOMPARE(other.completionMode(), ZelCompletion::CompletionDropdown);
    Q_EMIT other.matches({QStringLiteral("x1"), QStringLiteral("x2")});
    QVERIFY(f.boxVisible());
    f.box()->hide();

    ZelCompletion third;
    f.edit->setCompletionObject(&third);
    Q_EMIT other.matches({QStringLiteral("y1"), QStringLiteral("y2")});
    QVERIFY(!f.boxVisible()); // the old object is disconnected

    // Without signal handling nothing is connected.
    ZelCompletion quiet;
    f.edit->setCompletionObject(&quiet, false);
    Q_EMIT quiet.matches({QStringLiteral("z1"), QStringLiteral("z2")});
    QVERIFY(!f.boxVisible());
    f.edit->setCompletionObject(nullptr);
}

void tst_ZelLineEdit::signalFlags()
{
    Fixture f(ZelCompletion::CompletionAuto);
    QSignalSpy completion(f.edit, &ZelLineEdit::completion);
    f.edit->setEmitSignals(false);
    QTest::keyClick(f.edit, Qt::Key_C);
    QCOMPARE(completion.count(), 0);
    QCOMPARE(f.edit->text(), QStringLiteral("cherry"));

    f.edit->clear();
    f.edit->setEmitSignals(true);
    f.edit->setHandleSignals(false);
    QTest::keyClick(f.edit, Qt::Key_C);
    QCOMPARE(completion.count(), 1);
    QCOMPARE(completion.at(0).at(0).toString(), QStringLiteral("c"));
    QCOMPARE(f.edit->text(), QStringLiteral("c")); // reported, not acted on
}

void tst_ZelLineEdit::applicationPaletteChange()
{
    const QPalette original = QApplication::palette();
    Fixture f(ZelCompletion::CompletionAuto);
    QTest::keyClick(f.edit, Qt::Key_C);
    QVERIFY(looksDimmed(f.edit));

    QPalette changed = original;
    changed.setColor(QPalette::Highlight, QColor(10, 200, 30));
    changed.setColor(QPalette::HighlightedText, QColor(250, 250, 5));
    QApplication::setPalette(changed);
    QCoreApplication::processEvents();
    QVERIFY(looksDimmed(f.edit)); // still a suggestion

    f.edit->selectAll();
    QCOMPARE(f.edit->palette().color(QPalette::Active, QPalette::Highlight), QColor(10, 200, 30));
    QCOMPARE(f.edit->palette().color(QPalette::Active, QPalette::HighlightedText), QColor(250, 250, 5));
    QApplication::setPalette(original);
}

void tst_ZelLineEdit::urlDropFilterInstalled()
{
    Fixture f;
    const auto filters = f.edit->findChildren<ZelLineEditUrlDropEventFilter *>();
    QCOMPARE(filters.size(), 1);
    QCOMPARE(filters.first()->parent(), f.edit);

    f.edit->setText(QStringLiteral("old"));
    QMimeData mime;
    mime.setUrls({QUrl(QStringLiteral("https://user:secret@example.org/a%20b"))});
    const QPointF pos = f.edit->rect().center();
    QDragEnterEvent enter(pos.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.edit, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.edit, &drop);
    QCOMPARE(f.edit->text(), QStringLiteral("https://user@example.org/a b"));
}

void tst_ZelLineEdit::cursorHiddenWhileTyping()
{
    Fixture f(ZelCompletion::CompletionNone, {});
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    QTRY_VERIFY(f.edit->hasFocus());
    QTest::keyClick(f.edit, Qt::Key_A);
    QCOMPARE(f.edit->cursor().shape(), Qt::BlankCursor);
    QTest::mouseMove(f.edit, f.edit->rect().center());
    QCoreApplication::processEvents();
    QVERIFY(f.edit->cursor().shape() != Qt::BlankCursor);
}

QTEST_MAIN(tst_ZelLineEdit)
#include "tst_zellineedit.moc"
