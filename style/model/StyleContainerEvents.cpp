// The container's event chunks: the setup chunk (voices and kept settings) and
// one chunk per section, where notes of melodic parts carry their duration
// instead of a note-off.
#include "style/model/StyleData.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>

using namespace StyleDefinitions;

namespace
{
using Bytes = std::vector<uint8_t>;

// Encodes and decodes the container's event chunks. ChunkReader walks one chunk: variable-length
// deltas, running status, system-exclusive and meta events, and a version-dependent end marker.
// readSetupData turns the setup chunk into CommonSegInfo events, tempo and voices.
// readContainerEvents turns a section chunk into SegMidiInfo events, making a note-off from each
// melodic note's stored duration and linking drum note-ons to the following note-off. For writing,
// buildSetupEvents and collectSectionEvents choose the events, EventEncoder writes them with
// deltas and running status, and encodeSectionData adds the durations; deriveCommonSetup runs
// first so sections are compared with the chosen common voices.
constexpr int v02 = 4;
constexpr int v03 = 5;

struct ChunkFault : std::runtime_error
{
    ChunkFault() : std::runtime_error ("event chunk fault") {}
};

bool isPitchBend (const CMidiEventItem& e) { return (e.status & 0xF0) == 0xE0; }

// System-exclusive events the setup and section chunks carry: the maker's, in V02.
bool keepsSystemExclusive (const CMidiEventItem& e, int version)
{
    return version == v02 && isMakerSystemExclusive (e);
}

// The container form of a system-exclusive event: status and bytes through the
// first F7. Without an F7 it cannot be told apart from what follows: none.
std::optional<Bytes> containerSysex (const CMidiEventItem& e)
{
    const auto body = systemExclusiveBody (e);
    const auto end = std::find (body.begin(), body.end(), (uint8_t) 0xF7);
    // Only a body whose single F7 is its last byte qualifies; a body of 43 F7 10 gives none.
    if (end == body.end() || end + 1 != body.end())
        return std::nullopt;
    Bytes out { e.status };
    out.insert (out.end(), body.begin(), body.end());
    return out;
}

// Reads the events of a chunk until its end marker.
class ChunkReader
{
public:
    // Holds a reference to the bytes, which must outlive the reader. The position is absolute, and
    // a runningStatus of 0 means no status yet.
    ChunkReader (const Bytes& bytes, int version, int64_t offset)
        : bytes (bytes), version (version), position (offset), marker (containerEndMarker (version))
    {
    }

    uint8_t byte()
    {
        // Any read outside the data throws ChunkFault, which each reading function catches.
        if (position < 0 || position >= (int64_t) bytes.size())
            throw ChunkFault();
        return bytes[(size_t) position++];
    }
    uint64_t varLen()
    {
        uint64_t value = 0;
        // readVarLen returns a negative position on failure.
        position = readVarLen (bytes, position, value);
        if (position < 0)
            throw ChunkFault();
        return value;
    }
    // True at the end marker (taken), or when it would not fit before the end
    // and the chunk may end without it.
    bool atEnd (bool markerRequired)
    {
        if ((int64_t) bytes.size() - position < (int64_t) marker.size())
        {
            if (markerRequired)
                throw ChunkFault();
            return true;
        }
        // With the one-byte FF marker of versions other than V03, any FF after a delta ends the
        // chunk. Meta events are therefore only read in V03, where FF must be followed by 2F to
        // end the chunk.
        if (std::equal (marker.begin(), marker.end(), bytes.begin() + position))
        {
            position += (int64_t) marker.size();
            return true;
        }
        return false;
    }
    // The bytes from the status byte through the next F7, in the stored shape.
    Bytes sysex (uint8_t status)
    {
        // Scans through the first F7 inclusive; when no F7 comes before the end, byte() throws
        // ChunkFault.
        const auto start = position;
        while (byte() != 0xF7)
        {
        }
        return systemExclusiveData (status, bytes.data() + start, (size_t) (position - start));
    }
    // A channel message's data bytes; the first may already have been read.
    // Data bytes are 7-bit: one with the top bit set would be written back as
    // a status byte and shift every later event of the chunk.
    Bytes channelData (uint8_t status, std::optional<uint8_t> first)
    {
        // Program change and channel pressure take one data byte; other channel messages take two.
        const int count = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
        Bytes data;
        if (first)
            data.push_back (*first);
        while ((int) data.size() < count)
            data.push_back (byte() & 0x7F);
        return data;
    }

