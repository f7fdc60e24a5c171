#pragma once
// The 240-byte parameter block of one tone-generator element, its default
// image and its packed (variable-length) form, plus the 8-byte split head.
// All blocks are byte-exact (alignment 1): they are copied and compared as
// bytes and addressed by fixed offsets.
#include "voice/model/ByteOrder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

class QRN_Sample;

// A key-follow word: bits 0-6 the refer note, bits 7-15 a 9-bit signed sensitivity.
inline uint8_t keyFollowReferNote (uint16_t word)
{
    return static_cast<uint8_t> (word & 0x7F);
}
inline int keyFollowSensitivity (uint16_t word)
{
    const int s = word >> 7;
    return s >= 256 ? s - 512 : s;
}
inline uint16_t makeKeyFollow (uint8_t referNote, int sensitivity)
{
    return static_cast<uint16_t> (((static_cast<unsigned> (sensitivity) & 0x1FFu) << 7) |
                                  (referNote & 0x7Fu));
}

struct WaveAddressBlock
{
    uint8_t waveMode[3];
    uint8_t carried3;
    U32LE startOffset; // bytes of sample data (twice the frame for 16-bit data)
    U32LE loopOffset;
    U32LE endOffset;
    uint8_t waveTail[4];
};

struct AmplitudeBlock
{
    uint8_t noteOnDelay; // bit 7: delay type (set = note on); bits 0-6: delay time
    uint8_t level;       // bits 0-6
    uint8_t alfoDepth;
    uint8_t volumeOffset;
    uint8_t carried4[12];
    U16LE volumeKeyFollow;
    uint8_t volumeCurves; // bits 0-2 velocityCurve, bits 3-4 kfsMode
    uint8_t fullVelocity; // 0 or 127
    uint8_t panRight;
    uint8_t panLeft;
    uint8_t chorusSend;
    uint8_t reverbSend;

    uint8_t velocityCurve() const { return volumeCurves & 0x07; }
    uint8_t kfsMode() const { return (volumeCurves >> 3) & 0x03; }
};

struct PitchBlock
{
    U16LE pitchKeyFollow;
    uint8_t carried2[2];
    uint8_t pitchFine;   // bits 1-7: fine pitch offset in 1/128 semitone
    int8_t originalNote; // coarse pitch offset in semitones
    uint8_t cent;
    uint8_t plfoDepth;
    uint8_t carried8[2];
    uint8_t pegDepth;
    uint8_t carried11;
};

struct FilterBlock
{
    U16LE cutoff; // bits 0-14
    uint8_t carried2[2];
    U16LE filterKeyFollow;
    uint8_t carried6[4];
    uint8_t fegDepth;
    uint8_t filterType;
    uint8_t flfoDepth;
    uint8_t carried13[2];
    uint8_t resonance; // stored 0..128
};

struct EnvelopeSegment
{
    uint8_t level; // signed for the PEG and FEG, 0..127 for the AEG
    uint8_t time;  // bits 0-6; bit 7 set exactly when the time is 0
};

struct EnvelopeBlock
{
    enum Segment
    {
        attack = 0,
        hold = 1,
        decay = 2,
        sustain = 3,
        release = 4
    };

    uint8_t envFlags;
    uint8_t segmentMask; // bits 0-4 segment enables, bit 7 key-rate flag
    uint8_t referNote;
    uint8_t envelopTime;
    EnvelopeSegment segments[5];
    uint8_t carried14[2];
};

struct LfoBlock
{
    uint8_t waveType; // bits 1-3 LFO type; bits 4-7 mirror the bytes below
    uint8_t speed;
    uint8_t carried2[2];
    uint8_t lfoDelay;
    uint8_t carried5;
    uint8_t carried6;
    uint8_t fadeIn; // 127 minus the fade-in time
};

struct ElementParameters
{
    static constexpr size_t byteSize = 240;

    enum BlockFlag : uint8_t
    {
        pegOnBit = 0x01,
        fegOnBit = 0x02,
        aegOnBit = 0x04,
        plfoOnBit = 0x10,
        flfoOnBit = 0x20,
        alfoOnBit = 0x40
    };

    uint8_t blockFlags;
    uint8_t algorithm;   // bits 0-4 algType
    uint8_t sampleFlags; // bits 0-2 sampleFormat, bit 6 eightBitMode, bit 7 keyOffFlag
    uint8_t organMode;   // bits 0-1 organ mode
    uint8_t organData[32];
    WaveAddressBlock waveAddress;
    AmplitudeBlock amplitude[2];
    PitchBlock pitch[2];
    FilterBlock filter;
    EnvelopeBlock peg;
    EnvelopeBlock feg;
    EnvelopeBlock aeg;
    EnvelopeBlock aeg2;
    LfoBlock plfo;
    LfoBlock flfo;
    LfoBlock alfo;
    LfoBlock alfo2;

    // The default image, which every element the system creates starts from.
    static const std::array<uint8_t, byteSize>& defaultImage();
    void setDefaults();

