#include "zelcombobox.h"
#include "zelcombobox_p.h"

#include "zelcompletion_debug.h"
#include "zeltokens_p.h"

#include <zelcompletionbox.h>
#include <zellineedit.h>

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QUrl>

namespace
{
QString displayForm(const QUrl &url)
{
    // The display form never carries a password.
    return url.toDisplayString();
}
}

ZelComboBoxPrivate::~ZelComboBoxPrivate() = default;

void ZelComboBoxPrivate::init()
{
}

void ZelComboBoxPrivate::lineEditDeleted(const ZelCompletionBase *editor)
{
    // The editor is past its own destructors here, so it is only compared by
    // address. A later editor that is already the delegate stays.
    if (q->delegate() == editor) {
        q->setDelegate(nullptr);
    }
}

ZelComboBox::ZelComboBox(QWidget *parent)
    : ZelComboBox(*new ZelComboBoxPrivate(this), parent)
{
}

ZelComboBox::ZelComboBox(bool editable, QWidget *parent)
    : ZelComboBox(*new ZelComboBoxPrivate(this), parent)
{
    setEditable(editable);
}

ZelComboBox::ZelComboBox(ZelComboBoxPrivate &dd, QWidget *parent)
    : QComboBox(parent)
    , d_ptr(&dd)
{
    Q_D(ZelComboBox);
    d->init();
}

ZelComboBox::~ZelComboBox()
{
    Q_D(ZelComboBox);
    // The editor is destroyed with the other children after this object's
    // private data is gone: none of its signals may reach us any more.
    disconnect(d->lineEditDestroyedConnection);
    // That includes an editor that setEditable(false) took away and that
    // still waits for its deletion among the children: its handle was
    // replaced when the next editor came, but its connections are alive.
    const QList<ZelLineEdit *> editors = findChildren<ZelLineEdit *>(Qt::FindDirectChildrenOnly);
    for (ZelLineEdit *editor : editors) {
        disconnect(editor, nullptr, this, nullptr);
    }
    if (d->zelLineEdit) {
        disconnect(d->zelLineEdit.data(), nullptr, this, nullptr);
    }
}

void ZelComboBox::setEditUrl(const QUrl &url)
{
    setEditText(displayForm(url));
}

void ZelComboBox::addUrl(const QUrl &url)
{
    addItem(displayForm(url));
}

void ZelComboBox::addUrl(const QIcon &icon, const QUrl &url)
{
    addItem(icon, displayForm(url));
}

void ZelComboBox::insertUrl(int index, const QUrl &url)
{
    insertItem(index, displayForm(url));
}

void ZelComboBox::insertUrl(int index, const QIcon &icon, const QUrl &url)
{
    insertItem(index, icon, displayForm(url));
}

void ZelComboBox::changeUrl(int index, const QUrl &url)
{
    setItemText(index, displayForm(url));
}

void ZelComboBox::changeUrl(int index, const QIcon &icon, const QUrl &url)
{
    setItemIcon(index, icon);
    setItemText(index, displayForm(url));
}

int ZelComboBox::cursorPosition() const
{
    if (isEditable() && lineEdit()) {
        return lineEdit()->cursorPosition();
    }
    return -1;
}

void ZelComboBox::setAutoCompletion(bool autocomplete)
{
    Q_D(ZelComboBox);
    if (!d->zelLineEdit) {
        return;
    }
    const ZelCompletion::CompletionMode mode =
        autocomplete ? ZelCompletion::CompletionAuto : ZelCompletion::CompletionDropdown;
    d->zelLineEdit->setCompletionMode(mode);
    setCompletionMode(mode);
}

bool ZelComboBox::autoCompletion() const
{
    return completionMode() == ZelCompletion::CompletionAuto;
}

bool ZelComboBox::urlDropsEnabled() const
{
    Q_D(const ZelComboBox);
    return d->zelLineEdit && d->zelLineEdit->urlDropsEnabled();
}

bool ZelComboBox::contains(const QString &text) const
{
    return !text.isEmpty() && findText(text) != -1;
}

void ZelComboBox::setTrapReturnKey(bool trap)
{
    Q_D(ZelComboBox);
    d->trapReturnKey = trap;
    if (d->zelLineEdit) {
        d->zelLineEdit->setTrapReturnKey(trap);
    } else {
        qCWarning(ZEL_COMPLETION_LOG, "ZelComboBox::setTrapReturnKey not supported with a non-ZelLineEdit.");
    }
}

bool ZelComboBox::trapReturnKey() const
{
    Q_D(const ZelComboBox);
    return d->trapReturnKey;
}

void ZelComboBox::setTokenSeparators(const QString &separators)
{
    Q_D(ZelComboBox);
    d->tokenSeparators = ZelTokens::usableSeparators(separators);
    if (d->zelLineEdit) {
        d->zelLineEdit->setTokenSeparators(d->tokenSeparators);
    }
}

QString ZelComboBox::tokenSeparators() const
{
    Q_D(const ZelComboBox);
    return d->zelLineEdit ? d->zelLineEdit->tokenSeparators() : d->tokenSeparators;
}

