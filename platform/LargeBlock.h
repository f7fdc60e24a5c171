#pragma once
// Memory for a large buffer that is filled in one sweep: a sample pool, a
// whole file read for parsing. No shared state: safe on any thread.
#include <cstddef>
#include <cstdint>
#include <memory>

// `bytes` bytes, not zeroed; null when the memory cannot be had. On Linux a
// block of 2 MiB or more asks for 2 MiB pages: filling fresh memory then
// costs one page fault per 2 MiB instead of one per 4 KiB, which is most of
// the time of filling it.
std::shared_ptr<uint8_t[]> allocateLargeBlock (size_t bytes);
