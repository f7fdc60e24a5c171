// The merge window over a plain window, used as a user would: the list of two
// to five expansion files, the instrument-information choice, MERGE running
// the merge job behind its progress window, the save chooser (asking before
// it replaces a file), a cancelled save, a failed merge and a failed move.
// The work paths mirror the program's layout below a folder of the test's
// own. Pictures in all eight languages are kept in HV_SNAPSHOT_DIR when set.
#include "release/ui/ReleaseMergeExpFilesWindow.h"

#include "release/model/ExpansionFixtures.h"
#include "release/model/InstrumentInfoFixtures.h"
#include "release/ui/ReleaseWindowRig.h"
#include "shared/AppFolders.h"
#include "shared/FolderSettings.h"
#include "support/ChooserStandIn.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using namespace hvtest;
using namespace relui;

namespace
{
// The window, keeping the record each merge result came with.
class RecordingMergeWindow : public ReleaseMergeExpFilesWindow
{
public:
    // Records each result and its instrument record, then calls the base class so the alerts and
    // the save that follow a merge still happen. merge() waits on the growth of results.
    void afterMergeMpks (bool ok, InstrumentInfo info, ReleaseTexts problemLines) override
    {
        results.push_back (ok);
        infos.push_back (info);
        ReleaseMergeExpFilesWindow::afterMergeMpks (ok, info, problemLines);
    }
    std::vector<bool> results;
    std::vector<InstrumentInfo> infos;
};

// Two small exports as the export job writes them (each with its pack on
// bank LSB 0), made once for the whole run.
struct Exports
{
    // Builds the two input exports: a has one voice and one style, b has one voice and one kit on
    // notes 36 and 38, each pack on bank LSB 0. Their content folder is needed only while they are
    // built.
    Exports()
    {
        expfx::ContentFolder content;
        a = write ("a.mpk", expfx::makePacks ({ { "Strings", 0, { { "Violin", content.voice ("violin", false, 1) } }, {},
                                                   { { "Waltz", content.style ("waltz") } }, {}, {} } }));
        b = write ("b.mpk", expfx::makePacks ({ { "Drums", 0, { { "Warm", content.voice ("warm", false, 3) } },
                                                   { { "Rock", content.kit ("rock", false, { 36, 38 }) } }, {}, {}, {} } }));
    }

    // Builds one export with the default instrument record into the shared folder; build returns 0
    // on success, and the path is returned for tests to add.
    juce::String write (const juce::String& name, const expfx::Packs& packs) const
    {
        expfx::Measured measured (packs);
        EXPECT_TRUE (measured.built);
        const auto out = dir.child (name).getFullPathName();
        EXPECT_EQ (measured.build (out, InstrumentInfo(), dir.child ("work").getFullPathName()), 0);
        return out;
    }

    // The function-local static is built on the first call and kept for the rest of the run, so
    // each test reuses the same two files instead of building them again.
    static const Exports& get()
    {
        static const Exports exports;
        return exports;
    }

    TempDir dir;
    juce::String a, b;
};

// Looks through the desktop's top-level components for a visible alert window named with the merge
// wait title; merge() uses it to know when the progress window has closed.
bool progressWindowShown()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* w = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i));
            w != nullptr && w->isVisible() && w->getName() == tr ("Release_Export_Bin_Wait_Title"))
            return true;
    return false;
}

class MergeRig
{
public:
    MergeRig()
    {
        // Every work path sits below the test's own folder. setWorkPaths points the window's merge
        // folder and result file there before it is shown, so no merge touches the program's real
        // folders.
        folders = AppFolders::build (dir.child ("data"), dir.child ("tmp"), dir.child ("docs"));
        window = new RecordingMergeWindow();
        window->setWorkPaths (folders.TempMergeFolder, folders.TempMergeResultFile);
        dialog = showOverlayDialogOver (&plain.getWindow(), window, true, {}, juce::Justification::centred, false);
        EXPECT_NE (dialog, nullptr);
    }

