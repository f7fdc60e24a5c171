// Controllers of the audition part: the controller table, registered and
// non-registered parameters (drum entries, part and block parameters, scale
// tuning) and the modulation offsets, on part state and on the registers of
// sounding voices.
#include "voice/model/ElementParameters.h"
#include "voice/preview/ToneGenerator.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Gives each test a fresh ToneGenerator and drives it only through toneGenControlChange, with
// helpers that send the controller sequences 101/100/6 and 99/98/6 to select a registered or
// non-registered parameter and then enter its value. sounding builds a live voice by hand: it
// allocates and links a slot, sets it key-held, counts it on the part and writes its status
// register, so controller effects on registers can be checked without a note-on. released reads a
// voice's state afterwards and accepts either a freed slot or one with the release bit set. Tests
// then read part fields, voice fields, drum entries and registers directly.
class Controllers : public ::testing::Test
{
protected:
    // The tests read back the effect of cc on part 0; block tests also reach parts 15 and 16
    // directly through g->parts.
    ToneGenPart& part() { return g->parts[0]; }
    void cc (int controller, int value) { g->toneGenControlChange (controller, value); }
    // Controller 101 sets the number's MSB and 100 its LSB, then 6 enters the value; the selection
    // stays afterwards, so a later bare cc (6, ...) writes the same parameter again.
    void rpn (int msb, int lsb, int value)
    {
        cc (101, msb);
        cc (100, lsb);
        cc (6, value);
    }
    // Same pattern with 99 and 98, which select a non-registered number; a block parameter is MSB
    // 50, and drum entries use the note as LSB.
    void nrpn (int msb, int lsb, int value)
    {
        cc (99, msb);
        cc (98, lsb);
        cc (6, value);
    }
    // A sounding, key-held voice of part 0 on a linked slot.
    int sounding (int note, uint32_t extraState = 0)
    {
        // The allocation word carries the note in bits 8 and up and 100 in the low byte.
        const int v = g->toneGenAllocateVoice (uint32_t (note) << 8 | 100);
        g->toneGenLinkVoice (v);
        // State is overwritten by hand: key held, the note in bits 8 and up, plus any extra bits;
        // 0x80000000 is what FineTuneMovesTheSoundingPitches passes to get a voice with two
        // pitches.
        g->voices[(size_t) v].state = voiceKeyHeld | uint32_t (note) << 8 | extraState;
        // Raised by hand because no note-on started this voice.
        ++part().voiceCount;
        // After this write registers (v).isOn() holds, which the sound-off and send-scaling tests
        // check before any controller acts.
        g->toneGenWriteRegister (statusRegister, v, 0);
        return v;
    }
    // Released (entering its release) or already freed.
    bool released (int v) const
    {
        // A state of 0 is a freed slot, as after sound off; otherwise only the release bit counts.
        const auto state = g->voices[(size_t) v].state;
        return state == 0 || (state & voiceReleased) != 0;
    }

    // One heap generator per test, so no part, voice or register state carries over between tests.
    std::unique_ptr<ToneGenerator> g = std::make_unique<ToneGenerator>();
};
} // namespace

// --- The controller table -------------------------------------------------------------------

TEST_F (Controllers, ResetControllersActsOnValueZeroOnly)
{
    // Every field a controller reset touches is moved off its default first: wheel, expression,
    // bank, portamento, soft pedal, sustain, a pending non-registered selection and full negative
    // bend.
    cc (1, 50);
    cc (11, 90);
    cc (0, 3);
    cc (32, 4);
    cc (65, 127);
    cc (67, 127);
    cc (64, 127);
    cc (99, 2);
    part().pitchBend = -32768;
    // Recomputes the pitch offset from the bend, so pitchMod is non-zero before the reset and its
    // recalculation can be seen.
    g->toneGenUpdateModulation (pitchBendSource, 0);
    // Copy kept so that a non-zero reset value can be shown to change neither raw fields nor
    // derived ones such as the gain.
    const auto before = part();

    cc (121, 5);
    EXPECT_EQ (part().modWheel, 50);
    EXPECT_EQ (part().expression, 90);
    EXPECT_EQ (part().bankMsb, 3);
    EXPECT_EQ (part().bankLsb, 4);
    EXPECT_EQ (part().mode, before.mode);
    EXPECT_EQ (part().pitchBend, -32768);
    EXPECT_EQ (part().pitchMod, before.pitchMod);
    EXPECT_EQ (part().parameterSelect, before.parameterSelect);
    EXPECT_EQ (part().volumeGain, before.volumeGain);

    // Value 0 does reset: wheel 0, expression 127, bank 0, pedal bits clear, bend 0 and no
    // selection. The gain 18818 is the same as for volume 100 with expression 127 in
    // VolumeAndExpressionSetTheGain, so volume is left alone.
    cc (121, 0);
    EXPECT_EQ (part().modWheel, 0);
    EXPECT_EQ (part().expression, 127);
    EXPECT_EQ (part().volumeGain, 18818);
    EXPECT_EQ (part().bankMsb, 0);
    EXPECT_EQ (part().bankLsb, 0);
    EXPECT_EQ (part().mode & (softPedalMode | portamentoMode | sustainMode), 0);
    EXPECT_EQ (part().pitchBend, 0);
    EXPECT_EQ (part().pitchMod, 0) << "the modulation is recomputed";
    EXPECT_EQ (part().parameterSelect, 0xFFFFFFFFu);
}

