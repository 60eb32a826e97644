/*
 * Keeps the settings for requesting and showing completion rows. Setters emit nothing: the driver
 * reads delay and merging at each typed text and the status row flags whenever it fills the popup,
 * so changes apply from then on.
 */
#include "zelcompletionsource.h"
#include "zelcompletionsource_p.h"

#include <QCoreApplication>

ZelCompletionSource::ZelCompletionSource(QObject *parent)
    : QObject(parent)
    , d(new ZelCompletionSourcePrivate)
{
    // Answers cross threads as queued calls, which copy their arguments.
    qRegisterMetaType<ZelCompletionSource::Row>();
    qRegisterMetaType<QList<ZelCompletionSource::Row>>();
}

// Defaulted here, where the private class is complete, as unique_ptr needs to delete it.
ZelCompletionSource::~ZelCompletionSource() = default;

void ZelCompletionSource::cancel(quint64 id)
{
    // The driver drops stale answers by id, so ignoring this costs only wasted work.
    Q_UNUSED(id)
}

int ZelCompletionSource::requestDelay() const
{
    return d->requestDelay;
}

void ZelCompletionSource::setRequestDelay(int milliseconds)
{
    // -50 becomes 0, for which the driver's typed() asks without starting its timer.
    d->requestDelay = qMax(0, milliseconds);
}

bool ZelCompletionSource::isSearchingRowShown() const
{
    return d->searchingRowShown;
}

void ZelCompletionSource::setSearchingRowShown(bool show)
{
    d->searchingRowShown = show;
}

bool ZelCompletionSource::isNoMatchesRowShown() const
{
    return d->noMatchesRowShown;
}

void ZelCompletionSource::setNoMatchesRowShown(bool show)
{
    d->noMatchesRowShown = show;
}

bool ZelCompletionSource::areLocalItemsMerged() const
{
    return d->localItemsMerged;
}

void ZelCompletionSource::setLocalItemsMerged(bool merge)
{
    d->localItemsMerged = merge;
}

QString ZelCompletionSource::searchingText()
{
    return tr("Searching...", "@item:inlistbox Completion");
}

QString ZelCompletionSource::noMatchesText()
{
    return tr("No matches", "@item:inlistbox Completion");
}
