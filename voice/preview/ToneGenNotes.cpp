// Notes: velocity shaping and note shift, the split search, and the start of
// one voice per matching element (sample registers, level, pan and pitch).
#include "voice/model/ByteOrder.h"
#include "voice/preview/ToneGenPan.h"
#include "voice/preview/ToneGenSplits.h"
#include "voice/preview/ToneGenTables.h"
#include "voice/preview/ToneGenerator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
int signedByte (uint8_t b) { return int (int8_t (b)); }

// Element bytes the start reads (numbers of the 240-byte parameter block).
enum ElementByte : int
{
    blockFlagsByte = 0,
    typeByte = 1,
    formatByte = 2,
    sampleFractionsWord = 36,
    sampleStartWord = 40,
    sampleLoopWord = 44,
    sampleEndWord = 48,
    sampleLevelWord = 52,
    startDelayByte = 56,
    levelByte = 57,
    ampLfoDepthByte = 58,
    levelFloorByte = 59,
    lowFadeKeyByte = 64,
    highFadeKeyByte = 66,
    lowThresholdByte = 68,
    highThresholdByte = 70,
    levelKeyFollowWord = 72,
    levelCurveByte = 74,
    velocitySensitivityByte = 75,
    rightLevelByte = 76,
    leftLevelByte = 77,
    chorusSendByte = 78,
    reverbSendByte = 79,
    pitchKeyFollowWord = 104,
    pitchOffsetWord = 108,
    fineTuneByte = 110,
    pitchLfoDepthByte = 111,
    pitchEnvelopeCurveByte = 112, // then sensitivity and depth
    velocityToPitchByte = 115,
    cutoffWord = 128,
    smoothingWord = 130,
    cutoffKeyFollowWord = 132,
    filterEnvelopeCurveByte = 136, // then sensitivity and depth
    velocityToCutoffByte = 139,
    filterLfoDepthByte = 140,
    cutoffOffsetByte = 141,
    velocityToResonanceByte = 142,
    resonanceByte = 143,
};

// Drum entry bytes the start reads.
enum DrumEntryByte : int
{
    drumPitchShapingByte = 23,
    drumPitchTableByte = 25,
};

constexpr uint8_t keyOffElementBit = 0x80; // byte 2
constexpr uint8_t loopOnBit = 0x80;        // byte 1
constexpr uint8_t sixteenBitSamples = 0x40; // byte 2
constexpr int dualTypesFirst = 9, dualTypesLast = 12;

// Velocity value g (0..32,767) from the velocity and the element's thresholds.
int velocityValue (const uint8_t* e, int v)
{
    int g = v * 256;
    const int low = e[lowThresholdByte], high = e[highThresholdByte];
    if ((low & 0x80) == 0 && v < low)
        g = std::max (0, g + ((e[lowThresholdByte + 1] & 127) - 127) * (low - v) * 1024 / 128);
    else if ((high & 0x80) == 0 && v > high)
    {
        const int slope = signedByte (e[highThresholdByte + 1]);
        g = slope >= 0 ? high * 256 - slope * (v - high) * 8 : high * 256 + -slope * (v - high) * 2;
        g = std::clamp (g, 0, 32767);
    }
    return g;
}

// Velocity sensitivity (byte 75) applied to g. A split's velocity width of 0
// or less (key select, or a stored high below the low) counts as 1.
int velocitySensitive (int s, int g, int velocity, const SplitMatch& split)
{
    if (s == 0)
        return g;
    if (s < 0)
        return std::clamp (32767 + g * std::max (s, -64) / 64, 0, 32767);
    if (s < 64)
        return g + (32767 - g) * s / 64;
    if (s < 127)
        return std::min (32767, g + g * (s - 64) / 16);
    const int width = std::max (1, split.velocityWidth());
    return std::clamp ((velocity - split.lowestVelocity) * (128 / width) * 256, 0, 32767);
}

// Key-scaled level of one amplitude half (L = its level byte) with the key
// fades, shaped by the velocity curve value c; 1..32,767.
int elementLevel (const uint8_t* e, int L, int key, int c)
{
    const uint16_t keyFollow = readU16LE (e + levelKeyFollowWord);
    const int refer = keyFollowReferNote (keyFollow), sensitivity = keyFollowSensitivity (keyFollow);
    const int mode = (e[levelCurveByte] >> 3) & 0x03;
    int64_t k = 256 * int64_t (L);
    if (! ((mode == 1 && key < refer) || (mode == 2 && key > refer)))
        k = k + k * (key - refer) * sensitivity / 2048;
    k = std::clamp<int64_t> (k, 0, 32767);
    const int lowFade = e[lowFadeKeyByte], highFade = e[highFadeKeyByte];
    if ((lowFade & 0x80) == 0 && key < lowFade)
        k = k * std::max<int64_t> (0, (lowFade - key) * ((e[lowFadeKeyByte + 1] & 127) - 127) * 64 + 32767) / 32768;
    else if ((highFade & 0x80) == 0 && key > highFade)
        k = k * std::max<int64_t> (0, (key - highFade) * ((e[highFadeKeyByte + 1] & 127) - 127) * 64 + 32767) / 32768;
    return (int) std::clamp<int64_t> (k * c * c / 16384 + (e[levelFloorByte] & 127) * 256, 1, 32767);
}

