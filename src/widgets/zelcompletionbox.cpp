/*
    This file is part of the ZelCompletion library.
*/

#include "zelcompletionbox.h"
#include "zelcompletionaccessibility_p.h"
#include "zelcompletionbox_p.h"
#include "zelkeyaction_p.h"
#include "zellineedit.h"
#include "zelmatch.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>

#include <cmath>

namespace
{
// Rows shown at once before the list scrolls.
constexpr int maxVisibleRows = 15;

// X11 window type "combo": the window manager treats the box as a dropdown.
constexpr int xcbComboWindowType = 0x1000;

// Deletes the rows from first to the end. The list model takes the rows of one
// removal out one by one from the front of the range, moving every row behind
// them each time; removing short runs from the end keeps that cheap while still
// sending far fewer notices than one removal per row.
void removeRowsFrom(QAbstractItemModel *model, int first)
{
    constexpr int chunk = 128;
    int rows = model->rowCount();
    while (rows > first) {
        const int n = qMin(chunk, rows - first);
        model->removeRows(rows - n, n);
        rows -= n;
    }
}

// Styles whose item rows are drawn by the common item code, which the
// delegate's quick path reproduces. Subclasses and proxies may draw rows
// their own way, so they are not matched by inheritance.
bool drawsCommonItemRows(const QStyle *style)
{
    const char *name = style->metaObject()->className();
    return qstrcmp(name, "QFusionStyle") == 0 || qstrcmp(name, "QWindowsStyle") == 0;
}
// WCAG contrast ratio of two colours, 1 to 21.
qreal contrastRatio(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](qreal v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}
} // namespace

QList<QTextLayout::FormatRange> ZelCompletionBoxDelegate::emphasis(const QStyleOptionViewItem &opt,
                                                                   const QModelIndex &index)
{
    QList<QTextLayout::FormatRange> formats;
    const QVariant data = index.data(ZelCompletionBox::MatchRangesRole);
    if (!data.isValid()) {
        return formats;
    }
    const QList<ZelMatch::Range> ranges = data.value<QList<ZelMatch::Range>>();
    if (ranges.isEmpty()) {
        return formats;
    }
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active)) {
        group = QPalette::Inactive;
    }
    const bool selected = opt.state & QStyle::State_Selected;
    const QColor background = opt.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
    const QColor link = opt.palette.color(group, QPalette::Link);
    // 3:1, the least contrast for bold text; below it colour would only
    // make the emphasis harder to read, so bold alone carries it.
    if (group != QPalette::Disabled && contrastRatio(link, background) >= 3.0) {
        format.setForeground(link);
    }
    const qsizetype size = opt.text.size();
    for (const ZelMatch::Range &r : ranges) {
        const qsizetype start = qBound<qsizetype>(0, r.start, size);
        const qsizetype end = qBound<qsizetype>(start, r.start + r.length, size);
        if (end > start) {
            formats.append(QTextLayout::FormatRange{int(start), int(end - start), format});
        }
    }
    return formats;
}

void ZelCompletionBoxDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();

    constexpr QStyleOptionViewItem::ViewItemFeatures extras =
        QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    const bool plain = !opt.text.isEmpty() && !(opt.features & extras)
        && !(opt.state & (QStyle::State_HasFocus | QStyle::State_Editing))
        && opt.displayAlignment == (Qt::AlignLeft | Qt::AlignVCenter)
        // The style moves the text of the other placements even without a decoration.
        && opt.decorationPosition == QStyleOptionViewItem::Left && drawsCommonItemRows(style)
        && !opt.text.contains(QLatin1Char('\n')) && !opt.text.contains(QChar::LineSeparator);
    if (!plain) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    const int textMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = opt.rect.adjusted(textMargin, 0, -textMargin, 0);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(opt.direction);
    textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
    QTextLayout layout(opt.text, opt.font);
    layout.setTextOption(textOption);
    layout.setFormats(emphasis(opt, index));
    // Keeps the glyphs of the layout for draw(), which would shape again.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(textRect.width());
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    // A text that needs eliding, or that a forced break ends early, goes the
    // general way (one createLine() always gives one line, so count the text).
    if (line.textLength() != opt.text.size() || line.naturalTextWidth() > textRect.width()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    painter->save();
    painter->setClipRect(opt.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active)) {
        group = QPalette::Inactive;
    }
    painter->setPen(
        opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    const int height = int(line.height());
    const QRect layoutRect =
        QStyle::alignedRect(opt.direction, opt.displayAlignment, QSize(textRect.width(), height), textRect);
    layout.draw(painter, QPointF(textRect.x(), layoutRect.y()));
    painter->restore();
}

