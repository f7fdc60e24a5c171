// The engine's shell: the common block sent as changed controllers, the
// controller entry points, the reload before a note, and a render pass.
#include "voice/preview/PreviewEngineState.h"

#include "PreviewTestSupport.h"
#include "voice/model/VoiceManager.h"
#include "voice/preview/VoiceAudition.h"

#include <gtest/gtest.h>

using namespace previewtest;

namespace
{
using Kind = CommonBlockChange;

// Every byte not set here is zero; each set byte produces its row in
// TheFirstBlockSendsEveryRowInOrder: byte 2 gives cc (0, 111), byte 6 gives cc (7, 100), byte 7
// gives cc (91, 40), and bytes 9 to 17 give the nine controllers with value 64.
CommonBytes newVoiceBlock()
{
    CommonBytes b {};
    b[2] = 111;
    b[6] = 100;
    b[7] = 40;
    for (size_t i = 9; i <= 17; ++i)
        b[i] = 64;
    b[21] = 18;
    b[22] = 1;
    b[26] = b[27] = 64;
    b[53] = 2;
    b[54] = 64;
    b[55] = 80;
    return b;
}

// No byte of newVoiceBlock is 0xFE, so against this cache every compared byte differs and every
// row is sent.
CommonBytes notSent()
{
    CommonBytes b;
    b.fill (0xFE);
    return b;
}

// commonBlockChanges fills a fixed array and a count; the first count steps are copied into a
// vector so that gtest can compare them.
std::vector<CommonBlockChange> changes (const CommonBytes& cached, const CommonBytes& block)
{
    const auto c = commonBlockChanges (cached, block);
    return { c.steps.begin(), c.steps.begin() + c.count };
}

// A controller change with the given number and value.
CommonBlockChange cc (int controller, int value)
{
    return { Kind::controller, uint8_t (controller), int16_t (value) };
}

class PreviewEngine : public ::testing::Test
{
protected:
    // The engine is a singleton; shutting the services down gives each test a new one.
    void TearDown() override { shutdownVoiceServices(); }
    PreviewEngineState& engine() { return *PreviewEngineState::getInstance(); }
    // Part 0 of the tone generator is the part the audition plays.
    ToneGenPart& part() { return engine().generator.parts[0]; }
};
} // namespace

// Prints a change as {kind, number, value} when a comparison fails.
void PrintTo (const CommonBlockChange& c, std::ostream* os)
{
    *os << "{" << int (c.kind) << ", " << int (c.number) << ", " << c.value << "}";
}

TEST (CommonBlockChanges, TheFirstBlockSendsEveryRowInOrder)
{
    // The rows come in block order, and each non-controller row carries its own kind.
    const std::vector<CommonBlockChange> expected {
        cc (0, 111),  cc (32, 0),  cc (7, 100), cc (91, 40), cc (93, 0),  cc (10, 64), cc (71, 64), cc (74, 64),
        cc (73, 64),  cc (75, 64), cc (72, 64), cc (77, 64), cc (76, 64), cc (78, 64),
        cc (127, 0),  cc (126, 127), cc (65, 0), { Kind::playMode, 0, 0 }, cc (5, 18),
        { Kind::velocityDepth, 0, 0 }, { Kind::velocityOffset, 0, 0 }, { Kind::bendRange, 0, 2 },
        { Kind::modulationSpeed, 0, 3328 }, { Kind::modulationDepth, 1, 80 },
    };
    EXPECT_EQ (changes (notSent(), newVoiceBlock()), expected);
    EXPECT_TRUE (changes (newVoiceBlock(), newVoiceBlock()).empty()) << "the same block again sends nothing";
}

struct ByteCase
{
    size_t byte;
    uint8_t value;
    std::vector<CommonBlockChange> sent;
};

void PrintTo (const ByteCase& c, std::ostream* os) { *os << "byte " << c.byte << " = " << int (c.value); }

class CommonBlockByte : public ::testing::TestWithParam<ByteCase>
{
};

// Each case changes one byte of the default block and compares against the default as the cache,
// so only that byte's rows are expected.
TEST_P (CommonBlockByte, SendsOnlyWhatItsChangeCallsFor)
{
    const auto c = GetParam();
    auto block = newVoiceBlock();
    block[c.byte] = c.value;
    EXPECT_EQ (changes (newVoiceBlock(), block), c.sent);
}

