// Mouse pointer auto-hiding while typing.

#include <zelcursor.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QtTest>

namespace
{
// A line edit that passes its events to the service itself.
class PassingLineEdit : public QLineEdit
{
public:
    // The service sees the event before the line edit does. Its result is dropped, so the line
    // edit handles the event in either case.
    bool event(QEvent *e) override
    {
        ZelCursor::autoHideEventFilter(this, e);
        return QLineEdit::event(e);
    }
};

// Both checks are needed: without WA_SetCursor, cursor() reports the shape inherited from the
// parent, which would say nothing about this widget.
bool isHidden(const QWidget &w)
{
    return w.testAttribute(Qt::WA_SetCursor) && w.cursor().shape() == Qt::BlankCursor;
}
} // namespace

class TestCursor : public QObject
{
    Q_OBJECT

private:
    // Owns both line edits as their parent. The pointers edit and other are valid only from
    // makeWindow() until the window is deleted.
    QWidget *window = nullptr;
    QLineEdit *edit = nullptr;
    QLineEdit *other = nullptr;

    // With custom set, edit hands its events to the service itself, and setAutoHideCursor() is
    // told so; otherwise a plain QLineEdit is used.
    void makeWindow(bool custom)
    {
        delete window;
        window = new QWidget;
        edit = custom ? new PassingLineEdit : new QLineEdit;
        edit->setParent(window);
        other = new QLineEdit(window);
        other->move(0, 40);
        window->resize(200, 100);
        window->show();
        // A widget gets keyboard focus only in an active window, so activation is awaited before
        // setFocus(), and the focus itself is awaited after it.
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        // Switched on last, once the focus has settled, so the showing and focusing above happen
        // while auto-hiding is still off.
        ZelCursor::setAutoHideCursor(edit, true, custom);
    }

private Q_SLOTS:
    void cleanup()
    {
        // Runs after each row, also a failed one. The pointer is reset because makeWindow()
        // deletes it first, which is harmless for null but not for a window already gone.
        delete window;
        window = nullptr;
    }

    void keysThatHide_data()
    {
        QTest::addColumn<bool>("custom");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("hides");
        // Each key is tried on both routes, which must give the same result.
        for (const bool custom : {false, true}) {
            const char *how = custom ? "passed" : "filtered";
            QTest::addRow("%s letter", how) << custom << int(Qt::Key_A) << 0 << true;
            QTest::addRow("%s shifted letter", how) << custom << int(Qt::Key_A) << int(Qt::ShiftModifier) << true;
            QTest::addRow("%s space", how) << custom << int(Qt::Key_Space) << 0 << true;
            // Backspace and Delete type no character but edit the text, so they hide the pointer
            // as letters do. Arrows, a lone modifier, shortcuts and function keys leave it
            // visible.
            QTest::addRow("%s backspace", how) << custom << int(Qt::Key_Backspace) << 0 << true;
            QTest::addRow("%s delete", how) << custom << int(Qt::Key_Delete) << 0 << true;
            QTest::addRow("%s left arrow", how) << custom << int(Qt::Key_Left) << 0 << false;
            QTest::addRow("%s shift alone", how) << custom << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << false;
            QTest::addRow("%s ctrl+c", how) << custom << int(Qt::Key_C) << int(Qt::ControlModifier) << false;
            QTest::addRow("%s F2", how) << custom << int(Qt::Key_F2) << 0 << false;
        }
    }

