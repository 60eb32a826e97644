#include "zellineedit.h"
#include "zellineedit_p.h"
#include "zelcompletionaccessibility_p.h"

#include "zelcompletionbox.h"

#include <zelauthorized.h>
#include <zelconfiggroup.h>
#include <zelcursor.h>
#include <zellineediturldropeventfilter.h>
#include <zelsharedconfig.h>
#include <zelstandardshortcut.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QChildEvent>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

bool ZelLineEditPrivate::backspaceCompletes = false;
bool ZelLineEditPrivate::backspaceCompletesRead = false;

namespace
{
// The signals' argument types, by the names that queued connections and
// signal spies look up.
const int completionModeTypeId = qRegisterMetaType<ZelCompletion::CompletionMode>("ZelCompletion::CompletionMode");
const int menuTypeId = qRegisterMetaType<QMenu *>("QMenu*");

const QLatin1String completionAction("lineedit_text_completion");
const QLatin1String ellipsis("...");

bool isAutoSuggestMode(ZelCompletion::CompletionMode mode)
{
    return mode == ZelCompletion::CompletionAuto || mode == ZelCompletion::CompletionShortAuto
        || mode == ZelCompletion::CompletionDropdownAuto;
}

bool isDropdownMode(ZelCompletion::CompletionMode mode)
{
    return mode == ZelCompletion::CompletionDropdown || mode == ZelCompletion::CompletionDropdownAuto;
}

QKeySequence keySequenceOf(const QKeyEvent *e)
{
    return QKeySequence(e->key() | int(e->modifiers()));
}
}

void ZelLineEditPrivate::init()
{
    Q_UNUSED(completionModeTypeId);
    Q_UNUSED(menuTypeId);
    completionBox = nullptr;
    userSelection = true;
    urlDropsEnabled = true;
    autoSuggest = false;
    ignoreSelectionChange = false;
    trapReturnKey = false;
    squeezedTextEnabled = false;
    completionInProgress = false;
    tripleClickPending = false;
    palettePending = false;
    readableSuggestion = ZelAccessibility::readableSuggestionByDefault();

    if (!backspaceCompletesRead) {
        const ZelSharedConfig::Ptr config = ZelSharedConfig::openConfig(QString(), ZelSharedConfig::FullConfig,
                                                                        QStandardPaths::GenericConfigLocation);
        const ZelConfigGroup group(config, QStringLiteral("General"));
        backspaceCompletes = group.readEntry(QStringLiteral("Backspace performs completion"), QVariant(false)).toBool();
        backspaceCompletesRead = true;
    }

    urlDropFilter = new ZelLineEditUrlDropEventFilter(q);
    savedBackgroundRole = q->backgroundRole();
    q->setContextMenuPolicy(Qt::DefaultContextMenu);
    ZelCursor::setAutoHideCursor(q, true, true);

    autoSuggest = isAutoSuggestMode(q->completionMode());

    QObject::connect(q, &QLineEdit::selectionChanged, q, [this]() {
        if (!ignoreSelectionChange) {
            q->setUserSelection(true);
        }
    });

    if (urlDropsEnabled) {
        q->installEventFilter(urlDropFilter);
    }

    const QPalette p = q->palette();
    if (!selectionHighlightedTextColor.isValid()) {
        selectionHighlightedTextColor = p.color(QPalette::Active, QPalette::HighlightedText);
    }
    if (!selectionHighlightColor.isValid()) {
        selectionHighlightColor = p.color(QPalette::Active, QPalette::Highlight);
    }

    QObject::connect(q, &QLineEdit::textChanged, q, [this](const QString &text) {
        trackUserText(text);
    });
}

void ZelLineEditPrivate::trackUserText(const QString &text)
{
    if (!completionInProgress && text != userText) {
        userText = text;
    }
}

void ZelLineEditPrivate::commitUserText(const QString &text)
{
    if (!completionInProgress && text != userText) {
        userText = text;
        q->setModified(true);
        Q_EMIT q->textEdited(text);
        Q_EMIT q->textChanged(text);
    }
}

