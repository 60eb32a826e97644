/*
    This file is part of the ZelCompletion library.
*/

#ifndef ZELLINEEDIT_TRIGGERS_P_H
#define ZELLINEEDIT_TRIGGERS_P_H

#include <QObject>

class ZelLineEdit;

// What else opens the popup of a line edit than typing: the ShowCompletions
// key, and (when asked for) the focus and an emptied field. Exists on a line
// edit only while one of the latter is on.
class ZelLineEditTriggers : public QObject
{
    Q_OBJECT
public:
    explicit ZelLineEditTriggers(ZelLineEdit *edit);

    static ZelLineEditTriggers *of(const ZelLineEdit *edit);
    static ZelLineEditTriggers *ensure(ZelLineEdit *edit);
    // Removes the object once nothing is asked of it.
    static void tidy(ZelLineEdit *edit);

    // Lists the matches of the field's text in its popup; false when the
    // key is not the line edit's to take (combo boxes, inline modes) or
    // there is nothing to list.
    static bool showCompletions(ZelLineEdit *edit);

    bool onFocus = false;
    bool onEmpty = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ZelLineEdit *const m_edit;
};

#endif // ZELLINEEDIT_TRIGGERS_P_H
