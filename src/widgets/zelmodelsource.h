#ifndef ZELMODELSOURCE_H
#define ZELMODELSOURCE_H

#include <zelcompletionsource.h>

#include <memory>

class QAbstractItemModel;
class ZelModelSourcePrivate;

/**
 * @brief Completes from one column and role of any item model.
 *
 * The source keeps its own index of the model's top-level rows and follows
 * the model's rowsInserted(), rowsRemoved(), dataChanged() and modelReset()
 * signals row by row, so a large model is read once and not again on every
 * change. It answers on the spot, inside request(), with every distinct
 * value that starts with the typed text (case-sensitive), in sorted order.
 * The model is used, not owned; the source forgets it when it is destroyed.
 */
class ZELCOMPLETION_EXPORT ZelModelSource : public ZelCompletionSource
{
    Q_OBJECT
    /// The column whose values are completed (default 0).
    Q_PROPERTY(int column READ column WRITE setColumn)
    /// The role whose values are completed (default Qt::DisplayRole).
    Q_PROPERTY(int role READ role WRITE setRole)

public:
    /** Creates a source without a model. */
    explicit ZelModelSource(QObject *parent = nullptr);
    /** Creates a source over @p column of @p model. */
    explicit ZelModelSource(QAbstractItemModel *model, int column = 0, QObject *parent = nullptr);
    /** Destroys the source; the model stays. */
    ~ZelModelSource() override;

    /** Completes from @p model (nullptr: from nothing). */
    void setModel(QAbstractItemModel *model);
    /** Returns the model, or nullptr. */
    QAbstractItemModel *model() const;
    /** Completes from @p column. */
    void setColumn(int column);
    /** Returns the completed column. */
    int column() const;
    /** Completes from the values of @p role. */
    void setRole(int role);
    /** Returns the completed role. */
    int role() const;
    /** Returns the distinct values that start with @p text, sorted. */
    QStringList matches(const QString &text) const;

    /** Answers at once with matches() of @p text. */
    void request(const QString &text, quint64 id) override;

private:
    std::unique_ptr<ZelModelSourcePrivate> const d;
    Q_DISABLE_COPY(ZelModelSource)
};

#endif // ZELMODELSOURCE_H
