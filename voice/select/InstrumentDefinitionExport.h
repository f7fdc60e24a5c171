#pragma once
// Instrument definitions of the current voice list for audio workstations.
// (Least body until the exports land: empty texts.)
#include <string>

// languageFlag: 0 English, 1 Chinese. The results are UTF-8 bytes.
std::string buildInstrumentDefinition (int languageFlag);
std::string buildPatchNameScript (int languageFlag);
