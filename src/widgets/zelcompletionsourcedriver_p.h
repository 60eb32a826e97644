#ifndef ZELCOMPLETIONSOURCEDRIVER_P_H
#define ZELCOMPLETIONSOURCEDRIVER_P_H

#include "zelcompletionsource.h"

#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTimer>

#include <memory>
#include <mutex>

class ZelLineEdit;
class ZelCompletionBox;

// Draws the status rows and the secondary texts of source rows; every other
// row goes to the delegate that the box had before.
class ZelCompletionSourceDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum Roles {
        StatusRole = Qt::UserRole + 0x5a10,
        SecondaryTextRole,
    };

    ZelCompletionSourceDelegate(QAbstractItemDelegate *previous, QObject *parent);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    QPointer<QAbstractItemDelegate> previous;
};

class ZelCompletionSourceDriver;

// Carries a source's answers to the driver's thread. Answers from another
// thread are queued under a standard mutex (so that thread checkers see the
// hand-over) and taken out by one queued call; answers given on the driver's
// own thread are handed on at once.
class ZelCompletionSourceMailbox : public QObject
{
    Q_OBJECT
public:
    void post(quint64 id, const QList<ZelCompletionSource::Row> &rows, bool finished);
    void drain();

    QPointer<ZelCompletionSourceDriver> driver; // used on the driver's thread only

private:
    struct Letter {
        quint64 id;
        QList<ZelCompletionSource::Row> rows;
        bool finished;
    };
    void deliver(const Letter &letter);

    std::mutex m_mutex;
    QList<Letter> m_letters;
    bool m_posted = false;
};

// Drives one line edit from a completion source through the line edit's
// hand-driven path: it listens to completion(), asks the source, and shows
// the latest answer with setCompletedItems(). A child of the line edit.
class ZelCompletionSourceDriver : public QObject
{
    Q_OBJECT
public:
    ZelCompletionSourceDriver(ZelLineEdit *edit, ZelCompletionSource *source);
    ~ZelCompletionSourceDriver() override;

    static ZelCompletionSourceDriver *of(const ZelLineEdit *edit);

    ZelCompletionSource *source() const
    {
        return m_source;
    }
    // Gives the line edit back its own signal flags and popup painting.
    void detach();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class ZelCompletionSourceMailbox;
    void typed(const QString &text);
    void ask();
    void received(quint64 id, const QList<ZelCompletionSource::Row> &rows);
    void done(quint64 id);
    // Nothing of the current request is wanted any more.
    void stop();
    void show();
    void showNow();
    void attachBox(ZelCompletionBox *box);

    ZelLineEdit *const m_edit;
    QPointer<ZelCompletionSource> m_source;
    QPointer<ZelCompletionBox> m_box;
    QPointer<ZelCompletionSourceDelegate> m_delegate;
    QTimer m_delay;
    quint64 m_latest = 0; // 0: nothing wanted
    QString m_text;
    QStringList m_local;
    QList<ZelCompletionSource::Row> m_rows;
    bool m_finished = false;
    bool m_suggested = false; // the first row was written inline already
    bool m_updating = false;
    bool m_showAgain = false;
    bool m_hadHandleSignals = true;
    bool m_hadEmitSignals = false;
    QList<QMetaObject::Connection> m_connections;
    std::shared_ptr<ZelCompletionSourceMailbox> m_mailbox;
};

#endif // ZELCOMPLETIONSOURCEDRIVER_P_H
