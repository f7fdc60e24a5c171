#pragma once
// The arpeggiator: the keys a user holds and an ArpData in, timed note events
// out, at 192 ticks per quarter note. It knows no ports and no timer: the
// preview player calls tick with a running tick count and sends what it
// returns; key presses and releases come in through the key ring.
//
// Everything runs on one thread. The output buffer, the note tables and the
// lists are reused from tick to tick; only a step that schedules more notes
// than ever before allocates.
#include "arpeggio/core/ArpData.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The time in whole seconds that seeds the random choices; tests fix it.
class ArpTimeSource
{
public:
    virtual ~ArpTimeSource() = default;
    virtual uint32_t wholeSeconds() = 0;

    // The system clock.
    static ArpTimeSource& system();
};

// One entry of a tick's output: a note and channel x 256 + velocity, where
// velocity 0 releases the note. The first entry whose note byte is 0xFF ends
// the list.
struct ArpEvent
{
    uint16_t note;
    uint16_t value;

    int channel() const { return value >> 8; }
    int velocity() const { return value & 0xFF; }
};

// Where the octave goes after a pass of the pattern. direction 0 rises,
// 1 falls, 2 falls with the pattern played backwards.
struct ArpOctaveState
{
    int octave = 0;
    int direction = 0;

    bool operator== (const ArpOctaveState&) const = default;
};
ArpOctaveState nextOctave (int octaveMode, int range, int patternLength, ArpOctaveState state);

// A ratchet split of one note: how many notes share the step's length, and
// the ticks each one gets.
struct ArpRatchetSplit
{
    int count;
    int subLength;
};
// The running sums of the shares of the counts 2, 3, 4, 6, 8 and 12 out of
// 32768, from the ratchet bytes.
struct ArpRatchetShares
{
    std::array<uint32_t, 6> sums{};

    explicit ArpRatchetShares (const ArpParameters& parameters);
    // The count drawn for the 15-bit random value r: 1 when no share takes it.
    int countFor (uint32_t r) const;
};
inline int ratchetCountFor (const ArpParameters& parameters, uint32_t r)
{
    return ArpRatchetShares (parameters).countFor (r);
}
// No split note is shorter than 8 ticks.
ArpRatchetSplit splitStep (int count, int baseLength);

class ArpEngine
{
public:
    static constexpr int outputSize = 128;
    static constexpr int ringSize = 256;
    using Output = std::array<ArpEvent, outputSize>;

    explicit ArpEngine (ArpTimeSource& timeSource = ArpTimeSource::system());
    ~ArpEngine();

    ArpEngine (const ArpEngine&) = delete;
    ArpEngine& operator= (const ArpEngine&) = delete;

    // Takes the record over; the previous one is deleted.
    void setData (std::unique_ptr<ArpData> newData);
    ArpData* data() const { return arp.get(); }

    void setRate (int code);
    // Velocity 0 releases the key.
    void pushKey (int note, int velocity);
    const Output& tick (int32_t tickCount);
    // Releases every key and note; the output holds the note-offs.
    const Output& reset();
    // Starts a preview: tick 0, the step grid taken up again from there.
    void restartClock();

    void setType (int type);
    void setLatch (bool on);
    void setOctaveMode (int mode);
    void setOctaveRange (int range);
    void setSwing (int percent);

    void setGate (int percent);
    void setVelocityMode (int mode);
    void setFixedVelocity (int velocity);
    void setVelocityMin (int velocity);
    void setVelocityMax (int velocity);
    void setStepCount (int count);
    void setCycleLength (int steps);
    void setSort (int sort);
    void setKeySync (bool on);
    void setKeySound (bool on);
    bool isKeySound() const;

    bool acceptsVelocity (int velocity) const;
    bool allowsAltOctaves() const;
    bool isKeyHeld (int note) const;
    // The pattern position the last step played, -1 before the first.
    int currentPosition() const { return notePosition; }

    int stepTicks() const { return stepLength; }
    int heldNoteCount() const { return heldCount; }

private:
    static constexpr uint32_t noEnd = 0xFFFFFFFF;
    static constexpr int noNode = -1;

    struct TableEntry
    {
        uint8_t note;
        uint16_t value; // channel x 256 + velocity
    };

    struct KeyEntry
    {
        uint16_t note;
        uint16_t velocity;
    };

