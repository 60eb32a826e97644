/*
 * Keeps strings in a tree with one character per node, where a child of character 0 marks the end
 * of an item and carries its weight. A narrow node chains its children by handles; one that
 * reaches wideChildCount children gets an index, whose number then replaces the first child's
 * handle. addString() walks down, creates what is missing and adds weight on the way, and
 * removeString() undoes this along the same path. A zone groups the nodes, indexes and shared end
 * markers of a tree, so that they can go at once.
 */
#include "zelcomptreenode_p.h"

#include "zelzoneallocator_p.h"

#include <QtGlobal>

#include <QtAlgorithms>

#include <algorithm>
#include <iterator>
#include <memory>

// Must be defined before s_nodeAllocator, which reads it during the same static initialization.
QSharedPointer<ZelZoneAllocator> ZelCompTreeNode::m_alloc(new ZelZoneAllocator(8192));
// Nodes of completion objects that outlive the static handle at process exit
// still go back to the allocator, which those objects keep alive. All nodes
// come from this one allocator, whose block table their handles name.
ZelZoneAllocator *const ZelCompTreeNode::s_nodeAllocator = ZelCompTreeNode::m_alloc.data();

static_assert(sizeof(ZelCompTreeNode) == 16, "a node is two handles, a weight, a character, a count and a flag");
static_assert(ZelCompTreeNode::wideChildCount >= 2 && ZelCompTreeNode::wideChildCount <= 255,
              "narrow nodes count their children in a byte");

namespace
{
// The lookup indexes by number (0 is none); left to the system at exit, so
// that objects destroyed after this file's statics still find them.
std::vector<ZelCompTreeChildIndex *> &indexTable()
{
    static auto *table = new std::vector<ZelCompTreeChildIndex *>(1, nullptr);
    return *table;
}

std::vector<quint32> &freeIndexNumbers()
{
    static auto *numbers = new std::vector<quint32>;
    return *numbers;
}
}

void *ZelCompTreeNode::operator new(size_t size)
{
    void *p = s_nodeAllocator->allocate(size);
    if (!p) {
        qBadAlloc();
    }
    return p;
}

void *ZelCompTreeNode::operator new(size_t size, ZelCompTreeZone *zone)
{
    void *p = zone ? s_nodeAllocator->allocate(size, zone->m_zone) : s_nodeAllocator->allocate(size);
    if (!p) {
        qBadAlloc();
    }
    return p;
}

void ZelCompTreeNode::operator delete(void *ptr)
{
    if (ptr) {
        s_nodeAllocator->deallocate(ptr);
    }
}

void ZelCompTreeNode::operator delete(void *ptr, ZelCompTreeZone *zone)
{
    Q_UNUSED(zone)
    operator delete(ptr);
}

// Returns the node and stores its handle. lastHandle() speaks of the latest allocation, so nothing
// may be allocated between the two calls.
ZelCompTreeNode *ZelCompTreeNode::create(QChar ch, ZelCompTreeZone *zone, Handle *handle)
{
    auto *node = new (zone) ZelCompTreeNode(ch);
    *handle = s_nodeAllocator->lastHandle();
    // Handle 0 means no node, so a node without a handle could not be linked.
    if (!*handle) {
        delete node;
        qBadAlloc();
    }
    return node;
}

// Finds a wide node's child by character through a hash table with linear probing, and the nearest
// smaller character, behind which a sorted insert goes, through a two-level bitmap. The order of
// the children stays in their sibling links.
struct ZelCompTreeChildIndex {
    // The zone's list of indexes, for releasing a whole tree at once.
    ZelCompTreeChildIndex *nextIndex = nullptr;
    // The pointer that points at this index, either the list head or the previous nextIndex, so
    // that it can be unlinked without a search; null outside a zone.
    ZelCompTreeChildIndex **prevLink = nullptr;
    // This index's number, which the node keeps in place of its first child.
    quint32 number = 0;
    // The ends and length of the children list.
    quint32 first = 0;
    quint32 last = 0;
    int count = 0;
    // The children list runs in ascending code unit order (the end marker,
    // character 0, first): then the nearest smaller character is also the
    // predecessor in the list.
    bool ordered = true;
    quint32 log2 = 0;
    // At most half the slots are used, so each probe run ends at a free one.
    quint32 used = 0;
    // A slot is free by its handle, not its key, since character 0 is a real key.
    std::unique_ptr<char16_t[]> keys;
    std::unique_ptr<quint32[]> nodes; // handles, 0 for a free slot
    // One bit for each of the 65536 code units; summary has one for each word here that is not 0.
    // Character 65 sets bit 1 of bits[1] and bit 1 of summary[0].
    quint64 bits[1024] = {};
    quint64 summary[16] = {};

