/*
 * Hands out small pieces of memory by moving an offset through large malloc'ed blocks, either in a
 * default zone or in one the caller creates. Each block counts its live allocations. Its bytes are
 * reused or freed only when that count reaches zero, or when its whole zone is released. All
 * blocks hang on one chain from newest to oldest, and a hash index over their addresses leads
 * deallocate() from a pointer back to its block. Blocks are also numbered in a table, so that an
 * allocation can be named by a 32-bit handle as well as by its pointer.
 */
#include "zelzoneallocator_p.h"

#include "zelcompletion_debug.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace
{
constexpr size_t s_granularity = 8;
constexpr unsigned int s_minIndexSize = 1024;
constexpr unsigned int s_maxIndexSize = 65536;

// One malloc'ed block. refCount is the number of allocations not yet given back, not the bytes in
// use; older and newer link the blocks of all zones together.
struct MemBlock {
    size_t size = 0;
    unsigned int refCount = 0;
    char *begin = nullptr;
    MemBlock *older = nullptr;
    MemBlock *newer = nullptr;
    ZelZoneAllocator::Zone *zone = nullptr; // null: the default zone
    quint32 number = 0; // in the handle table
};

// Releases of at least this many blocks hand free memory back to the system.
constexpr unsigned int s_trimBlocks = 128;
}

// offset is where the next allocation goes in current. Without a current block it stands at
// blockSize + 1, so no size fits and a new block is started.
struct ZelZoneAllocator::Zone {
    MemBlock *current = nullptr;
    size_t offset = 0;
    unsigned int blocks = 0;
};

class ZelZoneAllocatorPrivate
{
public:
    using BlockList = std::vector<MemBlock *>;

    ZelZoneAllocator *q = nullptr;
    // Block memory by number (0 is no block), and the numbers free again.
    std::vector<char *> table{nullptr};
    std::vector<quint32> freeNumbers;

    void numberBlock(MemBlock *b)
    {
        if (!freeNumbers.empty()) {
            b->number = freeNumbers.back();
            freeNumbers.pop_back();
            table[b->number] = b->begin;
        } else {
            b->number = quint32(table.size());
            table.push_back(b->begin);
        }
        // push_back may have moved the table, so the allocator's raw pointer to it is refreshed
        // after every numbering.
        q->m_table = table.data();
    }

    void unnumberBlock(MemBlock *b)
    {
        table[b->number] = nullptr;
        freeNumbers.push_back(b->number);
    }

    // The default zone's current block and offset.
    MemBlock *currentBlock = nullptr;
    // The newest block of any zone: the head of the chain.
    MemBlock *newest = nullptr;
    size_t blockSize = 1;
    size_t blockOffset = 0;
    unsigned int log2 = 0;
    unsigned int blockCount = 0;
    BlockList **blockIndex = nullptr;
    unsigned int indexSize = 0;
    // The index is built by the first deallocate(), so allocating and releasing zones alone never
    // pays for it. While this is set, the lists may lack new blocks or hold deleted ones and must
    // not be read.
    bool indexDirty = true;

    unsigned int keyOf(uintptr_t address) const
    {
        // indexSize is a power of two, so the mask acts as a modulo. Blocks far apart can share a
        // key, which is why deallocate() still compares address ranges.
        return static_cast<unsigned int>((address >> log2) & (indexSize - 1));
    }

