#ifndef ZELMODELSOURCE_P_H
#define ZELMODELSOURCE_P_H

#include "zelmodelsource.h"

#include <QAbstractItemModel>
#include <QList>
#include <QMetaObject>
#include <QPointer>

#include <map>

class ZelModelSourcePrivate
{
public:
    explicit ZelModelSourcePrivate(ZelModelSource *owner)
        : q(owner)
    {
    }

    void connectModel();
    void rebuild();
    QString read(int row) const;
    void add(const QString &value);
    void remove(const QString &value);
    void inserted(const QModelIndex &parent, int first, int last);
    void removed(const QModelIndex &parent, int first, int last);
    void changed(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);

    ZelModelSource *const q;
    QPointer<QAbstractItemModel> model;
    int column = 0;
    int role = Qt::DisplayRole;
    // The value of each top-level row, in row order, and how often each
    // value occurs, in sorted order for prefix look-ups.
    QList<QString> values;
    std::map<QString, int> counts;
    QList<QMetaObject::Connection> connections;
};

#endif // ZELMODELSOURCE_P_H
