/*
 * Turns a bank's raw records into the reader's objects. SF_Sample decodes one sample header and
 * sees its words through a pool shared with the other samples. SF_Region merges the generators of
 * the preset global zone, the preset zone, the instrument global zone and the instrument zone, in
 * that order. When a region links a sample, the sample's own range is widened to cover the
 * region's range. positionsValid marks a region whose positions fall outside the pool.
 */
#include "voice/model/SoundFontObjects.h"

#include "voice/model/ByteOrder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
std::string recordName (const uint8_t* bytes)
{
    // The name is the bytes up to the first zero; a name with no zero takes all 20 bytes.
    const auto* end = std::find (bytes, bytes + 20, uint8_t (0));
    return std::string (reinterpret_cast<const char*> (bytes), static_cast<size_t> (end - bytes));
}

// Loop points adjusted as the reader takes them: a loop start before the
// start lowers the start, a loop end past the end (and a loop start past it)
// is clamped to the end.
template <typename T> void adjustLoop (T& start, T& end, T& loopStart, T& loopEnd)
{
    // Used with the header's unsigned positions and the region's signed ones. Example: start 100,
    // end 200, loop 90..250 becomes start 90, loop 90..200.
    if (loopStart < start)
        start = loopStart;
    if (loopEnd > end)
        loopEnd = end;
    if (loopStart > end)
        loopStart = end;
}
} // namespace

// --- SF_Sample ---------------------------------------------------------------------

SF_Sample::SF_Sample (const uint8_t* record, std::shared_ptr<const std::vector<int16_t>> wordPool)
    : pool (std::move (wordPool))
{
    // The header bytes are kept unchanged next to the decoded fields.
    std::copy (record, record + recordSize, raw.begin());
    name = recordName (record);
    start = readU32LE (record + 20);
    end = readU32LE (record + 24);
    loopStart = readU32LE (record + 28);
    loopEnd = readU32LE (record + 32);
    sampleRate = readU32LE (record + 36);
    rootPitch = record[40];
    pitchCorrection = static_cast<int8_t> (record[41]);
    sampleLink = readU16LE (record + 42);
    sampleType = readU16LE (record + 44);
    adjustLoop (start, end, loopStart, loopEnd);
}

std::span<const int16_t> SF_Sample::getData() const
{
    // Returns an empty span when there is no pool, when the range is empty or inverted, or when it
    // runs past the pool. Any span it returns lies inside the pool.
    if (pool == nullptr || end <= start || end > pool->size())
        return {};
    return std::span<const int16_t> (pool->data() + start, end - start);
}

void SF_Sample::updateSamplePosition (uint32_t newStart, uint32_t newEnd)
{
    if (newStart == start && newEnd == end)
        return;
    // The range only widens, so a sample shared by several regions spans all of their windows.
    start = std::min (start, newStart);
    end = std::max (end, newEnd);
    std::printf ("updateSamplePosition\n");
}

// --- SF_Region ---------------------------------------------------------------------

SF_Region::SF_Region (const SF_Preset* p, const SF_Zone* pg, const SF_Zone* pz, const SF_Instrument* i,
                      const SF_Zone* ig, const SF_Zone* iz, uint64_t poolSize)
    : preset (p), presetGlobalZone (pg), presetZone (pz), instrument (i), instrumentGlobalZone (ig),
      instrumentZone (iz)
{
    // Fields that a generator sets are overwritten by the later zone, so the instrument zone wins.
    // Offsets add up across all four zones.
    applyZone (pg, true, poolSize);
    applyZone (pz, false, poolSize);
    applyZone (ig, true, poolSize);
    applyZone (iz, false, poolSize);

    // Offsets applied after the sample was linked must keep the region inside the pool too.
    if (sample != nullptr && !(start >= 0 && start <= end && end <= int64_t (poolSize) && loopStart >= 0 &&
                               loopEnd >= 0 && loopStart <= end && loopEnd <= end))
        positionsValid = false;
}

