#include "voice/model/VoiceParameterDefinitions.h"

namespace
{
VoiceParameterDefinitions* instance = nullptr;
}

VoiceParameterDefinitions* VoiceParameterDefinitions::getInstance()
{
    if (instance == nullptr)
        instance = new VoiceParameterDefinitions();
    return instance;
}

void VoiceParameterDefinitions::deleteInstance()
{
    delete instance;
    instance = nullptr;
}
