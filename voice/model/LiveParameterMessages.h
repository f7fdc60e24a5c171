#pragma once
// The messages that mirror the edited voice's effect settings on the linked
// keyboard: channel-effect (EQ) type and parameters, insertion-effect type and
// parameters, reverb and chorus levels. Unframed system-exclusive messages
// that expect no reply.
//
// Each sender does nothing unless the device controller is linked; otherwise
// it queues its bytes with MIDIController::sendRaw for every open output.
// Single data bytes go out as the low eight bits of the number given (callers
// pass 0..127); 14-bit values as their high and low seven bits.
// Message thread (the device controller is created on first use).
void sendCommonParameterSysEx (int type);
void sendEqParameterSysEx (int parameter, int value);
void sendInsertEffectTypeSysEx (int type, int subType);
void sendInsertEffectParameterSysEx (int parameter, int value);
void sendReverbLevelSysEx (int level);
void sendChorusLevelSysEx (int level);
