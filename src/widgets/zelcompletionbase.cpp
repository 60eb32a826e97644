#include "zelcompletionbase.h"
#include "zelcompletionbase_p.h"

#include <QMetaType>

namespace
{
// Signals carry the binding type; queued connections and QMetaType::fromName()
// need it registered under its full name before any widget exists.
const int keyBindingTypeId = qRegisterMetaType<ZelCompletionBase::KeyBindingType>("ZelCompletionBase::KeyBindingType");
}

ZelCompletionBasePrivate::~ZelCompletionBasePrivate()
{
    // Own members on purpose: a delegating object deletes only what it owned
    // before it delegated; the delegate deletes its own object itself.
    if (autoDeleteCompletionObject && completionObject) {
        delete completionObject.data();
    }
}

ZelCompletionBase *ZelCompletionBasePrivate::effective()
{
    ZelCompletionBase *e = q;
    while (e->d->delegate) {
        e = e->d->delegate;
    }
    return e;
}

const ZelCompletionBase *ZelCompletionBasePrivate::effective() const
{
    const ZelCompletionBase *e = q;
    while (e->d->delegate) {
        e = e->d->delegate;
    }
    return e;
}

ZelCompletionBase::ZelCompletionBase()
    : d(new ZelCompletionBasePrivate(this))
{
    Q_UNUSED(keyBindingTypeId);
    d->delegate = nullptr;
    d->completionMode = ZelCompletion::CompletionDropdown;
    useGlobalKeyBindings();
    d->autoDeleteCompletionObject = false;
    setHandleSignals(true);
    d->emitSignals = false;
}

ZelCompletionBase::~ZelCompletionBase() = default;

ZelCompletion *ZelCompletionBase::completionObject(bool handleSignals)
{
    ZelCompletionBase *e = d->effective();
    if (!e->d->completionObject) {
        auto *comp = new ZelCompletion;
        // The widget interprets every result by its own mode, so a fresh
        // object must complete in that mode from the start.
        if (e->d->completionMode != ZelCompletion::CompletionNone) {
            comp->setCompletionMode(e->d->completionMode);
        }
        e->setCompletionObject(comp, handleSignals);
        // After the call: setCompletionObject() ends ownership.
        e->d->autoDeleteCompletionObject = true;
    }
    return e->d->completionObject;
}

void ZelCompletionBase::setCompletionObject(ZelCompletion *completionObject, bool handleSignals)
{
    if (d->delegate) {
        d->delegate->setCompletionObject(completionObject, handleSignals);
        return;
    }

    if (d->autoDeleteCompletionObject && d->completionObject && d->completionObject != completionObject) {
        delete d->completionObject.data();
    }

    d->completionObject = completionObject;
    // An installed object follows the widget's mode as well: a mismatch
    // would make the widget show whole items where it expects a prefix (or
    // the reverse) until the mode next changes.
    if (completionObject && d->completionMode != ZelCompletion::CompletionNone) {
        completionObject->setCompletionMode(d->completionMode);
    }

    d->autoDeleteCompletionObject = false;
    setHandleSignals(handleSignals);
    d->emitSignals = !d->completionObject.isNull();
}

void ZelCompletionBase::setHandleSignals(bool handle)
{
    if (d->delegate) {
        d->delegate->setHandleSignals(handle);
    } else {
        d->handleSignals = handle;
    }
}

bool ZelCompletionBase::isCompletionObjectAutoDeleted() const
{
    return d->effective()->d->autoDeleteCompletionObject;
}

void ZelCompletionBase::setAutoDeleteCompletionObject(bool autoDelete)
{
    d->effective()->d->autoDeleteCompletionObject = autoDelete;
}

void ZelCompletionBase::setEnableSignals(bool enable)
{
    d->effective()->d->emitSignals = enable;
}

bool ZelCompletionBase::handleSignals() const
{
    return d->effective()->d->handleSignals;
}

bool ZelCompletionBase::emitSignals() const
{
    return d->effective()->d->emitSignals;
}

void ZelCompletionBase::setEmitSignals(bool emitSignals)
{
    d->effective()->d->emitSignals = emitSignals;
}

void ZelCompletionBase::setCompletionMode(ZelCompletion::CompletionMode mode)
{
    if (d->delegate) {
        d->delegate->setCompletionMode(mode);
        return;
    }

    d->completionMode = mode;
    // With CompletionNone the object keeps its mode, ready for the next one.
    if (d->completionObject && mode != ZelCompletion::CompletionNone) {
        d->completionObject->setCompletionMode(mode);
    }
}

ZelCompletion::CompletionMode ZelCompletionBase::completionMode() const
{
    return d->effective()->d->completionMode;
}

bool ZelCompletionBase::setKeyBinding(KeyBindingType type, const QList<QKeySequence> &keys)
{
    ZelCompletionBase *e = d->effective();
    if (!keys.isEmpty()) {
        for (auto it = e->d->keyBindingMap.cbegin(); it != e->d->keyBindingMap.cend(); ++it) {
            if (it.value() == keys) {
                return false;
            }
        }
    }
    e->d->keyBindingMap.insert(type, keys);
    return true;
}

QList<QKeySequence> ZelCompletionBase::keyBinding(KeyBindingType type) const
{
    return d->effective()->d->keyBindingMap.value(type);
}

void ZelCompletionBase::useGlobalKeyBindings()
{
    KeyBindingMap &map = d->effective()->d->keyBindingMap;
    map.clear();
    map.insert(KeyCompleteText, QList<QKeySequence>());
    map.insert(KeyPreviousMatch, QList<QKeySequence>());
    map.insert(KeyNextMatch, QList<QKeySequence>());
    map.insert(KeySubstringCompletion, QList<QKeySequence>());
}

ZelCompletion *ZelCompletionBase::compObj() const
{
    return d->effective()->d->completionObject;
}

ZelCompletionBase::KeyBindingMap ZelCompletionBase::keyBindingMap() const
{
    return d->effective()->d->keyBindingMap;
}

void ZelCompletionBase::setKeyBindingMap(KeyBindingMap keyBindingMap)
{
    if (d->delegate) {
        d->delegate->setKeyBindingMap(keyBindingMap);
    } else {
        d->keyBindingMap = keyBindingMap;
    }
}

void ZelCompletionBase::setDelegate(ZelCompletionBase *delegate)
{
    // A chain that led back here would make every forwarded call loop.
    for (const ZelCompletionBase *e = delegate; e; e = e->d->delegate) {
        if (e == this) {
            qWarning("ZelCompletionBase::setDelegate: refusing a delegate whose chain leads back to this object");
            return;
        }
    }
    d->delegate = delegate;
    if (!delegate) {
        return;
    }

    ZelCompletionBase *e = delegate->d->effective();
    // The flag says whether the delegate owns *its* completion object, which
    // is not ours: overwriting it would make the delegate delete an object it
    // only borrowed, or leak one it created. Only a delegate without a live
    // object takes our flag.
    if (!e->d->completionObject) {
        e->d->autoDeleteCompletionObject = d->autoDeleteCompletionObject;
    }
    delegate->setHandleSignals(d->handleSignals);
    e->d->emitSignals = d->emitSignals;
    delegate->setCompletionMode(d->completionMode);
    delegate->setKeyBindingMap(d->keyBindingMap);
}

ZelCompletionBase *ZelCompletionBase::delegate() const
{
    return d->delegate;
}

void ZelCompletionBase::virtual_hook(int id, void *data)
{
    Q_UNUSED(id);
    Q_UNUSED(data);
}
