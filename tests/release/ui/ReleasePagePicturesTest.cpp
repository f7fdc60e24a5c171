// Pictures of the Release page in every language: the front page with recent
// targets, the pack view with packs, contents and a selection, and the export
// view with a keyboard history; every caption whole in its box and the
// page's lines and tools where the layout puts them.
#include "release/model/InstrumentInfoFixtures.h"
#include "release/ui/ReleasePageRig.h"

using namespace relpage;

namespace
{
class ReleasePagePictures : public ::testing::TestWithParam<int>
{
};

TEST_P (ReleasePagePictures, FrontPacksAndExportInEveryLanguage)
{
    REQUIRE_PAGE_DISPLAY();
    const juce::String name (relui::languageNames[GetParam()]);
    PageRig rig;
    rig.language.set (GetParam());

    // Three recent targets and a keyboard history, there before the program starts.
    rig.stop();
    const juce::File devices (AppFolders::get().DevicesFolder);
    devices.createDirectory();
    mif::writeInOrder (devices, { "HV-88-EU", "HV-61-US" });
    auto* manager = ReleaseManager::getInstance();
    for (const char* target : { "Studio Show.HVTarget", "Winter Concert.HVTarget", "Band.HVTarget" })
    {
        const auto file = rig.dir.child ("shows").getChildFile (target);
        file.getParentDirectory().createDirectory();
        ReleaseTarget (file.getFullPathName()).save();
        manager->addRecentTarget (file.getFullPathName());
    }
    rig.start();
    auto* page = rig.page;

    hvtest::pumpMessages (30);
    auto front = hvtest::snapshot (*page);
    relui::expectCaptionsWhole (*page, name + " front");
    hvtest::expectTextsClear (*page, (name + " front").toRawUTF8());
    relui::expectPaintedWhole (tr ("Release_Target_Recorded_File"), 22.0f, 80, name);
    EXPECT_EQ (front.getPixelAt (500, 40), juce::Colour (0xFF2D9C64)) << "the front page's top line";
    EXPECT_EQ (front.getPixelAt (500, 40 + 312), juce::Colour (0xFF2D9C64)) << "its line at 312";
    EXPECT_GT (hvtest::countPixels (front, { 375, 40 + 35, 660, 75 }, juce::Colour (0xFF909090)), 100) << "the rows' names";
    hvtest::keepPicture (hvtest::snapshot (*rig.main), "release_page_front_" + name + ".png");

    // The pack view: the band opened, two packs, the first selected with a voice, a kit and a style.
    page->getFrontPage().getRows()[0]->mouseDown (hvtest::mouseEvent (*page->getFrontPage().getRows()[0], { 5.0f, 5.0f }));
    ASSERT_TRUE (rig.waitForJob());
    ASSERT_EQ (page->getView(), releasePacksView);
    rig.createPack ("Strings and Pads");
    rig.importContent (rig.content.voice ("Warm Strings", false, 3));
    rig.importContent (rig.content.kit ("Rock Kit", false, { 36, 38, 42 }));
    rig.importContent (rig.content.style ("Slow Waltz"));
    rig.createPack ("Drums");
    page->getPackList().deselectAll();
    page->getPackList().getTiles()[0]->tileButton.setSelected (true);
    rig.click (page->getCalculateButton());
    ASSERT_TRUE (rig.waitForJob());
    hvtest::pumpMessages (50);
    const auto packs = hvtest::snapshot (*page);
    relui::expectCaptionsWhole (*page, name + " packs");
    EXPECT_EQ (packs.getPixelAt (600, 40), juce::Colour (0xFF2D9C64)) << "the line under the title strip";
    EXPECT_EQ (packs.getPixelAt (600, 90), juce::Colour (0xFF3E3E3E)) << "the line above the lists";
    EXPECT_EQ (packs.getPixelAt (468, 300), juce::Colour (0xFF3E3E3E)) << "the line between the lists";
    EXPECT_EQ (packs.getPixelAt (10, 680 - 30), juce::Colour (0xFF151515)) << "the footer";
    EXPECT_EQ (page->getCalculateButton().getBounds(), juce::Rectangle<int> (340, 40, 32, 50));
    EXPECT_EQ (page->getAllFilter().getBounds(), juce::Rectangle<int> (1110 - 243, 49, 72, 32));
    EXPECT_EQ (page->getNextButton().getBounds(), juce::Rectangle<int> (1110 - 99, 680 - 45, 78, 30));
    EXPECT_EQ (page->getRecentCombo().getBounds(), juce::Rectangle<int> (1110 / 2 - 91, 5, 182, 32));
    EXPECT_GT (hvtest::countPixels (packs, { 5, 80, 320, 2 }, juce::Colour (0xFFBC3D59)), 10) << "the selection's share";
    hvtest::keepPicture (hvtest::snapshot (*rig.main), "release_page_packs_" + name + ".png");

    // The export view with the history.
    rig.click (page->getNextButton());
    ASSERT_TRUE (rig.waitForJob());
    ASSERT_EQ (page->getView(), releaseExportView);
    hvtest::pumpMessages (50);
    relui::expectCaptionsWhole (*page, name + " export");
    hvtest::expectTextsClear (*page, (name + " export").toRawUTF8());
    EXPECT_EQ (page->getExportComponent().getRows().size(), 3u) << "None and two keyboards";
    EXPECT_EQ (page->getBackButton().getBounds(), juce::Rectangle<int> (21, 680 - 45, 78, 30));
    EXPECT_TRUE (page->getTargetLabel().isVisible());
    EXPECT_EQ (page->getTargetLabel().getText(), "Band");
    hvtest::keepPicture (hvtest::snapshot (*rig.main), "release_page_export_" + name + ".png");
}

// A target whose second pack file is gone: the message at the open, the pack
// drawn as missing and selected, and the message of a measurement.
TEST_P (ReleasePagePictures, AMissingPackInEveryLanguage)
{
    REQUIRE_PAGE_DISPLAY();
    const juce::String name (relui::languageNames[GetParam()]);
    PageRig rig;
    rig.language.set (GetParam());
    rig.createTarget ("Winter Concert.HVTarget");
    rig.createPack ("Strings and Pads");
    rig.importContent (rig.content.voice ("Warm Strings", false, 3));
    rig.createPack ("Drums");
    rig.stop();
    ASSERT_TRUE (rig.dir.child ("Drums.HVPack").deleteFile());
    rig.start();
    auto* page = rig.page;

    // Each message box kept as it stands on the screen.
    int boxes = 0;
    rig.boxes.onBox = [&] (const juce::String&) {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* box = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)); box != nullptr && box->isVisible())
            {
                hvtest::keepPicture (hvtest::snapshot (*box), "release_missing_pack_box" + juce::String (++boxes) + "_" + name + ".png");
                break;
            }
    };
    page->openTarget (rig.dir.child ("Winter Concert.HVTarget").getFullPathName());
    ASSERT_TRUE (rig.waitForJob());
    EXPECT_EQ (boxes, 1) << "the message at the open";
    ASSERT_EQ (page->getPackList().getTiles().size(), 2u);
    page->getPackList().deselectAll();
    page->getPackList().getTiles()[1]->tileButton.setSelected (true);
    hvtest::pumpMessages (30);
    relui::expectCaptionsWhole (*page, name + " missing pack");
    EXPECT_TRUE (page->getPackList().getTiles()[1]->showsUnreadPack());
    hvtest::keepPicture (hvtest::snapshot (*rig.main), "release_page_missing_pack_" + name + ".png");

    rig.click (page->getCalculateButton());
    ASSERT_TRUE (rig.waitForJob());
    EXPECT_EQ (boxes, 2) << "the message of the measurement";
    rig.boxes.onBox = nullptr;
}

INSTANTIATE_TEST_SUITE_P (Languages, ReleasePagePictures, ::testing::Range (1, 9), relui::languageName);
} // namespace
