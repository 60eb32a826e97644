/*
    This file is part of the ZelCompletion library.
*/

#include "zelcompletionaccessibility_p.h"
#include "zelcompletionbox.h"
#include "zellineedit.h"
#include "zellineedit_p.h"

#include "zelconfiggroup.h"
#include "zelsharedconfig.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPalette>
#include <QTimer>
#include <QtMath>

namespace
{
// Set only while announcements are off; a widget without the property is enabled.
const char announcementsOffProperty[] = "_zel_announcements_off";
const char memoName[] = "_zel_announcement_memo";

// Per field: the application's own description while a message stands in
// for it, and the inline suggestion last spoken.
class AnnouncementMemo : public QObject
{
public:
    using QObject::QObject;

    // The memo is a direct child of the field and dies with it. With create false the result is
    // null when nothing was ever recorded, so those callers must check it.
    static AnnouncementMemo *of(QWidget *field, bool create)
    {
        // Found by name: the class has no meta-object of its own to be found by.
        auto *memo = dynamic_cast<AnnouncementMemo *>(
            field->findChild<QObject *>(QLatin1String(memoName), Qt::FindDirectChildrenOnly));
        if (!memo && create) {
            memo = new AnnouncementMemo(field);
            memo->setObjectName(QLatin1String(memoName));
        }
        return memo;
    }

    QString ownDescription;
    QString message;
    QString suggestion;
    // True while message occupies the field's description; only then is ownDescription worth
    // putting back.
    bool standing = false;
};

// Qt asks with the class name of the object and then of its base classes, so subclasses of the box
// get this interface too. Null leaves the object to other factories.
QAccessibleInterface *factory(const QString &classname, QObject *object)
{
    if (classname == QLatin1String("ZelCompletionBox") && object && object->isWidgetType()) {
        return new ZelCompletionBoxAccessible(static_cast<QWidget *>(object));
    }
    return nullptr;
}

// Callers test this before they build a message, so no work is done while no assistive technology
// is active.
bool speaks(const QObject *widget)
{
    return widget && QAccessible::isActive() && ZelAccessibility::announcementsEnabled(widget);
}

// The box speaks for its field: both must allow it, whichever was set first.
bool boxSpeaks(const QWidget *box)
{
    return speaks(box) && ZelAccessibility::announcementsEnabled(box->parentWidget());
}

// Turns an sRGB channel in the range 0 to 1 into linear light: 0.5 becomes about 0.214.
qreal channel(qreal c)
{
    return c <= 0.04045 ? c / 12.92 : qPow((c + 0.055) / 1.055, 2.4);
}

// Interpolates each channel on its own: t = 0 gives from, t = 1 gives to, and 0.25 from white to
// black gives 0.75 in each channel.
QColor mix(const QColor &from, const QColor &to, qreal t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t));
}
} // namespace

void ZelAccessibility::installFactory()
{
    static bool installed = false;
    if (!installed) {
        installed = true;
        QAccessible::installFactory(factory);
    }
}

