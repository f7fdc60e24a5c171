// The common pages as heard: edits made through the pages change what the
// preview engine renders offline (level, mono play, bend range) and its part
// state at once.
#include "VoicePageTestSupport.h"

#include "voice/editor/VoiceEditCommonLayer.h"
#include "voice/model/WavFixtures.h"
#include "voice/preview/AudioController.h"
#include "voice/preview/PreviewEngineState.h"
#include "voice/preview/Spectrum.h"
#include "voice/preview/VoiceAudition.h"

#include <cmath>

using namespace hvtest;

namespace
{
// Both the WAV's rate and the rate the spectrum helpers are given.
constexpr double sampleRate = 44100;
// 44100 / 100 = 441 samples per second per cycle, so 441 Hz.
constexpr int period = 100; // 441 Hz, played at its unity note 69

// A looped sine of whole periods with its unity note, as a WAV file.
Bytes sineWav()
{
    // 200 periods make 20000 samples. A whole number of periods lets the loop join without a jump.
    constexpr int periods = 200;
    Bytes data;
    for (int i = 0; i < period * periods; ++i)
        wavfix::putU16 (data, (uint16_t) (int16_t) std::lround (12000 * std::sin (2 * M_PI * i / period)));
    // The sampler chunk gives unity note 69 and a loop ending at the last sample, 19999.
    return wavfix::buildWav (wavfix::formatPayload (1, 1, (uint32_t) sampleRate, 16),
                             { { "data", data }, { "smpl", wavfix::samplerPayload (69, 1, 0, period * periods - 1, 60) } });
}

double rms (const std::vector<float>& s)
{
    double sum = 0;
    for (float v : s)
        sum += (double) v * v;
    // An empty block reads as silence rather than dividing by zero.
    return s.empty() ? 0 : std::sqrt (sum / (double) s.size());
}

// The magnitude around a frequency: the strongest bin within a semitone.
double levelAt (const std::vector<double>& m, double frequency, size_t n)
{
    // Bin = f * n / rate. For 441 Hz and n = 16384, the window runs from about 416 Hz, bin 155, to
    // about 467 Hz, bin 174.
    const auto bin = [n] (double f) { return (size_t) std::lround (f * (double) n / sampleRate); };
    double best = 0;
    for (size_t k = bin (frequency / 1.0595); k <= bin (frequency * 1.0595) && k < m.size(); ++k)
        best = std::max (best, m[k]);
    return best;
}

// Note 69 is 441 Hz, matching the sample's unity. Note 57 is 220.5 Hz and note 64 about 330.4 Hz.
double noteFrequency (int note) { return 441.0 * std::pow (2.0, (note - 69) / 12.0); }

class CommonRenderTest : public VoicePageTest
{
protected:
    VoiceEditCommonLayer& area() { return page->getCommonArea(); }
    PreviewEngineState& engine() { return *PreviewEngineState::getInstance(); }

    // A new voice holding the sine, its Common area shown, the engine's render
    // thread stopped so that the test renders itself.
    void showSineVoice()
    {
        main->setPage (3);
        click (*page->getFrontPage()->getGeneralVoiceButton());
        ASSERT_TRUE (page->isVoiceOpen());
        const auto wav = sineWav();
        int layer = -1, position = -1;
        // addWaveSplit returns 0 when the sine was added.
        ASSERT_EQ (voice->addWaveSplit (wav.data(), wav.size(), "sine", 1, false, layer, position), 0);
        commitVoiceToBuffer (voice);
        page->refreshEditAreas();
        click (*page->getCommonButton());
        // With the engine's thread stopped, renderPass runs only when a test calls it, so
        // rendering is deterministic.
        voice->stopPreviewEngine();
        engine().renderPass(); // takes the new image
        drain();
    }

    void drain()
    {
        auto& ring = AudioController::getInstance()->getRing();
        std::vector<float> l (4096), r (4096);
        // Empties the ring so the next read starts with fresh frames.
        while (ring.buffered() > 0)
            ring.read (l.data(), r.data(), 4096);
    }

    // Renders and reads that many frames of the left side.
    std::vector<float> render (size_t frames)
    {
        auto& ring = AudioController::getInstance()->getRing();
        std::vector<float> out, l (512), r (512);
        // A pass may add any number of frames, so passes repeat until enough have been read. The
        // excess is then cut off.
        while (out.size() < frames)
        {
            engine().renderPass();
            const int got = ring.read (l.data(), r.data(), 512);
            out.insert (out.end(), l.begin(), l.begin() + got);
        }
        out.resize (frames);
        return out;
    }

