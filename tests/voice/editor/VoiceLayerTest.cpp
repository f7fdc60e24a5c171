// The Voice page driven through the main component: open from the dialogs and
// the command line, the unsaved-work questions, new voices and kits, save and
// ctrl+S, failed opens and saves, and the keys the keyboard instrument plays.
#include "VoicePageTestSupport.h"

#include "support/TestAudioDevice.h"
#include "support/TestRun.h"
#include "voice/preview/AudioController.h"
#include "voice/preview/PreviewEngineState.h"
#include "voice/select/VoiceConvertWindow.h"

#include <cstring>

using namespace hvtest;

namespace
{
// The open dialog offers the four voice and kit extensions and sound bank lists.
juce::String soundPatterns() { return "*.voi;*.vpi;*.kit;*.kpt;*.lst"; }

// A MIDI note-on on the first channel; the key and velocity are cut to one byte each.
Bytes noteOn (int key, int velocity) { return { 0x90, uint8_t (key), uint8_t (velocity) }; }
// A MIDI note-off with release velocity 0x40.
Bytes noteOff (int key) { return { 0x80, uint8_t (key), 0x40 }; }

// --- Opening ---------------------------------------------------------------------------------

struct OpenCase
{
    VoiceFileKind kind;
    bool fromCommandLine;
};

std::string openCaseName (const ::testing::TestParamInfo<OpenCase>& info)
{
    // Names each case after its extension without the dot and after how it was opened, such as
    // "kit_dialog".
    return juce::String (info.param.kind.extension).substring (1).toStdString()
           + (info.param.fromCommandLine ? "_commandLine" : "_dialog");
}

class VoicePageOpen : public VoicePageTest, public ::testing::WithParamInterface<OpenCase>
{
};

TEST_P (VoicePageOpen, OpensEachKindAndShowsItForEditing)
{
    const auto& c = GetParam();
    // The sound folder is first set to another folder, so the test shows that the open moves it to
    // the file's folder.
    const auto file = writeVoiceFile (dir, "My Sound" + juce::String (c.kind.extension), c.kind);
    dir.child ("elsewhere").createDirectory();
    setSoundFolder (dir.child ("elsewhere").getFullPathName());
    // The open starts on another page, so reaching page 3 is part of what is checked.
    main->setPage (1);

    if (c.fromCommandLine)
    {
        // The path comes quoted, as a command line gives it.
        main->openFile ("\"" + file.getFullPathName() + "\"");
        // The open runs as a job, which has to finish before the page can be checked.
        waitForJob();
        EXPECT_TRUE (dialogs.requests.empty());
    }
    else
    {
        main->setPage (3);
        openThroughDialog (file);
        // Exactly one file dialog was asked for, and it starts in the sound folder set above.
        ASSERT_EQ (dialogs.requests.size(), 1u);
        const auto& request = dialogs.requests[0];
        EXPECT_FALSE (request.save || request.chooseFolder);
        EXPECT_EQ (request.title, tr ("Open_File"));
        EXPECT_EQ (request.patterns, soundPatterns());
        EXPECT_EQ (request.start, dir.child ("elsewhere"));
    }

    EXPECT_EQ (currentMainPage, 3);
    EXPECT_TRUE (page->isVoiceOpen());
    EXPECT_FALSE (page->getFrontPage()->isVisible());
    EXPECT_TRUE (page->getSaveButton()->isVisible());
    EXPECT_EQ (page->getFilePath(), file.getFullPathName());
    EXPECT_EQ (page->getFileNameLabel()->getText(), "My Sound" + juce::String (c.kind.extension));
    EXPECT_EQ (voice->isDrumKit != 0, c.kind.kit);
    EXPECT_EQ (voice->isVariant != 0, c.kind.variant);
    EXPECT_FALSE (voice->isModified());
    EXPECT_EQ (juce::File (getSoundFolder()), dir.file()) << "the file's folder is the sound folder";
    // The keyboard is in drum mode for kits and only for kits.
    EXPECT_TRUE (page->getSampleArea().getKeyboard().isDrumMode() == c.kind.kit);
    EXPECT_TRUE (boxes.seen.isEmpty()) << boxes.seen.joinIntoString ("\n");
}

std::vector<OpenCase> openCases()
{
    std::vector<OpenCase> cases;
    // Every file kind is opened once through the dialog and once from the command line.
    for (const auto& kind : voiceFileKinds)
        for (bool commandLine : { false, true })
            cases.push_back ({ kind, commandLine });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (Kinds, VoicePageOpen, ::testing::ValuesIn (openCases()), openCaseName);

TEST_F (VoicePageTest, ASoundBankListOpensTheConversionWindowWithTheListFilledIn)
{
    const auto list = dir.child ("bank.lst");
    // A one-line list is enough for the conversion window to take its path.
    ASSERT_TRUE (list.replaceWithText ("piano.r8i\n"));
    main->setPage (3);
    openThroughDialog (list);

    // A sound bank list is passed to the conversion window instead of being opened as a voice.
    auto* convert = overlayContent<VoiceConvertWindow> (*main);
    ASSERT_NE (convert, nullptr) << "the conversion window is shown over the page";
    EXPECT_EQ (convert->getPaths().soundBankList, list.getFullPathName());
    EXPECT_FALSE (page->isVoiceOpen()) << "no voice job ran for the list";
    EXPECT_TRUE (boxes.seen.isEmpty()) << boxes.seen.joinIntoString ("\n");
    closeOverlayDialog (convert->getParentComponent());
}

TEST_F (VoicePageTest, TheOpenedVoiceReachesThePreviewAndTheLinkedKeyboard)
{
    const auto file = writeVoiceFile (dir, ".voi");
    main->setPage (3);
    ASSERT_TRUE (rig->device().setLink (true));
    // Lets the sends caused by the link finish first, so what the keyboard receives afterwards
    // comes from the open.
    ASSERT_TRUE (rig->settleSends());

    openThroughDialog (file);

    // A non-empty parameter image in the shared buffer shows that the opened voice was committed
    // to it.
    EXPECT_FALSE (getSharedVoiceBuffer()->copyParameterImage().empty()) << "the voice was committed";
    EXPECT_EQ (PreviewEngineState::getInstance()->controllerCache[6], voice->common[6]);
    EXPECT_TRUE (rig->keyboard->waitForMessages (1)) << "the common settings went to the keyboard";
}

struct MissingCase
{
    const char* name;
    // Builds the path inside the test's temporary folder; a case may also create something there
    // first.
    std::function<juce::String (const TempDir&)> path;
};

// Lets gtest print each case by its name.
void PrintTo (const MissingCase& c, std::ostream* os) { *os << c.name; }

class VoicePageMissingFile : public VoicePageTest, public ::testing::WithParamInterface<MissingCase>
{
};

TEST_P (VoicePageMissingFile, SaysTheFileDoesNotExistAndChangesNothing)
{
    main->setPage (3);
    // Each path fails in its own way: a file that is not there, a folder with a voice extension,
    // and an empty path.
    page->openFileByPath (GetParam().path (dir));
    pumpUntil ([this] { return ! boxes.seen.isEmpty(); }, 2000);

    EXPECT_EQ (boxes.seen, juce::StringArray (tr ("Error") + ". " + tr ("File_Not_Exist")));
    // No waiting window is left busy after a failed open.
    EXPECT_FALSE (VoiceWaitingWindow::isBusy());
    EXPECT_FALSE (page->isVoiceOpen());
    EXPECT_TRUE (page->getFrontPage()->isVisible());
}

INSTANTIATE_TEST_SUITE_P (Paths, VoicePageMissingFile,
                          ::testing::Values (MissingCase { "Missing", [] (const TempDir& d) { return d.child ("gone.voi").getFullPathName(); } },
                                             MissingCase { "Folder", [] (const TempDir& d) {
                                                              d.child ("folder.voi").createDirectory();
                                                              return d.child ("folder.voi").getFullPathName();
                                                          } },
                                             MissingCase { "Empty", [] (const TempDir&) { return juce::String(); } }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (VoicePageTest, AFolderNamedLikeAVoiceFileOnTheCommandLineDoesNotExist)
{
    dir.child ("folder.kit").createDirectory();
    // The command line switches to the Voice page even when the file turns out to be a folder.
    main->openFile (dir.child ("folder.kit").getFullPathName());
    pumpUntil ([this] { return ! boxes.seen.isEmpty(); }, 2000);
    EXPECT_TRUE (boxes.sawKey ("Error", "File_Not_Exist"));
    EXPECT_EQ (currentMainPage, 3);
    EXPECT_FALSE (page->isVoiceOpen());
}

// --- Unsaved work -----------------------------------------------------------------------------

TEST_F (VoicePageTest, AnUnmodifiedVoiceIsReplacedWithoutAQuestion)
{
    main->setPage (3);
    openThroughDialog (writeVoiceFile (dir, ".voi"));
    // The first voice was not modified, so the kit replaces it without asking.
    openThroughDialog (writeVoiceFile (dir, ".kit"));
    EXPECT_TRUE (boxes.seen.isEmpty()) << boxes.seen.joinIntoString ("\n");
    EXPECT_TRUE (voice->isDrumKit != 0);
}

TEST_F (VoicePageTest, AModifiedVoiceAsksFirstAndNoKeepsIt)
{
    main->setPage (3);
    const auto first = writeVoiceFile (dir, ".voi");
    openThroughDialog (first);
    voice->common[6] = 33;
    ASSERT_TRUE (voice->isModified());

    // NO to the open question keeps the modified voice, its file path and its kind.
    boxes.answer ("Voice_Modified_On_Open_Hint", "NO");
    openThroughDialog (writeVoiceFile (dir, ".kit"));
    EXPECT_TRUE (boxes.sawKey ("Confirm", "Voice_Modified_On_Open_Hint"));
    EXPECT_EQ (voice->common[6], 33);
    EXPECT_TRUE (voice->isModified());
    EXPECT_EQ (voice->isDrumKit, 0);
    EXPECT_EQ (page->getFilePath(), first.getFullPathName());

    boxes.answer ("Voice_Modified_On_Open_Hint", "YES");
    // writeVoiceFile named the kit "sound.kit", so this opens the same file again, and YES lets it
    // replace the voice.
    openThroughDialog (dir.child ("sound.kit"));
    EXPECT_EQ (voice->isDrumKit, 1);
    EXPECT_EQ (page->getFilePath(), dir.child ("sound.kit").getFullPathName());
}

// --- New voices and kits ------------------------------------------------------------------------

class VoicePageNew : public VoicePageTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P (VoicePageNew, TheFrontPageAndTheCreateDialogMakeBothKinds)
{
    const bool kit = GetParam();
    main->setPage (3);
    // The front page's two buttons make a new kit or a new general voice, with the matching
    // extension and no file path.
    click (kit ? *page->getFrontPage()->getDrumKitButton() : *page->getFrontPage()->getGeneralVoiceButton());
    EXPECT_TRUE (page->isVoiceOpen());
    EXPECT_EQ (voice->isDrumKit != 0, kit);
    EXPECT_EQ (voice->fileExtension(), kit ? ".kit" : ".voi");
    EXPECT_FALSE (voice->isModified());
    EXPECT_TRUE (page->getFilePath().isEmpty());

    // Then the other kind through the New button's dialog.
    click (*page->getNewButton());
    auto* dialog = shownCreateDialog (*main);
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getParentComponent()->getBounds(), main->getLocalBounds());
    // Chooses the other kind, so OK really replaces the voice.
    click (kit ? *dialog->getGeneralVoiceButton() : *dialog->getDrumKitButton());
    click (*dialog->getOkButton());
    EXPECT_EQ (voice->isDrumKit != 0, ! kit);
    EXPECT_EQ (shownCreateDialog (*main), nullptr) << "OK closed the dialog";
    EXPECT_TRUE (boxes.seen.isEmpty()) << boxes.seen.joinIntoString ("\n");
}

INSTANTIATE_TEST_SUITE_P (Kinds, VoicePageNew, ::testing::Bool(),
                          [] (const auto& info) { return info.param ? "DrumKit" : "GeneralVoice"; });

TEST_F (VoicePageTest, NewOverAModifiedVoiceAsksAndNoKeepsIt)
{
    main->setPage (3);
    const auto file = writeVoiceFile (dir, ".vpi");
    openThroughDialog (file);
    voice->common[6] = 33;

    boxes.answer ("Voice_Modified_On_New_Hint", "NO");
    // Making a kit directly asks the same question as the dialog; NO keeps the modified variant
    // voice, its path and its name.
    page->createDrumKit();
    EXPECT_TRUE (boxes.sawKey ("Confirm", "Voice_Modified_On_New_Hint"));
    EXPECT_EQ (voice->isVariant, 1);
    EXPECT_EQ (voice->common[6], 33);
    EXPECT_EQ (page->getFilePath(), file.getFullPathName());
    EXPECT_EQ (page->getFileNameLabel()->getText(), "sound.vpi");
}

// --- Save ------------------------------------------------------------------------------------------

TEST_F (VoicePageTest, SaveWritesTheVoiceAndTakesTheNewName)
{
    main->setPage (3);
    const auto opened = writeVoiceFile (dir, ".voi");
    openThroughDialog (opened);
    voice->common[6] = 33;
    const auto target = dir.child ("saved").getChildFile ("New Name.voi");
    target.getParentDirectory().createDirectory();

    // The save dialog is answered with a file in a new subfolder.
    dialogs.answer (target);
    click (*page->getSaveButton());

    // The first request was the open; the second is the save, which starts at the opened file and
    // offers only its extension.
    ASSERT_EQ (dialogs.requests.size(), 2u);
    const auto& request = dialogs.requests[1];
    EXPECT_TRUE (request.save);
    EXPECT_EQ (request.title, tr ("Save_File"));
    EXPECT_EQ (request.start, opened);
    EXPECT_EQ (request.patterns, "*.voi");
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_FALSE (voice->isModified());
    EXPECT_EQ (page->getFilePath(), target.getFullPathName());
    EXPECT_EQ (page->getFileNameLabel()->getText(), "New Name.voi");
    // Saving moves the sound folder to the folder saved into.
    EXPECT_EQ (juce::File (getSoundFolder()), target.getParentDirectory());

    // A separate manager reads the saved file back to show the change was written.
    VoiceManager reread (false, false, true, std::make_shared<VoiceBuffer> (32));
    ASSERT_TRUE (reread.openFile (target.getFullPathName()));
    EXPECT_EQ (reread.common[6], 33);
}

TEST_F (VoicePageTest, CtrlSSavesWhileEditingAndCountsAsHandledEvenWhenCancelled)
{
    main->setPage (3);
    click (*page->getFrontPage()->getGeneralVoiceButton());
    const juce::KeyPress ctrlS ('s', juce::ModifierKeys::ctrlModifier, 0);
    // Checks that the key press really is ctrl+S before it is used.
    ASSERT_EQ (ctrlS.getTextDescription(), "ctrl + S");

    dialogs.cancel();
    // The key counts as handled even though the save dialog is cancelled.
    EXPECT_TRUE (page->keyPressed (ctrlS));
    ASSERT_EQ (dialogs.requests.size(), 1u);
    // A new voice has no file, so the dialog starts in the sound folder.
    EXPECT_EQ (dialogs.requests[0].start, juce::File (getSoundFolder()))
        << "a new voice proposes no file but starts in the sound folder, not where the program runs";
    EXPECT_TRUE (dialogs.requests[0].start.isDirectory());
    EXPECT_TRUE (page->getFilePath().isEmpty());

    const auto target = dir.child ("keyed.voi");
    dialogs.answer (target);
    // With a file given, ctrl+S saves there and the page takes the new path.
    EXPECT_TRUE (page->keyPressed (ctrlS));
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_EQ (page->getFilePath(), target.getFullPathName());

    // Alt+S is not the save key: it is not handled and asks for no dialog.
    EXPECT_FALSE (page->keyPressed (juce::KeyPress ('s', juce::ModifierKeys::altModifier, 0)));
    EXPECT_EQ (dialogs.requests.size(), 2u);
}

TEST_F (VoicePageTest, CtrlSOnTheFrontPageIsPassedOn)
{
    main->setPage (3);
    // On the front page there is nothing to save, so ctrl+S is passed on and no dialog is asked
    // for.
    EXPECT_FALSE (page->keyPressed (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE (dialogs.requests.empty());
}

struct SaveKindCase
{
    const char* name;
    // The pattern is the only one the save dialog may offer for this document.
    std::function<void (VoicePageTest&, const TempDir&)> make; // makes the document
    const char* pattern;
};

void PrintTo (const SaveKindCase& c, std::ostream* os) { *os << c.name; }

class VoicePageSaveKind : public VoicePageTest, public ::testing::WithParamInterface<SaveKindCase>
{
public:
    // Public wrappers through which the case functions, which get a VoicePageTest, reach the open
    // helper and the page.
    void openThrough (const juce::File& file) { openThroughDialog (file); }
    VoiceLayer& voicePage() { return *page; }
};

TEST_P (VoicePageSaveKind, OffersOnlyTheDocumentsOwnExtension)
{
    main->setPage (3);
    GetParam().make (*this, dir);
    // The opened cases have already asked for an open dialog, so only the one request added by the
    // save is counted.
    const auto before = dialogs.requests.size();
    dialogs.cancel();
    page->saveVoice();
    ASSERT_EQ (dialogs.requests.size(), before + 1);
    EXPECT_EQ (dialogs.requests.back().patterns, GetParam().pattern);
}

INSTANTIATE_TEST_SUITE_P (
    Kinds, VoicePageSaveKind,
    ::testing::Values (SaveKindCase { "NewKit", [] (VoicePageTest& t, const TempDir&) {
                                          // The test object is a VoicePageSaveKind, so the cast
                                          // holds.
                                          static_cast<VoicePageSaveKind&> (t).voicePage().createDrumKit();
                                      },
                                      "*.kit" },
                       SaveKindCase { "NewVoice", [] (VoicePageTest& t, const TempDir&) {
                                          static_cast<VoicePageSaveKind&> (t).voicePage().createGeneralVoice();
                                      },
                                      "*.voi" },
                       SaveKindCase { "OpenedVpi", [] (VoicePageTest& t, const TempDir& d) {
                                          static_cast<VoicePageSaveKind&> (t).openThrough (writeVoiceFile (d, ".vpi"));
                                      },
                                      "*.vpi" },
                       SaveKindCase { "OpenedKpt", [] (VoicePageTest& t, const TempDir& d) {
                                          static_cast<VoicePageSaveKind&> (t).openThrough (writeVoiceFile (d, ".kpt"));
                                      },
                                      "*.kpt" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (VoicePageTest, AFailedSaveWarnsAndKeepsTheName)
{
    main->setPage (3);
    const auto opened = writeVoiceFile (dir, ".kit");
    openThroughDialog (opened);
    const auto folder = dir.child ("taken.kit");
    folder.createDirectory();

    // The save dialog answers with a folder that already exists under the kit's name.
    dialogs.answer (folder); // a folder is never replaced
    page->saveVoice();
    pumpUntil ([this] { return ! boxes.seen.isEmpty(); }, 2000);

    EXPECT_TRUE (boxes.sawKey ("Error", "Save_Failed"));
    // After the failed save the page keeps the opened file's path and name, and the folder stays.
    EXPECT_EQ (page->getFilePath(), opened.getFullPathName());
    EXPECT_EQ (page->getFileNameLabel()->getText(), "sound.kit");
    EXPECT_TRUE (folder.isDirectory());
}

// --- A failed open ----------------------------------------------------------------------------------

juce::File truncatedCopy (const juce::File& file, const juce::File& target)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    // Drops the last 40 bytes, which makes the copy too short to open: the box below gives the
    // cut-short reason.
    target.replaceWithData (bytes.getData(), bytes.getSize() - 40);
    return target;
}

class VoicePageFailedOpen : public VoicePageTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P (VoicePageFailedOpen, LeavesPageAndVoiceAsTheyWereAndSendsNothing)
{
    // The failed open is tried once over an opened voice and once from the front page.
    const bool editing = GetParam();
    main->setPage (3);
    const auto good = writeVoiceFile (dir, ".voi");
    if (editing)
        openThroughDialog (good);
    const auto voiceBefore = voice->serialize();
    // Snapshots of the voice and the shared parameter image, which must both stay the same after
    // the failed open.
    const auto imageBefore = getSharedVoiceBuffer()->copyParameterImage();
    ASSERT_TRUE (rig->device().setLink (true));
    // The link is settled first, so anything the keyboard receives afterwards would come from the
    // failed open.
    ASSERT_TRUE (rig->settleSends()) << "the pages answer the link by sending the common settings";

    openThroughDialog (truncatedCopy (good, dir.child ("broken.voi")));
    pumpUntil ([this] { return ! boxes.seen.isEmpty(); }, 2000);

    // The box names the file and says why it did not open.
    EXPECT_EQ (boxes.seen, juce::StringArray (tr ("Error") + ". " + tr ("Release_Warning_File_Error_Part1")
                                              + dir.child ("broken.voi").getFullPathName()
                                              + tr ("Release_Warning_File_Error_Part2") + "\n" + tr ("File_Cut_Short_Hint")));
    EXPECT_EQ (voice->serialize(), voiceBefore);
    EXPECT_EQ (getSharedVoiceBuffer()->copyParameterImage(), imageBefore);
    EXPECT_EQ (page->isVoiceOpen(), editing);
    EXPECT_EQ (page->getFrontPage()->isVisible(), ! editing);
    EXPECT_EQ (page->getFilePath(), editing ? good.getFullPathName() : juce::String());
    EXPECT_EQ (page->getFileNameLabel()->getText(), editing ? "sound.voi" : "");
    // Gives any late send time to arrive; whatever arrived is shown in hex if the check fails.
    pumpMessages (100);
    const auto received = rig->keyboard->receivedMessages();
    juce::String shown;
    for (const auto& m : received)
        shown << juce::String::toHexString (m.data(), (int) m.size()) << "\n";
    EXPECT_TRUE (received.empty()) << shown;
}

INSTANTIATE_TEST_SUITE_P (From, VoicePageFailedOpen, ::testing::Bool(),
                          [] (const auto& info) { return info.param ? "Editing" : "FrontPage"; });

TEST_F (VoicePageTest, AFailedOpenFromAnotherPageNamesTheFileAndStaysThere)
{
    main->setPage (3);
    const auto good = writeVoiceFile (dir, ".voi");
    openThroughDialog (good);
    // Leaves the Voice page for another page before the guarded open.
    main->setPage (4);
    const auto broken = truncatedCopy (good, dir.child ("broken.voi"));

    main->openFileGuarded (".voi", broken.getFullPathName());
    waitForJob();
    pumpUntil ([this] { return ! boxes.seen.isEmpty(); }, 2000);

    EXPECT_TRUE (boxes.saw (tr ("Error"), tr ("Release_Warning_File_Error_Part1") + broken.getFullPathName()
                                              + tr ("Release_Warning_File_Error_Part2") + "\n"
                                              + tr ("File_Cut_Short_Hint")));
    // A failed open leaves the main window on the page it was on and the opened voice as it was.
    EXPECT_EQ (currentMainPage, 4);
    EXPECT_EQ (page->getFilePath(), good.getFullPathName());

    // A good file opened the same way switches to the Voice page and takes its path.
    main->openFileGuarded (".kpt", writeVoiceFile (dir, ".kpt").getFullPathName());
    waitForJob();
    EXPECT_EQ (currentMainPage, 3);
    EXPECT_EQ (page->getFilePath(), dir.child ("sound.kpt").getFullPathName());
}

struct FailedOpenCase
{
    const char* name;
    const char* extension;
    std::function<void (const juce::File& good, const juce::File& target)> make;
    const char* reasonKey;
};

class VoicePageFailedOpenReason : public VoicePageTest, public ::testing::WithParamInterface<FailedOpenCase>
{
};

TEST_P (VoicePageFailedOpenReason, NamesTheFileAndWhy)
{
    const auto& c = GetParam();
    main->setPage (3);
    const auto good = writeVoiceFile (dir, c.extension);
    const auto target = dir.child (juce::String ("failed") + c.extension);
    // Builds the failing file from a good file of the same kind.
    c.make (good, target);
    openThroughDialog (target);
    pumpUntil ([this] { return ! boxes.seen.isEmpty(); }, 2000);
    EXPECT_TRUE (boxes.saw (tr ("Error"), voiceOpenFailureMessage (target.getFullPathName())));
    // The message joins both parts around the full path, then a line break and the reason for this
    // case.
    EXPECT_EQ (voiceOpenFailureMessage (target.getFullPathName()),
               tr ("Release_Warning_File_Error_Part1") + target.getFullPathName() + tr ("Release_Warning_File_Error_Part2")
                   + "\n" + tr (c.reasonKey));
}

// Each case makes a file that cannot be opened and names the reason it must give.
const FailedOpenCase failedOpenCases[] = {
    { "KitNamedVoice", ".voi", [] (const juce::File&, const juce::File& t) { t.replaceWithText ("DST V01 and so on"); },
      "Voice_File_Not_Voice_Hint" },
    { "TextNamedKit", ".kit", [] (const juce::File&, const juce::File& t) { t.replaceWithText ("hello"); },
      "Voice_File_Not_Kit_Hint" },
    { "CutShort", ".kpt",
      [] (const juce::File& g, const juce::File& t) {
          juce::MemoryBlock b;
          g.loadFileAsData (b);
          // Keeps only the first half of the file.
          t.replaceWithData (b.getData(), b.getSize() / 2);
      },
      "File_Cut_Short_Hint" },
    { "Newer", ".vpi",
      [] (const juce::File& g, const juce::File& t) {
          juce::MemoryBlock b;
          g.loadFileAsData (b);
          static_cast<char*> (b.getData())[6] = '3';         // "V03"
          static_cast<char*> (b.getData())[104] = 'X';       // and a layout this version cannot read
          t.replaceWithData (b.getData(), b.getSize());
      },
      "File_Version_Too_High_Hint" },
    { "Empty", ".voi", [] (const juce::File&, const juce::File& t) { t.replaceWithText (""); }, "File_Cut_Short_Hint" },
};

INSTANTIATE_TEST_SUITE_P (Files, VoicePageFailedOpenReason, ::testing::ValuesIn (failedOpenCases),
                          [] (const auto& info) { return std::string (info.param.name); });

// --- The keyboard instrument ---------------------------------------------------------------------------

TEST_F (VoicePageTest, NotesLightTheirKeysAndAVelocityZeroNoteOnReleases)
{
    main->setPage (3);
    click (*page->getFrontPage()->getGeneralVoiceButton());

    fromKeyboard (noteOn (60, 90));
    EXPECT_TRUE (keyLit (60));
    EXPECT_TRUE (voice->isNoteSounding (60));

    // A note-on with velocity 0 is a note-off, as MIDI defines it, so the key goes dark and the
    // note stops.
    fromKeyboard (noteOn (60, 0));
    EXPECT_FALSE (keyLit (60));
    EXPECT_FALSE (voice->isNoteSounding (60));

    fromKeyboard (noteOn (62, 90));
    fromKeyboard (noteOff (62));
    EXPECT_FALSE (keyLit (62));
    EXPECT_FALSE (voice->isNoteSounding (62));
}

TEST_F (VoicePageTest, ANoteWhileAnotherPageIsShownLightsAndPlaysNothingButSustainIsFollowed)
{
    // Counts the notes played and released while the test runs.
    PlayedNotes played;
    main->setPage (3);
    // The Voice page is visited once and then left for another page.
    main->setPage (2);

    fromKeyboard (noteOn (60, 90));
    EXPECT_FALSE (keyLit (60));
    EXPECT_FALSE (voice->isNoteSounding (60));
    EXPECT_EQ (played.ons.load(), 0);

    // A system-exclusive message that the expectation below takes as the sustain report, which is
    // followed on any page.
    fromKeyboard ({ 0xF0, 0x00, 0x3D, 0x71, 0x10, 0x10, 0x7E, 0x0B, 0x01, 0x01, 0xF7 });
    EXPECT_EQ (voice->panelSustainOn, 1) << "the sustain report counts on every page";
}

TEST_F (VoicePageTest, ANoteMessageTooShortForItsVelocityLightsNothing)
{
    main->setPage (3);
    // Made in storage that holds a velocity where the message has none.
    alignas (juce::MidiMessage) unsigned char storage[sizeof (juce::MidiMessage)];
    std::memset (storage, 0x64, sizeof (storage));
    const uint8_t bytes[] = { 0x90, 0x3C };
    juce::MidiMessage* shortNote = nullptr;
    {
        // JUCE's debug build checks the length against the status and says so.
        const ExpectedJuceAssertions lengthCheck;
        shortNote = new (storage) juce::MidiMessage (bytes, 2);
        EXPECT_GT (lengthCheck.count(), 0);
    }
    // The page must see the message is too short and ignore it.
    page->midiMessageReceived (*shortNote);
    // The message was made in place in this storage, so it is destroyed by hand.
    shortNote->~MidiMessage();
    EXPECT_FALSE (keyLit (60));
    EXPECT_FALSE (voice->isNoteSounding (60));
}

TEST_F (VoicePageTest, LeavingThePageReleasesHeldKeysAndStopsThePreview)
{
    PlayedNotes played;
    main->setPage (3);
    // The window gets the display's focus when the server gets round to it.
    EXPECT_TRUE (pumpUntil ([this] { return page->hasKeyboardFocus (true); }, 5000)) << "ctrl+S reaches the page";
    // Showing the page starts the preview and its render thread.
    EXPECT_EQ (voice->previewStarted, 1);
    EXPECT_TRUE (PreviewEngineState::getInstance()->renderThread.isThreadRunning());
    fromKeyboard (noteOn (60, 90));
    fromKeyboard (noteOn (64, 90));
    ASSERT_EQ (played.ons.load(), 2);

    // Leaving the page releases both held keys, stops the preview and its render thread.
    main->setPage (1);

    EXPECT_EQ (played.offs.load(), 2);
    EXPECT_FALSE (keyLit (60));
    EXPECT_FALSE (keyLit (64));
    EXPECT_EQ (voice->previewStarted, 0);
    EXPECT_FALSE (PreviewEngineState::getInstance()->renderThread.isThreadRunning());
}

TEST_F (VoicePageTest, EnteringAndLeavingThePageOpensAndClosesTheChosenOutput)
{
    // Gives the test one device type with one output, "Speakers".
    hvtest::ScopedTestAudio devices { { { "Test", { "Speakers" } } } };
    auto* audio = AudioController::getInstance();
    main->setPage (1);
    audio->reopenOutputDevice();
    // Reopening with no output chosen opens nothing.
    EXPECT_FALSE (hvtest::isAudioDeviceRunning()) << "nothing chosen, nothing opened";
    ASSERT_TRUE (audio->selectOutputDevice ("Speakers"));
    main->setPage (3);
    main->setPage (1);
    // Choosing the output on another page does not start it, and leaving the Voice page stops it
    // again.
    EXPECT_FALSE (hvtest::isAudioDeviceRunning());
    EXPECT_FALSE (PreviewEngineState::getInstance()->renderThread.isThreadRunning());

    main->setPage (3);
    EXPECT_TRUE (hvtest::isAudioDeviceRunning());
    EXPECT_TRUE (PreviewEngineState::getInstance()->renderThread.isThreadRunning());
    auto& ring = audio->getRing();
    // The render thread fills the ring up to its target for the open device.
    EXPECT_TRUE (hvtest::pumpUntil ([&ring] { return ring.buffered() >= ring.getTargetFill(); }))
        << "the thread renders for the device";
    EXPECT_TRUE (hvtest::stepRunningAudioDevice());
    main->setPage (1);
    EXPECT_FALSE (hvtest::isAudioDeviceRunning());
    // Leaving the page closes the device but keeps its name for the next visit.
    EXPECT_EQ (audio->getOutputDeviceName(), "Speakers") << "kept for the next visit";
}

TEST_F (VoicePageTest, WithoutAnyAudioOutputThePageSaysSoUntilTheDialogOpensOne)
{
    // The test programs have no audio output at all.
    ASSERT_TRUE (AudioController::getInstance()->getOutputDeviceName().isEmpty());
    auto* notice = page->getAudioNotice();
    main->setPage (3);
    EXPECT_TRUE (notice->isVisible());
    EXPECT_EQ (notice->getText(), tr ("No_Audio_Output_Device"));
    // The missing output is shown on the page rather than in a box, which would take the keyboard
    // focus.
    EXPECT_TRUE (boxes.seen.isEmpty()) << "a note on the page, not a box that takes the keyboard away";
    EXPECT_TRUE (pumpUntil ([this] { return page->hasKeyboardFocus (true); }, 5000)) << "ctrl+S still reaches the page";

    // An output opened meanwhile (the device dialog) takes the note away.
    hvtest::ScopedTestAudio devices { { { "Test", { "Speakers" } } } };
    ASSERT_TRUE (AudioController::getInstance()->selectOutputDevice ("Speakers"));
    // The page notices the opened output without being shown again and hides its note.
    EXPECT_TRUE (pumpUntil ([notice] { return ! notice->isVisible(); }, 2000));
}

TEST_F (VoicePageTest, WithTheOutputOpenedAtStartUpThePageSaysNothingAndPlaysThroughIt)
{
    hvtest::ScopedTestAudio devices { { { "Test", { "Speakers" } } } };
    // Audio is shut down and a new controller allowed, so getInstance makes one while "Speakers"
    // exists; the assertion below shows it took that output by itself.
    shutdownAudio();
    AudioController::allowNewInstance();
    auto* audio = AudioController::getInstance();
    ASSERT_EQ (audio->getOutputDeviceName(), "Speakers");
    main->setPage (3);
    EXPECT_FALSE (page->getAudioNotice()->isVisible());
    EXPECT_TRUE (hvtest::isAudioDeviceRunning());
    auto& ring = audio->getRing();
    EXPECT_TRUE (hvtest::pumpUntil ([&ring] { return ring.buffered() >= ring.getTargetFill(); }))
        << "the thread renders for the device nobody chose by hand";
    EXPECT_TRUE (hvtest::stepRunningAudioDevice());
}

// --- The file-name label ---------------------------------------------------------------------------------

struct NameCase
{
    const char* path;
    const char* shown;
    const char* full;
};

TEST (VoiceFileName, FitsThirtyTwoCharactersAndKeepsTheWholeNameAsTooltip)
{
    // Forty characters, longer than the 32 the label can show.
    const juce::String forty = "0123456789012345678901234567890123456789";
    // A name of 28 characters plus ".kit" fits its 32 characters whole; one more character cuts
    // the name to 28 and adds "...", as does the 40-character name.
    const NameCase cases[] = {
        { "/sounds/0123456789012345678901234567890123456789.voi", "0123456789012345678901234567....voi", nullptr },
        { "/sounds/0123456789012345678901234567.kit", "0123456789012345678901234567.kit", nullptr },
        { "/sounds/01234567890123456789012345678.kit", "0123456789012345678901234567....kit", nullptr },
        { "C:\\Users\\me\\My Sounds.v2\\Piano.vpi", "Piano.vpi", "Piano.vpi" },
        { "D:\\kits\\Rock Kit.kpt", "Rock Kit.kpt", "Rock Kit.kpt" },
        { "/sounds/no extension", "no extension", "no extension" },
        { "", "", "" },
    };
    for (const auto& c : cases)
    {
        const auto name = shownFileName (c.path);
        EXPECT_EQ (name.shown, c.shown) << c.path;
        const juce::String path (c.path);
        // Where no full name is given, it is the text after the last "/"; backslash paths give it
        // explicitly, and a dot in a folder name does not count as an extension.
        const auto expectedFull = c.full != nullptr ? juce::String (c.full) : path.fromLastOccurrenceOf ("/", false, false);
        EXPECT_EQ (name.full, expectedFull) << c.path;
    }
    // 28 kept characters, 3 for "..." and 4 for ".voi" make 35.
    EXPECT_EQ (shownFileName ("/s/" + forty + ".voi").shown.length(), 28 + 3 + 4);
}
} // namespace
