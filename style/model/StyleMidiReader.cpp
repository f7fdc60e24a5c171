// The MIDI part of a style MIDI file: markers divide the merged events into the
// setup part and the sections.
#include "style/model/StyleData.h"

#include "shared/TextUtils.h"

#include <optional>
#include <set>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

using namespace StyleDefinitions;

namespace
{
// There is one slot per channel and note: 16 channels times 128 notes.
constexpr size_t noteKeyCount = 16 * 128;
// Key = channel × 128 + note, so channel 2, note 60 gives 316. The note byte is masked to seven
// bits so that the key stays below 2048.
size_t noteKey (const CMidiEventItem& e) { return (size_t) e.channel() * 128 + (e.data[0] & 0x7F); }

// The first section, in marker order, that holds tick t. A note-off (or a note
// of no length) at a boundary belongs to the section that ends there.
SegMidiInfo* sectionAt (const std::vector<SegInfo*>& order, int64_t t, bool endsThere, size_t* position = nullptr)
{
    // Sections are searched in marker order and the first match wins. With endsThere the range is
    // (start, end], otherwise [start, end). For sections 0–1920 and 1920–3840, a note-on at 1920
    // falls in the second and a note-off at 1920 in the first. The result is nullptr when no
    // section holds t, and position is set only on a match.
    for (size_t i = 0; i < order.size(); ++i)
    {
        auto* midi = order[i]->midi.get();
        const bool inside = endsThere ? (midi->start < t && t <= midi->end) : (midi->start <= t && t < midi->end);
        if (inside)
        {
            if (position != nullptr)
                *position = i;
            return midi;
        }
    }
    return nullptr;
}

// Splits the merged events by section. A note-off that lies beyond its note's
// section is clipped to the section's end and moved in front of the first
// event at or after that tick; each later one lands in front of the earlier
// ones. Instead of moving events in the list (quadratic for many long notes),
// the moved ones wait in a queue ordered as they would stand in the list, and
// note-offs are looked up through an index per channel and note.
class SectionSplitter
{
public:
    // The event list is the caller's and is not copied; moved note-offs get their tick changed in
    // place. offsByKey lists each key's note-offs in ascending index, which the cursor search
    // relies on.
    SectionSplitter (const MidiEventList& events, const std::vector<SegInfo*>& order, int64_t firstSectionTick,
                     CommonSegInfo& common)
        : list (events), order (order), firstSectionTick (firstSectionTick), common (common),
          moved (events.size(), 0), offsByKey (noteKeyCount), cursorByKey (noteKeyCount, 0),
          pendingByKey (noteKeyCount)
    {
        voiceEventsBySection.resize (order.size());
        for (size_t i = 0; i < list.size(); ++i)
            if (isNoteOffEvent (*list[i]))
                offsByKey[noteKey (*list[i])].push_back (i);
    }

    void run()
    {
        // Events are filed in list order, except moved note-offs, which are filed from the queue
        // instead. Before an event is filed, every queued note-off at or before its tick goes
        // first. This puts a moved note-off in front of the first event at or after its tick.
        // Note-offs still queued after the last event are filed at the end.
        for (size_t i = 0; i < list.size(); ++i)
        {
            if (moved[i])
                continue;
            while (! pending.empty() && std::get<0> (*pending.begin()) <= list[i]->tick)
                flushFirstPending();
            file (i);
        }
        while (! pending.empty())
            flushFirstPending();
    }

    MidiEventList setupVoiceEvents;
    std::vector<MidiEventList> voiceEventsBySection;

private:
    using PendingKey = std::tuple<int64_t, int64_t, size_t>; // tick, newest first, index

    // Two data bytes are required before isNoteOff is asked, so short events never enter the
    // note-off index.
    static bool isNoteOffEvent (const CMidiEventItem& e) { return e.data.size() >= 2 && isNoteOff (e); }

    void flushFirstPending()
    {
        // The queue's first key has the lowest tick. Among equal ticks the newest move comes
        // first, because the move count is stored negated. The key is erased before filing so that
        // the note-off no longer counts as waiting.
        const auto key = *pending.begin();
        erasePending (std::get<2> (key));
        file (std::get<2> (key));
    }

    void erasePending (size_t index)
    {
        // This removes the key from the queue and from the per-note set. The pendingKeyOf entry
        // stays and is overwritten by the next move of that index.
        const auto key = pendingKeyOf[index];
        pending.erase (key);
        pendingByKey[noteKey (*list[index])].erase (key);
    }

