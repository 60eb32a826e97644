/*
 * Keeps earlier inputs in an editable combo box, newest first, and lets keys and the mouse wheel
 * step through them. Rows added here carry the time they were added, by which old ones expire
 * before completion, at the start of a rotation and when a text is added. Expired and cut texts
 * also leave the completion object, if there is one. A rotation remembers the typed text and gives
 * it back beyond either end of the list; reset() ends it. The rows and their completion weights
 * can be saved to and restored from a configuration group.
 */
#include "zelhistorycombobox.h"
#include "zelhistorycombobox_p.h"

#include "zelkeyaction_p.h"

#include <zelcompletion.h>
#include <zelconfiggroup.h>

#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSignalBlocker>
#include <QWheelEvent>

namespace
{
// The time an entry was last added, kept with the row so that it follows
// the row wherever the list moves it.
constexpr int entryTimeRole = Qt::UserRole + 0x5a48;

// What saveHistory() writes: the format version, and the entries as one
// comma-separated list cut into parts "History0", "History1", ..., since
// the file reader skips lines longer than 64 KiB. A part holds at most
// partLength code units (3 bytes of UTF-8 each at most, or 4 for a pair).
const QLatin1String formatKey("HistoryFormat");
// The number of parts written. restoreHistory() needs it to notice a lost part, saveHistory() to
// delete parts left from a longer list.
const QLatin1String partsKey("HistoryParts");
const QLatin1String partKeyPrefix("History");
constexpr int formatVersion = 1;
// At 3 bytes per code unit a part takes at most 48000 bytes, which leaves room in the line for its
// key. Escapes are counted in, since the text is cut after escaping.
constexpr qsizetype partLength = 16000;

QString partKey(int part)
{
    return partKeyPrefix + QString::number(part);
}

// An entry's text in a form that the configuration file keeps exactly: the
// separators of the saved list (",", ":"), the characters the file format
// reads itself (backslash, "=", "[", "]", ";", "#"), control and white-space
// characters (the file trims values, so a part may neither start nor end
// with one, and breaks lines), and surrogates without their partner (which
// UTF-8 cannot hold) become a backslash, "u" and four hex digits.
QString escapeEntry(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        bool escape = c.isSurrogate() || u < 0x20 || (u >= 0x7f && u < 0xa0);
        if (!escape) {
            switch (u) {
            case u'\\':
            case u',':
            case u':':
            case u'=':
            case u'[':
            case u']':
            case u';':
            case u'#':
                escape = true;
                break;
            default:
                escape = c.isSpace();
                break;
            }
        }
        if (escape) {
            out += QLatin1String("\\u");
            out += QString::number(u, 16).rightJustified(4, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

// The text that escapeEntry() made @p escaped from; false for anything it
// cannot have made.
bool unescapeEntry(QStringView escaped, QString *text)
{
    text->clear();
    text->reserve(escaped.size());
    const qsizetype n = escaped.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = escaped.at(i);
        if (c != QLatin1Char('\\')) {
            *text += c;
            continue;
        }
        if (i + 6 > n || escaped.at(i + 1) != QLatin1Char('u')) {
            return false;
        }
        bool ok = false;
        const uint code = escaped.mid(i + 2, 4).toUInt(&ok, 16);
        if (!ok) {
            return false;
        }
        *text += QChar(char16_t(code));
        i += 5;
    }
    return true;
}
} // namespace

ZelHistoryComboBoxPrivate::~ZelHistoryComboBoxPrivate() = default;

QDateTime ZelHistoryComboBoxPrivate::now() const
{
    return clock ? clock().toUTC() : QDateTime::currentDateTimeUtc();
}

void ZelHistoryComboBoxPrivate::stamp(int index)
{
    setTime(index, now());
}

void ZelHistoryComboBoxPrivate::setTime(int index, const QDateTime &time)
{
    // Silently: QComboBox writes the current row's text into the editor on
    // every change of its data, which would overwrite what the user typed.
    // No view shows this role.
    const QSignalBlocker blocker(hq()->model());
    hq()->setItemData(index, time, entryTimeRole);
}

void ZelHistoryComboBoxPrivate::removeRows(const QList<int> &rows)
{
    ZelHistoryComboBox *const box = hq();
    // The rows must come in ascending order: working from the back keeps the numbers still to be
    // removed correct. With rows 1 and 3 and a rotation on 3, removing 3 moves the rotation to 2
    // and removing 1 moves it to 1.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        box->removeItem(*it);
        // The entries behind a removed one move up by one: a rotation
        // standing on one of them, or on the removed one, moves with them, so
        // that the next step shows the entry it would have shown.
        if (rotationIndex >= 0 && *it <= rotationIndex) {
            --rotationIndex;
        }
    }
}

int ZelHistoryComboBoxPrivate::expire()
{
    ZelHistoryComboBox *const box = hq();
    if (maximumAge <= 0 || box->count() == 0) {
        return 0;
    }
    const QDateTime current = now();
    QList<int> rows;
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) {
        const QDateTime added = box->itemData(i, entryTimeRole).toDateTime();
        // Only older entries go: with a maximum age of 60, an entry 60 seconds old stays and one
        // of 61 goes. A row without a time does not expire.
        if (added.isValid() && added.secsTo(current) > maximumAge) {
            rows.append(i);
            texts.append(box->itemText(i));
        }
    }
    if (rows.isEmpty()) {
        return 0;
    }
    // Expiry runs while the user types: the text and cursor stay as they are.
    const QString text = box->currentText();
    QLineEdit *const edit = box->lineEdit();
    const int cursor = edit ? edit->cursorPosition() : 0;
    removeRows(rows);
    // Runs after all the rows are gone, so a text that still stands in a younger row keeps its
    // completion.
    if (box->compObj()) {
        for (const QString &gone : std::as_const(texts)) {
            forgetIfGone(gone);
        }
    }
    // Removing the current row changes the editor's text. Setting it back puts the cursor at the
    // end, hence the saved position.
    if (box->currentText() != text) {
        box->setEditText(text);
        if (edit) {
            edit->setCursorPosition(cursor);
        }
    }
    return int(rows.size());
}

