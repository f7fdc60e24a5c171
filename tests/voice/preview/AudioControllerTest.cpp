// The audio output through test devices: outputs listed once by type, the
// chosen output opened at 44.1 kHz with the controller as its source, failed
// choices and reopens that keep their error, the switch to another device, and
// the callback playing the engine's ring at the right pitch at two rates.
#include "voice/preview/AudioController.h"

#include "PreviewTestSupport.h"
#include "Spectrum.h"
#include "support/MessagePump.h"
#include "voice/model/VoiceManager.h"
#include "voice/preview/PreviewEngineState.h"
#include "voice/preview/VoiceAudition.h"

#include <gtest/gtest.h>

using namespace previewtest;

namespace
{
// Each test gets two fake device types, "Alpha" and "Beta", which both report "Speakers"; the
// device setup is a member, so it lives for the whole test.
class AudioOutput : public ::testing::Test
{
protected:
    // Shuts the voice services down and then lifts every refusal, so a device refused in one test
    // opens again in the next.
    void TearDown() override
    {
        shutdownVoiceServices();
        for (const char* name : { "Speakers", "Headphones", "Line Out" })
            hvtest::refuseAudioDevice (name, false);
    }

    // The controller is a singleton; the first call builds it.
    AudioController& audio() { return *AudioController::getInstance(); }

    ScopedTestAudio devices { { { "Alpha", { "Speakers", "Headphones" } }, { "Beta", { "Speakers", "Line Out" } } } };
};
} // namespace

TEST_F (AudioOutput, ListsEachOutputOnceUnderTheFirstTypeThatReportsIt)
{
    // Names keep the order of first appearance, and "Speakers", which both types report, appears
    // once.
    EXPECT_EQ (audio().getOutputDeviceNames(), juce::StringArray ({ "Speakers", "Headphones", "Line Out" }));
    EXPECT_EQ (audio().getDeviceTypeName ("Speakers"), "Alpha");
    EXPECT_EQ (audio().getDeviceTypeName ("Line Out"), "Beta");
    // A name that no type reports gives an empty type name.
    EXPECT_EQ (audio().getDeviceTypeName ("Nowhere"), "");

    ASSERT_TRUE (audio().selectOutputDevice ("Speakers"));
    EXPECT_EQ (audio().getDeviceManager().getCurrentAudioDeviceType(), "Alpha")
        << "a name two types report opens with the first";
}

TEST_F (AudioOutput, OpensTheChosenOutputAt44100WithTheControllerAsItsSource)
{
    ASSERT_TRUE (audio().selectOutputDevice ("Line Out"));
    EXPECT_TRUE (audio().lastError.isEmpty());
    EXPECT_EQ (audio().getOutputDeviceName(), "Line Out");
    EXPECT_EQ (audio().getDeviceManager().getCurrentAudioDeviceType(), "Beta");
    EXPECT_TRUE (hvtest::isAudioDeviceRunning());
    EXPECT_EQ (hvtest::runningAudioDeviceRate(), 44100.0) << "the device's first rate is 44.1 kHz here";
    EXPECT_TRUE (audio().isAttached());

    // The callback runs through the manager into the controller.
    PreviewEngineState::getInstance(); // prepares the ring
    std::vector<float> left;
    // One step of the test device pulls a 512-frame block through the device manager into the
    // controller's callback.
    ASSERT_TRUE (hvtest::stepRunningAudioDevice (&left));
    EXPECT_EQ (left.size(), 512u);
    // The target fill follows the block size: 2 * 512 + 20 = 1044 frames.
    EXPECT_EQ (audio().getRing().getTargetFill(), 2 * 512 + 20);
    EXPECT_EQ (audio().getRing().getOutputRate(), 44100.0);
}

TEST_F (AudioOutput, ChoosingTheSameNameAgainReopensNothing)
{
    ASSERT_TRUE (audio().selectOutputDevice ("Headphones"));
    const int opens = hvtest::audioDeviceOpens();
    // The name matches "Headphones" despite its case, so the open count does not change.
    EXPECT_TRUE (audio().selectOutputDevice ("HEADPHONES"));
    EXPECT_EQ (hvtest::audioDeviceOpens(), opens);
    EXPECT_TRUE (hvtest::isAudioDeviceRunning());
}