void ZelAccessibility::announce(QWidget *field, const QString &message)
{
    if (!speaks(field) || message.isEmpty()) {
        return;
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // The event may live on the stack, because updateAccessibility() does not take ownership of
    // it.
    QAccessibleAnnouncementEvent event(field, message);
    QAccessible::updateAccessibility(&event);
#else
    AnnouncementMemo *memo = AnnouncementMemo::of(field, true);
    // The current description is saved only if it is not our previous message. With "Search" as
    // its own text, a field that gets "3 suggestions" and then "foo, 1 of 3" still has "Search" in
    // the memo; saving every time would lose it.
    if (!memo->standing || field->accessibleDescription() != memo->message) {
        memo->ownDescription = field->accessibleDescription();
    }
    memo->standing = true;
    memo->message = message;
    field->setAccessibleDescription(message);
#endif
}

void ZelAccessibility::restore(QWidget *field)
{
    if (!field) {
        return;
    }
    AnnouncementMemo *memo = AnnouncementMemo::of(field, false);
    // Where announce() sends an event instead, standing is never set and nothing needs to be
    // undone.
    if (!memo || !memo->standing) {
        return;
    }
    memo->standing = false;
    // The application may have set a description of its own meanwhile.
    if (field->accessibleDescription() == memo->message) {
        field->setAccessibleDescription(memo->ownDescription);
    }
}

// For the text "foobar" and a typedLength of 3 the message names "bar"; a tailLength of 2 would
// cut it to "ba", and -1 takes the rest. A typedLength at or past the end means there is no tail,
// and nothing is recorded.
void ZelAccessibility::suggestionShown(QLineEdit *field, int typedLength, int tailLength)
{
    if (!speaks(field)) {
        return;
    }
    const QString text = field->text();
    if (typedLength < 0 || typedLength >= text.length()) {
        return;
    }
    // The whole text is kept, not just the tail, because suggestionEnded() compares it with the
    // field's text. It is never empty here, so a null string can mean that no suggestion is
    // pending.
    AnnouncementMemo::of(field, true)->suggestion = text;
    announce(field,
             QCoreApplication::translate("ZelLineEdit", "suggestion: %1", "@info accessible announcement")
                 .arg(text.mid(typedLength, tailLength)));
}

void ZelAccessibility::suggestionEnded(QLineEdit *field)
{
    if (!field) {
        return;
    }
    AnnouncementMemo *memo = AnnouncementMemo::of(field, false);
    if (!memo || memo->suggestion.isNull()) {
        return;
    }
    // Cleared before anything is spoken, so a second call for the same suggestion finds nothing to
    // report.
    const QString suggestion = memo->suggestion;
    memo->suggestion = QString();
    // An unchanged text without a selection means the tail was kept: "foo" with "bar" selected,
    // then deselected, is accepted as "foobar". Typing on to "foox" or leaving the tail selected
    // only takes the message back.
    if (speaks(field) && field->text() == suggestion && !field->hasSelectedText()) {
        announce(field,
                 QCoreApplication::translate("ZelLineEdit", "accepted: %1", "@info accessible announcement")
                     .arg(suggestion));
    } else {
        restore(field);
    }
}

bool ZelAccessibility::announcementsEnabled(const QObject *widget)
{
    // A box without a field has no one to speak against.
    return !widget || !widget->property(announcementsOffProperty).toBool();
}

void ZelAccessibility::setAnnouncementsEnabled(QObject *widget, bool enable)
{
    if (!widget) {
        return;
    }
    // An invalid QVariant removes the dynamic property, which brings back the enabled default.
    widget->setProperty(announcementsOffProperty, enable ? QVariant() : QVariant(true));
    // A message already standing in the description must not outlive the switch to silence.
    if (!enable && widget->isWidgetType()) {
        restore(static_cast<QWidget *>(widget));
    }
}

qreal ZelAccessibility::relativeLuminance(const QColor &color)
{
    // The colour may be stored as HSV or another model; the channels are read from its RGB form.
    // The result runs from 0 for black to 1 for white.
    const QColor c = color.toRgb();
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The order of the arguments does not matter. Equal colours give 1, black and white give 21, and
// the added 0.05 keeps the divisor above zero.
qreal ZelAccessibility::contrastRatio(const QColor &a, const QColor &b)
{
    const qreal la = relativeLuminance(a);
    const qreal lb = relativeLuminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QColor ZelAccessibility::readableSuggestionColor(const QPalette &palette)
{
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    // A little above 4.5:1, so that rounding to 8-bit channels stays above it.
    constexpr qreal target = 4.6;
    // When the text colour itself has no contrast to spare, dimming could only make it worse. It
    // is returned as it is, so the result can then lie below the target.
    if (contrastRatio(text, base) <= target) {
        return text;
    }
    // The contrast grows with the share of the text colour: the smallest share
    // that reaches the target is the dimmest readable colour.
    qreal low = 0.0;
    // The mix at high always meets the target and the mix at low never does. For black on white, t
    // = 0.5 gives about 3.98 and raises low, 0.75 passes and lowers high, and the search settles
    // near 0.54, a grey of about 117 of 255. After 24 halvings the gap is far smaller than one
    // 8-bit step.
    qreal high = 1.0;
    for (int i = 0; i < 24; ++i) {
        const qreal t = (low + high) / 2;
        if (contrastRatio(mix(base, text, t), base) >= target) {
            high = t;
        } else {
            low = t;
        }
    }
    // Taken from high, the side known to reach the target.
    QColor result = mix(base, text, high);
    // Drops the precision beyond 8 bits per channel, so the colour compares equal to one built
    // from the same 8-bit values.
    result.setRgb(result.rgb());
    return result;
}

bool ZelAccessibility::readableSuggestionByDefault()
{
    // Read once, at the first call; a later change of the key is not seen by a running process.
    static const bool readable = [] {
        // Shared by all applications, like the standard shortcuts.
        const ZelSharedConfig::Ptr config =
            ZelSharedConfig::openConfig(QStringLiteral("zelglobals"), ZelSharedConfig::CascadeConfig);
        const ZelConfigGroup group(config, QStringLiteral("General"));
        return group.readEntry(QStringLiteral("Readable inline suggestion"), QVariant(false)).toBool();
    }();
    return readable;
}

// -- the properties of the widgets

bool ZelLineEdit::accessibilityAnnouncements() const
{
    return ZelAccessibility::announcementsEnabled(this);
}

void ZelLineEdit::setAccessibilityAnnouncements(bool enable)
{
    ZelAccessibility::setAnnouncementsEnabled(this, enable);
    // The box carries its own flag and boxSpeaks() needs both, so a box that was switched off must
    // be switched on along with its field.
    if (ZelCompletionBox *box = completionBox(false)) {
        box->setAccessibilityAnnouncements(enable);
    }
}

bool ZelLineEdit::readableSuggestion() const
{
    Q_D(const ZelLineEdit);
    return d->readableSuggestion;
}

void ZelLineEdit::setReadableSuggestion(bool readable)
{
    Q_D(ZelLineEdit);
    // An unchanged value leaves the palette alone.
    if (d->readableSuggestion == readable) {
        return;
    }
    d->readableSuggestion = readable;
    d->applySelectionPalette();
}

bool ZelCompletionBox::accessibilityAnnouncements() const
{
    return ZelAccessibility::announcementsEnabled(this);
}

void ZelCompletionBox::setAccessibilityAnnouncements(bool enable)
{
    ZelAccessibility::setAnnouncementsEnabled(this, enable);
}

// Skipping the list view's version does not silence announceCurrent(), which listens to the
// selection model instead.
void ZelCompletionBox::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The list view reports its current row as the focused object, which
    // would take a screen reader's focus away from the field that has it.
    // The highlight reaches it as the row's selection instead.
    QAbstractItemView::currentChanged(current, previous); // NOLINT(bugprone-parent-virtual-call)
}

// -- the box's watcher

ZelCompletionBoxAccessibility::ZelCompletionBoxAccessibility(ZelCompletionBox *box)
    : QObject(box)
    , m_box(box)
{
    // The watcher is a child of the box, which bounds its lifetime and lets of() find it.
    box->installEventFilter(this);
    QAbstractItemModel *model = box->model();
    // A cached interface is tied to a row number, so any change in the rows or their order makes
    // the cache stale. It is dropped before the count is scheduled.
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] {
        dropRows();
        scheduleCount();
    });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
        dropRows();
        scheduleCount();
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        dropRows();
        scheduleCount();
    });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] {
        dropRows();
        scheduleCount();
    });
    // The rows stay in place and read their text on demand, so the cached interfaces remain
    // usable.
    connect(model, &QAbstractItemModel::dataChanged, this, [this] {
        scheduleCount();
    });
    connect(box->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        announceCurrent(current);
    });
}

