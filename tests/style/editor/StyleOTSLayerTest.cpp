// The one-touch page as a user meets it on the Style page: switches, popovers,
// octave boxes and the harmony switch editing the open style, the selected
// setting, the voice picker, ".qs" files through the chooser stand-in and Reset
// from the style's file.
#include "StylePageRig.h"

#include "style/editor/StyleOTSLayer.h"
#include "voice/select/PickerRig.h"

using namespace stylepage;
using hvtest::tr;

namespace
{
using Variant = StyleOTSLayer::Variant;
// Indexes into a part's setup bytes.
constexpr int volumeByte = 0, harmonyByte = 1, octaveByte = 2, panByte = 5;

// Each test opens a freshly written style file, so Reset and Load start from known bytes on disk.
class OtsPageTest : public StylePageTest
{
protected:
    // Opens a fresh container and clears the flag the load sets.
    StyleOTSLayer& open (const juce::String& name = "Pop.sty")
    {
        // stylePath is kept so the Reset tests can delete or damage this exact file.
        stylePath = writeContainer (dir.child (name), { "Intro A", "Main A", "Ending A" });
        EXPECT_TRUE (page->openFile (stylePath, false));
        settle(); // the pages' boxes notify after a load
        // Cleared after settling, so the flag afterwards reflects only what the test itself does.
        styleModified = false;
        return page->getOtsLayer();
    }

    // A reference into the open style's one-touch settings; writes through it skip the page, so
    // tests call refreshView afterwards.
    OtsLayerInfo& part (int setting, int p) const
    {
        return *page->getStyle()->otsSettings[(size_t) setting]->layers[(size_t) p];
    }

    // The one variant of a switch that shows.
    static int shownVariant (const std::function<CustomImageButton* (Variant)>& variant)
    {
        int shown = -1, count = 0;
        for (int v = 0; v < 4; ++v)
            if (variant ((Variant) v)->isVisible())
            {
                shown = v;
                ++count;
            }
        // If exactly one variant shows, its index is returned; otherwise the result is -1 - count,
        // so none showing gives -1 and two showing give -3, neither of which can be mistaken for a
        // variant from 0 to 3.
        return count == 1 ? shown : -1 - count;
    }

    int shownPartVariant (int setting, int p) const
    {
        auto& ots = page->getOtsLayer();
        return shownVariant ([&] (Variant v) { return ots.getPartButton (setting, p, v); });
    }

    // Moves the open popover's slider and clicks beside it, as a user closes it.
    void slidePopoverTo (int value)
    {
        auto& ots = page->getOtsLayer();
        auto* popover = ots.getPopover();
        ASSERT_NE (popover, nullptr);
        // The value is set with a synchronous notification so the part byte is written before the
        // popover closes.
        popover->getSlider()->setValue (value, juce::sendNotificationSync);
        // A press at (2, 2) inside the popover closes it, which the next line checks.
        popover->mouseDown (hvtest::mouseEvent (*popover, { 2.0f, 2.0f }));
        EXPECT_EQ (ots.getPopover(), nullptr);
    }

    VoiceSelectWindow* openPicker() const { return openDialog<VoiceSelectWindow>(); }

    // Held for the whole fixture, so every test runs with this voice table in place.
    pickerrig::ScopedBuiltInVoiceTable voices;
    juce::String stylePath;
};
} // namespace

