// Controllers of the audition part: the controller table, registered and
// non-registered parameters (drum entries, part and block parameters, scale
// tuning), and the modulation matrix that turns the wheel, AC1, AC2,
// aftertouch and the bend into pitch, filter and amplitude offsets.
#include "voice/model/ElementParameters.h"
#include "voice/preview/ToneGenPan.h"
#include "voice/preview/ToneGenTables.h"
#include "voice/preview/ToneGenerator.h"

#include <algorithm>

namespace
{
// Every controller and parameter change goes to part 0.
constexpr int auditionPart = 0;
// Master volume is fixed at full in the gain.
constexpr int masterVolume = 127;
constexpr uint32_t oscillatorVoice = 0x80000000; // voice state: a format-3 element
constexpr uint32_t noSelection = 0xFFFF;          // a half of parameterSelect

// Halves of ToneGenPart::parameterSelect: NRPN LSB, MSB (low half), RPN LSB, MSB (high half).
constexpr int nrpnHalf = 0, rpnHalf = 16;

// parameterSelect: bits 0 to 7 NRPN LSB, 8 to 15 NRPN MSB, 16 to 23 RPN LSB, 24 to 31 RPN MSB; a
// half of 0xFFFF means nothing is selected.
bool isSelected (uint32_t select, int half) { return ((select >> half) & 0xFFFF) != noSelection; }

// One byte of a selection; the other half becomes none.
uint32_t selectByte (uint32_t select, int half, bool msb, int value)
{
    // Example: from 0xFFFFFFFF, controller 99 with value 5 gives 0xFFFF05FF, then controller 98
    // with value 3 gives 0xFFFF0503. A lone MSB leaves the LSB at 0xFF and already counts as
    // selected.
    const int shift = half + (msb ? 8 : 0);
    const uint32_t kept = (select >> half) & (msb ? 0x00FFu : 0xFF00u);
    const uint32_t other = half == nrpnHalf ? noSelection << rpnHalf : noSelection;
    return other | (kept << half) | (uint32_t (value) << shift);
}

int16_t limited16 (int64_t v) { return int16_t (std::clamp<int64_t> (v, -32768, 32767)); }

// Scale-tuning offset of one pitch class from its stored byte (64: none).
int8_t scaleTuningOffset (int stored) { return int8_t ((stored * 41942 - 2684288) / 32768); }

bool ofPart (const ToneGenVoice& voice, int p) { return voice.state != 0 && int (voice.state & voicePartMask) == p; }

// Byte 1 (speed) of the pitch, filter and first amplitude LFO blocks at 208, 216 and 224.
constexpr int lfoSpeedByte[] = { 209, 217, 225 }; // pitch, filter, first amplitude LFO
} // namespace

// --- Gains and scaling ------------------------------------------------------------------------

uint16_t ToneGenerator::volumeGain (int volume, int expression, int blockVolume)
{
    // With volume, expression and block volume all at 127: 127⁴ >> 21 = 124, gain 2 × 124² =
    // 30752; squaring makes the curve quadratic.
    const int64_t q = (int64_t (blockVolume) * volume * expression * masterVolume) >> 21;
    return uint16_t (2 * q * q);
}

void ToneGenerator::updateVolumeGain (int p)
{
    auto& part = parts[(size_t) p];
    part.volumeGain = volumeGain (part.volume, part.expression, partBlocks[(size_t) p / 16].volume);
}

uint32_t ToneGenerator::resonanceRegisterValue (int base, int controller)
{
    // Controller 64 keeps the base, raised to at least 5080; other values scale it by controller /
    // 64 within 5080..46080 (base 10000 at 32 gives 5080). The halved damping goes in the high
    // half.
    const int damping = controller == 64 ? std::max (base, 5080) : std::clamp (base * controller / 64, 5080, 46080);
    return uint32_t (damping / 2) << 16;
}

int ToneGenerator::controllerScaled (int x, int c)
{
    // At or below 64, c scales x by c / 64; above 64 it pulls x toward 128: x 100 at c 96 gives
    // 114, and x 0 at c 127 gives 126.
    return (c <= 64 ? x * c : x * 64 + (128 - x) * (c - 64)) * 4 / 256;
}

