// The control rate: once per 512 frames every voice's envelopes and LFOs
// advance, glides and start delays move on, and pitch, cutoff and level
// become registers (the last two as ramps the renderer follows per frame).
// Envelopes run on the segment words of the element the voice started from.
#include "voice/model/ByteOrder.h"
#include "voice/model/ElementParameters.h"
#include "voice/preview/ToneGenTables.h"
#include "voice/preview/ToneGenerator.h"

#include <algorithm>
#include <cstring>

namespace
{
// Reads a byte as two's complement, so 0xFF gives -1 and 0x80 gives -128; element and drum-entry
// bytes hold signed amounts this way.
int signedByte (uint8_t b) { return int (int8_t (b)); }

// Envelope flags (ToneGenEnvelope::flags).
constexpr uint32_t envelopeActive = 0x1;
constexpr uint32_t envelopeFinished = 0x2; // amplitude envelope: the voice goes at the next update
constexpr uint32_t envelopeRunning = 0x4;
// Flag bits 3 to 7 hold the five-bit velocity mask from block byte 1, one bit per segment; a set
// bit lets velocity scale that segment's rate index.
constexpr int velocityMaskShift = 3;
constexpr int markerShift = 11; // segment 0 at bit 11 ... segment 4 at bit 15
// Clearing the whole mask removes whichever segment marker is set (bits 11 to 15) before a new one
// goes in, so at most one marker stands at a time.
constexpr uint32_t markerMask = 0xFF00;
// Set for amplitude envelopes and for pitch or filter envelopes whose block byte 1 has bit 7;
// releaseEnvelopes passes over the others.
constexpr uint32_t envelopeReleases = 0x80000000;
constexpr int holdSegment = 0, sustainSegment = 3, releaseSegment = 4, segmentCount = 5;

// LFO flags and timers (ToneGenLfo).
constexpr uint32_t lfoActive = 0x01, lfoFadeOut = 0x10, lfoFadeOutDelay = 0x20, lfoFadeIn = 0x40, lfoDelay = 0x80;
// Timer word layout: bits 0 to 8 the start-delay counter in ticks, 9 to 15 the fade-out rate, 16
// to 24 the fade-out delay counter, 25 to 31 the fade-in rate.
constexpr uint32_t delayCounterMask = 0x1FF;
constexpr int fadeOutRateShift = 9, fadeOutCounterShift = 16, fadeInRateShift = 25;

// Element bytes the control rate reads.
enum ElementByte : int
{
    blockFlagsByte = 0,
    formatByte = 2,
    ampLfoDepthByte = 58,     // second half: 62
    pitchLfoDepthByte = 111,
    filterLfoDepthByte = 140,
    // Each envelope block: byte 0 velocity sensitivity, byte 1 flags and velocity mask, byte 2 key
    // centre, byte 3 key sensitivity, then five little-endian segment words from byte 4.
    envelopeBlocksAt = 144,   // four blocks of 16 bytes
    // Pitch at 208, filter at 216, amplitude halves at 224 and 232; startLfo reads byte 0 for
    // flags and wave, 1 for speed, 4 for delay and 5 to 7 for the fades.
    lfoBlocksAt = 208,        // four blocks of 8 bytes
};
constexpr uint8_t drumTableBit = 0x08; // byte 2

// Indices into the voice's envelope and LFO arrays; the second amplitude half of a dual voice uses
// index 3.
constexpr int pitchUnit = 0, filterUnit = 1, amplitudeUnit = 2;

// Drum entry bytes.
constexpr size_t entryAttackOffset = 2, entryLevelCode = 20, entryReleaseCode = 21;

const uint8_t* segmentWords (const uint8_t* element, int envelope) { return element + envelopeBlocksAt + 16 * envelope + 4; }

// Returns the lowest set marker; an envelope with no marker at all counts as being in its release.
int segmentOf (const ToneGenEnvelope& eg)
{
    for (int s = 0; s < segmentCount; ++s)
        if ((eg.flags & (1u << (markerShift + s))) != 0)
            return s;
    return releaseSegment;
}

// Segment word: low byte a signed level, scaled by 256 into the 16-bit value range; bits 8 to 14 a
// time; bit 15 a mark.
int wordLevel (uint16_t word) { return signedByte (uint8_t (word & 0xFF)); }
int wordTime (uint16_t word) { return (word >> 8) & 0x7F; }
bool wordMarked (uint16_t word) { return (word & 0x8000) != 0; }

// The rate index of a segment of time t under offset o.
int rateIndex (const ToneGenEnvelope& eg, int segment, int t, int o)
{
    // At neutral key rate and offset (both 64) the index equals the time: t = 20 gives x = 640,
    // and 640 / 32 = 20.
    int x = eg.keyRate * t / 2;
    // Velocity rate 64 is neutral (x × 64 × 2 / 128 = x); higher rates raise the index.
    if ((eg.flags & (1u << (velocityMaskShift + segment))) != 0)
        x = x * eg.velocityRate * 2 / 128;
    // The offset works on the distance c from x to 4064: below 64 it widens c (a lower index),
    // above 64 it shrinks c by (127 - o) / 64. Example t = 20, o = 96: c = 3424 becomes 1658, x =
    // 2406, index 75.
    if (o != 64)
    {
        int c = 4064 - x;
        c = o < 65 ? std::min (c + (63 - o) * c * 2 / 128, 4064) : (127 - o) * c * 2 / 128;
        x = std::min (4064 - c, 3136);
    }
    // Clamped to 1..127 so the index always picks a valid entry of the attack and decay tables; a
    // zero time still yields index 1.
    return std::clamp (x / 32, 1, 127);
}

// Starts a segment from the envelope's current value; `reference` judges the
// direction (the value itself unless the caller knows better).
void startSegment (ToneGenEnvelope& eg, int segment, int target, int k, int reference)
{
    eg.flags = (eg.flags & ~markerMask) | 1u << (markerShift + segment);
    eg.target = int16_t (std::clamp (target, -32768, 32767));
    // A target below the reference means a fall: rate becomes a per-tick multiplier from
    // decayFactors; otherwise it is a per-tick increment from attackIncrements.
    eg.rate = uint16_t (eg.target < reference ? ToneGenTables::decayFactors[(size_t) k]
                                              : ToneGenTables::attackIncrements[(size_t) k]);
}

} // namespace