// An LFO depth byte made positive (-128 gives 127); its sign only moves the LFO's start phase.
int lfoDepthOf (uint8_t depth) { return std::min (std::abs (signedByte (depth)), 127); }

// Key-tracked pitch of a note: 128 is normal tracking around the refer note.
int trackedPitch (int note, uint16_t follow)
{
    const int refer = keyFollowReferNote (follow), q = keyFollowSensitivity (follow);
    const int pitch = q == 128 ? note * 256 : refer * 256 + (note - refer) * 256 * q / 128;
    return pitch < 0 || pitch > 65536 ? 0 : pitch;
}

// A drum entry's pitch shaping: byte 25 (finer when the element routes the
// drum table, byte 2 bits 3-5) and, otherwise, the curve of byte 23.
int drumPitchShaping (const NoteContext& context, uint8_t formatFlags)
{
    if (context.drumEntry == nullptr)
        return 0;
    const auto& entry = *context.drumEntry;
    const size_t k25 = entry[drumPitchTableByte] & 127u, k23 = entry[drumPitchShapingByte] & 127u;
    if ((formatFlags & 0x38) != 0)
        return ToneGenTables::drumPitchByte25Element[k25];
    return ToneGenTables::drumPitchByte25[k25] + ToneGenTables::drumPitchByte23[k23];
}

// Depth of the pitch or filter envelope from its curve, sensitivity and depth
// bytes: the depth x 256, moved by the velocity through the curve.
int envelopeDepth (const uint8_t* curveSensitivityDepth, int g, int divisor)
{
    const int depth = signedByte (curveSensitivityDepth[2]);
    if (depth == 0)
        return 0;
    const int sensitivity = signedByte (curveSensitivityDepth[1]) == 0 ? 1 : signedByte (curveSensitivityDepth[1]);
    const int curve = ToneGenTables::velocityCurve (curveSensitivityDepth[0] & 0x07, g >> 8);
    return std::clamp (depth * 256 + depth * 256 * sensitivity * (curve - 64) / 64 / divisor, -32767, 32767);
}

// The stored cutoff moved by its key follow; 0..32,767.
int keyFollowedCutoff (const uint8_t* e, int key)
{
    const int cutoff = readU16LE (e + cutoffWord) & 0x7FFF;
    const uint16_t follow = readU16LE (e + cutoffKeyFollowWord);
    const int64_t product = int64_t (cutoff) * (key - keyFollowReferNote (follow)) * keyFollowSensitivity (follow) * 2 / 32768;
    return (int) std::clamp<int64_t> (cutoff + std::clamp<int64_t> (product, -32768, 32768), 0, 32767);
}

// Velocity to cutoff (byte 139): within -64..63 a move toward the open or
// closed end; beyond, a point of the cutoff scale along the split's velocity
// range (only for a range wider than one value).
int velocityCutoff (const uint8_t* e, int cutoff, int g, const SplitMatch& split)
{
    const int s = signedByte (e[velocityToCutoffByte]);
    if (s == 0)
        return cutoff;
    if (s >= -64 && s < 64)
    {
        const int64_t f = (g > 16383 && s > 0) || (g <= 16383 && s <= 0) ? cutoff : 32767 - cutoff;
        return (int) std::clamp<int64_t> (cutoff + s * f / 64 * (32767 - 2 * int64_t (g)) / 32768, 0, 32767);
    }
    const int range = split.highestVelocity - split.lowestVelocity;
    if (range <= 0)
        return cutoff;
    const int64_t x = s >= 64 ? int64_t (s - 63) * (32767 - cutoff) / 64 : int64_t (cutoff) * (s + 64) / 64;
    const int64_t steep = 32768 / range;
    const int64_t m = split.highestVelocity - (g >> 8);
    const int64_t i = (cutoff + steep * x / 32768 * m + 64) / 128;
    return ToneGenTables::cutoffScale[(size_t) std::clamp<int64_t> (i, 0, 255)];
}

// Resonance (byte 143 x 256) grown by velocity to resonance (byte 142), kept
// within 0..46,080 (the top of the part controller's range).
int velocityResonance (const uint8_t* e, int g)
{
    int64_t resonance = e[resonanceByte] * 256;
    const int t = signedByte (e[velocityToResonanceByte]);
    if (t > 0)
        resonance += int64_t (t) * (46080 - resonance) * (32767 - g) / 32768 * 2 / 128;
    else if (t < 0)
        resonance += int64_t (-t) * (46080 - resonance) * g / 32768 * 2 / 128;
    return (int) std::clamp<int64_t> (resonance, 0, 46080);
}
} // namespace

// --- Note input -----------------------------------------------------------------------------------