    explicit ZelCompTreeChildIndex(quint32 capacityLog2)
    {
        allocate(capacityLog2);
        std::vector<quint32> &free = freeIndexNumbers();
        std::vector<ZelCompTreeChildIndex *> &table = indexTable();
        if (!free.empty()) {
            number = free.back();
            free.pop_back();
            table[number] = this;
        } else {
            number = quint32(table.size());
            table.push_back(this);
        }
    }

    // Gives the number back for reuse and unlinks the index, which moves the zone's list head on
    // when this was the first.
    ~ZelCompTreeChildIndex()
    {
        indexTable()[number] = nullptr;
        freeIndexNumbers().push_back(number);
        if (prevLink) {
            *prevLink = nextIndex;
            if (nextIndex) {
                nextIndex->prevLink = prevLink;
            }
        }
    }

    ZelCompTreeChildIndex(const ZelCompTreeChildIndex &) = delete;
    ZelCompTreeChildIndex &operator=(const ZelCompTreeChildIndex &) = delete;

    // Keeps the address of head, so the zone must stay in place while it has indexes.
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
        nodes.reset(new quint32[capacity]());
    }

    quint32 mask() const
    {
        return (quint32(1) << log2) - 1;
    }

    // The product wraps at 32 bits and its top log2 bits are the slot: of 16 slots, character 1
    // gets 9 and character 2 gets 3. log2 must not be 0, or the shift would be too wide.
    quint32 home(char16_t c) const
    {
        return (quint32(c) * 2654435769u) >> (32 - log2);
    }

    bool contains(char16_t c) const
    {
        return (bits[c >> 6] >> (c & 63)) & 1;
    }

    quint32 find(char16_t c) const
    {
        if (!contains(c)) {
            return 0;
        }
        // The bitmap has said that c is here, so the loop needs no other end.
        for (quint32 i = home(c);; i = (i + 1) & mask()) {
            if (nodes[i] && keys[i] == c) {
                return nodes[i];
            }
            Q_ASSERT(nodes[i]);
        }
    }

    void insert(char16_t c, quint32 node)
    {
        // Keeps the table at most half full: 16 slots take 8 characters, and the ninth doubles
        // them. The caller makes sure that c is not in yet, as a second entry would go unnoticed.
        if ((used + 1) * 2 > (quint32(1) << log2)) {
            grow();
        }
        place(c, node);
        ++used;
        bits[c >> 6] |= quint64(1) << (c & 63);
        summary[c >> 12] |= quint64(1) << ((c >> 6) & 63);
    }

    void place(char16_t c, quint32 node)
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
        std::unique_ptr<quint32[]> oldNodes = std::move(nodes);
        // home() depends on log2, so each entry needs a new place; the bitmaps go by character and
        // stay.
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
        // below() takes a set summary bit to mean a word that is not 0, so the bit goes with the
        // word's last character.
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
            // Distances are taken modulo the capacity, so runs may wrap around. With the gap at 4,
            // an entry at 5 with home 3 has 2 >= 1 and moves; with home 5 it has 0 and stays.
            if (((j - h) & mask()) >= ((j - gap) & mask())) {
                keys[gap] = keys[j];
                nodes[gap] = nodes[j];
                gap = j;
            }
        }
        nodes[gap] = 0;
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
        // First the lower bits of c's own word, then the nearest earlier word that the summary
        // shows in use. With 65 and 122 present, below(1024) finds nothing in word 16, then
        // summary bit 1, then bit 58 of bits[1]: 64 + 58 = 122.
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

namespace
{
ZelCompTreeChildIndex *indexAt(quint32 number)
{
    return indexTable()[number];
}
}