TEST_F (OtsPageTest, TheGridStandsWhereTheLayoutPutsIt)
{
    auto& ots = open();
    EXPECT_EQ (ots.getBounds(), juce::Rectangle<int> (0, 40, page->getWidth(), page->getHeight() - 40));
    const int w = ots.getWidth();
    EXPECT_EQ (ots.getLoadButton()->getBounds(), juce::Rectangle<int> (w - 270, 9, 80, 32));
    EXPECT_EQ (ots.getResetButton()->getBounds(), juce::Rectangle<int> (w - 90, 9, 80, 32));
    EXPECT_EQ (ots.getColumnHeader (3)->getBounds(), juce::Rectangle<int> (380, 60, 140, 30));
    EXPECT_EQ (ots.getColumnHeader (6)->getText(), tr ("Harmony"));
    // Setting 2, part 3 ("Left"): row top 94 + 244 + 90.
    EXPECT_EQ (ots.getVoiceButton (2, 3)->getBounds(), juce::Rectangle<int> (190, 428, 190, 30));
    // The part switch sits left of the voice button in the same row, 2 pixels lower.
    EXPECT_EQ (ots.getPartButton (2, 3, StyleOTSLayer::onOther)->getBounds(), juce::Rectangle<int> (96, 430, 78, 25));
    EXPECT_EQ (ots.getVolumeButton (2, 3)->getBounds(), juce::Rectangle<int> (400, 434, 100, 18));
    EXPECT_EQ (ots.getPanButton (2, 3)->getBounds(), juce::Rectangle<int> (540, 434, 100, 18));
    EXPECT_EQ (ots.getOctaveBox (2, 3)->getBounds(), juce::Rectangle<int> (660, 428, 140, 30));
    EXPECT_EQ (ots.getHarmonyButton (2, StyleOTSLayer::onOther)->getBounds(), juce::Rectangle<int> (831, 340, 78, 25));
    EXPECT_EQ (ots.getSettingLabel (1)->getBounds(), juce::Rectangle<int> (0, 216, 80, 120));
    EXPECT_EQ (ots.getPartButton (0, 3, StyleOTSLayer::onSelected)->getText(), tr ("Left"));
    // Five octave entries, with ids 1 to 5.
    EXPECT_EQ (ots.getOctaveBox (0, 0)->getNumItems(), 5);
}

TEST_F (OtsPageTest, AVolumeOfZeroSwitchesThePartOffAndThePartButtonGivesFullVolumeBack)
{
    auto& ots = open();
    part (1, 2).setupEvents.setup[volumeByte] = 90;
    // The buttons show the byte written straight into the style only after refreshView.
    ots.refreshView();

    // Clicking a volume button selects its setting and opens a 0 to 127 popover at the stored
    // value.
    pickerrig::click (*ots.getVolumeButton (1, 2));
    EXPECT_EQ (ots.getSelectedSetting(), 1);
    ASSERT_NE (ots.getPopover(), nullptr);
    EXPECT_EQ (ots.getPopover()->minimum, 0);
    EXPECT_EQ (ots.getPopover()->maximum, 127);
    EXPECT_EQ (ots.getPopover()->value, 90);
    slidePopoverTo (0);
    EXPECT_EQ (part (1, 2).setupEvents.setup[volumeByte], 0);
    EXPECT_EQ (ots.getVolumeButton (1, 2)->getText(), "0");
    // A volume of 0 alone turns the part's switch to off.
    EXPECT_EQ (shownPartVariant (1, 2), StyleOTSLayer::offSelected);

    // Back on: full volume, not the earlier 90; off again: 0.
    pickerrig::click (*ots.getPartButton (1, 2, StyleOTSLayer::offSelected));
    EXPECT_EQ (part (1, 2).setupEvents.setup[volumeByte], 127);
    EXPECT_EQ (shownPartVariant (1, 2), StyleOTSLayer::onSelected);
    pickerrig::click (*ots.getPartButton (1, 2, StyleOTSLayer::onSelected));
    EXPECT_EQ (part (1, 2).setupEvents.setup[volumeByte], 0);
}

TEST_F (OtsPageTest, PanIsShownAroundTheCentreAndStoredFromZeroTo127)
{
    auto& ots = open();
    part (0, 1).setupEvents.setup[panByte] = 64;
    ots.refreshView();
    // A stored pan of 64 is shown as 0.
    EXPECT_EQ (ots.getPanButton (0, 1)->getText(), "0");

    // Stored = shown + 64, so -64 → 0, 63 → 127 and -1 → 63.
    const std::pair<int, int> cases[] = { { -64, 0 }, { 63, 127 }, { 0, 64 }, { -1, 63 } };
    for (const auto& [slider, stored] : cases)
    {
        pickerrig::click (*ots.getPanButton (0, 1));
        ASSERT_NE (ots.getPopover(), nullptr);
        EXPECT_EQ (ots.getPopover()->minimum, -64);
        EXPECT_EQ (ots.getPopover()->maximum, 63);
        slidePopoverTo (slider);
        EXPECT_EQ (part (0, 1).setupEvents.setup[panByte], stored) << slider;
        EXPECT_EQ (ots.getPanButton (0, 1)->getText(), juce::String (slider));
    }
}