void ToneGenerator::toneGenNoteOnOff (int note, int velocity)
{
    if (note < 0 || note > 127)
        return;
    noteVelocities[(size_t) note] = int16_t (velocity);
    constexpr int p = 0;
    auto& part = parts[p];
    const bool drum = (part.mode & drumPartMode) != 0;
    int v = std::clamp (velocity, 0, 127);
    if (v > 0 && part.portamentoSource != 0 && ! drum)
    {
        repitchPortamentoSource (p, note);
        return;
    }
    if (v > 0)
    {
        if ((part.mode & velocityScalingMode) != 0)
            v = std::clamp (v + v * part.velocityDepth / 128 + part.velocityOffset, 1, 127);
        if ((part.mode & softPedalMode) != 0)
            v = (v * 20675 >> 15) + 1;
    }
    if (! drum)
    {
        note += part.noteShift;
        if (note < 1 || note > 127)
            return;
    }
    if ((part.mode & monophonicMode) != 0)
    {
        monophonicNote (p, note, v);
        return;
    }
    if (v == 0)
    {
        releaseNote (p, note);
        return;
    }
    int source = 0;
    if ((part.mode & portamentoMode) != 0)
        source = part.monoNote != 0 ? part.monoNote : note;
    part.monoNote = uint8_t (note);
    part.monoVelocity = uint8_t (v);
    startNote (uint32_t (v) | uint32_t (note) << 8 | uint32_t (p) << 16 | uint32_t (source) << 24);
}

void ToneGenerator::repitchPortamentoSource (int p, int note)
{
    auto& part = parts[(size_t) p];
    const int source = part.portamentoSource;
    part.portamentoSource = 0;
    const int shifted = std::clamp (note + part.noteShift, 0, 127);
    const int scale = (part.mode & scaleTuningMode) != 0 ? part.scaleTuning[(size_t) note % 12] : 0;
    const auto pitch = uint16_t (std::clamp (part.fineTune + 2 * scale + shifted * 256, 0, 65535));
    for (uint8_t v = voiceList.activeHead; v != ToneGenVoice::none; v = voices[v].next)
    {
        auto& voice = voices[v];
        if (int (voice.state & voicePartMask) != p || int ((voice.state & voiceNoteMask) >> 8) != source)
            continue;
        for (auto& oscillator : voice.pitch)
            oscillator.current = oscillator.target = pitch;
        voice.state = (voice.state & ~voiceNoteMask) | uint32_t (shifted) << 8;
        // Until the control rate writes pitches, the new one is written here.
        toneGenWriteRegister (stepRegister, v, stepForPitch (std::clamp (pitch + voice.pitch[0].offset + part.pitchMod, 0, 65535)));
    }
}

namespace
{
bool isHeld (const ToneGenPart& part, int note) { return (part.heldKeys[(size_t) note / 64] >> (note % 64) & 1) != 0; }

void setHeld (ToneGenPart& part, int note, bool held)
{
    const uint64_t bit = uint64_t (1) << (note % 64);
    auto& word = part.heldKeys[(size_t) note / 64];
    word = held ? word | bit : word & ~bit;
}

int highestHeld (const ToneGenPart& part)
{
    for (int n = 127; n >= 0; --n)
        if (isHeld (part, n))
            return n;
    return -1;
}

// A legato phrase moves the pitch only, by at most 48 semitones up.
int32_t legatoOffset (const ToneGenPart& part, int note) { return std::min (note - part.legatoFirstNote, 48) * 256; }
} // namespace

void ToneGenerator::monophonicNote (int p, int note, int v)
{
    auto& part = parts[(size_t) p];
    const bool drum = (part.mode & drumPartMode) != 0;
    if (v == 0)
    {
        if (drum)
            return;
        setHeld (part, note, false);
        const int h = highestHeld (part);
        if (h < 0)
        {
            // The last key went up: the phrase ends with it.
            part.legatoHeld = 0;
            part.monoNote = 0;
            releaseNote (p, note);
            return;
        }
        if (note != part.monoNote || h == part.monoNote)
            return;
        part.monoNote = uint8_t (h);
        if (part.legatoHeld != 0)
        {
            part.portamentoTarget = legatoOffset (part, h);
            return;
        }
        startNote (uint32_t (part.monoVelocity) | uint32_t (h) << 8 | uint32_t (p) << 16 | uint32_t (note) << 24);
        return;
    }

    setHeld (part, note, true);
    const int previous = part.monoNote;
    part.monoNote = uint8_t (note);
    if (part.legatoHeld != 0)
    {
        part.portamentoTarget = legatoOffset (part, note);
        return;
    }
    if (previous == 0 && part.legatoMode != 0)
    {
        part.legatoHeld = 1;
        part.legatoFirstNote = int16_t (note);
        part.portamentoTarget = part.portamentoCurrent = 0;
    }
    part.monoVelocity = uint8_t (v);
    const int source = previous != 0 ? previous : note;
    startNote (uint32_t (v) | uint32_t (note) << 8 | uint32_t (p) << 16 | uint32_t (source) << 24);
}

