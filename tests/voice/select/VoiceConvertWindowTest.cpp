// The conversion window: its rows and what the browse buttons fill in through
// the chooser seam, and, on a display, a whole run as a new user makes it:
// four paths chosen, Convert, the progress window, the closing message.
#include "voice/select/VoiceConvertWindow.h"

#include "app/MainComponent.h"
#include "controls/ControlTestSupport.h"
#include "controls/MessageBoxes.h"
#include "device/DeviceController.h"
#include "device/MIDIController.h"
#include "shared/FolderSettings.h"
#include "support/ChooserStandIn.h"
#include "support/TempDir.h"
#include "voice/model/VoiceConversionFixtures.h"
#include "voice/model/VoiceModelFixtures.h"

#include <gtest/gtest.h>

using namespace hvtest;

namespace
{
// Expands to an unbraced if, so it must stand as a statement of its own at the start of a test;
// without a display the test is skipped before anything is built.
#define REQUIRE_DISPLAY()                                     \
    if (! hasDisplay())                                       \
    GTEST_SKIP() << "the progress window is modal: needs a display (xvfb-run)"

// A visible box whose title and message are these, or null.
juce::AlertWindow* boxSaying (const juce::String& title, const juce::String& message)
{
    // Walks the desktop's components from the last index down and matches the description built as
    // title, ". ", message; with an empty title a message m matches ". m".
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* w = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i));
            w != nullptr && w->isVisible() && w->getDescription() == title + ". " + message)
            return w;
    return nullptr;
}

// The progress window is recognised by its name "Converting..." alone.
juce::AlertWindow* progressWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* w = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i));
            w != nullptr && w->isVisible() && w->getName() == "Converting...")
            return w;
    return nullptr;
}

// Puts the remembered folders back when the test ends.
struct ScopedFolders
{
    // Copies the whole settings on entry and assigns them back on exit, undoing the folders the
    // browse buttons remember.
    ScopedFolders() : saved (folderSettings()) {}
    ~ScopedFolders() { folderSettings() = saved; }
    FolderSettings saved;
};

// A piano (program 0) and a kit (program 0, MSB 127) with their tables.
struct SmallSet
{
    SmallSet()
    {
        voicefix::loadBuiltInEffects();
        const auto source = dir.child ("set").getChildFile ("source");
        convfix::writeInstrument (source, "Piano.r8i", { bankfix::splitRecord ("piano", 100, 200) }, { { "piano", 300 } });
        convfix::writeInstrument (source, "Kick.r8i", { convfix::drumRecord ("kick", 0, 90) }, { { "kick", 90 } });
        // The list names Piano.r8i in the normal section and, in the drumset section, a kit "Kit"
        // on program 0 with variation 127 spanning only note 36, followed by Kick.r8i.
        EXPECT_TRUE (list().replaceWithText ("{normal instrument}\nPiano.r8i 0 0|0\n{drumset instrument}\n"
                                             "[drumset:Kit][program:0][variation:127][startnote:36][endnote:36]\n"
                                             "Kick.r8i\n"));
        // One table row per voice, "Piano" and "Kit"; their info and name bytes go to the two
        // table files that the browse buttons later receive.
        const auto tables = convfix::tables ({ { 0, 0, 0, 0, 0, "Piano" }, { 1, 127, 0, 0, 10, "Kit" } });
        bankfix::writeBytes (voiceTable(), tables.info);
        bankfix::writeBytes (nameTable(), tables.names);
        // The output folder exists before any Convert; the failed-check test later finds it still
        // empty.
        EXPECT_TRUE (output().createDirectory().wasOk());
    }

    juce::File list() const { return dir.child ("set").getChildFile ("bank.lst"); }
    juce::File voiceTable() const { return dir.child ("tables").getChildFile ("VoiceTable.bin"); }
    juce::File nameTable() const { return dir.child ("tables").getChildFile ("VoiceTableName.bin"); }
    juce::File output() const { return dir.child ("converted"); }

    TempDir dir;
};

} // namespace

