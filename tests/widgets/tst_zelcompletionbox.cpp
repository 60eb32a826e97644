/*
    This file is part of the ZelCompletion library.
*/

#include <zelcompletion.h>
#include <zelcompletionbox.h>
#include <zellineedit.h>
#include <zelmatch.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>

#include <memory>

#include "fixtures/testdata.h"

namespace
{
// Records what reaches the field after the application-wide filters had their say.
class EventRecorder : public QObject
{
public:
    // One recorded event. The key is meaningful only for key events; mouse presses are stored with
    // key 0, so tests look those up through sawType() rather than saw().
    struct Entry {
        QEvent::Type type;
        int key;
    };
    QList<Entry> entries;

    // Matches type and key together in a linear scan. Modifiers are not recorded, so a Down and a
    // Ctrl+Down give the same answer, and entries pile up until a test clears them.
    bool saw(QEvent::Type type, int key) const
    {
        for (const Entry &e : entries) {
            if (e.type == type && e.key == key) {
                return true;
            }
        }
        return false;
    }

    bool sawType(QEvent::Type type) const
    {
        for (const Entry &e : entries) {
            if (e.type == type) {
                return true;
            }
        }
        return false;
    }

protected:
    // Only observes: it returns false for every event, so the watched widget still handles what is
    // logged. Qt runs application filters before the filters of the receiving object, and one that
    // returns true stops the delivery. An event missing from the entries was therefore consumed
    // before it got to the widget.
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
            // The cast holds for both types because Qt delivers ShortcutOverride as a QKeyEvent
            // too. Another event type added to these cases needs its own branch if it carries no
            // key.
            entries.append({event->type(), static_cast<QKeyEvent *>(event)->key()});
            break;
        case QEvent::MouseButtonPress:
            entries.append({event->type(), 0});
            break;
        default:
            break;
        }
        return false;
    }
};

// Exposes the protected geometry helpers.
class TestBox : public ZelCompletionBox
{
public:
    using ZelCompletionBox::calculateGeometry;
    using ZelCompletionBox::globalPositionHint;
    using ZelCompletionBox::ZelCompletionBox;
};

// A box whose rows place their decoration elsewhere than beside the text, as a
// subclass may ask for.
class PositionedBox : public ZelCompletionBox
{
public:
    using ZelCompletionBox::ZelCompletionBox;
    // Public so that a test can set it before the box is painted; Left is what a plain list row
    // uses.
    QStyleOptionViewItem::Position decorationPosition = QStyleOptionViewItem::Left;

protected:
    // The base call has to come first. It fills the option with the view's values, and a position
    // set before it could be overwritten.
    void initViewItemOption(QStyleOptionViewItem *option) const override
    {
        ZelCompletionBox::initViewItemOption(option);
        option->decorationPosition = decorationPosition;
    }
};

// A top-level window with a focusable button, a scroll bar and a label that
// take no focus, and at the bottom the field (the box's parent).
struct Fixture {
    // Owns the widgets below through Qt's parent chain: window to field, field to box. The raw
    // pointers only borrow, so they must not be deleted in a teardown. A test that deletes the box
    // itself is fine, since a dying child leaves its parent's list, but f.box dangles from then
    // on.
    std::unique_ptr<QWidget> window{new QWidget};
    QPushButton *button = nullptr;
    QScrollBar *scrollBar = nullptr;
    QLabel *label = nullptr;
    QLineEdit *field = nullptr;
    TestBox *box = nullptr;
    EventRecorder recorder;
    EventRecorder otherRecorder;

    // Builds the window without showing it, so tests that need only the list's contents can skip
    // showWindow(). The fixed field width of 300 is the number that the width checks of the box
    // rely on.
    Fixture()
    {
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        button = new QPushButton(QStringLiteral("Other"), window.get());
        button->setFocusPolicy(Qt::StrongFocus);
        scrollBar = new QScrollBar(Qt::Horizontal, window.get());
        scrollBar->setFocusPolicy(Qt::NoFocus);
        label = new QLabel(QStringLiteral("Label"), window.get());
        field = new QLineEdit(window.get());
        field->setFixedWidth(300);
        layout->addWidget(button);
        layout->addWidget(scrollBar);
        layout->addWidget(label);
        layout->addWidget(field);
        // The field as parent makes it the widget that the box is placed against and whose keys it
        // handles. The box is not added to the layout, since it is a window of its own.
        box = new TestBox(field);
        // The field has a recorder to itself. Presses on its neighbours go to the second one, so a
        // test can tell which side an event reached.
        field->installEventFilter(&recorder);
        button->installEventFilter(&otherRecorder);
        scrollBar->installEventFilter(&otherRecorder);
        label->installEventFilter(&otherRecorder);
    }

    // Moves before showing so that the window maps at the requested place, and asks for focus
    // before waiting for activation. Returns false if either wait times out; callers wrap it in
    // QVERIFY, since the focus and key checks mean nothing in an inactive window.
    bool showWindow(const QPoint &pos = QPoint(40, 40))
    {
        window->move(pos);
        window->show();
        window->activateWindow();
        field->setFocus();
        // Tab and clicks move the focus only in the active window.
        return QTest::qWaitForWindowExposed(window.get()) && QTest::qWaitForWindowActive(window.get());
    }

    // Shows the window close above the screen's bottom edge, where the box
    // has no room below the field; returns the window's intended top, or -1.
    int showNearScreenBottom()
    {
        // adjustSize() has to run before the height is read, as a window never shown has no
        // laid-out size yet. On a screen with bottom() 799 and a window 120 high, y is 799 - 120 -
        // 20 = 659; the window ends at row 778 and 21 pixel rows stay free below it.
        const QRect screen = window->screen()->geometry();
        window->adjustSize();
        const int y = screen.bottom() - window->height() - 20;
        return showWindow(QPoint(screen.left() + 40, y)) ? y : -1;
    }

    // Fills the list before showing it, because popup() leaves an empty box hidden. The box comes
    // up with no current row, so tests that need one set it after this call.
    void popup(const QStringList &items)
    {
        box->setItems(items);
        box->popup();
    }
};

// The full screen rectangle, not the part left over by panels. The expected positions in the edge
// tests are computed from it, so they hold only while the box uses the same rectangle.
QRect screenRect(QWidget *w)
{
    return w->screen()->geometry();
}
} // namespace

// Qt Test runs the private slots one after another and calls a slot ending in _data first, to fill
// the table that the test of the same name then reads row by row. The tests build their widgets
// locally, so no box state is carried from one to the next. A new test needs only a slot here and
// a definition below.
class ZelCompletionBoxTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void construction();
    void properties();

    void geometry_data();
    void geometry();
    void geometryWithoutParent();
    void placement();
    void placementAtScreenEdges_data();
    void placementAtScreenEdges();
    void upwardGrowth();
    void showWithoutActivating();
    void followsField();
    void showSendsPostedEvents();

    void rowsPaintLikeStyleRows_data();
    void rowsPaintLikeStyleRows();
    void rowsAtTheElidingLimit();
    void matchedRowsPaintLikeStyleEmphasis_data();
    void matchedRowsPaintLikeStyleEmphasis();
    void partlyMatchedRows_data();
    void partlyMatchedRows();

    void setItems_data();
    void setItems();
    void setItemsNotifiesView();
    void setItemsKeepsBlockingAndCurrentRow();
    void insertItems();
    void popup();

    void movement_data();
    void movement();
    void pageMovement();

    void keys_data();
    void keys();
    void tabOnSingleRowCompletesLineEdit_data();
    void tabOnSingleRowCompletesLineEdit();
    void upWithoutSelectionAboveField();
    void escape_data();
    void escape();
    void filterOnlyWhileShown();
    void focusOut_data();
    void focusOut();
    void windowMoveHides();

    void clickOutside_data();
    void clickOutside();
    void clickOnFocusableWidget();
    void clickOnItem();
    void doubleClick();
    void deleteWhileShown();
};

void ZelCompletionBoxTest::construction()
{
    Fixture f;
    ZelCompletionBox *box = f.box;
    QVERIFY(!box->isVisible());
    QCOMPARE(box->parentWidget(), f.field);
    QCOMPARE(box->property("_q_xcb_wm_window_type").toInt(), 0x1000);
    QVERIFY(box->testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(box->isWindow());
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        // The flag word is compared as a whole, so a flag gained or lost by the box fails here.
        // Wayland expects the bits 0x4 and 0x8 on top of the value for the other platforms.
        QCOMPARE(int(box->windowFlags()), 0xC0D);
    } else {
        QCOMPARE(int(box->windowFlags()), 0xC01);
    }
    QVERIFY(box->uniformItemSizes());
    QCOMPARE(box->lineWidth(), 1);
    QCOMPARE(box->frameStyle(), int(QFrame::Box | QFrame::Plain));
    QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(box->count(), 0);
    // QSize::isEmpty() is true as soon as one dimension is zero or less. The geometry test pins
    // the exact value for an empty box, which is 0 by 0.
    QVERIFY(box->sizeHint().isEmpty());
}

