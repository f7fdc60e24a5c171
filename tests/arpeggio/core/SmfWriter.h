/*
 * Builds Standard MIDI File bytes in memory. Track collects events with absolute ticks. body()
 * turns them into delta-timed bytes, each delta written as a variable-length number. chunk wraps
 * any body in a four-letter tag with a big-endian 32-bit length, header builds the MThd chunk from
 * it, and file joins the header with one MTrk chunk per track. Nothing is checked: channels, notes
 * and velocities are cast straight to bytes.
 */
#pragma once
// A small Standard MIDI File writer for the tests: tracks of events at
// absolute ticks, written in tick order (events at the same tick in the order
// they were added) with their delta times.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace smf
{
using Bytes = std::vector<uint8_t>;

// Writes a MIDI variable-length number as 7-bit groups, most significant first, with the high bit
// set on every byte but the last. For example 240 splits into 0x70 and 0x01 and is written 0x81
// 0x70. The do-while makes 0 a single 0x00 byte, and five groups cover 32 bits.
inline void appendNumber (Bytes& out, uint32_t value)
{
    uint8_t groups[5];
    int count = 0;
    do
    {
        groups[count++] = uint8_t (value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count-- > 0)
        out.push_back (uint8_t (groups[count] | (count > 0 ? 0x80 : 0)));
}

// Writes the lowest `bytes` bytes of value, most significant first. For example 480 in two bytes
// is 0x01 0xE0.
inline void appendBE (Bytes& out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back (uint8_t (value >> (8 * i)));
}

class Track
{
public:
    // Any bytes at a tick; running status is the caller's business.
    Track& raw (int32_t tick, Bytes message)
    {
        items.push_back ({ tick, std::move (message) });
        return *this;
    }
    Track& on (int32_t tick, int channel, int note, int velocity = 100)
    {
        return raw (tick, { uint8_t (0x90 | channel), uint8_t (note), uint8_t (velocity) });
    }
    Track& off (int32_t tick, int channel, int note, int velocity = 64)
    {
        return raw (tick, { uint8_t (0x80 | channel), uint8_t (note), uint8_t (velocity) });
    }
    Track& note (int32_t tick, int32_t length, int channel, int note, int velocity = 100)
    {
        on (tick, channel, note, velocity);
        // The note ends with a note-on of velocity 0 at tick + length rather than a note-off
        // status.
        return raw (tick + length, { uint8_t (0x90 | channel), uint8_t (note), 0 });
    }
    Track& meta (int32_t tick, int type, const Bytes& data)
    {
        Bytes m { 0xFF, uint8_t (type) };
        appendNumber (m, uint32_t (data.size()));
        m.insert (m.end(), data.begin(), data.end());
        return raw (tick, m);
    }
    Track& tempo (int32_t tick, uint32_t microseconds)
    {
        // Microseconds per quarter as three big-endian bytes; 500000 is 120 beats per minute.
        return meta (tick, 0x51, { uint8_t (microseconds >> 16), uint8_t (microseconds >> 8), uint8_t (microseconds) });
    }
    Track& timeSignature (int32_t tick, int numerator, int exponent)
    {
        // The denominator is a power of two, so exponent 2 means quarters. It is followed by the
        // fixed values 24 and 8.
        return meta (tick, 0x58, { uint8_t (numerator), uint8_t (exponent), 24, 8 });
    }
    Track& marker (int32_t tick, const std::string& text) { return meta (tick, 0x06, Bytes (text.begin(), text.end())); }
    // status F0 or F7, then the length and exactly these bytes.
    Track& sysex (int32_t tick, uint8_t status, const Bytes& data)
    {
        Bytes m { status };
        appendNumber (m, uint32_t (data.size()));
        m.insert (m.end(), data.begin(), data.end());
        return raw (tick, m);
    }
    Track& program (int32_t tick, int channel, int program)
    {
        return raw (tick, { uint8_t (0xC0 | channel), uint8_t (program) });
    }

    // The chunk body, with an end-of-track event after the last one.
    Bytes body (bool endOfTrack = true) const
    {
        auto sorted = items;
        // A stable sort keeps events that share a tick in the order they were added. This lets a
        // note's end and the next note's start at the same tick stay in that order.
        std::stable_sort (sorted.begin(), sorted.end(), [] (const Item& a, const Item& b) { return a.tick < b.tick; });
        Bytes out;
        int32_t last = 0;
        for (const auto& item : sorted)
        {
            // Each delta is measured from the previous event's tick, starting from 0.
            appendNumber (out, uint32_t (item.tick - last));
            out.insert (out.end(), item.bytes.begin(), item.bytes.end());
            last = item.tick;
        }
        if (endOfTrack)
            out.insert (out.end(), { 0x00, 0xFF, 0x2F, 0x00 });
        return out;
    }

private:
    struct Item
    {
        int32_t tick;
        Bytes bytes;
    };
    std::vector<Item> items;
};

inline Bytes chunk (const char* tag, const Bytes& body)
{
    Bytes out (tag, tag + 4);
    appendBE (out, uint32_t (body.size()), 4);
    out.insert (out.end(), body.begin(), body.end());
    return out;
}

inline Bytes header (int format, int tracks, int division)
{
    Bytes body;
    appendBE (body, uint32_t (format), 2);
    appendBE (body, uint32_t (tracks), 2);
    appendBE (body, uint32_t (division), 2);
    return chunk ("MThd", body);
}

inline Bytes file (int division, const std::vector<Track>& tracks, int format = -1)
{
    // A format of 0 or more is used as given. Otherwise one track gives format 0 and any other
    // count gives 1.
    Bytes out = header (format >= 0 ? format : (tracks.size() == 1 ? 0 : 1), int (tracks.size()), division);
    for (const auto& track : tracks)
    {
        const Bytes c = chunk ("MTrk", track.body());
        out.insert (out.end(), c.begin(), c.end());
    }
    return out;
}
} // namespace smf
