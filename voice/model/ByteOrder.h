#pragma once
// Little-endian fields of the instrument, sound-bank and WAV formats.
// Everything is assembled byte by byte, so no read depends on alignment or on
// the host's byte order.
#include <cstddef>
#include <cstdint>
#include <cstring>

inline uint16_t readU16LE (const uint8_t* p)
{
    return static_cast<uint16_t> (p[0] | (p[1] << 8));
}

inline uint32_t readU32LE (const uint8_t* p)
{
    return static_cast<uint32_t> (p[0]) | (static_cast<uint32_t> (p[1]) << 8) |
           (static_cast<uint32_t> (p[2]) << 16) | (static_cast<uint32_t> (p[3]) << 24);
}

inline void writeU16LE (uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t> (v);
    p[1] = static_cast<uint8_t> (v >> 8);
}

inline void writeU32LE (uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t> (v);
    p[1] = static_cast<uint8_t> (v >> 8);
    p[2] = static_cast<uint8_t> (v >> 16);
    p[3] = static_cast<uint8_t> (v >> 24);
}

// A 16-bit little-endian field inside a byte-exact block (alignment 1).
struct U16LE
{
    uint8_t b[2];

    uint16_t get() const { return readU16LE (b); }
    void set (uint16_t v) { writeU16LE (b, v); }
};

// A 32-bit little-endian field inside a byte-exact block (alignment 1).
struct U32LE
{
    uint8_t b[4];

    uint32_t get() const { return readU32LE (b); }
    void set (uint32_t v) { writeU32LE (b, v); }
};

static_assert (sizeof (U16LE) == 2 && alignof (U16LE) == 1);
static_assert (sizeof (U32LE) == 4 && alignof (U32LE) == 1);

// Bounded reading of a byte buffer: every read states its length first and
// fails instead of passing the end.
class ByteReader
{
public:
    ByteReader (const uint8_t* data, size_t size, size_t position = 0)
        : bytes (data), length (size), pos (position)
    {
    }

    size_t position() const { return pos; }
    size_t size() const { return length; }
    size_t remaining() const { return pos <= length ? length - pos : 0; }
    bool canRead (size_t count) const { return pos <= length && count <= length - pos; }
    const uint8_t* current() const { return bytes + pos; }

    bool skip (size_t count)
    {
        if (!canRead (count))
            return false;
        pos += count;
        return true;
    }

    bool read (void* destination, size_t count)
    {
        if (!canRead (count))
            return false;
        if (count > 0)
            std::memcpy (destination, bytes + pos, count);
        pos += count;
        return true;
    }

    bool readU16 (uint16_t& v)
    {
        if (!canRead (2))
            return false;
        v = readU16LE (bytes + pos);
        pos += 2;
        return true;
    }

    bool readU32 (uint32_t& v)
    {
        if (!canRead (4))
            return false;
        v = readU32LE (bytes + pos);
        pos += 4;
        return true;
    }

    // True when the next bytes are the given four-character tag (and they exist).
    bool matchTag (const char* tag) const { return canRead (4) && std::memcmp (bytes + pos, tag, 4) == 0; }

private:
    const uint8_t* bytes;
    size_t length;
    size_t pos;
};
