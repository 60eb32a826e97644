#ifndef ZELCURSOR_H
#define ZELCURSOR_H

#include "zelcompletion_export.h"

class QEvent;
class QObject;
class QWidget;

/**
 * @brief Hides the mouse pointer over a widget while the user types.
 *
 * While auto-hiding is enabled for a widget, a key press in the focused
 * widget that edits text (a printable character, Backspace or Delete)
 * blanks the mouse pointer over it. A mouse move, press or wheel turn,
 * the pointer leaving the widget, a focus loss, hiding or disabling the
 * widget, or switching the feature off brings the pointer back, with the
 * cursor shape the widget had before.
 *
 * For use on the GUI thread only.
 */
class ZELCOMPLETION_EXPORT ZelCursor
{
public:
    /// Only static functions; not instantiated.
    ZelCursor() = delete;

    /**
     * Switches auto-hiding on or off for @p widget.
     * @param customEventFilter false: the service installs its own event
     *        filter on the widget. True: the widget passes each of its events
     *        to autoHideEventFilter() itself.
     */
    static void setAutoHideCursor(QWidget *widget, bool enable, bool customEventFilter = false);

    /**
     * Feeds one event of @p watched into the auto-hiding. Does nothing for
     * objects without auto-hiding. Never consumes the event.
     * @return always false.
     */
    static bool autoHideEventFilter(QObject *watched, QEvent *event);
};

#endif // ZELCURSOR_H