void ToneGenerator::startNote (uint32_t noteWord)
{
    startedCount = 0;
    const int note = int ((noteWord >> 8) & 0x7F), v = int (noteWord & 0x7F), p = int ((noteWord >> 16) & 0x3F);
    auto& part = parts[(size_t) p];
    const bool drum = (part.mode & drumPartMode) != 0;
    if (image == nullptr)
        return;
    const uint32_t first = splitHeadRange (image, imageBytes, 0);
    if ((part.mode & monophonicMode) != 0)
        toneGenKillPart (p);
    else if ((first & sameNoteRetriggerBit) != 0)
        dampNote (p, note);

    NoteContext context;
    context.noteWord = noteWord;
    context.key = note;
    if ((part.mode & scaleTuningMode) != 0)
        context.scaleTuning = part.scaleTuning[(size_t) note % 12];
    context.pan = part.pan;
    context.chorusSend = part.chorusSend;
    context.reverbSend = part.reverbSend;
    if (! drum)
    {
        // A part left under key select by a drum note starts nothing as a voice part.
        if ((part.keySelect & 0x80) != 0)
            return;
    }
    else
    {
        const auto& entry = drumEntry (p, note);
        context.drumEntry = &entry;
        context.drumPitch = int16_t (entry[0] | entry[1] << 8);
        context.levelOffset = signedByte (entry[7]);
        if (entry[11] != 0)
            context.randomPitch = int16_t ((entry[11] + 1) * (int (randomValue >> 16) - 32768) / 8192);
        context.pan = part.pan + int16_t (entry[12] | entry[13] << 8);
        const auto scaledSend = [] (int send, uint8_t scale) {
            return uint8_t (std::min (send * (signedByte (scale) + 128) / 128, 127));
        };
        context.chorusSend = scaledSend (part.chorusSend, entry[14]);
        context.reverbSend = scaledSend (part.reverbSend, entry[15]);
        part.keySelect = 0;
        part.footValue &= 0x7F;
        if ((first & keySelectBit) != 0)
        {
            part.keySelect = 0x80;
            // A single head has no second one to say "from the drum entry".
            const bool fromEntry = (first & lastHeadBit) == 0 && (splitHeadRange (image, imageBytes, 1) & keySelectBit) != 0;
            if (! fromEntry)
                part.footValue |= 0x80;
            context.key = (part.footValue & 0x80) != 0 ? part.footValue & 0x7F : entry[16] & 0x7F;
            context.noteWord = (noteWord & 0x00FFFFFF) | uint32_t (context.key) << 24;
        }
    }

    const bool keySelect = drum && (part.keySelect & 0x80) != 0;
    forEachMatchingSplit (image, imageBytes, context.key, v, keySelect, [&] (const SplitMatch& split, const ElementParameters& element) {
        startElement (context, split, element.bytes());
    });
    finishStartedVoices();
}

void ToneGenerator::finishStartedVoices()
{
    std::array<uint8_t, 80> silent;
    silent.fill (ToneGenVoice::none);
    int silentCount = 0;
    for (int i = 0; i < startedCount; ++i)
    {
        const auto& voice = voices[startedVoices[(size_t) i].voice];
        if ((voice.startDelay & 0x7F) != 0 || (voice.state & voiceKeyOffWaiting) != 0)
            if (silentCount < 80)
                silent[(size_t) silentCount++] = startedVoices[(size_t) i].voice;
    }
    for (int i = 0; i < startedCount; ++i)
    {
        auto& started = startedVoices[(size_t) i];
        auto& voice = voices[started.voice];
        const bool isSilent = (voice.startDelay & 0x7F) != 0 || (voice.state & voiceKeyOffWaiting) != 0;
        if (! isSilent)
            voice.companions = silent;
        toneGenWriteRegister (statusRegister, started.voice, (isSilent ? voiceOffStatus : 0u) | started.status);
    }
    startedCount = 0;
}