// The reset lets go only of what the sustain pedal alone was holding: the voice whose key went up
// is released, the key-held one keeps sounding, and damperOn drops to 0.
TEST_F (Controllers, ResetControllersLetsGoWhatOnlyThePedalsHeld)
{
    const int sustained = sounding (60), held = sounding (62);
    cc (64, 127);
    g->voices[(size_t) sustained].state &= ~voiceKeyHeld; // its key went up under the pedal
    cc (121, 0);
    EXPECT_TRUE (released (sustained));
    EXPECT_FALSE (released (held));
    EXPECT_EQ (part().damperOn, 0u);
}

// Controllers 126 and 127 act only on value 0: 126 sets monophonicMode and releases the sounding
// voice and both held-key words, 127 clears it.
TEST_F (Controllers, PlayModeControllersActOnValueZeroOnly)
{
    const int v = sounding (60);
    // Non-zero held-key words, so their clearing on the switch to mono can be seen.
    part().heldKeys = { 1, 2 };
    cc (126, 1);
    EXPECT_EQ (part().mode & monophonicMode, 0);
    EXPECT_FALSE (released (v));

    cc (126, 0);
    EXPECT_NE (part().mode & monophonicMode, 0);
    EXPECT_TRUE (released (v));
    EXPECT_EQ (part().heldKeys[0] | part().heldKeys[1], 0u);

    cc (127, 1);
    EXPECT_NE (part().mode & monophonicMode, 0);
    cc (127, 0);
    EXPECT_EQ (part().mode & monophonicMode, 0);
}

// One bank select pair and whether the part must end up a drum part after the LSB.
struct BankCase
{
    int msb, lsb;
    bool drum;
};

class DrumByBank : public Controllers, public ::testing::WithParamInterface<BankCase>
{
};

// Starting in the opposite mode shows both directions: only MSB 120 with LSB 0 makes a drum part,
// while 120/1, 121/0 and 0/0 make a voice part.
TEST_P (DrumByBank, TheLsbDecides)
{
    const auto c = GetParam();
    // For a drum case the part starts as a voice part, otherwise as a drum part.
    part().mode = c.drum ? 0 : drumPartMode; // the opposite first
    cc (0, c.msb);
    EXPECT_EQ (part().bankLsb, 0) << "the MSB clears the LSB";
    cc (32, c.lsb);
    EXPECT_EQ ((part().mode & drumPartMode) != 0, c.drum);
}

INSTANTIATE_TEST_SUITE_P (Controllers, DrumByBank,
                          ::testing::Values (BankCase { 120, 0, true }, BankCase { 120, 1, false },
                                             BankCase { 121, 0, false }, BankCase { 0, 0, false }));

// Controller 20 sets the drum bit for any non-zero value and clears it at 0, while 67 and 65
// switch at the midpoint: 64 sets, 63 clears.
TEST_F (Controllers, SwitchesSetTheirModeBits)
{
    struct Step
    {
        int controller, value;
        uint8_t bit;
        bool on;
    };
    // Applied in order, so each step starts from the bit the step before left.
    const Step steps[] = {
        { 20, 1, drumPartMode, true },    { 20, 2, drumPartMode, true } /* neither 0 nor 1 */,
        { 20, 0, drumPartMode, false },   { 67, 64, softPedalMode, true },
        { 67, 63, softPedalMode, false }, { 65, 64, portamentoMode, true },
        { 65, 63, portamentoMode, false },
    };
    for (const auto& s : steps)
    {
        cc (s.controller, s.value);
        EXPECT_EQ ((part().mode & s.bit) != 0, s.on) << s.controller << " = " << s.value;
    }
}

// The gain is twice the square of a level: 2 x 97 x 97 = 18818 for volume 100 with expression 127,
// and 2 x 124 x 124 = 30752 for volume 127.
TEST_F (Controllers, VolumeAndExpressionSetTheGain)
{
    cc (7, 100);
    cc (11, 127);
    EXPECT_EQ (part().volumeGain, 18818);
    cc (7, 127);
    EXPECT_EQ (part().volumeGain, 30752) << "q = 127^4 >> 21 = 124";
    // Expression 0 takes the gain to 0 whatever the volume.
    cc (11, 0);
    EXPECT_EQ (part().volumeGain, 0);
    cc (11, 127);
    // Block volume 64 lowers part 0's level from 124 to 62 and a volume-100 part's from 97 to 49.
    nrpn (50, 64, 64); // block volume
    EXPECT_EQ (part().volumeGain, 2 * 62 * 62);
    // Part 15 shares part 0's block and part 16 does not.
    EXPECT_EQ (g->parts[15].volumeGain, 2 * 49 * 49) << "the block's other parts (volume 100) too";
    EXPECT_EQ (g->parts[16].volumeGain, 18818) << "but no part of the next block";
}

// Values above 127 are limited before use: 255 on controller 5 gives speed 1, 300 on volume gives
// 127. Controller numbers 128 and -1 change nothing, the volume staying 127.
TEST_F (Controllers, ValuesAboveSevenBitsAreLimited)
{
    cc (5, 255); // would index past the portamento table
    EXPECT_EQ (part().portamentoSpeed, 1);
    cc (7, 300);
    EXPECT_EQ (part().volume, 127);
    cc (128, 1); // no such controller
    cc (-1, 1);
    EXPECT_EQ (part().volume, 127);
}