ZelCompTreeNode::~ZelCompTreeNode()
{
    // Breadth first through one queue threaded along the sibling links: each
    // node's children are appended to the queue before the node goes, so
    // nothing recurses, whatever the depth of the tree. Shared end markers
    // belong to the zone and never join the queue.
    Handle head = ownedFirst();
    // Read before dropIndex(), which deletes the index that knows a wide node's last child.
    Handle tail = head ? lastHandle() : 0;
    dropIndex();
    m_first = 0;
    m_count = 0;
    while (head) {
        ZelCompTreeNode *n = atMutable(head);
        const Handle first = n->ownedFirst();
        if (first) {
            atMutable(tail)->m_next = first;
            tail = n->lastHandle();
        }
        n->dropIndex();
        // Without children the node's own destructor, run by the delete below, has nothing to
        // walk.
        n->m_first = 0;
        n->m_count = 0;
        // Only read now: when n was the tail, its children have just been linked to it here.
        head = n->m_next;
        delete n;
    }
}

ZelCompTreeNode::Handle ZelCompTreeNode::ownedFirst() const
{
    if (m_wide) {
        return wideFirst();
    }
    return hasSharedMarker() ? 0 : m_first;
}

// Gives the node an end marker of its own with the same weight. A shared marker can hang under
// several leaves, so a sibling linked behind it would show in all of them.
void ZelCompTreeNode::unshareMarker(ZelCompTreeZone *zone)
{
    if (!hasSharedMarker()) {
        return;
    }
    const quint32 weight = at(m_first)->m_weight;
    Handle h = 0;
    create(QChar(0), zone, &h)->m_weight = weight;
    m_first = h;
}

ZelCompTreeZone::ZelCompTreeZone()
    : m_allocator(ZelCompTreeNode::s_nodeAllocator)
    , m_zone(m_allocator->createZone())
{
}

ZelCompTreeZone::~ZelCompTreeZone()
{
    // Each delete unlinks the index and so moves m_indexes on. The indexes are not in the zone's
    // blocks and have to go one by one.
    while (m_indexes) {
        delete m_indexes;
    }
    m_allocator->destroyZone(m_zone);
}

// Empties root without visiting the tree; root itself is not deleted. Pointers, handles and paths
// into the tree are void afterwards.
void ZelCompTreeZone::releaseTree(ZelCompTreeNode *root)
{
    root->dropIndex();
    root->m_first = 0;
    root->m_count = 0;
    while (m_indexes) {
        delete m_indexes;
    }
    // The markers go with the zone's blocks, so leafMarker() must not hand out their handles
    // again.
    std::fill(std::begin(m_sharedMarkers), std::end(m_sharedMarkers), 0);
    m_allocator->releaseZone(m_zone);
}

// Leaves whose weight is from 1 to sharedMarkerWeights use one marker per weight, made at the
// first request; weight 1 is in slot 0. For other weights each call makes a new marker.
quint32 ZelCompTreeZone::leafMarker(quint32 weight)
{
    const bool shareable = weight >= 1 && weight <= sharedMarkerWeights;
    if (shareable && m_sharedMarkers[weight - 1]) {
        return m_sharedMarkers[weight - 1];
    }
    quint32 h = 0;
    ZelCompTreeNode *marker = ZelCompTreeNode::create(QChar(0), this, &h);
    marker->m_weight = weight;
    if (shareable) {
        marker->m_shared = true;
        m_sharedMarkers[weight - 1] = h;
    }
    return h;
}

unsigned int ZelCompTreeZone::blockCount() const
{
    return m_allocator->zoneBlockCount(m_zone);
}

const ZelCompTreeNode *ZelCompTreeNode::findWide(QChar ch) const
{
    return at(indexAt(m_first)->find(ch.unicode()));
}

ZelCompTreeNode::Handle ZelCompTreeNode::wideFirst() const
{
    return indexAt(m_first)->first;
}

int ZelCompTreeNode::wideCount() const
{
    return indexAt(m_first)->count;
}

ZelCompTreeNode::Handle ZelCompTreeNode::lastHandle() const
{
    if (m_wide) {
        return indexAt(m_first)->last;
    }
    Handle last = 0;
    for (Handle h = m_first; h; h = at(h)->m_next) {
        last = h;
    }
    return last;
}