void ZelCompletionBoxTest::properties()
{
    Fixture f;
    ZelCompletionBox *box = f.box;
    QVERIFY(box->isTabHandling());
    // Null, not merely empty, is the unset state. The escape test shows that an empty but non-null
    // text still counts as set.
    QVERIFY(box->cancelledText().isNull());
    QVERIFY(box->activateOnSelect());

    // setProperty() returns true only for a property declared with Q_PROPERTY; an unknown name
    // would create a dynamic property and return false. The QVERIFY thus also catches a renamed
    // property.
    QVERIFY(box->setProperty("isTabHandling", false));
    QVERIFY(!box->isTabHandling());
    QVERIFY(box->setProperty("cancelledText", QStringLiteral("typed")));
    QCOMPARE(box->cancelledText(), QStringLiteral("typed"));
    QVERIFY(box->setProperty("activateOnSelect", false));
    QVERIFY(!box->activateOnSelect());
    QCOMPARE(box->property("isTabHandling").toBool(), false);
    QCOMPARE(box->property("cancelledText").toString(), QStringLiteral("typed"));
    QCOMPARE(box->property("activateOnSelect").toBool(), false);

    box->setTabHandling(true);
    box->setActivateOnSelect(true);
    QVERIFY(box->isTabHandling());
    QVERIFY(box->activateOnSelect());
}

void ZelCompletionBoxTest::geometry_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("fieldWidth");
    QTest::addColumn<int>("expectedHeight");

    // Rows of 20 pixels, frame of 1 pixel.
    QTest::newRow("empty") << 0 << 300 << 0;
    // The height is rows * 20 plus 2 for the top and bottom frame lines: 1 row gives 22, 3 rows
    // give 62 and 15 rows give 302. Forty rows give 302 again because the height is capped at 15
    // rows. The narrow field tests the width instead, where 10 pixels fall below the box's
    // minimum.
    QTest::newRow("one row") << 1 << 300 << 22;
    QTest::newRow("three rows") << 3 << 300 << 62;
    QTest::newRow("fifteen rows") << 15 << 300 << 302;
    QTest::newRow("forty rows") << 40 << 300 << 302;
    QTest::newRow("narrow field") << 3 << 10 << 62;
}

void ZelCompletionBoxTest::geometry()
{
    QFETCH(int, rows);
    QFETCH(int, fieldWidth);
    QFETCH(int, expectedHeight);

    QLineEdit field;
    field.setFixedWidth(fieldWidth);
    // Owned by the field on the stack, so it goes away with it. Neither widget is shown: the
    // geometry has to be right before the first popup.
    auto *box = new TestBox(&field);
    box->setItems(numbered(QStringLiteral("item"), rows));
    for (int i = 0; i < rows; ++i) {
        // Overrides the height that font and style would give, so that the expected pixel heights
        // hold on any machine.
        box->item(i)->setSizeHint(QSize(50, 20));
    }
    QCOMPARE(box->frameWidth(), 1);

    const QRect geometry = box->calculateGeometry();
    // An empty list has a null rectangle rather than a bare 2 pixel frame, and the width and
    // height formulas below do not apply to it.
    if (rows == 0) {
        QCOMPARE(geometry, QRect());
        QCOMPARE(box->sizeHint(), QSize(0, 0));
        return;
    }
    QCOMPARE(geometry.topLeft(), QPoint(0, 0));
    QCOMPARE(geometry.height(), expectedHeight);
    // The box is as wide as the field unless its own minimum is larger; with a field of 10 pixels
    // the minimum is expected to win.
    QCOMPARE(geometry.width(), qMax(fieldWidth, box->minimumSizeHint().width()));
    QCOMPARE(box->sizeHint(), geometry.size());
}

void ZelCompletionBoxTest::geometryWithoutParent()
{
    TestBox box(nullptr);
    QVERIFY(!box.parentWidget());
    box.setItems(numbered(QStringLiteral("item"), 3));
    // The real row height is measured here, as no size hints are set. The 2 in the expected size
    // stands for the two frame lines, so three rows of 17 pixels would give 53.
    const int rowHeight = box.visualItemRect(box.item(0)).height();
    QVERIFY(rowHeight > 0);
    QCOMPARE(box.sizeHint(), QSize(box.minimumSizeHint().width(), 3 * rowHeight + 2));
    QCOMPARE(box.globalPositionHint(), QPoint(0, 0));

    // Without a field the box keeps its position and watches no events; it is
    // sized only when a popup() finds it shown with the wrong height.
    box.move(50, 60);
    // The height of 10 is wrong on purpose. It makes visible which popup() resizes: the first
    // keeps 400 by 10, the second brings the box to its size hint.
    box.resize(400, 10);
    box.popup();
    QVERIFY(box.isVisible());
    QCOMPARE(box.pos(), QPoint(50, 60));
    QCOMPARE(box.size(), QSize(400, 10));
    box.popup();
    QCOMPARE(box.pos(), QPoint(50, 60));
    QCOMPARE(box.size(), box.sizeHint());
    // Gives a Down key something to change: had the box taken the key sent to the other field, the
    // current row would be 1.
    box.setCurrentRow(0);
    QLineEdit other;
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QTest::keyClick(&other, Qt::Key_Down);
    QCOMPARE(box.currentRow(), 0);
    // No application filter: a click elsewhere neither closes the box nor is swallowed.
    EventRecorder recorder;
    other.installEventFilter(&recorder);
    QTest::mouseClick(&other, Qt::LeftButton);
    QVERIFY(recorder.sawType(QEvent::MouseButtonPress));
    QVERIFY(box.isVisible());
    box.hide();
}

void ZelCompletionBoxTest::placement()
{
    Fixture f;
    QVERIFY(f.showWindow());
    f.popup(numbered(QStringLiteral("item"), 5));
    QVERIFY(f.box->isVisible());

    // Local y runs from 0 to height - 1 inside the field, so y = height is the first pixel line
    // beneath it. The box touches the field with neither gap nor overlap.
    const QPoint below = f.field->mapToGlobal(QPoint(0, f.field->height()));
    QCOMPARE(f.box->globalPositionHint(), below);
    // Retried because a window system may apply the position some time after show(). The size is
    // compared at once.
    QTRY_COMPARE(f.box->pos(), below);
    QCOMPARE(f.box->size(), f.box->sizeHint());
    QCOMPARE(f.box->width(), f.field->width());
}

void ZelCompletionBoxTest::placementAtScreenEdges_data()
{
    QTest::addColumn<bool>("atRight");
    QTest::addColumn<bool>("atBottom");

    QTest::newRow("right edge") << true << false;
    QTest::newRow("bottom edge") << false << true;
    QTest::newRow("bottom right corner") << true << true;
}

void ZelCompletionBoxTest::placementAtScreenEdges()
{
    QFETCH(bool, atRight);
    QFETCH(bool, atBottom);

    Fixture f;
    const QRect screen = screenRect(f.window.get());
    f.window->adjustSize();
    // Leave room for the field, but not for 10 rows below it.
    const int x = atRight ? screen.right() - f.field->width() / 2 : screen.left() + 40;
    // With 10 rows requested, the 21 pixel rows left under the window cannot hold the list, which
    // forces it above the field. In the x line, half the field's width pushes its right half off
    // the screen, so a box aligned to the field would stick out.
    const int y = atBottom ? screen.bottom() - f.window->height() - 20 : screen.top() + 40;
    QVERIFY(f.showWindow(QPoint(x, y)));
    // Waits until the window really stands where it was asked to. The expected positions below are
    // derived from the field's position, and a window still on its way would spoil them.
    QTRY_COMPARE(f.window->pos(), QPoint(x, y));

    f.popup(numbered(QStringLiteral("item"), 10));
    QVERIFY(f.box->isVisible());
    const QPoint fieldTop = f.field->mapToGlobal(QPoint(0, 0));
    const QSize size = f.box->size();
    QCOMPARE(size, f.box->sizeHint());

    // On a screen with right() 799, a 300 wide field starts at 799 - 150 = 649 and would end at
    // 948. The box is shifted left to 799 - 300 = 499 and ends at column 798. Without the right
    // edge in play it lines up with the field's left side.
    const int expectedX = atRight ? screen.right() - size.width() : fieldTop.x();
    // Above the field, ending just above its top edge.
    const int expectedY = atBottom ? fieldTop.y() - size.height() : fieldTop.y() + f.field->height();
    QTRY_COMPARE(f.box->pos(), QPoint(expectedX, expectedY));
}

void ZelCompletionBoxTest::upwardGrowth()
{
    Fixture f;
    const int y = f.showNearScreenBottom();
    QVERIFY(y >= 0);
    QTRY_COMPARE(f.window->pos().y(), y);

    f.popup(numbered(QStringLiteral("item"), 3));
    const int fieldTop = f.field->mapToGlobal(QPoint(0, 0)).y();
    // QRect::bottom() is the last pixel row inside the rectangle, hence the + 1. A box 62 high at
    // y 638 has bottom 699 and touches a field whose top is 700.
    QTRY_COMPARE(f.box->geometry().bottom() + 1, fieldTop);
    // The height for 3 rows, used as the reference for both changes: 12 rows must be taller and 2
    // rows shorter. Both counts stay under the 15 row cap, so each row added or removed changes
    // the height.
    const int smallHeight = f.box->height();

    // Growing while shown keeps the bottom edge in place.
    f.box->setItems(numbered(QStringLiteral("item"), 12));
    QVERIFY(f.box->height() > smallHeight);
    QCOMPARE(f.box->size(), f.box->sizeHint());
    QTRY_COMPARE(f.box->geometry().bottom() + 1, fieldTop);

    // So does shrinking.
    f.box->setItems(numbered(QStringLiteral("item"), 2));
    QVERIFY(f.box->height() < smallHeight);
    QTRY_COMPARE(f.box->geometry().bottom() + 1, fieldTop);

    // A box below the field grows downwards.
    f.box->hide();
    const QRect screen = screenRect(f.window.get());
    // With the field near the top of the screen there is room below it. The new popup has to
    // choose its side afresh; if the earlier upward placement stuck, the box would end up over or
    // above the field.
    f.window->move(screen.left() + 40, screen.top() + 40);
    QTRY_COMPARE(f.window->pos().y(), screen.top() + 40);
    f.popup(numbered(QStringLiteral("item"), 2));
    const QPoint below = f.field->mapToGlobal(QPoint(0, f.field->height()));
    QTRY_COMPARE(f.box->pos(), below);
    f.box->setItems(numbered(QStringLiteral("item"), 12));
    QCOMPARE(f.box->pos(), below);
    QCOMPARE(f.box->size(), f.box->sizeHint());
}