ZelCompletionBox::ZelCompletionBox(QWidget *parent)
    : QListWidget(parent)
    , d_ptr(new ZelCompletionBoxPrivate(this, parent))
{
    setProperty("_q_xcb_wm_window_type", xcbComboWindowType);
    setAttribute(Qt::WA_ShowWithoutActivating);

    // A compositor places plain windows as it likes; a tooltip is placed where asked.
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    } else {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    }

    setItemDelegate(new ZelCompletionBoxDelegate(this));
    new ZelCompletionBoxAccessibility(this);
    setUniformItemSizes(true);
    setLineWidth(1);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    connect(this, &QListWidget::itemDoubleClicked, this, &ZelCompletionBox::slotActivated);
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (item) {
            hide();
            // A receiver may delete the field and this box with it.
            const QPointer<ZelCompletionBox> self(this);
            const QString text = item->text();
            Q_EMIT currentTextChanged(text);
            if (self) {
                Q_EMIT textActivated(text);
            }
        }
    });
}

ZelCompletionBox::~ZelCompletionBox()
{
    Q_D(ZelCompletionBox);
    d->parent = nullptr;
}

QStringList ZelCompletionBox::items() const
{
    QStringList list;
    const int rows = count();
    list.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        list.append(item(i)->text());
    }
    return list;
}

void ZelCompletionBox::slotActivated(QListWidgetItem *item)
{
    if (!item) {
        return;
    }
    hide();
    Q_EMIT textActivated(item->text());
}

