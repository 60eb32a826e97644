#ifndef ZELCOMPTREENODE_P_H
#define ZELCOMPTREENODE_P_H

#include "zelcompletion_export.h"
#include "zelworkers_p.h"
#include "zelzoneallocator_p.h"

#include <QChar>
#include <QSharedPointer>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstddef>
#include <tuple>
#include <utility>
#include <vector>

class ZelCompTreeNode;
struct ZelCompTreeChildIndex;

/**
 * Where the nodes of one tree live: a zone of the shared allocator of their
 * own, and the lookup indexes of its wide nodes. Clearing or destroying the
 * tree then gives everything back at once instead of node by node, and no
 * node of another tree keeps this tree's blocks alive.
 */
class ZELCOMPLETION_AUTOTEST_EXPORT ZelCompTreeZone
{
public:
    /** A zone of the node allocator. */
    ZelCompTreeZone();
    /** Gives back whatever is left in the zone. */
    ~ZelCompTreeZone();

    ZelCompTreeZone(const ZelCompTreeZone &) = delete;
    ZelCompTreeZone &operator=(const ZelCompTreeZone &) = delete;

    /**
     * Removes every node below @p root at once, without visiting them. Every
     * node below @p root must have been added with this zone, and this zone
     * must hold no other tree; @p root itself stays.
     */
    void releaseTree(ZelCompTreeNode *root);

    /** Allocator blocks the zone holds, about one per 500 nodes. */
    unsigned int blockCount() const;

private:
    friend class ZelCompTreeNode;
    /**
     * The end marker of a childless node whose item weighs @p weight: one
     * shared by all such nodes while the weight is small (most items of a
     * list are leaves that weigh 1, and their markers would be a fifth of
     * the tree), else a new one of its own.
     */
    quint32 leafMarker(quint32 weight);

    static constexpr quint32 sharedMarkerWeights = 64;
    ZelZoneAllocator *const m_allocator;
    ZelZoneAllocator::Zone *const m_zone;
    // The lookup indexes built in this zone, linked through themselves.
    ZelCompTreeChildIndex *m_indexes = nullptr;
    // The shared end markers by weight - 1 (0: not made yet). They live in
    // the zone's blocks and go when the zone is released.
    quint32 m_sharedMarkers[sharedMarkerWeights] = {};
};

/**
 * The nodes along the latest inserted text, so that the next insertion can
 * skip the walk down the prefix the two share (word lists come sorted more
 * often than not). Valid only as long as no node is removed from the tree:
 * clear it whenever that happens.
 */
struct ZelCompTreePath {
    /** nodes[i] is the node of the latest inserted text's character i. */
    std::vector<ZelCompTreeNode *> nodes;

    /** Forgets the path. */
    void clear()
    {
        nodes.clear();
    }
};

/**
 * One node of the completion tree: one UTF-16 code unit along an item. Below
 * the last character of every item hangs an end marker (character 0). The
 * end marker is always the first child of its parent.
 *
 * Nodes own their children, with one exception: in a tree that lives in a
 * zone, a node whose only child is the end marker of an item of a small
 * weight points to the zone's one marker of that weight (a leaf's marker
 * has no children and no next sibling, so all such markers of a weight are
 * alike). The node gets a marker of its own before it gains a second child
 * or the weight changes. All node memory comes from the shared zone
 * allocator m_alloc.
 *
 * A node takes 16 bytes: the links to the next sibling and to the first
 * child are 32-bit handles into the allocator's blocks (block number and
 * offset) rather than pointers, and there is no last-child link (the lists
 * of narrow nodes are short). A node with many children (wide alphabets: a
 * root over thousands of CJK characters) keeps a lookup index beside its
 * children list, which also holds the list's ends and length, so that
 * finding, inserting and unlinking a child stay cheap however wide it is.
 * The list stays the one order every walk follows.
 */
