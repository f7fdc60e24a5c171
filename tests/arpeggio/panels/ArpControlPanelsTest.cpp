// The two controls panels: typed values checked against their ranges and put
// back when refused, switches and boxes that follow the arpeggio's type, the
// all-notes-off of Key_Sound, and the synth settings that mark the arpeggio as
// modified while the preview tempo does not.
#include "arpeggio/panels/ArpMoreCtrls.h"
#include "arpeggio/panels/ArpSynthCtrls.h"

#include "ArpPanelRig.h"
#include "support/KeyboardRig.h"

using namespace arppanels;

namespace
{
// Fixture that builds the panel in SetUp and releases it in TearDown before PanelTest::TearDown
// resets the app, so the panel never outlives the content component it was built with and shown
// in.
class ArpMoreCtrlsTest : public PanelTest
{
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        open();
    }

    // Tests that change the arpeggio's type reset the panel and call this again, because the
    // enabled items checked there come from a freshly built panel rather than from refresh. The
    // controls are built before the player and engine are attached.
    void open()
    {
        panel = std::make_unique<ArpMoreCtrls> (&app->content);
        panel->buildControls();
        panel->setPlayer (&player);
        panel->setEngine (&engine);
        show (*panel);
    }

    void TearDown() override
    {
        panel.reset();
        PanelTest::TearDown();
    }

    // The text is set without a change notification, and the Return handler is called directly, so
    // the value goes through the same commit path as pressing Return without needing keyboard
    // focus or a key event.
    void type (CustomTextEditor& field, const juce::String& text)
    {
        field.setText (text, false);
        panel->textEditorReturnKeyPressed (field);
    }

    // The synchronous notification runs the panel's change handler before this returns, so the
    // assertions that follow see the stored result.
    void typeLength (const juce::String& text)
    {
        panel->getLengthBox()->setText (text, juce::sendNotificationSync);
    }

    std::unique_ptr<ArpMoreCtrls> panel;
};
} // namespace

// A typed 64 is kept as typed, and selected id 0 means no list item matches it. After that, 0 and
// 65 are refused: the stored length stays 64 and the box text is put back to "64". Item 1 stores 0
// and shows "Auto".
TEST_F (ArpMoreCtrlsTest, ALengthOutsideOneToSixtyFourIsPutBack)
{
    typeLength ("64");
    EXPECT_EQ (data().parameters.length, 64);
    EXPECT_EQ (panel->getLengthBox()->getText(), "64");
    EXPECT_EQ (panel->getLengthBox()->getSelectedId(), 0);
    EXPECT_TRUE (arpModified);

    // Each refused value is checked against the 64 stored before it, so a refusal that wrote
    // anything at all would show here.
    for (const char* refused : { "0", "65" })
    {
        typeLength (refused);
        EXPECT_EQ (data().parameters.length, 64) << refused;
        EXPECT_EQ (panel->getLengthBox()->getText(), "64") << refused;
    }

    panel->getLengthBox()->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (data().parameters.length, 0);
    EXPECT_EQ (panel->getLengthBox()->getText(), hvtest::tr ("Auto"));
}

