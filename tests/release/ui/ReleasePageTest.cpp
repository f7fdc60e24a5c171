// The Release page driven through the main component as a user drives it:
// from an empty application folder to an expansion file, and the page's edge
// cases of targets, recent targets, packs, sizes and the export.
#include "release/ui/ReleasePageRig.h"

#include "arpeggio/core/ArpFile.h"
#include "voice/model/QRN_SoundBank_R8.h"

#include <gmock/gmock.h>

#include <cstring>
#include <map>

using namespace relpage;
using ::testing::ElementsAre;

namespace
{
juce::String errorBox (const juce::String& message) { return relui::boxText (tr ("Error"), message); }

// --- From nothing to an expansion file -----------------------------------------------------------

TEST (ReleasePage, ANewUserMakesAnExpansionFileFromNothing)
{
    // Each test starts with this check, so every test is skipped where no display is available.
    REQUIRE_PAGE_DISPLAY();
    // The rig's constructor clears the release manager, selects the Release tab and shows the main
    // window, so every test starts from an empty application folder with no recent targets.
    PageRig rig;
    auto* page = rig.page;

    // An empty application folder: the front view, no recent target, the tools off.
    EXPECT_EQ (page->getView(), releaseFrontView);
    // With no recent targets, the front page has no rows at all.
    EXPECT_TRUE (page->getFrontPage().getRows().empty());
    for (auto* tool : { &page->getAddButton(), &page->getBankSelectButton(), &page->getCalculateButton(),
                        &page->getImportButton(), &page->getProgramButton() })
        EXPECT_FALSE (tool->isEnabled());

    // A target: view 1, listed in the combo and on the front page.
    rig.createTarget ("Show.HVTarget");
    // createTarget answers the save chooser with a file in the temp folder and presses the New
    // tile, so a null target here means the creation failed.
    ASSERT_NE (rig.target(), nullptr);
    EXPECT_EQ (page->getView(), releasePacksView);
    EXPECT_EQ (page->getRecentCombo().getText(), "Show");
    // The combo gives the most recent target the id 1, so a single new target is selected as item
    // 1.
    EXPECT_EQ (page->getRecentCombo().getSelectedId(), 1);
    ASSERT_EQ (page->getFrontPage().getRows().size(), 1u);
    EXPECT_EQ (page->getFrontPage().getRows()[0]->getPath(), rig.dir.child ("Show.HVTarget").getFullPathName());
    EXPECT_TRUE (page->getAddButton().isEnabled());
    EXPECT_TRUE (page->getCalculateButton().isEnabled());
    // Import stays off until a pack is shown, even though the add and calculate tools are now on.
    EXPECT_FALSE (page->getImportButton().isEnabled());

    // A pack, selected and shown.
    rig.createPack ("Band");
    ASSERT_EQ (rig.target()->getPacks().size(), 1u);
    // A newly made pack becomes the whole selection, so the selected list equals the target's
    // single pack.
    EXPECT_EQ (page->getSelectedPacks(), rig.target()->getPacks());
    EXPECT_EQ (page->getContentList().currentPack(), rig.target()->getPacks()[0]);
    EXPECT_EQ (page->getPackNameLabel().getText(), "Band");
    EXPECT_TRUE (page->getImportButton().isEnabled());
    EXPECT_TRUE (page->getAllFilter().isEnabled());

    // A voice and a style imported into it.
    rig.importContent (rig.content.voice ("Lead", false, 3));
    rig.importContent (rig.content.style ("Waltz"));
    EXPECT_EQ (page->getShownCounts().voices, 1);
    EXPECT_EQ (page->getShownCounts().styles, 1);
    EXPECT_EQ (page->getContentList().getRows().size(), 2u);

    // The General MIDI SoundFont as packs of their own: all selected, the last shown.
    size_t soundFontPacks = 0;
    if (timgm.existsAsFile())
    {
        // Two chooser answers are queued for menu item 12: first the SoundFont file, then the
        // folder the new packs go into, which is created before the import starts.
        rig.dialogs.answer (timgm);
        rig.dialogs.answer (rig.dir.child ("gm"));
        rig.dir.child ("gm").createDirectory();
        page->menuItemChosen (12);
        ASSERT_TRUE (rig.waitForJob());
        // Every pack except the band pack came from the SoundFont.
        soundFontPacks = rig.target()->getPacks().size() - 1;
        EXPECT_GE (soundFontPacks, 1u);
        EXPECT_EQ (page->getSelectedPacks().size(), soundFontPacks);
        EXPECT_EQ (page->getContentList().currentPack(), rig.target()->getPacks().back());
        // The tile count is one tile for the band pack plus one per SoundFont pack.
        EXPECT_EQ (page->getPackList().getTiles().size(), 1 + soundFontPacks);
    }

    // Bank and program numbers: the band pack to LSB 40, its voice to program 7.
    auto band = rig.target()->getPacks()[0];
    // Reduces the selection to the band pack alone, so the bank window edits only that pack. The
    // tile's selected look is also set to match.
    page->getPackList().deselectAll();
    page->setPackSelected (band, true);
    page->getPackList().getTiles()[0]->tileButton.setSelectedLook (true);
    page->openBankSelect();
    auto* bankWindow = shownDialog<BankSelectWindow> (*rig.main);
    ASSERT_NE (bankWindow, nullptr);
    // Changes the pack's bank LSB from its current value to 40. The change takes effect when the
    // window closes and the messages are pumped.
    bankWindow->swapBankLsb (band->getBankLsb(), 40);
    bankWindow->close();
    hvtest::pumpMessages (30);
    EXPECT_EQ (band->getBankLsb(), 40);
    page->openProgramSelect();
    auto* programWindow = shownDialog<ProgramSelectWindow> (*rig.main);
    ASSERT_NE (programWindow, nullptr);
    // Moves the pack's first voice from its current program to 7, the program number looked up in
    // the exported bank below.
    programWindow->swapPrograms (band->getVoices()->getFiles()[0]->getProgram(), 7);
    programWindow->closeWindow();
    hvtest::pumpMessages (30);
    EXPECT_EQ (band->getVoices()->getFiles()[0]->getProgram(), 7);

    // Calculate: the target and the selected pack measured.
    rig.jobs.clear();
    rig.click (page->getCalculateButton());
    ASSERT_TRUE (rig.waitForJob());
    // Calculate starts exactly one job, the target-size measurement, which also gives the
    // selection a valid size.
    EXPECT_THAT (rig.jobs, ElementsAre (calculateTargetSizes));
    EXPECT_TRUE (page->isTargetSizeValid());
    EXPECT_GT (page->getTargetSize(), 0u);
    EXPECT_TRUE (page->isSelectedSizeValid());
    // The selection is one pack of the target, so its size can be at most the target's size.
    EXPECT_LE (page->getSelectedSize(), page->getTargetSize());
    const auto measuredSize = page->getTargetSize();

    // Next: measured for the export, shown against the default keyboard.
    rig.click (page->getNextButton());
    ASSERT_TRUE (rig.waitForJob());
    // Next measures the packs again for the export, and that job comes last.
    EXPECT_EQ (rig.jobs.back(), calculatePackSizes);
    EXPECT_EQ (page->getView(), releaseExportView);
    // The export's voice-part size is the same figure the Calculate button measured.
    EXPECT_EQ (page->getExportComponent().getSizes().voicePartSize, measuredSize);
    EXPECT_NE (page->getExportComponent().getSoundBank(), nullptr);
    EXPECT_TRUE (page->getExportComponent().fitsFlash());
    EXPECT_EQ (page->getTargetLabel().getText(), "Show");
    // The capacity label shows the default keyboard's capacity as its last part.
    EXPECT_TRUE (page->getExportComponent().getCapacityLabel().getText().endsWith ("/256.0M"));

    // Export to a chosen file, from the held measurement.
    const auto output = rig.dir.child ("Show.mpk");
    // The chooser answer is queued before the click, because the export button asks for its output
    // file at once.
    rig.dialogs.answer (output);
    rig.click (page->getExportButton());
    ASSERT_TRUE (rig.waitForJob());
    EXPECT_EQ (rig.jobs.back(), exportBin);
    EXPECT_TRUE (rig.sawBoxContaining (tr ("Release_Export_Bin_Success_Message")));
    ASSERT_TRUE (output.existsAsFile());
    // After an export, the remembered expansion-file folder is the folder of the chosen output
    // file.
    EXPECT_EQ (getReleaseMpkFolder(), rig.dir.file().getFullPathName());

    // The file splits into its parts and its bank holds the band's voice where it was put.
    expfx::SplitParts parts (output.getFullPathName(), rig.dir.child ("split"));
    ASSERT_TRUE (parts.ok);
    QRN_SoundBank_R8 loaded;
    ASSERT_GT (loaded.loadFromBytes (parts.bank), 0);
    // The bank must hold an entry for program 7 under LSB 40, the numbers set through the two
    // windows above.
    EXPECT_NE (loaded.findProgramEntry (7, 111, 40), nullptr);
    EXPECT_FALSE (parts.music.empty());

    // Quit and start again: the target is a recent one and shows its size unmeasured.
    const auto targetPath = rig.target()->getPath();
    rig.stop();
    rig.jobs.clear();
    rig.start();
    // start() builds a new MainComponent, so the page pointer held from before stop() no longer
    // applies and is fetched again.
    page = rig.page;
    EXPECT_EQ (page->getView(), releaseFrontView);
    ASSERT_EQ (page->getFrontPage().getRows().size(), 1u);
    EXPECT_EQ (page->getFrontPage().getRows()[0]->getPath(), targetPath);
    EXPECT_EQ (page->getRecentCombo().getNumItems(), 1);
    // A press on the row, 5 pixels into its top-left corner, is enough to open the target.
    page->getFrontPage().getRows()[0]->mouseDown (hvtest::mouseEvent (*page->getFrontPage().getRows()[0], { 5.0f, 5.0f }));
    ASSERT_TRUE (rig.waitForJob());
    EXPECT_THAT (rig.jobs, ElementsAre (openTargetFile));
    EXPECT_EQ (page->getView(), releasePacksView);
    EXPECT_TRUE (page->isTargetSizeValid());
    // The reopened target shows the size stored by the earlier measurement, without measuring
    // again.
    EXPECT_EQ (page->getTargetSize(), measuredSize);
    // The pack count matches the count before the restart, SoundFont packs included.
    EXPECT_EQ (rig.target()->getPacks().size(), 1 + soundFontPacks);
}

// --- Structure and views ---------------------------------------------------------------------------

TEST (ReleasePage, WithoutATargetTheSizesAreUnknownAndTheBarAllRed)
{
    REQUIRE_PAGE_DISPLAY();
    PageRig rig;
    // The packs view is shown directly, without creating a target first.
    rig.page->showView (releasePacksView);
    hvtest::pumpMessages (30);
    // The checked strip is 320 by 2 pixels, so 640 matching pixels means the whole bar is red.
    const auto picture = hvtest::snapshot (*rig.page);
    // The bar from x 5 to 325 at y 80, red over its whole length.
    EXPECT_EQ (hvtest::countPixels (picture, { 5, 80, 320, 2 }, juce::Colour (0xFFBC3D59)), 640);
    // With no target, the add tool stays off even in the packs view.
    EXPECT_FALSE (rig.page->getAddButton().isEnabled());
    // Goes back to the front view before the rig is destroyed.
    rig.page->showView (releaseFrontView);
}

TEST (ReleasePage, ASelectionWithoutASizeDrawsNoRedBar)
{
    REQUIRE_PAGE_DISPLAY();
    PageRig rig;
    rig.createTarget();
    rig.createPack ("Band");
    // createPack leaves the new pack as the only selected one.
    ASSERT_EQ (rig.page->getSelectedPacks().size(), 1u);
    // A new pack has never been measured, so the selection has no size yet.
    EXPECT_FALSE (rig.page->isSelectedSizeValid());
    const auto picture = hvtest::snapshot (*rig.page);
    // With an unknown selected size, the same 640-pixel strip is drawn all white, with no red.
    EXPECT_EQ (hvtest::countPixels (picture, { 5, 80, 320, 2 }, juce::Colour (0xFFBC3D59)), 0);
    EXPECT_EQ (hvtest::countPixels (picture, { 5, 80, 320, 2 }, juce::Colours::white), 640);
}

TEST (ReleasePage, LeavingTheTabDropsTheExportResult)
{
    REQUIRE_PAGE_DISPLAY();
    PageRig rig;
    // Puts a result into the export component by hand, so that leaving the tab has something to
    // drop.
    rig.page->getExportComponent().setSoundBank (std::make_shared<QRN_SoundBank_R8>());
    // Switching to tab 1 is enough to clear the held result; no pump is needed before the check.
    rig.main->setPage (1);
    EXPECT_EQ (rig.page->getExportComponent().getSoundBank(), nullptr);
}

TEST (ReleasePage, EnteringTheTabGivesThePackViewportTheFocus)
{
    REQUIRE_PAGE_DISPLAY();
    PageRig rig;
    // Leaves the tab and comes back, so the focus is given on entering the tab and not only at
    // start-up.
    rig.main->setPage (1);
    rig.main->setPage (4);
    hvtest::pumpMessages (30);
    EXPECT_TRUE (rig.page->getPackViewport().hasKeyboardFocus (false));
}

// --- Targets and recent targets ----------------------------------------------------------------------

TEST (ReleasePage, TheCurrentTargetChosenAgainInTheComboOpensNothing)
{
    REQUIRE_PAGE_DISPLAY();
    PageRig rig;
    rig.createTarget ("One.HVTarget");
    rig.createTarget ("Two.HVTarget");
    rig.page->showView (releasePacksView);
    auto& combo = rig.page->getRecentCombo();
    // Both targets are recent, and the newest one ("Two") is current and shown.
    ASSERT_EQ (combo.getNumItems(), 2);
    EXPECT_EQ (combo.getText(), "Two");
    rig.jobs.clear();
    // Selecting the current id again may send no change message, so the handler is also called
    // directly to reach the current-target case.
    combo.setSelectedId (combo.getSelectedId(), juce::sendNotificationSync);
    rig.page->comboBoxChanged (&combo);
    // Choosing the target that is already open starts no job.
    EXPECT_TRUE (rig.jobs.empty());

    // The other one opens.
    combo.setSelectedId (2, juce::sendNotificationSync);
    ASSERT_TRUE (rig.waitForJob());
    EXPECT_THAT (rig.jobs, ElementsAre (openTargetFile));
    EXPECT_TRUE (rig.target()->getPath().endsWith ("One.HVTarget"));
    EXPECT_EQ (combo.getText(), "One");
}

TEST (ReleasePage, ARecentPathWithoutANameHasNoItemAndTheOthersKeepTheirIds)
{
    REQUIRE_PAGE_DISPLAY();
    PageRig rig;
    // The targets are made as empty files, including one whose name is only the extension.
    for (const char* name : { "First.HVTarget", ".HVTarget", "Third.HVTarget" })
        rig.dir.child (name).create();
    // Stops first, so the recent list can be filled before the page reads it on the next start.
    rig.stop();
    // Most recent first: Third, the nameless one, First.
    auto* manager = ReleaseManager::getInstance();
    for (const char* name : { "First.HVTarget", ".HVTarget", "Third.HVTarget" })
        manager->addRecentTarget (rig.dir.child (name).getFullPathName());
    rig.start();
    auto& combo = rig.page->getRecentCombo();
    // The nameless path gets no combo item, so two items remain.
    ASSERT_EQ (combo.getNumItems(), 2);
    EXPECT_EQ (combo.getItemText (0), "Third");
    // Ids follow the position in the recent list (1 for Third, 3 for First). Id 2 is left unused
    // by the nameless path, not given to First.
    EXPECT_EQ (combo.getItemId (0), 1);
    EXPECT_EQ (combo.getItemText (1), "First");
    EXPECT_EQ (combo.getItemId (1), 3);
    // The front page still lists all three paths, the nameless one included.
    EXPECT_EQ (rig.page->getFrontPage().getRows().size(), 3u);
}

TEST (ReleasePage, ASaveNoticeForAnotherTargetChangesNothing)
{
    REQUIRE_PAGE_DISPLAY();
    PageRig rig;
    rig.createTarget();
    // Stores a size in the target without a save. A notice for some other file must not make it
    // valid.
    rig.target()->setSize (5000);
    rig.page->handleTargetFileSaved (rig.dir.child ("Other.HVTarget").getFullPathName());
    EXPECT_FALSE (rig.page->isTargetSizeValid());
    // Its own save takes the stored size again when the file is unchanged since.
    rig.target()->setCalculationTime (juce::Time::currentTimeMillis() + 60000);
    // The path is upper-cased, so the match with the current target must ignore case for the
    // stored size to be taken.
    rig.page->handleTargetFileSaved (rig.target()->getPath().toUpperCase());
    EXPECT_TRUE (rig.page->isTargetSizeValid());
    EXPECT_EQ (rig.page->getTargetSize(), 5000u);
}

TEST (ReleasePage, AFailedOpenWithoutTextsShowsNothingAndPutsTheComboBack)
{
    REQUIRE_PAGE_DISPLAY();
    PageRig rig;
    rig.createTarget ("One.HVTarget");
    rig.createTarget ("Two.HVTarget");
    auto& combo = rig.page->getRecentCombo();
    // The combo is moved to "One" silently, as a failed open would leave it.
    combo.setSelectedId (2, juce::dontSendNotification);
    // Failure code -2 with no paths: no box appears, and the combo and label go back to the
    // current target "Two".
    rig.page->afterOpenTarget (-2, {});
    hvtest::pumpMessages (50);
    EXPECT_EQ (combo.getText(), "Two");
    EXPECT_EQ (rig.page->getTargetLabel().getText(), "Two");
    EXPECT_TRUE (rig.boxes.seen.isEmpty());

    // The same code with a path shows an error box: the path, a CRLF, then the version-too-high
    // hint.
    rig.page->afterOpenTarget (-2, { "/x/Newer.HVTarget" });
    hvtest::pumpMessages (50);
    EXPECT_TRUE (rig.sawBox (tr ("Error"), "/x/Newer.HVTarget\r\n" + tr ("File_Version_Too_High_Hint")));
}

TEST (ReleasePage, ATargetOpenedFromTheDesktopTakesTheOpenButtonsPath)
{
    REQUIRE_PAGE_DISPLAY();
    PageRig rig;
    rig.createTarget ("Show.HVTarget");
    const auto path = rig.target()->getPath();
    rig.stop();
    rig.start();
    // Clears the remembered target folder, so each way of opening must set it again.
    setReleaseTargetFolder ({});

    // The desktop hands over the path in double quotes, and the page must strip them.
    rig.main->openFile ("\"" + path + "\"");
    ASSERT_TRUE (rig.waitForJob());
    const auto fromDesktop = rig.jobs;
    const auto folderFromDesktop = getReleaseTargetFolder();
    EXPECT_EQ (rig.page->getView(), releasePacksView);

    rig.jobs.clear();
    setReleaseTargetFolder ({});
    rig.dialogs.answer (juce::File (path));
    rig.click (rig.page->getOpenButton());
    ASSERT_TRUE (rig.waitForJob());
    // The open button starts the same job list as the desktop open, and it sets the same
    // remembered folder.
    EXPECT_EQ (rig.jobs, fromDesktop);
    EXPECT_THAT (rig.jobs, ElementsAre (openTargetFile));
    EXPECT_EQ (getReleaseTargetFolder(), folderFromDesktop);
    EXPECT_EQ (folderFromDesktop, rig.dir.file().getFullPathName());
    // The current path is compared without regard to case.
    EXPECT_TRUE (pathsEqualIgnoringCase (rig.target()->getPath(), path));
}

TEST (ReleasePage, TheOpenButtonWarnsOfAMissingFileAndStartsNoJob)
{
    REQUIRE_PAGE_DISPLAY();
    PageRig rig;
    rig.createTarget();
    rig.jobs.clear();
    // The chooser answers with a file that was never created.
    rig.dialogs.answer (rig.dir.child ("gone.HVTarget"));
    rig.click (rig.page->getOpenButton());
    hvtest::pumpMessages (50);
    // A missing file is refused before any job starts, and the error box names the reason.
    EXPECT_TRUE (rig.jobs.empty());
    EXPECT_TRUE (rig.sawBox (tr ("Error"), tr ("File_Not_Exist")));
}

TEST (ReleasePage, ATargetThatCannotBeWrittenIsReportedAndTheViewStays)
{
    REQUIRE_PAGE_DISPLAY();
    PageRig rig;
    const auto locked = rig.dir.child ("locked");
    locked.createDirectory();
    hvtest::Unwritable unwritable (locked);
    // Where the folder cannot be made unwritable (for example when running as root), the test
    // cannot fail the save and is skipped.
    if (! unwritable.isApplied())
        GTEST_SKIP() << "no way to make a folder unwritable here";
    const auto path = locked.getChildFile ("Show.HVTarget").getFullPathName();
    // Called directly with the path, bypassing the chooser.
    rig.page->createTarget (path);
    hvtest::pumpMessages (50);
    // The failed save leaves the front view on screen.
    EXPECT_EQ (rig.page->getView(), releaseFrontView);
    EXPECT_TRUE (rig.sawBox (tr ("Error"), tr ("Release_Warning_File_Save_Error_Part1") + path
                                                + tr ("Release_Warning_File_Save_Error_Part2")));
}

// --- The front page ----------------------------------------------------------------------------------

TEST (ReleasePage, TenRecentTargetsFillTheRowsFrom35To285AndAPressOpensAtOnce)
{
    REQUIRE_PAGE_DISPLAY();
    PageRig rig;
    // Stops first, so that ten saved targets are in the recent list before the page is built.
    rig.stop();
    auto* manager = ReleaseManager::getInstance();
    for (int i = 0; i < 10; ++i)
    {
        const auto file = rig.dir.child ("T" + juce::String (i) + ".HVTarget");
        // Each target is saved as a real file, so that opening it can succeed.
        ReleaseTarget (file.getFullPathName()).save();
        manager->addRecentTarget (file.getFullPathName());
    }
    rig.start();
    const auto& rows = rig.page->getFrontPage().getRows();
    // All ten recent targets get a row.
    ASSERT_EQ (rows.size(), 10u);
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ (rows[i]->getBounds(), juce::Rectangle<int> (375, 35 + 25 * (int) i, 660, 25)) << i;
    EXPECT_EQ (rows.back()->getBottom(), 285);

    // A press, with the release somewhere else: the target opens.
    auto* peer = rig.window->getPeer();
    ASSERT_NE (peer, nullptr);
    // The point 600 by 12 inside row 3 is turned into window coordinates, so it can be sent
    // through the peer like a real mouse.
    const auto at = rig.window->getLocalPoint (rows[3].get(), juce::Point<int> (600, 12)).toFloat();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                            juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f,
                            juce::Time::currentTimeMillis());
    // The job is waited for between press and release, so the target must open on the press alone.
    ASSERT_TRUE (rig.waitForJob());
    // The release is sent 300 pixels lower, outside the row, so a click completed on the row is
    // not what opens the target.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at + juce::Point<float> (0, 300),
                            juce::ModifierKeys(), 0.0f, 0.0f, juce::Time::currentTimeMillis());
    EXPECT_THAT (rig.jobs, ElementsAre (openTargetFile));
    // Rows list the most recent first (T9, T8, T7, T6), so row 3 is T6.
    EXPECT_TRUE (rig.target()->getPath().endsWith ("T6.HVTarget"));
}

