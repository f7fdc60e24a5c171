// The export page on a device folder the test makes, used as a user would:
// the history at start (eleven files, an unreadable one), rows that fall back
// to "None", imports that replace, land on themselves, carry hostile names or
// meet a read-only folder, delete buttons pressed many times, and the capacity
// line. Pictures with a history in all eight languages are kept in
// HV_SNAPSHOT_DIR when that is set.
#include "release/ui/ExportComponent.h"

#include "release/model/InstrumentInfoFixtures.h"
#include "release/model/ReleaseTestSupport.h"
#include "release/ui/ReleaseWindowRig.h"
#include "shared/FolderSettings.h"
#include "support/ChooserStandIn.h"
#include "voice/model/QRN_SoundBank_R8.h"

#include <gtest/gtest.h>

using namespace hvtest;
using namespace relui;

namespace
{
// The page as the Release page places it, on a device folder of its own.
class ExportRig
{
public:
    // The constructor only makes the device folder and leaves the page unbuilt until open(), so a
    // test can first fill the folder with files, break one, or delete the folder outright, as the
    // empty-folder test does to check that the page makes it again.
    ExportRig() { devices.createDirectory(); }

    // Builds the page in the order the Release page uses: construct it on the device folder, give
    // it its bounds, build its controls, then add it to the plain window. The pump after that lets
    // layout and any posted work finish before a test reads rows or labels. It may be called again
    // after page.reset(), which is how the delete test gets a fresh page on the same folder.
    void open()
    {
        page = std::make_unique<ExportComponent> (devices.getFullPathName());
        page->setBounds (0, 40, 1110, 580);
        page->buildControls();
        plain.getContent().addAndMakeVisible (*page);
        pumpMessages (20);
    }

