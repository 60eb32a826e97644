/*
    This file is part of the ZelCompletion library.
*/

#ifndef ZELCOMPLETIONBOX_P_H
#define ZELCOMPLETIONBOX_P_H

#include <QList>
#include <QString>
#include <QStyledItemDelegate>
#include <QTextLayout>

class QKeyEvent;
class QWidget;
class ZelCompletionBox;
class ZelKeyActions;

// Paints plain text rows of the built-in styles with one text layout per row
// instead of the several that the style's general item code builds (the rows
// are repainted on every keystroke); every other row goes to the style. The
// pixels are the same either way.
class ZelCompletionBoxDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The formats that emphasise the matched parts of the row's text.
    static QList<QTextLayout::FormatRange> emphasis(const QStyleOptionViewItem &opt, const QModelIndex &index);
};

class ZelCompletionBoxPrivate
{
public:
    ZelCompletionBoxPrivate(ZelCompletionBox *box, QWidget *parentWidget)
        : q(box)
        , parent(parentWidget)
        , tabHandling(true)
        , upwardBox(false)
        , activateOnSelect(true)
        , entryRemovalEnabled(false)
    {
    }

    // The popup's keys, pressed in @p field; returns true when the key is used up.
    bool navigationKey(QKeyEvent *ev, QWidget *field);
    void tabKey(QWidget *field);
    // Whether @p actions remove the highlighted row.
    bool removesEntry(const ZelKeyActions &actions) const;
    // A press outside the box: takes the highlighted row where the box
    // does not activate on selection, and hides the box.
    void outsidePress(QWidget *pressed);

    ZelCompletionBox *const q;
    // The field; not owned. The box is its child, so it never outlives it.
    QWidget *parent = nullptr;
    // Sent with userCancelled() on Escape; null again after every hide.
    QString cancelledText;
    bool tabHandling : 1;
    // Placed above the field at the last show, so growth keeps the bottom edge.
    bool upwardBox : 1;
    bool activateOnSelect : 1;
    bool entryRemovalEnabled : 1;
};

#endif // ZELCOMPLETIONBOX_P_H
