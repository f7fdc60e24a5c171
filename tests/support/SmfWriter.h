#pragma once
// A small Standard MIDI File writer for the tests, independent of the readers
// and writers under test. A track holds events at absolute ticks and writes
// them in tick order, events at the same tick in the order they were added,
// with 64-bit delta times. Its end-of-track event follows the last event
// unless the test puts it somewhere with end() or leaves it out.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace smf
{
using Bytes = std::vector<uint8_t>;

inline void appendNumber (Bytes& out, uint64_t value)
{
    uint8_t groups[10];
    int count = 0;
    do
    {
        groups[count++] = uint8_t (value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count-- > 0)
        out.push_back (uint8_t (groups[count] | (count > 0 ? 0x80 : 0)));
}

inline void appendBE (Bytes& out, uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back (uint8_t (value >> (8 * i)));
}

inline Bytes chunk (const std::string& tag, const Bytes& body)
{
    Bytes out (tag.begin(), tag.end());
    appendBE (out, body.size(), 4);
    out.insert (out.end(), body.begin(), body.end());
    return out;
}

class Track
{
public:
    // Any bytes at a tick; running status is the caller's business.
    Track& raw (int64_t tick, const Bytes& message)
    {
        items.push_back ({ tick, pool.size(), message.size() });
        pool.insert (pool.end(), message.begin(), message.end());
        return *this;
    }
    Track& noteOn (int64_t tick, int channel, int note, int velocity = 100)
    {
        return raw (tick, { uint8_t (0x90 | channel), uint8_t (note), uint8_t (velocity) });
    }
    Track& noteOff (int64_t tick, int channel, int note, int velocity = 64)
    {
        return raw (tick, { uint8_t (0x80 | channel), uint8_t (note), uint8_t (velocity) });
    }
    // A note-on and, length ticks later, its note-off.
    Track& note (int64_t tick, int64_t length, int channel, int note, int velocity = 100)
    {
        noteOn (tick, channel, note, velocity);
        return noteOff (tick + length, channel, note);
    }
    Track& control (int64_t tick, int channel, int controller, int value)
    {
        return raw (tick, { uint8_t (0xB0 | channel), uint8_t (controller), uint8_t (value) });
    }
    Track& program (int64_t tick, int channel, int program)
    {
        return raw (tick, { uint8_t (0xC0 | channel), uint8_t (program) });
    }
    Track& meta (int64_t tick, int type, const Bytes& data)
    {
        Bytes m { 0xFF, uint8_t (type) };
        appendNumber (m, data.size());
        m.insert (m.end(), data.begin(), data.end());
        return raw (tick, m);
    }
    Track& tempo (int64_t tick, uint32_t microseconds)
    {
        Bytes data;
        appendBE (data, microseconds, 3);
        return meta (tick, 0x51, data);
    }
    Track& timeSignature (int64_t tick, int numerator, int exponent)
    {
        return meta (tick, 0x58, { uint8_t (numerator), uint8_t (exponent), 24, 8 });
    }
    Track& marker (int64_t tick, const std::string& text) { return meta (tick, 0x06, Bytes (text.begin(), text.end())); }
    // status F0 or F7, then the length and exactly these bytes.
    Track& sysex (int64_t tick, uint8_t status, const Bytes& data)
    {
        Bytes m { status };
        appendNumber (m, data.size());
        m.insert (m.end(), data.begin(), data.end());
        return raw (tick, m);
    }
    // The end-of-track event at this tick instead of after the last event.
    Track& end (int64_t tick)
    {
        ending = explicitEnd;
        return meta (tick, 0x2F, {});
    }
    // No end-of-track event at all, as in a broken file.
    Track& withoutEnd()
    {
        ending = noEnd;
        return *this;
    }

    // The chunk body.
    Bytes body() const
    {
        auto order = items;
        std::stable_sort (order.begin(), order.end(), [] (const Item& a, const Item& b) { return a.tick < b.tick; });
        Bytes out;
        out.reserve (pool.size() + 2 * items.size() + 4);
        int64_t last = 0;
        for (const auto& item : order)
        {
            appendNumber (out, uint64_t (item.tick - last));
            out.insert (out.end(), pool.begin() + int64_t (item.offset), pool.begin() + int64_t (item.offset + item.size));
            last = item.tick;
        }
        if (ending == endAfterLast)
            out.insert (out.end(), { 0x00, 0xFF, 0x2F, 0x00 });
        return out;
    }
    // The whole track chunk.
    Bytes bytes() const { return chunk ("MTrk", body()); }

private:
    struct Item
    {
        int64_t tick;
        size_t offset; // in pool
        size_t size;
    };
    enum Ending
    {
        endAfterLast,
        explicitEnd,
        noEnd
    };
    std::vector<Item> items;
    Bytes pool;
    Ending ending = endAfterLast;
};

inline Bytes header (int format, int tracks, int division)
{
    Bytes body;
    appendBE (body, uint32_t (format), 2);
    appendBE (body, uint32_t (tracks), 2);
    appendBE (body, uint32_t (division), 2);
    return chunk ("MThd", body);
}

// Format 0 for one track and 1 for more, unless given.
inline Bytes file (int division, const std::vector<Track>& tracks, int format = -1)
{
    Bytes out = header (format >= 0 ? format : (tracks.size() == 1 ? 0 : 1), int (tracks.size()), division);
    for (const auto& track : tracks)
    {
        const Bytes c = track.bytes();
        out.insert (out.end(), c.begin(), c.end());
    }
    return out;
}
} // namespace smf
