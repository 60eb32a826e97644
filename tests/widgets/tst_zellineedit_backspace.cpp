// Backspace and Delete with the process-wide "Backspace performs completion"
// setting. The setting is read once, by the first line edit of the process,
// from the application's own configuration file; so main() writes that file
// before any line edit exists. The same source is built twice: with
// ZEL_BACKSPACE_COMPLETES set in the environment (the entry is written with
// that value) and without it (no configuration file: the default, false).

#include <zelcompletion.h>
#include <zelcompletionbox.h>
#include <zellineedit.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "fixtures/configsandbox.h"
#include "fixtures/lineeditfixture.h"

namespace
{
bool configuredValue()
{
    const QByteArray value = qgetenv("ZEL_BACKSPACE_COMPLETES");
    return value == "true" || value == "1" || value == "yes" || value == "on";
}
}

class tst_ZelLineEditBackspace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void backspace_data();
    void backspace();
    void laterConfigurationChangeIsNotSeen();
};

void tst_ZelLineEditBackspace::backspace_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("setting"); // the row applies to this setting only
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<QString>("expectedSelection");
    QTest::addColumn<QStringList>("rows"); // popup rows; empty: hidden

    const int autoMode = ZelCompletion::CompletionAuto;
    const int shortAuto = ZelCompletion::CompletionShortAuto;
    const int dropdown = ZelCompletion::CompletionDropdown;
    const int dropdownAuto = ZelCompletion::CompletionDropdownAuto;
    const int bs = Qt::Key_Backspace;
    const int del = Qt::Key_Delete;
    const QStringList none;
    const QStringList helpHello{QStringLiteral("help"), QStringLiteral("hello")};

    // "hel" suggests "help"; Backspace removes the tail and the "l".
    QTest::newRow("auto, off") << autoMode << "hel" << bs << false << "he"
                               << "" << none;
    QTest::newRow("auto, on") << autoMode << "hel" << bs << true << "help"
                              << "lp" << none;
    QTest::newRow("short auto, off") << shortAuto << "hell" << bs << false << "hel"
                                     << "" << none;
    QTest::newRow("short auto, on") << shortAuto << "hell" << bs << true << "hel"
                                    << "" << none; // no longer unique
    QTest::newRow("auto, delete, off") << autoMode << "hel" << del << false << "hel"
                                       << "" << none;
    QTest::newRow("auto, delete, on") << autoMode << "hel" << del << true << "hel"
                                      << "" << none;
    QTest::newRow("dropdown, off") << dropdown << "hel" << bs << false << "he"
                                   << "" << helpHello;
    QTest::newRow("dropdown, on") << dropdown << "hel" << bs << true << "he"
                                  << "" << helpHello;
    QTest::newRow("dropdown auto, off") << dropdownAuto << "hel" << bs << false << "he"
                                        << "" << helpHello;
    QTest::newRow("dropdown auto, on") << dropdownAuto << "hel" << bs << true << "help"
                                       << "lp" << helpHello;
    QTest::newRow("dropdown auto, delete, on") << dropdownAuto << "hel" << del << true << "hel"
                                               << "" << helpHello;
}

void tst_ZelLineEditBackspace::backspace()
{
    QFETCH(int, mode);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(bool, setting);
    QFETCH(QString, expectedText);
    QFETCH(QString, expectedSelection);
    QFETCH(QStringList, rows);
    const int dropdown = ZelCompletion::CompletionDropdown;

    if (setting != configuredValue()) {
        QSKIP("Row for the other value of the setting");
    }

    const LineEditFixture<QWidget> f{ZelCompletion::CompletionMode(mode),
                                     {QStringLiteral("help"), QStringLiteral("hello")}};
    ZelLineEdit *edit = f.edit;

    QTest::keyClicks(edit, typed);
    if (key == Qt::Key_Delete) {
        // A keyboard sends Delete with the DEL character as its text; QTest sends none.
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_Delete, QString(QChar(0x7f)), Qt::NoModifier);
    } else {
        QTest::keyClick(edit, Qt::Key(key));
    }
    QCOMPARE(edit->text(), expectedText);
    QCOMPARE(edit->selectedText(), expectedSelection);
    // Switched off for this one key only; CompletionDropdown never writes inline.
    QCOMPARE(edit->autoSuggest(), mode != dropdown);
    QCOMPARE(f.boxVisible(), !rows.isEmpty());
    if (!rows.isEmpty()) {
        QCOMPARE(f.box()->items(), rows);
    }
}

void tst_ZelLineEditBackspace::laterConfigurationChangeIsNotSeen()
{
    // Rewrite the file with the opposite value: line edits created from now
    // on still use the value read by the first one.
    const QString path = QDir(qEnvironmentVariable("XDG_CONFIG_HOME"))
                             .filePath(QCoreApplication::applicationName() + QStringLiteral("rc"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    file.write(configuredValue() ? "[General]\nBackspace performs completion=false\n"
                                 : "[General]\nBackspace performs completion=true\n");
    file.close();

    ZelLineEdit edit;
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.completionObject()->setItems({QStringLiteral("help"), QStringLiteral("hello")});
    edit.setCompletionMode(ZelCompletion::CompletionAuto);
    QTest::keyClicks(&edit, QStringLiteral("hel"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), configuredValue() ? QStringLiteral("help") : QStringLiteral("he"));
}

int main(int argc, char **argv)
{
    ConfigSandbox config;
    if (!config.enter()) {
        return 1;
    }

    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("tst_zellineedit_backspace"));
    if (qEnvironmentVariableIsSet("ZEL_BACKSPACE_COMPLETES")) {
        // Written the way a person writes it: spaces in the key, any letter case.
        QFile file(QDir(config.path()).filePath(QStringLiteral("tst_zellineedit_backspacerc")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
            return 1;
        }
        file.write("# written by the test\n[General]\nBackspace performs completion = ");
        file.write(qgetenv("ZEL_BACKSPACE_COMPLETES"));
        file.write("\n");
    }

    tst_ZelLineEditBackspace test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zellineedit_backspace.moc"
