#ifndef ZELQUICKMATCHMODEL_H
#define ZELQUICKMATCHMODEL_H

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class ZelQuickCompletion;
class ZelQuickMatchModelPrivate;

/**
 * The matches of a text as a list model, as the type CompletionMatchModel of
 * the module ZelCompletion.
 *
 * The rows are the matches of text in the completion object's order and
 * follow every change of the text, the items, the order and the letter case.
 * An empty text has no rows, as an empty field completes nothing. Each row
 * has the roles "text", "weight" (the item's weight in Weighted order, else 1)
 * and "ranges": the matched parts of the text as a list of objects with
 * "start" and "length". While matching is by prefix the list is empty, since
 * the typed text is always the row's start.
 */
class ZelQuickMatchModel : public QAbstractListModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(CompletionMatchModel)
    /** The completion object whose matches are listed; not owned. */
    Q_PROPERTY(ZelQuickCompletion *completion READ completion WRITE setCompletion NOTIFY completionChanged)
    /** The text whose matches are listed. */
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    /** The number of rows. */
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    /** The roles of a row. */
    enum Role {
        TextRole = Qt::UserRole + 1,
        WeightRole,
        RangesRole
    };
    Q_ENUM(Role)

    explicit ZelQuickMatchModel(QObject *parent = nullptr);
    ~ZelQuickMatchModel() override;

    ZelQuickCompletion *completion() const;
    void setCompletion(ZelQuickCompletion *completion);
    QString text() const;
    void setText(const QString &text);

    /** The text of row @p row, or an empty string outside the rows. */
    Q_INVOKABLE QString textAt(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void completionChanged();
    void textChanged();
    void countChanged();

private:
    Q_DISABLE_COPY(ZelQuickMatchModel)
    Q_DECLARE_PRIVATE(ZelQuickMatchModel)
    std::unique_ptr<ZelQuickMatchModelPrivate> const d_ptr;
};

#endif // ZELQUICKMATCHMODEL_H
