// Notes: velocity shaping and note shift, the split search, and the start of
// one voice per matching element (sample registers, level, pan and pitch).
#include "voice/model/ByteOrder.h"
#include "voice/preview/ToneGenPan.h"
#include "voice/preview/ToneGenSplits.h"
#include "voice/preview/ToneGenTables.h"
#include "voice/preview/ToneGenerator.h"

#include <algorithm>
#include <cstdlib>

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
    pitchKeyFollowWord = 104,
    pitchOffsetWord = 108,
    fineTuneByte = 110,
    velocityToPitchByte = 115,
    cutoffWord = 128,
    smoothingWord = 130,
    resonanceByte = 143,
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
    if (! drum)
    {
        // A part left under key select by a drum note starts nothing as a voice part.
        if ((part.keySelect & 0x80) != 0)
            return;
    }
    else
    {
        const auto& entry = drumEntry (p, note);
        context.drumPitch = int16_t (entry[0] | entry[1] << 8);
        context.levelOffset = signedByte (entry[7]);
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
    voice.state = uint32_t (p) | uint32_t (context.noteWord & 0x7F00) | uint32_t (e[blockFlagsByte] & 0x7F) << 16
                  | (oneShot ? voiceOneShot : 0u) | (type == 7 ? voiceInvertedCutoff : 0u)
                  | (type >= dualTypesFirst && type <= dualTypesLast ? voiceDual : 0u)
                  | ((e[formatByte] & keyOffElementBit) != 0 ? voiceKeyOffWaiting : 0u);
    voice.addressMode = e[3] & 0x03;
    voice.startDelay = e[startDelayByte];

    auto& r = registerFile[(size_t) index];
    r.filterState1 = r.filterState2 = r.smoothedOut = 0;
    r.position = fractions & 0xFFFF;
    toneGenWriteRegister (startAddressRegister, index, uint32_t (uint64_t (start) * 16) + formatBits);
    toneGenWriteRegister (loopStartRegister, index, uint32_t (loopStart));
    toneGenWriteRegister (loopEndRegister, index, uint32_t (loopStart < loopEnd ? loopEnd : loopStart + 16));
    const uint32_t sampleLevel = readU32LE (e + sampleLevelWord);
    toneGenWriteRegister (volumeRegister, index, uint32_t (uint64_t (sampleLevel / 128) * 2 * uint64_t (127 + context.levelOffset)));

    // Level: velocity value, sensitivity, curve, key scaling and fades.
    const int g = velocityValue (e, v);
    const int sensitive = velocitySensitive (signedByte (e[velocitySensitivityByte]), g, v, split);
    const int c = ToneGenTables::velocityCurve (e[levelCurveByte] & 0x07, sensitive >> 8);
    const int key = context.key;
    const uint16_t keyFollow = readU16LE (e + levelKeyFollowWord);
    const int refer = keyFollowReferNote (keyFollow), sensitivity = keyFollowSensitivity (keyFollow);
    const int mode = (e[levelCurveByte] >> 3) & 0x03;
    int64_t k = 256 * int64_t (e[levelByte] & 0x7F);
    if (! ((mode == 1 && key < refer) || (mode == 2 && key > refer)))
        k = k + k * (key - refer) * sensitivity / 2048;
    k = std::clamp<int64_t> (k, 0, 32767);
    const int lowFade = e[lowFadeKeyByte], highFade = e[highFadeKeyByte];
    if ((lowFade & 0x80) == 0 && key < lowFade)
        k = k * std::max<int64_t> (0, (lowFade - key) * ((e[lowFadeKeyByte + 1] & 127) - 127) * 64 + 32767) / 32768;
    else if ((highFade & 0x80) == 0 && key > highFade)
        k = k * std::max<int64_t> (0, (key - highFade) * ((e[highFadeKeyByte + 1] & 127) - 127) * 64 + 32767) / 32768;
    const int level = (int) std::clamp<int64_t> (k * c * c / 16384 + (e[levelFloorByte] & 127) * 256, 1, 32767);
    // Until the envelopes run, the voice sounds at its element level.
    toneGenWriteRegister (levelRegister, index, uint32_t (level) << 16);
    toneGenWriteRegister (levelRampRegister, index, uint32_t (level));

    // Pan (bit 15 of bytes 76-77: from the key pan table).
    int right = e[rightLevelByte] & 0x7F, left = e[leftLevelByte] & 0x7F;
    if ((e[leftLevelByte] & 0x80) != 0)
    {
        const uint16_t keyPan = ToneGenTables::keyPanTable[(size_t) key];
        left = keyPan >> 8;
        right = keyPan & 0xFF;
    }
    toneGenWriteRegister (panRegister, index, rotatedPan (right, left, part.pan));

    // Pitch: key tracking, fine tune, the drum pitch and the element's offset.
    const uint16_t pitchFollow = readU16LE (e + pitchKeyFollowWord);
    const int pitchRefer = keyFollowReferNote (pitchFollow), q = keyFollowSensitivity (pitchFollow);
    int target = q == 128 ? key * 256 : pitchRefer * 256 + (key - pitchRefer) * 256 * q / 128;
    if (target < 0 || target > 65536)
        target = 0;
    target += part.fineTune + context.drumPitch;
    int offset = int16_t (readU16LE (e + pitchOffsetWord)) + context.drumPitch;
    if (e[velocityToPitchByte] != 0)
        offset += g * signedByte (e[velocityToPitchByte]) * 24 / 8192;
    offset += ToneGenTables::fineTuneTable[(size_t) std::clamp (signedByte (e[fineTuneByte]) + 50, 0, 100)];
    offset = std::clamp (offset, -32767, 32767);
    const int pitch = std::clamp (target + offset + part.pitchMod, 0, 65535);
    toneGenWriteRegister (stepRegister, index, stepForPitch (pitch));

    // Filter: cutoff, resonance and smoothing as stored.
    toneGenWriteRegister (smoothingRegister, index, readU16LE (e + smoothingWord) & 0x7FFF);
    const int cutoff = readU16LE (e + cutoffWord) & 0x7FFF;
    const int shown = type == 7 ? 32767 - cutoff : cutoff;
    toneGenWriteRegister (cutoffRegister, index, uint32_t (shown) << 16);
    toneGenWriteRegister (cutoffRampRegister, index, uint32_t (shown));
    const int resonance = e[resonanceByte] * 256;
    const int c64 = part.resonance;
    const int damping = c64 == 64 ? std::max (resonance, 5080) : std::clamp (resonance * c64 / 64, 5080, 46080);
    toneGenWriteRegister (resonanceRegister, index, uint32_t (damping / 2) << 16);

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
    const int f = pitch > 53503 ? 255 : pitch & 0xFF;
    const auto& t = ToneGenTables::stepTable;
    return uint32_t (int64_t (t[(size_t) i]) + (int64_t (t[(size_t) i + 1]) - int64_t (t[(size_t) i])) * f / 256);
}