// --- Packs and contents -------------------------------------------------------------------------------

TEST (ReleasePage, CopyingPianoProposesPianoCopyAndACancelMakesNothing)
{
    REQUIRE_PAGE_DISPLAY();
    PageRig rig;
    rig.createTarget();
    rig.createPack ("Piano");
    rig.importContent (rig.content.voice ("Keys", false, 2));
    rig.dir.child ("packs").createDirectory();
    // Sets the pack folder, so the copy's proposed path can be predicted.
    setReleasePackFolder (rig.dir.child ("packs").getFullPathName());
    const auto piano = rig.target()->getPacks()[0];

    // The next chooser is answered with a cancel.
    rig.dialogs.cancel();
    rig.page->copyToNewPack (piano);
    hvtest::pumpMessages (30);
    ASSERT_FALSE (rig.dialogs.requests.empty());
    // The proposed start path is the pack folder plus the pack name with "_Copy" appended, and the
    // request is a save dialog.
    EXPECT_EQ (rig.dialogs.requests.back().start.getFullPathName(),
               joinPath (rig.dir.child ("packs").getFullPathName(), "Piano_Copy"));
    EXPECT_TRUE (rig.dialogs.requests.back().save);
    // A cancelled chooser adds no pack.
    EXPECT_EQ (rig.target()->getPacks().size(), 1u);

    // Accepted: a new pack with the same voice, selected.
    rig.dialogs.answer (rig.dir.child ("packs/Piano_Copy.HVPack"));
    rig.page->copyToNewPack (piano);
    ASSERT_TRUE (rig.waitForJob());
    ASSERT_EQ (rig.target()->getPacks().size(), 2u);
    const auto copy = rig.target()->getPacks()[1];
    EXPECT_EQ (copy->getName(), "Piano_Copy");
    ASSERT_EQ (copy->getVoices()->getFiles().size(), 1u);
    // The copy refers to the same voice file as the original, not to a duplicate of it.
    EXPECT_EQ (copy->getVoices()->getFiles()[0]->getPath(), piano->getVoices()->getFiles()[0]->getPath());
    EXPECT_THAT (rig.page->getSelectedPacks(), ElementsAre (copy));
}

