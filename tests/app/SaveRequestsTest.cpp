// Every save request of the program, made as a user makes it, answered with a
// name typed without an extension: the file written carries the extension of
// its kind, so that the program's open choosers (which filter by it) list it
// again. Real windows: the tests skip without a display.
#include "arpeggio/ArpFrontPage.h"
#include "arpeggio/ArpLayer.h"
#include "release/ui/ReleaseMergeExpFilesWindow.h"
#include "release/ui/ReleasePageRig.h"
#include "style/editor/StyleChordLayer.h"
#include "style/editor/StyleLayer.h"
#include "style/editor/StyleOTSLayer.h"
#include "voice/editor/VoiceEditSampleLayer.h"
#include "voice/select/PickerRig.h"

#include <gtest/gtest.h>

namespace
{
using relpage::PageRig;

// The page brought to where it can save, then the save asked for.
struct SaveRequestCase
{
    // Used in the test name and in the check for the one save that does not go through the seam.
    const char* name;
    // The extension of this kind: the written file must end in it, and the chooser's pattern is
    // "*" followed by it.
    const char* extension;
    // Brings the page to where it can save; it may fail with ASSERT, which only returns from
    // itself.
    std::function<void (PageRig&)> prepare;
    std::function<void (PageRig&)> save;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo (const SaveRequestCase& c, std::ostream* os) { *os << c.name; }

// Opens the rig's "Pop" style and settles, so that the style page and its chord and one-touch
// layers have something to save.
void openStyle (PageRig& rig)
{
    ASSERT_TRUE (rig.main->getStylePage()->openFile (rig.content.style ("Pop"), false));
    hvtest::settle();
}

// A target with one pack holding one voice, shown on the Release page.
void targetWithVoice (PageRig& rig)
{
    // Leaves a target holding one pack with one voice imported, shown on the Release page.
    rig.createTarget ("Show.HVTarget");
    rig.createPack ("Band");
    rig.importContent (rig.content.voice ("Lead", false, 3));
    // The pack and content exports below use pack 0 and its first voice, so exactly one pack must
    // exist.
    ASSERT_EQ (rig.target()->getPacks().size(), 1u);
}

const SaveRequestCase saveRequestCases[] = {
    { "voice", ".voi", [] (PageRig& rig) { rig.main->getVoicePage()->createGeneralVoice(); },
      [] (PageRig& rig) { rig.main->getVoicePage()->saveVoice(); } },
    { "kit", ".kit", [] (PageRig& rig) { rig.main->getVoicePage()->createDrumKit(); },
      [] (PageRig& rig) { rig.main->getVoicePage()->saveVoice(); } },
    { "kit_key_export", ".voi",
      [] (PageRig& rig) {
          rig.main->getVoicePage()->createDrumKit();
          // Fills the kit so that key 36 has a sample to export; that export is written as a .voi
          // file.
          voicefix::fillKit (*getCurrentVoice());
      },
      [] (PageRig& rig) { rig.main->getVoicePage()->getSampleArea().exportNote (36); } },
    { "style", ".sty", openStyle, [] (PageRig& rig) { rig.main->getStylePage()->showSaveDialog(); } },
    { "chord_tables", ".scp", openStyle,
      [] (PageRig& rig) { rig.main->getStylePage()->getChordLayer().saveChordTableFile(); } },
    { "one_touch_settings", ".qs", openStyle,
      [] (PageRig& rig) { rig.main->getStylePage()->getOtsLayer().saveOtsFile(); } },
    { "arpeggio", ".arp",
      [] (PageRig& rig) {
          rig.main->setPage (2);
          rig.click (*rig.main->getArpeggioPage()->getFrontPage()->getStepButton());
      },
      [] (PageRig& rig) { rig.main->getArpeggioPage()->showSaveDialog(); } },
    { "new_target", ".HVTarget", [] (PageRig&) {},
      [] (PageRig& rig) { rig.click (*rig.page->getFrontPage().getNewTile()); } },
    { "target_saved_as", ".HVTarget", [] (PageRig& rig) { rig.createTarget ("Show.HVTarget"); },
      [] (PageRig& rig) { rig.click (rig.page->getSaveAsButton()); } },
    { "new_pack", ".HVPack", [] (PageRig& rig) { rig.createTarget ("Show.HVTarget"); },
      [] (PageRig& rig) { rig.page->menuItemChosen (10); } },
    { "pack_export", ".HVPack", targetWithVoice,
      [] (PageRig& rig) { rig.page->getPackList().exportPack (rig.target()->getPacks()[0]); } },
    { "content_export", ".voi", targetWithVoice,
      [] (PageRig& rig) {
          // Exports the first voice file of pack 0 under the .voi kind.
          rig.page->getContentList().exportEntry ({ rig.target()->getPacks()[0]->getVoices()->getFiles()[0], ".voi" });
      } },
    { "expansion_file", ".mpk",
      [] (PageRig& rig) {
          targetWithVoice (rig);
          rig.click (rig.page->getNextButton());
          // The Export button is clicked only after the job started by Next has finished.
          ASSERT_TRUE (rig.waitForJob());
      },
      [] (PageRig& rig) { rig.click (rig.page->getExportButton()); } },
    { "merge_result", ".mpk",
      [] (PageRig& rig) {
          rig.click (rig.page->getMergeButton());
          auto* window = relpage::shownDialog<ReleaseMergeExpFilesWindow> (*rig.main);
          ASSERT_NE (window, nullptr);
          // Sets the merge's work folder and result file as a finished merge would have them.
          window->setWorkPaths (rig.dir.child ("merge").getFullPathName(),
                                rig.dir.child ("merged.mpk").getFullPathName());
          // What a finished merge leaves for the save to take.
          ASSERT_TRUE (rig.dir.child ("merged.mpk").replaceWithText ("merged"));
      },
      [] (PageRig& rig) {
          // Reports the merge as finished, which leads to the save request.
          relpage::shownDialog<ReleaseMergeExpFilesWindow> (*rig.main)->afterMergeMpks (true, InstrumentInfo(), {});
      } },
    { "voice_list_export", ".xml", [] (PageRig&) {},
      [] (PageRig& rig) {
          // This export asks through a chooser of its own, not the seam.
          const auto typed = rig.dir.child ("saved").getChildFile ("First");
          // Replaces the chooser with one that returns the typed name without an extension; the
          // file must still be written as First.xml.
          rig.main->chooseExportTarget = [typed] (bool, const juce::File&) { return typed; };
          rig.main->exportMidiDeviceXml();
      } },
};

class SaveRequests : public ::testing::TestWithParam<SaveRequestCase>
{
protected:
    void TearDown() override
    {
        // The rig is destroyed before the voice services are shut down.
        rig.reset();
        shutdownVoiceServices();
    }