// Play modes 1 to 4 each send the three controllers and a playMode row; 5 and 200 send nothing.
// Byte 22 chooses the number of the modulationDepth row (0 or 1), and byte 55 gives its value.
// Byte 40 is outside the controller rows.
INSTANTIATE_TEST_SUITE_P (
    CommonBlockChanges, CommonBlockByte,
    ::testing::Values (
        ByteCase { 20, 1, { cc (127, 0), cc (126, 127), cc (65, 127), { Kind::playMode, 0, 1 } } },
        ByteCase { 20, 2, { cc (127, 127), cc (126, 0), cc (65, 0), { Kind::playMode, 0, 2 } } },
        ByteCase { 20, 3, { cc (127, 127), cc (126, 0), cc (65, 127), { Kind::playMode, 0, 3 } } },
        ByteCase { 20, 4, { cc (127, 127), cc (126, 0), cc (65, 0), { Kind::playMode, 0, 4 } } },
        ByteCase { 20, 5, {} }, ByteCase { 20, 200, {} },
        ByteCase { 26, 0, { { Kind::velocityOffset, 0, -127 } } },
        ByteCase { 26, 1, { { Kind::velocityOffset, 0, -126 } } },
        ByteCase { 27, 127, { { Kind::velocityDepth, 0, 126 } } },
        ByteCase { 53, 30, { { Kind::bendRange, 0, 12 } } },
        ByteCase { 54, 10, { { Kind::modulationSpeed, 0, 520 } } },
        ByteCase { 54, 100, { { Kind::modulationSpeed, 0, 7936 } } },
        ByteCase { 22, 0, { { Kind::modulationDepth, 0, 80 } } },
        ByteCase { 55, 7, { { Kind::modulationDepth, 1, 7 } } },
        ByteCase { 40, 9, {} } /* not a controller byte */));

TEST_F (PreviewEngine, TheCommonBlockReachesTheAuditionPartOnce)
{
    // After sending, the cache holds the block, so a second identical send changes nothing.
    sendChangedControllers (newVoiceBlock());
    EXPECT_EQ (part().volume, 100);
    EXPECT_EQ (part().volumeGain, 18818);
    EXPECT_EQ (part().portamentoSpeed, 352) << "portamento time 18";
    EXPECT_TRUE (part().mode & velocityScalingMode);
    EXPECT_EQ (part().modDest[pitchTarget].bendDepth, 2);
    EXPECT_EQ (part().modDest[pitchTarget].lfoDepths[2], 80);
    EXPECT_EQ (engine().generator.modulationLfoSpeed, 3328);
    EXPECT_EQ (engine().controllerCache, newVoiceBlock());

    // Sets a volume that the repeated block must not overwrite, which proves that nothing was
    // sent.
    engine().generator.toneGenControlChange (7, 1); // a marker the same block must leave alone
    sendChangedControllers (newVoiceBlock());
    EXPECT_EQ (part().volume, 1);

    // A reset cache makes the next send compare as if nothing had been sent, so volume 100
    // returns.
    PreviewEngineState::resetControllerCache();
    sendChangedControllers (newVoiceBlock());
    EXPECT_EQ (part().volume, 100) << "after a reset everything is sent again";
}

TEST_F (PreviewEngine, TheModulationTypeMovesTheWheelsDepthBetweenPitchAndAmplitude)
{
    auto block = newVoiceBlock();
    // Type 0 sends the wheel's depth to amplitude, negated (-80), and leaves pitch at 0.
    block[22] = 0;
    sendChangedControllers (block);
    const auto& pitch = part().modDest[pitchTarget];
    const auto& amplitude = part().modDest[amplitudeTarget];
    EXPECT_EQ (pitch.lfoDepths[2], 0);
    EXPECT_EQ (amplitude.lfoDepths[2], -80);
    EXPECT_TRUE (amplitude.sources & (wheelSource >> 16));
    previewModulation (127);
    // With the wheel at 127, amplitude depth is 2 * 127 * -80 = -20320.
    EXPECT_EQ (amplitude.lfoDepth, 2 * 127 * -80);
    EXPECT_EQ (pitch.lfoDepth, 0);

    block[22] = 1;
    sendChangedControllers (block);
    EXPECT_EQ (pitch.lfoDepths[2], 80);
    EXPECT_EQ (amplitude.lfoDepths[2], 0);
    EXPECT_FALSE (amplitude.sources & (wheelSource >> 16));
    EXPECT_TRUE (pitch.sources & (pitchBendSource >> 16)) << "the bend stays";
    // Pitch takes the same product divided by 32: 2 * 127 * 80 / 32 = 635.
    EXPECT_EQ (pitch.lfoDepth, 2 * 127 * 80 / 32) << "the wheel, still up, now reaches the pitch";
    EXPECT_EQ (amplitude.lfoDepth, 0) << "and leaves no tremolo behind";
    EXPECT_EQ (part().ampMod, 0);
}

