// The content list in a window as the Release page lays it out, tried as a
// user would: its rows and filters, selection, the menus opening at the
// pointer, the clipboard keys, pasting into a full pack, renaming rows in
// place, dragging rows (kinds keep their order), the jobs' results, the
// double-click, and the auto-scroll near the bottom edge, also with the list
// destroyed under a drag.
#include "release/ui/ReleaseListRig.h"

#include <gmock/gmock.h>

using namespace releaselists;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// onRow is given in the row's coordinates and onHandle in the drag handle's, since the tests pass
// each point to that component.
const juce::Point<int> onRow { 20, 15 };    // left of the drag handle
const juce::Point<int> onHandle { 50, 15 }; // the handle is the middle half

// A target with pack P holding the named files (kinds by extension), shown.
struct ContentFixture : TargetFixture
{
    // Every file goes into the first named pack, one by one. The pack is saved once at the end,
    // and a failed save fails the test.
    explicit ContentFixture (std::initializer_list<const char*> files, std::initializer_list<const char*> packs = { "P" })
        : TargetFixture (packs)
    {
        pack = target->getPacks()[0];
        for (const char* file : files)
            add (*pack, file);
        EXPECT_TRUE (pack->save());
    }

    // Adds "name.ext" from the content folder to the pack's list of its kind.
    void add (RefPackInfo& p, const juce::String& file)
    {
        // name drops the last extension, while extension keeps its dot. For example, "v1.vpi"
        // gives name "v1" and extension ".vpi".
        const auto path = contentFile (file);
        const auto name = file.upToLastOccurrenceOf (".", false, false);
        const auto extension = file.fromLastOccurrenceOf (".", true, false);
        // The extension picks the list: voice extensions go to the voices, kit extensions to the
        // kits, and anything else to the common group chosen by that extension. A negative result
        // from addFile fails the test.
        if (isVoiceExtension (extension))
            EXPECT_GE (p.getVoices()->addFile (path, name, false), 0);
        else if (isKitExtension (extension))
            EXPECT_GE (p.getKits()->addFile (path, name, false), 0);
        else
            EXPECT_GE (p.getCommonGroup (commonKindFromExtension (extension))->addFile (path, name, false), 0);
    }

    // The pack that received the files, shared with the target.
    std::shared_ptr<RefPackInfo> pack;
};

class ContentListTest : public ReleaseListsTest
{
protected:
    // Dereferences the n-th shown row without a range check, so n must be below the current row
    // count.
    MyListItem& row (int n) { return *contents->getRows()[(size_t) n]; }
};

// Counts how many times the list reports a change of show type.
struct ShowTypeLog : ShowTypeChangeDelegate
{
    void showTypeChanged() override { ++told; }
    int told = 0;
};

