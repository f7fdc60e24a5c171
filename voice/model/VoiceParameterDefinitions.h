#pragma once
// Value lists and effect definitions behind the voice editor.
// (Least body until the definitions land.)
#include <string>
#include <vector>

struct EffectParameterTable
{
};

// Fills the table from the lines of the effect-definition text.
bool loadEffectParameterTable (EffectParameterTable& table, const std::vector<std::string>& lines);

class VoiceParameterDefinitions
{
public:
    static VoiceParameterDefinitions* getInstance();
    static void deleteInstance();

    EffectParameterTable effectTable;

private:
    VoiceParameterDefinitions() = default;
};