// --- Release --------------------------------------------------------------------------------------

void ToneGenerator::releaseNote (int p, int note)
{
    const auto& part = parts[(size_t) p];
    const bool mono = (part.mode & monophonicMode) != 0;
    for (uint8_t v = voiceList.activeHead; v != ToneGenVoice::none;)
    {
        auto& voice = voices[v];
        const uint8_t next = voice.next;
        const bool ofNote = mono || int ((voice.state & voiceNoteMask) >> 8) == note;
        if (int (voice.state & voicePartMask) == p && ofNote && (voice.state & voiceKeyHeld) != 0
            && (voice.state & voiceReleased) == 0)
        {
            if ((part.mode & sustainMode) != 0 || (voice.state & voiceSostenuto) != 0)
                voice.state &= ~voiceKeyHeld;
            else if ((voice.state & (voiceKeyOffWaiting | voiceKeyOffOn)) == 0)
                releaseVoice (v);
        }
        v = next;
    }
}

void ToneGenerator::releaseVoice (int index)
{
    auto& voice = voices[(size_t) index];
    voice.state = (voice.state & ~voiceKeyHeld) | voiceReleased;
    // Until the envelopes run, a release ends the voice.
    toneGenFreeVoice (index);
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
} // namespace

void ToneGenerator::toneGenSustain (int p, int value)
{
    auto& part = parts[(size_t) p];
    if (value >= 64)
    {
        part.damperOn = 1;
        part.mode |= sustainMode;
        return;
    }
    part.damperOn = 0;
    part.damperLevel = 0;
    part.mode &= uint8_t (~sustainMode);
    for (uint8_t v = voiceList.activeHead; v != ToneGenVoice::none;)
    {
        const uint8_t next = voices[v].next;
        const auto state = voices[v].state;
        if (ofPart (voices[v], p) && (state & (voiceKeyHeld | voiceSostenuto | voiceReleased)) == 0)
            releaseVoice (v);
        v = next;
    }
}

void ToneGenerator::toneGenSostenuto (int p, int value)
{
    auto& part = parts[(size_t) p];
    for (uint8_t v = voiceList.activeHead; v != ToneGenVoice::none;)
    {
        const uint8_t next = voices[v].next;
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
                    releaseVoice (v);
            }
        }
        v = next;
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
}

void ToneGenerator::toneGenAllNotesOff (int p, int value)
{
    if (value != 0 && value != 3)
        return;
    auto& part = parts[(size_t) p];
    part.monoNote = part.monoVelocity = 0;
    part.heldKeys = {};
    part.legatoHeld = 0;
    for (uint8_t v = voiceList.activeHead; v != ToneGenVoice::none;)
    {
        const uint8_t next = voices[v].next;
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
                    releaseVoice (v);
            }
            else if (value == 3 && sustained && ! sostenuto)
                releaseVoice (v); // held by the sustain pedal alone
        }
        v = next;
    }
}
