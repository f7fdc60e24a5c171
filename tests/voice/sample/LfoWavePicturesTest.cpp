// The LFO wave box of the Pitch, Filter and Volume pages: each item's picture
// is the curve the LFO editor then draws for that wave (0 sine, 1 square,
// 2 triangle, 3 rising saw, 4 random), and choosing it stores that wave. The
// pictures are compared as drawn: the height of the line, column by column.
#include "voice/editor/SamplePageTestSupport.h"

#include <cmath>

using namespace hvtest;

namespace
{
// The line's height in each column of the area, 0 at the top and 1 at the
// bottom of the line's own range, from the pixels as much like ink as the
// weight says; resampled to 40 points.
std::vector<double> lineProfile (const juce::Image& image, juce::Rectangle<int> area,
                                 const std::function<double (juce::Colour)>& inkWeight)
{
    std::vector<double> heights;
    for (int x = area.getX(); x < area.getRight(); ++x)
    {
        double sum = 0, weight = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            const double w = inkWeight (image.getPixelAt (x, y));
            sum += w * y;
            weight += w;
        }
        if (weight > 0.3)
            heights.push_back (sum / weight);
    }
    if (heights.size() < 10)
        return {};
    const auto [low, high] = std::minmax_element (heights.begin(), heights.end());
    const double range = juce::jmax (1.0, *high - *low);
    std::vector<double> profile;
    for (int i = 0; i < 40; ++i)
    {
        const double at = (heights.size() - 1) * (i + 0.5) / 40.0;
        const auto k = (size_t) at;
        const double f = at - (double) k;
        const double h = heights[k] * (1 - f) + heights[std::min (k + 1, heights.size() - 1)] * f;
        profile.push_back ((h - *low) / range);
    }
    return profile;
}

double meanDifference (const std::vector<double>& a, const std::vector<double>& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs (a[i] - b[i]);
    return sum / (double) a.size();
}

// The grey line of an item picture (82 x 22, the line from x 6 to 76).
std::vector<double> itemProfile (const juce::Image& item)
{
    return lineProfile (item, { 8, 0, 66, item.getHeight() }, [] (juce::Colour c) {
        return juce::jlimit (0.0, 1.0, (c.getBrightness() - 0.16) / 0.41);
    });
}

// The pink wave segment the editor draws, between the end of the fade-in and the end of the wave.
std::vector<double> editorProfile (PointEditorLfoComponent& editor)
{
    const auto picture = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    const int left = (int) std::ceil (editor.pointX (1)) + 2, right = (int) editor.pointX (2) - 2;
    return lineProfile (picture, { left, 0, right - left, picture.getHeight() }, [] (juce::Colour c) {
        return juce::jlimit (0.0, 1.0, (c.getRed() - c.getGreen() - 20) / 80.0);
    });
}

struct LfoPage
{
    const char* name;
    int tab;
    VoiceEditSampleSubLayer* (*page) (VoiceEditSampleLayer&);
    VoiceEditSampleSubLayer::Cell* (*waveCell) (VoiceEditSampleLayer&);
    int lfo;
    uint8_t switchBit;
};

void PrintTo (const LfoPage& p, std::ostream* os) { *os << p.name; }

class LfoWavePictures : public SamplePageTest, public ::testing::WithParamInterface<LfoPage>
{
};
} // namespace

TEST_P (LfoWavePictures, EachItemShowsTheCurveTheEditorDrawsForItsWave)
{
    const auto& p = GetParam();
    showNew (false);
    for (auto& layer : voice->voiceSplits->layers)
        for (auto& split : layer)
            for (auto& record : split->records)
                reinterpret_cast<uint8_t*> (&record.parameters)[0] |= p.switchBit;
    area().refreshAll();
    auto split = voice->voiceSplits->layers[0][0];
    view().setSplits ({ split }, split);
    area().selectionChanged (1);
    click (*area().getTabButton (p.tab));
    pumpMessages (10);
    auto* page = p.page (area());
    auto* cell = p.waveCell (area());
    ASSERT_NE (cell, nullptr);
    auto& combo = *cell->combo;
    auto& editor = *page->getLfoEditor();
    ASSERT_TRUE (editor.isVisible());
    ASSERT_TRUE (cell->isVisible());
    ASSERT_EQ (split->lfoWave (p.lfo), 0) << "a new split's wave";

    // The wave drawn wide, with no delay and no fade-in, so its shape can be read.
    editor.setSize (900, 300);
    LfoPointMap points;
    points[0] = LfoPointInfo (0, "", "", "", 0);
    points[1] = LfoPointInfo (1, "", "", "", 0);
    points[2] = LfoPointInfo (2, "", "", "", 127);

    // What a new split shows in the box is the sine the editor draws.
    editor.setPoints (points, split->lfoWave (p.lfo));
    const auto shownFirst = itemProfile (combo.getSelectionButton()->getNormalImage());
    ASSERT_FALSE (shownFirst.empty());
    EXPECT_LT (meanDifference (shownFirst, editorProfile (editor)), 0.05);

    std::vector<std::vector<double>> drawn, items;
    for (int wave = 0; wave < 5; ++wave)
    {
        SCOPED_TRACE (wave);
        combo.setSelectedIndex (wave, true);
        EXPECT_EQ (split->lfoWave (p.lfo), wave) << "the item chosen is the wave stored";
        EXPECT_EQ (editor.getWave(), wave);
        editor.setPoints (points, wave);
        items.push_back (itemProfile (combo.getSelectionButton()->getNormalImage()));
        drawn.push_back (editorProfile (editor));
        ASSERT_EQ (items.back().size(), 40u);
        ASSERT_EQ (drawn.back().size(), 40u);
    }
    // Each periodic item is its own wave's curve, closer to it than to any other.
    for (int wave = 0; wave < 4; ++wave)
    {
        SCOPED_TRACE (wave);
        const double own = meanDifference (items[(size_t) wave], drawn[(size_t) wave]);
        EXPECT_LT (own, 0.05);
        for (int other = 0; other < 4; ++other)
            if (other != wave)
                EXPECT_LT (own, meanDifference (items[(size_t) wave], drawn[(size_t) other])) << "against " << other;
    }
    // The random item is none of the periodic curves.
    for (int other = 0; other < 4; ++other)
        EXPECT_GT (meanDifference (items[4], drawn[(size_t) other]), 0.08) << other;
}

INSTANTIATE_TEST_SUITE_P (
    Pages, LfoWavePictures,
    ::testing::Values (
        LfoPage { "Pitch", 1, [] (VoiceEditSampleLayer& a) -> VoiceEditSampleSubLayer* { return a.getPitchPage(); },
                  [] (VoiceEditSampleLayer& a) { return a.getPitchPage()->getLfoTypeCell(); }, 0, 0x10 },
        LfoPage { "Filter", 2, [] (VoiceEditSampleLayer& a) -> VoiceEditSampleSubLayer* { return a.getFilterPage(); },
                  [] (VoiceEditSampleLayer& a) { return a.getFilterPage()->getLfoTypeCell(); }, 1, 0x20 },
        LfoPage { "Volume", 3, [] (VoiceEditSampleLayer& a) -> VoiceEditSampleSubLayer* { return a.getVolumePage(); },
                  [] (VoiceEditSampleLayer& a) { return a.getVolumePage()->getLfoTypeCell(); }, 2, 0x40 }),
    [] (const auto& info) { return std::string (info.param.name); });
