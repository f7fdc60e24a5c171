// The pack list in a window as the Release page lays it out, tried as a user
// would: its sizes and hint, selecting by click, Ctrl-click and rubber band,
// the tile menu (opening at the pointer), F2 and the rename window, deleting
// packs, and reordering by dragging, which saves the target (or, when it
// cannot, puts the order back).
#include "release/ui/ReleaseListRig.h"

#include "release/ui/ReleaseWaitingWindow.h"

#include <gmock/gmock.h>

using namespace releaselists;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// A point on the tile's picture away from its drag handle, and its handle.
const juce::Point<int> onPicture { 15, 15 };
const juce::Point<int> onHandle { 60, 60 };

// Adds lookups by position in the list's tile order. Neither checks the range, so n must be below
// the tile count at the time of the call.
class PackListTest : public ReleaseListsTest
{
protected:
    juce::Component& tile (int n) { return packs->getTiles()[(size_t) n]->tileButton; }
    // The drag handle is a child of the tile's button, so a point given to it is in the handle's
    // own coordinates, not the tile's.
    juce::Component& handle (int n) { return packs->getTiles()[(size_t) n]->tileButton.getDragHandle(); }
};

TEST_F (PackListTest, AnEmptyListShowsItsHintAndTenPacksMakeFourRows)
{
    REQUIRE_DISPLAY();
    // Clearing leaves no tiles, so the list takes its empty height and shows the create hint. The
    // host's log shows the selection cleared with no pack.
    packs->clearPacks();
    EXPECT_EQ (packs->getHeight(), 527);
    EXPECT_EQ (packs->getHintText(), "Release_Create_Pack_Hint");
    EXPECT_THAT (host->packEvents.log, ElementsAre ("select null off"));
    // The hint is checked on the drawn picture: more than 30 near-white pixels (tolerance 60) must
    // fall in the band y 240 to 290 across the list's full width.
    const auto picture = hvtest::snapshot (*packs);
    EXPECT_GT (hvtest::countPixels (picture, { 0, 240, 458, 50 }, juce::Colours::white, 60), 30) << "the hint is drawn";

    TargetFixture fixture { "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9", "P10" };
    packs->addPack (fixture.target->getPacks()[0]);
    // One pack is enough to take the hint away.
    EXPECT_TRUE (packs->getHintText().isEmpty());
    for (size_t i = 1; i < 10; ++i)
        packs->addPack (fixture.target->getPacks()[i]);
    // Tiles sit three to a row, 150 apart across (x 20 for the first, 320 for the third) and 174
    // apart down. Ten tiles need four rows, so tile 9 starts row 3 at y = 20 + 3 × 174 = 542. Its
    // 144-high picture ends at 686, and the list is 701 high.
    EXPECT_EQ (packs->getHeight(), 701);
    EXPECT_EQ (packs->getWidth(), 458);
    EXPECT_EQ (packs->getTiles()[9]->getBounds(), juce::Rectangle<int> (20, 542, 120, 144));
    EXPECT_EQ (packs->getTiles()[9]->nameLabel->getText(), "P10");
}