TEST (ReleasePage, ALongPackFileNameGivesANameOf52Bytes)
{
    REQUIRE_PAGE_DISPLAY();
    PageRig rig;
    rig.createTarget();
    // "Grand" repeated 14 times is 5 * 14 = 70 bytes of ASCII.
    const auto longName = juce::String::repeatedString ("Grand", 14); // 70 bytes
    rig.createPack (longName);
    ASSERT_EQ (rig.target()->getPacks().size(), 1u);
    // The pack name keeps the first 52 of those 70 bytes.
    EXPECT_EQ (rig.target()->getPacks()[0]->getName(), longName.substring (0, 52));
}

TEST (ReleasePage, AnExistingPackOfTheTargetIsNotAddedTwice)
{
    REQUIRE_PAGE_DISPLAY();
    PageRig rig;
    rig.createTarget();
    rig.createPack ("Band");
    // Answers the chooser with the same Band.HVPack path a second time.
    rig.createPack ("Band");
    // The duplicate is refused, so the target keeps one pack, and an error box names it.
    EXPECT_EQ (rig.target()->getPacks().size(), 1u);
    EXPECT_TRUE (rig.sawBox (tr ("Error"), tr ("Release_Warning_Pack_Exist_In_Target_Head") + "Band"
                                                + tr ("Release_Warning_Pack_Exist_In_Target_Tail")));
}

