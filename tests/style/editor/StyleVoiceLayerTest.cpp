// The voice page of the Style page's second step as a user meets it: voice
// names by channel, the picker with the voice types of the channel's part,
// copying to other sections, Reset from the style's file and the workbook
// import through a stand-in reader.
#include "StylePageRig.h"

#include "style/editor/StyleChordApplyWindow.h"
#include "style/editor/StyleVoiceLayer.h"
#include "style/model/VoiceMapWorkbook.h"
#include "voice/select/PickerRig.h"

using namespace stylepage;
using hvtest::tr;

namespace
{
// A page rig with a built-in voice table and the path of the last container opened, kept for the
// tests that damage the file.
class StyleVoicePageTest : public StylePageTest
{
protected:
    // Opens a fresh container (notes on channels 1 and 10 of Intro A, channel 1
    // elsewhere), shows the voice page on Intro A and clears the flag the load sets.
    StyleVoiceLayer& open (const juce::String& name = "Pop.sty")
    {
        stylePath = writeContainer (dir.child (name), { "Intro A", "Main A", "Ending A" });
        EXPECT_TRUE (page->openFile (stylePath, false));
        // Sub-page 1 is the voice page.
        page->setStep2SubPage (1);
        auto& voicePage = page->getVoiceLayer();
        voicePage.setSection ("Intro A");
        settle(); // the pages' boxes notify after a load
        styleModified = false;
        return voicePage;
    }

    ChannelInfo& channel (const char* section, int c) const
    {
        // c is the zero-based channel index: 0 is channel 1.
        return *page->getStyle()->findSection (section)->channels[(size_t) c];
    }

    // Picks the voice in the picker the row's button opens, with OK.
    VoiceSelectWindow* openPickerAt (int row)
    {
        pickerrig::click (*page->getVoiceLayer().getVoiceButton (row));
        return openDialog<VoiceSelectWindow>();
    }

    static VoiceInfoPtr presetVoice (int category, int index)
    {
        // Picks one preset voice by category and position from the device table that the rig puts
        // in place.
        return DeviceVoiceTable::getInstance()->getLists()->presetCategories[(size_t) category].voices[(size_t) index];
    }

    static juce::String nameOf (const VoiceInfoPtr& v) { return voiceDisplayName (v->names); }

    // Keeps the built-in voice table installed for the whole test.
    pickerrig::ScopedBuiltInVoiceTable voices;
    juce::String stylePath;
};

struct PartCase
{
    uint8_t destChannel;
    // The voice-type codes the picker must accept when the channel plays to destChannel.
    std::vector<uint32_t> codes;
};
} // namespace

TEST_F (StyleVoicePageTest, LoadStaysForTheImportAndSaveIsHidden)
{
    auto& voicePage = open();
    EXPECT_TRUE (voicePage.getLoadButton()->isVisible());
    EXPECT_EQ (voicePage.getLoadButton()->getTooltip(), tr ("Tooltip_Load"));
    EXPECT_FALSE (voicePage.getSaveButton()->isVisible());
    EXPECT_TRUE (voicePage.getCopyToButton()->isVisible());
    EXPECT_TRUE (voicePage.getResetButton()->isVisible());
    // The voice button fills column 3, which starts at x 139 and is 184 wide.
    EXPECT_EQ (voicePage.getVoiceButton (5)->getBounds(), voicePage.cellBounds (5, 3));
    EXPECT_EQ (voicePage.cellBounds (5, 3).getX(), 139);
    EXPECT_EQ (voicePage.cellBounds (5, 3).getWidth(), 184);
    EXPECT_EQ (voicePage.getColumnHeaders().getLast()->getText(), tr ("Voice"));
}

TEST_F (StyleVoicePageTest, ThePickerOffersTheVoiceTypesOfTheChannelsPart)
{
    auto& voicePage = open();
    // Destinations 0 and 1 give one set of codes, and 2 and 7 give another. Each case changes
    // channel 5's destination and reopens the picker.
    const PartCase cases[] = { { 0, { 2, 10 } }, { 1, { 2, 10 } }, { 2, { 0, 1, 3, 8, 9, 11 } },
                               { 7, { 0, 1, 3, 8, 9, 11 } } };
    for (const auto& c : cases)
    {
        channel ("Intro A", 4).destChannel = c.destChannel;
        auto* picker = openPickerAt (4);
        ASSERT_NE (picker, nullptr);
        EXPECT_EQ (picker->getModel().getMode(), 0);
        EXPECT_EQ (picker->getModel().getAcceptedCodes(), c.codes) << (int) c.destChannel;
        pickerrig::click (*picker->getCancelButton());
        // Cancel closes the picker, so no picker is found afterwards.
        EXPECT_EQ (openDialog<VoiceSelectWindow>(), nullptr);
    }
    (void) voicePage;
}