TEST_F (AudioOutput, AFailedChoiceKeepsItsErrorAndClearsTheChoice)
{
    ASSERT_TRUE (audio().selectOutputDevice ("Speakers"));
    // Both a refused existing device and a name no type reports must fail the same way; the
    // refusal is set on every pass and only affects "Headphones".
    for (const char* name : { "Headphones", "Not There" })
    {
        hvtest::refuseAudioDevice ("Headphones", true);
        bool reset = false;
        // The reset callback must not run inside selectOutputDevice; it runs later, when the
        // message loop is pumped.
        EXPECT_FALSE (audio().selectOutputDevice (name, [&reset] { reset = true; })) << name;
        EXPECT_TRUE (audio().lastError.isNotEmpty()) << name;
        EXPECT_EQ (audio().getOutputDeviceName(), "") << name;
        EXPECT_FALSE (hvtest::isAudioDeviceRunning()) << name;
        EXPECT_FALSE (reset) << "the list is reset later, on the message thread";
        EXPECT_TRUE (hvtest::pumpUntil ([&reset] { return reset; })) << name;
    }
    hvtest::refuseAudioDevice ("Headphones", false);
    // Once the refusal is lifted, the same choice succeeds and clears the error.
    EXPECT_TRUE (audio().selectOutputDevice ("Headphones"));
    EXPECT_TRUE (audio().lastError.isEmpty());
}

TEST_F (AudioOutput, ClosingAndReopeningFollowTheChosenOutput)
{
    // A new controller opens the default output; which test made it first
    // must not matter, so the reopen is judged by what it opens.
    auto& controller = audio();
    // The open count is taken after the controller exists, so any open it made when first built is
    // not counted.
    const int opens = hvtest::audioDeviceOpens();
    controller.reopenOutputDevice();
    EXPECT_EQ (hvtest::audioDeviceOpens(), opens) << "no output chosen yet";

    ASSERT_TRUE (audio().selectOutputDevice ("Speakers"));
    audio().closeOutputDevice();
    EXPECT_FALSE (hvtest::isAudioDeviceRunning());
    audio().reopenOutputDevice();
    EXPECT_TRUE (hvtest::isAudioDeviceRunning());
    EXPECT_EQ (audio().getOutputDeviceName(), "Speakers");
    EXPECT_TRUE (hvtest::stepRunningAudioDevice()) << "still attached";

    // A reopen that fails keeps its error for the dialog.
    audio().closeOutputDevice();
    // With the output closed and the device refused, the reopen fails and leaves an error; after
    // the refusal is lifted, a later reopen clears the error.
    hvtest::refuseAudioDevice ("Speakers", true);
    audio().reopenOutputDevice();
    EXPECT_FALSE (hvtest::isAudioDeviceRunning());
    EXPECT_TRUE (audio().lastError.isNotEmpty());
    hvtest::refuseAudioDevice ("Speakers", false);
    audio().reopenOutputDevice();
    EXPECT_TRUE (hvtest::isAudioDeviceRunning());
    EXPECT_TRUE (audio().lastError.isEmpty());

    // With no output chosen, closing leaves the manager's device alone.
    ASSERT_TRUE (audio().selectOutputDevice (""));
    auto setup = audio().getDeviceManager().getAudioDeviceSetup();
    setup.outputDeviceName = "Headphones";
    // The device is opened through the manager directly, not through the controller.
    audio().getDeviceManager().setAudioDeviceSetup (setup, false);
    audio().closeOutputDevice();
    EXPECT_TRUE (hvtest::isAudioDeviceRunning());
}