void ZelComboBox::setTokenSeparatorAppended(bool append)
{
    Q_D(ZelComboBox);
    d->tokenSeparatorAppended = append;
    if (d->zelLineEdit) {
        d->zelLineEdit->setTokenSeparatorAppended(append);
    }
}

bool ZelComboBox::isTokenSeparatorAppended() const
{
    Q_D(const ZelComboBox);
    return d->tokenSeparatorAppended;
}

void ZelComboBox::setMatchAnywhere(bool enable)
{
    Q_D(ZelComboBox);
    if (d->zelLineEdit) {
        // The editor reports the change, which updates the stored value.
        d->zelLineEdit->setMatchAnywhere(enable);
        return;
    }
    if (enable != d->matchAnywhere) {
        d->matchAnywhere = enable;
        Q_EMIT matchAnywhereChanged(enable);
    }
}

bool ZelComboBox::matchAnywhere() const
{
    Q_D(const ZelComboBox);
    return d->zelLineEdit ? d->zelLineEdit->matchAnywhere() : d->matchAnywhere;
}

void ZelComboBox::setMatchAnywhereMenuEntryShown(bool show)
{
    Q_D(ZelComboBox);
    d->matchAnywhereMenuEntryShown = show;
    if (d->zelLineEdit) {
        d->zelLineEdit->setMatchAnywhereMenuEntryShown(show);
    }
}

bool ZelComboBox::isMatchAnywhereMenuEntryShown() const
{
    Q_D(const ZelComboBox);
    return d->matchAnywhereMenuEntryShown;
}

void ZelComboBox::setEntryRemovalEnabled(bool enable)
{
    Q_D(ZelComboBox);
    d->entryRemovalEnabled = enable;
    if (d->zelLineEdit) {
        d->zelLineEdit->setEntryRemovalEnabled(enable);
    }
}

bool ZelComboBox::isEntryRemovalEnabled() const
{
    Q_D(const ZelComboBox);
    return d->entryRemovalEnabled;
}

ZelCompletionBox *ZelComboBox::completionBox(bool create)
{
    Q_D(ZelComboBox);
    if (d->zelLineEdit) {
        return d->zelLineEdit->completionBox(create);
    }
    return nullptr;
}

void ZelComboBox::setLineEdit(QLineEdit *edit)
{
    Q_D(ZelComboBox);
    // Wiring the installed editor again would only duplicate every
    // re-emitted signal.
    if (edit && edit == lineEdit()) {
        return;
    }

    if (edit && !isEditable() && qstrcmp(edit->metaObject()->className(), "QLineEdit") == 0) {
        // Later, not now: the caller may still use its pointer right after
        // this call, as it may with QComboBox, which takes the editor.
        edit->hide();
        edit->deleteLater();
        edit = new ZelLineEdit(this);
    }

    const QPointer<ZelCompletion> completion = compObj();

    QComboBox::setLineEdit(edit);
    if (!edit || lineEdit() != edit) {
        return;
    }
    edit->setCompleter(nullptr);

    d->zelLineEdit = qobject_cast<ZelLineEdit *>(edit);
    setDelegate(d->zelLineEdit.data());

    ZelLineEdit *const zelEdit = d->zelLineEdit.data();
    if (!zelEdit) {
        return;
    }
    if (completion) {
        zelEdit->setCompletionObject(completion.data(), true);
    }

    const ZelCompletionBase *const editorBase = zelEdit;
    d->lineEditDestroyedConnection = connect(edit, &QObject::destroyed, this, [d, editorBase]() {
        d->lineEditDeleted(editorBase);
    });
    connect(zelEdit, &ZelLineEdit::returnKeyPressed, this, &ZelComboBox::returnPressed);
    connect(zelEdit, &ZelLineEdit::completion, this, &ZelComboBox::completion);
    connect(zelEdit, &ZelLineEdit::substringCompletion, this, &ZelComboBox::substringCompletion);
    connect(zelEdit, &ZelLineEdit::textRotation, this, &ZelComboBox::textRotation);
    connect(zelEdit, &ZelLineEdit::completionModeChanged, this, &ZelComboBox::completionModeChanged);
    // Direct, so that receivers can add entries before the menu is shown. The
    // combo box is the context so that the call cannot outlive it.
    connect(
        zelEdit, &ZelLineEdit::aboutToShowContextMenu, this,
        [this, d](QMenu *menu) {
            d->contextMenu = menu;
            Q_EMIT aboutToShowContextMenu(menu);
        },
        Qt::DirectConnection);
    connect(zelEdit, &ZelLineEdit::completionBoxActivated, this, &QComboBox::textActivated);

    zelEdit->setTrapReturnKey(d->trapReturnKey);
    zelEdit->setMatchAnywhereMenuEntryShown(d->matchAnywhereMenuEntryShown);
    zelEdit->setTokenSeparators(d->tokenSeparators);
    zelEdit->setTokenSeparatorAppended(d->tokenSeparatorAppended);
    zelEdit->setMatchAnywhere(d->matchAnywhere);
    zelEdit->setEntryRemovalEnabled(d->entryRemovalEnabled);
    connect(zelEdit, &ZelLineEdit::completionEntryRemoved, this, &ZelComboBox::completionEntryRemoved);
    connect(zelEdit, &ZelLineEdit::matchAnywhereChanged, this, [this, d](bool enabled) {
        d->matchAnywhere = enabled;
        Q_EMIT matchAnywhereChanged(enabled);
    });
}