TEST_F (Controllers, SoundControllersAndScratchAreKept)
{
    // Each of these controllers stores its raw value in its own part field.
    const std::vector<std::pair<int, uint8_t ToneGenPart::*>> fields {
        { 72, &ToneGenPart::releaseOffset }, { 73, &ToneGenPart::attackOffset }, { 74, &ToneGenPart::brightness },
        { 75, &ToneGenPart::decayOffset },   { 78, &ToneGenPart::vibratoDelay }, { 91, &ToneGenPart::reverbSend },
        { 93, &ToneGenPart::chorusSend },
    };
    for (const auto& [controller, field] : fields)
    {
        cc (controller, 17);
        EXPECT_EQ (part().*field, 17) << controller;
    }
    // Controller 4 replaces only the low seven bits of footValue, so bit 7 set between the two
    // writes survives.
    cc (4, 40);
    part().footValue |= 0x80;
    cc (4, 41);
    EXPECT_EQ (part().footValue, 0x80 | 41) << "the key-select bit stays";
    // Controllers 16, 23 and 85 land in scratch slots 0, 6 and 8.
    cc (16, 1);
    cc (23, 2);
    cc (85, 3);
    EXPECT_EQ (part().controllerScratch[0], 1);
    EXPECT_EQ (part().controllerScratch[6], 2);
    EXPECT_EQ (part().controllerScratch[8], 3);
}

// Controller 90 stores the note plus the part's note shift: coarse value 62 is -2, so 60 gives 58,
// and 1 - 2 falls below the first note and gives 0.
TEST_F (Controllers, PortamentoSourceFollowsTheNoteShift)
{
    rpn (0, 2, 62); // coarse -2
    cc (90, 60);
    EXPECT_EQ (part().portamentoSource, 58);
    cc (90, 1);
    EXPECT_EQ (part().portamentoSource, 0) << "below the first note: none";
}

// Each enabled source adds twice its base depth times its controller value: AC1 at 100 with depth
// 10 gives 2 x 10 x 100 = 2000, AC2 at 20 with depth -5 gives -200.
TEST_F (Controllers, TheAssignableSourcesFollowTheirControllers)
{
    auto& filter = g->parts[0].modDest[filterTarget];
    filter.baseDepths[0] = 10;
    filter.baseDepths[1] = -5;
    // Source flags sit in the upper 16 bits of the source constants; sources stores them shifted
    // down.
    filter.sources = uint16_t ((ac1Source | ac2Source) >> 16);
    cc (30, 100);
    EXPECT_EQ (part().ac1, 100);
    EXPECT_EQ (part().filterMod, 2000);
    cc (31, 20);
    EXPECT_EQ (part().filterMod, 2000 - 200);
    // After ac1Controller becomes 16, controller 30 leaves ac1 at 100 and controller 16 drives AC1
    // instead of writing scratch slot 0.
    part().ac1Controller = 16; // reassigned: 30 is nothing now, 16 is AC1
    cc (30, 0);
    EXPECT_EQ (part().ac1, 100);
    cc (16, 0);
    EXPECT_EQ (part().ac1, 0);
    EXPECT_EQ (part().controllerScratch[0], 0) << "taken as AC1, not kept as scratch";
    // Only AC2's -200 is left once AC1 is 0.
    EXPECT_EQ (part().filterMod, -200);
}

// --- Sounding voices ------------------------------------------------------------------------

TEST_F (Controllers, PanRotatesTheVoicesOfAVoicePartOnly)
{
    // Pan moves the register levels of a voice part's voices: 64 makes them equal, 0 gives pan -64
    // and a right level of 0. A drum part's voices keep their register pan.
    const int v = sounding (60);
    // The voice's own levels, left in the low byte and right in the next.
    g->voices[(size_t) v].panWord = 127 | 127 << 8; // left, right
    cc (10, 64);
    EXPECT_EQ (g->registers (v).panLeft, g->registers (v).panRight);
    cc (10, 0); // hard left
    EXPECT_EQ (part().pan, -64);
    EXPECT_GT (g->registers (v).panLeft, 62);
    EXPECT_EQ (g->registers (v).panRight, 0);

    // Block pan value 74 is +10 against 64 and adds to the controller's -64, giving -54.
    nrpn (50, 66, 74); // block pan +10 adds to the controller
    EXPECT_EQ (part().pan, -54);

    part().mode |= drumPartMode;
    // Register word written by hand: 5 in the high byte reads back as panLeft, 6 in the low byte
    // as panRight.
    g->toneGenWriteRegister (panRegister, v, 5 << 8 | 6);
    cc (10, 127);
    // 127 is +63 against 64, plus the block's +10 gives 73; the part value changes, but the drum
    // voice's registers stay 5 and 6.
    EXPECT_EQ (part().pan, 10 + 63);
    EXPECT_EQ (g->registers (v).panLeft, 5) << "a drum voice keeps its pan";
    EXPECT_EQ (g->registers (v).panRight, 6);
}

