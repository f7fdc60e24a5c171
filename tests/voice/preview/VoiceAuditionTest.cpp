// The audition of the current voice: keys with the octave fold, messages from
// the keyboard (notes, modulation, pitch bend, the sustain report, each
// checked for length), the sustain value, and the common settings sent to the
// preview engine and, while linked, to the keyboard.
#include "voice/preview/VoiceAudition.h"

#include "support/KeyboardRig.h"
#include "support/MessagePump.h"
#include "voice/model/LiveMessageBytes.h"
#include "voice/model/VoiceModelFixtures.h"
#include "voice/model/WavFixtures.h"
#include "voice/preview/PreviewEngineState.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

using namespace voicefix;

namespace
{
// Collects each note-on and note-off the voice reports to its generator delegates, in order, and
// counts its real-time velocity notices, so that a test can compare the whole sequence with one
// expected vector.
struct NoteRecorder : GeneratorDelegate, RealTimeVelDelegate
{
    void generatorNoteOn (int key, int velocity) override { events.push_back ({ true, key, velocity }); }
    void generatorNoteOff (int key) override { events.push_back ({ false, key, 0 }); }
    void realTimeVelocityChanged() override { ++velocityChanges; }

    struct Event
    {
        bool on;
        int note;
        int velocity;
        // All three fields take part, so an expected event with the wrong velocity fails as surely
        // as one with the wrong note.
        bool operator== (const Event& o) const { return on == o.on && note == o.note && velocity == o.velocity; }
    };
    std::vector<Event> events;
    int velocityChanges = 0;
};

// Lets a failing EXPECT_EQ on event vectors print each event as, for example, "on 60 90" instead
// of raw bytes.
void PrintTo (const NoteRecorder::Event& e, std::ostream* os)
{
    *os << (e.on ? "on " : "off ") << e.note << " " << e.velocity;
}

class Audition : public ::testing::Test
{
protected:
    // The recorder is registered on both delegate lists before any test body runs, so the first
    // key a test plays is already captured.
    void SetUp() override
    {
        voice = getCurrentVoice();
        voice->addGeneratorDelegate (&recorder);
        voice->addRealTimeVelDelegate (&recorder);
    }
    void TearDown() override
    {
        voice->removeGeneratorDelegate (&recorder);
        voice->removeRealTimeVelDelegate (&recorder);
        // The delegates come off while the voice still exists and only then are the voice services
        // shut down; the reverse order would leave the recorder to be removed from a voice that is
        // already gone.
        shutdownVoiceServices();
    }

    PreviewEngineState& engine() { return *PreviewEngineState::getInstance(); }
    // Part 0 of the preview generator is the one the audition plays into; the modulation, bend and
    // damper checks all read it.
    ToneGenPart& part() { return engine().generator.parts[0]; }
    // Controller 86 as the audition part holds it: value x 2 - 128 from 64 on, else 0.
    int damperLevel() { return part().damperLevel; }
    // The octave is stored as a signed byte, so -1 lands in the block as 0xFF and -3 as 0xFD.
    void setOctave (int octave) { voice->common[VoiceCommonBlock::rightOctave] = uint8_t (int8_t (octave)); }
    // The message in a heap block of exactly its size, so a read past it is seen.
    void receive (const Bytes& message)
    {
        // The copy has exactly the message's length, so a handler that reads one byte too far
        // touches memory outside the block.
        wavfix::ExactBuffer exact (message, message.size());
        voice->handleAuditionMidi (exact.data.get(), exact.size);
    }
    // Bytes 8 and 9 carry the panel flag and the value; the tests use 1 for a panel report and 0
    // for a pedal report.
    static Bytes sustainReport (uint8_t panel, uint8_t value)
    {
        return { 0xF0, 0x00, 0x3D, 0x71, 0x10, 0x10, 0x7E, 0x0B, panel, value, 0xF7 };
    }

