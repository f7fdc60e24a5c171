/*
 * Declares the effect_table fuzz target with the shared HV_FUZZ_TARGET macro.
 */
#include "FuzzTarget.h"

HV_FUZZ_TARGET (effect_table)
