// Completion per entry of a list: with token separators the line edit
// completes, rotates, lists and replaces the entry at the cursor and leaves
// the rest of the text alone.

#include <zelcombobox.h>
#include <zelcompletion.h>
#include <zelcompletionbox.h>
#include <zelcompletionsource.h>
#include <zelhistorycombobox.h>
#include <zellineedit.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QRegularExpression>
#include <QTest>

#include "fixtures/configsandbox.h"
#include "fixtures/lineeditfixture.h"

namespace
{
using Fixture = LineEditFixture<QDialog>;

// Tests refer to these by index and expect popup rows in this order, so add new ones at the end.
// The first two share "al", "bo" and "work" lead to one item, two entries hold a comma inside
// quotes, one has a surrogate pair and one is right to left.
const QStringList recipients{
    QStringLiteral("alice@example.org"),
    QStringLiteral("albert@example.org"),
    QStringLiteral("bob@work.net"),
    QStringLiteral("\"a, b\"@example.org"),
    QStringLiteral("\"Name, Other\" <x@example.org>"),
    QStringLiteral("sm\U0001F600le@example.org"),
    QStringLiteral("\u05E9\u05E8\u05D4@example.org"),
};

// "ab|c" -> text "abc", cursor 2.
void setMarkedText(QLineEdit *edit, const QString &marked)
{
    // Counted in UTF-16 code units, the same unit setCursorPosition() uses, so a surrogate pair
    // before the mark counts as two. The string has to contain a mark.
    const qsizetype cursor = marked.indexOf(QLatin1Char('|'));
    QString text = marked;
    text.remove(cursor, 1);
    edit->setText(text);
    // Has to follow setText(), which moves the cursor to the end.
    edit->setCursorPosition(int(cursor));
}

// The inverse of setMarkedText(): text "abc" with the cursor at 2 gives "ab|c". text() returns a
// copy, so the mark does not get into the line edit. With a suggested tail the cursor stands
// before the selected part.
QString markedText(const QLineEdit *edit)
{
    return edit->text().insert(edit->cursorPosition(), QLatin1Char('|'));
}

// Rows count from 0. The item's rectangle is in viewport coordinates, so the viewport and not the
// box receives the click.
void clickRow(ZelCompletionBox *box, int row)
{
    QListWidgetItem *item = box->item(row);
    QVERIFY(item);
    QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, box->visualItemRect(item).center());
}

// Plain characters are typed; <Name> presses a key.
void play(ZelLineEdit *edit, const QString &script)
{
    // One match is one step. "<Click1>" gives the name "Click" and the digit "1"; a "<" that does
    // not begin such a name falls through to the second alternative and is typed as a plain
    // character.
    static const QRegularExpression step(QStringLiteral("<([A-Za-z]+)([0-9]?)>|."),
                                         QRegularExpression::DotMatchesEverythingOption);
    for (auto it = step.globalMatch(script); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1);
        if (name.isEmpty()) {
            const QChar c = m.captured(0).at(0);
            // QTest::keyClicks() derives the key from an ASCII character, so other letters need an
            // event that carries the text itself.
            if (c.unicode() < 0x80) {
                QTest::keyClicks(edit, m.captured(0));
            } else {
                // What a keyboard layout sends for a letter beyond ASCII.
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, m.captured(0), Qt::NoModifier);
            }
            continue;
        }
        struct Key {
            const char *name;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        };
        // The names say what a key does in these tests. Most completion keys are the library's
        // defaults, which is why initTestCase() enters the sandbox; "Complete" works only because
        // entries() binds it to F4.
        static const Key keys[] = {
            {"Down", Qt::Key_Down, Qt::NoModifier},
            {"Up", Qt::Key_Up, Qt::NoModifier},
            {"Return", Qt::Key_Return, Qt::NoModifier},
            {"Esc", Qt::Key_Escape, Qt::NoModifier},
            {"End", Qt::Key_End, Qt::NoModifier},
            {"Right", Qt::Key_Right, Qt::NoModifier},
            {"Backspace", Qt::Key_Backspace, Qt::NoModifier},
            {"NextMatch", Qt::Key_Down, Qt::ControlModifier},
            {"PrevMatch", Qt::Key_Up, Qt::ControlModifier},
            {"Substring", Qt::Key_T, Qt::ControlModifier},
            {"Complete", Qt::Key_F4, Qt::NoModifier},
            {"Show", Qt::Key_Down, Qt::AltModifier},
            {"Paste", Qt::Key_V, Qt::ControlModifier},
        };
        // Handled apart from the table since it needs the row number and a popup that is already
        // open. "Click1" takes the second row.
        if (name == QLatin1String("Click")) {
            ZelCompletionBox *box = edit->completionBox(false);
            QVERIFY(box && box->isVisible());
            clickRow(box, m.captured(2).toInt());
            continue;
        }
        bool known = false;
        for (const Key &key : keys) {
            if (name == QLatin1String(key.name)) {
                QTest::keyClick(edit, key.key, key.modifiers);
                known = true;
            }
        }
        // A misspelt name fails the test here instead of being skipped without notice.
        QVERIFY2(known, qPrintable(name));
    }
}

