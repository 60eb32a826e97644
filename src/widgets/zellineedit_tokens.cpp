// Per-entry completion of ZelLineEdit: with token separators the field holds
// a list, and everything that completes reads and writes the entry at the
// cursor only.

#include "zellineedit.h"
#include "zellineedit_p.h"

#include "zelcompletionaccessibility_p.h"
#include "zeltokens_p.h"

#include <QPointer>

void ZelLineEdit::setTokenSeparators(const QString &separators)
{
    Q_D(ZelLineEdit);
    d->tokenSeparators = ZelTokens::usableSeparators(separators);
    d->tokenStart = -1;
    d->tokenLength = 0;
}

QString ZelLineEdit::tokenSeparators() const
{
    Q_D(const ZelLineEdit);
    return d->tokenSeparators;
}

void ZelLineEdit::setTokenSeparatorAppended(bool append)
{
    Q_D(ZelLineEdit);
    d->tokenSeparatorAppended = append;
}

bool ZelLineEdit::isTokenSeparatorAppended() const
{
    Q_D(const ZelLineEdit);
    return d->tokenSeparatorAppended;
}

QString ZelLineEditPrivate::completionInput()
{
    const QString text = q->text();
    if (!tokenMode()) {
        return text;
    }
    // With a suggested tail the cursor is where the typing stopped, inside
    // the entry that the tail belongs to.
    const ZelTokens::Range range = ZelTokens::at(text, q->cursorPosition(), tokenSeparators);
    tokenStart = range.start;
    tokenLength = range.length();
    return text.mid(tokenStart, tokenLength);
}

QString ZelLineEditPrivate::currentToken()
{
    const QString text = q->text();
    if (!tokenMode()) {
        return text;
    }
    if (tokenStart < 0 || tokenStart + tokenLength > text.length()) {
        return completionInput();
    }
    return text.mid(tokenStart, tokenLength);
}

void ZelLineEditPrivate::replaceToken(const QString &entry)
{
    const QPointer<ZelLineEdit> self(q);
    currentToken(); // makes sure that the range fits the text
    QString text = q->text();
    text.replace(tokenStart, tokenLength, entry);
    tokenLength = int(entry.length());
    const int start = tokenStart;
    q->setText(text);
    if (self) {
        q->setCursorPosition(start + int(entry.length()));
    }
}

void ZelLineEditPrivate::setCompletedToken(const QString &entry, bool marked)
{
    const QPointer<ZelLineEdit> self(q);
    const QString old = currentToken();
    if (entry == old) {
        q->setUserSelection(true);
        return;
    }
    const int start = tokenStart;
    replaceToken(entry);
    if (!self) {
        return;
    }
    if (marked && old.length() < entry.length()) {
        // As for a whole text: the tail is selected backwards, so that the
        // cursor stays right after what was typed. A shorter text selects
        // nothing; the next entry is not the tail's.
        q->setSelection(start + int(entry.length()), int(old.length() - entry.length()));
    }
    q->setUserSelection(false);
    if (marked && old.length() < entry.length()) {
        ZelAccessibility::suggestionShown(q, start + int(old.length()), int(entry.length() - old.length()));
    }
}

void ZelLineEditPrivate::tokenAccepted()
{
    if (!tokenMode() || !tokenSeparatorAppended) {
        return;
    }
    currentToken();
    const QString text = q->text();
    int end = tokenStart + tokenLength;
    if (end < text.length()) {
        // An entry follows: step over the separator and the blanks after it.
        ++end;
        while (end < text.length() && text.at(end).isSpace()) {
            ++end;
        }
        q->setCursorPosition(end);
        return;
    }
    const QPointer<ZelLineEdit> self(q);
    const QString added = tokenSeparators.left(1) + QLatin1Char(' ');
    q->setText(text + added);
    if (self) {
        q->setModified(true);
        q->setCursorPosition(int(text.length() + added.length()));
        // What follows the separator is a new, still empty entry.
        tokenStart = int(q->text().length());
        tokenLength = 0;
    }
}

void ZelLineEditPrivate::returnInToken(bool rowAccepted)
{
    if (rowAccepted && tokenSeparatorAppended) {
        tokenAccepted();
        return;
    }
    currentToken();
    q->setCursorPosition(tokenStart + tokenLength);
}