// --- The controller table ---------------------------------------------------------------------

void ToneGenerator::toneGenControlChange (int controller, int value)
{
    if (controller < 0 || controller >= 128)
        return;
    // Controller values are 7-bit; common-block bytes from a file may be larger.
    value = std::clamp (value, 0, 127);
    constexpr int p = auditionPart;
    auto& part = parts[p];
    // AC1 and AC2 assignments are checked first, so a controller number assigned to them never
    // reaches the table below.
    if (controller == part.ac1Controller || controller == part.ac2Controller)
    {
        const bool first = controller == part.ac1Controller;
        (first ? part.ac1 : part.ac2) = uint8_t (value);
        toneGenUpdateModulation (first ? ac1Source : ac2Source, p);
        return;
    }

    const auto setMode = [&part] (uint8_t bit, bool on) { part.mode = uint8_t (on ? part.mode | bit : part.mode & ~bit); };
    switch (controller)
    {
        case 0:
            // Bank MSB resets the LSB.
            part.bankMsb = uint8_t (value);
            part.bankLsb = 0;
            break;
        case 1:
            part.modWheel = uint8_t (value);
            toneGenUpdateModulation (wheelSource, p);
            break;
        // The foot value keeps its bit 7.
        case 4: part.footValue = uint8_t ((part.footValue & 0x80) | value); break;
        // The clamp above keeps value inside the speed table.
        case 5: part.portamentoSpeed = ToneGenTables::portamentoSpeeds[(size_t) value]; break;
        case 6: toneGenParameterChange (true, value); break;
        case 7:
            part.volume = uint8_t (value);
            updateVolumeGain (p);
            break;
        case 10:
            part.panController = int8_t (value - 64);
            updatePan (p);
            break;
        case 11:
            part.expression = uint8_t (value);
            updateVolumeGain (p);
            break;
        case 16: case 17: case 18: case 19: part.controllerScratch[(size_t) controller - 16] = uint8_t (value); break;
        case 21: case 22: case 23: part.controllerScratch[(size_t) controller - 17] = uint8_t (value); break;
        case 26: part.controllerScratch[7] = uint8_t (value); break;
        case 85: part.controllerScratch[8] = uint8_t (value); break;
        case 20:
            // Values above 1 leave drum mode as it is.
            if (value <= 1)
                setMode (drumPartMode, value == 1);
            break;
        case 32:
            part.bankLsb = uint8_t (value);
            // Each bank LSB recomputes drum mode: on only for bank 120 with LSB 0.
            setMode (drumPartMode, part.bankMsb == 120 && part.bankLsb == 0);
            break;
        case 38: toneGenParameterChange (false, value); break;
        case 64: toneGenSustain (p, value); break;
        case 65: setMode (portamentoMode, value > 63); break;
        case 66: toneGenSostenuto (p, value); break;
        case 67: setMode (softPedalMode, value >= 64); break;
        case 71:
        {
            part.resonance = uint8_t (value);
            for (int v = 0; v < voiceCount; ++v)
            {
                const auto& voice = voices[(size_t) v];
                // Only held, non-oscillator voices of the part get a new resonance register.
                if (! ofPart (voice, p) || (voice.state & voiceKeyHeld) == 0 || (voice.state & oscillatorVoice) != 0)
                    continue;
                toneGenWriteRegister (resonanceRegister, v, resonanceRegisterValue (voice.resonanceBase, value));
            }
            break;
        }
        // Controllers 72 to 75 are only stored; envelopes read them at their next start, hand-over
        // or release, and the cutoff reads brightness on its next update.
        case 72: part.releaseOffset = uint8_t (value); break;
        case 73: part.attackOffset = uint8_t (value); break;
        case 74: part.brightness = uint8_t (value); break;
        case 75: part.decayOffset = uint8_t (value); break;
        case 76:
            part.vibratoRate = uint8_t (value);
            // Rate and depth reach sounding voices at once; the delay (78) applies only to LFOs
            // started later.
            rescaleLfoSpeeds (p);
            break;
        case 77:
            part.vibratoDepth = uint8_t (value);
            rescaleLfoDepths (p);
            break;
        case 78: part.vibratoDelay = uint8_t (value); break;
        case 86: toneGenDamper (p, value); break;
        case 90:
        {
            // A source outside the notes would match no voice: none.
            const int source = value + part.noteShift;
            // Example: value 60 with a note shift of 12 selects note 72; 0 or anything above 127
            // selects none.
            part.portamentoSource = uint8_t (source >= 1 && source <= 127 ? source : 0);
            break;
        }
        case 91: part.reverbSend = uint8_t (value); break;
        case 93: part.chorusSend = uint8_t (value); break;
        // 98/99 select an NRPN and 100/101 an RPN; each marks the other selection as none.
        case 98: case 99: part.parameterSelect = selectByte (part.parameterSelect, nrpnHalf, controller == 99, value); break;
        case 100: case 101: part.parameterSelect = selectByte (part.parameterSelect, rpnHalf, controller == 101, value); break;
        case 120:
            if (value == 0)
                toneGenKillPart (p);
            break;
        case 121:
            if (value != 0)
                break;
            setMode (softPedalMode, false);
            setMode (portamentoMode, false);
            // The reset restores pedals, banks, selection, wheel, aftertouch, expression, bend and
            // portamento source, then recomputes every modulation source.
            part.bankMsb = part.bankLsb = 0;
            part.parameterSelect = 0xFFFFFFFF;
            part.modWheel = 0;
            toneGenSostenuto (p, 0);
            toneGenSustain (p, 0); // the damper goes with it
            part.aftertouch = 0;
            part.expression = 127;
            updateVolumeGain (p);
            part.pitchBend = 0;
            part.portamentoSource = 0;
            toneGenUpdateModulation (wheelSource | pitchBendSource | aftertouchSource | ac1Source | ac2Source, p);
            break;
        case 123: toneGenAllNotesOff (p, value); break;
        case 126:
            if (value != 0)
                break;
            // Mono on releases every note of the part and forgets its held keys.
            setMode (monophonicMode, true);
            toneGenReleaseAll (p);
            part.heldKeys = {};
            break;
        case 127:
            if (value == 0)
                setMode (monophonicMode, false);
            break;
        default: break;
    }
}

