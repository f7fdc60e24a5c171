#pragma once
// One conversion run on the window's own thread behind a modal progress
// window without a cancel button. Its boxes are the project's non-blocking
// ones, which open on the message thread. The window deletes itself when the
// run has ended.
#include "voice/model/VoiceConversion.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VoiceConvertWaitingWindow : public juce::ThreadWithProgressWindow
{
public:
    VoiceConvertWaitingWindow (const juce::String& soundBankList, const juce::String& voiceTable,
                               const juce::String& voiceTableName, const juce::String& outputFolder);

    void run() override;
    void threadComplete (bool userPressedCancel) override;

private:
    VoiceConversionPaths paths;
};
