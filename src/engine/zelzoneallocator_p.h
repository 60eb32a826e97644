#ifndef ZELZONEALLOCATOR_P_H
#define ZELZONEALLOCATOR_P_H

#include "zelcompletion_export.h"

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

    /** @p size bytes, or null when the rounded size exceeds the block size. */
    void *allocate(size_t size);
    /** Gives back memory from allocate(); addresses of no block are ignored. */
    void deallocate(void *ptr);

    // The benchmarks read these two from builds without test exports.
    /** The block size in bytes (a power of two). */
    ZELCOMPLETION_EXPORT size_t blockSize() const;
    /** The number of blocks currently held. */
    ZELCOMPLETION_EXPORT unsigned int blockCount() const;

private:
    std::unique_ptr<ZelZoneAllocatorPrivate> const d;
};

#endif // ZELZONEALLOCATOR_P_H