// --- Registered and non-registered parameters ---------------------------------------------------

void ToneGenerator::toneGenParameterChange (bool msb, int value)
{
    constexpr int p = auditionPart;
    auto& part = parts[p];
    const uint32_t select = part.parameterSelect;
    // Data entry LSB: with an NRPN selected, only MSB 24 acts, writing value × 2 to byte 0 of the
    // drum entry for the note in the LSB, and the NRPN is then deselected; with none, the whole
    // selection is cleared.
    if (! msb)
    {
        if (! isSelected (select, nrpnHalf))
            part.parameterSelect = 0xFFFFFFFF;
        else
        {
            if (((select >> 8) & 0xFF) == 24)
            {
                auto& entry = drumEntry (p, int (select & 0xFF));
                entry[0] = uint8_t (value * 2);
            }
            part.parameterSelect = select | noSelection;
        }
        return;
    }

    // Data entry MSB: only RPN MSB 0 acts; LSB 0 sets the bend depth up to 12, 1 the fine value
    // (64 gives 0), 2 the coarse value around 64.
    if (isSelected (select, rpnHalf))
    {
        const int rpnMsb = int ((select >> 24) & 0xFF), rpnLsb = int ((select >> 16) & 0xFF);
        if (rpnMsb != 0)
            return;
        switch (rpnLsb)
        {
            case 0: part.modDest[pitchTarget].bendDepth = int8_t (std::min (value, 12)); break;
            case 1:
                part.fineValue = int8_t (value * 2 - 128);
                // The fine tune passed on is twice the sum of the block and part values.
                setFineTune (p, 2 * (partBlocks[p / 16].fineTune + part.fineValue));
                break;
            case 2:
                part.coarseValue = int8_t (value - 64);
                updateNoteShift (p);
                break;
            default: break;
        }
        return;
    }
    // An RPN, when selected, takes precedence over an NRPN.
    if (isSelected (select, nrpnHalf))
        nonRegisteredParameter (p, int ((select >> 8) & 0xFF), int (select & 0xFF), value);
}