void SF_Region::applyZone (const SF_Zone* zone, bool global, uint64_t poolSize)
{
    // A missing zone, such as an absent global zone, adds nothing.
    if (zone == nullptr)
        return;
    for (const SF_Generator* generator : zone->generators)
        applyGenerator (*generator, global, poolSize);
}

void SF_Region::applyGenerator (const SF_Generator& g, bool global, uint64_t poolSize)
{
    const int amount = g.amount;
    switch (g.op)
    {
    case 0:
        start += amount;
        break;
    case 1:
        end += amount;
        break;
    case 2:
        loopStart += amount;
        break;
    case 3:
        loopEnd += amount;
        break;
    case 4:
        // The coarse offset counts blocks of 32768 words, so an amount of 2 moves the start by
        // 65536.
        start += int64_t (amount) * 32768;
        break;
    case 12:
        end += int64_t (amount) * 32768;
        break;
    case 15:
    {
        // Maps per-mille to 0..127 and caps the top: 500 gives 63.5.
        const float value = std::min (127.0f, float (amount) / 1000.0f * 127.0f);
        chorus = value;
        if (global)
            globalChorus = value;
        break;
    }
    case 16:
    {
        const float value = std::min (127.0f, float (amount) / 1000.0f * 127.0f);
        reverb = value;
        if (global)
            globalReverb = value;
        break;
    }
    case 17:
        // Between the two extremes the gains split linearly: an amount of 250 gives a right gain
        // of 0.75 and a left gain of 0.25.
        if (amount >= 500)
        {
            panMode = 2;
            leftGain = 0.0f;
            rightGain = 1.0f;
        }
        else if (amount <= -500)
        {
            panMode = 1;
            leftGain = 1.0f;
            rightGain = 0.0f;
        }
        else
        {
            panMode = 0;
            rightGain = float (amount + 500) / 1000.0f;
            leftGain = 1.0f - rightGain;
        }
        break;
    case 43:
        keyLow = g.lowByte();
        keyHigh = g.highByte();
        break;
    case 44:
        velocityLow = g.lowByte();
        velocityHigh = g.highByte();
        break;
    case 48:
    {
        // Every 300 units halve the value: 0 gives 128 and 300 gives 64.
        const float value = 128.0f / std::pow (2.0f, float (amount) * 0.04f / 12.0f);
        volume = value;
        if (global)
            globalVolume = value;
        break;
    }
    case 51:
        coarseTune = amount;
        break;
    case 52:
        fineTune = amount;
        break;
    case 53:
    {
        // A sample generator with no linked sample is ignored.
        if (g.sample == nullptr)
            break;
        sample = g.sample;
        // The offsets gathered so far are relative. Adding the sample's positions makes them
        // absolute; later offset generators still add on top.
        start += sample->getStart();
        end += sample->getEnd();
        loopStart += sample->getLoopStart();
        loopEnd += sample->getLoopEnd();
        adjustLoop (start, end, loopStart, loopEnd);
        // A loop that is empty or inverted is stretched to the end of the sample.
        if (loopEnd <= loopStart)
            loopEnd = end;
        // Only a range that stays inside the pool widens the sample; any other range marks the
        // region instead.
        if (start >= 0 && start <= end && end <= int64_t (poolSize))
            sample->updateSamplePosition (static_cast<uint32_t> (start), static_cast<uint32_t> (end));
        else
            positionsValid = false;
        rootKey = sample->getRootPitch();
        break;
    }
    case 54:
        // Only an amount of 1 sets the flag; other values leave it as it was.
        if (amount == 1)
            loopFlag = 1;
        break;
    case 56:
        scaleTuning = amount;
        break;
    case 57:
        exclusiveClass = amount;
        break;
    case 58:
        overridingRootKey = amount;
        break;
    default:
        break; // the volume envelope (33-38) and everything else is not taken
    }
}
