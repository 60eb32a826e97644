#include "zelzoneallocator_p.h"

#include "zelcompletion_debug.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
constexpr size_t s_granularity = 8;
constexpr unsigned int s_minIndexSize = 1024;
constexpr unsigned int s_maxIndexSize = 65536;

struct MemBlock {
    size_t size = 0;
    unsigned int refCount = 0;
    char *begin = nullptr;
    MemBlock *older = nullptr;
    MemBlock *newer = nullptr;
};
}

class ZelZoneAllocatorPrivate
{
public:
    using BlockList = std::vector<MemBlock *>;

    MemBlock *currentBlock = nullptr;
    size_t blockSize = 1;
    size_t blockOffset = 0;
    unsigned int log2 = 0;
    unsigned int blockCount = 0;
    BlockList **blockIndex = nullptr;
    unsigned int indexSize = 0;
    bool indexDirty = true;

    unsigned int keyOf(uintptr_t address) const
    {
        return static_cast<unsigned int>((address >> log2) & (indexSize - 1));
    }

    void insertBlock(MemBlock *b)
    {
        b->newer = nullptr;
        b->older = currentBlock;
        if (currentBlock) {
            currentBlock->newer = b;
        }
        currentBlock = b;
        ++blockCount;
        if (blockIndex) {
            if (indexSize < blockCount / 4 && indexSize < s_maxIndexSize) {
                indexDirty = true;
            } else if (!indexDirty) {
                addToIndex(b);
            }
        }
    }

    void addToIndex(MemBlock *b)
    {
        const uintptr_t begin = reinterpret_cast<uintptr_t>(b->begin);
        const uintptr_t end = begin + blockSize;
        for (uintptr_t a = begin & ~(uintptr_t(blockSize) - 1); a < end; a += blockSize) {
            BlockList *&list = blockIndex[keyOf(a)];
            if (!list) {
                list = new BlockList;
            }
            list->push_back(b);
        }
    }

    void removeFromIndex(MemBlock *b)
    {
        const uintptr_t begin = reinterpret_cast<uintptr_t>(b->begin);
        const uintptr_t end = begin + blockSize;
        for (uintptr_t a = begin & ~(uintptr_t(blockSize) - 1); a < end; a += blockSize) {
            BlockList *list = blockIndex[keyOf(a)];
            if (!list) {
                continue;
            }
            for (auto it = list->begin(); it != list->end(); ++it) {
                if (*it == b) {
                    list->erase(it);
                    break;
                }
            }
        }
    }

    void deleteIndex()
    {
        if (!blockIndex) {
            return;
        }
        for (unsigned int i = 0; i < indexSize; ++i) {
            delete blockIndex[i];
        }
        delete[] blockIndex;
        blockIndex = nullptr;
    }

    void rebuildIndex()
    {
        deleteIndex();
        unsigned int size = 1;
        while (size < blockCount) {
            size <<= 1;
        }
        if (size < s_minIndexSize) {
            size = s_minIndexSize;
        } else if (size > s_maxIndexSize) {
            size = s_maxIndexSize;
        }
        indexSize = size;
        blockIndex = new BlockList *[indexSize]();
        indexDirty = false;
        for (MemBlock *b = currentBlock; b; b = b->older) {
            addToIndex(b);
        }
    }

    void deleteBlock(MemBlock *b)
    {
        if (!indexDirty && blockIndex) {
            removeFromIndex(b);
        }
        if (b->older) {
            b->older->newer = b->newer;
        }
        if (b->newer) {
            b->newer->older = b->older;
        }
        if (currentBlock == b) {
            currentBlock = b->older;
        }
        std::free(b->begin);
        delete b;
        --blockCount;
    }
};

ZelZoneAllocator::ZelZoneAllocator(size_t blockSize)
    : d(new ZelZoneAllocatorPrivate)
{
    while (d->blockSize < blockSize && d->log2 < sizeof(size_t) * 8 - 1) {
        d->blockSize <<= 1;
        ++d->log2;
    }
    // Past the end, so that the first allocation always starts a block.
    d->blockOffset = d->blockSize + 1;
}

ZelZoneAllocator::~ZelZoneAllocator()
{
    d->deleteIndex();
    MemBlock *b = d->currentBlock;
    while (b) {
        MemBlock *older = b->older;
        std::free(b->begin);
        delete b;
        b = older;
    }
}

void *ZelZoneAllocator::allocate(size_t size)
{
    // Round up to the granularity; sizes near SIZE_MAX are refused below
    // instead of wrapping to a small number.
    if (size > d->blockSize) {
        qCDebug(ZEL_COMPLETION_LOG, "ZelZoneAllocator: allocating more than %zu bytes", d->blockSize);
        return nullptr;
    }
    size = (size + s_granularity - 1) & ~(s_granularity - 1);
    if (size + d->blockOffset > d->blockSize) {
        if (size > d->blockSize) {
            qCDebug(ZEL_COMPLETION_LOG, "ZelZoneAllocator: allocating more than %zu bytes", d->blockSize);
            return nullptr;
        }
        auto *b = new MemBlock;
        b->size = d->blockSize;
        b->begin = static_cast<char *>(std::malloc(d->blockSize));
        if (!b->begin) {
            delete b;
            return nullptr;
        }
        d->insertBlock(b);
        d->blockOffset = 0;
    }
    void *result = d->currentBlock->begin + d->blockOffset;
    ++d->currentBlock->refCount;
    d->blockOffset += size;
    return result;
}

void ZelZoneAllocator::deallocate(void *ptr)
{
    if (d->indexDirty) {
        d->rebuildIndex();
    }
    const uintptr_t p = reinterpret_cast<uintptr_t>(ptr);
    const ZelZoneAllocatorPrivate::BlockList *list = d->blockIndex[d->keyOf(p)];
    if (!list) {
        return;
    }
    MemBlock *found = nullptr;
    for (MemBlock *b : *list) {
        const uintptr_t begin = reinterpret_cast<uintptr_t>(b->begin);
        if (begin <= p && p < begin + b->size) {
            found = b;
            break;
        }
    }
    if (!found) {
        return;
    }
    if (found->refCount == 0) {
        return; // freed twice: keep the count from wrapping
    }
    if (--found->refCount == 0) {
        if (found == d->currentBlock) {
            d->blockOffset = 0;
        } else {
            d->deleteBlock(found);
        }
    }
}

size_t ZelZoneAllocator::blockSize() const
{
    return d->blockSize;
}

unsigned int ZelZoneAllocator::blockCount() const
{
    return d->blockCount;
}