bool ZelCompletionBox::eventFilter(QObject *o, QEvent *e)
{
    Q_D(ZelCompletionBox);
    if (!o) {
        return QListWidget::eventFilter(o, e);
    }
    if (o == this) {
        return false;
    }
    if (!o->isWidgetType()) {
        return QListWidget::eventFilter(o, e);
    }

    QWidget *const wid = static_cast<QWidget *>(o);
    QWidget *const field = d->parent;
    const QEvent::Type type = e->type();

    if ((type == QEvent::Move || type == QEvent::Resize) && field && wid == field) {
        resizeAndReposition();
        return false;
    }

    // The field's window moved: the box would be left behind.
    if (type == QEvent::Move && field && wid->isWindow() && wid == field->window()) {
        hide();
        return false;
    }

    if (type == QEvent::MouseButtonPress && wid != this && !isAncestorOf(wid)) {
        d->outsidePress(wid);
        e->accept();
        return true;
    }

    if (!field || (wid != field && !wid->isAncestorOf(field))) {
        return QListWidget::eventFilter(o, e);
    }

    if (!isVisible()) {
        return QListWidget::eventFilter(o, e);
    }

    switch (type) {
    case QEvent::ShortcutOverride: {
        const ZelKeyActions actions = ZelKeyActions::of(static_cast<QKeyEvent *>(e));
        if (d->removesEntry(actions)) {
            e->accept();
            return true;
        }
        // The popup's keys, so that no shortcut takes them while it is shown.
        switch (actions.plainKey()) {
        case ZelKeyAction::None:
        case ZelKeyAction::Left:
        case ZelKeyAction::Right:
            break;
        default:
            e->accept();
            return true;
        }
        break;
    }
    case QEvent::FocusOut:
        if (static_cast<QFocusEvent *>(e)->reason() != Qt::PopupFocusReason) {
            hide();
        }
        break;
    case QEvent::KeyPress:
        if (d->navigationKey(static_cast<QKeyEvent *>(e), field)) {
            e->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QListWidget::eventFilter(o, e);
}

void ZelCompletionBoxPrivate::outsidePress(QWidget *pressed)
{
    if (!activateOnSelect && q->currentItem() && !qobject_cast<QScrollBar *>(pressed)) {
        const QPointer<ZelCompletionBox> self(q);
        Q_EMIT q->currentTextChanged(q->currentItem()->text());
        // Deleted with the field by a receiver: the press is used up.
        if (!self) {
            return;
        }
    }
    q->hide();
}

bool ZelCompletionBoxPrivate::navigationKey(QKeyEvent *ev, QWidget *field)
{
    // Only events of the field and its ancestors come here.
    Q_ASSERT(field);
    const ZelKeyActions actions = ZelKeyActions::of(ev);
    if (removesEntry(actions)) {
        q->removeCurrentEntry();
        return true;
    }
    switch (actions.plainKey()) {
    case ZelKeyAction::Cancel:
        if (!cancelledText.isNull()) {
            const QPointer<ZelCompletionBox> self(q);
            Q_EMIT q->userCancelled(cancelledText);
            // The field may be gone with the box: the key is used up.
            if (!self) {
                return true;
            }
        }
        if (q->isVisible()) {
            q->hide();
        }
        return true;
    case ZelKeyAction::Tab:
        if (!tabHandling || ev->modifiers() != Qt::NoModifier) {
            return false;
        }
        tabKey(field);
        return true;
    case ZelKeyAction::Backtab:
        if (!tabHandling) {
            return false;
        }
        q->up();
        return true;
    case ZelKeyAction::Accept:
        if (!(ev->modifiers() & Qt::ShiftModifier)) {
            return false;
        }
        q->hide();
        return true;
    case ZelKeyAction::First:
        q->setCurrentRow(0);
        return true;
    case ZelKeyAction::Last:
        q->end();
        return true;
    case ZelKeyAction::Up:
        if (q->selectionModel()->hasSelection()) {
            q->up();
        } else if (q->mapToGlobal(QPoint(0, 0)).y() > field->mapToGlobal(QPoint(0, 0)).y()) {
            // Nothing highlighted yet: Up goes towards the field.
            q->up();
        } else {
            q->down();
        }
        return true;
    case ZelKeyAction::Down:
        q->down();
        return true;
    case ZelKeyAction::PageUp:
        q->pageUp();
        return true;
    case ZelKeyAction::PageDown:
        q->pageDown();
        return true;
    default:
        return false;
    }
}

bool ZelCompletionBoxPrivate::removesEntry(const ZelKeyActions &actions) const
{
    // Without a highlighted row the keys keep their meaning in the field.
    return entryRemovalEnabled && q->currentItem() && actions.has(ZelKeyAction::DeleteCompletionEntry);
}

void ZelCompletionBoxPrivate::tabKey(QWidget *field)
{
    const QPointer<ZelCompletionBox> self(q);
    q->down();
    // With a single row there is nothing to move to: complete to it instead.
    if (self && q->count() == 1) {
        Q_ASSERT(q->currentItem());
        if (auto *lineEdit = qobject_cast<ZelLineEdit *>(field)) {
            // Receivers of the completion may delete the field and this box;
            // nothing is touched after the call.
            lineEdit->doCompletion(q->currentItem()->text());
        } else {
            q->hide();
        }
    }
}

void ZelCompletionBox::popup()
{
    if (count() == 0) {
        hide();
        return;
    }

    {
        // Clearing the highlight must not write anything into the field.
        const QSignalBlocker blocker(this);
        setCurrentRow(-1);
    }
    clearSelection();

    if (!isVisible()) {
        show();
    } else if (size().height() != sizeHint().height()) {
        resizeAndReposition();
    }
}

void ZelCompletionBox::resizeAndReposition()
{
    Q_D(ZelCompletionBox);
    const int oldHeight = height();
    const QPoint currentPos = pos();
    resize(calculateGeometry().size());

    if (!d->parent) {
        return;
    }

    int x = currentPos.x();
    int y = currentPos.y();
    if (isVisible()) {
        // Above the field the bottom edge stays put, so the box grows upwards.
        if (d->upwardBox) {
            y += oldHeight - height();
        }
    } else {
        const QPoint hint = globalPositionHint();
        if (QScreen *screen = QGuiApplication::screenAt(hint)) {
            const QRect screenRect = screen->geometry();
            x = hint.x();
            y = hint.y();
            if (x + width() > screenRect.right()) {
                x = screenRect.right() - width();
            }
            if (y + height() > screenRect.bottom()) {
                y = y - height() - d->parent->height();
                d->upwardBox = true;
            }
        }
    }
    move(x, y);
}

QPoint ZelCompletionBox::globalPositionHint() const
{
    Q_D(const ZelCompletionBox);
    if (!d->parent) {
        return QPoint();
    }
    return d->parent->mapToGlobal(QPoint(0, d->parent->height()));
}

void ZelCompletionBox::setVisible(bool visible)
{
    Q_D(ZelCompletionBox);
    if (visible) {
        d->upwardBox = false;
        if (d->parent) {
            resizeAndReposition();
            qApp->installEventFilter(this);
        }
        // Let pending layout and geometry work finish before the window maps.
        QCoreApplication::sendPostedEvents();
        QListWidget::setVisible(true);
    } else {
        if (d->parent) {
            qApp->removeEventFilter(this);
        }
        if (!d->cancelledText.isNull()) {
            d->cancelledText = QString();
        }
        QListWidget::setVisible(false);
    }
}

QRect ZelCompletionBox::calculateGeometry() const
{
    Q_D(const ZelCompletionBox);
    if (count() == 0) {
        return QRect();
    }
    const QRect firstRow = visualItemRect(item(0));
    if (!firstRow.isValid()) {
        return QRect();
    }

    const int listHeight = qMin(maxVisibleRows, count()) * firstRow.height();
    const int minimumWidth = minimumSizeHint().width();
    const int w = qMax(d->parent ? d->parent->width() : minimumWidth, minimumWidth);
    return QRect(0, 0, w, listHeight + 2 * frameWidth());
}

QSize ZelCompletionBox::sizeHint() const
{
    return calculateGeometry().size();
}

void ZelCompletionBox::down()
{
    const int row = currentRow();
    const int lastRow = count() - 1;
    if (row < lastRow) {
        setCurrentRow(row + 1);
    } else if (lastRow > -1) {
        setCurrentRow(0);
    }
}

void ZelCompletionBox::up()
{
    const int row = currentRow();
    const int lastRow = count() - 1;
    if (row > 0) {
        setCurrentRow(row - 1);
    } else if (lastRow > 0) {
        setCurrentRow(lastRow);
    }
}

void ZelCompletionBox::pageDown()
{
    const QModelIndex index = moveCursor(QAbstractItemView::MovePageDown, Qt::NoModifier);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::SelectCurrent);
}

void ZelCompletionBox::pageUp()
{
    const QModelIndex index = moveCursor(QAbstractItemView::MovePageUp, Qt::NoModifier);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::SelectCurrent);
}

