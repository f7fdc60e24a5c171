// Standard MIDI Files, style MIDI files with their chord-table chunk, and the
// chord-table chunk alone.
#include "drivers/FuzzDrivers.h"

#include "style/model/MidiFile.h"
#include "style/model/StyleData.h"

#include "support/SmfWriter.h"
#include "support/TempDir.h"

namespace hvfuzz
{
namespace
{
// An empty or one-element list counts as ordered.
bool nonDecreasing (const MidiEventList& list)
{
    for (size_t i = 1; i < list.size(); ++i)
        if (list[i]->tick < list[i - 1]->tick)
            return false;
    return true;
}

// Each section gets an empty MIDI block spanning ticks 0 to 0, and each of its 16 channels is
// pointed at that block's matching channel, the same link runStyleMidi checks after a real read.
void useEverySection (StyleData& style)
{
    for (const auto& section : style.sections)
    {
        section->midi = std::make_shared<SegMidiInfo> (0, 0);
        for (size_t c = 0; c < 16; ++c)
            section->channels[c]->midi = section->midi->channels[c];
    }
}

// A small style: setup part, two sections, notes over the boundary, voices,
// tempo, a system-exclusive message.
Bytes styleMidiSeed (const std::string& generation, bool withTables)
{
    smf::Track track;
    // With an empty generation no leading marker is written; the samples use "", "SFF1" and
    // "SFF2".
    if (! generation.empty())
        track.marker (0, generation);
    // The file runs at 96 ticks per quarter: "SInt" at 0, "Main A" at 384, "Fill In AA" at 672,
    // end at 960, so the note at 400 lasting 500 ticks runs to 900, over the Main A / Fill In AA
    // boundary.
    track.marker (0, "SInt").tempo (0, 600000).timeSignature (0, 3, 2);
    track.control (0, 9, 0, 127).control (0, 9, 32, 0).program (0, 9, 0).program (0, 0, 5);
    track.sysex (0, 0xF0, { 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7 });
    track.marker (384, "Main A").note (384, 48, 9, 36).note (400, 500, 0, 60).control (450, 0, 7, 90);
    track.marker (672, "Fill In AA").note (680, 10, 0, 62).note (690, 0, 9, 38).tempo (700, 500000);
    track.end (960);
    auto file = smf::file (96, { track });
    // The built file is read back as a style, one chord-table value on Main A's channel 0 is set
    // so the chunk differs from a default one, and the built chord-table bytes are appended after
    // the MIDI data.
    if (withTables)
    {
        StyleData style;
        style.readMidiFile (file);
        style.findSection ("Main A")->channels[0]->middleRange.table = 3;
        const auto tables = style.buildCasm();
        file.insert (file.end(), tables.begin(), tables.end());
    }
    return file;
}
} // namespace

bool runSmf (const uint8_t* data, size_t size)
{
    MidiData midi;
    // read gives the number of bytes taken, or a negative value on failure.
    const auto used = midi.read (Bytes (data, data + size));
    if (used < 0)
    {
        require (midi.events.empty() && midi.metaEvents.empty(), "a failed read leaves no events");
        return false;
    }
    require ((size_t) used <= size, "the bytes taken lie within the input");
    // Each of the four lists must be sorted by tick on its own, not only the merged one.
    for (const auto* list : { &midi.channelEvents, &midi.sysexEvents, &midi.metaEvents, &midi.events })
        require (nonDecreasing (*list), "ticks never decrease");
    require (midi.events.size() == midi.channelEvents.size() + midi.sysexEvents.size(),
             "channel and system-exclusive events together make the events");
    // A status below 0xF0 counts as a channel event and anything else as system-exclusive; for
    // example 0x90 counts as channel and 0xF0 or 0xF7 as system-exclusive, and both counts must
    // match the separate lists.
    size_t channel = 0, sysex = 0;
    for (const auto& e : midi.events)
        (e->status < 0xF0 ? channel : sysex)++;
    require (channel == midi.channelEvents.size() && sysex == midi.sysexEvents.size(),
             "the merged list holds exactly the channel and system-exclusive events");
    return true;
}

std::vector<Bytes> smfSeeds()
{
    smf::Track a, b;
    a.tempo (0, 400000).note (0, 96, 0, 60).sysex (10, 0xF0, { 0x7E, 0x7F, 0x09, 0x01, 0xF7 }).sysex (20, 0xF7, { 0xF7 });
    // The second raw event has no status byte, so it depends on running status carried over from
    // the 0x90 before it; the 0xF7 sysex is the escape form.
    a.raw (30, { 0x90, 64, 1 }).raw (30, { 64, 0 }).end (200);
    b.program (0, 1, 3).note (5, 500, 1, 50).end (600);
    // Two tracks at 96 ticks, one track at 480 ticks with an extra argument 0, and a style file
    // without chord tables.
    return { smf::file (96, { a, b }), smf::file (480, { a }, 0), styleMidiSeed ("SFF1", false) };
}

bool runStyleMidi (const uint8_t* data, size_t size)
{
    const Bytes bytes (data, data + size);
    StyleData style;
    // position is where the MIDI part ends in the input, or negative when the file is refused.
    const auto position = style.readMidiFile (bytes);
    if (position < 0)
        return false;
    require ((size_t) position <= size, "the MIDI part lies within the input");
    for (const auto& section : style.sections)
    {
        const auto* midi = section->midi.get();
        if (midi == nullptr)
            continue;
        for (const auto& e : midi->events)
        {
            // The range is inclusive at both ends, so an event exactly at the section's end tick
            // is allowed.
            require (e->tick >= midi->start && e->tick <= midi->end, "every section event lies within its section");
            for (const auto& off : e->linked)
                require (off->tick >= midi->start && off->tick <= midi->end,
                         "every linked note-off lies in its note-on's section");
        }
        for (size_t c = 0; c < 16; ++c)
            require (section->channels[c]->midi == midi->channels[c], "each channel shows its section's data");
    }
    // The chord-table chunk is read from where the MIDI part stopped, with the version the file
    // declared; its result is not checked, and the call only has to run.
    style.readCasm (bytes, style.sourceVersion, position);
    return true;
}

std::vector<Bytes> styleMidiSeeds()
{
    return { styleMidiSeed ("", true), styleMidiSeed ("SFF1", true), styleMidiSeed ("SFF2", false) };
}

bool runChordTable (const uint8_t* data, size_t size)
{
    const Bytes bytes (data, data + size);
    bool any = false;
    // Each of the three variants is tried on a fresh style; the input counts when at least one
    // accepts it.
    for (int variant = 0; variant <= 2; ++variant)
    {
        StyleData style;
        useEverySection (style);
        if (style.readCasm (bytes, variant, 0) < 0)
            continue;
        any = true;
        const auto built = style.buildCasm();
        StyleData again;
        useEverySection (again);
        // Whatever was read, its rebuild must read as variant 2 using every byte and then rebuild
        // identically, so one build is already stable.
        require (again.readCasm (built, 2, 0) == (int64_t) built.size(), "a built chunk reads");
        require (again.buildCasm() == built, "a built chunk reads back to the same build");
    }
    return any;
}

bool runStyleContainer (const uint8_t* data, size_t size)
{
    const Bytes bytes (data, data + size);
    StyleData style;
    const auto result = style.readContainer (bytes);
    if (result < 0)
        return false;
    // Without a section the result is the setup chunk's offset as the file gives it.
    bool anySection = false;
    for (const auto& section : style.sections)
        anySection = anySection || section->isUsed();
    // When some section is used, the result must lie within the input; the comment above explains
    // why a style without sections is exempt.
    require (! anySection || (size_t) result <= size, "the section chunks read lie within the input");
    if (! style.hasRequiredSections())
        return true;
    // buildContainer gives no value when the style cannot be saved as version 5.
    const auto built = style.buildContainer (5);
    if (! built)
        return true; // holds what the container cannot: refused, nothing written
    StyleData again;
    require (again.readContainer (*built) >= 0, "a saved container reads");
    const auto rebuilt = again.buildContainer (5);
    // Sections are placed one bar of the header's time signature after the
    // setup, and a save takes that signature from the first Main section. When
    // the input's header said otherwise, only the setup chunk's end delta moves,
    // once: the next save of what was saved is the same.
    bool samePlaces = style.sections.size() == again.sections.size();
    for (size_t i = 0; samePlaces && i < style.sections.size(); ++i)
    {
        const auto& a = style.sections[i]->midi;
        const auto& b = again.sections[i]->midi;
        // Sections keep their places when both readings have MIDI data for the same sections with
        // the same start ticks.
        samePlaces = (a == nullptr) == (b == nullptr) && (a == nullptr || a->start == b->start);
    }
    if (samePlaces)
    {
        require (rebuilt == built, "a saved container reads back to the same bytes");
        return true;
    }
    // When places moved, only the second save has to be stable: it must exist, read back and
    // rebuild to the same bytes.
    require (rebuilt.has_value(), "a saved container saves again");
    StyleData third;
    require (third.readContainer (*rebuilt) >= 0, "a saved container reads");
    require (third.buildContainer (5) == rebuilt, "a container saved twice reads back to the same bytes");
    return true;
}

std::vector<Bytes> styleContainerSeeds()
{
    std::vector<Bytes> seeds;
    // A version whose build is refused adds no sample input.
    for (const int version : { 3, 4, 5 })
    {
        StyleData style;
        style.readMidiFile (styleMidiSeed ("", false));
        auto intro = style.findSection ("Intro A"), ending = style.findSection ("Ending C");
        for (auto& s : { intro, ending })
        {
            // Intro A and Ending C get MIDI spanning ticks 960 to 1344, after the MIDI file's end
            // at 960, with their 16 channels linked to it.
            s->midi = std::make_shared<SegMidiInfo> (960, 1344);
            for (size_t c = 0; c < 16; ++c)
                s->channels[c]->midi = s->midi->channels[c];
        }
        if (auto bytes = style.buildContainer (version))
            seeds.push_back (*bytes);
    }
    return seeds;
}

bool runOneTouch (const uint8_t* data, size_t size)
{
    const Bytes bytes (data, data + size);
    bool any = false;
    // Only versions 3 and 5 are tried.
    for (const int version : { 3, 5 })
    {
        StyleData style;
        if (style.readOts (bytes, version, 0) < 0)
            continue;
        any = true;
        const auto built = style.buildOts (version);
        StyleData again;
        require (again.readOts (built, version, 0) == (int64_t) built.size(), "a built block reads whole");
        require (again.buildOts (version) == built, "a built block reads back to the same bytes");
    }
    return any;
}

std::vector<Bytes> oneTouchSeeds()
{
    StyleData style;
    // The default block and the block an empty style builds at version 3.
    return { defaultOtsBlock(), style.buildOts (3) };
}

bool runStyleFile (const uint8_t* data, size_t size)
{
    const Bytes bytes (data, data + size);
    bool loaded = false;
    // Each input is parsed without and then with normalising; the export check runs only after a
    // normalised parse succeeds.
    for (const bool normalise : { false, true })
    {
        StyleData style;
        const auto result = style.parse (bytes, normalise);
        require (result == 0 || result == -1 || result == -2, "parse gives 0, -1 or -2");
        loaded = loaded || result == 0;
        if (result == 0 && normalise)
        {
            // What loads exports, and the export reads back.
            hvtest::TempDir dir;
            const auto file = dir.child ("export.mid").getFullPathName();
            if (style.exportMidi (file))
            {
                StyleData back;
                // The exported file is loaded from disk, so the round trip goes through the file
                // reader, not the byte parser.
                const auto again = back.load (file, true);
                require (again == 0 || again == -1 || again == -2, "an export reads back with 0, -1 or -2");
            }
        }
    }
    return loaded;
}

std::vector<Bytes> styleFileSeeds()
{
    // The container samples plus two MIDI styles carrying chord tables.
    auto seeds = styleContainerSeeds();
    seeds.push_back (styleMidiSeed ("SFF1", true));
    seeds.push_back (styleMidiSeed ("SFF2", true));
    return seeds;
}

std::vector<Bytes> chordTableSeeds()
{
    StyleData style;
    useEverySection (style);
    // One middle-range table and one chord-type flag are changed so the built chunk differs from a
    // default one.
    style.findSection ("Main B")->channels[3]->middleRange.table = 7;
    style.findSection ("Intro A")->channels[9]->chordTypeFlags[12] = 0;
    return { defaultCasmBlock(), style.buildCasm() };
}
} // namespace hvfuzz
