#ifndef ZELLINEEDITURLDROPEVENTFILTER_H
#define ZELLINEEDITURLDROPEVENTFILTER_H

#include "zelcompletion_export.h"

#include <QObject>

/**
 * @brief Turns URLs dropped on a QLineEdit into its text.
 *
 * Install it with QObject::installEventFilter() on a QLineEdit. It accepts
 * drags that carry URLs and, on a drop, replaces the line edit's text with
 * the dropped URLs in their display form
 * (QUrl::toDisplayString(QUrl::PreferLocalFile), so local files show as
 * paths and passwords never show), separated by spaces. The replacement is
 * an ordinary edit: it can be undone and emits textEdited(). Read-only line
 * edits, other objects and drags without URLs pass through untouched.
 */
class ZELCOMPLETION_EXPORT ZelLineEditUrlDropEventFilter : public QObject
{
    Q_OBJECT
public:
    /// A filter owned by @p parent (typically the line edit it serves).
    explicit ZelLineEditUrlDropEventFilter(QObject *parent = nullptr);
    /// Destroys the filter; Qt removes it from the objects it filters.
    ~ZelLineEditUrlDropEventFilter() override;

    /// Handles URL drags and drops for line edits; see the class description.
    bool eventFilter(QObject *watched, QEvent *event) override;
};

#endif // ZELLINEEDITURLDROPEVENTFILTER_H