    const Bytes& bytes;
    const int version;
    int64_t position;
    // Set and cleared by the reading functions as statuses arrive.
    uint8_t runningStatus = 0;
    const Bytes marker;
};
} // namespace

MidiEventPtr makeEvent (int64_t tick, uint8_t status, std::vector<uint8_t> data)
{
    auto e = std::make_shared<CMidiEventItem>();
    e->tick = tick;
    e->status = status;
    e->data = std::move (data);
    return e;
}

MidiEventPtr tempoEvent (int64_t tick, uint32_t tempo)
{
    // A set-tempo meta event, with the tempo in three big-endian bytes.
    auto e = makeEvent (tick, 0xFF, { (uint8_t) (tempo >> 16), (uint8_t) (tempo >> 8), (uint8_t) tempo });
    e->metaType = 0x51;
    return e;
}

// Scales a tempo change by the section tempo over the data tempo, keeping its ratio: 500000 with
// section 600000 and data 500000 gives 600000. The result is clamped to 214286..2000000.
uint32_t scaledTempo (uint32_t value, uint32_t sectionTempo, uint32_t midiTempo)
{
    constexpr uint64_t slowestTempo = 2000000, fastestTempo = 214286;
    // A data tempo of 0 (never read, only made) counts as the default.
    if (midiTempo == 0)
        midiTempo = defaultTempo;
    const auto scaled = static_cast<uint64_t> ((double) value * sectionTempo / midiTempo);
    return static_cast<uint32_t> (std::clamp<uint64_t> (scaled, fastestTempo, slowestTempo));
}

// Controllers carried into both the setup and section chunks; all other controllers are dropped on
// write.
const std::array<uint8_t, 21> keptControllers { 1, 7, 10, 11, 64, 71, 72, 73, 74, 91, 93,
                                                126, 127, 99, 98, 101, 100, 6, 38, 96, 97 };

bool isKeptController (uint8_t controller)
{
    return std::find (keptControllers.begin(), keptControllers.end(), controller) != keptControllers.end();
}

std::vector<uint8_t> containerEndMarker (int version)
{
    // V03 ends a chunk with FF 2F, other versions with a single FF.
    return version == v03 ? Bytes { 0xFF, 0x2F } : Bytes { 0xFF };
}

// --- Writing ---------------------------------------------------------------------------

namespace
{
// Appends events with their delta times, channel messages with running status.
class EventEncoder
{
public:
    EventEncoder (Bytes& out, int64_t& lastTick, SysexForm form) : out (out), lastTick (lastTick), form (form) {}

    // The delta counts from the previous event, or from lastTick's value on entry; an earlier tick
    // gives 0.
    void append (const CMidiEventItem& e)
    {
        appendVarLen (out, (uint64_t) std::max<int64_t> (0, e.tick - lastTick));
        if (e.status == 0xFF)
        {
            out.push_back (0xFF);
            out.push_back (e.metaType);
            appendVarLen (out, e.data.size());
            out.insert (out.end(), e.data.begin(), e.data.end());
            // Meta and system-exclusive events clear running status, so the next channel message
            // repeats its status byte.
            running = 0;
        }
        else if (e.status >= 0xF0)
        {
            // The MIDI-file form writes the stored data as it is. The container form writes status
            // plus body, and nothing when containerSysex gives none.
            if (form == SysexForm::midiFile)
                out.insert (out.end(), e.data.begin(), e.data.end());
            else if (const auto bytes = containerSysex (e))
                out.insert (out.end(), bytes->begin(), bytes->end());
            running = 0;
        }
        else
        {
            // Two note-ons with status 90 in a row write 90 only once.
            if (e.status != running)
                out.push_back (e.status);
            running = e.status;
            out.insert (out.end(), e.data.begin(), e.data.end());
        }
        // lastTick is the caller's variable, so timing continues across calls and chunks.
        lastTick = e.tick;
    }

private:
    Bytes& out;
    int64_t& lastTick;
    const SysexForm form;
    uint8_t running = 0;
};
} // namespace

