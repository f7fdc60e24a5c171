/*
 * Builds fixed system-exclusive messages for the voice's effect settings and passes each one to
 * sendWhileLinked, which drops it when no keyboard is linked. Each public sender is one builder
 * plus that check.
 */
#include "voice/model/LiveParameterMessages.h"

#include "device/DeviceController.h"
#include "device/MIDIController.h"

#include <cstdint>
#include <vector>

namespace
{
uint8_t byteOf (int value) { return static_cast<uint8_t> (value & 0xFF); }
// Splits a 14-bit value into two data bytes. For example, 300 gives high 2 and low 44; bits above
// the fourteenth are lost.
uint8_t high7 (int value) { return static_cast<uint8_t> ((value >> 7) & 0x7F); }
uint8_t low7 (int value) { return static_cast<uint8_t> (value & 0x7F); }

// F0, the manufacturer identifier, the body, F7.
std::vector<uint8_t> message (std::initializer_list<uint8_t> body)
{
    // The start byte and the three manufacturer identifier bytes are shared by every message; the
    // body follows and F7 closes it.
    std::vector<uint8_t> bytes { 0xF0, 0x00, 0x3D, 0x71 };
    bytes.insert (bytes.end(), body);
    bytes.push_back (0xF7);
    return bytes;
}

void sendWhileLinked (const std::vector<uint8_t>& bytes)
{
    // The message is already built by the time this check runs; when the device is unlinked, the
    // bytes are simply dropped.
    if (! DeviceController::getInstance()->isLinked())
        return;
    MIDIController::getInstance()->sendRaw (bytes);
}

std::vector<uint8_t> commonParameter (int type)
{
    // The common-parameter body carries the type followed by a trailing zero data byte.
    return message ({ 0x00, 0x05, 0x00, 0x06, 0x23, byteOf (type), 0x00 });
}

std::vector<uint8_t> eqParameter (int parameter, int value)
{
    return message ({ 0x00, 0x05, 0x01, 0x06, 0x23, byteOf (parameter), high7 (value), low7 (value) });
}

std::vector<uint8_t> insertEffectType (int type, int subType)
{
    return message ({ 0x00, 0x05, 0x00, 0x04, 0x01, byteOf (type), byteOf (subType) });
}

std::vector<uint8_t> insertEffectParameter (int parameter, int value)
{
    return message ({ 0x00, 0x05, 0x01, 0x04, 0x01, byteOf (parameter), high7 (value), low7 (value) });
}

std::vector<uint8_t> reverbLevel (int level) { return message ({ 0x00, 0x03, 0x00, 0x01, 0x23, byteOf (level) }); }

std::vector<uint8_t> chorusLevel (int level) { return message ({ 0x00, 0x03, 0x00, 0x02, 0x23, byteOf (level) }); }
} // namespace

void sendCommonParameterSysEx (int type) { sendWhileLinked (commonParameter (type)); }

void sendEqParameterSysEx (int parameter, int value)
{
    sendWhileLinked (eqParameter (parameter, value));
}

void sendInsertEffectTypeSysEx (int type, int subType)
{
    sendWhileLinked (insertEffectType (type, subType));
}

void sendInsertEffectParameterSysEx (int parameter, int value)
{
    sendWhileLinked (insertEffectParameter (parameter, value));
}

void sendReverbLevelSysEx (int level) { sendWhileLinked (reverbLevel (level)); }

void sendChorusLevelSysEx (int level) { sendWhileLinked (chorusLevel (level)); }