// The segment's direction is judged from the envelope's current value, and its rate index is
// computed as for the envelope's own segments.
void ToneGenerator::startEnvelopeSegment (ToneGenEnvelope& envelope, int segment, int target, int time, int offset)
{
    startSegment (envelope, segment, target, rateIndex (envelope, segment, time, offset), envelope.value);
}

namespace
{
// What an envelope reads of the voice, its part and the drum entry.
struct EnvelopeContext
{
    const ToneGenPart& part;
    const DrumEntry* drum; // voices of drum parts only
    bool amplitude;
    bool drumTable;          // the element routes through the drum entry's codes
    // True when the element's first amplitude LFO depth byte is negative; it then caps drum
    // amplitude segment times at 8.
    bool amplitudeLfoNegative;
    // Zero leaves falling factors unchanged; otherwise it scales how far below 32767 the amplitude
    // envelopes' falling factor lies.
    int32_t releaseModifier;
    int keyOffLevel;          // 0: not a started key-off element
};

void handOver (ToneGenEnvelope& eg, const EnvelopeContext& c)
{
    // Moves to the segment after the current one; eg.next must point at that segment's word, which
    // startEnvelope and each earlier hand-over arrange.
    const int segment = segmentOf (eg) + 1;
    const uint16_t word = readU16LE (eg.next);
    eg.next += 2;
    // A marked word takes one more step of time.
    int t = wordTime (word) + (wordMarked (word) ? 1 : 0);
    // The part's decay offset applies to every later segment; for amplitude envelopes of drum
    // voices the drum entry's attack offset byte shifts it further.
    int o = c.part.decayOffset;
    if (c.amplitude && c.drum != nullptr)
    {
        if (c.amplitudeLfoNegative && t >= 8)
        {
            o = 64;
            t = 8;
        }
        else
            o = std::clamp (o + signedByte ((*c.drum)[entryAttackOffset]), -128, 127);
    }
    // Example: level byte 100 gives target 25600; with a key-off level of 16384 an amplitude
    // target becomes 12800.
    int target = wordLevel (word) * 256;
    if (c.amplitude && c.keyOffLevel != 0)
        target = target * c.keyOffLevel / 32768;
    startSegment (eg, segment, target, rateIndex (eg, segment, t, o), eg.value);
}

// The falling factor with the amplitude envelopes' release modifier and drum codes.
int amplitudeFactor (int f, const EnvelopeContext& c)
{
    if (c.releaseModifier != 0)
    {
        // Halving modifier and divisor together keeps their ratio: 65536 over 32768 ends as 16384
        // over 8192, still 2.
        int64_t r = c.releaseModifier, divisor = 32768;
        while (r > 32767 && divisor > 1)
        {
            r /= 2;
            divisor /= 2;
        }
        // A modifier past neutral may not turn the factor negative (the value
        // would jump past its target).
        f = (int) std::clamp<int64_t> (32767 - (32767 - f) * r / divisor, 0, 32767);
    }
    if (c.drumTable && c.drum != nullptr)
    {
        // In drum-table elements level codes 2 and 3 and release codes 1 to 4 shrink the factor,
        // so those entries fall faster; other codes leave it.
        const int level = (*c.drum)[entryLevelCode], release = (*c.drum)[entryReleaseCode];
        if (level == 2)
            f = f * 115 / 128;
        else if (level == 3)
            f = f * 102 / 128;
        static constexpr int releaseScale[] = { 128, 115, 89, 64, 38 };
        if (release >= 1 && release <= 4)
            f = f * releaseScale[release] / 128;
    }
    return f;
}

// n is the number of ticks since the last update; one call moves the value by all n ticks at once.
void advanceEnvelope (ToneGenEnvelope& eg, int n, const EnvelopeContext& c)
{
    // A completed segment hands over at once; the next one moves in the same
    // update, so an envelope never rests on a segment boundary.
    for (int walked = 0; walked <= segmentCount; ++walked)
    {
        const int segment = segmentOf (eg);
        // A hold segment uses rate as a countdown of updates (one per call, whatever n is) while
        // the value stays at the first level.
        if (segment == holdSegment)
        {
            if (eg.rate > 0)
                --eg.rate;
            if (eg.rate > 0)
                return;
            handOver (eg, c);
            continue;
        }
        // Sustain reached: running is cleared, so updates skip this envelope until
        // releaseEnvelopes sets it again.
        if (segment == sustainSegment && eg.value == eg.target)
        {
            eg.flags &= ~envelopeRunning;
            return;
        }
        const int value = eg.value, target = eg.target, rate = eg.rate;
        // Rising moves linearly by n × rate and stops at the target; falling closes the distance
        // to the target by the factor (rate / 32768)^n, which amplitude envelopes first reshape
        // through amplitudeFactor.
        int next;
        if (value < 0 && target > 0)
            // Halved so that the sum cannot leave 16 bits; the target is not passed.
            next = std::min (target, 2 * std::min ((value + 32768) / 2 + n * rate, 32767) - 32768);
        else if (value > 0 && target < 0)
            next = int (int64_t (ToneGenerator::fallingFactor (rate, n)) * ((value - target) / 2) / 32768 * 2)
                   + (target & ~1);
        else if (target > value)
            next = std::min (target, value + n * rate);
        else if (target != 0 || value - target > 1)
        {
            int f = ToneGenerator::fallingFactor (rate, n);
            if (c.amplitude)
                f = amplitudeFactor (f, c);
            // Example: value 16384, target 0, f = 16384 (one half) gives 8192; truncation lets a
            // nonzero target be met exactly, and a value of 1 over target 0 is set to 0 by the
            // last branch.
            next = target + int (int64_t (value - target) * f / 32768);
        }
        else
            next = 0;
        eg.value = int16_t (std::clamp (next, -32768, 32767));
        if (eg.value != eg.target)
            return;
        if (segment == sustainSegment || segment == releaseSegment)
        {
            // Segment 3 holds until note-off; after the release the envelope stays.
            eg.flags &= ~envelopeRunning;
            return;
        }
        // The next segment then moves by the full n again, not by the ticks left over; each
        // hand-over raises the segment, so the loop makes at most six passes.
        handOver (eg, c);
    }
}

// g is the velocity value with 16384 as its centre; key scales rates around the block's key
// centre.
void startEnvelope (ToneGenEnvelope& eg, const uint8_t* block, int g, int key, const EnvelopeContext& c)
{
    eg = {};
    const int velocitySensitivity = signedByte (block[0]);
    // Example: sensitivity 64 and g = 32767 give (63 + 128) / 2 = 95; sensitivity 0 keeps the
    // neutral 64.
    eg.velocityRate = uint8_t (velocitySensitivity == 0
                                   ? 64
                                   : std::clamp ((velocitySensitivity * (g - 16384) / 16384 + 128) / 2, 0, 127));
    const int keySensitivity = signedByte (block[3]);
    if (keySensitivity == 0)
        eg.keyRate = 64;
    else
    {
        // Example: sensitivity 32, key 72 and centre 60 give u = 24 and a key rate of 76, a higher
        // index for keys above the centre.
        const int u = keySensitivity * (key - (block[2] & 0x7F)) * 8 / 128;
        eg.keyRate = uint8_t (u >= 128 ? 127 : (u < -128 ? 0 : (u + 128) / 2));
    }
    eg.flags = envelopeActive | envelopeRunning | uint32_t (block[1] & 0x1F) << velocityMaskShift
               | (c.amplitude || (block[1] & 0x80) != 0 ? envelopeReleases : 0u);

    const uint8_t* words = block + 4;
    const auto word = [words] (int s) { return readU16LE (words + 2 * s); };
    const int firstLevel = wordLevel (word (0)) * 256;
    const int attackOffset = c.part.attackOffset;
    int first = 0, o = 64;
    uint16_t w = word (0);
    // Neutral attack: start at segment 0, or at the first later word that is unmarked or has a
    // level.
    if (attackOffset == 64)
    {
        // Marked segments without a level are passed over, never past segment 3.
        while (first < sustainSegment && wordMarked (w) && wordLevel (w) == 0)
            w = word (++first);
        // At segment 3 the mark is dropped, so it adds no step of time.
        if (first == sustainSegment)
            w &= 0x7FFF;
    }
    else
    {
        // A moved attack offset skips the hold word, starts at segment 1 without its mark, and
        // uses the offset in place of the neutral 64.
        first = 1;
        w = word (1) & 0x7FFF;
        o = attackOffset;
    }
    const int t = wordTime (w) + (wordMarked (w) ? 1 : 0);
    // The drum entry's attack offset byte applies to amplitude envelopes of drum voices unless
    // they start in hold.
    if (c.amplitude && c.drum != nullptr && first != holdSegment)
        o = std::clamp (o + signedByte ((*c.drum)[entryAttackOffset]), -128, 127);
    const int k = rateIndex (eg, first, t, o);
    const int target = wordLevel (w) * 256;
    // next points at the word after the starting one, which is where handOver reads.
    eg.next = words + 2 * (first + 1);
    if (first == holdSegment)
    {
        // Hold: value and target both take the first word's level, and rate keeps the index as the
        // update countdown.
        eg.flags |= 1u << markerShift;
        eg.value = int16_t (firstLevel);
        eg.target = int16_t (target);
        eg.rate = uint16_t (k);
        return;
    }
    // An index below 2 starts at the target at once; an attack offset above 64 starts from 0,
    // otherwise the value starts from the first word's level.
    eg.value = int16_t (k < 2 ? target : (attackOffset != 64 && attackOffset >= 65 ? 0 : firstLevel));
    startSegment (eg, first, target, k, eg.value);
}

// rawDepth only chooses the start phase here; the depth itself scales the output in voicePitch,
// voiceCutoff and voiceLevel.
void startLfo (ToneGenLfo& lfo, const uint8_t* block, int rawDepth, const ToneGenPart& part)
{
    // Delay and speed pass through the part's vibrato delay and rate controllers, where 64 leaves
    // the raw value.
    const int delay = ToneGenerator::controllerScaled (block[4] & 127, part.vibratoDelay);
    lfo.speed = uint16_t (ToneGenerator::controllerScaled (block[1] & 127, part.vibratoRate) * 128);
    // Bits 1 to 3 of block byte 0 pick the wave; bits 4 to 6 are the fade-out, fade-out delay and
    // fade-in flags.
    lfo.flags = uint32_t (block[0] & 0x7F) | lfoActive | (delay > 0 ? lfoDelay : 0u);
    // Bits 7 to 15 of the little-endian word at bytes 5 and 6: bit 7 of byte 5 and all of byte 6.
    const uint32_t fadeOutDelay = (readU16LE (block + 5) >> 7) & 0x1FF;
    // The delay counter is 4 × delay ticks; with delay at most 127 it fits the 9-bit field (508).
    lfo.timers = uint32_t (4 * delay) | uint32_t (block[5] & 0x7F) << fadeOutRateShift
                 | fadeOutDelay << fadeOutCounterShift | uint32_t (block[7] & 0x7F) << fadeInRateShift;
    // A negative depth starts half a cycle in (32768 of 65536).
    lfo.phase = rawDepth < 0 ? 32768 : 0;
    // A delayed or fading-in LFO starts silent; any other starts at full amplitude with the wave
    // value at its start phase.
    if ((lfo.flags & (lfoDelay | lfoFadeIn)) != 0)
    {
        lfo.amplitude = 0;
        lfo.output = 0;
    }
    else
    {
        lfo.amplitude = 32767;
        lfo.output = int16_t (ToneGenTables::lfoWaveValue (int ((lfo.flags >> 1) & 7), lfo.phase >> 8));
    }
}

// All timers count ticks, so n ticks pass in one call; a counter that would reach 0 or below ends
// its stage in this call.
void advanceLfo (ToneGenLfo& lfo, int n)
{
    if ((lfo.flags & lfoActive) == 0)
        return;
    const int counter = int (lfo.timers & delayCounterMask);
    const auto setCounter = [&lfo] (int c) { lfo.timers = (lfo.timers & ~delayCounterMask) | uint32_t (c); };
    int amplitude = lfo.amplitude;
    if ((lfo.flags & lfoFadeIn) != 0)
    {
        if ((lfo.flags & lfoDelay) != 0 && counter - n > 0)
        {
            setCounter (counter - n);
            return;
        }
        lfo.flags &= ~lfoDelay;
        setCounter (0);
        // Example: fade-in rate 32 adds 128 per tick and reaches 32767 after 256 ticks.
        amplitude = std::min (32767, amplitude + n * int (lfo.timers >> fadeInRateShift) * 4);
        if (amplitude >= 32767)
            lfo.flags &= ~lfoFadeIn;
    }
    else
    {
        if ((lfo.flags & lfoDelay) != 0)
        {
            if (counter > n)
            {
                setCounter (counter - n);
                return;
            }
            lfo.flags &= ~lfoDelay;
            setCounter (0);
            // Without fade-in the amplitude goes straight to full when the delay ends.
            amplitude = 32767;
        }
        if ((lfo.flags & lfoFadeOut) != 0)
        {
            const int fadeCounter = int ((lfo.timers >> fadeOutCounterShift) & 0x1FF);
            if ((lfo.flags & lfoFadeOutDelay) != 0 && fadeCounter - n > 0)
                lfo.timers = (lfo.timers & ~(0x1FFu << fadeOutCounterShift)) | uint32_t (fadeCounter - n) << fadeOutCounterShift;
            else
            {
                lfo.flags &= ~lfoFadeOutDelay;
                // Once its own delay counter has run out, the fade-out lowers the amplitude by 4 ×
                // rate per tick.
                amplitude -= n * int ((lfo.timers >> fadeOutRateShift) & 0x7F) * 4;
                if (amplitude < 0)
                {
                    lfo.flags = 0; // stopped; the output stays where it was
                    return;
                }
            }
        }
    }
    lfo.amplitude = uint16_t (amplitude);
    // The phase wraps at 16 bits; its top byte indexes the wave table, and the output is that wave
    // value scaled by amplitude / 32768.
    lfo.phase = uint16_t (lfo.phase + lfo.speed * n);
    lfo.output = int16_t (amplitude * ToneGenTables::lfoWaveValue (int ((lfo.flags >> 1) & 7), lfo.phase >> 8) / 32768);
}

// Steps by speed without passing the target; a speed of 0 never moves.
int moveToward (int value, int target, int speed)
{
    return value < target ? std::min (value + speed, target) : std::max (value - speed, target);
}

// Pitch from the voice's glide state; `legato` is the part's legato offset in force.
int voicePitch (const ToneGenVoice& voice, const ToneGenPart& part, int legato)
{
    // Only the first oscillator's glide state is used.
    const auto& pitch = voice.pitch[0];
    // The depth enters squared: output 32767 at depth 128 gives 32767 × 16384 / 16384 × 12 / 128 =
    // 3071.
    const int depth = pitch.scaledLfoDepth;
    int p = pitch.current + pitch.offset + voice.eg[pitchUnit].value * pitch.envelopeDepth / 32768
            + voice.lfo[pitchUnit].output * depth * depth / 16384 * 12 / 128 + part.pitchMod + legato;
    // Kept within 0..65535 so it fits lastStep.
    return std::clamp (p, 0, 65535);
}

int legatoOffset (const ToneGenPart& part, int32_t current)
{
    // With portamento mode on, voices follow the part's moving value; otherwise they take its
    // target at once.
    return (part.mode & portamentoMode) != 0 ? current : part.portamentoTarget;
}

int voiceCutoff (const ToneGenVoice& voice, const ToneGenPart& part)
{
    // filterWord: top byte the signed envelope depth, next byte a signed offset in steps of 256,
    // next the scaled LFO depth.
    int c = voice.baseCutoff;
    int depth = signedByte (uint8_t (voice.filterWord >> 24));
    // 127 is read as 128 so a full envelope reaches the limit.
    if (depth == 127)
        depth = 128;
    const int e = voice.eg[filterUnit].value * depth / 128;
    // A rising envelope uses the room above c, a falling one the cutoff itself. Example: c = 16384
    // and e = 16384 give 16384 + 16383 × 16384 / 32768 = 24575.
    c = std::clamp (c + (e < 0 ? c : 32767 - c) * e / 32768, 0, 32767);
    const int offset = signedByte (uint8_t (voice.filterWord >> 16));
    if (offset != 0)
        c = std::clamp (c + offset * 256, 0, 32767);
    const int o = voice.lfo[filterUnit].output;
    if (o != 0)
        c = std::min (32767, c + o * (c * int ((voice.filterWord >> 8) & 0xFF) / 128) / 32768);
    c = std::clamp (c + c * part.filterMod / 32768, 0, 32767);
    // Brightness 64 is neutral; other values scale c by the table entry over 16384.
    const int b = part.brightness & 127;
    if (b != 64)
    {
        const int bright = std::min (c * ToneGenTables::brightnessSquares[(size_t) b] / 16384, 32767);
        // Darkening stops at 512 unless the cutoff was already lower.
        c = bright < 512 ? (c >= 512 ? 512 : std::max (bright, c)) : bright;
    }
    return c;
}

int voiceLevel (const ToneGenVoice& voice, int half, const ToneGenPart& part, const DrumEntry* drum, bool drumTable)
{
    // half 0 uses envelope 2, half 1 envelope 3, each with its own amp and LFO entries.
    int a = voice.eg[(size_t) (amplitudeUnit + half)].value;
    if (drumTable && drum != nullptr)
    {
        // In drum-table elements, level codes 1 to 3 attenuate by 102, 76 or 51 over 128.
        static constexpr int attenuation[] = { 128, 102, 76, 51 };
        const int code = (*drum)[entryLevelCode];
        a = a * (code >= 1 && code <= 3 ? attenuation[code] : 128) / 128;
    }
    const auto& amp = voice.amp[(size_t) half];
    // The LFO moves a by a share of a itself, scaled by the half's depth.
    a = a + voice.lfo[(size_t) (amplitudeUnit + half)].output * (a * amp.scaledLfoDepth / 128) / 32768;
    // Level = part gain × half level × envelope, each as a fraction of 32768; ampMod then adds its
    // share, and the result is clamped to 0..32767.
    int64_t level = int64_t (part.volumeGain) * (int64_t (amp.level) * a / 32768) / 32768;
    level += level * part.ampMod / 32768;
    return (int) std::clamp<int64_t> (level, 0, 32767);
}

// A ramp's per-frame step: the quotient moved one further toward the target.
int rampStep (int from, int to, int frames)
{
    // Example: 1000 to 2000 over 512 frames gives 1 + 1 = 2, so 512 steps cover the whole distance
    // where 1 per frame would fall short.
    const int step = (to - from) / frames;
    return std::clamp (step + (to > from ? 1 : -1), -32768, 32767);
}

// High half the signed step, low half the target.
uint32_t rampWord (int step, int target) { return uint32_t (uint16_t (int16_t (step))) << 16 | uint16_t (target); }
} // namespace

