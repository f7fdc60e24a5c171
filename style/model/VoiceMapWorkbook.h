#pragma once
// Voice-mapping workbooks: one row per voice from row 6 of the first sheet, the
// source voice (bank MSB, bank LSB, program) in columns C, D, E and its
// replacement in H, I, J.
#include "style/model/StyleData.h"

// Empties the map and fills it from the workbook; false when the file is not a
// workbook that can be read.
bool readVoiceMapWorkbook (const juce::String& path, VoiceMap& map);