void ZelComboBox::setEditable(bool editable)
{
    Q_D(ZelComboBox);
    if (editable == isEditable()) {
        return;
    }
    if (editable) {
        // QComboBox sets up the popup of an editable box (item delegate,
        // scroll bars) and installs a plain editor, which ours replaces.
        QComboBox::setEditable(true);
        auto *edit = new ZelLineEdit(this);
        edit->setClearButtonEnabled(true);
        setLineEdit(edit);
    } else {
        const QPointer<QMenu> menu = d->contextMenu;
        const QPointer<QLineEdit> edit = lineEdit();
        if (menu) {
            menu->close();
        }
        QComboBox::setEditable(false);
        if (menu && edit) {
            // The line edit is still inside the menu's event loop: the
            // deletion that QComboBox posted could run there and pull the
            // widget out from under its own context menu handler. Delete it
            // once the handler has disposed of the menu instead. Not with a
            // second deleteLater() on the editor: Qt drops that one on an
            // object whose first deferred deletion was taken from the queue.
            // A stand-in takes the editor with it when its own deferred
            // deletion runs.
            QCoreApplication::removePostedEvents(edit.data(), QEvent::DeferredDelete);
            connect(menu.data(), &QObject::destroyed, edit.data(), [edit]() {
                auto *standIn = new QObject;
                connect(standIn, &QObject::destroyed, [edit]() {
                    delete edit.data();
                });
                standIn->deleteLater();
            });
        }
    }
}

void ZelComboBox::contextMenuEvent(QContextMenuEvent *event)
{
    // QComboBox's own handler restores the editor's policy through a pointer
    // that setEditable(false) from within the menu has cleared meanwhile.
    const QPointer<QLineEdit> edit = lineEdit();
    if (edit) {
        const Qt::ContextMenuPolicy policy = edit->contextMenuPolicy();
        edit->setContextMenuPolicy(Qt::DefaultContextMenu);
        // Straight to the editor: sending it would come back here when the
        // editor ignores the event.
        static_cast<QObject *>(edit.data())->event(event);
        if (edit) {
            edit->setContextMenuPolicy(policy);
        }
    }
    // Like QComboBox, the box keeps the event: its parent must not show a
    // menu of its own after the editor's.
}

QMenu *ZelComboBox::contextMenu() const
{
    Q_D(const ZelComboBox);
    return d->contextMenu.data();
}

QSize ZelComboBox::minimumSizeHint() const
{
    Q_D(const ZelComboBox);
    QSize size = QComboBox::minimumSizeHint();
    if (isEditable() && d->zelLineEdit) {
        const QSize button = d->zelLineEdit->clearButtonUsedSize();
        if (button.isValid()) {
            size.rwidth() += button.width();
            size.rheight() = qMax(size.height(), button.height());
        }
    }
    return size;
}

void ZelComboBox::rotateText(ZelCompletionBase::KeyBindingType type)
{
    Q_D(ZelComboBox);
    if (d->zelLineEdit) {
        d->zelLineEdit->rotateText(type);
    }
}

void ZelComboBox::setCompletedText(const QString &text)
{
    Q_D(ZelComboBox);
    if (d->zelLineEdit) {
        d->zelLineEdit->setCompletedText(text);
    }
}

void ZelComboBox::setCompletedText(const QString &text, bool marked)
{
    Q_D(ZelComboBox);
    if (d->zelLineEdit) {
        d->zelLineEdit->setCompletedText(text, marked);
    }
}

void ZelComboBox::setCompletedItems(const QStringList &items, bool autoSuggest)
{
    Q_D(ZelComboBox);
    if (d->zelLineEdit) {
        d->zelLineEdit->setCompletedItems(items, autoSuggest);
    }
}

void ZelComboBox::setCurrentItem(const QString &item, bool insert, int index)
{
    int selection = findText(item);
    const int n = count();

    if (selection == -1 && insert) {
        // Select the row where the item actually landed: an index past the
        // end appends, and a full list (maxCount) may refuse the item.
        const int position = (index < 0 || index > n) ? n : index;
        insertItem(position, item);
        if (position < count() && itemText(position) == item) {
            selection = position;
        }
    }

    setCurrentIndex(selection);
}

void ZelComboBox::makeCompletion(const QString &text)
{
    Q_D(ZelComboBox);
    if (d->zelLineEdit) {
        // A protected slot of the line edit; the meta-object call still
        // reaches the most derived override.
        QMetaObject::invokeMethod(d->zelLineEdit.data(), "makeCompletion", Qt::DirectConnection, Q_ARG(QString, text));
        return;
    }
    if (text.isNull() || !view()) {
        return;
    }
    view()->keyboardSearch(text);
}

#include "moc_zelcombobox.cpp"
