#include <zelcombobox.h>
#include <zelcompletion.h>
#include <zelcompletionbox.h>
#include <zelhistorycombobox.h>
#include <zellineedit.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QListView>
#include <QMenu>
#include <QMetaType>
#include <QPixmap>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace
{
// Collects what goes to the library's logging category.
struct LogCapture {
    static QStringList &warnings()
    {
        static QStringList list;
        return list;
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtWarningMsg && qstrcmp(context.category, "orv.completion") == 0) {
            warnings().append(message);
            return;
        }
        previous()(type, context, message);
    }
    LogCapture()
    {
        warnings().clear();
        previous() = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous());
    }
};

// An item view that records the keyboard searches it is asked for.
class RecordingView : public QListView
{
public:
    QStringList searches;
    bool nullSearch = false;
    void keyboardSearch(const QString &search) override
    {
        searches.append(search);
        nullSearch = nullSearch || search.isNull();
        QListView::keyboardSearch(search);
    }
};

// Counts the context menu events that reach it.
class MenuParent : public QWidget
{
public:
    int menuEvents = 0;

protected:
    void contextMenuEvent(QContextMenuEvent *) override
    {
        ++menuEvents;
    }
};

class PlainSubclassEdit : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
};

QIcon colourIcon(Qt::GlobalColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

ZelCompletionBase *baseOf(QLineEdit *edit)
{
    return qobject_cast<ZelLineEdit *>(edit);
}

// Opens the line edit's context menu as a right click does and runs
// @p whileOpen with the menu before it is shown; the menu is closed from
// the event loop afterwards if @p whileOpen left it open.
template<typename F>
void withContextMenu(ZelComboBox &box, F whileOpen)
{
    QLineEdit *edit = box.lineEdit();
    QVERIFY(edit);
    QMetaObject::Connection connection =
        QObject::connect(&box, &ZelComboBox::aboutToShowContextMenu, &box, [&](QMenu *menu) {
            QTimer::singleShot(0, menu, [menu, &whileOpen]() {
                whileOpen(menu);
            });
            // A safety net, should the callback not close the menu.
            QTimer::singleShot(5000, menu, &QMenu::close);
        });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &event);
    QObject::disconnect(connection);
}
}

class ZelComboBoxTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readOnlyDefaults();
    void editableConstruction();
    void setEditableTwice();
    void setLineEdit_data();
    void setLineEdit();
    void setLineEditSameEditorTwice();
    void setLineEditNull();
    void slotsWithDefaults();
    void reEmittedSignals();
    void noSignalsFromPlainEditor();
    void contextMenuSignalAndMode();
    void setEditableFalseClosesContextMenu();
    void setEditableFalseUnderMenuDestroysEditor();
    void setEditableSetsUpEditablePopup_data();
    void setEditableSetsUpEditablePopup();
    void setLineEditPlainOnReadOnlyKeepsCallerPointer();
    void contextMenuEventStaysWithBox_data();
    void contextMenuEventStaysWithBox();
    void completionObjectHandOver();
    void trapReturnKey();
    void autoCompletion_data();
    void autoCompletion();
    void autoCompletionReadOnly();
    void editorDestroyed();
    void contains_data();
    void contains();
    void setCurrentItem_data();
    void setCurrentItem();
    void readOnlyKeyboardSearch();
    void urlItems();
    void changeUrlIcon();
    void minimumSizeHint();
    void registeredSignalTypes();
    void typingCompletesInline();
    void popupActivationEmitsTextActivated();
    void destructionWithLiveEditor();
};

void ZelComboBoxTest::readOnlyDefaults()
{
    ZelComboBox box;
    QVERIFY(!box.isEditable());
    QVERIFY(!box.lineEdit());
    QCOMPARE(box.cursorPosition(), -1);
    QVERIFY(!box.autoCompletion());
    QCOMPARE(box.completionMode(), ZelCompletion::CompletionDropdown);
    QVERIFY(!box.urlDropsEnabled());
    QVERIFY(!box.completionBox(true));
    QVERIFY(!box.contextMenu());
    QVERIFY(!box.trapReturnKey());
    QVERIFY(!box.delegate());
    QVERIFY(!box.compObj());
}

void ZelComboBoxTest::editableConstruction()
{
    ZelComboBox box(true);
    QVERIFY(box.isEditable());
    auto *edit = qobject_cast<ZelLineEdit *>(box.lineEdit());
    QVERIFY(edit);
    QVERIFY(edit->isClearButtonEnabled());
    QCOMPARE(box.delegate(), static_cast<ZelCompletionBase *>(edit));
    QVERIFY(!edit->completer());
    QVERIFY(box.urlDropsEnabled());
    QCOMPARE(box.cursorPosition(), edit->cursorPosition());

    // Settings made on the box are the line edit's.
    box.setCompletionMode(ZelCompletion::CompletionShortAuto);
    QCOMPARE(edit->completionMode(), ZelCompletion::CompletionShortAuto);
    ZelCompletion *completion = box.completionObject();
    QCOMPARE(edit->compObj(), completion);
}

