#include <ZelLineEdit>
#include <ZelModelSource>

#include <QStandardItemModel>

// Completes the second column of a model that the application keeps
// changing; the source follows each insert, removal and edit.
ZelLineEdit *createContactField(QWidget *parent, QStandardItemModel *contacts)
{
    auto *field = new ZelLineEdit(parent);
    auto *source = new ZelModelSource(contacts, 1, field);
    field->setCompletionSource(source);
    return field;
}