QList<QKeySequence> ZelLineEditPrivate::bindingList(const ZelCompletionBase::KeyBindingMap &map, ZelCompletionBase::KeyBindingType type)
{
    const QList<QKeySequence> keys = map.value(type);
    if (!keys.isEmpty()) {
        return keys;
    }
    switch (type) {
    case ZelCompletionBase::KeyCompleteText:
        return ZelStandardShortcut::shortcut(ZelStandardShortcut::TextCompletion);
    case ZelCompletionBase::KeyPreviousMatch:
        return ZelStandardShortcut::shortcut(ZelStandardShortcut::PrevCompletion);
    case ZelCompletionBase::KeyNextMatch:
        return ZelStandardShortcut::shortcut(ZelStandardShortcut::NextCompletion);
    case ZelCompletionBase::KeySubstringCompletion:
        return ZelStandardShortcut::shortcut(ZelStandardShortcut::SubstringCompletion);
    }
    return {};
}

bool ZelLineEditPrivate::suggestedTailSelected() const
{
    return q->hasSelectedText() && !userSelection;
}

bool ZelLineEditPrivate::acceptsShortcutOverride(QKeyEvent *e) const
{
    const QKeySequence key = keySequenceOf(e);
    const ZelCompletionBase::KeyBindingMap keys = q->keyBindingMap();

    if (bindingList(keys, ZelCompletionBase::KeyCompleteText).contains(key)
        || bindingList(keys, ZelCompletionBase::KeyNextMatch).contains(key)
        || bindingList(keys, ZelCompletionBase::KeyPreviousMatch).contains(key)) {
        return true;
    }

    if (ZelStandardShortcut::copy().contains(key) || ZelStandardShortcut::paste().contains(key)
        || ZelStandardShortcut::cut().contains(key) || ZelStandardShortcut::undo().contains(key)
        || ZelStandardShortcut::redo().contains(key) || ZelStandardShortcut::deleteWordBack().contains(key)
        || ZelStandardShortcut::deleteWordForward().contains(key) || ZelStandardShortcut::forwardWord().contains(key)
        || ZelStandardShortcut::backwardWord().contains(key) || ZelStandardShortcut::beginningOfLine().contains(key)
        || ZelStandardShortcut::endOfLine().contains(key)) {
        return true;
    }

    if (e->matches(QKeySequence::SelectAll)) {
        return true;
    }

    // Emacs-style line editing keys that the X11 input handling of QLineEdit
    // acts on; without the claim a menu shortcut would take them.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && e->modifiers() == Qt::ControlModifier
        && (e->key() == Qt::Key_E || e->key() == Qt::Key_U)) {
        return true;
    }

    if (completionBox && completionBox->isVisible() && (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab)) {
        return e->modifiers() == Qt::NoModifier || (e->modifiers() & Qt::ShiftModifier);
    }

    return false;
}

bool ZelLineEditPrivate::handleStandardShortcut(QKeyEvent *e)
{
    const QKeySequence key = keySequenceOf(e);

    if (ZelStandardShortcut::copy().contains(key)) {
        q->copy();
        return true;
    }
    if (ZelStandardShortcut::paste().contains(key)) {
        if (!q->isReadOnly()) {
            q->paste();
        }
        return true;
    }
    if (ZelStandardShortcut::pasteSelection().contains(key)) {
        q->insert(QGuiApplication::clipboard()->text(QClipboard::Selection));
        q->deselect();
        return true;
    }
    if (ZelStandardShortcut::cut().contains(key)) {
        if (!q->isReadOnly()) {
            q->cut();
        }
        return true;
    }
    // With nothing to undo or redo, a shown suggestion stays a suggestion.
    if (ZelStandardShortcut::undo().contains(key)) {
        if (!q->isReadOnly() && q->isUndoAvailable()) {
            q->undo();
            q->setUserSelection(true);
        }
        return true;
    }
    if (ZelStandardShortcut::redo().contains(key)) {
        if (!q->isReadOnly() && q->isRedoAvailable()) {
            q->redo();
            q->setUserSelection(true);
        }
        return true;
    }
    if (ZelStandardShortcut::deleteWordBack().contains(key)) {
        q->cursorWordBackward(true);
        if (q->hasSelectedText() && !q->isReadOnly()) {
            q->del();
        }
        e->accept();
        return true;
    }
    if (ZelStandardShortcut::deleteWordForward().contains(key)) {
        q->cursorWordForward(true);
        if (q->hasSelectedText() && !q->isReadOnly()) {
            q->del();
        }
        e->accept();
        return true;
    }
    if (ZelStandardShortcut::backwardWord().contains(key)) {
        q->cursorWordBackward(false);
        e->accept();
        return true;
    }
    if (ZelStandardShortcut::forwardWord().contains(key)) {
        q->cursorWordForward(false);
        e->accept();
        return true;
    }
    if (ZelStandardShortcut::beginningOfLine().contains(key)) {
        q->home(false);
        e->accept();
        return true;
    }
    if (ZelStandardShortcut::endOfLine().contains(key)) {
        q->end(false);
        e->accept();
        return true;
    }
    return false;
}