TEST_F (PackListTest, ClickCtrlClickAndRubberBandSelectAsAUserExpects)
{
    REQUIRE_DISPLAY();
    TargetFixture fixture { "A", "B", "C", "D", "E" };
    showTarget (fixture);
    Mouse mouse (top());
    auto& log = host->packEvents.log;

    // A plain click first clears and then selects, and the host's log records both steps in that
    // order.
    mouse.click (tile (1), onPicture);
    EXPECT_THAT (selectedTiles(), ElementsAre ("B"));
    EXPECT_THAT (log, ElementsAre ("clear", "select B on"));

    mouse.click (tile (3), onPicture);
    EXPECT_THAT (selectedTiles(), ElementsAre ("D")) << "a plain click selects only the tile under the pointer";

    // The third argument holds Ctrl, which toggles the clicked tile and leaves the other selected
    // tiles as they are.
    mouse.click (tile (0), onPicture, true);
    EXPECT_THAT (selectedTiles(), ElementsAre ("A", "D"));
    mouse.click (tile (3), onPicture, true);
    EXPECT_THAT (selectedTiles(), ElementsAre ("A")) << "a Ctrl-click on a selected tile unselects it";
    // The host's record of selected packs follows the tiles, so after the toggle A is the last one
    // it holds.
    EXPECT_EQ (PackEventsStandIn::name (host->packEvents.selected.back()), "A");

    // A band over the first two tiles from the background.
    mouse.dragFromTo (*packs, { 5, 5 }, { 200, 100 });
    // The drag starts on the background, so it draws a band instead of moving a tile. Tiles A and
    // B lie in the band from (5, 5) to (200, 100).
    EXPECT_THAT (selectedTiles(), ElementsAre ("A", "B"));
    EXPECT_EQ (packs->getLassoRect().getBounds(), juce::Rectangle<int>()) << "the band goes when released";

    // With Ctrl a band adds what it touches and keeps the rest; touching an
    // edge counts (tile C's left edge is x = 320).
    mouse.down (*packs, { 300, 300 }, juce::ModifierKeys::leftButtonModifier, true);
    mouse.drag (*packs, { 320, 160 }, true);
    // The band is the rectangle between the press and the pointer, with its corners put in order.
    // From (300, 300) up to (320, 160) it spans x 300–320 and y 160–300, so it ends exactly on C's
    // left edge.
    EXPECT_EQ (packs->getLassoRect().getBounds(), juce::Rectangle<int> (300, 160, 20, 140));
    mouse.up (*packs, { 320, 160 }, true);
    EXPECT_THAT (selectedTiles(), ElementsAre ("A", "B", "C"));
    // The host hears about each of the three selected packs.
    EXPECT_THAT (host->packEvents.selected.size(), 3u);

    // A click on the background clears everything.
    mouse.click (*packs, { 300, 250 }); // the background, inside the 300-high viewport
    // The background click empties both the tiles' selection and the host's list of selected
    // packs.
    EXPECT_THAT (selectedTiles(), IsEmpty());
    EXPECT_THAT (host->packEvents.selected, IsEmpty());
}

TEST_F (PackListTest, ARightClickOpensTheMenuKeepingASelectionOrSelectingTheTileAlone)
{
    REQUIRE_DISPLAY();
    TargetFixture fixture { "A", "B", "C" };
    showTarget (fixture);
    Mouse mouse (top());
    mouse.click (tile (0), onPicture);
    mouse.click (tile (1), onPicture, true);
    ASSERT_THAT (selectedTiles(), ElementsAre ("A", "B"));

    // Counts the menus the tile has opened before and after the click. It then dismisses the popup
    // and runs pending messages, so the next click starts with no menu on screen.
    auto rightClick = [&] (int n) {
        auto& button = packs->getTiles()[(size_t) n]->tileButton;
        const int shown = button.getMenusShown();
        mouse.rightClick (button, onPicture);
        EXPECT_EQ (button.getMenusShown(), shown + 1) << "the tile's menu opened";
        juce::PopupMenu::dismissAllActiveMenus();
        settle();
    };
    // B is already selected, so a right-click on it keeps both A and B.
    rightClick (1);
    EXPECT_THAT (selectedTiles(), ElementsAre ("A", "B"));

    // C is not selected, so the right-click makes it the only selected tile.
    rightClick (2);
    EXPECT_THAT (selectedTiles(), ElementsAre ("C"));

    // The menu's four items, all enabled, as the tile builds it.
    auto& button = packs->getTiles()[2]->tileButton;
    std::vector<std::pair<int, juce::String>> items;
    // buildMenu gives the menu without showing it, so its items can be walked directly.
    const auto menu = button.buildMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        EXPECT_TRUE (it.getItem().isEnabled);
        items.emplace_back (it.getItem().itemID, it.getItem().text);
    }
    EXPECT_THAT (items, ElementsAre (std::pair (1, tr ("Release_Menu_Delete_Pack")), std::pair (2, tr ("Release_Menu_Export_Pack")),
                                     std::pair (3, tr ("Release_Menu_Copy")), std::pair (4, tr ("Release_Menu_Rename"))));
    // Item 3 is Copy. Item 0 is what a dismissed menu reports; it sends nothing, so the copy count
    // stays at one.
    button.menuItemChosen (3);
    button.menuItemChosen (0);
    EXPECT_EQ (host->packEvents.count ("copy"), 1);

    // A ghost tile (no callback) ignores its menu.
    ImageRadioControl ghost (fixture.target->getPacks()[0], nullptr, packs);
    ghost.tileButton.menuItemChosen (3);
    EXPECT_EQ (host->packEvents.count ("copy"), 1);
}