// The number is MSB × 128 + LSB: 264 is MSB 2 with LSB 8, and it acts as controller 76.
void ToneGenerator::nonRegisteredParameter (int p, int m, int l, int value)
{
    // Sound controllers by number.
    constexpr std::pair<int, int> aliases[] = { { 264, 76 }, { 265, 77 }, { 266, 78 }, { 288, 74 },
                                                { 289, 71 }, { 355, 73 }, { 356, 75 }, { 358, 72 } };
    for (const auto& [number, controller] : aliases)
        if (m * 128 + l == number)
        {
            toneGenControlChange (controller, value);
            return;
        }
    // MSB 8 to 41 edit the drum entry of the note in the LSB, 50 a part or block parameter of the
    // audition part, and 51 with LSB 127 the highest note the damper reaches.
    if (m >= 8 && m <= 41)
        drumEntryParameter (drumEntry (p, l), m, value);
    else if (m == 50)
        partParameter (l, value);
    else if (m == 51 && l == 127)
        parts[(size_t) p].damperMaxNote = uint32_t (value);
    // 80 to 127 route effects, which the preview has not.
}

// set leaves the byte unchanged for values above the highest valid code; setWord stores its word
// little-endian.
void ToneGenerator::drumEntryParameter (DrumEntry& entry, int m, int value)
{
    const auto set = [&entry, value] (size_t byte, int highest) {
        if (value <= highest)
            entry[byte] = uint8_t (value);
    };
    const auto setWord = [&entry] (size_t byte, int word) {
        entry[byte] = uint8_t (word & 0xFF);
        entry[byte + 1] = uint8_t ((word >> 8) & 0xFF);
    };
    switch (m)
    {
        case 8: set (20, 3); break;  // level code
        case 9: set (21, 4); break;  // release code
        case 10: set (22, 2); break;
        case 12: set (24, 2); break;
        case 16: set (28, 8); break;
        case 11: entry[23] = uint8_t (value); break;
        case 13: entry[25] = uint8_t (value); break;
        case 14: entry[26] = uint8_t (value); break;
        case 15: entry[27] = uint8_t (value); break;
        // Value 64 is neutral here: pitch offset (value - 64) × 256, pan offset value - 64; the
        // level offset is value - 127, stored as a byte.
        case 24: setWord (0, (value - 64) * 256); break; // pitch offset
        case 26: entry[7] = uint8_t (value - 127); break; // level offset
        case 28: setWord (12, value - 64); break;         // pan offset
        case 29:
        case 30:
            // Send scaling; the changed entry's sends are not heard (no effect stage).
            entry[m == 29 ? 15 : 14] = uint8_t (value * 2 - 128);
            entry[29] = 1;
            break;
        case 31: set (11, 31); break; // random-pitch depth
        case 32: entry[16] = uint8_t (value); break; // key for key select
        case 35: entry[3] = uint8_t (value); break;
        case 37: entry[5] = uint8_t (value); break;
        case 38: entry[6] = uint8_t (value); break;
        case 34: entry[2] = uint8_t (value - 64); break; // attack offset
        case 36: set (4, 2); break;
        case 39: entry[8] = uint8_t (value - 64); break;
        case 40: entry[9] = uint8_t (value * 2 - 128); break;
        case 41: entry[10] = uint8_t (value * 2 - 128); break;
        default: break;
    }
}