TEST (ReleasePage, SoundFontFailuresListTwentyNamesAndThenDots)
{
    REQUIRE_PAGE_DISPLAY();
    PageRig rig;
    rig.createTarget();
    // 25 names are enough to pass the 20-name limit; three show the short case.
    std::vector<juce::String> many, few { "a", "b", "c" };
    for (int i = 1; i <= 25; ++i)
        many.push_back ("voice" + juce::String (i));
    // The first list in the pair gives the content-import error box, as the expected texts below
    // show.
    rig.page->afterImportSF2 ({}, { many, {} });
    // The second list gives the pack-save error box.
    rig.page->afterImportSF2 ({}, { {}, few });
    hvtest::pumpMessages (80);
    EXPECT_TRUE (rig.sawBox (tr ("Error"), nameListMessage (tr ("SF2_Content_Import_Error"), many)));
    // The twentieth name is followed by a line of dots, and the 21st is not shown.
    EXPECT_TRUE (rig.sawBoxContaining ("voice20\r\n......\r\n"));
    EXPECT_FALSE (rig.sawBoxContaining ("voice21"));
    // A short list prints every name, each one followed by a CRLF.
    EXPECT_TRUE (rig.sawBox (tr ("Error"), tr ("Pack_Save_Error") + "\r\na\r\nb\r\nc\r\n"));
}

TEST (ReleasePage, ExportingOntoAnotherPacksFileReloadsThatPack)
{
    REQUIRE_PAGE_DISPLAY();
    PageRig rig;
    rig.createTarget();
    rig.createPack ("Alpha");
    rig.importContent (rig.content.voice ("Lead", false, 4));
    rig.createPack ("Beta");
    auto alpha = rig.target()->getPacks()[0], beta = rig.target()->getPacks()[1];
    // The last pack created is the only one selected and shown.
    EXPECT_THAT (rig.page->getSelectedPacks(), ElementsAre (beta));

    // Writes Alpha over Beta's own pack file.
    rig.page->exportPack (alpha, beta->getPath());
    ASSERT_TRUE (rig.waitForJob());
    EXPECT_TRUE (rig.sawBox (tr ("Release_Export_Title"), tr ("Release_Export_Success_Message")));
    // Beta is read again from its file, so it now carries Alpha's name and voice.
    EXPECT_EQ (beta->getName(), "Alpha");
    EXPECT_EQ (beta->getVoices()->getFiles().size(), 1u);
    // The tile of the second pack shows the name read back from the file.
    EXPECT_EQ (rig.page->getPackList().getTiles()[1]->nameLabel->getText(), "Alpha");
    // It was the shown pack: the list shows its new contents.
    EXPECT_EQ (rig.page->getContentList().getRows().size(), 1u);
}