TEST_F (OtsPageTest, TheOctaveBoxStoresIdMinusThreeAndSelectsItsSetting)
{
    auto& ots = open();
    part (3, 2).setupEvents.setup[octaveByte] = 0;
    ots.refreshView();
    EXPECT_EQ (ots.getOctaveBox (3, 2)->getSelectedId(), 3);
    EXPECT_EQ (ots.getOctaveBox (3, 2)->getText(), "0");

    // Stored = id - 3; id 1 stores -2, which the byte holds as 0xFE and the int8_t cast reads back
    // as -2.
    const std::pair<int, int8_t> cases[] = { { 1, -2 }, { 2, -1 }, { 3, 0 }, { 5, 2 } };
    for (const auto& [id, octave] : cases)
    {
        ots.getOctaveBox (3, 2)->setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ ((int8_t) part (3, 2).setupEvents.setup[octaveByte], octave) << id;
    }
    // Changing the box selects setting 3 and marks the style.
    EXPECT_EQ (ots.getSelectedSetting(), 3);
    EXPECT_TRUE (styleModified);
}

TEST_F (OtsPageTest, TheHarmonySwitchLivesInTheFirstPartOnly)
{
    auto& ots = open();
    for (int p = 0; p < 4; ++p)
        part (2, p).setupEvents.setup[harmonyByte] = 0;
    ots.refreshView();
    auto harmony = [&] (int s) { return shownVariant ([&] (Variant v) { return ots.getHarmonyButton (s, v); }); };
    // With the byte cleared in every part and setting 2 not selected, the off-and-other picture
    // shows.
    EXPECT_EQ (harmony (2), StyleOTSLayer::offOther);

    pickerrig::click (*ots.getHarmonyButton (2, StyleOTSLayer::offOther));
    EXPECT_EQ (ots.getSelectedSetting(), 2);
    // The click writes 1 only into part 0's harmony byte; parts 1 to 3 keep 0.
    EXPECT_EQ (part (2, 0).setupEvents.setup[harmonyByte], 1);
    for (int p = 1; p < 4; ++p)
        EXPECT_EQ (part (2, p).setupEvents.setup[harmonyByte], 0) << p;
    // The click also selects setting 2, so the selected picture shows.
    EXPECT_EQ (harmony (2), StyleOTSLayer::onSelected);

    pickerrig::click (*ots.getHarmonyButton (2, StyleOTSLayer::onSelected));
    EXPECT_EQ (part (2, 0).setupEvents.setup[harmonyByte], 0);
    EXPECT_EQ (harmony (2), StyleOTSLayer::offSelected);
}

TEST_F (OtsPageTest, AClickInAnotherBlockSelectsIt)
{
    REQUIRE_DISPLAY();
    auto& ots = open();
    ots.setBounds (ots.getBounds()); // laid out as shown
    EXPECT_EQ (ots.getSelectedSetting(), 0);
    EXPECT_EQ (ots.getSettingLabel (0)->getTextColour(), juce::Colour (0xFFFFFFFF));
    EXPECT_EQ (ots.getSettingLabel (2)->getTextColour(), juce::Colour (0xFF909090));

    pickerrig::click (*ots.getVolumeButton (2, 3));
    // Dismisses the popover that the volume click opened.
    ots.popoverClosed();
    EXPECT_EQ (ots.getSelectedSetting(), 2);
    EXPECT_EQ (ots.getSettingLabel (2)->getTextColour(), juce::Colour (0xFFFFFFFF));
    EXPECT_EQ (ots.getSettingLabel (0)->getTextColour(), juce::Colour (0xFF909090));
    for (int p = 0; p < 4; ++p)
    {
        // The check counts variants below 2 as selected pictures and 2 or more as other pictures.
        EXPECT_LT (shownPartVariant (2, p), 2) << "selected pictures in block 2, part " << p;
        EXPECT_GE (shownPartVariant (0, p), 2) << "other pictures in block 0, part " << p;
    }

    // The selected block is lighter and framed in green above and below.
    const auto picture = hvtest::snapshot (ots);
    // Three pixels into a row, the selected block's background is lighter than the others'.
    EXPECT_EQ (picture.getPixelAt (30, ots.rowTop (2, 0) + 3), juce::Colour (0xFF151515));
    EXPECT_EQ (picture.getPixelAt (30, ots.rowTop (0, 0) + 3), juce::Colour (0xFF000000));
    // Two pixels above the rows of blocks 2 and 3 is green, framing block 2 above and below, while
    // the line above block 1 stays grey.
    EXPECT_EQ (picture.getPixelAt (300, ots.rowTop (2, 0) - 2), juce::Colour (0xFF2D9C64));
    EXPECT_EQ (picture.getPixelAt (300, ots.rowTop (3, 0) - 2), juce::Colour (0xFF2D9C64));
    EXPECT_EQ (picture.getPixelAt (300, ots.rowTop (1, 0) - 2), juce::Colour (0xFF3E3E3E));
}

