#ifndef DEMOWINDOW_H
#define DEMOWINDOW_H

#include <ZelCompletion>
#include <ZelCompletionBase>

#include <QImage>
#include <QRect>
#include <QSet>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class TimedCompletion;
class ZelComboBox;
class ZelEmailListValidator;
class ZelHistoryComboBox;
class ZelLineEdit;

/**
 * The demo's main window: a word field over a large item list with controls
 * for mode, order and letter case, a location bar whose history survives
 * restarts, an e-mail field, a squeezed read-only path and a combo box of
 * URLs.
 */
class DemoWindow : public QWidget
{
    Q_OBJECT
public:
    /**
     * @param words the items of the word field
     * @param source where they came from, shown in the status line
     */
    DemoWindow(const QStringList &words, const QString &source, QWidget *parent = nullptr);
    ~DemoWindow() override;

    ZelLineEdit *wordField() const;

    /** Sets the word field's mode and keeps the mode control in step. */
    void setCompletionMode(ZelCompletion::CompletionMode mode);

    /**
     * Sets the word field's match kinds (folding case and diacritics when
     * kinds beyond Prefix are on) and keeps the match control in step.
     */
    void setMatchKinds(ZelCompletion::MatchKinds kinds);

    /**
     * Types @p text into the word field key by key, as a person would; in
     * CompletionManual also presses the completion key twice, which shows
     * the matches.
     */
    void typeIntoWordField(const QString &text);

    /**
     * Renders the window and, when it is open, the completion popup (a
     * separate top-level window) at its place relative to the window.
     */
    QImage renderWithPopup();

    /** Where the latest renderWithPopup() drew the popup; empty without one. */
    QRect renderedPopupRect() const;

    /** Where the latest renderWithPopup() drew the word field. */
    QRect renderedWordFieldRect() const;

    /** How many new words Return added to the word field's list. */
    int addedWordCount() const;

private:
    QWidget *createWordGroup();
    QWidget *createLocationGroup();
    QWidget *createMoreGroup();
    void applyOrder(int index);
    void showCompletionTime(const QString &text, qint64 nanoseconds);
    void takeReturnedText(const QString &text);
    void showKeysInMenu(QMenu *menu);
    void updateStatus();
    void updateHint();
    QString keysOf(ZelCompletionBase::KeyBindingType type) const;
    void updateEmailState();
    void addLocation(const QString &text);
    void saveLocationHistory();

    QStringList m_words;
    QString m_source;
    TimedCompletion *m_completion = nullptr;
    ZelLineEdit *m_wordField = nullptr;
    QComboBox *m_modeBox = nullptr;
    QComboBox *m_orderBox = nullptr;
    QComboBox *m_matchBox = nullptr;
    QCheckBox *m_ignoreCase = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_hint = nullptr;
    QLabel *m_returnNote = nullptr;
    QStringList m_addedWords;
    QSet<QString> m_knownWords;
    QString m_latest;
    ZelHistoryComboBox *m_location = nullptr;
    ZelLineEdit *m_email = nullptr;
    const ZelEmailListValidator *m_emailValidator = nullptr;
    QLabel *m_emailState = nullptr;
    ZelLineEdit *m_path = nullptr;
    ZelComboBox *m_bookmarks = nullptr;
    QRect m_renderedPopupRect;
    QRect m_renderedWordFieldRect;
};

#endif // DEMOWINDOW_H
