#include "zelcomptreenode_p.h"

#include "zelzoneallocator_p.h"

#include <QtGlobal>

#include <algorithm>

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

void ZelCompTreeNode::operator delete(void *ptr)
{
    if (ptr) {
        nodeAllocator()->deallocate(ptr);
    }
}

ZelCompTreeNode::~ZelCompTreeNode()
{
    // Breadth first through one queue threaded along the sibling links: each
    // node's children are appended to the queue before the node goes, so
    // nothing recurses, whatever the depth of the tree.
    ZelCompTreeNode *head = m_firstChild;
    ZelCompTreeNode *tail = m_lastChild;
    m_firstChild = m_lastChild = nullptr;
    m_childCount = 0;
    while (head) {
        ZelCompTreeNode *n = head;
        if (n->m_firstChild) {
            tail->m_next = n->m_firstChild;
            tail = n->m_lastChild;
            n->m_firstChild = n->m_lastChild = nullptr;
            n->m_childCount = 0;
        }
        head = n->m_next;
        delete n;
    }
}

const ZelCompTreeNode *ZelCompTreeNode::childAt(int index) const
{
    const ZelCompTreeNode *c = m_firstChild;
    for (int i = 0; c && i < index; ++i) {
        c = c->m_next;
    }
    return index < 0 ? nullptr : c;
}

void ZelCompTreeNode::addString(const QString &text, bool sorted, quint32 increment, ZelCompTreePath *path)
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
            child = new ZelCompTreeNode(c);
            if (sorted) {
                ZelCompTreeNode *prev = nullptr;
                for (ZelCompTreeNode *x = node->m_firstChild; x && x->m_char.unicode() < c.unicode(); x = x->m_next) {
                    prev = x;
                }
                if (prev) {
                    child->m_next = prev->m_next;
                    prev->m_next = child;
                    if (node->m_lastChild == prev) {
                        node->m_lastChild = child;
                    }
                } else {
                    child->m_next = node->m_firstChild;
                    node->m_firstChild = child;
                    if (!node->m_lastChild) {
                        node->m_lastChild = child;
                    }
                }
            } else {
                if (node->m_lastChild) {
                    node->m_lastChild->m_next = child;
                } else {
                    node->m_firstChild = child;
                }
                node->m_lastChild = child;
            }
            ++node->m_childCount;
        }
        child->m_weight += increment;
        node = child;
        if (path) {
            path->nodes.push_back(child);
        }
    }
    ZelCompTreeNode *marker = node->findChildMutable(QChar(0));
    if (!marker) {
        marker = new ZelCompTreeNode(QChar(0));
        marker->m_next = node->m_firstChild;
        node->m_firstChild = marker;
        if (!node->m_lastChild) {
            node->m_lastChild = marker;
        }
        ++node->m_childCount;
    }
    marker->m_weight += increment;
}

void ZelCompTreeNode::unlinkChild(ZelCompTreeNode *child)
{
    ZelCompTreeNode *prev = nullptr;
    for (ZelCompTreeNode *x = m_firstChild; x; prev = x, x = x->m_next) {
        if (x != child) {
            continue;
        }
        if (prev) {
            prev->m_next = x->m_next;
        } else {
            m_firstChild = x->m_next;
        }
        if (m_lastChild == x) {
            m_lastChild = prev;
        }
        x->m_next = nullptr;
        --m_childCount;
        return;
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
