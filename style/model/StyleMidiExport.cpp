// The MIDI part of a style as a Standard MIDI File of format 0.
#include "style/model/MidiFile.h"
#include "style/model/StyleData.h"

#include "shared/FileUtils.h"

#include <algorithm>

namespace
{
using Bytes = std::vector<uint8_t>;

// The signature's four bytes are copied in their stored order to become the meta event's payload.
Bytes timeSignatureData (const TimeSignature& signature) { return { signature.begin(), signature.end() }; }

MidiEventPtr timeSignatureEvent (int64_t tick, const TimeSignature& signature)
{
    // Status 0xFF marks a meta event, and metaType 0x58 is the Standard MIDI File time signature.
    auto e = makeEvent (tick, 0xFF, timeSignatureData (signature));
    e->metaType = 0x58;
    return e;
}

void appendVoice (MidiEventList& out, int64_t tick, uint8_t channel, const VoiceKey& voice)
{
    // A voice is written as three events at one tick: bank select MSB (controller 0), then bank
    // select LSB (controller 32), then a program change. The program change comes last so that it
    // picks from the bank just set. The channel is ORed into the status byte, so it must be 0 to
    // 15.
    out.push_back (makeEvent (tick, static_cast<uint8_t> (0xB0 | channel), { 0, voice.msb }));
    out.push_back (makeEvent (tick, static_cast<uint8_t> (0xB0 | channel), { 32, voice.lsb }));
    out.push_back (makeEvent (tick, static_cast<uint8_t> (0xC0 | channel), { voice.program }));
}

void appendChunk (Bytes& out, const char* tag, const Bytes& payload)
{
    // A chunk is its four tag bytes, then the payload size as a 32-bit big-endian number, then the
    // payload. For example, a 6-byte payload gets the size bytes 00 00 00 06.
    out.insert (out.end(), tag, tag + 4);
    const auto size = static_cast<uint32_t> (payload.size());
    for (const int shift : { 24, 16, 8, 0 })
        out.push_back (static_cast<uint8_t> (size >> shift));
    out.insert (out.end(), payload.begin(), payload.end());
}
} // namespace

MidiEventPtr makeMarkerEvent (const std::string& text, int64_t tick)
{
    // Meta type 6 is a marker. Its text is written without a terminator and always goes on track
    // 0.
    auto e = makeEvent (tick, 0xFF, Bytes (text.begin(), text.end()));
    e->metaType = 6;
    e->track = 0;
    return e;
}

MidiEventList CommonSegInfo::buildExportSetupEvents() const
{
    MidiEventList out;
    // The setup part holds the common tempo and time signature at tick 0, then the voice of each
    // of the 16 channels, then the common events. Sections later write only what differs from it.
    out.push_back (tempoEvent (0, tempo));
    out.push_back (timeSignatureEvent (0, timeSignature));
    for (uint8_t c = 0; c < 16; ++c)
        appendVoice (out, 0, c, voices[c]);
    out.insert (out.end(), events.begin(), events.end());
    return out;
}

MidiEventPtr SegInfo::makeMarkerEvent() const { return ::makeMarkerEvent (name(), midi != nullptr ? midi->start : 0); }

MidiEventList SegInfo::collectExportEvents (const CommonSegInfo& common) const
{
    MidiEventList out;
    if (midi == nullptr)
        return out;
    // Every event written here goes at the section's start, in this order: time signature, tempo,
    // changed voices, then the section's own events.
    const auto start = midi->start;
    const auto& signature = midi->timeSignature;
    if (tagKeyDiffers (makeTagKey (signature[0], signature[1], signature[2], signature[3]),
                       makeTagKey (common.timeSignature[0], common.timeSignature[1], common.timeSignature[2],
                                   common.timeSignature[3])))
        out.push_back (timeSignatureEvent (start, signature));
    if (tempo != common.tempo)
        out.push_back (tempoEvent (start, tempo));
    for (uint8_t c = 0; c < 16; ++c)
        if (channels[c]->voice() != common.voices[c])
            appendVoice (out, start, c, channels[c]->voice());
    out.insert (out.end(), midi->events.begin(), midi->events.end());
    // Tempo changes of value 0 are left out. Each remaining change is passed through scaledTempo
    // with the section's tempo and the tempo of its MIDI data, then put in tick order.
    for (const auto& change : midi->tempoChanges)
        if (const auto value = tempoEventValue (*change); value != 0)
            insertByTick (tempoEvent (change->tick, scaledTempo (value, tempo, midi->tempo)), out, 0);
    return out;
}

std::vector<uint8_t> SegInfo::buildExportTrackPart (const CommonSegInfo& common, int64_t& lastTick) const
{
    auto events = collectExportEvents (common);
    if (midi == nullptr)
        return {};
    // The section marker goes in front of everything, so it stands before the section's setup
    // events at the same start tick. lastTick is handed on from part to part and is read again
    // when the track is closed.
    events.insert (events.begin(), makeMarkerEvent());
    return encodeEvents (events, lastTick);
}

bool StyleData::exportMidi (const juce::String& path)
{
    try
    {
        // Only used sections are written, ordered by their MIDI start. stable_sort keeps the
        // sections' own order when two starts are equal.
        std::vector<const SegInfo*> used;
        for (const auto& section : sections)
            if (section->isUsed())
                used.push_back (section.get());
        if (common == nullptr || used.empty())
            return false;
        std::stable_sort (used.begin(), used.end(),
                          [] (const SegInfo* a, const SegInfo* b) { return a->midi->start < b->midi->start; });
        // This runs before the setup is built and before any section is compared with the common
        // setup.
        deriveCommonSetup();

        auto setup = common->buildExportSetupEvents();
        setup.insert (setup.begin(), ::makeMarkerEvent ("SInt", 0));
        int64_t lastTick = 0;
        Bytes track = encodeEvents (setup, lastTick);
        for (const auto* section : used)
        {
            const auto part = section->buildExportTrackPart (*common, lastTick);
            track.insert (track.end(), part.begin(), part.end());
        }
        // A last section ending before the last event written ends the track there.
        appendVarLen (track, (uint64_t) std::max<int64_t> (0, used.back()->midi->end - lastTick));
        track.insert (track.end(), { 0xFF, 0x2F, 0x00 });

        Bytes file;
        // The header holds format 0 and one track, then the resolution as a 16-bit big-endian
        // division; 480 becomes 01 E0.
        appendChunk (file, "MThd", { 0, 0, 0, 1, static_cast<uint8_t> (resolution >> 8), static_cast<uint8_t> (resolution) });
        appendChunk (file, "MTrk", track);
        return writeFileVector (path, file);
    }
    catch (const std::exception&)
    {
        // Any exception while building or writing returns false.
        return false;
    }
}
