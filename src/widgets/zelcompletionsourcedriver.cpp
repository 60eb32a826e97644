#include "zelcompletionsourcedriver_p.h"

#include "zelcompletion.h"
#include "zelcompletionbox.h"
#include "zellineedit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace
{
// Ids are unique in the process, so that one source can serve several line
// edits and each tells its own answers apart.
quint64 nextRequestId()
{
    static std::atomic<quint64> counter{0};
    return ++counter;
}

bool isInlineMode(ZelCompletion::CompletionMode mode)
{
    return mode == ZelCompletion::CompletionAuto || mode == ZelCompletion::CompletionShortAuto;
}
} // namespace

ZelCompletionSourceDelegate::ZelCompletionSourceDelegate(QAbstractItemDelegate *previousDelegate, QObject *parent)
    : QStyledItemDelegate(parent)
    , previous(previousDelegate)
{
}

void ZelCompletionSourceDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    const QString status = index.data(StatusRole).toString();
    if (!status.isEmpty()) {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text = status;
        opt.font.setItalic(true);
        opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
        opt.palette.setColor(QPalette::Text, opt.palette.color(QPalette::Disabled, QPalette::Text));
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    if (previous) {
        previous->paint(painter, option, index);
    } else {
        QStyledItemDelegate::paint(painter, option, index);
    }
    const QString secondary = index.data(SecondaryTextRole).toString();
    if (secondary.isEmpty()) {
        return;
    }
    painter->save();
    const QRect rect = option.rect.adjusted(4, 0, -4, 0);
    const QString shown = option.fontMetrics.elidedText(secondary, Qt::ElideMiddle, rect.width() * 2 / 5);
    const bool selected = option.state & QStyle::State_Selected;
    painter->setPen(option.palette.color(selected ? QPalette::Active : QPalette::Disabled,
                                         selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(rect, int(Qt::AlignRight | Qt::AlignVCenter), shown);
    painter->restore();
}

QSize ZelCompletionSourceDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return previous ? previous->sizeHint(option, index) : QStyledItemDelegate::sizeHint(option, index);
}

void ZelCompletionSourceMailbox::post(quint64 id, const QList<ZelCompletionSource::Row> &rows, bool finished)
{
    if (QThread::currentThread() == thread()) {
        drain();
        deliver({id, rows, finished});
        return;
    }
    bool wake = false;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_letters.append({id, rows, finished});
        wake = !m_posted;
        m_posted = true;
    }
    if (wake) {
        QMetaObject::invokeMethod(this, &ZelCompletionSourceMailbox::drain, Qt::QueuedConnection);
    }
}

void ZelCompletionSourceMailbox::drain()
{
    QList<Letter> letters;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        letters.swap(m_letters);
        m_posted = false;
    }
    for (const Letter &letter : std::as_const(letters)) {
        deliver(letter);
    }
}

void ZelCompletionSourceMailbox::deliver(const Letter &letter)
{
    if (!driver) {
        return;
    }
    if (letter.finished) {
        driver->done(letter.id);
    } else {
        driver->received(letter.id, letter.rows);
    }
}

ZelCompletionSourceDriver::ZelCompletionSourceDriver(ZelLineEdit *edit, ZelCompletionSource *source)
    : QObject(edit)
    , m_edit(edit)
    , m_source(source)
{
    m_hadHandleSignals = edit->handleSignals();
    m_hadEmitSignals = edit->emitSignals();
    // The line edit wires its popup (highlight to text, Escape, activation)
    // only while it handles signals itself: make the popup before switching
    // that off, so that Up, Down and Return act on source rows as on items.
    if (!edit->completionBox(false)) {
        edit->setHandleSignals(true);
        edit->completionBox(true);
    }
    edit->setHandleSignals(false);
    edit->setEmitSignals(true);
    attachBox(edit->completionBox(false));

    m_delay.setSingleShot(true);
    m_connections << connect(&m_delay, &QTimer::timeout, this, &ZelCompletionSourceDriver::ask);
    m_connections << connect(edit, &ZelLineEdit::completion, this, &ZelCompletionSourceDriver::typed);
    m_connections << connect(edit, &ZelLineEdit::returnKeyPressed, this, [this] {
        stop();
    });
    m_connections << connect(edit, &ZelLineEdit::completionBoxActivated, this, [this] {
        stop();
    });
    // An emptied field completes nothing, and the line edit asks for nothing.
    m_connections << connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty()) {
            stop();
        }
    });
    // Direct connections into the mailbox, which may run on the source's
    // threads; the mailbox goes only once no connection holds it.
    m_mailbox = std::shared_ptr<ZelCompletionSourceMailbox>(new ZelCompletionSourceMailbox,
                                                            [](ZelCompletionSourceMailbox *box) {
                                                                box->deleteLater();
                                                            });
    m_mailbox->driver = this;
    const std::shared_ptr<ZelCompletionSourceMailbox> mailbox = m_mailbox;
    m_connections << connect(
        source, &ZelCompletionSource::resultsReady, source,
        [mailbox](quint64 id, const QList<ZelCompletionSource::Row> &rows) {
            mailbox->post(id, rows, false);
        },
        Qt::DirectConnection);
    m_connections << connect(
        source, &ZelCompletionSource::finished, source,
        [mailbox](quint64 id) {
            mailbox->post(id, {}, true);
        },
        Qt::DirectConnection);
    m_connections << connect(source, &QObject::destroyed, this, [this] {
        // A source that is a child of the line edit goes while the line edit
        // is being destroyed, which takes this driver with it a moment later:
        // give the flags back from the event loop, not from here.
        stop();
        QMetaObject::invokeMethod(
            this,
            [this] {
                detach();
                deleteLater();
            },
            Qt::QueuedConnection);
    });
    edit->installEventFilter(this);
}

