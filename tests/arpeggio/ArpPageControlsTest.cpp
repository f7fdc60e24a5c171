// The Arpeggio page's controls and keys, driven through the main component with
// the simulated keyboard on the other end of the MIDI ports: the step fields,
// the preview and its keys, the voice choice, the keyboard latch, the
// professional page, leaving the page, and a user's whole road from a MIDI
// file to a saved phrase arpeggio.
#include "ArpPageRig.h"

#include "arpeggio/core/ArpStepEntry.h"
#include "controls/UserInput.h"
#include "device/DeviceVoiceTable.h"

#include <functional>
#include <map>

using namespace arppage;
using hvtest::tr;

namespace
{
// Compares whole messages byte for byte, channel and velocity included, so { 0x90, 60, 30 } is not
// found when the same note went out as { 0x91, 60, 30 } or { 0x90, 60, 31 }.
bool contains (const std::vector<Bytes>& messages, const Bytes& wanted)
{
    return std::find (messages.begin(), messages.end(), wanted) != messages.end();
}

// Counts three-byte note-ons of `note` on any channel, leaving out velocity 0, which releases; {
// 0x93, 60, 80 } counts, { 0x90, 60, 0 } does not.
int countNoteOns (const std::vector<Bytes>& messages, int note)
{
    return (int) std::count_if (messages.begin(), messages.end(), [note] (const Bytes& m) {
        // Masking the status with 0xF0 drops the channel, so 0x93 & 0xF0 gives 0x90.
        return m.size() == 3 && (m[0] & 0xF0) == 0x90 && m[1] == note && m[2] > 0;
    });
}

// A step arpeggio on the page with the modified flag cleared, so any arpModified seen later comes
// from the test's own edits.
class ArpStepFields : public ArpPageTest
{
protected:
    void SetUp() override
    {
        ArpPageTest::SetUp();
        page->newStep();
        arpModified = false;
    }

    // Selects a step through its normal header button; ASSERT here ends only this helper, so the
    // test goes on after a failed selection.
    void selectStep (int step)
    {
        auto* column = page->getMatrix()->findColumn (step);
        ASSERT_NE (column, nullptr);
        click (*column->getHeaderButton (arpHeaderNormal));
        ASSERT_EQ (page->getSelectedStep(), step);
    }

    // Types into the field and presses return.
    void enter (CustomTextEditor& field, const juce::String& text)
    {
        // Sets the text without a change notification; only the return-key call that follows makes
        // the page read it.
        field.setText (text, false);
        page->textEditorReturnKeyPressed (field);
    }

    // Steps are numbered from 1 as on screen: step (1) is steps[0], so s must be at least 1.
    ArpStep& step (int s) const { return data().steps[(size_t) (s - 1)]; }

    // The header a user sees on the column showing the step.
    juce::Button& visibleHeader (int s) const
    {
        // Dereferences the found column unchecked, so the step must have a column in view.
        auto* column = page->getMatrix()->findColumn (s);
        return *column->getHeaderButton (column->visibleHeader());
    }

    // The steps shown with a mark, and the mark.
    std::map<int, int> marks() const
    {
        // Keyed by step number and holding the header look; columns with a normal header are left
        // out, so an empty map means no mark is in view.
        std::map<int, int> shown;
        auto& matrix = *page->getMatrix();
        for (int k = 0; k < matrix.getNumColumns(); ++k)
            if (const int look = matrix.getColumn (k)->visibleHeader(); look != arpHeaderNormal)
                shown[matrix.getColumn (k)->getStep()] = look;
        return shown;
    }

    // Clicks the field, types and presses return, as a user does.
    void typeInto (juce::Component& field, const juce::String& text)
    {
        // Real mouse and key events on the window, unlike enter(), so the field must be on screen
        // and a display present; the tests using it call REQUIRE_DISPLAY first.
        hvtest::clickOn (field);
        hvtest::typeText (app->window, text);
        hvtest::pressKey (app->window, juce::KeyPress (juce::KeyPress::returnKey));
    }
};

// Each of the 16 steps gets note mask value 1, row 0 lit, so every step has something to play for
// a held key.
class ArpPreviewKeys : public ArpPageTest
{
protected:
    void SetUp() override
    {
        ArpPageTest::SetUp();
        page->newStep();
        for (int s = 0; s < 16; ++s)
            data().steps[(size_t) s].noteMask.set (1);
        // 60000 / 280 is about 214 ms, short enough for the 5000 ms waits below.
        page->getPlayer()->setTempo (280); // steps of 214 ms
    }

