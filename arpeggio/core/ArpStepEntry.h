#pragma once
// What the step grid and the step fields show of a step arpeggio, and how a
// typed step entry becomes a stored value. No widgets: the panels show and
// store through these, the tests check them without a display.
#include "arpeggio/core/ArpData.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

// A grid cell: the step plays nothing in that row, plays the row's held note,
// or the row's note still sounds from a tie of an earlier step.
enum ArpCellState : int
{
    arpCellEmpty = 0,
    arpCellLit = 1,
    arpCellHeld = 2
};

constexpr int arpGridRows = 12;
constexpr int arpEditableSteps = 64;

// The twelve rows of a 1-based step, row 0 the lowest; all empty without data
// or for a step outside the table. A lit row wins over a hold.
std::array<int, arpGridRows> arpCellStates (const ArpData* data, int step);

// The leading decimal integer of a text, sign included; 0 when it has none.
int leadingInteger (const juce::String& text);

// A typed entry as the value to store, or nothing when it is refused.
// Pitch: -48..48 semitones. Velocity: "K" (either case) the key's, or 1..127.
// Gate: "L" legato (101), "T2".."T9" a tie (128 + n), or 1..127 percent.
std::optional<int> parseStepPitch (const juce::String& text);
std::optional<int> parseStepVelocity (const juce::String& text);
std::optional<int> parseStepGate (const juce::String& text);

// The texts the fields show for stored values.
juce::String stepPitchText (int pitch);
juce::String stepVelocityText (int velocity);
juce::String stepGateText (int gate);