TEST_F (ContentListTest, SevenRowsFillTheGridAndTheFiltersShowTheirKinds)
{
    REQUIRE_DISPLAY();
    ContentFixture fixture { "v0.voi", "v1.vpi", "k0.kit", "s0.sty", "s1.sty", "a0.arp", "p0.mpd" };
    ShowTypeLog listener;
    contents->addShowTypeListener (&listener);
    // The same listener is added twice, yet each change below raises its count by one.
    contents->addShowTypeListener (&listener);
    contents->showPack (fixture.pack);

    EXPECT_THAT (rowNames(), ElementsAre ("v0", "v1", "k0", "s0", "s1", "a0", "p0"));
    EXPECT_EQ (contents->getMinHeight(), 510);
    EXPECT_EQ (contents->getBounds(), juce::Rectangle<int> (0, 0, 631, 530));
    // Rows are 210 by 30 and laid out three to a grid row, left to right from (1, 10). Index 4 is
    // grid row 1, column 1, at (211, 40). Index 6 is grid row 2, column 0, at (1, 70).
    EXPECT_EQ (row (6).getBounds(), juce::Rectangle<int> (1, 70, 210, 30));
    EXPECT_EQ (row (4).getBounds(), juce::Rectangle<int> (211, 40, 210, 30));
    // Kind icons: the arpeggio row has none and its name starts at 15.
    EXPECT_EQ (row (0).getNormalIcon().getBounds(), juce::Rectangle<int> (15, 16));
    EXPECT_EQ (row (1).getNormalIcon().getBounds(), juce::Rectangle<int> (18, 16));
    EXPECT_EQ (row (2).getNormalIcon().getBounds(), juce::Rectangle<int> (15, 16));
    EXPECT_EQ (row (3).getNormalIcon().getBounds(), juce::Rectangle<int> (16, 15));
    EXPECT_FALSE (row (5).getNormalIcon().isValid());
    EXPECT_EQ (row (5).nameArea().getX(), 15);
    EXPECT_EQ (row (0).nameArea(), juce::Rectangle<int> (30, 0, 210 - 20 - 10 - 15 - 5, 30));

    auto* first = &row (0);
    // Setting the type the list already shows keeps the same row objects and tells no listener.
    contents->setShowType (0);
    EXPECT_EQ (&row (0), first) << "its own value rebuilds nothing";
    EXPECT_EQ (listener.told, 0);

    // Each filter number with the rows it leaves: 1 gives voices and kits, 2 the styles, 4 the
    // arpeggio, 3 the .mpd file, and 0 everything. Each real change tells the listener once.
    const std::pair<int, std::vector<juce::String>> filters[] = {
        { 1, { "v0", "v1", "k0" } }, { 2, { "s0", "s1" } }, { 4, { "a0" } }, { 3, { "p0" } }, { 0, { "v0", "v1", "k0", "s0", "s1", "a0", "p0" } }
    };
    int told = 0;
    for (const auto& [filter, names] : filters)
    {
        contents->setShowType (filter);
        EXPECT_EQ (rowNames(), names) << "filter " << filter;
        EXPECT_EQ (listener.told, ++told);
    }
    contents->setShowType (1);
    EXPECT_EQ (row (2).getIndex(), 0) << "a kit row carries its place in the kit list";
    // The setShowType (1) above already added one call. After removal, setShowType (2) adds none,
    // so the total stays at told + 1.
    contents->removeShowTypeListener (&listener);
    contents->setShowType (2);
    EXPECT_EQ (listener.told, told + 1);

    // Showing no pack empties the rows but keeps the list's size.
    contents->showPack (nullptr);
    EXPECT_TRUE (contents->getRows().empty());
    EXPECT_EQ (contents->getBounds(), juce::Rectangle<int> (0, 0, 631, 530)) << "size unchanged";
}

TEST_F (ContentListTest, SelectionFollowsClicksCtrlClicksAndTheBand)
{
    REQUIRE_DISPLAY();
    ContentFixture fixture { "v0.voi", "v1.voi", "v2.voi", "s0.sty", "s1.sty" };
    contents->showPack (fixture.pack);
    Mouse mouse (top());

    mouse.click (row (1), onRow);
    EXPECT_THAT (selectedRowNames(), ElementsAre ("v1"));
    // Ctrl adds the clicked row to the selection; Ctrl on a selected row removes it.
    mouse.click (row (3), onRow, true);
    EXPECT_THAT (selectedRowNames(), ElementsAre ("v1", "s0"));
    mouse.click (row (1), onRow, true);
    EXPECT_THAT (selectedRowNames(), ElementsAre ("s0"));
    // A band from the background across the first row and into the second
    // (its top edge is y = 40).
    mouse.dragFromTo (*contents, { 300, 100 }, { 100, 40 });
    // The band spans x 100–300 and y 40–100. It covers columns 0 and 1 of the grid rows starting
    // at y 10 and 40, which gives indices 0, 1, 3 and 4.
    EXPECT_THAT (selectedRowNames(), ElementsAre ("v0", "v1", "s0", "s1")) << "row 2 starts at x = 421, past the band";
    // This band, x 421–630 by y 5–12, covers v2 and touches v1's right edge. s0, selected before,
    // is dropped, so a plain band replaces the selection.
    mouse.dragFromTo (*contents, { 630, 5 }, { 421, 12 });
    EXPECT_THAT (selectedRowNames(), ElementsAre ("v1", "v2")) << "touching row 1's right edge (x = 421) counts";

    // A right-click on an unselected row selects it alone and opens its menu;
    // with Ctrl the others stay.
    auto rightClick = [&] (int n, bool ctrl) {
        const int shown = row (n).getMenusShown();
        mouse.rightClick (row (n), onRow, ctrl);
        EXPECT_EQ (row (n).getMenusShown(), shown + 1) << "the row's menu opened";
        juce::PopupMenu::dismissAllActiveMenus();
        settle();
    };
    rightClick (4, false);
    EXPECT_THAT (selectedRowNames(), ElementsAre ("s1"));
    // With Ctrl, s1 stays and v0 is added.
    rightClick (0, true);
    EXPECT_THAT (selectedRowNames(), ElementsAre ("s1", "v0"));
    rightClick (4, false);
    EXPECT_THAT (selectedRowNames(), ElementsAre ("s1", "v0")) << "a selected row keeps the selection";

    const auto menu = row (0).buildMenu();
    std::vector<int> ids;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        ids.push_back (it.getItem().itemID);
    // 42 is the paste item that pasteEnabled looks for, and 45 the export used in the jobs test.
    EXPECT_THAT (ids, ElementsAre (40, 41, 42, 43, 45, 44, 46));
}

