#include "voice/model/QRN_WaveDecoder.h"

#include "voice/model/ByteOrder.h"

#include <algorithm>
#include <cstring>

QRN_WaveDecoder::QRN_WaveDecoder (const uint8_t* bytes, uint32_t length)
{
    valid = parse (bytes, length);
}

void QRN_WaveDecoder::reset()
{
    rootKey = 60;
    hasLoop = false;
    loopStart = 0;
    loopEnd = 0;
    riffSize = formatChunkSize = sampleRate = byteRate = 0;
    formatTag = 0;
    channels = blockAlign = bitsPerSample = 0;
    data.clear();
    left.clear();
    right.clear();
}

bool QRN_WaveDecoder::parse (const uint8_t* bytes, uint32_t length)
{
    reset();
    if (bytes == nullptr || length < 12)
        return false;
    if (std::memcmp (bytes, "RIFF", 4) != 0 || std::memcmp (bytes + 8, "WAVE", 4) != 0)
        return false;
    riffSize = readU32LE (bytes + 4);

    if (length < 36 || std::memcmp (bytes + 12, "fmt ", 4) != 0)
        return false;
    formatChunkSize = readU32LE (bytes + 16);
    formatTag = readU16LE (bytes + 20);
    channels = static_cast<int16_t> (readU16LE (bytes + 22));
    sampleRate = readU32LE (bytes + 24);
    byteRate = readU32LE (bytes + 28);
    blockAlign = static_cast<int16_t> (readU16LE (bytes + 32));
    bitsPerSample = static_cast<int16_t> (readU16LE (bytes + 34));

    // 64-bit positions: no declared size can wrap the walk past the buffer.
    const uint64_t limit = std::min<uint64_t> (uint64_t (riffSize) + 8, length);
    uint64_t pos = 20 + uint64_t (formatChunkSize);

    while (pos + 8 <= limit)
    {
        const uint8_t* id = bytes + pos;
        const uint64_t size = readU32LE (bytes + pos + 4);
        pos += 8;
        const uint64_t available = std::min (size, limit - pos);

        if (std::memcmp (id, "data", 4) == 0)
            data.assign (bytes + pos, bytes + pos + available);
        else if (std::memcmp (id, "smpl", 4) == 0)
            readSamplerChunk (bytes + pos, available);

        const uint64_t end = pos + size;
        if (end > limit)
            break;
        // An odd chunk is followed by a pad byte, unless its writer left the
        // pad out (then the next chunk's id starts right there).
        if ((size & 1) != 0 && !(end < limit && bytes[end] != 0))
            pos = end + 1;
        else
            pos = end;
    }

    splitChannels();
    return true;
}

void QRN_WaveDecoder::readSamplerChunk (const uint8_t* payload, uint64_t size)
{
    // Only the low byte of the unity note is used, so a 13-byte chunk is
    // enough and nothing past it is read.
    if (size >= 13)
        rootKey = payload[12];
    if (size >= 32 && readU32LE (payload + 28) != 0)
    {
        if (size >= 48)
            loopStart = readU32LE (payload + 44);
        if (size >= 52)
        {
            loopEnd = readU32LE (payload + 48);
            hasLoop = true;
        }
    }
}

void QRN_WaveDecoder::splitChannels()
{
    if (channels != 2)
        return;
    // Below 8 bits a sample is no whole byte: there is nothing to split (and
    // no width to divide by); the callers reject such files by their width.
    const int bytesPerSample = bitsPerSample / 8;
    if (bytesPerSample <= 0)
        return;
    const size_t width = static_cast<size_t> (bytesPerSample);
    const size_t frames = (data.size() / 2) / width;
    left.reserve (frames * width);
    right.reserve (frames * width);
    const uint8_t* p = data.data();
    for (size_t f = 0; f < frames; ++f)
    {
        left.insert (left.end(), p, p + width);
        p += width;
        right.insert (right.end(), p, p + width);
        p += width;
    }
}
