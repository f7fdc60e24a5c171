/*
 * Declares the midi_to_arp fuzz target with the shared HV_FUZZ_TARGET macro.
 */
#include "FuzzTarget.h"

HV_FUZZ_TARGET (midi_to_arp)
