// The validator of address lists on top of the one for single addresses.

#include <zelemaillistvalidator.h>

#include <QLineEdit>
#include <QTest>

// Qt Test runs validate() and fixup() once for each row of the _data() function beside them. The
// tests build their own validators, so separators set in one cannot reach another.
class tst_ZelEmailListValidator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void validate_data();
    void validate();
    void fixup_data();
    void fixup();
    void separators();
    void lineEditTakesEveryKey();
};

void tst_ZelEmailListValidator::validate_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("wrongIndex");
    QTest::addColumn<QString>("wrongText"); // what the reported range holds
    QTest::addColumn<QStringList>("addresses");

    const int ok = QValidator::Acceptable;
    const int unfinished = QValidator::Intermediate;
    const QString a = QStringLiteral("a@example.org");
    const QString b = QStringLiteral("b@example.org");

    QTest::newRow("empty") << "" << unfinished << -1 << QString() << QStringList();
    QTest::newRow("only blanks") << "  " << unfinished << -1 << QString() << QStringList();
    QTest::newRow("one address") << a << ok << -1 << QString() << QStringList{a};
    QTest::newRow("two, comma") << a + "," + b << ok << -1 << QString() << QStringList{a, b};
    QTest::newRow("two, semicolon and blanks")
        << "  " + a + " ;  " + b + "  " << ok << -1 << QString() << QStringList{a, b};
    QTest::newRow("trailing separator") << a + ", " << ok << -1 << QString() << QStringList{a};
    // A lone comma leaves an empty entry 0, which is wrong. The comma after an address in the row
    // above just ends the list and adds no entry.
    QTest::newRow("only a separator") << "," << unfinished << 0 << "" << QStringList();
    QTest::newRow("first wrong") << "a@, " + b << unfinished << 0 << "a@" << QStringList{b};
    QTest::newRow("last wrong") << a + ", b@" << unfinished << 1 << "b@" << QStringList{a};
    QTest::newRow("middle wrong") << a + ", b c@x.org, " + b << unfinished << 1 << "b c@x.org" << QStringList{a, b};
    // Two blanks lie between the commas, yet the expected range text is empty, because the range
    // leaves out the blanks around an entry.
    QTest::newRow("empty entry between separators") << a + ",  ," + b << unfinished << 1 << "" << QStringList{a, b};
    QTest::newRow("quoted local part with a separator") << "\"a, b\"@example.org; " + b << ok << -1 << QString()
                                                        << QStringList{QStringLiteral("\"a, b\"@example.org"), b};
    // Once C++ has resolved the escapes, a backslash stands before the inner quote. That quote
    // does not close the local part, so the comma stays inside a single entry.
    QTest::newRow("escaped quote inside quotes") << "\"a\\\", b\"@example.org" << ok << -1 << QString()
                                                 << QStringList{QStringLiteral("\"a\\\", b\"@example.org")};
    QTest::newRow("display name with a separator") << "\"Name, Other\" <x@example.org>, " + a << ok << -1 << QString()
                                                   << QStringList{QStringLiteral("\"Name, Other\" <x@example.org>"), a};
    QTest::newRow("plain display name") << "Ann Smith <" + a + ">" << ok << -1 << QString()
                                        << QStringList{"Ann Smith <" + a + ">"};
    // The range covers the whole entry with its display name, not just the address part that is
    // wrong.
    QTest::newRow("display name, address wrong") << "Ann <a@>, " + b << unfinished << 0 << "Ann <a@>" << QStringList{b};
    QTest::newRow("unterminated quote swallows the rest")
        << a + ", \"b, " + b << unfinished << 1 << "\"b, " + b << QStringList{a};
    // The emoji takes two UTF-16 units, so the range is start 0, length 3. Counting it as one
    // character would give length 2 and lose the @.
    QTest::newRow("surrogate pair in a wrong entry")
        << QStringLiteral("\U0001F600@, ") + b << unfinished << 0 << QStringLiteral("\U0001F600@") << QStringList{b};
    // Positions follow the stored order, not the displayed one: 13 characters of address and ", "
    // put the wrong entry at start 15, length 3.
    QTest::newRow("right to left, wrong second entry") << a + QStringLiteral(", \u05E9\u05E8\u05D4") << unfinished << 1
                                                       << QStringLiteral("\u05E9\u05E8\u05D4") << QStringList{a};
}

