#ifndef ZELFRECENCY_P_H
#define ZELFRECENCY_P_H

#include "zelcompletion_export.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class ZelConfigGroup;

/**
 * What the Frecency order knows about the user's picks: a score per item
 * that grows by one with every use and halves with every half-life since,
 * and per typed text the item picked for it and how many times in a row.
 *
 * A score is kept as its value at the time of the latest use, so that it
 * decays exactly, without a timer, and one use costs one stored pair.
 */
class ZELCOMPLETION_AUTOTEST_EXPORT ZelFrecency
{
public:
    using Clock = std::function<QDateTime()>;

    static constexpr qint64 defaultHalfLife = 30 * 24 * 60 * 60;
    static constexpr int defaultPickThreshold = 3;
    static constexpr int defaultPrefixLimit = 500;
    static constexpr int defaultItemLimit = 10000;
    /** The version of the saved form; a group with another one is not read. */
    static constexpr int formatVersion = 1;

    void setClock(const Clock &clock)
    {
        m_clock = clock;
    }
    /** The clock's time in milliseconds since the epoch. */
    qint64 now() const;

    void setHalfLife(qint64 seconds)
    {
        m_halfLife = seconds;
    }
    qint64 halfLife() const
    {
        return m_halfLife;
    }
    void setPickThreshold(int count);
    int pickThreshold() const
    {
        return m_pickThreshold;
    }
    void setPrefixLimit(int limit);
    int prefixLimit() const
    {
        return m_prefixLimit;
    }
    void setItemLimit(int limit);
    int itemLimit() const
    {
        return m_itemLimit;
    }

    bool isEmpty() const
    {
        return m_uses.isEmpty() && m_picks.isEmpty();
    }

    /** One use of @p picked after the user typed @p typed. */
    void recordUse(const QString &typed, const QString &picked);
    /** Forgets the score of @p item and every pick of it. */
    void forget(const QString &item);
    void clear();

    /** The score of @p item at @p at (milliseconds since the epoch). */
    double score(const QString &item, qint64 at) const;

    /**
     * The learned pick for @p typed among @p matches: the pick of the
     * longest prefix of @p typed (the whole text first) that reached the
     * threshold and whose pick is one of @p matches; a null string if none.
     */
    QString pickFor(const QString &typed, const QStringList &matches) const;

    /**
     * The order of @p matches of @p typed as positions into it: every item
     * equal to @p typed (compared by @p exactCase) first, then the learned
     * pick, then the rest by score, highest first. Equal scores keep the
     * order of @p matches.
     */
    std::vector<qsizetype> rankOrder(const QStringList &matches, const QString &typed,
                                     Qt::CaseSensitivity exactCase) const;
    /** Reorders @p matches of @p typed as rankOrder() says. */
    void rank(QStringList &matches, const QString &typed, Qt::CaseSensitivity exactCase) const;
    /** Reorders @p items by score alone, highest first, equal scores in their order. */
    void rankByScore(QStringList &items) const;

    /** Replaces what @p group holds with the state; false when a record could not be written. */
    bool save(ZelConfigGroup &group) const;
    /**
     * Replaces the state with what @p group holds, when it holds the
     * current version; otherwise changes nothing and returns false.
     */
    bool restore(const ZelConfigGroup &group);

    /** The escaped form of @p text in the saved records; exposed for the tests. */
    static QString escape(QStringView text);
    /** The text of an escaped form; false for a malformed one. */
    static bool unescape(QStringView escaped, QString *text);

private:
    struct Use {
        double score = 0;
        qint64 at = 0;
    };
    struct Pick {
        QString item;
        int count = 0;
        qint64 at = 0;
    };

    double decayed(const Use &use, qint64 at) const;
    void evictUses(const QString &keep);
    void evictPicks(const QString &keep);
    QList<QString> usesBest() const;
    QList<QString> picksNewest() const;

    Clock m_clock;
    QHash<QString, Use> m_uses;
    QHash<QString, Pick> m_picks;
    qint64 m_halfLife = defaultHalfLife;
    int m_pickThreshold = defaultPickThreshold;
    int m_prefixLimit = defaultPrefixLimit;
    int m_itemLimit = defaultItemLimit;
};

#endif // ZELFRECENCY_P_H
