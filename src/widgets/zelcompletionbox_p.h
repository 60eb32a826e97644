/*
    This file is part of the ZelCompletion library.
*/

#ifndef ZELCOMPLETIONBOX_P_H
#define ZELCOMPLETIONBOX_P_H

#include <QString>

class QWidget;
class ZelCompletionBox;

class ZelCompletionBoxPrivate
{
public:
    ZelCompletionBoxPrivate(ZelCompletionBox *box, QWidget *parentWidget)
        : q(box)
        , parent(parentWidget)
        , tabHandling(true)
        , upwardBox(false)
        , activateOnSelect(true)
    {
    }

    ZelCompletionBox *const q;
    // The field; not owned. The box is its child, so it never outlives it.
    QWidget *parent = nullptr;
    // Sent with userCancelled() on Escape; null again after every hide.
    QString cancelledText;
    bool tabHandling : 1;
    // Placed above the field at the last show, so growth keeps the bottom edge.
    bool upwardBox : 1;
    bool activateOnSelect : 1;
};

#endif // ZELCOMPLETIONBOX_P_H