// A popup that was not created and one that is hidden both give an empty list, so a data row can
// say "no popup" with an empty QStringList.
QStringList shownRows(ZelLineEdit *edit)
{
    ZelCompletionBox *box = edit->completionBox(false);
    return box && box->isVisible() ? box->items() : QStringList();
}

// Answers at once with the recipients that start with the text, and keeps
// the texts it was asked for.
class RecipientSource : public ZelCompletionSource
{
public:
    // Both signals are sent before this returns, with the id of the request: the rows first, which
    // may be none, then the end of the answer.
    void request(const QString &text, quint64 id) override
    {
        // Recorded before the search, so a text without any match is kept too.
        asked.append(text);
        QList<Row> rows;
        for (const QString &item : recipients) {
            if (item.startsWith(text)) {
                rows.append(Row(item));
            }
        }
        Q_EMIT resultsReady(id, rows);
        Q_EMIT finished(id);
    }
    // In the order of the requests; the test looks at the last one.
    QStringList asked;
};
}

// Nearly all behaviour is covered by the rows of entries_data(), each a small script that
// entries() plays against a fresh line edit. The remaining tests check the separator filter, an
// external completion source and the combo boxes that pass the settings on to their editor.
class tst_ZelLineEditTokens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void entries_data();
    void entries();
    void separatorsFiltered_data();
    void separatorsFiltered();
    void completionSourceAsksForTheEntry();
    void comboBoxesForward();
    void historyComboBoxCompletesEntries();

private:
    ConfigSandbox m_config;
};

void tst_ZelLineEditTokens::initTestCase()
{
    // The default completion keys, whatever the user bound them to.
    QVERIFY(m_config.enter());
}