// A pack file removed behind the editor's back, as a user meets it: the open,
// the pack list, the sizes, the measurement and export, a save, and the file put back.
TEST (ReleasePage, APackFileRemovedBehindTheEditorsBackStaysInTheTargetUntilItComesBack)
{
    REQUIRE_PAGE_DISPLAY();
    PageRig rig;
    rig.createTarget ("Show.HVTarget");
    rig.createPack ("Strings");
    rig.importContent (rig.content.voice ("Violin", false, 3));
    rig.createPack ("Drums");
    rig.importContent (rig.content.kit ("Rock", false, { 36, 38 }));
    rig.click (rig.page->getCalculateButton());
    ASSERT_TRUE (rig.waitForJob());
    ASSERT_TRUE (rig.page->isTargetSizeValid());
    // Kept for later: the target file, the pack file to move away, and the target's text before
    // the pack goes missing.
    const auto targetFile = rig.dir.child ("Show.HVTarget");
    const auto drums = rig.dir.child ("Drums.HVPack");
    const auto targetText = hvtest::readText (targetFile);

    // Quit, take the pack file away, start again and open the target.
    rig.stop();
    const auto away = rig.dir.child ("away.xml");
    // Moves the pack file away while the program is stopped, so the next open meets a missing
    // file.
    ASSERT_TRUE (drums.moveFileTo (away));
    rig.start();
    auto* page = rig.page;
    rig.page->openTarget (targetFile.getFullPathName());
    ASSERT_TRUE (rig.waitForJob());
    // The box names the target, then after a CRLF it names the missing pack file and the not-exist
    // reason.
    EXPECT_TRUE (rig.sawBox (tr ("Error"), tr ("Release_Target_Packs_Unread_Part1") + targetFile.getFullPathName()
                                              + tr ("Release_Target_Packs_Unread_Part2") + "\r\n"
                                              + tr ("Release_Warning_File_Error_Part1") + drums.getFullPathName()
                                              + tr ("Release_Warning_File_Error_Part2") + " " + tr ("File_Not_Exist")));
    // The missing pack stays in the target and gets a tile, marked as unread.
    ASSERT_EQ (rig.target()->getPacks().size(), 2u);
    const auto& tiles = page->getPackList().getTiles();
    ASSERT_EQ (tiles.size(), 2u);
    EXPECT_FALSE (tiles[0]->showsUnreadPack());
    EXPECT_TRUE (tiles[1]->showsUnreadPack());
    EXPECT_EQ (tiles[1]->nameLabel->getText(), "Drums");
    // A target with a missing pack cannot have a known size, even though it was measured before.
    EXPECT_FALSE (page->isTargetSizeValid()) << "the size of a target with a missing pack is unknown";

    // The missing pack selected: its size is unknown, it takes no contents, and
    // its empty content list says why.
    page->getPackList().deselectAll();
    // Selects the missing pack's tile through its button, as a user's click would.
    tiles[1]->tileButton.setSelected (true);
    EXPECT_EQ (page->getPackNameLabel().getText(), "Drums");
    EXPECT_FALSE (page->isSelectedSizeValid());
    // A pack that could not be read cannot take content.
    EXPECT_FALSE (page->getImportButton().isEnabled());
    const auto picture = hvtest::snapshot (*page);
    const juce::Colour red (0xFFBC3D59);
    // The three red areas are the missing pack's mark on its tile, the reason text in the empty
    // content list, and the pack name in the label. Each count is only a lower bound on red
    // pixels.
    EXPECT_GT (hvtest::countPixels (picture, { 150 + 88 + 20, 90 + 20 + 6, 26, 26 }, red), 100) << "the missing pack's mark";
    EXPECT_GT (hvtest::countPixels (picture, { 468, 110, 1110 - 468, 80 }, red), 100) << "the content list's reason";
    EXPECT_GT (hvtest::countPixels (picture, { 478, 50, 100, 30 }, red), 20) << "the pack's name in red";
    page->getPackList().deselectAll();
    tiles[0]->tileButton.setSelected (true);
    // Selecting the readable pack leaves the content list area with no red.
    EXPECT_EQ (hvtest::countPixels (hvtest::snapshot (*page), { 468, 110, 1110 - 468, 80 }, red), 0) << "a pack read says nothing";

    // Measuring and going on to the export both stop, naming the pack file.
    const auto named = tr ("Error") + "\r\n" + formatExportFileError ("Drums", "Drums.HVPack", drums.getFullPathName());
    rig.click (page->getCalculateButton());
    ASSERT_TRUE (rig.waitForJob());
    EXPECT_TRUE (rig.sawBox (tr ("Error"), named));
    // Cleared so that the second check counts only the box from Next.
    rig.boxes.seen.clear();
    rig.click (page->getNextButton());
    ASSERT_TRUE (rig.waitForJob());
    EXPECT_TRUE (rig.sawBox (tr ("Error"), named));
    // The refused Next stays on the packs view.
    EXPECT_EQ (page->getView(), releasePacksView);

    // The next save of the target keeps the reference.
    rig.dialogs.answer (targetFile);
    rig.click (page->getSaveAsButton());
    // The saved text equals the text from before the pack went missing, so the unread pack's
    // reference is written back unchanged.
    EXPECT_EQ (hvtest::readText (targetFile), targetText);

    // The file put back and the target opened again: the pack is back.
    ASSERT_TRUE (away.moveFileTo (drums));
    rig.boxes.seen.clear();
    page->openTarget (targetFile.getFullPathName());
    ASSERT_TRUE (rig.waitForJob());
    // If any boxes appear, they are listed in the failure message, joined by "|".
    EXPECT_TRUE (rig.boxes.seen.isEmpty()) << rig.boxes.seen.joinIntoString ("|");
    ASSERT_EQ (page->getPackList().getTiles().size(), 2u);
    EXPECT_FALSE (page->getPackList().getTiles()[1]->showsUnreadPack());
    EXPECT_TRUE (rig.target()->getPacks()[1]->isReadable());
    // The pack read again holds the imported kit.
    EXPECT_EQ (rig.target()->getPacks()[1]->getKits()->getFiles().size(), 1u);
}

TEST (ReleasePage, DeselectingTheLastPackZeroesTheFiltersAndDisablesTheTools)
{
    REQUIRE_PAGE_DISPLAY();
    PageRig rig;
    rig.createTarget();
    rig.createPack ("Band");
    rig.importContent (rig.content.voice ("Lead", false, 4));
    ASSERT_EQ (rig.page->getShownCounts().voices, 1);
    // Deselects the only selected pack through the page.
    rig.page->setPackSelected (rig.target()->getPacks()[0], false);
    // The counts of all three kinds add up to zero once nothing is selected.
    EXPECT_EQ (rig.page->getShownCounts().voices + rig.page->getShownCounts().kits + rig.page->getShownCounts().styles, 0);
    EXPECT_EQ (rig.page->getContentList().currentPack(), nullptr);
    for (juce::Component* tool : std::initializer_list<juce::Component*> { &rig.page->getImportButton(),
                                                                          &rig.page->getAllFilter(), &rig.page->getVoiceFilter(),
                                                                          &rig.page->getStyleFilter(), &rig.page->getProgramButton() })
        EXPECT_FALSE (tool->isEnabled());
    // With no pack shown, the pack-name label is empty.
    EXPECT_EQ (rig.page->getPackNameLabel().getText(), "");
}

TEST (ReleasePage, TheAddMenuOffersThreeItemsAndADismissedMenuDoesNothing)
{
    REQUIRE_PAGE_DISPLAY();
    PageRig rig;
    rig.createTarget();
    const auto menu = rig.page->buildAddMenu();
    std::vector<std::pair<int, juce::String>> items;
    // Walks the top level of the built menu, collecting each item's id and text.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back ({ it.getItem().itemID, it.getItem().text });
    EXPECT_THAT (items, ElementsAre (std::pair<int, juce::String> (10, tr ("Release_Menu_New_Pack")),
                                     std::pair<int, juce::String> (11, tr ("Release_Menu_Import_Pack")),
                                     std::pair<int, juce::String> (12, tr ("Release_Menu_Import_SF2"))));
    const auto requests = rig.dialogs.requests.size();
    // Id 0 is the result of a dismissed popup menu; it must open no chooser and start no job.
    rig.page->menuItemChosen (0);
    hvtest::pumpMessages (30);
    EXPECT_EQ (rig.dialogs.requests.size(), requests);
    EXPECT_TRUE (rig.jobs.empty());
}

TEST (ReleasePage, FiltersCountTheShownPackAndTheTotalsTheTarget)
{
    REQUIRE_PAGE_DISPLAY();
    PageRig rig;
    rig.createTarget();
    rig.createPack ("A");
    rig.importContent (rig.content.voice ("V1", false, 1));
    rig.importContent (rig.content.kit ("K1", false, { 36, 38 }));
    rig.createPack ("B");
    rig.importContent (rig.content.style ("S1"));
    // The filters count only the shown pack B, which holds one style and no voice.
    EXPECT_EQ (rig.page->getShownCounts().styles, 1);
    EXPECT_EQ (rig.page->getShownCounts().voices, 0);
    // The totals are painted into a 1x1 scratch image before their tooltip is read.
    juce::Image scratch (juce::Image::ARGB, 1, 1, true);
    juce::Graphics g (scratch);
    rig.page->getTotals().paint (g);
    const auto tip = rig.page->getTotals().getTooltip();
    // Only checks that the tooltip mentions a count of 1 somewhere.
    EXPECT_TRUE (tip.contains ("1")) << tip;

    rig.click (rig.page->getStyleFilter());
    EXPECT_EQ (rig.page->getContentList().getShowType(), PakContentComponent::showStyles);
    rig.click (rig.page->getVoiceFilter());
    EXPECT_EQ (rig.page->getContentList().getShowType(), PakContentComponent::showVoices);
    // After the voice filter is chosen, its button shows the voice text.
    EXPECT_EQ (rig.page->getVoiceFilter().getText(), tr ("Release_Menu_Voice"));
}