// Raises rate to the ticks-th power in units of 1/32768: rate 16384 over 3 ticks goes 16384, 8192,
// 4096. A tick count of 0 or 1 returns rate itself.
int32_t ToneGenerator::fallingFactor (int rate, int ticks)
{
    int64_t f = rate;
    for (int i = 1; i < ticks; ++i)
        f = f * rate / 32768;
    return int32_t (f);
}

// --- Start and release ----------------------------------------------------------------------------

void ToneGenerator::startVoiceControl (int index, const uint8_t* e)
{
    auto& voice = voices[(size_t) index];
    auto& element = voiceElements[(size_t) index];
    // The element is copied per voice; the envelopes' next pointers point into this copy, so it
    // must stay in place while the voice sounds.
    std::memcpy (element.data(), e, elementBytes);
    // Cleared units keep flags 0, so absent envelopes and LFOs are skipped and read as 0.
    voice.eg.fill ({});
    voice.lfo.fill ({});
    const int p = int (voice.state & voicePartMask);
    const auto& part = parts[(size_t) p];
    const int note = int ((voice.state & voiceNoteMask) >> 8);
    const DrumEntry* drum = (part.mode & drumPartMode) != 0 ? &drumEntry (p, note) : nullptr;
    const uint8_t blocks = element[blockFlagsByte];
    const bool dual = (voice.state & voiceDual) != 0;
    const int halves = dual ? 2 : 1;

    for (int i = 0; i < 4; ++i)
    {
        // Unit 3, the second amplitude half, needs both the amplitude bit and a dual voice.
        const bool present = i == pitchUnit       ? (blocks & ElementParameters::pegOnBit) != 0
                             : i == filterUnit    ? (blocks & ElementParameters::fegOnBit) != 0
                                                  : (blocks & ElementParameters::aegOnBit) != 0 && (i == amplitudeUnit || dual);
        if (! present)
            continue;
        // Only part, drum and amplitude matter at start; the rest of the context is filled in per
        // update.
        const EnvelopeContext c { part, drum, i >= amplitudeUnit, false, false, 0, 0 };
        startEnvelope (voice.eg[(size_t) i], element.data() + envelopeBlocksAt + 16 * i, voice.velocityValue, voice.key, c);
    }

    if ((blocks & ElementParameters::plfoOnBit) != 0)
        startLfo (voice.lfo[pitchUnit], element.data() + lfoBlocksAt, signedByte (element[pitchLfoDepthByte]), part);
    // Each register is written after its LFO has started, so an undelayed LFO's first output is
    // already included; rampFrames 0 writes it with no ramp.
    writePitch (index, voicePitch (voice, part, legatoOffset (part, part.portamentoCurrent)));

    if ((blocks & ElementParameters::flfoOnBit) != 0)
        startLfo (voice.lfo[filterUnit], element.data() + lfoBlocksAt + 8, signedByte (element[filterLfoDepthByte]), part);
    writeCutoff (index, voiceCutoff (voice, part), 0);

    const bool drumTable = (element[formatByte] & drumTableBit) != 0;
    for (int h = 0; h < halves; ++h)
    {
        // The second half's depth byte is 4 bytes on (62), and its LFO block 8 bytes on (232); an
        // amplitude LFO starts only for a nonzero depth byte.
        const int rawDepth = signedByte (element[(size_t) (ampLfoDepthByte + 4 * h)]);
        if ((blocks & ElementParameters::alfoOnBit) != 0 && rawDepth != 0)
            startLfo (voice.lfo[(size_t) (amplitudeUnit + h)], element.data() + lfoBlocksAt + 16 + 8 * h, rawDepth, part);
        writeLevel (index, h, voiceLevel (voice, h, part, drum, drumTable), 0);
    }
}

