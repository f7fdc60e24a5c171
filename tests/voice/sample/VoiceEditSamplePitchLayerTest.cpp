// The pitch sub-page on a new voice: the mode read from the key tracking and
// the cells it shows, the modes written, the original note and transposition
// that change each other, the envelope depth, and the pitch LFO switch that
// only warns.
#include "voice/editor/SamplePageTestSupport.h"

#include "shared/TextUtils.h"

using namespace hvtest;

namespace
{
class PitchPageTest : public SubPageTest<VoiceEditSamplePitchLayer>
{
protected:
    // Opens sub-page index 1 through getPitchPage.
    void open() { SubPageTest::open (1, &VoiceEditSampleLayer::getPitchPage); }

    // Sets both values that the mode is read from.
    void setTracking (SplitGroup& split, int referNote, int raw)
    {
        split.setPitchReferNote (referNote);
        split.setPitchSensitivityRaw (raw);
    }
};

TEST_F (PitchPageTest, TheModeComesFromTheKeyTrackingAndPicksTheNoteCells)
{
    open();
    const struct
    {
        const char* name;
        int referNote, raw, mode;
        // Standard is refer note 64 with raw 128, and fixed is 64 with raw 0. Any other pair, such
        // as refer 60 or raw 64, reads as assign.
        bool original, transpose, referAndSensitivity;
    } cases[] = {
        { "standard", 64, 128, VoiceEditSamplePitchLayer::standardMode, true, false, false },
        { "fixed", 64, 0, VoiceEditSamplePitchLayer::fixedMode, false, true, false },
        { "assign", 60, 128, VoiceEditSamplePitchLayer::assignMode, false, true, true },
        { "assign by sensitivity", 64, 64, VoiceEditSamplePitchLayer::assignMode, false, true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setTracking (*three[0], c.referNote, c.raw);
        // Selecting after the write makes the page read each case's new tracking.
        select ({ three[0] });
        EXPECT_EQ (sub->getPitchModeCell()->box->getSelectedId(), c.mode);
        EXPECT_EQ (sub->getOriginalNoteCell()->isVisible(), c.original);
        EXPECT_EQ (sub->getTransposeCell()->isVisible(), c.transpose);
        EXPECT_EQ (sub->getReferNoteCell()->isVisible(), c.referAndSensitivity);
        EXPECT_EQ (sub->getSensitivityCell()->isVisible(), c.referAndSensitivity);
    }
}

TEST_F (PitchPageTest, FixedAndStandardAreWrittenAssignWritesNothing)
{
    open();
    for (const auto& s : three)
        setTracking (*s, 50, 20);
    select ({ three[0], three[2] });
    auto& box = *sub->getPitchModeCell()->box;
    // Fixed writes refer 64 and raw 0 to the selected splits only, and swaps the original-note
    // cell for the transposition cell.
    box.setSelectedId (VoiceEditSamplePitchLayer::fixedMode, juce::sendNotificationSync);
    for (auto* s : { three[0].get(), three[2].get() })
    {
        EXPECT_EQ (s->pitchReferNote(), 64);
        EXPECT_EQ (s->pitchSensitivityRaw(), 0);
    }
    EXPECT_EQ (three[1]->pitchReferNote(), 50) << "not selected";
    EXPECT_FALSE (sub->getReferNoteCell()->isVisible());
    EXPECT_TRUE (sub->getTransposeCell()->isVisible());

    // Standard writes raw 128, shown as sensitivity 100, and brings back the original-note cell.
    box.setSelectedId (VoiceEditSamplePitchLayer::standardMode, juce::sendNotificationSync);
    EXPECT_EQ (three[2]->pitchSensitivityRaw(), 128);
    EXPECT_TRUE (sub->getOriginalNoteCell()->isVisible());
    EXPECT_EQ (sub->getSensitivityCell()->button->getText(), "100");

    // Assign leaves the bytes as standard left them and only shows the refer-note and sensitivity
    // cells.
    box.setSelectedId (VoiceEditSamplePitchLayer::assignMode, juce::sendNotificationSync);
    EXPECT_EQ (three[0]->pitchReferNote(), 64);
    EXPECT_EQ (three[0]->pitchSensitivityRaw(), 128);
    EXPECT_TRUE (sub->getReferNoteCell()->isVisible()) << "opened for editing";
    EXPECT_TRUE (sub->getSensitivityCell()->isVisible());
    EXPECT_FALSE (sub->getOriginalNoteCell()->isVisible());

    // A refresh rereads the bytes, so the box returns to standard and the refer cell hides again.
    sub->refresh();
    EXPECT_EQ (box.getSelectedId(), VoiceEditSamplePitchLayer::standardMode) << "the split still holds standard";
    EXPECT_FALSE (sub->getReferNoteCell()->isVisible());
}

TEST_F (PitchPageTest, SensitivityIsStoredInNineBits)
{
    open();
    setTracking (*three[0], 60, 0);
    select ({ three[0], three[1] });
    const struct
    {
        int chosen, raw;
    } cases[] = { { 100, 128 }, { -199, -255 }, { 199, 255 }, { 0, 0 } };
    for (const auto& c : cases)
    {
        choose (*sub->getSensitivityCell(), c.chosen);
        EXPECT_EQ (three[0]->pitchSensitivityRaw(), c.raw) << c.chosen;
        EXPECT_EQ (three[1]->pitchSensitivityRaw(), c.raw) << c.chosen;
        EXPECT_EQ (sub->getSensitivityCell()->button->getText(), juce::String (c.chosen));
    }
    EXPECT_EQ (sub->getPitchModeCell()->box->getSelectedId(), VoiceEditSamplePitchLayer::assignMode)
        << "the mode box waits for a reload";
}

TEST_F (PitchPageTest, TheOriginalNoteAndTheTranspositionChangeEachOther)
{
    open();
    setTracking (*three[0], 64, 128);
    select ({ three[0] });
    ASSERT_TRUE (sub->getOriginalNoteCell()->isVisible());
    click (*sub->getOriginalNoteCell()->button); // the window the note comes from needs the application
    EXPECT_EQ (sub->getNoteSelectCell(), sub->getOriginalNoteCell());
    // Choosing 60 sets the root note, and the transposition becomes 4, the two summing to 64.
    sub->noteSelected (60);
    EXPECT_EQ (voice->splitRootNote (*three[0]), 60);
    EXPECT_EQ (three[0]->transpose(), 4) << "a 44.1 kHz sample four keys below 64";
    EXPECT_EQ (sub->getOriginalNoteCell()->button->getText(), juce::String (noteNumberToName (60)));
    EXPECT_EQ (sub->getTransposeCell()->button->getText(), "4");

    // A transposition of -2 moves the shown original note to 66, again summing to 64.
    choose (*sub->getTransposeCell(), -2);
    EXPECT_EQ (three[0]->transpose(), -2);
    EXPECT_EQ (sub->getOriginalNoteCell()->button->getText(), juce::String (noteNumberToName (66)))
        << "closing the transposition reloads the original note";

    // With two splits selected, both note cells are disabled while the cent cell stays enabled.
    select ({ three[0], three[1] });
    EXPECT_FALSE (sub->getOriginalNoteCell()->isEnabled());
    EXPECT_FALSE (sub->getTransposeCell()->isEnabled());
    EXPECT_TRUE (sub->getCentCell()->isEnabled());
}

TEST_F (PitchPageTest, TheEnvelopeDepthOffersZeroToTwelveAndShowsWhatIsStored)
{
    open();
    select ({ three[0] });
    // 20 lies outside the popover's 0..12 range and is still shown as stored.
    three[0]->setPegDepth (20);
    sub->refreshAllControls();
    EXPECT_EQ (sub->getPegDepthCell()->button->getText(), "20");
    click (*sub->getPegDepthCell()->button);
    ASSERT_NE (sub->getValuePopover(), nullptr);
    EXPECT_EQ (sub->getValuePopover()->getItems().front().midiValue, 0);
    EXPECT_EQ (sub->getValuePopover()->getItems().back().midiValue, 12);
    sub->popoverValueChanged (7);
    sub->popoverClosed();
    EXPECT_EQ (three[0]->pegDepth(), 7);
    // Cent -50 is stored as its byte form 206 and shown as -50.
    choose (*sub->getCentCell(), -50);
    EXPECT_EQ (three[0]->cent(), 206);
    EXPECT_EQ (sub->getCentCell()->button->getText(), "-50");
}

TEST_F (PitchPageTest, ThePitchLfoSwitchOnlyWarnsAndTheEnvelopeSwitchHidesItsEditor)
{
    open();
    for (const auto& s : three)
    {
        s->setPegOn (1);
        bytesOf (*s)[0] |= 0x10; // the pitch LFO on
    }
    select ({ three[0], three[1] });
    EXPECT_TRUE (sub->getPlfoSwitchCell()->on->isVisible());
    EXPECT_TRUE (sub->getLfoEditor()->isVisible());
    keepPicture (snapshot (area()), "pitch_page.png");
    // The image is committed before the click, so an unchanged image proves the switch wrote
    // nothing.
    commitVoiceToBuffer (voice);
    const auto image = getSharedVoiceBuffer()->copyParameterImage();
    // Clicking the on picture raises the warning box, and both the split's bit and the image stay
    // as they were.
    click (*sub->getPlfoSwitchCell()->on);
    ASSERT_TRUE (pumpUntil ([&] { return boxes.saw ("", tr ("Voice_Sample_Warning_Plfo_Must_Enable")); }));
    EXPECT_TRUE (three[0]->plfoOn());
    EXPECT_EQ (getSharedVoiceBuffer()->copyParameterImage(), image);

    // The envelope switch turns off only the two selected splits and hides the editor, with the
    // hint at 118 drawn.
    click (*sub->getPegSwitchCell()->on);
    EXPECT_FALSE (three[0]->pegOn());
    EXPECT_FALSE (three[1]->pegOn());
    EXPECT_TRUE (three[2]->pegOn());
    EXPECT_FALSE (sub->getEnvelopeEditor()->isVisible());
    EXPECT_GT (hintPixels (118).first, 0);

    // After bit 0x10 is cleared directly and the page refreshed, it shows the off state: the LFO
    // editor and speed cell hide and the depth cell stays.
    for (const auto& s : three)
        bytesOf (*s)[0] &= ~0x10;
    sub->refresh();
    EXPECT_FALSE (sub->getLfoEditor()->isVisible());
    EXPECT_FALSE (sub->getPlfoSpeedCell()->isVisible());
    EXPECT_TRUE (sub->getPlfoDepthCell()->isVisible());
    click (*sub->getPlfoSwitchCell()->off);
    EXPECT_FALSE (three[0]->plfoOn()) << "the off picture does nothing";
}
} // namespace