void ZelCompletionBoxTest::showWithoutActivating()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        // The offscreen plugin activates every window that it shows.
        QSKIP("needs a real window system (xcb)");
    }
    Fixture f;
    QVERIFY(f.showWindow());
    // The field must have the focus before the popup, or the later check that it kept the focus
    // would say nothing about the box.
    QTRY_VERIFY(f.field->hasFocus());
    f.popup(numbered(QStringLiteral("item"), 3));
    QVERIFY(QTest::qWaitForWindowExposed(f.box));
    // The box must never take the focus window; give it the chance to. (Its
    // isActiveWindow() follows the field's window, its transient parent.)
    QVERIFY(!QTest::qWaitFor(
        [&f] {
            return QGuiApplication::focusWindow() == f.box->windowHandle();
        },
        200));
    // The field keeps the focus, so the box stays open and still gets the keys.
    QVERIFY(f.box->isVisible());
    QVERIFY(f.field->hasFocus());
    QCOMPARE(QApplication::activeWindow(), f.window.get());
    // Keys are sent to the field, not to the box. That the row still moves shows that the box
    // works through its event filter without needing the focus.
    QTest::keyClick(f.field, Qt::Key_Down);
    QCOMPARE(f.box->currentRow(), 0);
}

void ZelCompletionBoxTest::followsField()
{
    Fixture f;
    QVERIFY(f.showWindow());
    f.popup(numbered(QStringLiteral("item"), 3));
    QCOMPARE(f.box->width(), 300);

    // A resize of the field resizes the box to the new width.
    f.field->setFixedWidth(200);
    // Retried because the layout may deliver the field's resize later through the event loop. The
    // box must also survive the change: a resize adjusts it and does not close it.
    QTRY_COMPARE(f.box->width(), 200);
    QVERIFY(f.box->isVisible());
}

void ZelCompletionBoxTest::showSendsPostedEvents()
{
    // Work posted before the show (layouts, geometry) is done before the window maps.
    class Probe : public QObject
    {
    public:
        QWidget *box = nullptr;
        int delivered = 0;
        // Starts as true so that a probe whose event never arrives cannot pass the later check by
        // accident.
        bool boxVisible = true;

    protected:
        // Counts only the posted user event and notes whether the box was visible at that moment.
        // Everything else goes to QObject::event(), which Qt needs for its own internal events.
        bool event(QEvent *e) override
        {
            if (e->type() != QEvent::User) {
                return QObject::event(e);
            }
            ++delivered;
            boxVisible = box->isVisible();
            return true;
        }
    };

    Fixture f;
    QVERIFY(f.showWindow());
    TestBox parentless(nullptr);
    // Runs the same check for a box with a field and for one without, since popup() must flush
    // pending work in both cases. The casts give the initializer list a single element type.
    for (ZelCompletionBox *box :
         {static_cast<ZelCompletionBox *>(f.box), static_cast<ZelCompletionBox *>(&parentless)}) {
        box->setItems(numbered(QStringLiteral("item"), 3));
        Probe probe;
        probe.box = box;
        // The event queue takes ownership of the event, so it has to be allocated with new. No
        // event loop runs between here and the checks, so only popup() itself can have delivered
        // it.
        QCoreApplication::postEvent(&probe, new QEvent(QEvent::User));
        box->popup();
        QVERIFY(box->isVisible());
        QCOMPARE(probe.delivered, 1);
        QVERIFY(!probe.boxVisible);
        box->hide();
    }
}

void ZelCompletionBoxTest::rowsPaintLikeStyleRows_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("styleSheet");
    QTest::addColumn<int>("decorationPosition");

    // The texts cover accents, leading and double spaces, a tab and a single wide letter. A list
    // used in this table needs at least three texts, because the test changes the items at rows 1
    // and 2 without checking that they exist.
    const QStringList words{QStringLiteral("apple"),         QStringLiteral("applesauce"),
                            QStringLiteral("Ärger über Öl"), QStringLiteral("  two  spaces"),
                            QStringLiteral("tab\there"),     QStringLiteral("W")};
    const QStringList mixed{QStringLiteral("\u05e9\u05dc\u05d5\u05dd abc"),
                            QStringLiteral("abc \u0645\u0631\u062d\u0628\u0627"), QStringLiteral("\u65e5\u672c\u8a9e"),
                            QStringLiteral("\U0001F600 smile")};
    QFont big = QApplication::font();
    // A fractional size gives font metrics that are not whole pixels, where two painting paths
    // that round differently would drift apart.
    big.setPointSizeF(17.3);
    QFont italic = QApplication::font();
    italic.setItalic(true);
    italic.setBold(true);
    QFont pixel = QApplication::font();
    pixel.setPixelSize(13);
    const int ltr = Qt::LeftToRight;
    const int rtl = Qt::RightToLeft;
    const int left = QStyleOptionViewItem::Left;

    for (const QString &style : {QStringLiteral("Fusion"), QStringLiteral("Windows")}) {
        const QByteArray s = style.toLatin1();
        const QString none;
        QTest::newRow(s + ", words") << style << QApplication::font() << words << 300 << ltr << true << none << left;
        QTest::newRow(s + ", large font") << style << big << words << 300 << ltr << true << none << left;
        QTest::newRow(s + ", bold italic") << style << italic << words << 300 << ltr << true << none << left;
        QTest::newRow(s + ", pixel size") << style << pixel << words << 300 << ltr << true << none << left;
        QTest::newRow(s + ", narrow, elided")
            << style << QApplication::font() << words << 70 << ltr << true << none << left;
        QTest::newRow(s + ", right to left")
            << style << QApplication::font() << words << 300 << rtl << true << none << left;
        QTest::newRow(s + ", mixed scripts")
            << style << QApplication::font() << mixed << 300 << ltr << true << none << left;
        QTest::newRow(s + ", mixed scripts, right to left")
            << style << big << mixed << 300 << rtl << true << none << left;
        QTest::newRow(s + ", disabled") << style << QApplication::font() << words << 300 << ltr << false << none
                                        << left;
        QTest::newRow(s + ", style sheet")
            << style << QApplication::font() << words << 300 << ltr << true
            << QStringLiteral("QListView::item { padding-left: 12px; color: navy; }") << left;
        // The style puts the text of such a row at the top, icon or not.
        QTest::newRow(s + ", decoration below") << style << QApplication::font() << words << 300 << ltr << true << none
                                                << int(QStyleOptionViewItem::Bottom);
    }
}

// The box paints its plain rows itself for speed; they must come out as the
// style would have painted them.
void ZelCompletionBoxTest::rowsPaintLikeStyleRows()
{
    QFETCH(QString, style);
    QFETCH(QFont, font);
    QFETCH(QStringList, items);
    QFETCH(int, width);
    QFETCH(int, direction);
    QFETCH(bool, enabled);
    QFETCH(QString, styleSheet);
    QFETCH(int, decorationPosition);

    // Declared before the box so that it is destroyed after it. QWidget::setStyle() does not take
    // ownership, and a box outliving its style would be left with a dangling pointer.
    std::unique_ptr<QStyle> theStyle(QStyleFactory::create(style));
    QVERIFY(theStyle);
    PositionedBox box;
    box.decorationPosition = QStyleOptionViewItem::Position(decorationPosition);
    box.setStyle(theStyle.get());
    box.setStyleSheet(styleSheet);
    box.setFont(font);
    box.setLayoutDirection(Qt::LayoutDirection(direction));
    box.setEnabled(enabled);
    // Colour groups told apart (the box is painted inactive here).
    QPalette palette = box.palette();
    palette.setColor(QPalette::Inactive, QPalette::Text, QColor(0, 110, 0));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(150, 0, 150));
    box.setPalette(palette);
    box.setItems(items);
    // A row with its own colours and font, and one with an icon (painted by the style).
    box.item(1)->setForeground(Qt::darkRed);
    QFont rowFont = font;
    rowFont.setUnderline(true);
    box.item(2)->setFont(rowFont);
    QPixmap icon(8, 8);
    icon.fill(Qt::blue);
    // Added after setItems() as an extra last row, so icon and plain rows appear in the same
    // picture. The list takes ownership of the item.
    box.addItem(new QListWidgetItem(QIcon(icon), QStringLiteral("with icon")));
    box.resize(width, 200);
    // Puts one selected row into the picture, so the selection colours are compared along with the
    // normal ones.
    box.setCurrentRow(0);

    // The first paint lays the rows out and settles the scroll bar.
    box.grab();
    // Only the viewport is compared. The frame and the scroll bar are not drawn by the delegate
    // and would add nothing.
    const QRect rows = box.viewport()->geometry();
    const QImage own = box.grab(rows).toImage();
    // Swaps in Qt's stock delegate, so the second picture is what the style alone makes of the
    // same rows, font, palette and size. The view does not own its delegate; the parent given here
    // is what frees it.
    box.setItemDelegate(new QStyledItemDelegate(&box));
    const QImage styled = box.grab(rows).toImage();
    if (own != styled) {
        // Built only on failure. It starts as a null rectangle, and uniting that with a pixel
        // gives just the pixel, so it ends as the smallest rectangle around the differences.
        // Pixels at (10, 4) and (14, 9) give x 10 to 14 and y 4 to 9.
        QRect differ;
        for (int y = 0; y < own.height(); ++y) {
            for (int x = 0; x < own.width(); ++x) {
                if (own.pixel(x, y) != styled.pixel(x, y)) {
                    differ |= QRect(x, y, 1, 1);
                }
            }
        }
        qWarning() << "pixels differ in" << differ;
        const QString dir = QDir::tempPath();
        // The file names are fixed, so a later failing data row overwrites the pictures of an
        // earlier one. Run a single row to keep its images.
        own.save(dir + QStringLiteral("/zel-rows-own.png"));
        styled.save(dir + QStringLiteral("/zel-rows-style.png"));
        QFAIL(qPrintable(QStringLiteral("rows differ; images in %1").arg(dir)));
    }
}