ZelCompletionBoxAccessibility::~ZelCompletionBoxAccessibility()
{
    // The interfaces are registered with Qt rather than owned by this object, so they have to be
    // released by hand.
    dropRows();
}

ZelCompletionBoxAccessibility *ZelCompletionBoxAccessibility::of(const QWidget *box)
{
    return box ? box->findChild<ZelCompletionBoxAccessibility *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Interfaces are made on first request and reused until dropRows(). A row out of range gives null,
// including the -1 that focusChild() passes when no row is current.
QAccessibleInterface *ZelCompletionBoxAccessibility::row(int row)
{
    if (row < 0 || row >= m_box->count()) {
        return nullptr;
    }
    const auto it = m_rows.constFind(row);
    if (it != m_rows.constEnd()) {
        return QAccessible::accessibleInterface(*it);
    }
    auto *iface = new ZelCompletionRowAccessible(m_box, row);
    // Registering hands the interface to Qt's cache; only its id is kept here, for lookup and
    // deletion.
    m_rows.insert(row, QAccessible::registerAccessibleInterface(iface));
    return iface;
}

QString ZelCompletionBoxAccessibility::countText() const
{
    return QCoreApplication::translate("ZelCompletionBox", "%n suggestions", "@info accessible announcement",
                                       m_box->count());
}

bool ZelCompletionBoxAccessibility::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box) {
        if (event->type() == QEvent::Show) {
            // Each showing starts afresh: a box that was hidden with 5 rows and comes back with 5
            // announces them again.
            m_announcedCount = -1;
            scheduleCount();
        } else if (event->type() == QEvent::Hide) {
            // The queued timer cannot be called back, so clearing the flag turns its
            // announceCount() into a no-op.
            m_countPending = false;
            ZelAccessibility::restore(m_box->parentWidget());
        }
    }
    // The filter only observes; the box still gets the event.
    return false;
}