TEST_F (StyleVoicePageTest, AChoiceChangesOneChannelOfOneSectionUntilCopyToCopiesIt)
{
    auto& voicePage = open();
    const auto wanted = presetVoice (2, 3);
    const auto mainBefore = channel ("Main A", 0).voice();
    const auto neighbour = channel ("Intro A", 1).voice();
    const auto midiVoice = page->getStyle()->findSection ("Intro A")->midi->channels[0]->voice();
    channel ("Intro A", 0).destChannel = 2; // a melodic part

    auto* picker = openPickerAt (0);
    ASSERT_NE (picker, nullptr);
    // The number packs the key as program·65536 + bankLsb·256 + bankMsb. For program 1, LSB 2 and
    // MSB 0 it is 65536 + 512 = 66048.
    picker->selectVoiceByNumber (wanted->program * 65536 + wanted->bankLsb * 256 + wanted->bankMsb);
    pickerrig::click (*picker->getOkButton());

    // Only Intro A's channel 1 changes. Its neighbour, Main A and the MIDI voice of the section
    // keep what they had.
    EXPECT_EQ (channel ("Intro A", 0).voice(), wanted->key());
    EXPECT_EQ (voicePage.getVoiceButton (0)->getText(), nameOf (wanted));
    EXPECT_EQ (channel ("Intro A", 1).voice(), neighbour);
    EXPECT_EQ (channel ("Main A", 0).voice(), mainBefore);
    EXPECT_EQ (page->getStyle()->findSection ("Intro A")->midi->channels[0]->voice(), midiVoice);
    EXPECT_TRUE (styleModified);

    // CopyTo with the shown section in the list skips it and leaves the flag.
    channel ("Intro A", 0).destChannel = 5;
    styleModified = false;
    // The target list holds the shown section itself. Main A and Ending A take its voice and
    // destination, and the flag stays clear.
    voicePage.applySettingsTo ({ "Intro A", "Main A", "Ending A" });
    EXPECT_EQ (channel ("Main A", 0).voice(), wanted->key());
    EXPECT_EQ (channel ("Ending A", 0).voice(), wanted->key());
    EXPECT_EQ (channel ("Main A", 0).destChannel, 5);
    EXPECT_EQ (channel ("Intro A", 0).voice(), wanted->key());
    EXPECT_FALSE (styleModified);
}

TEST_F (StyleVoicePageTest, ACopyToButtonOpensTheApplyDialog)
{
    open();
    pickerrig::click (*page->getVoiceLayer().getCopyToButton());
    EXPECT_NE (openDialog<StyleChordApplyWindow>(), nullptr);
}

TEST_F (StyleVoicePageTest, ResetTakesTheMidiVoicesAndThePlaybackChannelsOfTheFile)
{
    auto& voicePage = open();
    const auto fileDest = channel ("Intro A", 3).destChannel;
    // The file's MIDI voice of channel 4 becomes program 40, while the user's voice, its
    // destination and Main A's channel 4 are changed to other values.
    page->getStyle()->findSection ("Intro A")->midi->channels[3]->setVoice ({ 0, 0, 40 });
    channel ("Intro A", 3).setVoice ({ 0, 0, 1 });
    channel ("Intro A", 3).destChannel = (uint8_t) (fileDest == 4 ? 5 : 4);
    channel ("Main A", 3).setVoice ({ 0, 0, 1 });

    pickerrig::click (*voicePage.getResetButton());
    // Reset puts back the MIDI voice and the file's destination in the shown section only, leaves
    // Main A alone and does not set the flag.
    EXPECT_EQ (channel ("Intro A", 3).voice(), (VoiceKey { 0, 0, 40 }));
    EXPECT_EQ (channel ("Intro A", 3).destChannel, fileDest);
    EXPECT_EQ (channel ("Main A", 3).voice(), (VoiceKey { 0, 0, 1 }));
    EXPECT_FALSE (styleModified);
    EXPECT_EQ (voicePage.getVoiceButton (3)->getText(), nameOf (DeviceVoiceTable::findVoices (
                                                            *DeviceVoiceTable::getInstance()->getLists(), { 0, 0, 40 })));
}

