#pragma once
// The open voice or drum kit. (Least body until the voice model lands.)
#include <array>
#include <juce_core/juce_core.h>

struct VoiceCommonBlock
{
    std::array<juce::uint8, 66> bytes {};
};

class VoiceManager
{
public:
    virtual ~VoiceManager() = default;

    // True when the voice differs from the file last opened or saved.
    bool isModified() const { return false; }

    // Opens a voice or kit file by its extension; false when it could not be read.
    bool openFile (const juce::String& path);

    VoiceCommonBlock common;
};

// The one application-wide voice with its audition state.
class CurrentVoice : public VoiceManager
{
};

CurrentVoice* getCurrentVoice();

// Stops the preview engine, deletes it and the current voice (application exit).
void shutdownVoiceServices();
