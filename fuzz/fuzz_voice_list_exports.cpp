/*
 * Declares the voice_list_exports fuzz target with the shared HV_FUZZ_TARGET macro.
 */
#include "FuzzTarget.h"

HV_FUZZ_TARGET (voice_list_exports)
