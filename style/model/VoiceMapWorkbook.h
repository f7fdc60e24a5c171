#pragma once
// Voice-mapping workbooks: one row per voice from row 6 of the first sheet, the
// source voice (bank MSB, bank LSB, program) in columns C, D, E and its
// replacement in H, I, J, each the low 8 bits of the cell's number.
#include "style/model/StyleData.h"

// Empties the map and fills it from the workbook, a legacy ".xls" workbook
// tried first and an ".xlsx" package second, whatever the file's name. A
// legacy workbook ends at the first row without column C; a package is read
// to the end of its sheet's range, skipping rows with an empty cell. False
// (and an empty map) when the file is neither.
bool readVoiceMapWorkbook (const juce::String& path, VoiceMap& map);
