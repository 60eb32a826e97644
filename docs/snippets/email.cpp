#include <ZelEmailValidator>
#include <ZelLineEdit>

ZelLineEdit *createEmailField(QWidget *parent)
{
    auto *field = new ZelLineEdit(parent);
    // Whitespace cannot be typed into an address; surrounding blanks of a
    // pasted address are trimmed when editing ends.
    field->setValidator(new ZelEmailValidator(field));
    QObject::connect(field, &QLineEdit::textChanged, field, [field] {
        field->setToolTip(field->hasAcceptableInput() ? "A complete address" : "Not complete yet");
    });
    return field;
}
