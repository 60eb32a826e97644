// Action restrictions from the user's and the administrator's files.

#include "xdgsandbox.h"

#include <zelauthorized.h>
#include <zelservices_p.h>

#include <QCoreApplication>
#include <QtTest>

extern XdgSandbox *xdgSandbox;

// Each row describes up to three zelglobals files, in the user's, the system and the lower system
// folder, and the answer expected once they are read together.
class TestAuthorized : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each row. Both steps are needed: files left in the sandbox would leak into the
    // next row, and so could an answer cached from files that are gone.
    void init()
    {
        xdgSandbox->clear();
        ZelServicesTesting::resetCaches();
    }

    void authorize_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("system");
        QTest::addColumn<QByteArray>("lowerSystem");
        QTest::addColumn<bool>("expected");

        // A null array means that the file isn't written at all, which differs from an empty file;
        // authorize() tells them apart with isNull().
        const QByteArray none;
        const QByteArray denied("[Action Restrictions]\nlineedit_text_completion=false\n");
        const QByteArray allowed("[Action Restrictions]\nlineedit_text_completion=true\n");
        QTest::newRow("no files") << none << none << none << true;
        QTest::newRow("user denies") << denied << none << none << false;
        QTest::newRow("user allows") << allowed << none << none << true;
        // A restriction counts only for the action it names, and only inside the right group, as
        // the next row shows.
        QTest::newRow("other action denied")
            << QByteArray("[Action Restrictions]\nshell_access=false\n") << none << none << true;
        QTest::newRow("other group") << QByteArray("[General]\nlineedit_text_completion=false\n") << none << none
                                     << true;
        // Besides "false", the values "0", "No" and "OFF" deny too, so letter case doesn't matter.
        QTest::newRow("0") << QByteArray("[Action Restrictions]\nlineedit_text_completion=0\n") << none << none
                           << false;
        QTest::newRow("No") << QByteArray("[Action Restrictions]\nlineedit_text_completion=No\n") << none << none
                            << false;
        QTest::newRow("OFF") << QByteArray("[Action Restrictions]\nlineedit_text_completion=OFF\n") << none << none
                             << false;
        // A value that can't be read as a boolean restricts nothing, and neither does an empty
        // one.
        QTest::newRow("not a boolean") << QByteArray("[Action Restrictions]\nlineedit_text_completion=later\n") << none
                                       << none << true;
        QTest::newRow("empty value") << QByteArray("[Action Restrictions]\nlineedit_text_completion=\n") << none << none
                                     << true;
        QTest::newRow("system denies") << none << denied << none << false;
        QTest::newRow("lower system folder denies") << none << none << denied << false;
        // One denial in any of the three files is enough. An "allowed" from the user's file, or
        // from a higher system folder, doesn't cancel it.
        QTest::newRow("user cannot lift system restriction") << allowed << denied << none << false;
        QTest::newRow("user cannot lift lower system restriction") << allowed << allowed << denied << false;
        QTest::newRow("user restricts what system allows") << denied << allowed << none << false;
        // Holds a byte that is never valid in UTF-8, a group header without its closing bracket
        // and a line without a key. Reading it must end in the default, which is allowed.
        QTest::newRow("garbage") << QByteArray("\x01\x02\xff[Action Restrictions\n=\n") << none << none << true;
    }

    void authorize()
    {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, system);
        QFETCH(QByteArray, lowerSystem);
        QFETCH(bool, expected);
        const QString name = QStringLiteral("zelglobals");
        if (!user.isNull())
            QVERIFY(XdgSandbox::write(xdgSandbox->userFile(name), user));
        if (!system.isNull())
            QVERIFY(XdgSandbox::write(xdgSandbox->systemFile(name), system));
        if (!lowerSystem.isNull())
            QVERIFY(XdgSandbox::write(xdgSandbox->lowerSystemFile(name), lowerSystem));
        QCOMPARE(ZelAuthorized::authorize(QStringLiteral("lineedit_text_completion")), expected);
        // Asked in every row, also where the first action is denied: an action that none of the
        // files names stays allowed.
        QVERIFY(ZelAuthorized::authorize(QStringLiteral("some_other_action")));
    }
};

ZEL_XDG_TEST_MAIN(TestAuthorized, QCoreApplication)
#include "tst_zelauthorized.moc"
