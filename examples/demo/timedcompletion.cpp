/*
 * Times the inherited completion and emits the elapsed nanoseconds just before handing back its
 * result.
 */
#include "timedcompletion.h"

#include <QElapsedTimer>

QString TimedCompletion::makeCompletion(const QString &text)
{
    QElapsedTimer timer;
    timer.start();
    const QString result = ZelCompletion::makeCompletion(text);
    Q_EMIT completed(text, timer.nsecsElapsed());
    return result;
}
