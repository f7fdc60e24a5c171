#pragma once
// Tagged chunks, variable-length quantities and Standard MIDI Files: the layer
// under the style MIDI files and the chord-table chunks. Knows nothing of
// styles, so the arpeggio code can read MIDI files with it too.
//
// Readers never throw: a fault is false or -1, with the chunk's payload or the
// file's event lists left empty.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One timed event. Shared by the lists that hold it: a note-on stands in its
// section's events and its channel's notes, its note-off in the events and in
// the note-on's linked list.
struct CMidiEventItem
{
    int64_t timeUs = 0;  // from the start of the file, by the tempo map
    int64_t tick = 0;
    int16_t track = 0;
    uint8_t status = 0;  // 0x80..0xEF channel messages, 0xF0..0xF7 system exclusive, 0xFF meta
    // Data bytes after the status byte. A system-exclusive event keeps its status
    // byte, length quantity and bytes as in the file; a meta event its payload.
    std::vector<uint8_t> data;
    uint8_t metaType = 0;
    std::vector<std::shared_ptr<CMidiEventItem>> linked; // a note-on's note-off

    uint8_t channel() const { return static_cast<uint8_t> (status & 0x0F); }
};

using MidiEventPtr = std::shared_ptr<CMidiEventItem>;
using MidiEventList = std::vector<MidiEventPtr>;

// --- Chunks: four tag characters, a 32-bit big-endian length, the payload ------------
class BLOCK
{
public:
    virtual ~BLOCK() = default;
    virtual std::string getTag() const = 0;

    // The chunk at position with this chunk's tag; false (payload empty) otherwise.
    bool read (const std::vector<uint8_t>& bytes, size_t position);
    // The payload length of the chunk at position when it has this chunk's tag
    // and its payload lies within the bytes, else -1. Copies nothing, for
    // readers that work on the file in place.
    int64_t payloadLength (const std::vector<uint8_t>& bytes, size_t position) const;
    std::vector<uint8_t> write() const;
    size_t size() const { return 8 + payload.size(); }

    std::vector<uint8_t> payload;
};

#define HV_CHUNK_CLASS(tag)                                              \
    class tag : public BLOCK                                             \
    {                                                                    \
    public:                                                              \
        std::string getTag() const override { return #tag; }             \
    };
HV_CHUNK_CLASS (MThd)
HV_CHUNK_CLASS (MTrk)
HV_CHUNK_CLASS (CASM)
HV_CHUNK_CLASS (CSEG)
HV_CHUNK_CLASS (Sdec)
HV_CHUNK_CLASS (Ctab)
HV_CHUNK_CLASS (Ctb2)
HV_CHUNK_CLASS (Cntt)
#undef HV_CHUNK_CLASS

// --- Numbers ---------------------------------------------------------------------------
// count (1 to 4) bytes from at, big-endian; the caller has checked they are there.
uint32_t readBigEndian (const std::vector<uint8_t>& bytes, size_t at, int count);

// The position after the quantity, or -1 when the bytes end before its last byte.
int64_t readVarLen (const std::vector<uint8_t>& bytes, int64_t position, uint64_t& value);
// The same within the first size bytes at data, where a quantity longer than
// maxBytes is -1 too (the standard allows four). Inline: readers take one or
// two for every event.
inline int64_t readVarLen (const uint8_t* data, size_t size, int64_t position, uint64_t& value, size_t maxBytes)
{
    value = 0;
    if (position < 0)
        return -1;
    for (size_t at = (size_t) position, taken = 0; at < size && taken < maxBytes; ++at, ++taken)
    {
        value = value * 128 + (data[at] & 0x7F);
        if ((data[at] & 0x80) == 0)
            return (int64_t) at + 1;
    }
    return -1;
}

std::vector<uint8_t> writeVarLen (uint64_t value);
void appendVarLen (std::vector<uint8_t>& out, uint64_t value);

// The data bytes of a channel message with the event's status: none from 0xF0 up,
// one for 0xC0..0xDF, two otherwise. The new position, or -1 past the end.
int64_t readEventData (CMidiEventItem& event, const std::vector<uint8_t>& bytes, int64_t position);
// The same; isNote becomes 1 for note-off and note-on messages, else 0.
int64_t readEventDataNoteFlag (CMidiEventItem& event, const std::vector<uint8_t>& bytes, int64_t position,
                               int& isNote);

// Inserts after every element from start on whose tick is not greater.
void insertByTick (const MidiEventPtr& event, MidiEventList& list, size_t start);

// Tag keys compare bytewise unsigned, the shorter first on a common prefix.
std::vector<uint8_t> makeTagKey (uint8_t a, uint8_t b, uint8_t c, uint8_t d);
bool tagKeyLess (const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);
bool tagKeyDiffers (const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// --- Event kinds -----------------------------------------------------------------------
bool isNoteOff (const CMidiEventItem& e);
bool isNoteOn (const CMidiEventItem& e);
bool isProgramChange (const CMidiEventItem& e);
bool isBankSelect (const CMidiEventItem& e);
bool isControlChange (const CMidiEventItem& e);
bool isSystemExclusive (const CMidiEventItem& e);
// A system-exclusive message of the keyboard's maker (identifier 00 3D 71).
bool isMakerSystemExclusive (const CMidiEventItem& e);

// The bytes a system-exclusive event carries after its length quantity; empty
// for other events.
std::vector<uint8_t> systemExclusiveBody (const CMidiEventItem& e);
// A system-exclusive event in the stored shape: status, length, bytes.
std::vector<uint8_t> systemExclusiveData (uint8_t status, const uint8_t* body, size_t size);

// The value of a tempo meta event (payload big-endian), or 0 when it has no
// usable value: fewer than three bytes, zero, or more than 32 bits.
uint32_t tempoEventValue (const CMidiEventItem& e);

// --- Standard MIDI Files ---------------------------------------------------------------------
// A file with its tracks merged into lists ordered by tick, then track, then
// file order, each event with its time by the tempo map.
struct MidiData
{
    uint16_t format = 0;
    uint16_t trackCount = 0;
    uint16_t division = 0;
    MidiEventList channelEvents;
    MidiEventList sysexEvents;
    MidiEventList metaEvents;
    MidiEventList events; // channel and system-exclusive events together

    // The bytes taken by the header and track chunks (where a following chunk
    // starts), or -1.
    int64_t read (const std::vector<uint8_t>& bytes);
    // trackCount track chunks back to back from position; their size, or -1.
    int64_t readTracks (const std::vector<uint8_t>& bytes, int64_t position);

private:
    void clearLists();
};