class ZELCOMPLETION_AUTOTEST_EXPORT ZelCompTreeNode
{
public:
    /** Creates a node for character @p ch (0 for the root or an end marker). */
    explicit ZelCompTreeNode(QChar ch = QChar())
        : m_char(ch)
        , m_wide(false)
        , m_shared(false)
    {
    }
    /** Destroys the node and its whole subtree, without recursion. */
    ~ZelCompTreeNode();

    ZelCompTreeNode(const ZelCompTreeNode &) = delete;
    ZelCompTreeNode &operator=(const ZelCompTreeNode &) = delete;

    /** Node memory comes from the zone allocator. */
    static void *operator new(size_t size);
    /** Node memory from the blocks of one tree's zone. */
    static void *operator new(size_t size, ZelCompTreeZone *zone);
    /** Gives node memory back to the zone allocator. */
    static void operator delete(void *ptr);
    /** Only used when a constructor throws; nodes' never do. */
    static void operator delete(void *ptr, ZelCompTreeZone *zone);

    /** The character on the edge into this node. */
    QChar character() const
    {
        return m_char;
    }
    /** True for a node below the last character of an item (never asked of the root). */
    bool isEndMarker() const
    {
        return m_char.unicode() == 0;
    }
    /** How many insertions passed through this node, modulo 2^32. */
    quint32 weight() const
    {
        return m_weight;
    }
    /** The number of children. */
    int childCount() const
    {
        return m_wide ? wideCount() : m_count;
    }
    /** The first child, or null. */
    const ZelCompTreeNode *firstChild() const
    {
        return at(m_wide ? wideFirst() : m_first);
    }
    /** The last child, or null. */
    const ZelCompTreeNode *lastChild() const;
    /** The next node in the parent's children list, or null. */
    const ZelCompTreeNode *nextSibling() const
    {
        return at(m_next);
    }
    /** The child with character @p ch, or null. */
    const ZelCompTreeNode *findChild(QChar ch) const
    {
        if (m_wide) {
            return findWide(ch);
        }
        for (const ZelCompTreeNode *c = at(m_first); c; c = at(c->m_next)) {
            if (c->m_char == ch) {
                return c;
            }
        }
        return nullptr;
    }
    /** The child at position @p index, or null when there are fewer children. */
    const ZelCompTreeNode *childAt(int index) const;

    /**
     * Adds @p text below this node (the root), raising the weight of every
     * node on its path by @p increment. New children go into code unit order
     * when @p sorted is set, else at the end. Empty texts and texts that
     * contain U+0000 are refused. @p path, when given, speeds up a run of
     * insertions that share prefixes; the result is the same. New nodes come
     * from @p zone when given (then every node of the tree must).
     */
    void addString(QStringView text, bool sorted, quint32 increment, ZelCompTreePath *path = nullptr,
                   ZelCompTreeZone *zone = nullptr);

    /**
     * Removes @p text from below this node (the root), with every node that
     * is left without children, and takes the item's weight off every node
     * on its path. Texts that contain U+0000 are refused.
     */
    void removeString(const QString &text);

    /** Children from which a node keeps its lookup index. */
#ifdef ZEL_COMPTREE_WIDE_CHILDREN
    static constexpr int wideChildCount = ZEL_COMPTREE_WIDE_CHILDREN;
#else
    static constexpr int wideChildCount = 32;
#endif

    /** The process-wide node allocator; every completion object holds a copy. */
    static ZELCOMPLETION_EXPORT QSharedPointer<ZelZoneAllocator> m_alloc;

private:
    using Handle = quint32;
    // The allocator m_alloc was made with, also after the static handle went
    // at process exit; handles are decoded through its block table.
    static ZELCOMPLETION_EXPORT ZelZoneAllocator *const s_nodeAllocator;

    static const ZelCompTreeNode *at(Handle h)
    {
        return h ? reinterpret_cast<const ZelCompTreeNode *>(s_nodeAllocator->pieceAt(h)) : nullptr;
    }
    static ZelCompTreeNode *atMutable(Handle h)
    {
        return const_cast<ZelCompTreeNode *>(at(h));
    }
    /** A new node for @p ch, and its handle in @p handle. */
    static ZelCompTreeNode *create(QChar ch, ZelCompTreeZone *zone, Handle *handle);

