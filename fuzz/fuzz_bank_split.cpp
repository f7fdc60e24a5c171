/*
 * Declares the bank_split fuzz target with the shared HV_FUZZ_TARGET macro.
 */
#include "FuzzTarget.h"

HV_FUZZ_TARGET (bank_split)
