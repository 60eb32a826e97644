// Declarations of the README's code samples, for the code that uses them
// (the snippet test and the demo).
#ifndef ZEL_DOCS_SNIPPETS_H
#define ZEL_DOCS_SNIPPETS_H

#include <QString>
#include <QStringList>

class QStandardItemModel;
class QWidget;
class ZelCompletion;
class ZelEmailListValidator;
class ZelHistoryComboBox;
class ZelLineEdit;

QString completeFruit();
ZelLineEdit *createFruitField(QWidget *parent);
void saveHistory(ZelHistoryComboBox *box, const QString &name);
void restoreHistory(ZelHistoryComboBox *box, const QString &name);
void setUpLocationBar(ZelHistoryComboBox *box);
void setUpLearningLocationBar(ZelHistoryComboBox *box);
ZelLineEdit *createRecentSearchField(QWidget *parent, QStringList *recent);
void fillHosts(ZelCompletion *completion);
ZelLineEdit *createEmailField(QWidget *parent);
ZelLineEdit *createRecipientField(QWidget *parent, const QStringList &addressBook);
void markWrongRecipient(ZelLineEdit *field, const ZelEmailListValidator *validator);
ZelCompletion *createFileNameCompletion(const QStringList &fileNames);
ZelLineEdit *createCityField(QWidget *parent);
ZelLineEdit *createContactField(QWidget *parent, QStandardItemModel *contacts);
ZelLineEdit *createPathField(QWidget *parent);
ZelLineEdit *createWordField(QWidget *parent, const QString &databaseFile);

#endif
