// The completion side of ZelLineEdit: modes, suggested tails, the user's
// text, the popup's wiring and the completion object's results. Keys are in
// zellineedit_keys.cpp, the context menu in zellineedit_menu.cpp, the rest in
// zellineedit_decorations.cpp.

#include "zellineedit.h"
#include "zelcompletionaccessibility_p.h"
#include "zellineedit_p.h"

#include "zelcompletionbox.h"

#include <zelauthorized.h>
#include <zelconfiggroup.h>
#include <zelcursor.h>
#include <zellineediturldropeventfilter.h>
#include <zelsharedconfig.h>

#include <QListWidgetItem>
#include <QPointer>
#include <QSignalBlocker>

// Shared by all line edits: the first one created reads the setting, and later ones reuse the
// value without opening the configuration again.
bool ZelLineEditPrivate::backspaceCompletes = false;
bool ZelLineEditPrivate::backspaceCompletesRead = false;

using namespace ZelLineEditDetail;

// Both constructors end here. The flags must be set before the connections below are made, because
// the connected functions read them.
void ZelLineEditPrivate::init()
{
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
        const ZelSharedConfig::Ptr config =
            ZelSharedConfig::openConfig(QString(), ZelSharedConfig::FullConfig, QStandardPaths::GenericConfigLocation);
        const ZelConfigGroup group(config, QStringLiteral("General"));
        backspaceCompletes = group.readEntry(QStringLiteral("Backspace performs completion"), QVariant(false)).toBool();
        backspaceCompletesRead = true;
    }

    urlDropFilter = new ZelLineEditUrlDropEventFilter(q);
    savedBackgroundRole = q->backgroundRole();
    q->setContextMenuPolicy(Qt::DefaultContextMenu);
    ZelCursor::setAutoHideCursor(q, true, true);

    // Follows the completion mode from here on, except for the moment in which userCancelled()
    // switches it off.
    autoSuggest = isAutoSuggestMode(q->completionMode());

    // A selection change counts as the user's own unless ignoreSelectionChange is set. Through
    // setUserSelection() it also accepts a suggested tail that is still showing.
    QObject::connect(q, &QLineEdit::selectionChanged, q, [this]() {
        if (!ignoreSelectionChange) {
            q->setUserSelection(true);
        }
    });

    if (urlDropsEnabled) {
        q->installEventFilter(urlDropFilter);
    }

    // The colours are taken while the palette still has its normal ones. applySelectionPalette()
    // later overwrites Highlight and HighlightedText, so they could not be read back from the
    // palette then. Colours that are already valid are kept.
    const QPalette p = q->palette();
    if (!selectionHighlightedTextColor.isValid()) {
        selectionHighlightedTextColor = p.color(QPalette::Active, QPalette::HighlightedText);
    }
    if (!selectionHighlightColor.isValid()) {
        selectionHighlightColor = p.color(QPalette::Active, QPalette::Highlight);
    }

    // The text given to the constructor was set before this connection exists, so it does not pass
    // through trackUserText().
    QObject::connect(q, &QLineEdit::textChanged, q, [this](const QString &text) {
        trackUserText(text);
    });
}

// While doCompletion() runs, the text changes because of a suggestion, not because of typing.
// Skipping those changes keeps userText at what was typed: "he" stays "he" while the field shows
// "hello".
void ZelLineEditPrivate::trackUserText(const QString &text)
{
    if (!completionInProgress && text != userText) {
        userText = text;
    }
}

// Turns a suggestion that the user has accepted into the user's text. userText is set before the
// signals go out, so trackUserText() finds no difference when textChanged arrives. A slot of
// textEdited may delete the line edit, hence the guard before the second signal.
void ZelLineEditPrivate::commitUserText(const QString &text)
{
    if (!completionInProgress && text != userText) {
        userText = text;
        q->setModified(true);
        const QPointer<ZelLineEdit> self(q);
        Q_EMIT q->textEdited(text);
        if (self) {
            Q_EMIT q->textChanged(text);
        }
    }
}

// Does nothing in the other orders or without a completion object, so callers need no check of
// their own.
void ZelLineEditPrivate::recordUse(const QString &typed, const QString &picked)
{
    ZelCompletion *comp = q->compObj();
    if (comp && comp->order() == ZelCompletion::Frecency) {
        comp->recordUse(typed, picked);
    }
}

ZelLineEdit::ZelLineEdit(const QString &string, QWidget *parent)
    : QLineEdit(string, parent)
    , d_ptr(new ZelLineEditPrivate(this))
{
    Q_D(ZelLineEdit);
    d->init();
}