void ToneGenerator::releaseEnvelopes (int index)
{
    auto& voice = voices[(size_t) index];
    const auto& part = parts[voice.state & voicePartMask];
    const int note = int ((voice.state & voiceNoteMask) >> 8);
    const auto& element = voiceElements[(size_t) index];
    // The damper lengthens the first release; each later one by the previous lengthening.
    int d = note > int (part.damperMaxNote) ? 0 : part.damperLevel;
    for (int i = 0; i < 4; ++i)
    {
        auto& eg = voice.eg[(size_t) i];
        // Envelopes never started, or already in their release, are left as they are.
        if ((eg.flags & envelopeActive) == 0 || segmentOf (eg) == releaseSegment)
            continue;
        // Amplitude envelopes always release; pitch and filter ones when flagged.
        if (i < amplitudeUnit && (eg.flags & envelopeReleases) == 0)
            continue;
        const uint8_t* words = segmentWords (element.data(), i);
        const uint16_t release = readU16LE (words + 2 * releaseSegment);
        int t = wordTime (release);
        // Example: release time 40 with damper 64 gains 87 × 64 / 128 = 43, so t = 83, and the
        // next released envelope is lengthened from a damper of 43.
        const int lengthened = (127 - t) * d / 128;
        t += lengthened;
        d = lengthened;
        // The direction is the one from the last level the envelope went for.
        int reference = eg.value;
        // The reference is the last nonzero level from segment 3 back to 0, so the direction
        // follows the level the envelope went for; with all levels zero the current value judges.
        for (int s = sustainSegment; s >= 0; --s)
            if (wordLevel (readU16LE (words + 2 * s)) != 0)
            {
                reference = wordLevel (readU16LE (words + 2 * s)) * 256;
                break;
            }
        // next moves past the five words; the release segment hands over to nothing.
        eg.next = words + 2 * segmentCount;
        // Running is set again so that an envelope holding at sustain resumes moving.
        eg.flags |= envelopeRunning;
        startSegment (eg, releaseSegment, wordLevel (release) * 256, rateIndex (eg, releaseSegment, t, part.releaseOffset),
                      reference);
    }
}