    void startPreview()
    {
        click (*page->getPreviewButton());
        ASSERT_TRUE (page->getPlayer()->isArpPlaying());
        // Drops what starting the preview sent, so later checks see only what keys cause.
        receivedSoFar(); // what starting sent
    }

    // Waits until the arpeggiator has played the note once.
    bool arpeggiated (int note, std::vector<Bytes>& got)
    {
        // Each poll moves the keyboard's messages into `got` and clears the keyboard's buffer, so
        // `got` keeps everything heard during the wait for callers to check other notes; false
        // after 5000 ms without the note.
        return hvtest::pumpUntil ([&] {
            const auto now = rig->keyboard->receivedMessages();
            got.insert (got.end(), now.begin(), now.end());
            rig->keyboard->clearReceived();
            return countNoteOns (got, note) > 0;
        }, 5000);
    }
};
} // namespace

// --- Step fields -----------------------------------------------------------------

TEST_F (ArpStepFields, TheStepCountTakesOneToSixtyFourAndShowsTheCountAgain)
{
    auto& field = *page->getStepCountEditor();
    // The count field starts at the 16 steps that newStep gives.
    EXPECT_EQ (field.getText(), "16");
    // Above 64, zero and an empty field are all refused; each leaves the count at 16 and puts "16"
    // back in the field.
    for (const char* refused : { "65", "0", "" })
    {
        enter (field, refused);
        EXPECT_EQ (data().parameters.stepCount, 16) << refused;
        EXPECT_EQ (field.getText(), "16") << refused;
    }
    // Refused entries do not mark the arpeggio as changed.
    EXPECT_FALSE (arpModified);
    enter (field, "64");
    EXPECT_EQ (data().parameters.stepCount, 64);
    EXPECT_EQ (field.getText(), "64");
    EXPECT_TRUE (arpModified);
}

TEST_F (ArpStepFields, ChoosingTieWithTheTieFieldAtThreeStoresATieOverThreeSteps)
{
    // Tie gates are a base plus the tie length: 131 for T3, 130 for T2, 133 for T5, so the base is
    // 128.
    step (1).gate = 131; // shown as "T3", so the tie field holds 3 ...
    // Row 4 lit in step 2, so the cells its tie holds show in row 4 of the following columns.
    step (2).noteMask.set (1 << 4);
    page->getMatrix()->reloadSteps();
    selectStep (1);
    EXPECT_EQ (page->getGateBox()->getSelectedId(), ArpLayer::gateTie);
    EXPECT_EQ (page->getTieEditor()->getText(), "3");

    selectStep (2); // ... and keeps it while step 2 shows a plain gate
    EXPECT_EQ (page->getGateBox()->getSelectedId(), ArpLayer::gateNormal);
    EXPECT_EQ (page->getGateEditor()->getText(), "100");
    EXPECT_TRUE (page->getGateEditor()->isEnabled());
    EXPECT_FALSE (page->getTieEditor()->isEnabled());
    EXPECT_EQ (page->getTieEditor()->getText(), "3");

    // Choosing Tie stores the base plus the 3 still in the tie field, giving 131, though step 2
    // had a plain gate.
    page->getGateBox()->setSelectedId (ArpLayer::gateTie, juce::sendNotificationSync);
    EXPECT_EQ (step (2).gate, 131);
    EXPECT_TRUE (arpModified);
    EXPECT_TRUE (page->getTieEditor()->isEnabled());
    EXPECT_FALSE (page->getGateEditor()->isEnabled());
    // "T3": the row of step 2 is held in steps 3 and 4, not in 5.
    auto* matrix = page->getMatrix();
    // T3 spans three steps counting step 2 itself, so only steps 3 and 4 show the held cell.
    EXPECT_EQ (matrix->findColumn (3)->getCellState (4), arpCellHeld);
    EXPECT_EQ (matrix->findColumn (4)->getCellState (4), arpCellHeld);
    EXPECT_EQ (matrix->findColumn (5)->getCellState (4), arpCellEmpty);

    // The tie field then changes the length; outside 2..9 it shows the tie again.
    enter (*page->getTieEditor(), "5");
    // 128 + 5 = 133, and the held row now reaches step 6.
    EXPECT_EQ (step (2).gate, 133);
    EXPECT_EQ (matrix->findColumn (6)->getCellState (4), arpCellHeld);
    // 1 is below the 2..9 the tie field takes: the gate keeps 133 and the field shows 5 again.
    enter (*page->getTieEditor(), "1");
    EXPECT_EQ (step (2).gate, 133);
    EXPECT_EQ (page->getTieEditor()->getText(), "5");
}

