// What ZelLineEdit adds besides completion: squeezed text in read-only
// line edits, the read-only look, the clear button's size, triple and
// middle clicks, URLs as text.

#include "zellineedit.h"
#include "zellineedit_p.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

using namespace ZelLineEditDetail;

void ZelLineEditPrivate::applySqueeze()
{
    const QString full = unsqueezedText;
    ellipsisPosition = 0;
    tailStart = 0;

    const QFontMetrics fm(q->font());
    const int labelWidth = q->width() - 2 * q->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) - 2;
    const int textWidth = fm.boundingRect(full).width();

    if (textWidth <= labelWidth) {
        q->QLineEdit::setText(full);
        q->setToolTip(QString());
        QToolTip::showText(q->pos(), QString());
        q->setCursorPosition(0);
        return;
    }

    auto squeezed = [&full](qsizetype n) {
        return QString(full.left(n) + ellipsis + full.right(n));
    };
    const qsizetype length = full.length();
    const int ellipsisWidth = fm.boundingRect(ellipsis).width();

    qsizetype n = textWidth == 0 ? 0 : qsizetype((qint64(length) * (labelWidth - ellipsisWidth) / textWidth) / 2);
    int w = fm.boundingRect(squeezed(n)).width();
    if (w < labelWidth) {
        do {
            ++n;
            w = fm.boundingRect(squeezed(n)).width();
        } while (w < labelWidth && n <= length / 2);
        --n;
    } else if (w > labelWidth) {
        do {
            --n;
            w = fm.boundingRect(squeezed(n)).width();
        } while (w > labelWidth && n >= 5);
    }

    if (n > 4) {
        q->QLineEdit::setText(squeezed(n));
        ellipsisPosition = int(n);
        tailStart = int(length - n);
    } else {
        q->QLineEdit::setText(full);
    }
    q->setToolTip(full);
    q->setCursorPosition(0);
}

bool ZelLineEditPrivate::copyUnsqueezedSelection(bool toClipboard) const
{
    if (unsqueezedText.isEmpty() || ellipsisPosition == 0) {
        return false;
    }
    if (!q->hasSelectedText()) {
        return false;
    }

    const int ellipsisLength = int(ellipsis.size());
    int start = q->selectionStart();
    int end = start + int(q->selectedText().length());
    const int e = ellipsisPosition;
    const int t = tailStart;

    if (start >= e + ellipsisLength) {
        start = start - e + t - ellipsisLength;
    } else if (start >= e) {
        start = e;
    }
    if (end >= e + ellipsisLength) {
        end = end - e + t - ellipsisLength;
    } else if (end > e) {
        end = t;
    }
    if (start == end) {
        return false;
    }

    QGuiApplication::clipboard()->setText(unsqueezedText.mid(start, end - start),
                                          toClipboard ? QClipboard::Clipboard : QClipboard::Selection);
    return true;
}

void ZelLineEdit::setUrl(const QUrl &url)
{
    setText(url.toDisplayString());
}

void ZelLineEdit::copy() const
{
    Q_D(const ZelLineEdit);
    if (!d->copyUnsqueezedSelection(true)) {
        QLineEdit::copy();
    }
}

QSize ZelLineEdit::clearButtonUsedSize() const
{
    if (!isClearButtonEnabled()) {
        return QSize(-1, -1);
    }
    const int iconSize = height() < 34 ? 16 : 32;
    return QSize(iconSize + 6, iconSize + 2);
}

bool ZelLineEdit::urlDropsEnabled() const
{
    Q_D(const ZelLineEdit);
    return d->urlDropsEnabled;
}

void ZelLineEdit::setSqueezedTextEnabled(bool enable)
{
    Q_D(ZelLineEdit);
    d->squeezedTextEnabled = enable;
}

bool ZelLineEdit::isSqueezedTextEnabled() const
{
    Q_D(const ZelLineEdit);
    return d->squeezedTextEnabled;
}

QString ZelLineEdit::originalText() const
{
    Q_D(const ZelLineEdit);
    if (d->squeezedTextEnabled && isReadOnly()) {
        return d->unsqueezedText;
    }
    return text();
}

void ZelLineEdit::setReadOnly(bool readOnly)
{
    Q_D(ZelLineEdit);
    if (readOnly == isReadOnly()) {
        return;
    }
    QLineEdit::setReadOnly(readOnly);

    if (readOnly) {
        d->savedBackgroundRole = backgroundRole();
        setBackgroundRole(QPalette::Window);
        if (d->squeezedTextEnabled && d->unsqueezedText.isEmpty()) {
            d->unsqueezedText = text();
            d->applySqueeze();
        }
    } else {
        if (!d->unsqueezedText.isEmpty()) {
            setText(d->unsqueezedText);
            d->unsqueezedText.clear();
        }
        setBackgroundRole(d->savedBackgroundRole);
    }
}

void ZelLineEdit::setSqueezedText(const QString &text)
{
    Q_D(ZelLineEdit);
    d->squeezedTextEnabled = true;
    setText(text);
}

void ZelLineEdit::setText(const QString &text)
{
    Q_D(ZelLineEdit);
    if (d->squeezedTextEnabled && isReadOnly()) {
        d->unsqueezedText = text;
        d->applySqueeze();
    } else {
        // A full text stored before squeezing was switched off is stale now:
        // a resize or the end of read-only mode would bring it back over this one.
        // (text may be that stored string itself: copy it first.)
        const QString shown = text;
        d->unsqueezedText.clear();
        QLineEdit::setText(shown);
    }
}

void ZelLineEdit::resizeEvent(QResizeEvent *event)
{
    Q_D(ZelLineEdit);
    if (!d->unsqueezedText.isEmpty()) {
        d->applySqueeze();
    }
    QLineEdit::resizeEvent(event);
}

void ZelLineEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
}

void ZelLineEdit::mousePressEvent(QMouseEvent *e)
{
    Q_D(ZelLineEdit);
    if (e->button() == Qt::MiddleButton) {
        // The paste replaces the selection instead of landing beside it.
        if (hasSelectedText() && !isReadOnly()
            && !QGuiApplication::clipboard()->text(QClipboard::Selection).isEmpty()) {
            const QPointer<ZelLineEdit> self(this);
            backspace();
            if (!self) {
                e->accept();
                return;
            }
        }
    } else if (e->button() == Qt::LeftButton && d->tripleClickPending) {
        selectAll();
        e->accept();
        return;
    }
    QLineEdit::mousePressEvent(e);
}

void ZelLineEdit::mouseDoubleClickEvent(QMouseEvent *e)
{
    Q_D(ZelLineEdit);
    if (e->button() == Qt::LeftButton) {
        d->tripleClickPending = true;
        QTimer::singleShot(QApplication::doubleClickInterval(), this, [d]() {
            d->tripleClickPending = false;
        });
    }
    QLineEdit::mouseDoubleClickEvent(e);
}

void ZelLineEdit::mouseReleaseEvent(QMouseEvent *e)
{
    Q_D(ZelLineEdit);
    const QPointer<ZelLineEdit> self(this);
    QLineEdit::mouseReleaseEvent(e);
    if (self && QGuiApplication::clipboard()->supportsSelection() && e->button() == Qt::LeftButton) {
        d->copyUnsqueezedSelection(false);
    }
}
