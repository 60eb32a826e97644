#ifndef ZELCOMPTREENODE_P_H
#define ZELCOMPTREENODE_P_H

#include "zelcompletion_export.h"
#include "zelzoneallocator_p.h"

#include <QChar>
#include <QSharedPointer>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstddef>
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
    ZelZoneAllocator *const m_allocator;
    ZelZoneAllocator::Zone *const m_zone;
    // The lookup indexes built in this zone, linked through themselves.
    ZelCompTreeChildIndex *m_indexes = nullptr;
};

/**
 * The nodes along the latest inserted text, so that the next insertion can
 * skip the walk down the prefix the two share (word lists come sorted more
 * often than not). Valid only as long as no node is removed from the tree:
 * clear it whenever that happens.
 */
struct ZelCompTreePath {
    /** The latest inserted text. */
    QString text;
    /** nodes[i] is the node of text[i]. */
    std::vector<ZelCompTreeNode *> nodes;

    /** Forgets the path. */
    void clear()
    {
        text.clear();
        nodes.clear();
    }
};

/**
 * One node of the completion tree: one UTF-16 code unit along an item. Below
 * the last character of every item hangs an end marker (character 0). The
 * end marker is always the first child of its parent.
 *
 * Nodes own their children. All node memory comes from the shared zone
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
    void addString(const QString &text, bool sorted, quint32 increment, ZelCompTreePath *path = nullptr,
                   ZelCompTreeZone *zone = nullptr);

    /**
     * Removes @p text from below this node (the root), with every node that
     * is left without children, and takes the item's weight off every node
     * on its path. Texts that contain U+0000 are refused.
     */
    void removeString(const QString &text);

    /**
     * Copies every node below @p from, in depth-first order, into @p to (an
     * empty root) from @p zone: the same tree, but each node's subtree in
     * one stretch of memory, as a tree filled from a sorted list is.
     */
    static void copySubtree(const ZelCompTreeNode *from, ZelCompTreeNode *to, ZelCompTreeZone *zone);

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
    friend class ZelCompTreeZone;

    Handle m_next = 0;
    // The first child, or the number of the lookup index while m_wide.
    Handle m_first = 0;
    quint32 m_weight = 0;
    QChar m_char;
    // The number of children while not m_wide (then fewer than
    // wideChildCount); the index counts them otherwise.
    quint8 m_count = 0;
    bool m_wide = false;
};

namespace ZelCompTree
{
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
}

#endif // ZELCOMPTREENODE_P_H