    // Provides the built-in voice table for the whole test.
    pickerrig::ScopedBuiltInVoiceTable voices;
    std::unique_ptr<PageRig> rig;
};

TEST_P (SaveRequests, ANameTypedWithoutExtensionIsWrittenWithIt)
{
    REQUIRE_PAGE_DISPLAY();
    const auto& c = GetParam();
    // Resets the shared current voice so that edits from earlier tests do not change what is
    // saved.
    getCurrentVoice()->resetVoice (false, false, true);
    rig = std::make_unique<PageRig>();
    c.prepare (*rig);
    // An ASSERT that fails inside prepare only returns from prepare, so the test must check for
    // the fatal failure here.
    ASSERT_FALSE (HasFatalFailure());

    const auto folder = rig->dir.child ("saved");
    ASSERT_TRUE (folder.createDirectory());
    // The count from before the save shows whether this save went through the dialog seam.
    const auto requestsBefore = rig->dialogs.requests.size();
    // The answer is queued before the save, so the seam finds it when the save asks.
    rig->dialogs.answer (folder.getChildFile ("First"));
    c.save (*rig);

    const auto written = folder.getChildFile (juce::String ("First") + c.extension);
    // Some saves finish in jobs, so the file is given up to 60 seconds to appear.
    EXPECT_TRUE (hvtest::pumpUntil ([&] { return written.existsAsFile(); }, 60000))
        << "nothing at " << written.getFullPathName() << "; boxes: " << rig->boxes.seen.joinIntoString (" | ");
    rig->waitForJob();
    EXPECT_FALSE (folder.getChildFile ("First").exists());
    // The folder must hold exactly the one file with the extension, and no file without it.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1);
    if (rig->dialogs.requests.size() > requestsBefore)
    {
        const auto& request = rig->dialogs.requests.back();
        EXPECT_TRUE (request.save);
        // For example, the target saves must have asked with the pattern "*.HVTarget".
        EXPECT_EQ (request.patterns, juce::String ("*") + c.extension);
    }
    else
    {
        // Only the voice list export may save without a request through the seam.
        EXPECT_STREQ (c.name, "voice_list_export") << "every other save goes through the seam";
    }
}

INSTANTIATE_TEST_SUITE_P (EveryRequest, SaveRequests, ::testing::ValuesIn (saveRequestCases),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
