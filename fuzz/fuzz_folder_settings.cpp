/*
 * Declares the folder_settings fuzz target with the shared HV_FUZZ_TARGET macro.
 */
#include "FuzzTarget.h"

HV_FUZZ_TARGET (folder_settings)