std::vector<uint8_t> encodeEvents (const MidiEventList& events, int64_t& lastTick, SysexForm form)
{
    Bytes out;
    EventEncoder encoder (out, lastTick, form);
    for (const auto& e : events)
        encoder.append (*e);
    return out;
}

MidiEventList CommonSegInfo::buildSetupEvents (int version) const
{
    MidiEventList events;
    // Each channel first gets bank MSB (controller 0), bank LSB (controller 32) and program at
    // tick 0 from its common voice; readSetupData turns these back into voices.
    for (uint8_t c = 0; c < 16; ++c)
    {
        events.push_back (makeEvent (0, static_cast<uint8_t> (0xB0 | c), { 0, voices[c].msb }));
        events.push_back (makeEvent (0, static_cast<uint8_t> (0xB0 | c), { 32, voices[c].lsb }));
        events.push_back (makeEvent (0, static_cast<uint8_t> (0xC0 | c), { voices[c].program }));
    }
    // Then come the stored setup events that are kept controllers, pitch bends, or, in V02, the
    // maker's system-exclusive events.
    for (const auto& e : this->events)
        if ((isControlChange (*e) && ! e->data.empty() && isKeptController (e->data[0])) || isPitchBend (*e)
            || keepsSystemExclusive (*e, version))
            events.push_back (e);
    return events;
}

void StyleData::deriveCommonSetup()
{
    if (common == nullptr)
        return;
    // Counts each value over used sections only; with none used, common is left unchanged.
    std::map<uint32_t, int> tempos;
    std::map<TimeSignature, int> signatures;
    std::array<std::map<VoiceKey, int>, 16> voices;
    bool any = false;
    for (const auto& section : sections)
    {
        if (! section->isUsed())
            continue;
        any = true;
        ++tempos[section->tempo];
        ++signatures[section->midi->timeSignature];
        for (size_t c = 0; c < 16; ++c)
            ++voices[c][section->channels[c]->voice()];
    }
    if (! any)
        return;
    // The most frequent value; maps are ordered, so a tie keeps the smallest.
    const auto mostFrequent = [] (const auto& counts) {
        auto best = counts.begin();
        for (auto it = counts.begin(); it != counts.end(); ++it)
            if (it->second > best->second)
                best = it;
        return best->first;
    };
    // Tempos seen twice each at 500000 and 600000 give 500000.
    common->tempo = mostFrequent (tempos);
    common->timeSignature = mostFrequent (signatures);
    for (size_t c = 0; c < 16; ++c)
        common->voices[c] = mostFrequent (voices[c]);
}

MidiEventList collectSectionEvents (const SegInfo& section, const CommonSegInfo& common, int version)
{
    MidiEventList out;
    const auto* midi = section.midi.get();
    if (midi == nullptr)
        return out;
    // Only V03 intros and endings carry tempo events: the section tempo at its start, plus its
    // scaled changes.
    const bool tempoEvents = version == v03 && (section.kind == introKind || section.kind == endingKind);
    if (tempoEvents)
        out.push_back (tempoEvent (midi->start, section.tempo));

    // A channel with no notes contributes nothing, not even controllers. A playing channel whose
    // voice differs from the common one gets bank and program events at the section start.
    std::array<bool, 16> playing {};
    for (uint8_t c = 0; c < 16; ++c)
    {
        const auto& channel = *section.channels[c];
        playing[c] = channel.midi != nullptr && ! channel.midi->notes.empty();
        if (playing[c] && channel.voice() != common.voices[c])
        {
            out.push_back (makeEvent (midi->start, static_cast<uint8_t> (0xB0 | c), { 0, channel.msb }));
            out.push_back (makeEvent (midi->start, static_cast<uint8_t> (0xB0 | c), { 32, channel.lsb }));
            out.push_back (makeEvent (midi->start, static_cast<uint8_t> (0xC0 | c), { channel.program }));
        }
    }
    for (const auto& e : midi->events)
    {
        // System events other than V02 maker system-exclusive events are dropped.
        if (e->status >= 0xF0)
        {
            if (keepsSystemExclusive (*e, version))
                out.push_back (e);
            continue;
        }
        const auto c = e->channel();
        if (! playing[c])
            continue;
        // Note-offs are kept only for drum parts; melodic notes carry a duration instead, which
        // encodeSectionData writes.
        const bool keep = isNoteOn (*e) || (isNoteOff (*e) && section.channels[c]->isDrumPart())
                          || (isControlChange (*e) && ! e->data.empty() && isKeptController (e->data[0]))
                          || isPitchBend (*e);
        if (keep)
            out.push_back (e);
    }
    // Tempo changes of value 0 are skipped; the rest are inserted by tick among the chosen events.
    if (tempoEvents)
        for (const auto& change : midi->tempoChanges)
            if (const auto value = tempoEventValue (*change); value != 0)
                insertByTick (tempoEvent (change->tick, scaledTempo (value, section.tempo, midi->tempo)), out, 0);
    return out;
}

