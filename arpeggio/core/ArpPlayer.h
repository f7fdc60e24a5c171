#pragma once
// The preview: plays the arpeggio being edited on the keyboard through the
// arpeggiator (arpeggio mode), or the MIDI file a phrase came from (phrase
// mode). One 1 ms framework timer drives both; they exclude each other.
// Everything runs on the message thread.
//
// Arpeggio notes go out as note-ons on channel 1 (velocity 0 releases);
// phrase notes on their own channel, which the player remembers so that
// stopping, the end of the file and a rewind release what still sounds.
#include "arpeggio/core/ArpEngine.h"
#include "arpeggio/core/MidiReader.h"

#include <juce_events/juce_events.h>

#include <array>
#include <functional>
#include <vector>

class ArpPlayerDelegate
{
public:
    virtual ~ArpPlayerDelegate() = default;
    virtual void phrasePositionChanged (float seconds) {}
    virtual void stepChanged (int step) {} // 1-based
    virtual void phrasePlayStarted() {}
    virtual void phrasePlayStopped() {}
    virtual void arpPlayStarted() {}
    virtual void arpPlayStopped() {}
};

// Where the preview's messages go: the MIDI controller in the program.
class ArpPreviewOutput
{
public:
    virtual ~ArpPreviewOutput() = default;
    virtual void sendShortMessage (uint8_t status, uint8_t data1, uint8_t data2) = 0;
    // Controller 123 on channel 1, straight to the outputs.
    virtual void sendAllNotesOff() = 0;

    // MIDIController's, created on first use.
    static ArpPreviewOutput& midiController();
};

class ArpPlayer : public MidiPlayHandler, public juce::Timer
{
public:
    // The held notes as the page's keyboard gives them: note in the low byte,
    // velocity in the high byte.
    using HeldNotes = std::function<std::vector<uint16_t>()>;
    using MillisecondCounter = std::function<uint32_t()>;

    // Without held notes the keyboard holds nothing; without a counter the
    // framework's millisecond counter is read.
    explicit ArpPlayer (HeldNotes heldNotes = {}, ArpPreviewOutput& output = ArpPreviewOutput::midiController(),
                        MillisecondCounter counter = {});
    ~ArpPlayer() override;

    void setEngine (ArpEngine* engine) { arpEngine = engine; }
    void setChannel (int channel);
    void setTempo (double beatsPerMinute) { tempo = beatsPerMinute; }
    // Registers the player as the reader's handler. The reader must outlive
    // the player or be replaced (null) before it goes.
    void setPhraseReader (MidiReader* reader);
    void setKeyboardLatch (bool on) { keyboardLatch = on; }
    double getTempo() const { return tempo; }
    bool isArpPlaying() const { return arpPlaying; }
    bool isPhrasePlaying() const { return phrasePlaying; }
    bool isKeyboardLatch() const { return keyboardLatch; }
    int getChannel() const { return phraseChannel; }
    double getPhrasePosition() const { return phrasePosition; }

    void addDelegate (ArpPlayerDelegate* delegate);
    void removeDelegate (ArpPlayerDelegate* delegate);

    void startArpeggio (const std::vector<uint16_t>& notes);
    void startFromKeyboard();
    void restartIfPlaying();
    void stopArpeggio();

    void startPhrase();
    void stopPhrase();
    void rewindPhrase();

    void sendEvents (const ArpEngine::Output& events);
    void sendAllNotesOffNow();

    void handleEvent (int status, int data1, int data2, int32_t tick, int track) override;
    void timerCallback() override;

private:
    uint32_t readCounter() const;
    void releasePhraseNotes();
    template <typename Call> void tellDelegates (Call call);

    HeldNotes heldNotes;
    ArpPreviewOutput& output;
    MillisecondCounter counter;
    ArpEngine* arpEngine = nullptr;
    MidiReader* phraseReader = nullptr;
    bool phrasePlaying = false;
    bool arpPlaying = false;
    double arpPosition = 0.0;
    int32_t arpTick = 0;
    uint32_t lastCounter = 0;
    double phrasePosition = 0.0;
    int phraseChannel = 0;
    bool keyboardLatch = false;
    double tempo = 120.0;
    std::vector<ArpPlayerDelegate*> delegates;
    // The phrase notes sent and not yet released.
    std::array<bool, 128> phraseSounding{};
    bool phraseSent = false;
};