ZelCompletionSourceDriver::~ZelCompletionSourceDriver()
{
    // May run inside the line edit's destruction: touch only the source.
    if (m_source && m_latest && !m_finished) {
        m_source->cancel(m_latest);
    }
    for (const QMetaObject::Connection &connection : std::as_const(m_connections)) {
        disconnect(connection);
    }
}

ZelCompletionSourceDriver *ZelCompletionSourceDriver::of(const ZelLineEdit *edit)
{
    return edit->findChild<ZelCompletionSourceDriver *>(QString(), Qt::FindDirectChildrenOnly);
}

void ZelCompletionSourceDriver::detach()
{
    stop();
    for (const QMetaObject::Connection &connection : std::as_const(m_connections)) {
        disconnect(connection);
    }
    m_connections.clear();
    if (m_mailbox) {
        m_mailbox->driver = nullptr;
        m_mailbox.reset();
    }
    m_edit->removeEventFilter(this);
    if (m_box) {
        m_box->removeEventFilter(this);
        if (m_delegate && m_box->itemDelegate() == m_delegate) {
            m_box->setItemDelegate(m_delegate->previous);
        }
        delete m_delegate;
        for (int row = 0; row < m_box->count(); ++row) {
            m_box->item(row)->setData(ZelCompletionSourceDelegate::StatusRole, QVariant());
            m_box->item(row)->setData(ZelCompletionSourceDelegate::SecondaryTextRole, QVariant());
        }
    }
    m_edit->setHandleSignals(m_hadHandleSignals);
    m_edit->setEmitSignals(m_hadEmitSignals);
    m_source = nullptr;
}

void ZelCompletionSourceDriver::attachBox(ZelCompletionBox *box)
{
    if (!box || box == m_box) {
        return;
    }
    m_box = box;
    box->installEventFilter(this);
    // The delegate lives with the box, which the line edit keeps for its life.
    m_delegate = new ZelCompletionSourceDelegate(box->itemDelegate(), box);
    box->setItemDelegate(m_delegate);
    m_connections << connect(box, &ZelCompletionBox::userCancelled, this, [this] {
        stop();
    });
}

bool ZelCompletionSourceDriver::eventFilter(QObject *watched, QEvent *event)
{
    // A box that is being destroyed is hidden from ~QWidget, when it no longer
    // is a ZelCompletionBox: comparing it with m_box would cast it to one.
    if (event->type() == QEvent::Hide && !m_updating && qobject_cast<ZelCompletionBox *>(watched) && watched == m_box) {
        // The user closed the popup: whatever is still coming is not wanted.
        stop();
    } else if (watched == m_edit && event->type() == QEvent::FocusOut
               && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
        stop();
    }
    return QObject::eventFilter(watched, event);
}

void ZelCompletionSourceDriver::typed(const QString &text)
{
    if (!m_source) {
        return;
    }
    // Installing a completion object switches signal handling back on; the
    // line edit's own completion would then overwrite the source's rows.
    if (m_edit->handleSignals()) {
        m_edit->setHandleSignals(false);
    }
    stop();
    m_latest = nextRequestId();
    m_text = text;
    m_rows.clear();
    m_local.clear();
    m_finished = false;
    m_suggested = false;
    ZelCompletion *local = m_edit->compObj();
    if (local && m_source->areLocalItemsMerged()) {
        m_local = local->allMatches(text);
    }
    const int delay = m_source->requestDelay();
    if (delay > 0) {
        m_delay.start(delay);
        show();
    } else {
        ask();
    }
}

void ZelCompletionSourceDriver::ask()
{
    const quint64 id = m_latest;
    if (!id || !m_source) {
        return;
    }
    m_source->request(m_text, id);
    // A source that answered inside request() has shown its rows already.
    if (m_latest == id && !m_finished && m_rows.isEmpty()) {
        show();
    }
}

void ZelCompletionSourceDriver::received(quint64 id, const QList<ZelCompletionSource::Row> &rows)
{
    if (!id || id != m_latest || m_finished) {
        return;
    }
    m_rows += rows;
    show();
}

