// An application started in a German environment shows the library's
// German texts. Runs with LANG=de_DE.UTF-8 and the other locale variables
// unset; also started by tst_zelstartup against a moved copy of the library.

#include <zelhistorycombobox.h>
#include <zellineedit.h>
#include <zelstartup_p.h>

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QtTest>

class TestStartupLanguage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void systemLocale()
    {
        QCOMPARE(QLocale::system().name(), QStringLiteral("de_DE"));
    }

    void catalogRoot()
    {
        const QString expected =
            qEnvironmentVariable("ZEL_EXPECTED_CATALOG_ROOT", QStringLiteral(ZEL_BUILD_DATADIR "/"));
        QCOMPARE(QDir(ZelStartupTesting::catalogRoot()).canonicalPath(), QDir(expected).canonicalPath());
    }

    void germanTexts()
    {
        // Through the classes' own translation contexts.
        QCOMPARE(ZelLineEdit::tr("C&lear", "@action:inmenu"), QStringLiteral("&Leeren"));
        QCOMPARE(ZelLineEdit::tr("Text Completion", "@title:menu"), QString::fromUtf8("Textvervollständigung"));
        QCOMPARE(ZelLineEdit::tr("Dropdown List && Automatic", "@item:inmenu Text Completion"),
                 QStringLiteral("Auswahlliste && automatisch"));
        QCOMPARE(ZelHistoryComboBox::tr("Clear &History", "@action:inmenu"), QStringLiteral("&Verlauf leeren"));
    }
};

int main(int argc, char **argv)
{
    // Exactly what the environment says, whatever ran the test.
    QApplication app(argc, argv);
    TestStartupLanguage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zelstartuplang.moc"