    // Like the export rig's import: the chooser gets its answer first, then Add is pressed, and
    // Add asks the chooser during the press.
    void add (const juce::String& path)
    {
        chooser.answer (juce::File (path));
        clickOn (plain.getWindow(), window->getAddButton());
    }
    // MERGE, then waits for the result and the progress window to go.
    void merge()
    {
        // Counting the results taken before the press lets one rig merge several times and wait
        // only for the new result.
        const auto before = window->results.size();
        clickOn (plain.getWindow(), window->getMergeButton());
        // The wait needs both the new result and the closing of the progress window, for up to
        // 120000 ms; the pump after it delivers the alert or save request that the result posts.
        ASSERT_TRUE (pumpUntil ([&] { return window->results.size() > before && ! progressWindowShown(); }, 120000));
        pumpMessages (20);
    }
    std::vector<juce::String> rowStems() const
    {
        std::vector<juce::String> stems;
        for (const auto& row : window->getRows())
            stems.push_back (row->getFileStem());
        return stems;
    }

    // dir is declared first because folders is built from it; the window pointer is set in the
    // constructor after the dialog layout.
    TempDir dir;
    AppFolders folders;
    ChooserStandIn chooser;
    PlainWindow plain;
    RecordingMergeWindow* window = nullptr;
    CustomDialogComponent* dialog = nullptr;
};

class MergeWindow : public WindowTest
{
};

TEST_F (MergeWindow, TheMergeResultIsAFileOfTheProgramsOwnByDefault)
{
    ReleaseMergeExpFilesWindow window;
    // By default the merge result is the program's own temporary result file, outside the export
    // work folder, so a merge cannot overwrite files an export left there.
    EXPECT_EQ (window.getMergeOutputPath(), AppFolders::get().TempMergeResultFile);
    EXPECT_FALSE (juce::File (window.getMergeOutputPath()).isAChildOf (juce::File (AppFolders::get().TempExportFolder)));
    EXPECT_NE (window.getMergeOutputPath(), AppFolders::get().TempExportFolder);
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (0, 0, 800, 500));
    EXPECT_EQ (window.getInfoLabel().getText(), tr ("Release_Export_None_Dev_File"));
    EXPECT_TRUE (window.getAddButton().isEnabled());
    EXPECT_FALSE (window.getRemoveButton().isEnabled());
}

TEST_F (MergeWindow, TheAddButtonStopsAtFiveFilesAndRemovingOneFreesIt)
{
    REQUIRE_DISPLAY();
    MergeRig rig;
    const auto& exports = Exports::get();
    // Alternating a and b until the list holds five, the most the window takes; after that Add is
    // disabled.
    for (int i = 0; i < 5; ++i)
        rig.add (i % 2 == 0 ? exports.a : exports.b);
    EXPECT_EQ (rig.rowStems(), (std::vector<juce::String> { "a", "b", "a", "b", "a" }));
    EXPECT_FALSE (rig.window->getAddButton().isEnabled());
    EXPECT_EQ (rig.window->getSelectedRow(), 4) << "the file added last is chosen";
    EXPECT_TRUE (rig.window->getRows()[4]->selected);
    // Row 4, the fifth, starts at y 300 and is 40 high.
    EXPECT_EQ (rig.window->getRows()[4]->getBounds(), juce::Rectangle<int> (200, 300, 430, 40));
    ASSERT_EQ (rig.chooser.requests.size(), 5u);
    EXPECT_EQ (rig.chooser.requests[0].title, tr ("Open_File"));
    EXPECT_EQ (rig.chooser.requests[0].patterns, "*.mpk;*.dpk");
    EXPECT_FALSE (rig.chooser.requests[0].save);

    // A disabled add button asks for nothing.
    clickOn (rig.plain.getWindow(), rig.window->getAddButton());
    // Still five requests: the disabled Add button never reached the chooser.
    EXPECT_EQ (rig.chooser.requests.size(), 5u);

    clickOn (rig.plain.getWindow(), *rig.window->getRows()[1]);
    EXPECT_EQ (rig.window->getSelectedRow(), 1);
    EXPECT_FALSE (rig.window->getRows()[4]->selected);
    // Row 1 is removed, so the stems go from a, b, a, b, a to a, a, b, a. No row stays chosen, and
    // Remove is disabled again until another is picked.
    clickOn (rig.plain.getWindow(), rig.window->getRemoveButton());
    EXPECT_EQ (rig.rowStems(), (std::vector<juce::String> { "a", "a", "b", "a" }));
    EXPECT_TRUE (rig.window->getAddButton().isEnabled());
    EXPECT_EQ (rig.window->getSelectedRow(), -1);
    EXPECT_FALSE (rig.window->getRemoveButton().isEnabled());

    // A cancelled chooser adds nothing.
    rig.chooser.cancel();
    clickOn (rig.plain.getWindow(), rig.window->getAddButton());
    EXPECT_EQ (rig.window->getFiles().size(), 4u);
}

