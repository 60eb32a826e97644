/*
    This file is part of the ZelCompletion library.
*/

#ifndef ZELCOMPLETIONBOX_P_H
#define ZELCOMPLETIONBOX_P_H

#include <QString>

class QWidget;

class ZelCompletionBoxPrivate
{
public:
    explicit ZelCompletionBoxPrivate(QWidget *parentWidget)
        : parent(parentWidget)
    {
    }

    // The field; not owned. The box is its child, so it never outlives it.
    QWidget *parent = nullptr;
    // Sent with userCancelled() on Escape; null again after every hide.
    QString cancelledText;
    bool tabHandling = true;
    // Placed above the field at the last show, so growth keeps the bottom edge.
    bool upwardBox = false;
    bool activateOnSelect = true;
};

#endif // ZELCOMPLETIONBOX_P_H