void ZelComboBoxTest::setEditableTwice()
{
    ZelComboBox box(true);
    QPointer<QLineEdit> first = box.lineEdit();
    box.setEditable(true);
    QCOMPARE(box.lineEdit(), first.data());
    QCOMPARE(box.findChildren<ZelLineEdit *>().size(), 1);

    ZelComboBox readOnly;
    readOnly.setEditable(false);
    QVERIFY(!readOnly.isEditable());
    QVERIFY(!readOnly.lineEdit());
}

void ZelComboBoxTest::setLineEdit_data()
{
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("expectZelLineEdit");
    QTest::addColumn<bool>("expectPassedObject");

    // A plain line edit on a read-only box is replaced by a ZelLineEdit.
    QTest::newRow("plain on read-only") << false << "plain" << true << false;
    QTest::newRow("plain on editable") << true << "plain" << false << true;
    QTest::newRow("subclass on read-only") << false << "subclass" << false << true;
    QTest::newRow("subclass on editable") << true << "subclass" << false << true;
    QTest::newRow("ZelLineEdit on read-only") << false << "zel" << true << true;
    QTest::newRow("ZelLineEdit on editable") << true << "zel" << true << true;
}

void ZelComboBoxTest::setLineEdit()
{
    QFETCH(bool, editable);
    QFETCH(QString, kind);
    QFETCH(bool, expectZelLineEdit);
    QFETCH(bool, expectPassedObject);

    ZelComboBox box(editable);
    QPointer<QLineEdit> old = box.lineEdit();
    QLineEdit *passed = nullptr;
    if (kind == QLatin1String("plain")) {
        passed = new QLineEdit;
    } else if (kind == QLatin1String("subclass")) {
        passed = new PlainSubclassEdit;
    } else {
        passed = new ZelLineEdit;
    }
    QPointer<QLineEdit> passedGuard = passed;

    box.setLineEdit(passed);

    QVERIFY(box.isEditable());
    QLineEdit *installed = box.lineEdit();
    QVERIFY(installed);
    QCOMPARE(installed == passedGuard.data(), expectPassedObject);
    if (!expectPassedObject) {
        // Replaced, it is deleted later: the caller's pointer holds until
        // the event loop runs.
        QVERIFY(passedGuard);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(passedGuard.isNull());
    }
    auto *zel = qobject_cast<ZelLineEdit *>(installed);
    QCOMPARE(zel != nullptr, expectZelLineEdit);
    QCOMPARE(box.delegate(), static_cast<ZelCompletionBase *>(zel));
    QVERIFY(!installed->completer());
    if (kind == QLatin1String("plain") && !editable) {
        // Only setEditable() switches the clear button on.
        QVERIFY(!installed->isClearButtonEnabled());
    }
    // The old editor is gone once Qt has deleted it.
    if (old) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(old.isNull());
    }
    QCOMPARE(box.urlDropsEnabled(), expectZelLineEdit);
}

