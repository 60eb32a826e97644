/*
 * Holds the private state of a combo box behind its public class, with guarded pointers to the
 * line edit and the context menu that turn null when those objects are destroyed elsewhere.
 */
#ifndef ZELCOMBOBOX_P_H
#define ZELCOMBOBOX_P_H

#include "zelcombobox.h"

#include <QMenu>
#include <QMetaObject>
#include <QPointer>

class ZelLineEdit;

class ZelComboBoxPrivate
{
public:
    explicit ZelComboBoxPrivate(ZelComboBox *qq)
        : q(qq)
        , trapReturnKey(false)
    {
    }
    // Subclasses extend the private data and are deleted through this.
    virtual ~ZelComboBoxPrivate();

    ZelComboBoxPrivate(const ZelComboBoxPrivate &) = delete;
    ZelComboBoxPrivate &operator=(const ZelComboBoxPrivate &) = delete;

    void init();
    void lineEditDeleted(const ZelCompletionBase *editor);

    ZelComboBox *const q;
    QPointer<ZelLineEdit> zelLineEdit;
    bool trapReturnKey : 1;
    bool matchAnywhere = false;
    bool matchAnywhereMenuEntryShown = false;
    QString tokenSeparators;
    bool tokenSeparatorAppended = true;
    bool entryRemovalEnabled = false;
    QPointer<QMenu> contextMenu;
    // Kept as a handle so that this one connection can be cut without touching any others.
    QMetaObject::Connection lineEditDestroyedConnection;
};

#endif // ZELCOMBOBOX_P_H