// Where a row starts to need eliding, both ways must agree to the pixel.
void ZelCompletionBoxTest::rowsAtTheElidingLimit()
{
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QVERIFY(fusion);
    ZelCompletionBox box;
    box.setStyle(fusion.get());
    box.setItems(
        {QStringLiteral("applesauce"), QStringLiteral("WWWWWW"), QStringLiteral("ill-fitting"), QStringLiteral("x")});
    // Replacing a delegate does not delete the old one, so this pointer stays valid and the loop
    // can switch back and forth. Both delegates belong to the box.
    QAbstractItemDelegate *own = box.itemDelegate();
    auto *styled = new QStyledItemDelegate(&box);
    // Goes through 81 widths one pixel at a time. Each text then crosses its own limit somewhere
    // in the range, and a limit off by a single pixel shows up at one width.
    for (int width = 30; width <= 110; ++width) {
        box.resize(width, 120);
        box.setItemDelegate(own);
        // This first grab lets the view settle its layout at the new width. The viewport is read
        // only afterwards, because a scroll bar that comes or goes changes its size.
        box.grab();
        const QRect rows = box.viewport()->geometry();
        const QImage ownImage = box.grab(rows).toImage();
        box.setItemDelegate(styled);
        const QImage styledImage = box.grab(rows).toImage();
        QVERIFY2(ownImage == styledImage, qPrintable(QStringLiteral("rows differ at width %1").arg(width)));
    }
}

namespace
{
// Stores the ranges on the item under the role that the box reads when painting. fromValue() has
// to be given exactly this list type, as a QVariant hands a value back by its type.
void setRanges(QListWidgetItem *item, const QList<ZelMatch::Range> &ranges)
{
    item->setData(ZelCompletionBox::MatchRangesRole, QVariant::fromValue(ranges));
}

// Paints twice for one picture: the first grab settles layout and scroll bar, the second is the
// one kept. Both sides of a comparison go through here, so they are cut to the same area.
QImage rowsImage(ZelCompletionBox &box)
{
    box.grab();
    return box.grab(box.viewport()->geometry()).toImage();
}
}

void ZelCompletionBoxTest::matchedRowsPaintLikeStyleEmphasis_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QColor>("link");
    // States whether the link colour is expected on the unselected rows. The test also uses it to
    // decide whether row 0 is selected, so the two meanings must be kept together when adding
    // data.
    QTest::addColumn<bool>("coloured");

    const QStringList words{QStringLiteral("apple"), QStringLiteral("Ärger über Öl"), QStringLiteral("W")};
    const QStringList mixed{QStringLiteral("\u05e9\u05dc\u05d5\u05dd abc"),
                            QStringLiteral("abc \u0645\u0631\u062d\u0628\u0627"), QStringLiteral("\u65e5\u672c\u8a9e"),
                            QStringLiteral("\U0001F600 smile")};
    const int ltr = Qt::LeftToRight;
    const int rtl = Qt::RightToLeft;
    // Dark blue stands out on white, not on the dark blue selection.
    const QColor contrasting(0, 0, 200);
    // Too pale on white: bold alone.
    const QColor pale(235, 235, 255);
    for (const QString &style : {QStringLiteral("Fusion"), QStringLiteral("Windows")}) {
        const QByteArray s = style.toLatin1();
        QTest::newRow(s + ", words") << style << words << ltr << contrasting << true;
        // (No selected row: the pale colour would stand out on the selection.)
        QTest::newRow(s + ", words, pale link") << style << words << ltr << pale << false;
        QTest::newRow(s + ", right to left") << style << words << rtl << contrasting << true;
        QTest::newRow(s + ", mixed scripts") << style << mixed << ltr << contrasting << true;
        QTest::newRow(s + ", mixed scripts, right to left") << style << mixed << rtl << pale << false;
    }
}

// A row matched over its whole text must look like the style's own row in
// bold (and in the link colour where it contrasts): same glyphs, same place.
void ZelCompletionBoxTest::matchedRowsPaintLikeStyleEmphasis()
{
    QFETCH(QString, style);
    QFETCH(QStringList, items);
    QFETCH(int, direction);
    QFETCH(QColor, link);
    QFETCH(bool, coloured);

    std::unique_ptr<QStyle> theStyle(QStyleFactory::create(style));
    // Without this check a style missing from the build would leave a null pointer, and the box
    // would be drawn in the default style under the wrong name.
    QVERIFY(theStyle);
    ZelCompletionBox box;
    box.setStyle(theStyle.get());
    box.setLayoutDirection(Qt::LayoutDirection(direction));
    QPalette palette = box.palette();
    // Active and inactive get the same colours, so the result does not depend on whether the box
    // counts as active. The contrast between link colour and background is then fixed by the
    // values here and not by the desktop's palette.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::Text, Qt::black);
        palette.setColor(group, QPalette::Highlight, QColor(0, 0, 110));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::Link, link);
    }
    box.setPalette(palette);
    box.setItems(items);
    box.resize(400, 200);
    // Selected: bold only, the dark blue link colour does not stand out there.
    box.setCurrentRow(coloured ? 0 : -1);
    for (int row = 0; row < box.count(); ++row) {
        // The length counts UTF-16 units, as QString does, not visible characters. The emoji row
        // has 2 units for the emoji, 1 for the space and 5 for the word, so its range is 0 to 8.
        setRanges(box.item(row), {ZelMatch::Range{0, box.item(row)->text().size()}});
    }
    const QImage own = rowsImage(box);

    box.setItemDelegate(new QStyledItemDelegate(&box));
    for (int row = 0; row < box.count(); ++row) {
        QListWidgetItem *item = box.item(row);
        // Clears the ranges so that the second picture gets its emphasis only from the item's font
        // and colour set below.
        item->setData(ZelCompletionBox::MatchRangesRole, QVariant());
        // Starts from the box's own font, so that weight is the only thing that changes; family
        // and size have to match the first picture for the glyphs to land on the same pixels.
        QFont bold = box.font();
        bold.setBold(true);
        item->setFont(bold);
        // Row 0 is the selected row in the coloured cases and is expected to be bold without the
        // link colour, so it is left out here.
        if (coloured && row != 0) {
            item->setForeground(link);
        }
    }
    const QImage styled = rowsImage(box);
    if (own != styled) {
        const QString dir = QDir::tempPath();
        own.save(dir + QStringLiteral("/zel-matched-own.png"));
        styled.save(dir + QStringLiteral("/zel-matched-style.png"));
        QFAIL(qPrintable(QStringLiteral("rows differ; images in %1").arg(dir)));
    }
}

void ZelCompletionBoxTest::partlyMatchedRows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    // Start 3 and length 6 cover "ophone", the rest of the 9 letters, and leave "xyl" to be
    // compared. The clipped row asks for 3 + 600 = 603, far past the end, and must be treated like
    // this one.
    QTest::newRow("end of the text") << QStringLiteral("xylophone") << int(Qt::LeftToRight) << 3 << 6;
    QTest::newRow("right to left") << QStringLiteral("\u05e9\u05dc\u05d5\u05dd") << int(Qt::RightToLeft) << 2 << 2;
    QTest::newRow("out of range, clipped") << QStringLiteral("xylophone") << int(Qt::LeftToRight) << 3 << 600;
}

