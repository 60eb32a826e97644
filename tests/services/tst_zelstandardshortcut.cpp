// Standard shortcuts: defaults, the user's bindings, process-wide changes.

#include "xdgsandbox.h"

#include <zelservices_p.h>
#include <zelstandardshortcut.h>

#include <QCoreApplication>
#include <QThread>
#include <QtTest>

// Checks the standard shortcut lookups against real configuration files in temporary folders. Each
// case starts from empty folders and dropped caches, then optionally writes a zelglobals file, and
// only then asks for shortcuts, because the first lookup fixes what later ones see. Data functions
// build rows of an action, file contents and an expected list, and the matching test function
// feeds them through shortcut() and defaultShortcut(). The sandbox is reached through this global,
// which the main macro at the end of the file defines and which stays null until main() has built
// the sandbox.
extern XdgSandbox *xdgSandbox;

using Id = ZelStandardShortcut::StandardShortcut;
// Key lists travel through test data columns, and addColumn() and QFETCH identify a column's type
// by its meta-type.
Q_DECLARE_METATYPE(QList<QKeySequence>)

namespace
{
// Portable text keeps the expected values independent of the platform's and the language's key
// names. "; " separates alternatives, so "Ctrl+C; Ctrl+Ins" becomes a list of two sequences, while
// a comma would join two presses into one sequence.
QList<QKeySequence> keys(const char *portable)
{
    return QKeySequence::listFromString(QString::fromLatin1(portable), QKeySequence::PortableText);
}
} // namespace