void tst_ZelLineEditTokens::entries_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("separators");
    // Whether accepting a row at the end of the text also adds a separator.
    QTest::addColumn<bool>("appended");
    QTest::addColumn<QString>("start"); // '|' marks the cursor
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected"); // '|' marks the cursor
    QTest::addColumn<QString>("selected"); // "*": not compared
    QTest::addColumn<QStringList>("rows"); // the shown popup, empty: hidden
    QTest::addColumn<bool>("rightToLeft");

    // Kept as int to fit the "mode" column, since QTest insists that a value has exactly the type
    // of its column; entries() casts it back.
    const int dropdown = ZelCompletion::CompletionDropdown;
    const int dropdownAuto = ZelCompletion::CompletionDropdownAuto;
    const int autoMode = ZelCompletion::CompletionAuto;
    const int manual = ZelCompletion::CompletionManual;
    const QString seps = QStringLiteral(",;");
    // In the order of the recipients list, not sorted: "alice" comes before "albert".
    const QStringList al{QStringLiteral("alice@example.org"), QStringLiteral("albert@example.org")};
    const QString smile = QStringLiteral("sm\U0001F600le@example.org");
    const QString sarah = QStringLiteral("\u05E9\u05E8\u05D4@example.org");
    const QString arabicComma = QStringLiteral("\u060C");

    // Typing: the entry at the cursor is what is completed.
    QTest::newRow("no separators: the whole text") << dropdown << QString() << true << "x@y.z, |" << QString() << "al"
                                                   << "x@y.z, al|"
                                                   << "" << QStringList() << false;
    QTest::newRow("first entry, end of text") << dropdown << seps << true << "|" << QString() << "al"
                                              << "al|"
                                              << "" << al << false;
    QTest::newRow("after a separator, end of text") << dropdown << seps << true << "x@y.z, |" << QString() << "al"
                                                    << "x@y.z, al|"
                                                    << "" << al << false;
    QTest::newRow("start of text, entries follow") << dropdown << seps << true << "|; c@d.e" << QString() << "al"
                                                   << "al|; c@d.e"
                                                   << "" << al << false;
    QTest::newRow("middle entry") << dropdown << seps << true << "x@y.z, |; c@d.e" << QString() << "al"
                                  << "x@y.z, al|; c@d.e"
                                  << "" << al << false;
    QTest::newRow("leading blanks are not part of the entry")
        << dropdown << seps << true << "x@y.z,|" << QString() << "  al"
        << "x@y.z,  al|"
        << "" << al << false;
    // After the typed comma the cursor is in a new, empty entry, so there is nothing to complete.
    QTest::newRow("typed separator closes the popup") << dropdown << seps << true << "x@y.z, |" << QString() << "al,"
                                                      << "x@y.z, al,|"
                                                      << "" << QStringList() << false;
    // Nothing starts with "alx"; deleting the "x" leaves "al", and the popup has to appear for a
    // deletion as well.
    QTest::newRow("Backspace completes the shorter entry")
        << dropdown << seps << true << "x@y.z, alx|; c@d.e" << QString() << "<Backspace>"
        << "x@y.z, al|; c@d.e"
        << "" << al << false;

    // The suggested tail stays inside the entry.
    QTest::newRow("inline tail, end of text") << autoMode << seps << true << "x@y.z, |" << QString() << "bo"
                                              << "x@y.z, bo|b@work.net"
                                              << "b@work.net" << QStringList() << false;
    QTest::newRow("inline tail before other entries")
        << autoMode << seps << true << "x@y.z, |; c@d.e" << QString() << "bo"
        << "x@y.z, bo|b@work.net; c@d.e"
        << "b@work.net" << QStringList() << false;
    // Typing "o" into "b|b" makes the entry "bob". All of it is completed, not just the part
    // before the cursor, so the cursor moves to the entry's end and the tail follows there.
    QTest::newRow("cursor inside an entry completes all of it")
        << autoMode << seps << true << "b|b, c@d.e" << QString() << "o"
        << "bob|@work.net, c@d.e"
        << "@work.net" << QStringList() << false;
    QTest::newRow("popup and tail") << dropdownAuto << seps << true << "x@y.z; |" << QString() << "al"
                                    << "x@y.z; al|ice@example.org"
                                    << "ice@example.org" << al << false;
    // End moves to the end of the whole text and not of the entry; the suggested tail is kept.
    QTest::newRow("tail accepted with End") << autoMode << seps << true << "x@y.z, |; c@d.e" << QString() << "bo<End>"
                                            << "x@y.z, bob@work.net; c@d.e|"
                                            << "" << QStringList() << false;
    // Only the first "b" of the tail is taken over; the remaining "@work.net" stays selected.
    QTest::newRow("Right takes one character of a tail in the middle")
        << autoMode << seps << true << "x@y.z, |; c@d.e" << QString() << "bo<Right>"
        << "x@y.z, bob|@work.net; c@d.e"
        << "@work.net" << QStringList() << false;

    // Quoted separators belong to their entry.
    QTest::newRow("quoted local part") << dropdown << seps << true << "x@y.z, |" << QString() << "\"a, b"
                                       << "x@y.z, \"a, b|"
                                       << "" << QStringList{recipients.at(3)} << false;
    QTest::newRow("quoted display name") << dropdown << seps << true << "|" << QString() << "\"Name, O"
                                         << "\"Name, O|"
                                         << "" << QStringList{recipients.at(4)} << false;
    // The accepted text contains a quoted comma itself. The new separator has to go behind the
    // complete entry and not be confused with that one.
    QTest::newRow("quoted row accepted") << dropdown << seps << true << "x@y.z, |" << QString() << "\"a<Down><Return>"
                                         << "x@y.z, \"a, b\"@example.org, |"
                                         << "" << QStringList() << false;

    // Surrogate pairs: positions in code units, pairs kept whole.
    QTest::newRow("surrogate pair in an earlier entry")
        << dropdown << seps << true << smile + ", |" << QString() << "al" << smile + ", al|"
        << "" << al << false;
    // The typed part ends right before the pair, so the tail has to begin with both of its halves.
    QTest::newRow("surrogate pair in the tail") << autoMode << seps << true << "x@y.z; |" << QString() << "sm"
                                                << "x@y.z; sm|\U0001F600le@example.org"
                                                << "\U0001F600le@example.org" << QStringList() << false;
    QTest::newRow("surrogate pair row accepted before an entry")
        << dropdown << seps << true << "|, x@y.z" << QString() << "sm<Down><Return>" << smile + ", |x@y.z"
        << "" << QStringList() << false;

    // Right-to-left entries and an Arabic comma as separator.
    QTest::newRow("right to left entry") << dropdown << arabicComma + "," << true << "bob@work.net" + arabicComma + " |"
                                         << QString() << "\u05E9\u05E8"
                                         << "bob@work.net" + arabicComma + " \u05E9\u05E8|"
                                         << "" << QStringList{sarah} << true;
    // The separator added here is the Arabic comma, which is the first one in the list and also
    // the one already used in the text.
    QTest::newRow("right to left row accepted")
        << dropdown << arabicComma + "," << true << "bob@work.net" + arabicComma + " |" << QString()
        << "\u05E9\u05E8<Down><Return>"
        << "bob@work.net" + arabicComma + " " + sarah + arabicComma + " |"
        << "" << QStringList() << true;

    // Accepting: a row replaces the entry only.
    QTest::newRow("highlight writes the entry only")
        << dropdown << seps << true << "x@y.z, |; c@d.e" << QString() << "al<Down>"
        << "x@y.z, alice@example.org|; c@d.e"
        << "" << al << false;
    QTest::newRow("row by Return at the end adds a separator")
        << dropdown << seps << true << "x@y.z, |" << QString() << "al<Down><Return>"
        << "x@y.z, alice@example.org, |"
        << "" << QStringList() << false;
    // Two Downs reach the second row. The "; " that is already there is reused, so the text does
    // not get a second separator.
    QTest::newRow("row by Return in the middle steps over the separator")
        << dropdown << seps << true << "x@y.z, |; c@d.e" << QString() << "al<Down><Down><Return>"
        << "x@y.z, albert@example.org; |c@d.e"
        << "" << QStringList() << false;
    QTest::newRow("row by Return, no separator wanted")
        << dropdown << seps << false << "x@y.z, |" << QString() << "al<Down><Return>"
        << "x@y.z, alice@example.org|"
        << "" << QStringList() << false;
    QTest::newRow("row by click") << dropdown << seps << true << "x@y.z, |" << QString() << "al<Click1>"
                                  << "x@y.z, albert@example.org, |"
                                  << "" << QStringList() << false;
    QTest::newRow("Escape gives the typed entry back")
        << dropdown << seps << true << "x@y.z, |; c@d.e" << QString() << "al<Down><Esc>"
        << "x@y.z, al|; c@d.e"
        << "" << QStringList() << false;
    // The first step finds the shown match itself; a longer match selects
    // what it adds, a shorter one leaves nothing selected.
    QTest::newRow("rotation replaces the entry only")
        << autoMode << seps << true << "x@y.z, |; c@d.e" << QString() << "al<NextMatch><NextMatch>"
        << "x@y.z, albert@example.or|g; c@d.e"
        << "g" << QStringList() << false;
    // Going back from 18 to 17 characters adds nothing, hence the empty selection.
    QTest::newRow("rotation back selects nothing beyond the entry")
        << autoMode << seps << true << "x@y.z, |; c@d.e" << QString() << "al<NextMatch><NextMatch><PrevMatch>"
        << "x@y.z, alice@example.org|; c@d.e"
        << "" << QStringList() << false;

    QTest::newRow("rotation leaves another entry alone")
        << autoMode << seps << true << "|, x@y.z" << QString() << "al<End><NextMatch><NextMatch>"
        << "alice@example.org, x@y.z|"
        << "" << QStringList() << false;

    // The other completion keys.
    QTest::newRow("substring completion of the entry")
        << dropdown << seps << true << "x@y.z, work|; c@d.e" << QString() << "<Substring>"
        << "x@y.z, work|; c@d.e"
        << "" << QStringList{QStringLiteral("bob@work.net")} << false;
    // The row replaces all of "work", although it does not start with it.
    QTest::newRow("substring row accepted")
        << dropdown << seps << true << "x@y.z, work|; c@d.e" << QString() << "<Substring><Down><Return>"
        << "x@y.z, bob@work.net; |c@d.e"
        << "" << QStringList() << false;
    QTest::newRow("show completions of the entry") << dropdown << seps << true << "x@y.z, al|" << QString() << "<Show>"
                                                   << "x@y.z, al|"
                                                   << "" << al << false;
    // Escape closes the popup and the two Backspaces empty the entry. "Show" then offers rows for
    // the empty entry, Down writes one, and the last Escape must restore the emptiness and not the
    // earlier "al".
    QTest::newRow("show completions of an empty entry, then Escape")
        << dropdown << seps << true << "x@y.z, |; c@d.e" << QString()
        << "al<Esc><Backspace><Backspace><Show><Down><Esc>"
        << "x@y.z, |; c@d.e"
        << "" << QStringList() << false;
    QTest::newRow("manual completion lists the entry's matches")
        << manual << seps << true << "x@y.z, bo|; c@d.e" << QString() << "<Complete><Complete>"
        << "x@y.z, bo|; c@d.e"
        << "" << QStringList{QStringLiteral("bob@work.net")} << false;
    QTest::newRow("manual completion row accepted")
        << manual << seps << true << "x@y.z, bo|; c@d.e" << QString() << "<Complete><Complete><Down><Return>"
        << "x@y.z, bob@work.net; |c@d.e"
        << "" << QStringList() << false;
    // The cursor is between "b" and "o", inside the entry. Manual completion then does nothing,
    // unlike automatic mode in the "b|b" row above.
    QTest::newRow("manual completion only at the entry's end")
        << manual << seps << true << "x@y.z, b|o; c@d.e" << QString() << "<Complete><Complete>"
        << "x@y.z, b|o; c@d.e"
        << "" << QStringList() << false;

    // Pasting a list inserts it as it is.
    const QString pasted = QStringLiteral("a@b.c, \"g, h\"@i.j; d@e.f");
    QTest::newRow("paste splits nothing") << dropdown << seps << true << "x@y.z, |; c@d.e" << pasted << "<Paste>"
                                          << "x@y.z, " + pasted + "|; c@d.e"
                                          << "" << QStringList() << false;
    // The typed comma begins a new entry behind the pasted ones, so "al" is looked up alone.
    QTest::newRow("typing after a paste completes the new entry")
        << dropdown << seps << true << "x@y.z, |" << pasted << "<Paste>, al"
        << "x@y.z, " + pasted + ", al|"
        << "" << al << false;
}

