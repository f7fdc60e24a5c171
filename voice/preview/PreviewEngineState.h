#pragma once
// The preview tone generator's process-wide state and its render thread.
// (Least body until the tone generator lands: notes and controllers are
// accepted and remembered for the audition part, nothing is rendered.)
#include <array>
#include <juce_core/juce_core.h>

class KerNthread : public juce::Thread
{
public:
    KerNthread() : juce::Thread ("KerNthread") {}
    void run() override;
};

class PreviewEngineState
{
public:
    // Created on first use; never fails.
    static PreviewEngineState* getInstance();
    static bool exists();
    static void deleteInstance();

    KerNthread renderThread;
    // The common-block bytes last applied; 0xFE = not applied yet.
    std::array<juce::uint8, 66> appliedCommon;
    // The audition part's pitch bend, -32768..32764 with 0 at the centre. The
    // voice model writes it, then calls toneGenUpdateModulation (pitchBendSource).
    int auditionPitchBend = 0;

    // What the audition part holds (message thread).
    int auditionController (int number) const; // -1 until that controller was applied
    int noteVelocity (int note) const;         // 0 when the note is not sounding
    bool drumMode() const { return drum; }

private:
    friend void toneGenControlChange (int, int);
    friend void previewNoteOn (int, int, bool);
    friend void previewNoteOff (int);

    PreviewEngineState();
    ~PreviewEngineState();

    std::array<int, 128> controllers;
    std::array<int, 128> velocities {};
    bool drum = false;
};

// Modulation sources of toneGenUpdateModulation.
constexpr int pitchBendSource = 0x01;

// Applies the common-block bytes that changed since the last call.
void sendChangedControllers (const std::array<juce::uint8, 66>& common);
// Applies one controller to the audition part at once.
void toneGenControlChange (int controller, int value);
// Recomputes the destinations of a changed modulation source.
void toneGenUpdateModulation (int sourceFlags);
void previewNoteOn (int note, int velocity, bool drum);
void previewNoteOff (int note);
