#include <ZelLineEdit>
#include <ZelPathSource>

// "/us" offers "/usr/", choosing it lists /usr; "~" is the home directory.
// Directories are read in the source's own thread.
ZelLineEdit *createPathField(QWidget *parent)
{
    auto *field = new ZelLineEdit(parent);
    auto *source = new ZelPathSource(field);
    source->setHiddenShown(false); // ".c" still offers ".config/"
    field->setCompletionSource(source);
    return field;
}
