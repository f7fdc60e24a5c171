/*
 * Converts a tone-generator element between its full 240-byte block and a packed body that holds
 * only the sub-blocks its head bytes call for, and supplies the default image and default envelope
 * shapes. packedLayout alone decides which fixed-offset sub-blocks are present and in what order.
 * packedElementSize, packElementParameters and unpackElementParameters all call it, so size,
 * writer and reader agree. Packing copies the chosen sub-blocks back to back; unpacking reads the
 * head from the body's first four bytes and puts each sub-block back at its fixed offset.
 */
#include "voice/model/ElementParameters.h"

#include "voice/model/QRN_Sample.h"

#include <cstring>

namespace
{
// Offsets of the sub-blocks inside the 240-byte block.
constexpr size_t headOffset = 0, organOffset = 4, waveOffset = 36, amplitudeOffset = 56,
                 amplitude2Offset = 80, pitchOffset = 104, pitch2Offset = 116, filterOffset = 128,
                 pegOffset = 144, fegOffset = 160, aegOffset = 176, aeg2Offset = 192, plfoOffset = 208,
                 flfoOffset = 216, alfoOffset = 224, alfo2Offset = 232;

// A sub-block's byte offset inside the 240-byte block and its length.
struct BlockSpan
{
    size_t offset;
    size_t size;
};

// The sub-blocks of the packed body, in order, as selected by the head bytes.
// Returns the number of spans written to `spans` (at most 16).
int packedLayout (uint8_t blockFlags, uint8_t algorithm, uint8_t organMode, BlockSpan* spans)
{
    // Same masks as algType and hasOrganData in the header. The dual and second-envelope ranges
    // never overlap, so a layout holds at most 14 spans: algType 9 to 12 with organ data and every
    // flag on.
    const uint8_t alg = algorithm & 0x1F;
    const bool dual = alg == 14 || alg == 15;
    const bool second = alg >= 9 && alg <= 12;
    int n = 0;
    spans[n++] = {headOffset, 4};
    if ((organMode & 0x03) != 0)
        spans[n++] = {organOffset, 32};
    // Example: blockFlags 0x04, algType 0 and no organ data give head 4 + wave 20 + amplitude 24 +
    // pitch 12 + filter 16 + AEG 16 = 92 bytes.
    if (!dual)
        spans[n++] = {waveOffset, 20};
    spans[n++] = {amplitudeOffset, 24};
    if (dual)
        spans[n++] = {amplitude2Offset, 24};
    spans[n++] = {pitchOffset, 12};
    if (dual)
        spans[n++] = {pitch2Offset, 12};
    spans[n++] = {filterOffset, 16};
    if (blockFlags & ElementParameters::pegOnBit)
        spans[n++] = {pegOffset, 16};
    if (blockFlags & ElementParameters::fegOnBit)
        spans[n++] = {fegOffset, 16};
    if (blockFlags & ElementParameters::aegOnBit)
    {
        spans[n++] = {aegOffset, 16};
        // The second AEG and ALFO are present only together with their first ones, so with that
        // flag off neither is packed, whatever the algType.
        if (second)
            spans[n++] = {aeg2Offset, 16};
    }
    if (blockFlags & ElementParameters::plfoOnBit)
        spans[n++] = {plfoOffset, 8};
    if (blockFlags & ElementParameters::flfoOnBit)
        spans[n++] = {flfoOffset, 8};
    if (blockFlags & ElementParameters::alfoOnBit)
    {
        spans[n++] = {alfoOffset, 8};
        if (second)
            spans[n++] = {alfo2Offset, 8};
    }
    return n;
}

// clang-format off
constexpr std::array<uint8_t, ElementParameters::byteSize> defaultElementImage = {
    0x14, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // 0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // 16
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // 32
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x64, 0x80, 0x64, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, // 48
    0x81, 0x7F, 0xFF, 0x7F, 0x81, 0x7F, 0xFF, 0x80, 0x40, 0x00, 0x00, 0x00, 0x6E, 0x6E, 0x3C, 0x3C, // 64
    0x80, 0x64, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x81, 0x7F, 0xFF, 0x7F, 0x81, 0x7F, 0xFF, 0x80, // 80
    0x40, 0x00, 0x00, 0x00, 0x6E, 0x6E, 0x3C, 0x3C, 0x40, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // 96
    0x00, 0x00, 0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // 112
    0xFF, 0x7F, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7F, 0x00, 0x1E, 0x00, 0x00, 0x80, // 128
    0x00, 0x1F, 0x3C, 0x00, 0x7F, 0x80, 0x7F, 0x80, 0x7F, 0x40, 0x7F, 0x40, 0x00, 0x0A, 0x00, 0x00, // 144
    0x00, 0x1F, 0x3C, 0x00, 0x7F, 0x80, 0x7F, 0x80, 0x7F, 0x40, 0x7F, 0x40, 0x00, 0x0A, 0x00, 0x00, // 160
    0x00, 0x1F, 0x3C, 0x00, 0x7F, 0x80, 0x7F, 0x80, 0x7F, 0x40, 0x7F, 0x40, 0x00, 0x0A, 0x00, 0x00, // 176
    0x00, 0x1F, 0x3C, 0x00, 0x7F, 0x80, 0x7F, 0x80, 0x7F, 0x40, 0x7F, 0x40, 0x00, 0x0A, 0x00, 0x00, // 192
    0x20, 0x1E, 0x00, 0x00, 0x00, 0x7F, 0x7F, 0x7F, 0x20, 0x1E, 0x00, 0x00, 0x00, 0x7F, 0x7F, 0x7F, // 208
    0x20, 0x1E, 0x00, 0x00, 0x00, 0x7F, 0x7F, 0x7F, 0x20, 0x1E, 0x00, 0x00, 0x00, 0x7F, 0x7F, 0x7F, // 224
};
// clang-format on
} // namespace

