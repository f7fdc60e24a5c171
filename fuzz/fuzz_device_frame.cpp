/*
 * Declares the device_frame fuzz target with the shared HV_FUZZ_TARGET macro.
 */
#include "FuzzTarget.h"

HV_FUZZ_TARGET (device_frame)