TEST_F (AudioOutput, AnotherDeviceOpenedByTheManagerBecomesTheChosenOne)
{
    ASSERT_TRUE (audio().selectOutputDevice ("Speakers"));
    int changes = 0;
    // The callback runs asynchronously, so the test pumps messages until it has counted a change.
    audio().setDeviceChangedCallback ([&changes] { ++changes; });
    auto setup = audio().getDeviceManager().getAudioDeviceSetup();
    setup.outputDeviceName = "Headphones";
    ASSERT_TRUE (audio().getDeviceManager().setAudioDeviceSetup (setup, false).isEmpty());
    EXPECT_TRUE (hvtest::pumpUntil ([&changes] { return changes > 0; }));
    EXPECT_EQ (audio().getOutputDeviceName(), "Headphones");
    // Cleared before returning, because the lambda holds a reference to the local counter.
    audio().setDeviceChangedCallback ({});
}

// A controller made as the program starts: the manager opens the default output.
AudioController& freshController()
{
    // Destroys the current controller; allowNewInstance lets getInstance build a new one, which
    // opens the default output as at start-up.
    shutdownAudio();
    AudioController::allowNewInstance();
    return *AudioController::getInstance();
}

TEST_F (AudioOutput, TheOutputOpenedAtStartUpIsTheChosenOneAndPlaysThePreview)
{
    auto& controller = freshController();
    EXPECT_EQ (controller.getOutputDeviceName(), "Speakers") << "the first type's default output";
    EXPECT_TRUE (controller.lastError.isEmpty());
    EXPECT_TRUE (controller.isAttached());
    ASSERT_TRUE (hvtest::isAudioDeviceRunning());
    EXPECT_EQ (hvtest::runningAudioDeviceRate(), 44100.0);

    // A note rendered by the engine reaches the device without any choice made.
    auto buffer = getCurrentVoice()->buffer;
    // A 16-bit sine of 25 periods of 40 samples is added to the pool; poolOffset is in bytes, so
    // halving it gives the sample index of its first frame.
    const int index = buffer->addSampleNamed (sineBytes (40, 25), 44100, 16, false);
    const uint32_t first = buffer->getSample (index)->poolOffset / 2;
    auto& engine = *PreviewEngineState::getInstance();
    // This pass takes the new pool before the note is started.
    engine.renderPass();
    // The loop covers the whole 1000-sample sine, so the voice plays without end.
    play (engine.generator, 0, { .start = first, .loopStart = first, .loopEnd = first + 1000 });
    float loudest = 0.0f;
    std::vector<float> left;
    // Each pass renders into the ring before the device pulls a block, so the loop measures what
    // the device receives.
    for (int block = 0; block < 40; ++block)
    {
        engine.renderPass();
        ASSERT_TRUE (hvtest::stepRunningAudioDevice (&left));
        for (float v : left)
            loudest = std::max (loudest, std::abs (v));
    }
    EXPECT_GT (loudest, 0.4f);

    // Leaving and entering the Voice page close and reopen it like a chosen one.
    controller.closeOutputDevice();
    EXPECT_FALSE (hvtest::isAudioDeviceRunning());
    controller.reopenOutputDevice();
    EXPECT_TRUE (hvtest::isAudioDeviceRunning());

    // A later choice works as before.
    ASSERT_TRUE (controller.selectOutputDevice ("Line Out"));
    EXPECT_EQ (controller.getDeviceManager().getCurrentAudioDeviceType(), "Beta");
    EXPECT_TRUE (hvtest::stepRunningAudioDevice());
}

TEST_F (AudioOutput, WithoutAnyOutputNothingIsChosenAndNothingAttached)
{
    // Removes all devices before the controller is built, so it finds no default output.
    hvtest::useNoAudioDevices();
    auto& controller = freshController();
    EXPECT_EQ (controller.getOutputDeviceName(), "");
    EXPECT_FALSE (controller.isAttached());
    EXPECT_FALSE (hvtest::isAudioDeviceRunning());
    controller.reopenOutputDevice();
    EXPECT_EQ (controller.getOutputDeviceName(), "");
}