void ZelLineEditPrivate::plainKeyPress(QKeyEvent *e)
{
    const int selectedLength = q->selectedText().length();
    q->QLineEdit::keyPressEvent(e);
    // Selecting with the keyboard turns a suggested tail into the user's selection.
    if (q->selectedText().length() != selectedLength && !ignoreSelectionChange) {
        q->setUserSelection(true);
    }
}

void ZelLineEditPrivate::modeMenuTriggered(QAction *action)
{
    const ZelCompletion::CompletionMode oldMode = q->completionMode();
    ZelCompletion::CompletionMode mode;
    if (action == modeActionNone) {
        mode = ZelCompletion::CompletionNone;
    } else if (action == modeActionManual) {
        mode = ZelCompletion::CompletionManual;
    } else if (action == modeActionAutomatic) {
        mode = ZelCompletion::CompletionAuto;
    } else if (action == modeActionDropdown) {
        mode = ZelCompletion::CompletionDropdown;
    } else if (action == modeActionShortAutomatic) {
        mode = ZelCompletion::CompletionShortAuto;
    } else if (action == modeActionDropdownAutomatic) {
        mode = ZelCompletion::CompletionDropdownAuto;
    } else if (action && action == modeActionDefault) {
        mode = ZelCompletion::CompletionDropdown;
    } else {
        return;
    }

    q->setCompletionMode(mode);
    if (q->completionMode() == oldMode) {
        return;
    }
    if (isDropdownMode(oldMode) && completionBox && completionBox->isVisible()) {
        completionBox->hide();
    }
    Q_EMIT q->completionModeChanged(q->completionMode());
}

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

ZelLineEdit::ZelLineEdit(const QString &string, QWidget *parent)
    : QLineEdit(string, parent)
    , d(new ZelLineEditPrivate(this))
{
    d->init();
}

ZelLineEdit::ZelLineEdit(QWidget *parent)
    : QLineEdit(parent)
    , d(new ZelLineEditPrivate(this))
{
    d->init();
}

ZelLineEdit::~ZelLineEdit() = default;

void ZelLineEdit::setUrl(const QUrl &url)
{
    setText(url.toDisplayString());
}

void ZelLineEdit::setCompletionMode(ZelCompletion::CompletionMode mode)
{
    const ZelCompletion::CompletionMode oldMode = completionMode();
    if (mode != oldMode && isDropdownMode(oldMode) && d->completionBox && d->completionBox->isVisible()) {
        d->completionBox->hide();
    }

    // Completion would show stored texts next to what is typed: never in a
    // password field, and not where the administrator switched it off.
    const bool authorized = ZelAuthorized::authorize(completionAction);
    if (echoMode() != QLineEdit::Normal || !authorized) {
        mode = ZelCompletion::CompletionNone;
    }

    d->autoSuggest = isAutoSuggestMode(mode);
    ZelCompletionBase::setCompletionMode(mode);
}

void ZelLineEdit::setCompletionModeDisabled(ZelCompletion::CompletionMode mode, bool disable)
{
    d->disabledModes[mode] = disable;
}

ZelCompletionBox *ZelLineEdit::completionBox(bool create)
{
    if (create && !d->completionBox) {
        auto *box = new ZelCompletionBox(this);
        setCompletionBox(box);
        box->setObjectName(QStringLiteral("completion box"));
        box->setFont(font());
    }
    return d->completionBox;
}

void ZelLineEdit::setCompletionObject(ZelCompletion *completionObject, bool handle)
{
    if (compObj() && handleSignals()) {
        disconnect(d->matchesConnection);
    }
    if (completionObject && handle) {
        d->matchesConnection = connect(completionObject, &ZelCompletion::matches, this, [this](const QStringList &list) {
            setCompletedItems(list, true);
        });
    }
    ZelCompletionBase::setCompletionObject(completionObject, handle);
}

