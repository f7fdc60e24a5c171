#pragma once
// The two records that carry an element: the voice editor's record of one
// split channel, and the record of the instrument and sound-bank formats.
// Plain value types, copied byte for byte.
#include "voice/model/ElementParameters.h"
#include "voice/model/QRN_Sample.h"
#include "voice/model/R8iSampleEntry.h"

#include <memory>

struct VoiceSplitRecord
{
    R8iSampleEntry sampleEntry{};
    SplitHead head{};
    ElementParameters parameters{};
    int32_t sampleIndex = -1; // index of the sample in the voice's VoiceBuffer, or -1
    uint8_t fromBank = 0;     // the split came from a sound-bank instrument

    // Default sample entry, keys and velocities 0..127, default element;
    // bodyWordOffset and sampleIndex are left as they are.
    void setDefaults();

    bool operator== (const VoiceSplitRecord& other) const;
    bool operator!= (const VoiceSplitRecord& other) const { return !(*this == other); }
};

struct InstrumentSplitRecord
{
    uint8_t targetLayer = 0; // not stored; the layer counted from 1 an import places the split in (0 = any)
    SplitHead head{};
    ElementParameters parameters{};

    // targetLayer 0, keys and velocities 0..127, default element, no sample.
    void setDefaults();

    int32_t packedSize() const { return packedElementSize (parameters); }

    std::shared_ptr<QRN_Sample> getSample() const { return sample; }
    void setSample (std::shared_ptr<QRN_Sample> newSample) { sample = std::move (newSample); }

    // Positions within the bank's sample data, stored relative to the record's
    // sample; clears waveMode. Returns false (and changes nothing) without a sample.
    bool setWaveOffsets (uint32_t start, uint32_t loop, uint32_t end);
    // Stores the three values unchanged and clears waveMode.
    void setWaveOffsetsRaw (uint32_t start, uint32_t loop, uint32_t end);

private:
    std::shared_ptr<QRN_Sample> sample;
};

// False for the dual forms (algType 14, 15), which have no wave addresses.
inline bool hasWaveBlock (const ElementParameters& parameters)
{
    return !parameters.isDualForm();
}
inline bool hasWaveBlock (const InstrumentSplitRecord& record)
{
    return hasWaveBlock (record.parameters);
}
inline bool hasWaveBlock (const VoiceSplitRecord& record)
{
    return hasWaveBlock (record.parameters);
}
