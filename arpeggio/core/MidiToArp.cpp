/*
 * Parses a MIDI file with MidiReader, then, for each channel, finds the coarsest grid that still
 * hits every note start (a gcd counted in twelfths of a quarter). It rounds starts and lengths to
 * that grid and writes phrase events plus a closing slot into that channel's table. The finest
 * grid over all channels picks the file's step rate, and buildPhraseArpData makes phrase data from
 * the lowest channel's table.
 */
#include "arpeggio/core/MidiToArp.h"

#include "arpeggio/core/MidiReader.h"

#include <algorithm>
#include <numeric>

namespace
{
// The quotient rounded half up from single precision, as the keyboard's tools round it.
int rnd (double a, double b)
{
    // Example: rnd (250, 100) gives 2.5 + 0.5, which truncates to 3; rnd (249, 100) gives 2.
    const float q = float (a) / float (b);
    return int (q + 0.5f);
}

int rateForGrid (int grid)
{
    // The grid counts twelfths of a quarter: 12 is a quarter, 8 a quarter triplet, 6 an eighth, 4
    // an eighth triplet, 3 a sixteenth and 2 a sixteenth triplet. Grids in between fall into the
    // bands shown, so 7 gives the eighth and 10 the quarter.
    if (grid >= 9)
        return 2; // quarter
    if (grid == 8)
        return 9; // quarter triplet
    if (grid >= 5)
        return 3; // eighth
    if (grid == 4)
        return 10; // eighth triplet
    if (grid == 3)
        return 4; // sixteenth
    return 11; // sixteenth triplet
}

constexpr int unitsPerQuarter = 12;
} // namespace

int convertMidiToArp (const uint8_t* bytes, size_t size, ArpPhraseTables& tables, int& rate)
{
    tables.clear();
    MidiReader reader;
    reader.load (bytes, size);
    if (reader.parseHeader() != MidiReader::headerOk || !reader.parseTracks())
        return midiToArpNoData;
    reader.buildSequence();

    // Below 12 ticks a quarter there is no grid unit to count in.
    const int unit = reader.division() / unitsPerQuarter;
    if (unit == 0)
        return midiToArpNoData;
    const int32_t musicEnd = reader.totalTicks();
    const auto& bars = reader.barMap();
    int fileGrid = unitsPerQuarter;

    std::vector<const MidiFileNote*> notes;
    for (int channel = 0; channel < 16; ++channel)
    {
        notes.clear();
        for (const auto& note : reader.notes())
            if (note.channel == channel)
                notes.push_back (&note);
        if (notes.empty())
            continue;
        // A note never ended lasts to the end of the music.
        const auto lengthOf = [musicEnd] (const MidiFileNote& n) {
            return n.endTick >= 0 ? n.lengthTicks : std::max (0, musicEnd - n.startTick);
        };

        int grid = 0;
        for (const auto* note : notes)
            grid = std::gcd (grid, rnd (note->startTick, unit));
        // One note, or every start on unit 0: the first note's length gives the grid.
        if (notes.size() == 1 || grid == 0)
            grid = rnd (lengthOf (*notes.front()), unit);
        if (grid == 0)
            grid = unitsPerQuarter;
        fileGrid = std::min (fileGrid, grid);

        const int step = unit * grid;
        // The music's end is rounded to whole steps: an end of 1900 ticks on a 240-tick step is
        // 7.9 steps, which rounds to 8 steps, or 1920 ticks.
        const int64_t total = int64_t (rnd (musicEnd, step)) * step;
        const int64_t steps = total / step;
        if (steps > ArpData::phraseSteps)
            return midiToArpTooManySteps;

        std::vector<ArpPhraseEvent> events;
        for (const auto* note : notes)
        {
            // The first note whose rounded start reaches the rounded end stops this channel's
            // loop.
            const int64_t at = int64_t (rnd (note->startTick, step)) * step;
            if (at >= total)
                break;
            const int32_t end = note->endTick >= 0 ? note->endTick : musicEnd;
            const int64_t length = end < total ? lengthOf (*note) : total - at;
            // The duration is a percentage of one step: 120 ticks on a 240-tick step give 50.
            int duration = int (length * 100 / step);
            if (duration == arpLegatoGate)
                duration = 100; // 101 would read as legato
            ArpPhraseEvent e{};
            e.position.set (uint16_t (at / step));
            e.duration.set (uint16_t (std::clamp (duration, 0, 0xFFFF)));
            e.note = uint8_t (note->note);
            e.velocity = uint8_t (note->velocity);
            // The bar whose range holds the start; none past the end of the music.
            const size_t barIndex = size_t (reader.tickToBar (int32_t (at)) - 1);
            if (barIndex < bars.size() && at < int64_t (bars[barIndex].tick) + bars[barIndex].length)
            {
                e.bar = uint8_t (bars[barIndex].bar);
                // The beat counts quarters from the bar's start, whatever the denominator.
                // Example: at 2400 ticks, a bar starting at 1920 and a division of 480 give beat
                // 1.
                e.beat = uint8_t ((at - bars[barIndex].tick) / reader.division());
            }
            events.push_back (e);
            if (events.size() > size_t (ArpData::tableSize))
                return midiToArpTooManyNotes;
        }
        if (events.empty())
            continue;
        // The closing slot holds the phrase's length in steps and no note.
        ArpPhraseEvent closing{};
        closing.position.set (uint16_t (steps));
        events.push_back (closing);
        tables[channel] = std::move (events);
    }
    if (tables.empty())
        return midiToArpNoData;
    rate = rateForGrid (fileGrid);
    return midiToArpOk;
}

std::unique_ptr<ArpData> buildPhraseArpData (const ArpPhraseTables& tables, int rate)
{
    auto data = std::make_unique<ArpData>();
    data->parameters.type = arpPhrase;
    data->parameters.rate = uint8_t (rate);
    if (!tables.empty())
    {
        // The map is ordered by channel, so begin() is the lowest channel that produced events.
        const auto& events = tables.begin()->second;
        data->setPhrase (events.data(), int (events.size()));
    }
    return data;
}