void ZelHistoryComboBoxPrivate::init(bool useCompletion)
{
    ZelHistoryComboBox *const box = hq();
    box->setMaxCount(50);

    if (useCompletion) {
        box->completionObject(true)->setOrder(ZelCompletion::Weighted);
    }

    // Return does not add rows by itself; addToHistory() does, which also stamps the row, removes
    // duplicates and updates the completion object.
    box->setInsertPolicy(QComboBox::NoInsert);
    rotationIndex = -1;
    rotatedPastEnd = false;

    const QByteArray histControl = qgetenv("HISTCONTROL");
    // These are the bash settings that suppress repeated history lines; here they make
    // addToHistory() remove older rows with the same text.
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

    QObject::connect(box, &ZelComboBox::completionEntryRemoved, box, &ZelHistoryComboBox::removeFromHistory);
    // Before the line edit completes: what expired is not offered.
    QObject::connect(box, &ZelComboBox::completion, box, [this]() {
        expire();
    });

    box->setEditable(true);
}

QIcon ZelHistoryComboBoxPrivate::iconFor(const QString &text) const
{
    return iconProvider ? iconProvider(text) : QIcon();
}

void ZelHistoryComboBoxPrivate::forgetIfGone(const QString &text)
{
    // Duplicates may be allowed, so the text can remain in another row and must then stay on
    // offer. Callers make sure first that a completion object exists.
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
    // Covers two cases for a typed text: no row holds it while the policy inserts nothing, or the
    // list is full, such as 50 rows of 50, under any policy but InsertAtCurrent. The else keeps
    // one Return from emitting twice here.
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
    // -1 means that no rotation is running: the typed text must be stored now, before a row
    // replaces it in the editor. Expiry comes first so that the rotation does not begin on an
    // outdated entry.
    if (rotationIndex == -1) {
        expire();
        typedText = box->currentText();
    }
    ++rotationIndex;

    const int last = box->count() - 1;
    const QString shown = box->currentText();
    // Skips rows that would show no change. With rows a, a, b and an empty editor, the steps show
    // row 0, then row 2, then the typed text again. The last row is taken without this test.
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
    // Row 0 shows the same text as the editor, so the rotation counts as standing on it and the
    // next step up goes on to row 1.
    if (box->count() > 0 && typedText == box->itemText(0)) {
        rotationIndex = 0;
    }
    box->setEditText(typedText);
}

