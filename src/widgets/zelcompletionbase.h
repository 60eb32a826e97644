#ifndef ZELCOMPLETIONBASE_H
#define ZELCOMPLETIONBASE_H

#include "zelcompletion_export.h"

#include <zelcompletion.h>

#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QStringList>

#include <memory>

class ZelCompletionBasePrivate;

/**
 * @brief Mixin that gives a widget a completion object, a completion mode,
 * key bindings and signal flags.
 *
 * Completing widgets inherit this class beside their Qt widget base. It is
 * not a QObject and looks at no events itself; the widget reads the mode,
 * the flags and the bindings in its own key handling and implements
 * setCompletedText() and setCompletedItems() to show results.
 *
 * An object can hand everything over to a delegate (see setDelegate()):
 * every operation except setDelegate() and delegate() then acts on the end
 * of the delegate chain, the "effective object".
 */
class ZELCOMPLETION_EXPORT ZelCompletionBase
{
public:
    /**
     * The completion actions that can be bound to keys. An empty binding
     * means that the user's standard shortcut for the action applies.
     */
    enum KeyBindingType {
        KeyCompleteText = 0, ///< complete the text now (acted on in CompletionManual)
        KeyPreviousMatch = 1, ///< replace the text by the previous match
        KeyNextMatch = 2, ///< replace the text by the next match
        KeySubstringCompletion = 3, ///< show the matches that contain the text
    };

    /** Key sequences per action; any one of the sequences triggers it. */
    typedef QMap<KeyBindingType, QList<QKeySequence>> KeyBindingMap;

    /** Creates the mixin in CompletionDropdown mode, without completion object. */
    ZelCompletionBase();
    /** Deletes the completion object if this object owns it. */
    virtual ~ZelCompletionBase();

    /** Not copyable: the mixin owns or borrows one completion object. */
    ZelCompletionBase(const ZelCompletionBase &) = delete;
    /** Not copyable. */
    ZelCompletionBase &operator=(const ZelCompletionBase &) = delete;

    /**
     * Returns the effective object's completion object, creating an owned one
     * on first use (or after the previous one was destroyed). A created object
     * takes the effective object's completion mode unless that is
     * CompletionNone.
     */
    ZelCompletion *completionObject(bool handleSignals = true);

    /**
     * Installs a borrowed completion object, or none with @c nullptr. An
     * owned object that is replaced is deleted. Ownership ends even when the
     * installed object is passed again; give it back with
     * setAutoDeleteCompletionObject(true). The object takes the effective
     * object's completion mode unless that is CompletionNone.
     */
    virtual void setCompletionObject(ZelCompletion *completionObject, bool handleSignals = true);

    /** Sets whether the widget reacts to completion events itself. */
    virtual void setHandleSignals(bool handle);

    /** Returns whether the completion object is deleted with this object. */
    bool isCompletionObjectAutoDeleted() const;

    /** Sets whether the completion object is owned and deleted with this object. */
    void setAutoDeleteCompletionObject(bool autoDelete);

    /** Second name of setEmitSignals(). */
    void setEnableSignals(bool enable);

    /** Returns whether the widget runs completion, rotation and substring completion itself. */
    bool handleSignals() const;

    /** Returns whether the widget emits its completion signals. */
    bool emitSignals() const;

    /** Sets whether the widget emits its completion signals. */
    void setEmitSignals(bool emitSignals);

    /**
     * Sets the completion mode and passes it on to a live completion object,
     * except CompletionNone, with which the object keeps its own mode.
     */
    virtual void setCompletionMode(ZelCompletion::CompletionMode mode);

    /** Returns the completion mode. */
    ZelCompletion::CompletionMode completionMode() const;

    /**
     * Binds @p type to @p keys. Refused (false) when a non-empty @p keys is
     * already the exact binding of some action, @p type included. An empty
     * list is always accepted and selects the standard shortcut.
     */
    bool setKeyBinding(KeyBindingType type, const QList<QKeySequence> &keys);

    /** Returns the stored binding of @p type; empty means the standard shortcut. */
    QList<QKeySequence> keyBinding(KeyBindingType type) const;

    /** Resets all four bindings to empty lists (standard shortcuts). */
    void useGlobalKeyBindings();

    /** Returns the completion object, or @c nullptr; never creates one. */
    ZelCompletion *compObj() const;

    /**
     * Shows a completed text. Implemented by the widget.
     * @param text the completion to show
     */
    virtual void setCompletedText(const QString &text) = 0;

    /**
     * Shows a list of matches. Implemented by the widget.
     * @param items the matches
     * @param autoSuggest whether the first match may also be written inline
     */
    virtual void setCompletedItems(const QStringList &items, bool autoSuggest = true) = 0;

    /** Returns a copy of all key bindings. */
    KeyBindingMap keyBindingMap() const;

    /** Replaces all key bindings; types missing from @p keyBindingMap read as empty. */
    void setKeyBindingMap(KeyBindingMap keyBindingMap);

    /**
     * Hands everything over to @p delegate (or ends delegation with
     * @c nullptr). This object's own mode, flags and key bindings are passed
     * to the delegate; its completion object is not.
     */
    void setDelegate(ZelCompletionBase *delegate);

    /** Returns this object's own delegate (one step, not the end of the chain). */
    ZelCompletionBase *delegate() const;

protected:
    /** Reserved for later extension; does nothing. */
    virtual void virtual_hook(int id, void *data);

private:
    friend class ZelCompletionBasePrivate;
    std::unique_ptr<ZelCompletionBasePrivate> const d_ptr;
    Q_DECLARE_PRIVATE(ZelCompletionBase)
};

Q_DECLARE_METATYPE(ZelCompletionBase::KeyBindingType)

#endif // ZELCOMPLETIONBASE_H
