#pragma once
// Counts the heap allocations the calling thread makes while one of these
// lives (the test program's operator new counts them).
namespace hvtest
{
class CountAllocations
{
public:
    CountAllocations();
    ~CountAllocations();
    long count() const;

private:
    long start;
};
} // namespace hvtest
