#pragma once
// The 156-byte sample entry of an instrument image: which sample a split
// plays, its frame positions and rate, and the split's element number.
#include "voice/model/ByteOrder.h"

#include <cstddef>
#include <string>

struct R8iSampleEntry
{
    static constexpr size_t byteSize = 156;
    static constexpr size_t nameSize = 128;

    uint8_t sampleName[nameSize]; // 8-bit characters, zero-filled
    uint8_t extension[3];         // "wav"
    uint8_t entryFormat;          // written as 2
    U32LE startFrame;
    U32LE loopStartFrame;
    U32LE endFrame;    // loop end and end of the played data
    uint8_t marker[2]; // 0x7F 0x7F
    U32LE entryRate;
    uint8_t reserved150[3];
    uint8_t elementNumber; // 0 = none
    uint8_t reserved154[2];

    // Zeros except extension "wav", entryFormat 2, the two 0x7F bytes and rate 44,100.
    void setDefaults();

    // The name up to its first zero byte (at most 128 bytes).
    std::string getSampleName() const;
    // Stores at most 128 bytes of the name and zero-fills the rest.
    void setSampleName (const std::string& name);

    uint8_t* bytes() { return reinterpret_cast<uint8_t*> (this); }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*> (this); }

    bool operator== (const R8iSampleEntry& other) const;
    bool operator!= (const R8iSampleEntry& other) const { return !(*this == other); }
};

static_assert (sizeof (R8iSampleEntry) == R8iSampleEntry::byteSize && alignof (R8iSampleEntry) == 1);
static_assert (offsetof (R8iSampleEntry, startFrame) == 132);
static_assert (offsetof (R8iSampleEntry, entryRate) == 146);
static_assert (offsetof (R8iSampleEntry, elementNumber) == 153);