    CurrentVoice* voice = nullptr;
    NoteRecorder recorder;
};

// --- Keys and the octave fold ----------------------------------------------------------

struct FoldCase
{
    // The octave written to the common block, the key pressed, and the note the engine is expected
    // to sound.
    int octave;
    int key;
    int note;
};

void PrintTo (const FoldCase& c, std::ostream* os) { *os << "octave " << c.octave << " key " << c.key; }

class AuditionFold : public Audition, public ::testing::WithParamInterface<FoldCase>
{
};

TEST_P (AuditionFold, PlaysTheShiftedNoteFoldedIntoTheKeyRangeAndReleasesIt)
{
    const auto c = GetParam();
    setOctave (c.octave);
    // The last argument is false, so this press must not change the audition velocity; only the
    // played note takes 77.
    voice->playAuditionKey (c.key, 77, false);
    EXPECT_TRUE (voice->isNoteSounding (c.key));
    // The note started is stored per key, which is what lets the release below end the same note.
    EXPECT_EQ (voice->soundingNotes[(size_t) c.key], c.note);
    EXPECT_EQ (engine().noteVelocity (c.note), 77);

    // A velocity of 0 on a held key is the release.
    voice->playAuditionKey (c.key, 0, false);
    EXPECT_FALSE (voice->isNoteSounding (c.key));
    EXPECT_EQ (engine().noteVelocity (c.note), 0);
    const std::vector<NoteRecorder::Event> expected { { true, c.note, 77 }, { false, c.note, 0 } };
    EXPECT_EQ (recorder.events, expected);
}

// The shift is octave x 12, folded back into 0..127 one octave at a time. Octave 1, key 100: 100 +
// 12 = 112, so no fold is needed. Octave 11, key 10: the shift 132 is taken as the signed byte
// -124, so 10 - 124 = -114, and ten octaves up gives 6.
INSTANTIATE_TEST_SUITE_P (Audition, AuditionFold,
                          ::testing::Values (FoldCase { 0, 60, 60 }, FoldCase { 1, 100, 112 },
                                             FoldCase { 1, 120, 120 },  // 132 folds back an octave
                                             FoldCase { 1, 127, 127 },  // 139 folds back an octave
                                             FoldCase { 3, 127, 127 },  // three octaves back
                                             FoldCase { -1, 5, 5 },     // -7 + 12
                                             FoldCase { -1, 12, 12 },   // 0 becomes 12
                                             FoldCase { -3, 0, 12 },    // -36 up to 0, then 12
                                             FoldCase { 10, 5, 125 },
                                             FoldCase { 11, 10, 6 })); // 132 as a signed byte is -124

// Octave 1 starts note 72 from key 60. The release after the octave change to -2 must still end
// 72, not 60 - 24 = 36, because it uses the note stored when the key went down.
TEST_F (Audition, TheReleaseEndsTheNoteStartedEvenAfterAnOctaveChange)
{
    setOctave (1);
    voice->playAuditionKey (60, 90, false);
    setOctave (-2);
    voice->playAuditionKey (60, 0, false);
    const std::vector<NoteRecorder::Event> expected { { true, 72, 90 }, { false, 72, 0 } };
    EXPECT_EQ (recorder.events, expected);
    EXPECT_EQ (engine().noteVelocity (72), 0);
}

// A second press of a held key starts nothing, and a release of key 65, which was never pressed,
// reports nothing whether its velocity is 0 or -1.
TEST_F (Audition, AHeldKeyDoesNotRetriggerAndAnUnpressedKeyIsNotReleased)
{
    voice->playAuditionKey (64, 80, false);
    voice->playAuditionKey (64, 100, false);
    voice->playAuditionKey (65, 0, false);
    voice->playAuditionKey (65, -1, false);
    const std::vector<NoteRecorder::Event> expected { { true, 64, 80 } };
    EXPECT_EQ (recorder.events, expected);
    EXPECT_EQ (engine().noteVelocity (64), 80);
}

// Keys below 0 or above 127 are dropped before the velocity is looked at, so even with the third
// argument true the audition velocity keeps its starting 100.
TEST_F (Audition, KeysOutsideTheKeyboardAreIgnored)
{
    voice->playAuditionKey (128, 80, true);
    voice->playAuditionKey (-1, 80, true);
    voice->playAuditionKey (1000, 0, true);
    EXPECT_TRUE (recorder.events.empty());
    EXPECT_EQ (voice->auditionVelocity, 100);
}

// Only when the third argument is true does a key set the audition velocity, and the delegates
// hear of it only when the value actually changes.
TEST_F (Audition, OnlyAKeyAskedToSetsTheAuditionVelocity)
{
    voice->playAuditionKey (60, 90, false);
    EXPECT_EQ (voice->auditionVelocity, 100);
    EXPECT_EQ (recorder.velocityChanges, 0);

    voice->playAuditionKey (62, 90, true);
    EXPECT_EQ (voice->auditionVelocity, 90);
    EXPECT_EQ (recorder.velocityChanges, 1);

    voice->playAuditionKey (64, 90, true); // the same velocity tells nobody
    EXPECT_EQ (recorder.velocityChanges, 1);
}

// Three presses and three releases give six events, and no key of the 128 may still be sounding.
TEST_F (Audition, LeavingThePageReleasesEveryHeldKey)
{
    for (int key : { 10, 60, 127 })
        voice->playAuditionKey (key, 50, false);
    voice->releaseAllAuditionKeys();
    for (int key = 0; key < 128; ++key)
        EXPECT_FALSE (voice->isNoteSounding (key));
    EXPECT_EQ (recorder.events.size(), 6u);
    EXPECT_EQ (engine().noteVelocity (60), 0);
}

// A voice made with newVoice's first argument true puts the engine in drum mode once a key is
// played; the next voice, made with it false, takes drum mode back off.
TEST_F (Audition, TheDrumFlagOfAKitReachesTheEngine)
{
    voice->newVoice (true, false, true);
    voice->playAuditionKey (36, 100, false);
    EXPECT_TRUE (engine().drumMode());
    voice->newVoice (false, false, true);
    voice->playAuditionKey (37, 100, false);
    EXPECT_FALSE (engine().drumMode());
}

// --- Messages from the keyboard ----------------------------------------------------------

TEST_F (Audition, NoteMessagesPlayAndReleaseOnAnyChannel)
{
    // Status 0x9F is a note-on on the last channel. A note from the keyboard also becomes the
    // audition velocity and notifies the delegates once.
    receive ({ 0x9F, 60, 90 });
    EXPECT_EQ (voice->auditionVelocity, 90);
    EXPECT_EQ (recorder.velocityChanges, 1);
    receive ({ 0x93, 60, 0 });  // velocity 0 releases
    receive ({ 0x90, 62, 30 });
    receive ({ 0x85, 62, 64 }); // note off, whatever its velocity
    const std::vector<NoteRecorder::Event> expected { { true, 60, 90 }, { false, 60, 0 }, { true, 62, 30 },
                                                      { false, 62, 0 } };
    EXPECT_EQ (recorder.events, expected);
}

// Only controller 1 moves the part. Volume (7) keeps 100 and the sustain controller (64) leaves
// the sustain mode bit clear.
TEST_F (Audition, TheModulationWheelIsTheOnlyControllerTaken)
{
    receive ({ 0xB2, 1, 99 });
    receive ({ 0xB0, 7, 11 });
    receive ({ 0xB0, 64, 127 });
    EXPECT_EQ (part().modWheel, 99);
    EXPECT_EQ (part().volume, 100);
    EXPECT_EQ (part().mode & sustainMode, 0);
}

struct BendCase
{
    uint8_t lsb, msb;
    int engineValue;
};

void PrintTo (const BendCase& c, std::ostream* os) { *os << int (c.msb) << "/" << int (c.lsb); }

class AuditionBend : public Audition, public ::testing::WithParamInterface<BendCase>
{
};

// The bend is preset to 12345 so that a message which reaches no code would leave that value and
// fail the test.
TEST_P (AuditionBend, ReachesTheEngineCentredOnZero)
{
    engine().generator.parts[0].pitchBend = 12345;
    receive ({ 0xE4, GetParam().lsb, GetParam().msb });
    EXPECT_EQ (engine().generator.parts[0].pitchBend, GetParam().engineValue);
}

// The engine value is ((msb << 7 | lsb) - 8192) x 4. For example, 0x40/0x00 gives 8192, so 0; 0/0
// gives -32768; 0x7F/0x7F gives 8191 x 4 = 32764; and 0x40/0x01 gives 4.
INSTANTIATE_TEST_SUITE_P (Audition, AuditionBend,
                          ::testing::Values (BendCase { 0x00, 0x40, 0 }, BendCase { 0x00, 0x00, -32768 },
                                             BendCase { 0x7F, 0x7F, 32764 }, BendCase { 0x01, 0x40, 4 }));

// Common bytes 23, 24 and 25 hold the panel, half-pedal and full-pedal levels, and the damper gets
// level x 2 - 128. The panel at 90 gives 52, a full pedal at 100 gives 72, and a half pedal at 85
// gives 42. Pedal reports override the panel; with the pedal up the panel level returns, and with
// the panel also off the damper ends at 0 and is switched off.
TEST_F (Audition, TheSustainReportFollowsPedalOverPanel)
{
    voice->common[23] = 90;  // panel
    voice->common[24] = 85;  // half pedal
    voice->common[25] = 100; // pedal
    receive (sustainReport (1, 1)); // panel on
    EXPECT_EQ (damperLevel(), 90 * 2 - 128);
    receive (sustainReport (0, 127)); // pedal down wins over the panel
    EXPECT_EQ (damperLevel(), 100 * 2 - 128);
    receive (sustainReport (0, 40)); // half down
    EXPECT_EQ (damperLevel(), 85 * 2 - 128);
    receive (sustainReport (0, 0)); // pedal up: the panel again
    EXPECT_EQ (damperLevel(), 90 * 2 - 128);
    EXPECT_EQ (part().damperOn, 1u);
    receive (sustainReport (1, 0)); // panel off
    EXPECT_EQ (damperLevel(), 0);
    EXPECT_EQ (part().damperOn, 0u);
    EXPECT_EQ (voice->pedalState, 0);
    EXPECT_EQ (voice->panelSustainOn, 0);
}

// The damper level is overwritten with 7 after the first report, so any resend would replace it.
// Neither a repeated pedal report nor a panel-on under a held pedal may send, though the panel
// state is still recorded.
TEST_F (Audition, ASustainReportThatChangesNothingSendsNothing)
{
    receive (sustainReport (0, 127));
    ASSERT_EQ (damperLevel(), 100 * 2 - 128);
    part().damperLevel = 7; // a marker the repeated report must leave alone
    receive (sustainReport (0, 127));
    EXPECT_EQ (damperLevel(), 7);
    receive (sustainReport (1, 1)); // the panel under a held pedal changes nothing either
    EXPECT_EQ (damperLevel(), 7);
    EXPECT_EQ (voice->panelSustainOn, 1);
}

// The value is read from byte 9 whatever follows it. Trailing data is ignored, and a report cut
// right after its value still counts.
TEST_F (Audition, TheSustainReportMayCarryMoreBytesAndNeedNoEnd)
{
    receive ({ 0xF0, 0x00, 0x3D, 0x71, 0x10, 0x10, 0x7E, 0x0B, 0x00, 0x7F, 0x12, 0x34, 0xF7 });
    EXPECT_EQ (voice->pedalState, 1);
    receive ({ 0xF0, 0x00, 0x3D, 0x71, 0x10, 0x10, 0x7E, 0x0B, 0x00, 0x00 });
    EXPECT_EQ (voice->pedalState, 0);
}

// The framework message overload leads to the same handling as the raw bytes: a note-on, the
// sustain report, and a pitch wheel of 0 giving -32768.
TEST_F (Audition, MessagesArriveAsFrameworkMessagesToo)
{
    voice->handleAuditionMidi (juce::MidiMessage::noteOn (2, 70, (juce::uint8) 45));
    EXPECT_EQ (engine().noteVelocity (70), 45);
    const auto report = sustainReport (0, 127);
    voice->handleAuditionMidi (juce::MidiMessage (report.data(), (int) report.size()));
    EXPECT_EQ (voice->pedalState, 1);
    voice->handleAuditionMidi (juce::MidiMessage::pitchWheel (1, 0));
    EXPECT_EQ (engine().generator.parts[0].pitchBend, -32768);
}

// Cut-off and foreign messages: each read is within the message (the sanitizer
// build sees a read past the exact-size block) and nothing reaches the engine.
TEST_F (Audition, ShortAndForeignMessagesAreDroppedWithoutReadingPastThem)
{
    // Channel messages cut before their data, system exclusive too short to reach the value, an F7
    // where the value should be, different bytes at index 3 or 7, and message types the audition
    // does not handle, including a lone data byte without a status.
    const std::vector<Bytes> dropped {
        {}, { 0x90 }, { 0x90, 60 }, { 0x80, 60 }, { 0x9F }, { 0xB0 }, { 0xB0, 1 }, { 0xE0 }, { 0xE0, 0x00 },
        { 0xF0 }, { 0xF0, 0xF7 }, { 0xF0, 0x00, 0x3D, 0x71, 0x10, 0x10, 0x7E, 0x0B },
        { 0xF0, 0x00, 0x3D, 0x71, 0x10, 0x10, 0x7E, 0x0B, 0x00 },            // no value
        { 0xF0, 0x00, 0x3D, 0x71, 0x10, 0x10, 0x7E, 0x0B, 0x00, 0xF7, 0x7F }, // ends before the value
        { 0xF0, 0x00, 0x3D, 0x71, 0x10, 0x10, 0x7E, 0x0C, 0x00, 0x7F, 0xF7 }, // another message
        { 0xF0, 0x00, 0x3D, 0x72, 0x10, 0x10, 0x7E, 0x0B, 0x00, 0x7F, 0xF7 }, // another maker
        { 0xC0, 5 }, { 0xD0, 5 }, { 0xA0, 60, 10 }, { 0xF8 }, { 0x3C, 0x40 },
    };
    for (const auto& message : dropped)
        receive (message);
    EXPECT_TRUE (recorder.events.empty());
    EXPECT_EQ (voice->pedalState, 0);
    EXPECT_EQ (part().damperOn, 0u);
    EXPECT_EQ (part().modWheel, 0);
    EXPECT_EQ (engine().generator.parts[0].pitchBend, 0);
    // A null pointer with a nonzero size; the test only needs the call to return.
    voice->handleAuditionMidi (nullptr, 3);
}

// --- The preview engine ---------------------------------------------------------------------

TEST_F (Audition, ThePreviewStartsAndStopsTheRenderThread)
{
    // A second start while the render thread runs must leave it running.
    startPreviewEngine();
    EXPECT_EQ (voice->previewStarted, 1);
    EXPECT_TRUE (engine().renderThread.isThreadRunning());
    startPreviewEngine(); // already running: nothing new
    EXPECT_TRUE (engine().renderThread.isThreadRunning());
    voice->stopPreviewEngine();
    EXPECT_EQ (voice->previewStarted, 0);
    EXPECT_FALSE (engine().renderThread.isThreadRunning());
}

// After shutdown the engine singleton no longer exists and the shared voice buffer has no owner
// left, which the expired weak pointer shows.
TEST_F (Audition, ShutdownStopsAndDeletesTheEngineBeforeTheVoice)
{
    startPreviewEngine();
    ASSERT_TRUE (PreviewEngineState::exists());
    std::weak_ptr<VoiceBuffer> buffer = getSharedVoiceBuffer();
    shutdownVoiceServices();
    EXPECT_FALSE (PreviewEngineState::exists());
    EXPECT_TRUE (buffer.expired());
    // The pointer taken in SetUp is not reused after the shutdown; TearDown gets a freshly fetched
    // one.
    voice = getCurrentVoice(); // for TearDown
}

// The common block is copied byte for byte into the engine's controller cache. Controller 86 at 97
// gives 97 x 2 - 128 = 66, and 33, being below 64, switches the damper off.
TEST_F (Audition, TheCommonBlockAndSustainValuesReachTheEngine)
{
    voice->common[6] = 77;
    applyCommonToPreview (voice->common);
    EXPECT_EQ (engine().controllerCache, voice->common.bytes);
    sendPreviewController86 (97);
    EXPECT_EQ (damperLevel(), 97 * 2 - 128);
    sendPreviewController86 (33); // below 64: no damper
    EXPECT_EQ (damperLevel(), 0);
    EXPECT_EQ (part().damperOn, 0u);
    sendPreviewModulation (12);
    EXPECT_EQ (part().modWheel, 12);
}

// --- The common settings on the keyboard -------------------------------------------------------

using namespace livemsg;

class AuditionOnKeyboard : public Audition
{
protected:
    // The effect table is loaded first, and the link is made and the keyboard's inbox cleared
    // before the voice exists. That way only messages from the test body are counted, and newVoice
    // builds its defaults from the loaded table.
    void SetUp() override
    {
        loadBuiltInEffects();
        rig = std::make_unique<hvtest::KeyboardRig>();
        ASSERT_TRUE (rig->device().setLink (true));
        rig->keyboard->clearReceived();
        Audition::SetUp();
        voice->newVoice (false, false, true); // defaults with the effect table loaded
    }
    void TearDown() override
    {
        // Voice services shut down while the rig is still alive; the rig goes last.
        Audition::TearDown();
        rig.reset();
    }

