/*
 * Works on the entry through its raw 156 bytes: defaults start from all zeros, the name is a
 * zero-padded 128-byte field, and equality compares every byte, reserved ones included.
 */
#include "voice/model/R8iSampleEntry.h"

#include <algorithm>
#include <cstring>

void R8iSampleEntry::setDefaults()
{
    std::memset (bytes(), 0, byteSize);
    std::memcpy (extension, "wav", 3);
    entryFormat = 2;
    marker[0] = 0x7F;
    marker[1] = 0x7F;
    entryRate.set (44100);
}

std::string R8iSampleEntry::getSampleName() const
{
    const auto* end = std::find (sampleName, sampleName + nameSize, uint8_t (0));
    return std::string (reinterpret_cast<const char*> (sampleName), static_cast<size_t> (end - sampleName));
}

void R8iSampleEntry::setSampleName (const std::string& name)
{
    std::memset (sampleName, 0, nameSize);
    // A 128-byte name leaves no zero byte, so reading it back stops at the field's end.
    std::memcpy (sampleName, name.data(), std::min (name.size(), nameSize));
}

bool R8iSampleEntry::operator== (const R8iSampleEntry& other) const
{
    return std::memcmp (bytes(), other.bytes(), byteSize) == 0;
}
