#pragma once
// The object model of a SoundFont 2 bank: presets, instruments, their zones
// with generators and modulators, samples, and the regions that flatten every
// preset zone x instrument zone pair into one playable key/velocity zone with
// all generators applied. SoundFontReader builds and owns them; zones,
// generators and modulators point at each other with plain pointers into the
// reader's lists, samples are shared.
//
// Sample data is not copied: every sample is a window on the bank's one pool
// of 16-bit words, which the samples share, so a bank is held in memory about
// once however its samples are cut.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class SF_Instrument;
class SF_Sample;

// One generator record (operator and amount).
struct SF_Generator
{
    static constexpr size_t recordSize = 4;

    std::array<uint8_t, recordSize> raw{};
    std::shared_ptr<SF_Sample> sample;   // a sampleID generator (53)
    SF_Instrument* instrument = nullptr; // an instrument generator (41)
    int32_t op = 0;
    int16_t amount = 0;

    uint8_t lowByte() const { return static_cast<uint8_t> (amount & 0xFF); }
    uint8_t highByte() const { return static_cast<uint8_t> ((amount >> 8) & 0xFF); }
    // Index generators (41, 53) count 0..65,535.
    uint16_t index() const { return static_cast<uint16_t> (amount); }
};

// One modulator record; read and attached to its zone, applied by nothing.
struct SF_Modulator
{
    static constexpr size_t recordSize = 10;

    std::array<uint8_t, recordSize> raw{};
    uint16_t sourceOperator = 0;
    uint16_t destinationOperator = 0;
    int16_t amount = 0;
    uint16_t amountSourceOperator = 0;
    uint16_t transformOperator = 0;
};

// One bag record of a preset or an instrument: its ranges of modulators and generators.
struct SF_Zone
{
    static constexpr size_t recordSize = 4;

    std::array<uint8_t, recordSize> raw{};
    uint32_t firstGenerator = 0;
    uint32_t firstModulator = 0;
    uint32_t generatorEnd = 0;
    uint32_t modulatorEnd = 0;
    std::vector<SF_Modulator*> modulators;
    std::vector<SF_Generator*> generators;

    // The last generator's operator, or -1 for a zone without generators.
    int32_t lastOperator() const { return generators.empty() ? -1 : generators.back()->op; }
};

struct SF_Preset
{
    static constexpr size_t recordSize = 38;

    std::array<uint8_t, recordSize> raw{};
    std::string name;
    int32_t program = 0;
    int32_t bank = 0;
    int32_t firstZone = 0;
    int32_t zoneEnd = 0;
    bool hasGlobalZone = false;
    std::vector<SF_Zone*> zones;
};

class SF_Instrument
{
public:
    static constexpr size_t recordSize = 22;

    std::array<uint8_t, recordSize> raw{};
    std::string name;
    int32_t firstZone = 0;
    int32_t zoneEnd = 0;
    bool hasGlobalZone = false;
    std::vector<SF_Zone*> zones;
};

// One sample header with its window on the pool. Positions are in words of the pool.
class SF_Sample
{
public:
    static constexpr size_t recordSize = 46;

    // Copies the record's fields. A loop start before the start lowers the
    // start to it; a loop end past the end is clamped to the end, and so is a
    // loop start. The caller has checked start <= end <= pool size.
    SF_Sample (const uint8_t* record, std::shared_ptr<const std::vector<int16_t>> pool);

    const std::array<uint8_t, recordSize>& getRaw() const { return raw; }
    const std::string& getName() const { return name; }
    uint32_t getStart() const { return start; }
    uint32_t getEnd() const { return end; }
    uint32_t getLoopStart() const { return loopStart; }
    uint32_t getLoopEnd() const { return loopEnd; }
    uint32_t getSampleRate() const { return sampleRate; }
    uint8_t getRootPitch() const { return rootPitch; }
    int8_t getPitchCorrection() const { return pitchCorrection; }
    uint16_t getSampleLink() const { return sampleLink; }
    uint16_t getSampleType() const { return sampleType; }

    // The words from start to end, in the pool (valid while the sample lives).
    std::span<const int16_t> getData() const;
    const std::shared_ptr<const std::vector<int16_t>>& getPool() const { return pool; }

    // Widens the window to reach from start to end (never narrows it).
    // Positions are within the pool.
    void updateSamplePosition (uint32_t newStart, uint32_t newEnd);

private:
    std::array<uint8_t, recordSize> raw{};
    std::string name;
    uint32_t start = 0;
    uint32_t end = 0;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
    uint32_t sampleRate = 0;
    uint8_t rootPitch = 0;
    int8_t pitchCorrection = 0;
    uint16_t sampleLink = 0;
    uint16_t sampleType = 0;
    std::shared_ptr<const std::vector<int16_t>> pool;
};

// One playable zone: a preset zone x instrument zone pair with the generators
// of the preset's global zone, the preset zone, the instrument's global zone
// and the instrument zone applied in that order (later values replace earlier
// ones; address offsets add up).
class SF_Region
{
public:
    // poolSize bounds the positions a sampleID generator may give.
    SF_Region (const SF_Preset* preset, const SF_Zone* presetGlobal, const SF_Zone* presetZone,
               const SF_Instrument* instrument, const SF_Zone* instrumentGlobal,
               const SF_Zone* instrumentZone, uint64_t poolSize);

    const SF_Preset* preset = nullptr;
    const SF_Zone* presetGlobalZone = nullptr;
    const SF_Zone* presetZone = nullptr;
    const SF_Instrument* instrument = nullptr;
    const SF_Zone* instrumentGlobalZone = nullptr;
    const SF_Zone* instrumentZone = nullptr;

    std::shared_ptr<SF_Sample> sample; // none when the instrument zone has no sampleID
    int loopFlag = 0;
    int keyLow = 0, keyHigh = 127;
    int velocityLow = 1, velocityHigh = 127;
    // Positions in words of the pool once a sample is linked.
    int64_t start = 0, end = 0, loopStart = 0, loopEnd = 0;
    int overridingRootKey = 0;
    int rootKey = -1; // unset until a sample is linked: then its root pitch
    int coarseTune = 0, fineTune = 0;
    int panMode = 0; // 0 between, 1 full left, 2 full right
    float leftGain = 0.5f, rightGain = 0.5f;
    float chorus = 0.0f, reverb = 0.0f;
    float globalChorus = 0.0f, globalReverb = 0.0f;
    float volume = 127.0f, globalVolume = 127.0f;
    int exclusiveClass = 0;
    int scaleTuning = 0;

    // The region's reverb, or the global reverb when the region's is exactly 0.
    float reverbSend() const { return reverb == 0.0f ? globalReverb : reverb; }
    // The region's own chorus.
    float chorusSend() const { return chorus; }

    // False when a sampleID generator gave positions outside the pool.
    bool hasValidPositions() const { return positionsValid; }

private:
    void applyGenerator (const SF_Generator& generator, bool global, uint64_t poolSize);
    void applyZone (const SF_Zone* zone, bool global, uint64_t poolSize);

    bool positionsValid = true;
};