void ZelLineEdit::copy() const
{
    if (!d->copyUnsqueezedSelection(true)) {
        QLineEdit::copy();
    }
}

void ZelLineEdit::setTrapReturnKey(bool trap)
{
    d->trapReturnKey = trap;
}

bool ZelLineEdit::trapReturnKey() const
{
    return d->trapReturnKey;
}

void ZelLineEdit::setCompletionBox(ZelCompletionBox *box)
{
    if (d->completionBox) {
        return;
    }
    d->completionBox = box;
    if (!box || !handleSignals()) {
        return;
    }

    connect(box, &QListWidget::currentTextChanged, this, [this](const QString &text) {
        if (!text.isEmpty()) {
            setText(text);
            setModified(true);
            end(false);
        }
    });
    connect(box, &ZelCompletionBox::userCancelled, this, &ZelLineEdit::userCancelled);
    connect(box, &ZelCompletionBox::textActivated, this, &ZelLineEdit::completionBoxActivated);
    connect(box, &ZelCompletionBox::textActivated, this, &QLineEdit::textEdited);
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
    return d->urlDropsEnabled;
}

void ZelLineEdit::setSqueezedTextEnabled(bool enable)
{
    d->squeezedTextEnabled = enable;
}

bool ZelLineEdit::isSqueezedTextEnabled() const
{
    return d->squeezedTextEnabled;
}

QString ZelLineEdit::originalText() const
{
    if (d->squeezedTextEnabled && isReadOnly()) {
        return d->unsqueezedText;
    }
    return text();
}

QString ZelLineEdit::userText() const
{
    return d->userText;
}

bool ZelLineEdit::autoSuggest() const
{
    return d->autoSuggest;
}

void ZelLineEdit::setUserSelection(bool userSelection)
{
    if (!d->userSelection && userSelection) {
        d->commitUserText(text());
        ZelAccessibility::suggestionEnded(this);
    }

    d->userSelection = userSelection;
    if (d->paletteBatch > 0) {
        d->palettePending = true;
        return;
    }
    d->applySelectionPalette();
}

void ZelLineEditPrivate::applySelectionPalette()
{
    // Only Highlight and HighlightedText are written, from colours that do
    // not depend on them, so the result depends on the last state alone.
    QPalette p = q->palette();
    if (userSelection) {
        p.setBrush(QPalette::Highlight, QBrush(selectionHighlightColor));
        p.setBrush(QPalette::HighlightedText, QBrush(selectionHighlightedTextColor));
    } else {
        // A suggested tail reads as dimmed text on the normal background,
        // not as a selection.
        p.setBrush(QPalette::HighlightedText,
                   QBrush(readableSuggestion ? ZelAccessibility::readableSuggestionColor(p)
                                             : p.color(QPalette::Disabled, QPalette::Text)));
        p.setBrush(QPalette::Highlight, QBrush(p.color(QPalette::Active, QPalette::Base)));
    }
    q->setPalette(p);
}

void ZelLineEdit::doCompletion(const QString &text)
{
    if (emitSignals()) {
        Q_EMIT completion(text);
    }
    d->completionInProgress = true;
    if (handleSignals()) {
        makeCompletion(text);
    }
    d->completionInProgress = false;
}

void ZelLineEdit::makeCompletion(const QString &text)
{
    const QPointer<ZelCompletion> comp = compObj();
    const ZelCompletion::CompletionMode mode = completionMode();
    if (!comp || mode == ZelCompletion::CompletionNone) {
        return;
    }

    const QString match = comp->makeCompletion(text);

    if (isDropdownMode(mode)) {
        if (!match.isEmpty()) {
            if (comp) {
                setCompletedItems(comp->allMatches(), comp->shouldAutoSuggest());
            }
        } else if (d->completionBox) {
            d->completionBox->hide();
            d->completionBox->clear();
        }
        return;
    }

    if (match.isEmpty() || match == text) {
        return;
    }
    if (mode != ZelCompletion::CompletionManual) {
        setUserSelection(false);
    }
    if (d->autoSuggest) {
        setCompletedText(match);
    }
}

void ZelLineEdit::setCompletedText(const QString &text)
{
    const ZelCompletion::CompletionMode mode = completionMode();
    const bool marked = mode == ZelCompletion::CompletionAuto || mode == ZelCompletion::CompletionShortAuto
        || isDropdownMode(mode);
    setCompletedText(text, marked);
}

