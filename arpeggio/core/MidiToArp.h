#pragma once
// A MIDI file made into phrase arpeggios: every channel's notes quantised to
// a step grid found from the notes themselves, one phrase table per channel,
// and one step rate for the file (the finest channel's).
#include "arpeggio/core/ArpData.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// Per channel (0..15) the events and the closing slot; only channels that
// gave an event.
using ArpPhraseTables = std::map<int, std::vector<ArpPhraseEvent>>;

enum MidiToArpResult
{
    midiToArpOk = 0,
    midiToArpTooManySteps = 1, // a channel needs more than 64 steps
    midiToArpTooManyNotes = 2, // a channel has more than 128 events
    midiToArpNoData = 3 // not a readable MIDI file, or no notes
};

// Fills tables and rate; on failure the tables hold what was made until then.
int convertMidiToArp (const uint8_t* bytes, size_t size, ArpPhraseTables& tables, int& rate);

// A phrase arpeggio of the lowest channel's table at the rate.
std::unique_ptr<ArpData> buildPhraseArpData (const ArpPhraseTables& tables, int rate);