TEST_F (AudioOutput, ADefaultOutputThatDoesNotOpenLeavesNoneChosen)
{
    // The default output is refused before the controller is built, so it starts with no output
    // chosen.
    hvtest::refuseAudioDevice ("Speakers", true);
    auto& controller = freshController();
    EXPECT_EQ (controller.getOutputDeviceName(), "");
    hvtest::refuseAudioDevice ("Speakers", false);
    ASSERT_TRUE (controller.selectOutputDevice ("Speakers"));
    EXPECT_TRUE (hvtest::isAudioDeviceRunning());
}

TEST_F (AudioOutput, BeforeTheRingIsReadyTheCallbackPlaysSilence)
{
    ASSERT_TRUE (audio().selectOutputDevice ("Speakers"));
    // After this, the callback must write zeros rather than read the ring.
    audio().getRing().markNotReady();
    std::vector<float> left;
    ASSERT_TRUE (hvtest::stepRunningAudioDevice (&left));
    for (float v : left)
        ASSERT_EQ (v, 0.0f);
    // Preparing again restores the ring, which the singleton keeps for later tests.
    audio().getRing().prepare();
    EXPECT_TRUE (audio().getRing().isReady());
}

// --- The pitch at the device's rate ------------------------------------------------------------------

struct RateCase
{
    double rate;
    // Frames per callback; 441 is not a power of two.
    int blockSize;
};

// Lets gtest print the case in a readable form when a test fails.
void PrintTo (const RateCase& c, std::ostream* os) { *os << c.rate << " Hz, blocks of " << c.blockSize; }

class AudioOutputPitch : public ::testing::TestWithParam<RateCase>
{
protected:
    void TearDown() override { shutdownVoiceServices(); }
};

TEST_P (AudioOutputPitch, ALoopedSineAtStepOneKeepsItsPitch)
{
    const auto c = GetParam();
    // The device offers only the case's rate, so it must open at that rate.
    ScopedTestAudio devices ({ { "Test", { "Speakers" } } }, { .rates = { c.rate }, .blockSize = c.blockSize });
    auto& audio = *AudioController::getInstance();
    ASSERT_TRUE (audio.selectOutputDevice ("Speakers"));
    ASSERT_EQ (hvtest::runningAudioDeviceRate(), c.rate);

    // 1,102.5 Hz at 44.1 kHz: 25 periods of 40 samples in the loop.
    auto buffer = getCurrentVoice()->buffer;
    // 44100 / 40 = 1102.5 Hz, the pitch the voice must keep whatever the device's rate.
    const int index = buffer->addSampleNamed (sineBytes (40, 25), 44100, 16, false);
    const uint32_t first = buffer->getSample (index)->poolOffset / 2;
    auto& engine = *PreviewEngineState::getInstance();
    engine.renderPass(); // takes the new pool
    play (engine.generator, 0, { .start = first, .loopStart = first, .loopEnd = first + 1000 });

    std::vector<float> played, left;
    // 40000 frames give the spectrum enough periods to find the peak within 3 cents.
    while (played.size() < 40000)
    {
        engine.renderPass();
        ASSERT_TRUE (hvtest::stepRunningAudioDevice (&left));
        played.insert (played.end(), left.begin(), left.end());
    }
    // What the ring held before the voice started plays first.
    played.erase (played.begin(), played.begin() + 4096);
    const double peak = spectrum::peakFrequency (played, c.rate);
    EXPECT_NEAR (spectrum::cents (peak, 1102.5), 0.0, 3.0) << peak << " Hz";
    for (float v : played)
        ASSERT_LT (std::abs (v), 0.5f) << "no gap: the ring never ran dry";
    // The sine peaks just under 0.5, so a peak above 0.48 shows the voice at full level.
    EXPECT_GT (*std::max_element (played.begin(), played.end()), 0.48f);
}

// The same pitch at the sample's own rate, at a higher device rate, and at that rate with a block
// size that is not a power of two.
INSTANTIATE_TEST_SUITE_P (AudioOutput, AudioOutputPitch,
                          ::testing::Values (RateCase { 44100, 512 }, RateCase { 48000, 512 }, RateCase { 48000, 441 }));
