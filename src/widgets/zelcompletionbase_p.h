/*
 * Keeps the per-object state of ZelCompletionBase; operations reach it through effective(), so
 * objects in a delegate chain share the last one's settings.
 */
#ifndef ZELCOMPLETIONBASE_P_H
#define ZELCOMPLETIONBASE_P_H

#include "zelcompletionbase.h"

#include <QPointer>

class ZelCompletionBasePrivate
{
public:
    explicit ZelCompletionBasePrivate(ZelCompletionBase *parent)
        : q(parent)
    {
    }

    ~ZelCompletionBasePrivate();

    // The end of the delegate chain: the object whose state every operation uses.
    ZelCompletionBase *effective();
    const ZelCompletionBase *effective() const;

    bool autoDeleteCompletionObject = false;
    bool handleSignals = true;
    bool emitSignals = false;
    ZelCompletion::CompletionMode completionMode = ZelCompletion::CompletionDropdown;
    // Turns null by itself when the object is destroyed elsewhere.
    QPointer<ZelCompletion> completionObject;
    ZelCompletionBase::KeyBindingMap keyBindingMap;
    // Null ends the chain; unlike completionObject, this pointer is not cleared when its target
    // dies.
    ZelCompletionBase *delegate = nullptr;
    ZelCompletionBase *const q;
};

#endif // ZELCOMPLETIONBASE_P_H
