#pragma once
// One split of a voice (a key and velocity zone played by one mono or one
// stereo sample), the splits of a voice or kit key in their 40 layers, and one
// key of a drum kit.
//
// The editor pages never touch record bytes: every per-split value goes
// through the accessors below. A getter reads the first record; a setter writes
// every record, so both channels of a stereo pair always agree. Accessors
// neither commit nor notify; a page calls commitVoiceToBuffer once after its
// setters. Every getter needs a split with at least one record.
//
// Envelope and LFO indices: 0 the pitch EG / LFO, 1 the filter EG / LFO, any
// other value the amplitude EG / LFO.
//
// Model thread only (the message thread, or the voice-file worker while the
// Voice page waits for it).
#include "voice/model/SplitRecords.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class SplitGroup
{
public:
    SplitGroup (uint8_t layer, uint8_t fromBank);

    uint8_t layer = 0;    // 0..39
    uint8_t excluded = 0; // left out of the played image, kept in files
    uint8_t fromBank = 0; // taken from a sound-bank instrument
    // One record for a mono sample, two for a stereo pair.
    std::vector<VoiceSplitRecord> records;

    // Element numbers: layer x 2 + position + 1; the records' fromBank byte
    // repeats the group's.
    void renumberRecords();

    // A split of exactly two records is a stereo pair.
    bool isStereoPair() const { return records.size() == 2; }

    // --- Head and block switches -------------------------------------------
    uint8_t algType() const;
    void setAlgType (int value); // 5 bits, bits 5-7 kept
    bool pegOn() const;
    void setPegOn (int value); // bit 0 of the value
    bool fegOn() const;
    void setFegOn (int value);
    bool aegOn() const;
    void setAegOn (int value);
    bool plfoOn() const;
    bool flfoOn() const;
    void setFlfoOn (int value);
    bool alfoOn() const;
    void setAlfoOn (int value);
    bool keyOffFlag() const;
    void setKeyOffFlag (bool on);

    // --- Amplitude --------------------------------------------------------
    uint8_t noteOnDelay() const;
    void setNoteOnDelay (int value); // 7 bits, the delay type kept
    uint8_t level() const;
    void setLevel (int value);
    uint8_t alfoDepth() const;
    void setAlfoDepth (int value);
    uint8_t volumeOffset() const;
    void setVolumeOffset (int value);
    uint8_t volumeReferNote() const;
    void setVolumeReferNote (int value);
    int volumeSensitivity() const;         // shown, -200..199
    void setVolumeSensitivity (int shown); // -199..199
    int volumeSensitivityRaw() const;      // -256..255
    void setVolumeSensitivityRaw (int raw);
    uint8_t volumeVelocityCurve() const;
    void setVolumeVelocityCurve (int value);
    uint8_t volumeKfsMode() const;
    void setVolumeKfsMode (int value);
    uint8_t fullVelocity() const;
    void setFullVelocity (int value); // both amplitude blocks
    int pan() const;                  // -64..64: positive is right
    void setPan (int value);
    uint8_t chorusSend() const;
    void setChorusSend (int value);
    uint8_t reverbSend() const;
    void setReverbSend (int value);

    // --- Pitch --------------------------------------------------------------
    uint8_t pitchReferNote() const;
    void setPitchReferNote (int value);
    int pitchSensitivity() const; // shown
    void setPitchSensitivity (int shown);
    int pitchSensitivityRaw() const;
    void setPitchSensitivityRaw (int raw);
    int8_t originalNote() const;
    void setOriginalNote (int value);
    uint8_t cent() const;
    void setCent (int value);
    uint8_t plfoDepth() const;
    void setPlfoDepth (int value);
    uint8_t pegDepth() const;
    void setPegDepth (int value);

    // --- Filter ---------------------------------------------------------------
    // The cutoff is one of the cutoff list's values, lowered until its high
    // byte plus the stored resonance stays within 255.
    uint16_t filterCutoff() const; // bits 0-14
    void setFilterCutoff (int value);
    uint8_t filterReferNote() const;
    void setFilterReferNote (int value);
    int filterSensitivity() const; // shown
    void setFilterSensitivity (int shown);
    int filterSensitivityRaw() const;
    void setFilterSensitivityRaw (int raw);
    uint8_t fegDepth() const;
    void setFegDepth (int value);
    uint8_t filterType() const;
    void setFilterType (int value);
    uint8_t flfoDepth() const;
    void setFlfoDepth (int value);
    // The stored resonance byte (0..128 as the Filter page offers it). The
    // setter lowers the value until it plus bits 8-14 of the cutoff is at most
    // 255. setResonance and setResonanceRaw are the same operation.
    uint8_t resonanceRaw() const;
    void setResonanceRaw (int value);
    void setResonance (int value) { setResonanceRaw (value); }
    // The resonance as shown: 128 - the stored byte.
    int resonanceShown() const;
    void setResonanceShown (int shown);

    // --- Envelopes --------------------------------------------------------------
    uint8_t egReferNote (int index) const;
    void setEgReferNote (int index, int value);
    uint8_t envelopeTime (int index) const; // the key-rate sensitivity of the times
    void setEnvelopeTime (int index, int value);
    // Segment 0..4; another segment reads 0 and writes nothing. Levels are
    // signed for the pitch and filter EG and 0..127 for the amplitude EG,
    // whose release level is always 0 and whose sustain level is 0 while
    // the key-off flag is set.
    uint8_t egLevel (int index, int segment) const;
    void setEgLevel (int index, int segment, int value);
    uint8_t egTime (int index, int segment) const;
    void setEgTime (int index, int segment, int value);
    // The default envelope shape (drum form for the amplitude EG of a kit).
    void resetEnvelope (bool drumForm, int index);

    // --- LFOs ---------------------------------------------------------------------
    uint8_t lfoWave (int index) const;
    void setLfoWave (int index, int value);
    uint8_t lfoSpeed (int index) const;
    void setLfoSpeed (int index, int value);
    uint8_t lfoDelay (int index) const;
    void setLfoDelay (int index, int value);
    uint8_t lfoByte6 (int index) const;
    uint8_t lfoFadeIn (int index) const;
    void setLfoFadeIn (int index, int value); // stored as 127 - value

    // --- Key and velocity range ---------------------------------------------------
    // The stored low bytes are one below the lowest key and velocity; the
    // plain accessors work in the pages' numbers, the raw ones as stored.
    // Bit 7 of every byte (Repeat flag, lastRecord) is kept.
    int keyLow() const;
    void setKeyLow (int key);
    uint8_t keyLowRaw() const;
    void setKeyLowRaw (int value);
    uint8_t keyHigh() const;
    void setKeyHigh (int key);
    int velocityLow() const;
    void setVelocityLow (int velocity);
    uint8_t velocityLowRaw() const;
    void setVelocityLowRaw (int value);
    uint8_t velocityHigh() const;
    void setVelocityHigh (int velocity);

    // --- Sample name ----------------------------------------------------------------
    // At most 128 bytes of UTF-8, cut at a whole character; no terminator
    // when it fills the field.
    juce::String sampleName() const;
    void setSampleName (const juce::String& name);

    // --- Compound operations ----------------------------------------------------------
    bool isStandardPitch() const; // refer note 64, shown sensitivity 100
    void setStandardPitch();
    bool isFixedPitch() const; // refer note 64, shown sensitivity 0
    void setFixedPitch();
    void setDefaultLevelAndPan(); // level 100, pan 0

    // --- The same operations under the names the sample pages use -------------------
    void setKeyHighRaw (int value) { setKeyHigh (value); }
    void setVelocityHighRaw (int value) { setVelocityHigh (value); }
    bool isKeyOff() const { return keyOffFlag(); }
    int8_t transpose() const { return originalNote(); }
    void setTranspose (int value) { setOriginalNote (value); }
    void setBasicToggle (int value) { setFullVelocity (value); }
    void setAmplitudeLfoSwitch (int value) { setAlfoOn (value); }
    void setFilterEgSwitch (int value) { setFegOn (value); }
    void setFilterLfoSwitch (int value) { setFlfoOn (value); }
    void setPitchEgSwitch (int value) { setPegOn (value); }
    void setPitchLfoDepth (int value) { setPlfoDepth (value); }
    int8_t egKeyRate (int index) const { return static_cast<int8_t> (envelopeTime (index)); }
    void setEgKeyRate (int index, int value) { setEnvelopeTime (index, value); }

private:
    template <typename Fn>
    void forEachRecord (Fn&& fn)
    {
        for (auto& record : records)
            fn (record);
    }
    const VoiceSplitRecord& first() const { return records.front(); }
};

// The sensitivity conversions the accessors use: shown = raw x 199 / 255
// rounded (halves away from zero); raw = floor (shown x 255 / 199 + 0.5).
int sensitivityRawToShown (int raw);
int sensitivityShownToRaw (int shown);

// The splits of one voice or one kit key.
struct R8iInfoUse
{
    static constexpr int layerCount = 40;

    // Per layer the splits side by side on the keyboard, in ascending key order.
    std::array<std::vector<std::shared_ptr<SplitGroup>>, layerCount> layers;
    // The sample page's "Repeat" switch; when 0 every image record carries bit
    // 7 in its keyLow byte.
    uint8_t repeat = 1;

    void clearLayers();
    bool hasAnySplit() const;
    int firstUsedLayer() const; // -1 when there is no split
    int lastUsedLayer() const;  // -1 when there is no split
};

int firstUsedLayer (const R8iInfoUse& splits);

// One key of a drum kit.
struct DrumNoteDataUse
{
    std::shared_ptr<R8iInfoUse> splits = std::make_shared<R8iInfoUse>();
    uint8_t exclusiveGroup = 0; // 0 = none
};