    // After the expected count arrives, further messages are pumped, so an unwanted extra message
    // shows up as a mismatch instead of going unseen.
    std::vector<Bytes> received (size_t count)
    {
        EXPECT_TRUE (rig->keyboard->waitForMessages (count));
        hvtest::pumpMessages (30);
        return rig->keyboard->receivedMessages();
    }
    // The messages after the insertion effect's: EQ type, its four parameters, both levels.
    std::vector<Bytes> tail (int reverbLevel, int chorusLevel) const
    {
        const auto& c = voice->common;
        // EQ parameters 2 and 4 are 16-bit words from bytes 30/31 and 32/33 (low byte first);
        // parameters 3 and 5 are the single bytes 28 and 29.
        return { eqType (0),
                 eqParameter (2, c[30] | (c[31] << 8)),
                 eqParameter (3, c[28]),
                 eqParameter (4, c[32] | (c[33] << 8)),
                 eqParameter (5, c[29]),
                 reverb (reverbLevel),
                 chorus (chorusLevel) };
    }

    std::unique_ptr<hvtest::KeyboardRig> rig;
};

// With no splits both send levels are 0, so the tail carries reverb 0 and chorus 0.
TEST_F (AuditionOnKeyboard, WithTheInsertionEffectOffOnlyItsTypeZeroIsSent)
{
    voice->common.setInsertEffectOn (false);
    voice->sendCommonToDevice();
    std::vector<Bytes> expected { insertType (0, 0) };
    const auto rest = tail (0, 0); // no split: both sends are 0
    expected.insert (expected.end(), rest.begin(), rest.end());
    EXPECT_EQ (received (expected.size()), expected);
}

TEST_F (AuditionOnKeyboard, AnEffectOnSendsItsTypeAndStoredParametersThenEqAndLevels)
{
    int typeIndex = 0, subTypeIndex = 0;
    ASSERT_TRUE (getVoiceParameterDefinitions()->findEffectType (4, 3, typeIndex, subTypeIndex)); // Reverb, Hall 1
    applyEffectDefaultsToCommon (voice->common, typeIndex, subTypeIndex);
    voice->common.setInsertEffectOn (true);
    // 1000 needs more than seven bits, so the EQ message must carry the full word.
    voice->common.setWord (30, 1000); // a low frequency above seven bits
    voice->common[7] = 100;
    voice->common[8] = 64;

    // Levels from the first played record: bank splits first, excluded ones skipped.
    auto& splits = *voice->voiceSplits;
    auto plain = makeSplit (0, 0, 127, { -1 });
    plain->setReverbSend (127);
    addSplit (splits, plain);
    auto excludedBank = makeSplit (1, 0, 127, { -1 }, 1);
    excludedBank->excluded = 1;
    excludedBank->setReverbSend (127);
    addSplit (splits, excludedBank);
    auto bank = makeSplit (3, 0, 127, { -1 }, 1);
    bank->setReverbSend (50);
    bank->setChorusSend (100);
    addSplit (splits, bank);

    voice->sendCommonToDevice();
    // Hall 1's four parameters with their stored default values.
    const auto& c = voice->common;
    ASSERT_EQ (c.word (50), 0xFFFF) << "a fifth value the type does not have";
    std::vector<Bytes> expected { insertType (4, 3), insertParameter (3, c.word (42)), insertParameter (5, c.word (44)),
                                  insertParameter (6, c.word (46)), insertParameter (8, c.word (48)) };
    // The bank split's sends combine with common bytes 7 and 8: reverb 100 x 50 >> 7 = 39 and
    // chorus 64 x 100 >> 7 = 50. The plain split's 127 and the excluded split are not used.
    const auto rest = tail (100 * 50 >> 7, 64 * 100 >> 7);
    expected.insert (expected.end(), rest.begin(), rest.end());
    EXPECT_EQ (received (expected.size()), expected);
}

// Overdrive lists six parameters, but the type message is followed by only five. Parameter index i
// is stored in word 42 + 2i, so index 2 reads word 46, and index 5, the sixth, has no word at all.
TEST_F (AuditionOnKeyboard, AtMostFiveEffectParametersAreSent)
{
    int typeIndex = 0, subTypeIndex = 0;
    ASSERT_TRUE (getVoiceParameterDefinitions()->findEffectType (9, 0, typeIndex, subTypeIndex)); // Overdrive
    ASSERT_EQ (getVoiceParameterDefinitions()->effectTypeList (9, 0).size(), 6u);
    applyEffectDefaultsToCommon (voice->common, typeIndex, subTypeIndex);
    voice->common.setInsertEffectOn (true);

    sendInsertEffectType (voice->common);
    auto messages = received (6);
    ASSERT_EQ (messages.size(), 6u);
    EXPECT_EQ (messages[0], insertType (9, 0));
    EXPECT_EQ (messages[5], insertParameter (13, voice->common.word (50)));

    // The sixth parameter has no stored value: asking for it sends nothing.
    rig->keyboard->clearReceived();
    sendInsertEffectParameter (voice->common, 5);
    sendInsertEffectParameter (voice->common, 40);
    sendInsertEffectParameter (voice->common, -1);
    sendInsertEffectParameter (voice->common, 2);
    messages = received (1);
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0], insertParameter (6, voice->common.word (46)));
}