// --- Registers ------------------------------------------------------------------------------------

void ToneGenerator::writePitch (int index, int pitch)
{
    // lastStep keeps the pitch, not the converted step, so updateVoice compares pitches.
    voices[(size_t) index].lastStep = uint16_t (pitch);
    toneGenWriteRegister (stepRegister, index, stepForPitch (pitch));
}

void ToneGenerator::writeCutoff (int index, int cutoff, int rampFrames)
{
    auto& voice = voices[(size_t) index];
    const int old = voice.lastCutoff;
    voice.lastCutoff = uint16_t (cutoff);
    const bool inverted = (voice.state & voiceInvertedCutoff) != 0;
    // Inverted voices write the mirrored cutoff and a negated step; lastCutoff keeps the
    // unmirrored value.
    const int shown = inverted ? 32767 - cutoff : cutoff;
    // With no ramp, both the value register (value in the high half) and a ramp of step 0 at the
    // same target are written.
    if (rampFrames == 0)
    {
        toneGenWriteRegister (cutoffRegister, index, uint32_t (shown) << 16);
        toneGenWriteRegister (cutoffRampRegister, index, rampWord (0, shown));
        return;
    }
    // The step runs from the cutoff last written.
    const int step = rampStep (old, cutoff, rampFrames);
    toneGenWriteRegister (cutoffRampRegister, index, rampWord (inverted ? -step : step, shown));
}