ZelLineEdit::ZelLineEdit(QWidget *parent)
    : QLineEdit(parent)
    , d_ptr(new ZelLineEditPrivate(this))
{
    Q_D(ZelLineEdit);
    d->init();
}

ZelLineEdit::~ZelLineEdit() = default;

void ZelLineEdit::setCompletionMode(ZelCompletion::CompletionMode mode)
{
    Q_D(ZelLineEdit);
    const ZelCompletion::CompletionMode oldMode = completionMode();
    // Compares with the requested mode, before a password field or a missing authorization can
    // turn it into CompletionNone. A change from one dropdown mode to another hides the popup too.
    if (mode != oldMode && isDropdownMode(oldMode) && d->completionBox && d->completionBox->isVisible()) {
        d->completionBox->hide();
    }

    // Completion would show stored texts next to what is typed: never in a
    // password field, and not where the administrator switched it off.
    const bool authorized = ZelAuthorized::authorize(completionAction);
    if (echoMode() != QLineEdit::Normal || !authorized) {
        mode = ZelCompletion::CompletionNone;
    }

    // Derived from the mode that is really set, so a refused mode also switches suggestions off.
    d->autoSuggest = isAutoSuggestMode(mode);
    ZelCompletionBase::setCompletionMode(mode);
}

// Records the flag and nothing more; a mode that is current when it gets disabled stays current.
void ZelLineEdit::setCompletionModeDisabled(ZelCompletion::CompletionMode mode, bool disable)
{
    Q_D(ZelLineEdit);
    d->disabledModes[mode] = disable;
}

// The popup is created on first demand. With create false the result is null until a box exists,
// so callers must check it.
ZelCompletionBox *ZelLineEdit::completionBox(bool create)
{
    Q_D(ZelLineEdit);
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
    Q_D(ZelLineEdit);
    // Must run before the base class takes the new object, because compObj() and handleSignals()
    // still describe the old one here.
    if (compObj() && handleSignals()) {
        disconnect(d->matchesConnection);
    }
    if (completionObject && handle) {
        // Matches that the object announces by itself take the same path as those of
        // makeCompletion(), with inline suggestion allowed.
        d->matchesConnection =
            connect(completionObject, &ZelCompletion::matches, this, [this](const QStringList &list) {
                setCompletedItems(list, true);
            });
    }
    ZelCompletionBase::setCompletionObject(completionObject, handle);
    if (d->matchAnywhere || d->matchAnywhereObject) {
        d->applyMatchAnywhere(completionObject);
    }
}

void ZelLineEdit::setTrapReturnKey(bool trap)
{
    Q_D(ZelLineEdit);
    d->trapReturnKey = trap;
}

bool ZelLineEdit::trapReturnKey() const
{
    Q_D(const ZelLineEdit);
    return d->trapReturnKey;
}

// The first box stays for good: later calls return at once, so the connections below are made one
// time. Whether the box drives the text depends on handleSignals() at this moment, not on later
// changes of it.
void ZelLineEdit::setCompletionBox(ZelCompletionBox *box)
{
    Q_D(ZelLineEdit);
    if (d->completionBox) {
        return;
    }
    d->completionBox = box;
    if (!box) {
        return;
    }
    // Passes on a setting that may have been made before the box existed.
    box->setEntryRemovalEnabled(d->entryRemovalEnabled);
    // Connected ahead of the handleSignals() test, so completionEntryRemoved() is also emitted for
    // a box whose other signals are left alone.
    connect(box, &ZelCompletionBox::entryRemoved, this, [this](const QString &text) {
        // Only the rows the line edit made from its completion object are its to forget.
        ZelCompletion *const comp = compObj();
        if (comp && handleSignals() && !completionSource()) {
            comp->removeItem(text);
        }
        Q_EMIT completionEntryRemoved(text);
    });
    if (!handleSignals()) {
        return;
    }

    // Moving the highlight previews the row in the field. The text is empty when no row is
    // current, for example after the list was cleared, and must then not wipe the field. setText()
    // resets the modified flag, so it is set again afterwards.
    connect(box, &QListWidget::currentTextChanged, this, [this](const QString &text) {
        Q_D(ZelLineEdit);
        if (!text.isEmpty() && d->tokenMode()) {
            d->replaceToken(text);
            setModified(true);
        } else if (!text.isEmpty()) {
            setText(text);
            setModified(true);
            end(false);
        }
    });
    connect(box, &ZelCompletionBox::userCancelled, this, &ZelLineEdit::userCancelled);
    // Slots run in the order of connection, so the use is recorded and the token closed before
    // completionBoxActivated() and textEdited() reach their listeners. The box's cancelled text
    // stands for what was typed before the pick.
    connect(box, &ZelCompletionBox::textActivated, this, [this, box](const QString &text) {
        Q_D(ZelLineEdit);
        d->recordUse(box->cancelledText(), text);
        d->tokenAccepted();
    });
    connect(box, &ZelCompletionBox::textActivated, this, &ZelLineEdit::completionBoxActivated);
    connect(box, &ZelCompletionBox::textActivated, this, &QLineEdit::textEdited);
}

