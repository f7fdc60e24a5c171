// The Common area through the main component: its tabs, the value buttons and
// their popover, the combo boxes, what each page hands the preview engine and
// what the simulated keyboard receives from the Effect page.
#include "VoicePageTestSupport.h"
#include "voice/sample/SampleTestSupport.h"

#include "voice/editor/VoiceEditCommonLayer.h"
#include "voice/model/LiveMessageBytes.h"
#include "voice/model/VoiceParameterDefinitions.h"
#include "voice/preview/PreviewEngineState.h"
#include "voice/preview/VoiceAudition.h"

using namespace hvtest;

namespace
{
using namespace livemsg;

// The insertion-effect type and preset indices of a pair the definitions hold.
std::pair<int, int> effectIndices (int typeNumber, int subTypeNumber)
{
    // findEffectType fills both indices only when the definitions hold the pair; otherwise the
    // test fails here and the caller gets -1 for both.
    int type = -1, preset = -1;
    EXPECT_TRUE (getVoiceParameterDefinitions()->findEffectType (typeNumber, subTypeNumber, type, preset));
    return { type, preset };
}

// Collects the items' texts by index so a test can compare a combo's whole item list in one
// expectation.
std::vector<juce::String> itemTexts (const juce::ComboBox& combo)
{
    std::vector<juce::String> texts;
    for (int i = 0; i < combo.getNumItems(); ++i)
        texts.push_back (combo.getItemText (i));
    return texts;
}

// The sustain controller (86) as the audition part took it last. Engines that
// apply it hold the damper level (value x 2 - 128 from 64 on, else 0) rather
// than the value.
template <typename Engine>
int controller86 (Engine& engine)
{
    // The requires-expression picks the branch at compile time. The fallback inverts the damper
    // formula: value 100 gives damper 72, and (72 + 128) / 2 reads back as 100. A damper of 0
    // reads as 0, so a value of 64 cannot be told from off; the sustain test therefore edits from
    // 65 upward.
    if constexpr (requires { engine.auditionController (86); })
        return engine.auditionController (86);
    else
        return engine.generator.parts[0].damperLevel > 0 ? (engine.generator.parts[0].damperLevel + 128) / 2 : 0;
}

// Fixture for the Common area. The accessors reach its three pages and the preview engine
// singleton, whose controllerCache the tests compare before and after edits.
class CommonPageTest : public VoicePageTest
{
protected:
    VoiceEditCommonLayer& area() { return page->getCommonArea(); }
    VoiceEditCommonBasicLayer& basic() { return *area().getBasicPage(); }
    VoiceEditCommonKeyboardLayer& keys() { return *area().getKeyboardPage(); }
    VoiceEditCommonEffectLayer& effect() { return *area().getEffectPage(); }
    PreviewEngineState& engine() { return *PreviewEngineState::getInstance(); }

    // A new voice or kit from the front page, its Common area shown.
    void showNew (bool kit)
    {
        main->setPage (3);
        click (kit ? *page->getFrontPage()->getDrumKitButton() : *page->getFrontPage()->getGeneralVoiceButton());
        // The front page's button opens the new voice. An ASSERT here returns only from this
        // helper, not from the calling test.
        ASSERT_TRUE (page->isVoiceOpen());
        click (*page->getCommonButton());
        ASSERT_TRUE (area().isShowing());
        // The pages must edit the voice's own block, because the tests read voice->common to see
        // what a page wrote.
        ASSERT_EQ (area().getCommonBlock(), &voice->common);
    }

    // The block changed behind the pages, shown again as the Voice page does.
    void reshow()
    {
        // Tests call this after writing voice->common directly.
        // ShowingAnotherVoiceClosesAnOpenPopoverWithoutWriting shows that it also closes any open
        // popover.
        area().setCommonParams (&voice->common);
        area().showCurrentTab();
    }

    void showTab (int tab)
    {
        click (*area().getTabButton (tab));
        // The tab button's click alone must make that tab current.
        ASSERT_EQ (area().getCurrentTab(), tab);
    }