    // The shown text of each row, top to bottom; in every case shown here row 0 is the "None"
    // entry and the history files follow, newest first.
    std::vector<juce::String> rowTexts() const
    {
        std::vector<juce::String> texts;
        for (const auto& row : page->getRows())
            texts.push_back (row->shownText());
        return texts;
    }
    // Lists only the device folder's own entries, not those below it, and sorts them by name, so
    // comparisons do not depend on the order the file system returns.
    std::vector<juce::String> filesInFolder() const
    {
        std::vector<juce::String> names;
        for (const auto& f : devices.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.push_back (f.getFileName());
        std::sort (names.begin(), names.end());
        return names;
    }
    // An index into the page's rows with no bounds check; tests that reach past row 0 first assert
    // the row count or build the history that makes the row exist.
    MyListButton& row (int i) { return *page->getRows()[(size_t) i]; }
    void import (const juce::File& chosen)
    {
        chooser.answer (chosen);
        clickOn (plain.getWindow(), page->getImportButton());
    }

    // Declaration order matters. dir comes before devices, whose initialiser uses it. page comes
    // last, so it is destroyed first and leaves the plain window's content before the window
    // itself goes.
    TempDir dir;
    juce::File devices = dir.child ("DEVICES");
    ChooserStandIn chooser;
    PlainWindow plain;
    std::unique_ptr<ExportComponent> page;
};

class ExportPage : public WindowTest
{
};

// Turns a list of literals into juce::String values so it compares directly with rowTexts() and
// filesInFolder().
std::vector<juce::String> strings (std::initializer_list<const char*> list)
{
    return std::vector<juce::String> (list.begin(), list.end());
}

TEST_F (ExportPage, AnEmptyFolderGivesOnlyNoneAndTheBuiltInKeyboard)
{
    REQUIRE_DISPLAY();
    ExportRig rig;
    // The rig made the folder; taking it away again shows that building the page creates it.
    rig.devices.deleteRecursively();
    rig.open();
    EXPECT_TRUE (rig.devices.isDirectory()) << "the folder is made";
    EXPECT_EQ (rig.rowTexts(), strings ({ "None" }));
    EXPECT_TRUE (rig.page->getDeleteButtons().empty());
    EXPECT_EQ (rig.page->getSelectedRow(), 0);
    EXPECT_TRUE (rig.row (0).selected);
    EXPECT_EQ (rig.page->getInfoBox().getText(), "None");
    // With nothing chosen, the capacity line shows nothing used out of 256.0M, in the grey that
    // stays until a size goes over.
    EXPECT_EQ (rig.page->getCapacityLabel().getText(), "Pack/Keyboard: 0.0M/256.0M");
    EXPECT_EQ (rig.page->getCapacityLabel().getTextColour(), juce::Colour (0xFF909090));
    EXPECT_EQ (rig.page->chosenInstrumentInfo(), InstrumentInfo());

    // Its bounds as laid out: info box, Import at the picture's size, capacity line, rows.
    EXPECT_EQ (rig.page->getInfoBox().getBounds(), juce::Rectangle<int> (350, 90, 460, 50));
    EXPECT_EQ (rig.page->getImportButton().getBounds(), juce::Rectangle<int> (830, 90, 100, 50));
    EXPECT_EQ (rig.page->getCapacityLabel().getBounds(), juce::Rectangle<int> (350, 150, 460, 20));
    // Row 0 starts at y 205 and is 30 high, so the next row begins at y 235. That is where the
    // first delete button sits in the eleven-file test, because "None" gets no delete button.
    EXPECT_EQ (rig.row (0).getBounds(), juce::Rectangle<int> (350, 205, 430, 30));
}

TEST_F (ExportPage, ElevenFilesAtStartKeepTheTenNewestAndUnreadableOnesGo)
{
    REQUIRE_DISPLAY();
    ExportRig rig;
    std::vector<std::string> names;
    for (int i = 0; i < 11; ++i)
        names.push_back ("Model" + std::to_string (i) + "-EU");
    // writeInOrder writes the files one after another and returns their paths in that order, so
    // paths[0] is the oldest one. The page is expected to drop it to stay within ten.
    const auto paths = mif::writeInOrder (rig.devices, names);
    // Has the .mif extension but no readable record; the page removes it at start rather than
    // listing it.
    writeText (rig.devices.getChildFile ("Broken.mif"), "not an instrument file");
    rig.open();

    // Eleven rows: "None" plus the ten newest files. The ten delete buttons, one per file, give
    // the same count from the other side.
    ASSERT_EQ (rig.page->getRows().size(), 11u);
    EXPECT_EQ (rig.row (1).shownText(), "Model10-EU") << "newest first";
    EXPECT_EQ (rig.row (10).shownText(), "Model1-EU");
    EXPECT_EQ (rig.page->getDeleteButtons().size(), 10u);
    EXPECT_EQ (rig.page->getDeleteButtons()[0]->getBounds(), juce::Rectangle<int> (700, 235, 30, 30));
    EXPECT_FALSE (juce::File (paths[0]).exists()) << "the oldest by creation time is deleted";
    EXPECT_FALSE (rig.devices.getChildFile ("Broken.mif").exists());
    EXPECT_EQ (rig.filesInFolder().size(), 10u);
}

TEST_F (ExportPage, ARowChoosesItsKeyboardAndOneWhoseFileVanishedFallsBackToNone)
{
    REQUIRE_DISPLAY();
    ExportRig rig;
    mif::write (rig.devices.getChildFile ("Small-X.mif"), mif::record ("Small", "X", 1000));
    rig.open();

    // Choosing a history row loads its record; the info box shows "Small-X", and the record's 1000
    // blocks show as 125.0M on the capacity line.
    clickOn (rig.plain.getWindow(), rig.row (1));
    EXPECT_EQ (rig.page->getSelectedRow(), 1);
    EXPECT_TRUE (rig.row (1).selected);
    EXPECT_FALSE (rig.row (0).selected);
    EXPECT_EQ (rig.page->getInfoBox().getText(), "Small-X");
    EXPECT_EQ (rig.page->getCapacityLabel().getText(), "Pack/Keyboard: 0.0M/125.0M");
    EXPECT_EQ (rig.page->chosenInstrumentInfo().flashBlockCount, 1000u);
    EXPECT_EQ (rig.page->chosenInstrumentInfo().getModelName(), "Small");

    // A right press chooses too.
    clickAt (rig.plain.getWindow(), rig.row (0), { 50, 15 }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (rig.page->getSelectedRow(), 0);
    EXPECT_EQ (rig.page->chosenInstrumentInfo(), InstrumentInfo());

    // The file behind row 1 goes while the page still lists it. Choosing that row then fails to
    // load, so the page falls back to "None" as the choice but keeps the row.
    rig.devices.getChildFile ("Small-X.mif").deleteFile();
    clickOn (rig.plain.getWindow(), rig.row (1));
    EXPECT_EQ (rig.page->getSelectedRow(), 0);
    EXPECT_TRUE (rig.row (0).selected) << "None is shown as chosen";
    EXPECT_FALSE (rig.row (1).selected);
    EXPECT_EQ (rig.page->getInfoBox().getText(), "None");
    EXPECT_EQ (rig.page->getCapacityLabel().getText(), "Pack/Keyboard: 0.0M/256.0M");
    EXPECT_EQ (rig.page->chosenInstrumentInfo(), InstrumentInfo());
    EXPECT_EQ (rig.page->getRows().size(), 2u) << "the row stays";
}

TEST_F (ExportPage, TheCapacityLineTurnsRedOneByteOverAndThePredicatesFollow)
{
    REQUIRE_DISPLAY();
    ExportRig rig;
    rig.open();
    const auto grey = juce::Colour (0xFF909090), red = juce::Colour (0xFFBC3D59);

    ExpansionSizes sizes;
    // Each of the four sizes is set to the value the page still accepts, and all four predicates
    // hold. The next step adds a single byte to each and expects every predicate to fail and the
    // line to turn red, so each limit is inclusive: equal fits, one byte over does not.
    sizes.voicePartSize = 268435456;
    sizes.parameterSize = 0x900000;
    sizes.musicSize = 0xF00000;
    sizes.nameDataSize = 512 * 1024;
    rig.page->setSizes (sizes);
    // setSizes alone does not redraw anything; the label is read only after refresh() has rebuilt
    // it from the new sizes.
    rig.page->refresh();
    EXPECT_EQ (rig.page->getCapacityLabel().getText(), "Pack/Keyboard: 256.0M/256.0M");
    EXPECT_EQ (rig.page->getCapacityLabel().getTextColour(), grey);
    EXPECT_TRUE (rig.page->fitsFlash());
    EXPECT_TRUE (rig.page->fitsVoiceParameters());
    EXPECT_TRUE (rig.page->fitsMusicData());
    EXPECT_TRUE (rig.page->fitsNameTable());

    sizes.voicePartSize += 1;
    sizes.parameterSize += 1;
    sizes.musicSize += 1;
    sizes.nameDataSize += 1;
    rig.page->setSizes (sizes);
    rig.page->refresh();
    EXPECT_EQ (rig.page->getCapacityLabel().getText(), "Pack/Keyboard: 256.1M/256.0M") << "a whole block more";
    EXPECT_EQ (rig.page->getCapacityLabel().getTextColour(), red);
    EXPECT_FALSE (rig.page->fitsFlash());
    EXPECT_FALSE (rig.page->fitsVoiceParameters());
    EXPECT_FALSE (rig.page->fitsMusicData());
    EXPECT_FALSE (rig.page->fitsNameTable());

    // A language change translates the heading again and keeps the amounts.
    language.set (2);
    // The picture is taken after the language change. The text check below shows that the heading
    // comes from tr again while the "256.1M/256.0M" amounts carry over unchanged.
    keepPicture (snapshot (*rig.page), "release_export_capacity_check.png");
    EXPECT_EQ (rig.page->getCapacityLabel().getText(), tr ("Release_Pack_Size_Head") + "256.1M/256.0M");
}

TEST_F (ExportPage, AnImportOfAListedNameReplacesItsFileAndMovesItToTheTop)
{
    REQUIRE_DISPLAY();
    ExportRig rig;
    // B is written first and A second, so A is newer and lists above B.
    mif::writeInOrder (rig.devices, { "B-EU", "A-EU" });
    rig.open();
    ASSERT_EQ (rig.rowTexts(), strings ({ "None", "A-EU", "B-EU" }));

    // The chosen file is called keyboard.mif, but its record says model B, region EU. The page
    // files and lists it as "B-EU" from the record, so it lands on the existing B-EU entry.
    const auto chosen = mif::write (rig.dir.child ("download/keyboard.mif"), mif::record ("B", "EU", 1000));
    rig.import (juce::File (chosen));
    EXPECT_EQ (rig.rowTexts(), strings ({ "None", "B-EU", "A-EU" })) << "no second row";
    EXPECT_EQ (rig.page->getSelectedRow(), 1);
    EXPECT_EQ (rig.page->getInfoBox().getText(), "B-EU");
    EXPECT_EQ (rig.page->chosenInstrumentInfo().flashBlockCount, 1000u) << "the new file replaced the old";
    EXPECT_EQ (rig.filesInFolder(), strings ({ "A-EU.mif", "B-EU.mif" }));
    // The source file is still there, so an import copies into the device folder rather than
    // moving.
    EXPECT_TRUE (juce::File (chosen).existsAsFile());

    // The chooser asked as the page asks, and remembers the folder.
    ASSERT_EQ (rig.chooser.requests.size(), 1u);
    EXPECT_EQ (rig.chooser.requests[0].title, tr ("Release_Export_Open_Device_File_Title"));
    EXPECT_EQ (rig.chooser.requests[0].patterns, "*.mif");
    EXPECT_FALSE (rig.chooser.requests[0].save);
    // The folder remembered for the next import is the parent of the file chosen, not the device
    // folder.
    EXPECT_EQ (juce::File (getReleaseMifFolder()), rig.dir.child ("download"));
}

TEST_F (ExportPage, AnImportOfAHistoryFileOntoItselfKeepsIt)
{
    REQUIRE_DISPLAY();
    ExportRig rig;
    const auto paths = mif::writeInOrder (rig.devices, { "B-EU", "A-EU" });
    rig.open();
    const auto before = readText (juce::File (paths[0]));

    // paths[0] is the B-EU file already in the history. Importing it onto itself leaves its bytes
    // as they were and raises no alert, yet still moves B-EU to the top and chooses it.
    rig.import (juce::File (paths[0]));
    EXPECT_EQ (rig.rowTexts(), strings ({ "None", "B-EU", "A-EU" }));
    EXPECT_EQ (readText (juce::File (paths[0])), before);
    EXPECT_EQ (rig.page->getInfoBox().getText(), "B-EU");
    EXPECT_EQ (openAlertWindow(), nullptr);
}

TEST_F (ExportPage, ImportsWhoseTextsHoldPathPartsLandAsPlainNamesInTheFolder)
{
    REQUIRE_DISPLAY();
    ExportRig rig;
    // A file of the test's own that a way up from the device folder would reach.
    writeText (rig.dir.child ("etc-passwd.mif"), "keep");
    rig.open();
    struct Case
    {
        std::string model, second;
        const char* row;
    };
    // The row text is model, "-", then the second field, with each separator, dot or control
    // character turned into "_". For example, "a/b" and "c\d" become "a_b-c_d", "../.." becomes
    // five underscores, and ".." with an empty second field becomes "__-".
    for (const auto& c : { Case { "../..", "etc-passwd", "_____-etc-passwd" }, Case { "a/b", "c\\d", "a_b-c_d" },
                           Case { "..", "", "__-" }, Case { "Tab\tX", "Bell\x07", "Tab_X-Bell_" } })
    {
        const auto chosen = mif::write (rig.dir.child ("in.mif"), mif::record (c.model, c.second));
        rig.import (juce::File (chosen));
        EXPECT_EQ (rig.row (1).shownText(), c.row) << c.model;
        EXPECT_EQ (rig.page->getSelectedRow(), 1) << c.model;
    }
    EXPECT_EQ (rig.filesInFolder(), strings ({ "Tab_X-Bell_.mif", "__-.mif", "_____-etc-passwd.mif", "a_b-c_d.mif" }));
    EXPECT_EQ (readText (rig.dir.child ("etc-passwd.mif")), "keep");
    // Only three entries under the test folder, so no import wrote anything outside DEVICES.
    EXPECT_EQ (rig.dir.file().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3) << "DEVICES, in.mif, etc-passwd.mif";
}

TEST_F (ExportPage, AReadOnlyFolderLeavesEverythingAsItWas)
{
    REQUIRE_DISPLAY();
    ExportRig rig;
    mif::writeInOrder (rig.devices, { "B-EU", "A-EU" });
    rig.open();
    // Row 2 is B-EU, the older file; the checks after the failed import expect the page to still
    // be on it.
    clickOn (rig.plain.getWindow(), rig.row (2));
    // A snapshot of the device folder before the import, compared after the lock is lifted to show
    // that the failed copy left neither a partial file nor a change.
    const auto tree = treeOf (rig.devices);
    const auto chosen = mif::write (rig.dir.child ("in.mif"), mif::record ("C", "EU", 1000));
    {
        Unwritable locked (rig.devices);
        if (! locked.isApplied())
            GTEST_SKIP() << "cannot make a folder unwritable here";
        // Runs inside the scope, so the copy meets the unwritable folder; the folder is writable
        // again once the scope ends.
        rig.import (juce::File (chosen));
        ASSERT_TRUE (pumpUntil ([] { return openAlertWindow() != nullptr; }, 4000));
        EXPECT_EQ (openBox(), boxText (tr ("Error"), tr ("Save_Failed")));
    }
    EXPECT_EQ (treeOf (rig.devices), tree);
    EXPECT_EQ (rig.rowTexts(), strings ({ "None", "A-EU", "B-EU" }));
    EXPECT_EQ (rig.page->getSelectedRow(), 2);
    EXPECT_EQ (rig.page->getInfoBox().getText(), "B-EU");
    // The choice, its info text and its record's 2048 blocks are all still B-EU, so the failed
    // import changed no state.
    EXPECT_EQ (rig.page->chosenInstrumentInfo().flashBlockCount, 2048u);
}

TEST_F (ExportPage, AnUnreadableOrMissingChoiceCopiesNothing)
{
    REQUIRE_DISPLAY();
    ExportRig rig;
    rig.open();
    writeText (rig.dir.child ("bad.mif"), "no");
    rig.import (rig.dir.child ("bad.mif"));
    ASSERT_TRUE (pumpUntil ([] { return openAlertWindow() != nullptr; }, 4000));
    // For a file that cannot be read, the alert title is the head text, then ".mif", then the tail
    // text.
    EXPECT_EQ (openBox(), boxText (tr ("Release_Warning_Export_Read_Dev_File_Error_Title_Head") + ".mif"
                                       + tr ("Release_Warning_Export_Read_Dev_File_Error_Title_Tail"),
                                   tr ("Release_Warning_Export_Read_Dev_File_Error_Message")));
    closeAllAlertWindows();

    rig.import (rig.dir.child ("missing.mif"));
    ASSERT_TRUE (pumpUntil ([] { return openAlertWindow() != nullptr; }, 4000));
    EXPECT_EQ (openBox(), boxText (tr ("Error"), tr ("File_Not_Exist")));
    closeAllAlertWindows();

    // A cancelled chooser raises no alert and copies nothing; the folder stays empty and only
    // "None" is listed.
    rig.chooser.cancel();
    clickOn (rig.plain.getWindow(), rig.page->getImportButton());
    EXPECT_EQ (openAlertWindow(), nullptr);
    EXPECT_TRUE (rig.filesInFolder().empty());
    EXPECT_EQ (rig.rowTexts(), strings ({ "None" }));
}

TEST_F (ExportPage, ADeleteButtonPressedManyTimesDeletesItsFileOnce)
{
    REQUIRE_DISPLAY();
    ExportRig rig;
    mif::writeInOrder (rig.devices, { "C-EU", "B-EU", "A-EU" });
    rig.open();
    // Row 1 is A-EU, so the selection is on a file other than the one about to be deleted;
    // afterwards it is expected back at row 0.
    clickOn (rig.plain.getWindow(), rig.row (1));

    // Ten presses before the page gets to rebuild: the button is gone only afterwards.
    auto* peer = rig.plain.getWindow().getPeer();
    ASSERT_NE (peer, nullptr);
    // The rows are None, A-EU, B-EU, C-EU, and delete button 0 belongs to A-EU. Button 1 is
    // therefore B-EU's, and only B-EU is expected to go, once, however many presses it gets.
    const auto at = inWindow (rig.plain.getWindow(), *rig.page->getDeleteButtons()[1], { 7, 15 });
    auto now = juce::Time::currentTimeMillis();
    for (int i = 0; i < 10; ++i)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                                juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, now += 30);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(), 0.0f, 0.0f, now += 30);
    }
    pumpMessages (50);
    EXPECT_EQ (rig.rowTexts(), strings ({ "None", "A-EU", "C-EU" }));
    EXPECT_EQ (rig.filesInFolder(), strings ({ "A-EU.mif", "C-EU.mif" }));
    EXPECT_EQ (rig.page->getSelectedRow(), 0) << "the rows start again at None";