void ToneGenerator::startElement (const NoteContext& context, const SplitMatch& split, const uint8_t* e)
{
    const int formatCode = e[formatByte] & 0x07;
    // Oscillator elements (3) have no model here; 4 to 7 describe no sample layout.
    if (formatCode >= 3)
        return;

    // Sample addresses, as units of b bytes; they come from files, so they are
    // computed signed and a voice that ends before it starts is never started.
    const bool sixteen = (e[formatByte] & sixteenBitSamples) != 0 || formatCode != 1;
    const int64_t b = sixteen ? 2 : 1;
    const uint32_t formatBits = (e[formatByte] & sixteenBitSamples) != 0 ? 12u : formatCode == 2 ? 8u : formatCode == 1 ? 0u : 4u;
    const uint32_t fractions = readU32LE (e + sampleFractionsWord);
    const int64_t start = int64_t (readU32LE (e + sampleStartWord)) / b;
    const int64_t end = int64_t (readU32LE (e + sampleEndWord)) / b;
    if (end < start)
        return;
    const bool oneShot = (e[typeByte] & loopOnBit) == 0;
    const int64_t loopUnits = oneShot ? std::max<int64_t> (0, int64_t (readU32LE (e + sampleEndWord)) - 16 * b) / b
                                      : int64_t (readU32LE (e + sampleLoopWord)) / b;
    const uint64_t loopStart = uint64_t (loopUnits) * 16 + ((fractions >> 16) & 0x0F);
    const uint64_t loopEnd = uint64_t (end) * 16 + ((fractions >> 20) & 0x0F);

    const int p = int ((context.noteWord >> 16) & 0x3F);
    auto& part = parts[(size_t) p];
    const int v = int (context.noteWord & 0x7F);
    const int index = toneGenAllocateVoice (context.noteWord);
    auto& voice = voices[(size_t) index];
    const int type = e[typeByte] & 0x1F;
    const int drumRouting = e[formatByte] & 0x38;
    voice.state = uint32_t (p) | uint32_t (context.noteWord & 0x7F00) | uint32_t (e[blockFlagsByte] & 0x7F) << 16
                  | (oneShot ? voiceOneShot : 0u) | (type == 15 ? voiceKind15 : 0u)
                  | (type == 7 ? voiceInvertedCutoff : 0u) | (drumRouting == 0 ? voiceNoDrumRouting : 0u)
                  | ((drumRouting & 0x08) != 0 ? voiceDrumTable : 0u)
                  | (type >= dualTypesFirst && type <= dualTypesLast ? voiceDual : 0u)
                  | ((e[formatByte] & keyOffElementBit) != 0 ? voiceKeyOffWaiting : 0u);
    voice.addressMode = e[3] & 0x03;
    voice.startDelay = e[startDelayByte];
    voice.keyOffLevel = 0;
    voice.eg = {};
    voice.lfo = {};
    voice.pitch = {};
    voice.amp = {};
    voice.lastStep = 0;
    voice.element = split.body;
    voice.key = uint8_t (context.key);

    auto& r = registerFile[(size_t) index];
    r.filterState1 = r.filterState2 = r.smoothedOut = 0;
    r.position = fractions & 0xFFFF;
    toneGenWriteRegister (startAddressRegister, index, uint32_t (uint64_t (start) * 16) + formatBits);
    toneGenWriteRegister (loopStartRegister, index, uint32_t (loopStart));
    toneGenWriteRegister (loopEndRegister, index, uint32_t (loopStart < loopEnd ? loopEnd : loopStart + 16));
    const uint32_t sampleLevel = readU32LE (e + sampleLevelWord);
    toneGenWriteRegister (volumeRegister, index, uint32_t (uint64_t (sampleLevel / 128) * 2 * uint64_t (127 + context.levelOffset)));

    // Level of each amplitude half: velocity value, sensitivity, curve, key
    // scaling and fades; the amplitude-LFO depth.
    const int g = velocityValue (e, v);
    voice.velocityValue = int16_t (g);
    const int sensitive = velocitySensitive (signedByte (e[velocitySensitivityByte]), g, v, split);
    const int c = ToneGenTables::velocityCurve (e[levelCurveByte] & 0x07, sensitive >> 8);
    const int key = context.key;
    const int halves = (voice.state & voiceDual) != 0 ? 2 : 1;
    for (int h = 0; h < halves; ++h)
    {
        auto& half = voice.amp[(size_t) h];
        half.level = int16_t (elementLevel (e, e[levelByte + 4 * h] & 0x7F, key, c));
        half.lfoDepth = uint8_t (lfoDepthOf (e[ampLfoDepthByte + 4 * h]));
        half.scaledLfoDepth = uint8_t (controllerScaled (half.lfoDepth, part.vibratoDepth));
    }

    // Pan (bit 15 of bytes 76-77: from the key pan table), rotated by the part's pan.
    int right = e[rightLevelByte] & 0x7F, left = e[leftLevelByte] & 0x7F;
    if ((e[leftLevelByte] & 0x80) != 0)
    {
        const uint16_t keyPan = ToneGenTables::keyPanTable[(size_t) key];
        left = keyPan >> 8;
        right = keyPan & 0xFF;
    }
    voice.panWord = uint32_t (left) | uint32_t (right) << 8 | uint32_t (e[chorusSendByte]) << 16
                    | uint32_t (e[reverbSendByte]) << 24;
    toneGenWriteRegister (panRegister, index, rotatedPan (right, left, context.pan));

    // Pitch: key tracking (from the source note too, for portamento), fine
    // tune, scale tuning and the drum pitch; the offsets; envelope and LFO depths.
    const uint16_t pitchFollow = readU16LE (e + pitchKeyFollowWord);
    const int tuning = part.fineTune + 2 * context.scaleTuning;
    const int target = trackedPitch (key, pitchFollow) + tuning + context.drumPitch;
    auto& pitch = voice.pitch[0];
    pitch.target = uint16_t (std::clamp (target, 0, 65535));
    pitch.current = pitch.target;
    if ((part.mode & portamentoMode) != 0)
        pitch.current = uint16_t (std::clamp (trackedPitch (int (context.noteWord >> 24), pitchFollow) + tuning, 0, 65535));
    int offset = int16_t (readU16LE (e + pitchOffsetWord)) + context.randomPitch + drumPitchShaping (context, e[formatByte]);
    if (e[velocityToPitchByte] != 0)
        offset += g * signedByte (e[velocityToPitchByte]) * 24 / 8192;
    offset += ToneGenTables::fineTuneTable[(size_t) std::clamp (signedByte (e[fineTuneByte]) + 50, 0, 100)];
    pitch.offset = int16_t (std::clamp (offset, -32767, 32767));
    pitch.envelopeDepth = int16_t (envelopeDepth (e + pitchEnvelopeCurveByte, g, 64));
    pitch.lfoDepth = uint8_t (lfoDepthOf (e[pitchLfoDepthByte]));
    pitch.scaledLfoDepth = uint8_t (controllerScaled (pitch.lfoDepth, part.vibratoDepth));

    // Filter: smoothing, cutoff with key follow and velocity, the depths and the resonance.
    toneGenWriteRegister (smoothingRegister, index, readU16LE (e + smoothingWord) & 0x7FFF);
    const int cutoff = velocityCutoff (e, keyFollowedCutoff (e, key), g, split);
    voice.baseCutoff = uint16_t (cutoff);
    const int filterLfo = lfoDepthOf (e[filterLfoDepthByte]);
    const int filterDepth = std::clamp (envelopeDepth (e + filterEnvelopeCurveByte, g, 128) / 256, -128, 127);
    voice.filterWord = uint32_t (filterLfo) | uint32_t (controllerScaled (filterLfo, part.vibratoDepth)) << 8
                       | uint32_t (e[cutoffOffsetByte]) << 16 | uint32_t (uint8_t (filterDepth)) << 24;
    voice.resonanceBase = uint16_t (velocityResonance (e, g));
    toneGenWriteRegister (resonanceRegister, index, resonanceRegisterValue (voice.resonanceBase, part.resonance));

    // A drum entry's release shaping slows or speeds the amplitude release (32,768 neutral).
    voice.releaseModifier = context.drumEntry != nullptr
                                ? ToneGenTables::drumReleaseModifier ((*context.drumEntry)[26], (*context.drumEntry)[27])
                                : 0;
    // The envelopes and LFOs start; pitch, cutoff and levels are written at once.
    startVoiceControl (index, e);
    voice.state |= voiceKeyHeld;
    if (part.sostenutoNotes[(size_t) (context.noteWord >> 8 & 0x7F)] != 0)
        voice.state |= voiceSostenuto;
    ++part.voiceCount;
    toneGenLinkVoice (index);
    // The filter type goes into the status written when the note's voices start.
    if (startedCount > 0 && startedVoices[(size_t) startedCount - 1].voice == index)
        startedVoices[(size_t) startedCount - 1].status = uint32_t ((type == 31 ? 15 : type & 15)) << 24;
}

