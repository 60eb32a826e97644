// Frecency order of ZelCompletion: the ranking of its match lists and the
// interface to the uses and picks behind it (zelfrecency_p.h).

#include "zelcompletion.h"
#include "zelcompletion_p.h"

#include <zelconfiggroup.h>

#include <algorithm>

// The accumulator is not reordered in place: its list is taken out, ranked and appended again
// after clear(). The case setting tells whether an item equals the typed text.
void ZelCompletionPrivate::rankHeldMatches(const QString &text)
{
    QStringList list = matches.list();
    frecency.rank(list, text, exactCase());
    matches.clear();
    for (QString &item : list) {
        matches.append(1, std::move(item));
    }
}

// Needs a matcher. In Frecency order the matcher's hits are sorted within their tiers by score,
// the remembered pick is moved up, and only then is the list cut. That result lives in
// frecencyHits until the next ranked search overwrites it.
const std::vector<ZelMatcher::Hit> &ZelCompletionPrivate::rankedSearch(const QString &text, qsizetype limit)
{
    if (order != ZelCompletion::Frecency) {
        return matcher->search(text, order, sorterFunction, limit);
    }
    // With nothing recorded there is nothing to rank, so the limit can go straight to the matcher.
    if (frecency.isEmpty()) {
        return matcher->search(text, ZelCompletion::Insertion, sorterFunction, limit);
    }
    // All matches: a used item may rank anywhere in Insertion order.
    frecencyHits = matcher->search(text, ZelCompletion::Insertion, sorterFunction, -1);
    // texts and scores run parallel to frecencyHits: one index names the same match in all three.
    QStringList texts;
    texts.reserve(qsizetype(frecencyHits.size()));
    for (const ZelMatcher::Hit &hit : frecencyHits) {
        texts.append(matcher->text(hit.entry));
    }
    // One clock reading serves all scores, so that the items are compared at the same moment.
    const qint64 now = frecency.now();
    std::vector<double> scores(frecencyHits.size());
    for (size_t i = 0; i < scores.size(); ++i) {
        scores[i] = frecency.score(texts.at(qsizetype(i)), now);
    }
    std::vector<size_t> byRank(frecencyHits.size());
    for (size_t i = 0; i < byRank.size(); ++i) {
        byRank[i] = i;
    }
    // The tier first, then the score, then the order the matcher gave.
    std::stable_sort(byRank.begin(), byRank.end(), [this, &scores](size_t a, size_t b) {
        if (frecencyHits[a].tier != frecencyHits[b].tier) {
            return frecencyHits[a].tier < frecencyHits[b].tier;
        }
        return scores[a] > scores[b];
    });
    const QString pick = frecency.pickFor(text, texts);
    if (!pick.isNull()) {
        // The pick may not pass the exact hits at the head of the list. The search for it starts
        // behind them, so a pick among them stays in place.
        const auto firstNotExact = std::find_if(byRank.begin(), byRank.end(), [this](size_t i) {
            return frecencyHits[i].tier != ZelMatcher::TierExact;
        });
        const auto at = std::find_if(firstNotExact, byRank.end(), [&](size_t i) {
            return texts.at(qsizetype(i)) == pick;
        });
        if (at != byRank.end()) {
            // Moves the pick up and the hits it passes one place down: with 4 exact and 0 the
            // pick, byRank 4, 2, 0, 1 becomes 4, 0, 2, 1.
            std::rotate(firstNotExact, at, at + 1);
        }
    }
    std::vector<ZelMatcher::Hit> ranked;
    // The cut comes after the ranking, or a used item late in Insertion order would be lost. A
    // limit of 0 or less keeps all hits.
    const size_t n = limit > 0 ? std::min(byRank.size(), size_t(limit)) : byRank.size();
    ranked.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        ranked.push_back(frecencyHits[byRank[i]]);
    }
    frecencyHits.swap(ranked);
    return frecencyHits;
}

QString ZelCompletionPrivate::frecencyCompletion(const QString &text) const
{
    // Prefix completion is exact: the exact-case matches, ranked.
    ZelCompletionMatchesWrapper found(sorterFunction, ZelCompletion::Insertion);
    // searchAll() asks for this flag; the result here does not depend on it.
    bool multiple = false;
    ZelCompTree::searchAll(treeRoot.get(), text, false, found, multiple);
    QStringList list = found.list();
    // Case-sensitive whatever ignoreCase says, unlike in rankHeldMatches().
    frecency.rank(list, text, Qt::CaseSensitive);
    return list.isEmpty() ? QString() : list.constFirst();
}

void ZelCompletion::setClock(const std::function<QDateTime()> &clock)
{
    Q_D(ZelCompletion);
    d->frecency.setClock(clock);
    // matchesHold() compares order, case setting and text but knows nothing of the frecency data.
    // Whatever may change the ranking, here and in the methods below, has to end the validity of
    // the held matches itself.
    d->matchesValid = false;
}

void ZelCompletion::setFrecencyHalfLife(qint64 seconds)
{
    Q_D(ZelCompletion);
    d->frecency.setHalfLife(seconds);
    d->matchesValid = false;
}

qint64 ZelCompletion::frecencyHalfLife() const
{
    Q_D(const ZelCompletion);
    return d->frecency.halfLife();
}

void ZelCompletion::setFrecencyPickThreshold(int count)
{
    Q_D(ZelCompletion);
    d->frecency.setPickThreshold(count);
    d->matchesValid = false;
}

int ZelCompletion::frecencyPickThreshold() const
{
    Q_D(const ZelCompletion);
    return d->frecency.pickThreshold();
}

void ZelCompletion::setFrecencyPrefixLimit(int limit)
{
    Q_D(ZelCompletion);
    d->frecency.setPrefixLimit(limit);
    d->matchesValid = false;
}

int ZelCompletion::frecencyPrefixLimit() const
{
    Q_D(const ZelCompletion);
    return d->frecency.prefixLimit();
}

void ZelCompletion::setFrecencyItemLimit(int limit)
{
    Q_D(ZelCompletion);
    d->frecency.setItemLimit(limit);
    d->matchesValid = false;
}

int ZelCompletion::frecencyItemLimit() const
{
    Q_D(const ZelCompletion);
    return d->frecency.itemLimit();
}

double ZelCompletion::frecencyScore(const QString &item) const
{
    Q_D(const ZelCompletion);
    return d->frecency.score(item, d->frecency.now());
}

void ZelCompletion::recordUse(const QString &typed, const QString &picked)
{
    Q_D(ZelCompletion);
    d->frecency.recordUse(typed, picked);
    d->matchesValid = false;
}

void ZelCompletion::forgetUses(const QString &item)
{
    Q_D(ZelCompletion);
    d->frecency.forget(item);
    d->matchesValid = false;
}

void ZelCompletion::clearUses()
{
    Q_D(ZelCompletion);
    d->frecency.clear();
    d->matchesValid = false;
}

bool ZelCompletion::saveFrecency(ZelConfigGroup group) const
{
    Q_D(const ZelCompletion);
    // An invalid group fails here and is not handed to save().
    return group.isValid() && d->frecency.save(group);
}

bool ZelCompletion::restoreFrecency(const ZelConfigGroup &group)
{
    Q_D(ZelCompletion);
    if (!group.isValid() || !d->frecency.restore(group)) {
        return false;
    }
    d->matchesValid = false;
    return true;
}
