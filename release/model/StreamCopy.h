#pragma once
// Copying file bytes piece by piece into a streamed writer (shared/FileUtils.h
// writeFileStreamed), so that no part of an expansion file is held whole in
// memory.
#include "platform/FileIO.h"

#include <juce_core/juce_core.h>

#include <cstdint>

// Copies exactly `length` bytes of the stream from its current position;
// false when the stream ends early or a write fails.
bool copyStreamBytes (juce::InputStream& in, uint64_t length, const FileChunkWriter& write);
// Copies the whole file, which must hold exactly `expectedSize` bytes; false
// when it is no regular file or cannot be opened, is shorter or longer, or a
// write fails.
bool copyWholeFile (const juce::File& file, uint64_t expectedSize, const FileChunkWriter& write);
// Writes `length` zero bytes.
bool writeZeroBytes (uint64_t length, const FileChunkWriter& write);