void ZelCompletionBox::home()
{
    setCurrentRow(0);
}

void ZelCompletionBox::end()
{
    setCurrentRow(count() - 1);
}

void ZelCompletionBox::setTabHandling(bool enable)
{
    Q_D(ZelCompletionBox);
    d->tabHandling = enable;
}

bool ZelCompletionBox::isTabHandling() const
{
    Q_D(const ZelCompletionBox);
    return d->tabHandling;
}

void ZelCompletionBox::setCancelledText(const QString &text)
{
    Q_D(ZelCompletionBox);
    d->cancelledText = text;
}

QString ZelCompletionBox::cancelledText() const
{
    Q_D(const ZelCompletionBox);
    return d->cancelledText;
}

void ZelCompletionBox::setActivateOnSelect(bool doEmit)
{
    Q_D(ZelCompletionBox);
    d->activateOnSelect = doEmit;
}

bool ZelCompletionBox::activateOnSelect() const
{
    Q_D(const ZelCompletionBox);
    return d->activateOnSelect;
}

void ZelCompletionBox::insertItems(const QStringList &items, int index)
{
    {
        const QSignalBlocker blocker(this);
        QListWidget::insertItems(index, items);
    }
    setCurrentRow(-1);
}

void ZelCompletionBox::setItems(const QStringList &items)
{
    const QSignalBlocker blocker(this);

    const int rows = count();
    const int texts = int(items.count());
    if (rows == 0) {
        QListWidget::insertItems(0, items);
    } else {
        // Rows are reused: only texts that differ change. While the user types,
        // thousands of rows change at once, so the model stays silent during the
        // changes and the view hears of them in one notice.
        const int common = qMin(rows, texts);
        int firstChanged = -1;
        int lastChanged = -1;
        {
            const QSignalBlocker modelBlocker(model());
            for (int i = 0; i < common; ++i) {
                QListWidgetItem *row = item(i);
                const QString &text = items.at(i);
                if (row->text() != text) {
                    row->setText(text);
                    if (firstChanged < 0) {
                        firstChanged = i;
                    }
                    lastChanged = i;
                }
            }
        }
        if (firstChanged >= 0) {
            Q_EMIT model()->dataChanged(model()->index(firstChanged, 0), model()->index(lastChanged, 0),
                                        {Qt::DisplayRole, Qt::EditRole});
        }
        if (texts > rows) {
            QListWidget::insertItems(rows, items.mid(rows));
        } else if (rows > texts) {
            removeRowsFrom(model(), texts);
        }
    }

    if (isVisible() && size().height() != sizeHint().height()) {
        resizeAndReposition();
    }
}

bool ZelCompletionBox::isEntryRemovalEnabled() const
{
    Q_D(const ZelCompletionBox);
    return d->entryRemovalEnabled;
}

void ZelCompletionBox::setEntryRemovalEnabled(bool enable)
{
    Q_D(ZelCompletionBox);
    d->entryRemovalEnabled = enable;
}

bool ZelCompletionBox::removeCurrentEntry()
{
    Q_D(ZelCompletionBox);
    QListWidgetItem *const current = currentItem();
    if (!current) {
        return false;
    }
    const int row = this->row(current);
    const QString text = current->text();
    {
        // The highlight is set once below, so the field hears of one row only.
        const QSignalBlocker blocker(this);
        delete takeItem(row);
        setCurrentRow(-1);
    }
    const QPointer<ZelCompletionBox> self(this);
    if (count() == 0) {
        const QString typed = d->cancelledText;
        hide();
        if (!typed.isNull()) {
            Q_EMIT userCancelled(typed);
        }
    } else {
        setCurrentRow(qMin(row, count() - 1));
        if (self && isVisible() && size().height() != sizeHint().height()) {
            resizeAndReposition();
        }
    }
    if (self) {
        Q_EMIT entryRemoved(text);
    }
    return true;
}