void ZelLineEdit::setCompletedText(const QString &text, bool marked)
{
    if (!d->autoSuggest) {
        return;
    }

    const QString old = this->text();
    if (text != old) {
        setText(text);
        if (marked) {
            // A negative length selects backwards: the cursor stays right
            // after what was typed.
            setSelection(int(text.length()), int(old.length() - text.length()));
        }
        setUserSelection(false);
        if (marked) {
            ZelAccessibility::suggestionShown(this, int(old.length()));
        }
    } else {
        setUserSelection(true);
    }
}

void ZelLineEdit::setCompletedItems(const QStringList &items, bool autoSuggest)
{
    QString current;
    if (d->completionBox && d->completionBox->isVisible()) {
        current = completionBox(true)->cancelledText();
    } else {
        current = text();
    }

    if (items.isEmpty() || (items.count() == 1 && current == items.first())) {
        if (d->completionBox && d->completionBox->isVisible()) {
            d->completionBox->hide();
        }
        return;
    }

    ZelCompletionBox *box = completionBox(true);
    if (box->isVisible()) {
        QListWidgetItem *currentItem = box->currentItem();
        const QString currentSelection = currentItem ? currentItem->text() : QString();
        box->setItems(items);
        // The first row findItems(currentSelection, Qt::MatchExactly) would
        // give, compared the same way, without listing every hit: the box
        // may hold tens of thousands of rows.
        QListWidgetItem *found = nullptr;
        const QVariant wanted(currentSelection);
        for (int row = 0, rows = box->count(); row < rows; ++row) {
            QListWidgetItem *candidate = box->item(row);
            if (wanted == candidate->data(Qt::DisplayRole)) {
                found = candidate;
                break;
            }
        }
        if (found) {
            const bool wasBlocked = box->blockSignals(true);
            box->setCurrentItem(found);
            box->blockSignals(wasBlocked);
        } else {
            box->setCurrentRow(-1);
        }
    } else {
        if (!current.isEmpty()) {
            box->setCancelledText(current);
        }
        box->setItems(items);
        box->popup();
    }

    if (d->autoSuggest && autoSuggest) {
        const QString &first = items.first();
        const qsizetype index = first.indexOf(current);
        const QString tail = index < 0 ? first : first.mid(index);
        setUserSelection(false);
        setCompletedText(tail, true);
    }
}

void ZelLineEdit::userCancelled(const QString &cancelText)
{
    if (completionMode() != ZelCompletion::CompletionDropdownAuto) {
        const bool wasModified = isModified();
        setText(cancelText);
        setModified(wasModified);
        return;
    }

    if (!hasSelectedText()) {
        return;
    }
    if (d->userSelection) {
        deselect();
        return;
    }

    // Drop the suggested tail and keep what was typed.
    d->autoSuggest = false;
    const int start = selectionStart();
    const QString withoutTail = QString(text()).remove(start, selectedText().length());
    const bool wasModified = isModified();
    setText(withoutTail);
    setModified(wasModified);
    setCursorPosition(start);
    d->autoSuggest = true;
}

void ZelLineEdit::rotateText(ZelCompletionBase::KeyBindingType type)
{
    ZelCompletion *comp = compObj();
    if ((type != KeyPreviousMatch && type != KeyNextMatch) || !comp) {
        return;
    }
    const QString input = type == KeyPreviousMatch ? comp->previousMatch() : comp->nextMatch();
    if (!input.isEmpty() && input != displayText()) {
        setCompletedText(input, hasSelectedText());
    }
}

void ZelLineEdit::setReadOnly(bool readOnly)
{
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
    d->squeezedTextEnabled = true;
    setText(text);
}