// The order matters: the settings come first, then the start text, then the script, so that the
// keys already meet the configured separators.
void tst_ZelLineEditTokens::entries()
{
    QFETCH(int, mode);
    QFETCH(QString, separators);
    QFETCH(bool, appended);
    QFETCH(QString, start);
    QFETCH(QString, clipboard);
    QFETCH(QString, script);
    QFETCH(QString, expected);
    QFETCH(QString, selected);
    QFETCH(QStringList, rows);
    QFETCH(bool, rightToLeft);

    Fixture f(ZelCompletion::CompletionMode(mode), recipients);
    f.edit->setTokenSeparators(separators);
    f.edit->setTokenSeparatorAppended(appended);
    // Ctrl+E, the standard key, also moves to the end of the line on X11.
    f.edit->setKeyBinding(ZelCompletionBase::KeyCompleteText, {QKeySequence(Qt::Key_F4)});
    if (rightToLeft) {
        f.edit->setLayoutDirection(Qt::RightToLeft);
    }
    // Only the paste rows need the clipboard; the others leave it untouched.
    if (!clipboard.isEmpty()) {
        QGuiApplication::clipboard()->setText(clipboard);
    }
    setMarkedText(f.edit, start);
    play(f.edit, script);
    // A failed check inside play() or clickRow() returns only from that function, so the failure
    // has to be noticed here. Comparing a half-played script would add misleading messages.
    if (QTest::currentTestFailed()) {
        return;
    }

    QCOMPARE(markedText(f.edit), expected);
    if (selected != QLatin1String("*")) {
        QCOMPARE(f.edit->selectedText(), selected);
    }
    QCOMPARE(shownRows(f.edit), rows);
}

