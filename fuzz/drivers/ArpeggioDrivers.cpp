// The arpeggio files (".arp"), in both forms, and MIDI files as the
// arpeggio editor reads, plays and converts them.
#include "drivers/FuzzDrivers.h"

#include "arpeggio/core/ArpEngine.h"
#include "arpeggio/core/ArpFile.h"
#include "arpeggio/core/MidiReader.h"
#include "arpeggio/core/MidiToArp.h"

#include "support/SmfWriter.h"

#include <limits>

namespace hvfuzz
{
namespace
{
// The engine's clock source; it always returns 12345 seconds, so each run of one input sees the
// same time.
class FixedTime : public ArpTimeSource
{
public:
    uint32_t wholeSeconds() override { return 12345; }
};

// A few steps of the record under three held keys: whatever its counts say,
// the engine stays inside its tables.
void play (std::unique_ptr<ArpData> data)
{
    FixedTime time;
    ArpEngine engine (time);
    engine.setData (std::move (data));
    engine.restartClock();
    // Three keys held at velocity 100 give the engine notes to arpeggiate before any tick runs.
    for (int key : { 48, 60, 67 })
        engine.pushKey (key, 100);
    // Ticks run from 1 to 800 after the clock restart, so the record's steps are walked through
    // many times.
    for (int32_t t = 1; t <= 800; ++t)
        engine.tick (t);
    engine.reset();
}

// Checks that a playback hands out its notes in time order.
class OrderCheck : public MidiPlayHandler
{
public:
    // Events of status 0 and controller events (0xB0 to 0xBF) are left out of the check; every
    // other event must come at or after the tick of the last one checked.
    void handleEvent (int status, int, int, int32_t tick, int) override
    {
        if (status == 0 || (status & 0xF0) == 0xB0)
            return;
        require (tick >= last, "played events never go back in time");
        last = tick;
    }
    // Starts at 0, so an event handed out before tick 0 also fails the check.
    int32_t last = 0;
};

// Bar and beat follow from position at 16 steps to a bar and 4 to a beat: position 6 gives bar 1,
// beat 1, and position 16 gives bar 2, beat 0. Position and duration are cut to 16 bits, note to
// 8.
ArpPhraseEvent phraseEvent (int position, int note, int duration)
{
    ArpPhraseEvent e{};
    e.position.set (uint16_t (position));
    e.duration.set (uint16_t (duration));
    e.note = uint8_t (note);
    e.velocity = 100;
    e.bar = uint8_t (1 + position / 16);
    e.beat = uint8_t ((position / 4) % 4);
    return e;
}
// Small files of the kinds the editor meets: a phrase on two channels with a
// tempo change, 3/4 with a marker and a split system-exclusive packet,
// running status, and a drum pattern.
std::vector<Bytes> midiSeeds()
{
    smf::Track conductor, melody, bass;
    // At 480 ticks to the quarter note, tick 960 puts the tempo change two quarters in.
    conductor.tempo (0, 500000).timeSignature (0, 4, 2).tempo (960, 400000);
    for (int i = 0; i < 8; ++i)
        melody.note (i * 240, 200, 0, 60 + i, 90);
    bass.program (0, 1, 33).note (0, 960, 1, 36).note (960, 960, 1, 43);

    smf::Track waltz;
    // The system-exclusive message is split in two packets: one starting with 0xF0 at tick 0, and
    // a continuation starting with 0xF7 five ticks later that carries the closing 0xF7.
    waltz.timeSignature (0, 3, 2).marker (0, "A").sysex (0, 0xF0, { 0x43, 0x10 }).sysex (5, 0xF7, { 0x4C, 0xF7 });
    for (int i = 0; i < 6; ++i)
        waltz.note (i * 480, 480, 2, 64 + (i % 3) * 3);

    smf::Track running;
    // Only the first event carries the 0x90 status; the next three rely on running status, with
    // velocity 0 ending each note. The last is a note-off for note 61, which no note-on started.
    running.raw (0, { 0x90, 60, 100 }).raw (96, { 60, 0 }).raw (96, { 62, 100 }).raw (192, { 62, 0 }).noteOff (200, 0, 61);

    smf::Track drums;
    // Channel 9, with note 36 on every fourth step and note 42 on the rest.
    for (int i = 0; i < 16; ++i)
        drums.note (i * 120, 60, 9, i % 4 == 0 ? 36 : 42, 110);

    return { smf::file (480, { conductor, melody, bass }), smf::file (480, { waltz }), smf::file (96, { running }),
             smf::file (480, { drums }) };
}
} // namespace

bool runMidiReader (const uint8_t* data, size_t size)
{
    MidiReader reader;
    reader.load (data, size);
    // Inputs whose header or tracks are refused end the run here; only parsed files go on to the
    // checks.
    if (reader.parseHeader() != MidiReader::headerOk || !reader.parseTracks())
        return false;
    reader.buildSequence();
    for (size_t i = 1; i < reader.events().size(); ++i)
        require (reader.events()[i].tick >= reader.events()[i - 1].tick, "merged ticks never decrease");
    for (const auto& note : reader.notes())
    {
        // An end tick of -1 marks a note that never ends; such a note must have length -1.
        require (note.endTick == -1 || note.endTick >= note.startTick, "a note ends at or after its start, or not at all");
        require (note.endTick == -1 || note.lengthTicks == note.endTick - note.startTick, "a note's length is its span");
        require (note.endTick >= 0 || note.lengthTicks == -1, "an unended note has no length");
    }
    const auto& bars = reader.barMap();
    require (!bars.empty() && bars.size() <= size_t (MidiReader::maxBars), "the bar map has its first bar and no more than the last");
    for (size_t i = 1; i < bars.size(); ++i)
    {
        require (bars[i].tick > bars[i - 1].tick, "bar lines move on");
        require (bars[i].seconds >= bars[i - 1].seconds, "bar times never go back");
    }

    OrderCheck order;
    reader.addHandler (&order);
    // In a few steps, then to the end.
    const int32_t total = reader.totalTicks();
    // The product is taken in 64 bits: with a total of 2,000,000,000 ticks, three quarters of it
    // multiplied in 32 bits would overflow before the division.
    for (int32_t part = 1; part <= 4; ++part)
        reader.playUpTo (int32_t (int64_t (total) * part / 4));
    // Playing up to the largest tick must report that the end was reached.
    require (reader.playUpTo (std::numeric_limits<int32_t>::max()), "the end of the music is reached");
    return true;
}

std::vector<Bytes> midiReaderSeeds() { return midiSeeds(); }

bool runMidiToArp (const uint8_t* data, size_t size)
{
    ArpPhraseTables tables;
    // Starts at -1; the conversion fills it in, and it is passed on to build the record.
    int rate = -1;
    if (convertMidiToArp (data, size, tables, rate) != midiToArpOk)
        return false;
    require (!tables.empty(), "a conversion gives a phrase");
    for (const auto& [channel, events] : tables)
    {
        require (channel >= 0 && channel < 16, "phrases are kept by channel");
        // Each channel's table holds between 2 and tableSize + 1 events; the last one closes the
        // phrase.
        require (events.size() >= 2 && events.size() <= size_t (ArpData::tableSize) + 1, "at most 128 events and the closing slot");
        require (events.back().position.get() <= ArpData::phraseSteps, "at most 64 steps");
        for (size_t i = 0; i + 1 < events.size(); ++i)
            require (events[i].position.get() < events.back().position.get(), "every event starts within the phrase");
    }
    // The converted tables must survive a full round trip: built, written, read and written again
    // to the same bytes.
    const auto written = writeArpFile (*buildPhraseArpData (tables, rate));
    const auto back = readArpFile (written.data(), written.size());
    require (back != nullptr && writeArpFile (*back) == written, "the arpeggio reads back to the same bytes");
    return true;
}

std::vector<Bytes> midiToArpSeeds() { return midiSeeds(); }

bool runArpFile (const uint8_t* data, size_t size)
{
    ArpFileProblem problem;
    const auto whole = readWholeArpFile (data, size, problem);
    // The whole-file reader and its problem report must agree: a record exactly when no problem is
    // named.
    require ((whole != nullptr) == (problem == ArpFileProblem::none), "a file is read whole or refused with a reason");
    auto record = readArpFile (data, size);
    if (record == nullptr)
        return false;
    const Bytes written = writeArpFile (*record);
    const auto again = readArpFile (written.data(), written.size());
    require (again != nullptr, "a written arpeggio reads back");
    require (writeArpFile (*again) == written, "a written arpeggio reads back to the same bytes");
    // Only records whose type lies between arpUp and arpPhrase must pass the whole-file check once
    // rewritten.
    if (record->parameters.type >= arpUp && record->parameters.type <= arpPhrase)
        require (findArpFileProblem (written.data(), written.size()) == ArpFileProblem::none,
                 "a written arpeggio of a known type reads whole");
    // The record is handed over to play, which owns it from here.
    play (std::move (record));
    return true;
}

std::vector<Bytes> arpFileSeeds()
{
    std::vector<Bytes> seeds;
    seeds.push_back (writeArpFile (ArpData()));

    ArpData steps;
    steps.parameters.stepCount = 8;
    steps.parameters.ratchet = 80;
    steps.parameters.ratchetProbability = 100;
    for (int i = 0; i < 8; ++i)
    {
        // The note masks cycle through bits 0, 1 and 2.
        steps.steps[size_t (i)].noteMask.set (uint16_t (1 << (i % 3)));
        // Step 2 is legato, step 5 a tie, the rest gate 80.
        steps.steps[size_t (i)].gate = uint8_t (i == 2 ? arpLegatoGate : i == 5 ? arpTieGateBase + 3 : 80);
        // Pitches run from -4 up to 3.
        steps.steps[size_t (i)].pitch = int8_t (i - 4);
    }
    seeds.push_back (writeArpFile (steps));

    ArpData phrase;
    phrase.parameters.type = arpPhrase;
    phrase.parameters.triggerKey = 0x80 | 60;
    // Two notes start at position 0; the list ends with an event at position 8 that has neither
    // note nor duration.
    const ArpPhraseEvent events[] = { phraseEvent (0, 60, 100), phraseEvent (0, 64, 50), phraseEvent (3, 67, arpLegatoGate),
                                      phraseEvent (6, 72, 250), phraseEvent (8, 0, 0) };
    phrase.setPhrase (events, 5);
    seeds.push_back (writeArpFile (phrase));

    ArpData basic;
    basic.parameters.type = arpAlt2;
    basic.parameters.octaveMode = octaveAlt2;
    basic.parameters.octaveRange = 3;
    basic.parameters.swing = 66;
    seeds.push_back (writeArpFile (basic));

    // The older form: a count and the step entries.
    Bytes legacy { 2, 0 };
    // Each step's bytes are copied straight from the ArpStep struct in memory, so the seed follows
    // that struct's layout.
    for (int i = 0; i < 2; ++i)
    {
        const ArpStep& step = steps.steps[size_t (i)];
        const auto* bytes = reinterpret_cast<const uint8_t*> (&step);
        legacy.insert (legacy.end(), bytes, bytes + sizeof (ArpStep));
    }
    seeds.push_back (legacy);
    return seeds;
}
} // namespace hvfuzz
