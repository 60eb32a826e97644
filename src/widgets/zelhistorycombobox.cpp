#include "zelhistorycombobox.h"
#include "zelhistorycombobox_p.h"

#include "zelkeyaction_p.h"

#include <zelcompletion.h>

#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QWheelEvent>

ZelHistoryComboBoxPrivate::~ZelHistoryComboBoxPrivate() = default;

void ZelHistoryComboBoxPrivate::init(bool useCompletion)
{
    ZelHistoryComboBox *const box = hq();
    box->setMaxCount(50);

    if (useCompletion) {
        box->completionObject(true)->setOrder(ZelCompletion::Weighted);
    }

    box->setInsertPolicy(QComboBox::NoInsert);
    rotationIndex = -1;
    rotatedPastEnd = false;

    const QByteArray histControl = qgetenv("HISTCONTROL");
    if (histControl == "ignoredups" || histControl == "ignoreboth") {
        box->setDuplicatesEnabled(false);
    }

    QObject::connect(box, &ZelComboBox::aboutToShowContextMenu, box, [this](QMenu *menu) {
        addContextMenuItems(menu);
    });
    QObject::connect(box, qOverload<int>(&QComboBox::activated), box, &ZelHistoryComboBox::reset);
    QObject::connect(box, &ZelComboBox::returnPressed, box, &ZelHistoryComboBox::reset);
    // Queued: QComboBox has finished its own Return handling by then.
    QObject::connect(
        box, &ZelComboBox::returnPressed, box,
        [this](const QString &text) {
            simulateActivated(text);
        },
        Qt::QueuedConnection);

    box->setEditable(true);
}

QIcon ZelHistoryComboBoxPrivate::iconFor(const QString &text) const
{
    return iconProvider ? iconProvider(text) : QIcon();
}

void ZelHistoryComboBoxPrivate::forgetIfGone(const QString &text)
{
    if (!hq()->contains(text)) {
        hq()->completionObject(true)->removeItem(text);
    }
}

void ZelHistoryComboBoxPrivate::addContextMenuItems(QMenu *menu)
{
    if (!menu) {
        return;
    }
    menu->addSeparator();
    QAction *clearHistory = menu->addAction(QIcon::fromTheme(QStringLiteral("edit-clear-history")),
                                            ZelHistoryComboBox::tr("Clear &History", "@action:inmenu"));
    ZelHistoryComboBox *const box = hq();
    QObject::connect(clearHistory, &QAction::triggered, box, [box]() {
        // The row and text signals of clearing may reach a receiver that
        // deletes the box.
        const QPointer<ZelHistoryComboBox> self(box);
        box->clearHistory();
        if (self) {
            Q_EMIT box->cleared();
        }
    });
    if (box->count() == 0) {
        clearHistory->setEnabled(false);
    }
}

void ZelHistoryComboBoxPrivate::simulateActivated(const QString &text)
{
    ZelHistoryComboBox *const box = hq();
    const QComboBox::InsertPolicy policy = box->insertPolicy();
    if (policy == QComboBox::NoInsert
        && box->findData(text, Qt::DisplayRole, Qt::MatchFixedString | Qt::MatchCaseSensitive) == -1) {
        Q_EMIT box->textActivated(text);
    } else if (policy != QComboBox::InsertAtCurrent && box->count() >= box->maxCount()) {
        Q_EMIT box->textActivated(text);
    }
}

void ZelHistoryComboBoxPrivate::rotateUp()
{
    ZelHistoryComboBox *const box = hq();
    Q_ASSERT(rotationIndex >= -1);
    if (rotationIndex == -1) {
        typedText = box->currentText();
    }
    ++rotationIndex;

    const int last = box->count() - 1;
    const QString shown = box->currentText();
    while (rotationIndex < last) {
        const QString entry = box->itemText(rotationIndex);
        if (entry != shown && !entry.isEmpty()) {
            break;
        }
        ++rotationIndex;
    }

    if (rotationIndex < box->count()) {
        box->setCurrentIndex(rotationIndex);
        return;
    }

    // Past the oldest entry: back to the typed text.
    rotatedPastEnd = true;
    rotationIndex = -1;
    if (box->count() > 0 && typedText == box->itemText(0)) {
        rotationIndex = 0;
    }
    box->setEditText(typedText);
}

void ZelHistoryComboBoxPrivate::rotateDown()
{
    ZelHistoryComboBox *const box = hq();
    if (rotationIndex == -1) {
        typedText = box->currentText();
    }
    --rotationIndex;

    const QString shown = box->currentText();
    while (rotationIndex >= 0) {
        const QString entry = box->itemText(rotationIndex);
        if (entry != shown && !entry.isEmpty()) {
            break;
        }
        --rotationIndex;
    }

    if (rotationIndex >= 0) {
        box->setCurrentIndex(rotationIndex);
        return;
    }

    if (rotatedPastEnd && rotationIndex == -2) {
        rotatedPastEnd = false;
        rotationIndex = box->count() - 1;
        // With no oldest entry to wrap to, the typed text stays.
        if (rotationIndex >= 0) {
            box->setEditText(box->itemText(rotationIndex));
        } else if (box->currentText() != typedText) {
            box->setEditText(typedText);
        }
        return;
    }

    rotationIndex = -1;
    if (box->currentText() != typedText) {
        box->setEditText(typedText);
    }
}

ZelHistoryComboBox::ZelHistoryComboBox(QWidget *parent)
    : ZelHistoryComboBox(true, parent)
{
}

