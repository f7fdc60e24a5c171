/*
 * Replaces every form of global operator new and delete so that each allocation goes through
 * malloc or aligned_alloc and each release through free. Each allocation raises a thread-local
 * count while a CountAllocations object is alive on the same thread. The object records the count
 * when it is built and reports the difference; counting is a depth, so nested objects keep
 * counting until the outermost one is destroyed.
 */
#include "AllocationCounter.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace
{
// Thread-local: allocations made on other threads, such as the audio callback, never reach this
// thread's count.
thread_local long allocations = 0;
// Number of live CountAllocations on this thread; allocations are counted while it is above zero.
thread_local int counting = 0;

void count()
{
    if (counting > 0)
        ++allocations;
}

void* allocate (std::size_t size)
{
    count();
    // A zero-byte request still gets a distinct non-null pointer, as operator new must return one;
    // failure throws like the standard form.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    count();
    // Alignment is raised to at least the pointer size, and the size is rounded up to a multiple
    // of it, as aligned_alloc requires: size 10 at alignment 16 gives (10 + 15) / 16 * 16 = 16;
    // size 0 counts as 1, so it also gives 16.
    const auto a = std::max (static_cast<std::size_t> (alignment), sizeof (void*));
    if (void* p = std::aligned_alloc (a, (std::max<std::size_t> (size, 1) + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}
} // namespace

// Every form of new and delete, so that each pair meets malloc and free.
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow forms are counted the same way but return malloc's null instead of throwing.
    count();
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    count();
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    // The throwing helper's bad_alloc becomes a null return here.
    try { return allocateAligned (size, a); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try { return allocateAligned (size, a); } catch (...) { return nullptr; }
}
// Every form of new above allocates with malloc or aligned_alloc, so every form of delete releases
// with free, whatever size or alignment it is given.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }

namespace hvtest
{
// Snapshots the running total and turns counting on for this thread.
CountAllocations::CountAllocations() : start (allocations) { ++counting; }
CountAllocations::~CountAllocations() { --counting; }
// Allocations made since construction, including those also counted by nested objects.
long CountAllocations::count() const { return allocations - start; }
} // namespace hvtest