    // Pressed again and again at one place as the rows close up: each press takes the row now there.
    clickAt (rig.plain.getWindow(), *rig.page->getDeleteButtons()[0], { 7, 15 });
    pumpMessages (20);
    EXPECT_EQ (rig.rowTexts(), strings ({ "None", "C-EU" }));
    clickAt (rig.plain.getWindow(), *rig.page->getDeleteButtons()[0], { 7, 15 });
    pumpMessages (20);
    EXPECT_EQ (rig.rowTexts(), strings ({ "None" }));
    EXPECT_TRUE (rig.filesInFolder().empty());

    // The page may go while a deletion is still on its way.
    mif::write (rig.devices.getChildFile ("D-EU.mif"), mif::record ("D", "EU"));
    // rebuildRows(0) lets the old page list D-EU before it is destroyed. The new page opened after
    // reset() finds D-EU on its own and gets exactly one delete button.
    rig.page->rebuildRows (0);
    rig.page.reset();
    rig.open();
    ASSERT_EQ (rig.page->getDeleteButtons().size(), 1u);
    clickAt (rig.plain.getWindow(), *rig.page->getDeleteButtons()[0], { 7, 15 });
    // Checked without pumping messages, so the file is gone by the time the click returns.
    EXPECT_TRUE (rig.filesInFolder().empty());
}