TEST_F (ArpStepFields, TheGateBoxSwitchesBetweenPercentTieAndLegato)
{
    selectStep (3);
    // The percent gate takes values up to 100; 101 is refused and the field is set back to 40.
    enter (*page->getGateEditor(), "40");
    EXPECT_EQ (step (3).gate, 40);
    enter (*page->getGateEditor(), "101");
    EXPECT_EQ (step (3).gate, 40);
    EXPECT_EQ (page->getGateEditor()->getText(), "40");

    // Legato stores its own gate value and disables both number fields.
    page->getGateBox()->setSelectedId (ArpLayer::gateLegato, juce::sendNotificationSync);
    EXPECT_EQ (step (3).gate, arpLegatoGate);
    EXPECT_FALSE (page->getGateEditor()->isEnabled());
    EXPECT_FALSE (page->getTieEditor()->isEnabled());

    // Going back to Normal stores what the gate field holds, 40, not a default.
    page->getGateBox()->setSelectedId (ArpLayer::gateNormal, juce::sendNotificationSync);
    EXPECT_EQ (step (3).gate, 40) << "the gate field's value";
    EXPECT_TRUE (page->getGateEditor()->isEnabled());

    // A step that shows legato, then Tie: the tie field holds nothing yet and takes 2.
    page->getTieEditor()->setText ({}, false);
    page->getGateBox()->setSelectedId (ArpLayer::gateTie, juce::sendNotificationSync);
    // With the tie field emptied, Tie falls back to length 2: 128 + 2 = 130, and the field shows
    // "2".
    EXPECT_EQ (step (3).gate, 130);
    EXPECT_EQ (page->getTieEditor()->getText(), "2");

    // Gates without a control of their own leave the controls as they were.
    step (4).gate = 110;
    selectStep (4);
    EXPECT_EQ (page->getGateBox()->getSelectedId(), ArpLayer::gateTie);
}

TEST_F (ArpStepFields, PitchAndVelocityTakeTheirRangesAndShowTheStoredValue)
{
    selectStep (2);
    // One entry: the field, the text entered, step 2's pitch and velocity expected afterwards, and
    // the text the field should show.
    struct Entry
    {
        CustomTextEditor* field;
        const char* text;
        int pitch, velocity;
        const char* shown;
    };
    // Rows apply in order, so each row's expected values carry the earlier ones: pitch stays 12
    // through the velocity rows. Pitch takes -48..48 and velocity 1..127; a refused entry shows
    // the stored value again.
    const Entry entries[] = {
        { page->getPitchEditor(), "-49", 0, 100, "0" },  { page->getPitchEditor(), "49", 0, 100, "0" },
        { page->getPitchEditor(), "-48", -48, 100, "-48" }, { page->getPitchEditor(), "12", 12, 100, "12" },
        { page->getVelocityEditor(), "0", 12, 100, "100" }, { page->getVelocityEditor(), "128", 12, 100, "100" },
        { page->getVelocityEditor(), "1", 12, 1, "1" },
    };
    for (const auto& e : entries)
    {
        enter (*e.field, e.text);
        EXPECT_EQ (step (2).pitch, e.pitch) << e.text;
        EXPECT_EQ (step (2).velocity, e.velocity) << e.text;
        EXPECT_EQ (e.field->getText(), e.shown) << e.text;
    }
    EXPECT_EQ (page->getVelocityBox()->getText(), "1") << "the box shows the stored velocity";

    // The box: "VelocityAsKey", or a number typed into it.
    page->getVelocityBox()->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (step (2).velocity, arpKeyVelocity);
    page->getVelocityBox()->setText ("77", juce::sendNotificationSync);
    EXPECT_EQ (step (2).velocity, 77);
    page->getVelocityBox()->setText ("300", juce::sendNotificationSync);
    EXPECT_EQ (step (2).velocity, 77);
    EXPECT_EQ (page->getVelocityBox()->getText(), "77");
    EXPECT_TRUE (arpModified);

    // Another step shows its own values; a key velocity shows as the item.
    step (5).velocity = arpKeyVelocity;
    step (5).pitch = -3;
    selectStep (5);
    EXPECT_EQ (page->getPitchEditor()->getText(), "-3");
    EXPECT_EQ (page->getVelocityBox()->getSelectedId(), 1);
    EXPECT_EQ (page->getVelocityBox()->getText(), tr ("VelocityAsKey"));
}

