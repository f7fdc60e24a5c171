#pragma once
// Two text exports of the voice list for audio workstations, in English or
// Chinese names:
// - the instrument definition: a patch-name list per bank select in use, then
//   two instruments (the ordinary banks and the GM2 banks) that refer to them;
// - the patch-name script: the Preset, Mega and expansion voices group by group,
//   each with its program change and bank select.
// Both are line-based texts with "[...]" headers, so a name never brings a line
// end, a control character or a bracket into them: those become a blank and
// "(" / ")". The results are UTF-8; the export writes them in a Windows code page.
#include "device/DeviceVoiceTable.h"

#include <string>
#include <vector>

// chinese: the voices' (and the script's groups') Chinese names; else English.
std::string buildInstrumentDefinition (const VoiceTableLists& lists, const juce::String& deviceName, bool chinese);
std::string buildPatchNameScript (const VoiceTableLists& lists, const juce::String& deviceName, bool chinese);

// The same for the current voice table. languageFlag: 0 English, any other Chinese.
std::string buildInstrumentDefinition (int languageFlag);
std::string buildPatchNameScript (int languageFlag);

// A name as these texts write it.
std::string exportLineName (const juce::String& name);

// The names (as written) of the English and the Chinese file of an export that
// their code pages cannot hold, so the user can be told which came out with "?":
// each once, English file first, in the order of the voice lists.
std::vector<std::string> exportNamesOutsideCodePages (const VoiceTableLists& lists, const juce::String& deviceName,
                                                      bool patchNameScript);
