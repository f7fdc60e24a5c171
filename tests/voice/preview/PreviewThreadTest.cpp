// The render thread against the audio callback and the voice model: it fills
// the ring while it runs, the program can end in either order while both
// threads work, and a pool replaced under sounding voices is never read.
// These run under ThreadSanitizer too.
#include "voice/preview/PreviewEngineState.h"

#include "PreviewTestSupport.h"
#include "voice/model/VoiceManager.h"
#include "voice/preview/VoiceAudition.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace previewtest;

namespace
{
bool waitFor (const std::function<bool()>& condition, int timeoutMs = 5000)
{
    for (int waited = 0; ! condition(); waited += 1)
    {
        if (waited >= timeoutMs)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

// The audio thread of a test device: one block after another until stopped.
class AudioThread
{
public:
    AudioThread()
        : thread ([this] {
              while (! stop.load())
              {
                  if (hvtest::stepRunningAudioDevice())
                      blocks.fetch_add (1);
                  std::this_thread::sleep_for (std::chrono::microseconds (200));
              }
          })
    {
    }
    ~AudioThread()
    {
        stop.store (true);
        thread.join();
    }
    std::atomic<int> blocks { 0 };

private:
    std::atomic<bool> stop { false };
    std::thread thread;
};

// Eight voices over the shared buffer's last sample, for the thread to play.
int soundEightVoices (PreviewEngineState& engine, int periods)
{
    auto buffer = engine.voiceBuffer;
    const int index = buffer->addSampleNamed (sineBytes (40, periods), 44100, 16, false);
    const uint32_t first = buffer->getSample (index)->poolOffset / 2;
    const uint32_t length = uint32_t (40 * periods);
    VoiceBuffer::ImageAccess access (*buffer);
    if (access.imageChanged())
    {
        engine.reload (access.image());
        access.markImageLoaded();
    }
    for (int v = 0; v < 8; ++v)
        play (engine.generator, v,
              { .start = first + length - 1 - uint32_t (v), .loopStart = first, .loopEnd = first + length,
                .step = 65536u + 997u * uint32_t (v), .filterType = v });
    return index;
}

class PreviewThread : public ::testing::Test
{
protected:
    void TearDown() override { shutdownVoiceServices(); }
    ScopedTestAudio devices { { { "Test", { "Speakers" } } } };
};
} // namespace

TEST_F (PreviewThread, FillsTheRingWhileItRunsAndStopsWhenAsked)
{
    ASSERT_TRUE (AudioController::getInstance()->selectOutputDevice ("Speakers"));
    auto& engine = *PreviewEngineState::getInstance();
    soundEightVoices (engine, 50);
    auto& ring = AudioController::getInstance()->getRing();
    ASSERT_TRUE (hvtest::stepRunningAudioDevice()) << "the target follows the device's blocks";
    std::vector<float> left;
    while (ring.buffered() > 0) // what earlier tests left
        hvtest::stepRunningAudioDevice (&left);

    PreviewEngineState::startThread();
    EXPECT_TRUE (engine.renderThread.isThreadRunning());
    EXPECT_TRUE (waitFor ([&ring] { return ring.buffered() >= ring.getTargetFill(); }));
    PreviewEngineState::stopThread();
    EXPECT_FALSE (engine.renderThread.isThreadRunning());
    EXPECT_GE (engine.generator.getTicksRun(), 2);

    // Stopped: the callback plays what was rendered, then silence.
    ASSERT_EQ (ring.buffered(), 2 * 512 + 20);
    ASSERT_TRUE (hvtest::stepRunningAudioDevice (&left));
    EXPECT_NE (left[511], 0.0f);
    ASSERT_TRUE (hvtest::stepRunningAudioDevice (&left));
    ASSERT_TRUE (hvtest::stepRunningAudioDevice (&left));
    EXPECT_NE (left[19], 0.0f);
    for (size_t i = 20; i < left.size(); ++i)
        ASSERT_EQ (left[i], 0.0f) << i;
}

class PreviewThreadExit : public PreviewThread, public ::testing::WithParamInterface<bool>
{
};

TEST_P (PreviewThreadExit, EndsCleanlyWhileRenderingAndPlaying)
{
    const bool audioFirst = GetParam();
    ASSERT_TRUE (AudioController::getInstance()->selectOutputDevice ("Speakers"));
    soundEightVoices (*PreviewEngineState::getInstance(), 50);
    AudioThread audio;
    PreviewEngineState::startThread();
    ASSERT_TRUE (waitFor ([&audio] { return audio.blocks.load() >= 20; }));

    if (audioFirst)
    {
        shutdownAudio(); // the program's order
        EXPECT_EQ (AudioController::getInstance(), nullptr);
        EXPECT_FALSE (PreviewEngineState::getInstance()->renderThread.isThreadRunning());
        shutdownVoiceServices();
    }
    else
    {
        shutdownVoiceServices();
        const int blocks = audio.blocks.load();
        EXPECT_TRUE (waitFor ([&] { return audio.blocks.load() >= blocks + 20; })) << "the callback plays on";
        shutdownAudio();
    }
    EXPECT_FALSE (hvtest::isAudioDeviceRunning());
}

INSTANTIATE_TEST_SUITE_P (PreviewThread, PreviewThreadExit, ::testing::Bool(),
                          [] (const auto& info) { return info.param ? "AudioFirst" : "EngineFirst"; });

TEST_F (PreviewThread, APoolReplacedUnderSoundingVoicesIsNeverRead)
{
    ASSERT_TRUE (AudioController::getInstance()->selectOutputDevice ("Speakers"));
    auto& engine = *PreviewEngineState::getInstance();
    AudioThread audio;
    PreviewEngineState::startThread();
    auto buffer = engine.voiceBuffer;
    for (int round = 0; round < 60; ++round)
    {
        // Voices at the end of a large pool, then a small pool in its place.
        soundEightVoices (engine, 400 - round);
        const int blocks = audio.blocks.load();
        ASSERT_TRUE (waitFor ([&] { return audio.blocks.load() > blocks; }));
        buffer->clearSamples();
        buffer->addSampleNamed (sineBytes (40, 1 + round % 3), 44100, 16, false);
    }
    PreviewEngineState::stopThread();
}
