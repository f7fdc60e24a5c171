#pragma once
// Small builders for style tests: events, used sections, hand-made voice lists.
#include "style/model/StyleData.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace stylefx
{
using Bytes = std::vector<uint8_t>;

inline MidiEventPtr event (int64_t tick, uint8_t status, std::initializer_list<uint8_t> data)
{
    auto e = std::make_shared<CMidiEventItem>();
    e->tick = tick;
    e->status = status;
    e->data = data;
    return e;
}

inline MidiEventPtr metaEvent (int64_t tick, uint8_t type, std::vector<uint8_t> data)
{
    auto e = event (tick, 0xFF, {});
    e->metaType = type;
    e->data = std::move (data);
    return e;
}

// Marks the section used and links every channel to its data.
inline SegMidiInfo& useSection (StyleData& style, const std::string& name, int64_t start, int64_t end)
{
    auto section = style.findSection (name);
    section->midi = std::make_shared<SegMidiInfo> (start, end);
    for (size_t c = 0; c < 16; ++c)
        section->channels[c]->midi = section->midi->channels[c];
    return *section->midi;
}

// A note-on at tick and its note-off length ticks later, in the section's events
// and the channel's notes.
inline MidiEventPtr addNote (SegMidiInfo& midi, uint8_t channel, uint8_t note, int64_t tick, int64_t length)
{
    auto on = event (tick, static_cast<uint8_t> (0x90 | channel), { note, 100 });
    auto off = event (tick + length, static_cast<uint8_t> (0x80 | channel), { note, 0 });
    on->linked.push_back (off);
    midi.events.push_back (on);
    midi.events.push_back (off);
    midi.channels[channel]->notes.push_back (on);
    return on;
}

inline std::shared_ptr<VoiceInfo> listVoice (VoiceKey key)
{
    auto v = std::make_shared<VoiceInfo>();
    const juce::String name = juce::String (key.msb) + "/" + juce::String (key.lsb) + "/" + juce::String (key.program);
    v->names = { name, name, name, name };
    v->bankMsb = key.msb;
    v->bankLsb = key.lsb;
    v->program = key.program;
    return v;
}

inline VoiceNameRecord category (const char* name, std::vector<VoiceInfoPtr> voices)
{
    VoiceNameRecord c;
    c.englishName = c.chineseName = name;
    c.voices = std::move (voices);
    return c;
}
} // namespace stylefx
