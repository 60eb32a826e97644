#ifndef ZELZONEALLOCATOR_P_H
#define ZELZONEALLOCATOR_P_H

#include "zelcompletion_export.h"

#include <QtGlobal>

#include <cstddef>
#include <memory>

class ZelZoneAllocatorPrivate;

/**
 * Hands out small pieces of memory from large blocks and gives a block back
 * to the heap when the last piece in it has been freed.
 *
 * Pieces are rounded up to multiples of 8 bytes. Requests larger than the
 * block size are refused with a null result. Not thread-safe.
 */
class ZELCOMPLETION_AUTOTEST_EXPORT ZelZoneAllocator
{
public:
    /** Creates an allocator whose blocks are @p blockSize rounded up to a power of two. */
    explicit ZelZoneAllocator(size_t blockSize);
    /** Frees every block, whether or not its pieces were given back. */
    ~ZelZoneAllocator();

    ZelZoneAllocator(const ZelZoneAllocator &) = delete;
    ZelZoneAllocator &operator=(const ZelZoneAllocator &) = delete;

    /**
     * A set of blocks of their own: pieces allocated in a zone never share a
     * block with pieces of another zone (or of the default one), so that
     * one long-lived piece pins no other zone's memory, and releaseZone()
     * gives all of them back at once.
     */
    struct Zone;

    /** @p size bytes, or null when the rounded size exceeds the block size. */
    void *allocate(size_t size);
    /** As allocate(), from the blocks of @p zone (null: the default ones). */
    void *allocate(size_t size, Zone *zone);
    /** Gives back memory from allocate(); addresses of no block are ignored. */
    void deallocate(void *ptr);

    /** A new, empty zone. */
    Zone *createZone();
    /**
     * Frees every block of @p zone at once, whether or not its pieces were
     * given back; the zone stays usable. Large releases also hand the freed
     * memory back to the system.
     */
    void releaseZone(Zone *zone);
    /** Releases @p zone and deletes it. */
    void destroyZone(Zone *zone);
    /** The number of blocks @p zone holds. */
    unsigned int zoneBlockCount(const Zone *zone) const;

    /**
     * A 32-bit name of the piece the latest allocate() handed out (its
     * block's number and its offset in the block), 0 when there was none
     * or the numbers ran out. Valid as long as the piece is.
     */
    quint32 lastHandle() const
    {
        return m_lastHandle;
    }
    /** The piece of handle @p handle (not 0). */
    char *pieceAt(quint32 handle) const
    {
        return m_table[handle >> m_handleShift] + (size_t(handle & m_handleMask) << 3);
    }

    // The benchmarks read these two from builds without test exports.
    /** The block size in bytes (a power of two). */
    ZELCOMPLETION_EXPORT size_t blockSize() const;
    /** The number of blocks currently held. */
    ZELCOMPLETION_EXPORT unsigned int blockCount() const;

private:
    friend class ZelZoneAllocatorPrivate;
    std::unique_ptr<ZelZoneAllocatorPrivate> const d;
    // Block memory by block number, for pieceAt().
    char **m_table = nullptr;
    quint32 m_handleShift = 0;
    quint32 m_handleMask = 0;
    quint32 m_lastHandle = 0;
};

#endif // ZELZONEALLOCATOR_P_H
