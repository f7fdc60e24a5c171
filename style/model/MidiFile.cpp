/*
 * Reads and writes tagged chunks and variable-length quantities, classifies MIDI events, and
 * merges the tracks of a Standard MIDI File into tick-ordered event lists. MidiData::read checks
 * the header chunk and then hands over to readTracks. readTracks reads every track chunk, then
 * walks the tracks through a TrackCursor per track and a min-heap of due ticks. Tempo meta events
 * change the microseconds per tick used for every later event's time. Any fault inside readTracks
 * is thrown as ReadFault (or by the library) and caught at its end, so the lists are either
 * complete or empty.
 */
#include "style/model/MidiFile.h"

#include <algorithm>
#include <limits>
#include <queue>
#include <stdexcept>

namespace
{
// Thrown only by TrackCursor; readTracks catches it, so it never leaves this file.
struct ReadFault : std::runtime_error
{
    ReadFault() : std::runtime_error ("midi read fault") {}
};

// One track's reading state in the merge.
struct TrackCursor
{
    // A cursor reads one track's payload; runningStatus holds the last channel status, or 0 after
    // a system-exclusive or meta event, and index is copied into every event as its track.
    const std::vector<uint8_t>* payload = nullptr;
    int64_t position = 0;
    uint8_t runningStatus = 0;
    int16_t index = 0;

    uint8_t byte()
    {
        if (position >= (int64_t) payload->size())
            throw ReadFault();
        return (*payload)[(size_t) position++];
    }
    uint64_t varLen()
    {
        uint64_t value = 0;
        // readVarLen gives -1 when the payload ends inside the quantity, and that is turned into a
        // throw here.
        position = readVarLen (*payload, position, value);
        if (position < 0)
            throw ReadFault();
        return value;
    }
    // count bytes from the current position, which must lie inside the track.
    std::vector<uint8_t> take (int64_t from, uint64_t count)
    {
        // count is checked against the bytes left after position, while the copy starts at from,
        // which may lie earlier. For example, with F0 at 10, length 05 at 11 and position 12, the
        // copy takes bytes 10 through 16: the status, the length and the five body bytes.
        if (count > payload->size() - (size_t) position)
            throw ReadFault();
        std::vector<uint8_t> out (payload->begin() + from, payload->begin() + position + (int64_t) count);
        position += (int64_t) count;
        return out;
    }
};
} // namespace

// --- Chunks ------------------------------------------------------------------------------

int64_t BLOCK::payloadLength (const std::vector<uint8_t>& bytes, size_t position) const
{
    const auto tag = getTag();
    // position is checked against the size first so the subtraction cannot wrap; a chunk needs
    // eight header bytes.
    if (position > bytes.size() || bytes.size() - position < 8)
        return -1;
    if (! std::equal (tag.begin(), tag.end(), bytes.begin() + (int64_t) position))
        return -1;
    const uint64_t length = readBigEndian (bytes, position + 4, 4);
    // The payload must fit after the header. With 20 bytes at position 0 and a length of 13, only
    // 12 bytes are left, so the result is -1.
    if (bytes.size() - position - 8 < length)
        return -1;
    return (int64_t) length;
}

bool BLOCK::read (const std::vector<uint8_t>& bytes, size_t position)
{
    // Cleared first so that every failing path leaves the payload empty.
    payload.clear();
    const auto length = payloadLength (bytes, position);
    if (length < 0)
        return false;
    payload.assign (bytes.begin() + (int64_t) position + 8, bytes.begin() + (int64_t) (position + 8) + length);
    return true;
}

std::vector<uint8_t> BLOCK::write() const
{
    const auto tag = getTag();
    std::vector<uint8_t> out (tag.begin(), tag.end());
    const auto length = static_cast<uint32_t> (payload.size());
    // The length is written big-endian; for example, 300 becomes 00 00 01 2C.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back (static_cast<uint8_t> (length >> shift));
    out.insert (out.end(), payload.begin(), payload.end());
    return out;
}

