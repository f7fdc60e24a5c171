#include "voice/model/VoiceManager.h"

namespace
{
CurrentVoice* current = nullptr;
}

bool VoiceManager::openFile (const juce::String&) { return false; }

CurrentVoice* getCurrentVoice()
{
    if (current == nullptr)
        current = new CurrentVoice();
    return current;
}

void shutdownVoiceServices()
{
    delete current;
    current = nullptr;
}