    // Moves the open popover's slider onto the item of that value, as a drag does.
    static void move (VoiceEditCommonPage& p, int value)
    {
        // Looks up the item whose midiValue is the value and sets the slider to that item's index.
        // A value held by the third item sets the slider to 2. Sync notification lets the page
        // react before setValue returns. The ASSERT fails if no item holds the value.
        auto* popover = p.getPopover();
        ASSERT_NE (popover, nullptr);
        const auto& items = popover->getItems();
        const auto it = std::find_if (items.begin(), items.end(), [value] (const auto& i) { return i.midiValue == value; });
        ASSERT_NE (it, items.end()) << value;
        popover->getSlider()->setValue ((double) (it - items.begin()), juce::sendNotificationSync);
    }

    // Opens the button's popover, moves it to the value and closes it.
    void edit (VoiceEditCommonPage& p, juce::Button& button, int value)
    {
        click (button);
        move (p, value);
        // Closing is what updates the button's caption; a move alone changes only the block and
        // the preview.
        p.popoverClosed();
    }

    // Sync notification runs the combo's change handler before the next expectation. Ids are one
    // above the stored values in the combos tested here, such as play mode id 3 storing 2.
    void choose (juce::ComboBox& combo, int id) { combo.setSelectedId (id, juce::sendNotificationSync); }

    // Linked, after the page has sent the voice's settings that a link brings.
    void link()
    {
        // settleSends waits out the messages the link itself triggers, so that later received()
        // calls see only what the test caused.
        ASSERT_TRUE (rig->device().setLink (true));
        ASSERT_TRUE (rig->settleSends()) << "the pages' answer to the link";
    }

    // What the keyboard got after a wait long enough for the send worker.
    std::vector<Bytes> received (size_t count)
    {
        // A count of 0 skips the wait and only pumps. Tests use received (0) to discard what came
        // earlier, or to check that nothing arrived.
        if (count > 0)
            EXPECT_TRUE (rig->keyboard->waitForMessages (count));
        pumpMessages (40);
        auto messages = rig->keyboard->receivedMessages();
        // Clearing the received messages makes each call return only what arrived since the
        // previous one.
        rig->keyboard->clearReceived();
        return messages;
    }