TEST_F (Controllers, ResonanceReachesKeyHeldVoices)
{
    // The second voice is set released with its key up, and its register is given a value that
    // must not change.
    const int held = sounding (60), released = sounding (62);
    g->voices[(size_t) held].resonanceBase = 20000;
    g->voices[(size_t) released].resonanceBase = 20000;
    g->voices[(size_t) released].state = (g->voices[(size_t) released].state & ~voiceKeyHeld) | voiceReleased;
    g->toneGenWriteRegister (resonanceRegister, released, 1u << 16);

    // The damping is resonanceBase x value / 64 with a floor of 5080, and the register takes half:
    // 20000 x 96 / 64 = 30000, 20000 x 127 / 64 = 39687, and 20000 x 10 / 64 = 3125 is raised to
    // 5080.
    for (const auto& [value, damping] : { std::pair { 64, 20000 }, { 96, 30000 }, { 127, 39687 }, { 10, 5080 } })
    {
        cc (71, value);
        EXPECT_EQ (g->registers (held).resonance, damping / 2) << value;
    }
    // 1000 x 64 / 64 = 1000 is under the floor, so 5080 again.
    g->voices[(size_t) held].resonanceBase = 1000;
    cc (71, 64);
    EXPECT_EQ (g->registers (held).resonance, 5080 / 2) << "at 64 the floor still holds";
    // The released voice's register is not rewritten and still reads 1.
    EXPECT_EQ (g->registers (released).resonance, 1);
}

// Controller 77 rescales every LFO depth: 64 keeps each depth, 0 gives 0, and above 64 the depth
// moves toward 128 as (d x 64 + (128 - d) x (value - 64)) x 4 / 256.
TEST_F (Controllers, VibratoDepthRescalesEveryLfoDepth)
{
    const int v = sounding (60);
    auto& voice = g->voices[(size_t) v];
    voice.pitch[0].lfoDepth = 40;
    voice.amp[0].lfoDepth = 100;
    voice.amp[1].lfoDepth = 127;
    // The low byte 20 is the unscaled filter depth; byte 1 receives the scaled one and starts at
    // 0, so 20 there after 64 comes from the rescale.
    voice.filterWord = 0x7F000000 | 0x00AB0000 | 20; // offset and envelope depth bytes stay
    cc (77, 64);
    EXPECT_EQ (voice.pitch[0].scaledLfoDepth, 40);
    EXPECT_EQ (voice.amp[0].scaledLfoDepth, 100);
    EXPECT_EQ ((voice.filterWord >> 8) & 0xFF, 20u);
    cc (77, 0);
    EXPECT_EQ (voice.pitch[0].scaledLfoDepth, 0);
    EXPECT_EQ (voice.amp[1].scaledLfoDepth, 0);
    cc (77, 127);
    // At 127: (40 x 64 + 88 x 63) x 4 / 256 = 126 for the pitch LFO.
    EXPECT_EQ (voice.pitch[0].scaledLfoDepth, (40 * 64 + 88 * 63) * 4 / 256);
    EXPECT_EQ (voice.amp[1].scaledLfoDepth, (127 * 64 + 1 * 63) * 4 / 256);
    EXPECT_EQ ((voice.filterWord >> 8) & 0xFF, uint32_t ((20 * 64 + 108 * 63) * 4 / 256));
    // Only byte 1 changes; the low byte and the two upper bytes stay.
    EXPECT_EQ (voice.filterWord & 0xFFFF00FF, 0x7FAB0000u | 20);
}

// Controller 76 resets each active LFO's speed from the element it was started from and scales it
// as vibrato depth does, then multiplies by 256.
TEST_F (Controllers, VibratoRateRescalesActiveLfosFromTheElementsSpeeds)
{
    ElementParameters e;
    e.setDefaults();
    auto* b = e.bytes();
    // Element LFO speeds 40, 20 and 100 go in bytes 209, 217 and 225; 217 also gets bit 7 set,
    // which must be masked off.
    b[0] |= 0x70; // all three LFO blocks
    b[209] = 40;
    b[217] = 0x80 | 20; // bit 7 is not part of the speed
    b[225] = 100;
    // The packed element sits after eight leading bytes, and voice.element points at it inside the
    // image handed to the generator.
    std::vector<uint8_t> image (8);
    image.resize (8 + (size_t) packedElementSize (e));
    packElementParameters (image.data() + 8, e);
    g->setParameterImage (image.data(), image.size());

    const int v = sounding (60), other = sounding (61);
    auto& voice = g->voices[(size_t) v];
    voice.element = image.data() + 8;
    // lfo[0], lfo[2] and lfo[3] are active; lfo[1] is not, so its speed 7 stays.
    for (auto* lfo : { &voice.lfo[0], &voice.lfo[2], &voice.lfo[3] })
        lfo->flags = 1;
    voice.lfo[1].speed = 7; // not active
    voice.lfo[3].speed = 9; // the second amplitude LFO is left alone
    // This voice has no element pointer, so its active LFO keeps 11.
    g->voices[(size_t) other].lfo[0].flags = 1; // started from no element: nothing to read
    g->voices[(size_t) other].lfo[0].speed = 11;

    // At 64 the element speed is used as is: lfo[0] takes 40 x 256, lfo[2] 100 x 256.
    cc (76, 64);
    EXPECT_EQ (voice.lfo[0].speed, 40 * 256);
    EXPECT_EQ (voice.lfo[2].speed, 100 * 256);
    EXPECT_EQ (voice.lfo[1].speed, 7);
    EXPECT_EQ (voice.lfo[3].speed, 9);
    EXPECT_EQ (g->voices[(size_t) other].lfo[0].speed, 11);
    voice.lfo[1].flags = 1;
    // At 100 lfo[0] gets (40 x 64 + 88 x 36) x 4 / 256 = 89, times 256 is 22784; lfo[1], active
    // now, takes the masked speed 20 and gets 80 x 256.
    cc (76, 100);
    EXPECT_EQ (voice.lfo[0].speed, (40 * 64 + 88 * 36) * 4 / 256 * 256);
    EXPECT_EQ (voice.lfo[1].speed, (20 * 64 + 108 * 36) * 4 / 256 * 256);
    EXPECT_EQ (part().vibratoRate, 100);
}