class TestStandardShortcut : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each data row, not just once per test function. Both steps are
    // needed: a leftover file would supply bindings to the next row, and bindings already read
    // would hide the file that the next row writes.
    void init()
    {
        xdgSandbox->clear();
        ZelServicesTesting::resetCaches();
    }

    // Pins four numeric values, so inserting an action ahead of them in the enumeration fails
    // here. It also checks that names map in both directions, that an unknown name gives
    // AccelNone, and that AccelNone itself has no keys.
    void identifiers()
    {
        QCOMPARE(int(ZelStandardShortcut::TextCompletion), 44);
        QCOMPARE(int(ZelStandardShortcut::PrevCompletion), 45);
        QCOMPARE(int(ZelStandardShortcut::NextCompletion), 46);
        QCOMPARE(int(ZelStandardShortcut::SubstringCompletion), 47);
        QCOMPARE(ZelStandardShortcut::name(ZelStandardShortcut::DeleteWordBack), QStringLiteral("DeleteWordBack"));
        QCOMPARE(ZelStandardShortcut::find(QStringLiteral("SubstringCompletion")),
                 ZelStandardShortcut::SubstringCompletion);
        QCOMPARE(ZelStandardShortcut::find(QStringLiteral("NoSuchAction")), ZelStandardShortcut::AccelNone);
        QVERIFY(ZelStandardShortcut::shortcut(ZelStandardShortcut::AccelNone).isEmpty());
    }

    // Pairs each action's own getter with its identifier, so a getter wired to the wrong action
    // shows up as a mismatch in that row. The getters are called while the table is being built,
    // not when the row runs.
    void defaults_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QList<QKeySequence>>("getter");
        QTest::addColumn<QList<QKeySequence>>("expected");

        // Without any configuration the getters give the built-in defaults.
        ZelServicesTesting::resetCaches();
        // Order counts as well as content, because lists compare element by element: Ctrl+C must
        // come first and Ctrl+Ins second.
        QTest::newRow("Copy") << int(Id::Copy) << ZelStandardShortcut::copy() << keys("Ctrl+C; Ctrl+Ins");
        QTest::newRow("Paste") << int(Id::Paste) << ZelStandardShortcut::paste() << keys("Ctrl+V; Shift+Ins");
        QTest::newRow("PasteSelection") << int(Id::PasteSelection) << ZelStandardShortcut::pasteSelection()
                                        << keys("Ctrl+Shift+Ins");
        QTest::newRow("Cut") << int(Id::Cut) << ZelStandardShortcut::cut() << keys("Ctrl+X; Shift+Del");
        QTest::newRow("Undo") << int(Id::Undo) << ZelStandardShortcut::undo() << keys("Ctrl+Z");
        QTest::newRow("Redo") << int(Id::Redo) << ZelStandardShortcut::redo() << keys("Ctrl+Shift+Z");
        QTest::newRow("DeleteWordBack") << int(Id::DeleteWordBack) << ZelStandardShortcut::deleteWordBack()
                                        << keys("Ctrl+Backspace");
        QTest::newRow("DeleteWordForward")
            << int(Id::DeleteWordForward) << ZelStandardShortcut::deleteWordForward() << keys("Ctrl+Del");
        QTest::newRow("BackwardWord") << int(Id::BackwardWord) << ZelStandardShortcut::backwardWord()
                                      << keys("Ctrl+Left");
        QTest::newRow("ForwardWord") << int(Id::ForwardWord) << ZelStandardShortcut::forwardWord()
                                     << keys("Ctrl+Right");
        QTest::newRow("BeginningOfLine") << int(Id::BeginningOfLine) << ZelStandardShortcut::beginningOfLine()
                                         << keys("Home");
        QTest::newRow("EndOfLine") << int(Id::EndOfLine) << ZelStandardShortcut::endOfLine() << keys("End");
        QTest::newRow("RotateUp") << int(Id::RotateUp) << ZelStandardShortcut::rotateUp() << keys("Up");
        QTest::newRow("RotateDown") << int(Id::RotateDown) << ZelStandardShortcut::rotateDown() << keys("Down");
        QTest::newRow("TextCompletion") << int(Id::TextCompletion) << ZelStandardShortcut::completeText()
                                        << keys("Ctrl+E");
        QTest::newRow("PrevCompletion") << int(Id::PrevCompletion) << ZelStandardShortcut::prevCompletion()
                                        << keys("Ctrl+Up");
        QTest::newRow("NextCompletion") << int(Id::NextCompletion) << ZelStandardShortcut::nextCompletion()
                                        << keys("Ctrl+Down");
        QTest::newRow("SubstringCompletion")
            << int(Id::SubstringCompletion) << ZelStandardShortcut::substringCompletion() << keys("Ctrl+T");
        QTest::newRow("ShowCompletions") << int(Id::ShowCompletions) << ZelStandardShortcut::showCompletions()
                                         << keys("Alt+Down");
        QTest::newRow("DeleteCompletionEntry")
            << int(Id::DeleteCompletionEntry) << ZelStandardShortcut::deleteCompletionEntry() << keys("Shift+Del");
    }

    // Three routes must agree: the getter's value captured in the table, a fresh lookup by
    // identifier after init() dropped the caches, and the built-in default, which is asked for
    // separately from the effective binding.
    void defaults()
    {
        QFETCH(int, id);
        QFETCH(QList<QKeySequence>, getter);
        QFETCH(QList<QKeySequence>, expected);
        QCOMPARE(getter, expected);
        QCOMPARE(ZelStandardShortcut::shortcut(Id(id)), expected);
        QCOMPARE(ZelStandardShortcut::defaultShortcut(Id(id)), expected);
    }

    // A key press matches when the one-key sequence of key and modifiers
    // is in the list.
    void matchesKeyEvents()
    {
        // Builds the sequence from a modifier and a key, the two parts a key event carries. Ctrl
        // with E gives the one-press sequence Ctrl+E, which is the default for TextCompletion.
        const QKeySequence pressed(QKeyCombination(Qt::ControlModifier, Qt::Key_E));
        QVERIFY(ZelStandardShortcut::shortcut(ZelStandardShortcut::TextCompletion).contains(pressed));
        QVERIFY(ZelStandardShortcut::paste().contains(QKeySequence(Qt::SHIFT | Qt::Key_Insert)));
    }

    // Each row gives the contents of the user's and the system's zelglobals, the action to look up
    // and the keys it must yield. A null array means that the file isn't written at all, which
    // differs from a file that sets an empty value.
    void userBindings_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("system");
        QTest::addColumn<int>("id");
        QTest::addColumn<QList<QKeySequence>>("expected");

        // Default-constructed and therefore null, which userBindings() tests with isNull() to
        // leave that file out.
        const QByteArray none;
        QTest::newRow("one key") << QByteArray("[Shortcuts]\nTextCompletion=Ctrl+K\n") << none
                                 << int(Id::TextCompletion) << keys("Ctrl+K");
        QTest::newRow("two keys") << QByteArray("[Shortcuts]\nCopy=Ctrl+K; Alt+F1\n") << none << int(Id::Copy)
                                  << keys("Ctrl+K; Alt+F1");
        // The comma makes this one sequence of two presses, so the expected list has a single
        // element. Written with "; " instead, it would be two alternatives.
        QTest::newRow("multi-key sequence")
            << QByteArray("[Shortcuts]\nUndo=Ctrl+X, Ctrl+U\n") << none << int(Id::Undo)
            << QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_X, Qt::CTRL | Qt::Key_U)};
        // A semicolon is both a key and part of the separator. "Ctrl+;; Ctrl+X" has to split at
        // the "; " after the first semicolon, giving Ctrl+; and Ctrl+X.
        QTest::newRow("semicolon key") << QByteArray("[Shortcuts]\nCut=Ctrl+;; Ctrl+X\n") << none << int(Id::Cut)
                                       << QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Semicolon),
                                                              QKeySequence(Qt::CTRL | Qt::Key_X)};
        // An entry that is present but empty switches the action's keys off. Only a missing entry,
        // or one without a single usable key, falls back to the default.
        QTest::newRow("empty means no key")
            << QByteArray("[Shortcuts]\nRotateUp=\n") << none << int(Id::RotateUp) << QList<QKeySequence>();
        // Nothing usable remains after the unknown key is rejected, so the default Ctrl+Shift+Z
        // applies. In the next row Ctrl+Y survives and replaces the default, without being added
        // to it.
        QTest::newRow("unknown names keep the default")
            << QByteArray("[Shortcuts]\nRedo=Bogus+Thing\n") << none << int(Id::Redo) << keys("Ctrl+Shift+Z");
        QTest::newRow("unknown names are dropped")
            << QByteArray("[Shortcuts]\nRedo=Bogus+Thing; Ctrl+Y\n") << none << int(Id::Redo) << keys("Ctrl+Y");
        QTest::newRow("show completions") << QByteArray("[Shortcuts]\nShowCompletions=Ctrl+Space\n") << none
                                          << int(Id::ShowCompletions) << keys("Ctrl+Space");
        QTest::newRow("delete completion entry") << QByteArray("[Shortcuts]\nDeleteCompletionEntry=Ctrl+Shift+D\n")
                                                 << none << int(Id::DeleteCompletionEntry) << keys("Ctrl+Shift+D");
        QTest::newRow("other actions keep defaults")
            << QByteArray("[Shortcuts]\nCopy=Ctrl+K\n") << none << int(Id::Paste) << keys("Ctrl+V; Shift+Ins");
        QTest::newRow("other groups do not count")
            << QByteArray("[General]\nCopy=Ctrl+K\n") << none << int(Id::Copy) << keys("Ctrl+C; Ctrl+Ins");
        QTest::newRow("system file") << none << QByteArray("[Shortcuts]\nNextCompletion=Alt+N\n")
                                     << int(Id::NextCompletion) << keys("Alt+N");
        // Both files bind the same action, and the user's Alt+M replaces the system's Alt+N; the
        // two lists aren't merged.
        QTest::newRow("user beats system")
            << QByteArray("[Shortcuts]\nNextCompletion=Alt+M\n") << QByteArray("[Shortcuts]\nNextCompletion=Alt+N\n")
            << int(Id::NextCompletion) << keys("Alt+M");
    }

    // The files must be in place before shortcut() is called, since that lookup is the first one
    // after init() and its result is kept.
    void userBindings()
    {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, system);
        QFETCH(int, id);
        QFETCH(QList<QKeySequence>, expected);
        if (!user.isNull())
            QVERIFY(XdgSandbox::write(xdgSandbox->userFile(QStringLiteral("zelglobals")), user));
        if (!system.isNull())
            QVERIFY(XdgSandbox::write(xdgSandbox->systemFile(QStringLiteral("zelglobals")), system));
        QCOMPARE(ZelStandardShortcut::shortcut(Id(id)), expected);
        // The default stays what it was.
        QCOMPARE(ZelStandardShortcut::defaultShortcut(Id(id)).isEmpty(), false);
    }

    // The second write changes the file on disk, yet the lookup still answers Ctrl+K. An edited
    // file therefore takes effect only after the caches are dropped, which within these tests is
    // the job of init().
    void readOncePerProcess()
    {
        const QString path = xdgSandbox->userFile(QStringLiteral("zelglobals"));
        QVERIFY(XdgSandbox::write(path, "[Shortcuts]\nTextCompletion=Ctrl+K\n"));
        QCOMPARE(ZelStandardShortcut::completeText(), keys("Ctrl+K"));
        QVERIFY(XdgSandbox::write(path, "[Shortcuts]\nTextCompletion=Ctrl+J\n"));
        QCOMPARE(ZelStandardShortcut::completeText(), keys("Ctrl+K"));
    }

    // A binding set at run time must win over the file, reach the getter as well as the lookup by
    // identifier, and be visible in other threads. The Copy entry in the file is there to show
    // that setting one action doesn't stop the others from being read.
    void setShortcutForEveryone()
    {
        QVERIFY(XdgSandbox::write(xdgSandbox->userFile(QStringLiteral("zelglobals")),
                                  "[Shortcuts]\nTextCompletion=Ctrl+K\nCopy=Alt+C\n"));
        // Set before anything was read: the user's other bindings still count.
        ZelStandardShortcut::setShortcut(ZelStandardShortcut::TextCompletion, keys("F5"));
        QCOMPARE(ZelStandardShortcut::shortcut(ZelStandardShortcut::TextCompletion), keys("F5"));
        QCOMPARE(ZelStandardShortcut::completeText(), keys("F5"));
        QCOMPARE(ZelStandardShortcut::copy(), keys("Alt+C"));

        // Written by the worker and read here only after wait() has returned, so the two threads
        // never use the list at the same time.
        QList<QKeySequence> seenElsewhere;
        QThread *thread = QThread::create([&seenElsewhere] {
            seenElsewhere = ZelStandardShortcut::shortcut(ZelStandardShortcut::TextCompletion);
        });
        thread->start();
        QVERIFY(thread->wait(10000));
        delete thread;
        QCOMPARE(seenElsewhere, keys("F5"));

        // Setting an empty list leaves the action without keys; it doesn't bring back Ctrl+K from
        // the file or the default Ctrl+E. The built-in default is reported unchanged.
        ZelStandardShortcut::setShortcut(ZelStandardShortcut::TextCompletion, {});
        QVERIFY(ZelStandardShortcut::completeText().isEmpty());
        QCOMPARE(ZelStandardShortcut::defaultShortcut(ZelStandardShortcut::TextCompletion), keys("Ctrl+E"));
    }
};

ZEL_XDG_TEST_MAIN(TestStandardShortcut, QCoreApplication)
#include "tst_zelstandardshortcut.moc"
