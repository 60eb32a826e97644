#include "zelcomptreenode_p.h"

#include "zelzoneallocator_p.h"

#include <QtGlobal>

#include <QtAlgorithms>

#include <algorithm>
#include <memory>

QSharedPointer<ZelZoneAllocator> ZelCompTreeNode::m_alloc(new ZelZoneAllocator(8192));

namespace
{
// Nodes of completion objects that outlive the static handle at process exit
// still go back to the allocator, which those objects keep alive.
ZelZoneAllocator *const s_allocator = ZelCompTreeNode::m_alloc.data();

ZelZoneAllocator *nodeAllocator()
{
    ZelZoneAllocator *a = ZelCompTreeNode::m_alloc.data();
    return a ? a : s_allocator;
}
}

void *ZelCompTreeNode::operator new(size_t size)
{
    void *p = nodeAllocator()->allocate(size);
    if (!p) {
        qBadAlloc();
    }
    return p;
}

void *ZelCompTreeNode::operator new(size_t size, ZelCompTreeZone *zone)
{
    void *p = zone ? zone->m_allocator->allocate(size, zone->m_zone) : nodeAllocator()->allocate(size);
    if (!p) {
        qBadAlloc();
    }
    return p;
}

void ZelCompTreeNode::operator delete(void *ptr)
{
    if (ptr) {
        nodeAllocator()->deallocate(ptr);
    }
}

void ZelCompTreeNode::operator delete(void *ptr, ZelCompTreeZone *zone)
{
    Q_UNUSED(zone)
    operator delete(ptr);
}

/**
 * The lookup index of a wide node: which characters are there (a bit map
 * over all 65,536 code units, with a summary of its non-zero words, which
 * also finds the nearest smaller character), and where their nodes are (an
 * open-addressing hash table with linear probing).
 */
struct ZelCompTreeChildIndex {
    // The zone's list of indexes, for releasing a whole tree at once.
    ZelCompTreeChildIndex *nextIndex = nullptr;
    ZelCompTreeChildIndex **prevLink = nullptr;
    ZelCompTreeNode *last = nullptr;
    // The children list runs in ascending code unit order (the end marker,
    // character 0, first): then the nearest smaller character is also the
    // predecessor in the list.
    bool ordered = true;
    quint32 log2 = 0;
    quint32 used = 0;
    std::unique_ptr<char16_t[]> keys;
    std::unique_ptr<ZelCompTreeNode *[]> nodes;
    quint64 bits[1024] = {};
    quint64 summary[16] = {};

    explicit ZelCompTreeChildIndex(quint32 capacityLog2)
    {
        allocate(capacityLog2);
    }

    ~ZelCompTreeChildIndex()
    {
        if (prevLink) {
            *prevLink = nextIndex;
            if (nextIndex) {
                nextIndex->prevLink = prevLink;
            }
        }
    }

    ZelCompTreeChildIndex(const ZelCompTreeChildIndex &) = delete;
    ZelCompTreeChildIndex &operator=(const ZelCompTreeChildIndex &) = delete;

    void linkInto(ZelCompTreeChildIndex **head)
    {
        nextIndex = *head;
        if (nextIndex) {
            nextIndex->prevLink = &nextIndex;
        }
        *head = this;
        prevLink = head;
    }

    void allocate(quint32 capacityLog2)
    {
        log2 = capacityLog2;
        const size_t capacity = size_t(1) << log2;
        keys.reset(new char16_t[capacity]());
        nodes.reset(new ZelCompTreeNode *[capacity]());
    }

    quint32 mask() const
    {
        return (quint32(1) << log2) - 1;
    }

    quint32 home(char16_t c) const
    {
        return (quint32(c) * 2654435769u) >> (32 - log2);
    }

    bool contains(char16_t c) const
    {
        return (bits[c >> 6] >> (c & 63)) & 1;
    }