// The files of an expansion file's music part by their names there, read
// from its kind table and file entries.
std::map<std::string, expfx::Bytes> musicFiles (const expfx::Bytes& music)
{
    using expfx::u32At;
    // Returns whatever it can read. Out-of-range data ends a loop or skips an entry instead of
    // reading past the buffer.
    std::map<std::string, expfx::Bytes> files;
    // The 52-byte header must be present, because the kind count at offset 12 and the kind table
    // at offset 52 are read from it.
    if (music.size() < 52)
        return files;
    const auto kinds = u32At (music, 12);
    // Each kind has a 12-byte row starting at offset 52. Kind k is read only if its row ends
    // within the data, so for k = 1 the row spans 64 to 76.
    for (uint32_t k = 0; k < kinds && 52 + 12 * (k + 1) <= music.size(); ++k)
    {
        // A row holds the entry count at offset 0 and the offset of the first entry at offset 4.
        const auto count = u32At (music, 52 + 12 * k), first = u32At (music, 52 + 12 * k + 4);
        for (uint32_t i = 0; i < count; ++i)
        {
            // Entries are 72 bytes each and follow one another, so entry i = 2 starts at first +
            // 144.
            const size_t entry = first + 72 * (size_t) i;
            // The first entry that does not fit ends the reading of this kind.
            if (entry + 72 > music.size())
                break;
            // An entry begins with a name of up to 64 bytes, ended by a NUL if it is shorter.
            const auto* name = reinterpret_cast<const char*> (music.data() + entry);
            // The data offset is at byte 64 of the entry and the data length at byte 68.
            const size_t at = u32At (music, entry + 64), size = u32At (music, entry + 68);
            // Data that runs past the end of the music part is skipped; an entry with the same
            // name replaces the earlier one.
            if (at + size <= music.size())
                files[std::string (name, strnlen (name, 64))] =
                    expfx::Bytes (music.begin() + (long) at, music.begin() + (long) (at + size));
        }
    }
    return files;
}

TEST (ReleasePage, AnArpeggioAndPadDataImportedIntoAPackAreExportedWithIt)
{
    REQUIRE_PAGE_DISPLAY();
    PageRig rig;
    rig.createTarget();
    rig.createPack ("Band");
    rig.importContent (rig.content.voice ("Lead", false, 3));

    // An arpeggio as the Arpeggio page saves one, and a pad-data file.
    ArpData rise;
    rise.parameters.type = arpStep;
    rise.parameters.stepCount = 4;
    const auto arpeggio = rig.content.bytes ("Rise.arp", writeArpFile (rise));
    // Pad data needs no real format here; any eight bytes are enough to check a byte-for-byte
    // copy.
    const auto pads = rig.content.bytes ("Pads.mpd", expfx::Bytes { 'p', 'a', 'd', 's', 0, 1, 2, 3 });

    // The import tool offers every kind a pack holds; each file goes to its group.
    rig.importContent (arpeggio);
    // The chooser was asked for voices, kits, styles, arpeggios and pad data, all in one pattern
    // string.
    EXPECT_EQ (rig.dialogs.requests.back().patterns, "*.voi;*.vpi;*.kit;*.kpt;*.sty;*.arp;*.mpd");
    rig.importContent (pads);

    // The (name, path) of a pack's entries of a common kind.
    const auto entriesOf = [] (const RefPackInfo& pack, int kind) {
        std::vector<std::pair<juce::String, juce::String>> entries;
        if (const auto group = pack.getCommonGroup (kind))
            for (const auto& entry : group->getFiles())
                entries.emplace_back (entry->getName(), entry->getPath());
        return entries;
    };
    using Entries = std::vector<std::pair<juce::String, juce::String>>;
    const auto band = rig.target()->getPacks()[0];
    // Kind 1 holds the arpeggio and kind 2 holds the pad data, each named after its file without
    // the extension.
    EXPECT_EQ (entriesOf (*band, 1), (Entries { { "Rise", arpeggio } }));
    EXPECT_EQ (entriesOf (*band, 2), (Entries { { "Pads", pads } }));
    // Kind 0 is empty, since this pack has no style.
    EXPECT_EQ (entriesOf (*band, 0), Entries()) << "no style";
    EXPECT_EQ (rig.page->getContentList().getRows().size(), 3u) << "the voice, the arpeggio and the pad data";
    // Keeps a picture of the whole main window with the three rows shown.
    hvtest::keepPicture (hvtest::snapshot (*rig.main), "release_page_arpeggio_and_pad_data.png");
    // A separate pack object reads the pack file on its own, so the check covers the saved file
    // and not the page's copy in memory.
    RefPackInfo reread (nullptr, {}, band->getPath());
    ASSERT_EQ (reread.loadPackFile(), 0);
    EXPECT_EQ (entriesOf (reread, 1), (Entries { { "Rise", arpeggio } })) << "the pack file holds them";
    EXPECT_EQ (entriesOf (reread, 2), (Entries { { "Pads", pads } }));

    // Measured and exported: the music part carries both, byte for byte.
    rig.click (rig.page->getNextButton());
    ASSERT_TRUE (rig.waitForJob());
    ASSERT_EQ (rig.page->getView(), releaseExportView);
    const auto output = rig.dir.child ("Band.mpk");
    rig.dialogs.answer (output);
    rig.click (rig.page->getExportButton());
    ASSERT_TRUE (rig.waitForJob());
    EXPECT_TRUE (rig.sawBoxContaining (tr ("Release_Export_Bin_Success_Message")));
    expfx::SplitParts parts (output.getFullPathName(), rig.dir.child ("split"));
    ASSERT_TRUE (parts.ok);
    const auto files = musicFiles (parts.music);
    // Inside the music part, each file is named by its kind folder, P000 and a "^" before the
    // content's name.
    ASSERT_EQ (files.count ("ExArp/P000^Rise"), 1u);
    EXPECT_EQ (files.at ("ExArp/P000^Rise"), expfx::readBytes (juce::File (arpeggio)));
    ASSERT_EQ (files.count ("ExMpd/P000^Pads"), 1u);
    EXPECT_EQ (files.at ("ExMpd/P000^Pads"), expfx::readBytes (juce::File (pads)));
    const auto& packed = files.at ("ExArp/P000^Rise");
    // The packed bytes must still read back as an arpeggio with the same parameters.
    const auto readBack = readArpFile (packed.data(), packed.size());
    ASSERT_NE (readBack, nullptr);
    EXPECT_EQ (readBack->parameters.type, arpStep);
    EXPECT_EQ (readBack->parameters.stepCount, 4);
}

// --- Sizes and the export -------------------------------------------------------------------------------

// A target of n packs, each with one voice (the same file).
void fillTarget (PageRig& rig, int packs)
{
    // All packs share one voice file.
    const auto voice = rig.content.voice ("Lead", false, 5);
    auto* target = rig.target();
    for (int i = 0; i < packs; ++i)
    {
        const auto path = rig.dir.child ("p" + juce::String (i) + ".HVPack").getFullPathName();
        // The final false is passed straight to addNewPack. A negative index ends this helper
        // through its ASSERT, which returns from the void function.
        const int index = target->addNewPack ("Pack " + juce::String (i), path, false);
        ASSERT_GE (index, 0) << i;
        target->getPacks()[(size_t) index]->getVoices()->addFile (voice, "Lead", true);
    }
    // Saves the target and then rebuilds the tiles, so the page shows packs that were added behind
    // its back.
    ASSERT_TRUE (target->save());
    rig.page->rebuildPackList();
}