void ToneGenerator::writeLevel (int index, int half, int level, int rampFrames)
{
    auto& amp = voices[(size_t) index].amp[(size_t) half];
    const int old = amp.lastLevel;
    amp.lastLevel = uint16_t (level);
    if (rampFrames == 0)
    {
        toneGenWriteRegister (levelRegister, index, uint32_t (level) << 16);
        toneGenWriteRegister (levelRampRegister, index, rampWord (0, level));
        return;
    }
    // The same pattern as writeCutoff, without inversion.
    toneGenWriteRegister (levelRampRegister, index, rampWord (rampStep (old, level, rampFrames), level));
}

// --- The update -----------------------------------------------------------------------------------

void ToneGenerator::toneGenControlRateUpdate (int ticks)
{
    // Negative tick counts add nothing; all pending ticks run in one pass as n.
    pendingTicks += std::max (0, ticks);
    if (pendingTicks == 0)
        return;
    const int n = pendingTicks;
    pendingTicks = 0;
    ticksRun += n;

    // Advances once per update, not once per tick.
    randomValue += uint32_t (0x1279) << 16;

    // The modulation LFO uses wave 0 of the table.
    modulationLfoPhase = uint16_t (modulationLfoPhase + modulationLfoSpeed * n);
    const int sine = ToneGenTables::lfoWaveValue (0, modulationLfoPhase >> 8);
    // Kept for the modulation updates that controllers run between ticks.
    modulationLfoValue = int16_t (sine);
    // Only destinations with an LFO depth are recomputed, as base + sine × depth / 32768; modDest
    // entry 0 feeds pitchMod, 1 filterMod, 2 ampMod.
    for (auto& part : parts)
    {
        int16_t* offsets[] = { &part.pitchMod, &part.filterMod, &part.ampMod };
        for (size_t d = 0; d < part.modDest.size(); ++d)
        {
            const auto& dest = part.modDest[d];
            if (dest.lfoDepth != 0)
                *offsets[d] = int16_t (std::clamp (dest.base + sine * dest.lfoDepth / 32768, -32768, 32767));
        }
    }

    for (int v = 0; v < voiceCount; ++v)
        updateVoice (v, n);
}

