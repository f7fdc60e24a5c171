/*
 * Builds Standard MIDI File bytes for the tests. Track appends events given at absolute ticks and
 * turns each into a variable-length delta from the previous event. note() queues its note-off,
 * which goes out before the next event at or after its tick, or at end(). Ticks must be passed in
 * nondecreasing order, because deltas are unsigned. file() writes an MThd chunk followed by each
 * track's MTrk chunk.
 */
#pragma once
// A small Standard MIDI File writer for the style tests, independent of the
// reader and writers under test: tracks built event by event at absolute ticks,
// with 64-bit deltas and each track's end where the test puts it (section ends
// of style files hang on it).
#include <cstdint>
#include <string>
#include <vector>

namespace stylesmf
{
using Bytes = std::vector<uint8_t>;

// Splits the value into 7-bit groups, most significant first, and sets the continuation bit on
// every group but the last. For example, 200 becomes 0x81 0x48, and 0 becomes a single 0x00.
inline void putVarLen (Bytes& out, uint64_t value)
{
    Bytes groups;
    do
    {
        groups.insert (groups.begin(), static_cast<uint8_t> (value & 0x7F));
        value >>= 7;
    } while (value != 0);
    for (size_t i = 0; i + 1 < groups.size(); ++i)
        groups[i] |= 0x80;
    out.insert (out.end(), groups.begin(), groups.end());
}

// Writes the lowest `bytes` bytes of the value, big-endian, and drops any higher bits.
inline void putBig (Bytes& out, uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back (static_cast<uint8_t> (value >> (8 * i)));
}

// A chunk is a four-character tag, a 32-bit big-endian payload length, then the payload.
inline Bytes chunk (const std::string& tag, const Bytes& payload)
{
    Bytes out (tag.begin(), tag.end());
    putBig (out, payload.size(), 4);
    out.insert (out.end(), payload.begin(), payload.end());
    return out;
}

class Track
{
public:
    // Raw event bytes after the delta time; ticks must not go back. The
    // note-offs of note() due by then come first.
    Track& raw (int64_t tick, const Bytes& bytes)
    {
        // noteOff called from flushNotesUntil comes back through raw, and the flag stops that call
        // from flushing again.
        if (! flushing)
            flushNotesUntil (tick);
        // The delta counts from the previous event, or from tick 0 for the first.
        putVarLen (data, (uint64_t) (tick - last));
        last = tick;
        data.insert (data.end(), bytes.begin(), bytes.end());
        return *this;
    }
    Track& meta (int64_t tick, uint8_t type, const Bytes& payload)
    {
        Bytes b { 0xFF, type };
        putVarLen (b, payload.size());
        b.insert (b.end(), payload.begin(), payload.end());
        return raw (tick, b);
    }
    Track& marker (int64_t tick, const std::string& text) { return meta (tick, 0x06, Bytes (text.begin(), text.end())); }
    Track& tempo (int64_t tick, uint32_t micros)
    {
        Bytes b;
        putBig (b, micros, 3);
        return meta (tick, 0x51, b);
    }
    Track& timeSignature (int64_t tick, uint8_t numerator, uint8_t exponent)
    {
        // The 24 clocks per click and 8 thirty-second notes per quarter are fixed. The exponent is
        // the power of two of the denominator, for example 2 for /4.
        return meta (tick, 0x58, { numerator, exponent, 24, 8 });
    }
    Track& noteOn (int64_t tick, uint8_t channel, uint8_t note, uint8_t velocity = 100)
    {
        return raw (tick, { static_cast<uint8_t> (0x90 | channel), note, velocity });
    }
    Track& noteOff (int64_t tick, uint8_t channel, uint8_t note)
    {
        return raw (tick, { static_cast<uint8_t> (0x80 | channel), note, 64 });
    }
    Track& note (int64_t tick, uint8_t channel, uint8_t note, int64_t length)
    {
        // The note-off is only queued here, at tick + length, and goes out once a later event or
        // end() reaches that tick.
        pendingOffs.push_back ({ tick + length, channel, note });
        return noteOn (tick, channel, note);
    }
    Track& control (int64_t tick, uint8_t channel, uint8_t controller, uint8_t value)
    {
        return raw (tick, { static_cast<uint8_t> (0xB0 | channel), controller, value });
    }
    Track& program (int64_t tick, uint8_t channel, uint8_t program)
    {
        return raw (tick, { static_cast<uint8_t> (0xC0 | channel), program });
    }
    Track& sysex (int64_t tick, uint8_t status, const Bytes& body)
    {
        Bytes b { status };
        putVarLen (b, body.size());
        b.insert (b.end(), body.begin(), body.end());
        return raw (tick, b);
    }
    // The note-offs of note() up to tick, in tick order.
    Track& flushNotesUntil (int64_t tick)
    {
        flushing = true;
        // Each pass emits the earliest due note-off. Strict < means that, among equal ticks, the
        // one queued first goes out first.
        for (bool found = true; found;)
        {
            found = false;
            size_t best = 0;
            for (size_t i = 0; i < pendingOffs.size(); ++i)
                if (pendingOffs[i].tick <= tick && (! found || pendingOffs[i].tick < pendingOffs[best].tick))
                    best = i, found = true;
            if (found)
            {
                const auto off = pendingOffs[best];
                pendingOffs.erase (pendingOffs.begin() + (int64_t) best);
                noteOff (off.tick, off.channel, off.note);
            }
        }
        flushing = false;
        return *this;
    }
    Track& end (int64_t tick)
    {
        // Note-offs due after this tick stay queued and are never written.
        flushNotesUntil (tick);
        return meta (tick, 0x2F, {});
    }
    Bytes bytes() const { return chunk ("MTrk", data); }
    int64_t lastTick() const { return last; }

private:
    struct Off
    {
        int64_t tick;
        uint8_t channel, note;
    };
    Bytes data;
    int64_t last = 0;
    std::vector<Off> pendingOffs;
    bool flushing = false;
};

inline Bytes file (uint16_t division, const std::vector<Track>& tracks, uint16_t format = 1)
{
    Bytes header;
    putBig (header, format, 2);
    // The track count and division are truncated to 16 bits. The default format is 1.
    putBig (header, tracks.size(), 2);
    putBig (header, division, 2);
    Bytes out = chunk ("MThd", header);
    for (const auto& t : tracks)
    {
        const auto b = t.bytes();
        out.insert (out.end(), b.begin(), b.end());
    }
    return out;
}
} // namespace stylesmf
