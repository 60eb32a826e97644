/*
 * Lets a writable QLineEdit take drags that carry URLs: enter, move and drop events are consumed
 * here, and whatever fails one of the checks goes on to QObject::eventFilter().
 */
#include "zellineediturldropeventfilter.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QStringList>
#include <QUrl>

ZelLineEditUrlDropEventFilter::ZelLineEditUrlDropEventFilter(QObject *parent)
    : QObject(parent)
{
}

ZelLineEditUrlDropEventFilter::~ZelLineEditUrlDropEventFilter() = default;

bool ZelLineEditUrlDropEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QObject::eventFilter(watched, event);
    auto *lineEdit = qobject_cast<QLineEdit *>(watched);
    if (!lineEdit || lineEdit->isReadOnly())
        return QObject::eventFilter(watched, event);
    // The enter and move events derive from QDropEvent, so one cast serves all three types.
    auto *drop = static_cast<QDropEvent *>(event);
    const QMimeData *mime = drop->mimeData();
    if (!mime || !mime->hasUrls())
        return QObject::eventFilter(watched, event);

    if (type == QEvent::Drop) {
        QStringList texts;
        const QList<QUrl> urls = mime->urls();
        for (const QUrl &url : urls)
            texts.append(url.toDisplayString(QUrl::PreferLocalFile));
        // An ordinary edit: undoable, and textEdited() reaches completion.
        lineEdit->selectAll();
        // insert() replaces the selection, whereas setText() would drop the undo history and not
        // emit textEdited().
        lineEdit->insert(texts.join(QLatin1Char(' ')));
    }
    // Enter and move must be accepted as well, or Qt delivers no drop.
    drop->acceptProposedAction();
    return true;
}