uint32_t ToneGenerator::stepForPitch (int pitch)
{
    const int i = pitch > 53503 ? 208 : pitch >> 8;
    const int f = pitch & 0xFF;
    const auto& t = ToneGenTables::stepTable;
    return uint32_t (int64_t (t[(size_t) i]) + (int64_t (t[(size_t) i + 1]) - int64_t (t[(size_t) i])) * f / 256);
}

// --- Release --------------------------------------------------------------------------------------

void ToneGenerator::releaseNote (int p, int note)
{
    const auto& part = parts[(size_t) p];
    const bool mono = (part.mode & monophonicMode) != 0;
    // By index: a release can free companions anywhere in the active list.
    for (int v = 0; v < voiceCount; ++v)
    {
        auto& voice = voices[v];
        const bool ofNote = mono || int ((voice.state & voiceNoteMask) >> 8) == note;
        if (int (voice.state & voicePartMask) == p && ofNote && (voice.state & voiceKeyHeld) != 0
            && (voice.state & voiceReleased) == 0)
        {
            if ((part.mode & sustainMode) != 0 || (voice.state & voiceSostenuto) != 0)
                voice.state &= ~voiceKeyHeld;
            else if ((voice.state & (voiceKeyOffWaiting | voiceKeyOffOn)) == 0)
                releaseWithCompanions (v);
        }
    }
}

void ToneGenerator::releaseWithCompanions (int index)
{
    auto& voice = voices[(size_t) index];
    const uint32_t state = voice.state;
    // Key-off elements follow the voice that switched them on, not a key or a pedal.
    if ((state & (voiceKeyOffWaiting | voiceKeyOffOn)) != 0)
        return;
    const auto companions = voice.companions; // a release may free the voice
    releaseVoice (index);
    const auto& part = parts[state & voicePartMask];
    const int16_t value = voice.eg[2].value, target = voice.eg[2].target;
    for (const uint8_t c : companions)
    {
        if (c == ToneGenVoice::none)
            continue;
        auto& keyOff = voices[c];
        // Only a key-off element of the same note still waiting (the slot may have been reused).
        if ((keyOff.state & voiceKeyOffWaiting) == 0 || (keyOff.state & (voicePartMask | voiceNoteMask)) != (state & (voicePartMask | voiceNoteMask)))
            continue;
        if ((value == 0 && target == 0) || part.damperOn != 0)
        {
            toneGenFreeVoice (c);
            continue;
        }
        // It goes on from where the released voice's amplitude stands.
        keyOff.keyOffLevel = uint16_t (value);
        keyOff.eg[2].value = value;
        keyOff.eg[2].target = target;
        keyOff.state = (keyOff.state & ~voiceKeyOffWaiting) | voiceKeyOffOn;
        toneGenWriteRegister (levelRegister, c, uint32_t (keyOff.amp[0].level) << 16);
        toneGenWriteRegister (levelRampRegister, c, uint32_t (keyOff.amp[0].level));
        const int type = keyOff.element != nullptr ? keyOff.element[typeByte] & 0x1F : 0;
        toneGenWriteRegister (statusRegister, c, uint32_t (type == 31 ? 15 : type & 15) << 24);
    }
}

