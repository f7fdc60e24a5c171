// Notes on small crafted voice images: which splits a note starts, the
// registers an element start writes (addresses, level, pan, pitch), release
// under the sustain pedal, and images from broken files that must play
// nothing and read nothing outside the image or the pool.
#include "voice/preview/ToneGenSplits.h"
#include "voice/preview/ToneGenTables.h"
#include "voice/preview/ToneGenerator.h"

#include "PreviewTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace previewtest;

namespace
{
// A looped 16-bit element on samples [start, end) of the pool, loop from `loop`,
// full level and both outputs at 127, tracking the key normally.
ElementParameters element (uint32_t start = 0, uint32_t loop = 100, uint32_t end = 1000)
{
    ElementParameters e;
    e.setDefaults();
    auto* b = e.bytes();
    // Bit 0x80 of byte 1 turns the loop on; the one-shot tests clear this byte to 0x00, and the
    // dual-element test writes 0x80 | 9 here.
    b[1] = 0x80;        // loop on, type 0
    b[2] = 0x40;        // 16-bit samples
    b[3] = 0;
    // Clears bytes 36 through 55 before the three wave offsets are set, so nothing from
    // setDefaults is left in that range.
    std::memset (b + 36, 0, 20);
    // Offsets are stored in bytes while the arguments count 16-bit samples, hence the factor 2: a
    // start at sample 500 is stored as 1000.
    e.waveAddress.startOffset.set (start * 2);
    e.waveAddress.loopOffset.set (loop * 2);
    e.waveAddress.endOffset.set (end * 2);
    b[55] = 127;        // sample level
    b[56] = 0;          // no start delay
    b[57] = 127;        // level
    b[59] = 0;
    for (int i : { 64, 66, 68, 70 })
        b[i] = 0x80;    // fades and thresholds off
    b[72] = 64;         // level key follow: refer 64, no sensitivity
    b[73] = 0;
    b[74] = 0;          // curve 0
    b[75] = 0;
    // Bytes 76 and 77 are the two output levels; the right-only pan test shows that byte 77 at 0
    // leaves the left pan register at 0.
    b[76] = b[77] = 127;
    b[104] = 64;        // pitch: refer 64, sensitivity 128
    // The sensitivity is stored halved, so 128 is written as 64; the cutoff test stores its
    // sensitivity 64 the same way, as 32.
    b[105] = 128 >> 1;
    b[108] = b[109] = 0;
    b[110] = 0;
    b[115] = 0;
    return e;
}

// One split head plus its body; the key and velocity ranges are inclusive and 1-based here, and
// image() stores each low bound minus one.
struct Split
{
    // The defaults cover every key and velocity from 1 to 127, so a default split matches any note
    // that stays in range.
    int keyLow = 1, keyHigh = 127, velocityLow = 1, velocityHigh = 127;
    ElementParameters body = element();
};

// Heads, then the packed bodies; `firstBits`/`secondBits` go into the first two range words.
std::vector<uint8_t> image (const std::vector<Split>& splits, uint32_t firstBits = 0, uint32_t secondBits = 0,
                            bool markLast = true)
{
    // Reserves 8 bytes of head per split in front of the bodies; the heads are filled in after
    // each body is appended.
    std::vector<uint8_t> out (splits.size() * 8);
    for (size_t i = 0; i < splits.size(); ++i)
    {
        const auto& s = splits[i];
        // Packs the low key minus one, the low velocity minus one, the high key and the high
        // velocity into bytes 0 to 3; Split{60, 60} gives 59 | 0 << 8 | 60 << 16 | 127 << 24.
        uint32_t range = uint32_t (s.keyLow - 1) | uint32_t (s.velocityLow - 1) << 8 | uint32_t (s.keyHigh) << 16
                         | uint32_t (s.velocityHigh) << 24;
        // Extra bits go into the first and second heads only; every later head gets none.
        range |= i == 0 ? firstBits : (i == 1 ? secondBits : 0);
        // Only the final head carries lastHeadBit, and passing markLast false leaves every head
        // unmarked.
        if (markLast && i + 1 == splits.size())
            range |= lastHeadBit;
        // The body's offset in 32-bit words is taken before the body is appended; with one split
        // the body begins at byte 8, so the offset is word 2.
        const uint32_t words = uint32_t (out.size() / 4);
        std::vector<uint8_t> body ((size_t) packedElementSize (s.body));
        packElementParameters (body.data(), s.body);
        out.insert (out.end(), body.begin(), body.end());
        // Writes both words of head i in little-endian order: the range word first, then the body
        // offset.
        for (int b = 0; b < 4; ++b)
        {
            out[i * 8 + (size_t) b] = uint8_t (range >> (8 * b));
            out[i * 8 + 4 + (size_t) b] = uint8_t (words >> (8 * b));
        }
    }
    return out;
}

class Notes : public ::testing::Test
{
protected:
    // Each test starts with the support library's sine pool; tests that need another pool call
    // usePool.
    Notes() { usePool (sineBytes (100, 20)); }

    void use (std::vector<uint8_t> bytes)
    {
        // The fixture owns the bytes, so the pointer handed to setParameterImage stays valid while
        // the generator plays from it.
        voiceImage = std::move (bytes);
        // Resetting first means that voices and state left over from the previous image never play
        // against the new one.
        g->toneGenReset();
        g->setParameterImage (voiceImage.data(), voiceImage.size());
    }
    void usePool (std::vector<uint8_t> bytes)
    {
        // The pool is owned the same way as the image, and the generator is only given a pointer
        // and a size.
        pool = std::move (bytes);
        g->setSamplePool (pool.data(), pool.size());
    }
    // Voices on and not in their release: a released voice rings on through
    // its envelopes' release, which the control-rate tests follow.
    std::vector<int> soundingVoices() const
    {
        std::vector<int> on;
        for (int v = 0; v < ToneGenerator::voiceCount; ++v)
            if (g->registers (v).isOn() && (g->voices[(size_t) v].state & (voiceReleased | voiceKeyHeld)) != voiceReleased)
                on.push_back (v);
        return on;
    }
    // Renders and returns the peak of each side.
    std::pair<float, float> peaks (int frames = 2048)
    {
        // Besides measuring output, this is how tests move time forward: rendering runs the
        // control-rate updates that end releases.
        std::vector<float> l ((size_t) frames), r ((size_t) frames);
        g->renderFrames (frames, l.data(), r.data());
        float pl = 0, pr = 0;
        for (int i = 0; i < frames; ++i)
        {
            pl = std::max (pl, std::abs (l[(size_t) i]));
            pr = std::max (pr, std::abs (r[(size_t) i]));
        }
        return { pl, pr };
    }