TEST_F (ContentListTest, TheRowAndListMenusOpenAtThePointerOnEitherHalfOfTheScreen)
{
    REQUIRE_DISPLAY();
    ContentFixture fixture { "v0.voi", "v1.voi", "s0.sty", "a0.arp" };
    contents->showPack (fixture.pack);
    Mouse mouse (top());
    struct Click
    {
        const char* what;
        juce::Component* on;
        juce::Point<int> at;
    };
    // Two rows in different columns and two background points, one near the left, so the menus
    // open at places on both halves of the screen.
    const Click clicks[] = { { "a row of the first column", &row (0), onRow },
                             { "a row of the last column", &row (2), onRow },
                             { "the list's background", contents, { 600, 300 } },
                             { "the background at its left", contents, { 30, 400 } } };
    for (const auto& click : clicks)
    {
        const auto shown = rightClickMenu (mouse, *click.on, click.at);
        expectMenuAtPointer (shown, click.what);
        if (shown.picture.isValid())
            hvtest::keepPicture (shown.picture, "release_content_menu_" + juce::String (click.what).replaceCharacter (' ', '_') + ".png");
    }
}

// True only when the paste menu's first item has ID 42 and is enabled. An empty menu gives false.
bool pasteEnabled (PakContentComponent& list)
{
    const auto menu = list.buildPasteMenu();
    juce::PopupMenu::MenuItemIterator it (menu);
    return it.next() && it.getItem().itemID == 42 && it.getItem().isEnabled;
}

TEST_F (ContentListTest, CtrlCWithoutASelectionEmptiesTheClipboardAndPasteGoesQuiet)
{
    REQUIRE_DISPLAY();
    ContentFixture fixture { "v0.voi", "s0.sty" };
    contents->showPack (fixture.pack);
    Mouse mouse (top());
    const juce::KeyPress ctrlC ('c', juce::ModifierKeys::ctrlModifier, 0), ctrlV ('v', juce::ModifierKeys::ctrlModifier, 0);
    // The description check confirms the key carries the Ctrl modifier as the list will see it.
    ASSERT_EQ (ctrlC.getTextDescription(), "ctrl + C");

    mouse.click (row (1), onRow);
    pressKey (*contents, ctrlC);
    // With only the style selected, the shared clipboard holds one entry, and it keeps the ".sty"
    // extension.
    ASSERT_EQ (contentClipboard.size(), 1u);
    EXPECT_EQ (contentClipboard[0].extension, ".sty");
    EXPECT_TRUE (pasteEnabled (*contents));

    mouse.click (*contents, { 300, 300 });
    EXPECT_THAT (selectedRowNames(), IsEmpty());
    // Ctrl-C with nothing selected empties the clipboard instead of leaving the old entry, and the
    // paste item turns disabled.
    pressKey (*contents, ctrlC);
    EXPECT_TRUE (contentClipboard.empty());
    EXPECT_FALSE (pasteEnabled (*contents));
    // Ctrl-V then starts no job, logs nothing and leaves the rows as they were.
    pressKey (*contents, ctrlV);
    settle();
    EXPECT_FALSE (jobWindowOpen());
    EXPECT_THAT (host->contentEvents.log, IsEmpty()) << "nothing pasted";
    EXPECT_THAT (rowNames(), ElementsAre ("v0", "s0"));
}

