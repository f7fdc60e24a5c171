#pragma once
// Builds small WAV files in memory from tables of chunks.
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wavfix
{
using Bytes = std::vector<uint8_t>;

inline void putU16 (Bytes& b, uint32_t v)
{
    b.push_back (uint8_t (v));
    b.push_back (uint8_t (v >> 8));
}

inline void putU32 (Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back (uint8_t (v >> (8 * i)));
}

inline void putU32At (Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t (i)] = uint8_t (v >> (8 * i));
}

struct Chunk
{
    std::string id;
    Bytes payload;
    std::optional<uint32_t> declaredSize{}; // written instead of the payload size
    bool writePad = true;                   // a pad byte after an odd payload
    uint8_t padValue = 0;
};

// The 16-byte PCM "fmt " payload.
inline Bytes formatPayload (uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits)
{
    Bytes b;
    putU16 (b, tag);
    putU16 (b, channels);
    putU32 (b, rate);
    const uint32_t blockAlign = uint32_t (channels) * uint32_t (bits / 8);
    putU32 (b, rate * blockAlign);
    putU16 (b, blockAlign);
    putU16 (b, bits);
    return b;
}

// The 40-byte extensible "fmt " payload (format tag 0xFFFE, PCM sub-format).
inline Bytes extensibleFormatPayload (uint16_t channels, uint32_t rate, uint16_t bits)
{
    Bytes b = formatPayload (0xFFFE, channels, rate, bits);
    putU16 (b, 22);                      // extension size
    putU16 (b, bits);                    // valid bits
    putU32 (b, channels == 2 ? 3u : 4u); // channel mask
    const uint8_t pcmGuid[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    b.insert (b.end(), pcmGuid, pcmGuid + 16);
    return b;
}

// A "smpl" payload with the unity note and loops, cut or zero-extended to `size` bytes.
inline Bytes samplerPayload (uint32_t unityNote, uint32_t loopCount, uint32_t loopStart, uint32_t loopEnd,
                             size_t size)
{
    Bytes b;
    for (int i = 0; i < 3; ++i)
        putU32 (b, 0); // manufacturer, product, sample period
    putU32 (b, unityNote);
    for (int i = 0; i < 3; ++i)
        putU32 (b, 0); // pitch fraction, SMPTE format and offset
    putU32 (b, loopCount);
    putU32 (b, 0); // sampler data
    putU32 (b, 0); // cue id
    putU32 (b, 0); // loop type
    putU32 (b, loopStart);
    putU32 (b, loopEnd);
    putU32 (b, 0); // fraction
    putU32 (b, 0); // play count
    b.resize (size, 0);
    return b;
}

// Frames of a ramp: byte k of the data is (k * 7 + 3) & 0xFF.
inline Bytes rampData (size_t bytes)
{
    Bytes b (bytes);
    for (size_t k = 0; k < bytes; ++k)
        b[k] = uint8_t (k * 7 + 3);
    return b;
}

// "RIFF" size "WAVE", then "fmt " and the chunks in order.
inline Bytes buildWav (const Bytes& fmtPayload, const std::vector<Chunk>& chunks,
                       std::optional<uint32_t> riffSize = std::nullopt)
{
    Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    putU32 (b, uint32_t (fmtPayload.size()));
    b.insert (b.end(), fmtPayload.begin(), fmtPayload.end());
    for (const auto& c : chunks)
    {
        b.insert (b.end(), c.id.begin(), c.id.begin() + 4);
        putU32 (b, c.declaredSize.value_or (uint32_t (c.payload.size())));
        b.insert (b.end(), c.payload.begin(), c.payload.end());
        if ((c.payload.size() & 1) != 0 && c.writePad)
            b.push_back (c.padValue);
    }
    putU32At (b, 4, riffSize.value_or (uint32_t (b.size() - 8)));
    return b;
}

// A copy on the heap of exactly the file's size, so that the sanitizer sees
// any read past its end.
struct ExactBuffer
{
    explicit ExactBuffer (const Bytes& b, size_t length)
        : size (length), data (new uint8_t[length > 0 ? length : 1])
    {
        if (length > 0)
            std::memcpy (data.get(), b.data(), length);
    }
    size_t size;
    std::unique_ptr<uint8_t[]> data;
};
} // namespace wavfix