    void keysThatHide()
    {
        QFETCH(bool, custom);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, hides);
        makeWindow(custom);
        QVERIFY(!isHidden(*edit));
        // Sends a press and a release, so the pointer also has to stay hidden through the release.
        QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(isHidden(*edit), hides);
    }

    void eventsThatShow_data()
    {
        QTest::addColumn<bool>("custom");
        QTest::addColumn<QString>("what");
        for (const bool custom : {false, true}) {
            const char *how = custom ? "passed" : "filtered";
            // All but the last reach the widget as events; "switch off" is a call to the service
            // while the pointer is hidden.
            for (const char *what : {"move", "press", "wheel", "leave", "focus out", "hide", "disable", "switch off"})
                QTest::addRow("%s %s", how, what) << custom << QString::fromLatin1(what);
        }
    }

    void eventsThatShow()
    {
        QFETCH(bool, custom);
        QFETCH(QString, what);
        makeWindow(custom);
        QTest::keyClick(edit, Qt::Key_X);
        // Makes sure there is something to undo; otherwise the final check would pass even if
        // typing had never hidden the pointer.
        QVERIFY(isHidden(*edit));

        const QPointF inside(5, 5);
        if (what == QLatin1String("move")) {
            // Built by hand and sent directly, so the test doesn't depend on where the real
            // pointer is. sendEvent() returns after delivery, so the event can live on the stack.
            QMouseEvent e(QEvent::MouseMove, inside, edit->mapToGlobal(inside), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(edit, &e);
        } else if (what == QLatin1String("press")) {
            QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, inside.toPoint());
        } else if (what == QLatin1String("wheel")) {
            QWheelEvent e(inside, edit->mapToGlobal(inside), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(edit, &e);
        } else if (what == QLatin1String("leave")) {
            QEvent e(QEvent::Leave);
            QApplication::sendEvent(edit, &e);
        } else if (what == QLatin1String("focus out")) {
            // Moving the focus to the sibling makes Qt send the focus-out event to edit.
            other->setFocus();
            QTRY_VERIFY(other->hasFocus());
        } else if (what == QLatin1String("hide")) {
            edit->hide();
        } else if (what == QLatin1String("disable")) {
            edit->setEnabled(false);
        } else if (what == QLatin1String("switch off")) {
            ZelCursor::setAutoHideCursor(edit, false);
        }
        QVERIFY(!isHidden(*edit));
    }

    void restoresOwnCursor()
    {
        makeWindow(false);
        // Set after auto-hiding was switched on, so the service has to pick up the cursor in use
        // when typing starts, not the one from when it was enabled.
        edit->setCursor(Qt::CrossCursor);
        QTest::keyClick(edit, Qt::Key_X);
        QVERIFY(isHidden(*edit));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(edit, &leave);
        QCOMPARE(edit->cursor().shape(), Qt::CrossCursor);

        // Without a cursor of its own it goes back to inheriting one.
        edit->unsetCursor();
        // Now there is no cursor to put back, so WA_SetCursor has to be cleared again. Setting an
        // arrow instead would stop the widget from following its parent's cursor.
        QTest::keyClick(edit, Qt::Key_X);
        QApplication::sendEvent(edit, &leave);
        QVERIFY(!edit->testAttribute(Qt::WA_SetCursor));
    }

    void onlyTheFocusedWidget()
    {
        makeWindow(false);
        // Enabled for both, so other stays visible only because the typing happens in edit.
        ZelCursor::setAutoHideCursor(other, true);
        QTest::keyClick(edit, Qt::Key_X);
        QVERIFY(isHidden(*edit));
        QVERIFY(!isHidden(*other));
    }

    void withoutAutoHiding()
    {
        makeWindow(false);
        QTest::keyClick(other, Qt::Key_X); // not enabled for other
        QVERIFY(!isHidden(*other));
        // A widget that was never enabled gets false even with a null event, and the call below
        // must accept a null widget; reaching the end of the test is the check for that.
        QVERIFY(!ZelCursor::autoHideEventFilter(other, nullptr));
        ZelCursor::setAutoHideCursor(nullptr, true);
    }

    void switchedOffStaysOff()
    {
        makeWindow(false);
        ZelCursor::setAutoHideCursor(edit, false);
        QTest::keyClick(edit, Qt::Key_X);
        QVERIFY(!isHidden(*edit));
    }

    void destroyedWidget()
    {
        makeWindow(true);
        QTest::keyClick(edit, Qt::Key_X);
        // Destroyed while its pointer is hidden, the moment when the service has most to forget. A
        // leftover entry could otherwise be taken for the new widget's.
        delete edit;
        edit = nullptr;
        // A new widget, possibly at the same address, starts without state.
        auto *fresh = new QLineEdit(window);
        fresh->setFocus();
        QTest::keyClick(fresh, Qt::Key_X);
        QVERIFY(!isHidden(*fresh));
    }
};

QTEST_MAIN(TestCursor)
#include "tst_zelcursor.moc"