TEST_F (ContentListTest, PastingIntoAFullVoiceListSaysSoWith128)
{
    REQUIRE_DISPLAY();
    ContentFixture fixture ({ "extra.voi", "Waltz.sty" }, { "P", "Full" });
    const auto full = fixture.target->getPacks()[1];
    // The full pack: 128 voices listed (their files need not exist to be counted).
    auto& voices = *full->getVoices();
    // The voices are pushed straight into the list with indices 0 to 127, bypassing addFile. The
    // pack is then saved with them.
    for (int i = 0; i < 128; ++i)
        voices.getFiles().push_back (std::make_shared<RefVoiceFileInfo> (&voices, "V" + juce::String (i),
                                                                         "/old/" + juce::String (i) + ".voi", i));
    ASSERT_TRUE (full->save());
    hvtest::BoxAnswerer boxes;

    contents->showPack (fixture.pack);
    Mouse mouse (top());
    mouse.click (row (0), onRow);
    mouse.click (row (1), onRow, true);
    // Both rows of P are copied, then the full pack is shown and the clipboard is pasted into it.
    contents->copySelection();
    contents->showPack (full);
    contents->pasteClipboard();
    // The paste runs as a job, so the test waits until the warning box appears.
    ASSERT_TRUE (waitFor ([&] { return ! boxes.seen.isEmpty(); }));

    EXPECT_TRUE (boxes.saw (tr ("Release_Warning_Voi_Size_Full_Title"),
                            tr ("Release_Warning_Voi_Size_Full_Message_Head") + "128"
                                + tr ("Release_Warning_Voi_Size_Full_Message_Tail")));
    // Only one change is reported. The voice list keeps its 128 entries, while the style goes in
    // and becomes the only selected row.
    EXPECT_THAT (host->contentEvents.log, ElementsAre ("contentsChanged"));
    EXPECT_EQ (voices.getFiles().size(), 128u);
    EXPECT_THAT (full->getCommonGroup (0)->getNames(), ElementsAre ("Waltz")) << "the style still went in";
    EXPECT_THAT (selectedRowNames(), ElementsAre ("Waltz")) << "what was added is selected";
}

TEST_F (ContentListTest, DraggingReordersWithinAKindAndAStyleNeverPassesAVoice)
{
    REQUIRE_DISPLAY();
    ContentFixture fixture { "v0.voi", "v1.voi", "s0.sty" };
    contents->showPack (fixture.pack);
    Mouse mouse (top());
    hvtest::RecordingListener heard;
    fixture.manager->addTargetListener (&heard);

    // The style (row 2 at x 421) dragged before the first voice.
    mouse.click (row (2), onRow);
    mouse.down (row (2).getDragHandle(), onHandle);
    // Pressing the handle of the selected row makes one ghost at once.
    EXPECT_EQ (contents->getGhostCount(), 1);
    mouse.drag (*contents, { 200, 25 });
    mouse.drag (*contents, { 20, 25 });
    // The marker stands at x 0 before the first row, the place the pointer asks for. On release,
    // the style still stays after both voices.
    EXPECT_EQ (contents->getDropMarker().getBounds(), juce::Rectangle<int> (0, 10, 2, 30));
    EXPECT_TRUE (contents->getDropMarker().isVisible());
    mouse.up (*contents, { 20, 25 });
    EXPECT_THAT (rowNames(), ElementsAre ("v0", "v1", "s0"));
    EXPECT_THAT (fixture.pack->getVoices()->getNames(), ElementsAre ("v0", "v1"));
    EXPECT_THAT (fixture.pack->getCommonGroup (0)->getNames(), ElementsAre ("s0"));
    EXPECT_THAT (heard.own, ElementsAre ("packSaved " + fixture.pack->getPath().toStdString())) << "still written";
    // The style's row is back in its own cell.
    EXPECT_EQ (row (2).getBounds(), juce::Rectangle<int> (421, 10, 210, 30));

    // The second voice dragged before the first.
    heard.own.clear();
    mouse.click (row (1), onRow);
    mouse.down (row (1).getDragHandle(), onHandle);
    mouse.drag (*contents, { 100, 25 });
    // Released at (30, 25) in the first cell, v1 goes before v0. The rows are renumbered so each
    // index matches its place in the voice list, and one save is heard.
    mouse.up (*contents, { 30, 25 });
    EXPECT_THAT (rowNames(), ElementsAre ("v1", "v0", "s0"));
    EXPECT_THAT (fixture.pack->getVoices()->getNames(), ElementsAre ("v1", "v0"));
    EXPECT_EQ (row (0).getIndex(), 0);
    EXPECT_EQ (row (1).getIndex(), 1);
    EXPECT_EQ (heard.own.size(), 1u);
    // Reading the pack file again shows that the new voice order was written.
    RefPackInfo reread (nullptr, "", fixture.pack->getPath());
    ASSERT_EQ (reread.loadPackFile(), 0);
    EXPECT_THAT (reread.getVoices()->getNames(), ElementsAre ("v1", "v0"));
    fixture.manager->removeTargetListener (&heard);
}