    ZelCompTreeNode *findChildMutable(QChar ch)
    {
        return const_cast<ZelCompTreeNode *>(findChild(ch));
    }
    /** The handle of the child with character @p ch, or 0. */
    Handle findHandle(QChar ch) const;
    const ZelCompTreeNode *findWide(QChar ch) const;
    Handle wideFirst() const;
    int wideCount() const;
    Handle lastHandle() const;
    /** Links a new child (@p handle) in after @p prev, or at the front when it is 0. */
    void linkAfter(Handle prev, Handle child);
    /** Links a new child in: in code unit order when @p sorted, else at the end. */
    void linkChild(Handle child, bool sorted, ZelCompTreeZone *zone);
    /** Unlinks the child with character @p ch. */
    void unlinkChild(QChar ch);
    void buildIndex(ZelCompTreeZone *zone);
    void dropIndex();
    /** The first child this node owns: none when its only child is a shared end marker. */
    Handle ownedFirst() const;
    /** True when the only child is a shared end marker. */
    bool hasSharedMarker() const
    {
        return !m_wide && m_count == 1 && at(m_first)->m_shared;
    }
    /** Gives the node an end marker of its own in place of a shared one, before it gains a child. */
    void unshareMarker(ZelCompTreeZone *zone);
    friend class ZelCompTreeZone;

    Handle m_next = 0;
    // The first child, or the number of the lookup index while m_wide.
    Handle m_first = 0;
    quint32 m_weight = 0;
    QChar m_char;
    // The number of children while not m_wide (then fewer than
    // wideChildCount); the index counts them otherwise.
    quint8 m_count = 0;
    bool m_wide : 1;
    // An end marker that every childless node of the zone whose item
    // weighs the same points to (see ZelCompTreeZone::leafMarker()).
    bool m_shared : 1;
};

namespace ZelCompTree
{
/**
 * An order in which to add @p count texts (@p textAt(i) is the i-th) that
 * builds the same tree as adding them in turn, but with the texts that
 * share their first code units together: grouped by their first three code
 * units, each group by the next three. The groups keep their texts in turn
 * and come in the order of a walk through the tree (by the first appearance
 * of their first code unit, then of their first two, then of all three), so
 * every node's children still arrive in the order of their first
 * appearance; weights add up in any order. Each group's nodes are then made
 * and walked at once, hot in the cache, instead of every text walking from
 * the root through nodes scattered over the whole tree. Only the texts that
 * add anything to the tree are in it. Empty when the texts are sorted in
 * some way already (or too few to be worth it): then add them all in turn.
 */
/** How many items of a long list a thread reads at a time in the bulk insertion. */
#ifdef ZEL_COMPTREE_CHUNK
constexpr size_t bulkStretch = ZEL_COMPTREE_CHUNK; // the fuzz build's small lists
#else
constexpr size_t bulkStretch = 16384;
#endif

template<typename TextAt>
std::vector<quint32> groupedOrder(qsizetype count, const TextAt &textAt);

/**
 * True when @p text holds a U+0000. Inline: for the short texts of a word
 * list the call into QString's search costs more than the scan.
 */
inline bool containsNul(QStringView text)
{
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    for (; p != end; ++p) {
        if (*p == 0) {
            return true;
        }
    }
    return false;
}

/** Asks the processor to fetch the memory at @p p into the cache. */
inline void prefetch(const void *p)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    Q_UNUSED(p)
#endif
}

/**
 * Appends every item below @p node to @p sink, depth first in child order,
 * each as @p prefix plus the characters on its path. With @p withWeights each
 * text is followed by ":" and the item's weight. Iterative: deep trees and
 * long items cost no stack.
 */
template<typename Sink, typename Accept>
void collectSubtreeIf(const ZelCompTreeNode *node, const QString &prefix, Sink &sink, bool withWeights,
                      const Accept &accept);