// Only the matched part changes: the row before it stays as it was drawn
// without ranges.
void ZelCompletionBoxTest::partlyMatchedRows()
{
    QFETCH(QString, text);
    QFETCH(int, direction);
    QFETCH(int, start);
    QFETCH(int, length);

    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ZelCompletionBox box;
    box.setStyle(fusion.get());
    box.setLayoutDirection(Qt::LayoutDirection(direction));
    box.setItems({text});
    box.resize(300, 100);
    const QImage plain = rowsImage(box);
    setRanges(box.item(0), {ZelMatch::Range{start, length}});
    const QImage matched = rowsImage(box);
    // Guards the comparison at the end: if the ranges had no effect at all, the unmatched part
    // would be equal trivially and the test would prove nothing.
    QVERIFY(plain != matched);

    // Where the unmatched part ends on screen (in reading order it comes first).
    QTextLayout layout(text, box.font());
    QTextOption option;
    option.setTextDirection(Qt::LayoutDirection(direction));
    layout.setTextOption(option);
    // Measures the text on its own, in the plain font, to find where the match begins.
    // createLine() is valid only between beginLayout() and endLayout(), and the positions are read
    // once the layout has ended.
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    const qreal edge = line.cursorToX(start);
    const qreal unmatchedWidth = direction == Qt::LeftToRight ? edge : line.naturalTextWidth() - edge;
    // The next steps cut two pixels off this width; with less than this there would be hardly
    // anything left to compare.
    QVERIFY(unmatchedWidth > 4);
    const QRect rowRect = box.visualItemRect(box.item(0));
    // The style insets item text by the focus frame margin plus one pixel. The same inset is added
    // here to get from the row's edge to the start of the text.
    const int margin = box.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &box) + 1;
    // Stops two pixels short of the match, so that a bold glyph reaching slightly over its own
    // edge does not count as a change in the unmatched part.
    const int keep = int(unmatchedWidth) - 2;
    // The strip hugs the side where reading starts: the left edge of the row for left-to-right
    // text, the right edge otherwise. It holds the inset and the unmatched glyphs, and nothing of
    // the match.
    const QRect same = direction == Qt::LeftToRight
        ? QRect(rowRect.left(), rowRect.top(), margin + keep, rowRect.height())
        : QRect(rowRect.right() - margin - keep, rowRect.top(), margin + keep, rowRect.height());
    QCOMPARE(matched.copy(same), plain.copy(same));
}

void ZelCompletionBoxTest::setItems_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    // The number of existing items that must survive, which is the smaller of the two counts
    // whatever the texts are: 3 to 2 rows keeps 2, 1 to 3 keeps 1, and three entirely different
    // texts still keep 3.
    QTest::addColumn<int>("reusedRows");

    const QStringList abc{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    QTest::newRow("into empty") << QStringList() << abc << 0;
    QTest::newRow("same texts") << abc << abc << 3;
    QTest::newRow("fewer texts") << abc << QStringList{QStringLiteral("a"), QStringLiteral("x")} << 2;
    QTest::newRow("more texts") << QStringList{QStringLiteral("x")} << abc << 1;
    QTest::newRow("all differ") << abc << QStringList{QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")}
                                << 3;
    QTest::newRow("to empty") << abc << QStringList() << 0;
    QTest::newRow("many to few") << numbered(QStringLiteral("w"), 3000) << numbered(QStringLiteral("v"), 10) << 10;
    QTest::newRow("few to many") << numbered(QStringLiteral("w"), 10) << numbered(QStringLiteral("w"), 3000) << 10;
    QTest::newRow("duplicates") << abc
                                << QStringList{QStringLiteral("b"), QStringLiteral("b"), QStringLiteral("b"),
                                               QStringLiteral("b")}
                                << 3;
}

void ZelCompletionBoxTest::setItems()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(int, reusedRows);

    // Each data row runs on a hidden and on a shown box, since only the shown one has to adjust
    // its size as well.
    for (bool shown : {false, true}) {
        Fixture f;
        if (shown) {
            QVERIFY(f.showWindow());
        }
        f.box->setItems(before);
        // A box without rows would stay hidden after popup(), so the visibility check is skipped
        // for an empty start.
        if (shown && !before.isEmpty()) {
            f.box->popup();
            QVERIFY(f.box->isVisible());
        }
        QCOMPARE(f.box->items(), before);
        // Remembers the item objects themselves. Comparing these pointers after the change proves
        // that the rows were rewritten in place; equal texts alone would not show it.
        QList<QListWidgetItem *> rows;
        for (int i = 0; i < f.box->count(); ++i) {
            rows.append(f.box->item(i));
        }

        QSignalSpy textSpy(f.box, &QListWidget::currentTextChanged);
        QSignalSpy rowSpy(f.box, &QListWidget::currentRowChanged);
        QSignalSpy changedSpy(f.box, &QListWidget::itemChanged);
        f.box->setItems(after);

        QCOMPARE(f.box->items(), after);
        QCOMPARE(f.box->count(), after.count());
        for (int i = 0; i < reusedRows; ++i) {
            QCOMPARE(f.box->item(i), rows.at(i));
        }
        // Refilling must be silent. A field connected to currentTextChanged would otherwise have
        // its text replaced while the user is still typing.
        QCOMPARE(textSpy.count(), 0);
        QCOMPARE(rowSpy.count(), 0);
        QCOMPARE(changedSpy.count(), 0);
        // Asks for visibility again instead of using the loop variable, because the case that
        // starts empty was never popped up. A hidden box gets its size at the next popup.
        if (f.box->isVisible()) {
            QCOMPARE(f.box->size(), f.box->sizeHint());
        }
        // The view shows the new texts.
        for (int i = 0; i < qMin(3, after.count()); ++i) {
            // Reads through the model, the way the view does, rather than through items(). Three
            // rows are enough here; the full list was compared above.
            QCOMPARE(f.box->model()->index(i, 0).data().toString(), after.at(i));
        }
    }
}

void ZelCompletionBoxTest::setItemsNotifiesView()
{
    // The view must hear of every changed text, or it would paint stale rows.
    Fixture f;
    QVERIFY(f.showWindow());
    const QStringList before = numbered(QStringLiteral("a"), 500);
    f.popup(before);
    QStringList after = before.mid(0, 300);
    after[7] = QStringLiteral("changed 7");
    after[123] = QStringLiteral("changed 123");
    after[299] = QStringLiteral("changed 299");

    // Spies on the model and not on the box: setItems() keeps the box's signals quiet, but the
    // view depends on the model's signals to repaint and lay out.
    QSignalSpy changedSpy(f.box->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy removedSpy(f.box->model(), &QAbstractItemModel::rowsRemoved);
    f.box->setItems(after);

    // dataChanged carries a first and a last index, so one signal may stand for many rows.
    // Expanding the ranges lets the box report rows singly or in blocks; rows reported without a
    // change are tolerated, missed ones are not.
    QList<int> covered;
    for (const QList<QVariant> &args : std::as_const(changedSpy)) {
        const int top = args.at(0).toModelIndex().row();
        const int bottom = args.at(1).toModelIndex().row();
        for (int row = top; row <= bottom; ++row) {
            covered.append(row);
        }
    }
    for (int row : {7, 123, 299}) {
        QVERIFY2(covered.contains(row), qPrintable(QString::number(row)));
    }
    int removed = 0;
    for (const QList<QVariant> &args : std::as_const(removedSpy)) {
        // rowsRemoved passes parent, first and last row, with last included. Removing 300 to 499
        // in one go counts 499 - 300 + 1 = 200, and the sum also holds if the removal comes in
        // several blocks.
        removed += args.at(2).toInt() - args.at(1).toInt() + 1;
    }
    QCOMPARE(removed, 200);
    QCOMPARE(f.box->model()->rowCount(), 300);
    // A row at the new end must have the same height as the first, which shows that the view's
    // layout survived the removal.
    QCOMPARE(f.box->visualItemRect(f.box->item(299)).height(), f.box->visualItemRect(f.box->item(0)).height());
}

void ZelCompletionBoxTest::setItemsKeepsBlockingAndCurrentRow()
{
    Fixture f;
    f.box->setItems(numbered(QStringLiteral("a"), 5));
    f.box->setCurrentRow(2);

    // Growing from 5 to 6 rows keeps row 2 current although its text changes, and leaves the
    // signals unblocked as they were.
    f.box->setItems(numbered(QStringLiteral("b"), 6));
    QCOMPARE(f.box->currentRow(), 2);
    QVERIFY(!f.box->signalsBlocked());

    // The caller has blocked the signals already. setItems() has to put back the state it found;
    // unblocking without looking would end the caller's block early.
    f.box->blockSignals(true);
    f.box->setItems(numbered(QStringLiteral("c"), 4));
    QVERIFY(f.box->signalsBlocked());
    f.box->blockSignals(false);
    // Of the 4 new rows, the one at index 2 stays current, with the text "c2": numbered() appends
    // a counter that starts at 0.
    QCOMPARE(f.box->currentRow(), 2);
    QCOMPARE(f.box->currentItem()->text(), QStringLiteral("c2"));

    // Removing the current row leaves the last remaining row current, silently.
    QSignalSpy textSpy(f.box, &QListWidget::currentTextChanged);
    f.box->setItems(numbered(QStringLiteral("d"), 2));
    QCOMPARE(f.box->currentRow(), 1);
    QCOMPARE(textSpy.count(), 0);
}

void ZelCompletionBoxTest::insertItems()
{
    Fixture f;
    f.box->setItems({QStringLiteral("a"), QStringLiteral("b")});
    f.box->setCurrentRow(1);

    QSignalSpy rowSpy(f.box, &QListWidget::currentRowChanged);
    QSignalSpy insertedSpy(f.box->model(), &QAbstractItemModel::rowsInserted);
    f.box->insertItems({QStringLiteral("x"), QStringLiteral("y")}, 1);
    QCOMPARE(f.box->items(),
             (QStringList{QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("b")}));
    // Insertion drops the current row instead of moving it along with "b", which is now at index
    // 3.
    QCOMPARE(f.box->currentRow(), -1);
    // The highlight is cleared with signals as they were; the insertion itself is silent.
    QCOMPARE(rowSpy.count(), 1);
    QCOMPARE(rowSpy.at(0).at(0).toInt(), -1);
    // Both texts arrive as one block, so the view lays itself out once and not once per row.
    QCOMPARE(insertedSpy.count(), 1);

    // Without an index the rows go to the front. An index past the end, such as 100 here, appends
    // instead of failing.
    f.box->insertItems({QStringLiteral("z")});
    QCOMPARE(f.box->items().first(), QStringLiteral("z"));
    f.box->insertItems({QStringLiteral("end")}, 100);
    QCOMPARE(f.box->items().last(), QStringLiteral("end"));
    QCOMPARE(f.box->currentRow(), -1);
}

void ZelCompletionBoxTest::popup()
{
    Fixture f;
    QVERIFY(f.showWindow());

    // Empty: stays hidden.
    f.box->popup();
    QVERIFY(!f.box->isVisible());

    f.box->setItems(numbered(QStringLiteral("item"), 4));
    // Sets a current row on purpose, and the next line makes sure that it is selected too, so the
    // checks after popup() show a real reset.
    f.box->setCurrentRow(2);
    QVERIFY(!f.box->selectedItems().isEmpty());
    QSignalSpy textSpy(f.box, &QListWidget::currentTextChanged);
    f.box->popup();
    QVERIFY(f.box->isVisible());
    QCOMPARE(f.box->currentRow(), -1);
    QVERIFY(f.box->selectedItems().isEmpty());
    // The highlight is cleared without a signal; otherwise opening the list would send an empty
    // text to a connected field.
    QCOMPARE(textSpy.count(), 0);
    QCOMPARE(f.box->size(), f.box->sizeHint());

    // Shown again after the rows changed behind its back: resized.
    {
        // Calls the base class version by its qualified name with signals blocked, so the box's
        // own insertItems() never runs. The row count grows to 8 while the height still fits 4.
        const QSignalBlocker blocker(f.box);
        f.box->QListWidget::insertItems(0, numbered(QStringLiteral("more"), 4));
    }
    QVERIFY(f.box->height() != f.box->sizeHint().height());
    f.box->popup();
    QCOMPARE(f.box->size(), f.box->sizeHint());

    // Emptied: popup hides.
    f.box->setItems(QStringList());
    f.box->popup();
    QVERIFY(!f.box->isVisible());
}

void ZelCompletionBoxTest::movement_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("move");
    QTest::addColumn<int>("expected");

    QTest::newRow("down from none") << 3 << -1 << "down" << 0;
    QTest::newRow("down") << 3 << 0 << "down" << 1;
    QTest::newRow("down wraps") << 3 << 2 << "down" << 0;
    QTest::newRow("down on empty") << 0 << -1 << "down" << -1;
    QTest::newRow("down on one row") << 1 << 0 << "down" << 0;
    QTest::newRow("up") << 3 << 2 << "up" << 1;
    QTest::newRow("up wraps") << 3 << 0 << "up" << 2;
    QTest::newRow("up from none") << 3 << -1 << "up" << 2;
    QTest::newRow("up on one row") << 1 << 0 << "up" << 0;
    // With several rows, Up from no current row jumps to the last one. With a single row it leaves
    // the list without a current row, unlike Down, which takes row 0 from the same state.
    QTest::newRow("up on one row, none current") << 1 << -1 << "up" << -1;
    QTest::newRow("up on empty") << 0 << -1 << "up" << -1;
    QTest::newRow("home") << 3 << 2 << "home" << 0;
    QTest::newRow("end") << 3 << 0 << "end" << 2;
    QTest::newRow("end from none") << 5 << -1 << "end" << 4;
}