// --- Numbers ------------------------------------------------------------------------------

uint32_t readBigEndian (const std::vector<uint8_t>& bytes, size_t at, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[at + (size_t) i];
    return value;
}

int64_t readVarLen (const std::vector<uint8_t>& bytes, int64_t position, uint64_t& value)
{
    // This form sets no limit on the quantity's length, only on the end of the bytes.
    return readVarLen (bytes.data(), bytes.size(), position, value, std::numeric_limits<size_t>::max());
}

void appendVarLen (std::vector<uint8_t>& out, uint64_t value)
{
    // Seven bits per group; ten groups cover 64 bits. For example, 200 splits into groups 0x48 and
    // 0x01, written as 81 48 with the continuation bit on every byte but the last.
    uint8_t groups[10];
    int count = 0;
    do
    {
        groups[count++] = static_cast<uint8_t> (value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 0)
    {
        --count;
        out.push_back (static_cast<uint8_t> (groups[count] | (count > 0 ? 0x80 : 0)));
    }
}

std::vector<uint8_t> writeVarLen (uint64_t value)
{
    std::vector<uint8_t> out;
    appendVarLen (out, value);
    return out;
}

int64_t readEventData (CMidiEventItem& event, const std::vector<uint8_t>& bytes, int64_t position)
{
    event.data.clear();
    // System and meta statuses take no data bytes here; the track reader reads their lengths
    // itself.
    if (event.status >= 0xF0)
        return position;
    // Program change and channel pressure carry one data byte; every other channel message carries
    // two.
    const int count = (event.status >= 0xC0 && event.status <= 0xDF) ? 1 : 2;
    if (position < 0 || (int64_t) bytes.size() - position < count)
        return -1;
    event.data.assign (bytes.begin() + position, bytes.begin() + position + count);
    return position + count;
}

int64_t readEventDataNoteFlag (CMidiEventItem& event, const std::vector<uint8_t>& bytes, int64_t position,
                               int& isNote)
{
    const auto kind = event.status & 0xF0;
    isNote = (kind == 0x80 || kind == 0x90) ? 1 : 0;
    return readEventData (event, bytes, position);
}

void insertByTick (const MidiEventPtr& event, MidiEventList& list, size_t start)
{
    start = std::min (start, list.size());
    // upper_bound places the event after all equal ticks, so events with equal ticks keep their
    // insertion order; a start beyond the end appends.
    const auto at = std::upper_bound (list.begin() + (int64_t) start, list.end(), event->tick,
                                      [] (int64_t tick, const MidiEventPtr& e) { return tick < e->tick; });
    list.insert (at, event);
}

std::vector<uint8_t> makeTagKey (uint8_t a, uint8_t b, uint8_t c, uint8_t d) { return { a, b, c, d }; }

bool tagKeyLess (const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    // The bytes are uint8_t, so the comparison is unsigned; on a common prefix, the shorter key
    // sorts first.
    return std::lexicographical_compare (a.begin(), a.end(), b.begin(), b.end());
}

bool tagKeyDiffers (const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) { return a != b; }

// --- Event kinds --------------------------------------------------------------------------

bool isNoteOff (const CMidiEventItem& e)
{
    const auto kind = e.status & 0xF0;
    // A note-on with velocity 0 also counts as a note-off.
    return (e.status >= 0x80 && kind == 0x80) || (kind == 0x90 && e.data.size() >= 2 && e.data[1] == 0);
}

bool isNoteOn (const CMidiEventItem& e)
{
    return (e.status & 0xF0) == 0x90 && e.data.size() >= 2 && e.data[1] != 0;
}

bool isProgramChange (const CMidiEventItem& e) { return (e.status & 0xF0) == 0xC0; }

bool isControlChange (const CMidiEventItem& e) { return (e.status & 0xF0) == 0xB0; }

bool isBankSelect (const CMidiEventItem& e)
{
    // Controllers 0 and 32 are the two bank-select controllers.
    return isControlChange (e) && ! e.data.empty() && (e.data[0] == 0 || e.data[0] == 32);
}

bool isSystemExclusive (const CMidiEventItem& e) { return e.status == 0xF0; }

std::vector<uint8_t> systemExclusiveBody (const CMidiEventItem& e)
{
    if (e.status < 0xF0 || e.status > 0xF7 || e.data.empty())
        return {};
    uint64_t length = 0;
    // data[0] is the stored status byte, so the length quantity starts at index 1.
    const auto at = readVarLen (e.data, 1, length);
    if (at < 0)
        return {};
    const auto available = e.data.size() - (size_t) at;
    // A length larger than the stored bytes is cut to what is there.
    return std::vector<uint8_t> (e.data.begin() + at, e.data.begin() + at + (int64_t) std::min<uint64_t> (length, available));
}

std::vector<uint8_t> systemExclusiveData (uint8_t status, const uint8_t* body, size_t size)
{
    std::vector<uint8_t> data { status };
    appendVarLen (data, size);
    data.insert (data.end(), body, body + size);
    return data;
}

bool isMakerSystemExclusive (const CMidiEventItem& e)
{
    if (! isSystemExclusive (e))
        return false;
    const auto body = systemExclusiveBody (e);
    // Three identifier bytes and at least one byte after them.
    return body.size() >= 4 && body[0] == 0x00 && body[1] == 0x3D && body[2] == 0x71;
}

uint32_t tempoEventValue (const CMidiEventItem& e)
{
    if (e.data.size() < 3)
        return 0;
    uint64_t value = 0;
    // Big-endian over all payload bytes; for example, 07 A1 20 gives 500000, and any payload
    // longer than four bytes with a non-zero value gives 0.
    for (const auto b : e.data)
    {
        if (value > std::numeric_limits<uint32_t>::max())
            return 0;
        value = value << 8 | b;
    }
    return value > std::numeric_limits<uint32_t>::max() ? 0 : static_cast<uint32_t> (value);
}

// --- Standard MIDI Files ----------------------------------------------------------------------

void MidiData::clearLists()
{
    channelEvents.clear();
    sysexEvents.clear();
    metaEvents.clear();
    events.clear();
}

int64_t MidiData::read (const std::vector<uint8_t>& bytes)
{
    clearLists();
    MThd header;
    // Format, track count and division need six payload bytes.
    if (! header.read (bytes, 0) || header.payload.size() <= 5)
        return -1;
    format = static_cast<uint16_t> (readBigEndian (header.payload, 0, 2));
    trackCount = static_cast<uint16_t> (readBigEndian (header.payload, 2, 2));
    division = static_cast<uint16_t> (readBigEndian (header.payload, 4, 2));
    // division divides every tempo later, so 0 is refused here.
    if (division == 0)
        return -1;
    const auto tracks = readTracks (bytes, (int64_t) header.size());
    return tracks < 0 ? -1 : (int64_t) header.size() + tracks;
}

int64_t MidiData::readTracks (const std::vector<uint8_t>& bytes, int64_t position)
{
    // readTracks can be called without read, so the division and position are checked again.
    clearLists();
    if (division == 0 || position < 0)
        return -1;
    try
    {
        // All track chunks must lie back to back; one missing or mistagged chunk fails the whole
        // file.
        std::vector<MTrk> chunks (trackCount);
        auto at = (size_t) position;
        for (auto& chunk : chunks)
        {
            if (! chunk.read (bytes, at))
                throw ReadFault();
            at += chunk.size();
        }

        // Merged from event to event: the tracks due at the lowest tick, in track
        // order, then the clock jumps to the next due tick. An empty stretch of n
        // ticks adds n times the current microseconds per tick, as a clock that
        // counts every tick would.
        std::vector<TrackCursor> cursors (trackCount);
        using Due = std::pair<uint64_t, int>; // tick, track
        // A min-heap on (tick, track): the earliest tick comes first, and on equal ticks the lower
        // track.
        std::priority_queue<Due, std::vector<Due>, std::greater<>> due;
        for (int t = 0; t < trackCount; ++t)
        {
            auto& cursor = cursors[(size_t) t];
            cursor.payload = &chunks[(size_t) t].payload;
            cursor.index = static_cast<int16_t> (t);
            // Each track's first delta is its first due tick; an empty track payload throws here.
            due.push ({ cursor.varLen(), t });
        }

        // Until a tempo event, 500000 microseconds per quarter note apply; with division 480 that
        // is 1041 microseconds per tick after truncation.
        uint64_t microsPerTick = 500000u / division;
        uint64_t tick = 0;
        uint64_t timeUs = 0;
        constexpr uint64_t maximumTick = (uint64_t) std::numeric_limits<int64_t>::max();
        while (! due.empty())
        {
            const auto [dueTick, track] = due.top();
            due.pop();
            // Ticks are stored as int64_t, so due ticks above its maximum are refused.
            if (dueTick > maximumTick)
                throw ReadFault();
            // For example, a jump from tick 0 to tick 960 at 1041 microseconds per tick adds
            // 999360.
            timeUs += (dueTick - tick) * microsPerTick;
            tick = dueTick;

            auto& cursor = cursors[(size_t) track];
            // Reads every event of this track due at this tick before returning to the heap.
            for (;;)
            {
                const int64_t start = cursor.position;
                const uint8_t s = cursor.byte();
                auto event = std::make_shared<CMidiEventItem>();
                event->timeUs = (int64_t) timeUs;
                event->tick = (int64_t) tick;
                event->track = cursor.index;
                bool ended = false;

                // A data byte under running status is read again as the first data byte, hence
                // position - 1; a data byte with no running status is dropped.
                if (s < 0x80)
                {
                    if (cursor.runningStatus != 0)
                    {
                        event->status = cursor.runningStatus;
                        cursor.position = readEventData (*event, *cursor.payload, cursor.position - 1);
                        if (cursor.position < 0)
                            throw ReadFault();
                        channelEvents.push_back (event);
                        events.push_back (event);
                    }
                }
                else if (s <= 0xEF)
                {
                    cursor.runningStatus = s;
                    event->status = s;
                    cursor.position = readEventData (*event, *cursor.payload, cursor.position);
                    if (cursor.position < 0)
                        throw ReadFault();
                    channelEvents.push_back (event);
                    events.push_back (event);
                }
                else if (s <= 0xF7)
                {
                    // Exactly the bytes the length quantity announces: a split
                    // packet or an escape carries no closing F7 of its own.
                    cursor.runningStatus = 0;
                    event->status = s;
                    const auto length = cursor.varLen();
                    event->data = cursor.take (start, length);
                    sysexEvents.push_back (event);
                    events.push_back (event);
                }
                else if (s == 0xFF)
                {
                    cursor.runningStatus = 0;
                    event->status = s;
                    event->metaType = cursor.byte();
                    const auto length = cursor.varLen();
                    event->data = cursor.take (cursor.position, length);
                    // End of track stops this cursor without queuing it again, so any bytes after
                    // it are not read.
                    if (event->metaType == 0x2F)
                        ended = true;
                    else if (event->metaType == 0x51)
                        if (const auto tempo = tempoEventValue (*event); tempo != 0)
                            microsPerTick = tempo / division;
                    metaEvents.push_back (event);
                }
                // 0xF8..0xFE carry nothing and are skipped.

                if (ended)
                    break;
                // A zero delta reads the next event of the same track at the same tick; otherwise
                // the track is queued at its next tick.
                const auto delta = cursor.varLen();
                if (delta != 0)
                {
                    if (delta > maximumTick - tick)
                        throw ReadFault();
                    due.push ({ tick + delta, track });
                    break;
                }
            }
        }
        // The total bytes of the track chunks, counted by the chunk loop.
        return (int64_t) (at - (size_t) position);
    }
    catch (const std::exception&)
    {
        // Any exception, including allocation failure, ends with empty lists and -1.
        clearLists();
        return -1;
    }
}
