// The program window over a plain window, used with the mouse as a user
// would: the mode it opens in, moves onto taken and free programs (after
// which only the tile dropped on looks on), the highlight of the page's
// selection, the pack written at each switch and on close after a change,
// and a pack that cannot be written getting its programs back with a
// warning. Pictures of both modes in all eight languages are kept in
// HV_SNAPSHOT_DIR when that is set.
#include "release/ui/ProgramSelectWindow.h"

#include "release/model/ReleaseTestSupport.h"
#include "release/ui/ReleaseWindowRig.h"

#include <gtest/gtest.h>

using namespace hvtest;
using namespace relui;

namespace
{
// A pack entry for the rig: its name is both the entry's name and the stem of the content file
// made for it, and program is the number it is given after being added.
struct Entry
{
    juce::String name;
    int program;
};

// A pack file of voices and kits (their files exist, their bytes do not
// matter here) in a folder of its own, and the program window for it.
class ProgramRig
{
public:
    // Makes the pack at packFolder/Studio.HVPack with bank LSB lsb (3 unless given), adds the
    // voices and kits, and saves it once. The listener is registered only after that save, so this
    // first write is never among the events writes() counts.
    ProgramRig (const std::vector<Entry>& voices, const std::vector<Entry>& kits, int lsb = 3)
    {
        packFolder.createDirectory();
        pack = std::make_shared<RefPackInfo> (nullptr, "Studio Pack", packFolder.getChildFile ("Studio.HVPack").getFullPathName());
        pack->setBankLsb (lsb);
        add (*pack->getVoices(), voices, ".voi");
        add (*pack->getKits(), kits, ".kit");
        EXPECT_TRUE (pack->save());
        manager->addTargetListener (&heard);
    }
    // Runs before any member is destroyed, so manager and heard are both still alive when the
    // listener is taken off.
    ~ProgramRig() { manager->removeTargetListener (&heard); }

    // Only the pack's own entry objects whose names match exactly are passed as the selection,
    // voices before kits. A name that matches nothing is dropped, and a name given twice adds its
    // entry twice.
    void open (const std::vector<juce::String>& selectedNames = {})
    {
        std::vector<std::shared_ptr<RefFileInfoBase>> selected;
        for (const auto* group : { pack->getVoices().get(), pack->getKits().get() })
            for (const auto& entry : group->getFiles())
                for (const auto& name : selectedNames)
                    if (entry->getName() == name)
                        selected.push_back (entry);
        // Clears the recorded events so that writes() counts only what happens from this opening
        // on.
        heard.own.clear();
        window = new ProgramSelectWindow (pack, selected);
        dialog = showOverlayDialogOver (&plain.getWindow(), window, false, {}, juce::Justification::left, false);
        // On failure this returns from open() alone; the test goes on with dialog null.
        ASSERT_NE (dialog, nullptr);
        window->initialise();
        pumpMessages (40); // the mode box reports its first item
    }

    // Voices are searched before kits, so a name used in both groups yields the voice's program.
    // An unknown name gives -1.
    int programOf (const juce::String& name) const
    {
        for (const auto* group : { pack->getVoices().get(), pack->getKits().get() })
            for (const auto& entry : group->getFiles())
                if (entry->getName() == name)
                    return entry->getProgram();
        return -1;
    }
    // The programs as the pack file on disk holds them, by entry name.
    std::map<juce::String, int> programsOnDisk() const
    {
        // A second pack object read from the same path, so the map reflects the file and not the
        // edited pack in memory. Entries are keyed by name, so a voice and a kit with the same
        // name would collapse into one key, the kit's.
        RefPackInfo reread (nullptr, {}, pack->getPath());
        EXPECT_EQ (reread.loadPackFile(), 0);
        std::map<juce::String, int> programs;
        for (const auto* group : { reread.getVoices().get(), reread.getKits().get() })
            for (const auto& entry : group->getFiles())
                programs[entry->getName()] = entry->getProgram();
        return programs;
    }
    int writes() const
    {
        // Counts only the events that name this pack's own path with "packSaved "; any other
        // recorded event is ignored.
        return (int) std::count (heard.own.begin(), heard.own.end(), "packSaved " + pack->getPath().toStdString());
    }

