#pragma once
// Runs one voice-file job on a worker behind a modal progress window; the
// result reaches the delegates on the worker thread. The window deletes itself.
#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

enum VoiceJobKind
{
    openVoice = 0,
    addSplitsFromVoice = 1,
    importIntoDrumNote = 2,
    openVoiceFromOutside = 3,
    addSplitsFromKit = 4
};

class VoiceWaitingWindowDelegate
{
public:
    virtual ~VoiceWaitingWindowDelegate() = default;
    virtual void voiceOpened (bool ok, juce::String path) {}
    virtual void voiceOpenedFromOutside (bool ok, juce::String path) {}
    virtual void splitsAddedFromVoice (int result) {}
    virtual void splitsAddedFromKit (int result) {}
    virtual void voiceImported (int result, int note) {}
};

class VoiceWaitingWindow : public juce::ThreadWithProgressWindow
{
public:
    explicit VoiceWaitingWindow (int jobKind);

    void setFilePath (const juce::String& path) { filePath = path; }
    void setTargetNote (int note) { targetNote = note; }
    void addDelegate (VoiceWaitingWindowDelegate* delegate);

    void run() override;
    void threadComplete (bool userPressedCancel) override;

private:
    int jobKind;
    juce::String filePath;
    int targetNote = 0;
    std::vector<VoiceWaitingWindowDelegate*> delegates;
};