// The filter keeps the order of what remains and drops later duplicates, so ",,;" becomes ",;".
void tst_ZelLineEditTokens::separatorsFiltered_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("kept");

    QTest::newRow("plain") << ",;"
                           << ",;";
    QTest::newRow("duplicates") << ",,;"
                                << ",;";
    // The three characters are a comma, a quote and a backslash. A quote starts a quoted part, as
    // the rows above show, so it cannot separate entries too.
    QTest::newRow("quote and backslash") << ",\"\\"
                                         << ",";
    // Each separator is a single code unit. The emoji consists of two, and neither half may become
    // a separator of its own.
    QTest::newRow("surrogate halves") << QStringLiteral(";\U0001F600") << ";";
    QTest::newRow("blank kept") << " ,"
                                << " ,";
}

void tst_ZelLineEditTokens::separatorsFiltered()
{
    QFETCH(QString, given);
    QFETCH(QString, kept);

    ZelLineEdit edit;
    edit.setTokenSeparators(given);
    QCOMPARE(edit.tokenSeparators(), kept);
    // Read by name as well, so that the Qt property and the getter cannot drift apart.
    QCOMPARE(edit.property("tokenSeparators").toString(), kept);
}

// The source must be asked for the entry and not for the whole text, and its rows must replace
// that entry alone.
void tst_ZelLineEditTokens::completionSourceAsksForTheEntry()
{
    // The fixture gets no items, so the rows shown can come only from the source.
    Fixture f(ZelCompletion::CompletionDropdown, {}, false);
    RecipientSource source;
    f.edit->setTokenSeparators(QStringLiteral(","));
    f.edit->setCompletionSource(&source);
    setMarkedText(f.edit, QStringLiteral("x@y.z, |, c@d.e"));
    QTest::keyClicks(f.edit, QStringLiteral("al"));
    // Waits for the popup, as it need not be there as soon as the keys have been handled.
    QTRY_COMPARE(shownRows(f.edit), QStringList({recipients.at(0), recipients.at(1)}));
    // Typing may cause one request per letter, so only the last is compared. value() gives an
    // empty string for an empty list, which makes the comparison fail where an index access would
    // be out of range.
    QCOMPARE(source.asked.value(source.asked.size() - 1), QStringLiteral("al"));
    QTest::keyClick(f.edit, Qt::Key_Down);
    QTest::keyClick(f.edit, Qt::Key_Return);
    QCOMPARE(markedText(f.edit), QStringLiteral("x@y.z, alice@example.org, |c@d.e"));
    // The source is destroyed before the fixture, so the line edit has to drop it first.
    f.edit->setCompletionSource(nullptr);
}

