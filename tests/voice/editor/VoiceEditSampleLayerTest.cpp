// The sample page through the main component: Solo and Mute, the drum key
// being edited, drum-key transposition, the Delete and select-all keys, the
// played-note reports, the connected keyboard's range, the audition velocity
// and its popover, and reports that arrive after the page is gone.
#include "SamplePageTestSupport.h"
#include "voice/sample/SampleTestSupport.h"

#include "controls/AlertSound.h"
#include "shared/TextUtils.h"
#include "voice/model/QRN_Parameter_R8.h"
#include "voice/model/WavFixtures.h"
#include "voice/sample/VoiceEditSampleBasicLayer.h"
#include "voice/sample/VoiceEditSamplePitchLayer.h"

#include <cstring>

#include <thread>

using namespace hvtest;

namespace
{
// The number of records the committed parameter image plays.
int playedRecords()
{
    // Works on a copy of the committed parameter image and steps through it 8 bytes at a time.
    // Each step is counted before its flag is tested, so the record that carries the flag is
    // included and also ends the walk. If the third record has bit 23 set, the result is 3. A
    // trailing piece shorter than 8 bytes is never read, and an empty image gives 0.
    const auto image = getSharedVoiceBuffer()->copyParameterImage();
    int heads = 0;
    // The at + 8 bound keeps all four bytes of the word, and the rest of the record, inside the
    // image.
    for (size_t at = 0; at + 8 <= image.size(); at += 8)
    {
        ++heads;
        // Builds the word little-endian from the record's first four bytes. The top byte is
        // widened to uint32_t before the 24-bit shift, so its high bit lands in an unsigned word
        // and not in the sign of an int.
        const uint32_t word = image[at] | (image[at + 1] << 8) | (image[at + 2] << 16) | ((uint32_t) image[at + 3] << 24);
        // A set bit 23 stops the count after this record, whatever bytes follow it.
        if ((word & (1u << 23)) != 0)
            break;
    }
    return heads;
}

// Flattens the flags layer by layer, then split by split within each layer. Index order is
// therefore layer order first, so { 0, 0, 1, 1 } in a voice whose layer 0 holds two splits means
// the two splits after layer 0 are excluded.
std::vector<int> excludedFlags (const R8iInfoUse& splits)
{
    std::vector<int> flags;
    for (const auto& layer : splits.layers)
        for (const auto& split : layer)
            flags.push_back (split->excluded);
    return flags;
}

// Registers on the current voice when constructed and unregisters when destroyed, so only note-ons
// raised while the object is in scope are recorded. The note number is dropped and just the
// velocity is kept.
struct HeardVelocities : GeneratorDelegate
{
    HeardVelocities() { getCurrentVoice()->addGeneratorDelegate (this); }
    ~HeardVelocities() override { getCurrentVoice()->removeGeneratorDelegate (this); }
    void generatorNoteOn (int, int velocity) override { velocities.push_back (velocity); }
    std::vector<int> velocities;
};


// --- Listen mode ----------------------------------------------------------------------------------

TEST_F (SamplePageTest, SoloAndMuteFlagTheSplitsAndTheActiveToggleClearsThem)
{
    // The fixture voice has four splits: two on layer 0, then one each on layers 3 and 5, as the
    // flag vectors and messages below show.
    showNew (false);
    const auto& splits = *voice->voiceSplits;
    EXPECT_EQ (excludedFlags (splits), (std::vector<int> { 0, 0, 0, 0 })) << "the fixture's excluded split cleared";
    view().selectLayer (0);
    ASSERT_EQ (area().getSelectedSplits().size(), 2u);

    // Solo is listen mode 1 and excludes every split outside the selection. Here that is the last
    // two flattened entries, leaving layer 0's mono and stereo splits: 1 + 2 = 3 played records.
    click (*area().getSoloButton());
    EXPECT_EQ (area().getListenMode(), 1);
    EXPECT_TRUE (area().getSoloButton()->getToggleState());
    EXPECT_EQ (excludedFlags (splits), (std::vector<int> { 0, 0, 1, 1 }));
    EXPECT_EQ (playedRecords(), 3) << "the mono and the stereo split of layer 0";

    // Mute is mode 2 and inverts the choice: the selected pair is excluded. The two unselected
    // splits left hold 2 records between them.
    click (*area().getMuteButton());
    EXPECT_EQ (area().getListenMode(), 2);
    EXPECT_FALSE (area().getSoloButton()->getToggleState());
    EXPECT_EQ (excludedFlags (splits), (std::vector<int> { 1, 1, 0, 0 }));
    EXPECT_EQ (playedRecords(), 2);

    // Clicking the lit Mute again returns to mode 0. Every flag clears and the image is rebuilt
    // with all 3 + 2 = 5 records.
    click (*area().getMuteButton());
    EXPECT_EQ (area().getListenMode(), 0);
    EXPECT_FALSE (area().getMuteButton()->getToggleState());
    EXPECT_EQ (excludedFlags (splits), (std::vector<int> { 0, 0, 0, 0 })) << "every flag byte cleared";
    EXPECT_EQ (playedRecords(), 5) << "the image was rebuilt with every split";
}

TEST_F (SamplePageTest, WithSoloOnANewSelectionIsAppliedAtOnce)
{
    showNew (false);
    view().selectLayer (0);
    click (*area().getSoloButton());
    // The solo from layer 0 carries over: selecting layer 3 re-flags at once. Only the third
    // flattened entry stays played, and it holds one record.
    view().selectLayer (3);
    EXPECT_EQ (excludedFlags (*voice->voiceSplits), (std::vector<int> { 1, 1, 0, 1 }));
    EXPECT_EQ (playedRecords(), 1);
}

TEST_F (SamplePageTest, InAKitSoloAndMuteFlagTheSplitsOfEveryKey)
{
    // In a kit the flags are set on the splits of every drum key, not only the key shown. Key 36
    // has one split and key 38 has two.
    showNew (true);
    chooseKey (36);
    ASSERT_EQ (area().getSelectedSplits().size(), 1u) << "the first bar of the key is selected";

    click (*area().getSoloButton());
    EXPECT_EQ (excludedFlags (*voice->drumNotes[36]->splits), std::vector<int> { 0 });
    EXPECT_EQ (excludedFlags (*voice->drumNotes[38]->splits), (std::vector<int> { 1, 1 }));

    click (*area().getMuteButton());
    EXPECT_EQ (excludedFlags (*voice->drumNotes[36]->splits), std::vector<int> { 1 });
    EXPECT_EQ (excludedFlags (*voice->drumNotes[38]->splits), (std::vector<int> { 0, 0 }));

    // Mute stays active across the key change and follows the new selection: key 38's first bar is
    // selected, so its first split is muted and key 36 is played again.
    chooseKey (38);
    EXPECT_EQ (excludedFlags (*voice->drumNotes[36]->splits), std::vector<int> { 0 }) << "another key, another selection";
    EXPECT_EQ (excludedFlags (*voice->drumNotes[38]->splits), (std::vector<int> { 1, 0 }));
}

// --- The drum key being edited ------------------------------------------------------------------------

TEST_F (SamplePageTest, AKitShowsItsKeysAndKeyZeroHasNoBarsAndNoAdd)
{
    // The kit fixture gives sounds to keys 36 and 38 only; 38 carries exclusive group 3, which the
    // keyboard shows as its mark.
    showNew (true);
    auto& keyboard = area().getKeyboard();
    EXPECT_TRUE (keyboard.isDrumMode());
    EXPECT_TRUE (keyboard.hasSound (36));
    EXPECT_TRUE (keyboard.hasSound (38));
    EXPECT_FALSE (keyboard.hasSound (40));
    EXPECT_EQ (keyboard.getNoteMark (38), 3) << "the exclusive group";
    EXPECT_TRUE (area().getNoteCaption()->isVisible());
    EXPECT_TRUE (area().getNoteNameLabel()->isVisible());

    // Key 0 has no split set. No bars are shown, and both Add and Delete are disabled for it.
    chooseKey (0);
    EXPECT_EQ (view().getSplitSet(), nullptr);
    EXPECT_TRUE (view().getBars().empty());
    EXPECT_FALSE (area().getAddButton()->isEnabled());
    EXPECT_FALSE (area().getDeleteButton()->isEnabled());
    // Names put key 0 at C-1, so 36 is C2 and 38 is D2.
    EXPECT_EQ (area().getNoteNameLabel()->getText(), "C-1");

    chooseKey (38);
    EXPECT_EQ (view().getBars().size(), 2u);
    EXPECT_TRUE (area().getAddButton()->isEnabled());
    EXPECT_TRUE (area().getDeleteButton()->isEnabled());
    EXPECT_EQ (area().getNoteNameLabel()->getText(), "D2");
    // The sample label shows the first split of the key's first layer.
    EXPECT_EQ (area().getSampleNameLabel()->getText(), voice->drumNotes[38]->splits->layers[0][0]->sampleName());
}

TEST_F (SamplePageTest, AVoiceHidesTheDrumKeyAndShowsTheSpecialKeyAndHeldKeys)
{
    showNew (false);
    EXPECT_FALSE (area().getNoteCaption()->isVisible());
    EXPECT_FALSE (area().getNoteBox()->isVisible());
    EXPECT_FALSE (area().getNoteNameLabel()->isVisible());
    EXPECT_FALSE (area().getKeyboard().isDrumMode());
    EXPECT_TRUE (area().getAddButton()->isEnabled());
    EXPECT_FALSE (area().getDeleteButton()->isEnabled()) << "nothing selected";

    // Sets bit 0 of common byte 65, which the keyboard then shows as the special-key mark. The
    // sounding-note entry for 50 makes that key show as pressed.
    voice->common[65] |= 1;
    voice->soundingNotes[50] = 50;
    area().refreshKeyboard();
    EXPECT_TRUE (area().getKeyboard().isSpecialKeyMarked());
    EXPECT_TRUE (area().getKeyboard().isNotePressed (50));
    // Writes 0xFF back into the entry once checked, undoing the held key set above.
    voice->soundingNotes[50] = 0xFF;
}

// --- Transposing drum keys -------------------------------------------------------------------------------

TEST_F (SamplePageTest, DrumKeysMoveWithTheirGroupsAndTheSelectedKeyFollows)
{
    // Each entry is key, layer, exclusive group; key 10 is being edited.
    showKit ({ { 10, 0, 2 }, { 12, 0, 5 }, { 20, 5, 0 } }, 10);
    // A shift of +2 takes 10, 12 and 20 to 12, 14 and 22. Each key's group travels with it, so the
    // old key 10 is left with group 0 and the edited key becomes 12.
    area().transposeDrumNotes (2);
    EXPECT_EQ (alerts, 0);
    EXPECT_EQ (keysWithSplits(), (std::vector<int> { 12, 14, 22 })) << "a key with splits only on layer 5 moves too";
    EXPECT_EQ (voice->drumNotes[12]->exclusiveGroup, 2);
    EXPECT_EQ (voice->drumNotes[14]->exclusiveGroup, 5);
    EXPECT_EQ (voice->drumNotes[10]->exclusiveGroup, 0);
    EXPECT_EQ (voice->selectedDrumNote, 12);
    auto& keyboard = area().getKeyboard();
    EXPECT_EQ (keyboard.getCurrentNote(), 12);
    EXPECT_FALSE (keyboard.hasSound (10));
    EXPECT_TRUE (keyboard.hasSound (22));
    EXPECT_EQ (keyboard.getNoteMark (14), 5);
    EXPECT_EQ (view().getSplitSet(), voice->drumNotes[12]->splits) << "the moved key is shown";

    // Shifting back by 2 restores the original keys and puts group 2 on key 10 again.
    area().transposeDrumNotes (-2);
    EXPECT_EQ (keysWithSplits(), (std::vector<int> { 10, 12, 20 }));
    EXPECT_EQ (voice->drumNotes[10]->exclusiveGroup, 2);
}

// One refused case: the test-name suffix, the second key placed in the kit, and the shift tried.
struct RefusedShift
{
    const char* name;
    int key, shift;
};

class DrumShiftRefused : public SamplePageTest, public ::testing::WithParamInterface<RefusedShift>
{
};

TEST_P (DrumShiftRefused, WithOneAlertAndNoChange)
{
    const auto& c = GetParam();
    // Key 40 sits on layer 0 in group 1, and the case key on layer 2 in group 4. Every listed
    // shift takes the case key to 0 (1 − 1, 2 − 2) or to 128 (120 + 8). The whole transpose is
    // refused, including key 40's otherwise valid move.
    showKit ({ { 40, 0, 1 }, { c.key, 2, 4 } }, 40);
    area().transposeDrumNotes (c.shift);
    EXPECT_EQ (alerts, 1);
    // Both keys must stay where they were; the expected list names the lower key first.
    EXPECT_EQ (keysWithSplits(), (std::vector<int> { std::min (40, c.key), std::max (40, c.key) }));
    EXPECT_EQ (voice->drumNotes[(size_t) c.key]->exclusiveGroup, 4);
    EXPECT_EQ (voice->selectedDrumNote, 40);
}

const RefusedShift refusedShifts[] = {
    { "KeyOneDown", 1, -1 },
    { "KeyHundredTwentyUpEight", 120, 8 },
    { "KeyTwoDownTwo", 2, -2 },
};

// The case's name becomes the test's suffix in place of the numeric index.
INSTANTIATE_TEST_SUITE_P (Cases, DrumShiftRefused, ::testing::ValuesIn (refusedShifts),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (SamplePageTest, RefusedSplitTransposeSoundsTheAlert)
{
    showNew (false);
    view().selectLayer (0);
    // With layer 0 selected, moving its splits up one is refused, and the refusal sounds exactly
    // one alert.
    area().transposeSplits (1);
    EXPECT_EQ (alerts, 1);
}

TEST_F (SamplePageTest, ATransposeRefreshesThePitchPageAndAChangedSplitTheBasicNoteRange)
{
    showNew (false);
    view().selectLayer (3);
    const auto bar = area().getCurrentSplit();
    ASSERT_NE (bar, nullptr);
    auto* pitch = area().getPitchPage();
    // The transpose is read before the shift so the expected value, before + 1, holds whatever the
    // fixture stores.
    const int before = bar->split->transpose();
    area().transposeSplits (1);
    ASSERT_EQ (alerts, 0);
    ASSERT_EQ (bar->split->transpose(), before + 1);
    // The pitch sub-page's transpose cell is refreshed by the move even though it is not the page
    // on show.
    EXPECT_EQ (pitch->getTransposeCell()->button->getText(), juce::String (before + 1));

    // The view reports a range it changed: the current split's range is shown anew.
    auto* basic = area().getBasicPage();
    // Lowers the split's top key by one outside the page, then reports it as the split view would.
    // The basic page's note-range text must then end with the new top key's name.
    bar->split->setKeyHigh (bar->split->keyHigh() - 1);
    area().splitChanged (bar->split);
    EXPECT_TRUE (basic->getNoteRangeCell()->value->getText().endsWith (juce::String (noteNumberToName (bar->split->keyHigh()))))
        << basic->getNoteRangeCell()->value->getText();
}

// --- Keys and deleting --------------------------------------------------------------------------------------

TEST_F (SamplePageTest, CtrlASelectsEveryBarAndDeleteAsksBeforeRemovingThem)
{
    showNew (false);
    // Ctrl+A is consumed and selects all four bars; it also sets a current split.
    EXPECT_TRUE (area().keyPressed (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (area().getSelectedSplits().size(), 4u);
    EXPECT_NE (area().getCurrentSplit(), nullptr);

    // A plain 'a' and Ctrl+Delete are both left unconsumed. The pumped messages let any box that
    // was wrongly opened show up before the check.
    EXPECT_FALSE (area().keyPressed (juce::KeyPress ('a', {}, 'a')));
    EXPECT_FALSE (area().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey, juce::ModifierKeys::ctrlModifier, 0)));
    pumpMessages (50);
    EXPECT_TRUE (boxes.seen.isEmpty()) << "Delete with Ctrl held does nothing";
    EXPECT_EQ (playedRecords(), 5);

    // Registers YES in advance for the confirm box keyed Split_Delete_Hint. The box opens through
    // the message loop, so the test waits for it and then pumps more so the deletion can land.
    boxes.answer ("Split_Delete_Hint", "YES");
    EXPECT_TRUE (area().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    ASSERT_TRUE (pumpUntil ([&] { return ! boxes.seen.isEmpty(); }));
    pumpMessages (30);
    EXPECT_TRUE (boxes.sawKey ("Confirm", "Split_Delete_Hint"));
    EXPECT_FALSE (voice->voiceSplits->hasAnySplit());
    EXPECT_TRUE (view().getBars().empty());
    // With no splits left, the image plays no record and Delete disables itself.
    EXPECT_EQ (playedRecords(), 0);
    EXPECT_FALSE (area().getDeleteButton()->isEnabled());
}

TEST_F (SamplePageTest, DeleteAnsweredNoOrWithoutSelectionKeepsTheSplits)
{
    showNew (false);
    // With nothing selected, Delete opens no question at all.
    click (*area().getDeleteButton());
    pumpMessages (50);
    EXPECT_TRUE (boxes.seen.isEmpty()) << "nothing selected: no question";

    view().selectLayer (3);
    // No answer is registered for this box, which the test name treats as No; all four splits are
    // still counted afterwards.
    click (*area().getDeleteButton());
    ASSERT_TRUE (pumpUntil ([&] { return ! boxes.seen.isEmpty(); }));
    pumpMessages (30);
    EXPECT_EQ (excludedFlags (*voice->voiceSplits).size(), 4u);
}

TEST_F (SamplePageTest, DeletingTheLastSplitsOfADrumKeyClearsItsMark)
{
    showNew (true);
    // Key 36's one split is its only split, so deleting the selection empties the key. Its
    // keyboard mark goes, while key 38 keeps its own.
    chooseKey (36);
    boxes.answer ("Split_Delete_Hint", "YES");
    area().deleteSelectedSplits();
    ASSERT_TRUE (pumpUntil ([&] { return ! voice->drumNotes[36]->splits->hasAnySplit(); }));
    EXPECT_FALSE (area().getKeyboard().hasSound (36));
    EXPECT_TRUE (area().getKeyboard().hasSound (38));
}

// --- Played notes -------------------------------------------------------------------------------------------------

TEST_F (SamplePageTest, PlayedNotesMarkTheBarsOfTheKeyBeingEditedOnly)
{
    showNew (true);
    chooseKey (36);
    // Reports arrive through the message loop, hence the pump after each one. A note for key 40
    // marks nothing while key 36 is being edited.
    voice->notifyGeneratorNoteOn (40, 100);
    pumpMessages (30);
    EXPECT_EQ (marksOnBars(), 0) << "key 40 of a kit edited at key 36";
    voice->notifyGeneratorNoteOn (36, 100);
    pumpMessages (30);
    EXPECT_EQ (marksOnBars(), 1);
    // The matching note-off takes the mark away again.
    voice->notifyGeneratorNoteOff (36);
    pumpMessages (30);
    EXPECT_EQ (marksOnBars(), 0);
}

TEST_F (SamplePageTest, InAVoiceEveryBarHoldingTheKeyIsMarkedUntilTheImageChanges)
{
    showNew (false);
    // In a voice every bar whose key range holds 40 is marked. Per the message that is three bars:
    // layer 0's low split, layer 3 and layer 5.
    voice->notifyGeneratorNoteOn (40, 100);
    pumpMessages (30);
    EXPECT_EQ (marksOnBars(), 3) << "layer 0's low split, layer 3 and layer 5";
    // A changed-generator report clears all marks, even with no note-off.
    voice->notifyGeneratorChanged();
    pumpMessages (30);
    EXPECT_EQ (marksOnBars(), 0);
}

TEST_F (SamplePageTest, ReportsPendingWhenThePageIsDestroyedAreDropped)
{
    showNew (false);
    // A second page is built on the same parent and fully set up, so it is registered for reports
    // like the shown one.
    auto other = std::make_unique<VoiceEditSampleLayer> (*page);
    other->setBounds (0, 40, 1110, 640);
    other->buildContent();
    other->refreshAll();
    // The SafePointer turns null once the component is deleted, so the test can check that the
    // second page is gone.
    juce::Component::SafePointer<VoiceEditSampleLayer> watch (other.get());

    // From another thread, as the voice model may report.
    std::thread reporter ([this] {
        voice->notifyGeneratorNoteOn (40, 100);
        voice->notifyGeneratorNoteOff (40);
        voice->notifyGeneratorChanged();
        voice->notifyRealTimeVelocityChanged();
    });
    reporter.join();
    other.reset();
    pumpMessages (50);
    EXPECT_TRUE (watch == nullptr);
    // The note-on was followed by a note-off and a changed report, so the shown page ends with no
    // marks.
    EXPECT_EQ (marksOnBars(), 0) << "the page still shown took its reports";
}

// --- The connected keyboard's range -------------------------------------------------------------------------------

TEST_F (SamplePageTest, TheRangeBarSpansEveryKeyUnlinkedAndTheKeyboardsLimitsLinked)
{
    showNew (false);
    auto& keyboard = area().getKeyboard();
    // Turns a key span into the rectangle the range bar should fill. The keyboard sits 28 px in
    // from the area's left, and the bar is 4 px high at y = 3.
    const auto spanOf = [&] (int low, int high) {
        const int left = 28 + (int) keyboard.getKeyLeft (low);
        return juce::Rectangle<int> (left, 3, 28 + (int) keyboard.getKeyRight (high) - left, 4);
    };
    // Without a link to the device the bar spans every key, 0 to 127.
    EXPECT_EQ (area().getRangeBar(), spanOf (0, 127));

    ASSERT_TRUE (rig->device().setLink (true));
    // The device's limits arrive asynchronously; a low key other than 0 is the sign they have been
    // applied.
    ASSERT_TRUE (pumpUntil ([&] { return area().getDeviceLowKey() != 0; }));
    EXPECT_EQ (area().getDeviceLowKey(), 21);
    EXPECT_EQ (area().getDeviceHighKey(), 108);
    EXPECT_EQ (area().getRangeBar(), spanOf (21, 108));
    const auto picture = snapshot (area());
    const juce::Colour red (0xFFBC3D59);
    // A pixel 2 px inside the bar's left end is red, and one 3 px to the left of it is not, so the
    // bar starts where spanOf puts it.
    EXPECT_EQ (picture.getPixelAt (spanOf (21, 108).getX() + 2, 4), red);
    EXPECT_NE (picture.getPixelAt (spanOf (21, 108).getX() - 3, 4), red);

    ASSERT_TRUE (rig->device().setLink (false));
    // Unlinking sets the low key back to 0, and the bar again spans the whole keyboard.
    ASSERT_TRUE (pumpUntil ([&] { return area().getDeviceLowKey() == 0; }));
    EXPECT_EQ (area().getRangeBar(), spanOf (0, 127));
}

// --- Audition velocity -----------------------------------------------------------------------------------------------

TEST_F (SamplePageTest, TheChosenVelocityPlaysAtOnceAndTheButtonShowsItOnClose)
{
    showNew (false);
    auto& button = *area().getVelocityButton();
    EXPECT_EQ (button.getText(), "100");
    click (button);
    auto* popover = area().getPopover();
    ASSERT_NE (popover, nullptr);
    EXPECT_EQ (popover->getSelectedValue(), 100);
    // The popover's bubble is centred on the button it came from.
    EXPECT_EQ (popover->getBubble()->getBounds().getCentre(), button.getBounds().getCentre());

    // Slider value 76 gives audition velocity 77; the slider runs one below the velocity. The
    // button keeps showing 100 while the popover is open.
    popover->getSlider()->setValue (76.0, juce::sendNotificationSync);
    EXPECT_EQ (voice->auditionVelocity, 77);
    EXPECT_EQ (button.getText(), "100") << "shown when the popover closes";

    // The press plays at the audition velocity, not the 1 passed. The second call, with 0, adds no
    // note-on, so exactly one velocity, 77, is heard.
    HeardVelocities heard;
    area().getKeyboard().setNotePressed (60, 1, true);
    area().getKeyboard().setNotePressed (60, 0, true);
    EXPECT_EQ (heard.velocities, std::vector<int> { 77 });

    // A click at a point outside the bubble closes the popover, and only then does the button take
    // the new value.
    peerClick (*popover, { 600, 500 });
    EXPECT_EQ (area().getPopover(), nullptr);
    EXPECT_EQ (button.getText(), "77");
}

TEST_F (SamplePageTest, AVelocityChangedElsewhereClosesThePopoverAndIsShown)
{
    showNew (false);
    click (*area().getVelocityButton());
    ASSERT_NE (area().getPopover(), nullptr);
    // Another thread sets 90; once its report is pumped, the open popover is closed and the button
    // shows 90.
    std::thread other ([this] { voice->setAuditionVelocity (90, true); });
    other.join();
    pumpMessages (30);
    EXPECT_EQ (area().getPopover(), nullptr);
    EXPECT_EQ (area().getVelocityButton()->getText(), "90");
}

// --- Tabs and hints -----------------------------------------------------------------------------------------------

TEST_F (SamplePageTest, OneSubPageShowsForTheTabChosen)
{
    showNew (false);
    EXPECT_TRUE (area().getBasicPage()->isVisible());
    // The filter tab is index 2. Choosing it hides the basic page and moves the toggle from tab 0
    // to tab 2.
    click (*area().getTabButton (VoiceEditSampleLayer::filterTabIndex));
    EXPECT_EQ (area().getCurrentTab(), 2);
    EXPECT_TRUE (area().getFilterPage()->isVisible());
    EXPECT_FALSE (area().getBasicPage()->isVisible());
    EXPECT_TRUE (area().getTabButton (2)->getToggleState());
    EXPECT_FALSE (area().getTabButton (0)->getToggleState());
    // Sub-pages fill the bottom 382 px of the 640 px high area, across its full 1110 px width.
    EXPECT_EQ (area().getFilterPage()->getBounds(), juce::Rectangle<int> (0, 640 - 382, 1110, 382));
}

TEST_F (SamplePageTest, TheEdgeHintSitsBesideThePointOnEitherSide)
{
    showNew (false);
    auto* hint = area().getHintLabel();
    // Hint coordinates are given in split-view space; the label is placed in area space, offset by
    // the view's position.
    const auto origin = area().getSplitView()->getPosition();
    // "Left" puts the hint's right edge on the point, and "Right" puts its left edge there.
    area().showHint ("C4", 200, 36, "Left");
    EXPECT_TRUE (hint->isVisible());
    EXPECT_EQ (hint->getText(), "C4");
    EXPECT_EQ (hint->getRight(), origin.x + 200);
    EXPECT_EQ (hint->getY(), origin.y + 36);
    area().showHint ("D4", 200, 36, "Right");
    EXPECT_EQ (hint->getX(), origin.x + 200);
    // "Middle" puts the left edge 50 px left of the point: 200 − 50 = 150.
    area().showHint ("E4", 200, 36, "Middle");
    EXPECT_EQ (hint->getX(), origin.x + 150);
    area().hideHint();
    EXPECT_FALSE (hint->isVisible());
}

// --- Pictures -----------------------------------------------------------------------------------------------------

TEST_F (SamplePageTest, TheVelocityCaptionFitsItsBoxInEveryLanguage)
{
    showNew (false);
    ScopedLanguage language;
    auto& caption = *area().getVelocityCaption();
    // Language indices run from 1 to languageCount inclusive.
    for (int index = 1; index <= LanguageManager::languageCount; ++index)
    {
        language.set (index);
        // As drawn: the label shrinks its font down to a limit to fit.
        const auto text = tr ("Voice_Param_Name_RealTime_Vel");
        const auto width = (float) caption.getTextArea().getWidth();
        // The caption's text, shrunk the way the label shrinks it, must fit the text area's width
        // with half a pixel to spare.
        EXPECT_LE (fontToFit (caption.getLabelFont(), text, width).getStringWidthFloat (text), width + 0.5f)
            << index << " " << text;
    }
}

TEST_F (SamplePageTest, PicturesOfTheSampleAreaForAVoiceAndAnOpenPopover)
{
    showNew (false);
    view().selectLayer (0);
    // Solo is switched on so the picture shows its drawn-on state.
    click (*area().getSoloButton());
    pumpMessages (50);
    const auto voicePicture = keepPicture (*main, "sample_page_voice.png");
    const auto accent = juce::Colour (voiceAccentColour);
    // The area sits at (170, 40) inside the main component, so every area coordinate here is
    // shifted by that offset into the picture.
    EXPECT_EQ (voicePicture.getPixelAt (170 + 500, 40 + 214), accent) << "the line above the tabs";
    EXPECT_GT (countPixels (voicePicture, area().getSoloButton()->getBounds() + juce::Point<int> (170, 40), accent), 20)
        << "Solo drawn on";

    click (*area().getVelocityButton());
    pumpMessages (50);
    const auto popoverPicture = keepPicture (*main, "sample_page_velocity_popover.png");
    // More than 200 red pixels inside the bubble show the open popover was drawn.
    EXPECT_GT (countPixels (popoverPicture, area().getPopover()->getBubble()->getBounds() + juce::Point<int> (170, 40),
                            juce::Colour (0xFFBC3D59)),
               200);
    // Closes the popover before the test ends.
    area().popoverClosed();
}

TEST_F (SamplePageTest, PictureOfTheSplitViewWithASelectionAHintAndMarks)
{
    showNew (false);
    const auto& splits = *voice->voiceSplits;
    // Selects layer 0's second split and layer 3's split, with layer 3's as the current one, then
    // marks key 64 as played.
    view().setSplits ({ splits.layers[0][1], splits.layers[3][0] }, splits.layers[3][0]);
    view().markNote (64, 100);
    auto& edited = *view().findBar (splits.layers[3][0].get());
    view().showEdgeHint ("A1", edited.getX(), edited.getY(), "Left");
    pumpMessages (50);
    const auto picture = keepPicture (*main, "split_view_voice.png");
    // The view's top-left in main coordinates, used to find the edited bar's pixel in the picture.
    const auto origin = main->getLocalPoint (&view(), juce::Point<int>());
    // A point 7 px right and 4 px down inside the current bar must carry the selected fill of the
    // normal colour.
    EXPECT_EQ (picture.getPixelAt (origin.x + edited.getX() + 7, origin.y + edited.getY() + 4), SignControl::selectedFill (SignControl::normalColour));
    EXPECT_TRUE (area().getHintLabel()->isVisible());
    EXPECT_EQ (area().getHintLabel()->getText(), "A1");
}

TEST_F (SamplePageTest, PictureOfTheSampleAreaForAKit)
{
    showNew (true);
    chooseKey (38);
    pumpMessages (50);
    const auto kitPicture = keepPicture (*main, "sample_page_kit.png");
    // More than 20 caption-coloured pixels inside the note box show the key's name was drawn.
    EXPECT_GT (countPixels (kitPicture, area().getNoteBox()->getBounds() + juce::Point<int> (170, 40),
                            juce::Colour (voiceCaptionColour)),
               20)
        << "the key's name";
}
// --- Adding, importing and exporting splits ---------------------------------------------------------

class SampleFilesTest : public SamplePageTest
{
protected:
    // Writes a WAV with the given channel count and bit depth at 44100 Hz, holding 32 frames of
    // ramp data. Stereo 16-bit, for example, gives 2 × 16 / 8 × 32 = 128 data bytes.
    juce::File wave (const char* name, int channels, int bits)
    {
        const auto bytes = wavfix::buildWav (wavfix::formatPayload (1, (uint16_t) channels, 44100, (uint16_t) bits),
                                             { { "data", wavfix::rampData ((size_t) (channels * bits / 8 * 32)) } });
        const auto file = dir.child (name);
        EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        return file;
    }

    // The Add button answered with the file; waits for a worker job it starts.
    void addThroughDialog (const juce::File& file)
    {
        dialogs.answer (file);
        click (*area().getAddButton());
        waitForJob();
        pumpMessages (30);
    }

    // Counts across the current split set, so it follows the kit key being edited as well as a
    // plain voice.
    int splitCount()
    {
        int n = 0;
        for (const auto& layer : voice->currentSplits()->layers)
            n += (int) layer.size();
        return n;
    }

    std::vector<std::shared_ptr<SplitGroup>> selectedSplits()
    {
        std::vector<std::shared_ptr<SplitGroup>> out;
        // Maps the selected bars to their split objects so selections can be compared by identity.
        for (const auto& bar : area().getSelectedSplits())
            out.push_back (bar->split);
        return out;
    }
};

TEST_F (SampleFilesTest, WaveFilesGiveTheirMessages)
{
    struct Case
    {
        const char* name;
        std::function<juce::File()> file;
        const char* message;
    };
    // Each case builds its file only after the page is shown, so the full-layers case fills the
    // layers of the page that is then tested.
    const Case cases[] = {
        { "24 bits", [this] { return wave ("deep.wav", 1, 24); }, "Voice_Wav_Bits_Error_Hint" },
        { "a text file named .wav", [this] {
              const auto f = dir.child ("text.wav");
              f.replaceWithText ("no sound here");
              return f;
          }, "Format_Error" },
        { "every layer full", [this] {
              // Fills every layer with a full-range split and reloads the page, so no layer is
              // left for a new split.
              voice->voiceSplits->clearLayers();
              for (int layer = 0; layer < R8iInfoUse::layerCount; ++layer)
                  voicefix::addSplit (*voice->voiceSplits, voicefix::makeSplit (layer, 0, 127, { 0 }));
              area().reloadSplits();
              return wave ("mono.wav", 1, 16);
          }, "Cannot_Add_Split_Hint" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh page for each case, so boxes and splits from one case cannot carry into the
        // next.
        showNew (false);
        const auto file = c.file();
        const int before = splitCount();
        addThroughDialog (file);
        // The job may start after the dialog helper's wait: the box is waited for.
        EXPECT_TRUE (pumpUntil ([&] { return boxes.sawKey ("Error", c.message); }, 5000));
        EXPECT_EQ (splitCount(), before);
        // Clears the boxes seen so the next case's box is checked on its own.
        boxes.seen.clear();
    }
}

TEST_F (SampleFilesTest, AStereoWaveBecomesOneSelectedSplitScrolledIntoView)
{
    showNew (false);
    voice->voiceSplits->clearLayers();
    // Twelve full layers make layer 12 the first free one.
    for (int layer = 0; layer < 12; ++layer) // the first free layer lies below the visible rows
        voicefix::addSplit (*voice->voiceSplits, voicefix::makeSplit (layer, 0, 127, { 0 }));
    area().reloadSplits();
    // Commits so the record count is taken from an image that already holds the twelve splits.
    commitVoiceToBuffer (voice);
    const int records = playedRecords();

    addThroughDialog (wave ("pair.wav", 2, 16));
    // Both channels of the stereo file go into one split holding two records, which also adds two
    // played records.
    ASSERT_EQ (voice->voiceSplits->layers[12].size(), 1u);
    const auto added = voice->voiceSplits->layers[12][0];
    EXPECT_EQ (added->records.size(), 2u);
    EXPECT_EQ (selectedSplits(), (std::vector<std::shared_ptr<SplitGroup>> { added }));
    EXPECT_EQ (area().getCurrentSplit()->split, added);
    const auto& viewport = area().getSplitView()->getViewport();
    // Rows are 18 px high: the view must show the span from 12 × 18 to 13 × 18, so row 12 is in
    // sight.
    EXPECT_LE (viewport.getViewPositionY(), 12 * 18);
    EXPECT_GE (viewport.getViewPositionY() + viewport.getViewHeight(), 13 * 18);
    EXPECT_EQ (playedRecords(), records + 2);
    EXPECT_EQ (dialogs.requests.back().patterns, "*.wav;*.voi;*.vpi");
    EXPECT_TRUE (boxes.seen.isEmpty());
}

TEST_F (SampleFilesTest, AWaveDroppedOnTheViewIsPlayed)
{
    showNew (false);
    const int records = playedRecords();
    const auto file = wave ("drop.wav", 1, 16);
    auto& target = *area().getSplitView();
    ASSERT_TRUE (target.isInterestedInFileDrag ({ file.getFullPathName() }));
    // The file is dropped at (10, 10). It becomes one played record, and its split is named after
    // the file without its extension.
    target.filesDropped ({ file.getFullPathName() }, 10, 10);
    pumpMessages (20);
    EXPECT_EQ (playedRecords(), records + 1);
    EXPECT_EQ (area().getCurrentSplit()->split->sampleName(), "drop");
}

TEST_F (SampleFilesTest, TheAddDialogOffersKitFilesOnlyInAKit)
{
    showKit ({ { 36, 0, 0 } }, 36);
    // The kit pass runs first, then the page is reset to a plain voice for the second pass.
    for (auto [kit, patterns] : { std::pair { true, "*.wav;*.voi;*.vpi;*.kit;*.kpt" }, std::pair { false, "*.wav;*.voi;*.vpi" } })
    {
        if (! kit)
        {
            voice->resetVoice (false, false, true);
            area().refreshAll();
        }
        // Cancelling the dialog lets the click record the request without loading a file.
        dialogs.cancel();
        click (*area().getAddButton());
        EXPECT_EQ (dialogs.requests.back().patterns, juce::String (patterns)) << kit;
        EXPECT_EQ (dialogs.requests.back().title, tr ("Open_File"));
    }
}

TEST_F (SampleFilesTest, SplitsOfAVoiceFileKeepTheSelection)
{
    showNew (false);
    view().selectLayer (3);
    const auto chosen = selectedSplits();
    ASSERT_EQ (chosen.size(), 1u);
    const int before = splitCount();

    // Adding a voice file's splits must keep the one split chosen before, as both the selection
    // and the current split. A bar must be shown for every split.
    addThroughDialog (writeVoiceFile (dir, ".voi"));
    EXPECT_GT (splitCount(), before);
    EXPECT_EQ (selectedSplits(), chosen);
    EXPECT_EQ (area().getCurrentSplit()->split, chosen[0]);
    EXPECT_EQ (view().getBars().size(), (size_t) splitCount());
    EXPECT_TRUE (boxes.seen.isEmpty());
}

TEST_F (SampleFilesTest, AVoiceFileWithoutSplitsIsTold)
{
    // A manager written with no splits, so the file holds nothing to add.
    VoiceManager empty (false, false, true, std::make_shared<VoiceBuffer> (32));
    const auto file = dir.child ("empty.voi");
    ASSERT_TRUE (empty.writeToFile (file.getFullPathName()));
    showNew (false);
    const int before = splitCount();
    addThroughDialog (file);
    EXPECT_TRUE (boxes.sawKey ("Error", "Voice_File_Has_No_Split_Hint"));
    EXPECT_EQ (splitCount(), before);
}

TEST_F (SampleFilesTest, AKitFileRefreshesEveryKeyThenTellsAFailure)
{
    showKit ({ { 40, 0, 0 } }, 40);
    // The kit file gives keys 36 and 38 their sounds, and key 40 keeps its own.
    addThroughDialog (writeVoiceFile (dir, ".kit"));
    auto& keys = area().getKeyboard();
    EXPECT_TRUE (keys.hasSound (36));
    EXPECT_TRUE (keys.hasSound (38));
    EXPECT_TRUE (keys.hasSound (40));
    EXPECT_TRUE (boxes.seen.isEmpty());

    const auto broken = dir.child ("broken.kit");
    broken.replaceWithText ("not a kit");
    // A text file named .kit fails to load and is reported with the plain "Error" box.
    addThroughDialog (broken);
    EXPECT_TRUE (boxes.sawKey ("Error", "Error"));
}

TEST_F (SampleFilesTest, ImportingIntoAnotherKeyChangesOnlyItsMark)
{
    // A voice whose one split suits a drum key.
    VoiceManager drum (false, false, true, std::make_shared<VoiceBuffer> (32));
    // One drum split built from a single 16-bit, 44100 Hz sample is what lets this file be used on
    // a drum key.
    voicefix::addSplit (*drum.voiceSplits,
                        voicefix::makeDrumSplit (0, { drum.buffer->addSampleNamed (voicefix::sampleBytes (60, 9), 44100, 16, false) }));
    const auto drumFile = dir.child ("drum.voi");
    ASSERT_TRUE (drum.writeToFile (drumFile.getFullPathName()));

    showKit ({ { 36, 0, 0 } }, 36);
    // Copied before the imports: importing into key 50 while key 36 is edited must leave both the
    // image and the shown bars as they are.
    const auto image = getSharedVoiceBuffer()->copyParameterImage();
    const auto bars = view().getBars();
    // The generic voice file has layers side by side, so it is refused for a drum key and key 50
    // stays empty.
    dialogs.answer (writeVoiceFile (dir, ".voi")); // layers side by side: no drum key
    area().importToNote (50);
    waitForJob();
    pumpMessages (30);
    EXPECT_TRUE (boxes.sawKey ("Error", "Voice_Cannot_Use_As_Drum_Hint"));
    EXPECT_FALSE (voice->drumNotes[50]->splits->hasAnySplit());

    dialogs.answer (drumFile);
    area().importToNote (50);
    waitForJob();
    pumpMessages (30);
    EXPECT_TRUE (voice->drumNotes[50]->splits->hasAnySplit()) << boxes.seen.joinIntoString ("|");
    EXPECT_TRUE (area().getKeyboard().hasSound (50));
    EXPECT_EQ (view().getBars(), bars);
    EXPECT_EQ (getSharedVoiceBuffer()->copyParameterImage(), image);
    // Importing to a key offers only voice file patterns, never WAV or kit.
    EXPECT_EQ (dialogs.requests.back().patterns, "*.voi;*.vpi");
}

TEST_F (SampleFilesTest, DeletingAKeyNotEditedKeepsTheImageAndTheGroup)
{
    // Key 38 is on layer 1 in group 3, and key 36 is the one being edited.
    showKit ({ { 36, 0, 0 }, { 38, 1, 3 } }, 36);
    const auto image = getSharedVoiceBuffer()->copyParameterImage();
    boxes.answer ("Drum_Note_Delete_Hint", "YES");
    area().deleteNote (38);
    // The wait's result is not asserted here; the checks below say what went wrong if it timed
    // out.
    pumpUntil ([&] { return ! voice->drumNotes[38]->splits->hasAnySplit(); }, 2000);
    EXPECT_FALSE (voice->drumNotes[38]->splits->hasAnySplit());
    EXPECT_FALSE (area().getKeyboard().hasSound (38));
    // Deleting the key's splits keeps its exclusive group, and the edited key's image is not
    // rebuilt.
    EXPECT_EQ (voice->drumNotes[38]->exclusiveGroup, 3);
    EXPECT_EQ (getSharedVoiceBuffer()->copyParameterImage(), image);
    EXPECT_TRUE (voice->drumNotes[36]->splits->hasAnySplit());
}

TEST_F (SampleFilesTest, AFailedKeyExportIsTold)
{
    showKit ({ { 36, 0, 0 } }, 36);
    // A plain file standing where a folder is needed makes the save path impossible to write.
    const auto notAFolder = dir.child ("plain");
    notAFolder.replaceWithText ("x");
    dialogs.answer (notAFolder.getChildFile ("key.voi"));
    area().exportNote (36);
    // The chooser answers and the box opens through the message loop: waited
    // for, not given a fixed time, so a loaded machine does not fail the test.
    EXPECT_TRUE (pumpUntil ([&] { return boxes.sawKey ("Error", "Save_Failed"); }, 5000));
    EXPECT_EQ (dialogs.requests.back().patterns, "*.voi");

    boxes.seen.clear();
    const auto target = dir.child ("key.voi");
    dialogs.answer (target);
    area().exportNote (36);
    // A writable path produces the file and no box. The extra pump lets any late box arrive before
    // the check.
    EXPECT_TRUE (pumpUntil ([&] { return target.existsAsFile(); }, 5000));
    pumpMessages (30);
    EXPECT_TRUE (boxes.seen.isEmpty());
}

// --- The sub-page base ---------------------------------------------------------------------------------

class TestSubPage : public VoiceEditSampleSubLayer
{
public:
    // Sets the envelope index before buildPage, which reads it through getEnvelopeIndex to choose
    // the editor's argument.
    TestSubPage (VoiceEditSampleLayer& page, int index) : VoiceEditSampleSubLayer (page) { envelopeIndex = index; }

    void buildPage() override
    {
        setSize (1000, 300);
        envelopeEditor = std::make_unique<PointEditorComponent> (getEnvelopeIndex() == 2 ? 0 : -128);
        envelopeEditor->setBounds (0, 0, 600, 250);
        envelopeEditor->setDelegate (this);
        lfoEditor = std::make_unique<PointEditorLfoComponent>();
        lfoEditor->setBounds (600, 0, 400, 250);
        lfoEditor->setDelegate (this);
        // The four flags per cell are read by the last test: normalCell shows only for voices,
        // kitCell also for kits, singleCell is disabled with two splits selected, and voiceCell
        // stays enabled with none and is not refreshed by refresh().
        addControl (&normalCell, true, false, true, false);
        addControl (&kitCell, false, true, true, false);
        addControl (&singleCell, true, true, false, false);
        addControl (&voiceCell, true, true, true, true);
        for (auto* c : { &normalCell, &kitCell, &singleCell, &voiceCell })
            addAndMakeVisible (c);
    }

    // Records every refresh so tests can count which cells were touched. The normal and kit cells
    // also reload the envelope and LFO points.
    void refreshControl (juce::Component* cell) override
    {
        refreshed.add (cell);
        if (cell == &normalCell || cell == &kitCell)
        {
            loadEnvelopePoints();
            loadLfoPoints();
        }
    }

    juce::Component normalCell, kitCell, singleCell, voiceCell;
    juce::Array<juce::Component*> refreshed;
};

class SubPageBaseTest : public SamplePageTest
{
protected:
    void open (bool kit, int envelopeIndex = 2)
    {
        // The kit gives key 36 a split on layer 0 and another on layer 1, both in group 0.
        if (kit)
            showKit ({ { 36, 0, 0 }, { 36, 1, 0 } }, 36);
        else
            showNew (false);
        // The sub-page is built on the shown area so it reads that area's selection.
        sub = std::make_unique<TestSubPage> (area(), envelopeIndex);
        sub->buildPage();
    }

    std::vector<std::shared_ptr<SplitGroup>> threeSplits()
    {
        const auto& s = *voice->voiceSplits;
        // Layer 0's two splits and layer 3's split, leaving layer 5's unselected.
        return { s.layers[0][0], s.layers[0][1], s.layers[3][0] };
    }

    std::unique_ptr<TestSubPage> sub;
};

TEST_F (SubPageBaseTest, ASliderValueReachesEverySelectedSplit)
{
    open (false);
    const auto three = threeSplits();
    // Three splits with three[0] as the current one; levels 100, 90 and 90 are then committed so
    // the image matches them.
    view().setSplits (three, three[0]);
    three[0]->setLevel (100);
    three[1]->setLevel (90);
    three[2]->setLevel (90);
    commitVoiceToBuffer (voice);

    // The current split already holds 100, yet the value still reaches the two others.
    sub->setSplitParameter (VoiceEditSampleSubLayer::volumeKind, 100);
    for (const auto& s : three)
        EXPECT_EQ (s->level(), 100) << "the current split held it already";
    const auto image = getSharedVoiceBuffer()->copyParameterImage();
    // A second identical value writes nothing, so the committed image stays byte-for-byte the
    // same.
    sub->setSplitParameter (VoiceEditSampleSubLayer::volumeKind, 100);
    EXPECT_EQ (getSharedVoiceBuffer()->copyParameterImage(), image) << "nothing to write, nothing rebuilt";

    // The reverb and chorus sends reach every selected split, but the image is unchanged by them.
    sub->setSplitParameter (VoiceEditSampleSubLayer::reverbKind, 33);
    sub->setSplitParameter (VoiceEditSampleSubLayer::chorusKind, 44);
    for (const auto& s : three)
    {
        EXPECT_EQ (s->reverbSend(), 33);
        EXPECT_EQ (s->chorusSend(), 44);
    }
    EXPECT_EQ (getSharedVoiceBuffer()->copyParameterImage(), image) << "sends are not in the image";

    // Pan does go into the image. The unselected layer 5 split keeps pan 0.
    sub->setSplitParameter (VoiceEditSampleSubLayer::panKind, -20);
    EXPECT_EQ (three[2]->pan(), -20);
    EXPECT_NE (getSharedVoiceBuffer()->copyParameterImage(), image);
    EXPECT_EQ (voice->voiceSplits->layers[5][0]->pan(), 0) << "not selected";
}

TEST_F (SubPageBaseTest, EnvelopeEditsReachTheSelectedSplitsOnly)
{
    open (false);
    const auto three = threeSplits();
    // Clears the selection first, then sets the pair with three[0] current, leaving layer 0's
    // second split out.
    view().setSplits ({}, nullptr);
    view().setSplits ({ three[0], three[2] }, three[0]);
    sub->loadEnvelopePoints();
    auto* editor = sub->getEnvelopeEditor();
    ASSERT_EQ (editor->getPoints().size(), 5);
    // Point 1 gets time 77 and level 120, read back through envelope 2, the index this sub-page
    // was opened with.
    editor->textChanged (1, 77, 120);
    EXPECT_EQ (three[0]->egTime (2, 1), 77);
    EXPECT_EQ (three[2]->egTime (2, 1), 77);
    EXPECT_EQ (three[2]->egLevel (2, 1), 120);
    EXPECT_NE (three[1]->egTime (2, 1), 77);

    view().setSplits ({}, nullptr);
    const auto before = three[0]->egTime (2, 2);
    // Picks a time different from the stored one, so a write would show. With nothing selected,
    // the split keeps its old time.
    editor->textChanged (2, before == 5 ? 6 : 5, 50);
    EXPECT_EQ (three[0]->egTime (2, 2), before) << "no selection, no change";
}

TEST_F (SubPageBaseTest, AVoicesSustainIsPinnedWhileKeyOff)
{
    open (false);
    auto split = voice->voiceSplits->layers[0][0];
    view().setSplits ({ split }, split);
    // Runs the same checks with the key-off flag clear and then set.
    for (bool keyOff : { false, true })
    {
        split->setKeyOffFlag (keyOff);
        sub->loadEnvelopePoints();
        const auto points = sub->getEnvelopeEditor()->getPoints();
        // Point 3's level is pinned only while key-off is set, and point 4's always is. A voice
        // links no points.
        EXPECT_EQ (points[3].levelPinned, keyOff);
        EXPECT_TRUE (points[4].levelPinned) << "the release, always";
        EXPECT_FALSE (points[2].levelPinned);
        EXPECT_EQ (points[3].linkGroup, -1);
        EXPECT_EQ (points[4].linkGroup, -1);
    }
}

TEST_F (SubPageBaseTest, AKitsSustainAndReleaseShareOneTime)
{
    open (true);
    auto split = voice->drumNotes[36]->splits->layers[0][0];
    view().setSplits ({ split }, split);
    sub->loadEnvelopePoints();
    auto* editor = sub->getEnvelopeEditor();
    // In a kit, points 3 and 4 share link group 0, so one time typed on point 3 is written to
    // both.
    EXPECT_EQ (editor->getPoints()[3].linkGroup, 0);
    EXPECT_EQ (editor->getPoints()[4].linkGroup, 0);
    editor->textChanged (3, 90, 40);
    EXPECT_EQ (split->egTime (2, 3), 90);
    EXPECT_EQ (split->egTime (2, 4), 90);
}

TEST_F (SubPageBaseTest, TheThirdLfoPointIsNeverWritten)
{
    // Envelope index 0, so the editor is built with the other argument.
    open (false, 0);
    const auto split = threeSplits()[0];
    view().setSplits ({ split }, split);
    sub->loadLfoPoints();
    auto* lfo = sub->getLfoEditor();
    const auto byte6 = split->lfoByte6 (0);
    // Dragging point 2 leaves LFO byte 6 unchanged. Dragging point 1 far to the right stops the
    // fade-in at 126.
    lfo->dragPoint (2, { (float) lfo->pointX (2) + 30.0f, 0.0f });
    lfo->dragPoint (1, { (float) lfo->pointX (1) + 1000.0f, 0.0f });
    sub->lfoPointsChanged (lfo, 1, 0);
    EXPECT_EQ (split->lfoByte6 (0), byte6);
    EXPECT_EQ (split->lfoFadeIn (0), 126);
    // Applying wave 3 writes it to the split and shows it in the LFO editor.
    sub->applyLfoWave (3);
    EXPECT_EQ (split->lfoWave (0), 3);
    EXPECT_EQ (lfo->getWave(), 3);
}

TEST_F (SubPageBaseTest, CellsFollowTheKindOfVoiceAndTheSelection)
{
    open (true);
    // In a kit the voices-only cell hides. A full refresh touches all four cells.
    sub->refreshAllControls();
    EXPECT_FALSE (sub->normalCell.isVisible());
    EXPECT_TRUE (sub->kitCell.isVisible());
    EXPECT_TRUE (sub->voiceCell.isVisible());
    EXPECT_EQ (sub->refreshed.size(), 4);

    // With no selection the split-bound cells are disabled and the voice-wide cell stays enabled.
    view().setSplits ({}, nullptr);
    sub->updateEnabledCells();
    EXPECT_FALSE (sub->kitCell.isEnabled());
    EXPECT_FALSE (sub->singleCell.isEnabled());
    EXPECT_TRUE (sub->voiceCell.isEnabled()) << "voice-wide";

    const auto& splits = *voice->drumNotes[36]->splits;
    view().setSplits ({ splits.layers[0][0], splits.layers[1][0] }, splits.layers[0][0]);
    sub->refreshed.clear();
    // Two splits selected: singleCell stays disabled, and refresh() touches only the three
    // split-bound cells.
    sub->refresh();
    EXPECT_TRUE (sub->kitCell.isEnabled());
    EXPECT_FALSE (sub->singleCell.isEnabled()) << "two splits selected";
    EXPECT_EQ (sub->refreshed.size(), 3) << "only the split-bound cells";
}

} // namespace

// --- The Volume sub-page ----------------------------------------------------------------------------

class VolumePageTest : public SamplePageTest
{
protected:
    void open()
    {
        showNew (false);
        // Tab 3 is the volume page; the short pump lets the switch settle before it is read.
        click (*area().getTabButton (3));
        pumpMessages (5);
        vol = area().getVolumePage();
        ASSERT_NE (vol, nullptr);
        ASSERT_TRUE (vol->isVisible());
        three = { voice->voiceSplits->layers[0][0], voice->voiceSplits->layers[0][1], voice->voiceSplits->layers[3][0] };
    }

    void select (std::vector<std::shared_ptr<SplitGroup>> splits)
    {
        // Clears the selection before setting the new one, then refreshes every cell from it.
        view().setSplits ({}, nullptr);
        view().setSplits (splits, splits.empty() ? nullptr : splits[0]);
        vol->refreshAllControls();
    }

    // Opens the cell's popover, chooses the value and closes it.
    void choose (VoiceEditSampleVolumeLayer::Cell& cell, int value)
    {
        // The value goes through the popover while it is open; closing it must remove it.
        click (*cell.button);
        ASSERT_NE (vol->getValuePopover(), nullptr);
        vol->popoverValueChanged (value);
        vol->popoverClosed();
        EXPECT_EQ (vol->getValuePopover(), nullptr);
    }

    // Pixels of the hint colour in the hint boxes, at full and at half opacity.
    std::pair<int, int> hintPixels (int x)
    {
        const auto picture = snapshot (area());
        // The hint box is 300 × 160 at x, 54 px below the top of the 214 px content that is
        // centred in the page, shifted into area coordinates.
        const auto box = juce::Rectangle<int> (x, (vol->getHeight() - 214) / 2 + 54, 300, 160) + vol->getPosition();
        const juce::Colour red (0xFFBC3D59);
        const auto back = picture.getPixelAt (box.getX(), box.getY());
        // The first count is red at full opacity. The second is red at half alpha laid over the
        // colour at the box's corner.
        return { countPixels (picture, box, red, 8), countPixels (picture, box, back.overlaidWith (red.withAlpha (0.5f)), 8) };
    }

    VoiceEditSampleVolumeLayer* vol = nullptr;
    std::vector<std::shared_ptr<SplitGroup>> three;
};

TEST_F (VolumePageTest, SensitivityIsStoredInNineBitsAndShownBack)
{
    open();
    select (three);
    const struct
    {
        int chosen, raw;
    } cases[] = { { -1, -1 }, { -199, -255 }, { 199, 255 }, { 100, 128 }, { 0, 0 } };
    for (const auto& c : cases)
    {
        choose (*vol->getSensitivityCell(), c.chosen);
        for (const auto& s : three)
            EXPECT_EQ (s->volumeSensitivityRaw(), c.raw) << c.chosen;
        EXPECT_EQ (vol->getSensitivityCell()->button->getText(), juce::String (c.chosen)) << "shown back";
    }
    EXPECT_EQ (voice->voiceSplits->layers[5][0]->volumeSensitivityRaw(), 0) << "not selected";
}

TEST_F (VolumePageTest, OffsetShowsAStoredByteButOffersZeroTo127)
{
    open();
    select ({ three[0] });
    // A stored byte of 255 is shown as it is, while the popover offers only 0 to 127.
    three[0]->setVolumeOffset (255);
    vol->refreshAllControls();
    EXPECT_EQ (vol->getOffsetCell()->button->getText(), "255");
    click (*vol->getOffsetCell()->button);
    auto* popover = vol->getValuePopover();
    ASSERT_NE (popover, nullptr);
    EXPECT_EQ (popover->getItems().front().midiValue, 0);
    EXPECT_EQ (popover->getItems().back().midiValue, 127);
    // The value is written at once, but the button shows it only when the popover closes.
    vol->popoverValueChanged (40);
    EXPECT_EQ (three[0]->volumeOffset(), 40);
    EXPECT_EQ (vol->getOffsetCell()->button->getText(), "255") << "until the popover closes";
    vol->popoverClosed();
    EXPECT_EQ (vol->getOffsetCell()->button->getText(), "40");

    // Once closed, further popover values are ignored.
    vol->popoverValueChanged (50);
    EXPECT_EQ (three[0]->volumeOffset(), 40) << "no popover open, nothing written";
}

TEST_F (VolumePageTest, TheAmplitudeLfoSwitchSwapsTheEditorForTheHint)
{
    open();
    select (three);
    for (const auto& s : three)
        s->setAlfoOn (0);
    vol->refreshAllControls();
    EXPECT_FALSE (vol->getLfoCell()->isVisible());
    EXPECT_FALSE (vol->getLfoTypeCell()->isVisible());
    EXPECT_FALSE (vol->getAlfoSpeedCell()->isVisible());
    EXPECT_TRUE (vol->getAlfoDepthCell()->isVisible()) << "depth stays";
    EXPECT_GT (hintPixels (555).first, 0) << "the hint at full opacity";

    // Clicking the off picture turns the LFO on in every selected split, shows its editor and
    // removes the hint.
    click (*vol->getAlfoSwitchCell()->off);
    for (const auto& s : three)
        EXPECT_TRUE (s->alfoOn());
    EXPECT_TRUE (vol->getLfoCell()->isVisible());
    EXPECT_TRUE (vol->getAlfoSwitchCell()->on->isVisible());
    EXPECT_EQ (hintPixels (555).first, 0);

    // The on picture turns it off again.
    click (*vol->getAlfoSwitchCell()->on);
    for (const auto& s : three)
        EXPECT_FALSE (s->alfoOn());
    EXPECT_FALSE (vol->getAlfoSpeedCell()->isVisible());
}

TEST_F (VolumePageTest, TheEnvelopeSwitchOnlyEverTurnsTheEnvelopeOn)
{
    open();
    select ({ three[0], three[1] });
    // Both selected splits start with the envelope on, and the image is committed so any change
    // would show.
    three[0]->setAegOn (1);
    three[1]->setAegOn (1);
    vol->refreshAllControls();
    commitVoiceToBuffer (voice);
    const auto image = getSharedVoiceBuffer()->copyParameterImage();
    // Clicking on while already on only shows a notice: the envelope stays on and the image is
    // unchanged.
    click (*vol->getAegSwitchCell()->on);
    ASSERT_TRUE (pumpUntil ([&] { return boxes.saw ("", tr ("Voice_Sample_Warning_Aeg_Must_Enable")); }));
    EXPECT_TRUE (three[0]->aegOn());
    EXPECT_EQ (getSharedVoiceBuffer()->copyParameterImage(), image) << "the notice changes nothing";

    // A split without its envelope stays silent: the off picture mends it.
    three[0]->setAegOn (0);
    three[1]->setAegOn (0);
    vol->refreshAllControls();
    EXPECT_FALSE (vol->getEnvelopeCell()->isVisible());
    EXPECT_TRUE (vol->getAegSwitchCell()->off->isVisible());
    // Clicking off turns the envelope on in both selected splits and shows its editor, time cell
    // and on picture.
    click (*vol->getAegSwitchCell()->off);
    EXPECT_TRUE (three[0]->aegOn());
    EXPECT_TRUE (three[1]->aegOn());
    EXPECT_TRUE (vol->getEnvelopeCell()->isVisible());
    EXPECT_TRUE (vol->getAegTimeCell()->isVisible());
    EXPECT_TRUE (vol->getAegSwitchCell()->on->isVisible());
}

TEST_F (VolumePageTest, WithoutACurrentSplitTheSwitchedControlsHide)
{
    open();
    // No current split: every switched control hides, and at both x = 118 and x = 555 the hint is
    // drawn only at half opacity.
    select ({});
    for (auto* c : { vol->getEnvelopeCell(), (juce::Component*) vol->getAegReferNoteCell(),
                     (juce::Component*) vol->getAegTimeCell(), vol->getLfoCell(),
                     (juce::Component*) vol->getLfoTypeCell(), (juce::Component*) vol->getAlfoSpeedCell() })
        EXPECT_FALSE (c->isVisible());
    for (int x : { 118, 555 })
    {
        const auto [full, half] = hintPixels (x);
        EXPECT_EQ (full, 0) << x;
        EXPECT_GT (half, 0) << x;
    }
    keepPicture (snapshot (*vol), "volume_page_no_split.png");

    // With no selection the offset cell opens no popover.
    click (*vol->getOffsetCell()->button);
    EXPECT_EQ (vol->getValuePopover(), nullptr) << "no selection, no popover";
}

TEST_F (VolumePageTest, AnEnvelopeEditLandsInTheCommittedImage)
{
    open();
    // Turns both switches on in all three splits, so the envelope editor is shown for the selected
    // pair.
    for (const auto& s : three)
    {
        s->setAegOn (1);
        s->setAlfoOn (1);
    }
    select ({ three[0], three[2] });
    keepPicture (snapshot (*vol), "volume_page.png");
    commitVoiceToBuffer (voice);
    // Copies bytes 176 to 191 of a record's parameters, the span the later comment calls the
    // amplitude envelope.
    const auto aegOf = [] (const ElementParameters& p)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*> (&p);
        return std::vector<uint8_t> (bytes + 176, bytes + 192);
    };
    // Reads block 0 back out of a fresh copy of the committed image. A failed read is flagged and
    // gives an empty list.
    const auto records = []
    {
        const auto image = getSharedVoiceBuffer()->copyParameterImage();
        const auto block = QRN_Parameter_R8::readImage (image.data(), image.size(), 0);
        EXPECT_NE (block, nullptr);
        return block != nullptr ? block->records : std::vector<InstrumentSplitRecord>();
    };
    const auto before = records();
    ASSERT_FALSE (before.empty());
    const auto untouched = three[1]->egTime (2, 1);
    // Makes sure 77 is not already stored, so the edit can be seen.
    ASSERT_NE (three[0]->egTime (2, 1), 77);

    vol->getEnvelopeEditor()->textChanged (1, 77, 120);
    const auto after = records();
    ASSERT_EQ (after.size(), before.size());
    int edited = 0;
    for (size_t i = 0; i < after.size(); ++i)
    {
        auto a = after[i].parameters, b = before[i].parameters;
        // Counts the records whose envelope bytes changed.
        if (aegOf (a) != aegOf (b))
            ++edited;
        // Nothing outside the amplitude envelope moved.
        std::memcpy (reinterpret_cast<uint8_t*> (&a) + 176, reinterpret_cast<uint8_t*> (&b) + 176, 16);
        EXPECT_EQ (a, b) << i;
    }
    const int selectedRecords = (int) (three[0]->records.size() + three[2]->records.size());
    // Exactly the records of the two selected splits changed; layer 0's second split keeps its old
    // time.
    EXPECT_EQ (edited, selectedRecords);
    EXPECT_EQ (three[0]->egTime (2, 1), 77);
    EXPECT_EQ (three[1]->egTime (2, 1), untouched) << "not selected";
}