    // The first note-off of the note after the note-on at index, as the list now stands.
    std::optional<size_t> findNoteOff (size_t noteOnIndex)
    {
        const auto key = noteKey (*list[noteOnIndex]);
        auto& offs = offsByKey[key];
        auto& cursor = cursorByKey[key];
        // The cursor only moves forward. Note-ons are filed in ascending index and are never
        // moved, so a note-off skipped once, because it lies at or before an earlier note-on or
        // was moved away, is never wanted again.
        while (cursor < offs.size() && (offs[cursor] <= noteOnIndex || moved[offs[cursor]]))
            ++cursor;
        const auto& waiting = pendingByKey[key];
        const bool haveOriginal = cursor < offs.size();
        if (waiting.empty())
            return haveOriginal ? std::optional<size_t> (offs[cursor]) : std::nullopt;
        // A moved note-off stands in front of the events at its tick.
        const auto& first = *waiting.begin();
        // When a note-on is filed, every queued note-off has a later tick than it, since those at
        // or before it were flushed first. The answer is therefore the earlier of the next
        // original note-off and the first waiting one, and on equal ticks the waiting one wins.
        // For example, an original at 1920 and a waiting one at 1920 give the waiting one.
        if (haveOriginal && list[offs[cursor]]->tick < std::get<0> (first))
            return offs[cursor];
        return std::get<2> (first);
    }

    void moveNoteOff (size_t index, int64_t tick)
    {
        // A waiting note-off can be claimed by a later note-on of the same key and clipped again,
        // so its old queue entry is dropped first.
        if (moved[index])
            erasePending (index);
        moved[index] = 1;
        list[index]->tick = tick;
        // The move count is unique per move, so no two keys are equal. Negating it makes the
        // newest move sort first among keys with the same tick.
        const PendingKey key { tick, -(++moveCount), index };
        pendingKeyOf[index] = key;
        pending.insert (key);
        pendingByKey[noteKey (*list[index])].insert (key);
    }

    void file (size_t index)
    {
        const auto& e = list[index];
        const auto t = e->tick;
        // Events before the first section marker form the setup. Bank selects and program changes
        // are kept apart for the common voices, and everything else becomes a common event.
        if (t < firstSectionTick)
        {
            if (isBankSelect (*e) || isProgramChange (*e))
                setupVoiceEvents.push_back (e);
            else
                common.events.push_back (e);
            return;
        }

        const bool noteOn = isNoteOn (*e);
        std::optional<size_t> noteOff;
        bool zeroLength = false;
        if (noteOn)
        {
            // A note-on is relinked to its note-off as the list stands now. A note-off at the
            // note-on's own tick makes a zero-length note, which is placed like a note-off and so
            // belongs to a section ending at that tick.
            e->linked.clear();
            noteOff = findNoteOff (index);
            if (noteOff)
            {
                e->linked.push_back (list[*noteOff]);
                zeroLength = list[*noteOff]->tick == t;
            }
        }

        size_t position = 0;
        auto* section = sectionAt (order, t, isNoteOff (*e) || zeroLength, &position);
        // Events outside every section are dropped.
        if (section == nullptr)
            return;
        auto& channel = *section->channels[e->channel()];
        if (isBankSelect (*e) || isProgramChange (*e))
        {
            // A bank select or program change counts for the section only while its channel has no
            // note there yet; later ones are dropped. These events never go into the section's
            // event list.
            if (channel.notes.empty())
                voiceEventsBySection[position].push_back (e);
            return;
        }
        section->events.push_back (e);
        if (noteOn)
        {
            // Example: in a section 0–1920, a note-on at 1800 with its note-off at 2000 gets the
            // note-off moved to 1920. The note-off waits in the queue and is later filed into this
            // section, because a note-off at 1920 belongs to the section ending there.
            if (noteOff && list[*noteOff]->tick > section->end)
                moveNoteOff (*noteOff, section->end);
            channel.notes.push_back (e);
        }
    }

    const MidiEventList& list;
    const std::vector<SegInfo*>& order;
    const int64_t firstSectionTick;
    CommonSegInfo& common;

    // There is one flag per list index, set once a note-off has been moved; the run loop then
    // skips it at its original place.
    std::vector<char> moved;
    std::vector<std::vector<size_t>> offsByKey;
    // For each key, this is the first entry of offsByKey not yet passed.
    std::vector<size_t> cursorByKey;
    // Moved note-offs wait here, ordered as they would stand in the list. pendingByKey holds the
    // same keys split by channel and note, for findNoteOff.
    std::set<PendingKey> pending;
    std::vector<std::set<PendingKey>> pendingByKey;
    std::unordered_map<size_t, PendingKey> pendingKeyOf; // only the moved note-offs
    int64_t moveCount = 0;
};
} // namespace

