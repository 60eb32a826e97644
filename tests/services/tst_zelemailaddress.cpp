// Which texts count as one bare e-mail address.

#include <zelemailaddress.h>

#include <QtTest>

class TestEmailAddress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isValidSimpleAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");

        const QString local64(64, QLatin1Char('a'));
        const QString label63(63, QLatin1Char('b'));
        // 64 + 1 + 63 + 1 + 63 + 1 + 61 = 254
        const QString longest = local64 + QLatin1Char('@') + label63 + QLatin1Char('.') + label63 + QLatin1Char('.')
            + QString(61, QLatin1Char('c'));

        // good
        QTest::newRow("plain") << "john@example.com" << true;
        QTest::newRow("one label") << "root@localhost" << true;
        QTest::newRow("dots in local part") << "first.middle.last@example.org" << true;
        QTest::newRow("all atext") << "!#$%&'*+-/=?^_`{|}~@example.com" << true;
        QTest::newRow("digits") << "123@456.789" << true;
        QTest::newRow("hyphens inside labels") << "a@my-host.ex-ample.com" << true;
        QTest::newRow("non-ASCII local part") << QString::fromUtf8("jürgen@example.de") << true;
        QTest::newRow("non-ASCII domain") << QString::fromUtf8("info@bücher.de") << true;
        QTest::newRow("CJK") << QString::fromUtf8("用户@例子.广告") << true;
        QTest::newRow("non-BMP letter") << QString::fromUtf8("\xf0\x90\x90\x80@example.com") << true;
        QTest::newRow("quoted with space") << "\"john smith\"@example.com" << true;
        QTest::newRow("quoted with escaped quote") << "\"a\\\"b\"@example.com" << true;
        QTest::newRow("quoted with escaped backslash") << "\"a\\\\\"@example.com" << true;
        QTest::newRow("quoted with at sign") << "\"a@b\"@example.com" << true;
        QTest::newRow("quoted with dots") << "\"..a..\"@example.com" << true;
        QTest::newRow("IPv4 literal") << "user@[192.168.0.1]" << true;
        QTest::newRow("IPv6 literal") << "user@[IPv6:2001:db8::1]" << true;
        QTest::newRow("IPv6 full") << "user@[IPv6:2001:0db8:0000:0000:0000:ff00:0042:8329]" << true;
        QTest::newRow("IPv6 loopback") << "user@[IPv6:::1]" << true;
        QTest::newRow("IPv6 with IPv4 tail") << "user@[IPv6:::ffff:192.0.2.1]" << true;
        QTest::newRow("64 code units of local part") << local64 + QStringLiteral("@example.com") << true;
        QTest::newRow("254 code units") << longest << true;

        // bad
        QTest::newRow("empty") << "" << false;
        QTest::newRow("no at sign") << "john.example.com" << false;
        QTest::newRow("only at sign") << "@" << false;
        QTest::newRow("no local part") << "@example.com" << false;
        QTest::newRow("no domain") << "john@" << false;
        QTest::newRow("two at signs") << "a@b@example.com" << false;
        QTest::newRow("leading dot") << ".john@example.com" << false;
        QTest::newRow("trailing dot") << "john.@example.com" << false;
        QTest::newRow("double dot") << "jo..hn@example.com" << false;
        QTest::newRow("space in local part") << "john smith@example.com" << false;
        QTest::newRow("comma") << "a,b@example.com" << false;
        QTest::newRow("parenthesis") << "a(b)@example.com" << false;
        QTest::newRow("comment") << "john(comment)@example.com" << false;
        QTest::newRow("display name") << "John <john@example.com>" << false;
        QTest::newRow("angle brackets") << "<john@example.com>" << false;
        QTest::newRow("leading space") << " john@example.com" << false;
        QTest::newRow("trailing space") << "john@example.com " << false;
        QTest::newRow("trailing line feed") << "john@example.com\n" << false;
        QTest::newRow("two addresses") << "a@example.com, b@example.com" << false;
        QTest::newRow("non-ASCII symbol") << QString::fromUtf8("a☺@example.com") << false;
        QTest::newRow("no-break space") << QString::fromUtf8("a\u00a0b@example.com") << false;
        QTest::newRow("unpaired surrogate")
            << QString(QStringLiteral("a") + QChar(0xd800) + QStringLiteral("@x.com")) << false;
        QTest::newRow("unclosed quote") << "\"john@example.com" << false;
        QTest::newRow("text after quote") << "\"john\"x@example.com" << false;
        QTest::newRow("quote inside dot-atom") << "jo\"hn\"@example.com" << false;
        QTest::newRow("escape before closing quote") << "\"john\\\"@example.com" << false;
        QTest::newRow("control character in quotes")
            << QString(QStringLiteral("\"a") + QChar(1) + QStringLiteral("\"@x.com")) << false;
        QTest::newRow("domain leading dot") << "a@.example.com" << false;
        QTest::newRow("domain trailing dot") << "a@example.com." << false;
        QTest::newRow("domain double dot") << "a@example..com" << false;
        QTest::newRow("label leading hyphen") << "a@-example.com" << false;
        QTest::newRow("label trailing hyphen") << "a@example-.com" << false;
        QTest::newRow("underscore in domain") << "a@ex_ample.com" << false;
        QTest::newRow("64-character label")
            << QStringLiteral("a@") + QString(64, QLatin1Char('b')) + QStringLiteral(".com") << false;
        QTest::newRow("65 code units of local part") << local64 + QStringLiteral("a@example.com") << false;
        QTest::newRow("255 code units") << longest + QLatin1Char('c') << false;
        QTest::newRow("IPv4 out of range") << "user@[192.168.0.256]" << false;
        QTest::newRow("IPv4 three parts") << "user@[192.168.0]" << false;
        QTest::newRow("IPv4 five parts") << "user@[1.2.3.4.5]" << false;
        QTest::newRow("IPv6 without tag") << "user@[2001:db8::1]" << false;
        QTest::newRow("IPv6 two gaps") << "user@[IPv6:1::2::3]" << false;
        QTest::newRow("IPv6 too many groups") << "user@[IPv6:1:2:3:4:5:6:7:8:9]" << false;
        QTest::newRow("IPv6 too few groups") << "user@[IPv6:1:2:3:4:5:6:7]" << false;
        QTest::newRow("IPv6 long group") << "user@[IPv6:12345::1]" << false;
        QTest::newRow("IPv6 trailing colon") << "user@[IPv6:1:2:3:4:5:6:7:]" << false;
        QTest::newRow("empty literal") << "user@[]" << false;
        QTest::newRow("unclosed literal") << "user@[192.168.0.1" << false;
        QTest::newRow("literal with text after") << "user@[192.168.0.1].com" << false;
    }

    void isValidSimpleAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(ZelEmailAddress::isValidSimpleAddress(address), valid);
    }

    // Megabytes of input are answered, not chewed on.
    void hugeInputs_data()
    {
        QTest::addColumn<QString>("address");
        const qsizetype n = 8 * 1024 * 1024;
        QTest::newRow("dots") << QString(n, QLatin1Char('.'));
        QTest::newRow("letters then at") << QString(n, QLatin1Char('a')) + QStringLiteral("@example.com");
        QTest::newRow("open quote") << QLatin1Char('"') + QString(n, QLatin1Char('\\'));
        QTest::newRow("at signs") << QString(n, QLatin1Char('@'));
        QTest::newRow("long domain") << QStringLiteral("a@") + QString(n, QLatin1Char('b'));
    }

    void hugeInputs()
    {
        QFETCH(QString, address);
        QVERIFY(!ZelEmailAddress::isValidSimpleAddress(address));
    }
};

QTEST_APPLESS_MAIN(TestEmailAddress)
#include "tst_zelemailaddress.moc"
