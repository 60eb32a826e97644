#include <ZelEmailListValidator>
#include <ZelLineEdit>

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QTextCharFormat>

void markWrongRecipient(ZelLineEdit *field, const ZelEmailListValidator *validator)
{
    // Underlines the first entry that is not an address, unless the user
    // is still typing it. Formats of an input method event count from the
    // cursor; an event without them takes the mark away.
    QList<QInputMethodEvent::Attribute> marks;
    int start = 0;
    int length = 0;
    const int cursor = field->cursorPosition();
    if (validator->invalidTokenRange(field->text(), start, length) && (cursor < start || cursor > start + length)) {
        QTextCharFormat wrong;
        wrong.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        wrong.setUnderlineColor(Qt::red);
        marks.append({QInputMethodEvent::TextFormat, start - cursor, qMax(length, 1), wrong});
    }
    QInputMethodEvent event(QString(), marks);
    QCoreApplication::sendEvent(field, &event);
}

ZelLineEdit *createRecipientField(QWidget *parent, const QStringList &addressBook)
{
    auto *field = new ZelLineEdit(parent);
    // "alice@example.org, bo" completes "bo" only; a row chosen in the
    // popup replaces that entry and is followed by ", ".
    field->setTokenSeparators(",;");
    field->completionObject()->setItems(addressBook);
    auto *validator = new ZelEmailListValidator(field);
    field->setValidator(validator);
    QObject::connect(field, &QLineEdit::textChanged, field, [field, validator] {
        markWrongRecipient(field, validator);
    });
    return field;
}
