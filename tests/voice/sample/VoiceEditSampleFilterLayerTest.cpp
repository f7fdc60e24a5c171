// The filter sub-page on a new voice: the resonance and cutoff that limit
// each other, written to every selected split; the type box and the response
// picture; the switched blocks; the velocity-to-cutoff byte.
#include "voice/editor/SamplePageTestSupport.h"

#include "shared/TextUtils.h"
#include "voice/model/FilterCurveModel.h"

using namespace hvtest;

namespace
{
class FilterPageTest : public SubPageTest<VoiceEditSampleFilterLayer>
{
protected:
    // Opens sub-page index 2 through getFilterPage.
    void open() { SubPageTest::open (2, &VoiceEditSampleLayer::getFilterPage); }
};

TEST_F (FilterPageTest, ResonanceIsShownAndStoredFrom128Down)
{
    open();
    const struct
    {
        int stored;
        const char* shown;
    } shownCases[] = { { 128, "0" }, { 0, "128" }, { 200, "184" }, { 100, "28" } };
    select ({ three[0] });
    three[0]->setFilterCutoff (0);
    for (const auto& c : shownCases)
    {
        three[0]->setResonance (c.stored);
        sub->refreshAllControls();
        EXPECT_EQ (sub->getResonanceCell()->button->getText(), c.shown) << c.stored;
    }
    // Writing goes the other way: shown 128 stores 0 and shown 28 stores 100.
    choose (*sub->getResonanceCell(), 128);
    EXPECT_EQ (three[0]->resonanceRaw(), 0);
    choose (*sub->getResonanceCell(), 28);
    EXPECT_EQ (three[0]->resonanceRaw(), 100);
    EXPECT_EQ (sub->getResonanceCell()->button->getText(), "28");
}

TEST_F (FilterPageTest, TheCutoffTakenIsLimitedByTheResonanceAndShown)
{
    open();
    select ({ three[0] });
    three[0]->setFilterCutoff (0);
    // A stored resonance of 200 caps the cutoff taken below.
    three[0]->setResonance (200);
    sub->refreshAllControls();
    click (*sub->getCutoffCell()->button);
    auto* popover = sub->getValuePopover();
    ASSERT_NE (popover, nullptr);
    // Asking for 32767 at this resonance takes 14080 instead, and the popover moves to 14080
    // rather than keeping the entry asked for.
    sub->popoverValueChanged (32767); // the entry shown 7350
    EXPECT_EQ (three[0]->filterCutoff(), 14080);
    EXPECT_EQ (popover->getSelectedValue(), 14080) << "the popover jumps to the value taken";
    // The image is committed after the capped write. A second ask above the cap (20480) must
    // change neither the split nor the image.
    commitVoiceToBuffer (voice);
    const auto image = getSharedVoiceBuffer()->copyParameterImage();
    sub->popoverValueChanged (20480);
    EXPECT_EQ (three[0]->filterCutoff(), 14080);
    EXPECT_EQ (getSharedVoiceBuffer()->copyParameterImage(), image);
    sub->popoverClosed();
    // After closing, the cell shows the cutoff table's text for 14080.
    EXPECT_EQ (sub->getCutoffCell()->button->getText(), juce::String (effectValueText (getVoiceParameterDefinitions()->cutoffValues, true, 14080)));

    // With resonance 0 there is no cap, and on refresh the stored 1000, which is not in the table,
    // becomes the nearest entry, 1024.
    three[0]->setResonance (0);
    three[0]->setFilterCutoff (1000);
    sub->refreshAllControls();
    EXPECT_EQ (three[0]->filterCutoff(), 1024) << "the nearest entry";
    EXPECT_EQ (sub->getCutoffCell()->button->getText(), "219");
}

TEST_F (FilterPageTest, OtherSelectedSplitsGetTheValueEvenWhenTheCurrentOneHoldsIt)
{
    open();
    select (three);
    for (const auto& s : three)
        s->setResonance (0);
    // three[0], the current split, already holds 8192; choosing 8192 still writes it to the other
    // two.
    three[0]->setFilterCutoff (8192);
    three[1]->setFilterCutoff (1024);
    three[2]->setFilterCutoff (2048);
    choose (*sub->getCutoffCell(), 8192);
    for (const auto& s : three)
        EXPECT_EQ (s->filterCutoff(), 8192);

    // Shown 100 is raw 28, and it is written to all three splits whatever each held.
    three[0]->setResonance (28);
    three[1]->setResonance (0);
    three[2]->setResonance (50);
    choose (*sub->getResonanceCell(), 100);
    for (const auto& s : three)
        EXPECT_EQ (s->resonanceRaw(), 28);

    // Each split is limited by its own resonance.
    three[0]->setResonance (0);
    three[1]->setResonance (200);
    three[2]->setResonance (0);
    // With resonances 0, 200 and 0, asking for 32767 gives 32767, 14080 and 32767.
    choose (*sub->getCutoffCell(), 32767);
    EXPECT_EQ (three[0]->filterCutoff(), 32767);
    EXPECT_EQ (three[1]->filterCutoff(), 14080);
    EXPECT_EQ (three[2]->filterCutoff(), 32767);
}

TEST_F (FilterPageTest, TheTypeBoxKeepsTheHighBitsAndUnknownTypesDrawTheLowPass)
{
    open();
    select ({ three[0], three[1] });
    // All three splits get the same byte, so three[2] shows afterwards that the write did not
    // reach it.
    for (const auto& s : three)
        bytesOf (*s)[1] = 0xE0 | 3; // type 3 is not offered
    three[0]->setFilterCutoff (16384);
    three[0]->setResonance (128);
    sub->refreshAllControls();
    auto& box = *sub->getFilterTypeCell()->box;
    // With no matching item the box selects nothing. The curve view draws what a low-pass with the
    // same cutoff and resonance 0 computes.
    EXPECT_EQ (box.getSelectedId(), 0) << "no item";
    const auto drawn = sub->getCurveView()->getCurvePoints();
    // The curve model is set by hand to low-pass, cutoff 16384 and shown resonance 0 (stored 128).
    // A fresh WavComponent of the same width gives the points to compare.
    setFilterCurveType (0);
    setFilterCurveCutoff (16384);
    setFilterCurveResonance (0);
    WavComponent lowPass (sub->getCurveView()->getWidth());
    lowPass.setCurve (computeFilterCurve());
    EXPECT_EQ (drawn, lowPass.getCurvePoints());

    // Id 3 writes type 2 under the kept high bits in each selected split, and the curve becomes
    // high-pass with new points.
    box.setSelectedId (3, juce::sendNotificationSync); // high-pass
    EXPECT_EQ (bytesOf (*three[0])[1], 0xE0 | 2);
    EXPECT_EQ (bytesOf (*three[1])[1], 0xE0 | 2);
    EXPECT_EQ (bytesOf (*three[2])[1], 0xE0 | 3) << "not selected";
    EXPECT_EQ (filterCurveShape(), FilterCurveShape::highPass);
    EXPECT_NE (sub->getCurveView()->getCurvePoints(), drawn);
}

TEST_F (FilterPageTest, SwitchedOffBlocksHideTheirEditorsButNotTheirDepths)
{
    open();
    select (three);
    for (const auto& s : three)
    {
        s->setFegOn (1);
        s->setFlfoOn (1);
    }
    sub->refreshAllControls();
    EXPECT_TRUE (sub->getEnvelopeEditor()->isVisible());
    EXPECT_TRUE (sub->getLfoEditor()->isVisible());
    keepPicture (snapshot (area()), "filter_page.png");

    // Clicking the on picture turns the envelope block off in every selected split. Only its
    // editor hides; the envelope and depth cells stay.
    click (*sub->getFegSwitchCell()->on);
    for (const auto& s : three)
        EXPECT_FALSE (s->fegOn());
    EXPECT_FALSE (sub->getEnvelopeEditor()->isVisible());
    EXPECT_TRUE (sub->getEnvelopeCell()->isVisible()) << "only the editor hides";
    EXPECT_TRUE (sub->getFegDepthCell()->isVisible());
    // hintPixels(118) must report drawn pixels in its first value once the editor is gone.
    EXPECT_GT (hintPixels (118).first, 0);

    // Turning the LFO block off hides its editor, type and speed cells, and keeps the depth cell.
    click (*sub->getFlfoSwitchCell()->on);
    for (const auto& s : three)
        EXPECT_FALSE (s->flfoOn());
    EXPECT_FALSE (sub->getLfoEditor()->isVisible());
    EXPECT_FALSE (sub->getLfoTypeCell()->isVisible());
    EXPECT_FALSE (sub->getFlfoSpeedCell()->isVisible());
    EXPECT_TRUE (sub->getFlfoDepthCell()->isVisible());
    EXPECT_GT (hintPixels (555).first, 0);

    // The off picture turns the block back on in the selected splits, and the speed cell returns.
    click (*sub->getFlfoSwitchCell()->off);
    EXPECT_TRUE (three[2]->flfoOn());
    EXPECT_TRUE (sub->getFlfoSpeedCell()->isVisible());

    // With nothing selected, the LFO editor stays hidden and the note cell is disabled, and the
    // hint shows up in hintPixels' second value.
    select ({});
    EXPECT_FALSE (sub->getLfoEditor()->isVisible());
    EXPECT_FALSE (sub->getReferNoteCell()->isEnabled());
    EXPECT_GT (hintPixels (555).second, 0) << "at half opacity";
}

TEST_F (FilterPageTest, TheVelocityEditorWritesItsByteToEverySelectedSplit)
{
    open();
    select ({ three[0], three[2] });
    // Byte 139 is shown as a signed value, so 200 reads -56. Typing -1 stores 255 in both selected
    // splits but not in three[1].
    bytesOf (*three[0])[139] = 200;
    sub->refreshAllControls();
    auto& editor = *sub->getVelocityEditor();
    EXPECT_EQ (editor.getRow()->box.getText(), "-56");
    editor.getRow()->box.setText ("-1", juce::dontSendNotification);
    // commitText is called directly because setText was made without notification.
    editor.getRow()->commitText();
    EXPECT_EQ (bytesOf (*three[0])[139], 255);
    EXPECT_EQ (bytesOf (*three[2])[139], 255);
    EXPECT_NE (bytesOf (*three[1])[139], 255);
}

TEST_F (FilterPageTest, ValuesOfTheOtherButtonsReachEverySelectedSplit)
{
    open();
    select ({ three[0], three[1] });
    // Shown -199 stores -255 in the sensitivity, depth -5 stores its byte form 251, and depth 90
    // is stored as shown.
    choose (*sub->getSensitivityCell(), -199);
    choose (*sub->getFegDepthCell(), 90);
    choose (*sub->getFlfoDepthCell(), -5);
    for (int i : { 0, 1 })
    {
        EXPECT_EQ (three[(size_t) i]->filterSensitivityRaw(), -255);
        EXPECT_EQ (three[(size_t) i]->fegDepth(), 90);
        EXPECT_EQ (three[(size_t) i]->flfoDepth(), 251);
    }
    EXPECT_EQ (sub->getSensitivityCell()->button->getText(), "-199");
    EXPECT_EQ (sub->getFlfoDepthCell()->button->getText(), "-5");
    // noteSelected writes the refer note to the selected splits, checked here on three[1].
    sub->noteSelected (60);
    EXPECT_EQ (three[1]->filterReferNote(), 60);
    EXPECT_EQ (sub->getReferNoteCell()->button->getText(), juce::String (noteNumberToName (60)));
}
} // namespace