void ZelComboBoxTest::setLineEditSameEditorTwice()
{
    ZelComboBox box(true);
    QLineEdit *edit = box.lineEdit();
    box.setCompletionMode(ZelCompletion::CompletionAuto);
    QSignalSpy returnSpy(&box, &ZelComboBox::returnPressed);
    QSignalSpy rotationSpy(&box, &ZelComboBox::textRotation);

    box.setLineEdit(edit);
    QCOMPARE(box.lineEdit(), edit);
    QCOMPARE(box.delegate(), baseOf(edit));
    QCOMPARE(box.completionMode(), ZelCompletion::CompletionAuto);

    box.completionObject()->setItems({QStringLiteral("one")});
    box.setKeyBinding(ZelCompletionBase::KeyNextMatch, {QKeySequence(Qt::CTRL | Qt::Key_N)});
    QTest::keyClick(&box, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(returnSpy.count(), 1);
    QCOMPARE(rotationSpy.count(), 1);
}

void ZelComboBoxTest::setLineEditNull()
{
    for (bool editable : {false, true}) {
        ZelComboBox box(editable);
        QLineEdit *before = box.lineEdit();
        ZelCompletionBase *delegate = box.delegate();
        QTest::ignoreMessage(QtWarningMsg, "QComboBox::setLineEdit: cannot set a 0 line edit");
        box.setLineEdit(nullptr);
        QCOMPARE(box.lineEdit(), before);
        QCOMPARE(box.delegate(), delegate);
        QCOMPARE(box.isEditable(), editable);
    }
}

void ZelComboBoxTest::slotsWithDefaults()
{
    ZelComboBox box;
    box.addItems({QStringLiteral("a"), QStringLiteral("c")});
    QVERIFY(QMetaObject::invokeMethod(&box, "setCurrentItem", Q_ARG(QString, QStringLiteral("c"))));
    QCOMPARE(box.currentIndex(), 1);
    QVERIFY(QMetaObject::invokeMethod(&box, "setCurrentItem", Q_ARG(QString, QStringLiteral("b")), Q_ARG(bool, true)));
    QCOMPARE(box.currentIndex(), 2);
    QCOMPARE(box.itemText(2), QStringLiteral("b"));

    ZelComboBox editable(true);
    editable.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editable));
    editable.lineEdit()->setText(QStringLiteral("x"));
    QVERIFY(QMetaObject::invokeMethod(&editable, "setCompletedItems",
                                      Q_ARG(QStringList, (QStringList{QStringLiteral("xa"), QStringLiteral("xb")}))));
    ZelCompletionBox *popup = editable.completionBox(false);
    QVERIFY(popup);
    QCOMPARE(popup->items(), (QStringList{QStringLiteral("xa"), QStringLiteral("xb")}));
    popup->hide();
}