TEST_F (OtsPageTest, EditsSetTheFlagButLoadAndResetDoNot)
{
    ChooserStandIn chooser;
    auto& ots = open();
    const auto qs = dir.child ("Saved.qs");
    ASSERT_TRUE (page->getStyle()->saveOtsFile (qs.getFullPathName()));
    const auto savedVolume = part (0, 0).setupEvents.setup[volumeByte];

    const std::pair<const char*, std::function<void()>> edits[] = {
        { "part switch", [&] { pickerrig::click (*ots.getPartButton (1, 0, StyleOTSLayer::onOther)); } },
        { "harmony", [&] { pickerrig::click (*ots.getHarmonyButton (0, StyleOTSLayer::onSelected)); } },
        { "octave", [&] { ots.getOctaveBox (0, 1)->setSelectedId (1, juce::sendNotificationSync); } },
        { "popover", [&] {
             pickerrig::click (*ots.getVolumeButton (0, 0));
             // Slides to 34 if the saved value is 33 and to 33 otherwise, so the value always
             // changes.
             slidePopoverTo (savedVolume == 33 ? 34 : 33);
         } },
        { "voice without a waiting part", [&] { ots.voiceSelected (nullptr); } },
    };
    for (const auto& [name, edit] : edits)
    {
        styleModified = false;
        edit();
        EXPECT_TRUE (styleModified) << name;
    }

    styleModified = false;
    chooser.answer (qs);
    pickerrig::click (*ots.getLoadButton());
    // Loading a valid file shows no alert and restores the saved volume.
    EXPECT_EQ (hvtest::openAlertWindow(), nullptr);
    EXPECT_EQ (part (0, 0).setupEvents.setup[volumeByte], savedVolume);
    pickerrig::click (*ots.getResetButton());
    // Neither Load nor Reset set the flag.
    EXPECT_FALSE (styleModified);
}

TEST_F (OtsPageTest, ASavedQsFileLoadsBackToTheSameBytes)
{
    ChooserStandIn chooser;
    auto& ots = open();
    // The remembered one-touch folder points at the temporary directory, where the first save
    // starts.
    setStyQsFolder (dir.file().getFullPathName());
    part (1, 3).setupEvents.setup[panByte] = 20;
    part (2, 0).setupEvents.setup[harmonyByte] = 1;

    const auto first = dir.child ("qs").getChildFile ("First.qs");
    ASSERT_TRUE (first.getParentDirectory().createDirectory());
    chooser.answer (first);
    pickerrig::click (*ots.getSaveButton());
    ASSERT_EQ (chooser.requests.size(), 1u);
    EXPECT_EQ (chooser.requests[0].title, tr ("Save_File"));
    EXPECT_EQ (chooser.requests[0].patterns, "*.qs");
    EXPECT_TRUE (chooser.requests[0].save);
    // The first save proposes the style's base name with ".qs" in that folder.
    EXPECT_EQ (chooser.requests[0].start, dir.child ("Pop.qs"));
    ASSERT_TRUE (first.existsAsFile());
    // After saving, the remembered folder becomes the saved file's folder.
    EXPECT_EQ (getStyQsFolder(), first.getParentDirectory().getFullPathName());

    // Into another style, then saved again from there.
    open ("Other.sty");
    EXPECT_NE (part (1, 3).setupEvents.setup[panByte], 20);
    chooser.answer (first);
    pickerrig::click (*ots.getLoadButton());
    // The load starts in the folder the save remembered.
    EXPECT_EQ (chooser.requests[1].start, first.getParentDirectory());
    EXPECT_EQ (chooser.requests[1].patterns, "*.qs");
    EXPECT_EQ (part (1, 3).setupEvents.setup[panByte], 20);
    // Stored 20 is shown as 20 - 64 = -44.
    EXPECT_EQ (ots.getPanButton (1, 3)->getText(), "-44");

    const auto second = dir.child ("Second.qs");
    chooser.answer (second);
    pickerrig::click (*ots.getSaveButton());
    juce::MemoryBlock a, b;
    ASSERT_TRUE (first.loadFileAsData (a));
    ASSERT_TRUE (second.loadFileAsData (b));
    // Saving from the other style after loading gives byte-identical files.
    EXPECT_EQ (a, b);
}