    ZelCompTreeNode *find(char16_t c) const
    {
        if (!contains(c)) {
            return nullptr;
        }
        for (quint32 i = home(c);; i = (i + 1) & mask()) {
            if (nodes[i] && keys[i] == c) {
                return nodes[i];
            }
            Q_ASSERT(nodes[i]);
        }
    }

    void insert(char16_t c, ZelCompTreeNode *node)
    {
        if ((used + 1) * 2 > (quint32(1) << log2)) {
            grow();
        }
        place(c, node);
        ++used;
        bits[c >> 6] |= quint64(1) << (c & 63);
        summary[c >> 12] |= quint64(1) << ((c >> 6) & 63);
    }

    void place(char16_t c, ZelCompTreeNode *node)
    {
        quint32 i = home(c);
        while (nodes[i]) {
            i = (i + 1) & mask();
        }
        keys[i] = c;
        nodes[i] = node;
    }

    void grow()
    {
        const size_t oldCapacity = size_t(1) << log2;
        std::unique_ptr<char16_t[]> oldKeys = std::move(keys);
        std::unique_ptr<ZelCompTreeNode *[]> oldNodes = std::move(nodes);
        allocate(log2 + 1);
        for (size_t i = 0; i < oldCapacity; ++i) {
            if (oldNodes[i]) {
                place(oldKeys[i], oldNodes[i]);
            }
        }
    }

    void erase(char16_t c)
    {
        if (!contains(c)) {
            return;
        }
        bits[c >> 6] &= ~(quint64(1) << (c & 63));
        if (bits[c >> 6] == 0) {
            summary[c >> 12] &= ~(quint64(1) << ((c >> 6) & 63));
        }
        quint32 i = home(c);
        while (!(nodes[i] && keys[i] == c)) {
            i = (i + 1) & mask();
        }
        // Backward shift: move later entries of the probe run into the gap
        // whenever their home lies at or before it.
        quint32 gap = i;
        for (quint32 j = (gap + 1) & mask(); nodes[j]; j = (j + 1) & mask()) {
            const quint32 h = home(keys[j]);
            if (((j - h) & mask()) >= ((j - gap) & mask())) {
                keys[gap] = keys[j];
                nodes[gap] = nodes[j];
                gap = j;
            }
        }
        nodes[gap] = nullptr;
        keys[gap] = 0;
        --used;
    }

    static int highestBit(quint64 x)
    {
        return 63 - qCountLeadingZeroBits(x);
    }

    // The largest character below c that is present, or -1.
    int below(char16_t c) const
    {
        const int word = c >> 6;
        const quint64 inWord = bits[word] & ((quint64(1) << (c & 63)) - 1);
        if (inWord) {
            return (word << 6) | highestBit(inWord);
        }
        int s = word >> 6;
        quint64 words = summary[s] & ((quint64(1) << (word & 63)) - 1);
        while (!words) {
            if (--s < 0) {
                return -1;
            }
            words = summary[s];
        }
        const int w = (s << 6) | highestBit(words);
        return (w << 6) | highestBit(bits[w]);
    }
};

ZelCompTreeNode::~ZelCompTreeNode()
{
    // Breadth first through one queue threaded along the sibling links: each
    // node's children are appended to the queue before the node goes, so
    // nothing recurses, whatever the depth of the tree.
    ZelCompTreeNode *head = m_firstChild;
    ZelCompTreeNode *tail = last();
    dropIndex();
    m_firstChild = m_lastChild = nullptr;
    m_childCount = 0;
    while (head) {
        ZelCompTreeNode *n = head;
        if (n->m_firstChild) {
            tail->m_next = n->m_firstChild;
            tail = n->last();
            n->dropIndex();
            n->m_firstChild = n->m_lastChild = nullptr;
            n->m_childCount = 0;
        } else {
            n->dropIndex();
        }
        head = n->m_next;
        delete n;
    }
}

const ZelCompTreeNode *ZelCompTreeNode::findWide(QChar ch) const
{
    return m_index->find(ch.unicode());
}

