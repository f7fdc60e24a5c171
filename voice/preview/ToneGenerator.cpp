// The tone generator's state: initialisation, reset and the parts.
#include "voice/preview/ToneGenerator.h"

namespace
{
// Each block of 16 parts has its drum channel at its part 9.
bool isBlockDrumChannel (int part) { return part % 16 == 9; }
} // namespace

ToneGenerator::ToneGenerator() { toneGenInit(); }

void ToneGenerator::toneGenInit()
{
    // Each slot returns to its default status, voiceOffStatus, so nothing is rendered until a
    // voice starts.
    registerFile.fill (VoiceRegisters {});
    setSamplePool (nullptr, 0);
    setParameterImage (nullptr, 0);
    tickRemainder = 0;
    ticksRun = 0;
    // Filled before the lists are rebuilt, so every voice starts unlinked with no companions.
    voices.fill (ToneGenVoice {});
    buildVoiceList();
    startedCount = 0;
    for (int p = 0; p < partCount; ++p)
        resetPart (p);
    modulationLfoSpeed = 3328;
    modulationLfoPhase = 0;
    modulationLfoValue = 0;
    randomValue = 0;
    pendingTicks = 0;
    partBlocks.fill ({});
    resetDrumMaps();
    noteVelocities.fill (0);
}

void ToneGenerator::toneGenReset()
{
    // Every voice goes (the preview plays part 0 only), cut at once.
    for (int v = 0; v < voiceCount; ++v)
    {
        // Damped and then switched off, so each slot is cut at once rather than left to fade.
        dampVoice (v);
        toneGenWriteRegister (statusRegister, v, voiceOffStatus);
    }
    voices.fill (ToneGenVoice {});
    buildVoiceList();
    startedCount = 0;
    // No voice remains, so every part's count restarts at zero while its other settings stay.
    for (auto& part : parts)
        part.voiceCount = 0;
    noteVelocities.fill (0);
}

int ToneGenerator::drumMapOf (int part)
{
    // Parts 0..9 use maps 1..10, part 20 uses map 15, part 35 uses map 24, and part 12, like any
    // part not listed, uses map 0.
    if (part >= 0 && part <= 9)
        return part + 1;
    if (part >= 16 && part <= 25)
        return part - 5;
    if (part >= 32 && part <= 41)
        return part - 11;
    return part == 57 ? 31 : 0;
}

DrumEntry& ToneGenerator::drumEntry (int part, int note)
{
    // The 64 entries cover notes 21..84: note 60 gives entry 39, note 10 entry 0 and note 100
    // entry 63.
    const int entry = note < 21 ? 0 : (note > 84 ? 63 : note - 21);
    return drumMaps[(size_t) drumMapOf (part)][(size_t) entry];
}

void ToneGenerator::resetDrumMaps()
{
    DrumEntry neutral {};
    // Bytes 23, 25, 26 and 27 take the value 64, which the DrumEntry type treats as neutral; the
    // same entry fills every map.
    for (size_t b : { 23, 25, 26, 27 })
        neutral[b] = 64;
    neutral[29] = 1; // changed
    for (auto& map : drumMaps)
        map.fill (neutral);
}

void ToneGenerator::toneGenResetPartBlock (int block)
{
    // There are four blocks, 0..3; any other number is ignored.
    if (block < 0 || block >= partCount / 16)
        return;
    for (int p = block * 16; p < block * 16 + 16; ++p)
    {
        // The part's voices are released before its settings go back to their defaults.
        toneGenReleaseAll (p);
        resetPart (p);
    }
}

void ToneGenerator::setParameterImage (const uint8_t* voiceImage, size_t bytes)
{
    image = voiceImage;
    // A null image always records zero bytes, whatever size is passed.
    imageBytes = voiceImage != nullptr ? bytes : 0;
}

void ToneGenerator::setLegato (int index, bool on)
{
    auto& part = parts[(size_t) index];
    part.legatoMode = on ? 1 : 0;
    if (! on)
    {
        part.legatoHeld = 0;
        part.legatoFirstNote = 0;
        part.portamentoTarget = 0;
        part.portamentoCurrent = 0;
    }
    toneGenReleaseAll (index);
}

void ToneGenerator::resetPart (int index)
{
    auto& part = parts[(size_t) index];
    part = ToneGenPart {};
    auto& pitch = part.modDest[pitchTarget];
    pitch.bendDepth = 2;
    // (0x20000 | 0x10000) >> 16 = 3: the pitch-bend and wheel bits stored in 16 bits.
    pitch.sources = uint16_t ((pitchBendSource | wheelSource) >> 16);
    // Index 2 is the wheel's LFO depth.
    pitch.lfoDepths[2] = 16;
    updateVolumeGain (index);
    part.voiceReserve = isBlockDrumChannel (index) ? 130 : 2;
    // Part 25, for example, gets channel 9, the drum channel of its block.
    part.channel = uint8_t (index & 15);
    if (isBlockDrumChannel (index))
        part.mode |= drumPartMode;
}

// --- Notes ---------------------------------------------------------------------------------------

void ToneGenerator::toneGenReleaseAll (int p)
{
    for (uint8_t v = voiceList.activeHead; v != ToneGenVoice::none;)
    {
        // The next link is read before releasing, so the walk does not depend on the voice's links
        // after releaseVoice.
        const uint8_t next = voices[v].next;
        if (int (voices[v].state & voicePartMask) == p)
        {
            // The key-held and sostenuto bits are cleared before releaseVoice sees the voice.
            voices[v].state &= ~(voiceKeyHeld | voiceSostenuto);
            releaseVoice (v);
        }
        v = next;
    }
}

int ToneGenerator::recordedVelocity (int note) const
{
    // Notes outside 0..127 give 0.
    return note >= 0 && note < 128 ? noteVelocities[(size_t) note] : 0;
}
