#pragma once
// Little-endian numbers of the device container and the one-touch block. Every
// read is checked against the end of the bytes and throws ContainerReadFault,
// which the readers turn into their failure result.
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace containerbytes
{
struct ContainerReadFault : std::runtime_error
{
    ContainerReadFault() : std::runtime_error ("container read fault") {}
};

inline uint8_t byteAt (const std::vector<uint8_t>& bytes, int64_t at)
{
    if (at < 0 || at >= (int64_t) bytes.size())
        throw ContainerReadFault();
    return bytes[(size_t) at];
}

inline uint16_t wordAt (const std::vector<uint8_t>& bytes, int64_t at)
{
    return static_cast<uint16_t> (byteAt (bytes, at) | byteAt (bytes, at + 1) << 8);
}

inline uint32_t longAt (const std::vector<uint8_t>& bytes, int64_t at)
{
    return wordAt (bytes, at) | (uint32_t) wordAt (bytes, at + 2) << 16;
}

inline void putWord (std::vector<uint8_t>& out, size_t value)
{
    out.push_back (static_cast<uint8_t> (value));
    out.push_back (static_cast<uint8_t> (value >> 8));
}
} // namespace containerbytes