// "Ballad" has no dot, so the base name is empty and the proposed name is just ".qs".
TEST_F (OtsPageTest, AStyleNameWithoutADotProposesDotQs)
{
    ChooserStandIn chooser;
    auto& ots = open ("Ballad");
    setStyQsFolder (dir.file().getFullPathName());
    EXPECT_EQ (ots.getBaseName(), "");
    pickerrig::click (*ots.getSaveButton()); // cancelled
    ASSERT_EQ (chooser.requests.size(), 1u);
    EXPECT_EQ (chooser.requests[0].start, dir.child (".qs"));
}

TEST_F (OtsPageTest, BadQsFilesWarnAndASaveThatFailsSaysSo)
{
    REQUIRE_DISPLAY();
    ChooserStandIn chooser;
    auto& ots = open();
    // A copy of part 0's bytes, checked after the failed loads.
    const auto before = part (0, 0).setupEvents.setup;
    const auto garbage = dir.child ("Garbage.qs");
    ASSERT_TRUE (garbage.replaceWithText ("not a one-touch file"));

    const std::pair<juce::File, const char*> cases[] = { { dir.child ("Missing.qs"), "File_Not_Exist" },
                                                         { garbage, "Format_Error" } };
    for (const auto& [file, key] : cases)
    {
        chooser.answer (file);
        pickerrig::click (*ots.getLoadButton());
        EXPECT_TRUE (boxText().contains (tr (key))) << key;
        EXPECT_TRUE (boxText().contains (tr ("Error"))) << key;
        hvtest::closeAllAlertWindows();
    }
    // Neither failed load changes any byte.
    EXPECT_EQ (part (0, 0).setupEvents.setup, before);

    // A folder stands where the file would go.
    ASSERT_TRUE (dir.child ("Taken.qs").createDirectory());
    chooser.answer (dir.child ("Taken.qs"));
    pickerrig::click (*ots.getSaveButton());
    EXPECT_TRUE (boxText().contains (tr ("Save_Failed")));
}

TEST_F (OtsPageTest, ResetPutsTheSelectedSettingBackFromTheStyleFile)
{
    auto& ots = open();
    const auto saved1 = part (1, 2).setupEvents;
    const auto savedVoice = part (1, 2).voice;
    ASSERT_NE (savedVoice, nullptr);
    for (int p = 0; p < 4; ++p)
        part (1, p).setupEvents.setup = { 5, 1, 0xFE, 7, 8, 9 };
    part (1, 2).voice = nullptr;
    part (1, 2).msb = 99;
    part (2, 0).setupEvents.setup[volumeByte] = 3;

    // The pan click selects setting 1, which Reset then acts on.
    pickerrig::click (*ots.getPanButton (1, 0));
    ots.popoverClosed();
    ASSERT_EQ (ots.getSelectedSetting(), 1);
    pickerrig::click (*ots.getResetButton());
    EXPECT_EQ (part (1, 2).setupEvents.setup, saved1.setup);
    EXPECT_EQ (part (1, 2).voice, savedVoice);
    // Reset takes the bank MSB from the restored voice.
    EXPECT_EQ (part (1, 2).msb, savedVoice->bankMsb);
    EXPECT_EQ (ots.getVoiceButton (1, 2)->getText(), voiceDisplayName (savedVoice->names));
    // Another setting keeps its edit.
    EXPECT_EQ (part (2, 0).setupEvents.setup[volumeByte], 3);
}