TEST (ReleasePage, OneHundredTwentyEightPacksAreMeasuredAndExportedButNot129)
{
    REQUIRE_PAGE_DISPLAY();
    PageRig rig;
    rig.createTarget();
    // 128 packs, each with one voice, still measure and export.
    fillTarget (rig, 128);
    rig.click (rig.page->getNextButton());
    ASSERT_TRUE (rig.waitForJob());
    EXPECT_EQ (rig.page->getView(), releaseExportView);
    const auto output = rig.dir.child ("all.mpk");
    rig.dialogs.answer (output);
    rig.click (rig.page->getExportButton());
    ASSERT_TRUE (rig.waitForJob());
    EXPECT_TRUE (rig.sawBoxContaining (tr ("Release_Export_Bin_Success_Message")));
    EXPECT_TRUE (output.existsAsFile());

    rig.click (rig.page->getBackButton());
    // A 129th pack is pushed straight into the packs vector, without a file and without the page
    // noticing.
    auto extra = std::make_shared<RefPackInfo> (rig.target(), "Extra", rig.dir.child ("extra.HVPack").getFullPathName());
    rig.target()->getPacks().push_back (extra);
    rig.jobs.clear();
    rig.click (rig.page->getNextButton());
    // Next and Calculate both refuse without starting a job; the error box names 128 as the limit.
    rig.click (rig.page->getCalculateButton());
    hvtest::pumpMessages (50);
    EXPECT_TRUE (rig.jobs.empty());
    const auto refused = tr ("Release_Warning_Export_Pack_Size_Full_Message_Head") + "128"
                         + tr ("Release_Warning_Export_Pack_Size_Full_Message_Tail");
    EXPECT_TRUE (rig.sawBox (tr ("Error"), refused));
    // Takes the extra pack out again, so the target is back to 128 packs before teardown.
    rig.target()->getPacks().pop_back();
}

TEST (ReleasePage, WithoutPacksOrWithTwinNamesNoMeasurementStarts)
{
    REQUIRE_PAGE_DISPLAY();
    PageRig rig;
    rig.createTarget();
    // With no packs, Next and Calculate both refuse with the no-pack hint and start no job.
    rig.click (rig.page->getNextButton());
    rig.click (rig.page->getCalculateButton());
    hvtest::pumpMessages (50);
    EXPECT_TRUE (rig.jobs.empty());
    EXPECT_TRUE (rig.sawBox (tr ("Error"), tr ("Release_No_Pack_Hint")));

    fillTarget (rig, 2);
    // fillTarget names the packs "Pack 0" and "Pack 1". Renaming the second to "pack 0" differs
    // only in case, and it still counts as a twin name.
    rig.target()->getPacks()[1]->rename ("pack 0");
    rig.click (rig.page->getNextButton());
    hvtest::pumpMessages (50);
    EXPECT_TRUE (rig.jobs.empty());
    EXPECT_TRUE (rig.sawBox (tr ("Error"), tr ("Release_Warning_Same_Pack_Name_In_Target")));
}

TEST (ReleasePage, CapacityExcessStopsTheExportBeforeTheChooser)
{
    REQUIRE_PAGE_DISPLAY();
    PageRig rig;
    rig.createTarget();
    fillTarget (rig, 1);
    // The limits of the instrument chosen in the export component.
    const auto info = rig.page->getExportComponent().chosenInstrumentInfo();
    struct Case
    {
        const char* key;
        ExpansionSizes sizes;
    };
    ExpansionSizes flash, parameters, music, names, fits;
    // Each case exceeds exactly one limit by one unit. The name table limit is in kilobytes, so
    // one byte over is nameTableLimitKb * 1024 + 1.
    flash.voicePartSize = info.capacity + 1;
    parameters.parameterSize = info.voiceParameterLimit + 1ull;
    music.musicSize = info.musicDataLimit + 1ull;
    names.nameDataSize = info.nameTableLimitKb * 1024ull + 1;
    // Every size exactly at its limit.
    fits.voicePartSize = info.capacity;
    fits.parameterSize = info.voiceParameterLimit;
    fits.musicSize = info.musicDataLimit;
    fits.nameDataSize = info.nameTableLimitKb * 1024ull;
    for (const auto& c : { Case { "Release_Export_Flash1Size_Exceed", flash },
                           Case { "Release_Export_VoiceParamSize_Exceed", parameters },
                           Case { "Release_Export_MusicDataSize_Exceed", music },
                           Case { "Release_Export_NameBinSize_Exceed", names } })
    {
        rig.boxes.seen.clear();
        rig.page->getExportComponent().setSizes (c.sizes);
        const auto requests = rig.dialogs.requests.size();
        // Called directly, with the sizes set by hand.
        rig.page->exportExpansionFile();
        hvtest::pumpMessages (50);
        // A size over its limit stops the export before it asks for a file.
        EXPECT_EQ (rig.dialogs.requests.size(), requests) << c.key;
        EXPECT_TRUE (rig.sawBox (tr ("Error"), tr (c.key))) << c.key;
    }
    // Everything exactly at its limit goes on to the chooser.
    rig.page->getExportComponent().setSizes (fits);
    // The chooser is answered with a cancel, so passing the checks opens it and no job starts.
    rig.dialogs.cancel();
    const auto requests = rig.dialogs.requests.size();
    rig.page->exportExpansionFile();
    // Sizes exactly at their limits pass and open the chooser.
    EXPECT_EQ (rig.dialogs.requests.size(), requests + 1);
    EXPECT_TRUE (rig.jobs.empty());
}

TEST (ReleasePage, ACommonFileOverTheLimitIsNamedAndOneAtTheLimitPasses)
{
    REQUIRE_PAGE_DISPLAY();
    PageRig rig;
    rig.createTarget();
    rig.createPack ("Band");
    // The limit for one common file, in bytes.
    const auto limit = (size_t) rig.page->getExportComponent().chosenInstrumentInfo().fileLimitKb * 1024;
    const auto style = rig.content.style ("Big");
    rig.importContent (style);
    // Padded to the limit: a style container ignores bytes after its blocks.
    auto padTo = [&] (size_t bytes) {
        juce::File file (style);
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        data.setSize (bytes, true);
        // Rewrites the imported style in place, zero-padded or cut to the given byte count.
        file.replaceWithData (data.getData(), data.getSize());
    };
    padTo (limit);
    rig.dialogs.cancel();
    auto requests = rig.dialogs.requests.size();
    rig.page->exportExpansionFile();
    // A style of exactly the limit passes; the chooser opens and is cancelled.
    EXPECT_EQ (rig.dialogs.requests.size(), requests + 1) << "exactly at the limit passes";

    padTo (limit + 1);
    requests = rig.dialogs.requests.size();
    rig.page->exportExpansionFile();
    hvtest::pumpMessages (50);
    // One byte over the limit stops the export before the chooser; the box names the file and its
    // pack.
    EXPECT_EQ (rig.dialogs.requests.size(), requests);
    EXPECT_TRUE (rig.sawBox (tr ("Error"), tr ("Release_Export_Single_Common_File_Size_Exceed_Part1") + "Big.sty"
                                                + tr ("Release_Export_Single_Common_File_Size_Exceed_Part2") + "Band"
                                                + tr ("Release_Export_Single_Common_File_Size_Exceed_Part3") + "128"
                                                + tr ("Release_Export_Single_Common_File_Size_Exceed_Part4")));
}