void ToneGenerator::partParameter (int l, int value)
{
    constexpr int p = auditionPart;
    auto& part = parts[p];
    auto& block = partBlocks[p / 16];
    // first is the lowest part of the 16-part block that holds p.
    const int first = p / 16 * 16;
    const auto updateScaleTuningFlag = [&part] {
        const bool on = std::any_of (part.scaleTuning.begin(), part.scaleTuning.end(), [] (int8_t o) { return o != 0; });
        part.mode = uint8_t (on ? part.mode | scaleTuningMode : part.mode & ~scaleTuningMode);
    };
    // LSB 0 to 11 set one pitch class; the scale-tuning mode follows whether any offset is
    // nonzero.
    if (l < 12)
    {
        // scaleTuningOffset maps stored 64 to 0, 0 to -81 and 127 to 80, truncating toward zero.
        part.scaleTuning[(size_t) l] = scaleTuningOffset (value);
        updateScaleTuningFlag();
        return;
    }
    switch (l)
    {
        case 12: part.mode = uint8_t (value != 0 ? part.mode | drumPartMode : part.mode & ~drumPartMode); break;
        case 64:
            block.volume = uint8_t (value);
            // Block volume, fine tune, pan and coarse tune reach all 16 parts of the block.
            for (int q = first; q < first + 16; ++q)
                updateVolumeGain (q);
            break;
        case 65:
            block.fineTune = int16_t ((value - 64) * 2);
            for (int q = first; q < first + 16; ++q)
                setFineTune (q, 2 * (block.fineTune + parts[(size_t) q].fineValue));
            break;
        case 66:
            block.pan = int8_t (value - 64);
            for (int q = first; q < first + 16; ++q)
                updatePan (q);
            break;
        case 67:
            block.coarseTune = int8_t (value - 64);
            for (int q = first; q < first + 16; ++q)
            {
                // Held keys are cleared before updateNoteShift releases the part's notes.
                parts[(size_t) q].heldKeys = {};
                updateNoteShift (q);
            }
            break;
        case 68:
            if (value == 0)
            {
                // The block's own settings go back to neutral with its parts,
                // so that the parts' reset values hold.
                block = PartBlock {};
                toneGenResetPartBlock (p / 16);
            }
            break;
        case 112:
        {
            // Bits 4 to 6 of the value pick a preset (0 clears the tuning), bits 0 to 3 the root;
            // an unknown preset or a root above 11 leaves the tuning, though the flag is still
            // recomputed.
            const int preset = (value >> 4) & 7, root = value & 15;
            if (preset == 0)
                part.scaleTuning.fill (0);
            else if (preset <= ToneGenTables::scaleTuningPresetCount && root < 12)
            {
                const auto& offsets = ToneGenTables::scaleTuningPresets[(size_t) preset - 1][(size_t) root];
                for (size_t c = 0; c < 12; ++c)
                    part.scaleTuning[c] = scaleTuningOffset (offsets[c]);
            }
            updateScaleTuningFlag();
            break;
        }
        case 123: setLegato (p, value >= 64); break;
        default: break;
    }
}

// --- Part settings that sounding voices follow ----------------------------------------------------

void ToneGenerator::setFineTune (int p, int fineTune)
{
    auto& part = parts[(size_t) p];
    // Only the change is applied, to current and target alike, so a glide in progress keeps its
    // distance; pitches saturate at 0 and 65535.
    const int change = fineTune - part.fineTune;
    part.fineTune = int16_t (fineTune);
    if (change == 0)
        return;
    const auto moved = [change] (uint16_t pitch) { return uint16_t (std::clamp (pitch + change, 0, 65535)); };
    for (auto& voice : voices)
    {
        if (! ofPart (voice, p))
            continue;
        // Oscillator voices move both pitch entries.
        const int oscillators = (voice.state & oscillatorVoice) != 0 ? 2 : 1;
        for (int o = 0; o < oscillators; ++o)
        {
            auto& pitch = voice.pitch[(size_t) o];
            pitch.current = moved (pitch.current);
            pitch.target = moved (pitch.target);
        }
    }
}

void ToneGenerator::updatePan (int p)
{
    auto& part = parts[(size_t) p];
    part.pan = int16_t (partBlocks[(size_t) p / 16].pan + part.panController);
    // Drum parts store the part pan but leave the voices' pan registers as they are.
    if ((part.mode & drumPartMode) != 0)
        return;
    for (int v = 0; v < voiceCount; ++v)
    {
        const auto& voice = voices[(size_t) v];
        if (! ofPart (voice, p))
            continue;
        // The voice's pan word holds left in its low byte and right in the next; rotatedPan takes
        // right first.
        const int left = int (voice.panWord & 0xFF), right = int ((voice.panWord >> 8) & 0xFF);
        toneGenWriteRegister (panRegister, v, rotatedPan (right, left, part.pan));
    }
}

