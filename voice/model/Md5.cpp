/*
 * Computes MD5 digests incrementally. update feeds whole 64-byte blocks to transform and keeps any
 * partial block in buffer, with bitCount telling how much of buffer is filled. hexDigest pads a
 * copy of the state, caches the 16 digest bytes until the next update and formats them as hex.
 * transform is the compression step that both use.
 */
#include "voice/model/Md5.h"

#include <algorithm>
#include <cstring>

namespace
{
// clang-format off
constexpr uint32_t sineTable[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

constexpr int shifts[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 5, 9,  14, 20, 5, 9,  14, 20,
    5, 9,  14, 20, 5, 9,  14, 20, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};
// clang-format on

inline uint32_t rotateLeft (uint32_t x, int n)
{
    // The shift table holds only values from 4 to 23, so n is never 0 and a shift by 32 never
    // occurs.
    return (x << n) | (x >> (32 - n));
}
} // namespace

Md5::Md5() : state{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476} {}

void Md5::transform (uint32_t s[4], const uint8_t block[64])
{
    uint32_t m[16];
    // Message words are assembled little-endian, as MD5 requires.
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<uint32_t> (block[i * 4]) | (static_cast<uint32_t> (block[i * 4 + 1]) << 8) |
               (static_cast<uint32_t> (block[i * 4 + 2]) << 16) |
               (static_cast<uint32_t> (block[i * 4 + 3]) << 24);

    uint32_t a = s[0], b = s[1], c = s[2], d = s[3];
    for (int i = 0; i < 64; ++i)
    {
        uint32_t f;
        int g;
        // Each group of 16 steps has its own mixing function and its own order of message words.
        // For example, step 17 reads word (5 × 17 + 1) % 16 = 6.
        if (i < 16)
        {
            f = (b & c) | (~b & d);
            g = i;
        }
        else if (i < 32)
        {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        }
        else if (i < 48)
        {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        }
        else
        {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const uint32_t next = b + rotateLeft (a + f + sineTable[i] + m[g], shifts[i]);
        // The four words rotate on every step, with the new value entering as b.
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // The block's result is added to the running state rather than replacing it, so each block
    // builds on all earlier ones.
    s[0] += a;
    s[1] += b;
    s[2] += c;
    s[3] += d;
}

void Md5::update (const void* bytes, size_t count)
{
    if (count == 0)
        return;
    digestCurrent = false;
    const auto* in = static_cast<const uint8_t*> (bytes);
    // used is taken before bitCount grows, so it counts the bytes already waiting in buffer.
    size_t used = static_cast<size_t> ((bitCount / 8) % 64);
    bitCount += static_cast<uint64_t> (count) * 8;

    if (used > 0)
    {
        // Example: with 60 bytes waiting and 10 added, 4 complete the buffer, which is then
        // transformed, and the other 6 are kept for later.
        const size_t take = std::min (count, 64 - used);
        std::memcpy (buffer + used, in, take);
        in += take;
        count -= take;
        used += take;
        if (used < 64)
            return;
        transform (state, buffer);
    }
    // Full blocks are hashed straight from the input, without copying them into buffer.
    while (count >= 64)
    {
        transform (state, in);
        in += 64;
        count -= 64;
    }
    if (count > 0)
        std::memcpy (buffer, in, count);
}

std::string Md5::hexDigest()
{
    if (!digestCurrent)
    {
        // Complete a copy, so that more bytes can still be added afterwards.
        uint32_t s[4] = {state[0], state[1], state[2], state[3]};
        uint8_t block[64];
        const size_t used = static_cast<size_t> ((bitCount / 8) % 64);
        std::memcpy (block, buffer, used);
        block[used] = 0x80;
        // Padding is 0x80, then zeros up to byte 56, then the 64-bit bit count. With 56 or more
        // bytes waiting there is no room for the count, so the padded block is hashed and a second
        // block of zeros carries the count. With 55 waiting, the 0x80 lands at byte 55 and the
        // count still fits.
        if (used + 1 > 56)
        {
            std::memset (block + used + 1, 0, 64 - used - 1);
            transform (s, block);
            std::memset (block, 0, 56);
        }
        else
        {
            std::memset (block + used + 1, 0, 56 - used - 1);
        }
        // The bit count is stored little-endian in the last 8 bytes.
        for (int i = 0; i < 8; ++i)
            block[56 + i] = static_cast<uint8_t> (bitCount >> (8 * i));
        transform (s, block);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                digest[i * 4 + j] = static_cast<uint8_t> (s[i] >> (8 * j));
        digestCurrent = true;
    }

    static const char digits[] = "0123456789abcdef";
    std::string hex (32, '0');
    for (int i = 0; i < 16; ++i)
    {
        hex[static_cast<size_t> (i * 2)] = digits[digest[i] >> 4];
        hex[static_cast<size_t> (i * 2 + 1)] = digits[digest[i] & 0x0F];
    }
    return hex;
}

std::string Md5::hexOf (const void* bytes, size_t count)
{
    Md5 md5;
    md5.update (bytes, count);
    return md5.hexDigest();
}
