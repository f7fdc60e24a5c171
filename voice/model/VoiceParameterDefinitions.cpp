#include "voice/model/VoiceParameterDefinitions.h"

namespace
{
VoiceParameterDefinitions* instance = nullptr;
}

bool loadEffectParameterTable (EffectParameterTable&, const std::vector<std::string>&) { return true; }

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