std::vector<uint8_t> StyleData::encodeSectionData (const SegInfo& section, int64_t& lastTick, int version) const
{
    Bytes out;
    if (section.midi == nullptr || common == nullptr)
        return out;
    // A unit of 0 (only ever read from a file) is written as 1.
    const uint64_t unit = durationUnit == 0 ? 1 : durationUnit;
    EventEncoder encoder (out, lastTick, SysexForm::container);
    for (const auto& e : collectSectionEvents (section, *common, version))
    {
        encoder.append (*e);
        // After a melodic note-on, its length goes out in units: 480 ticks with unit 2 is written
        // as 240, and the reader multiplies back. An odd length loses a tick to the division.
        if (isNoteOn (*e) && ! section.channels[e->channel()]->isDrumPart())
        {
            // A note the file never ended lasts to the end of its section.
            const auto offTick = e->linked.empty() ? section.midi->end : e->linked.front()->tick;
            appendVarLen (out, (uint64_t) std::max<int64_t> (0, offTick - e->tick) / unit);
        }
    }
    // A final delta to the section end, then the marker, so lastTick leaves at the section end.
    appendVarLen (out, (uint64_t) std::max<int64_t> (0, section.midi->end - lastTick));
    const auto marker = containerEndMarker (version);
    out.insert (out.end(), marker.begin(), marker.end());
    lastTick = section.midi->end;
    return out;
}

// --- Reading ---------------------------------------------------------------------------