const std::array<uint8_t, ElementParameters::byteSize>& ElementParameters::defaultImage()
{
    return defaultElementImage;
}

void ElementParameters::setDefaults()
{
    // Overwrites all 240 bytes, flags and head included.
    std::memcpy (bytes(), defaultElementImage.data(), byteSize);
}

bool ElementParameters::operator== (const ElementParameters& other) const
{
    return std::memcmp (bytes(), other.bytes(), byteSize) == 0;
}

bool SplitHead::operator== (const SplitHead& other) const
{
    // A whole-object byte compare; the size assert of 8 bytes leaves no padding bytes to compare.
    return std::memcmp (this, &other, sizeof (SplitHead)) == 0;
}

int32_t packedElementSize (const ElementParameters& parameters)
{
    // Sixteen entries hold any layout packedLayout produces.
    BlockSpan spans[16];
    const int n = packedLayout (parameters.blockFlags, parameters.algorithm, parameters.organMode, spans);
    int32_t size = 0;
    for (int i = 0; i < n; ++i)
        size += static_cast<int32_t> (spans[i].size);
    return size;
}

int32_t packElementParameters (uint8_t* destination, const ElementParameters& source,
                               const std::shared_ptr<QRN_Sample>& sample)
{
    BlockSpan spans[16];
    const int n = packedLayout (source.blockFlags, source.algorithm, source.organMode, spans);
    const uint8_t* from = source.bytes();
    size_t written = 0;
    for (int i = 0; i < n; ++i)
    {
        uint8_t* out = destination + written;
        std::memcpy (out, from + spans[i].offset, spans[i].size);
        // Only the copy in destination is adjusted; the source keeps its offsets. Fields 4, 8 and
        // 12 are startOffset, loopOffset and endOffset. The dual form has no wave span, so nothing
        // is added there.
        if (spans[i].offset == waveOffset && sample != nullptr)
        {
            // Offsets in a record are relative to its own sample; in a bank or
            // image they are absolute. Wrap-around arithmetic, as the format's.
            const uint32_t base = static_cast<uint32_t> (sample->dataOffset);
            for (size_t field : {size_t (4), size_t (8), size_t (12)})
                writeU32LE (out + field, readU32LE (out + field) + base);
        }
        written += spans[i].size;
    }
    return static_cast<int32_t> (written);
}

int32_t unpackElementParameters (const uint8_t* source, size_t available, ElementParameters& destination)
{
    // The layout is read from the head itself: source[0] is blockFlags, source[1] algorithm and
    // source[3] organMode, in the block's field order.
    if (available < 4)
        return -1;
    BlockSpan spans[16];
    const int n = packedLayout (source[0], source[1], source[3], spans);
    size_t total = 0;
    for (int i = 0; i < n; ++i)
        total += spans[i].size;
    // Checked before any copy, so a short body leaves destination untouched.
    if (total > available)
        return -1;

    uint8_t* to = destination.bytes();
    size_t read = 0;
    for (int i = 0; i < n; ++i)
    {
        // Sub-blocks absent from the body are not written, so they keep their old content.
        std::memcpy (to + spans[i].offset, source + read, spans[i].size);
        read += spans[i].size;
    }
    return static_cast<int32_t> (read);
}

EnvelopeBlock& envelopeBlockAt (ElementParameters& parameters, int index)
{
    // Any index other than 0 or 1, negatives included, gives the AEG; aeg2 is never returned.
    return index == 0 ? parameters.peg : index == 1 ? parameters.feg : parameters.aeg;
}

const EnvelopeBlock& envelopeBlockAt (const ElementParameters& parameters, int index)
{
    return index == 0 ? parameters.peg : index == 1 ? parameters.feg : parameters.aeg;
}

LfoBlock& lfoBlockAt (ElementParameters& parameters, int index)
{
    return index == 0 ? parameters.plfo : index == 1 ? parameters.flfo : parameters.alfo;
}

const LfoBlock& lfoBlockAt (const ElementParameters& parameters, int index)
{
    return index == 0 ? parameters.plfo : index == 1 ? parameters.flfo : parameters.alfo;
}

EnvelopeBlock makeEnvelopeDefaults (int kind, bool keepSustain, bool percussive)
{
    EnvelopeBlock e;
    // Every shape starts from the default image's AEG bytes, so fields not set below keep those
    // values.
    std::memcpy (&e, defaultElementImage.data() + aegOffset, sizeof (EnvelopeBlock));
    auto& s = e.segments;
    if (kind == 2)
    {
        // A percussive AEG always ends with sustain level 0; keepSustain keeps the image's sustain
        // level only for a non-percussive one.
        if (percussive)
        {
            s[EnvelopeBlock::decay].time = 40;
            s[EnvelopeBlock::sustain].level = 0;
            s[EnvelopeBlock::release].time = 64;
        }
        if (!keepSustain)
            s[EnvelopeBlock::sustain].level = 0;
    }
    else
    {
        // PEG and FEG shapes are flat, every level 0. Attack time 0 is written as bit 7 set, as
        // EnvelopeSegment describes.
        for (auto& segment : s)
            segment.level = 0;
        s[EnvelopeBlock::attack].time = 0x80;    // time 0
        s[EnvelopeBlock::hold].time = 64 | 0x80; // time 64, bit 7 set as well
        s[EnvelopeBlock::decay].time = 64;
        s[EnvelopeBlock::sustain].time = 64;
        s[EnvelopeBlock::release].time = 64;
    }
    return e;
}