QString ZelLineEdit::userText() const
{
    Q_D(const ZelLineEdit);
    return d->userText;
}

bool ZelLineEdit::autoSuggest() const
{
    Q_D(const ZelLineEdit);
    return d->autoSuggest;
}

void ZelLineEdit::setUserSelection(bool userSelection)
{
    Q_D(ZelLineEdit);
    // Going from suggested to user selection means the tail was accepted, so the whole shown text
    // becomes the user's text. Repeated calls with true do not commit again.
    if (!d->userSelection && userSelection) {
        d->commitUserText(text());
        ZelAccessibility::suggestionEnded(this);
    }

    d->userSelection = userSelection;
    // Inside a batch the palette change is only noted, and the state itself is already up to date.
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
        // Highlight gets the colour of the normal background, which makes the selection behind the
        // tail invisible.
        p.setBrush(QPalette::Highlight, QBrush(p.color(QPalette::Active, QPalette::Base)));
    }
    q->setPalette(p);
}

// Listeners of completion() run first and may delete the line edit. The flag set afterwards keeps
// trackUserText() from taking suggested text for typed text.
void ZelLineEdit::doCompletion(const QString &text)
{
    Q_D(ZelLineEdit);
    const QPointer<ZelLineEdit> self(this);
    if (emitSignals()) {
        Q_EMIT completion(text);
        if (!self) {
            return;
        }
    }
    d->completionInProgress = true;
    // Remembers which token the matches belong to; rotateText() refuses to rotate in another one.
    d->rotationStart = d->tokenStart;
    if (handleSignals()) {
        makeCompletion(text);
    }
    // The flag lives in the private object, which is gone if a slot deleted the line edit during
    // completion.
    if (self) {
        d->completionInProgress = false;
    }
}

void ZelLineEdit::makeCompletion(const QString &text)
{
    Q_D(ZelLineEdit);
    const QPointer<ZelCompletion> comp = compObj();
    const ZelCompletion::CompletionMode mode = completionMode();
    if (!comp || mode == ZelCompletion::CompletionNone) {
        return;
    }

    // A limit of 0 or 1 means no limit. With 3, typing "ab" hides the popup and asks for no
    // matches, while "abc" completes.
    if (d->minimumCompletionLength > 1 && text.length() < d->minimumCompletionLength) {
        if (d->completionBox) {
            d->completionBox->hide();
        }
        return;
    }

    const QPointer<ZelLineEdit> self(this);
    // The call can emit signals whose slots delete the line edit or the completion object, so both
    // are held in guarded pointers and tested again before use.
    const QString match = comp->makeCompletion(text);
    if (!self) {
        return;
    }

    if (isDropdownMode(mode)) {
        if (!match.isEmpty()) {
            if (comp) {
                setCompletedItems(comp->allMatches(), comp->shouldAutoSuggest());
            }
        } else if (d->completionBox) {
            // No match: the rows are dropped as well, so that old matches do not come back when
            // the popup is next shown.
            d->completionBox->hide();
            d->completionBox->clear();
        }
        return;
    }

    // An exact match has no tail to suggest, so the field stays as it is.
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
    // In these modes the added tail is selected, so that the next typed character replaces it. In
    // the others the completed text goes in without a selection.
    const bool marked =
        mode == ZelCompletion::CompletionAuto || mode == ZelCompletion::CompletionShortAuto || isDropdownMode(mode);
    setCompletedText(text, marked);
}

