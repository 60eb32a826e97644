#include <ZelCompletion>
#include <ZelLineEdit>

// A search field whose popup rows the user can remove with Shift+Delete;
// the application forgets them in its own list as well.
ZelLineEdit *createRecentSearchField(QWidget *parent, QStringList *recent)
{
    auto *field = new ZelLineEdit(parent);
    field->completionObject()->setItems(*recent);
    field->setCompletionMode(ZelCompletion::CompletionDropdown);
    // Off by default, because Shift+Delete also cuts the selected text.
    field->setEntryRemovalEnabled(true);
    // The row has left the popup and the completion object already.
    QObject::connect(field, &ZelLineEdit::completionEntryRemoved, field, [recent](const QString &text) {
        recent->removeAll(text);
    });
    return field;
}