TEST_F (MergeWindow, OneFileIsTooFewAndRunsNothing)
{
    REQUIRE_DISPLAY();
    MergeRig rig;
    rig.add (Exports::get().a);
    clickOn (rig.plain.getWindow(), rig.window->getMergeButton());
    ASSERT_TRUE (pumpUntil ([] { return openAlertWindow() != nullptr; }, 4000));
    EXPECT_EQ (openBox(), boxText (tr ("Error"), tr ("Release_Mpks_Selected_Too_few")));
    // No result was recorded, so with one file the job never started.
    EXPECT_TRUE (rig.window->results.empty());
}

TEST_F (MergeWindow, TwoExportsMergeWithTheDefaultsAndTheSaveReplacesTheChosenFile)
{
    REQUIRE_DISPLAY();
    MergeRig rig;
    const auto& exports = Exports::get();
    // What an export left in its work folder stays as it was.
    writeText (juce::File (rig.folders.TempExportFolder).getChildFile ("Voc"), "left by an export");
    const auto exportWork = treeOf (juce::File (rig.folders.TempExportFolder));
    rig.add (exports.a);
    rig.add (exports.b);

    // The stand-in answers the save chooser, after keeping what the job wrote.
    const auto chosen = rig.dir.child ("saved/merged.mpk");
    writeText (chosen, "an earlier file");
    std::string written;
    std::vector<FileChoiceRequest> saves;
    {
        ScopedFileChooserStandIn save ([&] (const FileChoiceRequest& request, FileChoiceCallback done) {
            saves.push_back (request);
            written = readText (juce::File (rig.window->getMergeOutputPath()));
            done (chosen);
        });
        rig.merge();
    }

    ASSERT_EQ (rig.window->results, std::vector<bool> { true });
    EXPECT_EQ (rig.window->infos[0], InstrumentInfo()) << "no instrument file chosen: the built-in record";
    ASSERT_EQ (saves.size(), 1u);
    EXPECT_TRUE (saves[0].save) << "a save request asks before it replaces a file";
    EXPECT_EQ (saves[0].title, tr ("Save_File"));
    EXPECT_EQ (saves[0].patterns, "*.mpk");
    EXPECT_GT (written.size(), 1000u);
    EXPECT_EQ (readText (chosen), written);
    // After a successful save, neither the result file nor the merge work folder is left behind.
    EXPECT_FALSE (juce::File (rig.window->getMergeOutputPath()).exists());
    EXPECT_FALSE (juce::File (rig.folders.TempMergeFolder).exists());
    EXPECT_EQ (treeOf (juce::File (rig.folders.TempExportFolder)), exportWork);
    EXPECT_EQ (juce::File (getReleaseMpkFolder()), chosen.getParentDirectory());
    ASSERT_TRUE (pumpUntil ([] { return openAlertWindow() != nullptr; }, 4000));
    EXPECT_EQ (openBox(), boxText ({}, tr ("Release_Mpks_Merge_Succeed")));

    // The saved file is a whole expansion file of both inputs.
    expfx::SplitParts merged (chosen.getFullPathName(), rig.dir.child ("split"));
    expfx::SplitParts a (exports.a, rig.dir.child ("splitA")), b (exports.b, rig.dir.child ("splitB"));
    ASSERT_TRUE (merged.ok && a.ok && b.ok);
    // After the same 18 is taken off each size, the merged voice part equals the sum of the two
    // inputs' parts, so nothing from either input was dropped.
    EXPECT_EQ (merged.voiceInfo.size() - 18, (a.voiceInfo.size() - 18) + (b.voiceInfo.size() - 18));
}

