#include "zelcompletionbase.h"
#include "zelcompletionbase_p.h"

#include <QMetaType>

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
    while (e->d_func()->delegate) {
        e = e->d_func()->delegate;
    }
    return e;
}

const ZelCompletionBase *ZelCompletionBasePrivate::effective() const
{
    const ZelCompletionBase *e = q;
    while (e->d_func()->delegate) {
        e = e->d_func()->delegate;
    }
    return e;
}

ZelCompletionBase::ZelCompletionBase()
    : d_ptr(new ZelCompletionBasePrivate(this))
{
    Q_D(ZelCompletionBase);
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
    Q_D(ZelCompletionBase);
    ZelCompletionBase *e = d->effective();
    if (!e->d_func()->completionObject) {
        auto *comp = new ZelCompletion;
        // The widget interprets every result by its own mode, so a fresh
        // object must complete in that mode from the start.
        if (e->d_func()->completionMode != ZelCompletion::CompletionNone) {
            comp->setCompletionMode(e->d_func()->completionMode);
        }
        e->setCompletionObject(comp, handleSignals);
        // After the call: setCompletionObject() ends ownership.
        e->d_func()->autoDeleteCompletionObject = true;
    }
    return e->d_func()->completionObject;
}

void ZelCompletionBase::setCompletionObject(ZelCompletion *completionObject, bool handleSignals)
{
    Q_D(ZelCompletionBase);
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
    Q_D(ZelCompletionBase);
    if (d->delegate) {
        d->delegate->setHandleSignals(handle);
    } else {
        d->handleSignals = handle;
    }
}

bool ZelCompletionBase::isCompletionObjectAutoDeleted() const
{
    Q_D(const ZelCompletionBase);
    return d->effective()->d_func()->autoDeleteCompletionObject;
}

void ZelCompletionBase::setAutoDeleteCompletionObject(bool autoDelete)
{
    Q_D(ZelCompletionBase);
    d->effective()->d_func()->autoDeleteCompletionObject = autoDelete;
}

void ZelCompletionBase::setEnableSignals(bool enable)
{
    Q_D(ZelCompletionBase);
    d->effective()->d_func()->emitSignals = enable;
}

bool ZelCompletionBase::handleSignals() const
{
    Q_D(const ZelCompletionBase);
    return d->effective()->d_func()->handleSignals;
}

bool ZelCompletionBase::emitSignals() const
{
    Q_D(const ZelCompletionBase);
    return d->effective()->d_func()->emitSignals;
}

void ZelCompletionBase::setEmitSignals(bool emitSignals)
{
    Q_D(ZelCompletionBase);
    d->effective()->d_func()->emitSignals = emitSignals;
}

void ZelCompletionBase::setCompletionMode(ZelCompletion::CompletionMode mode)
{
    Q_D(ZelCompletionBase);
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
    Q_D(const ZelCompletionBase);
    return d->effective()->d_func()->completionMode;
}

bool ZelCompletionBase::setKeyBinding(KeyBindingType type, const QList<QKeySequence> &keys)
{
    Q_D(ZelCompletionBase);
    ZelCompletionBase *e = d->effective();
    if (!keys.isEmpty()) {
        for (auto it = e->d_func()->keyBindingMap.cbegin(); it != e->d_func()->keyBindingMap.cend(); ++it) {
            if (it.value() == keys) {
                return false;
            }
        }
    }
    e->d_func()->keyBindingMap.insert(type, keys);
    return true;
}

QList<QKeySequence> ZelCompletionBase::keyBinding(KeyBindingType type) const
{
    Q_D(const ZelCompletionBase);
    return d->effective()->d_func()->keyBindingMap.value(type);
}

void ZelCompletionBase::useGlobalKeyBindings()
{
    Q_D(ZelCompletionBase);
    KeyBindingMap &map = d->effective()->d_func()->keyBindingMap;
    map.clear();
    map.insert(KeyCompleteText, QList<QKeySequence>());
    map.insert(KeyPreviousMatch, QList<QKeySequence>());
    map.insert(KeyNextMatch, QList<QKeySequence>());
    map.insert(KeySubstringCompletion, QList<QKeySequence>());
}

ZelCompletion *ZelCompletionBase::compObj() const
{
    Q_D(const ZelCompletionBase);
    return d->effective()->d_func()->completionObject;
}

ZelCompletionBase::KeyBindingMap ZelCompletionBase::keyBindingMap() const
{
    Q_D(const ZelCompletionBase);
    return d->effective()->d_func()->keyBindingMap;
}

void ZelCompletionBase::setKeyBindingMap(KeyBindingMap keyBindingMap)
{
    Q_D(ZelCompletionBase);
    if (d->delegate) {
        d->delegate->setKeyBindingMap(keyBindingMap);
    } else {
        d->keyBindingMap = keyBindingMap;
    }
}

void ZelCompletionBase::setDelegate(ZelCompletionBase *delegate)
{
    Q_D(ZelCompletionBase);
    d->delegate = delegate;
    if (!delegate) {
        return;
    }

    ZelCompletionBase *e = delegate->d_func()->effective();
    // The flag says whether the delegate owns *its* completion object, which
    // is not ours: overwriting it would make the delegate delete an object it
    // only borrowed, or leak one it created. Only a delegate without a live
    // object takes our flag.
    if (!e->d_func()->completionObject) {
        e->d_func()->autoDeleteCompletionObject = d->autoDeleteCompletionObject;
    }
    delegate->setHandleSignals(d->handleSignals);
    e->d_func()->emitSignals = d->emitSignals;
    delegate->setCompletionMode(d->completionMode);
    delegate->setKeyBindingMap(d->keyBindingMap);
}

ZelCompletionBase *ZelCompletionBase::delegate() const
{
    Q_D(const ZelCompletionBase);
    return d->delegate;
}

void ZelCompletionBase::virtual_hook(int id, void *data)
{
    Q_UNUSED(id);
    Q_UNUSED(data);
}
