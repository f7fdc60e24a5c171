/*
 * Declares the conversion_table fuzz target with the shared HV_FUZZ_TARGET macro.
 */
#include "FuzzTarget.h"

HV_FUZZ_TARGET (conversion_table)