TEST (VoiceConvertWindow, RowsStandWhereTheyBelong)
{
    ScopedSkin skin;
    VoiceConvertWindow window (nullptr);
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (0, 0, 800, 500));
    const char* captions[] = { "SoundBank:", "VoiceTable:", "VoiceTableName:", "Output Folder:" };
    for (int row = 0; row < VoiceConvertWindow::rowCount; ++row)
    {
        // Rows are 100 pixels apart from y 40: 40, 140, 240 and 340.
        const int y = 40 + 100 * row;
        EXPECT_EQ (window.getCaption (row)->getText(), captions[row]);
        EXPECT_EQ (window.getCaption (row)->getBounds(), juce::Rectangle<int> (0, y, 180, 50));
        EXPECT_EQ (window.getCaption (row)->getTextColour(), juce::Colour (0xFF909090));
        EXPECT_EQ (window.getPathLabel (row)->getBounds(), juce::Rectangle<int> (220, y, 390, 50));
        EXPECT_TRUE (window.getPathLabel (row)->getText().isEmpty());
        EXPECT_EQ (window.getBrowseButton (row)->getBounds(), juce::Rectangle<int> (650, y, 60, 50));
    }
    // Centred on the 800-pixel window: 310 plus half of 180 is 400.
    EXPECT_EQ (window.getConvertButton()->getBounds(), juce::Rectangle<int> (310, 440, 180, 40));
    EXPECT_EQ (window.getConvertButton()->getText(), "Convert");

    // The path boxes and their frames.
    const auto picture = snapshot (window);
    // The sampled points lie just outside the path labels, in the gaps before them (180 to 220)
    // and after them (610 to 650), or on the line just above the fourth row, where the boxes and
    // their frames are drawn.
    EXPECT_EQ (picture.getPixelAt (205, 45), juce::Colour (0xFF151515));
    EXPECT_EQ (picture.getPixelAt (199, 60), juce::Colour (0xFF3E3E3E));
    EXPECT_EQ (picture.getPixelAt (630, 390), juce::Colour (0xFF3E3E3E));
    EXPECT_EQ (picture.getPixelAt (300, 339), juce::Colour (0xFF3E3E3E));
}

TEST (VoiceConvertWindow, BrowseButtonsFillTheirRowAndRememberTheFolder)
{
    ScopedSkin skin;
    ScopedFolders folders;
    TempDir dir;
    ChooserStandIn chooser;
    // The first chooser opens here; each later one opens wherever the previous pick left
    // InstFolder.
    folderSettings().InstFolder = dir.file().getFullPathName();
    VoiceConvertWindow window (nullptr);

    const auto list = dir.child ("lists").getChildFile ("bank.lst");
    const auto table = dir.child ("tables").getChildFile ("VoiceTable.bin");
    const auto names = dir.child ("names").getChildFile ("VoiceTableName.bin");
    const auto output = dir.child ("out");
    // Answered one per request, in order.
    chooser.answers = { list, table, names, output };
    struct Expected
    {
        const char* title;
        const char* patterns;
        bool folder;
        juce::File remembered;
    };
    const Expected expected[] = {
        { "choose SoundBank", "*.lst", false, list.getParentDirectory() },
        { "choose VoiceTable", "*.bin", false, table.getParentDirectory() },
        { "choose VoiceTableName", "*.bin", false, names.getParentDirectory() },
        { "choose Output Folder", "*.bin", true, output },
    };
    for (int row = 0; row < VoiceConvertWindow::rowCount; ++row)
    {
        // Read before the click, since the pick changes InstFolder.
        const auto startedIn = getInstFolder();
        window.getBrowseButton (row)->triggerClick();
        // triggerClick posts the click, so messages are pumped until this row's request arrives or
        // 2000 ms pass.
        ASSERT_TRUE (pumpUntil ([&] { return chooser.requests.size() == size_t (row) + 1; }, 2000)) << row;
        const auto& request = chooser.requests.back();
        EXPECT_EQ (request.title, expected[row].title);
        EXPECT_EQ (request.patterns, expected[row].patterns);
        EXPECT_EQ (request.chooseFolder, expected[row].folder);
        EXPECT_EQ (request.start, juce::File (startedIn)) << "starts in the instrument folder";
        // A file pick remembers its parent folder; the output row, a folder pick, remembers the
        // folder itself.
        EXPECT_EQ (folderSettings().InstFolder, expected[row].remembered.getFullPathName()) << row;
    }
    const auto paths = window.getPaths();
    EXPECT_EQ (paths.soundBankList, list.getFullPathName());
    EXPECT_EQ (paths.voiceTable, table.getFullPathName());
    EXPECT_EQ (paths.voiceTableName, names.getFullPathName());
    EXPECT_EQ (paths.outputFolder, output.getFullPathName());

    // Cancelling changes neither the row nor the remembered folder.
    const auto before = folderSettings();
    // The four answers are used up, so this fifth request is cancelled.
    window.getBrowseButton (VoiceConvertWindow::voiceTableRow)->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return chooser.requests.size() == 5; }, 2000));
    EXPECT_EQ (window.getPaths().voiceTable, table.getFullPathName());
    // Compares the whole settings, not just InstFolder.
    EXPECT_EQ (folderSettings(), before);
}