// The box filters the separators itself when it has no editor, and gives its settings to the
// present editor as well as to one set later.
void tst_ZelLineEditTokens::comboBoxesForward()
{
    // Without an editor the combo box keeps the usable separators for a later one.
    ZelComboBox plain(false);
    plain.setTokenSeparators(QStringLiteral(",\\"));
    QCOMPARE(plain.tokenSeparators(), QStringLiteral(","));

    ZelComboBox combo(true);
    // The quote is filtered out, so the editor and the box both have to report ";" alone.
    combo.setTokenSeparators(QStringLiteral(";\""));
    combo.setTokenSeparatorAppended(false);
    auto *edit = qobject_cast<ZelLineEdit *>(combo.lineEdit());
    QVERIFY(edit);
    QCOMPARE(edit->tokenSeparators(), QStringLiteral(";"));
    QCOMPARE(combo.tokenSeparators(), QStringLiteral(";"));
    QVERIFY(!edit->isTokenSeparatorAppended());

    // An editor set later gets the settings too.
    auto *later = new ZelLineEdit(&combo);
    // The box takes over the new editor and deletes the old one, so "edit" must not be used from
    // here on.
    combo.setLineEdit(later);
    QCOMPARE(later->tokenSeparators(), QStringLiteral(";"));
    QVERIFY(!later->isTokenSeparatorAppended());
    QCOMPARE(combo.property("tokenSeparators").toString(), QStringLiteral(";"));
}

// The history box has to complete single entries from its own history.
void tst_ZelLineEditTokens::historyComboBoxCompletesEntries()
{
    QDialog window;
    auto *box = new ZelHistoryComboBox(&window);
    box->setTokenSeparators(QStringLiteral(","));
    // The box gets the recipients only here, so the match found below comes from the history
    // items.
    box->setHistoryItems(recipients, true);
    box->setCompletionMode(ZelCompletion::CompletionDropdown);
    window.show();
    box->setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *edit = qobject_cast<ZelLineEdit *>(box->lineEdit());
    QVERIFY(edit);
    setMarkedText(edit, QStringLiteral("x@y.z, |"));
    QTest::keyClicks(edit, QStringLiteral("bo"));
    QTRY_COMPARE(shownRows(edit), QStringList{QStringLiteral("bob@work.net")});
    // Dropdown mode suggests no tail, so the text holds just what was typed and the first entry is
    // intact.
    QCOMPARE(markedText(edit), QStringLiteral("x@y.z, bo|"));
}

QTEST_MAIN(tst_ZelLineEditTokens)
#include "tst_zellineedit_tokens.moc"