TEST_F (ArpStepFields, StepOneIsSelectedWhenAStepArpeggioIsShown)
{
    selectStep (7);
    // newStep moves the selection back to step 1 even after step 7 was chosen.
    page->newStep();
    EXPECT_EQ (page->getSelectedStep(), 1);
    EXPECT_TRUE (page->getMatrix()->findColumn (1)->isSelected());
    EXPECT_FALSE (page->getMatrix()->findColumn (7)->isSelected());
}

TEST_F (ArpStepFields, AfterAScrollTheMarksStayOnTheirStepsAndTheClickedStepIsEdited)
{
    // The real clicks, drag and typing below need the window on a display.
    REQUIRE_DISPLAY();
    ASSERT_TRUE (hvtest::bringOnScreen (app->window));
    auto& matrix = *page->getMatrix();
    hvtest::clickOn (visibleHeader (1));
    // Marks step 3 as playing, beside selected step 1.
    page->stepChanged (3); // as the preview reports the step it plays
    EXPECT_EQ (marks(), (std::map<int, int> { { 1, arpHeaderSelected }, { 3, arpHeaderPlaying } }));

    auto& bar = *matrix.getScrollBar();
    const int y = bar.getHeight() / 2;
    // Dragging the thumb from value 1 to value 17 at mid-height scrolls until step 17 is the first
    // column, leaving steps 1 and 3 without columns.
    hvtest::dragFromTo (bar, { (int) bar.getPositionOfValue (1), y }, { (int) bar.getPositionOfValue (17), y });
    ASSERT_EQ (matrix.getFirstStep(), 17);
    EXPECT_TRUE (marks().empty()) << "steps 1 and 3 are out of view";

    hvtest::clickOn (visibleHeader (20));
    EXPECT_EQ (page->getSelectedStep(), 20);
    EXPECT_EQ (marks(), (std::map<int, int> { { 20, arpHeaderSelected } }));
    // The typed pitch goes to the clicked step 20 only; step 1, selected before, and step 17,
    // first in view, keep pitch 0.
    typeInto (*page->getPitchEditor(), "5");
    EXPECT_EQ (step (20).pitch, 5);
    for (int s : { 1, 17 })
        EXPECT_EQ (step (s).pitch, 0) << "step " << s;
    EXPECT_TRUE (arpModified);
}

TEST_F (ArpStepFields, AClickedStepFieldIsTypedOver)
{
    REQUIRE_DISPLAY();
    ASSERT_TRUE (hvtest::bringOnScreen (app->window));
    selectStep (3);
    // Typed beside the text shown, each entry would be refused or misread.
    const struct
    {
        juce::Component* field;
        const char* shown;
        const char* typed;
        // Reads the stored value after typing; the lambdas capture `this` and read step 3 at call
        // time.
        std::function<int()> stored;
        int expected;
    } fields[] = {
        { page->getStepCountEditor(), "16", "8", [this] { return (int) data().parameters.stepCount; }, 8 },
        { page->getPitchEditor(), "0", "7", [this] { return (int) step (3).pitch; }, 7 },
        { page->getGateEditor(), "100", "7", [this] { return (int) step (3).gate; }, 7 },
        { page->getVelocityBox(), "100", "7", [this] { return (int) step (3).velocity; }, 7 },
    };
    for (const auto& f : fields)
    {
        SCOPED_TRACE (juce::String (f.shown) + " + " + f.typed);
        // The count, pitch and gate fields are text editors and the velocity field is a combo box,
        // so the shown text is read through whichever cast succeeds.
        if (auto* editor = dynamic_cast<CustomTextEditor*> (f.field))
            EXPECT_EQ (editor->getText(), f.shown);
        else if (auto* box = dynamic_cast<juce::ComboBox*> (f.field))
            EXPECT_EQ (box->getText(), f.shown);
        typeInto (*f.field, f.typed);
        EXPECT_EQ (f.stored(), f.expected);
    }

    // The one-character tie field.
    page->getGateBox()->setSelectedId (ArpLayer::gateTie, juce::sendNotificationSync);
    ASSERT_EQ (page->getTieEditor()->getText(), "2");
    typeInto (*page->getTieEditor(), "6");
    EXPECT_EQ (step (3).gate, arpTieGateBase + 6);
}

// --- Preview and keys ------------------------------------------------------------

