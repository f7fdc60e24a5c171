/*
 * Returns buffers through shared_ptr with a deleter that matches the allocation: aligned_alloc and
 * free for large blocks on Linux, array new otherwise.
 */
#include "platform/LargeBlock.h"

#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

std::shared_ptr<uint8_t[]> allocateLargeBlock (size_t bytes)
{
#if defined(__linux__)
    constexpr size_t hugePage = size_t (2) << 20;
    if (bytes >= hugePage)
    {
        // aligned_alloc needs a size that is a multiple of the alignment, so 3 MiB is rounded up
        // to 4 MiB.
        const size_t rounded = (bytes + hugePage - 1) / hugePage * hugePage;
        auto* block = static_cast<uint8_t*> (std::aligned_alloc (hugePage, rounded));
        if (block == nullptr)
            return nullptr;
        ::madvise (block, rounded, MADV_HUGEPAGE); // a hint: without it the block works the same
        return std::shared_ptr<uint8_t[]> (block, [] (uint8_t* b) { std::free (b); });
    }
#endif
    auto* block = new (std::nothrow) uint8_t[bytes];
    if (block == nullptr)
        return nullptr;
    return std::shared_ptr<uint8_t[]> (block);
}