void ZelLineEdit::setText(const QString &text)
{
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

QMenu *ZelLineEdit::createStandardContextMenu()
{
    QMenu *popup = QLineEdit::createStandardContextMenu();

    if (!isReadOnly()) {
        // Qt's menu: Undo, Redo, separator, Cut, Copy, Paste, Delete,
        // separator, Select All. Clear goes after Delete.
        const QList<QAction *> actionList = popup->actions();
        if (actionList.count() >= 8 && actionList.at(7)) {
            // Undo and redo bring back a selection without reporting a
            // selection change; what they restore is the user's text, not a
            // suggestion.
            for (int i = 0; i < 2; ++i) {
                connect(actionList.at(i), &QAction::triggered, this, [this]() {
                    setUserSelection(true);
                });
            }
            auto *clearAllAction = new QAction(QIcon::fromTheme(QStringLiteral("edit-clear")),
                                               tr("C&lear", "@action:inmenu"), this);
            clearAllAction->setShortcuts(QKeySequence::keyBindings(QKeySequence::DeleteCompleteLine));
            connect(clearAllAction, &QAction::triggered, this, &QLineEdit::clear);
            if (text().isEmpty()) {
                clearAllAction->setEnabled(false);
            }
            popup->insertAction(actionList.at(7), clearAllAction);
        }
    }

    if (compObj() && !isReadOnly() && ZelAuthorized::authorize(completionAction)) {
        QMenu *subMenu = popup->addMenu(QIcon::fromTheme(QStringLiteral("text-completion")),
                                        tr("Text Completion", "@title:menu"));
        connect(subMenu, &QMenu::triggered, this, [this](QAction *action) {
            d->modeMenuTriggered(action);
        });
        popup->addSeparator();

        auto *group = new QActionGroup(this);
        d->modeActionNone = group->addAction(tr("None", "@item:inmenu Text Completion"));
        d->modeActionManual = group->addAction(tr("Manual", "@item:inmenu Text Completion"));
        d->modeActionAutomatic = group->addAction(tr("Automatic", "@item:inmenu Text Completion"));
        d->modeActionDropdown = group->addAction(tr("Dropdown List", "@item:inmenu Text Completion"));
        d->modeActionShortAutomatic = group->addAction(tr("Short Automatic", "@item:inmenu Text Completion"));
        d->modeActionDropdownAutomatic = group->addAction(tr("Dropdown List && Automatic", "@item:inmenu Text Completion"));
        subMenu->addActions(group->actions());

        const struct {
            QAction *action;
            ZelCompletion::CompletionMode mode;
        } entries[] = {
            {d->modeActionNone, ZelCompletion::CompletionNone},
            {d->modeActionManual, ZelCompletion::CompletionManual},
            {d->modeActionAutomatic, ZelCompletion::CompletionAuto},
            {d->modeActionDropdown, ZelCompletion::CompletionDropdown},
            {d->modeActionShortAutomatic, ZelCompletion::CompletionShortAuto},
            {d->modeActionDropdownAutomatic, ZelCompletion::CompletionDropdownAuto},
        };
        const ZelCompletion::CompletionMode mode = completionMode();
        for (const auto &entry : entries) {
            entry.action->setCheckable(true);
        }
        for (const auto &entry : entries) {
            entry.action->setEnabled(!d->disabledModes[entry.mode]);
        }
        for (const auto &entry : entries) {
            entry.action->setChecked(entry.mode == mode);
        }

        if (mode != ZelCompletion::CompletionDropdown && !d->disabledModes[ZelCompletion::CompletionDropdown]) {
            subMenu->addSeparator();
            d->modeActionDefault = subMenu->addAction(tr("Default", "@item:inmenu Text Completion"));
        } else {
            d->modeActionDefault = nullptr;
        }
    }

    return popup;
}

bool ZelLineEdit::event(QEvent *ev)
{
    ZelCursor::autoHideEventFilter(this, ev);

    switch (ev->type()) {
    case QEvent::ShortcutOverride: {
        auto *e = static_cast<QKeyEvent *>(ev);
        if (d->acceptsShortcutOverride(e)) {
            ev->accept();
        }
        break;
    }
    case QEvent::ApplicationPaletteChange:
    case QEvent::PaletteChange: {
        const QPalette p = QGuiApplication::palette();
        d->selectionHighlightedTextColor = p.color(QPalette::Active, QPalette::HighlightedText);
        d->selectionHighlightColor = p.color(QPalette::Active, QPalette::Highlight);
        setUserSelection(d->userSelection);
        break;
    }
    case QEvent::ChildAdded: {
        // QLineEdit names its clear-button action only after creating it.
        QObject *child = static_cast<QChildEvent *>(ev)->child();
        if (child) {
            connect(child, &QObject::objectNameChanged, this, [this, child]() {
                if (child->objectName() == QLatin1String("_q_qlineeditclearaction")) {
                    if (auto *action = qobject_cast<QAction *>(child)) {
                        connect(action, &QAction::triggered, this, &ZelLineEdit::clearButtonClicked, Qt::UniqueConnection);
                    }
                }
            });
        }
        break;
    }
    default:
        break;
    }

    return QLineEdit::event(ev);
}

void ZelLineEdit::keyPressEvent(QKeyEvent *e)
{
    // Nothing is painted while a key is handled: set the selection colours
    // once, for the state the key leaves.
    const ZelLineEditPaletteBatch paletteBatch(d.get());

    // 1. The user's standard editing shortcuts come before everything else.
    if (d->handleStandardShortcut(e)) {
        return;
    }

    const ZelCompletion::CompletionMode mode = completionMode();
    if (echoMode() != QLineEdit::Normal || mode == ZelCompletion::CompletionNone) {
        d->plainKeyPress(e);
        return;
    }

    const int key = e->key();
    const Qt::KeyboardModifiers modifiers = e->modifiers();

    // 2. Return and Enter.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const bool shown = d->completionBox && d->completionBox->isVisible();
        const bool consume =
            shown || (d->trapReturnKey && (modifiers == Qt::NoModifier || modifiers == Qt::KeypadModifier));
        if (consume) {
            Q_EMIT returnPressed();
            e->accept();
        }
        Q_EMIT returnKeyPressed(displayText());
        if (shown && d->completionBox) {
            d->completionBox->hide();
            deselect();
            setCursorPosition(int(text().length()));
        }
        if (consume) {
            return;
        }
    }

    const KeyBindingMap keys = keyBindingMap();
    const QKeySequence sequence = keySequenceOf(e);
    const bool plainModifiers =
        modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier || modifiers == Qt::KeypadModifier;

    // 3. Keys over a suggested tail, in the modes that write completions inline.
    if (isAutoSuggestMode(mode) && plainModifiers) {
        if (d->suggestedTailSelected() && (key == Qt::Key_Left || key == Qt::Key_Right) && modifiers == Qt::NoModifier) {
            const QString old = text();
            d->ignoreSelectionChange = true;
            const int start = selectionStart();
            deselect();
            QLineEdit::keyPressEvent(e);
            const int position = cursorPosition();
            setText(old);
            setSelection(int(old.length()), position - int(old.length()));
            // Characters passed over to the right count as typed.
            if (position > start && key == Qt::Key_Right) {
                d->commitUserText(text());
            }
            d->ignoreSelectionChange = false;
            return;
        }

        if (key == Qt::Key_Escape) {
            if (d->suggestedTailSelected()) {
                del();
                setUserSelection(true);
            }
            // A surrounding dialog still gets Escape.
            e->ignore();
            return;
        }
    }

    const QString keyText = e->text();
    const bool printable = !keyText.isEmpty() && keyText.at(0).isPrint();
    const bool deleting = key == Qt::Key_Backspace || key == Qt::Key_Delete;

    // 4a. Typing in the inline modes.
    if ((mode == ZelCompletion::CompletionAuto || mode == ZelCompletion::CompletionShortAuto) && plainModifiers
        && !keyText.isEmpty() && (printable || deleting)) {
        const bool hasTail = d->suggestedTailSelected();
        const int start = selectionStart();
        const int position = cursorPosition();
        if (hasTail && start > position) {
            del();
            setCursorPosition(position);
        }

        d->ignoreSelectionChange = true;
        QLineEdit::keyPressEvent(e);
        d->ignoreSelectionChange = false;

        QString txt = text();
        if (hasSelectedText() || txt.isEmpty()) {
            return;
        }
        if (key == Qt::Key_Backspace) {
            // The first Backspace only took the suggestion away; take a
            // typed character as the user expects.
            if (hasTail && start <= position) {
                backspace();
                txt = text();
            }
            if (txt.isEmpty() || !ZelLineEditPrivate::backspaceCompletes) {
                d->autoSuggest = false;
            }
        }
        if (key == Qt::Key_Delete) {
            d->autoSuggest = false;
        }
        doCompletion(txt);
        if (deleting) {
            d->autoSuggest = true;
        }
        e->accept();
        return;
    }

    // 4b. Typing in the dropdown modes.
    if (isDropdownMode(mode) && plainModifiers && !keyText.isEmpty()) {
        const QString old = text();
        const bool wasUserSelection = d->userSelection;
        const bool hasTail = d->suggestedTailSelected();
        const int start = selectionStart();
        const int position = cursorPosition();

        bool removed = false;
        if (hasTail && start > position && (printable || deleting)) {
            del();
            setCursorPosition(position);
            removed = true;
        }

        const int selectedLength = int(selectedText().length());
        d->ignoreSelectionChange = true;
        QLineEdit::keyPressEvent(e);
        d->ignoreSelectionChange = false;
        if (!wasUserSelection && selectedText().length() != selectedLength) {
            setUserSelection(true);
        }

        QString txt = text();
        if (txt.isEmpty()) {
            if (d->completionBox && d->completionBox->isVisible()) {
                d->completionBox->hide();
            }
            return;
        }
        if (txt == old && txt == keyText) {
            return;
        }
        if (!printable && !deleting) {
            return;
        }
        if (key == Qt::Key_Backspace) {
            if (hasTail && !removed) {
                backspace();
                txt = text();
            }
            if (!ZelLineEditPrivate::backspaceCompletes) {
                d->autoSuggest = false;
            }
        }
        if (key == Qt::Key_Delete) {
            d->autoSuggest = false;
        }
        if (d->completionBox) {
            d->completionBox->setCancelledText(txt);
        }
        doCompletion(txt);
        if (mode == ZelCompletion::CompletionDropdownAuto && deleting) {
            d->autoSuggest = true;
        }
        e->accept();
        return;
    }

    // 5. The completion key of the manual mode.
    if (mode == ZelCompletion::CompletionManual) {
        if (ZelLineEditPrivate::bindingList(keys, KeyCompleteText).contains(sequence)) {
            const QString txt = text();
            if (cursorPosition() == txt.length() && !txt.isEmpty()) {
                doCompletion(txt);
                return;
            }
        } else if (d->completionBox) {
            d->completionBox->hide();
        }
    }

    // 6. Rotation and substring completion, in every mode.
    if (ZelLineEditPrivate::bindingList(keys, KeyPreviousMatch).contains(sequence)) {
        if (emitSignals()) {
            Q_EMIT textRotation(KeyPreviousMatch);
        }
        if (handleSignals()) {
            rotateText(KeyPreviousMatch);
        }
        return;
    }
    if (ZelLineEditPrivate::bindingList(keys, KeyNextMatch).contains(sequence)) {
        if (emitSignals()) {
            Q_EMIT textRotation(KeyNextMatch);
        }
        if (handleSignals()) {
            rotateText(KeyNextMatch);
        }
        return;
    }
    if (compObj() && ZelLineEditPrivate::bindingList(keys, KeySubstringCompletion).contains(sequence)) {
        if (emitSignals()) {
            Q_EMIT substringCompletion(text());
        }
        if (handleSignals()) {
            // A receiver of the signal may have removed the object.
            if (ZelCompletion *comp = compObj()) {
                setCompletedItems(comp->substringCompletion(text()), true);
            }
            e->accept();
        }
        return;
    }

    // 7. Everything else is QLineEdit's.
    d->plainKeyPress(e);
}