TEST (ReleasePage, ExportCancelExportReusesTheHeldResultAndBackNextMeasuresAnew)
{
    REQUIRE_PAGE_DISPLAY();
    PageRig rig;
    rig.createTarget();
    fillTarget (rig, 2);
    rig.click (rig.page->getNextButton());
    ASSERT_TRUE (rig.waitForJob());
    // Next measures the packs and leaves a sound bank in the export component.
    const auto bank = rig.page->getExportComponent().getSoundBank();
    ASSERT_NE (bank, nullptr);

    rig.dialogs.cancel();
    // A cancelled chooser starts no job, so only the measurement and then the export appear in the
    // job list.
    rig.click (rig.page->getExportButton());
    const auto output = rig.dir.child ("out.mpk");
    rig.dialogs.answer (output);
    rig.click (rig.page->getExportButton());
    ASSERT_TRUE (rig.waitForJob());
    EXPECT_THAT (rig.jobs, ElementsAre (calculatePackSizes, exportBin));
    // The export used the bank held from Next and did not measure again.
    EXPECT_EQ (rig.page->getExportComponent().getSoundBank(), bank);
    EXPECT_TRUE (output.existsAsFile());

    rig.click (rig.page->getBackButton());
    EXPECT_EQ (rig.page->getView(), releasePacksView);
    // Going back drops the held result.
    EXPECT_EQ (rig.page->getExportComponent().getSoundBank(), nullptr);
    rig.click (rig.page->getNextButton());
    ASSERT_TRUE (rig.waitForJob());
    EXPECT_THAT (rig.jobs, ElementsAre (calculatePackSizes, exportBin, calculatePackSizes));
    // The new Next measures again and makes a new bank.
    EXPECT_NE (rig.page->getExportComponent().getSoundBank(), bank);
    EXPECT_EQ (rig.page->getView(), releaseExportView);

    // Without a held result the export measures first.
    rig.page->getExportComponent().clearSelection();
    rig.dialogs.answer (output);
    rig.click (rig.page->getExportButton());
    ASSERT_TRUE (rig.waitForJob());
    EXPECT_EQ (rig.jobs.back(), exportBinWithMeasure);
}

TEST (ReleasePage, AStillValidTargetWithAMeasuredPackUpdatesOnlyTheSelectedSize)
{
    REQUIRE_PAGE_DISPLAY();
    PageRig rig;
    rig.createTarget();
    fillTarget (rig, 2);
    auto pack = rig.target()->getPacks()[0];
    rig.page->setPackSelected (pack, true);
    // Sizes set by hand to show that the result below leaves the export component's sizes as they
    // are.
    ExpansionSizes before;
    before.voicePartSize = 999;
    rig.page->getExportComponent().setSizes (before);
    const bool targetValid = rig.page->isTargetSizeValid();
    const auto targetSize = rig.page->getTargetSize();

    ExpansionSizes targetSizes, packSizes;
    targetSizes.voicePartSize = 123456;
    packSizes.voicePartSize = 4321;
    // A size result arrives for the target, the measured pack and the calculation time 777.
    rig.page->afterCalSizes (1, targetSizes, 777, 0, packSizes, {});
    // The export sizes, the target's validity and the target size all keep their values from
    // before.
    EXPECT_EQ (rig.page->getExportComponent().getSizes(), before);
    EXPECT_EQ (rig.page->isTargetSizeValid(), targetValid);
    EXPECT_EQ (rig.page->getTargetSize(), targetSize);
    EXPECT_TRUE (rig.page->isSelectedSizeValid());
    // Only the selected size takes the pack's measured 4321. The pack stores that size and the
    // time 777.
    EXPECT_EQ (rig.page->getSelectedSize(), 4321u);
    EXPECT_EQ (pack->getSize(), 4321);
    EXPECT_EQ (pack->getCalculationTime(), 777);
    hvtest::pumpMessages (30);
    // Such a result shows no box.
    EXPECT_TRUE (rig.boxes.seen.isEmpty());
}

TEST (ReleasePage, AFailedExportShowsTheFileErrorAndKeepsTheEarlierFile)
{
    REQUIRE_PAGE_DISPLAY();
    PageRig rig;
    rig.createTarget();
    rig.createPack ("Band");
    rig.importContent (rig.content.voice ("Lead", false, 6));
    const auto style = rig.content.style ("Waltz");
    rig.importContent (style);
    rig.click (rig.page->getNextButton());
    ASSERT_TRUE (rig.waitForJob());
    ASSERT_EQ (rig.page->getView(), releaseExportView);

    const auto output = rig.dir.child ("kept.mpk");
    // An earlier file at the output path, to show that a failed export leaves it untouched.
    hvtest::writeText (output, "earlier file");
    // Deletes the imported style after the measurement, so the export fails when it reads that
    // file.
    ASSERT_TRUE (juce::File (style).deleteFile());
    rig.dialogs.answer (output);
    rig.click (rig.page->getExportButton());
    ASSERT_TRUE (rig.waitForJob());
    // The failure box starts with the fail message and a CRLF, and it names the missing style's
    // path.
    EXPECT_TRUE (rig.sawBoxContaining (tr ("Release_Export_Bin_Fail_Message") + "\r\n"));
    EXPECT_TRUE (rig.sawBoxContaining (style)) << rig.boxes.seen.joinIntoString ("\n");
    EXPECT_EQ (hvtest::readText (output), "earlier file");
}

// --- Notifications during a job -------------------------------------------------------------------------

TEST (ReleasePage, NotificationsDuringAJobWaitForItsEnd)
{
    REQUIRE_PAGE_DISPLAY();
    PageRig rig;
    rig.createTarget();
    rig.createPack ("Band");
    // Marks a job as running by hand, so the save notice below is held instead of handled.
    ReleaseJobActivity::jobStarted();
    rig.target()->setSize (4242);
    // A future calculation time makes the stored 4242 count once the notice is handled.
    rig.target()->setCalculationTime (juce::Time::currentTimeMillis() + 60000);
    ReleaseManager::getInstance()->notifyTargetFileSaved (rig.target()->getPath());
    hvtest::pumpMessages (50);
    // While the job runs, the notice is held and the size stays unknown.
    EXPECT_FALSE (rig.page->isTargetSizeValid());
    EXPECT_EQ (rig.page->heldNotificationCount(), 1u);
    // Ending the job delivers the held notice, which takes the stored size.
    ReleaseJobActivity::jobFinished();
    hvtest::pumpMessages (50);
    EXPECT_EQ (rig.page->heldNotificationCount(), 0u);
    EXPECT_TRUE (rig.page->isTargetSizeValid());
    EXPECT_EQ (rig.page->getTargetSize(), 4242u);
}
} // namespace

// Run under ThreadSanitizer too: the page registered as the program registers
// it, while the workers save packs and the target and append packs.
TEST (ReleasePageThreads, ASoundFontImportAndAPackDeletionWithThePageRegistered)
{
    REQUIRE_PAGE_DISPLAY();
    // This test needs the SoundFont file as well as a display.
    if (! timgm.existsAsFile())
        GTEST_SKIP() << "timgm6mb-soundfont is not installed";
    PageRig rig;
    rig.createTarget();
    rig.createPack ("Band");
    rig.dir.child ("gm").createDirectory();
    // Answered in this order: the SoundFont file, then the folder for its packs.
    rig.dialogs.answer (timgm);
    rig.dialogs.answer (rig.dir.child ("gm"));
    rig.page->menuItemChosen (12);
    ASSERT_TRUE (rig.waitForJob());
    const auto packCount = rig.target()->getPacks().size();
    // The band pack plus at least one SoundFont pack.
    ASSERT_GE (packCount, 2u);
    EXPECT_EQ (rig.page->getPackList().getTiles().size(), packCount);

    // The SoundFont's packs are selected: deleted through the pack list's Delete.
    const auto deleted = rig.page->getSelectedPacks();
    // Answers the delete confirmation with OK.
    rig.boxes.answer ("Release_Delete_Packs_Message", "OK");
    rig.page->getPackList().deleteSelectedPacks();
    // The deletion runs in the background, so the test pumps until the pack count has dropped by
    // the number deleted.
    ASSERT_TRUE (hvtest::pumpUntil ([&] { return rig.target()->getPacks().size() == packCount - deleted.size(); }, 60000));
    ASSERT_TRUE (rig.waitForJob());
    EXPECT_EQ (rig.page->getPackList().getTiles().size(), 1u);
    EXPECT_TRUE (rig.page->getSelectedPacks().empty());
    // No notices from the workers remain held once the job has ended.
    EXPECT_EQ (rig.page->heldNotificationCount(), 0u);
    EXPECT_EQ (rig.page->getContentList().currentPack(), nullptr);
}