TEST_F (ArpPreviewKeys, WithThePreviewStoppedKeysOnlyLightTheKeyboard)
{
    // Clears the keyboard's buffer, so the empty result below shows nothing was sent back.
    receivedSoFar();
    fromKeyboard ({ 0x90, 60, 100 });
    fromKeyboard ({ 0x93, 64, 90 }); // any channel
    EXPECT_EQ (page->getKeyboard()->getNoteState (60), 100);
    EXPECT_EQ (page->getKeyboard()->getNoteState (64), 90);
    fromKeyboard ({ 0x80, 60, 0 });
    fromKeyboard ({ 0x93, 64, 0 }); // a note-on of velocity 0 releases
    EXPECT_EQ (page->getKeyboard()->getNoteState (60), 0);
    EXPECT_EQ (page->getKeyboard()->getNoteState (64), 0);
    EXPECT_TRUE (receivedSoFar().empty());
    // The keys reached the on-screen keyboard but never the arpeggiator.
    EXPECT_FALSE (page->getEngine().isKeyHeld (60));

    // Only while the page is shown. (Leaving it stops the preview, which says so.)
    main->setPage (1);
    receivedSoFar();
    // Counts note-ons reaching the MIDI controller, so the empty output and the key state 0 below
    // show the page ignored the key rather than the message being lost.
    struct Heard : MIDIControllerDelegate
    {
        void midiMessageReceived (const juce::MidiMessage& m) override { notes += m.isNoteOn() ? 1 : 0; }
        int notes = 0;
    } heard;
    MIDIController::getInstance()->addDelegate (&heard);
    ASSERT_TRUE (rig->keyboard->sendToEditor ({ 0x90, 62, 100 }));
    EXPECT_TRUE (hvtest::pumpUntil ([&heard] { return heard.notes == 1; })) << "the page was told too";
    MIDIController::getInstance()->removeDelegate (&heard);
    EXPECT_TRUE (receivedSoFar().empty());
    EXPECT_EQ (page->getKeyboard()->getNoteState (62), 0);
}

TEST_F (ArpPreviewKeys, AKeyOutsideTheVelocityWindowSoundsButIsNotArpeggiated)
{
    // Window 60..100: velocity 30 falls outside it and 80 inside.
    data().parameters.velocityMode = velocityAsKey;
    data().parameters.velocityMin = 60;
    data().parameters.velocityMax = 100;
    startPreview();

    fromKeyboard ({ 0x90, 60, 30 });
    fromKeyboard ({ 0x90, 64, 80 });
    std::vector<Bytes> got;
    ASSERT_TRUE (arpeggiated (64, got)) << "the key inside the window plays";
    EXPECT_TRUE (contains (got, { 0x90, 60, 30 })) << "the one outside sounds as played";
    // Exactly one note-on for 60, the one passed through as played; a step playing it would add
    // another.
    EXPECT_EQ (countNoteOns (got, 60), 1) << "and is never arpeggiated";
    EXPECT_TRUE (page->getEngine().isKeyHeld (64));
    EXPECT_FALSE (page->getEngine().isKeyHeld (60));

    fromKeyboard ({ 0x80, 60, 0 });
    // The note-off 0x80 goes out as a note-on of velocity 0.
    EXPECT_TRUE (contains (receivedSoFar(), { 0x90, 60, 0 })) << "its release goes out too";
    click (*page->getStopButton());
}

TEST_F (ArpPreviewKeys, WithKeySoundEveryArpeggiatedKeyAlsoSounds)
{
    data().parameters.setKeySound (true);
    startPreview();
    fromKeyboard ({ 0x90, 64, 80 });
    // Sounding as played comes before any step: the first step is a beat away.
    EXPECT_TRUE (contains (receivedSoFar(), { 0x90, 64, 80 }));
    // The engine takes the key on its own tick, later than the pass-through, so this waits for it.
    ASSERT_TRUE (hvtest::pumpUntil ([this] { return page->getEngine().isKeyHeld (64); }));

    fromKeyboard ({ 0x80, 64, 0 });
    EXPECT_TRUE (contains (receivedSoFar(), { 0x90, 64, 0 }));
    ASSERT_TRUE (hvtest::pumpUntil ([this] { return ! page->getEngine().isKeyHeld (64); }));

    // Without key sound an arpeggiated key does not sound as played.
    data().parameters.setKeySound (false);
    // The switch takes effect while the preview plays, for the next key pressed.
    fromKeyboard ({ 0x90, 67, 80 });
    EXPECT_FALSE (contains (receivedSoFar(), { 0x90, 67, 80 }));
    click (*page->getStopButton());
}

