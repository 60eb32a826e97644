// A receiver may delete the widget that sends it a signal, as it may with a
// plain QLineEdit: every signal that keys, clicks and the popup's event
// filter send, each with a handler that deletes the widget. The sanitizer
// build reports any use of the widget after the handler.

#include <zelcombobox.h>
#include <zelcompletion.h>
#include <zelcompletionbox.h>
#include <zelhistorycombobox.h>
#include <zellineedit.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "fixtures/lineeditfixture.h"

namespace
{
enum class Kind {
    LineEdit,
    ComboBox,
    HistoryComboBox
};
// Who sends the signal: the widget itself or its popup.
enum class Sender {
    Widget,
    Popup
};
// What sets the signal off.
enum class Trigger {
    Key,
    ClickOutside
};
}

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Sender)
Q_DECLARE_METATYPE(Trigger)

// Deletes its target when any signal reaches it.
class Deleter : public QObject
{
    Q_OBJECT
public:
    QPointer<QWidget> target;
    int calls = 0;

public Q_SLOTS:
    void deleteTarget()
    {
        ++calls;
        delete target.data();
    }
};

class tst_DeleteFromSignal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void deleteFromHandler_data();
    void deleteFromHandler();
};

void tst_DeleteFromSignal::deleteFromHandler_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("typed"); // typed before the handler is connected
    QTest::addColumn<Sender>("sender");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<Trigger>("trigger");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    const auto le = Kind::LineEdit;
    const auto combo = Kind::ComboBox;
    const auto history = Kind::HistoryComboBox;
    const int none = ZelCompletion::CompletionNone;
    const int manual = ZelCompletion::CompletionManual;
    const int autoMode = ZelCompletion::CompletionAuto;
    const int dropdown = ZelCompletion::CompletionDropdown;
    const int ctrl = Qt::ControlModifier;
    const int noMod = Qt::NoModifier;
    const auto w = Sender::Widget;
    const auto popup = Sender::Popup;
    const auto key = Trigger::Key;
    const QString empty;
    const QString a = QStringLiteral("a");
    const QString ap = QStringLiteral("ap");

    const QByteArray returnPressed = SIGNAL(returnPressed());
    const QByteArray textEdited = SIGNAL(textEdited(QString));
    const QByteArray textChanged = SIGNAL(textChanged(QString));
    const QByteArray completion = SIGNAL(completion(QString));
    const QByteArray returnKeyPressed = SIGNAL(returnKeyPressed(QString));
    const QByteArray textRotation = SIGNAL(textRotation(ZelCompletionBase::KeyBindingType));
    const QByteArray substringCompletion = SIGNAL(substringCompletion(QString));
    const QByteArray comboReturnPressed = SIGNAL(returnPressed(QString));
    const QByteArray currentTextChanged = SIGNAL(currentTextChanged(QString));

    // QLineEdit's own signals. Not textEdited or textChanged from typing:
    // QLineEdit::keyPressEvent itself uses the widget after sending them,
    // and its edits (undo, delete) after them; textEdited is always
    // followed by textChanged
    // (a plain QLineEdit crashes there too).
    QTest::newRow("returnPressed, no completion")
        << le << none << ap << w << returnPressed << key << int(Qt::Key_Return) << noMod;
    QTest::newRow("returnPressed, auto") << le << autoMode << ap << w << returnPressed << key << int(Qt::Key_Return)
                                         << noMod;
    QTest::newRow("returnPressed, dropdown, no popup")
        << le << dropdown << empty << w << returnPressed << key << int(Qt::Key_Return) << noMod;
    QTest::newRow("returnPressed, dropdown, popup shown")
        << le << dropdown << a << w << returnPressed << key << int(Qt::Key_Return) << noMod;
    QTest::newRow("textEdited, auto, right over a tail")
        << le << autoMode << ap << w << textEdited << key << int(Qt::Key_Right) << noMod;
    QTest::newRow("textChanged, auto, right over a tail")
        << le << autoMode << ap << w << textChanged << key << int(Qt::Key_Right) << noMod;
    // Our own signals.
    QTest::newRow("completion, manual") << le << manual << ap << w << completion << key << int(Qt::Key_E) << ctrl;
    QTest::newRow("completion, auto") << le << autoMode << empty << w << completion << key << int(Qt::Key_A) << noMod;
    QTest::newRow("completion, dropdown")
        << le << dropdown << empty << w << completion << key << int(Qt::Key_A) << noMod;
    QTest::newRow("returnKeyPressed, auto")
        << le << autoMode << ap << w << returnKeyPressed << key << int(Qt::Key_Return) << noMod;
    QTest::newRow("returnKeyPressed, popup shown")
        << le << dropdown << a << w << returnKeyPressed << key << int(Qt::Key_Return) << noMod;
    QTest::newRow("textRotation, next") << le << autoMode << a << w << textRotation << key << int(Qt::Key_Down) << ctrl;
    QTest::newRow("textRotation, previous")
        << le << autoMode << a << w << textRotation << key << int(Qt::Key_Up) << ctrl;
    QTest::newRow("substringCompletion") << le << dropdown << QStringLiteral("an") << w << substringCompletion << key
                                         << int(Qt::Key_T) << ctrl;
    // The popup's event filter. Not a click on a row: QAbstractItemView uses
    // the view after its clicked signal.
    QTest::newRow("popup userCancelled") << le << dropdown << a << popup << QByteArray(SIGNAL(userCancelled(QString)))
                                         << key << int(Qt::Key_Escape) << noMod;
    QTest::newRow("popup currentTextChanged, Down")
        << le << dropdown << a << popup << currentTextChanged << key << int(Qt::Key_Down) << noMod;
    QTest::newRow("popup currentTextChanged, Tab")
        << le << dropdown << a << popup << currentTextChanged << key << int(Qt::Key_Tab) << noMod;
    QTest::newRow("completion, Tab on a single row")
        << le << dropdown << QStringLiteral("ch") << w << completion << key << int(Qt::Key_Tab) << noMod;
    QTest::newRow("popup currentTextChanged, click outside")
        << le << dropdown << a << popup << currentTextChanged << Trigger::ClickOutside << 0 << noMod;

    // The combo boxes pass the line edit's signals on.
    QTest::newRow("combo returnPressed") << combo << autoMode << ap << w << comboReturnPressed << key
                                         << int(Qt::Key_Return) << noMod;
    QTest::newRow("combo completion") << combo << autoMode << empty << w << completion << key << int(Qt::Key_A)
                                      << noMod;
    QTest::newRow("combo textRotation") << combo << autoMode << a << w << textRotation << key << int(Qt::Key_Down)
                                        << ctrl;
    QTest::newRow("combo substringCompletion")
        << combo << dropdown << QStringLiteral("an") << w << substringCompletion << key << int(Qt::Key_T) << ctrl;
    // Not the history's rotation: QComboBox::setCurrentIndex uses the box
    // after its row signals.
    QTest::newRow("history returnPressed") << history << autoMode << QStringLiteral("kiwi") << w << comboReturnPressed
                                           << key << int(Qt::Key_Return) << noMod;
    QTest::newRow("history completion") << history << autoMode << empty << w << completion << key << int(Qt::Key_A)
                                        << noMod;
    QTest::newRow("history textRotation")
        << history << autoMode << a << w << textRotation << key << int(Qt::Key_Down) << ctrl;
}

