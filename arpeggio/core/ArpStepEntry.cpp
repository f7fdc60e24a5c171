/*
 * Turns step records into grid cell states, and converts between step-field text and stored
 * values. The parsers refuse out-of-range input with an empty optional, and the text functions
 * write the forms the parsers accept back.
 */
#include "arpeggio/core/ArpStepEntry.h"

std::array<int, arpGridRows> arpCellStates (const ArpData* data, int step)
{
    std::array<int, arpGridRows> states {};
    // Steps are 1-based here; table indexes are 0-based.
    if (data == nullptr || step < 1 || step > ArpData::tableSize)
        return states;
    const auto& steps = data->steps;
    // A tie over n steps holds its notes in the n - 1 steps after it.
    for (int i = 0; i <= step - 2; ++i)
    {
        // A gate above arpTieGateBase ties over gate minus base steps; e.g. step 3 with T3 holds
        // its rows in steps 4 and 5, and is skipped from step 6 on.
        const int gate = steps[(size_t) i].gate;
        if (gate <= arpTieGateBase || step - 1 - i >= gate - arpTieGateBase)
            continue;
        const int mask = steps[(size_t) i].noteMask.get();
        for (int r = 0; r < arpGridRows; ++r)
            if ((mask >> r) & 1)
                states[(size_t) r] = arpCellHeld;
    }
    // Lit rows are written after holds, so they win.
    const int own = steps[(size_t) (step - 1)].noteMask.get();
    for (int r = 0; r < arpGridRows; ++r)
        if ((own >> r) & 1)
            states[(size_t) r] = arpCellLit;
    return states;
}

int leadingInteger (const juce::String& text)
{
    auto t = text.getCharPointer();
    while (t.isWhitespace())
        ++t;
    bool negative = false;
    if (*t == '-' || *t == '+')
    {
        negative = *t == '-';
        ++t;
    }
    // Only digits count: "12abc" gives 12 and "abc" gives 0.
    int value = 0;
    // Three characters at most reach here; the cap only keeps a long text from overflowing.
    for (; t.isDigit() && value < 100000; ++t)
        value = value * 10 + (int) (*t - '0');
    return negative ? -value : value;
}

std::optional<int> parseStepPitch (const juce::String& text)
{
    const int value = leadingInteger (text);
    if (value < -48 || value > 48)
        return std::nullopt;
    return value;
}

std::optional<int> parseStepVelocity (const juce::String& text)
{
    // Only the single letter matches; "Key" falls through to the number, reads as 0 and is
    // refused.
    if (text == "K" || text == "k")
        return arpKeyVelocity;
    const int value = leadingInteger (text);
    if (value < 1 || value > 127)
        return std::nullopt;
    return value;
}

std::optional<int> parseStepGate (const juce::String& text)
{
    if (text == "L" || text == "l")
        return arpLegatoGate;
    // Only T2..T9 become ties; "T1" or "T10" fall through, where the leading T reads as 0 and the
    // entry is refused.
    if (text.startsWithChar ('T') || text.startsWithChar ('t'))
    {
        const int ties = leadingInteger (text.substring (1));
        if (ties >= 2 && ties <= 9)
            return arpTieGateBase + ties;
    }
    // 101 typed as a number is the same legato gate, and shows as "L".
    const int value = leadingInteger (text);
    if (value < 1 || value > 127)
        return std::nullopt;
    return value;
}

juce::String stepPitchText (int pitch) { return juce::String (pitch); }

juce::String stepVelocityText (int velocity) { return velocity == arpKeyVelocity ? juce::String ("K") : juce::String (velocity); }

juce::String stepGateText (int gate)
{
    // Legato is tested first because 101 also lies in the ordinary percent range.
    if (gate == arpLegatoGate)
        return "L";
    if (gate > arpTieGateBase)
        return "T" + juce::String (gate - arpTieGateBase);
    return juce::String (gate);
}