TEST_F (ArpPreviewKeys, PreviewAndStopSwapAndTheOnScreenKeysPlay)
{
    EXPECT_TRUE (page->getPreviewButton()->isVisible());
    EXPECT_FALSE (page->getStopButton()->isVisible());
    // Key 62 is down before the preview starts; the preview takes it up when started.
    page->getKeyboard()->setKeyState (62, 100, false);
    click (*page->getPreviewButton());
    EXPECT_FALSE (page->getPreviewButton()->isVisible());
    EXPECT_TRUE (page->getStopButton()->isVisible());
    std::vector<Bytes> got;
    EXPECT_TRUE (arpeggiated (62, got)) << "the key held when the preview started";

    click (*page->getStopButton());
    EXPECT_FALSE (page->getPlayer()->isArpPlaying());
    EXPECT_TRUE (page->getPreviewButton()->isVisible());
    EXPECT_FALSE (page->getStopButton()->isVisible());
}

TEST_F (ArpPreviewKeys, TheKeyboardLatchHoldsClickedKeysUntilItIsSwitchedOff)
{
    auto& latch = page->getLatchSwitch();
    EXPECT_FALSE (latch.isOn());
    // Clicking the switch's `off` part turns the latch on, and its `on` part turns it off, as the
    // asserts show.
    click (*latch.off);
    EXPECT_TRUE (latch.isOn());
    EXPECT_TRUE (page->getKeyboard()->isLatchMode());
    EXPECT_TRUE (page->getPlayer()->isKeyboardLatch());

    // A clicked key stays down.
    auto* key = page->getKeyboard()->getKey (60);
    // Down then normal is a click; in latch mode the key stays in the note list after release.
    key->setState (juce::Button::buttonDown);
    key->setState (juce::Button::buttonNormal);
    settle();
    EXPECT_EQ (page->getKeyboard()->getNoteList().size(), 1u);

    startPreview();
    click (*latch.on);
    EXPECT_FALSE (latch.isOn());
    EXPECT_FALSE (page->getKeyboard()->isLatchMode());
    EXPECT_FALSE (page->getPlayer()->isKeyboardLatch());
    // Switching the latch off releases every latched key but leaves the preview running.
    EXPECT_TRUE (page->getKeyboard()->getNoteList().empty()) << "every key released";
    EXPECT_TRUE (page->getPlayer()->isArpPlaying()) << "the preview goes on with no keys";
    click (*page->getStopButton());
}

TEST_F (ArpPreviewKeys, LeavingThePageStopsBothPreviews)
{
    startPreview();
    // Leaving the page stops the arpeggio preview and shows Preview again.
    main->setPage (1);
    EXPECT_FALSE (page->getPlayer()->isArpPlaying());
    EXPECT_TRUE (page->getPreviewButton()->isVisible());

    main->setPage (2);
    // Eight notes, one every 240 ticks at division 480; the phrase preview then starts from its
    // panel's play button.
    ASSERT_TRUE (page->newPhraseFromMidi (writeFile (dir.child ("p.mid"), smf::file (480, { evenNotes (8, 240, 0) }))));
    click (*page->getPhrasePanel()->getPlayButton());
    EXPECT_TRUE (page->getPlayer()->isPhrasePlaying());
    EXPECT_TRUE (page->getPhrasePanel()->getStopButton()->isVisible());
    // Leaving the page for page 4 stops the phrase preview too.
    main->setPage (4);
    EXPECT_FALSE (page->getPlayer()->isPhrasePlaying());
    EXPECT_TRUE (page->getPhrasePanel()->getPlayButton()->isVisible());
}

// --- Voice, professional page ----------------------------------------------------

