#ifndef TIMEDCOMPLETION_H
#define TIMEDCOMPLETION_H

#include <ZelCompletion>

/**
 * A completion object that measures how long each completion takes, so that
 * the demo can show it next to the item count.
 */
class TimedCompletion : public ZelCompletion
{
    Q_OBJECT
public:
    using ZelCompletion::ZelCompletion;

    QString makeCompletion(const QString &text) override;

Q_SIGNALS:
    /** Emitted after every completion with its duration in nanoseconds. */
    void completed(const QString &text, qint64 nanoseconds);
};

#endif // TIMEDCOMPLETION_H