TEST (VoiceConvertWindow, AnAnswerAfterTheWindowHasGoneIsDropped)
{
    FileChoiceCallback late;
    // Keeps the callback instead of calling it, so the answer can be delivered after the window is
    // gone.
    ScopedFileChooserStandIn standIn ([&] (const FileChoiceRequest&, FileChoiceCallback done) { late = std::move (done); });
    {
        // The window lives only in this block.
        VoiceConvertWindow window (nullptr);
        window.getBrowseButton (0)->triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return late != nullptr; }, 2000));
    }
    late (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("x.lst")); // touches no deleted window
}

// A new user's road: the window over the main window, four paths chosen,
// Convert, the progress window while the run lasts, the closing message, the
// files in the run folder.
TEST (VoiceConvertWindow, ConvertRunsBehindTheProgressWindowToItsClosingMessage)
{
    REQUIRE_DISPLAY();
    ScopedSkin skin;
    ScopedFolders folders;
    SmallSet set;
    ChooserStandIn chooser;
    // Answers for the four rows in row order.
    chooser.answers = { set.list(), set.voiceTable(), set.nameTable(), set.output() };

    auto main = std::make_unique<MainComponent>();
    juce::DocumentWindow window ("Halvane", juce::Colours::black, 0);
    window.setUsingNativeTitleBar (true);
    window.setContentNonOwned (main.get(), true);
    window.setVisible (true);
    auto* dialog = new VoiceConvertWindow (main.get());
    auto* overlay = showOverlayDialogOver (&window, dialog, true, "Voice Convert", juce::Justification::centred, false);
    ASSERT_NE (overlay, nullptr);

    // Four posted clicks; each request takes the next answer, so the rows fill in order.
    for (int row = 0; row < VoiceConvertWindow::rowCount; ++row)
        dialog->getBrowseButton (row)->triggerClick();
    // The output folder row fills last, so the wait ends with all four paths set.
    ASSERT_TRUE (pumpUntil ([&] { return dialog->getPaths().outputFolder.isNotEmpty(); }, 2000));
    EXPECT_EQ (dialog->getPathLabel (0)->getText(), set.list().getFullPathName());
    pumpMessages (200); // the buttons' click flash is over
    keepPicture (main->createComponentSnapshot (main->getLocalBounds(), true, 1.0f), "voice_convert_window.png");

    // Clicked directly: one pass of the message loop handles every message queued while
    // it runs, so a quick run could open and close the progress window within the pass
    // that delivers a posted click, and the window would never be seen.
    dialog->buttonClicked (dialog->getConvertButton());
    // buttonClicked returns while the run is still going, so the progress window is already up.
    auto* progress = progressWindow();
    ASSERT_NE (progress, nullptr) << "the progress window stands while the run lasts";
    EXPECT_TRUE (progress->isCurrentlyModal (false)) << "the run is modal";
    keepPicture (progress->createComponentSnapshot (progress->getLocalBounds(), true, 1.0f),
                 "voice_convert_progress.png");
    const juce::String done = "Complete! The log files are in the output folder.";
    // With an empty title, boxSaying matches the description ". " followed by done; the run is
    // given up to 10 seconds.
    ASSERT_TRUE (pumpUntil ([&] { return boxSaying ({}, done) != nullptr; }, 10000)) << "the closing message appears";
    auto* box = boxSaying ({}, done);
    keepPicture (box->createComponentSnapshot (box->getLocalBounds(), true, 1.0f), "voice_convert_done.png");
    // Confirming the message ends the modal state; the wait then requires no modal components at
    // all.
    alertButton (*box, tr ("OK"))->triggerClick();
    EXPECT_TRUE (pumpUntil ([] { return progressWindow() == nullptr && juce::Component::getNumCurrentlyModalComponents() == 0; },
                            3000))
        << "the progress window has closed";

    // Exactly one run folder, whose name starts with "output", inside the chosen output folder.
    const auto runs = set.output().findChildFiles (juce::File::findDirectories, false);
    ASSERT_EQ (runs.size(), 1);
    EXPECT_TRUE (runs[0].getFileName().startsWith ("output"));
    // One file per list entry, numbered in list order, plus the two logs.
    for (const char* name : { "0001 Piano.vpi", "0002 Kit.kpt", "errLog.txt", "warningLog.txt" })
        EXPECT_TRUE (runs[0].getChildFile (name).existsAsFile()) << name;
    EXPECT_NE (convfix::readConverted (runs[0].getChildFile ("0002 Kit.kpt")), nullptr);
    EXPECT_EQ (dialog->getPaths().voiceTable, set.voiceTable().getFullPathName()) << "the window keeps its paths";

    // Alerts and overlay close first, and the content is detached from the window before main is
    // destroyed.
    closeAllAlertWindows();
    closeOverlayDialog (overlay);
    window.clearContentComponent();
    main.reset();
    // The main component's MIDI services go with it, as at the program's exit.
    DeviceController::deleteInstance();
    MIDIController::deleteInstance();
}

