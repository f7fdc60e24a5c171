#pragma once
// This system's whole-file calls: the size of a regular file, reading one
// whole, and replacing one through a temporary file beside it and a rename, so
// that a failed write leaves the old file as it was. No shared state: safe on
// any thread (two writers on one file at once are not guarded against).
#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The size of a regular file in bytes, 64-bit; nothing for a folder, a named
// pipe, a device, a missing file or one whose size cannot be read.
std::optional<uint64_t> regularFileSize (const juce::File& file);

// The whole file; empty for anything but a readable regular file. Made for
// uint8_t and char.
template <typename Byte>
std::vector<Byte> readWholeFile (const juce::File& file);
// Up to `capacity` bytes from the start of the file into `bytes`, for a caller
// that keeps its own memory: the count read (less for a shorter file);
// nothing for anything but a readable regular file.
std::optional<size_t> readFileInto (const juce::File& file, void* bytes, size_t capacity);
// A stream over a regular file, for a caller that reads it piece by piece;
// null for anything else (opened as the reads above open it, so a named pipe
// or a device is refused without blocking). Its length is taken at the open.
std::unique_ptr<juce::InputStream> openRegularFileStream (const juce::File& file);

// Hands one piece of the new content to the file; false once a write failed.
using FileChunkWriter = std::function<bool (const void* data, size_t length)>;

// Replaces the file with what the producer writes (it returns false to give
// up), creating missing parent folders. The bytes go to a temporary file beside
// the target that is synced and renamed over it; anything but success removes
// the temporary file and returns false. A folder is never replaced.
bool replaceFileContents (const juce::File& target, const std::function<bool (const FileChunkWriter& write)>& produce);
// The same for one block of bytes (false for null data with a length).
bool replaceFileBytes (const juce::File& target, const void* data, size_t length);
