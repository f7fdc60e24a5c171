#pragma once
// The preview tone generator's process-wide state and its render thread.
// (Least body until the tone generator lands: notes and controllers are
// accepted and remembered, nothing is rendered.)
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
    static void deleteInstance();

    KerNthread renderThread;
    // The common-block bytes last applied; 0xFE = not applied yet.
    std::array<juce::uint8, 66> appliedCommon;

private:
    PreviewEngineState();
    ~PreviewEngineState();
};

// Applies the common-block bytes that changed since the last call.
void sendChangedControllers (const std::array<juce::uint8, 66>& common);
// Applies one controller to the audition part at once.
void toneGenControlChange (int controller, int value);
// Recomputes the destinations of a changed modulation source.
void toneGenUpdateModulation (int sourceFlags);
void previewNoteOn (int note, int velocity, bool drum);
void previewNoteOff (int note);