TEST_F (MergeWindow, TheSameFileTwiceIsMergedTwiceWithTheChosenInstrument)
{
    REQUIRE_DISPLAY();
    MergeRig rig;
    const auto& exports = Exports::get();
    const auto mifFile = mif::write (rig.dir.child ("keyboards/Stage-EU.mif"), mif::record ("Stage", "EU", 4096));
    rig.chooser.answer (juce::File (mifFile));
    // Choosing the instrument file first, so its record, with 4096 blocks, travels with the merge
    // result in place of the built-in record.
    clickOn (rig.plain.getWindow(), rig.window->getInstrumentInfoButton());
    EXPECT_EQ (rig.window->getInfoLabel().getText(), "Stage-EU");
    EXPECT_EQ (rig.window->getRecordPath(), mifFile);
    EXPECT_EQ (rig.chooser.requests.back().patterns, "*.mif");

    rig.add (exports.a);
    // The same file added twice gives two rows, and both copies are merged; the check below
    // expects twice the single file's voice part.
    rig.add (exports.a);
    EXPECT_EQ (rig.rowStems(), (std::vector<juce::String> { "a", "a" }));
    const auto chosen = rig.dir.child ("twice.mpk");
    rig.chooser.answer (chosen);
    rig.merge();

    ASSERT_EQ (rig.window->results, std::vector<bool> { true });
    EXPECT_EQ (rig.window->infos[0].flashBlockCount, 4096u);
    expfx::SplitParts merged (chosen.getFullPathName(), rig.dir.child ("split"));
    expfx::SplitParts single (exports.a, rig.dir.child ("splitA"));
    ASSERT_TRUE (merged.ok && single.ok);
    EXPECT_EQ (merged.voiceInfo.size() - 18, 2 * (single.voiceInfo.size() - 18)) << "both copies are in it";
}

TEST_F (MergeWindow, AnUnreadableInstrumentFileKeepsTheRecordChosenBefore)
{
    REQUIRE_DISPLAY();
    MergeRig rig;
    const auto good = mif::write (rig.dir.child ("Stage-EU.mif"), mif::record ("Stage", "EU", 4096));
    rig.chooser.answer (juce::File (good));
    clickOn (rig.plain.getWindow(), rig.window->getInstrumentInfoButton());

    writeText (rig.dir.child ("bad.mif"), "no");
    rig.chooser.answer (rig.dir.child ("bad.mif"));
    // A file that cannot be read raises the read-error alert. The missing file after it raises the
    // not-found alert. Neither replaces the Stage-EU record chosen first.
    clickOn (rig.plain.getWindow(), rig.window->getInstrumentInfoButton());
    ASSERT_TRUE (pumpUntil ([] { return openAlertWindow() != nullptr; }, 4000));
    EXPECT_EQ (openBox(), boxText (tr ("Error"), tr ("Release_Warning_Export_Read_Dev_File_Error_Message")));
    closeAllAlertWindows();

    rig.chooser.answer (rig.dir.child ("missing.mif"));
    clickOn (rig.plain.getWindow(), rig.window->getInstrumentInfoButton());
    ASSERT_TRUE (pumpUntil ([] { return openAlertWindow() != nullptr; }, 4000));
    EXPECT_EQ (openBox(), boxText (tr ("Error"), tr ("File_Not_Exist")));

    EXPECT_EQ (rig.window->getRecord().flashBlockCount, 4096u);
    EXPECT_EQ (rig.window->getRecordPath(), good);
    EXPECT_EQ (rig.window->getInfoLabel().getText(), "Stage-EU");
}

