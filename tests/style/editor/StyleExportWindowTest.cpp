// The export dialog as a user meets it from the Style page's export button:
// the files written into a new folder named after the style and the time (a
// clock set by the test), the boxes, the folder chooser, the failures, and a
// picture of the dialog.
#include "StylePageRig.h"

#include "style/editor/StyleExportWindow.h"

using namespace stylepage;
using hvtest::tr;

namespace
{
// The fixed value the test's clock returns, so the export folder names are known in advance.
const std::string stamp = "20240305143007";

// Keeps the source styles and the exports in separate folders under the test directory.
class ExportWindowTest : public StylePageTest
{
protected:
    // Opens the style and the export dialog with the test's clock; exports go to out.
    StyleExportWindow* openExport (std::initializer_list<const char*> sections = { "Intro A", "Main A", "Ending A" },
                                   const juce::String& name = "Pop.sty")
    {
        // createDirectory also succeeds when the folder already exists, so openExport can run more
        // than once in one test.
        EXPECT_TRUE (styles.createDirectory() && out.createDirectory());
        // The container is written only on the first call; later calls reopen the same file.
        if (! styles.getChildFile (name).exists())
            writeContainer (styles.getChildFile (name), sections);
        EXPECT_TRUE (page->openFile (styles.getChildFile (name).getFullPathName(), false));
        // Points the style folder setting at out; the dialog's folder label is then expected to
        // show it.
        setStyFolder (out.getFullPathName());
        click (*page->getExportButton());
        auto* window = openDialog<StyleExportWindow>();
        // The clock is replaced only when a dialog opened; a null return is left for the caller's
        // ASSERT to report.
        if (window != nullptr)
            window->setClock ([] { return stamp; });
        return window;
    }

    // Returns the names of the plain files directly inside the folder, sorted case-sensitively
    // (sort(false)), so comparisons do not depend on directory order.
    juce::StringArray filesIn (const juce::File& folder) const
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    juce::File styles = dir.child ("Styles"), out = dir.child ("Out");
};
} // namespace

TEST_F (ExportWindowTest, OkWritesTheThreeFilesIntoANewFolderNamedAfterStyleAndTime)
{
    REQUIRE_DISPLAY();
    auto* window = openExport();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getFolderLabel()->getText(), out.getFullPathName());
    for (const auto kind : { StyleExportWindow::midiFile, StyleExportWindow::chordFile, StyleExportWindow::oneTouchFile })
        EXPECT_TRUE (window->getCheckBox (kind)->getToggleState());

    click (*window->getOkButton());
    // The folder name is the style's name without its extension, a dash, then the stamp.
    const auto folder = out.getChildFile ("Pop-20240305143007");
    EXPECT_EQ (filesIn (folder), juce::StringArray ({ "Pop.mid", "Pop.qs", "Pop.scp" }));
    EXPECT_TRUE (boxText().contains (tr ("Save_Success")));
    // A successful export closes the dialog.
    EXPECT_EQ (openDialog<StyleExportWindow>(), nullptr);

    // Reads each file back: the MIDI file as a style with its required sections, the .qs file
    // through loadOtsFile and the .scp file through loadCasmFile.
    StyleData back;
    EXPECT_EQ (back.load (folder.getChildFile ("Pop.mid").getFullPathName(), true), 0);
    EXPECT_TRUE (back.hasRequiredSections());
    EXPECT_TRUE (back.loadOtsFile (folder.getChildFile ("Pop.qs").getFullPathName()));
    EXPECT_TRUE (back.loadCasmFile (folder.getChildFile ("Pop.scp").getFullPathName()));
}

// Unticking MIDI and chord keeps OK enabled while one box is still ticked. Unticking the last box
// disables OK, and ticking it again enables it. Only Pop.qs, the one-touch file, is then written.
TEST_F (ExportWindowTest, OnlyTheTickedFilesAreWrittenAndOkWaitsForATick)
{
    auto* window = openExport();
    ASSERT_NE (window, nullptr);
    click (*window->getCheckBox (StyleExportWindow::midiFile));
    click (*window->getCheckBox (StyleExportWindow::chordFile));
    EXPECT_FALSE (window->getCheckBox (StyleExportWindow::midiFile)->getToggleState());
    EXPECT_TRUE (window->getOkButton()->isEnabled());

    click (*window->getCheckBox (StyleExportWindow::oneTouchFile));
    EXPECT_FALSE (window->getOkButton()->isEnabled());
    click (*window->getCheckBox (StyleExportWindow::oneTouchFile));
    EXPECT_TRUE (window->getOkButton()->isEnabled());

    click (*window->getOkButton());
    EXPECT_EQ (filesIn (out.getChildFile ("Pop-20240305143007")), juce::StringArray ({ "Pop.qs" }));
}

TEST_F (ExportWindowTest, AFailingMidiFileStillWritesTheOthersThenWarns)
{
    REQUIRE_DISPLAY();
    auto* window = openExport();
    ASSERT_NE (window, nullptr);
    // Without a setup part the MIDI export refuses.
    page->getStyle()->common.reset();
    click (*window->getOkButton());
    // The export carries on past the MIDI failure and writes the other two files, then warns
    // Save_Failed and leaves the dialog open.
    EXPECT_EQ (filesIn (out.getChildFile ("Pop-20240305143007")), juce::StringArray ({ "Pop.qs", "Pop.scp" }));
    EXPECT_TRUE (boxText().contains (tr ("Save_Failed")));
    EXPECT_NE (openDialog<StyleExportWindow>(), nullptr);
}