void ZelCompletionBoxTest::movement()
{
    QFETCH(int, rows);
    QFETCH(int, start);
    QFETCH(QString, move);
    QFETCH(int, expected);

    Fixture f;
    f.box->setItems(numbered(QStringLiteral("item"), rows));
    // Done before the spy exists, so the starting position is not counted as a move. A start of -1
    // means that nothing is current.
    f.box->setCurrentRow(start);
    QSignalSpy textSpy(f.box, &QListWidget::currentTextChanged);

    // Looks the slot up by name, so the strings in the table have to match the slot names exactly.
    // The result is false if the box has no such slot.
    QVERIFY(QMetaObject::invokeMethod(f.box, move.toLatin1().constData()));
    QCOMPARE(f.box->currentRow(), expected);
    if (expected != start) {
        // The field follows the highlight through currentTextChanged.
        QCOMPARE(textSpy.count(), 1);
        QCOMPARE(textSpy.at(0).at(0).toString(), f.box->item(expected)->text());
        QCOMPARE(f.box->selectedItems(), QList<QListWidgetItem *>{f.box->item(expected)});
    } else {
        QCOMPARE(textSpy.count(), 0);
    }
}

void ZelCompletionBoxTest::pageMovement()
{
    Fixture f;
    QVERIFY(f.showWindow());
    f.popup(numbered(QStringLiteral("item"), 40));
    f.box->setCurrentRow(0);

    QTest::keyClick(f.field, Qt::Key_PageDown);
    const int page = f.box->currentRow();
    // One page: about the 15 rows that are shown at once.
    QVERIFY2(page >= 13 && page <= 15, qPrintable(QString::number(page)));
    QCOMPARE(f.box->selectedItems(), QList<QListWidgetItem *>{f.box->currentItem()});

    // Mixes direct calls with keys, to show that both take the same path. If a page is 14 rows,
    // the current row goes 14, 28, 14 and then 0, which satisfies the bounds below.
    f.box->pageDown();
    QVERIFY(f.box->currentRow() > page);
    QTest::keyClick(f.field, Qt::Key_PageUp);
    QVERIFY(f.box->currentRow() < 2 * page);
    f.box->pageUp();
    QCOMPARE(f.box->currentRow(), 0);
    QCOMPARE(f.box->selectedItems(), QList<QListWidgetItem *>{f.box->item(0)});
    QVERIFY(!f.recorder.sawType(QEvent::KeyPress));
}

void ZelCompletionBoxTest::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("tabHandling");
    // A key click first sends a ShortcutOverride and then the KeyPress, and the box decides about
    // each separately. False means that the box's filter consumed the event before the field's
    // recorder saw it.
    QTest::addColumn<bool>("overrideReachesField");
    QTest::addColumn<bool>("pressReachesField");
    QTest::addColumn<int>("expectedRow");
    QTest::addColumn<bool>("expectVisible");

    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    const int ctrl = Qt::ControlModifier;
    const int alt = Qt::AltModifier;

    // clang-format off
    QTest::newRow("Down") << int(Qt::Key_Down) << none << 3 << -1 << true << false << false << 0 << true;
    QTest::newRow("Ctrl+Down") << int(Qt::Key_Down) << ctrl << 3 << 0 << true << false << false << 1 << true;
    QTest::newRow("Down wraps") << int(Qt::Key_Down) << none << 3 << 2 << true << false << false << 0 << true;
    // Up moves from row 1 to row 0, and from row 0 it wraps to row 2, the last of three. With
    // nothing highlighted and the box below the field it also goes to the last row.
    QTest::newRow("Up with selection") << int(Qt::Key_Up) << none << 3 << 1 << true << false << false << 0 << true;
    QTest::newRow("Up on first row") << int(Qt::Key_Up) << none << 3 << 0 << true << false << false << 2 << true;
    QTest::newRow("Up without selection, box below") << int(Qt::Key_Up) << none << 3 << -1 << true << false << false << 2 << true;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << none << 3 << -1 << true << false << false << 0 << true;
    QTest::newRow("Tab twice wraps") << int(Qt::Key_Tab) << none << 3 << 2 << true << false << false << 0 << true;
    // The only case of one row: Tab highlights it and the box then closes, with the key kept from
    // the field.
    QTest::newRow("Tab, one row, plain field") << int(Qt::Key_Tab) << none << 1 << -1 << true << false << false << 0 << false;
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << ctrl << 3 << 0 << true << true << true << 0 << true;
    // A Tab that reaches the field moves the focus on, and the focus loss hides the box.
    QTest::newRow("Shift+Tab press") << int(Qt::Key_Tab) << shift << 3 << 0 << true << false << true << 0 << false;
    QTest::newRow("Tab, handling off") << int(Qt::Key_Tab) << none << 3 << 0 << false << false << true << 0 << false;
    QTest::newRow("Backtab") << int(Qt::Key_Backtab) << shift << 3 << 1 << true << false << false << 0 << true;
    QTest::newRow("Backtab wraps") << int(Qt::Key_Backtab) << none << 3 << 0 << true << false << false << 2 << true;
    QTest::newRow("Ctrl+Backtab") << int(Qt::Key_Backtab) << ctrl << 3 << 1 << true << true << true << 1 << true;
    QTest::newRow("Backtab, handling off") << int(Qt::Key_Backtab) << shift << 3 << 1 << false << false << true << 1 << false;
    // Plain Return and Enter reach the field as a press, so the field can act on them, but their
    // override is held back from it. With Shift the box consumes both events and closes.
    QTest::newRow("Return") << int(Qt::Key_Return) << none << 3 << 1 << true << false << true << 1 << true;
    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << shift << 3 << 1 << true << false << false << 1 << false;
    QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 3 << 1 << true << false << true << 1 << true;
    QTest::newRow("Shift+Enter") << int(Qt::Key_Enter) << shift << 3 << 1 << true << false << false << 1 << false;
    QTest::newRow("Home") << int(Qt::Key_Home) << none << 3 << 2 << true << true << true << 2 << true;
    // Home and End alone belong to the cursor in the field and pass through untouched. Only with
    // Ctrl do they move the highlight to the first or last row.
    QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << ctrl << 3 << 2 << true << false << false << 0 << true;
    QTest::newRow("End") << int(Qt::Key_End) << none << 3 << 0 << true << true << true << 0 << true;
    QTest::newRow("Ctrl+End") << int(Qt::Key_End) << ctrl << 3 << 0 << true << false << false << 2 << true;
    QTest::newRow("Alt+Escape") << int(Qt::Key_Escape) << alt << 3 << 1 << true << false << false << 1 << false;
    QTest::newRow("Left") << int(Qt::Key_Left) << none << 3 << 1 << true << true << true << 1 << true;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << 3 << 1 << true << true << true << 1 << true;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << none << 3 << 1 << true << true << true << 1 << true;
    QTest::newRow("letter") << int(Qt::Key_A) << none << 3 << 1 << true << true << true << 1 << true;
    // clang-format on
}