    std::unique_ptr<ToneGenerator> g = std::make_unique<ToneGenerator>();
    // Both buffers live as long as the fixture, for as long as the generator holds pointers into
    // them.
    std::vector<uint8_t> voiceImage, pool;
};
} // namespace

// --- Which splits a note starts -------------------------------------------------------------------

struct MatchCase
{
    const char* name;
    std::vector<Split> splits;
    bool drum;
    int noteShift;
    int note, velocity;
    // The number of voices soundingVoices() should report after the note-on.
    int expectedVoices;
};

class NoteMatching : public Notes, public ::testing::WithParamInterface<MatchCase>
{
};

TEST_P (NoteMatching, StartsOneVoicePerMatchingSplit)
{
    const auto& c = GetParam();
    use (image (c.splits));
    // The mode bit is set or cleared explicitly, so a case never depends on the part's previous
    // mode.
    if (c.drum)
        g->parts[0].mode |= drumPartMode;
    else
        g->parts[0].mode &= uint8_t (~drumPartMode);
    // The shift is applied on a voice part only; the drum case shows that a drum part ignores it.
    g->parts[0].noteShift = int8_t (c.noteShift);
    g->toneGenNoteOnOff (c.note, c.velocity);
    EXPECT_EQ ((int) soundingVoices().size(), c.expectedVoices);
}

