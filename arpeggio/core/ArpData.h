#pragma once
// One arpeggio in memory: the 20-byte parameter block, 128 step entries (step
// arpeggios), 128 phrase events (phrase arpeggios) and the start index of the
// phrase steps derived from the events.
//
// The records keep the bytes of the file exactly (also values no editor
// offers); the counts a file can spoil are read through the accessors that
// keep them inside the tables.
#include "voice/model/ByteOrder.h"

#include <array>
#include <cstddef>
#include <cstdint>

// Arpeggio timing counts this many ticks per quarter note.
constexpr int arpTicksPerQuarter = 192;

enum ArpType : uint8_t
{
    arpUp = 1,
    arpDown = 2,
    arpAlt1 = 3,
    arpAlt2 = 4,
    arpAsPlayed = 5,
    arpRandom = 6,
    arpStep = 7,
    arpPhrase = 8
};

enum ArpOctaveMode : uint8_t
{
    octaveUp = 0,
    octaveDown = 1,
    octaveUpDown = 2,
    octaveAlt1 = 3,
    octaveAlt2 = 4,
    octaveParalled = 5
};

enum ArpVelocityMode : uint8_t
{
    velocityAuto = 0,
    velocityAsKey = 1,
    velocityFixed = 2
};

// A step gate or phrase duration of 101 holds the note (legato); 128 + n is a
// tie over n steps.
constexpr int arpLegatoGate = 101;
constexpr int arpTieGateBase = 128;
constexpr uint8_t arpKeyVelocity = 128; // a step velocity that takes the key's

struct ArpParameters
{
    static constexpr size_t byteSize = 20;

    uint8_t type;
    uint8_t rate; // mod 7: whole .. sixty-fourth; / 7: plain, triplet, dotted
    uint8_t octaveMode;
    uint8_t velocityMode;
    uint8_t gate; // percent of the step
    uint8_t swing; // percent, 50 straight
    uint8_t length; // 0 the pattern's own length, else the cycle's steps
    int8_t octaveRange;
    uint8_t flags; // bits 0-2 sort, 3 latch, 4 keySync, 5 keySound, 6 isSynth
    uint8_t fixedVelocity;
    uint8_t velocityMin;
    uint8_t velocityMax;
    int8_t stepCount; // steps of a step arpeggio, or the phrase length in steps
    uint8_t phraseSlots; // phrase events + the closing slot
    uint8_t triggerKey; // bits 0-6 the key (0 any), bit 7 poly
    uint8_t reserved15;
    uint8_t ratchet;
    uint8_t ratchetProbability;
    uint8_t ratchetTriple;
    uint8_t reserved19;

    // The defaults; bit 7 of flags keeps its value.
    void setDefaults();

    int sort() const { return flags & 0x07; }
    void setSort (int value) { flags = static_cast<uint8_t> ((flags & ~0x07) | (value & 0x07)); }
    bool latch() const { return (flags & latchBit) != 0; }
    void setLatch (bool on) { setFlag (latchBit, on); }
    bool keySync() const { return (flags & keySyncBit) != 0; }
    void setKeySync (bool on) { setFlag (keySyncBit, on); }
    bool keySound() const { return (flags & keySoundBit) != 0; }
    void setKeySound (bool on) { setFlag (keySoundBit, on); }
    bool isSynth() const { return (flags & isSynthBit) != 0; }
    void setIsSynth (bool on) { setFlag (isSynthBit, on); }

    int triggerNote() const { return triggerKey & 0x7F; }
    bool polyPhrase() const { return (triggerKey & 0x80) != 0; }

    // Counts as the tables can take them: a negative step count is no step, a
    // slot count of 0 an empty phrase, an octave range outside 1..4 the
    // nearest of those.
    int usedStepCount() const { return stepCount < 0 ? 0 : stepCount; }
    int phraseEventCount() const { return phraseSlots < 1 ? 0 : (phraseSlots - 1 > 128 ? 128 : phraseSlots - 1); }
    int octaveCount() const { return octaveRange < 1 ? 1 : (octaveRange > 4 ? 4 : octaveRange); }

    uint8_t* bytes() { return reinterpret_cast<uint8_t*> (this); }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*> (this); }

private:
    static constexpr uint8_t latchBit = 0x08, keySyncBit = 0x10, keySoundBit = 0x20, isSynthBit = 0x40;
    void setFlag (uint8_t mask, bool on) { flags = static_cast<uint8_t> (on ? (flags | mask) : (flags & ~mask)); }
};

struct ArpStep
{
    U16LE index;
    int8_t pitch; // semitones added to the chosen held note
    uint8_t gate; // percent, 101 legato, 128 + n a tie over n steps
    uint8_t velocity; // 128: the key's
    uint8_t reserved;
    U16LE noteMask; // bit i: held note i modulo the held-note count

    void setDefaults (int entry);
};

struct ArpPhraseEvent
{
    U16LE position; // the step the note starts at
    U16LE duration; // percent of a step, 101 legato
    uint8_t note;
    uint8_t velocity;
    uint8_t bar; // 1-based bar of the source file, 0 none
    uint8_t beat;
};

static_assert (sizeof (ArpParameters) == ArpParameters::byteSize && alignof (ArpParameters) == 1);
static_assert (sizeof (ArpStep) == 8 && alignof (ArpStep) == 1);
static_assert (sizeof (ArpPhraseEvent) == 8 && alignof (ArpPhraseEvent) == 1);

class ArpData
{
public:
    static constexpr int tableSize = 128;
    static constexpr int phraseSteps = 64;

    ArpData();

    ArpParameters parameters;
    std::array<ArpStep, tableSize> steps;
    std::array<ArpPhraseEvent, tableSize> phrase;
    // Entry k: the number of events that start before step k.
    std::array<uint8_t, phraseSteps + 1> phraseIndex;

    void resetParameters() { parameters.setDefaults(); }
    void resetSteps();
    // An empty phrase: zeroed events, one slot, the index rebuilt.
    void clearPhrase();
    // From the first phraseSlots - 1 events; events outside steps 0..63 are not counted.
    void rebuildPhraseIndex();

    // Copies count entries (at most 128); stepCount is the caller's.
    void setSteps (const ArpStep* entries, int count);
    // entries holds slots - 1 events and the closing slot, whose position
    // becomes stepCount. Below one slot the phrase is cleared.
    void setPhrase (const ArpPhraseEvent* entries, int slots);
};