void ZelCompletionBoxAccessibility::dropRows()
{
    for (const QAccessible::Id id : std::as_const(m_rows)) {
        // This deletes the interface as well as its registration, so no pointer from row() may be
        // used afterwards.
        QAccessible::deleteAccessibleInterface(id);
    }
    m_rows.clear();
}

void ZelCompletionBoxAccessibility::scheduleCount()
{
    if (m_countPending || !boxSpeaks(m_box) || !m_box->isVisible()) {
        return;
    }
    // Rows change in bursts while the user types; one message for the burst.
    m_countPending = true;
    // Runs once control is back in the event loop, and not at all if the watcher is gone by then.
    // Clearing the list and adding three rows in one go thus gives one message, "3 suggestions".
    QTimer::singleShot(0, this, [this] {
        announceCount();
    });
}

void ZelCompletionBoxAccessibility::announceCount()
{
    // Hiding and showing the box again before the timer fires can leave two timers queued; the
    // first one speaks and the second stops here.
    if (!m_countPending) {
        return;
    }
    m_countPending = false;
    const int count = m_box->count();
    // Checked again because the box may have changed since the timer was set. A count of 0 is not
    // remembered, so going from 3 rows to 0 and back to 3 in one showing is not announced twice.
    if (!m_box->isVisible() || count == 0 || count == m_announcedCount || !boxSpeaks(m_box)) {
        return;
    }
    m_announcedCount = count;
    // The box's description contains the count unless the application set its own, so clients are
    // told to read it again.
    QAccessibleEvent event(m_box, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
    ZelAccessibility::announce(m_box->parentWidget(), countText());
}

void ZelCompletionBoxAccessibility::announceCurrent(const QModelIndex &current)
{
    // The current index becomes invalid when no row is highlighted, for instance after the list is
    // cleared.
    if (!current.isValid() || !m_box->isVisible() || !boxSpeaks(m_box)) {
        return;
    }
    //: %1 is the highlighted suggestion, %2 its position, %3 the number of suggestions
    const QString message =
        QCoreApplication::translate("ZelCompletionBox", "%1, %2 of %3", "@info accessible announcement")
            .arg(current.data(Qt::DisplayRole).toString())
            .arg(current.row() + 1)
            .arg(m_box->count());
    ZelAccessibility::announce(m_box->parentWidget(), message);
}

// -- the box's interface

ZelCompletionBoxAccessible::ZelCompletionBoxAccessible(QWidget *box)
    : QAccessibleWidget(box, QAccessible::List)
{
}

ZelCompletionBox *ZelCompletionBoxAccessible::box() const
{
    // The cast relies on factory(), which creates this interface only for a completion box.
    return static_cast<ZelCompletionBox *>(widget());
}

int ZelCompletionBoxAccessible::childCount() const
{
    return box()->count();
}

QAccessibleInterface *ZelCompletionBoxAccessible::child(int index) const
{
    ZelCompletionBoxAccessibility *watcher = ZelCompletionBoxAccessibility::of(box());
    return watcher ? watcher->row(index) : nullptr;
}

// The row may be past the end by now or belong to another box; both give -1, as does an interface
// of another type.
int ZelCompletionBoxAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *row = dynamic_cast<const ZelCompletionRowAccessible *>(child);
    return row && row->isValid() && row->parent() == this ? row->row() : -1;
}

