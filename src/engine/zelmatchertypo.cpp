// Typo matches: the lowest tier, searched in their own index after the
// other kinds have had their turn.
#include "zelmatcher_p.h"

#include <algorithm>

void ZelMatcher::appendTypoHits(ZelCompletion::CompOrder order, const ZelCompletion::SorterFunction &sorter)
{
    if (m_queryPoints.size() < size_t(ZelTypoIndex::MinLength)) {
        return;
    }
    const ZelTypoIndex::TextOf textOf = [](const void *owner, quint32 entry) {
        return static_cast<const ZelMatcher *>(owner)->foldedView(entry);
    };
    // Items added later are checked one by one, until there are many.
    const quint32 indexed = m_typoIndex.indexedEnd();
    if (!m_typoIndex.isBuilt() || m_entries.size() - indexed > std::max<size_t>(1024, indexed / 8)) {
        std::vector<quint32> live;
        live.reserve(m_entries.size() - m_dead);
        for (quint32 entry = 0; entry < m_entries.size(); ++entry) {
            if (isLive(entry)) {
                live.push_back(entry);
            }
        }
        m_typoIndex.build(std::move(live), textOf, this);
        m_typoIndex.setIndexedEnd(quint32(m_entries.size()));
    }

    std::vector<quint32> found;
    m_typoIndex.search(m_queryPoints, textOf, this, found);
    for (quint32 entry = m_typoIndex.indexedEnd(); entry < m_entries.size(); ++entry) {
        found.push_back(entry);
    }

    // Each item once, and not when a better kind has it already.
    std::vector<quint64> seen((m_entries.size() + 63) / 64, 0);
    auto mark = [&seen](quint32 entry) {
        quint64 &word = seen[entry / 64];
        const quint64 bit = quint64(1) << (entry % 64);
        const bool was = word & bit;
        word |= bit;
        return was;
    };
    for (const Hit &h : m_hits) {
        mark(h.entry);
    }
    std::vector<Hit> typos;
    for (const quint32 entry : found) {
        int cost = 0;
        if (!isLive(entry) || mark(entry) || !ZelTypoIndex::matches(m_queryPoints, foldedView(entry), nullptr, &cost)) {
            continue;
        }
        // The likelier the slip, the likelier the item: "vscou" is "viscous"
        // with a letter left out rather than "scout" with a letter typed
        // before it.
        typos.push_back(Hit{entry, TierTypo, ZelTypoIndex::score(m_queryPoints.size(), cost)});
    }

    // Then shorter items, then the items' order.
    auto byFit = [this](const Hit &a, const Hit &b) {
        if (a.score != b.score) {
            return a.score > b.score;
        }
        const quint32 la = foldLength(a.entry);
        const quint32 lb = foldLength(b.entry);
        return la != lb ? la < lb : a.entry < b.entry;
    };
    if (order == ZelCompletion::Weighted) {
        std::sort(typos.begin(), typos.end(), [this, &byFit](const Hit &a, const Hit &b) {
            const qint32 wa = qint32(weight(a.entry));
            const qint32 wb = qint32(weight(b.entry));
            if (wa != wb) {
                return wa > wb;
            }
            return byFit(a, b);
        });
    } else {
        std::sort(typos.begin(), typos.end(), byFit);
    }
    if (order == ZelCompletion::Sorted && sorter) {
        QStringList tier;
        tier.reserve(qsizetype(typos.size()));
        for (const Hit &h : typos) {
            tier.append(text(h.entry));
        }
        sorter(tier);
        if (tier.size() == qsizetype(typos.size())) {
            auto it = typos.begin();
            for (const QString &t : std::as_const(tier)) {
                const quint32 e = find(t);
                if (e != ~quint32(0)) {
                    it->entry = e;
                }
                ++it;
            }
        }
    }
    m_hits.insert(m_hits.end(), typos.begin(), typos.end());
}