TEST_F (ContentListTest, AFailedWriteAfterADragWarnsAndPutsTheRowsBack)
{
    REQUIRE_DISPLAY();
    ContentFixture fixture { "v0.voi", "v1.voi", "v2.voi" };
    contents->showPack (fixture.pack);
    Mouse mouse (top());
    hvtest::BoxAnswerer boxes;
    mouse.click (row (2), onRow);
    {
        // The pack file is unwritable only inside this block, so the drop's save fails while the
        // file is locked. The wait for the box stays inside the block for that reason.
        hvtest::Unwritable locked { juce::File (fixture.pack->getPath()) };
        if (! locked.isApplied())
            GTEST_SKIP() << "cannot make a file unwritable";
        mouse.down (row (2).getDragHandle(), onHandle);
        mouse.drag (*contents, { 200, 25 });
        mouse.up (*contents, { 20, 25 });
        ASSERT_TRUE (hvtest::pumpUntil ([&] { return boxes.seen.size() == 1; }));
    }
    EXPECT_TRUE (boxes.saw (tr ("Error"), tr ("Release_Warning_File_Save_Error_Part1") + fixture.pack->getPath()
                                              + tr ("Release_Warning_File_Save_Error_Part2")));
    // The voice order, the rows, the selection and the row's index all return to their state
    // before the drag.
    EXPECT_THAT (fixture.pack->getVoices()->getNames(), ElementsAre ("v0", "v1", "v2"));
    EXPECT_THAT (rowNames(), ElementsAre ("v0", "v1", "v2"));
    EXPECT_THAT (selectedRowNames(), ElementsAre ("v2"));
    EXPECT_EQ (row (2).getIndex(), 2);
}