QAccessibleInterface *ZelCompletionBoxAccessible::childAt(int x, int y) const
{
    // The point is in screen coordinates, while indexAt() expects those of the viewport, which a
    // frame can shift against the box.
    const QPoint local = box()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = box()->indexAt(local);
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface *ZelCompletionBoxAccessible::focusChild() const
{
    // The field keeps the focus; the highlighted row is the active one.
    return child(box()->currentRow());
}

QString ZelCompletionBoxAccessible::text(QAccessible::Text t) const
{
    // A name or description set by the application wins; the defaults only fill in for an empty
    // one.
    if (t == QAccessible::Name && box()->accessibleName().isEmpty()) {
        return QCoreApplication::translate("ZelCompletionBox", "Suggestions", "@info accessible name");
    }
    if (t == QAccessible::Description && box()->accessibleDescription().isEmpty()) {
        ZelCompletionBoxAccessibility *watcher = ZelCompletionBoxAccessibility::of(box());
        return watcher ? watcher->countText() : QString();
    }
    return QAccessibleWidget::text(t);
}

QList<QPair<QAccessibleInterface *, QAccessible::Relation>> ZelCompletionBoxAccessible::relations(
    QAccessible::Relation match) const
{
    auto result = QAccessibleWidget::relations(match);
    // The argument is a mask, so the field is added only when controllers are asked for, and only
    // if it has an interface.
    if (match & QAccessible::Controller) {
        if (QWidget *field = box()->parentWidget()) {
            if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(field)) {
                result.append(qMakePair(iface, QAccessible::Controller));
            }
        }
    }
    return result;
}

// -- a row

ZelCompletionRowAccessible::ZelCompletionRowAccessible(ZelCompletionBox *box, int row)
    : m_box(box)
    , m_row(row)
{
}

bool ZelCompletionRowAccessible::isValid() const
{
    // The guarded pointer covers a destroyed box and the comparison a list that has shrunk; row()
    // has already refused negative numbers.
    return m_box && m_row < m_box->count();
}

QObject *ZelCompletionRowAccessible::object() const
{
    // A row has no QObject behind it, so Qt cannot find its interface through one; that is why
    // row() registers it explicitly.
    return nullptr;
}

QWindow *ZelCompletionRowAccessible::window() const
{
    // Null until the top-level widget has a native window.
    return m_box ? m_box->window()->windowHandle() : nullptr;
}

QAccessibleInterface *ZelCompletionRowAccessible::childAt(int, int) const
{
    return nullptr;
}

QAccessibleInterface *ZelCompletionRowAccessible::parent() const
{
    return m_box ? QAccessible::queryAccessibleInterface(m_box.data()) : nullptr;
}

QAccessibleInterface *ZelCompletionRowAccessible::child(int) const
{
    return nullptr;
}

int ZelCompletionRowAccessible::childCount() const
{
    return 0;
}

int ZelCompletionRowAccessible::indexOfChild(const QAccessibleInterface *) const
{
    return -1;
}

QString ZelCompletionRowAccessible::text(QAccessible::Text t) const
{
    if (!isValid()) {
        return QString();
    }
    // isValid() has just shown that the row exists, so the item can be used without a null check.
    const QListWidgetItem *item = m_box->item(m_row);
    switch (t) {
    case QAccessible::Name: {
        // An accessible text set on the item takes precedence over the visible one, for example
        // where the latter is abbreviated.
        const QString name = item->data(Qt::AccessibleTextRole).toString();
        return name.isEmpty() ? item->text() : name;
    }
    case QAccessible::Description: {
        const QString description = item->data(Qt::AccessibleDescriptionRole).toString();
        if (!description.isEmpty()) {
            return description;
        }
        //: The position of a suggestion in the list: %1 of %2 rows
        return QCoreApplication::translate("ZelCompletionBox", "%1 of %2", "@info accessible description")
            .arg(m_row + 1)
            .arg(m_box->count());
    }
    default:
        return QString();
    }
}

void ZelCompletionRowAccessible::setText(QAccessible::Text, const QString &)
{
}

QRect ZelCompletionRowAccessible::rect() const
{
    if (!isValid()) {
        return QRect();
    }
    // The rectangle is relative to the viewport. Only its corner is mapped to the screen; the size
    // stays the same.
    const QRect r = m_box->visualItemRect(m_box->item(m_row));
    return QRect(m_box->viewport()->mapToGlobal(r.topLeft()), r.size());
}

QAccessible::Role ZelCompletionRowAccessible::role() const
{
    return QAccessible::ListItem;
}

// The focused flag is left unset, since the field keeps the focus. The highlight shows as active,
// and selection is reported separately because the two can differ.
QAccessible::State ZelCompletionRowAccessible::state() const
{
    QAccessible::State s;
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    s.selectable = true;
    s.focusable = true;
    const QListWidgetItem *item = m_box->item(m_row);
    s.selected = item->isSelected();
    s.active = m_box->currentRow() == m_row;
    // Follows the box as a whole; a row merely scrolled out of view is not marked invisible.
    if (!m_box->isVisible()) {
        s.invisible = true;
    }
    return s;
}