const ZelCompTreeNode *ZelCompTreeNode::lastChild() const
{
    return at(lastHandle());
}

ZelCompTreeNode::Handle ZelCompTreeNode::findHandle(QChar ch) const
{
    if (m_wide) {
        return indexAt(m_first)->find(ch.unicode());
    }
    for (Handle h = m_first; h; h = at(h)->m_next) {
        if (at(h)->m_char == ch) {
            return h;
        }
    }
    return 0;
}

void ZelCompTreeNode::buildIndex(ZelCompTreeZone *zone)
{
    // At least 16 slots and four for each child: 8 children get 32 slots, so log2 is 5.
    quint32 log2 = 4;
    while ((quint32(1) << log2) < quint32(m_count) * 4) {
        ++log2;
    }
    auto *index = new ZelCompTreeChildIndex(log2);
    index->first = m_first;
    index->count = m_count;
    int previous = -1;
    for (Handle h = m_first; h; h = at(h)->m_next) {
        const char16_t ch = at(h)->m_char.unicode();
        if (int(ch) <= previous) {
            index->ordered = false;
        }
        previous = ch;
        index->insert(ch, h);
        index->last = h;
    }
    if (zone) {
        index->linkInto(&zone->m_indexes);
    }
    // From here m_first is an index number, so the first child's handle had to be saved in the
    // index before. The index also keeps the count from now on.
    m_first = index->number;
    m_count = 0;
    m_wide = true;
}

// Turns m_first back into the first child's handle, which has to be read before the index goes,
// but leaves the count at 0.
void ZelCompTreeNode::dropIndex()
{
    if (!m_wide) {
        return;
    }
    ZelCompTreeChildIndex *index = indexAt(m_first);
    // Only asked when the children go too.
    m_first = index->first;
    m_count = 0;
    m_wide = false;
    delete index;
}

const ZelCompTreeNode *ZelCompTreeNode::childAt(int index) const
{
    const ZelCompTreeNode *c = firstChild();
    for (int i = 0; c && i < index; ++i) {
        c = at(c->m_next);
    }
    return index < 0 ? nullptr : c;
}

// Links child into the list behind prev, or in front for prev 0, and counts it. The index's table,
// bitmaps and ordered flag are left to the caller.
void ZelCompTreeNode::linkAfter(Handle prev, Handle child)
{
    ZelCompTreeNode *c = atMutable(child);
    ZelCompTreeChildIndex *index = m_wide ? indexAt(m_first) : nullptr;
    if (prev) {
        ZelCompTreeNode *p = atMutable(prev);
        c->m_next = p->m_next;
        p->m_next = child;
        if (index && index->last == prev) {
            index->last = child;
        }
    } else if (index) {
        c->m_next = index->first;
        index->first = child;
        if (!index->last) {
            index->last = child;
        }
    } else {
        c->m_next = m_first;
        m_first = child;
    }
    if (index) {
        ++index->count;
    } else {
        ++m_count;
    }
}

// Puts child behind the smaller characters when sorted, otherwise last. Its character must not be
// among the children yet.
void ZelCompTreeNode::linkChild(Handle child, bool sorted, ZelCompTreeZone *zone)
{
    const char16_t c = at(child)->m_char.unicode();
    auto scanBelow = [this, c]() {
        Handle prev = 0;
        for (Handle x = m_wide ? wideFirst() : m_first; x && at(x)->m_char.unicode() < c; x = at(x)->m_next) {
            prev = x;
        }
        return prev;
    };
    if (m_wide) {
        ZelCompTreeChildIndex *index = indexAt(m_first);
        Handle prev = 0;
        if (sorted && index->ordered) {
            const int below = index->below(c);
            prev = below < 0 ? 0 : index->find(char16_t(below));
        } else if (sorted) {
            prev = scanBelow();
        } else {
            if (index->last && at(index->last)->m_char.unicode() > c) {
                // A smaller character at the end, such as b behind d, ends the order for good;
                // later sorted inserts have to scan.
                index->ordered = false;
            }
            prev = index->last;
        }
        linkAfter(prev, child);
        index->insert(c, child);
        return;
    }
    linkAfter(sorted ? scanBelow() : lastHandle(), child);
    // Checked after linking, so that the index takes in the new child as well.
    if (m_count >= wideChildCount) {
        buildIndex(zone);
    }
}

