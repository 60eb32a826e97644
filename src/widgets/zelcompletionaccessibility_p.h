/*
    This file is part of the ZelCompletion library.
*/

#ifndef ZELCOMPLETIONACCESSIBILITY_P_H
#define ZELCOMPLETIONACCESSIBILITY_P_H

#include <QAccessibleWidget>
#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class QLineEdit;
class QPalette;
class ZelCompletionBox;

// What assistive technology hears of completion. The popup never takes
// focus, so nothing of it would reach a screen reader on its own: the field
// keeps the focus and the messages are spoken for the field.
namespace ZelAccessibility
{
// Installs the accessible interface of the completion box; called once at
// library start-up.
void installFactory();

// Speaks a message for the focused field. Qt 6.8 and later have an
// announcement event; older versions get the message as the field's
// accessible description, the one text their bridge reports for a focused
// object. The application's own description comes back with restore().
void announce(QWidget *field, const QString &message);
void restore(QWidget *field);

// The line edit's inline suggestion: the tail after typedLength was written;
// tailLength, when given, ends it before the entries that follow.
void suggestionShown(QLineEdit *field, int typedLength, int tailLength = -1);
// The line edit left the suggestion state; says so when the tail was kept.
void suggestionEnded(QLineEdit *field);

bool announcementsEnabled(const QObject *widget);
void setAnnouncementsEnabled(QObject *widget, bool enable);

// The colour of a suggested tail that stays readable on the base colour
// (at least 4.5:1) and is still dimmer than the typed text.
QColor readableSuggestionColor(const QPalette &palette);
// WCAG relative luminance and contrast ratio.
qreal relativeLuminance(const QColor &color);
qreal contrastRatio(const QColor &a, const QColor &b);
// The "Readable inline suggestion" key of the user's global configuration.
bool readableSuggestionByDefault();
}

// Watches one completion box: tells the field's listener how many rows it
// shows and which row is highlighted, and keeps the accessible rows.
class ZelCompletionBoxAccessibility : public QObject
{
    Q_OBJECT
public:
    explicit ZelCompletionBoxAccessibility(ZelCompletionBox *box);
    ~ZelCompletionBoxAccessibility() override;

    static ZelCompletionBoxAccessibility *of(const QWidget *box);

    QAccessibleInterface *row(int row);
    QString countText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void dropRows();
    void scheduleCount();
    void announceCount();
    void announceCurrent(const QModelIndex &current);

    ZelCompletionBox *const m_box;
    QHash<int, QAccessible::Id> m_rows;
    int m_announcedCount = -1;
    bool m_countPending = false;
};

// The box as a list whose items are its rows, controlled by its field.
class ZelCompletionBoxAccessible : public QAccessibleWidget
{
public:
    explicit ZelCompletionBoxAccessible(QWidget *box);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;
    QString text(QAccessible::Text t) const override;
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation match) const override;

private:
    ZelCompletionBox *box() const;
};

class ZelCompletionRowAccessible : public QAccessibleInterface
{
public:
    ZelCompletionRowAccessible(ZelCompletionBox *box, int row);

    bool isValid() const override;
    QObject *object() const override;
    QWindow *window() const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString &text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;

    int row() const
    {
        return m_row;
    }

private:
    QPointer<ZelCompletionBox> m_box;
    const int m_row;
};

#endif // ZELCOMPLETIONACCESSIBILITY_P_H