// The cases run in order, so each one sees what the earlier ones stored. Min 91 is refused against
// max 90, max 39 is refused against min 40, and then min 90 and max 90 are both accepted because
// they meet at 90. After that, min 0 is refused and the minimum stays 90.
TEST_F (ArpMoreCtrlsTest, FieldsStoreValuesInsideTheirRangesOnly)
{
    struct Case
    {
        CustomTextEditor* field;
        const char* typed;
        // A pointer to member, so one loop can read whichever parameter a case's field writes.
        uint8_t ArpParameters::*stored;
        int expected;
    };
    auto& p = data().parameters;
    p.velocityMin = 40;
    p.velocityMax = 90;
    // Refresh so the fields show 40 and 90 before anything is typed.
    panel->refresh();
    // Expected values written as p.swing or p.gate are read when the array is built, before any
    // typing, so they mean "refused, unchanged". Swing accepts 75 but refuses 49 and 76, and gate
    // accepts 100 but refuses 0.
    const Case cases[] = {
        { panel->getSwingField(), "49", &ArpParameters::swing, p.swing },
        { panel->getSwingField(), "76", &ArpParameters::swing, p.swing },
        { panel->getSwingField(), "75", &ArpParameters::swing, 75 },
        { panel->getGateField(), "0", &ArpParameters::gate, p.gate },
        { panel->getGateField(), "100", &ArpParameters::gate, 100 },
        { panel->getValueField(), "0", &ArpParameters::fixedVelocity, 0 },
        { panel->getMinField(), "91", &ArpParameters::velocityMin, 40 },
        { panel->getMaxField(), "39", &ArpParameters::velocityMax, 90 },
        { panel->getMinField(), "90", &ArpParameters::velocityMin, 90 },
        { panel->getMaxField(), "90", &ArpParameters::velocityMax, 90 },
        { panel->getMinField(), "0", &ArpParameters::velocityMin, 90 },
    };
    for (const auto& c : cases)
    {
        type (*c.field, c.typed);
        EXPECT_EQ (p.*c.stored, c.expected) << c.typed;
        // A refused entry must not stay in the field: its text is replaced by the stored number.
        EXPECT_EQ (c.field->getText(), juce::String (p.*c.stored)) << "the field shows what is stored after " << c.typed;
    }
}

// With the default step type, the sort switch and velocity item 1 are enabled and octave item 4 is
// not. With arpUp, octave items 4 and 5 are enabled. With arpRandom, items 4 and 5 are disabled
// while 6 stays enabled, both halves of sort and key sync are disabled, latch stays enabled,
// velocity item 1 is disabled and the title reads "Random".
TEST_F (ArpMoreCtrlsTest, ARandomArpeggioOffersNeitherAlternatingOctavesNorSortKeySyncOrAutoVelocity)
{
    EXPECT_TRUE (panel->getSortSwitch().off->isEnabled()) << "a step arpeggio";
    EXPECT_TRUE (panel->getVelocityModeBox()->isItemEnabled (1));
    EXPECT_FALSE (panel->getOctaveModeBox()->isItemEnabled (4));
    data().parameters.type = arpUp;
    panel.reset();
    open();
    EXPECT_TRUE (panel->getOctaveModeBox()->isItemEnabled (4));
    EXPECT_TRUE (panel->getOctaveModeBox()->isItemEnabled (5));

    data().parameters.type = arpRandom;
    panel.reset();
    open();
    auto& random = *panel->getOctaveModeBox();
    EXPECT_FALSE (random.isItemEnabled (4));
    EXPECT_FALSE (random.isItemEnabled (5));
    EXPECT_TRUE (random.isItemEnabled (6));
    for (auto* s : { &panel->getSortSwitch(), &panel->getKeySyncSwitch() })
    {
        EXPECT_FALSE (s->off->isEnabled());
        EXPECT_FALSE (s->on->isEnabled());
    }
    EXPECT_TRUE (panel->getLatchSwitch().off->isEnabled());
    EXPECT_FALSE (panel->getVelocityModeBox()->isItemEnabled (1));
    EXPECT_EQ (panel->getTypeTitle()->getText(), hvtest::tr ("Random"));
}

// Rate item 5 stores 10, and the engine's step length is already 64 ticks when the call returns.
// Velocity item 3 stores velocityFixed and shows only the value field, while item 2 shows the min
// and max fields instead.
TEST_F (ArpMoreCtrlsTest, BoxesSetRateOctavesAndVelocityModeThroughTheEngine)
{
    panel->getRateBox()->setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (data().parameters.rate, 10);
    EXPECT_EQ (engine.stepTicks(), 64) << "an eighth triplet: the engine follows at once";
    panel->getOctaveRangeBox()->setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (data().parameters.octaveRange, 3);
    panel->getVelocityModeBox()->setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (data().parameters.velocityMode, velocityFixed);
    EXPECT_TRUE (panel->getValueField()->isVisible());
    EXPECT_FALSE (panel->getMinField()->isVisible());
    panel->getVelocityModeBox()->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_FALSE (panel->getValueField()->isVisible());
    EXPECT_TRUE (panel->getMaxField()->isVisible());
    EXPECT_TRUE (arpModified);
}