TEST_F (StyleVoicePageTest, ResetWithTheStyleFileGoneWarnsAndChangesNothing)
{
    REQUIRE_DISPLAY();
    // The file is either removed or overwritten with text that is no style. Each way has its own
    // warning key.
    const std::pair<const char*, std::function<void (const juce::File&)>> cases[] = {
        { "File_Not_Exist", [] (const juce::File& f) { f.deleteFile(); } },
        { "Format_Error", [] (const juce::File& f) { f.replaceWithText ("damaged"); } },
    };
    for (const auto& [key, spoil] : cases)
    {
        auto& voicePage = open();
        channel ("Intro A", 0).setVoice ({ 0, 0, 30 });
        channel ("Intro A", 0).destChannel = 6;
        spoil (juce::File (stylePath));
        pickerrig::click (*voicePage.getResetButton());
        // The alert names the problem, and the channel keeps the voice and destination it had.
        EXPECT_TRUE (boxText().contains (tr (key))) << key;
        EXPECT_EQ (channel ("Intro A", 0).voice(), (VoiceKey { 0, 0, 30 })) << key;
        EXPECT_EQ (channel ("Intro A", 0).destChannel, 6) << key;
        hvtest::closeAllAlertWindows();
    }
}

TEST_F (StyleVoicePageTest, TheImportStartsFromTheMidiVoicesThenMaps)
{
    ChooserStandIn chooser;
    auto& voicePage = open();
    auto* style = page->getStyle();
    // The workbook is plain text here. The reader set below never looks at its contents.
    const auto workbook = dir.child ("books").getChildFile ("Map.xlsx");
    ASSERT_TRUE (workbook.getParentDirectory().createDirectory());
    ASSERT_TRUE (workbook.replaceWithText ("stand-in"));

    // MIDI voices: Intro A channel 1 program 10, Main A channel 1 program 20.
    style->findSection ("Intro A")->midi->channels[0]->setVoice ({ 0, 0, 10 });
    style->findSection ("Main A")->midi->channels[0]->setVoice ({ 0, 0, 20 });
    // Earlier choices of the user on both.
    channel ("Intro A", 0).setVoice ({ 0, 0, 50 });
    channel ("Main A", 0).setVoice ({ 0, 0, 51 });
    channel ("Main A", 0).destChannel = 3;

    juce::String readPath;
    // This reader records the path it was given and maps program 10 to 11.
    voicePage.setWorkbookReader ([&] (const juce::String& path, VoiceMap& map) {
        readPath = path;
        map[{ 0, 0, 10 }] = { 0, 0, 11 };
        return true;
    });
    chooser.answer (workbook);
    pickerrig::click (*voicePage.getLoadButton());

    // One request, for .xls and .xlsx files, under the translated title.
    ASSERT_EQ (chooser.requests.size(), 1u);
    EXPECT_EQ (chooser.requests[0].patterns, "*.xls;*.xlsx");
    EXPECT_EQ (chooser.requests[0].title, tr ("Open_File"));
    EXPECT_EQ (readPath, workbook.getFullPathName());
    // The workbook's folder is remembered as the style folder.
    EXPECT_EQ (getStyFolder(), workbook.getParentDirectory().getFullPathName());
    EXPECT_EQ (channel ("Intro A", 0).voice(), (VoiceKey { 0, 0, 11 })); // mapped
    EXPECT_EQ (channel ("Main A", 0).voice(), (VoiceKey { 0, 0, 20 }));  // not in the map: its MIDI voice
    EXPECT_EQ (channel ("Main A", 0).destChannel, 3);
    // The import changes the user's voices only. The MIDI voice stays at 10.
    EXPECT_EQ (style->findSection ("Intro A")->midi->channels[0]->voice(), (VoiceKey { 0, 0, 10 }));
    EXPECT_EQ (voicePage.getVoiceButton (0)->getText(), nameOf (DeviceVoiceTable::findVoices (
                                                            *DeviceVoiceTable::getInstance()->getLists(), { 0, 0, 11 })));
    // The import does not set the modified flag.
    EXPECT_FALSE (styleModified);

    // A workbook without rows still puts every used channel back to its MIDI voice.
    channel ("Main A", 0).setVoice ({ 0, 0, 51 });
    // A reader that succeeds with an empty map.
    voicePage.setWorkbookReader ([] (const juce::String&, VoiceMap&) { return true; });
    chooser.answer (workbook);
    pickerrig::click (*voicePage.getLoadButton());
    EXPECT_EQ (channel ("Main A", 0).voice(), (VoiceKey { 0, 0, 20 }));
    EXPECT_EQ (channel ("Intro A", 0).voice(), (VoiceKey { 0, 0, 10 }));
}