void ToneGenerator::updateNoteShift (int p)
{
    auto& part = parts[(size_t) p];
    // The shift is clamped to -64..63, and then every note of the part is released.
    part.noteShift = int8_t (std::clamp (partBlocks[(size_t) p / 16].coarseTune + part.coarseValue, -64, 63));
    toneGenReleaseAll (p);
}

void ToneGenerator::rescaleLfoSpeeds (int p)
{
    const int rate = parts[(size_t) p].vibratoRate;
    for (auto& voice : voices)
    {
        // The raw speeds stand in the element body the voice was started from.
        ElementParameters element;
        // Voices whose element cannot be recovered are skipped.
        if (! ofPart (voice, p) || ! elementOfVoice (voice, element))
            continue;
        // Only the first three LFOs, and only those with bit 0 set, get a new speed; the second
        // amplitude half keeps its own.
        for (size_t i = 0; i < 3; ++i)
            if ((voice.lfo[i].flags & 1) != 0)
                voice.lfo[i].speed = uint16_t (controllerScaled (element.bytes()[lfoSpeedByte[i]] & 127, rate) * 256);
    }
}

void ToneGenerator::rescaleLfoDepths (int p)
{
    const int depth = parts[(size_t) p].vibratoDepth;
    const auto scaled = [depth] (int raw) { return uint8_t (controllerScaled (raw, depth)); };
    for (auto& voice : voices)
    {
        if (! ofPart (voice, p))
            continue;
        // Each scaled depth is computed again from its stored raw depth, so repeated changes do
        // not compound.
        for (auto& pitch : voice.pitch)
            pitch.scaledLfoDepth = scaled (pitch.lfoDepth);
        for (auto& half : voice.amp)
            half.scaledLfoDepth = scaled (half.lfoDepth);
        const uint32_t filterRaw = voice.filterWord & 0xFF;
        // Byte 0 of filterWord keeps the raw depth; byte 1 receives the scaled one that
        // voiceCutoff reads.
        voice.filterWord = (voice.filterWord & 0xFFFF00FF) | uint32_t (scaled (int (filterRaw))) << 8;
    }
}

// --- Modulation -----------------------------------------------------------------------------------

void ToneGenerator::toneGenUpdateModulation (uint32_t sources, int p)
{
    if (p < 0 || p >= partCount)
        return;
    auto& part = parts[(size_t) p];
    const int values[4] = { part.ac1, part.ac2, part.modWheel, part.aftertouch };
    const int mlfo = modulationLfoValue;
    for (int target : { pitchTarget, amplitudeTarget, filterTarget })
    {
        auto& d = part.modDest[(size_t) target];
        // A destination's source bits are compared in the high half of the mask; destinations with
        // no changed source are left as they are.
        if ((uint32_t (d.sources) << 16 & sources) == 0)
            continue;
        int64_t base = 0, lfoDepth = 0;
        for (size_t s = 0; s < 4; ++s)
        {
            // Each source value is weighted by its depth for the base and for the modulation-LFO
            // depth, and both sums are doubled; the bend adds bend × depth × 256 / 32768.
            base += values[s] * d.baseDepths[s];
            lfoDepth += values[s] * d.lfoDepths[s];
        }
        base = 2 * base + int64_t (part.pitchBend) * d.bendDepth * 256 / 32768;
        lfoDepth = int64_t (part.pitchBend) * d.bendLfoDepth * 256 / 32768 + 2 * lfoDepth;
        // The pitch LFO depth is divided by 32.
        if (target == pitchTarget)
            lfoDepth /= 32;
        d.base = limited16 (base);
        d.lfoDepth = limited16 (lfoDepth);
        // Pitch swings both ways with the LFO; amplitude and filter use (mlfo + 32768) / 2, from 0
        // to 32767, so their LFO term only moves in the direction of the depth's sign.
        if (target == pitchTarget)
            part.pitchMod = limited16 (d.base + int64_t (mlfo) * d.lfoDepth / 32768);
        else
        {
            const int16_t offset = limited16 (d.base + int64_t ((mlfo + 32768) / 2) * d.lfoDepth / 32768);
            (target == amplitudeTarget ? part.ampMod : part.filterMod) = offset;
        }
    }
}