TEST (VoiceConvertWindow, AFailedCheckShowsItsErrorBox)
{
    REQUIRE_DISPLAY();
    ScopedSkin skin;
    ScopedFolders folders;
    SmallSet set;
    ChooserStandIn chooser;
    VoiceConvertWindow dialog (nullptr);
    // Only the first row gets an answer: a list file that was never written.
    chooser.answers = { set.dir.child ("missing.lst") };
    dialog.getBrowseButton (VoiceConvertWindow::soundBankRow)->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return chooser.requests.size() == 1; }, 2000));
    // The rows filled one by one: each Convert reports the first check that fails, an
    // empty path before the missing list.
    for (const auto& [chosen, message] : { std::pair { set.voiceTable(), "VoiceTableName Error!" },
                                           std::pair { set.nameTable(), "Output Folder Error!" },
                                           std::pair { set.output(), "SoundBank Error!" } })
    {
        chooser.answers = { chosen };
        // The request count names the next empty row: 1, 2, then 3, so the voice table, name table
        // and output folder rows fill in turn.
        dialog.getBrowseButton (int (chooser.requests.size()))->triggerClick();
        // answers empties once the chosen path has been taken.
        ASSERT_TRUE (pumpUntil ([&] { return chooser.answers.empty(); }, 2000));
        // On the first pass the name table row is still empty, giving "VoiceTableName Error!"; on
        // the last, every row is set and the unwritten list gives "SoundBank Error!".
        dialog.getConvertButton()->triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return boxSaying ("Error", message) != nullptr; }, 5000)) << message;
        alertButton (*boxSaying ("Error", message), tr ("OK"))->triggerClick();
        // Each error box is modal; the loop waits for it to close before the next Convert.
        EXPECT_TRUE (pumpUntil ([] { return juce::Component::getNumCurrentlyModalComponents() == 0; }, 3000));
    }
    // No run got past its checks, so the output folder stays empty.
    EXPECT_TRUE (set.output().findChildFiles (juce::File::findFilesAndDirectories, false).isEmpty());
    closeAllAlertWindows();
}