TEST_F (ArpPageTest, ChoosingAVoiceSendsBankAndProgramOnEverySixteenChannels)
{
    page->newStep();
    const auto lists = DeviceVoiceTable::getInstance()->getLists();
    ASSERT_FALSE (lists->presetCategories.empty());
    const auto first = lists->presetCategories.front().voices.front();
    EXPECT_EQ (page->getPreviewVoice(), first->key()) << "the preview starts with the first voice";
    EXPECT_EQ (page->getVoiceButton()->getText(), voiceDisplayName (first->names));

    click (*page->getVoiceButton());
    auto* picker = openDialog<VoiceSelectWindow>();
    ASSERT_NE (picker, nullptr);
    EXPECT_TRUE (overlays()[0]->getTitle().isEmpty());
    EXPECT_EQ (picker->getModel().getMode(), 2);
    EXPECT_EQ (picker->getModel().getAcceptedCodes(), ArpLayer::previewVoiceTypes);
    EXPECT_EQ (picker->getModel().getChosenVoice(), first) << "the preview voice is preselected";

    // The second category when there is one, and its third voice or its last if it has fewer.
    const auto& category = lists->presetCategories.size() > 1 ? lists->presetCategories[1] : lists->presetCategories[0];
    const auto wanted = category.voices[std::min<size_t> (2, category.voices.size() - 1)];
    receivedSoFar();
    // The voice number packs program, bank LSB and bank MSB: program 5, LSB 1, MSB 63 gives 5 ×
    // 65536 + 1 × 256 + 63 = 327999.
    picker->selectVoiceByNumber (wanted->program * 65536 + wanted->bankLsb * 256 + wanted->bankMsb);
    click (*picker->getOkButton());
    EXPECT_EQ (openDialog<VoiceSelectWindow>(), nullptr);

    // On each channel 0..15 in order: CC 0 with the bank MSB, CC 32 with the LSB, then the program
    // change, 48 messages; the exact comparison means nothing else was sent.
    std::vector<Bytes> expected;
    for (int channel = 0; channel < 16; ++channel)
    {
        expected.push_back ({ uint8_t (0xB0 | channel), 0, wanted->bankMsb });
        expected.push_back ({ uint8_t (0xB0 | channel), 32, wanted->bankLsb });
        expected.push_back ({ uint8_t (0xC0 | channel), wanted->program });
    }
    EXPECT_EQ (receivedSoFar(), expected);
    EXPECT_EQ (page->getPreviewVoice(), wanted->key());
    EXPECT_EQ (page->getVoiceButton()->getText(), voiceDisplayName (wanted->names));
}

TEST_F (ArpPageTest, ProModeOpensOverTheWindowAndBackReturnsToTheStepView)
{
    page->newStep();
    click (*page->getProModeButton());
    // The second click replaces the first pro page, so exactly one ArpStepProLayer is a child of
    // main.
    click (*page->getProModeButton()); // replaces the first
    auto* pro = page->getProPage();
    ASSERT_NE (pro, nullptr);
    EXPECT_EQ (pro->getParentComponent(), main);
    EXPECT_EQ (pro->getBounds(), juce::Rectangle<int> (0, 0, 1280, 680));
    EXPECT_TRUE (pro->isVisible());
    int shown = 0;
    for (auto* child : main->getChildren())
        shown += dynamic_cast<ArpStepProLayer*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (shown, 1);

    // An edit there is in the arpeggio when the page comes back.
    pro->getMatrix().findColumn (3)->getCellButton (0, 2)->triggerClick();
    settle();
    EXPECT_EQ (data().steps[2].noteMask.get(), 1 << 2);

    click (*pro->getTitleBar().getBackButton());
    EXPECT_EQ (page->getProPage(), nullptr);
    for (auto* child : main->getChildren())
        EXPECT_EQ (dynamic_cast<ArpStepProLayer*> (child), nullptr);
    EXPECT_TRUE (page->getMatrix()->isVisible());
    EXPECT_TRUE (page->getStepArea()->isVisible());
    // Back returns with step 1 selected and the pro page's edit shown in the matrix.
    EXPECT_EQ (page->getSelectedStep(), 1);
    EXPECT_EQ (page->getMatrix()->findColumn (3)->getCellState (2), arpCellLit);
}

TEST_F (ArpPageTest, TheControlDialogsOpenWithTheirTitles)
{
    page->newBasic();
    arpModified = false; // nothing unsaved: New opens its dialog without a question
    const std::pair<juce::Button*, const char*> buttons[] = { { page->getSynthButton(), "Controls" },
                                                              { page->getMoreCtrlsButton(), "Controls" },
                                                              { page->getBatchButton(), "Convert" },
                                                              { page->getNewButton(), "NEW" } };
    for (const auto& [button, title] : buttons)
    {
        click (*button);
        ASSERT_EQ (overlays().size(), 1u) << title;
        EXPECT_EQ (overlays()[0]->getTitle(), tr (title));
        // Catches a title that tr does not translate.
        EXPECT_NE (tr (title), "unknown");
        closeOverlayDialog (overlays()[0]);
    }
}

// --- A user's road -----------------------------------------------------------------