TEST_F (ExportPage, LettingGoOfTheSizeResultFreesTheBankAndTheTable)
{
    // No display is needed: the page is constructed but never built or shown; only its shared bank
    // and size table are checked.
    ExportRig rig;
    ExportComponent page (rig.devices.getFullPathName());
    auto bank = std::make_shared<QRN_SoundBank_R8>();
    page.setSoundBank (bank);
    // Gives the size table an entry, so the check below shows that clearSelection empties it
    // rather than finding it already empty.
    page.getSizeTable()[3] = nullptr;
    // Two owners: the test's pointer and the page's. After clearSelection only the test's is left,
    // so the page really let go of the bank.
    EXPECT_EQ (bank.use_count(), 2);
    page.clearSelection();
    EXPECT_EQ (page.getSoundBank(), nullptr);
    EXPECT_EQ (bank.use_count(), 1);
    EXPECT_TRUE (page.getSizeTable().empty());
}

class ExportPagePictures : public WindowPictureTest
{
};

TEST_P (ExportPagePictures, WithAHistoryInEveryLanguage)
{
    REQUIRE_DISPLAY();
    const juce::String name (languageNames[GetParam()]);
    ExportRig rig;
    mif::writeInOrder (rig.devices, { "HV-88-EU", "HV-61-US", "Studio Keyboard-Asia" });
    rig.open();
    // Row 2 is HV-61-US in this history, so each picture shows a chosen row with its info and
    // capacity text.
    clickOn (rig.plain.getWindow(), rig.row (2));
    ExpansionSizes sizes;
    // 12.5M of voice data, well under the limit, so the capacity line is drawn in grey in every
    // language.
    sizes.voicePartSize = 12 * 1024 * 1024 + 512 * 1024;
    rig.page->setSizes (sizes);
    rig.page->refresh();

    expectCaptionsWhole (*rig.page, name);
    expectTextsClear (*rig.page, name.toRawUTF8());
    expectPaintedWhole (tr ("Release_Export_Instrument_Info"), 26.0f, 280, name);
    expectPaintedWhole (tr ("Release_Export_Recorded_Instrument_Info"), 22.0f, 150, name);
    // The text of row 0, "None" once translated, has to fit 200 pixels at the app font's 22-point
    // size.
    EXPECT_LE (createAppFont (22.0f).getStringWidthFloat (rig.row (0).shownText()), 200.0f) << name;
    keepPicture (rig.plain.picture(), "release_export_page_" + name + ".png");
}

// Range(1, 9) yields the parameters 1 to 8, one for each of the eight languages.
INSTANTIATE_TEST_SUITE_P (Languages, ExportPagePictures, ::testing::Range (1, 9), languageName);
} // namespace