void CommonSegInfo::readSetupData (const std::vector<uint8_t>& bytes, int version, int64_t offset)
{
    ChunkReader reader (bytes, version, offset);
    // Deltas are read but ignored, so every setup event stays at tick 0. The tempo starts from the
    // current value and changes only on a nonzero V03 tempo event.
    uint32_t readTempo = tempo;
    MidiEventList kept, voiceEvents;
    try
    {
        for (;;)
        {
            reader.varLen();
            if (reader.atEnd (false))
                break;
            const auto s = reader.byte();
            if (s < 0x80)
            {
                // A data byte with no running status is dropped, and reading resumes with a delta.
                if (reader.runningStatus == 0)
                    continue;
                // Bank selects and program changes go to the voices below instead of the event
                // list.
                auto e = makeEvent (0, reader.runningStatus, reader.channelData (reader.runningStatus, s));
                (isBankSelect (*e) || isProgramChange (*e) ? voiceEvents : kept).push_back (e);
            }
            else if (s <= 0xEF)
            {
                reader.runningStatus = s;
                auto e = makeEvent (0, s, reader.channelData (s, std::nullopt));
                // Explicit note messages are dropped here; those arriving by running status are
                // removed after the loop.
                if (isNoteOn (*e) || isNoteOff (*e))
                    continue;
                (isBankSelect (*e) || isProgramChange (*e) ? voiceEvents : kept).push_back (e);
            }
            else if (s <= 0xF7)
            {
                reader.runningStatus = 0;
                kept.push_back (makeEvent (0, s, reader.sysex (s)));
            }
            else if (s == 0xFF)
            {
                reader.runningStatus = 0;
                CMidiEventItem meta;
                meta.metaType = reader.byte();
                const auto length = reader.varLen();
                // A meta length running past the data throws. Only V03 tempo events are used, and
                // other metas are discarded.
                if (length > bytes.size() - (size_t) reader.position)
                    throw ChunkFault();
                meta.data.assign (bytes.begin() + reader.position, bytes.begin() + reader.position + (int64_t) length);
                reader.position += (int64_t) length;
                if (version == v03 && meta.metaType == 0x51)
                    if (const auto value = tempoEventValue (meta); value != 0)
                        readTempo = value;
            }
        }
    }
    catch (const std::exception&)
    {
        // On any fault the member events are cleared and the voices reset, while the tempo keeps
        // its earlier value.
        events.clear();
        voices = {};
        return;
    }
    // Running status continues note messages too, which are not kept either.
    std::erase_if (kept, [] (const MidiEventPtr& e) { return e->status < 0xF0 && (isNoteOn (*e) || isNoteOff (*e)); });
    tempo = readTempo;
    // On success, events are appended to what the member already holds, and each channel's voice
    // is built from the bank and program events.
    events.insert (events.end(), kept.begin(), kept.end());
    for (uint8_t c = 0; c < 16; ++c)
        applyVoiceEvents (voices[c], c, voiceEvents);
}