TEST_F (MergeWindow, AFailedMergeShowsItsTextsOneALine)
{
    REQUIRE_DISPLAY();
    MergeRig rig;
    // Calling the result handler directly with three problem lines. Each is put on its own line
    // after the failure text, joined by "\r\n".
    rig.window->afterMergeMpks (false, InstrumentInfo(), { "first", "second", "third" });
    ASSERT_TRUE (pumpUntil ([] { return openAlertWindow() != nullptr; }, 4000));
    EXPECT_EQ (openBox(), boxText (tr ("Error"), tr ("Release_Mpks_Merge_Failed") + "\r\nfirst\r\nsecond\r\nthird"));
    closeAllAlertWindows();

    // A real failure: inputs that are no expansion files; nothing is offered for saving.
    writeText (rig.dir.child ("x.mpk"), "not an expansion file");
    rig.add (rig.dir.child ("x.mpk").getFullPathName());
    rig.add (rig.dir.child ("x.mpk").getFullPathName());
    const auto asked = rig.chooser.requests.size();
    rig.merge();
    EXPECT_EQ (rig.window->results.back(), false);
    EXPECT_EQ (rig.chooser.requests.size(), asked);
    ASSERT_TRUE (pumpUntil ([] { return openAlertWindow() != nullptr; }, 4000));
    // For a bad input, the alert adds the file-error text with the input's path between its two
    // parts, then the hint on the next line after "\n".
    EXPECT_EQ (openBox(), boxText (tr ("Error"), tr ("Release_Mpks_Merge_Failed") + "\r\n" + tr ("Release_Warning_File_Error_Part1")
                                                     + rig.dir.child ("x.mpk").getFullPathName()
                                                     + tr ("Release_Warning_File_Error_Part2") + "\n"
                                                     + tr ("Release_Mpk_Not_Expansion_Hint")));
    EXPECT_FALSE (juce::File (rig.window->getMergeOutputPath()).exists());
}

TEST_F (MergeWindow, ADamagedForeignOrPipedInputIsNamedWithWhyAndNoSaveIsOffered)
{
    REQUIRE_DISPLAY();
    const auto exported = readText (juce::File (Exports::get().a));
    const struct
    {
        const char* what;
        std::function<juce::String (const TempDir&)> make;
        const char* reason;
    } cases[] = {
        { "a file cut short", [&] (const TempDir& d) {
              // Cut before its music part: the parts its header gives are not all there.
              const auto musicOffset = (size_t) juce::ByteOrder::littleEndianInt (exported.data() + 8);
              writeText (d.child ("inputs/cut.mpk"), exported.substr (0, musicOffset / 2));
              return d.child ("inputs/cut.mpk").getFullPathName();
          }, "File_Cut_Short_Hint" },
        { "random bytes named .mpk", [] (const TempDir& d) {
              // A fixed seed, so the same 1000 bytes are written on every run.
              juce::Random random (7);
              juce::MemoryBlock noise (1000);
              random.fillBitsRandomly (noise.getData(), noise.getSize());
              static_cast<char*> (noise.getData())[0] = 'R';
              d.child ("inputs").createDirectory();
              d.child ("inputs/noise.mpk").replaceWithData (noise.getData(), noise.getSize());
              return d.child ("inputs/noise.mpk").getFullPathName();
          }, "Release_Mpk_Not_Expansion_Hint" },
        { "a named pipe named .mpk", [] (const TempDir& d) {
              d.child ("inputs").createDirectory();
              // mkfifo makes a named pipe with mode 0600. It is not a regular file, and the
              // expected reason is the not-plain-file hint.
              EXPECT_EQ (::mkfifo (d.child ("inputs/pipe.mpk").getFullPathName().toRawUTF8(), 0600), 0);
              return d.child ("inputs/pipe.mpk").getFullPathName();
          }, "Release_Mpk_Not_Plain_File_Hint" },
    };
    for (const auto& c : cases)
    {
        // A fresh rig for each case, so every case has its own folder, chooser answers and empty
        // results.
        MergeRig rig;
        const auto input = c.make (rig.dir);
        rig.add (Exports::get().a);
        rig.add (input);
        const auto inputs = rig.dir.child ("inputs");
        // A snapshot of the inputs before the merge; comparing it afterwards shows the failed
        // merge did not change any input.
        const auto tree = treeOf (inputs);
        const auto asked = rig.chooser.requests.size();
        rig.merge();
        EXPECT_EQ (rig.window->results.back(), false) << c.what;
        // No save request is made after a failed merge, so there is never a result on offer.
        EXPECT_EQ (rig.chooser.requests.size(), asked) << c.what << ": no save is offered";
        ASSERT_TRUE (pumpUntil ([] { return openAlertWindow() != nullptr; }, 4000)) << c.what;
        EXPECT_EQ (openBox(), boxText (tr ("Error"), tr ("Release_Mpks_Merge_Failed") + "\r\n" + tr ("Release_Warning_File_Error_Part1")
                                                         + input + tr ("Release_Warning_File_Error_Part2") + "\n" + tr (c.reason)))
            << c.what;
        closeAllAlertWindows();
        EXPECT_TRUE (treeOf (inputs) == tree) << c.what << ": the input stays as it was";
        EXPECT_FALSE (juce::File (rig.folders.TempMergeFolder).exists()) << c.what;
    }
}

