// The bank window over a plain window, used with the mouse as a user would:
// the packs in the cells of their numbers, drags onto empty and taken numbers
// (after which only the cell dropped on looks on), the target written on
// close only after a change, and a target that cannot be written getting its
// numbers back with a warning. Pictures in all eight languages are kept in
// HV_SNAPSHOT_DIR when that is set.
#include "release/ui/BankSelectWindow.h"

#include "release/model/ReleaseTarget.h"
#include "release/model/ReleaseTestSupport.h"
#include "release/ui/ReleaseWindowRig.h"

#include <gtest/gtest.h>

using namespace hvtest;
using namespace relui;

namespace
{
// A target of packs (name, bank LSB) on disk, current in a fresh release
// manager, and the bank window for it over a plain window.
class BankRig
{
public:
    explicit BankRig (const std::vector<std::pair<juce::String, int>>& packs)
    {
        targetFolder.createDirectory();
        EXPECT_EQ (manager->createTarget (targetPath(), true), 0);
        auto& target = *manager->getCurrentTarget();
        for (const auto& [name, lsb] : packs)
            EXPECT_GE (target.addNewPack (name, dir.child (name + ".HVPack").getFullPathName(), false), 0) << name;
        for (size_t i = 0; i < packs.size(); ++i)
            target.getPacks()[i]->setBankLsb (packs[i].second);
        EXPECT_TRUE (target.save());
    }

    void open (const std::vector<juce::String>& selectedNames = {})
    {
        PackList selected;
        for (const auto& pack : target().getPacks())
            for (const auto& name : selectedNames)
                if (pack->getName() == name)
                    selected.push_back (pack);
        window = new BankSelectWindow (target().getPacks(), selected);
        dialog = showOverlayDialogOver (&plain.getWindow(), window, false, {}, juce::Justification::left, false);
        ASSERT_NE (dialog, nullptr);
        window->init();
        pumpMessages (20);
    }

    ReleaseTarget& target() { return *manager->getCurrentTarget(); }
    juce::String targetPath() const { return targetFolder.getChildFile ("Show.HVTarget").getFullPathName(); }
    int lsbOf (const juce::String& name)
    {
        for (const auto& pack : target().getPacks())
            if (pack->getName() == name)
                return pack->getBankLsb();
        return -1;
    }
    // The bank LSBs as the target file on disk holds them, by pack name.
    std::map<juce::String, int> lsbsOnDisk()
    {
        ReleaseTarget reread (targetPath());
        std::vector<juce::String> failed;
        EXPECT_EQ (reread.loadTargetFile (failed), 0);
        std::map<juce::String, int> lsbs;
        for (const auto& pack : reread.getPacks())
            lsbs[pack->getName()] = pack->getBankLsb();
        return lsbs;
    }

    MoveButton& cell (int number)
    {
        auto* c = window->findCell (number);
        EXPECT_NE (c, nullptr);
        return *c;
    }
    // Drags the cell of `from` onto the middle of the cell of `to`.
    void drag (int from, int to)
    {
        const auto place = gridPlaceOfNumber (to);
        dragOnto (plain.getWindow(), cell (from), *window, { place.x + 80, place.y + 20 });
    }
    bool isOpen() const { return plain.overlay() != nullptr; }