void ToneGenerator::updateVoice (int index, int n)
{
    auto& voice = voices[(size_t) index];
    // Free slots and voices waiting for key-off are not updated.
    if (voice.state == 0 || (voice.state & voiceKeyOffWaiting) != 0)
        return;
    // Damped: the level register is always below 65,536, so the voice ends now.
    if ((voice.state & (voiceReleased | voiceKeyHeld)) == (voiceReleased | voiceKeyHeld))
    {
        toneGenFreeVoice (index);
        return;
    }
    const int p = int (voice.state & voicePartMask);
    auto& part = parts[(size_t) p];
    const int note = int ((voice.state & voiceNoteMask) >> 8);
    const DrumEntry* drum = (part.mode & drumPartMode) != 0 ? &drumEntry (p, note) : nullptr;

    // Start delay: the low 7 bits count ticks; bit 7 set means the start chokes nothing.
    const int delay = voice.startDelay & 0x7F;
    if (delay != 0)
    {
        // Until it runs out the voice waits without advancing; once the delay is at most n, the
        // rest of this update advances by the full n.
        if (delay > n)
        {
            voice.startDelay = uint8_t (voice.startDelay - n);
            return;
        }
        const bool choke = (voice.startDelay & 0x80) == 0;
        voice.startDelay = 0;
        // A choking start frees the voice itself when the foot controller is at 64 or more;
        // otherwise other voices of the same part and note are fast-released.
        if (choke)
        {
            if ((part.footValue & 0x7F) >= 64)
            {
                toneGenFreeVoice (index);
                return;
            }
            for (int other = 0; other < voiceCount; ++other)
            {
                const auto state = voices[(size_t) other].state;
                if (other != index && state != 0 && int (state & voicePartMask) == p
                    && int ((state & voiceNoteMask) >> 8) == note)
                    fastRelease (other);
            }
        }
        auto& r = registerFile[(size_t) index];
        // Clears voiceOffStatus in the voice's status register once the delay ends.
        toneGenWriteRegister (statusRegister, index, r.status & ~voiceOffStatus);
    }

    if ((voice.eg[amplitudeUnit].flags & envelopeFinished) != 0)
    {
        toneGenFreeVoice (index);
        return;
    }

    const auto& element = voiceElements[(size_t) index];
    const bool drumTable = (element[formatByte] & drumTableBit) != 0;
    for (int i = 0; i < 4; ++i)
    {
        auto& eg = voice.eg[(size_t) i];
        // Envelopes that are inactive or have stopped running are skipped.
        if ((eg.flags & (envelopeActive | envelopeRunning)) != (envelopeActive | envelopeRunning))
            continue;
        const bool amplitude = i >= amplitudeUnit;
        const EnvelopeContext c { part,
                                  drum,
                                  amplitude,
                                  drumTable,
                                  signedByte (element[ampLfoDepthByte]) < 0,
                                  voice.releaseModifier,
                                  (voice.state & voiceKeyOffOn) != 0 ? int (voice.keyOffLevel) : 0 };
        advanceEnvelope (eg, n, c);
    }
    for (auto& lfo : voice.lfo)
        advanceLfo (lfo, n);

    // Glides: the part's legato offset once per voice of the part (the voice
    // keeps the value from before its own step), then the voice's own.
    const int32_t legatoBefore = part.portamentoCurrent;
    part.portamentoCurrent = moveToward (part.portamentoCurrent, part.portamentoTarget, part.portamentoSpeed);
    auto& pitch = voice.pitch[0];
    pitch.current = uint16_t (moveToward (pitch.current, pitch.target, part.portamentoSpeed));
    const int newPitch = voicePitch (voice, part, legatoOffset (part, legatoBefore));
    if (newPitch != voice.lastStep)
        writePitch (index, newPitch);

    // Ramps span the frames of all n ticks; the second half ramps over twice as many.
    const int rampFrames = n * tickFrames;
    const int cutoff = voiceCutoff (voice, part);
    if (cutoff != voice.lastCutoff)
        writeCutoff (index, cutoff, rampFrames);

    const bool dual = (voice.state & voiceDual) != 0;
    for (int h = 0; h < (dual ? 2 : 1); ++h)
    {
        const int level = voiceLevel (voice, h, part, drum, drumTable);
        if (level != voice.amp[(size_t) h].lastLevel)
            writeLevel (index, h, level, rampFrames * (h + 1));
    }

    const auto& r = registerFile[(size_t) index];
    // One-shot voices end when the position's integer part reaches the loop start shifted right by
    // 4.
    if ((voice.state & voiceOneShot) != 0 && (r.position >> 16) >= (r.loopStart >> 4))
    {
        toneGenFreeVoice (index);
        return;
    }

    const auto& aeg = voice.eg[amplitudeUnit];
    // The flag is set only past hold with both halves at 0; a single voice's unused envelope 3
    // stays 0.
    const bool pastHold = (aeg.flags & envelopeActive) == 0 || segmentOf (aeg) != holdSegment;
    if (pastHold && aeg.value == 0 && voice.eg[amplitudeUnit + 1].value == 0)
        voice.eg[amplitudeUnit].flags |= envelopeFinished;
}