// Worked cases: 120 shifted by 10 is 130 and 15 shifted by -20 is -5, both outside 1 to 127, so
// nothing starts; note 60 lies in both 1..70 and 50..127 and starts two voices; velocity 100
// misses a low bound of 101 but matches a low bound of 100.
INSTANTIATE_TEST_SUITE_P (
    Notes, NoteMatching,
    ::testing::Values (
        MatchCase { "note_0_on_a_voice_part", { Split { 0 + 1, 127 } }, false, 0, 0, 100, 0 },
        MatchCase { "drum_part_ignores_the_shift", { Split { 60, 60 } }, true, 12, 60, 100, 1 },
        MatchCase { "shifted_above_127", { Split {} }, false, 10, 120, 100, 0 },
        MatchCase { "shifted_below_1", { Split {} }, false, -20, 15, 100, 0 },
        MatchCase { "two_overlapping_splits", { Split { 1, 70 }, Split { 50, 127 } }, false, 0, 60, 100, 2 },
        MatchCase { "lowest_key_is_the_note", { Split { 60, 60 } }, false, 0, 60, 100, 1 },
        MatchCase { "one_below_the_lowest_key", { Split { 61, 70 } }, false, 0, 60, 100, 0 },
        MatchCase { "velocity_outside", { Split { 1, 127, 101, 127 } }, false, 0, 60, 100, 0 },
        MatchCase { "velocity_on_the_lowest", { Split { 1, 127, 100, 127 } }, false, 0, 60, 100, 1 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (Notes, VelocityDepthZeroWithOffsetMinus127GivesVelocityOne)
{
    // Only velocity 1 matches the low split, and velocities 2 to 127 match the high one.
    Split low { 1, 127, 1, 1 }, high { 1, 127, 2, 127 };
    use (image ({ low, high }));
    g->parts[0].mode |= velocityScalingMode;
    g->parts[0].velocityDepth = 0;
    // With depth 0 and offset -127, velocity 127 is scaled down to 1, so only the low split, on
    // voice 0, starts.
    g->parts[0].velocityOffset = -127;
    g->toneGenNoteOnOff (60, 127);
    ASSERT_EQ (soundingVoices(), (std::vector<int> { 0 }));
    // The voice's note is kept in the state from bit 8 up.
    EXPECT_EQ ((g->voices[0].state & voiceNoteMask) >> 8, 60u);
}

TEST_F (Notes, NoteOffReleasesAndTheSustainPedalHolds)
{
    use (image ({ Split {} }));
    g->toneGenNoteOnOff (60, 100);
    g->toneGenNoteOnOff (62, 100);
    // Releasing 60 ends voice 0 and leaves voice 1, which is still on note 62.
    g->toneGenNoteOnOff (60, 0);
    EXPECT_EQ (soundingVoices(), (std::vector<int> { 1 }));
    g->parts[0].mode |= sustainMode;
    // With sustainMode set, the note-off clears voiceKeyHeld but does not release the voice, so it
    // still counts and still renders audio.
    g->toneGenNoteOnOff (62, 0);
    EXPECT_EQ (soundingVoices(), (std::vector<int> { 1 })) << "held by the pedal";
    EXPECT_EQ (g->voices[1].state & voiceKeyHeld, 0u);
    EXPECT_GT (peaks().first, 0.0f);
    // Releasing every voice of part 0 ends even the voices the pedal holds.
    g->toneGenReleaseAll (0);
    EXPECT_TRUE (soundingVoices().empty());
}

TEST_F (Notes, PedalsHoldWhatTheyCaughtUntilTheyGoUp)
{
    use (image ({ Split {} }));
    const auto noteOf = [this] (int v) { return int ((g->voices[(size_t) v].state & voiceNoteMask) >> 8); };
    const auto soundingNotes = [&] {
        std::vector<int> notes;
        for (int v : soundingVoices())
            notes.push_back (noteOf (v));
        std::sort (notes.begin(), notes.end());
        return notes;
    };

    // Sostenuto catches the notes down when it goes down, and only those.
    g->toneGenNoteOnOff (60, 100);
    // The sostenuto goes down while only 60 is down, so 64, played afterwards, is released at its
    // note-off.
    g->toneGenSostenuto (0, 127);
    g->toneGenNoteOnOff (64, 100);
    g->toneGenNoteOnOff (60, 0);
    g->toneGenNoteOnOff (64, 0);
    EXPECT_EQ (soundingNotes(), (std::vector<int> { 60 }));
    // Playing a caught note again starts a second voice, and that voice is held as well, so two
    // voices sound on 60.
    g->toneGenNoteOnOff (60, 100); // played again while caught: held again
    g->toneGenNoteOnOff (60, 0);
    EXPECT_EQ (soundingNotes(), (std::vector<int> { 60, 60 }));
    g->toneGenSostenuto (0, 0);
    EXPECT_TRUE (soundingNotes().empty());
    // Renders 40 control ticks so the releases finish; the sustain pedal that goes down next would
    // otherwise catch the still-releasing voices back.
    peaks (40 * ToneGenerator::tickFrames); // the releases end, or the sustain pedal would catch them

    // Sustain holds every released note; all notes off 1 changes nothing, 0
    // leaves the pedal's notes, 3 ends them.
    g->toneGenSustain (0, 127);
    g->toneGenNoteOnOff (60, 100);
    g->toneGenNoteOnOff (62, 100);
    g->toneGenNoteOnOff (60, 0);
    // Mode 1 leaves every voice as it is, and the loop that follows checks that only 62 still has
    // its key down.
    g->toneGenAllNotesOff (0, 1);
    EXPECT_EQ (soundingNotes(), (std::vector<int> { 60, 62 }));
    for (int v : soundingVoices())
        EXPECT_EQ (g->voices[(size_t) v].state & voiceKeyHeld, noteOf (v) == 62 ? voiceKeyHeld : 0u) << "62 is still down";
    // Mode 0 releases the keys but leaves the voices the pedal holds; only mode 3 ends them.
    g->toneGenAllNotesOff (0, 0);
    EXPECT_EQ (soundingNotes(), (std::vector<int> { 60, 62 })) << "the pedal still holds them";
    g->toneGenAllNotesOff (0, 3);
    EXPECT_TRUE (soundingNotes().empty());

    g->toneGenNoteOnOff (60, 100);
    g->toneGenNoteOnOff (60, 0);
    // Note 60 was held only by the pedal, so lifting the pedal releases it.
    g->toneGenSustain (0, 0);
    EXPECT_TRUE (soundingNotes().empty()) << "the pedal went up";

    // The damper (controller 86) takes the sustain flag away and keeps its depth.
    g->toneGenSustain (0, 127);
    // The damper clears sustainMode in favour of its own level; value 100 gives level 72, and the
    // damper test below gives level 126 for value 127.
    g->toneGenDamper (0, 100);
    EXPECT_EQ (g->parts[0].mode & sustainMode, 0);
    EXPECT_EQ (g->parts[0].damperLevel, 72);
    EXPECT_EQ (g->parts[0].damperOn, 1u);
    // A value of 63 turns the damper off and sets its level to 0.
    g->toneGenDamper (0, 63);
    EXPECT_EQ (g->parts[0].damperLevel, 0);
    EXPECT_EQ (g->parts[0].damperOn, 0u);
}

TEST_F (Notes, SameNoteRetriggerDampsTheEarlierVoiceWhichEndsAtTheNextUpdate)
{
    // The retrigger bit goes into the first, and here only, head.
    use (image ({ Split {} }, sameNoteRetriggerBit));
    g->toneGenNoteOnOff (60, 100);
    g->toneGenNoteOnOff (60, 100);
    EXPECT_EQ (soundingVoices().size(), 2u);
    // The earlier voice on the same note is marked released while keeping key-held, so
    // soundingVoices still counts it until it ends.
    EXPECT_EQ (g->voices[0].state & (voiceReleased | voiceKeyHeld), voiceReleased | voiceKeyHeld);
    // 600 frames covers one control update, after which voice 0 has ended.
    peaks (600); // one control update
    EXPECT_EQ (soundingVoices(), (std::vector<int> { 1 }));
}

// --- Monophonic play -------------------------------------------------------------------------------

TEST_F (Notes, AMonophonicPartFallsBackToTheKeyStillHeldWithTheLastVelocity)
{
    use (image ({ Split {} }));
    g->parts[0].mode |= monophonicMode;
    // The expected level for a velocity follows a square law: 127 * 256 * 90 * 90 / 16384 = 16073
    // for velocity 90.
    const auto levelOf = [] (int v) { return 127 * 256 * v * v / 16384; };
    g->toneGenNoteOnOff (60, 30);
    g->toneGenNoteOnOff (64, 90);
    ASSERT_EQ (soundingVoices().size(), 1u) << "one note at a time";
    EXPECT_EQ (g->voices[(size_t) soundingVoices()[0]].state & voiceNoteMask, 64u << 8);

    // Releasing the newer key makes the part fall back to 60, which is still held, using 64's
    // velocity of 90 rather than 60's own 30.
    g->toneGenNoteOnOff (64, 0);
    ASSERT_EQ (soundingVoices().size(), 1u);
    const int v = soundingVoices()[0];
    EXPECT_EQ (g->voices[(size_t) v].state & voiceNoteMask, 60u << 8) << "60 sounds again";
    EXPECT_EQ (g->voices[(size_t) v].amp[0].level, levelOf (90)) << "with 64's velocity";

    g->toneGenNoteOnOff (60, 0);
    EXPECT_TRUE (soundingVoices().empty());
    // Renders the release to its end so the next render is silent.
    peaks (40 * ToneGenerator::tickFrames); // the release
    EXPECT_EQ (peaks(), std::make_pair (0.0f, 0.0f));
}

TEST_F (Notes, InALegatoPhraseFurtherKeysMoveThePitchOffsetOnly)
{
    use (image ({ Split {} }));
    g->parts[0].mode |= monophonicMode;
    g->setLegato (0, true);
    g->toneGenNoteOnOff (40, 100);
    ASSERT_EQ (soundingVoices().size(), 1u);
    const int first = soundingVoices()[0];
    // The offset is counted from the phrase's first key, at 256 per semitone: 47 - 40 = 7 gives
    // 1792.
    g->toneGenNoteOnOff (47, 100);
    EXPECT_EQ (soundingVoices(), (std::vector<int> { first })) << "no new voice";
    EXPECT_EQ (g->parts[0].portamentoTarget, 7 * 256);
    // 120 - 40 = 80 semitones is limited to 48, which gives 12288.
    g->toneGenNoteOnOff (120, 100);
    EXPECT_EQ (g->parts[0].portamentoTarget, 48 * 256) << "at most 48 semitones";
    g->toneGenNoteOnOff (120, 0);
    EXPECT_EQ (g->parts[0].portamentoTarget, 7 * 256) << "back to the highest key held";
    g->toneGenNoteOnOff (47, 0);
    g->toneGenNoteOnOff (40, 0);
    EXPECT_TRUE (soundingVoices().empty());
    // The last key up ends the legato phrase and clears the held count.
    EXPECT_EQ (g->parts[0].legatoHeld, 0) << "the phrase ended";
}

// --- Key select ------------------------------------------------------------------------------------

TEST_F (Notes, KeySelectTakesTheKeyFromControllerFourOrTheDrumEntry)
{
    Split at40 { 40, 40 }, at50 { 50, 50 };
    // keySelectBit goes into the first head only, so the key comes from the part's footValue.
    use (image ({ at40, at50 }, keySelectBit));
    g->parts[0].mode |= drumPartMode;
    g->parts[0].footValue = 40;
    g->toneGenNoteOnOff (70, 100);
    ASSERT_EQ (soundingVoices().size(), 1u) << "the split holding 40, whatever the note";
    // The split holding key 40 plays, but the voice state keeps the played note 70.
    EXPECT_EQ (g->voices[0].state & voiceNoteMask, 70u << 8);
    g->toneGenReleaseAll (0);
    // Note 0 starts nothing on a voice part (as the matching case shows), but a drum part takes
    // it.
    g->toneGenNoteOnOff (0, 100);
    EXPECT_EQ (soundingVoices().size(), 1u) << "a drum part takes note 0";
    g->toneGenReleaseAll (0);

    // The second head's bit 15: the drum entry's byte 16.
    use (image ({ at40, at50 }, keySelectBit, keySelectBit));
    // With the bit in the second head as well, byte 16 of the drum entry for note 70 gives the
    // key, so split at50 plays.
    g->drumEntry (0, 70)[16] = 50;
    g->toneGenNoteOnOff (70, 100);
    ASSERT_EQ (soundingVoices().size(), 1u);
    // The step shows the selected key is played: the pitch of note 50, not of 70.
    EXPECT_EQ (g->registers (soundingVoices()[0]).step, ToneGenerator::stepForPitch (50 * 256)) << "plays key 50";
    g->toneGenReleaseAll (0);

    // As a voice part the part starts nothing until a drum note without key select.
    g->parts[0].mode &= uint8_t (~drumPartMode);
    // Under the key-select image a voice part starts nothing.
    g->toneGenNoteOnOff (50, 100);
    EXPECT_TRUE (soundingVoices().empty());
    use (image ({ Split {} }));
    g->parts[0].mode |= drumPartMode;
    g->toneGenNoteOnOff (60, 100);
    g->toneGenReleaseAll (0);
    g->parts[0].mode &= uint8_t (~drumPartMode);
    // After a drum note from an image without key select, the voice part starts a voice again.
    g->toneGenNoteOnOff (60, 100);
    EXPECT_EQ (soundingVoices().size(), 1u);
}

// --- Element start ---------------------------------------------------------------------------------

TEST_F (Notes, AOneShotOfTenSamplesGetsItsLoopStartBeforeItsStart)
{
    Split s;
    s.body = element (500, 0, 510);
    // A one-shot is chosen by clearing the loop bit in byte 1.
    s.body.bytes()[1] = 0x00; // one-shot
    use (image ({ s }));
    g->toneGenNoteOnOff (60, 100);
    const auto& r = g->registers (0);
    // The position holds the sample index from bit 16 up.
    EXPECT_EQ (r.position >> 16, 500u);
    // The loop registers count 1/16 sample: a one-shot's loop starts 16 samples before its end,
    // 510 - 16 = 494, which lies before the start at 500; the loop end is 510 * 16 = 8160.
    EXPECT_EQ (r.loopStart, uint64_t (494) * 16);
    EXPECT_EQ (r.loopEnd, uint64_t (510) * 16);
    EXPECT_NE (g->voices[0].state & voiceOneShot, 0u);
}

TEST_F (Notes, ALoopStartOnTheEndLoopsOneSample)
{
    Split s;
    s.body = element (0, 800, 800);
    use (image ({ s }));
    g->toneGenNoteOnOff (60, 100);
    // A loop start equal to the end would be an empty loop, so the loop is made exactly one sample
    // long, 16 units.
    EXPECT_EQ (g->registers (0).loopEnd, g->registers (0).loopStart + 16);
}

TEST_F (Notes, PitchSensitivity128PlaysEveryNoteAtItsOwnPitch)
{
    Split s;
    // Only the refer note changes; with sensitivity 128 every note still plays at its own pitch.
    s.body.bytes()[104] = 30; // another refer note
    use (image ({ s }));
    for (int note : { 30, 64, 100 })
    {
        g->toneGenNoteOnOff (note, 100);
        EXPECT_EQ (g->registers (soundingVoices().back()).step, ToneGenerator::stepForPitch (note * 256)) << note;
    }
    // A step of 65536 is unity, at note 64.
    EXPECT_EQ (ToneGenerator::stepForPitch (64 * 256), 65536u);
}

TEST_F (Notes, ARightLevelAloneAtCentrePanSoundsOnTheRightOnly)
{
    Split s;
    // Byte 76 at 127 with byte 77 at 0 sends everything to the right: the left pan register is 0
    // and the left output silent.
    s.body.bytes()[76] = 127;
    s.body.bytes()[77] = 0;
    use (image ({ s }));
    g->toneGenNoteOnOff (60, 100);
    EXPECT_EQ (g->registers (0).panLeft, 0);
    EXPECT_GT (g->registers (0).panRight, 60);
    const auto [left, right] = peaks();
    EXPECT_EQ (left, 0.0f);
    EXPECT_GT (right, 0.0f);
}

TEST_F (Notes, Sensitivity127OverTheWholeRangeFollowsTheVelocity)
{
    Split s;
    // Sensitivity 127 on byte 75, through curve 0.
    s.body.bytes()[75] = 127;
    use (image ({ s }));
    for (int v : { 1, 65, 127 })
    {
        g->toneGenNoteOnOff (60, v);
        // The value read through the curve is (v - 1) * 256, so c is v - 1: velocity 65 gives c =
        // 64 and level 127 * 256 * 4096 / 16384 = 8128.
        const int value = (v - 1) * 256; // the sensitivity's value, read through curve 0
        const int c = value >> 8;
        // Velocity 1 gives c = 0, and so level 0, which is raised to the floor of 1.
        EXPECT_EQ (g->voices[(size_t) soundingVoices().back()].amp[0].level, std::max (1, 127 * 256 * c * c / 16384)) << v;
    }
}

// --- Images from broken files ------------------------------------------------------------------------

TEST_F (Notes, BrokenImagesPlayNothingAndReadNothingOutside)
{
    // Addresses past the pool: started, then switched off by the renderer before it reads.
    Split past;
    // These sample addresses are meant to lie past the end of the sine pool.
    past.body = element (5000, 5100, 6000);
    use (image ({ past }));
    g->toneGenNoteOnOff (60, 100);
    // The renderer switches the voice off before reading, so the output is silent and no voice
    // remains.
    EXPECT_EQ (peaks(), std::make_pair (0.0f, 0.0f));
    EXPECT_TRUE (soundingVoices().empty());

    // A one-shot shorter than 16 samples at the pool's start: its loop starts at 0, not below.
    Split shortShot;
    // End 10 minus 16 would put the loop start at -6, so it is limited to 0, the pool's first
    // sample.
    shortShot.body = element (0, 0, 10);
    shortShot.body.bytes()[1] = 0x00;
    use (image ({ shortShot }));
    g->toneGenNoteOnOff (60, 100);
    ASSERT_EQ (soundingVoices().size(), 1u);
    EXPECT_EQ (g->registers (0).loopStart, 0u);
    peaks();
    g->toneGenReleaseAll (0);

    // An end before the start starts nothing.
    Split backwards;
    // An end at 800 before the start at 900 is refused at note-on.
    backwards.body = element (900, 100, 800);
    use (image ({ backwards }));
    g->toneGenNoteOnOff (60, 100);
    EXPECT_TRUE (soundingVoices().empty());

    // A body offset past the image, and an image cut inside a body.
    auto bytes = image ({ Split {} });
    // Sets the low two bytes of the first head's body offset word to 0xFF, an offset of at least
    // 65535 words, far past the image.
    bytes[4] = 0xFF;
    bytes[5] = 0xFF;
    use (bytes);
    g->toneGenNoteOnOff (60, 100);
    EXPECT_TRUE (soundingVoices().empty());
    bytes = image ({ Split {} });
    // 20 bytes keeps the 8-byte head but only 12 bytes of the body.
    bytes.resize (20);
    use (bytes);
    g->toneGenNoteOnOff (60, 100);
    EXPECT_TRUE (soundingVoices().empty());

    // No last-head mark: the walk ends with the image.
    use (image ({ Split {}, Split {} }, 0, 0, false));
    g->toneGenNoteOnOff (60, 100);
    EXPECT_EQ (soundingVoices().size(), 2u);
    g->toneGenReleaseAll (0);

    // Velocity width 0 under key select (stored high below the low): no division by 0.
    Split empty { 40, 40, 100, 99 };
    // Sensitivity 127 makes the level depend on that velocity computation.
    empty.body.bytes()[75] = 127;
    use (image ({ empty }, keySelectBit));
    g->parts[0].mode |= drumPartMode;
    g->parts[0].footValue = 40;
    // Velocity 99 lies one below the split's 1-based low of 100 and still matches under key
    // select.
    g->toneGenNoteOnOff (60, 99);
    ASSERT_EQ (soundingVoices().size(), 1u) << "a velocity one below the range matches under key select";
    // The level must stay within 1 to 32767.
    EXPECT_GE (g->voices[0].amp[0].level, 1);
    EXPECT_LE (g->voices[0].amp[0].level, 32767);
}

// --- What an element start leaves on the voice ---------------------------------------------------

namespace
{
// The element with every depth, velocity and filter term neutral.
ElementParameters plainElement()
{
    auto e = element();
    auto* b = e.bytes();
    // Clears the depth, velocity and filter terms that the test below change one at a time.
    for (int i : { 58, 62, 111, 112, 113, 114, 132, 133, 136, 137, 138, 139, 140, 141, 142, 143 })
        b[i] = 0;
    // Byte 132 is in the list above; it is written again here so that the key follow refers to
    // note 64.
    b[132] = 64; // cutoff key follow: refer 64, no sensitivity
    b[128] = 0x00;
    // Bytes 128 and 129 hold the cutoff little-endian: 0x4000 is 16384.
    b[129] = 0x40; // cutoff 16,384
    return e;
}
} // namespace

TEST_F (Notes, PortamentoStartsThePitchFromTheSourceNote)
{
    Split s;
    s.body = plainElement();
    use (image ({ s }));
    g->toneGenNoteOnOff (60, 100);
    // Without portamentoMode the pitch starts at its target.
    EXPECT_EQ (g->voices[0].pitch[0].current, g->voices[0].pitch[0].target) << "no portamento";
    g->parts[0].mode |= portamentoMode;
    g->toneGenNoteOnOff (64, 100);
    const auto& pitch = g->voices[1].pitch[0];
    // The new voice's pitch starts from the previous note, 60, and moves toward 64.
    EXPECT_EQ (pitch.current, 60 * 256);
    EXPECT_EQ (pitch.target, 64 * 256);
}

TEST_F (Notes, ASourceNoteFromController90MovesItsVoicesToTheNextNote)
{
    Split s;
    s.body = plainElement();
    use (image ({ s }));
    // Fine tune adds 10 to every pitch target, as the expectations below show.
    g->parts[0].fineTune = 10;
    g->toneGenNoteOnOff (60, 100);
    g->toneGenNoteOnOff (62, 100);
    // A source note of 60 makes the next note-on move the voice on 60 to the new note instead of
    // starting a voice.
    g->parts[0].portamentoSource = 60;
    g->toneGenNoteOnOff (67, 100);
    EXPECT_EQ (soundingVoices(), (std::vector<int> { 0, 1 })) << "nothing started";
    // The source is used once and then cleared.
    EXPECT_EQ (g->parts[0].portamentoSource, 0);
    EXPECT_EQ (g->voices[0].pitch[0].current, 67 * 256 + 10);
    EXPECT_EQ (g->voices[0].pitch[0].target, 67 * 256 + 10);
    EXPECT_EQ ((g->voices[0].state & voiceNoteMask) >> 8, 67u);
    EXPECT_EQ (g->voices[1].pitch[0].target, 62 * 256 + 10) << "another note keeps its pitch";
    g->toneGenNoteOnOff (67, 0);
    // The moved voice now belongs to 67, so 67's note-off ends it.
    EXPECT_EQ (soundingVoices(), (std::vector<int> { 1 })) << "the moved voice ends with its new note";
}

struct DepthCase
{
    const char* name;
    int depth, sensitivity, velocity;
    int expectedPitchDepth;
};

class EnvelopeDepths : public Notes, public ::testing::WithParamInterface<DepthCase>
{
};

// Curve 0 is linear, so the velocity moves the depth by (velocity - 64) / 64 of it per sensitivity step.
TEST_P (EnvelopeDepths, FollowTheVelocityThroughTheCurve)
{
    const auto& c = GetParam();
    Split s;
    s.body = plainElement();
    auto* b = s.body.bytes();
    // Bytes 113 and 114 are the pitch envelope's sensitivity and depth, and bytes 137 and 138 the
    // filter envelope's.
    b[113] = b[137] = uint8_t (c.sensitivity);
    b[114] = b[138] = uint8_t (c.depth);
    use (image ({ s }));
    g->toneGenNoteOnOff (60, c.velocity);
    EXPECT_EQ (g->voices[0].pitch[0].envelopeDepth, c.expectedPitchDepth);
    // The filter envelope's depth is kept in byte units, with half the velocity effect.
    const int filterDepth = int8_t (g->voices[0].filterWord >> 24);
    // Example: for depth -20 the pitch depth is -80, so the half effect is -5120 + (-80 + 5120) /
    // 2 = -2600, and -2600 / 256 truncates to -10.
    const int halfEffect = c.depth == 0 ? 0 : c.depth * 256 + (c.expectedPitchDepth - c.depth * 256) / 2;
    // A tolerance of 1 allows for rounding differences in the byte units.
    EXPECT_NEAR (filterDepth, std::clamp (halfEffect / 256, -128, 127), 1);
}

// Worked: depth 10 at velocity 64 is 2560; sensitivity 0 is taken as 1, adding 2560 * 63 / 4096 =
// 39; depth -20 with sensitivity 64 at velocity 1 gives -5120 + 5040 = -80; depth 127 at the top
// overflows and is limited to 32767.
INSTANTIATE_TEST_SUITE_P (
    Notes, EnvelopeDepths,
    ::testing::Values (DepthCase { "depth_0_gives_0", 0, 127, 127, 0 },
                       DepthCase { "centre_velocity_gives_the_depth", 10, 100, 64, 2560 },
                       DepthCase { "sensitivity_0_counts_as_1", 10, 0, 127, 2560 + 2560 * 63 / 4096 },
                       DepthCase { "negative_depth", -20, 64, 1, -5120 + 5120 * 64 * 63 / 4096 },
                       DepthCase { "limited", 127, 127, 127, 32767 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (Notes, LfoDepthsAreMadePositiveAndScaledByTheVibratoDepthController)
{
    Split s;
    s.body = plainElement();
    auto* b = s.body.bytes();
    // Lower bits 9 with the loop bit make a dual element, which gives the two amplitude halves
    // amp[0] and amp[1].
    b[1] = 0x80 | 9; // a dual element
    // Bytes 57 and 61 are the two halves' levels, so amp[0] is louder.
    b[57] = 100;
    b[61] = 50;
    // Bytes 58, 62, 111 and 140 are the LFO depths of the first half, the second half, the pitch
    // and the filter.
    b[58] = uint8_t (-128);
    b[62] = 40;
    b[111] = uint8_t (-40);
    b[140] = 20;
    use (image ({ s }));
    // Pairs each vibrato-depth controller value with the expected scaled depth of a depth-40 term:
    // 64 gives 40, 32 gives 20, 0 gives 0 and 127 gives 126.
    for (const auto& [controller, depth40] : { std::pair { 64, 40 }, std::pair { 32, 20 }, std::pair { 0, 0 }, std::pair { 127, 126 } })
    {
        g->parts[0].vibratoDepth = uint8_t (controller);
        g->toneGenNoteOnOff (60, 127);
        const auto& voice = g->voices[(size_t) soundingVoices().back()];
        // A depth of -128 has no positive counterpart in a byte, so it becomes 127, while -40
        // becomes 40.
        EXPECT_EQ (voice.amp[0].lfoDepth, 127) << "-128 gives 127";
        EXPECT_EQ (voice.amp[1].lfoDepth, 40);
        EXPECT_EQ (voice.pitch[0].lfoDepth, 40);
        EXPECT_EQ (voice.amp[1].scaledLfoDepth, depth40) << controller;
        EXPECT_EQ (voice.pitch[0].scaledLfoDepth, depth40) << controller;
        EXPECT_EQ (voice.filterWord & 0xFF, 20u);
        EXPECT_GT (voice.amp[0].level, voice.amp[1].level) << "each half has its own level";
    }
}

TEST_F (Notes, CutoffFollowsTheKeyAndTheVelocity)
{
    Split s;
    s.body = plainElement();
    s.body.bytes()[133] = 64 >> 1; // key follow sensitivity 64 around note 64
    use (image ({ s }));
    g->toneGenNoteOnOff (76, 100);
    // Note 76 is 12 above refer 64, so the cutoff rises by 16384 * 12 * 64 * 2 / 32768 = 768, to
    // 17152.
    EXPECT_EQ (g->voices[0].baseCutoff, 16384 + 16384 * 12 * 64 * 2 / 32768);
    g->toneGenNoteOnOff (64, 100);
    EXPECT_EQ (g->voices[1].baseCutoff, 16384);
    g->toneGenReleaseAll (0);

    // Within -64..63 a loud note with positive sensitivity closes toward 0; a soft one opens.
    s.body = plainElement();
    // Byte 139 is the velocity-to-cutoff sensitivity; 32 lies within -64 to 63.
    s.body.bytes()[139] = 32;
    use (image ({ s }));
    g->toneGenNoteOnOff (60, 127);
    g->toneGenNoteOnOff (61, 1);
    EXPECT_LT (g->voices[0].baseCutoff, 16384);
    EXPECT_GT (g->voices[1].baseCutoff, 16384);
    g->toneGenReleaseAll (0);

    // Beyond 63 the cutoff scale is read along the split's velocities: the top one reads the
    // cutoff's own point of the scale; a split of one velocity is left alone.
    s.body.bytes()[139] = 100;
    Split single { 1, 127, 127, 127 };
    single.body = s.body;
    use (image ({ s }));
    g->toneGenNoteOnOff (60, 127);
    // The top velocity of a 1 to 127 split reads 14336.
    EXPECT_EQ (g->voices[0].baseCutoff, 14336);
    use (image ({ single }));
    g->toneGenNoteOnOff (60, 127);
    // A split of the one velocity 127 gives no span to read along, so the cutoff stays at 16384.
    EXPECT_EQ (g->voices[0].baseCutoff, 16384);
}

TEST_F (Notes, VelocityToResonanceStaysWithinTheControllersRange)
{
    Split s;
    s.body = plainElement();
    s.body.bytes()[143] = 40;
    use (image ({ s }));
    g->toneGenNoteOnOff (60, 1);
    // Byte 143 sets the base: 40 * 256 = 10240, and velocity 1 does not move it while byte 142 is
    // 0.
    EXPECT_EQ (g->voices[0].resonanceBase, 40 * 256);
    g->toneGenReleaseAll (0);
    s.body.bytes()[142] = 127;
    use (image ({ s }));
    g->toneGenNoteOnOff (60, 1);
    // With byte 142 at 127 a soft note raises the base to 46080, past 32767, and the register
    // takes half of it.
    EXPECT_EQ (g->voices[0].resonanceBase, 46080) << "a soft note grows it past the top";
    EXPECT_EQ (g->registers (0).resonance, 46080 / 2);
}

TEST_F (Notes, ADrumEntryMovesPitchPanAndReleaseOfItsNote)
{
    Split s;
    s.body = plainElement();
    use (image ({ s }));
    g->parts[0].mode |= drumPartMode;
    auto& entry = g->drumEntry (0, 60);
    // Byte 11 of the drum entry sets a random pitch depth; byte 25 adds a pitch through
    // drumPitchByte25.
    entry[11] = 3; // random pitch depth
    entry[12] = uint8_t (-64);
    // 0xFF as a pan offset means -64, which pans fully left: the right pan register is 0.
    entry[13] = 0xFF; // pan offset -64
    entry[25] = 127;
    entry[26] = entry[27] = 64;
    // A random value of 0 gives the lowest random pitch, -16 at depth 3.
    g->randomValue = 0; // random16 = 0: the lowest random pitch
    g->toneGenNoteOnOff (60, 100);
    const auto& voice = g->voices[0];
    EXPECT_EQ (voice.pitch[0].offset, -16 + ToneGenTables::drumPitchByte25[127]);
    EXPECT_EQ (voice.releaseModifier, 32768);
    EXPECT_GT (g->registers (0).panLeft, 0);
    EXPECT_EQ (g->registers (0).panRight, 0);
    // The entry moves the pan only, and the element's two output levels stay in the low 16 bits of
    // panWord.
    EXPECT_EQ (voice.panWord & 0xFFFF, 127u | 127u << 8) << "the element's own levels are kept";

    g->randomValue = 0xFFFF0000u;
    entry[25] = 64;
    // Byte 25 back at 64 and no random depth give an offset of 0.
    g->toneGenNoteOnOff (61, 100); // a neutral entry
    EXPECT_EQ (g->voices[1].pitch[0].offset, 0);
    g->drumEntry (0, 62)[11] = 3;
    g->toneGenNoteOnOff (62, 100);
    // At depth 3 the highest random value gives 15, not 16.
    EXPECT_EQ (g->voices[2].pitch[0].offset, 15) << "truncated toward 0";

    // A voice part has no drum entry.
    g->parts[0].mode &= uint8_t (~drumPartMode);
    g->toneGenNoteOnOff (60, 100);
    // The voice part ignores the drum entry of note 60, so neither release nor pitch is changed.
    EXPECT_EQ (g->voices[3].releaseModifier, 0);
    EXPECT_EQ (g->voices[3].pitch[0].offset, 0);
}

TEST_F (Notes, AVoiceKeepsItsBodyItsKeyAndItsVelocityValue)
{
    Split s;
    s.body = plainElement();
    use (image ({ s }, keySelectBit));
    g->parts[0].mode |= drumPartMode;
    g->parts[0].footValue = 40;
    g->toneGenNoteOnOff (70, 90);
    const auto& voice = g->voices[0];
    // The voice keeps the key chosen by key select, 40, not the played 70.
    EXPECT_EQ (voice.key, 40);
    // The velocity value is the velocity at 256 per step.
    EXPECT_EQ (voice.velocityValue, 90 * 256);
    ASSERT_NE (voice.element, nullptr);
    // The element pointer is the image plus the first head's body offset in words times 4.
    EXPECT_EQ (voice.element, voiceImage.data() + readU32LE (voiceImage.data() + 4) * 4);
    EXPECT_EQ (voice.pitch[0].target, 40 * 256) << "the selected key is played";
}

// --- Key-off elements ---------------------------------------------------------------------------------

namespace
{
// A sounding element and a key-off element on the same keys.
std::vector<uint8_t> keyOffPair()
{
    Split sounding, keyOff;
    sounding.body = plainElement();
    keyOff.body = plainElement();
    // Bit 0x80 of byte 2 makes the second split a key-off element on the same keys.
    keyOff.body.bytes()[2] |= 0x80;
    return image ({ sounding, keyOff });
}
} // namespace

struct KeyOffCase
{
    const char* name;
    // value and target are written into voice 0's amplitude envelope before the note-off.
    int16_t value, target;
    bool damper;
    // Whether the key-off voice should be switched on by the note-off.
    bool switchedOn;
};

class KeyOffElements : public Notes, public ::testing::WithParamInterface<KeyOffCase>
{
};

TEST_P (KeyOffElements, WaitForTheNoteOffOfTheirNote)
{
    const auto& c = GetParam();
    use (keyOffPair());
    g->toneGenNoteOnOff (60, 100);
    // The key-off element takes a voice at note-on but stays switched off, waiting for the
    // note-off.
    ASSERT_EQ (soundingVoices(), (std::vector<int> { 0 })) << "the key-off element starts silent";
    EXPECT_NE (g->voices[1].state & voiceKeyOffWaiting, 0u);
    // The sounding voice records voice 1 as its companion, which the note-off then starts.
    EXPECT_EQ (g->voices[0].companions[0], 1);
    g->voices[0].eg[2].value = c.value;
    g->voices[0].eg[2].target = c.target;
    if (c.damper)
        g->toneGenDamper (0, 127);
    g->toneGenNoteOnOff (60, 0);
    if (c.switchedOn)
    {
        ASSERT_TRUE (g->registers (1).isOn());
        const auto& voice = g->voices[1];
        EXPECT_EQ (voice.state & (voiceKeyOffWaiting | voiceKeyOffOn), voiceKeyOffOn);
        // The key-off voice takes over the sounding voice's amplitude value as its level and as
        // its envelope value.
        EXPECT_EQ (voice.keyOffLevel, uint16_t (c.value));
        EXPECT_EQ (voice.eg[2].value, c.value);
        EXPECT_EQ (voice.eg[2].target, g->voices[0].eg[2].target) << "the released voice's, now its release's";
        EXPECT_GT (peaks().first, 0.0f);
    }
    else
    {
        EXPECT_FALSE (g->registers (1).isOn());
        // When it does not sound, its voice is freed with its state cleared.
        EXPECT_EQ (g->voices[1].state, 0u) << "freed silently";
    }
}

// Only both value and target at 0, or the damper being on, leave the key-off voice silent; a value
// of 300 with target 0 still starts it.
INSTANTIATE_TEST_SUITE_P (Notes, KeyOffElements,
                          ::testing::Values (KeyOffCase { "sounding_voice", 20000, 15000, false, true },
                                             KeyOffCase { "value_left_target_0", 300, 0, false, true },
                                             KeyOffCase { "at_0_and_0", 0, 0, false, false },
                                             KeyOffCase { "damper_on", 20000, 15000, true, false }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (Notes, AKeyOffElementHeldByTheSustainPedalSoundsWhenThePedalGoesUp)
{
    use (keyOffPair());
    g->toneGenNoteOnOff (60, 100);
    g->voices[0].eg[2].value = 12000;
    g->toneGenSustain (0, 127);
    g->toneGenNoteOnOff (60, 0);
    // The pedal keeps the note held, so the key-off element keeps waiting.
    EXPECT_FALSE (g->registers (1).isOn()) << "the note is still held";
    g->toneGenSustain (0, 0);
    // Lifting the pedal starts it with the value the sounding voice had when it was released,
    // 12000.
    EXPECT_TRUE (g->registers (1).isOn());
    EXPECT_EQ (g->voices[1].keyOffLevel, 12000);
}

// --- Pedals over released voices ------------------------------------------------------------------
// The envelopes' release runs on the control rate; here a voice is put into
// its amplitude release by hand, as the release leaves it.

namespace
{
// Amplitude envelope: levels 0, 127, 100, 80 (sustain), 0 (release); release time `releaseTime`.
ElementParameters envelopeElement (int releaseTime)
{
    auto e = plainElement();
    // The amplitude envelope block starts at byte 176 of the element; its first 4 bytes stay 0.
    auto* block = e.bytes() + 176;
    std::memset (block, 0, 16);
    const int levels[5] = { 0, 127, 100, 80, 0 };
    const int times[5] = { 0, 10, 30, 40, releaseTime };
    for (int s = 0; s < 5; ++s)
    {
        // Each segment is a level byte followed by its time byte, from byte 4 of the block.
        block[4 + 2 * s] = uint8_t (levels[s]);
        block[5 + 2 * s] = uint8_t (times[s]);
    }
    return e;
}

void putIntoRelease (ToneGenVoice& voice, int16_t value, uint16_t rate)
{
    // Releases the voice and clears its key-held bit, as a note-off would.
    voice.state = (voice.state & ~voiceKeyHeld) | voiceReleased;
    auto& amp = voice.eg[2];
    // The top byte of the flags holds the segment: 0x8000 is the release, and 0x4000 the sustain
    // the pedal test checks for.
    amp.flags = 0x1 | 0x4 | 0x8000; // active, running, release segment
    amp.value = value;
    amp.target = 0;
    amp.rate = rate;
}
} // namespace

TEST_F (Notes, TheSustainPedalCatchesAReleasedVoiceBackToItsSustainSegment)
{
    Split s;
    s.body = envelopeElement (20);
    use (image ({ s }));
    g->toneGenNoteOnOff (60, 100);
    g->toneGenNoteOnOff (62, 100);
    // Voice 0 is released by hand at value 5000, while voice 1 keeps its key.
    putIntoRelease (g->voices[0], 5000, 100);
    const auto heldFlags = g->voices[1].eg[2].flags;
    g->toneGenSustain (0, 127);
    const auto& amp = g->voices[0].eg[2];
    EXPECT_EQ (amp.flags & 0xFF00, 0x4000u) << "the sustain segment again";
    // The target goes back to the sustain level 80 of envelopeElement, at 256 per step.
    EXPECT_EQ (amp.target, 80 * 256);
    EXPECT_EQ (amp.value, 5000) << "the value is kept";
    EXPECT_EQ (g->voices[0].state & voiceReleased, 0u);
    // The pedal leaves a voice that is still key-held exactly as it was.
    EXPECT_EQ (g->voices[1].eg[2].flags, heldFlags) << "a key still held is not touched";

    g->toneGenSustain (0, 0);
    EXPECT_NE (g->voices[0].state & voiceReleased, 0u) << "released again with the pedal";
    // Lifting the pedal puts the caught voice back into its release segment, and leaves voice 1
    // alone.
    EXPECT_EQ (amp.flags & 0xFF00, 0x8000u);
    EXPECT_EQ (g->voices[1].state & voiceReleased, 0u);
}

TEST_F (Notes, TheDamperRestartsTheReleaseLongerByItsLevel)
{
    Split s;
    s.body = envelopeElement (20);
    use (image ({ s }));
    const auto rateUnder = [&] (int damperValue, int maxNote) {
        // Each call starts from a reset generator, so each damper value is measured on a fresh
        // voice.
        g->toneGenReset();
        g->parts[0].damperMaxNote = uint32_t (maxNote);
        g->toneGenNoteOnOff (60, 100);
        // A rate of 1 is a placeholder that the damper must replace.
        putIntoRelease (g->voices[0], 5000, 1);
        g->toneGenDamper (0, damperValue);
        EXPECT_EQ (g->voices[0].eg[2].flags & 0xFF00, 0x8000u);
        EXPECT_EQ (g->voices[0].eg[2].target, 0);
        return g->voices[0].eg[2].rate;
    };
    // Time 20 at key factor 64: rate index 20. Damper 127 (level 126): 20 + 107 x 126 / 128 = 125.
    EXPECT_EQ (rateUnder (0, 127), ToneGenTables::decayFactors[20]);
    // Damper 127 lengthens the release: 20 + 107 * 126 / 128 = 125.
    EXPECT_EQ (rateUnder (127, 127), ToneGenTables::decayFactors[125]);
    // Note 60 lies above a top note of 59, so the rate stays at index 20.
    EXPECT_EQ (rateUnder (127, 59), ToneGenTables::decayFactors[20]) << "notes above the damper's top note are not lengthened";
}
