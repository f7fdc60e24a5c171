#pragma once
// The modal progress window of the release jobs: it runs one ReleaseJob on its
// worker, shows the translated title and a bar that moves without a measure
// until the job counts its steps, has no cancel button (Escape does nothing)
// and deletes itself when the job has ended. The page that starts it sets the
// job up, adds itself as a delegate and launches it; the results come as
// posted messages.
#include "release/model/ReleaseJob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ReleaseWaitingWindow : public juce::ThreadWithProgressWindow, public ReleaseJob
{
public:
    // Message thread.
    explicit ReleaseWaitingWindow (int jobKind);
    ~ReleaseWaitingWindow() override;

    // Marks the job as running, starts the worker and shows the window
    // modally; returns at once.
    void launchThread();

    // The worker.
    void run() override;
    void threadComplete (bool userPressedCancel) override;

private:
    // The bar's value is read by the message thread only: the job's progress
    // is copied across here.
    struct ProgressCopy : juce::Timer
    {
        explicit ProgressCopy (ReleaseWaitingWindow& w) : window (w) {}
        void timerCallback() override { window.setProgress (window.getProgress()); }
        ReleaseWaitingWindow& window;
    };
    ProgressCopy progressCopy { *this };
};