template<typename Sink>
void collectSubtree(const ZelCompTreeNode *node, const QString &prefix, Sink &sink, bool withWeights)
{
    collectSubtreeIf(node, prefix, sink, withWeights, [](QStringView) {
        return true;
    });
}

/**
 * As collectSubtree(), but hands only the items for whose text (without the
 * weight) @p accept returns true to @p sink; the others cost no string.
 */
template<typename Sink, typename Accept>
void collectSubtreeIf(const ZelCompTreeNode *node, const QString &prefix, Sink &sink, bool withWeights,
                      const Accept &accept)
{
    struct Frame {
        const ZelCompTreeNode *child;
        size_t length;
    };
    // The text so far lives in a plain buffer: each match is copied out of
    // it once, and growing it costs no string bookkeeping.
    std::vector<QChar> buffer(size_t(prefix.size()) + 64);
    std::copy(prefix.cbegin(), prefix.cend(), buffer.begin());
    size_t length = size_t(prefix.size());
    auto push = [&buffer, &length](QChar ch) {
        if (length == buffer.size()) {
            buffer.resize(buffer.size() * 2);
        }
        buffer[length++] = ch;
    };
    std::vector<Frame> stack;
    stack.push_back({node->firstChild(), length});
    while (!stack.empty()) {
        Frame &top = stack.back();
        const ZelCompTreeNode *c = top.child;
        if (!c) {
            stack.pop_back();
            continue;
        }
        top.child = c->nextSibling();
        length = top.length;
        if (!c->isEndMarker()) {
            push(c->character());
        }
        const ZelCompTreeNode *n = c;
        while (n->childCount() == 1) {
            n = n->firstChild();
            if (n->isEndMarker()) {
                break;
            }
            push(n->character());
        }
        if (n->isEndMarker()) {
            if (!accept(QStringView(buffer.data(), qsizetype(length)))) {
                continue;
            }
            const int weight = static_cast<int>(n->weight());
            QString text(buffer.data(), qsizetype(length));
            if (withWeights) {
                text += QLatin1Char(':') + QString::number(n->weight());
            }
            sink.append(weight, std::move(text));
        } else if (n->childCount() >= 2) {
            stack.push_back({n->firstChild(), length});
        }
    }
}

/**
 * Appends every item below @p node whose text continues with @p rest, letter
 * case ignored, to @p sink. At each character the exact-case branch comes
 * before the other-case branch; the texts carry the stored case.
 *
 * Walks level by level, so a long @p rest costs neither stack nor quadratic
 * time.
 */
template<typename Sink>
void collectIgnoringCase(const ZelCompTreeNode *node, const QString &prefix, const QString &rest, Sink &sink)
{
    struct Entry {
        const ZelCompTreeNode *node;
        size_t parent;
    };
    std::vector<Entry> entries;
    entries.push_back({node, 0});
    size_t begin = 0;
    size_t end = 1;
    for (const QChar ch : rest) {
        if (ch.unicode() == 0) {
            return; // no item contains U+0000
        }
        QChar alt = ch;
        if (ch.isLetter()) {
            alt = ch.toLower();
            if (alt == ch) {
                alt = ch.toUpper();
            }
        }
        for (size_t i = begin; i < end; ++i) {
            const ZelCompTreeNode *n = entries[i].node;
            if (const ZelCompTreeNode *x = n->findChild(ch)) {
                entries.push_back({x, i});
            }
            if (alt != ch) {
                if (const ZelCompTreeNode *y = n->findChild(alt)) {
                    entries.push_back({y, i});
                }
            }
        }
        begin = end;
        end = entries.size();
        if (begin == end) {
            return;
        }
    }
    const qsizetype depth = rest.size();
    for (size_t i = begin; i < end; ++i) {
        QString s = prefix;
        s.resize(prefix.size() + depth);
        QChar *out = s.data() + s.size();
        // Entry 0 is the start node; every other entry adds one character.
        for (size_t j = i; j != 0; j = entries[j].parent) {
            *--out = entries[j].node->character();
        }
        collectSubtree(entries[i].node, s, sink, false);
    }
}