// The case list goes 1, 2, 3 and then back through 2 and 1, so a field that was shown must hide
// again. The loop runs once choosing each mode in the box and once storing it and refreshing.
TEST_F (ArpMoreCtrlsTest, TheVelocityFieldsShowWithTheirCaptionsOnlyWhereTheModeUsesThem)
{
    struct Case
    {
        int mode; // item id of the velocity mode box
        bool value, minMax;
    };
    const Case cases[] = { { 1, false, false }, { 2, false, true }, { 3, true, false }, { 2, false, true }, { 1, false, false } };
    // Chosen in the box, and as the arpeggio a refresh shows.
    for (const bool chosen : { true, false })
        for (const auto& c : cases)
        {
            if (chosen)
                panel->getVelocityModeBox()->setSelectedId (c.mode, juce::sendNotificationSync);
            else
            {
                data().parameters.type = arpStep; // "Auto" is a mode of step and phrase arpeggios
                // The box item id is one above the stored mode: id 3 stores 2 and id 1 stores 0.
                data().parameters.velocityMode = (uint8_t) (c.mode - 1);
                panel->refresh();
            }
            const std::pair<CustomTextEditor*, bool> fields[] = { { panel->getValueField(), c.value },
                                                                  { panel->getMinField(), c.minMax },
                                                                  { panel->getMaxField(), c.minMax } };
            for (const auto& [field, shown] : fields)
            {
                // Every velocity field has a caption, and the caption must follow its field's
                // visibility in both directions.
                auto* caption = panel->getFieldCaption (field);
                ASSERT_NE (caption, nullptr);
                EXPECT_EQ (field->isVisible(), shown) << "mode " << c.mode << (chosen ? " chosen" : " refreshed");
                EXPECT_EQ (caption->isVisible(), shown)
                    << "the caption of a " << (shown ? "shown" : "hidden") << " field, mode " << c.mode
                    << (chosen ? " chosen" : " refreshed");
            }
        }
}

// Each switch is a pair of buttons. Clicking the visible "off" button sets the bit and turns the
// switch on, and clicking "on" clears the bit again; sort goes 1 and then 0.
TEST_F (ArpMoreCtrlsTest, SwitchesSwapTheirLooksAndSetTheirBits)
{
    auto& sort = panel->getSortSwitch();
    click (*sort.off);
    EXPECT_EQ (data().parameters.sort(), 1);
    EXPECT_TRUE (sort.isOn());
    click (*sort.on);
    EXPECT_EQ (data().parameters.sort(), 0);
    EXPECT_FALSE (sort.isOn());

    click (*panel->getLatchSwitch().off);
    EXPECT_TRUE (data().parameters.latch());
    click (*panel->getKeySyncSwitch().off);
    EXPECT_TRUE (data().parameters.keySync());
    EXPECT_TRUE (arpModified);
}

// The keyboard's received list is cleared after the preview starts, so the only message counted is
// the one sent when Key_Sound is switched off, and it must be all-notes-off. The panel is pointed
// back at the fixture's player at the end, because midiPlayer is a local that goes away before
// TearDown releases the panel.
TEST_F (ArpMoreCtrlsTest, KeySoundOffSendsAllNotesOffToTheKeyboardWhileThePreviewPlays)
{
    hvtest::KeyboardRig rig;
    ArpPlayer midiPlayer; // the program's output: the MIDI controller
    midiPlayer.setEngine (&engine);
    panel->setPlayer (&midiPlayer);
    click (*panel->getKeySoundSwitch().off);
    EXPECT_TRUE (data().parameters.keySound());

    midiPlayer.startArpeggio ({});
    rig.keyboard->clearReceived();
    click (*panel->getKeySoundSwitch().on);
    EXPECT_FALSE (data().parameters.keySound());
    ASSERT_TRUE (rig.keyboard->waitForMessages (1));
    EXPECT_EQ (rig.keyboard->receivedMessages()[0], (hvtest::Bytes { 0xB0, 0x7B, 0x00 }));
    EXPECT_TRUE (midiPlayer.isArpPlaying()) << "the preview goes on";
    midiPlayer.stopArpeggio();
    panel->setPlayer (&player);
}