    MoveButton& tile (int program)
    {
        // Looks the tile up by program number in the mode the window currently shows.
        auto* t = window->findTile (program);
        EXPECT_NE (t, nullptr);
        return *t;
    }
    void drag (int from, int to)
    {
        // The drop point is offset by (80, 20) from the place gridPlaceOfNumber gives for the
        // target number, so the pointer lands on the target tile rather than on its corner.
        const auto place = gridPlaceOfNumber (to);
        dragOnto (plain.getWindow(), tile (from), *window, { place.x + 80, place.y + 20 });
    }
    bool isOpen() const { return plain.overlay() != nullptr; }

    FreshReleaseManager manager;
    RecordingListener heard;
    TempDir dir;
    // Built from dir during construction, so dir must stay declared above this member; members are
    // constructed in the order they are declared.
    juce::File packFolder = dir.child ("packs");
    std::shared_ptr<RefPackInfo> pack;
    PlainWindow plain;
    // Stays null until open() or a test sets it.
    ProgramSelectWindow* window = nullptr;
    CustomDialogComponent* dialog = nullptr;

private:
    // Each entry gets a content file under dir/content that holds only the word "content".
    // Programs are then set by index, taking getFiles()[i] to be entries[i]. For voices { Piano A
    // 5, Piano B 20 }, file 0 gets 5 and file 1 gets 20.
    void add (RefVoiceFileGroup& group, const std::vector<Entry>& entries, const char* extension)
    {
        for (const auto& e : entries)
        {
            const auto file = dir.child ("content/" + e.name + extension);
            writeText (file, "content");
            EXPECT_GE (group.addFile (file.getFullPathName(), e.name, false), 0) << e.name;
        }
        for (size_t i = 0; i < entries.size(); ++i)
            group.getFiles()[i]->setProgram (entries[i].program);
    }
};

class ProgramSelect : public WindowTest
{
};

// Also checks the bank box: LSB 3 is shown padded to "003", the pack name is cut off with "..." in
// the box, and the full name is kept in the tooltip.
TEST_F (ProgramSelect, AKitOnlyPackOpensInKitModeAndIsWrittenByThatSwitch)
{
    REQUIRE_DISPLAY();
    ProgramRig rig ({}, { { "Rock Kit", 0 }, { "Jazz Kit", 25 } });
    rig.open();

    EXPECT_TRUE (rig.window->isKitMode());
    EXPECT_EQ (rig.window->getMsbBox()->getSelectedId(), 110);
    EXPECT_EQ (rig.tile (0).getText(), "000 Rock Kit");
    EXPECT_EQ (rig.tile (25).getText(), "025 Jazz Kit");
    EXPECT_TRUE (rig.tile (25).isEnabled());
    EXPECT_EQ (rig.writes(), 1);
    EXPECT_EQ (rig.window->getLsbBox()->getText(), "003 Studio Pac...");
    EXPECT_EQ (rig.window->getLsbBox()->getTooltip(), "Studio Pack");
}

TEST_F (ProgramSelect, AnEmptyPackOpensInKitModeWith128EmptyTiles)
{
    REQUIRE_DISPLAY();
    ProgramRig rig ({}, {});
    rig.open();

    EXPECT_TRUE (rig.window->isKitMode());
    EXPECT_EQ (rig.window->getMsbBox()->getSelectedId(), 110);
    // The grid holds 8 columns of 16 rows, and cell i shows program (i % 8) * 16 + i / 8. Cell 1
    // is 0 * 16 + 1 * 16 = 16, and cell 8 is 0 * 16 + 1 = 1.
    ASSERT_EQ (rig.window->getCells().size(), 128u);
    for (const auto& tile : rig.window->getCells())
    {
        EXPECT_FALSE (tile->isEnabled());
        EXPECT_EQ (tile->getText(), juce::String (tile->getNumber()).paddedLeft ('0', 3) + " ");
    }
    // Row by row, programs down the columns.
    EXPECT_EQ (rig.window->getCells()[1]->getNumber(), 16);
    EXPECT_EQ (rig.window->getCells()[8]->getNumber(), 1);
    EXPECT_EQ (rig.writes(), 1) << "the switch the first selection makes writes the pack at once";
}

// With voices present the window opens on voices (MSB 111). The first drag lands on a taken
// program and swaps the two voices; the second lands on an empty program and leaves its old tile
// disabled, with only the number and a space.
TEST_F (ProgramSelect, AVoiceMovesOntoAnotherAndOntoAnEmptyProgram)
{
    REQUIRE_DISPLAY();
    ProgramRig rig ({ { "Piano A", 5 }, { "Piano B", 20 } }, { { "Kit", 5 } });
    rig.open();
    EXPECT_FALSE (rig.window->isKitMode());
    EXPECT_EQ (rig.window->getMsbBox()->getSelectedId(), 111);
    EXPECT_EQ (rig.writes(), 0) << "voices shown from the start: nothing to switch, nothing written";

    rig.drag (5, 20);
    EXPECT_EQ (rig.programOf ("Piano A"), 20);
    EXPECT_EQ (rig.programOf ("Piano B"), 5);
    EXPECT_EQ (rig.programOf ("Kit"), 5) << "the kits are another group";
    EXPECT_EQ (rig.tile (20).getText(), "020 Piano A");
    EXPECT_EQ (rig.tile (5).getText(), "005 Piano B");
    EXPECT_EQ (rig.window->cellThatIsOn(), &rig.tile (20));
    ASSERT_EQ (rig.window->getSelectedEntries().size(), 1u);
    EXPECT_EQ (rig.window->getSelectedEntries()[0]->getName(), "Piano A");

    rig.drag (20, 30);
    EXPECT_EQ (rig.programOf ("Piano A"), 30);
    EXPECT_EQ (rig.tile (30).getText(), "030 Piano A");
    EXPECT_TRUE (rig.tile (30).isEnabled());
    EXPECT_EQ (rig.tile (20).getText(), "020 ");
    EXPECT_FALSE (rig.tile (20).isEnabled());
    EXPECT_EQ (rig.window->cellThatIsOn(), &rig.tile (30));
    // Neither drag writes the pack; only the close button does, once, with all three programs on
    // disk.
    EXPECT_EQ (rig.writes(), 0) << "written on close";

    clickOn (rig.plain.getWindow(), *rig.window->getCloseButton());
    EXPECT_FALSE (rig.isOpen());
    EXPECT_EQ (rig.writes(), 1);
    EXPECT_EQ (rig.programsOnDisk(), (std::map<juce::String, int> { { "Piano A", 30 }, { "Piano B", 5 }, { "Kit", 5 } }));
}

TEST_F (ProgramSelect, AfterADropOnlyTheTileDroppedOnLooksOn)
{
    REQUIRE_DISPLAY();
    struct Drop
    {
        const char* what;
        int to;
    };
    // A new rig is built for each drop, so the second case starts again from Piano A selected on
    // 5.
    for (const auto& drop : { Drop { "onto a taken program", 20 }, Drop { "onto an empty program", 30 } })
    {
        ProgramRig rig ({ { "Piano A", 5 }, { "Piano B", 20 } }, {});
        rig.open ({ "Piano A" });
        rig.drag (5, drop.to);
        EXPECT_EQ (rig.window->cellThatIsOn(), &rig.tile (drop.to)) << drop.what;
        EXPECT_FALSE (rig.tile (5).isDown()) << drop.what;
        // Only the drop target is drawn as on; the preselected tile 5 no longer shows as on.
        EXPECT_EQ (numbersDrawnOn (rig.plain, *rig.window), std::vector<int> { drop.to }) << drop.what;
        keepPicture (rig.plain.picture(), "release_program_after_a_drop_" + juce::String (drop.to) + ".png");
    }
}

TEST_F (ProgramSelect, TwoSelectedEntriesHighlightOneTileTheLaterInRowOrder)
{
    REQUIRE_DISPLAY();
    // Program 16 stands in row 0, program 1 in row 1: row by row, 1 comes later.
    ProgramRig rig ({ { "One", 1 }, { "Sixteen", 16 } }, {});
    rig.open ({ "One", "Sixteen" });
    // Cell 1 holds program 16 and cell 8 holds program 1. Only the later match, program 1, is on,
    // and 16 is left off.
    EXPECT_EQ (rig.window->cellThatIsOn(), &rig.tile (1));
    EXPECT_FALSE (rig.tile (16).getToggleState());

}

TEST_F (ProgramSelect, SelectedEntriesMatchTilesByNameWhateverTheLetterCase)
{
    REQUIRE_DISPLAY();
    ProgramRig rig ({ { "Alto", 7 } }, {});
    // The selection here is a separate object with the name "ALTO" and its own path, not one of
    // the pack's entries. It can match tile 7 only by name, with the letter case ignored.
    std::vector<std::shared_ptr<RefFileInfoBase>> selected { std::make_shared<RefFileInfoBase> ("ALTO", "/x.voi") };
    rig.window = new ProgramSelectWindow (rig.pack, selected);
    showOverlayDialogOver (&rig.plain.getWindow(), rig.window, false, {}, juce::Justification::left, false);
    rig.window->initialise();
    EXPECT_EQ (rig.window->cellThatIsOn(), &rig.tile (7));
}

TEST_F (ProgramSelect, TheModeSwitchWritesThePackEvenWithoutAMove)
{
    REQUIRE_DISPLAY();
    ProgramRig rig ({ { "Piano", 0 } }, { { "Kit", 9 } });
    // A selected kit in a pack that has voices still opens on voices, with no write until the mode
    // box is changed.
    rig.open ({ "Kit" });
    ASSERT_EQ (rig.writes(), 0);

    // Setting the mode synchronously runs the switch at once, and each switch writes the pack.
    rig.window->getMsbBox()->setSelectedId (110, juce::sendNotificationSync);
    EXPECT_TRUE (rig.window->isKitMode());
    EXPECT_EQ (rig.writes(), 1);
    EXPECT_EQ (rig.tile (9).getText(), "009 Kit");
    EXPECT_EQ (rig.tile (0).getText(), "000 ");
    EXPECT_EQ (rig.window->cellThatIsOn(), &rig.tile (9)) << "the selection highlights in the mode it belongs to";

    rig.window->getMsbBox()->setSelectedId (111, juce::sendNotificationSync);
    EXPECT_FALSE (rig.window->isKitMode());
    EXPECT_EQ (rig.writes(), 2);
    EXPECT_EQ (rig.tile (0).getText(), "000 Piano");

    // Closing after the switches, with nothing moved, writes nothing more.
    rig.window->closeWindow();
    EXPECT_FALSE (rig.isOpen());
    EXPECT_EQ (rig.writes(), 2);
}

TEST_F (ProgramSelect, APackThatCannotBeWrittenGetsItsProgramsBackWithAWarning)
{
    REQUIRE_DISPLAY();
    ProgramRig rig ({ { "Piano A", 5 }, { "Piano B", 20 } }, { { "Kit", 0 } });
    rig.open();
    const auto before = readText (juce::File (rig.pack->getPath()));

    rig.drag (5, 20);
    ASSERT_EQ (rig.programOf ("Piano A"), 20);
    {
        // The lock lasts only for this block, so the folder is writable again once the close has
        // been attempted.
        Unwritable locked (rig.packFolder);
        if (! locked.isApplied())
            GTEST_SKIP() << "cannot make a folder unwritable here";
        clickOn (rig.plain.getWindow(), *rig.window->getCloseButton());
    }
    // Waits up to 4000 ms for the alert, since it may appear only after further message handling.
    ASSERT_TRUE (pumpUntil ([] { return openAlertWindow() != nullptr; }, 4000));
    EXPECT_EQ (openBox(), boxText (tr ("Error"), tr ("Release_Warning_File_Save_Error_Part1") + rig.pack->getPath()
                                                     + tr ("Release_Warning_File_Save_Error_Part2")));
    // The failed save leaves the file's bytes unchanged, the window stays open, and both voices go
    // back to 5 and 20.
    EXPECT_EQ (readText (juce::File (rig.pack->getPath())), before);
    EXPECT_TRUE (rig.isOpen());
    EXPECT_EQ (rig.programOf ("Piano A"), 5);
    EXPECT_EQ (rig.programOf ("Piano B"), 20);
    EXPECT_EQ (rig.tile (5).getText(), "005 Piano A");
    EXPECT_EQ (rig.tile (20).getText(), "020 Piano B");
    closeAllAlertWindows();

    // A switch that cannot write keeps the programs of the file as well.
    rig.drag (5, 6);
    {
        Unwritable locked (rig.packFolder);
        rig.window->getMsbBox()->setSelectedId (110, juce::sendNotificationSync);
    }
    EXPECT_TRUE (pumpUntil ([] { return openAlertWindow() != nullptr; }, 4000));
    EXPECT_EQ (rig.programOf ("Piano A"), 5);
    EXPECT_EQ (rig.tile (0).getText(), "000 Kit");
    closeAllAlertWindows();

    rig.window->closeWindow();
    EXPECT_FALSE (rig.isOpen());
    // The final close leaves the file as it was before the first drag, because the programs in
    // memory were put back to the file's values.
    EXPECT_EQ (readText (juce::File (rig.pack->getPath())), before);
}

class ProgramSelectPictures : public WindowPictureTest
{
};

// Uses bank LSB 17 and Strings on program 48 as the selection, so the first picture is of voice
// mode and the second, taken after the switch to MSB 110, is of kit mode.
TEST_P (ProgramSelectPictures, BothModesWithTheirHeaderInEveryLanguage)
{
    REQUIRE_DISPLAY();
    const juce::String name (languageNames[GetParam()]);
    ProgramRig rig ({ { "Grand Piano", 0 }, { "Electric Piano 2", 4 }, { "Strings", 48 } },
                    { { "Standard Kit", 0 }, { "Room Kit", 8 } }, 17);
    rig.open ({ "Strings" });
    expectCaptionsWhole (*rig.dialog, name);
    expectTextsClear (*rig.dialog, name.toRawUTF8());
    keepPicture (rig.plain.picture(), "release_program_select_voices_" + name + ".png");

    rig.window->getMsbBox()->setSelectedId (110, juce::sendNotificationSync);
    expectCaptionsWhole (*rig.dialog, name);
    expectTextsClear (*rig.dialog, name.toRawUTF8());
    keepPicture (rig.plain.picture(), "release_program_select_kits_" + name + ".png");

    // The header's controls stand apart, left to right, before the close button.
    int right = 0;
    // A header control is any visible child of the dialog whose top is above y = 40, other than
    // the window, the close button and the title label. The rightmost edge among them must lie
    // left of the close button.
    for (auto* c : rig.dialog->getChildren())
        if (c != rig.window && c->isVisible() && c != rig.window->getCloseButton() && c != rig.dialog->getTitleLabel()
            && c->getY() < 40)
            right = juce::jmax (right, c->getRight());
    EXPECT_LT (right, rig.window->getCloseButton()->getX());
}

// Range(1, 9) gives the parameters 1 to 8, one per language, each used as an index into
// languageNames.
INSTANTIATE_TEST_SUITE_P (Languages, ProgramSelectPictures, ::testing::Range (1, 9), languageName);
} // namespace