TEST_F (StyleVoicePageTest, AnImportThatCannotReadWarnsAndChangesNoVoice)
{
    REQUIRE_DISPLAY();
    ChooserStandIn chooser;
    auto& voicePage = open();
    const auto workbook = dir.child ("Map.xls");
    ASSERT_TRUE (workbook.replaceWithText ("not a workbook"));
    channel ("Intro A", 0).setVoice ({ 0, 0, 50 });
    bool read = false;
    // The reader notes that it was called and then reports failure through the comma expression.
    voicePage.setWorkbookReader ([&] (const juce::String&, VoiceMap&) { return read = true, false; });

    const std::pair<juce::File, const char*> cases[] = { { dir.child ("Missing.xls"), "File_Not_Exist" },
                                                         { workbook, "Format_Error" } };
    for (const auto& [file, key] : cases)
    {
        chooser.answer (file);
        pickerrig::click (*voicePage.getLoadButton());
        EXPECT_TRUE (boxText().contains (tr (key))) << key;
        EXPECT_EQ (channel ("Intro A", 0).voice(), (VoiceKey { 0, 0, 50 })) << key;
        hvtest::closeAllAlertWindows();
    }
    // After the loop at least one case has reached the reader.
    EXPECT_TRUE (read);

    // The real reader refuses a file that is no workbook too.
    voicePage.setWorkbookReader (readVoiceMapWorkbook);
    chooser.answer (workbook);
    pickerrig::click (*voicePage.getLoadButton());
    EXPECT_TRUE (boxText().contains (tr ("Format_Error")));
    EXPECT_EQ (channel ("Intro A", 0).voice(), (VoiceKey { 0, 0, 50 }));

    // A dismissed chooser does nothing.
    hvtest::closeAllAlertWindows();
    // A cancelled chooser opens no alert and changes nothing.
    chooser.cancel();
    pickerrig::click (*voicePage.getLoadButton());
    EXPECT_EQ (hvtest::openAlertWindow(), nullptr);
}

TEST_F (StyleVoicePageTest, PickedVoicesSurviveSavingAndOpeningAgain)
{
    open();
    const auto wanted = presetVoice (4, 2);
    channel ("Intro A", 0).destChannel = 2; // a melodic part
    auto* picker = openPickerAt (0);
    ASSERT_NE (picker, nullptr);
    picker->selectVoiceByNumber (wanted->program * 65536 + wanted->bankLsb * 256 + wanted->bankMsb);
    pickerrig::click (*picker->getOkButton());

    const auto saved = dir.child ("Saved.sty").getFullPathName();
    // The picked voice must survive a save and a reopen of the saved file.
    ASSERT_TRUE (page->saveStyle (saved));
    ASSERT_TRUE (page->openFile (saved, false));
    page->getVoiceLayer().setSection ("Intro A");
    EXPECT_EQ (channel ("Intro A", 0).voice(), wanted->key());
    EXPECT_EQ (page->getVoiceLayer().getVoiceButton (0)->getText(), nameOf (wanted));
}

TEST_F (StyleVoicePageTest, ALoadClosesThePickersThePagesOpened)
{
    open();
    // Two pickers are left open: one from the voice page, row 3, and one from the one-touch page.
    ASSERT_NE (openPickerAt (2), nullptr);
    pickerrig::click (*page->getOtsLayer().getVoiceButton (1, 1));
    ASSERT_EQ (overlays().size(), 2u);

    // Opening another file must close both pickers.
    open ("Other.sty");
    EXPECT_TRUE (overlays().empty());
    // A picker answered after the load would write into the old document.
    page->getVoiceLayer().voiceSelected (presetVoice (0, 0));
    // The late answer leaves Intro A's channel 3 equal to Main A's in the new document.
    EXPECT_EQ (channel ("Intro A", 2).voice(), channel ("Main A", 2).voice());
}