void ZelCompletionBoxTest::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, rows);
    QFETCH(int, start);
    QFETCH(bool, tabHandling);
    QFETCH(bool, overrideReachesField);
    QFETCH(bool, pressReachesField);
    QFETCH(int, expectedRow);
    QFETCH(bool, expectVisible);

    Fixture f;
    QVERIFY(f.showWindow());
    f.box->setTabHandling(tabHandling);
    f.popup(numbered(QStringLiteral("item"), rows));
    QVERIFY(f.box->isVisible());
    // Has to follow the popup, which clears the current row; set earlier, it would be lost.
    f.box->setCurrentRow(start);
    QSignalSpy activatedSpy(f.box, &ZelCompletionBox::textActivated);
    QSignalSpy cancelledSpy(f.box, &ZelCompletionBox::userCancelled);

    QTest::keyClick(f.field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(f.recorder.saw(QEvent::ShortcutOverride, key), overrideReachesField);
    QCOMPARE(f.recorder.saw(QEvent::KeyPress, key), pressReachesField);
    QCOMPARE(f.box->currentRow(), expectedRow);
    QCOMPARE(f.box->isVisible(), expectVisible);
    // None of these keys activates or cancels with a signal. Alt+Escape is no exception: it hides
    // the box, but no cancelled text was set, so there is nothing to report.
    QCOMPARE(activatedSpy.count(), 0);
    QCOMPARE(cancelledSpy.count(), 0);
}

void ZelCompletionBoxTest::tabOnSingleRowCompletesLineEdit_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("expectCompletion");

    QTest::newRow("one row") << 1 << true;
    QTest::newRow("two rows") << 2 << false;
}

void ZelCompletionBoxTest::tabOnSingleRowCompletesLineEdit()
{
    QFETCH(int, rows);
    QFETCH(bool, expectCompletion);

    ZelLineEdit lineEdit;
    // Typing "wor" matches each "word" entry, so the number of rows in the box equals the number
    // of entries, and the rows column picks the single-match case.
    lineEdit.completionObject()->setItems(numbered(QStringLiteral("word"), rows));
    lineEdit.show();
    lineEdit.setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(&lineEdit));
    QTest::keyClicks(&lineEdit, QStringLiteral("wor"));
    ZelCompletionBox *box = lineEdit.completionBox(false);
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QCOMPARE(box->count(), rows);
    QSignalSpy completionSpy(&lineEdit, &ZelLineEdit::completion);

    QTest::keyClick(&lineEdit, Qt::Key_Tab);
    QCOMPARE(box->currentRow(), 0);
    // Highlighting wrote the row into the field; a single row is then completed to.
    QCOMPARE(lineEdit.text(), QStringLiteral("word0"));
    // With two rows Tab only highlights the first, since the choice is still open. Both cases end
    // with "word0" in the field; the completion signal is what tells them apart.
    QCOMPARE(completionSpy.count(), expectCompletion ? 1 : 0);
    if (expectCompletion) {
        QCOMPARE(completionSpy.at(0).at(0).toString(), QStringLiteral("word0"));
    }
    QVERIFY(box->isVisible());
}

void ZelCompletionBoxTest::upWithoutSelectionAboveField()
{
    Fixture f;
    const int y = f.showNearScreenBottom();
    QVERIFY(y >= 0);
    QTRY_COMPARE(f.window->pos().y(), y);
    f.popup(numbered(QStringLiteral("item"), 10));
    // Makes sure that the box really opened above the field before any key is sent, since Up
    // behaves differently when it lies below.
    QTRY_VERIFY(f.box->pos().y() < f.field->mapToGlobal(QPoint(0, 0)).y());
    QCOMPARE(f.box->currentRow(), -1);

    // Above the field, Up with nothing highlighted moves into the list from its top.
    QTest::keyClick(f.field, Qt::Key_Up);
    QCOMPARE(f.box->currentRow(), 0);
    // Once a row is current the usual rule applies again: Up from row 0 wraps to row 9, the last
    // of ten.
    QTest::keyClick(f.field, Qt::Key_Up);
    QCOMPARE(f.box->currentRow(), 9);
}

void ZelCompletionBoxTest::escape_data()
{
    QTest::addColumn<QString>("cancelledText");
    QTest::addColumn<bool>("expectSignal");

    QTest::newRow("with cancelled text") << QStringLiteral("typed") << true;
    // An empty string is set but not null, so cancelling restores an empty field and is reported.
    // A default-constructed QString is null and means that there is no text to restore.
    QTest::newRow("with empty cancelled text") << QStringLiteral("") << true;
    QTest::newRow("without cancelled text") << QString() << false;
}

void ZelCompletionBoxTest::escape()
{
    QFETCH(QString, cancelledText);
    QFETCH(bool, expectSignal);

    Fixture f;
    QVERIFY(f.showWindow());
    f.popup(numbered(QStringLiteral("item"), 3));
    // Set after the popup, because hiding the box clears it again. The signal must still carry the
    // text, so it has to be taken before the hide forgets it.
    f.box->setCancelledText(cancelledText);
    QSignalSpy cancelledSpy(f.box, &ZelCompletionBox::userCancelled);

    QTest::keyClick(f.field, Qt::Key_Escape);
    QVERIFY(!f.box->isVisible());
    QCOMPARE(cancelledSpy.count(), expectSignal ? 1 : 0);
    if (expectSignal) {
        QCOMPARE(cancelledSpy.at(0).at(0).toString(), cancelledText);
    }
    QVERIFY(f.box->cancelledText().isNull());
    // Neither half of the Escape click may get to the field; in a dialog it could otherwise close
    // the dialog along with the list.
    QVERIFY(!f.recorder.sawType(QEvent::KeyPress));
    QVERIFY(!f.recorder.sawType(QEvent::ShortcutOverride));

    // Any hide forgets the cancelled text.
    f.popup(numbered(QStringLiteral("item"), 3));
    f.box->setCancelledText(QStringLiteral("again"));
    f.box->hide();
    QVERIFY(f.box->cancelledText().isNull());
}

void ZelCompletionBoxTest::filterOnlyWhileShown()
{
    Fixture f;
    QVERIFY(f.showWindow());
    f.box->setItems(numbered(QStringLiteral("item"), 3));
    // With row 0 current, a key wrongly taken while the box is hidden would move it to row 1.
    f.box->setCurrentRow(0);

    // Hidden: the field gets its keys.
    QTest::keyClick(f.field, Qt::Key_Down);
    QVERIFY(f.recorder.saw(QEvent::KeyPress, Qt::Key_Down));
    QCOMPARE(f.box->currentRow(), 0);

    f.box->popup();
    // The recorder keeps its entries from the hidden phase, so without this the Down recorded
    // earlier would be found again.
    f.recorder.entries.clear();
    QTest::keyClick(f.field, Qt::Key_Down);
    QVERIFY(!f.recorder.saw(QEvent::KeyPress, Qt::Key_Down));
    // Row 0 is a result here and not a leftover: popup() cleared the current row, and Down moved
    // from none to the first.
    QCOMPARE(f.box->currentRow(), 0);

    f.box->hide();
    f.recorder.entries.clear();
    QTest::keyClick(f.field, Qt::Key_Down);
    QVERIFY(f.recorder.saw(QEvent::KeyPress, Qt::Key_Down));
    QCOMPARE(f.box->currentRow(), 0);

    // Keys of an unrelated widget are left alone.
    f.box->popup();
    QLineEdit other;
    other.show();
    QTest::keyClick(&other, Qt::Key_Down);
    QCOMPARE(f.box->currentRow(), -1);
    QVERIFY(f.box->isVisible());

    // Keys that reach one of the field's ancestors in its window are taken.
    QTest::keyClick(f.window.get(), Qt::Key_Down);
    QCOMPARE(f.box->currentRow(), 0);
}

void ZelCompletionBoxTest::focusOut_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("expectVisible");

    QTest::newRow("tab focus") << int(Qt::TabFocusReason) << false;
    QTest::newRow("window activation") << int(Qt::ActiveWindowFocusReason) << false;
    QTest::newRow("mouse") << int(Qt::MouseFocusReason) << false;
    // Opening a context menu on the field causes a focus loss with this reason. It is temporary,
    // so the list stays, while the other reasons listed here close it.
    QTest::newRow("popup") << int(Qt::PopupFocusReason) << true;
}

