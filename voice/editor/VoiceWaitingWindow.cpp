/*
 * Runs one voice-file job on a worker thread behind a modal progress window that has no cancel
 * button. launchThread prepares the question texts, releases the audition keys and counts the job
 * in pendingJobs. run then performs the job chosen by jobKind and reports it to each delegate from
 * the worker. The count drops only through a message posted after those reports. threadComplete
 * deletes the window, so it must be created with new and not touched after launch.
 */
#include "voice/editor/VoiceWaitingWindow.h"
#include "controls/MessageBoxes.h"
#include "shared/LanguageManager.h"
#include "voice/model/VoiceManager.h"
#include "voice/model/VoiceSplitImport.h"
#include <algorithm>

namespace
{
// Jobs launched whose results have not been handled yet. Message thread only.
int pendingJobs = 0;
} // namespace

VoiceWaitingWindow::VoiceWaitingWindow (int kind)
    : juce::ThreadWithProgressWindow (LanguageManager::getInstance()->translate ("Voice_Open_Voice_Wait_Title"),
                                      true, false),
      jobKind (kind)
{
    // A negative progress shows a bar with no fixed position, since the length of the job is
    // unknown.
    setProgress (-1.0);
}

void VoiceWaitingWindow::addDelegate (VoiceWaitingWindowDelegate* delegate)
{
    if (delegate != nullptr && std::find (delegates.begin(), delegates.end(), delegate) == delegates.end())
        delegates.push_back (delegate);
}

void VoiceWaitingWindow::launchThread()
{
    // The texts are translated here on the message thread because the layer question is asked
    // later from the worker.
    auto* lm = LanguageManager::getInstance();
    questionTitle = lm->translate ("Confirm");
    question = lm->translate ("Too_Many_Layers_Hint");
    yes = lm->translate ("YES");
    no = lm->translate ("NO");

    getCurrentVoice()->releaseAllAuditionKeys();
    // Counted before the worker starts, so isBusy is already true when launchThread returns.
    ++pendingJobs;
    juce::ThreadWithProgressWindow::launchThread (juce::Thread::Priority::normal);
}

bool VoiceWaitingWindow::isBusy() { return pendingJobs > 0; }

bool VoiceWaitingWindow::askToDropLayers() const { return showConfirmBoxModal (questionTitle, question, yes, no); }

void VoiceWaitingWindow::run()
{
    setProgress (-1.0);
    auto* voice = getCurrentVoice();
    const auto ask = [this] { return askToDropLayers(); };
    switch (jobKind)
    {
        // Both open kinds load the file the same way and differ only in which delegate method
        // hears of the result.
        case openVoice:
        case openVoiceFromOutside:
        {
            const bool ok = voice->openFile (filePath);
            for (auto* d : delegates)
            {
                if (jobKind == openVoice)
                    d->voiceOpened (ok, filePath);
                else
                    d->voiceOpenedFromOutside (ok, filePath);
            }
            break;
        }
        case addSplitsFromVoice:
        {
            const int result = addSplitsFromVoiceFile (*voice, filePath, ask);
            for (auto* d : delegates)
                d->splitsAddedFromVoice (result);
            break;
        }
        case importIntoDrumNote:
        {
            const int result = voice->importVoiceIntoDrumNote (targetNote, filePath);
            for (auto* d : delegates)
                d->voiceImported (result, targetNote);
            break;
        }
        case addSplitsFromKit:
        {
            const int result = addSplitsFromKitFile (*voice, filePath, ask);
            for (auto* d : delegates)
                d->splitsAddedFromKit (result);
            break;
        }
        // An unknown kind does nothing, but the count still drops below.
        default:
            break;
    }
    // Queued behind whatever the delegates posted, so it runs once they are handled.
    juce::MessageManager::callAsync ([] { --pendingJobs; });
}

void VoiceWaitingWindow::threadComplete (bool) { delete this; }