// Adds increment to each character's node and to the end marker, so that an inner node weighs as
// much as the items below it. Empty texts and texts with a U+0000 are ignored.
void ZelCompTreeNode::addString(QStringView text, bool sorted, quint32 increment, ZelCompTreePath *path,
                                ZelCompTreeZone *zone)
{
    if (text.isEmpty() || ZelCompTree::containsNul(text)) {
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
        // The nodes hold the characters of the latest text: no copy of it
        // to keep.
        const qsizetype known = std::min(qsizetype(path->nodes.size()), text.size());
        // Nodes shared with the latest text need no child search: after abcd, the text abxy starts
        // at 2 and keeps a and b in the path. The path must belong to this root, and its nodes
        // must still exist.
        while (start < known && path->nodes[size_t(start)]->m_char == text.at(start)) {
            ZelCompTreeNode *n = path->nodes[size_t(start)];
            n->m_weight += increment;
            node = n;
            ++start;
        }
        path->nodes.resize(size_t(start));
    }
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        ZelCompTreeNode *child = node->findChildMutable(c);
        if (!child) {
            // A child is about to join the marker, which must be the node's own by then.
            node->unshareMarker(zone);
            Handle h = 0;
            child = create(c, zone, &h);
            node->linkChild(h, sorted, zone);
        }
        child->m_weight += increment;
        node = child;
        if (path) {
            path->nodes.push_back(child);
        }
    }
    if (zone && !node->m_wide && (node->m_count == 0 || node->hasSharedMarker())) {
        // A leaf: its marker is the zone's one of the item's new weight.
        const quint32 weight = node->m_count ? at(node->m_first)->m_weight + increment : increment;
        // A shared marker is exchanged, not changed: an item of weight 1 added again with 1 moves
        // from the marker of weight 1 to one of weight 2.
        node->m_first = zone->leafMarker(weight);
        node->m_count = 1;
        return;
    }
    ZelCompTreeNode *marker = node->findChildMutable(QChar(0));
    if (!marker) {
        Handle h = 0;
        marker = create(QChar(0), zone, &h);
        // The end marker always goes first, whatever the order.
        node->linkAfter(0, h);
        // linkAfter() left the table alone. The ordered flag still holds, since character 0 at the
        // front is the smallest.
        if (node->m_wide) {
            indexAt(node->m_first)->insert(0, h);
        } else if (node->m_count >= wideChildCount) {
            node->buildIndex(zone);
        }
    }
    marker->m_weight += increment;
}

// Takes the child out of the list and the index but does not delete it. A wide node stays wide,
// however few children are left.
void ZelCompTreeNode::unlinkChild(QChar ch)
{
    const Handle h = findHandle(ch);
    if (!h) {
        return;
    }
    ZelCompTreeNode *child = atMutable(h);
    ZelCompTreeChildIndex *index = m_wide ? indexAt(m_first) : nullptr;
    Handle prev = 0;
    if (index && index->ordered) {
        const int below = index->below(ch.unicode());
        prev = below < 0 ? 0 : index->find(char16_t(below));
    } else {
        for (Handle x = index ? index->first : m_first; x && x != h; x = at(x)->m_next) {
            prev = x;
        }
    }
    if (prev) {
        atMutable(prev)->m_next = child->m_next;
    } else if (index) {
        index->first = child->m_next;
    } else {
        m_first = child->m_next;
    }
    child->m_next = 0;
    if (index) {
        if (index->last == h) {
            index->last = prev;
        }
        --index->count;
        index->erase(ch.unicode());
    } else {
        --m_count;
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
    // One step more for the end marker: ab gives root, a, b and marker, 4 nodes for a length of 3.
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
    // From the bottom up, as a node can become empty when its child goes. With ab and abc stored,
    // removing abc takes its marker and c, while b keeps the marker of ab. The root, at 0, stays.
    for (size_t k = path.size() - 1; k >= 1; --k) {
        ZelCompTreeNode *n = path[k];
        if (n->childCount() == 0) {
            path[k - 1]->unlinkChild(n->m_char);
            // A shared marker belongs to the zone, and other leaves may still use it.
            if (!n->m_shared) {
                delete n;
            }
        }
    }
}