void ZelLineEdit::setCompletedText(const QString &text, bool marked)
{
    Q_D(ZelLineEdit);
    if (!d->autoSuggest) {
        return;
    }
    if (d->tokenMode()) {
        d->setCompletedToken(text, marked);
        return;
    }

    // Still the typed text at this point; its length marks where the suggested tail begins.
    const QString old = this->text();
    if (text != old) {
        const QPointer<ZelLineEdit> self(this);
        setText(text);
        if (!self) {
            return;
        }
        if (marked) {
            // A negative length selects backwards: the cursor stays right
            // after what was typed.
            setSelection(int(text.length()), int(old.length() - text.length()));
        }
        // Set after the selection, because selectionChanged may just have declared it the user's
        // own.
        setUserSelection(false);
        if (marked) {
            ZelAccessibility::suggestionShown(this, int(old.length()));
        }
    } else {
        // The field already shows the whole text, so no suggestion is pending.
        setUserSelection(true);
    }
}

// With match kinds beyond prefixes the first row may match anywhere; the
// field only shows a tail after what the user typed, so only for a prefix
// (or exact) match.
static bool zelInlineFromPrefix(ZelCompletion *comp, const QString &typed, const QString &first)
{
    if (!comp || comp->matchKinds() == ZelCompletion::Prefix) {
        return true;
    }
    // One ranked match is enough to judge the first row. Its text must equal that row, since the
    // list may have been reordered or come from elsewhere, and the kind of another match would say
    // nothing about it.
    const QList<ZelMatch> best = comp->rankedMatches(typed, 1);
    return !best.isEmpty() && best.first().text() == first
        && (best.first().isExact() || best.first().kind() == ZelMatch::Prefix);
}

void ZelLineEditPrivate::applyMatchRanges(ZelCompletionBox *box, const QString &typed)
{
    ZelCompletion *comp = q->compObj();
    const bool wanted =
        comp && comp->matchKinds() != ZelCompletion::Prefix && isDropdownMode(q->completionMode()) && !typed.isEmpty();
    // Runs once more after ranges are no longer wanted, to clear those still stored in the rows;
    // after that it returns here.
    if (!wanted && !matchRangesShown) {
        return;
    }
    const int rows = box->count();
    QList<ZelMatch> ranked;
    if (wanted) {
        ranked = comp->rankedMatches(typed, rows);
    }
    // Rows come in the ranked order unless something rewrote them.
    QHash<QString, qsizetype> byText;
    {
        // setData() would announce each row separately. The model stays silent during the loop,
        // and a single dataChanged below covers all rows.
        const QSignalBlocker blocker(box->model());
        for (int row = 0; row < rows; ++row) {
            QListWidgetItem *item = box->item(row);
            QList<ZelMatch::Range> ranges;
            if (wanted) {
                const QString text = item->text();
                qsizetype found = -1;
                if (row < ranked.size() && ranked.at(row).text() == text) {
                    found = row;
                } else {
                    // Built on the first row that is out of order, so a list in ranked order costs
                    // no hash.
                    if (byText.isEmpty()) {
                        // Goes backwards because insert() overwrites: for the texts a, b, a the
                        // final entry for a is index 0, the best ranked.
                        for (qsizetype i = ranked.size() - 1; i >= 0; --i) {
                            byText.insert(ranked.at(i).text(), i);
                        }
                    }
                    found = byText.value(text, -1);
                }
                if (found >= 0) {
                    ranges = ranked.at(found).ranges();
                }
            }
            // An invalid value removes ranges that an earlier text left in this row.
            item->setData(ZelCompletionBox::MatchRangesRole,
                          ranges.isEmpty() ? QVariant() : QVariant::fromValue(ranges));
        }
    }
    if (rows > 0) {
        Q_EMIT box->model()->dataChanged(box->model()->index(0, 0), box->model()->index(rows - 1, 0),
                                         {ZelCompletionBox::MatchRangesRole});
    }
    matchRangesShown = wanted;
}

