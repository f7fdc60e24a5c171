#pragma once
// The sample page's test fixture: a new voice or kit shown through the main
// component, filled with the fixture's splits, with the alert sound counted.
#include "VoicePageTestSupport.h"

#include "controls/AlertSound.h"
#include "voice/model/WavFixtures.h"

namespace hvtest
{
class SamplePageTest : public VoicePageTest
{
protected:
    void SetUp() override
    {
        VoicePageTest::SetUp();
        if (IsSkipped())
            return;
        setAlertSoundHandler ([this] { ++alerts; });
    }

    void TearDown() override
    {
        setAlertSoundHandler (nullptr);
        VoicePageTest::TearDown();
    }

    VoiceEditSampleLayer& area() { return page->getSampleArea(); }
    ViewComponent& view() { return area().getSplitView()->getView(); }

    // A new voice or kit from the front page, filled with the fixture's splits.
    void showNew (bool kit)
    {
        main->setPage (3);
        click (kit ? *page->getFrontPage()->getDrumKitButton() : *page->getFrontPage()->getGeneralVoiceButton());
        ASSERT_TRUE (page->isVoiceOpen());
        if (kit)
            voicefix::fillKit (*voice);
        else
            voicefix::fillVoice (*voice);
        area().refreshAll();
        commitVoiceToBuffer (voice);
        pumpMessages (20);
    }

    // A kit whose keys hold one split each (key, layer, exclusive group).
    void showKit (std::initializer_list<std::tuple<int, int, int>> keys, int selected)
    {
        main->setPage (3);
        click (*page->getFrontPage()->getDrumKitButton());
        const int sample = voice->buffer->addSampleNamed (voicefix::sampleBytes (80, 7), 44100, 16, false);
        for (const auto& [key, layer, group] : keys)
        {
            voicefix::addSplit (*voice->drumNotes[(size_t) key]->splits, voicefix::makeDrumSplit (layer, { sample }));
            voice->drumNotes[(size_t) key]->exclusiveGroup = (uint8_t) group;
        }
        voice->selectedDrumNote = (uint8_t) selected;
        area().refreshAll();
        pumpMessages (20);
    }

    std::vector<int> keysWithSplits() const
    {
        std::vector<int> keys;
        for (int k = 0; k < 128; ++k)
            if (voice->drumNotes[(size_t) k]->splits->hasAnySplit())
                keys.push_back (k);
        return keys;
    }

    int marksOnBars()
    {
        int n = 0;
        for (const auto& bar : view().getBars())
            n += bar->marks.size();
        return n;
    }

    // A click on a key of the kit's keyboard.
    void chooseKey (int key) { area().getKeyboard().setCurrentNote (key, true); }

    int alerts = 0;
};
} // namespace hvtest

namespace hvtest
{
// One sub-page of a new voice's sample area, opened on its tab, with three of
// the fixture's splits at hand.
template <typename Page>
class SubPageTest : public SamplePageTest
{
protected:
    void open (int tab, Page* (VoiceEditSampleLayer::*pageOf)() const)
    {
        showNew (false);
        click (*area().getTabButton (tab));
        pumpMessages (5);
        sub = (area().*pageOf)();
        ASSERT_NE (sub, nullptr);
        ASSERT_TRUE (sub->isVisible());
        three = { voice->voiceSplits->layers[0][0], voice->voiceSplits->layers[0][1], voice->voiceSplits->layers[3][0] };
    }

    // The splits selected, the first current, and the page reloaded.
    void select (std::vector<std::shared_ptr<SplitGroup>> splits)
    {
        view().setSplits ({}, nullptr);
        view().setSplits (splits, splits.empty() ? nullptr : splits[0]);
        sub->refreshAllControls();
    }

    // Opens the cell's popover, chooses the value and closes it.
    void choose (VoiceEditSampleSubLayer::Cell& cell, int value)
    {
        click (*cell.button);
        ASSERT_NE (sub->getValuePopover(), nullptr);
        sub->popoverValueChanged (value);
        sub->popoverClosed();
        EXPECT_EQ (sub->getValuePopover(), nullptr);
    }

    // Pixels of the hint colour in a hint box, at full and at half opacity.
    std::pair<int, int> hintPixels (int x)
    {
        const auto picture = snapshot (area());
        const auto box = juce::Rectangle<int> (x, (sub->getHeight() - 214) / 2 + 54, 300, 160) + sub->getPosition();
        const juce::Colour red (0xFFBC3D59);
        const auto back = picture.getPixelAt (box.getX(), box.getY());
        return { countPixels (picture, box, red, 8), countPixels (picture, box, back.overlaidWith (red.withAlpha (0.5f)), 8) };
    }

    static const uint8_t* bytesOf (const SplitGroup& split)
    {
        return reinterpret_cast<const uint8_t*> (&split.records.front().parameters);
    }
    static uint8_t* bytesOf (SplitGroup& split) { return reinterpret_cast<uint8_t*> (&split.records.front().parameters); }

    Page* sub = nullptr;
    std::vector<std::shared_ptr<SplitGroup>> three;
};
} // namespace hvtest
