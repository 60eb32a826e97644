/*
 * Passes the QML calls on to the single engine object in the private part, casting enum values on
 * the way in and out. The setters of order, letter case and mode compare first and stay silent
 * when nothing changes, while calls that alter items or record a use emit itemsChanged() every
 * time. Signals go out after the engine call has returned, because the match model recomputes its
 * rows from the engine inside the emission.
 */
#include "zelquickcompletion.h"
#include "zelquickcompletion_p.h"

#include "zelcompletionmatches.h"

// The QML enumerations are the engine's, value for value.
static_assert(int(ZelQuickCompletion::Sorted) == int(ZelCompletion::Sorted));
static_assert(int(ZelQuickCompletion::Insertion) == int(ZelCompletion::Insertion));
static_assert(int(ZelQuickCompletion::Weighted) == int(ZelCompletion::Weighted));
static_assert(int(ZelQuickCompletion::Frecency) == int(ZelCompletion::Frecency));
// The modes start at 1, so DropdownAuto is 6. A mode inserted in one enumeration alone stops the
// build here; otherwise the casts in completionMode() and setCompletionMode() would silently
// select a neighbouring mode.
static_assert(int(ZelQuickCompletion::None) == int(ZelCompletion::CompletionNone));
static_assert(int(ZelQuickCompletion::Auto) == int(ZelCompletion::CompletionAuto));
static_assert(int(ZelQuickCompletion::ShortAuto) == int(ZelCompletion::CompletionShortAuto));
static_assert(int(ZelQuickCompletion::Manual) == int(ZelCompletion::CompletionManual));
static_assert(int(ZelQuickCompletion::Dropdown) == int(ZelCompletion::CompletionDropdown));
static_assert(int(ZelQuickCompletion::DropdownAuto) == int(ZelCompletion::CompletionDropdownAuto));

ZelQuickCompletion::ZelQuickCompletion(QObject *parent)
    : QObject(parent)
    , d_ptr(new ZelQuickCompletionPrivate(this))
{
}

// Defined where ZelQuickCompletionPrivate is complete; the header only declares it, and the
// unique_ptr there could not delete it.
ZelQuickCompletion::~ZelQuickCompletion() = default;

ZelCompletion *ZelQuickCompletion::completionObject() const
{
    Q_D(const ZelQuickCompletion);
    // In a const method Q_D gives a const private object, so the cast is needed to hand out a
    // changeable engine. The pointer leads into this object and dies with it.
    return const_cast<ZelCompletion *>(&d->completion);
}

QStringList ZelQuickCompletion::items() const
{
    Q_D(const ZelQuickCompletion);
    return d->completion.items();
}

// The lists are not compared, so assigning an equal list still notifies bindings and makes the
// match model search again.
void ZelQuickCompletion::setItems(const QStringList &items)
{
    Q_D(ZelQuickCompletion);
    d->completion.setItems(items);
    Q_EMIT itemsChanged();
}

ZelQuickCompletion::CompOrder ZelQuickCompletion::order() const
{
    Q_D(const ZelQuickCompletion);
    return static_cast<CompOrder>(d->completion.order());
}

void ZelQuickCompletion::setOrder(CompOrder order)
{
    Q_D(ZelQuickCompletion);
    // The parameter hides the method of the same name, hence this->.
    if (order == this->order()) {
        return;
    }
    d->completion.setOrder(static_cast<ZelCompletion::CompOrder>(order));
    Q_EMIT orderChanged();
}

bool ZelQuickCompletion::ignoreCase() const
{
    Q_D(const ZelQuickCompletion);
    return d->completion.ignoreCase();
}

void ZelQuickCompletion::setIgnoreCase(bool ignoreCase)
{
    Q_D(ZelQuickCompletion);
    if (ignoreCase == d->completion.ignoreCase()) {
        return;
    }
    d->completion.setIgnoreCase(ignoreCase);
    Q_EMIT ignoreCaseChanged();
}

ZelQuickCompletion::CompletionMode ZelQuickCompletion::completionMode() const
{
    Q_D(const ZelQuickCompletion);
    return static_cast<CompletionMode>(d->completion.completionMode());
}

void ZelQuickCompletion::setCompletionMode(CompletionMode mode)
{
    Q_D(ZelQuickCompletion);
    // The match model does not connect to completionModeChanged(), so a new mode leaves its rows
    // as they are.
    if (mode == completionMode()) {
        return;
    }
    d->completion.setCompletionMode(static_cast<ZelCompletion::CompletionMode>(mode));
    Q_EMIT completionModeChanged();
}

bool ZelQuickCompletion::isEmpty() const
{
    Q_D(const ZelQuickCompletion);
    return d->completion.isEmpty();
}

QString ZelQuickCompletion::makeCompletion(const QString &text)
{
    Q_D(ZelQuickCompletion);
    return d->completion.makeCompletion(text);
}

QStringList ZelQuickCompletion::allMatches(const QString &text)
{
    Q_D(ZelQuickCompletion);
    return d->completion.allMatches(text);
}

QStringList ZelQuickCompletion::substringCompletion(const QString &text) const
{
    Q_D(const ZelQuickCompletion);
    return d->completion.substringCompletion(text);
}

QString ZelQuickCompletion::nextMatch()
{
    Q_D(ZelQuickCompletion);
    return d->completion.nextMatch();
}

QString ZelQuickCompletion::previousMatch()
{
    Q_D(ZelQuickCompletion);
    return d->completion.previousMatch();
}

void ZelQuickCompletion::recordUse(const QString &typed, const QString &picked)
{
    Q_D(ZelQuickCompletion);
    d->completion.recordUse(typed, picked);
    // The match lists of Frecency order change with it.
    Q_EMIT itemsChanged();
}

void ZelQuickCompletion::addItem(const QString &item)
{
    Q_D(ZelQuickCompletion);
    d->completion.addItem(item);
    Q_EMIT itemsChanged();
}

// A weight of 5 arrives as 5, while -1 arrives as 0 instead of 4294967295.
void ZelQuickCompletion::addItem(const QString &item, int weight)
{
    Q_D(ZelQuickCompletion);
    // QML numbers are signed; a negative weight counts like no weight rather
    // than wrapping round to a huge one.
    d->completion.addItem(item, weight > 0 ? static_cast<unsigned int>(weight) : 0U);
    Q_EMIT itemsChanged();
}

void ZelQuickCompletion::insertItems(const QStringList &items)
{
    Q_D(ZelQuickCompletion);
    d->completion.insertItems(items);
    Q_EMIT itemsChanged();
}

// Emits even when the item was not stored; listeners must expect a notification without a
// difference.
void ZelQuickCompletion::removeItem(const QString &item)
{
    Q_D(ZelQuickCompletion);
    d->completion.removeItem(item);
    Q_EMIT itemsChanged();
}

void ZelQuickCompletion::clear()
{
    Q_D(ZelQuickCompletion);
    d->completion.clear();
    Q_EMIT itemsChanged();
}

// Asks the engine anew on each call. The match model builds its rows from this result, reading it
// from last to first.
ZelCompletionMatches ZelQuickCompletion::weightedMatches(const QString &text)
{
    Q_D(ZelQuickCompletion);
    return d->completion.allWeightedMatches(text);
}

// Touches no engine state, so it must follow the change: listeners read the items during the
// emission.
void ZelQuickCompletion::notifyItemsChanged()
{
    Q_EMIT itemsChanged();
}
