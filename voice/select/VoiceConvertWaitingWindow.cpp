/*
 * Runs runVoiceConversion on the window's thread and routes its status, progress and message
 * callbacks to the progress window and the project's message boxes. The window then deletes itself
 * when the thread completes.
 */
#include "voice/select/VoiceConvertWaitingWindow.h"

#include "controls/MessageBoxes.h"

VoiceConvertWaitingWindow::VoiceConvertWaitingWindow (const juce::String& soundBankList,
                                                      const juce::String& voiceTable,
                                                      const juce::String& voiceTableName,
                                                      const juce::String& outputFolder)
    : juce::ThreadWithProgressWindow ("Converting...", true, false),
      paths { soundBankList, voiceTable, voiceTableName, outputFolder }
{
    setStatusMessage ("...");
    // A progress of -1 shows JUCE's indeterminate bar until the conversion reports a value.
    setProgress (-1.0);
}

void VoiceConvertWaitingWindow::run()
{
    VoiceConversionSinks sinks;
    // These sinks are called from the conversion thread; setStatusMessage and setProgress are the
    // window's setters meant for use from run().
    sinks.status = [this] (const juce::String& status) { setStatusMessage (status); };
    sinks.progress = [this] (double progress) { setProgress (progress); };
    sinks.message = [] (bool isError, const juce::String& title, const juce::String& message)
    {
        if (isError)
            showWarningBox (title, message, false);
        else
            showInfoBox (title, message, false);
    };
    runVoiceConversion (paths, sinks);
}

void VoiceConvertWaitingWindow::threadComplete (bool)
{
    // VoiceConvertWindow::convert creates this window with new and keeps no pointer to it, so it
    // frees itself here once the run has ended.
    delete this;
}
