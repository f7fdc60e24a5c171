#pragma once
// The live parameter messages as the keyboard receives them, built from their
// values, for the tests that check what the keyboard got.
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace livemsg
{
using Bytes = std::vector<std::uint8_t>;

inline Bytes sysEx (std::initializer_list<uint8_t> body)
{
    Bytes b { 0xF0, 0x00, 0x3D, 0x71 };
    b.insert (b.end(), body);
    b.push_back (0xF7);
    return b;
}
inline Bytes insertType (int t, int s) { return sysEx ({ 0x00, 0x05, 0x00, 0x04, 0x01, uint8_t (t), uint8_t (s) }); }
inline Bytes insertParameter (int p, int v)
{
    return sysEx ({ 0x00, 0x05, 0x01, 0x04, 0x01, uint8_t (p), uint8_t ((v >> 7) & 0x7F), uint8_t (v & 0x7F) });
}
inline Bytes eqType (int t) { return sysEx ({ 0x00, 0x05, 0x00, 0x06, 0x23, uint8_t (t), 0x00 }); }
inline Bytes eqParameter (int p, int v)
{
    return sysEx ({ 0x00, 0x05, 0x01, 0x06, 0x23, uint8_t (p), uint8_t ((v >> 7) & 0x7F), uint8_t (v & 0x7F) });
}
inline Bytes reverb (int v) { return sysEx ({ 0x00, 0x03, 0x00, 0x01, 0x23, uint8_t (v) }); }
inline Bytes chorus (int v) { return sysEx ({ 0x00, 0x03, 0x00, 0x02, 0x23, uint8_t (v) }); }
} // namespace livemsg