int64_t SegInfo::readContainerEvents (const std::vector<uint8_t>& bytes, int version, uint16_t resolution,
                                      uint8_t durationUnit, int64_t offset)
{
    try
    {
        if (midi == nullptr || resolution == 0)
            return -1;
        ChunkReader reader (bytes, version, offset);
        // Microseconds per tick come from the data tempo by integer division: 500000 at 480 gives
        // 1041, so timeUs runs slightly below exact time.
        uint64_t microsPerTick = midi->tempo / resolution;
        int64_t tick = 0;
        uint64_t timeUs = 0;
        MidiEventList read, madeOffs;
        for (;;)
        {
            const auto delta = reader.varLen();
            if (delta > (uint64_t) std::numeric_limits<int32_t>::max())
                throw ChunkFault(); // no section is that long
            tick += (int64_t) delta;
            timeUs += delta * microsPerTick;
            // A section chunk cut before its end marker is damaged: the next
            // chunk's bytes, or none, would be read as its events.
            if (reader.atEnd (true))
                break;
            const auto s = reader.byte();
            std::optional<uint8_t> first;
            uint8_t status = s;
            if (s < 0x80)
            {
                // Without running status a data byte is dropped and reading resumes with a delta;
                // with running status, the byte becomes the first data byte.
                if (reader.runningStatus == 0)
                    continue;
                status = reader.runningStatus;
                first = s;
            }
            else if (s <= 0xEF)
                reader.runningStatus = s;

            // Status bytes F8 to FE match none of the branches below and are passed over.
            if (status <= 0xEF)
            {
                auto e = makeEvent (tick, status, reader.channelData (status, first));
                e->timeUs = (int64_t) timeUs;
                const bool drum = channels[e->channel()]->isDrumPart();
                // Melodic note-offs in the chunk are dropped. Each melodic note-on is followed by
                // its duration, from which a note-on with velocity 0 is made at the tick plus
                // duration times durationUnit.
                if (! drum && isNoteOff (*e))
                    continue;
                if (! drum && isNoteOn (*e))
                {
                    const auto duration = reader.varLen();
                    if (duration > (uint64_t) std::numeric_limits<int32_t>::max())
                        throw ChunkFault();
                    const auto length = (int64_t) duration * durationUnit;
                    auto off = makeEvent (tick + length, status, { e->data[0], 0 });
                    off->timeUs = (int64_t) (timeUs + (uint64_t) length * microsPerTick);
                    e->linked.push_back (off);
                    // Made note-offs are kept apart and merged at the end, so they follow the
                    // events of their tick.
                    madeOffs.push_back (off);
                }
                read.push_back (e);
            }
            else if (s <= 0xF7)
            {
                reader.runningStatus = 0;
                auto e = makeEvent (tick, s, reader.sysex (s));
                e->timeUs = (int64_t) timeUs;
                read.push_back (e);
            }
            else if (s == 0xFF)
            {
                reader.runningStatus = 0;
                auto meta = makeEvent (tick, 0xFF, {});
                meta->metaType = reader.byte();
                const auto length = reader.varLen();
                if (length > bytes.size() - (size_t) reader.position)
                    throw ChunkFault();
                meta->data.assign (bytes.begin() + reader.position,
                                   bytes.begin() + reader.position + (int64_t) length);
                reader.position += (int64_t) length;
                meta->timeUs = (int64_t) timeUs;
                // A nonzero V03 tempo sets the tick length from here on. Within the first
                // resolution/32 ticks (15 at 480) it becomes the section's data tempo, and later
                // it becomes a tempo change. These metas never enter the event list.
                if (version == v03 && meta->metaType == 0x51)
                    if (const auto value = tempoEventValue (*meta); value != 0)
                    {
                        microsPerTick = value / resolution;
                        if (tick <= resolution / 32)
                            midi->tempo = value;
                        else
                            midi->tempoChanges.push_back (meta);
                    }
            }
        }

        // Drum notes keep their note-offs: each note-on takes the next one of its note.
        std::vector<MidiEventPtr> nextOff (16 * 128);
        // Walking backwards, nextOff holds the next note-off of each channel and note, and a drum
        // note-on links to it; two drum note-ons before one off both link to that off.
        for (auto it = read.rbegin(); it != read.rend(); ++it)
        {
            const auto& e = *it;
            if ((e->status & 0xF0) != 0x80 && (e->status & 0xF0) != 0x90)
                continue;
            const auto key = (size_t) e->channel() * 128 + (e->data[0] & 0x7F);
            if (isNoteOff (*e))
                nextOff[key] = e;
            else if (channels[e->channel()]->isDrumPart() && nextOff[key] != nullptr)
                e->linked.push_back (nextOff[key]);
        }

        MidiEventList voiceEvents, kept;
        for (const auto& e : read)
        {
            // Bank and program events count only before the channel's first note, since notes are
            // collected in the same pass. They are applied to the channel voice and not stored as
            // events.
            if (e->status < 0xF0 && (isBankSelect (*e) || isProgramChange (*e)))
            {
                if (midi->channels[e->channel()]->notes.empty())
                    voiceEvents.push_back (e);
                continue;
            }
            kept.push_back (e);
            if (isNoteOn (*e))
                midi->channels[e->channel()]->notes.push_back (e);
        }
        for (uint8_t c = 0; c < 16; ++c)
        {
            auto voice = midi->channels[c]->voice();
            applyVoiceEvents (voice, c, voiceEvents);
            midi->channels[c]->setVoice (voice);
        }

        // The made note-offs go after the events of their tick, in the order of
        // their notes, as one insertion by tick after another would put them.
        std::stable_sort (madeOffs.begin(), madeOffs.end(),
                          [] (const MidiEventPtr& a, const MidiEventPtr& b) { return a->tick < b->tick; });
        MidiEventList merged;
        merged.reserve (kept.size() + madeOffs.size());
        size_t k = 0;
        for (const auto& off : madeOffs)
        {
            // Each made note-off goes after every kept event with a tick up to its own: kept
            // events at 0, 480, 480 and 960 with an off at 480 give 0, 480, 480, off, 960.
            while (k < kept.size() && kept[k]->tick <= off->tick)
                merged.push_back (kept[k++]);
            merged.push_back (off);
        }
        merged.insert (merged.end(), kept.begin() + (int64_t) k, kept.end());
        // Events are appended to the section's existing list, and the result counts the chunk's
        // bytes including its end marker.
        midi->events.insert (midi->events.end(), merged.begin(), merged.end());
        return reader.position - offset;
    }
    catch (const std::exception&)
    {
        return -1;
    }
}
