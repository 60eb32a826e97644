#ifndef ZELLINEEDIT_P_H
#define ZELLINEEDIT_P_H

#include "zellineedit.h"

#include <QColor>
#include <QMap>
#include <QMetaObject>
#include <QPalette>
#include <QPointer>
#include <QString>

class QAction;
class QKeyEvent;
class ZelCompletionBox;
class ZelLineEditUrlDropEventFilter;

class ZelLineEditPrivate
{
public:
    explicit ZelLineEditPrivate(ZelLineEdit *parent)
        : q(parent)
    {
    }

    void init();

    // Sets the selection colours of the current userSelection state.
    void applySelectionPalette();

    // The line edit's text changed: remember it as the user's unless a
    // completion is writing it.
    void trackUserText(const QString &text);
    // The user accepted text (a suggested tail, characters passed over):
    // report it as edited.
    void commitUserText(const QString &text);

    // The binding of one completion action, falling back to the user's
    // standard shortcut while the binding is empty.
    static QList<QKeySequence> bindingList(const ZelCompletionBase::KeyBindingMap &map, ZelCompletionBase::KeyBindingType type);
    bool acceptsShortcutOverride(QKeyEvent *e) const;
    bool handleStandardShortcut(QKeyEvent *e);
    bool suggestedTailSelected() const;
    void plainKeyPress(QKeyEvent *e);

    void modeMenuTriggered(QAction *action);
    void applySqueeze();
    bool copyUnsqueezedSelection(bool toClipboard) const;

    QMap<ZelCompletion::CompletionMode, bool> disabledModes;
    QColor selectionHighlightColor;
    QColor selectionHighlightedTextColor;
    QPalette::ColorRole savedBackgroundRole = QPalette::Base;
    QString unsqueezedText;
    QString userText;
    QMetaObject::Connection matchesConnection;
    QPointer<ZelCompletionBox> completionBox;
    ZelLineEditUrlDropEventFilter *urlDropFilter = nullptr;
    QAction *modeActionNone = nullptr;
    QAction *modeActionManual = nullptr;
    QAction *modeActionAutomatic = nullptr;
    QAction *modeActionDropdown = nullptr;
    QAction *modeActionShortAutomatic = nullptr;
    QAction *modeActionDropdownAutomatic = nullptr;
    QAction *modeActionDefault = nullptr;
    ZelLineEdit *const q;
    int tailStart = 0;
    int ellipsisPosition = 0;
    bool userSelection : 1;
    bool autoSuggest : 1;
    bool ignoreSelectionChange : 1;
    bool urlDropsEnabled : 1;
    bool trapReturnKey : 1;
    bool squeezedTextEnabled : 1;
    bool completionInProgress : 1;
    bool tripleClickPending : 1;
    // A key's handling flips the selection colours back and forth several
    // times; while paletteBatch is above 0 only the state is kept and the
    // colours of the last state are set once at the end.
    bool palettePending : 1;
    bool readableSuggestion : 1;
    int paletteBatch = 0;

    // Read once per process, by the first line edit.
    static bool backspaceCompletes;
    static bool backspaceCompletesRead;
};

/**
 * Holds back the selection colours for as long as it lives, then sets those
 * of the last state once (unless the line edit is gone by then).
 */
class ZelLineEditPaletteBatch
{
public:
    explicit ZelLineEditPaletteBatch(ZelLineEditPrivate *d)
        : m_edit(d->q)
        , m_d(d)
    {
        ++m_d->paletteBatch;
    }
    ~ZelLineEditPaletteBatch()
    {
        if (m_edit && --m_d->paletteBatch == 0 && m_d->palettePending) {
            m_d->palettePending = false;
            m_d->applySelectionPalette();
        }
    }
    ZelLineEditPaletteBatch(const ZelLineEditPaletteBatch &) = delete;
    ZelLineEditPaletteBatch &operator=(const ZelLineEditPaletteBatch &) = delete;

private:
    QPointer<ZelLineEdit> m_edit;
    ZelLineEditPrivate *const m_d;
};

#endif // ZELLINEEDIT_P_H