void ZelCompletionSourceDriver::done(quint64 id)
{
    if (!id || id != m_latest || m_finished) {
        return;
    }
    m_finished = true;
    show();
}

void ZelCompletionSourceDriver::stop()
{
    m_delay.stop();
    if (m_latest && !m_finished && m_source) {
        m_source->cancel(m_latest);
    }
    m_latest = 0;
}

void ZelCompletionSourceDriver::show()
{
    // Showing the popup delivers posted events, among them queued answers,
    // which then land here again: show once more instead of nesting.
    if (m_updating) {
        m_showAgain = true;
        return;
    }
    m_updating = true;
    do {
        m_showAgain = false;
        showNow();
    } while (m_showAgain && m_latest);
    m_updating = false;
}

void ZelCompletionSourceDriver::showNow()
{
    const QPointer<ZelCompletionSource> source = m_source;
    if (!m_latest || !source) {
        return;
    }
    const ZelCompletion::CompletionMode mode = m_edit->completionMode();
    if (mode == ZelCompletion::CompletionNone) {
        return;
    }

    // Showing the popup may deliver more answers, which grow m_rows: point
    // into a copy that stays as it is.
    const QList<ZelCompletionSource::Row> rows = m_rows;
    QList<const ZelCompletionSource::Row *> ordered;
    ordered.reserve(rows.size());
    for (const ZelCompletionSource::Row &row : rows) {
        ordered << &row;
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto *a, const auto *b) {
        if (a->weight.has_value() != b->weight.has_value()) {
            return a->weight.has_value();
        }
        return a->weight.has_value() && *a->weight > *b->weight;
    });

    QStringList texts;
    QList<const ZelCompletionSource::Row *> shownRows;
    QSet<QString> seen;
    for (const QString &text : std::as_const(m_local)) {
        if (!seen.contains(text)) {
            seen.insert(text);
            texts << text;
            shownRows << nullptr;
        }
    }
    for (const ZelCompletionSource::Row *row : std::as_const(ordered)) {
        if (!row->text.isEmpty() && !seen.contains(row->text)) {
            seen.insert(row->text);
            texts << row->text;
            shownRows << row;
        }
    }

    if (isInlineMode(mode)) {
        if (m_suggested) {
            return;
        }
        for (const QString &text : std::as_const(texts)) {
            if (text.startsWith(m_text) && text != m_text) {
                m_suggested = true;
                m_edit->setUserSelection(false);
                m_edit->setCompletedText(text);
                break;
            }
        }
        return;
    }

    QString status;
    if (!m_finished && source->isSearchingRowShown()) {
        status = ZelCompletionSource::searchingText();
    } else if (m_finished && texts.isEmpty() && source->isNoMatchesRowShown()) {
        status = ZelCompletionSource::noMatchesText();
    }
    QStringList items = texts;
    if (!status.isEmpty()) {
        // An empty text: highlighting the row leaves the line edit alone.
        items << QString();
    }
    if (items.isEmpty()) {
        if (m_box && m_box->isVisible()) {
            m_box->hide();
        }
        return;
    }
    const bool suggest = !m_suggested && !texts.isEmpty();
    m_suggested = m_suggested || suggest;
    m_edit->setCompletedItems(items, suggest);

    attachBox(m_edit->completionBox(false));
    if (!m_box) {
        return;
    }
    static const Qt::ItemFlags rowFlags = QListWidgetItem().flags();
    for (int i = 0, count = m_box->count(); i < count; ++i) {
        QListWidgetItem *item = m_box->item(i);
        const bool isStatus = i == texts.size();
        const ZelCompletionSource::Row *row = i < shownRows.size() ? shownRows.at(i) : nullptr;
        item->setData(ZelCompletionSourceDelegate::StatusRole, isStatus ? QVariant(status) : QVariant());
        item->setData(ZelCompletionSourceDelegate::SecondaryTextRole,
                      row && !row->secondaryText.isEmpty() ? QVariant(row->secondaryText) : QVariant());
        item->setIcon(row ? row->icon : QIcon());
        item->setToolTip(row ? row->secondaryText : QString());
        item->setFlags(isStatus ? Qt::ItemFlags(Qt::ItemIsEnabled) : rowFlags);
    }
}

void ZelLineEdit::setCompletionSource(ZelCompletionSource *source)
{
    ZelCompletionSourceDriver *driver = ZelCompletionSourceDriver::of(this);
    if (driver && driver->source() == source) {
        return;
    }
    if (driver) {
        driver->detach();
        delete driver;
    }
    if (source) {
        new ZelCompletionSourceDriver(this, source);
    }
}

ZelCompletionSource *ZelLineEdit::completionSource() const
{
    const ZelCompletionSourceDriver *driver = ZelCompletionSourceDriver::of(this);
    return driver ? driver->source() : nullptr;
}
