#include "voice/editor/VoiceWaitingWindow.h"
#include "app/core/LanguageManager.h"
#include "voice/model/VoiceManager.h"
#include <algorithm>

VoiceWaitingWindow::VoiceWaitingWindow (int kind)
    : juce::ThreadWithProgressWindow (LanguageManager::getInstance()->translate ("Voice_Open_Voice_Wait_Title"),
                                      true, false),
      jobKind (kind)
{
    setProgress (-1.0);
}

void VoiceWaitingWindow::addDelegate (VoiceWaitingWindowDelegate* delegate)
{
    if (delegate != nullptr && std::find (delegates.begin(), delegates.end(), delegate) == delegates.end())
        delegates.push_back (delegate);
}

void VoiceWaitingWindow::run()
{
    setProgress (-1.0);
    switch (jobKind)
    {
        case openVoice:
        case openVoiceFromOutside:
        {
            const bool ok = getCurrentVoice()->openFile (filePath);
            for (auto* d : delegates)
            {
                if (jobKind == openVoice)
                    d->voiceOpened (ok, filePath);
                else
                    d->voiceOpenedFromOutside (ok, filePath);
            }
            break;
        }
        default:
            break;
    }
}

void VoiceWaitingWindow::threadComplete (bool) { delete this; }