void ZelCompletionBoxTest::focusOut()
{
    QFETCH(int, reason);
    QFETCH(bool, expectVisible);

    Fixture f;
    QVERIFY(f.showWindow());
    f.popup(numbered(QStringLiteral("item"), 3));
    // A made-up event sent straight to the field, so the real focus does not move and only the
    // reason decides the outcome. sendEvent() does not take ownership, so the event can live on
    // the stack.
    QFocusEvent event(QEvent::FocusOut, Qt::FocusReason(reason));
    QApplication::sendEvent(f.field, &event);
    QCOMPARE(f.box->isVisible(), expectVisible);
}

void ZelCompletionBoxTest::windowMoveHides()
{
    Fixture f;
    QVERIFY(f.showWindow());
    f.popup(numbered(QStringLiteral("item"), 3));
    const QPoint pos = f.box->pos();

    // A move of the field inside its window only re-sizes the box in place.
    QMoveEvent fieldMove(QPoint(5, 5), f.field->pos());
    QApplication::sendEvent(f.field, &fieldMove);
    QVERIFY(f.box->isVisible());
    QCOMPARE(f.box->pos(), pos);
    QCOMPARE(f.box->size(), f.box->sizeHint());

    // The same kind of event on the window closes the box, because the list would otherwise stay
    // behind on the screen while the field moves away.
    QMoveEvent event(QPoint(10, 10), QPoint(40, 40));
    QApplication::sendEvent(f.window.get(), &event);
    QVERIFY(!f.box->isVisible());

    // A field that is a window of its own is followed rather than left.
    QLineEdit topLevel;
    // A child of the field on the stack, so it is freed with it. This field is its own window, and
    // the event that closes the box in the fixture must leave this one open.
    auto *box = new ZelCompletionBox(&topLevel);
    topLevel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&topLevel));
    box->setItems(numbered(QStringLiteral("item"), 3));
    box->popup();
    QVERIFY(box->isVisible());
    QMoveEvent topLevelMove(topLevel.pos() + QPoint(5, 5), topLevel.pos());
    QApplication::sendEvent(&topLevel, &topLevelMove);
    QVERIFY(box->isVisible());
    QCOMPARE(box->size(), box->sizeHint());
}

void ZelCompletionBoxTest::clickOutside_data()
{
    QTest::addColumn<bool>("activateOnSelect");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("target");
    // Whether the click reports the current text once more. That needs select-only mode, a current
    // row and a target other than a scroll bar; the rows below vary these one after the other.
    QTest::addColumn<bool>("expectText");

    QTest::newRow("activate on select") << true << 1 << "label" << false;
    QTest::newRow("select only, current row") << false << 1 << "label" << true;
    QTest::newRow("select only, no current row") << false << -1 << "label" << false;
    QTest::newRow("select only, on a scroll bar") << false << 1 << "scrollbar" << false;
    QTest::newRow("select only, on the field") << false << 1 << "field" << true;
}

void ZelCompletionBoxTest::clickOutside()
{
    QFETCH(bool, activateOnSelect);
    QFETCH(int, current);
    QFETCH(QString, target);
    QFETCH(bool, expectText);

    Fixture f;
    QVERIFY(f.showWindow());
    f.box->setActivateOnSelect(activateOnSelect);
    f.popup(numbered(QStringLiteral("item"), 3));
    f.box->setCurrentRow(current);
    // Created after the current row is set, so the one signal expected in some cases can come only
    // from the click.
    QSignalSpy textSpy(f.box, &QListWidget::currentTextChanged);
    QSignalSpy activatedSpy(f.box, &ZelCompletionBox::textActivated);
    const int scrollValue = f.scrollBar->value();

    // The casts give the branches the common type QWidget *; without them the conditional operator
    // would be choosing between unrelated pointer types.
    QWidget *widget = target == QLatin1String("label") ? static_cast<QWidget *>(f.label)
        : target == QLatin1String("scrollbar")         ? static_cast<QWidget *>(f.scrollBar)
                                                       : static_cast<QWidget *>(f.field);
    // Aims near the right end of the widget. On the scroll bar that is away from the start of its
    // range, so a press that got through could change the value, which is checked below.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(widget->width() - 3, widget->height() / 2));

    QVERIFY(!f.box->isVisible());
    QCOMPARE(textSpy.count(), expectText ? 1 : 0);
    if (expectText) {
        QCOMPARE(textSpy.at(0).at(0).toString(), QStringLiteral("item1"));
    }
    // A click outside never counts as activating a row, even when it reports the current text.
    QCOMPARE(activatedSpy.count(), 0);
    // The press was consumed: the widget under the mouse never saw it.
    QVERIFY(!f.otherRecorder.sawType(QEvent::MouseButtonPress));
    QVERIFY(!f.recorder.sawType(QEvent::MouseButtonPress));
    QCOMPARE(f.scrollBar->value(), scrollValue);
}

void ZelCompletionBoxTest::clickOnFocusableWidget()
{
    Fixture f;
    QVERIFY(f.showWindow());
    // In this mode with a current row, a click swallowed by the box would report "item1". The zero
    // count below shows that the focus loss closed it and not the outside-click path.
    f.box->setActivateOnSelect(false);
    f.popup(numbered(QStringLiteral("item"), 3));
    f.box->setCurrentRow(1);
    QSignalSpy textSpy(f.box, &QListWidget::currentTextChanged);
    QSignalSpy clickedSpy(f.button, &QPushButton::clicked);

    // Qt moves the focus before it delivers the press: the field's focus loss
    // closes the box, and the click then reaches the button as usual.
    QTest::mouseClick(f.button, Qt::LeftButton);
    QVERIFY(!f.box->isVisible());
    QCOMPARE(clickedSpy.count(), 1);
    QCOMPARE(textSpy.count(), 0);
}

void ZelCompletionBoxTest::clickOnItem()
{
    Fixture f;
    QVERIFY(f.showWindow());
    f.popup(numbered(QStringLiteral("item"), 3));

    QStringList order;
    // Notes the visibility at the moment a signal arrives, so the recorded list proves the order
    // of hiding and reporting as well as the order of the signals.
    const auto shown = [&f] {
        return f.box->isVisible() ? QStringLiteral(" shown") : QString();
    };
    connect(f.box, &QListWidget::currentTextChanged, f.box, [&](const QString &t) {
        order << QStringLiteral("current:") + t + shown();
    });
    connect(f.box, &ZelCompletionBox::textActivated, f.box, [&](const QString &t) {
        order << QStringLiteral("activated:") + t + shown();
    });

    const QRect rect = f.box->visualItemRect(f.box->item(2));
    // The click goes to the viewport, which is the widget that receives mouse events for the rows;
    // visualItemRect() is given in its coordinates.
    QTest::mouseClick(f.box->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QVERIFY(!f.box->isVisible());
    // Pressing made the row current; the click hides the box, reports the row
    // once more, then activates it.
    QCOMPARE(order,
             (QStringList{QStringLiteral("current:item2 shown"), QStringLiteral("current:item2"),
                          QStringLiteral("activated:item2")}));

    // A click in the box's own scroll bar keeps it open.
    f.popup(numbered(QStringLiteral("item"), 40));
    // Forty rows exceed the 15 shown at once, so the scroll bar appears. It belongs to the box, so
    // a press on it must not be taken for a click outside.
    QScrollBar *bar = f.box->verticalScrollBar();
    QVERIFY(bar->isVisible());
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, bar->height() - 3));
    QVERIFY(f.box->isVisible());
}

void ZelCompletionBoxTest::doubleClick()
{
    Fixture f;
    QVERIFY(f.showWindow());
    f.popup(numbered(QStringLiteral("item"), 3));
    QSignalSpy textSpy(f.box, &QListWidget::currentTextChanged);
    QSignalSpy activatedSpy(f.box, &ZelCompletionBox::textActivated);

    // Emits the signal directly, so no mouse press runs first. That is why no current text is
    // reported here, in contrast to a real click on a row.
    Q_EMIT f.box->itemDoubleClicked(f.box->item(1));
    QVERIFY(!f.box->isVisible());
    QCOMPARE(activatedSpy.count(), 1);
    QCOMPARE(activatedSpy.at(0).at(0).toString(), QStringLiteral("item1"));
    QCOMPARE(textSpy.count(), 0);

    // A null item is ignored.
    f.popup(numbered(QStringLiteral("item"), 3));
    // Calls the slot by name through the meta-object system, which also works if the slot is not
    // public. The type in Q_ARG has to be spelled like the slot's parameter for the lookup to
    // succeed.
    QVERIFY(QMetaObject::invokeMethod(f.box, "slotActivated", Q_ARG(QListWidgetItem *, nullptr)));
    QVERIFY(f.box->isVisible());
    QCOMPARE(activatedSpy.count(), 1);
}

void ZelCompletionBoxTest::deleteWhileShown()
{
    Fixture f;
    QVERIFY(f.showWindow());
    f.popup(numbered(QStringLiteral("item"), 3));
    // A QPointer turns null when its object dies, so it can be checked after the delete, while
    // f.box still holds the old address and must not be used.
    QPointer<ZelCompletionBox> box = f.box;
    delete f.box;
    QVERIFY(!box);

    // Nothing filters the field's events any more.
    QTest::keyClick(f.field, Qt::Key_Down);
    QVERIFY(f.recorder.saw(QEvent::KeyPress, Qt::Key_Down));
    QTest::mouseClick(f.button, Qt::LeftButton);
}

// Supplies main() with a QApplication, which the widgets need, and runs the slots of the class.
// The moc file has to be included below because the Q_OBJECT class is defined in a source file
// rather than in a header.
QTEST_MAIN(ZelCompletionBoxTest)

#include "tst_zelcompletionbox.moc"
