#pragma once
// Runs one voice-file job on a worker behind a modal progress window; the
// result reaches the delegates on the worker thread. The window deletes itself.
//
// While a job runs the worker rewrites the current voice (its common block,
// splits and samples) that the audition also reads: launchThread releases the
// audition keys first, and isBusy stays true until the results the delegates
// posted have been handled on the message thread, so that no MIDI reaches the
// audition in between.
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
    // Results: SplitAddResult, or a code of the voice's kit-key import.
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
    // Each delegate once, called in the order added.
    void addDelegate (VoiceWaitingWindowDelegate* delegate);

    // Starts the job (message thread): releases the audition keys, marks a job
    // as running and shows the modal window. Returns at once.
    void launchThread();
    // A job is running, or its results still wait on the message thread.
    static bool isBusy();

    void run() override;
    void threadComplete (bool userPressedCancel) override;

private:
    // The layer-limit question, asked from the worker (texts taken at launch).
    bool askToDropLayers() const;

    int jobKind;
    juce::String filePath;
    int targetNote = 0;
    std::vector<VoiceWaitingWindowDelegate*> delegates;
    juce::String questionTitle, question, yes, no;
};