void ZelHistoryComboBoxPrivate::rotateDown()
{
    ZelHistoryComboBox *const box = hq();
    if (rotationIndex == -1) {
        expire();
        typedText = box->currentText();
    }
    // From row 0 this gives -1, the way back to the typed text; without a rotation it gives -2,
    // which the wrap below tells apart.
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

    // After a rotation ran past the oldest entry, a step down from the typed text goes back to
    // that entry: with 5 rows, to row 4. The flag is cleared so that the wrap happens once per run
    // past the end.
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
        // The newest entries stand first, so the surplus is cut at the end: of 60 items and a
        // limit of 50, the first 50 stay.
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

    // QComboBox makes the first row added to an empty list current and shows its text, so the
    // editor has to be emptied afterwards.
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
        d->stamp(count() - 1);
    }
}

void ZelHistoryComboBox::addToHistory(const QString &item)
{
    Q_D(ZelHistoryComboBox);
    if (item.isEmpty()) {
        return;
    }
    d->expire();
    if (count() > 0 && itemText(0) == item) {
        d->stamp(0);
        return;
    }

    bool wasCurrent = false;
    if (!duplicatesEnabled()) {
        // Searching again after each removal avoids stale row numbers. Whether one of these rows
        // was current is remembered, so that the new row 0 can become current in its place.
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
    // QComboBox inserts nothing when the maximum count is 0. Row 0 cannot hold the text from
    // before, as that case returned above, so the comparison tells whether the insertion worked.
    const bool inserted = count() > 0 && itemText(0) == item;
    if (inserted) {
        d->stamp(0);
    }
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

    Q_D(ZelHistoryComboBox);
    // Removing the current row would replace the text in the editor, so it is put back at the end.
    const QString text = currentText();
    QList<int> rows;
    for (int i = 0; i < count(); ++i) {
        if (itemText(i) == item) {
            rows.append(i);
        }
    }
    const bool removed = !rows.isEmpty();
    d->removeRows(rows);

    if (removed && compObj()) {
        completionObject(true)->removeItem(item);
        // What the user takes out of the history is forgotten, uses too.
        completionObject(true)->forgetUses(item);
    }
    setEditText(text);
    return removed;
}

void ZelHistoryComboBox::setMaximumAge(qint64 seconds)
{
    Q_D(ZelHistoryComboBox);
    // A negative age counts as 0, which turns expiry off; a shorter age takes effect on the
    // present rows at once.
    d->maximumAge = qMax<qint64>(0, seconds);
    d->expire();
}

qint64 ZelHistoryComboBox::maximumAge() const
{
    Q_D(const ZelHistoryComboBox);
    return d->maximumAge;
}

QDateTime ZelHistoryComboBox::entryTime(int index) const
{
    if (index < 0 || index >= count()) {
        return QDateTime();
    }
    return itemData(index, entryTimeRole).toDateTime();
}

void ZelHistoryComboBox::setClock(const std::function<QDateTime()> &clock)
{
    Q_D(ZelHistoryComboBox);
    d->clock = clock;
}

int ZelHistoryComboBox::removeExpiredEntries()
{
    Q_D(ZelHistoryComboBox);
    return d->expire();
}

bool ZelHistoryComboBox::saveHistory(ZelConfigGroup &group) const
{
    Q_D(const ZelHistoryComboBox);
    if (!group.isValid()) {
        return false;
    }
    // Weights are looked up by text, since the rows do not carry them; a row whose text has none
    // is saved with 1.
    QHash<QString, int> weights;
    if (ZelCompletion *const comp = compObj()) {
        const ZelWeightedList items = comp->weightedItems();
        weights.reserve(items.size());
        for (const ZelWeightedItem &item : items) {
            weights.insert(item.text(), item.weight());
        }
    }
    const QDateTime current = d->now();
    QStringList entries;
    entries.reserve(count());
    for (int i = 0; i < count(); ++i) {
        const QString text = itemText(i);
        const QDateTime added = itemData(i, entryTimeRole).toDateTime();
        // The test of expire(), repeated because this const method leaves the rows alone: what has
        // expired is just not saved.
        if (d->maximumAge > 0 && added.isValid() && added.secsTo(current) > d->maximumAge) {
            continue;
        }
        entries.append(escapeEntry(text) + QLatin1Char(':') + QString::number(weights.value(text, 1)) + QLatin1Char(':')
                       + (added.isValid() ? QString::number(added.toMSecsSinceEpoch()) : QString()));
    }
    const QString all = entries.join(QLatin1Char(','));
    QStringList parts;
    // A list of 40000 code units gives parts of 16000, 16000 and 8000. A cut may fall inside an
    // escape, since restoreHistory() joins the parts before reading them.
    for (qsizetype start = 0; start < all.size();) {
        qsizetype length = qMin(partLength, all.size() - start);
        // A part never ends between the halves of a pair.
        if (start + length < all.size() && all.at(start + length - 1).isHighSurrogate()) {
            --length;
        }
        parts.append(all.mid(start, length));
        start += length;
    }
    // Must be read before the new number replaces it. When 3 parts shrink to 1, History1 and
    // History2 are deleted below.
    const int oldParts = group.readEntry(partsKey, 0);
    bool written = group.writeEntry(formatKey, QString::number(formatVersion))
        && group.writeEntry(partsKey, QString::number(parts.size()));
    for (int i = 0; written && i < parts.size(); ++i) {
        written = group.writeEntry(partKey(i), parts.at(i));
    }
    for (int i = int(parts.size()); i < oldParts; ++i) {
        group.deleteEntry(partKey(i));
    }
    return written;
}

bool ZelHistoryComboBox::restoreHistory(const ZelConfigGroup &group)
{
    Q_D(ZelHistoryComboBox);
    if (!group.isValid() || group.readEntry(formatKey, QString()) != QString::number(formatVersion)) {
        return false;
    }
    // A saved row in parsed form. All rows are parsed into a list of these before the box is
    // touched, so a parsing error returns with the present history intact.
    struct Entry {
        QString text;
        int weight;
        QDateTime added;
    };
    QList<Entry> entries;
    bool ok = false;
    // Read as text to tell a missing number from 0: a missing one fails here, while 0 restores an
    // empty history.
    const int parts = group.readEntry(partsKey, QString()).toInt(&ok);
    if (!ok || parts < 0) {
        return false;
    }
    QString value;
    for (int i = 0; i < parts; ++i) {
        if (!group.hasKey(partKey(i))) {
            return false;
        }
        value += group.readEntry(partKey(i), QString());
    }
    // Splitting an empty text gives one empty piece, which would fail the test for three fields.
    if (!value.isEmpty()) {
        const QList<QStringView> pieces = QStringView(value).split(QLatin1Char(','));
        entries.reserve(pieces.size());
        for (const QStringView piece : pieces) {
            const QList<QStringView> fields = piece.split(QLatin1Char(':'));
            // Commas and colons inside texts are escaped, so each one left is a separator and a
            // whole entry has exactly three fields.
            if (fields.size() != 3) {
                return false;
            }
            Entry entry;
            entry.weight = fields.at(1).toInt(&ok);
            if (!ok || entry.weight < 0 || !unescapeEntry(fields.at(0), &entry.text)) {
                return false;
            }
            if (!fields.at(2).isEmpty()) {
                const qint64 msecs = fields.at(2).toLongLong(&ok);
                if (!ok) {
                    return false;
                }
                entry.added = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
            }
            entries.append(std::move(entry));
        }
    }

    QComboBox::clear();
    // A running rotation would refer to a row of the old list.
    reset();
    ZelWeightedList weighted;
    QHash<QString, bool> seen;
    const int limit = qMax(0, maxCount());
    for (const Entry &entry : std::as_const(entries)) {
        if (count() >= limit) {
            break;
        }
        // The history never holds empty texts.
        if (entry.text.isEmpty()) {
            continue;
        }
        addItem(d->iconFor(entry.text), entry.text);
        // An entry without a saved time counts as added now, so its age starts from this restore.
        d->setTime(count() - 1, entry.added.isValid() ? entry.added : d->now());
        if (!seen.contains(entry.text)) {
            seen.insert(entry.text, true);
            weighted.append(entry.weight, entry.text);
        }
    }
    if (ZelCompletion *const comp = compObj()) {
        comp->setWeightedItems(weighted);
    }
    // Comes after the completion object is filled, so that texts expired since saving are taken
    // out of it too.
    d->expire();
    clearEditText();
    return true;
}

void ZelHistoryComboBox::clearHistory()
{
    // QComboBox::clear() empties the editor as well; what the user typed is put back at the end.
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
    // -1 makes the next step store the editor's text anew, so typedText needs no clearing.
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
    // While the list is open the wheel belongs to it, and the text in the editor does not rotate.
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
