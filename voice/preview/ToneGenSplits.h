#pragma once
// The split heads at the start of a voice image and the search for the splits
// a note falls into. The image comes from files: without a last-head mark the
// walk stops at the image's end or where the first body begins, and a split
// whose body offset or body blocks lie outside the image is passed over.
#include "voice/model/ByteOrder.h"
#include "voice/model/ElementParameters.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Bits of a split head's range word (bytes 0-3, low byte first).
constexpr uint32_t sameNoteRetriggerBit = 0x80;  // first head only
constexpr uint32_t keySelectBit = 0x8000;        // first head: key select; second: from the drum entry
constexpr uint32_t lastHeadBit = 0x800000;

// A split that matched, with the velocity range the element start needs.
struct SplitMatch
{
    int head = 0;
    int lowestVelocity = 1, highestVelocity = 127;
    // The element's packed body in the image (its envelope and LFO blocks stay there).
    const uint8_t* body = nullptr;
    // Highest - lowest + 1; under key select it can be 0 or less.
    int velocityWidth() const { return highestVelocity - lowestVelocity + 1; }
};

inline uint32_t splitHeadRange (const uint8_t* image, size_t bytes, int head)
{
    const size_t at = size_t (head) * 8;
    return image == nullptr || at + 8 > bytes ? 0 : readU32LE (image + at);
}

// Calls visit (match, element) for every split whose range holds the key and
// velocity, in head order. Normally lowestKey - 1 < key <= highestKey (and so
// for velocities); with inclusiveLow the stored lower bounds match too (key
// select). The element is unpacked over the default image. Allocates nothing.
template <typename Visit>
void forEachMatchingSplit (const uint8_t* image, size_t bytes, int key, int velocity, bool inclusiveLow, Visit&& visit)
{
    if (image == nullptr)
        return;
    // The heads end at the image's end and before the first body they point to.
    size_t heads = bytes / 8;
    for (size_t h = 0; h < heads; ++h)
    {
        const uint8_t* head = image + h * 8;
        const uint32_t range = splitHeadRange (image, bytes, int (h));
        const int keyBelow = int (range & 0x7F), velocityBelow = int ((range >> 8) & 0x7F);
        const int keyHigh = int ((range >> 16) & 0x7F), velocityHigh = int ((range >> 24) & 0x7F);
        const int slack = inclusiveLow ? 1 : 0;
        const bool matches = keyBelow < key + slack && key <= keyHigh && velocityBelow < velocity + slack
                             && velocity <= velocityHigh;
        const uint64_t offset = uint64_t (readU32LE (head + 4)) * 4;
        heads = std::min<uint64_t> (heads, std::max<uint64_t> (offset / 8, h + 1));
        if (matches)
        {
            ElementParameters element;
            std::memcpy (element.bytes(), ElementParameters::defaultImage().data(), ElementParameters::byteSize);
            if (offset < bytes && unpackElementParameters (image + offset, bytes - size_t (offset), element) >= 0)
                visit (SplitMatch { int (h), velocityBelow + 1, velocityHigh, image + offset }, element);
        }
        if ((range & lastHeadBit) != 0)
            break;
    }
}