// Unlike the MIDI failure, a missing ending is caught before anything is written: not even the
// stamped folder appears under out.
TEST_F (ExportWindowTest, AStyleWithoutAnEndingWarnsAndWritesNothing)
{
    REQUIRE_DISPLAY();
    auto* window = openExport();
    ASSERT_NE (window, nullptr);
    page->getStyle()->findSection ("Ending A")->midi.reset();
    click (*window->getOkButton());
    EXPECT_TRUE (boxText().contains (tr ("Save_Failed")));
    EXPECT_TRUE (boxText().contains (tr ("Error")));
    EXPECT_TRUE (out.findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
    EXPECT_NE (openDialog<StyleExportWindow>(), nullptr);
}

// Both exports get the same stamp, so the second folder takes a "(1)" suffix instead of writing
// into the first one.
TEST_F (ExportWindowTest, TwoExportsInOneSecondGiveTwoFolders)
{
    for (int i = 0; i < 2; ++i)
    {
        auto* window = openExport();
        ASSERT_NE (window, nullptr);
        click (*window->getOkButton());
        // Closes the success box so the next openExport starts with no alert on screen.
        hvtest::closeAllAlertWindows();
    }
    EXPECT_EQ (filesIn (out.getChildFile ("Pop-20240305143007")).size(), 3);
    EXPECT_EQ (filesIn (out.getChildFile ("Pop-20240305143007(1)")).size(), 3);
}

TEST_F (ExportWindowTest, BrowseTakesTheChosenFolderAndCancelWritesNothing)
{
    // Answers the folder chooser in place of the system dialog and records each request it gets.
    ChooserStandIn chooser;
    auto* window = openExport();
    ASSERT_NE (window, nullptr);
    const auto elsewhere = dir.child ("Elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    chooser.answer (elsewhere);
    click (*window->getBrowseButton());
    ASSERT_EQ (chooser.requests.size(), 1u);
    EXPECT_TRUE (chooser.requests[0].chooseFolder);
    EXPECT_EQ (chooser.requests[0].title, tr ("Choose_Folder"));
    EXPECT_EQ (window->getFolderLabel()->getText(), elsewhere.getFullPathName());
    // The chosen folder is also stored as the style folder setting, not only shown in the label.
    EXPECT_EQ (getStyFolder(), elsewhere.getFullPathName());
    // A dismissed chooser keeps the folder.
    click (*window->getBrowseButton());
    EXPECT_EQ (window->getFolderLabel()->getText(), elsewhere.getFullPathName());

    // Cancel closes the dialog, and the chosen folder stays empty.
    click (*window->getCancelButton());
    EXPECT_EQ (openDialog<StyleExportWindow>(), nullptr);
    EXPECT_TRUE (elsewhere.findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
}

// Unlike proposedSavePath, a name with no dot is kept whole. With several dots, only the last dot
// and what follows it are dropped, and backslash paths are split the same way.
TEST (StyleExportFolder, IsNamedAfterTheStyleFileAndTheTime)
{
    const std::pair<const char*, const char*> cases[] = {
        { "D:\\Styles\\Pop.sty", "Pop-20240305143007" },
        { "/s/My.Style.prs", "My.Style-20240305143007" },
        { "/s/Ballad", "Ballad-20240305143007" }, // no "." : the whole name
    };
    for (const auto& [path, folder] : cases)
        EXPECT_EQ (StyleExportWindow::folderName (path, stamp), juce::String (folder)) << path;
}

TEST_F (ExportWindowTest, APictureOfTheDialog)
{
    REQUIRE_DISPLAY();
    for (const int languageIndex : { 1, 2 })
    {
        language.set (languageIndex);
        auto* window = openExport();
        ASSERT_NE (window, nullptr);
        // As a click ends, without the pressed look a click leaves for a moment.
        window->buttonClicked (window->getCheckBox (StyleExportWindow::chordFile));
        const auto picture = hvtest::snapshot (*main);
        hvtest::keepPicture (picture, languageIndex == 1 ? "style_export_dialog_en.png" : "style_export_dialog_cn.png");
        // The check boxes stand on one line under the icons, the middle one unticked.
        const auto box = main->getLocalArea (window, window->getCheckBox (StyleExportWindow::midiFile)->getBounds());
        // countPixels counts pixels matching the tick colour, within the tolerance passed as 8.
        // The ticked box must show more than 100 of them and the unticked box none.
        EXPECT_GT (hvtest::countPixels (picture, box, juce::Colour (0xFFBC3D59), 8), 100);
        const auto unticked = main->getLocalArea (window, window->getCheckBox (StyleExportWindow::chordFile)->getBounds());
        EXPECT_EQ (hvtest::countPixels (picture, unticked, juce::Colour (0xFFBC3D59), 8), 0);
        click (*window->getCancelButton());
    }
}