// All notes off (123) ignores value 1 and releases the voice at 0; sound off (120) at 0 frees the
// voice, state 0, and switches its register off.
TEST_F (Controllers, SoundOffAndNotesOffReachTheVoices)
{
    const int a = sounding (60);
    cc (123, 1);
    EXPECT_FALSE (released (a)) << "all notes off takes 0 and 3 only";
    cc (123, 0);
    EXPECT_TRUE (released (a));

    const int b = sounding (64);
    cc (120, 1);
    EXPECT_TRUE (g->registers (b).isOn());
    cc (120, 0);
    EXPECT_EQ (g->voices[(size_t) b].state, 0u);
    EXPECT_FALSE (g->registers (b).isOn()) << "switched off at once";
}

// Sustain (64) sets sustainMode, sostenuto (66) marks the sounding voice, 86 at 100 gives
// damperLevel 72 and clears the sustain flag, and controller 5 at 0 gives portamento speed 8192.
TEST_F (Controllers, PedalsGoToTheirOperations)
{
    const int v = sounding (60);
    cc (64, 127);
    EXPECT_NE (part().mode & sustainMode, 0);
    cc (66, 127);
    EXPECT_NE (g->voices[(size_t) v].state & voiceSostenuto, 0u);
    cc (86, 100);
    EXPECT_EQ (part().damperLevel, 72);
    EXPECT_EQ (part().mode & sustainMode, 0) << "the damper clears the sustain flag";
    cc (5, 0);
    EXPECT_EQ (part().portamentoSpeed, 8192);
}

// --- Parameter numbers ----------------------------------------------------------------------

TEST_F (Controllers, PitchBendRangeIsAtMostTwelve)
{
    // Ranges from 0 to 12 are taken as sent; 24 is limited to 12.
    for (const auto& [value, range] : { std::pair { 24, 12 }, { 5, 5 }, { 0, 0 }, { 12, 12 } })
    {
        rpn (0, 0, value);
        EXPECT_EQ (part().modDest[pitchTarget].bendDepth, range) << value;
    }
}

// Fine tune moves each sounding pitch by the change in fineTune. The fine value is (entry - 64) x
// 2, and fineTune is 2 x (block fine + fine value).
TEST_F (Controllers, FineTuneMovesTheSoundingPitches)
{
    const int v = sounding (60), osc = sounding (62, 0x80000000);
    auto& voice = g->voices[(size_t) v];
    voice.pitch[0].current = 15000;
    voice.pitch[0].target = 15360;
    g->voices[(size_t) osc].pitch[1].target = 100;
    // Fine value (96 - 64) x 2 = 64 and fineTune 2 x 64 = 128 with no block fine, so current 15000
    // becomes 15128 and target 15360 becomes 15488.
    rpn (0, 1, 96); // fine value 64
    EXPECT_EQ (part().fineValue, 64);
    EXPECT_EQ (part().fineTune, 128);
    EXPECT_EQ (voice.pitch[0].current, 15128);
    EXPECT_EQ (voice.pitch[0].target, 15488);
    // Only the voice with bit 31 in its state also moves pitch[1], from 100 to 228.
    EXPECT_EQ (voice.pitch[1].target, 0) << "a sample voice has one pitch";
    EXPECT_EQ (g->voices[(size_t) osc].pitch[1].target, 228) << "an oscillator voice two";

    // Block fine 54 gives (54 - 64) x 2 = -20; fineTune falls from 128 to 88, so the target moves
    // by -40 to 15448.
    nrpn (50, 65, 54); // block fine -20: fine tune 2 x (-20 + 64)
    EXPECT_EQ (part().fineTune, 88);
    EXPECT_EQ (voice.pitch[0].target, 15448);
    // fineTune goes from 88 to -296, 384 lower.
    rpn (0, 1, 0); // fine value -128: 2 x (-20 - 128)
    EXPECT_EQ (part().fineTune, -296);
    EXPECT_EQ (voice.pitch[0].target, 15448 - 384);
    voice.pitch[0].current = 100;
    // Back to 88: current 100 moves up by the 384 difference.
    rpn (0, 1, 96);
    EXPECT_EQ (voice.pitch[0].current, 100 + 384);
    voice.pitch[0].current = 100;
    // Moving current 100 down by 384 stops at 0.
    rpn (0, 1, 0);
    EXPECT_EQ (voice.pitch[0].current, 0) << "limited at 0";
}

// Coarse value is entry - 64, so 70 gives 6; it becomes the note shift and releases the sounding
// voice. Block coarse 127 (+63) plus 6 is limited to 63, and coarse 0 (-64) plus 63 gives -1.
TEST_F (Controllers, CoarseTuneShiftsNotesAndReleasesTheVoices)
{
    const int v = sounding (60);
    rpn (0, 2, 70);
    EXPECT_EQ (part().coarseValue, 6);
    EXPECT_EQ (part().noteShift, 6);
    EXPECT_TRUE (released (v));
    nrpn (50, 67, 127); // block coarse +63
    EXPECT_EQ (part().noteShift, 63) << "limited";
    rpn (0, 2, 0);
    EXPECT_EQ (part().noteShift, -1);
}