    // Keys in the order they came, with a count per note so that a note not
    // in the list costs no search.
    struct KeyList
    {
        std::vector<KeyEntry> keys;
        std::array<uint8_t, 128> copies{};

        bool contains (int note) const { return copies[size_t (note)] > 0; }
        void append (int note, int velocity);
        void remove (int note);
        void clear();
    };

    struct ScheduledNote
    {
        uint8_t channel;
        uint8_t note;
        uint8_t velocity;
        bool started;
        bool live;
        int32_t start;
        uint32_t end;
        int32_t gateLength;
        int nextSameNote; // the other scheduled copies of the note
        int previousSameNote;
    };

    struct Generated
    {
        uint8_t channel;
        uint8_t note;
        uint8_t velocity;
        int gateValue;
    };

    void applyKey (int note, int velocity);
    void rebuildTables();

    int patternLength() const;
    int32_t lengthOf (int phase) const;
    int32_t swingOffset() const;
    int32_t nextStepTime() const;
    void reschedule();
    void setStepTicks (int32_t newLength);
    // Every scheduled note with an end: one not yet begun is dropped (its step
    // is no longer where it was), a sounding one is handed to change.
    template <typename Change> void changeTimedNotes (Change change);
    void clampOctave();
    // A plain setter: the field alone changes.
    template <typename Field> void store (Field ArpParameters::*field, int value)
    {
        if (arp != nullptr)
            arp->parameters.*field = static_cast<Field> (value);
    }

    struct StepAdvance
    {
        bool restarted = false; // the cycle began again
        bool octave = false; // and the octave moves on
    };
    StepAdvance advanceStep();
    void resolveNotePosition();
    void generateNotes();
    void generateAt (int position, int octave);
    void addGenerated (int channel, int note, int velocity, int gateValue);
    void playGenerated (const Generated& note, int32_t stepStart, int32_t baseLength, const ArpRatchetShares& shares);
    // Held note index in the order the sort setting chooses; none for a sort that chooses none.
    const TableEntry* heldByOrder (int index) const;
    const ArpParameters& params() const;
    int drawRandom (int modulo);
    uint32_t stepRandom();
    int drawRatchetCount (const ArpRatchetShares& shares);

    // The schedule: nodes in a pool, an order by end tick, and a chain per note.
    int allocateNode();
    void freeNode (int node);
    // The node made, or none when the same note already starts there.
    int scheduleNote (const ScheduledNote& note);
    void unchain (int node);
    void releaseNode (int node);
    void sortBatchByEnd();
    void mergeBatch();
    void dropDeadHead();
    void resortByEnd();

    void clearOutput();
    bool hasRoom() const { return outputCount < outputSize; }
    void emit (int note, int channel, int velocity);
    void flushOwedOffs();

    ArpTimeSource& time;
    std::unique_ptr<ArpData> arp;

    // Clock
    int32_t now = 0;
    int32_t anchor = 0;
    int32_t pairBase = 0;
    int32_t pairSlot = -1;
    int swingPhase = 1;
    int32_t stepLength = arpTicksPerQuarter;

    // Counters
    int stepCounter = -1;
    int patternPosition = -1;
    int notePosition = -1;
    ArpOctaveState octave;

    uint32_t randomState = 0;
    bool secondsRead = false;
    uint32_t secondsThisTick = 0;

    KeyList latched;
    KeyList pressed;
    int pressedCount = 0;
    std::array<TableEntry, 128> playedTable{};
    std::array<TableEntry, 128> sortedTable{};
    int heldCount = 0;

    std::array<KeyEntry, ringSize> ring{};
    int ringRead = 0;
    int ringWrite = 0;

    std::vector<ScheduledNote> pool;
    std::vector<int> freeNodes;
    std::vector<int> order; // by end tick; entries before orderHead are gone
    size_t orderHead = 0;
    std::vector<int> batch; // made in this step, not yet in the order
    std::vector<int> batchScratch;
    std::vector<int> merged;
    std::array<int, 128> chainHead{};
    // Note-offs that found no room in a tick's output; they go out first in the next.
    std::array<uint16_t, 128> owedOffs{};
    int owedTotal = 0;

    std::array<Generated, outputSize> generated{};
    int generatedCount = 0;

    Output output{};
    int outputCount = 0;
};
