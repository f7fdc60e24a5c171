#pragma once
// Value lists and effect definitions behind the voice editor.
// (Least body until the definitions land.)
#include "voice/model/EffectParameterTable.h"

class VoiceParameterDefinitions
{
public:
    static VoiceParameterDefinitions* getInstance();
    static void deleteInstance();

    EffectParameterTable effectTable;

private:
    VoiceParameterDefinitions() = default;
};