    FreshReleaseManager manager;
    TempDir dir;
    juce::File targetFolder = dir.child ("targets");
    PlainWindow plain;
    BankSelectWindow* window = nullptr;
    CustomDialogComponent* dialog = nullptr;
};

class BankSelect : public WindowTest
{
};

TEST_F (BankSelect, PacksStandInTheCellsOfTheirNumbersAndTheRestAreEmpty)
{
    REQUIRE_DISPLAY();
    BankRig rig ({ { "Alpha", 0 }, { "Grand Piano1", 17 } });
    rig.open ({ "Grand Piano1" });

    EXPECT_EQ (rig.window->getBounds(), juce::Rectangle<int> (0, 40, 1280, 639));
    EXPECT_EQ (rig.cell (0).getBounds(), juce::Rectangle<int> (1, 1, 159, 39));
    EXPECT_EQ (rig.cell (17).getBounds(), juce::Rectangle<int> (161, 41, 159, 39));
    EXPECT_EQ (rig.cell (0).getText(), "000 Alpha");
    EXPECT_EQ (rig.cell (17).getText(), "017 Grand Pian...");
    EXPECT_EQ (rig.cell (17).getTooltip(), "Grand Piano1");
    int enabled = 0;
    for (const auto& cell : rig.window->getCells())
    {
        enabled += cell->isEnabled() ? 1 : 0;
        if (cell->getNumber() != 0 && cell->getNumber() != 17)
            EXPECT_EQ (cell->getText(), juce::String (cell->getNumber()).paddedLeft ('0', 3) + " ");
    }
    EXPECT_EQ (enabled, 2);
    EXPECT_EQ (rig.window->cellThatIsOn(), &rig.cell (17)) << "the pack selected on the page";

    // The header stands in the dialog's title strip.
    const auto panel = rig.dialog->getPanel();
    EXPECT_EQ (rig.window->getTitleLabel()->getParentComponent(), rig.dialog);
    EXPECT_EQ (rig.window->getTitleLabel()->getText(), tr ("Bank_Select_LSB"));
    EXPECT_EQ (rig.window->getCloseButton()->getBounds(), juce::Rectangle<int> (panel.getX() + 1250, panel.getY() + 9, 22, 20));

    // A press on an empty cell does nothing.
    clickOn (rig.plain.getWindow(), rig.cell (40));
    EXPECT_EQ (rig.window->cellThatIsOn(), &rig.cell (17));
    EXPECT_FALSE (rig.window->isModified());
}

TEST_F (BankSelect, APackDraggedOntoAnEmptyNumberMovesThereAndCloseWritesIt)
{
    REQUIRE_DISPLAY();
    BankRig rig ({ { "Alpha", 0 }, { "Beta", 17 } });
    rig.open();

    rig.drag (0, 5);
    EXPECT_EQ (rig.lsbOf ("Alpha"), 5);
    EXPECT_EQ (rig.lsbOf ("Beta"), 17);
    EXPECT_TRUE (rig.cell (5).isEnabled());
    EXPECT_EQ (rig.cell (5).getText(), "005 Alpha");
    EXPECT_FALSE (rig.cell (0).isEnabled());
    EXPECT_EQ (rig.cell (0).getText(), "000 ");
    EXPECT_EQ (rig.cell (0).getBounds().getPosition(), juce::Point<int> (1, 1)) << "the dragged cell is back home";
    EXPECT_EQ (rig.window->cellThatIsOn(), &rig.cell (5));
    EXPECT_EQ (rig.lsbsOnDisk().at ("Alpha"), 0) << "written on close, not before";

    clickOn (rig.plain.getWindow(), *rig.window->getCloseButton());
    EXPECT_FALSE (rig.isOpen());
    EXPECT_EQ (rig.lsbsOnDisk(), (std::map<juce::String, int> { { "Alpha", 5 }, { "Beta", 17 } }));
}

TEST_F (BankSelect, APackDraggedOntoAnotherSwapsNumbersWithIt)
{
    REQUIRE_DISPLAY();
    BankRig rig ({ { "Alpha", 3 }, { "Beta", 4 } });
    rig.open();

    rig.drag (3, 4);
    EXPECT_EQ (rig.lsbOf ("Alpha"), 4);
    EXPECT_EQ (rig.lsbOf ("Beta"), 3);
    EXPECT_EQ (rig.cell (3).getText(), "003 Beta");
    EXPECT_EQ (rig.cell (4).getText(), "004 Alpha");
    EXPECT_TRUE (rig.cell (3).isEnabled());
    EXPECT_TRUE (rig.cell (4).isEnabled());
    EXPECT_EQ (rig.window->cellThatIsOn(), &rig.cell (4));

    // Past the grid's edge: the last column and row.
    rig.drag (4, 127);
    const auto place = gridPlaceOfNumber (3);
    dragOnto (rig.plain.getWindow(), rig.cell (3), *rig.window, { place.x + 5000, place.y + 5000 });
    EXPECT_EQ (rig.lsbOf ("Beta"), 127) << "127 was taken by Alpha: they swap";
    EXPECT_EQ (rig.lsbOf ("Alpha"), 3);

    rig.window->close();
    EXPECT_EQ (rig.lsbsOnDisk(), (std::map<juce::String, int> { { "Alpha", 3 }, { "Beta", 127 } }));
}

TEST_F (BankSelect, AfterADropOnlyTheCellDroppedOnLooksOn)
{
    REQUIRE_DISPLAY();
    // The cell pressed takes the keyboard focus, and with it the pressed
    // picture, which it must not keep once the mouse is let go.
    struct Drop
    {
        const char* what;
        int to;
    };
    for (const auto& drop : { Drop { "onto a taken number", 4 }, Drop { "onto an empty number", 9 } })
    {
        BankRig rig ({ { "Alpha", 3 }, { "Beta", 4 } });
        rig.open ({ "Alpha" });
        rig.drag (3, drop.to);
        EXPECT_EQ (rig.window->cellThatIsOn(), &rig.cell (drop.to)) << drop.what;
        EXPECT_FALSE (rig.cell (3).isDown()) << drop.what;
        EXPECT_EQ (numbersDrawnOn (rig.plain, *rig.window), std::vector<int> { drop.to }) << drop.what;
        keepPicture (rig.plain.picture(), "release_bank_after_a_drop_" + juce::String (drop.to) + ".png");
    }
}

TEST_F (BankSelect, ClosingWithoutADropWritesNothing)
{
    REQUIRE_DISPLAY();
    BankRig rig ({ { "Alpha", 0 }, { "Beta", 17 } });
    RecordingListener heard;
    rig.manager->addTargetListener (&heard);
    const auto before = readText (juce::File (rig.targetPath()));
    rig.open();

    // A press and release without a drag moves nothing.
    clickOn (rig.plain.getWindow(), rig.cell (17));
    EXPECT_EQ (rig.window->cellThatIsOn(), &rig.cell (17));
    clickOn (rig.plain.getWindow(), *rig.window->getCloseButton());
    EXPECT_FALSE (rig.isOpen());
    EXPECT_TRUE (heard.own.empty()) << "no save was reported";
    EXPECT_EQ (readText (juce::File (rig.targetPath())), before);
    rig.manager->removeTargetListener (&heard);
}

TEST_F (BankSelect, ATargetThatCannotBeWrittenGetsItsNumbersBackWithAWarning)
{
    REQUIRE_DISPLAY();
    BankRig rig ({ { "Alpha", 0 }, { "Beta", 4 } });
    rig.open ({ "Beta" });
    const auto before = readText (juce::File (rig.targetPath()));

    rig.drag (0, 5);
    rig.drag (4, 0);
    ASSERT_EQ (rig.lsbOf ("Alpha"), 5);
    ASSERT_EQ (rig.lsbOf ("Beta"), 0);
    {
        Unwritable locked (rig.targetFolder);
        if (! locked.isApplied())
            GTEST_SKIP() << "cannot make a folder unwritable here";
        clickOn (rig.plain.getWindow(), *rig.window->getCloseButton());
    }
    ASSERT_TRUE (pumpUntil ([] { return openAlertWindow() != nullptr; }, 4000));
    EXPECT_EQ (openBox(), boxText (tr ("Error"), tr ("Release_Warning_File_Save_Error_Part1") + rig.targetPath()
                                                     + tr ("Release_Warning_File_Save_Error_Part2")));
    EXPECT_EQ (readText (juce::File (rig.targetPath())), before);

    // The numbers of the file, in memory and on the grid; the window stays.
    EXPECT_TRUE (rig.isOpen());
    EXPECT_EQ (rig.lsbOf ("Alpha"), 0);
    EXPECT_EQ (rig.lsbOf ("Beta"), 4);
    EXPECT_EQ (rig.cell (0).getText(), "000 Alpha");
    EXPECT_EQ (rig.cell (4).getText(), "004 Beta");
    EXPECT_FALSE (rig.cell (5).isEnabled());
    EXPECT_EQ (rig.window->cellThatIsOn(), &rig.cell (4));
    EXPECT_FALSE (rig.window->isModified());
    closeAllAlertWindows();

    // Nothing left to write: the next close just closes.
    clickOn (rig.plain.getWindow(), *rig.window->getCloseButton());
    EXPECT_FALSE (rig.isOpen());
    EXPECT_EQ (readText (juce::File (rig.targetPath())), before);
}

class BankSelectPictures : public WindowPictureTest
{
};

TEST_P (BankSelectPictures, TheGridWithItsHeaderInEveryLanguage)
{
    REQUIRE_DISPLAY();
    BankRig rig ({ { "Strings", 0 }, { "Grand Piano1", 17 }, { "Brass", 18 }, { "Drums", 127 } });
    rig.open ({ "Brass" });
    expectCaptionsWhole (*rig.dialog, languageNames[GetParam()]);
    expectTextsClear (*rig.dialog, languageNames[GetParam()]);
    const auto picture = rig.plain.picture();
    keepPicture (picture, "release_bank_select_" + juce::String (languageNames[GetParam()]) + ".png");
    // The cell that is on draws its own picture.
    const auto on = rig.dialog->getLocalArea (rig.window, rig.cell (18).getBounds());
    EXPECT_GT (countPixels (picture, on, juce::Colour (0xFF1E3A2C), 4), 3000);
}

INSTANTIATE_TEST_SUITE_P (Languages, BankSelectPictures, ::testing::Range (1, 9), languageName);
} // namespace