TEST_F (Controllers, DataEntryLsbEndsTheSelection)
{
    rpn (0, 0, 7);
    cc (6, 9); // still selected
    EXPECT_EQ (part().modDest[pitchTarget].bendDepth, 9);
    // Controller 38 ends the selection, after which data entry on 6 changes nothing.
    cc (38, 0);
    EXPECT_EQ (part().parameterSelect, 0xFFFFFFFFu);
    cc (6, 3);
    EXPECT_EQ (part().modDest[pitchTarget].bendDepth, 9) << "nothing selected";

    // An RPN MSB followed by 99 and 98 selects NRPN 2/9, vibrato depth.
    cc (101, 0);
    cc (99, 2); // a non-registered number ends the registered one
    cc (98, 9);
    cc (6, 30);
    EXPECT_EQ (part().vibratoDepth, 30);
    EXPECT_EQ (part().modDest[pitchTarget].bendDepth, 9);
    // Controller 38 ends a non-registered selection too.
    cc (38, 0);
    cc (6, 31);
    EXPECT_EQ (part().vibratoDepth, 30);
}

TEST_F (Controllers, NonRegisteredAliasesActAsSoundControllers)
{
    // Each non-registered number 2/x writes the same part field as its sound controller.
    const std::vector<std::tuple<int, int, uint8_t ToneGenPart::*>> aliases {
        { 2, 8, &ToneGenPart::vibratoRate },  { 2, 9, &ToneGenPart::vibratoDepth },
        { 2, 10, &ToneGenPart::vibratoDelay }, { 2, 32, &ToneGenPart::brightness },
        { 2, 33, &ToneGenPart::resonance },   { 2, 99, &ToneGenPart::attackOffset },
        { 2, 100, &ToneGenPart::decayOffset }, { 2, 102, &ToneGenPart::releaseOffset },
    };
    for (const auto& [msb, lsb, field] : aliases)
    {
        nrpn (msb, lsb, 33);
        EXPECT_EQ (part().*field, 33) << msb << "/" << lsb;
    }
}

// One drum entry change: msb picks the field, data entry sends value, byte is its index in note
// 50's entry, and expected is that byte afterwards, written as int so negatives compare as their
// uint8_t pattern.
struct DrumEntryCase
{
    int msb, value;
    size_t byte;
    int expected; // the byte after the change
};

// Names each case by number and value in test output.
void PrintTo (const DrumEntryCase& c, std::ostream* os) { *os << c.msb << " = " << c.value; }

class DrumEntryNumbers : public Controllers, public ::testing::WithParamInterface<DrumEntryCase>
{
};

TEST_P (DrumEntryNumbers, ChangeTheEntryOfTheNote)
{
    const auto c = GetParam();
    // Copy of the untouched entry, compared against note 50's other bytes, note 51 and part 16's
    // note 50.
    const auto neutral = g->drumEntry (0, 50);
    nrpn (c.msb, 50, c.value);
    const auto& entry = g->drumEntry (0, 50);
    EXPECT_EQ (entry[c.byte], uint8_t (c.expected));
    // The pitch and pan offsets are words: their other byte may change too.
    const bool word = c.msb == 24 || c.msb == 28;
    // Word fields may change the neighbouring byte (index ^ 1) too, so that byte is skipped.
    for (size_t i = 0; i < entry.size(); ++i)
        if (i != c.byte && ! (word && i == (c.byte ^ 1)))
            EXPECT_EQ (entry[i], neutral[i]) << "byte " << i;
    EXPECT_EQ (g->drumEntry (0, 51), neutral) << "the next note's entry";
    EXPECT_EQ (g->drumEntry (16, 50), neutral) << "another part's map";
}

// Most values are entry - 64 or (entry - 64) x 2: 24 at 65 gives 1 and at 63 gives 0xFF, 34 at 60
// gives -4, 41 at 127 gives 126, 40 at 0 gives -128. Some fields accept a small range and write 0
// above it: 8 at 4, 31 at 32, 36 at 3.
INSTANTIATE_TEST_SUITE_P (
    Controllers, DrumEntryNumbers,
    ::testing::Values (DrumEntryCase { 8, 3, 20, 3 }, DrumEntryCase { 8, 4, 20, 0 } /* out of range */,
                       DrumEntryCase { 9, 4, 21, 4 }, DrumEntryCase { 10, 2, 22, 2 }, DrumEntryCase { 12, 3, 24, 0 },
                       DrumEntryCase { 16, 8, 28, 8 }, DrumEntryCase { 11, 5, 23, 5 }, DrumEntryCase { 13, 6, 25, 6 },
                       DrumEntryCase { 14, 7, 26, 7 }, DrumEntryCase { 15, 8, 27, 8 }, DrumEntryCase { 24, 65, 1, 1 },
                       DrumEntryCase { 24, 63, 1, 0xFF }, DrumEntryCase { 26, 100, 7, -27 },
                       DrumEntryCase { 28, 70, 12, 6 }, DrumEntryCase { 28, 0, 13, 0xFF }, DrumEntryCase { 29, 96, 15, 64 },
                       DrumEntryCase { 30, 0, 14, -128 }, DrumEntryCase { 31, 31, 11, 31 },
                       DrumEntryCase { 31, 32, 11, 0 }, DrumEntryCase { 32, 40, 16, 40 }, DrumEntryCase { 35, 9, 3, 9 },
                       DrumEntryCase { 37, 9, 5, 9 }, DrumEntryCase { 38, 9, 6, 9 }, DrumEntryCase { 34, 60, 2, -4 },
                       DrumEntryCase { 36, 2, 4, 2 }, DrumEntryCase { 36, 3, 4, 0 }, DrumEntryCase { 39, 70, 8, 6 },
                       DrumEntryCase { 40, 0, 9, -128 }, DrumEntryCase { 41, 127, 10, 126 }));

