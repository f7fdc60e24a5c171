/*
 * Fills and edits one arpeggio's tables: defaults for the parameter block and for each step entry,
 * an emptied phrase, and copies of step and phrase tables handed in by a reader. Both phrase
 * setters end by rebuilding phraseIndex, which playback reads to find the events of a step.
 */
#include "arpeggio/core/ArpData.h"

#include <algorithm>
#include <cstring>

void ArpParameters::setDefaults()
{
    const uint8_t keptBit7 = flags & 0x80;
    std::memset (bytes(), 0, byteSize);
    type = arpStep;
    rate = 2;
    octaveMode = octaveUp;
    velocityMode = velocityAuto;
    gate = 100;
    swing = 50;
    length = 0;
    octaveRange = 1;
    flags = static_cast<uint8_t> (keptBit7 | 0x01); // sort ascending
    fixedVelocity = 100;
    velocityMin = 1;
    velocityMax = 127;
    stepCount = 0;
    phraseSlots = 1;
    triggerKey = 60;
}

void ArpStep::setDefaults (int entry)
{
    index.set (static_cast<uint16_t> (entry));
    pitch = 0;
    gate = 100;
    velocity = 100;
    reserved = 0;
    noteMask.set (0);
}

ArpData::ArpData()
{
    // Zeroed first because setDefaults keeps bit 7 of flags, which would otherwise come from
    // uninitialized memory.
    std::memset (parameters.bytes(), 0, ArpParameters::byteSize);
    parameters.setDefaults();
    resetSteps();
    clearPhrase();
}

void ArpData::resetSteps()
{
    for (int i = 0; i < tableSize; ++i)
        steps[size_t (i)].setDefaults (i);
}

void ArpData::clearPhrase()
{
    std::memset (phrase.data(), 0, sizeof (phrase));
    parameters.phraseSlots = 1;
    rebuildPhraseIndex();
}

void ArpData::rebuildPhraseIndex()
{
    // Counts per start step, then a running sum: events at positions 0, 0 and 2 give counts 2, 0,
    // 1 and an index of 0, 2, 2, 3, 3 and so on. Step k's events are entries phraseIndex[k] up to
    // phraseIndex[k + 1], provided the events lie in position order.
    std::array<int, phraseSteps + 1> counts{};
    const int events = parameters.phraseEventCount();
    for (int i = 0; i < events; ++i)
    {
        const int position = phrase[size_t (i)].position.get();
        if (position < phraseSteps)
            ++counts[size_t (position)];
    }
    int sum = 0;
    for (size_t k = 0; k < counts.size(); ++k)
    {
        phraseIndex[k] = static_cast<uint8_t> (sum);
        sum += counts[k];
    }
}

void ArpData::setSteps (const ArpStep* entries, int count)
{
    // A negative count copies nothing; entries past n keep their old contents.
    const int n = std::clamp (count, 0, tableSize);
    std::copy (entries, entries + n, steps.begin());
}

void ArpData::setPhrase (const ArpPhraseEvent* entries, int slots)
{
    if (slots < 1)
    {
        clearPhrase();
        return;
    }
    const int events = std::min (slots - 1, tableSize);
    std::copy (entries, entries + events, phrase.begin());
    parameters.phraseSlots = static_cast<uint8_t> (events + 1);
    // Only the low byte is kept and read as signed: a closing position of 200 gives -56, which
    // usedStepCount treats as no step.
    parameters.stepCount = static_cast<int8_t> (entries[slots - 1].position.get() & 0xFF);
    rebuildPhraseIndex();
}
