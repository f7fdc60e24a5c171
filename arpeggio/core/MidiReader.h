#pragma once
// A Standard MIDI File (format 0 or 1) read from memory into one time-ordered
// event list, a note list and a bar map that converts between ticks, seconds
// and bars; and its playback to handlers, driven by ticks or seconds.
//
// The reader keeps its own copy of the file; events point into it. Numbers in
// the file are big-endian. Message thread only.
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

struct MidiFileEvent
{
    int track;
    int32_t tick;
    uint8_t status; // a note-off is kept as a note-on of velocity 0
    uint8_t data1; // the type of a meta event
    uint8_t data2;
    uint32_t dataOffset; // the data bytes in the file copy: the payload of a
    uint32_t dataLength; // meta or system-exclusive event, else the data bytes
};

struct MidiFileNote
{
    int32_t startTick;
    int32_t lengthTicks; // -1 while never ended, as endTick
    int32_t endTick;
    int track;
    int channel;
    double startSeconds;
    double endSeconds; // -1 while never ended, as lengthSeconds
    double lengthSeconds;
    int note;
    int velocity;
};

struct MidiBarEntry
{
    double seconds;
    int32_t tick;
    int32_t length; // ticks up to the next entry
    uint16_t bar; // 1-based
    uint8_t numerator;
    uint8_t denominator;
};

// Receives the note messages of a playback and the all-notes-off after it.
class MidiPlayHandler
{
public:
    virtual ~MidiPlayHandler() = default;
    // status 0 with data 0 is the clock notice that starts every playUpTo.
    virtual void handleEvent (int status, int data1, int data2, int32_t tick, int track) = 0;
};

// Told when a playback passes the start of a bar or of another beat.
class MidiBeatListener
{
public:
    virtual ~MidiBeatListener() = default;
    virtual void barStarted() {}
    virtual void beatStarted() {}
};

class MidiReader
{
public:
    enum HeaderResult
    {
        headerOk = 0,
        noData = 1,
        notMidi = 2, // also a division of 0 or in time-code form
        noMemory = 3
    };

    // Bars past this number are not mapped: the bar number is 16-bit.
    static constexpr int maxBars = 65535;

    MidiReader();

    void load (const uint8_t* bytes, size_t size);
    int parseHeader();
    bool parseTracks();
    void buildSequence();
    // Back to the constructed state; the handlers stay.
    void clear();

    int division() const { return ticksPerQuarter; }
    int format() const { return fileFormat; }
    bool isParsed() const { return parsed; }
    const std::vector<MidiFileEvent>& events() const { return merged; }
    const std::vector<MidiFileNote>& notes() const { return noteList; }
    const std::vector<MidiBarEntry>& barMap() const { return bars; }
    const std::set<int>& channels() const { return noteChannels; }
    // The first program of a channel, or 0xFF.
    int firstProgram (int channel) const { return programs[size_t (channel & 0x0F)]; }
    int firstTempo() const { return firstTempoFound; }
    int numerator() const { return timeNumerator; }
    int denominator() const { return timeDenominator; }
    // The payload of an event in the file copy.
    const uint8_t* eventData (const MidiFileEvent& e) const { return bytes.data() + e.dataOffset; }

    double tickToSeconds (int32_t tick) const;
    int32_t secondsToTick (double seconds) const;
    int secondsToBar (double seconds) const;
    int tickToBar (int32_t tick) const;
    int barCount() const;
    int32_t totalTicks() const;
    double totalSeconds() const;
    double averageTempo() const;

    // Playback.
    void addHandler (MidiPlayHandler* handler);
    void removeHandler (MidiPlayHandler* handler);
    void setBeatListener (MidiBeatListener* listener, bool on);
    void rewind();
    // Plays every event up to and including the tick; true once the end is reached.
    bool playUpTo (int32_t tick);
    bool playToSeconds (double seconds) { return playUpTo (secondsToTick (seconds)); }
    void allNotesOff();
    int32_t currentTick() const { return playTick; }
    // Where the playback's own tempo walk stands: the seconds at its last tempo change.
    double secondsAtLastTempoChange() const { return secondsAtTempoChange; }

private:
    struct Track
    {
        size_t start; // the chunk's tag
        uint32_t length;
        std::vector<MidiFileEvent> events;
    };

    void parseTrack (int index);
    void buildBarMap();
    int beatResult (int32_t tick);
    void resetPlayback();

    std::vector<uint8_t> bytes;
    int fileFormat = 0;
    int trackCount = 0;
    int ticksPerQuarter = 0;
    std::vector<Track> tracks;
    uint8_t programs[16];
    int timeNumerator = -1;
    int timeDenominator = -1;
    int firstTempoFound = 0;
    std::vector<MidiFileEvent> merged;
    std::vector<MidiFileNote> noteList;
    std::vector<MidiBarEntry> bars;
    std::set<int> noteChannels;
    bool parsed = false;

    // Playback state.
    size_t cursor = 0;
    int32_t playTick = 0;
    int playTempo = 500000;
    double secondsAtTempoChange = 0.0;
    int32_t tickAtTempoChange = 0;
    int lastBeatIndex = -1;
    int lastBeatResult = 0;
    std::vector<MidiPlayHandler*> handlers;
    MidiBeatListener* beatListener = nullptr;
    bool beatListenerOn = false;
};
