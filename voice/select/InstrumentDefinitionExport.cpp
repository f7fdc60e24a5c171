/*
 * Both builders ignore the language flag and return empty strings.
 */
#include "voice/select/InstrumentDefinitionExport.h"

std::string buildInstrumentDefinition (int) { return {}; }
std::string buildPatchNameScript (int) { return {}; }