const ZelCompTreeNode *ZelCompTreeNode::wideLast() const
{
    return m_index->last;
}

ZelCompTreeNode *ZelCompTreeNode::last() const
{
    return m_wide ? m_index->last : m_lastChild;
}

void ZelCompTreeNode::setLast(ZelCompTreeNode *node)
{
    if (m_wide) {
        m_index->last = node;
    } else {
        m_lastChild = node;
    }
}

ZelCompTreeZone::ZelCompTreeZone()
    : m_allocator(nodeAllocator())
    , m_zone(m_allocator->createZone())
{
}

ZelCompTreeZone::~ZelCompTreeZone()
{
    while (m_indexes) {
        delete m_indexes;
    }
    m_allocator->destroyZone(m_zone);
}

void ZelCompTreeZone::releaseTree(ZelCompTreeNode *root)
{
    root->dropIndex();
    root->m_firstChild = root->m_lastChild = nullptr;
    root->m_childCount = 0;
    while (m_indexes) {
        delete m_indexes;
    }
    m_allocator->releaseZone(m_zone);
}

void ZelCompTreeNode::buildIndex(ZelCompTreeZone *zone)
{
    quint32 log2 = 4;
    while ((quint32(1) << log2) < quint32(m_childCount) * 4) {
        ++log2;
    }
    auto *index = new ZelCompTreeChildIndex(log2);
    index->last = m_lastChild;
    int previous = -1;
    for (ZelCompTreeNode *c = m_firstChild; c; c = c->m_next) {
        const char16_t ch = c->m_char.unicode();
        if (int(ch) <= previous) {
            index->ordered = false;
        }
        previous = ch;
        index->insert(ch, c);
    }
    if (zone) {
        index->linkInto(&zone->m_indexes);
    }
    m_index = index;
    m_wide = true;
}

void ZelCompTreeNode::dropIndex()
{
    if (!m_wide) {
        return;
    }
    ZelCompTreeNode *l = m_index->last;
    delete m_index;
    m_wide = false;
    m_lastChild = l;
}

const ZelCompTreeNode *ZelCompTreeNode::childAt(int index) const
{
    const ZelCompTreeNode *c = m_firstChild;
    for (int i = 0; c && i < index; ++i) {
        c = c->m_next;
    }
    return index < 0 ? nullptr : c;
}

void ZelCompTreeNode::linkAfter(ZelCompTreeNode *prev, ZelCompTreeNode *child)
{
    if (prev) {
        child->m_next = prev->m_next;
        prev->m_next = child;
        if (last() == prev) {
            setLast(child);
        }
    } else {
        child->m_next = m_firstChild;
        m_firstChild = child;
        if (!last()) {
            setLast(child);
        }
    }
    ++m_childCount;
}

void ZelCompTreeNode::linkChild(ZelCompTreeNode *child, bool sorted, ZelCompTreeZone *zone)
{
    const char16_t c = child->m_char.unicode();
    if (m_wide) {
        ZelCompTreeChildIndex *index = m_index;
        if (sorted && index->ordered) {
            const int prev = index->below(c);
            linkAfter(prev < 0 ? nullptr : index->find(char16_t(prev)), child);
        } else if (sorted) {
            ZelCompTreeNode *prev = nullptr;
            for (ZelCompTreeNode *x = m_firstChild; x && x->m_char.unicode() < c; x = x->m_next) {
                prev = x;
            }
            linkAfter(prev, child);
        } else {
            if (index->last && index->last->m_char.unicode() > c) {
                index->ordered = false;
            }
            linkAfter(index->last, child);
        }
        index->insert(c, child);
        return;
    }
    if (sorted) {
        ZelCompTreeNode *prev = nullptr;
        for (ZelCompTreeNode *x = m_firstChild; x && x->m_char.unicode() < c; x = x->m_next) {
            prev = x;
        }
        linkAfter(prev, child);
    } else {
        linkAfter(m_lastChild, child);
    }
    if (m_childCount >= wideChildCount) {
        buildIndex(zone);
    }
}