ZelHistoryComboBox::ZelHistoryComboBox(bool useCompletion, QWidget *parent)
    : ZelComboBox(*new ZelHistoryComboBoxPrivate(this), parent)
{
    Q_D(ZelHistoryComboBox);
    d->init(useCompletion);
}

ZelHistoryComboBox::~ZelHistoryComboBox() = default;

void ZelHistoryComboBox::setHistoryItems(const QStringList &items)
{
    setHistoryItems(items, false);
}

void ZelHistoryComboBox::setHistoryItems(const QStringList &items, bool setCompletionList)
{
    QStringList kept = items;
    QComboBox::clear();

    const int limit = maxCount();
    if (limit <= 0) {
        kept.clear();
    } else {
        while (kept.count() > limit) {
            kept.removeLast();
        }
    }

    insertItems(kept);

    if (setCompletionList && compObj()) {
        ZelCompletion *completion = completionObject(true);
        // In Insertion order every text is stored as it is, counted once;
        // Weighted order would read "text:weight". Frecency order reads
        // nothing and stays.
        const bool frecency = completion->order() == ZelCompletion::Frecency;
        completion->setOrder(ZelCompletion::Insertion);
        completion->setItems(kept);
        completion->setOrder(frecency ? ZelCompletion::Frecency : ZelCompletion::Weighted);
    }

    clearEditText();
}

QStringList ZelHistoryComboBox::historyItems() const
{
    QStringList result;
    const int n = count();
    result.reserve(n);
    for (int i = 0; i < n; ++i) {
        result.append(itemText(i));
    }
    return result;
}

bool ZelHistoryComboBox::useCompletion() const
{
    return compObj() != nullptr;
}

void ZelHistoryComboBox::setIconProvider(std::function<QIcon(const QString &)> providerFunction)
{
    Q_D(ZelHistoryComboBox);
    d->iconProvider = std::move(providerFunction);
}

void ZelHistoryComboBox::insertItems(const QStringList &items)
{
    Q_D(ZelHistoryComboBox);
    for (const QString &item : items) {
        if (item.isEmpty()) {
            continue;
        }
        addItem(d->iconFor(item), item);
    }
}

void ZelHistoryComboBox::addToHistory(const QString &item)
{
    Q_D(ZelHistoryComboBox);
    if (item.isEmpty()) {
        return;
    }
    if (count() > 0 && itemText(0) == item) {
        return;
    }

    bool wasCurrent = false;
    if (!duplicatesEnabled()) {
        for (int i = findText(item); i != -1; i = findText(item)) {
            wasCurrent = wasCurrent || i == currentIndex();
            removeItem(i);
        }
    }

    const bool useComp = compObj() != nullptr;

    // On a full list QComboBox drops the last row itself while inserting;
    // that text must leave the completion object like every other cut one.
    QString droppedByInsert;
    bool insertDrops = false;
    if (maxCount() > 0 && count() >= maxCount()) {
        insertDrops = true;
        droppedByInsert = itemText(count() - 1);
    }

    insertItem(0, d->iconFor(item), item);
    const bool inserted = count() > 0 && itemText(0) == item;
    if (wasCurrent && inserted) {
        setCurrentIndex(0);
    }

    if (useComp && insertDrops && inserted) {
        d->forgetIfGone(droppedByInsert);
    }

    const int limit = maxCount() > 0 ? maxCount() : 0;
    while (count() > limit) {
        const QString cut = itemText(count() - 1);
        removeItem(count() - 1);
        if (useComp) {
            d->forgetIfGone(cut);
        }
    }

    // Only what is in the history may be offered as a completion.
    if (useComp && inserted) {
        completionObject(true)->addItem(item);
    }
}

bool ZelHistoryComboBox::removeFromHistory(const QString &item)
{
    if (item.isEmpty()) {
        return false;
    }

    const QString text = currentText();
    bool removed = false;
    for (int i = findText(item); i != -1; i = findText(item)) {
        removeItem(i);
        removed = true;
    }

    if (removed && compObj()) {
        completionObject(true)->removeItem(item);
        // What the user takes out of the history is forgotten, uses too.
        completionObject(true)->forgetUses(item);
    }
    setEditText(text);
    return removed;
}

void ZelHistoryComboBox::clearHistory()
{
    const QString text = currentText();
    QComboBox::clear();
    if (compObj()) {
        completionObject(true)->clear();
        completionObject(true)->clearUses();
    }
    setEditText(text);
}

void ZelHistoryComboBox::reset()
{
    Q_D(ZelHistoryComboBox);
    d->rotationIndex = -1;
    d->rotatedPastEnd = false;
}

void ZelHistoryComboBox::keyPressEvent(QKeyEvent *event)
{
    Q_D(ZelHistoryComboBox);
    switch (ZelKeyActions::of(event).first(ZelKeyAction::RotateUp, ZelKeyAction::RotateDown)) {
    case ZelKeyAction::RotateUp:
        d->rotateUp();
        return;
    case ZelKeyAction::RotateDown:
        d->rotateDown();
        return;
    default:
        break;
    }
    ZelComboBox::keyPressEvent(event);
}

void ZelHistoryComboBox::wheelEvent(QWheelEvent *event)
{
    Q_D(ZelHistoryComboBox);
    QAbstractItemView *const itemView = view();
    if (itemView && itemView->isVisible()) {
        QCoreApplication::sendEvent(itemView, event);
        return;
    }
    if (event->angleDelta().y() > 0) {
        d->rotateUp();
    } else {
        d->rotateDown();
    }
    event->accept();
}

#include "moc_zelhistorycombobox.cpp"
