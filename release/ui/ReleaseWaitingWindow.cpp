/*
 * Runs a release job on the progress window's worker and ties the window's lifetime to it.
 * launchThread marks the job started and starts the 50 ms progress copy. threadComplete then
 * deletes the window.
 */
#include "release/ui/ReleaseWaitingWindow.h"

#include "shared/LanguageManager.h"

ReleaseWaitingWindow::ReleaseWaitingWindow (int kind)
    : juce::ThreadWithProgressWindow (LanguageManager::getInstance()->translate ("Release_Export_Bin_Wait_Title"), true,
                                      false),
      ReleaseJob (kind)
{
    // A negative value makes the bar move without a measure.
    setProgress (-1.0);
}

ReleaseWaitingWindow::~ReleaseWaitingWindow() { progressCopy.stopTimer(); }

void ReleaseWaitingWindow::launchThread()
{
    markStarted();
    progressCopy.startTimer (50);
    juce::ThreadWithProgressWindow::launchThread (juce::Thread::Priority::normal);
}

void ReleaseWaitingWindow::run() { perform(); }

void ReleaseWaitingWindow::threadComplete (bool) { delete this; }
