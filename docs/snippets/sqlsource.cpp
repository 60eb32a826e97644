#include <ZelLineEdit>
#include <ZelSqlSource>

// Words from a table of an SQLite file, queried in the source's thread with
// the typed text bound as a value. An index on the column keeps it fast.
ZelLineEdit *createWordField(QWidget *parent, const QString &databaseFile)
{
    auto *field = new ZelLineEdit(parent);
    auto *source = new ZelSqlSource(field);
    source->setDatabase(QStringLiteral("QSQLITE"), databaseFile);
    source->setTable(QStringLiteral("words"));
    source->setColumn(QStringLiteral("word"));
    source->setSecondaryColumn(QStringLiteral("note"));
    source->setMaximumRows(50);
    field->setCompletionSource(source);
    return field;
}