TEST_F (PackListTest, TheTileMenuOpensAtThePointer)
{
    REQUIRE_DISPLAY();
    TargetFixture fixture { "A", "B", "C" };
    showTarget (fixture);
    Mouse mouse (top());
    struct Click
    {
        const char* what;
        int tile;
        juce::Point<int> at;
    };
    // Three right-clicks: near the first tile's top-left, at the last tile's right side, and again
    // on tile C, which the click before it left selected.
    for (const auto& click : { Click { "the first tile's corner", 0, onPicture }, Click { "the last tile's right edge", 2, { 110, 90 } },
                               Click { "a selected tile", 2, onPicture } })
    {
        // rightClickMenu and expectMenuAtPointer come from the rig. A picture of the menu is kept
        // only when the rig captured a valid one.
        const auto shown = rightClickMenu (mouse, tile (click.tile), click.at);
        expectMenuAtPointer (shown, click.what);
        if (shown.picture.isValid())
            hvtest::keepPicture (shown.picture, "release_pack_menu_" + juce::String (click.what).replaceCharacter (' ', '_') + ".png");
    }
}

TEST_F (PackListTest, F2RenamesTheOneSelectedPackThroughItsWindow)
{
    REQUIRE_DISPLAY();
    TargetFixture fixture { "A", "B" };
    showTarget (fixture);
    Mouse mouse (top());
    hvtest::BoxAnswerer boxes;
    mouse.click (tile (0), onPicture);
    mouse.click (tile (1), onPicture, true);
    // With two tiles selected, F2 opens no rename window.
    pressKey (*packs, juce::KeyPress (juce::KeyPress::F2Key));
    EXPECT_EQ (shownWindow<ReleasePackRenameWindow>(), nullptr) << "two packs selected: nothing";

    // A plain click narrows the selection to B, so F2 now opens the window for B, filled with B's
    // current name.
    mouse.click (tile (1), onPicture);
    pressKey (*packs, juce::KeyPress (juce::KeyPress::F2Key));
    auto* window = shownWindow<ReleasePackRenameWindow>();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (overlays().front()->getTitle(), tr ("Release_Menu_Rename"));
    EXPECT_EQ (window->getNameField()->getText(), "B");

    window->getNameField()->selectAll();
    window->getNameField()->insertTextAtCaret ("Bright:Strings");
    settle(); // the editor reports a change as a message
    // The colon is gone once the editor's change message has run.
    EXPECT_EQ (window->getNameField()->getText(), "BrightStrings");
    window->getOkButton()->triggerClick();
    settle();
    EXPECT_EQ (shownWindow<ReleasePackRenameWindow>(), nullptr);
    EXPECT_EQ (fixture.target->getPacks()[1]->getName(), "BrightStrings");
    EXPECT_EQ (packs->getTiles()[1]->nameLabel->getText(), "BrightStrings");
    EXPECT_EQ (host->packEvents.count ("renamed BrightStrings"), 1);
    // A fresh pack object read from the pack's path shows the new name reached the file, not only
    // the object in memory. The test treats 0 from loadPackFile as a good read.
    RefPackInfo reread (nullptr, "", fixture.target->getPacks()[1]->getPath());
    ASSERT_EQ (reread.loadPackFile(), 0);
    EXPECT_EQ (reread.getName(), "BrightStrings");

    // An empty name: the pack refuses it, the tile warns and keeps the old name.
    packs->getTiles()[1]->tileButton.openRenameWindow();
    window = shownWindow<ReleasePackRenameWindow>();
    ASSERT_NE (window, nullptr);
    window->getNameField()->clear();
    window->getOkButton()->triggerClick();
    // The refusal appears as a message box that the answerer records while messages run, so the
    // test pumps messages until the box is seen.
    ASSERT_TRUE (hvtest::pumpUntil ([&] { return boxes.seen.size() == 1; }));
    EXPECT_TRUE (boxes.sawKey ("Release_Warning_Rename_Failed_Title", "Release_Warning_Rename_Failed_Message"));
    EXPECT_EQ (fixture.target->getPacks()[1]->getName(), "BrightStrings");
    EXPECT_EQ (packs->getTiles()[1]->nameLabel->getText(), "BrightStrings");
    EXPECT_EQ (shownWindow<ReleasePackRenameWindow>(), nullptr) << "the window closes either way";
}