TEST_F (Controllers, DrumPitchOffsetTakesItsLowByteFromTheLsb)
{
    // The MSB sets the high byte to 66 - 64 = 2; the LSB 5 on controller 38 gives low byte 10,
    // then ends the selection.
    nrpn (24, 30, 66);
    cc (38, 5);
    const auto& entry = g->drumEntry (0, 30);
    EXPECT_EQ (int16_t (entry[0] | entry[1] << 8), 2 * 256 + 10);
    EXPECT_EQ (part().parameterSelect, 0xFFFFFFFFu);
    // No longer selected, so the low byte stays 10.
    cc (38, 7); // no longer selected
    EXPECT_EQ (entry[0], 10);
}

TEST_F (Controllers, SendScalingMarksTheEntryChangedWithoutTakingAVoice)
{
    g->drumEntry (0, 40)[29] = 0;
    // Fills every voice slot, so any step that needed a free voice would have to take a sounding
    // one.
    for (int n = 0; n < ToneGenerator::voiceCount; ++n)
        sounding (1 + n % 127);
    // 127 gives byte 15 = (127 - 64) x 2 = 126 and marks byte 29.
    nrpn (29, 40, 127);
    EXPECT_EQ (g->drumEntry (0, 40)[15], 126);
    EXPECT_EQ (g->drumEntry (0, 40)[29], 1);
    EXPECT_EQ (g->voiceCountActive, ToneGenerator::voiceCount);
    for (int v = 0; v < ToneGenerator::voiceCount; ++v)
        EXPECT_TRUE (g->registers (v).isOn()) << "no sounding voice is cut for an inaudible change";
}

TEST_F (Controllers, PartParameters)
{
    // 50/12 sets or clears the drum bit by value; 51/127 sets damperMaxNote while 51/126 leaves
    // it; 50/123 turns legato on from 64.
    nrpn (50, 12, 1);
    EXPECT_NE (part().mode & drumPartMode, 0);
    nrpn (50, 12, 0);
    EXPECT_EQ (part().mode & drumPartMode, 0);
    nrpn (51, 127, 90);
    EXPECT_EQ (part().damperMaxNote, 90u);
    nrpn (51, 126, 80);
    EXPECT_EQ (part().damperMaxNote, 90u);
    nrpn (50, 123, 64);
    EXPECT_EQ (part().legatoMode, 1);
    nrpn (50, 123, 63);
    EXPECT_EQ (part().legatoMode, 0);
}

TEST_F (Controllers, ScaleTuningByPitchClassAndByPreset)
{
    // Offset 100 - 64 = 36 becomes 36 x 41942 / 32768 = 46.
    nrpn (50, 3, 100);
    EXPECT_EQ (part().scaleTuning[3], 46) << "36 x 41,942 / 32,768";
    EXPECT_NE (part().mode & scaleTuningMode, 0);
    nrpn (50, 3, 64);
    EXPECT_EQ (part().mode & scaleTuningMode, 0) << "on while any offset is not 0";
    // -64 x 41942 / 32768 truncates toward 0 to -81.
    nrpn (50, 11, 0);
    EXPECT_EQ (part().scaleTuning[11], -81);

    // The value carries the preset in its high nibble and the root in its low nibble.
    nrpn (50, 112, 0x10); // preset 1, root 0
    const std::array<int8_t, 12> preset1 { -7, 10, -2, -15, 2, -10, 7, -5, 12, 0, -12, 5 };
    EXPECT_EQ (part().scaleTuning, preset1);
    EXPECT_NE (part().mode & scaleTuningMode, 0);
    nrpn (50, 112, 0x1C); // root 12: ignored
    EXPECT_EQ (part().scaleTuning, preset1);
    nrpn (50, 112, 0x70); // preset 7: none
    EXPECT_EQ (part().scaleTuning, preset1);
    // Root 1 rotates the preset up one pitch class: slot 1 takes preset[0] = -7 and slot 0 takes
    // preset[11] = 5.
    nrpn (50, 112, 0x11); // root 1 moves the pattern up one pitch class
    EXPECT_EQ (part().scaleTuning[1], -7);
    EXPECT_EQ (part().scaleTuning[0], 5);
    // Preset 0 clears every offset and the scale tuning mode.
    nrpn (50, 112, 0x05);
    EXPECT_EQ (part().scaleTuning, (std::array<int8_t, 12> {}));
    EXPECT_EQ (part().mode & scaleTuningMode, 0);
}

