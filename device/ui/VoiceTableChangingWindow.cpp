#include "device/ui/VoiceTableChangingWindow.h"
#include "shared/LanguageManager.h"

VoiceTableChangingWindow::VoiceTableChangingWindow()
    : juce::ThreadWithProgressWindow (LanguageManager::getInstance()->translate ("Voice_Open_Voice_Wait_Title"),
                                      false, false)
{
    setProgress (-1.0);
}

void VoiceTableChangingWindow::run()
{
    if (work)
        work();
    setProgress (1.0);

    // The pointer is copied here and read only on the message thread; a
    // component deleted meanwhile is simply not enabled.
    if (hasComponentToEnable)
        juce::MessageManager::callAsync ([target = componentToEnable] {
            if (auto* component = target.getComponent())
                component->setEnabled (true);
        });
}

void VoiceTableChangingWindow::threadComplete (bool) { delete this; }