    uint8_t* bytes() { return reinterpret_cast<uint8_t*> (this); }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*> (this); }

    bool flag (BlockFlag f) const { return (blockFlags & f) != 0; }
    void setFlag (BlockFlag f, bool on)
    {
        blockFlags = static_cast<uint8_t> (on ? (blockFlags | f) : (blockFlags & ~f));
    }
    bool pegOn() const { return flag (pegOnBit); }
    bool fegOn() const { return flag (fegOnBit); }
    bool aegOn() const { return flag (aegOnBit); }
    bool plfoOn() const { return flag (plfoOnBit); }
    bool flfoOn() const { return flag (flfoOnBit); }
    bool alfoOn() const { return flag (alfoOnBit); }

    uint8_t algType() const { return algorithm & 0x1F; }
    void setAlgType (uint8_t t) { algorithm = static_cast<uint8_t> ((algorithm & 0xE0) | (t & 0x1F)); }
    // Dual form (algType 14, 15): no wave addresses, two amplitude and two pitch blocks.
    bool isDualForm() const { return algType() == 14 || algType() == 15; }
    // algType 9 to 12 carry a second AEG and a second ALFO.
    bool hasSecondEnvelopes() const { return algType() >= 9 && algType() <= 12; }
    bool hasOrganData() const { return (organMode & 0x03) != 0; }

    uint8_t sampleFormat() const { return sampleFlags & 0x07; }
    void setSampleFormat (uint8_t f)
    {
        sampleFlags = static_cast<uint8_t> ((sampleFlags & 0xF8) | (f & 0x07));
    }
    bool eightBitMode() const { return (sampleFlags & 0x40) != 0; }
    bool keyOffFlag() const { return (sampleFlags & 0x80) != 0; }
    void setKeyOffFlag (bool on)
    {
        sampleFlags = static_cast<uint8_t> (on ? (sampleFlags | 0x80) : (sampleFlags & 0x7F));
    }

    bool operator== (const ElementParameters& other) const;
    bool operator!= (const ElementParameters& other) const { return !(*this == other); }
};

static_assert (sizeof (WaveAddressBlock) == 20 && sizeof (AmplitudeBlock) == 24 && sizeof (PitchBlock) == 12);
static_assert (sizeof (FilterBlock) == 16 && sizeof (EnvelopeBlock) == 16 && sizeof (LfoBlock) == 8);
static_assert (sizeof (ElementParameters) == ElementParameters::byteSize);
static_assert (alignof (ElementParameters) == 1);
static_assert (offsetof (ElementParameters, waveAddress) == 36);
static_assert (offsetof (ElementParameters, amplitude) == 56);
static_assert (offsetof (ElementParameters, pitch) == 104);
static_assert (offsetof (ElementParameters, filter) == 128);
static_assert (offsetof (ElementParameters, peg) == 144);
static_assert (offsetof (ElementParameters, aeg2) == 192);
static_assert (offsetof (ElementParameters, plfo) == 208);
static_assert (offsetof (ElementParameters, alfo2) == 232);

// The 8-byte head of a split in the parameter format.
struct SplitHead
{
    uint8_t keyLow;       // bits 0-6 one below the lowest key; bit 7 set when Repeat is off
    uint8_t velocityLow;  // bits 0-6 one below the lowest velocity
    uint8_t keyHigh;      // bits 0-6 the highest key; bit 7 lastRecord
    uint8_t velocityHigh; // bits 0-6 the highest velocity
    U32LE bodyWordOffset; // in 4-byte words from the image writer's base

    bool lastRecord() const { return (keyHigh & 0x80) != 0; }
    void setLastRecord (bool on)
    {
        keyHigh = static_cast<uint8_t> (on ? (keyHigh | 0x80) : (keyHigh & 0x7F));
    }

    bool operator== (const SplitHead& other) const;
    bool operator!= (const SplitHead& other) const { return !(*this == other); }
};

static_assert (sizeof (SplitHead) == 8 && alignof (SplitHead) == 1);

// Size of the packed body of an element (a multiple of 4, at most 240).
int32_t packedElementSize (const ElementParameters& parameters);

// Writes the packed body to destination, which must have room for
// packedElementSize bytes; the sample's dataOffset is added to the three wave
// offsets (nothing when sample is empty). Returns the bytes written.
int32_t packElementParameters (uint8_t* destination, const ElementParameters& source,
                               const std::shared_ptr<QRN_Sample>& sample = {});

// Reads one packed body from at most `available` bytes. Blocks the body does
// not hold keep their value in destination (callers start from the default
// image). Returns the bytes read, or -1 when the body does not fit in
// `available` (then destination is unchanged).
int32_t unpackElementParameters (const uint8_t* source, size_t available, ElementParameters& destination);

// 0: PEG, 1: FEG, anything else: AEG.
EnvelopeBlock& envelopeBlockAt (ElementParameters& parameters, int index);
const EnvelopeBlock& envelopeBlockAt (const ElementParameters& parameters, int index);
// 0: PLFO, 1: FLFO, anything else: ALFO.
LfoBlock& lfoBlockAt (ElementParameters& parameters, int index);
const LfoBlock& lfoBlockAt (const ElementParameters& parameters, int index);

// Default envelope shapes: kind 2 an AEG, any other kind a PEG or FEG.
EnvelopeBlock makeEnvelopeDefaults (int kind, bool keepSustain, bool percussive);
