// The e-mail validator on top of the address check.

#include <zelemailvalidator.h>

#include <QLineEdit>
#include <QtTest>

class TestEmailValidator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void validate_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("state");

        QTest::newRow("empty") << "" << int(QValidator::Intermediate);
        QTest::newRow("address") << "john@example.com" << int(QValidator::Acceptable);
        QTest::newRow("quoted address with space") << "\"john smith\"@example.com" << int(QValidator::Acceptable);
        QTest::newRow("local part only") << "john" << int(QValidator::Intermediate);
        QTest::newRow("local part and at") << "john@" << int(QValidator::Intermediate);
        QTest::newRow("unfinished quote") << "\"john" << int(QValidator::Intermediate);
        QTest::newRow("double dot") << "jo..hn@example.com" << int(QValidator::Intermediate);
        QTest::newRow("space") << "john @example.com" << int(QValidator::Invalid);
        QTest::newRow("unfinished quote with space") << "\"john smith" << int(QValidator::Invalid);
        QTest::newRow("leading space") << " john@example.com" << int(QValidator::Invalid);
        QTest::newRow("tab") << "john\t" << int(QValidator::Invalid);
        QTest::newRow("line feed") << "jo\nhn" << int(QValidator::Invalid);
        QTest::newRow("no-break space") << QString::fromUtf8("jo\u00a0hn") << int(QValidator::Invalid);
        QTest::newRow("ideographic space") << QString::fromUtf8("jo\u3000hn") << int(QValidator::Invalid);
        QTest::newRow("paragraph separator") << QString::fromUtf8("jo\u2029hn") << int(QValidator::Invalid);
    }

    void validate()
    {
        QFETCH(QString, input);
        QFETCH(int, state);
        const ZelEmailValidator validator;
        QString text = input;
        int pos = 3;
        QCOMPARE(int(validator.validate(text, pos)), state);
        QCOMPARE(text, input);
        QCOMPARE(pos, 3);
    }

    void fixup_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("surrounding whitespace") << " \t john@example.com \t\n"
                                                << "john@example.com";
        QTest::newRow("inner whitespace stays") << "  a b  "
                                                << "a b";
        QTest::newRow("nothing to do") << "john@example.com"
                                       << "john@example.com";
    }

    void fixup()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const ZelEmailValidator validator;
        validator.fixup(input);
        QCOMPARE(input, expected);
    }

    // In a line edit, whitespace cannot be typed into an unfinished address.
    void inLineEdit()
    {
        QLineEdit edit;
        edit.setValidator(new ZelEmailValidator(&edit));
        QTest::keyClicks(&edit, QStringLiteral("jo hn@example.com"));
        QCOMPARE(edit.text(), QStringLiteral("john@example.com"));
        QVERIFY(edit.hasAcceptableInput());
        edit.clear();
        QTest::keyClicks(&edit, QStringLiteral("john@"));
        QVERIFY(!edit.hasAcceptableInput());
        QCOMPARE(edit.text(), QStringLiteral("john@"));
    }
};

QTEST_MAIN(TestEmailValidator)
#include "tst_zelemailvalidator.moc"
