#ifndef ZELQUICKCOMPLETION_H
#define ZELQUICKCOMPLETION_H

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class ZelCompletion;
class ZelCompletionMatches;
class ZelQuickCompletionPrivate;

/**
 * The completion engine for QML, as the type Completion of the module
 * ZelCompletion.
 *
 * It owns one ZelCompletion and offers its items, orders, letter case and
 * completion calls with change signals, so that QML bindings and the match
 * model follow every change of the items.
 */
class ZelQuickCompletion : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Completion)
    /** The stored items; in Weighted order each reads "text:weight". */
    Q_PROPERTY(QStringList items READ items WRITE setItems NOTIFY itemsChanged)
    /** The order of match lists. */
    Q_PROPERTY(CompOrder order READ order WRITE setOrder NOTIFY orderChanged)
    /** Whether matching ignores letter case. */
    Q_PROPERTY(bool ignoreCase READ ignoreCase WRITE setIgnoreCase NOTIFY ignoreCaseChanged)
    /** How makeCompletion() completes; Dropdown by default, as the engine. */
    Q_PROPERTY(CompletionMode completionMode READ completionMode WRITE setCompletionMode NOTIFY completionModeChanged)
    /** True when no item is stored. */
    Q_PROPERTY(bool empty READ isEmpty NOTIFY itemsChanged)

public:
    /** The engine's orders, under names QML can reach (Completion.Weighted). */
    enum CompOrder {
        Sorted,
        Insertion,
        Weighted,
        Frecency
    };
    Q_ENUM(CompOrder)

    /** The engine's completion modes. */
    enum CompletionMode {
        None = 1,
        Auto,
        ShortAuto,
        Manual,
        Dropdown,
        DropdownAuto
    };
    Q_ENUM(CompletionMode)

    /** Creates an empty completion object in Insertion order. */
    explicit ZelQuickCompletion(QObject *parent = nullptr);
    ~ZelQuickCompletion() override;

    /** The engine itself, for C++ code; call notifyItemsChanged() after changing its items. */
    ZelCompletion *completionObject() const;

    QStringList items() const;
    void setItems(const QStringList &items);
    CompOrder order() const;
    void setOrder(CompOrder order);
    bool ignoreCase() const;
    void setIgnoreCase(bool ignoreCase);
    CompletionMode completionMode() const;
    void setCompletionMode(CompletionMode mode);
    bool isEmpty() const;

    /** Completes @p text in the completion mode; an empty string when nothing matches. */
    Q_INVOKABLE QString makeCompletion(const QString &text);
    /** All matches of @p text in the object's order. */
    Q_INVOKABLE QStringList allMatches(const QString &text);
    /** All items that contain @p text, whatever the letter case. */
    Q_INVOKABLE QStringList substringCompletion(const QString &text) const;
    /** Steps to the next match of the latest completed text. */
    Q_INVOKABLE QString nextMatch();
    /** Steps to the previous match of the latest completed text. */
    Q_INVOKABLE QString previousMatch();

    /** Adds @p item once. */
    Q_INVOKABLE void addItem(const QString &item);
    /**
     * Adds @p item with @p weight; the weight counts in Weighted order only,
     * and a weight below 2 counts once.
     */
    Q_INVOKABLE void addItem(const QString &item, int weight);
    /** Adds items without removing any; in Weighted order read as "text:weight". */
    Q_INVOKABLE void insertItems(const QStringList &items);
    /** Removes @p item if it is stored. */
    Q_INVOKABLE void removeItem(const QString &item);
    /** Removes all items. */
    Q_INVOKABLE void clear();
    /** Records that the user picked @p picked after typing @p typed; counts in Frecency order. */
    Q_INVOKABLE void recordUse(const QString &typed, const QString &picked);

    /** All matches of @p text with their weights, heaviest last (see ZelCompletionMatches). */
    ZelCompletionMatches weightedMatches(const QString &text);

    /** Announces a change of the items made through completionObject(). */
    void notifyItemsChanged();

Q_SIGNALS:
    void itemsChanged();
    void orderChanged();
    void ignoreCaseChanged();
    void completionModeChanged();

private:
    Q_DISABLE_COPY(ZelQuickCompletion)
    Q_DECLARE_PRIVATE(ZelQuickCompletion)
    std::unique_ptr<ZelQuickCompletionPrivate> const d_ptr;
};

#endif // ZELQUICKCOMPLETION_H