void ToneGenerator::releaseVoice (int index)
{
    auto& voice = voices[(size_t) index];
    voice.state = (voice.state & ~voiceKeyHeld) | voiceReleased;
    // A voice not yet sounding has nothing to release.
    if ((voice.startDelay & 0x7F) != 0 || (voice.state & voiceKeyOffWaiting) != 0)
        toneGenFreeVoice (index);
    else
        releaseEnvelopes (index);
}

void ToneGenerator::dampNote (int p, int note)
{
    for (uint8_t v = voiceList.activeHead; v != ToneGenVoice::none; v = voices[v].next)
    {
        const auto state = voices[v].state;
        if (int (state & voicePartMask) == p && int ((state & voiceNoteMask) >> 8) == note)
            fastRelease (v);
    }
}

void ToneGenerator::fastRelease (int index)
{
    voices[(size_t) index].state |= voiceReleased | voiceKeyHeld;
    toneGenWriteRegister (levelRampRegister, index, uint32_t (uint16_t (-12)) << 16);
}

void ToneGenerator::toneGenKillPart (int p)
{
    for (uint8_t v = voiceList.activeHead; v != ToneGenVoice::none;)
    {
        const uint8_t next = voices[v].next;
        if (int (voices[v].state & voicePartMask) == p)
        {
            dampVoice (v);
            toneGenFreeVoice (v);
        }
        v = next;
    }
}

// --- Pedals ---------------------------------------------------------------------------------------

namespace
{
bool ofPart (const ToneGenVoice& voice, int p) { return voice.state != 0 && int (voice.state & voicePartMask) == p; }

bool releasedAndUp (const ToneGenVoice& voice) { return (voice.state & (voiceReleased | voiceKeyHeld)) == voiceReleased; }

// Envelope n's block in the element, and its segment words (level low, time bits 8-14).
constexpr int envelopeBlockByte = 144;
const uint8_t* envelopeBlock (const ElementParameters& e, int n) { return e.bytes() + envelopeBlockByte + 16 * n; }
int segmentLevel (const uint8_t* block, int segment) { return signedByte (block[4 + 2 * segment]); }
int segmentTime (const uint8_t* block, int segment) { return block[5 + 2 * segment] & 0x7F; }

constexpr uint32_t envelopeActive = 0x1, envelopeRunning = 0x4;
constexpr int sustainSegment = 3, releaseSegment = 4;
uint32_t markerOf (int segment) { return 0x800u << segment; }
int currentSegment (uint32_t flags)
{
    for (int segment = 0; segment <= releaseSegment; ++segment)
        if ((flags & markerOf (segment)) != 0)
            return segment;
    return -1;
}

// The damper level a voice's times are lengthened by (none above the part's damper note).
int damperLevelFor (const ToneGenPart& part, uint32_t state)
{
    return int ((state & voiceNoteMask) >> 8) > int (part.damperMaxNote) ? 0 : part.damperLevel;
}

// Pitch, filter and amplitude envelopes, and a second amplitude one for dual elements.
int envelopeCount (uint32_t state) { return (state & voiceDual) != 0 ? 4 : 3; }

// A time lengthened by the damper level, as a release lengthens it.
int lengthened (int time, int damperLevel) { return time + (127 - time) * damperLevel / 128; }

// Starts a segment toward level x 256 and sets the envelope running again.
void restartSegment (ToneGenEnvelope& envelope, int segment, int level, int time, int offset)
{
    ToneGenerator::startEnvelopeSegment (envelope, segment, level * 256, time, offset);
    envelope.flags |= envelopeRunning;
}
} // namespace

bool ToneGenerator::elementOfVoice (const ToneGenVoice& voice, ElementParameters& element) const
{
    if (voice.element == nullptr || image == nullptr || voice.element < image || voice.element >= image + imageBytes)
        return false;
    std::memcpy (element.bytes(), ElementParameters::defaultImage().data(), ElementParameters::byteSize);
    return unpackElementParameters (voice.element, imageBytes - size_t (voice.element - image), element) >= 0;
}

// Visits envelopes `first` and up of a voice with their block in its element
// and the voice's damper level; nothing when the element is gone.
template <typename Visit> void ToneGenerator::forEachEnvelope (int index, int first, Visit&& visit)
{
    auto& voice = voices[(size_t) index];
    ElementParameters e;
    if (! elementOfVoice (voice, e))
        return;
    const auto& part = parts[voice.state & voicePartMask];
    const int damper = damperLevelFor (part, voice.state);
    for (int n = first; n < envelopeCount (voice.state); ++n)
        if ((voice.eg[(size_t) n].flags & envelopeActive) != 0)
            visit (voice.eg[(size_t) n], envelopeBlock (e, n), part, damper);
}