TEST_F (ArpPageTest, APhraseFromAMidiFileIsSetPlayedSavedAndOpenedAgainEqual)
{
    // Answers each file dialog with the file queued by answer(), so each answer goes in before its
    // click.
    hvtest::ChooserStandIn chooser;
    // Eight notes from 60 upward, one every 240 ticks, half a beat at division 480.
    const auto midi = writeFile (dir.child ("Hook.mid"), smf::file (480, { evenNotes (8, 240, 0, 60) }));
    chooser.answer (juce::File (midi));
    click (*page->getFrontPage()->getPhraseButton());
    ASSERT_EQ (data().parameters.type, arpPhrase);
    auto* phrase = page->getPhrasePanel();
    EXPECT_EQ (phrase->getMidiName(), "Hook.mid");

    // Trigger key D4 (62) in the key window, then Poly.
    click (*phrase->getTriggerKeyButton());
    auto* keys = openDialog<ArpSelectKeyWindow>();
    ASSERT_NE (keys, nullptr);
    keys->getKeyboard().setKeyState (62, 100, true);
    click (*keys->getOkButton());
    EXPECT_EQ (openDialog<ArpSelectKeyWindow>(), nullptr);
    // Mode item 2 is Poly, which polyPhrase() confirms.
    phrase->getModeBox()->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (data().parameters.triggerNote(), 62);
    EXPECT_TRUE (data().parameters.polyPhrase());
    EXPECT_EQ (phrase->getTriggerKeyButton()->getText(), "D4");

    // Held E4 plays the phrase two semitones up: its first note 60 as 62.
    page->getKeyboard()->setKeyState (64, 100, false);
    page->getPlayer()->setTempo (280);
    receivedSoFar();
    click (*page->getPreviewButton());
    std::vector<Bytes> got;
    // Collects across polls until any note-on on channel 1 with a velocity above 0, then takes the
    // first such message.
    ASSERT_TRUE (hvtest::pumpUntil ([&] {
        const auto now = rig->keyboard->receivedMessages();
        got.insert (got.end(), now.begin(), now.end());
        rig->keyboard->clearReceived();
        return std::any_of (got.begin(), got.end(), [] (const Bytes& m) { return m[0] == 0x90 && m[2] > 0; });
    }, 5000));
    const auto firstOn = *std::find_if (got.begin(), got.end(), [] (const Bytes& m) { return m[0] == 0x90 && m[2] > 0; });
    EXPECT_EQ (firstOn, (Bytes { 0x90, 62, 90 }));
    click (*page->getStopButton());

    // The data written out before saving, compared after reopening to show the round trip keeps
    // everything.
    const auto made = writeArpFile (data());
    const auto target = dir.child ("Hook.arp");
    chooser.answer (target);
    click (*page->getSaveButton());
    // The save dialog starts at the MIDI file's name without its extension, in the same folder.
    EXPECT_EQ (chooser.requests.back().start, dir.child ("Hook")) << "the save proposes the MIDI file's name";
    EXPECT_FALSE (arpModified);

    page->newStep();
    arpModified = false; // nothing unsaved: Open asks no question
    chooser.answer (target);
    click (*page->getOpenButton());
    EXPECT_EQ (page->getFilePath(), target.getFullPathName());
    EXPECT_EQ (writeArpFile (data()), made);
    // The stored trigger key is 0x80 | 62, that is 190, while triggerNote() gives 62.
    EXPECT_EQ (data().parameters.triggerKey, 0x80 | 62);
    EXPECT_TRUE (page->getPhrasePanel()->isVisible());
    EXPECT_EQ (page->getPhrasePanel()->getModeBox()->getSelectedId(), 2);
    EXPECT_EQ (page->getPhrasePanel()->getTriggerKeyButton()->getText(), "D4");
}

TEST_F (ArpPreviewKeys, AKeyReleasedBeforeTheArpeggiatorSawItsPressIsNotLeftHeld)
{
    // The two calls below press and release within one message-loop turn, before the engine's next
    // tick.
    startPreview();
    // Press and release in one go, before the preview's next tick.
    page->noteStateChanged (60, 100);
    page->noteStateChanged (60, 0);
    // A later key shows that the arpeggiator has taken its keys since.
    page->noteStateChanged (64, 100);
    // Waiting for 64 shows the engine has taken its keys after the press and release of 60; only
    // 64 may be held.
    ASSERT_TRUE (hvtest::pumpUntil ([this] { return page->getEngine().isKeyHeld (64); }));
    EXPECT_FALSE (page->getEngine().isKeyHeld (60));
    EXPECT_EQ (page->getEngine().heldNoteCount(), 1);
    click (*page->getStopButton());
}