void ZelComboBoxTest::reEmittedSignals()
{
    ZelComboBox box(true);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto *edit = qobject_cast<ZelLineEdit *>(box.lineEdit());
    QVERIFY(edit);

    ZelCompletion *completion = box.completionObject();
    completion->setItems({QStringLiteral("apple"), QStringLiteral("apricot")});
    QVERIFY(box.emitSignals());
    box.setKeyBinding(ZelCompletionBase::KeyNextMatch, {QKeySequence(Qt::CTRL | Qt::Key_N)});
    box.setKeyBinding(ZelCompletionBase::KeySubstringCompletion, {QKeySequence(Qt::CTRL | Qt::Key_T)});

    QSignalSpy completionSpy(&box, &ZelComboBox::completion);
    QSignalSpy returnSpy(&box, &ZelComboBox::returnPressed);
    QSignalSpy rotationSpy(&box, &ZelComboBox::textRotation);
    QSignalSpy substringSpy(&box, &ZelComboBox::substringCompletion);

    QTest::keyClicks(&box, QStringLiteral("ap"));
    QCOMPARE(box.currentText().left(2), QStringLiteral("ap"));
    QVERIFY(!completionSpy.isEmpty());
    QCOMPARE(completionSpy.last().at(0).toString(), QStringLiteral("ap"));

    QTest::keyClick(&box, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(rotationSpy.count(), 1);
    QCOMPARE(rotationSpy.at(0).at(0).value<ZelCompletionBase::KeyBindingType>(), ZelCompletionBase::KeyNextMatch);

    if (ZelCompletionBox *popup = box.completionBox(false)) {
        popup->hide();
    }
    QTest::keyClick(&box, Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(substringSpy.count(), 1);

    if (ZelCompletionBox *popup = box.completionBox(false)) {
        popup->hide();
    }
    const QString shown = edit->displayText();
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(returnSpy.count(), 1);
    QCOMPARE(returnSpy.at(0).at(0).toString(), shown);
}

void ZelComboBoxTest::noSignalsFromPlainEditor()
{
    ZelComboBox box(true);
    auto *plain = new QLineEdit;
    box.setLineEdit(plain);
    QVERIFY(!box.delegate());
    box.completionObject()->setItems({QStringLiteral("apple")});

    QSignalSpy completionSpy(&box, &ZelComboBox::completion);
    QSignalSpy returnSpy(&box, &ZelComboBox::returnPressed);
    QTest::keyClicks(&box, QStringLiteral("ap"));
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(box.currentText(), QStringLiteral("ap"));
    QVERIFY(completionSpy.isEmpty());
    QVERIFY(returnSpy.isEmpty());
    QVERIFY(!box.completionBox(true));
}

void ZelComboBoxTest::contextMenuSignalAndMode()
{
    ZelComboBox box(true);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.completionObject();
    QSignalSpy menuSpy(&box, &ZelComboBox::aboutToShowContextMenu);
    QSignalSpy modeSpy(&box, &ZelComboBox::completionModeChanged);

    QPointer<QMenu> seen;
    bool storedBeforeSignal = false;
    connect(&box, &ZelComboBox::aboutToShowContextMenu, this, [&](QMenu *menu) {
        storedBeforeSignal = box.contextMenu() == menu;
    });
    withContextMenu(box, [&](QMenu *menu) {
        seen = menu;
        QCOMPARE(box.contextMenu(), menu);
        // Pick "Automatic" in the mode submenu.
        QAction *automatic = nullptr;
        for (QAction *action : menu->actions()) {
            if (QMenu *sub = action->menu()) {
                for (QAction *entry : sub->actions()) {
                    if (entry->text() == QLatin1String("Automatic")) {
                        automatic = entry;
                    }
                }
            }
        }
        QVERIFY(automatic);
        automatic->trigger();
        menu->close();
    });
    QCOMPARE(menuSpy.count(), 1);
    QVERIFY(storedBeforeSignal);
    QCOMPARE(modeSpy.count(), 1);
    QCOMPARE(modeSpy.at(0).at(0).value<ZelCompletion::CompletionMode>(), ZelCompletion::CompletionAuto);
    QCOMPARE(box.completionMode(), ZelCompletion::CompletionAuto);
    QVERIFY(box.autoCompletion());
    // The line edit deletes its menu after it has closed.
    QTRY_VERIFY(seen.isNull());
    QVERIFY(!box.contextMenu());
}

void ZelComboBoxTest::setEditableFalseClosesContextMenu()
{
    ZelComboBox box(true);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QPointer<QLineEdit> edit = box.lineEdit();
    QPointer<QMenu> openMenu;
    // The editor must survive until its context menu handler is done.
    bool destroyedUnderMenu = false;
    connect(edit, &QObject::destroyed, this, [&]() {
        destroyedUnderMenu = !openMenu.isNull();
    });
    bool wasVisible = false;
    bool closedBySetEditable = false;
    withContextMenu(box, [&](QMenu *menu) {
        openMenu = menu;
        wasVisible = menu->isVisible();
        box.setEditable(false);
        closedBySetEditable = !menu->isVisible();
        // More events come while the menu's event loop winds down.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    QVERIFY(wasVisible);
    QVERIFY(closedBySetEditable);
    QVERIFY(!destroyedUnderMenu);
    QVERIFY(!box.isEditable());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(edit.isNull());
    QVERIFY(!box.delegate());
}

void ZelComboBoxTest::setEditableFalseUnderMenuDestroysEditor()
{
    ZelComboBox box(true);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QPointer<QLineEdit> edit = box.lineEdit();
    QPointer<QMenu> openMenu;
    withContextMenu(box, [&](QMenu *menu) {
        openMenu = menu;
        box.setEditable(false);
        // Something else still queued for the editor when the menu goes.
        QMetaObject::invokeMethod(
            edit.data(), []() {}, Qt::QueuedConnection);
        menu->close();
    });
    QVERIFY(openMenu.isNull());
    QVERIFY(edit);
    // Gone once the event loop has run, not only with the box.
    for (int i = 0; i < 3 && edit; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QVERIFY(edit.isNull());
    QVERIFY(box.findChildren<QLineEdit *>().isEmpty());
}

void ZelComboBoxTest::setEditableSetsUpEditablePopup_data()
{
    QTest::addColumn<bool>("history");
    QTest::newRow("combo box") << false;
    QTest::newRow("history combo box, off and on again") << true;
}

void ZelComboBoxTest::setEditableSetsUpEditablePopup()
{
    QFETCH(bool, history);

    // QComboBox gives a read-only box a menu-like popup without scroll
    // bars in some styles; editable, the popup is a plain scrolling list.
    QComboBox reference;
    std::unique_ptr<ZelComboBox> box(history ? new ZelHistoryComboBox : new ZelComboBox);
    for (QComboBox *b : {&reference, static_cast<QComboBox *>(box.get())}) {
        b->setEditable(false);
        b->addItems(QStringList(40, QStringLiteral("row")));
        b->show();
        QVERIFY(QTest::qWaitForWindowExposed(b));
        // The popup is set up for the read-only box.
        b->showPopup();
        b->hidePopup();
    }
    reference.setEditable(true);
    box->setEditable(true);

    QVERIFY(qobject_cast<ZelLineEdit *>(box->lineEdit()));
    QCOMPARE(box->view()->verticalScrollBarPolicy(), reference.view()->verticalScrollBarPolicy());
    QCOMPARE(QByteArray(box->view()->itemDelegate()->metaObject()->className()),
             QByteArray(reference.view()->itemDelegate()->metaObject()->className()));
    QCOMPARE(box->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly).count(), 1);
}

void ZelComboBoxTest::setLineEditPlainOnReadOnlyKeepsCallerPointer()
{
    ZelComboBox box;
    QPointer<QLineEdit> plain = new QLineEdit(&box);
    box.setLineEdit(plain);
    // As with QComboBox, the caller may still touch its editor right after.
    QVERIFY(plain);
    plain->setObjectName(QStringLiteral("still here"));
    QVERIFY(qobject_cast<ZelLineEdit *>(box.lineEdit()));
    QVERIFY(box.lineEdit() != plain);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(plain.isNull());
}

void ZelComboBoxTest::contextMenuEventStaysWithBox_data()
{
    QTest::addColumn<bool>("editable");

    QTest::newRow("read-only") << false;
    QTest::newRow("editable") << true;
}

void ZelComboBoxTest::contextMenuEventStaysWithBox()
{
    QFETCH(bool, editable);

    // A right click on the box (outside its editor) is the box's, as with
    // QComboBox: the parent must not show a menu of its own after it.
    MenuParent parent;
    auto *box = new ZelComboBox(editable, &parent);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QSignalSpy menuSpy(box, &ZelComboBox::aboutToShowContextMenu);
    connect(box, &ZelComboBox::aboutToShowContextMenu, this, [](QMenu *menu) {
        QTimer::singleShot(0, menu, &QMenu::close);
    });
    const QPoint pos(box->width() - 3, box->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, box->mapToGlobal(pos));
    QApplication::sendEvent(box, &event);
    QCOMPARE(menuSpy.count(), editable ? 1 : 0);
    QCOMPARE(parent.menuEvents, 0);
}

void ZelComboBoxTest::completionObjectHandOver()
{
    // A borrowed object survives the editor and goes to the next one.
    {
        ZelComboBox box(true);
        ZelCompletion borrowed;
        box.setCompletionObject(&borrowed);
        QCOMPARE(box.compObj(), &borrowed);
        auto *next = new ZelLineEdit;
        box.setLineEdit(next);
        QCOMPARE(next->compObj(), &borrowed);
        QCOMPARE(box.compObj(), &borrowed);
        QVERIFY(!next->isCompletionObjectAutoDeleted());
    }
    // An object that the old editor owned dies with it.
    {
        ZelComboBox box(true);
        QPointer<ZelCompletion> owned = box.completionObject();
        QVERIFY(box.isCompletionObjectAutoDeleted());
        auto *next = new ZelLineEdit;
        box.setLineEdit(next);
        QVERIFY(owned.isNull());
        QVERIFY(!next->compObj());
        QVERIFY(!box.compObj());
    }
    // An object that the box made before it had an editor stays the box's.
    {
        ZelComboBox box;
        QPointer<ZelCompletion> own = box.completionObject();
        box.setEditable(true);
        auto *edit = qobject_cast<ZelLineEdit *>(box.lineEdit());
        QCOMPARE(edit->compObj(), own.data());
        QVERIFY(!edit->isCompletionObjectAutoDeleted());
        // It outlives the editor and goes to the next one.
        auto *next = new ZelLineEdit;
        box.setLineEdit(next);
        QVERIFY(!own.isNull());
        QCOMPARE(next->compObj(), own.data());
        QCOMPARE(box.compObj(), own.data());
    }
}

void ZelComboBoxTest::trapReturnKey()
{
    LogCapture log;
    ZelComboBox box;
    box.setTrapReturnKey(true);
    QVERIFY(box.trapReturnKey());
    QCOMPARE(LogCapture::warnings(),
             QStringList{QStringLiteral("ZelComboBox::setTrapReturnKey not supported with a non-ZelLineEdit.")});

    box.setEditable(true);
    auto *edit = qobject_cast<ZelLineEdit *>(box.lineEdit());
    QVERIFY(edit->trapReturnKey());
    QCOMPARE(box.property("trapReturnKey").toBool(), true);

    box.setProperty("trapReturnKey", false);
    QVERIFY(!edit->trapReturnKey());
    QCOMPARE(LogCapture::warnings().size(), 1);

    // A plain editor gets nothing but the warning.
    box.setLineEdit(new QLineEdit);
    box.setTrapReturnKey(true);
    QCOMPARE(LogCapture::warnings().size(), 2);
    QVERIFY(box.trapReturnKey());
}

void ZelComboBoxTest::autoCompletion_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("expected");

    QTest::newRow("none") << int(ZelCompletion::CompletionNone) << false;
    QTest::newRow("auto") << int(ZelCompletion::CompletionAuto) << true;
    QTest::newRow("short auto") << int(ZelCompletion::CompletionShortAuto) << false;
    QTest::newRow("manual") << int(ZelCompletion::CompletionManual) << false;
    QTest::newRow("dropdown") << int(ZelCompletion::CompletionDropdown) << false;
    QTest::newRow("dropdown auto") << int(ZelCompletion::CompletionDropdownAuto) << false;
}

void ZelComboBoxTest::autoCompletion()
{
    QFETCH(int, mode);
    QFETCH(bool, expected);

    ZelComboBox box(true);
    auto *edit = qobject_cast<ZelLineEdit *>(box.lineEdit());
    box.setCompletionMode(ZelCompletion::CompletionMode(mode));
    QCOMPARE(box.autoCompletion(), expected);

    box.setAutoCompletion(true);
    QCOMPARE(edit->completionMode(), ZelCompletion::CompletionAuto);
    QVERIFY(box.property("autoCompletion").toBool());
    // Switching off means the dropdown, not no completion.
    box.setAutoCompletion(false);
    QCOMPARE(edit->completionMode(), ZelCompletion::CompletionDropdown);
    QCOMPARE(box.completionMode(), ZelCompletion::CompletionDropdown);
}

void ZelComboBoxTest::autoCompletionReadOnly()
{
    ZelComboBox box;
    box.setAutoCompletion(true);
    QVERIFY(!box.autoCompletion());
    QCOMPARE(box.completionMode(), ZelCompletion::CompletionDropdown);
}

void ZelComboBoxTest::editorDestroyed()
{
    ZelComboBox box(true);
    box.completionObject()->setItems({QStringLiteral("alpha")});
    QPointer<QLineEdit> edit = box.lineEdit();
    box.setEditable(false);
    // Qt deletes the old editor later; until then nothing changes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(edit.isNull());
    QVERIFY(!box.delegate());

    const ZelCompletion::CompletionMode before = box.completionMode();
    box.setAutoCompletion(!box.autoCompletion());
    QCOMPARE(box.completionMode(), before);
    box.rotateText(ZelCompletionBase::KeyNextMatch);
    box.setCompletedText(QStringLiteral("alpha"));
    box.setCompletedText(QStringLiteral("alpha"), true);
    box.setCompletedItems({QStringLiteral("alpha")});
    QVERIFY(!box.completionBox(true));
    QVERIFY(!box.urlDropsEnabled());
    QCOMPARE(box.cursorPosition(), -1);

    // A replaced editor is deleted at once; the new one is the delegate.
    ZelComboBox other(true);
    QPointer<QLineEdit> first = other.lineEdit();
    auto *second = new ZelLineEdit;
    other.setLineEdit(second);
    QVERIFY(first.isNull());
    QCOMPARE(other.delegate(), static_cast<ZelCompletionBase *>(second));

    // An editor that dies after the next one came leaves that one the delegate.
    ZelComboBox third(true);
    QPointer<QLineEdit> takenAway = third.lineEdit();
    third.setEditable(false);
    third.setEditable(true);
    auto *current = qobject_cast<ZelLineEdit *>(third.lineEdit());
    QVERIFY(current);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(takenAway.isNull());
    QCOMPARE(third.delegate(), static_cast<ZelCompletionBase *>(current));
    QVERIFY(third.urlDropsEnabled());
}

void ZelComboBoxTest::contains_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");

    QTest::newRow("exact") << QStringList{QStringLiteral("abc"), QStringLiteral("def")} << QStringLiteral("def")
                           << true;
    QTest::newRow("case differs") << QStringList{QStringLiteral("ABC")} << QStringLiteral("abc") << false;
    QTest::newRow("prefix only") << QStringList{QStringLiteral("abcd")} << QStringLiteral("abc") << false;
    QTest::newRow("empty text with empty item") << QStringList{QString(), QStringLiteral("x")} << QString() << false;
    QTest::newRow("no items") << QStringList{} << QStringLiteral("x") << false;
}

void ZelComboBoxTest::contains()
{
    QFETCH(QStringList, items);
    QFETCH(QString, text);
    QFETCH(bool, expected);

    ZelComboBox box;
    box.addItems(items);
    QCOMPARE(box.contains(text), expected);
}

void ZelComboBoxTest::setCurrentItem_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("maxCount");
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("insert");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expectedIndex");
    QTest::addColumn<QStringList>("expectedItems");

    const QStringList ab{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("b")};
    const QStringList ac{QStringLiteral("a"), QStringLiteral("c")};
    const int big = 100;
    QTest::newRow("first match") << ab << big << "b" << false << -1 << 1 << ab;
    QTest::newRow("no match") << ac << big << "b" << false << -1 << -1 << ac;
    QTest::newRow("case-sensitive") << ac << big << "A" << false << -1 << -1 << ac;
    QTest::newRow("append") << ac << big << "b" << true << -1 << 2 << QStringList{"a", "c", "b"};
    QTest::newRow("insert at 0") << ac << big << "b" << true << 0 << 0 << QStringList{"b", "a", "c"};
    QTest::newRow("insert at 1") << ac << big << "b" << true << 1 << 1 << QStringList{"a", "b", "c"};
    QTest::newRow("match is not inserted") << ac << big << "c" << true << 0 << 1 << ac;
    // Qt appends for an index past the end; the new item is selected.
    QTest::newRow("index past the end") << ac << big << "b" << true << 7 << 2 << QStringList{"a", "c", "b"};
    // A full list refuses the append: nothing else gets selected instead.
    QTest::newRow("full list refuses") << ac << 2 << "b" << true << -1 << -1 << ac;
}

void ZelComboBoxTest::setCurrentItem()
{
    QFETCH(QStringList, items);
    QFETCH(int, maxCount);
    QFETCH(QString, item);
    QFETCH(bool, insert);
    QFETCH(int, index);
    QFETCH(int, expectedIndex);
    QFETCH(QStringList, expectedItems);

    for (bool editable : {false, true}) {
        ZelComboBox box(editable);
        box.setMaxCount(maxCount);
        box.addItems(items);
        box.setCurrentIndex(0);
        box.setCurrentItem(item, insert, index);
        QCOMPARE(box.currentIndex(), expectedIndex);
        QStringList texts;
        for (int i = 0; i < box.count(); ++i) {
            texts.append(box.itemText(i));
        }
        QCOMPARE(texts, expectedItems);
    }
}

void ZelComboBoxTest::readOnlyKeyboardSearch()
{
    ZelComboBox box;
    auto *view = new RecordingView;
    box.setView(view);
    box.addItems({QStringLiteral("apple"), QStringLiteral("banana"), QStringLiteral("cherry")});

    QVERIFY(QMetaObject::invokeMethod(&box, "makeCompletion", Q_ARG(QString, QString())));
    QVERIFY(view->searches.isEmpty());

    QVERIFY(QMetaObject::invokeMethod(&box, "makeCompletion", Q_ARG(QString, QStringLiteral(""))));
    QCOMPARE(view->searches, QStringList{QString()});
    QVERIFY(!view->nullSearch);

    QVERIFY(QMetaObject::invokeMethod(&box, "makeCompletion", Q_ARG(QString, QStringLiteral("b"))));
    QCOMPARE(view->searches.size(), 2);
    QCOMPARE(view->currentIndex().row(), 1);
}

void ZelComboBoxTest::urlItems()
{
    const QUrl url(QStringLiteral("https://user:secret@example.com/a%20b?q=%C3%A4"));
    const QString shown = url.toDisplayString();
    QVERIFY(!shown.contains(QLatin1String("secret")));

    ZelComboBox box(true);
    box.addUrl(url);
    box.addUrl(colourIcon(Qt::red), url);
    box.insertUrl(0, QUrl(QStringLiteral("file:///tmp/x y")));
    box.insertUrl(1, colourIcon(Qt::blue), url);
    QCOMPARE(box.count(), 4);
    QCOMPARE(box.itemText(0), QStringLiteral("file:///tmp/x y"));
    for (int i = 1; i < 4; ++i) {
        QCOMPARE(box.itemText(i), shown);
        QVERIFY(!box.itemData(i).isValid());
    }
    QVERIFY(box.itemIcon(0).isNull());
    QVERIFY(!box.itemIcon(1).isNull());
    QVERIFY(box.itemIcon(2).isNull());
    QVERIFY(!box.itemIcon(3).isNull());

    box.setEditUrl(url);
    QCOMPARE(box.currentText(), shown);
    QVERIFY(!box.lineEdit()->text().contains(QLatin1String("secret")));
}

void ZelComboBoxTest::changeUrlIcon()
{
    ZelComboBox box;
    const QIcon red = colourIcon(Qt::red);
    const QIcon blue = colourIcon(Qt::blue);
    box.addItem(red, QStringLiteral("old"));

    const QUrl first(QStringLiteral("https://me:pw@example.org/one"));
    box.changeUrl(0, first);
    QCOMPARE(box.itemText(0), first.toDisplayString());
    QCOMPARE(box.itemIcon(0).cacheKey(), red.cacheKey());

    const QUrl second(QStringLiteral("https://example.org/two"));
    box.changeUrl(0, blue, second);
    QCOMPARE(box.itemText(0), second.toDisplayString());
    QCOMPARE(box.itemIcon(0).cacheKey(), blue.cacheKey());
}

void ZelComboBoxTest::minimumSizeHint()
{
    ZelComboBox readOnly;
    QCOMPARE(readOnly.minimumSizeHint(), readOnly.QComboBox::minimumSizeHint());

    ZelComboBox box(true);
    auto *edit = qobject_cast<ZelLineEdit *>(box.lineEdit());
    const QSize base = box.QComboBox::minimumSizeHint();
    const QSize button = edit->clearButtonUsedSize();
    QVERIFY(button.isValid());
    QCOMPARE(box.minimumSizeHint(), QSize(base.width() + button.width(), qMax(base.height(), button.height())));

    // Without the clear button the size is invalid and changes nothing.
    edit->setClearButtonEnabled(false);
    QVERIFY(!edit->clearButtonUsedSize().isValid());
    QCOMPARE(box.minimumSizeHint(), box.QComboBox::minimumSizeHint());
}

void ZelComboBoxTest::registeredSignalTypes()
{
    ZelComboBox box;
    QVERIFY(QMetaType::fromName("ZelCompletionBase::KeyBindingType").isValid());
    QCOMPARE(QMetaType::fromName("ZelCompletionBase::KeyBindingType"),
             QMetaType::fromType<ZelCompletionBase::KeyBindingType>());
    QCOMPARE(QMetaType::fromName("ZelCompletion::CompletionMode"),
             QMetaType::fromType<ZelCompletion::CompletionMode>());
    QCOMPARE(QMetaType::fromName("QMenu*"), QMetaType::fromType<QMenu *>());

    // The signals work across queued connections.
    ZelComboBox editable(true);
    ZelCompletionBase::KeyBindingType received = ZelCompletionBase::KeyCompleteText;
    connect(
        &editable, &ZelComboBox::textRotation, this,
        [&](ZelCompletionBase::KeyBindingType type) {
            received = type;
        },
        Qt::QueuedConnection);
    Q_EMIT qobject_cast<ZelLineEdit *>(editable.lineEdit())->textRotation(ZelCompletionBase::KeyPreviousMatch);
    QTRY_COMPARE(received, ZelCompletionBase::KeyPreviousMatch);
}

void ZelComboBoxTest::typingCompletesInline()
{
    ZelComboBox box(true);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.completionObject()->setItems({QStringLiteral("kangaroo"), QStringLiteral("koala")});
    box.setAutoCompletion(true);

    QTest::keyClicks(&box, QStringLiteral("ka"));
    QCOMPARE(box.currentText(), QStringLiteral("kangaroo"));
    QCOMPARE(box.lineEdit()->selectedText(), QStringLiteral("ngaroo"));
    QCOMPARE(box.cursorPosition(), 2);

    // The box's makeCompletion is the line edit's, not the list's keyboard search.
    box.lineEdit()->setText(QStringLiteral("ko"));
    QVERIFY(QMetaObject::invokeMethod(&box, "makeCompletion", Q_ARG(QString, QStringLiteral("ko"))));
    QCOMPARE(box.currentText(), QStringLiteral("koala"));
    QCOMPARE(box.lineEdit()->selectedText(), QStringLiteral("ala"));
}

void ZelComboBoxTest::popupActivationEmitsTextActivated()
{
    ZelComboBox box(true);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.completionObject()->setItems({QStringLiteral("pear"), QStringLiteral("peach")});
    QSignalSpy activatedSpy(&box, &QComboBox::textActivated);

    QTest::keyClicks(&box, QStringLiteral("pe"));
    ZelCompletionBox *popup = box.completionBox(false);
    QVERIFY(popup);
    QTRY_VERIFY(popup->isVisible());
    QListWidgetItem *second = popup->item(1);
    QVERIFY(second);
    const QString chosen = second->text();
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, Qt::NoModifier, popup->visualItemRect(second).center());
    QTRY_COMPARE(activatedSpy.count(), 1);
    QCOMPARE(activatedSpy.at(0).at(0).toString(), chosen);
}

void ZelComboBoxTest::destructionWithLiveEditor()
{
    // The editor outlives the box's private data during destruction; none of
    // its signals may reach the box then (checked by the sanitizer build).
    auto *box = new ZelComboBox(true);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box));
    box->completionObject()->setItems({QStringLiteral("one"), QStringLiteral("two")});
    QTest::keyClicks(box, QStringLiteral("o"));
    QPointer<QLineEdit> edit = box->lineEdit();
    box->setFocus();
    delete box;
    QVERIFY(edit.isNull());

    auto *other = new ZelComboBox(true);
    auto *replacement = new ZelLineEdit;
    other->setLineEdit(replacement);
    delete other;

    // An editor that setEditable(false) took away waits for its deletion
    // among the children; it dies with the box, after the private data.
    auto *again = new ZelComboBox(true);
    QPointer<QLineEdit> takenAway = again->lineEdit();
    again->setEditable(false);
    again->setEditable(true);
    QVERIFY(takenAway);
    delete again;
    QVERIFY(takenAway.isNull());
}

QTEST_MAIN(ZelComboBoxTest)
#include "tst_zelcombobox.moc"
