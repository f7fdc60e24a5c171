#pragma once
// Timed MIDI events and a parsed Standard MIDI File. Knows nothing of styles, so
// the arpeggio code can read MIDI files with it too.
#include <cstdint>
#include <memory>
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
    // Data bytes after the status byte; a system-exclusive event keeps its status
    // byte, length quantity and bytes; a meta event its payload.
    std::vector<uint8_t> data;
    uint8_t metaType = 0;
    std::vector<std::shared_ptr<CMidiEventItem>> linked; // a note-on's note-off

    uint8_t channel() const { return static_cast<uint8_t> (status & 0x0F); }
};

using MidiEventPtr = std::shared_ptr<CMidiEventItem>;
using MidiEventList = std::vector<MidiEventPtr>;

// A Standard MIDI File with its tracks merged into lists in time order.
struct MidiData
{
    uint16_t format = 0;
    uint16_t trackCount = 0;
    uint16_t division = 0;
    MidiEventList channelEvents;
    MidiEventList sysexEvents;
    MidiEventList metaEvents;
    MidiEventList events; // channel and system-exclusive events together
};