TEST_F (PackListTest, DeletingTheLastTwoOfFiveKeepsTheOthersAndTheScrollPlace)
{
    REQUIRE_DISPLAY();
    TargetFixture fixture { "A", "B", "C", "D", "E" };
    showTarget (fixture);
    // The viewport is made 300 high and scrolled to 120, so the test can check that deleting keeps
    // that place.
    host->packViewport.setSize (468, 300);
    host->packViewport.setViewPosition (0, 120);
    Mouse mouse (top());
    hvtest::BoxAnswerer boxes;
    // The confirmation is answered OK ahead of time, and the answerer presses OK when that
    // question appears.
    boxes.answer ("Release_Delete_Packs_Message", "OK");
    mouse.click (tile (3), onPicture);
    mouse.click (tile (4), onPicture, true);
    // The places of the three remaining tiles are recorded, to check that they do not move when
    // the two tiles after them go.
    const auto placesBefore = std::vector<juce::Rectangle<int>> { packs->getTiles()[0]->getBounds(),
                                                                  packs->getTiles()[1]->getBounds(),
                                                                  packs->getTiles()[2]->getBounds() };
    host->packEvents.log.clear();

    pressKey (*packs, juce::KeyPress (juce::KeyPress::deleteKey));
    // Packs are deleted only after the question is answered, so the test waits for the tile count
    // to fall to three.
    ASSERT_TRUE (waitFor ([&] { return packs->getTiles().size() == 3; }));
    EXPECT_TRUE (boxes.sawKey ("Release_Delete_Packs_Title", "Release_Delete_Packs_Message"));
    EXPECT_THAT (tileNames(), ElementsAre ("A", "B", "C"));
    EXPECT_EQ (packs->getTiles()[0]->getBounds(), placesBefore[0]);
    EXPECT_EQ (packs->getTiles()[1]->getBounds(), placesBefore[1]);
    EXPECT_EQ (packs->getTiles()[2]->getBounds(), placesBefore[2]);
    EXPECT_EQ (host->packEvents.count ("removed"), 2);
    // One clear of the selection follows the two removals.
    EXPECT_EQ (host->packEvents.count ("select null off"), 1);
    EXPECT_EQ (host->packViewport.getViewPositionY(), 120);
    // The list falls back to 527 high, the same as an empty list, while the scroll place stays at
    // 120.
    EXPECT_EQ (packs->getHeight(), 527);
    EXPECT_THAT (fixture.packNames(), ElementsAre ("A", "B", "C"));

    // A cancelled question deletes nothing; Delete with nothing selected asks nothing.
    host->packViewport.setViewPosition (0, 0);
    mouse.click (tile (0), onPicture);
    const auto before = boxes.seen.size();
    pressKey (*packs, juce::KeyPress (juce::KeyPress::deleteKey));
    // The wait ends only when the box has been seen and no modal component is left, so the
    // question is closed before the tiles are counted.
    ASSERT_TRUE (hvtest::pumpUntil (
        [&] { return boxes.seen.size() == before + 1 && juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));
    settle();
    EXPECT_THAT (tileNames(), ElementsAre ("A", "B", "C"));
    mouse.click (*packs, { 300, 250 }); // the background, inside the 300-high viewport
    EXPECT_THAT (selectedTiles(), IsEmpty());
    const auto asked = boxes.seen.size();
    // With nothing selected, Delete shows no box, so the count of seen boxes stays the same.
    pressKey (*packs, juce::KeyPress (juce::KeyPress::deleteKey));
    settle();
    EXPECT_EQ (boxes.seen.size(), asked);
}

TEST_F (PackListTest, ADropUnderTheThresholdChangesNothing)
{
    REQUIRE_DISPLAY();
    TargetFixture fixture { "A", "B", "C" };
    showTarget (fixture);
    Mouse mouse (top());
    mouse.click (tile (0), onPicture);
    // The target file's text is kept so the test can later show that nothing was written.
    const auto before = hvtest::readText (juce::File (fixture.path));
    hvtest::RecordingListener heard;
    // The listener records every save the manager reports.
    fixture.manager->addTargetListener (&heard);

    // The handle's centre is (80, 80) in the list; 45 pixels in all.
    mouse.down (handle (0), { 20, 20 });
    mouse.drag (*packs, { 90, 95 });
    // The release is 20 right and 25 down of the handle's centre. That is below the drag
    // threshold, so no ghost, marker or move is left, and the file is unchanged.
    mouse.up (*packs, { 100, 105 });
    EXPECT_THAT (tileNames(), ElementsAre ("A", "B", "C"));
    EXPECT_EQ (packs->getTiles()[0]->getBounds(), juce::Rectangle<int> (20, 20, 120, 144));
    for (const auto& t : packs->getTiles())
        EXPECT_EQ (t->getAlpha(), 1.0f);
    EXPECT_EQ (packs->getGhostCount(), 0);
    EXPECT_FALSE (packs->getDropMarker().isVisible());
    EXPECT_EQ (hvtest::readText (juce::File (fixture.path)), before);
    EXPECT_TRUE (heard.own.empty());
    fixture.manager->removeTargetListener (&heard);
}

TEST_F (PackListTest, MovingTheFirstTileBehindTheThirdRewritesTheTargetOnce)
{
    REQUIRE_DISPLAY();
    TargetFixture fixture { "A", "B", "C", "D" };
    showTarget (fixture);
    Mouse mouse (top());
    mouse.click (tile (0), onPicture);
    hvtest::RecordingListener heard;
    fixture.manager->addTargetListener (&heard);

    // The handle's centre is (80, 80) in the list.
    mouse.down (handle (0), { 20, 20 });
    // Pressing on the handle starts the drag at once: one ghost exists before the pointer moves.
    EXPECT_EQ (packs->getGhostCount(), 1);
    mouse.drag (*packs, { 250, 100 });
    mouse.drag (*packs, { 400, 100 });
    EXPECT_TRUE (packs->getDropMarker().isVisible());
    EXPECT_EQ (packs->getDropMarker().getBounds(), juce::Rectangle<int> (17, 194, 2, 120))
        << "the right half of the last column is the next row's first place";
    // The dragged tile follows the pointer, centred on it, and is drawn at about half opacity.
    EXPECT_EQ (packs->getTiles()[0]->getBounds().getCentre(), juce::Point<int> (400, 100));
    EXPECT_NEAR (packs->getTiles()[0]->getAlpha(), 0.5f, 0.01f);
    // The drop place is index 3, after C. With A taken out first, the order becomes B, C, A, D,
    // and A lands in the third cell at (320, 20).
    mouse.up (*packs, { 400, 100 });

    EXPECT_THAT (tileNames(), ElementsAre ("B", "C", "A", "D"));
    EXPECT_THAT (fixture.packNames(), ElementsAre ("B", "C", "A", "D"));
    EXPECT_EQ (packs->getTiles()[2]->getBounds(), juce::Rectangle<int> (320, 20, 120, 144));
    for (const auto& t : packs->getTiles())
        EXPECT_EQ (t->getAlpha(), 1.0f);
    EXPECT_EQ (packs->getGhostCount(), 0);
    EXPECT_FALSE (packs->isDragging());
    // Exactly one save of the target is heard.
    EXPECT_THAT (heard.own, ElementsAre ("targetSaved " + fixture.path.toStdString()));

    // Reading the target file again checks the order on disk. The vector collects whatever the
    // load reports as failed.
    ReleaseTarget reread (fixture.path);
    std::vector<juce::String> failed;
    ASSERT_EQ (reread.loadTargetFile (failed), 0);
    EXPECT_EQ (reread.getPacks()[2]->getName(), "A");
    fixture.manager->removeTargetListener (&heard);
}

TEST_F (PackListTest, AReadOnlyTargetWarnsAndPutsTheOrderBack)
{
    REQUIRE_DISPLAY();
    TargetFixture fixture { "A", "B", "C", "D" };
    showTarget (fixture);
    Mouse mouse (top());
    hvtest::BoxAnswerer boxes;
    mouse.click (tile (0), onPicture);
    const auto before = hvtest::readText (juce::File (fixture.path));
    {
        // The file is unwritable only inside this block. The drop's save must happen while the
        // file is locked, which is why the wait for the box stays inside the block.
        hvtest::Unwritable locked { juce::File (fixture.path) };
        if (! locked.isApplied())
            GTEST_SKIP() << "cannot make a file unwritable";
        mouse.down (handle (0), { 20, 20 });
        mouse.drag (*packs, { 250, 100 });
        mouse.up (*packs, { 400, 100 });
        ASSERT_TRUE (hvtest::pumpUntil ([&] { return boxes.seen.size() == 1; }));
    }
    // The error text is the two message parts with the target's path between them.
    EXPECT_TRUE (boxes.saw (tr ("Error"), tr ("Release_Warning_File_Save_Error_Part1") + fixture.path
                                              + tr ("Release_Warning_File_Save_Error_Part2")));
    EXPECT_THAT (fixture.packNames(), ElementsAre ("A", "B", "C", "D"));
    EXPECT_THAT (tileNames(), ElementsAre ("A", "B", "C", "D"));
    for (int n = 0; n < 4; ++n)
    {
        // packListGrid.cellBounds gives each cell's place. Every tile must be back in its own cell
        // at full opacity.
        const auto r = packListGrid.cellBounds (n);
        EXPECT_EQ (packs->getTiles()[(size_t) n]->getBounds(), juce::Rectangle<int> (r.x, r.y, r.width, r.height));
        EXPECT_EQ (packs->getTiles()[(size_t) n]->getAlpha(), 1.0f);
    }
    EXPECT_EQ (hvtest::readText (juce::File (fixture.path)), before);
}

TEST_F (PackListTest, ExportAsksForAFileAndHandsThePathToThePage)
{
    REQUIRE_DISPLAY();
    TargetFixture fixture { "A" };
    showTarget (fixture);
    hvtest::ChooserStandIn chooser;
    const auto destination = fixture.dir.child ("out/A copy.HVPack");
    destination.getParentDirectory().createDirectory();
    chooser.cancel();
    chooser.answer (destination);
    auto& button = packs->getTiles()[0]->tileButton;

    // Item 2 is Export. The first request is cancelled, so no export event is sent.
    button.menuItemChosen (2);
    EXPECT_EQ (host->packEvents.count ("export"), 0) << "cancelled";
    button.menuItemChosen (2);
    ASSERT_EQ (chooser.requests.size(), 2u);
    EXPECT_TRUE (chooser.requests[1].save);
    EXPECT_EQ (chooser.requests[1].patterns, "*.HVPack");
    EXPECT_EQ (chooser.requests[1].title, tr ("Release_Export_Pack_Title"));
    // The save dialog starts at the pack's own file.
    EXPECT_EQ (chooser.requests[1].start.getFullPathName(), fixture.target->getPacks()[0]->getPath());
    EXPECT_EQ (host->packEvents.count ("export A " + destination.getFullPathName().toStdString()), 1);
    // The folder of the chosen file is remembered as the release pack folder.
    EXPECT_EQ (getReleasePackFolder(), destination.getParentDirectory().getFullPathName());
}
} // namespace