TEST_F (PreviewEngine, LegatoIsOnOnlyInPlayModeFourAndModeFiveChangesNothing)
{
    auto block = newVoiceBlock();
    // Only mode 4 sets legato; mode 5 leaves legato and the mono flag as mode 4 left them.
    block[20] = 4;
    sendChangedControllers (block);
    EXPECT_EQ (part().legatoMode, 1);
    block[20] = 5;
    sendChangedControllers (block);
    EXPECT_EQ (part().legatoMode, 1);
    EXPECT_TRUE (part().mode & monophonicMode);
    // Mode 3 keeps mono and portamento but turns legato off; mode 0 clears both flags.
    block[20] = 3;
    sendChangedControllers (block);
    EXPECT_EQ (part().legatoMode, 0);
    EXPECT_TRUE (part().mode & monophonicMode);
    EXPECT_TRUE (part().mode & portamentoMode);
    block[20] = 0;
    sendChangedControllers (block);
    EXPECT_FALSE (part().mode & (monophonicMode | portamentoMode));
}

TEST_F (PreviewEngine, PitchBendIsCentredOnZero)
{
    // The bend is (value - 8192) * 4: 16383 gives 8191 * 4 = 32764, and 8193 gives 4.
    for (const auto& [value, bend] : { std::pair { 8192, 0 }, { 0, -32768 }, { 16383, 32764 }, { 8193, 4 } })
    {
        previewPitchBend (value);
        EXPECT_EQ (part().pitchBend, bend) << value;
    }
}

TEST_F (PreviewEngine, ControllerEntryPointsReachTheAuditionPart)
{
    previewControl86 (90);
    previewModulation (33);
    // The damper level is 2 * 90 - 128 = 52.
    EXPECT_EQ (part().damperLevel, 90 * 2 - 128);
    EXPECT_EQ (part().damperOn, 1u);
    EXPECT_EQ (part().modWheel, 33);
}

TEST_F (PreviewEngine, ANoteAfterAnImageChangePlaysTheNewImage)
{
    auto& g = engine().generator;
    play (g, 4, { .loopEnd = 4 });
    // The first note takes the image built with the engine; voice 4 is started again after it so
    // the next note can show whether a reload happened.
    previewNoteOn (60, 100, 2); // the image built with the engine is taken first
    play (g, 4, { .loopEnd = 4 });
    previewNoteOn (61, 100, 2);
    EXPECT_TRUE (g.registers (4).isOn()) << "no change, no reload";

    // Changing the image makes the next note stop the running voices before it plays, and clears
    // the changed flag.
    engine().voiceBuffer->setParameterImage (std::vector<uint8_t> (40, 7));
    previewNoteOn (62, 100, 2);
    EXPECT_FALSE (g.registers (4).isOn()) << "the old image's voices are gone before the note";
    EXPECT_FALSE (engine().voiceBuffer->isImageChanged());
    EXPECT_EQ (engine().noteVelocity (62), 100);

    play (g, 4, { .loopEnd = 4 });
    engine().voiceBuffer->setParameterImage (std::vector<uint8_t> (44, 7));
    // A note-off after a change also stops the old image's voices first.
    previewNoteOff (62);
    EXPECT_FALSE (g.registers (4).isOn());
}

TEST_F (PreviewEngine, TheDrumFlagFollowsTheNoteEntryPoint)
{
    // The third argument sets the drum flag when it is 1, clears it when it is 0, and leaves it
    // unchanged for any other value.
    previewNoteOn (36, 100, 1);
    EXPECT_TRUE (engine().drumMode());
    previewNoteOn (37, 100, 7);
    EXPECT_TRUE (engine().drumMode()) << "other values leave it";
    previewNoteOn (38, 100, 0);
    EXPECT_FALSE (engine().drumMode());
}

TEST_F (PreviewEngine, ARenderPassResetsBeforeItReadsAChangedPool)
{
    auto buffer = engine().voiceBuffer;
    const int index = buffer->addSampleNamed (sineBytes (40, 100), 44100, 16, false);
    // The pass takes the new pool before the voice is started on it.
    engine().renderPass();
    const uint32_t first = buffer->getSample (index)->poolOffset / 2;
    play (engine().generator, 0, { .start = first, .loopStart = first, .loopEnd = first + 4000 });
    engine().renderPass();
    EXPECT_TRUE (engine().generator.registers (0).isOn());

    // Changing the pool makes the next render pass stop the running voice before it reads the new
    // samples.
    buffer->clearSamples();
    buffer->addSampleNamed (sineBytes (40, 1), 44100, 16, false);
    engine().renderPass();
    EXPECT_FALSE (engine().generator.registers (0).isOn());
}