    // The block with that insertion effect, shown on the Effect tab.
    void showEffect (int typeNumber, int subTypeNumber, bool on)
    {
        // Indices come from the definitions, and the effect's defaults are written into the block.
        // The on flag is set only after the defaults are applied.
        const auto [type, preset] = effectIndices (typeNumber, subTypeNumber);
        applyEffectDefaultsToCommon (voice->common, type, preset);
        voice->common.setInsertEffectOn (on);
        // reshow is needed because the block was changed behind the pages.
        reshow();
        showTab (VoiceEditCommonLayer::effectTabIndex);
    }
};

// --- The container -------------------------------------------------------------------------------------------------

TEST_F (CommonPageTest, BeforeTheFirstBlockThePagesOnlyShow)
{
    // A layer with no block set. Its buttons stay blank, and a click opens no popover.
    VoiceEditCommonLayer fresh (*page);
    fresh.setBounds (0, 40, 1110, 640);
    fresh.buildPages();
    fresh.showCurrentTab();
    EXPECT_TRUE (fresh.getBasicPage()->isVisible());
    EXPECT_FALSE (fresh.getKeyboardPage()->isVisible());
    EXPECT_FALSE (fresh.getEffectPage()->isVisible());
    for (auto* button : fresh.getBasicPage()->getValueButtons())
        EXPECT_TRUE (button->getText().isEmpty());
    // pumpMessages lets any asynchronous reaction to the click run before the popover is checked.
    fresh.getBasicPage()->getValueButtons().front()->triggerClick();
    pumpMessages (20);
    EXPECT_EQ (fresh.getBasicPage()->getPopover(), nullptr);
}

TEST_F (CommonPageTest, TabsShowOnePageAndTheCurrentTabOutlivesAnotherVoice)
{
    showNew (false);
    const auto shown = [this] {
        return std::vector<bool> { basic().isVisible(), keys().isVisible(), effect().isVisible() };
    };
    EXPECT_EQ (shown(), (std::vector<bool> { true, false, false }));
    showTab (VoiceEditCommonLayer::keyboardTabIndex);
    EXPECT_EQ (shown(), (std::vector<bool> { false, true, false }));
    // Clicking the current tab again must not hide its page or untoggle its button.
    showTab (VoiceEditCommonLayer::keyboardTabIndex); // the current tab again
    EXPECT_EQ (shown(), (std::vector<bool> { false, true, false }));
    EXPECT_TRUE (area().getTabButton (VoiceEditCommonLayer::keyboardTabIndex)->getToggleState());
    EXPECT_FALSE (area().getTabButton (VoiceEditCommonLayer::basicTabIndex)->getToggleState());
    showTab (VoiceEditCommonLayer::effectTabIndex);
    EXPECT_EQ (shown(), (std::vector<bool> { false, false, true }));

    // A kit made through the create dialog replaces the voice; the Effect tab stays current
    // afterwards.
    click (*page->getNewButton()); // the create dialog: a kit this time
    auto* dialog = shownCreateDialog (*main);
    ASSERT_NE (dialog, nullptr);
    click (*dialog->getDrumKitButton());
    click (*dialog->getOkButton());
    EXPECT_EQ (voice->common[VoiceCommonBlock::voiceGroup], VoiceCommonBlock::drumGroup);
    EXPECT_EQ (shown(), (std::vector<bool> { false, false, true }));
}

TEST_F (CommonPageTest, ShowingAnotherVoiceClosesAnOpenPopoverWithoutWriting)
{
    showNew (false);
    auto* volume = basic().getValueButton (6);
    click (*volume);
    ASSERT_NE (basic().getPopover(), nullptr);
    EXPECT_EQ (basic().getEditedButton(), volume);
    // Value copy of the block, so any write through the pages shows as inequality.
    const auto before = voice->common;
    reshow();
    EXPECT_EQ (basic().getPopover(), nullptr);
    EXPECT_EQ (basic().getEditedButton(), nullptr);
    EXPECT_EQ (voice->common, before);
    // After reshow the page has no edited button, so this value must be dropped.
    basic().popoverValueChanged (3); // a late report finds no edited button
    EXPECT_EQ (voice->common, before);
}

TEST_F (CommonPageTest, AValueNoItemHoldsShowsTheNearestAndAnUnmatchedComboShowsNothing)
{
    showNew (false);
    // Bend range 0 lies below its list and shows the nearest item, "1"; 200 shows "12".
    voice->common[53] = 0;   // bend range list 1..12
    voice->common[22] = 2;   // modulation type: 0 or 1
    voice->common[20] = 9;   // play mode: 0..4
    reshow();
    EXPECT_EQ (basic().getValueButton (53)->getText(), "1");
    // A stored value with no item leaves the combo at id 0 with empty text.
    EXPECT_EQ (basic().getModulationTypeCombo()->getSelectedId(), 0);
    EXPECT_TRUE (basic().getModulationTypeCombo()->getText().isEmpty());
    EXPECT_EQ (keys().getPlayModeCombo()->getSelectedId(), 0);
    voice->common[53] = 200;
    reshow();
    EXPECT_EQ (basic().getValueButton (53)->getText(), "12");
}

// --- Basic page ----------------------------------------------------------------------------------------------------

TEST_F (CommonPageTest, TheVoiceGroupsOfferedFollowTheKindOfVoice)
{
    showNew (true);
    auto& groups = *basic().getVoiceGroupCombo();
    EXPECT_EQ (itemTexts (groups), (std::vector<juce::String> { tr ("VoiceGroup_Drum") }));
    // A kit offers only the drum group.
    EXPECT_EQ (groups.getSelectedId(), 11);

    showNew (false);
    EXPECT_EQ (itemTexts (groups), (std::vector<juce::String> { tr ("VoiceGroup_General"), tr ("VoiceGroup_Piano") }));
    EXPECT_EQ (groups.getSelectedId(), 9);
    // Choosing id 12 stores 11: an item's id is one above its stored value. Stored 0, 9, 12 and
    // 200 therefore match neither item 9 nor item 12, and the combo goes blank.
    choose (groups, 12);
    EXPECT_EQ (voice->common[VoiceCommonBlock::voiceGroup], 11);
    // A choice must not rebuild the item set; the general voice keeps its two groups.
    EXPECT_EQ (itemTexts (groups).size(), 2u) << "the set is not rebuilt by a choice";

    for (const int stored : { 0, 9, 12, 200 })
    {
        voice->common[VoiceCommonBlock::voiceGroup] = (uint8_t) stored;
        reshow();
        EXPECT_EQ (groups.getSelectedId(), 0) << stored;
        EXPECT_TRUE (groups.getText().isEmpty()) << stored;
    }
}

TEST_F (CommonPageTest, ReversedAndSignedValuesAreCaptionedAsTheyAreShown)
{
    showNew (false);
    struct Case
    {
        int byte, stored;
        const char* caption;
    };
    // Byte 10 is shown reversed (127 - stored: 64 shows 63). Bytes 15 and 17 are shown less 64 (0
    // shows -64, 64 shows 0). Byte 6 is shown as stored.
    const Case cases[] = { { 10, 127, "0" }, { 10, 0, "127" }, { 10, 64, "63" }, { 15, 0, "-64" },
                           { 15, 127, "63" }, { 17, 0, "-64" }, { 17, 127, "63" }, { 17, 64, "0" },
                           { 16, 0, "0" }, { 6, 127, "127" } };
    for (const auto& c : cases)
    {
        voice->common[(size_t) c.byte] = (uint8_t) c.stored;
        reshow();
        EXPECT_EQ (basic().getValueButton (c.byte)->getText(), c.caption) << "byte " << c.byte << " = " << c.stored;
    }
}

TEST_F (CommonPageTest, APopoverMoveReachesThePreviewAtOnceAndTheCaptionOnClose)
{
    showNew (false);
    auto* resonance = basic().getValueButton (10);
    ASSERT_EQ (resonance->getText(), "63");
    click (*resonance);
    // Item 27 is captioned 100, that is 127 - 27, by the reversal of byte 10.
    move (basic(), 27); // shown as 100
    EXPECT_EQ (voice->common[10], 27);
    // The move alone must already have written the block and the preview cache, before any close.
    EXPECT_EQ (engine().controllerCache[10], 27) << "the whole block went to the engine";
    EXPECT_EQ (resonance->getText(), "63") << "the caption waits for the close";

    // A click outside the popover's panel closes it.
    peerClick (basic(), { 2, 2 });
    EXPECT_EQ (basic().getPopover(), nullptr);
    EXPECT_EQ (basic().getEditedButton(), nullptr);
    EXPECT_EQ (resonance->getText(), "100");
}

TEST_F (CommonPageTest, TheModulationTypeChoiceIsStoredAndPreviewed)
{
    showNew (false);
    auto& types = *basic().getModulationTypeCombo();
    // Id 2 is selected on a new voice; choosing id 1 stores 0.
    EXPECT_EQ (types.getSelectedId(), 2) << "pitch by default";
    choose (types, 1);
    EXPECT_EQ (voice->common[22], 0);
    EXPECT_EQ (engine().controllerCache[22], 0);
    edit (basic(), *basic().getValueButton (53), 12);
    EXPECT_EQ (voice->common[53], 12);
    EXPECT_EQ (engine().controllerCache[53], 12);
    EXPECT_EQ (basic().getValueButton (53)->getText(), "12");
}

// --- Keyboard page -------------------------------------------------------------------------------------------------

TEST_F (CommonPageTest, ASustainEditSendsController86OnlyWhenTheDepthInForceChanges)
{
    struct Case
    {
        int pedal, panel, byte;
        bool heard;
    };
    // Each case sets the pedal and panel flags, then edits one of bytes 23, 24 or 25. Only four
    // cases expect controller 86 to be heard, among them pedal 1 with byte 25, pedal 2 with byte
    // 24 and panel 1 with byte 23.
    const Case cases[] = {
        { 0, 0, 23, false }, { 0, 0, 24, false }, { 0, 0, 25, false },
        { 1, 0, 25, true },  { 1, 0, 23, false }, { 1, 1, 24, false },
        { 2, 0, 24, true },  { 2, 1, 25, false }, { 0, 1, 23, true },
    };
    showNew (false);
    showTab (VoiceEditCommonLayer::keyboardTabIndex);
    // Incremented before each edit, so the first value is 65 and no two cases write the same
    // value.
    int value = 64;
    for (const auto& c : cases)
    {
        voice->pedalState = (uint8_t) c.pedal;
        voice->panelSustainOn = (uint8_t) c.panel;
        // Resetting controller 86 to 0 first means a case that sends nothing reads 0 rather than
        // the previous case's value.
        sendPreviewController86 (0);
        edit (keys(), *keys().getValueButton (c.byte), ++value);
        EXPECT_EQ (voice->common[(size_t) c.byte], value);
        EXPECT_EQ (controller86 (engine()), c.heard ? value : 0)
            << "pedal " << c.pedal << " panel " << c.panel << " byte " << c.byte;
    }

    // The pedal and panel flags are put back to zero after the cases changed them.
    voice->pedalState = 0;
    voice->panelSustainOn = 0;
}

TEST_F (CommonPageTest, ThePlayModeDecidesWhetherPortamentoCanBeEdited)
{
    showNew (false);
    showTab (VoiceEditCommonLayer::keyboardTabIndex);
    auto& modes = *keys().getPlayModeCombo();
    auto* portamento = keys().getValueButton (21);
    // Play mode ids 1 to 5 store 0 to 4; portamento is editable for ids 2, 4 and 5 only.
    const std::pair<int, bool> steps[] = { { 1, false }, { 2, true }, { 3, false }, { 4, true }, { 5, true } };
    for (const auto& [id, glides] : steps)
    {
        choose (modes, id);
        EXPECT_EQ (voice->common[20], id - 1);
        EXPECT_EQ (engine().controllerCache[20], id - 1);
        EXPECT_EQ (portamento->isEnabled(), glides) << modes.getText();
        EXPECT_EQ (keys().getPortamentoCaption()->isEnabled(), glides);
    }
    edit (keys(), *portamento, 100);
    EXPECT_EQ (engine().controllerCache[21], 100);
    choose (modes, 3);
    EXPECT_EQ (modes.getText(), tr ("PlayMode_Mono"));
    EXPECT_FALSE (portamento->isEnabled());
    // Stored 4 is id 5, a gliding mode, so the refresh must enable portamento again.
    voice->common[20] = 4;
    reshow();
    EXPECT_TRUE (portamento->isEnabled()) << "a refresh updates it too";
}

TEST_F (CommonPageTest, OctavesAreSignedAndOnlyStored)
{
    showNew (false);
    showTab (VoiceEditCommonLayer::keyboardTabIndex);
    // The octaves are signed bytes; -2 is stored as its two's-complement byte.
    voice->common[18] = (uint8_t) (int8_t) -2;
    voice->common[19] = 3;
    reshow();
    // The left octave's stored 3 matches no item, so that combo goes blank.
    EXPECT_EQ (keys().getRightOctaveCombo()->getText(), "-2");
    EXPECT_EQ (keys().getLeftOctaveCombo()->getSelectedId(), 0);
    EXPECT_TRUE (keys().getLeftOctaveCombo()->getText().isEmpty());

    // Bringing the cache up to date with the block first means any later change in it comes from
    // the octave choices.
    applyCommonToPreview (voice->common);
    const auto cache = engine().controllerCache;
    choose (*keys().getRightOctaveCombo(), 2);
    choose (*keys().getLeftOctaveCombo(), 5);
    // Ids are three above the octave: right id 2 gives -1, left id 5 gives 2.
    EXPECT_EQ ((int) (int8_t) voice->common[18], -1);
    EXPECT_EQ (voice->common[19], 2);
    EXPECT_EQ (engine().controllerCache, cache) << "octave choices are not previewed";

    // Unlike the octaves, bytes 27 and 26 reach the preview cache.
    edit (keys(), *keys().getValueButton (27), 90);
    EXPECT_EQ (engine().controllerCache[27], 90);
    edit (keys(), *keys().getValueButton (26), 30);
    EXPECT_EQ (engine().controllerCache[26], 30);
}

// --- Effect page ---------------------------------------------------------------------------------------------------

TEST_F (CommonPageTest, SwitchingTheInsertionEffectSendsItsTypeOrTypeZero)
{
    showNew (false);
    link();
    showEffect (4, 3, true); // Reverb, Hall 1
    EXPECT_TRUE (effect().getIfxOnSwitch()->isVisible());
    EXPECT_FALSE (effect().getIfxOffSwitch()->isVisible());

    // Clicking the visible On switch turns the effect off, swaps the two switches and sends type
    // 0, 0.
    click (*effect().getIfxOnSwitch());
    EXPECT_FALSE (voice->common.insertEffectOn());
    EXPECT_FALSE (effect().getIfxOnSwitch()->isVisible());
    EXPECT_TRUE (effect().getIfxOffSwitch()->isVisible());
    EXPECT_EQ (received (1), (std::vector<Bytes> { insertType (0, 0) }));

    // A parameter without a value (0xFFFF) is not sent when the effect comes on.
    voice->common.setWord (46, 0xFFFF);
    const auto& c = voice->common;
    click (*effect().getIfxOffSwitch());
    EXPECT_TRUE (voice->common.insertEffectOn());
    // When the effect comes on, the type is sent first and then one message per valued parameter.
    // Word 46 is the one left out.
    const std::vector<Bytes> expected { insertType (4, 3), insertParameter (3, c.word (42)), insertParameter (5, c.word (44)),
                                        insertParameter (8, c.word (48)) };
    EXPECT_EQ (received (expected.size()), expected);
    EXPECT_EQ (c.word (46), 0xFFFF) << "the block keeps it";
}

TEST_F (CommonPageTest, DryWetIsTheOneParameterShownAndIsSentOnlyWhileTheEffectIsOn)
{
    showNew (false);
    link();
    const auto shownParameters = [this] {
        std::vector<int> shown;
        for (size_t i = 0; i < effect().getIfxButtons().size(); ++i)
            if (effect().getIfxButtons()[i]->isVisible())
                shown.push_back ((int) i);
        return shown;
    };
    // Bypass and EQ show no parameter button.
    showEffect (0, 0, false); // Bypass
    EXPECT_TRUE (shownParameters().empty());
    showEffect (13, 0, false); // EQ
    EXPECT_TRUE (shownParameters().empty());
    showEffect (4, 3, false); // Reverb: Dry/Wet is its fourth parameter
    ASSERT_EQ (shownParameters(), std::vector<int> { 3 });
    EXPECT_EQ (effect().getIfxCaptions()[3]->getText(), "Dry/Wet");
    // Discards what the link and the effect changes sent before the edit.
    received (0);

    auto* dryWet = effect().getIfxButtons()[3];
    const auto cache = engine().controllerCache;
    click (*dryWet);
    // The first item's value, captioned -64.
    const int value = effect().getPopover()->getItems().front().midiValue;
    move (effect(), value);
    effect().popoverClosed();
    EXPECT_EQ (voice->common.word (48), (uint16_t) value);
    EXPECT_EQ (dryWet->getText(), "-64");
    // While the effect is off, the edit is stored but not sent.
    EXPECT_TRUE (received (0).empty()) << "the effect is off";

    voice->common.setInsertEffectOn (true);
    reshow();
    click (*dryWet);
    move (effect(), value + 1);
    // With the effect on, the move is sent at once, before the popover closes.
    EXPECT_EQ (received (1), (std::vector<Bytes> { insertParameter (8, value + 1) }));
    effect().popoverClosed();
    // Effect edits never touch the preview cache.
    EXPECT_EQ (engine().controllerCache, cache) << "nothing here reaches the preview";
}

TEST_F (CommonPageTest, AnUnknownTypePairShowsTheFirstTypeWithoutChangingTheBlock)
{
    showNew (false);
    voice->common[VoiceCommonBlock::insertType] = 99;
    voice->common[VoiceCommonBlock::insertSubType] = 77;
    const auto before = voice->common;
    reshow();
    // An unknown pair shows the first type and preset without writing them back.
    EXPECT_EQ (effect().getIfxTypeCombo()->getSelectedId(), 1);
    EXPECT_EQ (effect().getIfxPresetCombo()->getSelectedId(), 1);
    EXPECT_EQ (voice->common, before);
}

TEST_F (CommonPageTest, TypeAndPresetChoicesStoreTheirDefaultsAndReachTheKeyboard)
{
    showNew (false);
    link();
    showEffect (0, 0, true);
    const auto [reverb, hall1] = effectIndices (4, 3);
    // Type ids are one above the definitions' indices. Choosing a type also takes its first preset
    // and sends five messages, the type first.
    choose (*effect().getIfxTypeCombo(), reverb + 1);
    EXPECT_EQ (voice->common[VoiceCommonBlock::insertType], 4);
    EXPECT_EQ (effect().getIfxPresetCombo()->getNumItems(), 8);
    EXPECT_EQ (effect().getIfxPresetCombo()->getSelectedId(), 1);
    auto messages = received (5);
    ASSERT_EQ (messages.size(), 5u);
    EXPECT_EQ (messages[0], insertType (4, 3));

    const auto [delay, echo] = effectIndices (5, 6); // Tempo Delay, Tempo Echo: three parameters
    choose (*effect().getIfxTypeCombo(), delay + 1);
    // Discards the Tempo Delay type change's four messages before the preset choice.
    received (4);
    choose (*effect().getIfxPresetCombo(), echo + 1);
    EXPECT_EQ (voice->common[VoiceCommonBlock::insertSubType], 6);
    // A preset with three parameters marks words 48 and 50 as without value.
    EXPECT_EQ (voice->common.word (48), 0xFFFF) << "no fourth parameter";
    EXPECT_EQ (voice->common.word (50), 0xFFFF);
    // The type and the three valued parameters make four messages, the last holding word 46.
    messages = received (4);
    ASSERT_EQ (messages.size(), 4u);
    EXPECT_EQ (messages[0], insertType (5, 6));
    EXPECT_EQ (messages[3], insertParameter (18, voice->common.word (46)));
    EXPECT_EQ (effect().getIfxButtons()[2]->getText(), "-24");
}

TEST_F (CommonPageTest, EqAndLevelEditsAreSentAsTheKeyboardExpects)
{
    showNew (false);
    link();
    showTab (VoiceEditCommonLayer::effectTabIndex);
    const auto& eq = effect().getEqButtons();
    ASSERT_EQ (eq.size(), 4u);
    // The new voice stores the EQ item nearest the default.
    EXPECT_EQ (voice->common.word (30), 304) << "the default's nearest item";
    EXPECT_EQ (eq[0]->getText(), "304");

    click (*eq[0]); // LowFreq, a 16-bit value
    const auto highest = effect().getPopover()->getItems().back();
    // LowFreq's top item lies above 127, so it must be stored and sent as a 16-bit word.
    ASSERT_GT (highest.midiValue, 127);
    move (effect(), highest.midiValue);
    effect().popoverClosed();
    EXPECT_EQ (voice->common.word (30), highest.midiValue);
    EXPECT_EQ (eq[0]->getText(), juce::String (highest.text));
    EXPECT_EQ (received (1), (std::vector<Bytes> { eqParameter (2, highest.midiValue) }));

    edit (effect(), *eq[1], 70); // LowGain, shown as +6
    EXPECT_EQ (voice->common[28], 70);
    // Gain is shown less 64, so 70 reads 6.
    EXPECT_EQ (eq[1]->getText(), "6");
    EXPECT_EQ (received (1), (std::vector<Bytes> { eqParameter (3, 70) }));

    edit (effect(), *effect().getReverbButton(), 90);
    EXPECT_EQ (voice->common[7], 90);
    EXPECT_EQ (effect().getReverbButton()->getText(), "90");
    // Only the count is checked: one message is sent for the reverb level.
    EXPECT_EQ (received (1).size(), 1u) << "the reverb level, scaled by the voice's send";
}

TEST_F (CommonPageTest, TheKeyboardEffectRadiosStoreAChoiceThatExists)
{
    showNew (false);
    link();
    showTab (VoiceEditCommonLayer::effectTabIndex);
    // 0xFFFF in word 58 shows as the Harmony radio with no arpeggio direction.
    ASSERT_EQ (voice->common.word (58), 0xFFFF);
    EXPECT_TRUE (effect().getHarmonyRadio()->getToggleState());
    EXPECT_EQ (effect().getArpDirectionCombo()->getSelectedId(), 0);

    click (*effect().getArpRadio());
    // Switching to Arpeggio stores the first direction (0) and selects its id 1.
    EXPECT_EQ (voice->common.word (58), 0);
    EXPECT_EQ (voice->common[60], 1);
    EXPECT_EQ (effect().getArpDirectionCombo()->getSelectedId(), 1);
    EXPECT_TRUE (effect().getArpRadio()->getToggleState());
    choose (*effect().getArpDirectionCombo(), 5);
    // Direction id 5 stores 4.
    EXPECT_EQ (voice->common.word (58), 4);

    // Bytes 61 and 62 are filled with 120 first, so the expectations show that the Harmony radio
    // overwrites them.
    voice->common[61] = 120;
    voice->common[62] = 120;
    const auto& first = getVoiceParameterDefinitions()->harmonyTypes.front()->presets.front();
    click (*effect().getHarmonyRadio());
    EXPECT_EQ (voice->common[60], 0);
    EXPECT_EQ (voice->common[61], (uint8_t) first.number);
    EXPECT_EQ (voice->common[62], (uint8_t) first.subNumber);
    EXPECT_EQ (effect().getHarmonyPresetCombo()->getSelectedId(), 1);

    // A type change also stores that type's first preset.
    choose (*effect().getHarmonyTypeCombo(), 2); // Echo
    const auto& echo = getVoiceParameterDefinitions()->harmonyTypes[1]->presets;
    EXPECT_EQ (voice->common[61], (uint8_t) echo.front().number);
    EXPECT_EQ (effect().getHarmonyPresetCombo()->getText(), tr (harmonyPresetKey (echo.front()).c_str()));
    choose (*effect().getHarmonyPresetCombo(), 3);
    EXPECT_EQ (voice->common[62], (uint8_t) echo[2].subNumber);
    // Neither radios nor harmony choices send anything to the keyboard.
    EXPECT_TRUE (received (0).empty()) << "the keyboard effect is only stored";
}

TEST_F (CommonPageTest, NothingIsSentWhileUnlinkedAndNothingReachesThePreview)
{
    showNew (false);
    showTab (VoiceEditCommonLayer::effectTabIndex);
    ASSERT_FALSE (rig->device().isLinked());
    // Syncs the cache first so that any later difference comes from these edits.
    applyCommonToPreview (voice->common);
    const auto cache = engine().controllerCache;
    click (*effect().getIfxOffSwitch());
    choose (*effect().getIfxTypeCombo(), 2);
    edit (effect(), *effect().getChorusButton(), 100);
    edit (effect(), *effect().getEqButtons()[1], 70);
    EXPECT_EQ (voice->common[8], 100);
    // Without a link, switch, type, level and EQ edits are stored but not sent.
    EXPECT_TRUE (received (0).empty());
    EXPECT_EQ (engine().controllerCache, cache);
}

// --- Pictures ------------------------------------------------------------------------------------------------------

TEST_F (CommonPageTest, PicturesOfTheThreeTabsInEnglishAndChinese)
{
    ScopedLanguage language;
    showNew (false);
    // Language index 1 is English and 2 is Chinese; each combination is saved as a picture named
    // after the tab and language.
    const std::pair<int, const char*> languages[] = { { 1, "en" }, { 2, "cn" } };
    const std::pair<int, const char*> tabs[] = { { VoiceEditCommonLayer::basicTabIndex, "basic" },
                                                 { VoiceEditCommonLayer::keyboardTabIndex, "keyboard" },
                                                 { VoiceEditCommonLayer::effectTabIndex, "effect" } };
    for (const auto& [index, name] : languages)
    {
        language.set (index);
        for (const auto& [tab, tabName] : tabs)
        {
            showTab (tab);
            main->repaint();
            pumpMessages (30);
            const auto picture = keepPicture (*main, (juce::String ("common_") + tabName + "_" + name + ".png").toRawUTF8());
            // The section lines of the page shown, in the grid colour.
            const int line = tab == VoiceEditCommonLayer::keyboardTabIndex ? 184 : 145;
            EXPECT_EQ (picture.getPixelAt (170 + 600, 40 + 50 + line), juce::Colour (0xFF3E3E3E)) << tabName;
        }
    }

    // The insertion effect on with its Dry/Wet value being edited.
    language.set (1);
    showEffect (4, 3, true);
    click (*effect().getIfxButtons()[3]);
    ASSERT_NE (effect().getPopover(), nullptr);
    main->repaint();
    pumpMessages (30);
    const auto picture = keepPicture (*main, "common_effect_dry_wet_popover.png");
    const auto bubble = effect().getPopover()->getBubble()->getBounds() + effect().getPosition() + juce::Point<int> (170, 40);
    // More than 200 pixels of the accent colour inside the bubble show that the popover is drawn
    // above the page.
    EXPECT_GT (countPixels (picture, bubble, juce::Colour (0xFFBC3D59)), 200) << "the popover is drawn over the page";
    effect().popoverClosed();
}
} // namespace