    void insertBlock(MemBlock *b)
    {
        b->newer = nullptr;
        b->older = newest;
        if (newest) {
            newest->newer = b;
        }
        newest = b;
        ++blockCount;
        if (blockIndex) {
            // More than about four blocks a slot calls for a larger index: with 1024 slots, the
            // 4100th block marks it dirty and the next deallocate() rebuilds it with 8192. At the
            // maximum size the lists just grow longer.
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
        // malloc does not align blocks to blockSize, so a block can straddle two slots and is
        // filed under both. With 4096-byte blocks, one beginning at 0x12340010 ends at 0x12341010
        // and is listed for 0x12340000 and 0x12341000.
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
        // Must come before indexSize changes, since it walks the old array by the old size. It
        // frees only the lists and never looks into the blocks they point to, which may be gone
        // already.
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
        for (MemBlock *b = newest; b; b = b->older) {
            addToIndex(b);
        }
    }

    void deleteBlock(MemBlock *b)
    {
        // A dirty index is left alone, as it is rebuilt from the chain before its next use.
        if (!indexDirty && blockIndex) {
            removeFromIndex(b);
        }
        if (b->older) {
            b->older->newer = b->newer;
        }
        if (b->newer) {
            b->newer->older = b->older;
        }
        if (newest == b) {
            newest = b->older;
        }
        if (b->zone) {
            if (b->zone->current == b) {
                b->zone->current = nullptr;
                b->zone->offset = blockSize + 1;
            }
            --b->zone->blocks;
        } else if (currentBlock == b) {
            currentBlock = nullptr;
            blockOffset = blockSize + 1;
        }
        unnumberBlock(b);
        std::free(b->begin);
        delete b;
        --blockCount;
    }
};

ZelZoneAllocator::ZelZoneAllocator(size_t blockSize)
    : d(new ZelZoneAllocatorPrivate)
{
    d->q = this;
    // Rounds up to a power of two, which keyOf() and the handles rely on: 1000 becomes 1024 with
    // log2 10. The bound on log2 keeps the shift from overflowing to zero and looping forever.
    while (d->blockSize < blockSize && d->log2 < sizeof(size_t) * 8 - 1) {
        d->blockSize <<= 1;
        ++d->log2;
    }
    // A block holds 2^(log2 - 3) granules of 8 bytes, so this many low bits of a handle hold the
    // offset: 9 bits, mask 511, for 4096-byte blocks.
    m_handleShift = d->log2 > 3 ? d->log2 - 3 : 0;
    m_handleMask = m_handleShift < 32 ? (quint32(1) << m_handleShift) - 1 : ~quint32(0);
    m_table = d->table.data();
    // Past the end, so that the first allocation always starts a block.
    d->blockOffset = d->blockSize + 1;
}

ZelZoneAllocator::~ZelZoneAllocator()
{
    d->deleteIndex();
    MemBlock *b = d->newest;
    while (b) {
        MemBlock *older = b->older;
        std::free(b->begin);
        delete b;
        b = older;
    }
}

void *ZelZoneAllocator::allocate(size_t size)
{
    return allocate(size, nullptr);
}

void *ZelZoneAllocator::allocate(size_t size, Zone *zone)
{
    // Cleared first, so that a failed allocation does not leave the previous one's handle behind.
    m_lastHandle = 0;
    // Round up to the granularity; sizes near SIZE_MAX are refused below
    // instead of wrapping to a small number.
    if (size > d->blockSize) {
        qCDebug(ZEL_COMPLETION_LOG, "ZelZoneAllocator: allocating more than %zu bytes", d->blockSize);
        return nullptr;
    }
    size = (size + s_granularity - 1) & ~(s_granularity - 1);
    // References, so that the code below updates the chosen zone's own state. If malloc fails they
    // are unchanged, and smaller requests can still use the old block.
    MemBlock *&current = zone ? zone->current : d->currentBlock;
    size_t &offset = zone ? zone->offset : d->blockOffset;
    if (!current || size + offset > d->blockSize) {
        // Only reached with blocks smaller than a granule: 3 bytes pass the first check against a
        // 4-byte block but round up to 8.
        if (size > d->blockSize) {
            qCDebug(ZEL_COMPLETION_LOG, "ZelZoneAllocator: allocating more than %zu bytes", d->blockSize);
            return nullptr;
        }
        auto *b = new MemBlock;
        b->size = d->blockSize;
        b->zone = zone;
        b->begin = static_cast<char *>(std::malloc(d->blockSize));
        if (!b->begin) {
            delete b;
            return nullptr;
        }
        d->insertBlock(b);
        d->numberBlock(b);
        if (zone) {
            ++zone->blocks;
        }
        current = b;
        offset = 0;
    }
    void *result = current->begin + offset;
    ++current->refCount;
    // Handles hold the block number above the offset in granules; blocks
    // past what fits get none.
    const quint64 number = current->number;
    // With 4096-byte blocks, offset 40 in block 3 gives (3 << 9) | 5 = 1541. Block numbers start
    // at 1, so 0 is free to mean no handle.
    m_lastHandle = (m_handleShift < 32 && (number >> (32 - m_handleShift)) == 0)
        ? quint32((number << m_handleShift) | (offset >> 3))
        : 0;
    offset += size;
    return result;
}

ZelZoneAllocator::Zone *ZelZoneAllocator::createZone()
{
    auto *zone = new Zone;
    zone->offset = d->blockSize + 1;
    return zone;
}

void ZelZoneAllocator::releaseZone(Zone *zone)
{
    if (!zone) {
        return;
    }
    const unsigned int released = zone->blocks;
    // Walks the chain of all zones, stopping once deleteBlock() has counted this zone's blocks
    // down to zero. The older link is read first because deleteBlock() frees b.
    for (MemBlock *b = d->newest; b && zone->blocks;) {
        MemBlock *older = b->older;
        if (b->zone == zone) {
            d->deleteBlock(b);
        }
        b = older;
    }
    // The zone stays usable: its next allocation starts a new block.
    zone->current = nullptr;
    zone->offset = d->blockSize + 1;
#ifdef __GLIBC__
    // Blocks freed one by one stay with the C library's heap; after a big
    // list is cleared the process should shrink back.
    if (released >= s_trimBlocks) {
        malloc_trim(0);
    }
#else
    Q_UNUSED(released)
#endif
}

unsigned int ZelZoneAllocator::zoneBlockCount(const Zone *zone) const
{
    return zone ? zone->blocks : 0;
}

void ZelZoneAllocator::destroyZone(Zone *zone)
{
    releaseZone(zone);
    delete zone;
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
        // Any address inside the block will do, not just the start of an allocation. A pointer
        // from elsewhere, or null, matches no block and is ignored.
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
    // An emptied current block is kept and filled again from its start, which saves a free and a
    // malloc when allocations come and go. Other blocks get no further allocations, so they are
    // freed at once.
    if (--found->refCount == 0) {
        if (found->zone && found == found->zone->current) {
            found->zone->offset = 0;
        } else if (!found->zone && found == d->currentBlock) {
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