/**
 * Appends all items that begin with @p text to @p sink; with @p ignoreCase
 * letter case is ignored. Sets @p multipleMatches when there are several
 * (the case-insensitive search also clears it when there are not). An empty
 * text yields nothing.
 */
template<typename Sink>
void searchAll(const ZelCompTreeNode *root, const QString &text, bool ignoreCase, Sink &sink, bool &multipleMatches)
{
    if (text.isEmpty()) {
        return;
    }
    if (ignoreCase) {
        collectIgnoringCase(root, QString(), text, sink);
        multipleMatches = sink.count() > 1;
        return;
    }
    const ZelCompTreeNode *node = root;
    QString s;
    s.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() == 0) {
            return; // no item contains U+0000
        }
        node = node->findChild(c);
        if (!node) {
            return;
        }
        s.append(c);
    }
    while (node->childCount() == 1) {
        node = node->firstChild();
        if (!node->isEndMarker()) {
            s.append(node->character());
        }
    }
    if (node->childCount() == 0) {
        sink.append(static_cast<int>(node->weight()), s);
    } else {
        multipleMatches = true;
        collectSubtree(node, s, sink, false);
    }
}

namespace Detail
{
/** The code units [offset, offset + 3) of @p text, 0 past its end. */
inline quint64 groupKey(QStringView text, qsizetype offset)
{
    quint64 key = 0;
    for (qsizetype at = offset; at < offset + 3; ++at) {
        key = (key << 16) | (at < text.size() ? text.at(at).unicode() : 0u);
    }
    return key;
}

/**
 * True when the texts, in a few stretches spread over the list, mostly
 * share their first three code units with the one before: a list sorted
 * in some way (by a locale, or in runs) whose groups come back only nearby,
 * which a walk down the latest text's path builds as fast as any order.
 */
template<typename TextAt>
bool mostlyLocal(qsizetype count, const TextAt &textAt)
{
    constexpr qsizetype stretches = 16;
    constexpr qsizetype stretch = 128;
    if (count < stretches * stretch) {
        return false;
    }
    qsizetype changes = 0;
    for (qsizetype s = 0; s < stretches; ++s) {
        const qsizetype begin = (count - stretch) / (stretches - 1) * s;
        quint64 lastKey = groupKey(textAt(begin), 0);
        for (qsizetype i = begin + 1; i < begin + stretch; ++i) {
            const quint64 key = groupKey(textAt(i), 0);
            changes += key != lastKey ? 1 : 0;
            lastKey = key;
        }
    }
    return changes * 4 < stretches * (stretch - 1);
}

/**
 * True when the texts that share their first three code units come one
 * after another (sorted lists do): looks only as far as the first text
 * that breaks that.
 */
template<typename TextAt>
bool groupedAlready(qsizetype count, const TextAt &textAt)
{
    quint32 log2 = 10;
    std::vector<quint64> seen(size_t(1) << log2);
    std::vector<bool> used(size_t(1) << log2);
    quint32 size = 0;
    auto slotOf = [&](quint64 key) {
        const quint32 mask = (quint32(1) << log2) - 1;
        quint32 i = quint32((key * 0x9E3779B97F4A7C15ull) >> (64 - log2));
        while (used[i] && seen[i] != key) {
            i = (i + 1) & mask;
        }
        return i;
    };
    quint64 lastKey = ~quint64(0);
    for (qsizetype i = 0; i < count; ++i) {
        const quint64 key = groupKey(textAt(i), 0);
        if (key == lastKey) {
            continue;
        }
        lastKey = key;
        quint32 slot = slotOf(key);
        if (used[slot]) {
            return false;
        }
        if ((size + 1) * 2 > (quint32(1) << log2)) {
            std::vector<quint64> oldSeen(size_t(1) << ++log2);
            std::vector<bool> oldUsed(size_t(1) << log2);
            oldSeen.swap(seen);
            oldUsed.swap(used);
            for (size_t j = 0; j < oldUsed.size(); ++j) {
                if (oldUsed[j]) {
                    const quint32 s = slotOf(oldSeen[j]);
                    seen[s] = oldSeen[j];
                    used[s] = true;
                }
            }
            slot = slotOf(key);
        }
        seen[slot] = key;
        used[slot] = true;
        ++size;
    }
    return true;
}

/**
 * Stable grouping of a stretch of positions by a key of three code units,
 * the groups in the order of a walk through the tree.
 */
class Grouper
{
public:
    /**
     * Groups @p order[begin, end) in place by @p keys[begin, end) and moves
     * @p carried along. Returns false, touching nothing, when the stretch
     * is in that order already; else appends the group starts (after
     * @p begin) to @p starts.
     */
    bool group(std::vector<quint32> &order, std::vector<quint64> &keys, size_t begin, size_t end,
               std::vector<quint64> *carried, std::vector<size_t> &starts)
    {
        const size_t size = end - begin;
        // The table grows with the groups, not with the stretch: a small
        // table stays in the cache.
        log2 = 4;
        while (log2 < 12 && (size_t(1) << log2) < size * 2) {
            ++log2;
        }
        reserveSlots();
        std::fill(numbers.begin(), numbers.begin() + qptrdiff(size_t(1) << log2), 0u);
        groupOf.resize(size);
        quint32 groups = 0;
        bool inTurn = true;
        quint64 lastKey = ~quint64(0);
        quint32 lastGroup = 0;
        for (size_t k = 0; k < size; ++k) {
            const quint64 key = keys[begin + k];
            if (key != lastKey) {
                quint32 slot = slotOf(key);
                if (!numbers[slot]) {
                    if ((groups + 1) * 2 > (quint32(1) << log2)) {
                        grow();
                        slot = slotOf(key);
                    }
                    slotKeys[slot] = key;
                    numbers[slot] = ++groups;
                } else if (numbers[slot] - 1 != lastGroup) {
                    inTurn = false; // a group that came before comes back
                }
                lastKey = key;
                lastGroup = numbers[slot] - 1;
            }
            groupOf[k] = lastGroup;
        }
        // Numbered by first appearance, which already builds the same tree;
        // a walk through the tree takes them by the first appearance of
        // their first code unit, then of their first two, then of all three,
        // which lays each subtree out together.
        rank.resize(groups);
        const bool walkInTurn = walkOrder(groups);
        if (inTurn && walkInTurn) {
            return false;
        }
        // A stable counting sort by that order.
        next.assign(size_t(groups) + 1, 0);
        for (quint32 &g : groupOf) {
            g = rank[g];
            ++next[size_t(g) + 1];
        }
        for (size_t g = 1; g < next.size(); ++g) {
            next[g] += next[g - 1];
        }
        for (size_t g = 1; g + 1 < next.size(); ++g) {
            starts.push_back(begin + next[g]);
        }
        for (quint32 &g : groupOf) {
            g = next[g]++; // now the new position
        }
        scratch.resize(size);
        for (size_t k = 0; k < size; ++k) {
            scratch[groupOf[k]] = order[begin + k];
        }
        std::copy(scratch.begin(), scratch.end(), order.begin() + qptrdiff(begin));
        if (carried) {
            scratchKeys.resize(size);
            for (size_t k = 0; k < size; ++k) {
                scratchKeys[groupOf[k]] = (*carried)[begin + k];
            }
            std::copy(scratchKeys.begin(), scratchKeys.end(), carried->begin() + qptrdiff(begin));
        }
        return true;
    }

private:
    // Ranks the groups in the order of a walk; true when that is their
    // order already. The groups are numbered by first appearance; a walk
    // takes them by the first group with their first code unit, then by
    // the first with their first two, then by number: two stable counting
    // sorts by those firsts.
    bool walkOrder(quint32 groups)
    {
        groupKeys.resize(groups);
        for (size_t i = 0; i < (size_t(1) << log2); ++i) {
            if (numbers[i]) {
                groupKeys[numbers[i] - 1] = slotKeys[i];
            }
        }
        firstWith.resize(groups);
        firstWithTwo.resize(groups);
        quint32 tableLog2 = 4;
        while ((quint32(1) << tableLog2) < groups * 2) {
            ++tableLog2;
        }
        const quint32 mask = (quint32(1) << tableLog2) - 1;
        for (const int shift : {32, 16}) {
            std::vector<quint32> &first = shift == 32 ? firstWith : firstWithTwo;
            tableKeys.assign(size_t(mask) + 1, 0);
            tableValues.assign(size_t(mask) + 1, 0);
            for (quint32 g = 0; g < groups; ++g) {
                const quint64 prefix = groupKeys[g] >> shift;
                quint32 i = quint32((prefix * 0x9E3779B97F4A7C15ull) >> (64 - tableLog2));
                while (tableValues[i] && tableKeys[i] != prefix) {
                    i = (i + 1) & mask;
                }
                if (!tableValues[i]) {
                    tableKeys[i] = prefix;
                    tableValues[i] = g + 1;
                }
                first[g] = tableValues[i] - 1;
            }
        }
        byKey.resize(groups);
        walk.resize(groups);
        for (quint32 g = 0; g < groups; ++g) {
            byKey[g] = g;
        }
        for (const std::vector<quint32> *by : {&firstWithTwo, &firstWith}) {
            counts.assign(size_t(groups) + 1, 0);
            for (quint32 g : byKey) {
                ++counts[(*by)[g] + 1];
            }
            for (size_t c = 1; c < counts.size(); ++c) {
                counts[c] += counts[c - 1];
            }
            for (quint32 g : byKey) {
                walk[counts[(*by)[g]]++] = g;
            }
            byKey.swap(walk);
        }
        bool inTurn = true;
        for (quint32 r = 0; r < groups; ++r) {
            rank[byKey[r]] = r;
            inTurn = inTurn && byKey[r] == r;
        }
        return inTurn;
    }