// A panel with no engine commits the gate field and accepts a rate choice, yet the arpeggio is
// never marked modified.
TEST_F (ArpMoreCtrlsTest, WithoutAnEngineNothingChanges)
{
    ArpMoreCtrls bare (nullptr);
    bare.buildControls();
    bare.refresh();
    bare.getGateField()->setText ("50", false);
    bare.commitField (*bare.getGateField());
    bare.getRateBox()->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_FALSE (arpModified);
}

// --- Synth panel -------------------------------------------------------------------

namespace
{
// The panel is given the parameters before the player, then shown in the window.
class ArpSynthCtrlsTest : public PanelTest
{
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        panel.buildControls();
        panel.setParams (&data().parameters);
        panel.setPlayer (&player);
        show (panel);
    }

    ArpSynthCtrls panel { nullptr };
};
} // namespace

// The slider's maximum is stored as 128. arpModified is cleared between the two checks, so the
// probability slider is shown to set it on its own; a value of 17 is stored as 17.
TEST_F (ArpSynthCtrlsTest, RatchetAtItsEndStores128AndMarksTheArpeggioModified)
{
    panel.getRatchetSlider()->setValue (panel.getRatchetSlider()->getMaximum(), juce::sendNotificationSync);
    EXPECT_EQ (data().parameters.ratchet, 128);
    EXPECT_TRUE (arpModified);
    arpModified = false;
    panel.getProbabilitySlider()->setValue (17.0, juce::sendNotificationSync);
    EXPECT_EQ (data().parameters.ratchetProbability, 17);
    EXPECT_TRUE (arpModified);
}

// The slider reads 120 once a player is set, whereas a panel without a player shows 30. Values of
// 10 and 400 reach the player clamped to 30 and 280.
TEST_F (ArpSynthCtrlsTest, TheTempoStaysWithin30And280AndIsNoEditOfTheArpeggio)
{
    auto& tempo = *panel.getTempoSlider();
    EXPECT_EQ (tempo.getValue(), 120.0);
    tempo.setValue (10.0, juce::sendNotificationSync);
    EXPECT_EQ (player.getTempo(), 30.0);
    tempo.setValue (400.0, juce::sendNotificationSync);
    EXPECT_EQ (player.getTempo(), 280.0);
    EXPECT_FALSE (arpModified) << "the tempo is not part of the file";
}

// The flag is cleared after the triple switch, so the synth switch alone must mark the arpeggio
// modified. Each switch is then turned back off to check that its stored value is cleared.
TEST_F (ArpSynthCtrlsTest, TripleAndIsSynthSwitchAndMarkTheArpeggioModified)
{
    click (*panel.getTripleSwitch().off);
    EXPECT_EQ (data().parameters.ratchetTriple, 1);
    EXPECT_TRUE (panel.getTripleSwitch().isOn());
    EXPECT_TRUE (arpModified);
    arpModified = false;
    click (*panel.getSynthSwitch().off);
    EXPECT_TRUE (data().parameters.isSynth());
    EXPECT_TRUE (arpModified);
    click (*panel.getSynthSwitch().on);
    EXPECT_FALSE (data().parameters.isSynth());
    click (*panel.getTripleSwitch().on);
    EXPECT_EQ (data().parameters.ratchetTriple, 0);
}

// Parameters without a player leave the ratchet slider at 0 even though 9 is stored. A player
// without parameters leaves the tempo at 30, and clicking the triple switch neither turns it on
// nor marks the arpeggio modified.
TEST_F (ArpSynthCtrlsTest, RefreshWithoutAPlayerOrParametersChangesNothing)
{
    ArpSynthCtrls bare (nullptr);
    bare.buildControls();
    data().parameters.ratchet = 9;
    bare.setParams (&data().parameters);
    EXPECT_EQ (bare.getRatchetSlider()->getValue(), 0.0);
    EXPECT_EQ (bare.getTempoSlider()->getValue(), 30.0);

    ArpSynthCtrls noParams (nullptr);
    noParams.buildControls();
    noParams.setPlayer (&player);
    EXPECT_EQ (noParams.getTempoSlider()->getValue(), 30.0);
    click (*noParams.getTripleSwitch().off);
    EXPECT_FALSE (noParams.getTripleSwitch().isOn());
    EXPECT_FALSE (arpModified);
}
