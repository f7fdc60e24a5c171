#pragma once
// Incremental MD5 (RFC 1321): sample fingerprints and the names under which
// identical samples are found. The digest can be read between updates; more
// bytes may be added afterwards.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Md5
{
public:
    Md5();

    void update (const void* bytes, size_t count);

    // 32 lower-case hexadecimal characters of the digest of everything added so far.
    std::string hexDigest();

    // The hexadecimal digest of one buffer.
    static std::string hexOf (const void* bytes, size_t count);
    static std::string hexOf (const std::vector<uint8_t>& bytes)
    {
        return hexOf (bytes.data(), bytes.size());
    }

private:
    static void transform (uint32_t state[4], const uint8_t block[64]);

    uint32_t state[4];
    uint64_t bitCount = 0;
    uint8_t buffer[64] = {};
    uint8_t digest[16] = {};
    bool digestCurrent = false;
};