TEST_F (Controllers, BlockResetRestoresThePartsAndTheBlock)
{
    // Block reset (50/68) acts only on value 0: part volume back to 100, block volume to 127, pan
    // to 0, sounding voices released; part 16 outside the block keeps volume 5.
    const int v = sounding (60);
    cc (7, 20);
    nrpn (50, 64, 30);
    nrpn (50, 66, 100);
    g->parts[16].volume = 5;
    nrpn (50, 68, 1);
    EXPECT_EQ (part().volume, 20) << "value 0 only";
    nrpn (50, 68, 0);
    EXPECT_EQ (part().volume, 100);
    EXPECT_EQ (part().volumeGain, 18818) << "with the block's volume back at 127";
    EXPECT_EQ (part().pan, 0);
    EXPECT_TRUE (released (v));
    EXPECT_EQ (g->parts[16].volume, 5) << "the next block stays";
    // With the block pan back to neutral, cc 10 at 64 gives 0 again.
    cc (10, 64);
    EXPECT_EQ (part().pan, 0) << "the block pan is neutral again";
}

// --- Modulation -----------------------------------------------------------------------------

struct BendCase
{
    // A bend value, a bend range in semitones and the pitch offset expected from them.
    int bend, range, pitchMod;
};

class BendModulation : public Controllers, public ::testing::WithParamInterface<BendCase>
{
};

// The offset is bend x range / 128 truncated toward 0: 64 x 2 / 128 = 1, 32764 x 2 / 128 = 511,
// -32768 x 12 / 128 = -3072.
TEST_P (BendModulation, MovesThePitchByBendTimesRange)
{
    const auto c = GetParam();
    rpn (0, 0, c.range);
    part().pitchBend = int16_t (c.bend);
    g->toneGenUpdateModulation (pitchBendSource, 0);
    EXPECT_EQ (part().pitchMod, c.pitchMod);
}

INSTANTIATE_TEST_SUITE_P (Controllers, BendModulation,
                          ::testing::Values (BendCase { -4, 2, 0 } /* truncates toward 0 */, BendCase { 4, 2, 0 },
                                             BendCase { 64, 2, 1 }, BendCase { 32764, 2, 511 },
                                             BendCase { -32768, 2, -512 }, BendCase { -32768, 12, -3072 },
                                             BendCase { 16384, 0, 0 }));

// The wheel sets each target's LFO depth from its wheel depth, and the offset takes the stored LFO
// value times that depth / 32768: 32767 x 127 / 32768 = 126 for pitch.
TEST_F (Controllers, TheWheelDrivesTheModulationLfoDepths)
{
    g->modulationLfoValue = 32767;
    cc (1, 127);
    auto& pitch = part().modDest[pitchTarget];
    EXPECT_EQ (pitch.lfoDepth, 2 * 127 * 16 / 32) << "the reset's wheel depth 16, divided by 32 for pitch";
    EXPECT_EQ (pitch.base, 0);
    EXPECT_EQ (part().pitchMod, 32767 * 127 / 32768);

    auto& amplitude = part().modDest[amplitudeTarget];
    // Amplitude wheel depth -80 at wheel 127 gives 2 x 127 x -80 = -20320.
    amplitude.lfoDepths[2] = -80;
    amplitude.sources = uint16_t (wheelSource >> 16);
    g->modulationLfoValue = 0;
    cc (1, 127);
    EXPECT_EQ (amplitude.lfoDepth, -20320);
    EXPECT_EQ (part().ampMod, 16384 * -20320 / 32768) << "the LFO taken as 0..32,767 for amplitude";
    EXPECT_EQ (part().pitchMod, 0);
    EXPECT_EQ (part().filterMod, 0) << "the filter has no wheel source";
}

// Four sources at full depth would far exceed 16 bits, so base and LFO depth are limited to 32767
// and -32768 before use.
TEST_F (Controllers, ModulationOffsetsAreLimited)
{
    auto& filter = part().modDest[filterTarget];
    filter.baseDepths = { 127, 127, 127, 127 };
    filter.lfoDepths = { -128, -128, -128, -128 };
    filter.sources = uint16_t ((wheelSource | ac1Source | ac2Source | aftertouchSource) >> 16);
    part().aftertouch = 127;
    cc (30, 127);
    cc (31, 127);
    cc (1, 127);
    EXPECT_EQ (filter.base, 32767);
    EXPECT_EQ (filter.lfoDepth, -32768);
    g->modulationLfoValue = 32767;
    g->toneGenUpdateModulation (aftertouchSource, 0);
    EXPECT_EQ (part().filterMod, 32767 - 32767) << "(32,767 + 32,768) / 2 x -32,768 / 32,768 = -32,767";
    // Base -32768 plus the LFO term -32767 is limited to -32768.
    filter.baseDepths = { -128, -128, -128, -128 };
    g->toneGenUpdateModulation (aftertouchSource, 0);
    EXPECT_EQ (part().filterMod, -32768);
}

// Controllers read the stored modulationLfoValue instead of computing the LFO again, so the
// wheel's pitch offset follows the value the control-rate update left.
TEST_F (Controllers, TheControlRateKeepsTheModulationLfoValueThatControllersUse)
{
    // Four ticks move the modulation LFO a quarter of its way round and past its peak.
    g->toneGenControlRateUpdate (4);
    const int mlfo = g->modulationLfoValue;
    EXPECT_GT (mlfo, 0) << "the sine after 4 x 3,328 phase steps";
    cc (1, 127);
    EXPECT_EQ (part().pitchMod, mlfo * part().modDest[pitchTarget].lfoDepth / 32768);
}