void ZelLineEdit::setCompletedItems(const QStringList &items, bool autoSuggest)
{
    Q_D(ZelLineEdit);
    QString current;
    // With the popup open the field may show a highlighted row, so the typed text is taken from
    // the box.
    if (d->completionBox && d->completionBox->isVisible()) {
        current = completionBox(true)->cancelledText();
    } else {
        current = d->completionInput();
    }
    // The typed text that the rows' match ranges refer to.
    const QString typed = d->tokenMode() || d->userText.isEmpty() ? current : d->userText;

    // There is nothing to offer when the list is empty or its sole item is what the field already
    // holds.
    if (items.isEmpty() || (items.count() == 1 && current == items.first())) {
        if (d->completionBox && d->completionBox->isVisible()) {
            d->completionBox->hide();
        }
        return;
    }

    const QPointer<ZelLineEdit> self(this);
    ZelCompletionBox *box = completionBox(true);
    Q_ASSERT(box);
    if (box->isVisible()) {
        // The highlighted row is remembered by text, because its index can change when the items
        // are replaced.
        QListWidgetItem *currentItem = box->currentItem();
        const QString currentSelection = currentItem ? currentItem->text() : QString();
        box->setItems(items);
        d->applyMatchRanges(box, typed);
        // The first row findItems(currentSelection, Qt::MatchExactly) would
        // give, compared the same way, without listing every hit: the box
        // may hold tens of thousands of rows. (The model's match() finds the
        // same row, at a few more instructions a row on every keystroke.)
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
            // The row was highlighted before, so its text must not be written into the field again
            // through currentTextChanged.
            const bool wasBlocked = box->blockSignals(true);
            box->setCurrentItem(found);
            box->blockSignals(wasBlocked);
        } else {
            // Needs no blocking: the text sent for no current row is empty, and the handler
            // ignores that.
            box->setCurrentRow(-1);
        }
    } else {
        // Set before the popup opens, so that cancelling has the typed text to go back to.
        if (!current.isEmpty()) {
            box->setCancelledText(current);
        } else if (d->tokenMode()) {
            // Escape must empty this entry again, not write an older one into it.
            box->setCancelledText(QStringLiteral(""));
        }
        box->setItems(items);
        d->applyMatchRanges(box, typed);
        box->popup();
    }
    if (!self) {
        return;
    }

    // The caller and the current mode must both allow a suggestion, and the first row must
    // continue what was typed.
    if (d->autoSuggest && autoSuggest && zelInlineFromPrefix(compObj(), current, items.first())) {
        const QString &first = items.first();
        // Cuts what precedes the typed text: "he" in "xhello" gives "hello". When the typed text
        // is not found, as with "He" in "hello", the whole item is used.
        const qsizetype index = first.indexOf(current);
        const QString tail = index < 0 ? first : first.mid(index);
        setUserSelection(false);
        setCompletedText(tail, true);
    }
}

void ZelLineEdit::userCancelled(const QString &cancelText)
{
    Q_D(ZelLineEdit);
    if (completionMode() != ZelCompletion::CompletionDropdownAuto) {
        // Putting the text back is not an edit, but setText() clears the modified flag, so its
        // former value is restored.
        const bool wasModified = isModified();
        if (d->tokenMode()) {
            d->replaceToken(cancelText);
            setModified(wasModified);
            return;
        }
        setText(cancelText);
        setModified(wasModified);
        return;
    }

    if (!hasSelectedText()) {
        return;
    }
    // A selection the user made is only lifted; the text stays.
    if (d->userSelection) {
        deselect();
        return;
    }

    // Drop the suggested tail and keep what was typed.
    d->autoSuggest = false;
    // For "hello" with "llo" selected, start is 2: removing 3 characters leaves "he", and the
    // cursor returns to 2.
    const int start = selectionStart();
    const QString withoutTail = QString(text()).remove(start, selectedText().length());
    const bool wasModified = isModified();
    setText(withoutTail);
    setModified(wasModified);
    setCursorPosition(start);
    d->autoSuggest = true;
}

// Steps through the matches of the last completion without asking for new ones. Other binding
// types are ignored.
void ZelLineEdit::rotateText(ZelCompletionBase::KeyBindingType type)
{
    Q_D(ZelLineEdit);
    ZelCompletion *comp = compObj();
    if ((type != KeyPreviousMatch && type != KeyNextMatch) || !comp) {
        return;
    }
    const QString shown = d->tokenMode() ? d->completionInput() : displayText();
    // The matches belong to the entry completed last, not to another one.
    if (d->tokenMode() && d->tokenStart != d->rotationStart) {
        return;
    }
    const QString input = type == KeyPreviousMatch ? comp->previousMatch() : comp->nextMatch();
    // An empty result means there is no match to move to, and an equal one would change nothing.
    if (!input.isEmpty() && input != shown) {
        // The new tail is marked only if something is selected now, so a field without a selection
        // stays without one.
        setCompletedText(input, hasSelectedText());
    }
}

void ZelLineEdit::setEntryRemovalEnabled(bool enable)
{
    Q_D(ZelLineEdit);
    // Kept here as well, because the box may not exist yet; setCompletionBox() hands it over then.
    d->entryRemovalEnabled = enable;
    if (d->completionBox) {
        d->completionBox->setEntryRemovalEnabled(enable);
    }
}

bool ZelLineEdit::isEntryRemovalEnabled() const
{
    Q_D(const ZelLineEdit);
    return d->entryRemovalEnabled;
}
