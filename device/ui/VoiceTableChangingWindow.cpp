#include "device/ui/VoiceTableChangingWindow.h"
#include "app/core/LanguageManager.h"

VoiceTableChangingWindow::VoiceTableChangingWindow()
    : juce::ThreadWithProgressWindow (LanguageManager::getInstance()->translate ("Voice_Open_Voice_Wait_Title"),
                                      true, false)
{
    setProgress (-1.0);
}

void VoiceTableChangingWindow::run()
{
    if (callback)
        callback (*this);
}

void VoiceTableChangingWindow::threadComplete (bool)
{
    if (componentToEnable != nullptr)
        componentToEnable->setEnabled (true);
    delete this;
}