    void reserveSlots()
    {
        if (numbers.size() < (size_t(1) << log2)) {
            slotKeys.resize(size_t(1) << log2);
            numbers.resize(size_t(1) << log2);
        }
    }

    void grow()
    {
        const size_t oldCapacity = size_t(1) << log2;
        std::vector<quint64> oldKeys(slotKeys.begin(), slotKeys.begin() + qptrdiff(oldCapacity));
        std::vector<quint32> oldNumbers(numbers.begin(), numbers.begin() + qptrdiff(oldCapacity));
        ++log2;
        reserveSlots();
        std::fill(numbers.begin(), numbers.begin() + qptrdiff(size_t(1) << log2), 0u);
        for (size_t j = 0; j < oldCapacity; ++j) {
            if (oldNumbers[j]) {
                const quint32 slot = slotOf(oldKeys[j]);
                slotKeys[slot] = oldKeys[j];
                numbers[slot] = oldNumbers[j];
            }
        }
    }

    quint32 slotOf(quint64 key) const
    {
        const quint32 mask = (quint32(1) << log2) - 1;
        quint32 i = quint32((key * 0x9E3779B97F4A7C15ull) >> (64 - log2));
        while (numbers[i] && slotKeys[i] != key) {
            i = (i + 1) & mask;
        }
        return i;
    }