void ZelLineEdit::resizeEvent(QResizeEvent *event)
{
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
    if (e->button() == Qt::MiddleButton) {
        // The paste replaces the selection instead of landing beside it.
        if (hasSelectedText() && !isReadOnly()
            && !QGuiApplication::clipboard()->text(QClipboard::Selection).isEmpty()) {
            backspace();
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
    if (e->button() == Qt::LeftButton) {
        d->tripleClickPending = true;
        QTimer::singleShot(QApplication::doubleClickInterval(), this, [this]() {
            d->tripleClickPending = false;
        });
    }
    QLineEdit::mouseDoubleClickEvent(e);
}

void ZelLineEdit::mouseReleaseEvent(QMouseEvent *e)
{
    QLineEdit::mouseReleaseEvent(e);
    if (QGuiApplication::clipboard()->supportsSelection() && e->button() == Qt::LeftButton) {
        d->copyUnsqueezedSelection(false);
    }
}

void ZelLineEdit::contextMenuEvent(QContextMenuEvent *event)
{
    if (contextMenuPolicy() != Qt::DefaultContextMenu) {
        return;
    }
    QPointer<QMenu> popup = createStandardContextMenu();
    Q_EMIT aboutToShowContextMenu(popup);
    if (popup) {
        popup->exec(event->globalPos());
    }
    delete popup.data();
}