    // Moves the page's popover for that button onto the value and closes it.
    void edit (VoiceEditCommonPage& p, juce::Button& button, int value)
    {
        click (button);
        auto* popover = p.getPopover();
        ASSERT_NE (popover, nullptr);
        const auto& items = popover->getItems();
        const auto it = std::find_if (items.begin(), items.end(), [value] (const auto& i) { return i.midiValue == value; });
        ASSERT_NE (it, items.end());
        popover->getSlider()->setValue ((double) (it - items.begin()), juce::sendNotificationSync);
        p.popoverClosed();
    }

    void releaseAll()
    {
        for (int note = 0; note < 128; ++note)
            voice->releaseAuditionNote (note);
        // One second of rendering lets the released notes fade before the ring is emptied.
        render (44100);
        drain();
    }
};

TEST_F (CommonRenderTest, APopoverMoveReachesTheEnginesPartStateAtOnce)
{
    showSineVoice();
    auto& basic = *area().getBasicPage();
    auto* resonance = basic.getValueButton (10);
    click (*resonance);
    auto* popover = basic.getPopover();
    ASSERT_NE (popover, nullptr);
    const auto& items = popover->getItems();
    // Item 27 is captioned 100 by the reversal of byte 10.
    const auto it = std::find_if (items.begin(), items.end(), [] (const auto& i) { return i.midiValue == 27; });
    popover->getSlider()->setValue ((double) (it - items.begin()), juce::sendNotificationSync);
    // The move alone must have reached the generator's part state, while the caption waits for the
    // close.
    EXPECT_EQ (engine().generator.parts[0].resonance, 27);
    EXPECT_EQ (resonance->getText(), "63");
    basic.popoverClosed();
    EXPECT_EQ (resonance->getText(), "100");
}

TEST_F (CommonRenderTest, ALowerDefaultVolumeLowersTheLevel)
{
    showSineVoice();
    auto& basic = *area().getBasicPage();
    std::vector<double> levels;
    for (const int volume : { 127, 60 })
    {
        edit (basic, *basic.getValueButton (6), volume);
        voice->startAuditionNote (69, 100);
        const auto played = render (22050);
        // The first 8192 frames are skipped, so the level is measured on the held part of the
        // note.
        levels.push_back (rms ({ played.begin() + 8192, played.end() }));
        releaseAll();
    }
    ASSERT_GT (levels[0], 0.01);
    EXPECT_LT (levels[1], levels[0] * 0.6) << levels[0] << " then " << levels[1];
}

TEST_F (CommonRenderTest, MonoPlayLetsASecondNoteCutTheFirst)
{
    showSineVoice();
    auto& keyboard = *area().getKeyboardPage();
    constexpr size_t n = 16384;
    std::vector<double> firstNoteLeft;
    // Note 57 plays for 4096 frames, then note 64 plays too. The ratio compares the first note's
    // level with the second's.
    for (const int modeId : { 1, 3 }) // Poly, then Mono
    {
        keyboard.getPlayModeCombo()->setSelectedId (modeId, juce::sendNotificationSync);
        voice->startAuditionNote (57, 100);
        render (4096);
        voice->startAuditionNote (64, 100);
        render (8192);
        const auto m = spectrum::magnitudes (render (n), n);
        firstNoteLeft.push_back (levelAt (m, noteFrequency (57), n) / levelAt (m, noteFrequency (64), n));
        releaseAll();
    }
    EXPECT_GT (firstNoteLeft[0], 0.3) << "both notes sound in Poly";
    EXPECT_LT (firstNoteLeft[1], 0.05) << "the first note is cut in Mono";
}

TEST_F (CommonRenderTest, ABendRangeOfAnOctaveMovesTheFullBendAnOctave)
{
    showSineVoice();
    auto& basic = *area().getBasicPage();
    // A bend range of 12 semitones should make the highest bend raise the pitch by 1200 cents.
    edit (basic, *basic.getValueButton (53), 12);
    voice->startAuditionNote (69, 100);
    render (8192);
    const double plain = spectrum::peakFrequency (render (32768), sampleRate);
    // 16383 is the largest 14-bit bend and 8192 the centre, which is restored before the checks.
    sendPreviewPitchBend (16383);
    render (8192);
    const double bent = spectrum::peakFrequency (render (32768), sampleRate);
    sendPreviewPitchBend (8192);
    EXPECT_NEAR (spectrum::cents (plain, 441.0), 0.0, 10.0) << plain;
    EXPECT_NEAR (spectrum::cents (bent, plain), 1200.0, 10.0) << bent;
    releaseAll();
}
} // namespace
