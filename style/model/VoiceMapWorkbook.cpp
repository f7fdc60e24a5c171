#include "style/model/VoiceMapWorkbook.h"

bool readVoiceMapWorkbook (const juce::String&, VoiceMap& map)
{
    // The workbook formats are not read yet.
    map.clear();
    return false;
}