void tst_DeleteFromSignal::deleteFromHandler()
{
    QFETCH(Kind, kind);
    QFETCH(int, mode);
    QFETCH(QString, typed);
    QFETCH(Sender, sender);
    QFETCH(QByteArray, signal);
    QFETCH(Trigger, trigger);
    QFETCH(int, key);
    QFETCH(int, modifiers);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    QWidget *widget = nullptr;
    ZelLineEdit *edit = nullptr;
    switch (kind) {
    case Kind::LineEdit:
        edit = new ZelLineEdit(&window);
        edit->completionObject()->setItems(fruit);
        edit->setCompletionMode(ZelCompletion::CompletionMode(mode));
        widget = edit;
        break;
    case Kind::ComboBox: {
        auto *box = new ZelComboBox(true, &window);
        box->addItems(fruit);
        box->completionObject()->setItems(fruit);
        box->setCompletionMode(ZelCompletion::CompletionMode(mode));
        edit = qobject_cast<ZelLineEdit *>(box->lineEdit());
        widget = box;
        break;
    }
    case Kind::HistoryComboBox: {
        auto *box = new ZelHistoryComboBox(&window);
        box->setHistoryItems(fruit, true);
        box->setCompletionMode(ZelCompletion::CompletionMode(mode));
        edit = qobject_cast<ZelLineEdit *>(box->lineEdit());
        widget = box;
        break;
    }
    }
    QVERIFY(edit);
    layout->addWidget(widget);
    window.resize(300, 60);
    window.show();
    window.activateWindow();
    widget->setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::keyClicks(widget, typed);
    ZelCompletionBox *box = edit->completionBox(false);
    if (sender == Sender::Popup || trigger == Trigger::ClickOutside) {
        QVERIFY(box && box->isVisible());
    }
    if (trigger == Trigger::ClickOutside) {
        // Only then does a click outside take the highlighted row.
        box->setActivateOnSelect(false);
        QTest::keyClick(widget, Qt::Key_Down);
        QVERIFY(box->currentItem());
    }

    Deleter deleter;
    deleter.target = widget;
    QObject *from = sender == Sender::Popup ? static_cast<QObject *>(box) : widget;
    QVERIFY(QObject::connect(from, signal.constData(), &deleter, SLOT(deleteTarget())));

    switch (trigger) {
    case Trigger::Key:
        // A press only: the release would go to the deleted widget.
        QTest::keyPress(widget, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        break;
    case Trigger::ClickOutside: {
        const QPoint pos(2, 2);
        QMouseEvent press(QEvent::MouseButtonPress, pos, window.mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&window, &press);
        break;
    }
    }

    QVERIFY(deleter.calls > 0);
    QVERIFY(deleter.target.isNull());
    // Whatever was queued for the widget must not find it either.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QTEST_MAIN(tst_DeleteFromSignal)
#include "tst_deletefromsignal.moc"