    std::vector<quint64> slotKeys;
    std::vector<quint32> numbers; // group number + 1, 0 for a free slot
    std::vector<quint32> groupOf;
    std::vector<quint32> next;
    std::vector<quint32> scratch;
    std::vector<quint64> scratchKeys;
    std::vector<quint64> groupKeys;
    std::vector<quint32> byKey;
    std::vector<quint32> rank;
    std::vector<quint32> walk;
    std::vector<quint32> firstWith;
    std::vector<quint32> firstWithTwo;
    std::vector<quint32> counts;
    std::vector<quint64> tableKeys;
    std::vector<quint32> tableValues;
    quint32 log2 = 4;
};
}

template<typename TextAt>
std::vector<quint32> groupedOrder(qsizetype count, const TextAt &textAt)
{
    // Small lists fit in the cache anyway; lists past 2^32 - 1 go in turn.
#ifdef ZEL_COMPTREE_GROUPED_FROM
    constexpr qsizetype minimumCount = ZEL_COMPTREE_GROUPED_FROM; // the fuzz build's small lists
#else
    constexpr qsizetype minimumCount = 2048;
#endif
    // Groups smaller than this are not split further.
    constexpr size_t minimumGroup = 16;
    std::vector<quint32> order;
    if (count < minimumCount || quint64(count) >= quint64(0xffffffffu)) {
        return order;
    }
    if (Detail::mostlyLocal(count, textAt) || Detail::groupedAlready(count, textAt)) {
        return order;
    }
    // The keys of both levels in one pass through the texts, in stretches
    // side by side: in a scattered list every text is a cache miss, and
    // several threads keep more of them under way. Texts that add nothing
    // (empty, or with a U+0000) stay out: they would count as a first
    // appearance of characters that never make a node.
    constexpr size_t chunk = bulkStretch;
    const size_t total = size_t(count);
    const size_t chunks = (total + chunk - 1) / chunk;
    std::vector<quint64> keys(total);
    std::vector<quint64> nextKeys(total);
    order.resize(total);
    std::vector<size_t> kept(chunks);
    ZelWorkers::run(chunks, [&](size_t c) {
        const size_t begin = c * chunk;
        const size_t end = std::min(total, begin + chunk);
        size_t out = begin;
        for (size_t i = begin; i < end; ++i) {
            if (i + 16 < end) {
                prefetch(textAt(qsizetype(i + 16)).data());
            }
            const QStringView text = textAt(qsizetype(i));
            if (text.isEmpty() || containsNul(text)) {
                continue;
            }
            keys[out] = Detail::groupKey(text, 0);
            nextKeys[out] = Detail::groupKey(text, 3);
            order[out] = quint32(i);
            ++out;
        }
        kept[c] = out - begin;
    });
    size_t size = 0;
    for (size_t c = 0; c < chunks; ++c) {
        const size_t begin = c * chunk;
        if (size != begin) {
            // Move up past the texts that the stretches before left out.
            std::copy_n(keys.begin() + qptrdiff(begin), kept[c], keys.begin() + qptrdiff(size));
            std::copy_n(nextKeys.begin() + qptrdiff(begin), kept[c], nextKeys.begin() + qptrdiff(size));
            std::copy_n(order.begin() + qptrdiff(begin), kept[c], order.begin() + qptrdiff(size));
        }
        size += kept[c];
    }
    keys.resize(size);
    nextKeys.resize(size);
    order.resize(size);
    Detail::Grouper grouper;
    std::vector<size_t> starts;
    if (!grouper.group(order, keys, 0, order.size(), &nextKeys, starts)) {
        order.clear(); // in order already: sorted lists and the like
        return order;
    }
    // Then each group by the next three code units: the texts end up nearly
    // in the order of a walk through the tree, each sharing as long a start
    // with the one before as can be. The groups share nothing, so runs of
    // them of about a chunk's size go side by side.
    starts.insert(starts.begin(), 0);
    starts.push_back(order.size());
    std::vector<size_t> runs{0};
    for (size_t g = 1; g + 1 < starts.size(); ++g) {
        if (starts[g] - starts[runs.back()] >= chunk) {
            runs.push_back(g);
        }
    }
    runs.push_back(starts.size() - 1);
    ZelWorkers::run(runs.size() - 1, [&](size_t r) {
        Detail::Grouper inner;
        std::vector<size_t> innerStarts;
        for (size_t g = runs[r]; g < runs[r + 1]; ++g) {
            if (starts[g + 1] - starts[g] >= minimumGroup) {
                innerStarts.clear();
                inner.group(order, nextKeys, starts[g], starts[g + 1], nullptr, innerStarts);
            }
        }
    });
    return order;
}
}

#endif // ZELCOMPTREENODE_P_H