TEST_F (MergeWindow, ACancelledSaveDiscardsTheResultAndAFailedMoveKeepsTheFileThere)
{
    REQUIRE_DISPLAY();
    MergeRig rig;
    const auto& exports = Exports::get();
    rig.add (exports.a);
    rig.add (exports.b);

    // With the save cancelled, the merge still reports success, but its result file is removed and
    // no alert follows, even after 50 pumped messages.
    rig.chooser.cancel();
    rig.merge();
    ASSERT_EQ (rig.window->results, std::vector<bool> { true });
    EXPECT_FALSE (juce::File (rig.window->getMergeOutputPath()).exists());
    pumpMessages (50);
    EXPECT_EQ (openAlertWindow(), nullptr);

    const auto locked = rig.dir.child ("locked");
    writeText (locked.getChildFile ("merged.mpk"), "an earlier file");
    {
        // The merge runs inside the lock, so moving the result onto the chosen file fails. The
        // earlier file keeps its text, and the result file is removed as well.
        Unwritable unwritable (locked);
        if (! unwritable.isApplied())
            GTEST_SKIP() << "cannot make a folder unwritable here";
        rig.chooser.answer (locked.getChildFile ("merged.mpk"));
        rig.merge();
    }
    ASSERT_TRUE (pumpUntil ([] { return openAlertWindow() != nullptr; }, 4000));
    EXPECT_EQ (openBox(), boxText (tr ("Error"), tr ("Release_Mpks_Merge_Failed")));
    EXPECT_EQ (readText (locked.getChildFile ("merged.mpk")), "an earlier file");
    EXPECT_FALSE (juce::File (rig.window->getMergeOutputPath()).exists());
}

class MergeWindowPictures : public WindowPictureTest
{
};

TEST_P (MergeWindowPictures, WithFilesAndAnInstrumentInEveryLanguage)
{
    REQUIRE_DISPLAY();
    const juce::String name (languageNames[GetParam()]);
    MergeRig rig;
    // The first picture is of the empty window; the second is taken after an instrument file, two
    // exports and a chosen row 0 are added.
    expectCaptionsWhole (*rig.dialog, name);
    expectTextsClear (*rig.dialog, name.toRawUTF8());
    keepPicture (rig.plain.picture(), "release_merge_empty_" + name + ".png");

    rig.chooser.answer (juce::File (mif::write (rig.dir.child ("HV-88-EU.mif"), mif::record ("HV-88", "EU"))));
    clickOn (rig.plain.getWindow(), rig.window->getInstrumentInfoButton());
    rig.add (Exports::get().a);
    rig.add (Exports::get().b);
    clickOn (rig.plain.getWindow(), *rig.window->getRows()[0]);
    expectCaptionsWhole (*rig.dialog, name);
    expectTextsClear (*rig.dialog, name.toRawUTF8());
    keepPicture (rig.plain.picture(), "release_merge_" + name + ".png");
}

// Parameters 1 to 8, one picture set for each of the eight languages.
INSTANTIATE_TEST_SUITE_P (Languages, MergeWindowPictures, ::testing::Range (1, 9), languageName);
} // namespace