void ToneGenerator::recatchVoice (int index)
{
    bool caught = false;
    forEachEnvelope (index, 2, [&] (ToneGenEnvelope& envelope, const uint8_t* block, const ToneGenPart&, int damper) {
        if (currentSegment (envelope.flags) != releaseSegment)
            return;
        // Back to the last segment with a level, the value kept; never faster than the release was.
        int level = 0;
        for (int segment = sustainSegment; segment >= 0 && level == 0; --segment)
            level = segmentLevel (block, segment);
        const uint16_t releaseRate = envelope.rate;
        restartSegment (envelope, sustainSegment, level, lengthened (segmentTime (block, sustainSegment), damper), 64);
        envelope.rate = std::max (envelope.rate, releaseRate);
        caught = true;
    });
    // Held by the pedal from here: it goes up with the pedal.
    if (caught)
        voices[(size_t) index].state &= ~voiceReleased;
}

void ToneGenerator::restartForDamper (int index)
{
    forEachEnvelope (index, 0, [&] (ToneGenEnvelope& envelope, const uint8_t* block, const ToneGenPart& part, int damper) {
        // The hold segment counts ticks, not a level to move to.
        const int segment = currentSegment (envelope.flags);
        if (segment >= 1)
            restartSegment (envelope, segment, segmentLevel (block, segment), lengthened (segmentTime (block, segment), damper),
                            part.releaseOffset);
    });
}

void ToneGenerator::toneGenSustain (int p, int value)
{
    auto& part = parts[(size_t) p];
    if (value >= 64)
    {
        part.damperOn = 1;
        part.mode |= sustainMode;
        for (int v = 0; v < voiceCount; ++v)
            if (ofPart (voices[(size_t) v], p) && releasedAndUp (voices[(size_t) v]))
                recatchVoice (v);
        return;
    }
    part.damperOn = 0;
    part.damperLevel = 0;
    part.mode &= uint8_t (~sustainMode);
    // By index: a release can free companions anywhere in the active list.
    for (int v = 0; v < voiceCount; ++v)
    {
        const auto state = voices[v].state;
        if (ofPart (voices[v], p) && (state & (voiceKeyHeld | voiceSostenuto | voiceReleased)) == 0)
            releaseWithCompanions (v);
    }
}

void ToneGenerator::toneGenSostenuto (int p, int value)
{
    auto& part = parts[(size_t) p];
    // By index: a release can free companions anywhere in the active list.
    for (int v = 0; v < voiceCount; ++v)
    {
        auto& voice = voices[v];
        if (ofPart (voice, p))
        {
            const int note = int ((voice.state & voiceNoteMask) >> 8);
            if (value >= 64 && (voice.state & voiceReleased) == 0)
            {
                voice.state |= voiceSostenuto;
                part.sostenutoNotes[(size_t) note] = 1;
            }
            else if (value < 64 && (voice.state & voiceSostenuto) != 0)
            {
                voice.state &= ~voiceSostenuto;
                if ((voice.state & voiceKeyHeld) == 0 && (part.mode & sustainMode) == 0)
                    releaseWithCompanions (v);
            }
        }
    }
    if (value < 64)
        part.sostenutoNotes.fill (0);
}

void ToneGenerator::toneGenDamper (int p, int value)
{
    auto& part = parts[(size_t) p];
    part.mode &= uint8_t (~sustainMode);
    part.damperOn = value >= 64 ? 1 : 0;
    part.damperLevel = uint8_t (value >= 64 ? value * 2 - 128 : 0);
    for (int v = 0; v < voiceCount; ++v)
        if (ofPart (voices[(size_t) v], p) && releasedAndUp (voices[(size_t) v]))
            restartForDamper (v);
}

void ToneGenerator::toneGenAllNotesOff (int p, int value)
{
    if (value != 0 && value != 3)
        return;
    auto& part = parts[(size_t) p];
    part.monoNote = part.monoVelocity = 0;
    part.heldKeys = {};
    part.legatoHeld = 0;
    // By index: a release can free companions anywhere in the active list.
    for (int v = 0; v < voiceCount; ++v)
    {
        auto& voice = voices[v];
        if (ofPart (voice, p) && (voice.state & voiceReleased) == 0)
        {
            const bool keyHeld = (voice.state & voiceKeyHeld) != 0;
            const bool sostenuto = (voice.state & voiceSostenuto) != 0;
            const bool sustained = (part.mode & sustainMode) != 0;
            if (keyHeld)
            {
                voice.state &= ~voiceKeyHeld;
                if (! sustained && ! sostenuto)
                    releaseWithCompanions (v);
            }
            else if (value == 3 && sustained && ! sostenuto)
                releaseWithCompanions (v); // held by the sustain pedal alone
        }
    }
}
