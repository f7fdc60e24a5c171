// The basic sub-page on a new voice and kit: the ranges shown and written,
// the key-off switch that pins the sustain, the transposition buttons, the
// cells a kit shows, which edits rebuild the parameter image, and a voice
// opened after a kit showing no value until a split is chosen (pictures in
// all eight languages kept in HV_SNAPSHOT_DIR when set).
#include "voice/editor/SamplePageTestSupport.h"

#include "controls/TextFitSupport.h"
#include "shared/TextUtils.h"

using namespace hvtest;

namespace
{
// Tests below use sub, three and select on the basic sub-page; three[1] or three[2] is usually
// left unselected so that a write to it would show.
class BasicPageTest : public SubPageTest<VoiceEditSampleBasicLayer>
{
protected:
    // Opens sub-page index 0 through getBasicPage; the kit tests skip this and reach the page
    // through the drum kit button instead.
    void open() { SubPageTest::open (0, &VoiceEditSampleLayer::getBasicPage); }

    // Copies the shared buffer's parameter image; a copy is taken before an edit and compared
    // after it to tell whether the edit rebuilt the image.
    std::vector<uint8_t> image() const { return getSharedVoiceBuffer()->copyParameterImage(); }
};

TEST_F (BasicPageTest, RangesAreShownFromTheStoredBytesAndTheVelocityIsWritten)
{
    open();
    select ({ three[0], three[2] });
    // Stored velocity low 0 is shown as 1 and stored key low 35 as note 36. The low ends are kept
    // one below what the page shows, while the high ends are shown as stored.
    three[0]->setVelocityLowRaw (0);
    three[0]->setVelocityHigh (127);
    three[0]->setKeyLowRaw (35);
    three[0]->setKeyHigh (72);
    sub->refreshAllControls();
    EXPECT_EQ (sub->getVelocityRangeCell()->button->getText(), "1~127");
    EXPECT_EQ (sub->getNoteRangeCell()->value->getText(),
               juce::String (noteNumberToName (36)) + "~" + juce::String (noteNumberToName (72)));

    // The range popover must be open for rangeChanged to write. The last call in this test comes
    // after popoverClosed and changes nothing.
    click (*sub->getVelocityRangeCell()->button);
    ASSERT_NE (sub->getRangePopover(), nullptr);
    // A shown 10~100 is stored in each selected split as raw low 9 and high 100, which is the same
    // one-below rule in the write direction.
    sub->rangeChanged (10, 100);
    for (auto* s : { three[0].get(), three[2].get() })
    {
        EXPECT_EQ (s->velocityLowRaw(), 9);
        EXPECT_EQ (s->velocityHigh(), 100);
    }
    EXPECT_NE (three[1]->velocityLowRaw(), 9) << "not selected";
    // Closing removes the popover, and the cell is reloaded from the bytes just written.
    sub->popoverClosed();
    EXPECT_EQ (sub->getRangePopover(), nullptr);
    EXPECT_EQ (sub->getVelocityRangeCell()->button->getText(), "10~100");

    sub->rangeChanged (20, 30);
    EXPECT_EQ (three[0]->velocityLowRaw(), 9) << "no popover open, nothing written";
}

TEST_F (BasicPageTest, KeyOffPinsTheSustainOfEverySelectedSplit)
{
    open();
    // Every split starts with key-off cleared and the level at (2, 3) set to 90, so a change shows
    // on the selected splits and not on three[2].
    for (const auto& s : three)
    {
        s->setKeyOffFlag (false);
        s->setEgLevel (2, 3, 90);
    }
    select ({ three[0], three[1] });
    // Clicking the off picture turns key-off on, and afterwards the on picture is the one shown,
    // so a click flips the state that the pictures show.
    click (*sub->getKeyOffCell()->off);
    for (auto* s : { three[0].get(), three[1].get() })
    {
        EXPECT_TRUE (s->isKeyOff());
        // Every record of each selected split must read zero at parameter byte 186, not only the
        // first record.
        for (const auto& record : s->records)
            EXPECT_EQ (reinterpret_cast<const uint8_t*> (&record.parameters)[186], 0);
    }
    EXPECT_EQ (three[2]->egLevel (2, 3), 90) << "not selected";
    EXPECT_TRUE (sub->getKeyOffCell()->on->isVisible());
    // The volume page's envelope editor pins point 3, and the split's bar in the view takes the
    // key-off colour.
    EXPECT_TRUE (area().getVolumePage()->getEnvelopeEditor()->getPoints()[3].levelPinned);
    EXPECT_EQ (view().findBar (three[0].get())->colour, SignControl::keyOffColour);

    three[0]->setEgLevel (2, 3, 0);
    // Clicking the on picture clears key-off, and both the pin and the bar colour go back.
    click (*sub->getKeyOffCell()->on);
    EXPECT_FALSE (three[0]->isKeyOff());
    EXPECT_FALSE (area().getVolumePage()->getEnvelopeEditor()->getPoints()[3].levelPinned);
    EXPECT_EQ (view().findBar (three[0].get())->colour, SignControl::normalColour);
}

TEST_F (BasicPageTest, TheShiftButtonsTransposeTheSelectedSplitsOfAVoice)
{
    open();
    // Only three[2] is selected, so three[0]'s key low must stay where it was.
    select ({ three[2] });
    const int low = three[2]->keyLow(), high = three[2]->keyHigh(), transpose = three[2]->transpose();
    const int untouched = three[0]->keyLow();
    // The sample sounds a key higher, so its zone moves a key down.
    click (*sub->getShiftCell()->buttons[2]); // +1
    EXPECT_EQ (three[2]->transpose(), transpose + 1);
    EXPECT_EQ (three[2]->keyLow(), low - 1);
    EXPECT_EQ (three[2]->keyHigh(), high - 1);
    // Starting from transpose+1, the -12 button gives transpose-11 and moves the zone twelve keys
    // up, from low-1 to low+11.
    click (*sub->getShiftCell()->buttons[0]); // -12
    EXPECT_EQ (three[2]->transpose(), transpose - 11);
    EXPECT_EQ (three[2]->keyLow(), low + 11);
    EXPECT_EQ (three[0]->keyLow(), untouched);
    EXPECT_EQ (alerts, 0);
}

TEST_F (BasicPageTest, InAKitTheShiftMovesDrumKeysAndOnlyKitCellsShow)
{
    // Page 3 and the drum kit button start a new kit. showKit gives keys 10 and 20 a split each
    // and shows key 10, whose exclusive group is 2, as the group box shows below.
    main->setPage (3);
    click (*page->getFrontPage()->getDrumKitButton());
    showKit ({ { 10, 0, 2 }, { 20, 1, 0 } }, 10);
    click (*area().getTabButton (0));
    sub = area().getBasicPage();
    ASSERT_TRUE (sub->isVisible());

    // In a kit the velocity range, shift, group and delay-hint cells show, along with slider kinds
    // 0, 1, 3, 4 and 5. The note range, full-velocity, key-off, G9 and repeat cells stay hidden.
    for (auto* c : std::initializer_list<juce::Component*> { sub->getVelocityRangeCell(), sub->getShiftCell(),
                                                             sub->getGroupCell(), sub->getDelayHintCell() })
        EXPECT_TRUE (c->isVisible());
    for (int kind : { 0, 1, 3, 4, 5 })
        EXPECT_TRUE (sub->getSliderCell (kind)->isVisible()) << kind;
    for (auto* c : std::initializer_list<juce::Component*> { sub->getNoteRangeCell(), sub->getFullVelocityCell(),
                                                             sub->getKeyOffCell(), sub->getG9Cell(), sub->getRepeatCell() })
        EXPECT_FALSE (c->isVisible());
    // Box ids are the group plus one, with item 0 as the no-group entry, so id 3 is group 2.
    EXPECT_EQ (sub->getGroupCell()->box->getSelectedId(), 3) << "group 2";
    EXPECT_EQ (sub->getGroupCell()->box->getItemText (0), tr ("Voice_Sample_Param_Name_DrumExclusiveGroup_None"));
    keepPicture (snapshot (area()), "basic_page_kit.png");

    // The -1 shift moves each drum key down one, 10 to 9 and 20 to 19, and the exclusive group
    // moves with its key.
    click (*sub->getShiftCell()->buttons[1]); // -1
    EXPECT_EQ (keysWithSplits(), (std::vector<int> { 9, 19 }));
    EXPECT_EQ (voice->drumNotes[9]->exclusiveGroup, 2);
}

TEST_F (BasicPageTest, OnlyTheSplitEditsAndRepeatRebuildTheImage)
{
    open();
    select ({ three[0], three[1] });
    // Each case makes one edit on the selected splits and uses done to check that the edit reached
    // three[1] or the voice. It also states whether the parameter image must change. The Repeat
    // case clicks the picture matching the current repeat state, so it flips whatever the fixture
    // holds, and its done always passes.
    const struct
    {
        const char* name;
        std::function<void()> edit;
        std::function<bool()> done;
        bool rebuilt;
    } cases[] = {
        { "G9 special", [&] { click (*sub->getG9Cell()->off); },
          [&] { return (voice->common[65] & 1) != 0 && area().getKeyboard().isSpecialKeyMarked(); }, false },
        { "reverb send", [&] { sub->getSliderCell (3)->slider->setValue (77, true); },
          [&] { return three[1]->reverbSend() == 77; }, false },
        { "chorus send", [&] { sub->getSliderCell (4)->slider->setValue (66, true); },
          [&] { return three[1]->chorusSend() == 66; }, false },
        { "Repeat", [&] { click (*(voice->voiceSplits->repeat != 0 ? sub->getRepeatCell()->on : sub->getRepeatCell()->off)); },
          [&] { return true; }, true },
        { "full velocity", [&] { click (*sub->getFullVelocityCell()->off); },
          [&] { return three[1]->fullVelocity() == 127; }, true },
        { "volume", [&] { sub->getSliderCell (0)->slider->setValue (55, true); },
          [&] { return three[1]->level() == 55; }, true },
        { "pan", [&] { sub->getSliderCell (1)->slider->setValue (-20, true); },
          [&] { return three[1]->pan() == -20; }, true },
        { "note-on delay", [&] { sub->getSliderCell (5)->slider->setValue (12, true); },
          [&] { return three[1]->noteOnDelay() == 12; }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Committing first puts every earlier case's edit into the baseline, so each comparison
        // sees only what this case changed.
        commitVoiceToBuffer (voice);
        const auto before = image();
        c.edit();
        EXPECT_TRUE (c.done());
        // When rebuilt is true the image must differ; when it is false the edit reaches the split
        // or voice without touching the image.
        EXPECT_EQ (image() != before, c.rebuilt);
    }
    keepPicture (snapshot (area()), "basic_page_voice.png");
}

// --- Before a split is chosen -----------------------------------------------------------------------

// A voice file (fixture splits) whose every split has volume 100, reverb and
// chorus 60, written so that the editor opens it unmodified.
juce::File writeStringsVoice (const TempDir& dir)
{
    const VoiceFileKind kind { ".voi", false, false };
    VoiceManager model (false, false, true, std::make_shared<VoiceBuffer> (32));
    // fillVoice provides the fixture splits, and the loop then sets the same five values on every
    // split in every layer.
    voicefix::fillVoice (model);
    for (auto& layer : model.voiceSplits->layers)
        for (auto& split : layer)
        {
            split->setLevel (100);
            split->setPan (0);
            split->setNoteOnDelay (0);
            split->setReverbSend (60);
            split->setChorusSend (60);
        }
    const auto file = dir.child (juce::String ("Strings") + kind.extension);
    EXPECT_TRUE (model.writeToFile (file.getFullPathName()));
    // A second model opens the written file and writes it back, so the file on disk is one that a
    // model has both read and written.
    VoiceManager reread (false, false, true, std::make_shared<VoiceBuffer> (32));
    EXPECT_TRUE (reread.openFile (file.getFullPathName()));
    EXPECT_TRUE (reread.writeToFile (file.getFullPathName()));
    return file;
}

class BasicPageBeforeASplit : public SamplePageTest
{
protected:
    // Returns the area's basic page whether or not it is showing.
    VoiceEditSampleBasicLayer& basic() { return *area().getBasicPage(); }

    void showBasicPage()
    {
        // The sample button and then tab 0 bring up the basic page. ASSERT_TRUE in a void helper
        // only returns from the helper, so the caller goes on after a failure.
        click (*page->getSampleButton());
        click (*area().getTabButton (0));
        ASSERT_TRUE (basic().isVisible());
    }

    // A new kit whose key 36 has a split of other values (volume 30), that
    // split chosen.
    void showKitFirst()
    {
        // Key 36 gets one split and is shown. The loop gives it values unlike the voice file's
        // (volume 30 against 100), so any leftover on the page would be seen.
        showKit ({ { 36, 0, 0 } }, 36);
        for (auto& layer : voice->drumNotes[36]->splits->layers)
            for (auto& split : layer)
            {
                split->setLevel (30);
                split->setPan (-20);
                split->setNoteOnDelay (7);
                split->setReverbSend (5);
                split->setChorusSend (9);
            }
        showBasicPage();
        // Choosing the kit split puts the kit's values on the page; the voice opened next must not
        // show them.
        view().selectFirstSplit();
        ASSERT_NE (area().getCurrentSplit(), nullptr);
        EXPECT_EQ (shown()[0], "30") << "the kit's own volume while it is open";
        // Queues YES for the modified-on-open hint expected when a voice is opened over this
        // changed kit.
        boxes.answer ("Voice_Modified_On_Open_Hint", "YES");
    }

    void openVoice()
    {
        // Opens the written file through the dialog; isDrumKit 0 confirms that a voice, not a kit,
        // is now open.
        openThroughDialog (writeStringsVoice (dir));
        ASSERT_TRUE (page->isVoiceOpen());
        ASSERT_EQ (voice->isDrumKit, 0);
        showBasicPage();
    }

    // What the split cells show: (volume, pan, delay, reverb, chorus) boxes,
    // the two ranges, and the two switches ("on", "off" or "" for neither).
    std::vector<juce::String> shown()
    {
        std::vector<juce::String> texts;
        // The kinds are read in the order volume, pan, delay, reverb, chorus. A slider that shows
        // no value gives "(none)" instead of its box text.
        for (int kind : { 0, 1, 5, 3, 4 })
        {
            auto& cell = *basic().getSliderCell (kind);
            texts.push_back (cell.slider->showsValue() ? cell.box->getText() : juce::String ("(none)"));
        }
        texts.push_back (basic().getNoteRangeCell()->value->getText());
        texts.push_back (basic().getVelocityRangeCell()->button->getText());
        // Each switch gives the name of its visible picture, so "" means neither picture shows.
        for (auto* cell : { basic().getFullVelocityCell(), basic().getKeyOffCell() })
            texts.push_back (cell->on->isVisible() ? "on" : cell->off->isVisible() ? "off" : "");
        return texts;
    }

    // The voice just opened: no value until a split is chosen, then its own.
    void expectNoValueUntilASplitIsChosen()
    {
        // Nothing chosen means five "(none)" boxes, two empty range texts and neither switch
        // picture showing.
        const std::vector<juce::String> none { "(none)", "(none)", "(none)", "(none)", "(none)", "", "", "", "" };
        ASSERT_EQ (area().getCurrentSplit(), nullptr);
        EXPECT_EQ (shown(), none);
        // The volume cell is also disabled while no split is chosen.
        EXPECT_FALSE (basic().getSliderCell (0)->isEnabled()) << "greyed";

        // After the first split is chosen, the five boxes hold the values writeStringsVoice set
        // (100, 0, 0, 60, 60). The ranges and switches only need to be non-empty.
        view().selectFirstSplit();
        ASSERT_NE (area().getCurrentSplit(), nullptr);
        const auto values = shown();
        EXPECT_EQ (std::vector<juce::String> (values.begin(), values.begin() + 5),
                   (std::vector<juce::String> { "100", "0", "0", "60", "60" }));
        EXPECT_FALSE (values[5].isEmpty());
        EXPECT_FALSE (values[6].isEmpty());
        EXPECT_NE (values[7], "");
        EXPECT_NE (values[8], "");

        // Chosen no more: no value again.
        view().setSplits ({}, nullptr);
        area().selectionChanged (0);
        EXPECT_EQ (shown(), none);
    }
};

TEST_F (BasicPageBeforeASplit, AVoiceOpenedOnAPageNotUsedBeforeShowsNoBuildTimeValue)
{
    openVoice();
    expectNoValueUntilASplitIsChosen();
}

TEST_F (BasicPageBeforeASplit, AVoiceOpenedAfterAKitShowsNoneOfTheKitsValues)
{
    // The kit is shown and its split chosen first, so a kit value left on the page would appear in
    // shown().
    showKitFirst();
    openVoice();
    expectNoValueUntilASplitIsChosen();
}

class BasicPageBeforeASplitPictures : public BasicPageBeforeASplit, public ::testing::WithParamInterface<int>
{
protected:
    // The language is set only when the base SetUp did not skip the test, using the parameter,
    // which runs from 1 to languageCount.
    void SetUp() override
    {
        BasicPageBeforeASplit::SetUp();
        if (! IsSkipped())
            language.set (GetParam());
    }

    ScopedLanguage language;
};

TEST_P (BasicPageBeforeASplitPictures, AVoiceOpenedAfterAKit)
{
    showKitFirst();
    openVoice();
    // Messages are pumped before the state is checked and the picture is kept.
    pumpMessages (20);
    EXPECT_EQ (area().getCurrentSplit(), nullptr);
    EXPECT_FALSE (basic().getSliderCell (0)->slider->showsValue());
    // One picture is kept per language, named from languageNames.
    keepPicture (snapshot (*main), juce::String ("basic_page_before_a_split_") + languageNames[GetParam()] + ".png");
}

// The parameters run from 1 to languageCount inclusive, and each test is named after its language.
INSTANTIATE_TEST_SUITE_P (AllLanguages, BasicPageBeforeASplitPictures,
                          ::testing::Range (1, LanguageManager::languageCount + 1),
                          [] (const auto& info) { return std::string (languageNames[info.param]); });

TEST_F (BasicPageTest, TheExclusiveGroupMarksTheKeyWithoutARebuild)
{
    // A new kit with a split on key 30 is shown, and its image is committed and copied before the
    // group changes.
    main->setPage (3);
    click (*page->getFrontPage()->getDrumKitButton());
    showKit ({ { 30, 0, 0 } }, 30);
    sub = area().getBasicPage();
    commitVoiceToBuffer (voice);
    const auto before = image();
    // Box id 6 is group 5. The key's group and the keyboard mark follow it, while the parameter
    // image stays as it was.
    sub->getGroupCell()->box->setSelectedId (6, juce::sendNotificationSync);
    EXPECT_EQ (voice->drumNotes[30]->exclusiveGroup, 5);
    EXPECT_EQ (area().getKeyboard().getNoteMark (30), 5);
    EXPECT_EQ (image(), before);
}
} // namespace