void ZelCompTreeNode::addString(const QString &text, bool sorted, quint32 increment, ZelCompTreePath *path,
                                ZelCompTreeZone *zone)
{
    if (text.isEmpty() || text.contains(QChar(0))) {
        return;
    }
    // Long texts are not worth a path that would stay allocated.
    constexpr qsizetype maxPathLength = 256;
    if (path && text.size() > maxPathLength) {
        path->clear();
        path = nullptr;
    }
    ZelCompTreeNode *node = this;
    qsizetype start = 0;
    if (path) {
        const qsizetype known = std::min(path->text.size(), text.size());
        while (start < known && path->text.at(start) == text.at(start)) {
            ZelCompTreeNode *n = path->nodes[size_t(start)];
            n->m_weight += increment;
            node = n;
            ++start;
        }
        path->nodes.resize(size_t(start));
        path->text = text;
    }
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        ZelCompTreeNode *child = node->findChildMutable(c);
        if (!child) {
            child = new (zone) ZelCompTreeNode(c);
            node->linkChild(child, sorted, zone);
        }
        child->m_weight += increment;
        node = child;
        if (path) {
            path->nodes.push_back(child);
        }
    }
    ZelCompTreeNode *marker = node->findChildMutable(QChar(0));
    if (!marker) {
        marker = new (zone) ZelCompTreeNode(QChar(0));
        // The end marker always goes first, whatever the order.
        node->linkAfter(nullptr, marker);
        if (node->m_wide) {
            node->m_index->insert(0, marker);
        } else if (node->m_childCount >= wideChildCount) {
            node->buildIndex(zone);
        }
    }
    marker->m_weight += increment;
}

void ZelCompTreeNode::unlinkChild(ZelCompTreeNode *child)
{
    ZelCompTreeNode *prev = nullptr;
    if (m_wide && m_index->ordered) {
        const int before = m_index->below(child->m_char.unicode());
        prev = before < 0 ? nullptr : m_index->find(char16_t(before));
        if (prev ? prev->m_next != child : m_firstChild != child) {
            return; // not a child of this node
        }
    } else {
        ZelCompTreeNode *x = m_firstChild;
        while (x && x != child) {
            prev = x;
            x = x->m_next;
        }
        if (!x) {
            return;
        }
    }
    if (prev) {
        prev->m_next = child->m_next;
    } else {
        m_firstChild = child->m_next;
    }
    if (last() == child) {
        setLast(prev);
    }
    child->m_next = nullptr;
    --m_childCount;
    if (m_wide) {
        m_index->erase(child->m_char.unicode());
    }
}

void ZelCompTreeNode::removeString(const QString &text)
{
    // A U+0000 inside the text would walk into an end marker of one of its
    // prefixes and remove that item instead.
    if (text.contains(QChar(0))) {
        return;
    }
    std::vector<ZelCompTreeNode *> path;
    path.reserve(size_t(text.size()) + 2);
    path.push_back(this);
    const qsizetype length = text.size() + 1;
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = i < text.size() ? text.at(i) : QChar(0);
        ZelCompTreeNode *child = path.back()->findChildMutable(c);
        if (!child) {
            break;
        }
        path.push_back(child);
    }
    // An inner node's weight is the sum over the items below it: take the
    // removed item's share off its path, or the weighted walk would keep
    // following branches whose heavy items are gone.
    if (path.size() == size_t(length) + 1) {
        const quint32 weight = path.back()->m_weight;
        for (size_t k = 1; k + 1 < path.size(); ++k) {
            path[k]->m_weight -= weight;
        }
    }
    for (size_t k = path.size() - 1; k >= 1; --k) {
        ZelCompTreeNode *n = path[k];
        if (n->m_childCount == 0) {
            path[k - 1]->unlinkChild(n);
            delete n;
        }
    }
}