void tst_ZelEmailListValidator::validate()
{
    QFETCH(QString, input);
    QFETCH(int, state);
    QFETCH(int, wrongIndex);
    QFETCH(QString, wrongText);
    QFETCH(QStringList, addresses);

    ZelEmailListValidator validator;
    QString text = input;
    // An arbitrary cursor position, beyond the end of the shorter inputs. validate() has to hand
    // it back unchanged, like the text.
    int pos = 3;
    QCOMPARE(int(validator.validate(text, pos)), state);
    QCOMPARE(text, input);
    QCOMPARE(pos, 3);
    QCOMPARE(validator.invalidTokenIndex(input), wrongIndex);
    // No real start or length is negative, so a -7 that survives proves that the outputs are left
    // alone when no entry is wrong.
    int start = -7;
    int length = -7;
    QCOMPARE(validator.invalidTokenRange(input, start, length), wrongIndex >= 0);
    if (wrongIndex >= 0) {
        QCOMPARE(input.mid(start, length), wrongText);
    } else {
        QCOMPARE(start, -7);
        QCOMPARE(length, -7);
    }
    QCOMPARE(validator.addresses(input), addresses);
}

void tst_ZelEmailListValidator::fixup_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("fixed");

    QTest::newRow("blanks and empty entries") << " a@x.org ;; , b@y.org , "
                                              << "a@x.org, b@y.org";
    QTest::newRow("quoted separators kept") << "\"a, b\"@x.org,\"N; M\" <c@y.org>"
                                            << "\"a, b\"@x.org, \"N; M\" <c@y.org>";
    // Fixing up tidies the layout only. Dropping an unfinished address here would lose what the
    // user typed.
    QTest::newRow("wrong entries kept") << "a@,b"
                                        << "a@, b";
    QTest::newRow("nothing") << " , "
                             << "";
}

void tst_ZelEmailListValidator::fixup()
{
    QFETCH(QString, input);
    QFETCH(QString, fixed);

    ZelEmailListValidator validator;
    QString text = input;
    validator.fixup(text);
    QCOMPARE(text, fixed);
}

void tst_ZelEmailListValidator::separators()
{
    ZelEmailListValidator validator;
    QCOMPARE(validator.separators(), QStringLiteral(",;"));
    const QString list = QStringLiteral("a@x.org; b@y.org");

    validator.setSeparators(QStringLiteral(","));
    // The semicolon is no separator now: one wrong entry.
    QCOMPARE(validator.invalidTokenIndex(list), 0);
    validator.setProperty("separators", QStringLiteral(" ;"));
    QCOMPARE(validator.invalidTokenIndex(list), -1);
    // Nothing usable: the default again.
    validator.setSeparators(QStringLiteral("\"\\"));
    QCOMPARE(validator.separators(), QStringLiteral(",;"));
}

void tst_ZelEmailListValidator::lineEditTakesEveryKey()
{
    // Blanks that a single address refuses are typed into a list.
    QLineEdit edit;
    // QLineEdit does not take ownership of a validator, so the edit is also passed as its parent
    // and deletes it.
    edit.setValidator(new ZelEmailListValidator(&edit));
    // QLineEdit refuses a key when the validator answers Invalid, so each prefix of this text has
    // to be at least Intermediate.
    QTest::keyClicks(&edit, QStringLiteral("Ann Smith <a@x.org>, b@y.org"));
    QCOMPARE(edit.text(), QStringLiteral("Ann Smith <a@x.org>, b@y.org"));
    QVERIFY(edit.hasAcceptableInput());
    QTest::keyClicks(&edit, QStringLiteral(", c@"));
    QVERIFY(!edit.hasAcceptableInput());
}

QTEST_MAIN(tst_ZelEmailListValidator)
#include "tst_zelemaillistvalidator.moc"