TEST_F (OtsPageTest, ResetWithTheStyleFileGoneWarnsAndChangesNothing)
{
    REQUIRE_DISPLAY();
    const std::pair<const char*, std::function<void (const juce::File&)>> cases[] = {
        { "File_Not_Exist", [] (const juce::File& f) { f.deleteFile(); } },
        { "Format_Error", [] (const juce::File& f) { f.replaceWithText ("damaged"); } },
    };
    for (const auto& [key, spoil] : cases)
    {
        auto& ots = open();
        part (0, 1).setupEvents.setup = { 5, 1, 0xFE, 7, 8, 9 };
        const auto edited = part (0, 1).setupEvents;
        spoil (juce::File (stylePath));
        // Set beforehand, so the test can show that a failed Reset leaves it as it was.
        styleModified = true;
        pickerrig::click (*ots.getResetButton());
        EXPECT_TRUE (boxText().contains (tr (key))) << key;
        EXPECT_TRUE (part (0, 1).setupEvents == edited) << key;
        EXPECT_TRUE (styleModified);
        hvtest::closeAllAlertWindows();
    }
}

TEST_F (OtsPageTest, APickedVoiceLandsWithItsSetupEventsMerged)
{
    auto& ots = open();
    // A voice whose right-hand setup has events, reachable in mode 1.
    VoiceInfoPtr wanted;
    // Finds the first preset voice that has right-hand setup events and a program different from
    // the part's, so picking it is a real change.
    for (const auto& category : DeviceVoiceTable::getInstance()->getLists()->presetCategories)
        for (const auto& v : category.voices)
            if (wanted == nullptr && ! v->rightSetup.events.empty() && v->program != part (0, 1).program)
                wanted = v;
    ASSERT_NE (wanted, nullptr);
    const auto shared = wanted->rightSetup.events.front();
    auto& events = part (0, 1).setupEvents.events;
    // One event shares its number with the voice's first event and holds 0x11; the other, numbered
    // 0x7FFFFF, holds 0x22.
    events = { { shared.number, { 0x11 } }, { 0x7FFFFFu, { 0x22 } } };
    part (0, 1).setupEvents.setup[volumeByte] = 44;

    pickerrig::click (*ots.getVoiceButton (0, 1));
    auto* picker = openPicker();
    ASSERT_NE (picker, nullptr);
    EXPECT_EQ (picker->getModel().getMode(), 1);
    EXPECT_EQ (picker->getModel().getAcceptedCodes(), (std::vector<uint32_t> { 0, 1, 2, 3, 8, 9, 10, 11 }));
    // The voice number is program × 65536 + LSB × 256 + MSB; program 1 with LSB 0 and MSB 0 gives
    // 65536.
    picker->selectVoiceByNumber (wanted->program * 65536 + wanted->bankLsb * 256 + wanted->bankMsb);
    pickerrig::click (*picker->getOkButton());
    // OK closes the picker.
    EXPECT_EQ (openPicker(), nullptr);

    EXPECT_EQ (part (0, 1).voice, wanted);
    EXPECT_EQ (part (0, 1).voiceKey(), wanted->key());
    // The merge keeps two events: the shared number now carries the voice's data, and the other
    // event is left as it was.
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].data, shared.data);
    EXPECT_EQ (events[1].data, std::vector<uint8_t> { 0x22 });
    // The setup bytes are left untouched by the pick.
    EXPECT_EQ (part (0, 1).setupEvents.setup[volumeByte], 44);
    EXPECT_EQ (ots.getVoiceButton (0, 1)->getText(), voiceDisplayName (wanted->names));
    EXPECT_TRUE (styleModified);
}

TEST_F (OtsPageTest, APartWithoutAKnownVoiceShowsNoName)
{
    auto& ots = open();
    ASSERT_NE (part (3, 0).voice, nullptr);
    EXPECT_NE (ots.getVoiceButton (3, 0)->getText(), "");
    // With no voice, the voice button is blank after a refresh.
    part (3, 0).voice = nullptr;
    ots.refreshView();
    EXPECT_EQ (ots.getVoiceButton (3, 0)->getText(), "");
}