int64_t StyleData::readMidiFile (const std::vector<uint8_t>& bytes)
{
    try
    {
        // State from an earlier read is cleared first. sourceVersion is 2 unless a generation
        // marker sets it, resolution is 120 until the file's division replaces it, and every
        // section and channel loses its MIDI data.
        sourceVersion = 2;
        common.reset();
        resolution = 120;
        durationUnit = 1;
        for (const auto& section : sections)
        {
            section->midi.reset();
            for (const auto& channel : section->channels)
                channel->midi.reset();
        }

        MidiData data;
        const auto used = data.read (bytes);
        // A negative result from the parse fails the read. Otherwise used is the value returned at
        // the end.
        if (used < 0)
            return -1;
        resolution = data.division;
        // A tempo or time signature no more than a 32nd of the division after a section start
        // counts as the section's own; at division 480 that is 15 ticks.
        const int64_t tolerance = data.division / 32;

        std::vector<std::string> upperNames;
        for (const auto& section : sections)
            upperNames.push_back (toUpperCase (section->name()));

        std::vector<SegInfo*> order; // sections in the order of their markers
        int64_t firstSectionTick = 0;
        MidiEventList tempos, signatures;
        for (const auto& meta : data.metaEvents)
        {
            if (meta->metaType == 0x06)
            {
                // Marker text is compared in upper case, so section names and the known markers
                // match in any case.
                const auto text = toUpperCase (std::string (meta->data.begin(), meta->data.end()));
                if (text == firstGenerationMarker)
                    sourceVersion = 0;
                else if (text == secondGenerationMarker)
                    sourceVersion = 1;
                else if (text == toUpperCase (std::string (setupMarker)))
                {
                    // Only one setup marker is allowed, and it must come before any section
                    // marker. A section marker seen with no setup yet, or a section named twice,
                    // fails the read.
                    if (common != nullptr)
                        return -1;
                    common = std::make_shared<CommonSegInfo>();
                }
                else
                    for (size_t i = 0; i < sections.size(); ++i)
                        if (upperNames[i] == text)
                        {
                            auto& section = *sections[i];
                            if (section.midi != nullptr || common == nullptr)
                                return -1;
                            section.midi = std::make_shared<SegMidiInfo> (meta->tick);
                            // Each section marker ends the previous section. The first one fixes
                            // firstSectionTick, the boundary between setup and sections.
                            if (order.empty())
                                firstSectionTick = meta->tick;
                            else
                                order.back()->midi->end = meta->tick;
                            order.push_back (&section);
                            break;
                        }
            }
            else if (meta->metaType == 0x2F)
            {
                // An end-of-track meta ends the last section opened so far.
                if (! order.empty())
                    order.back()->midi->end = meta->tick;
            }
            else if (meta->metaType == 0x51)
                tempos.push_back (meta);
            else if (meta->metaType == 0x58)
                signatures.push_back (meta);
        }
        if (common == nullptr)
            return -1;

        // Tempos and time signatures are handled only after all markers, so every section's range
        // is already known.
        for (const auto& event : tempos)
        {
            // A tempo of 0 would stop the clock; the tempo in force stays.
            const auto value = tempoEventValue (*event);
            if (value == 0)
                continue;
            // A tempo before the first section is both the common tempo and every section's
            // starting tempo. Inside a section, a tempo near its start sets the section's tempo,
            // and a later one is kept as a tempo change.
            if (event->tick < firstSectionTick)
            {
                common->tempo = value;
                for (auto* section : order)
                    section->midi->tempo = value;
            }
            else if (auto* section = sectionAt (order, event->tick, false))
            {
                if (event->tick <= section->start + tolerance)
                    section->tempo = value;
                else
                    section->tempoChanges.push_back (event);
            }
        }

        for (const auto& event : signatures)
        {
            // A time signature needs four data bytes; a shorter one fails the read. Unlike tempos,
            // a signature later than the tolerance after a section start is ignored.
            if (event->data.size() < 4)
                return -1;
            const TimeSignature signature { event->data[0], event->data[1], event->data[2], event->data[3] };
            if (event->tick < firstSectionTick)
            {
                common->timeSignature = signature;
                for (auto* section : order)
                    section->midi->timeSignature = signature;
            }
            else if (auto* section = sectionAt (order, event->tick, false))
                if (event->tick <= section->start + tolerance)
                    section->timeSignature = signature;
        }

        // The split needs the common setup that the setup marker created and the finished section
        // ranges.
        SectionSplitter splitter (data.events, order, firstSectionTick, *common);
        splitter.run();

        for (uint8_t c = 0; c < 16; ++c)
        {
            // Each channel's common voice is built from a default VoiceKey plus the setup's bank
            // and program events, and it becomes every section's starting voice. Each section then
            // applies its own voice events on top.
            VoiceKey voice;
            applyVoiceEvents (voice, c, splitter.setupVoiceEvents);
            common->voices[c] = voice;
            for (auto* section : order)
                section->midi->channels[c]->setVoice (voice);
        }
        for (size_t i = 0; i < order.size(); ++i)
            for (uint8_t c = 0; c < 16; ++c)
            {
                auto& channel = *order[i]->midi->channels[c];
                auto voice = channel.voice();
                applyVoiceEvents (voice, c, splitter.voiceEventsBySection[i]);
                channel.setVoice (voice);
            }

        // The sections' MIDI data is attached to the style. Each section's tempo becomes the tempo
        // read, each channel points at its part, and voices are refreshed against the current
        // voice table. Sections without a marker keep no MIDI data.
        const auto lists = currentVoiceTable();
        for (const auto& section : sections)
            if (section->midi != nullptr)
            {
                section->tempo = section->midi->tempo;
                for (size_t c = 0; c < 16; ++c)
                {
                    section->channels[c]->midi = section->midi->channels[c];
                    section->channels[c]->refreshVoice (lists.get());
                }
            }
        return used;
    }
    catch (const std::exception&)
    {
        // Any exception fails the whole read with -1.
        return -1;
    }
}
