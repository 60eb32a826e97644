#include <ZelLineEdit>

ZelLineEdit *createFruitField(QWidget *parent)
{
    auto *field = new ZelLineEdit(parent);
    // The field creates its completion object on first use and owns it.
    ZelCompletion *completion = field->completionObject();
    completion->setItems({"apple", "apricot", "banana", "blackberry", "cherry"});
    completion->setIgnoreCase(true);
    // Popup with all matches, and the first one written inline.
    field->setCompletionMode(ZelCompletion::CompletionDropdownAuto);
    return field;
}