// Words 42 and 46 are set to 0xFFFF. The type send skips them, leaving parameters 5 and 8, and an
// explicit send of index 0 sends nothing while index 1 sends parameter 5 again.
TEST_F (AuditionOnKeyboard, AParameterWithoutAValueIsNeverSent)
{
    // A block from a file may hold 0xFFFF for a parameter the type has: the
    // keyboard would take 7F 7F as its value.
    int type = 0, preset = 0;
    ASSERT_TRUE (getVoiceParameterDefinitions()->findEffectType (4, 3, type, preset)); // Reverb, Hall 1
    applyEffectDefaultsToCommon (voice->common, type, preset);
    voice->common.setInsertEffectOn (true);
    voice->common.setWord (42, 0xFFFF);
    voice->common.setWord (46, 0xFFFF);

    sendInsertEffectType (voice->common);
    sendInsertEffectParameter (voice->common, 0);
    sendInsertEffectParameter (voice->common, 1);
    const auto& c = voice->common;
    const std::vector<Bytes> expected { insertType (4, 3), insertParameter (5, c.word (44)), insertParameter (8, c.word (48)),
                                        insertParameter (5, c.word (44)) };
    EXPECT_EQ (received (expected.size()), expected);
    EXPECT_EQ (c.word (42), 0xFFFF) << "the block keeps the word";
}

// Sixty rounds of pumping give any message time to arrive; an unlinked keyboard must still have
// received none.
TEST_F (AuditionOnKeyboard, NothingReachesAnUnlinkedKeyboard)
{
    ASSERT_TRUE (rig->device().setLink (false));
    rig->keyboard->clearReceived();
    voice->common.setInsertEffectOn (true);
    voice->sendCommonToDevice();
    hvtest::pumpMessages (60);
    EXPECT_TRUE (rig->keyboard->receivedMessages().empty());
}
} // namespace