TEST_F (StyleVoicePageTest, AWorkbookFromASpreadsheetProgramMapsTheVoices)
{
    ChooserStandIn chooser;
    auto& voicePage = open();
    // Row 7 of the fixture maps 0/0/24 to 0/112/24.
    page->getStyle()->findSection ("Main A")->midi->channels[0]->setVoice ({ 0, 0, 24 });
    page->getStyle()->findSection ("Intro A")->midi->channels[0]->setVoice ({ 0, 0, 24 });
    chooser.answer (juce::File (HV_FIXTURE_DIR).getChildFile ("workbooks").getChildFile ("numbers.xlsx"));
    pickerrig::click (*voicePage.getLoadButton());
    // The workbook is read without any alert.
    EXPECT_EQ (hvtest::openAlertWindow(), nullptr);
    EXPECT_EQ (channel ("Intro A", 0).voice(), (VoiceKey { 0, 112, 24 }));
    EXPECT_EQ (channel ("Main A", 0).voice(), (VoiceKey { 0, 112, 24 }));
}

// A drum channel in the drum bank of GM2 and XG files (127/0) shows and picks
// the keyboard's kit whatever the file's format, tidied or not.
TEST_F (StyleVoicePageTest, ADrumChannelInAnotherInstrumentsDrumBankIsAKitInEveryFormat)
{
    auto styleFile = [] (const char* generation) {
        // Each file holds an optional generation marker, then "SInt". Channel 10 (index 9) selects
        // bank MSB 127 through controller 0, LSB 0 through controller 32, and program 0. Then
        // three sections follow, each with a marker every 1920 ticks, which is four quarters at
        // 480 per quarter. Each section has a note on channel 1 and note 36 on channel 10.
        smf::Track t;
        if (*generation != 0)
            t.marker (0, generation);
        t.marker (0, "SInt");
        t.control (0, 9, 0, 127).control (0, 9, 32, 0).program (0, 9, 0);
        const char* const names[] { "Intro A", "Main A", "Ending A" };
        for (int s = 1; s <= 3; ++s)
        {
            t.marker (s * 1920, names[s - 1]);
            t.note (s * 1920, 240, 0, 60).note (s * 1920, 120, 9, 36);
        }
        t.end (4 * 1920);
        return smf::file (480, { t });
    };
    const auto marked = dir.child ("Marked.mid");
    const auto unmarked = dir.child ("Unmarked.mid");
    // The first file carries "SFF2" and the second carries no generation marker.
    for (const auto& [file, generation] : { std::pair (marked, "SFF2"), std::pair (unmarked, "") })
    {
        const auto bytes = styleFile (generation);
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    }
    // Without a chord-table chunk the marked file is not tidied (format 6).
    StyleData untidied;
    ASSERT_EQ (untidied.load (marked.getFullPathName(), true), 0);
    ASSERT_EQ (untidied.formatCode, 6);
    const auto container = dir.child ("Kept.sty");
    // The untidied data is saved as a container, giving a third file to open.
    ASSERT_TRUE (untidied.save (container.getFullPathName(), 5));

    // The keyboard's kit under the key {120, 0, 0} must exist and be a drum kit.
    const auto standardSet = DeviceVoiceTable::getInstance()->findVoices ({ 120, 0, 0 });
    ASSERT_NE (standardSet, nullptr);
    ASSERT_TRUE (standardSet->isDrumKit());
    for (const auto& file : { marked, unmarked, container })
    {
        SCOPED_TRACE (file.getFileName());
        ASSERT_TRUE (page->openFile (file.getFullPathName(), false));
        page->setStep2SubPage (1);
        page->getVoiceLayer().setSection ("Intro A");
        settle();
        // The channel keeps bank 127/0 program 0 as its voice, yet the button shows the keyboard
        // kit's name.
        EXPECT_EQ (channel ("Intro A", 9).voice(), (VoiceKey { 127, 0, 0 })) << "the file's bank is kept";
        EXPECT_EQ (page->getVoiceLayer().getVoiceButton (9)->getText(), nameOf (standardSet));
        channel ("Intro A", 9).destChannel = 8; // the rhythm part
        auto* picker = openPickerAt (9);
        ASSERT_NE (picker, nullptr);
        // The picker opens with the keyboard kit already chosen.
        ASSERT_NE (picker->getModel().getChosenVoice(), nullptr) << "the picker finds the channel's kit";
        EXPECT_EQ (picker->getModel().getChosenVoice()->key(), standardSet->key());
        pickerrig::click (*picker->getCancelButton());
    }
}
