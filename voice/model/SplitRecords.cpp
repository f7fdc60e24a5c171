/*
 * Fills in the defaults, equality and wave offsets of the two split records. setWaveOffsets turns
 * bank positions into offsets from the record's sample and hands them to setWaveOffsetsRaw, which
 * stores them and clears the wave mode.
 */
#include "voice/model/SplitRecords.h"

namespace
{
// Keys and velocities span the full 0..127 range, so a defaulted split covers every key and every
// velocity.
void setFullRange (SplitHead& head)
{
    head.keyLow = 0;
    head.velocityLow = 0;
    head.keyHigh = 127;
    head.velocityHigh = 127;
}

void clearWaveMode (ElementParameters& p)
{
    p.waveAddress.waveMode[0] = 0;
    p.waveAddress.waveMode[1] = 0;
    p.waveAddress.waveMode[2] = 0;
}
} // namespace

void VoiceSplitRecord::setDefaults()
{
    sampleEntry.setDefaults();
    setFullRange (head);
    parameters.setDefaults();
}

bool VoiceSplitRecord::operator== (const VoiceSplitRecord& other) const
{
    // sampleIndex and fromBank take part, so the same element on another sample or from another
    // origin compares unequal.
    return sampleEntry == other.sampleEntry && head == other.head && parameters == other.parameters &&
           sampleIndex == other.sampleIndex && fromBank == other.fromBank;
}

void InstrumentSplitRecord::setDefaults()
{
    targetLayer = 0;
    setFullRange (head);
    head.bodyWordOffset.set (0);
    parameters.setDefaults();
    sample.reset();
}

bool InstrumentSplitRecord::setWaveOffsets (uint32_t start, uint32_t loop, uint32_t end)
{
    if (sample == nullptr)
        return false;
    // Example: a sample at dataOffset 4096 and a start of 4352 store 256; the subtraction is done
    // in 32-bit unsigned arithmetic.
    const auto base = static_cast<uint32_t> (sample->dataOffset);
    setWaveOffsetsRaw (start - base, loop - base, end - base);
    return true;
}

void InstrumentSplitRecord::setWaveOffsetsRaw (uint32_t start, uint32_t loop, uint32_t end)
{
    parameters.waveAddress.startOffset.set (start);
    parameters.waveAddress.loopOffset.set (loop);
    parameters.waveAddress.endOffset.set (end);
    clearWaveMode (parameters);
}