TEST_F (ContentListTest, RenamingInPlaceFiltersCutsAndRefusesAnotherVoicesName)
{
    REQUIRE_DISPLAY();
    ContentFixture fixture { "v0.voi", "v1.voi", "s0.sty" };
    contents->showPack (fixture.pack);
    Mouse mouse (top());
    hvtest::BoxAnswerer boxes;
    hvtest::RecordingListener heard;
    fixture.manager->addTargetListener (&heard);

    mouse.click (row (0), onRow);
    // Nothing runs between the steps up to Return (the editor also commits
    // when it loses the focus).
    pressKey (*contents, juce::KeyPress (juce::KeyPress::F2Key), false);
    auto* editor = row (0).getRenameEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), "v0");
    // The editor covers exactly the row's name area.
    EXPECT_EQ (editor->getBounds(), row (0).nameArea());
    editor->selectAll();
    editor->insertTextAtCaret ("a/b:c");
    // Slashes and colons are stripped, so "a/b:c" becomes "abc".
    row (0).filterRenameText(); // as the editor's change message does
    EXPECT_EQ (editor->getText(), "abc");
    // Return commits the name. After messages run, the editor is gone, the voice is renamed, and
    // one pack save is heard with no box shown.
    pressKey (*editor, juce::KeyPress (juce::KeyPress::returnKey));
    settle();
    EXPECT_EQ (row (0).getRenameEditor(), nullptr);
    EXPECT_EQ (fixture.pack->getVoices()->getFiles()[0]->getName(), "abc");
    EXPECT_THAT (heard.own, ElementsAre ("packSaved " + fixture.pack->getPath().toStdString()));
    EXPECT_TRUE (boxes.seen.isEmpty());

    // Another voice's name, in other letters: the same-file warning, nothing changes.
    mouse.click (row (0), onRow);
    pressKey (*contents, juce::KeyPress (juce::KeyPress::F2Key), false);
    ASSERT_NE (row (0).getRenameEditor(), nullptr);
    // setText with false sends no change message, so no filtering runs. "V1" differs from v1 only
    // in case, and it is refused as the same file.
    row (0).getRenameEditor()->setText ("V1", false);
    pressKey (*row (0).getRenameEditor(), juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (hvtest::pumpUntil ([&] { return boxes.seen.size() == 1; }));
    EXPECT_TRUE (boxes.sawKey ("Release_Warning_Same_File_Title", "Release_Warning_Same_File_Message"));
    EXPECT_EQ (fixture.pack->getVoices()->getFiles()[0]->getName(), "abc");

    // An empty name.
    mouse.click (row (0), onRow);
    pressKey (*contents, juce::KeyPress (juce::KeyPress::F2Key), false);
    ASSERT_NE (row (0).getRenameEditor(), nullptr);
    // An empty name raises the name error box and leaves the voice's name unchanged.
    row (0).getRenameEditor()->setText ({}, false);
    pressKey (*row (0).getRenameEditor(), juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (hvtest::pumpUntil ([&] { return boxes.seen.size() == 2; }));
    EXPECT_TRUE (boxes.sawKey ("Release_Warning_Name_Error_Title", "Release_Warning_Name_Empty_Message"));
    EXPECT_EQ (fixture.pack->getVoices()->getFiles()[0]->getName(), "abc");

    // The same name writes nothing; a style's name is free for a voice; a long
    // name is cut on a character.
    heard.own.clear();
    // renameEntry returns 0 in each of these cases. Renaming to the current name writes nothing,
    // as the empty listener record shows.
    EXPECT_EQ (row (0).renameEntry ("abc"), 0);
    EXPECT_TRUE (heard.own.empty());
    EXPECT_EQ (row (0).renameEntry ("s0"), 0);
    EXPECT_EQ (fixture.pack->getVoices()->getFiles()[0]->getName(), "s0");
    // Twenty copies of one three-byte UTF-8 character. The stored name keeps its first 17 whole
    // characters.
    juce::String wide;
    for (int i = 0; i < 20; ++i)
        wide += juce::String::fromUTF8 ("\xE9\x9F\xB3");
    EXPECT_EQ (row (0).renameEntry (wide), 0);
    EXPECT_EQ (fixture.pack->getVoices()->getFiles()[0]->getName(), wide.substring (0, 17));
    // Together with the voice named s0 above, this shows that a name used by another kind is
    // accepted.
    EXPECT_EQ (row (2).renameEntry ("v1"), 0) << "a style may be named like a voice";
    EXPECT_EQ (fixture.pack->getCommonGroup (0)->getFiles()[0]->getName(), "v1");

    // F2 with two rows selected does nothing.
    mouse.click (row (1), onRow);
    mouse.click (row (2), onRow, true);
    // Two rows are selected, so F2 opens an editor on neither.
    pressKey (*contents, juce::KeyPress (juce::KeyPress::F2Key));
    EXPECT_EQ (row (1).getRenameEditor(), nullptr);
    EXPECT_EQ (row (2).getRenameEditor(), nullptr);
    fixture.manager->removeTargetListener (&heard);
}

TEST_F (ContentListTest, ADoubleClickOpensTheFileThroughTheMainComponent)
{
    REQUIRE_DISPLAY();
    ContentFixture fixture { "v0.voi", "s0.sty" };
    contents->showPack (fixture.pack);
    Mouse mouse (top());
    mouse.click (row (1), onRow);
    // Two clicks in a row on the same row make a double-click. The host records the extension
    // followed by the file's path.
    mouse.click (row (1), onRow);
    settle();
    ASSERT_EQ (host->opened.size(), 1u);
    EXPECT_EQ (host->opened[0], ".sty " + fixture.pack->getCommonGroup (0)->getFiles()[0]->getPath());
}

TEST_F (ContentListTest, JobsExportImportAndDeleteAndTheirResultsReachTheList)
{
    REQUIRE_DISPLAY();
    ContentFixture fixture { "v0.voi", "s0.sty" };
    contents->showPack (fixture.pack);
    Mouse mouse (top());
    hvtest::BoxAnswerer boxes;
    hvtest::ChooserStandIn chooser;

    // Export (job 3): the file is copied where the user chose.
    const auto destination = fixture.dir.child ("out/copy.sty");
    destination.getParentDirectory().createDirectory();
    // The chooser will return this destination, and item 45 starts the export job.
    chooser.answer (destination);
    row (1).menuItemChosen (45);
    // The export runs as a job, so the test waits for the copied file to appear.
    ASSERT_TRUE (waitFor ([&] { return destination.existsAsFile(); }));
    EXPECT_EQ (chooser.requests.at (0).patterns, "*.sty");
    EXPECT_TRUE (chooser.requests.at (0).save);
    EXPECT_EQ (getReleaseContentFolder(), destination.getParentDirectory().getFullPathName());
    EXPECT_TRUE (boxes.seen.isEmpty());
    // A destination that cannot be written: the export's failure message.
    chooser.answer (fixture.dir.child ("missing/folder/copy.sty"));
    // A plain file named "missing" sits where a folder is needed, so the copy cannot be written
    // and the export's failure box appears.
    fixture.dir.child ("missing").replaceWithText ("a file where a folder should be");
    row (1).menuItemChosen (45);
    ASSERT_TRUE (waitFor ([&] { return boxes.seen.size() == 1; }));
    EXPECT_TRUE (boxes.sawKey ("Release_Export_Title", "Release_Export_Fail_Message"));

    // Import (job 5): the new rows are shown selected.
    contents->importFiles ({ fixture.contentFile ("k0.kit"), fixture.contentFile ("v0.voi") });
    ASSERT_TRUE (waitFor ([&] { return contents->getRows().size() == 3; }));
    EXPECT_THAT (rowNames(), ElementsAre ("v0", "k0", "s0"));
    EXPECT_THAT (selectedRowNames(), ElementsAre ("k0"));
    EXPECT_TRUE (boxes.sawKey ("Warning", "Release_Warning_Content_Exist_Skip")) << "v0 was already there";

    // Delete (job 9) after the question, on the row clicked again.
    boxes.answer ("Release_Delete_Files_Confirm_Message", "OK");
    mouse.click (row (1), onRow);
    ASSERT_THAT (selectedRowNames(), ElementsAre ("k0"));
    pressKey (*contents, juce::KeyPress (juce::KeyPress::deleteKey));
    ASSERT_TRUE (waitFor ([&] { return contents->getRows().size() == 2; }));
    EXPECT_THAT (rowNames(), ElementsAre ("v0", "s0"));
    // The kit leaves the pack's list and a content change is reported, but the file on disk stays.
    EXPECT_THAT (fixture.pack->getKits()->getFiles(), IsEmpty());
    EXPECT_EQ (host->contentEvents.log.back(), "contentsChanged");
    EXPECT_TRUE (juce::File (fixture.contentFile ("k0.kit")).existsAsFile()) << "the file itself stays";
}

// --- Auto-scroll -------------------------------------------------------------------------------

// A pack of 90 styles: 30 grid rows, 920 pixels in a 530-pixel viewport.
struct LongPackFixture : TargetFixture
{
    LongPackFixture() : TargetFixture ({ "Long" })
    {
        // The styles are pushed straight into the first common group with no save. Their files
        // need not exist.
        auto& styles = *target->getPacks()[0]->getCommonGroup (0);
        for (int i = 0; i < 90; ++i)
            styles.getFiles().push_back (std::make_shared<RefCommonFileInfo> (&styles, "S" + juce::String (i),
                                                                              "/styles/" + juce::String (i) + ".sty"));
    }
};

// Every place the viewport's view took, as it moved.
struct ScrollLog : juce::ScrollBar::Listener
{
    // Records the start of each new scroll position, in order.
    void scrollBarMoved (juce::ScrollBar*, double start) override { starts.push_back (start); }
    std::vector<double> starts;
};

TEST_F (ContentListTest, ADragNearTheBottomEdgeScrollsStepByStepUntilTheEndAndTheMiddleStopsIt)
{
    REQUIRE_DISPLAY();
    LongPackFixture fixture;
    contents->showPack (fixture.target->getPacks()[0]);
    ASSERT_EQ (contents->getHeight(), 920);
    auto& bar = host->contentViewport.getVerticalScrollBar();
    ScrollLog log;
    bar.addListener (&log);
    Mouse mouse (top());

    mouse.click (row (0), onRow);
    mouse.down (row (0).getDragHandle(), onHandle);
    mouse.drag (*contents, { 300, 200 });
    EXPECT_EQ (contents->getAutoScrollDirection(), 0);
    // At y 500, 30 above the bottom of the 530-high viewport (the view is at 0), the direction
    // becomes 1. At y 200 it was 0.
    mouse.drag (*contents, { 300, 500 }); // 500 of the viewport's 530
    EXPECT_EQ (contents->getAutoScrollDirection(), 1);
    // The view moves down until it reaches 920 − 530 = 390, the furthest it can scroll. The wait
    // is capped by the 20000 limit.
    ASSERT_TRUE (hvtest::pumpUntil ([&] { return host->contentViewport.getViewPositionY() == 920 - 530; }, 20000));
    ASSERT_GE (log.starts.size(), 2u);
    // Each logged start except the last is one more single step than the one before. The last
    // entry is not checked because the final move ends at 390.
    for (size_t i = 0; i + 1 < log.starts.size(); ++i)
        EXPECT_EQ (log.starts[i], bar.getSingleStepSize() * (double) (i + 1)) << "one single step at a time";
    hvtest::pumpMessages (150);
    // After 150 more pumps the view is still at 390.
    EXPECT_EQ (host->contentViewport.getViewPositionY(), 390) << "the end holds";

    // Up again near the top edge, then back to the middle: it stops there.
    mouse.drag (*contents, { 300, 390 + 20 });
    EXPECT_EQ (contents->getAutoScrollDirection(), -1);
    // Waits for more than 32 pixels of upward travel.
    ASSERT_TRUE (hvtest::pumpUntil ([&] { return host->contentViewport.getViewPositionY() < 390 - 32; }, 20000));
    // The view's top plus 265 is the middle of the 530-high viewport, where the direction returns
    // to 0.
    mouse.drag (*contents, { 300, host->contentViewport.getViewPositionY() + 265 });
    EXPECT_EQ (contents->getAutoScrollDirection(), 0);
    settle();
    // After messages settle, the position must not change over 300 more pumps.
    const int stoppedAt = host->contentViewport.getViewPositionY();
    hvtest::pumpMessages (300);
    EXPECT_EQ (host->contentViewport.getViewPositionY(), stoppedAt);

    mouse.up (*contents, { 300, stoppedAt + 265 });
    // Releasing the mouse ends the drag.
    EXPECT_FALSE (contents->isDragging());
    bar.removeListener (&log);
}

TEST_F (ContentListTest, ListDestroyedDuringAScrollingDragLeavesItsQueuedStepsHarmless)
{
    REQUIRE_DISPLAY();
    LongPackFixture fixture;
    contents->showPack (fixture.target->getPacks()[0]);
    Mouse mouse (top());
    mouse.click (row (0), onRow);
    mouse.down (row (0).getDragHandle(), onHandle);
    mouse.drag (*contents, { 300, 500 });
    // Waits until auto-scroll has moved the view at least once.
    ASSERT_TRUE (hvtest::pumpUntil ([&] { return host->contentViewport.getViewPositionY() > 0; }, 20000));

    // Steps queued as the worker queues them, then the list goes at once.
    contents->postScrollStep();
    contents->postScrollStep();
    host->contentViewport.setViewedComponent (nullptr, false);
    host->contentList.reset();
    host->packEvents.contents = nullptr;
    contents = nullptr;
    // Pumping lets the queued steps run with the list already gone.
    hvtest::pumpMessages (200);
    // The mouse is released on the viewport, since the list no longer exists.
    mouse.up (host->contentViewport, { 300, 400 });
    SUCCEED() << "no step ran against the freed list (the sanitizer build checks it)";
}
} // namespace
