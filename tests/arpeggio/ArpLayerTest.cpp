// The Arpeggio page as a document editor, driven through the main component as
// a user would: the front page's new and open tiles, the create dialog, MIDI
// files made into phrases (and those that are not), opening (damaged files
// refused), saving (also where it cannot be saved), the title, the unsaved-work
// flag that the quit check reads and the question before unsaved work goes,
// the marks of what played, the notice of a silent preview and the batch
// dialog's report.
#include "ArpPageRig.h"

#include "arpeggio/ArpBatchConvertWindow.h"
#include "arpeggio/panels/ArpMoreCtrls.h"
#include "arpeggio/panels/ArpSynthCtrls.h"
#include "release/ui/MyListItem.h"
#include "support/UnwritableFiles.h"

#include <random>
#include <sys/stat.h>

using namespace arppage;
using hvtest::tr;

namespace
{
// Eight eighth notes on the channel: converts into an 8-step phrase.
Bytes riff (int channel = 0) { return smf::file (480, { evenNotes (8, 240, channel) }); }
// Sixteenths over five bars: 80 steps, more than a phrase may have.
Bytes tooLong() { return smf::file (480, { evenNotes (80, 120, 0) }); }

// A step arpeggio of n steps as a file; the first step plays row 0.
Bytes stepFile (int steps)
{
    // A default ArpData with only the step count and the first step's mask changed. set (1) stores
    // the mask value 1, which the open test reads back as get() == 1 and shows as a lit cell in
    // row 0. The cast to int8_t holds the counts used here, 3 to 16.
    ArpData arp;
    arp.parameters.stepCount = (int8_t) steps;
    arp.steps[0].noteMask.set (1);
    return writeArpFile (arp);
}

// The enumerator order must match the tiles array built in the test, because the case's tile value
// is used as its index.
enum FrontTile
{
    basicTile,
    stepTile,
    phraseTile,
    openTile
};

// One front-page tile and what clicking it should leave behind: the arpeggio type, the title and
// which of the three editing views is visible.
struct FrontCase
{
    FrontTile tile;
    int type;
    const char* title; // a key for a basic type, else the text
    // The step area is expected to follow the matrix, so one flag covers both.
    bool basicPanel, matrix, phrasePanel;
};

// Gives the parameter a short printed form, so a failing case is reported by its tile number.
void PrintTo (const FrontCase& c, std::ostream* os) { *os << "tile " << c.tile; }

class ArpFrontPageTiles : public ArpPageTest, public ::testing::WithParamInterface<FrontCase>
{
};
} // namespace

// Clicks one tile on the fresh page and checks that the front page gives way to the document
// buttons and to the view for the new or opened arpeggio.
TEST_P (ArpFrontPageTiles, MakeOrOpenAnArpeggioAndShowItsView)
{
    const auto& c = GetParam();
    // Both files are written for every case, but only the phrase and open tiles ask the chooser.
    // The answer given to the other two is never taken, and the final branch checks that no
    // request was made.
    hvtest::ChooserStandIn chooser;
    // The double-dotted name checks that the phrase title is cut at the first dot, so it becomes
    // "Riff".
    const auto midi = writeFile (dir.child ("Riff.Take.mid"), riff());
    const auto arp = writeFile (dir.child ("Loop.arp"), stepFile (12));
    chooser.answer (c.tile == phraseTile ? juce::File (midi) : juce::File (arp));

    auto* front = page->getFrontPage();
    // Before any arpeggio exists, the front page is up and the open, new and save buttons stay
    // hidden.
    ASSERT_TRUE (front->isVisible());
    for (auto* button : { page->getOpenButton(), page->getNewButton(), page->getSaveButton() })
        EXPECT_FALSE (button->isVisible());

    // Indexed by c.tile, so this order has to stay in step with FrontTile.
    CustomImageButton* tiles[] = { front->getBasicButton(), front->getStepButton(), front->getPhraseButton(),
                                   front->getOpenButton() };
    click (*tiles[c.tile]);

    EXPECT_FALSE (front->isVisible());
    for (auto* button : { page->getOpenButton(), page->getNewButton(), page->getSaveButton() })
        EXPECT_TRUE (button->isVisible());
    EXPECT_EQ (data().parameters.type, c.type);
    EXPECT_EQ (page->getBasicPanel()->isVisible(), c.basicPanel);
    EXPECT_EQ (page->getMatrix()->isVisible(), c.matrix);
    EXPECT_EQ (page->getStepArea()->isVisible(), c.matrix);
    EXPECT_EQ (page->getPhrasePanel()->isVisible(), c.phrasePanel);
    EXPECT_TRUE (page->getMoreCtrlsButton()->isVisible());
    // Basic types show a translated key, and the other tiles show plain text. For the step tile
    // that text is empty.
    EXPECT_EQ (page->getTitleLabel()->getText(), c.basicPanel ? tr (c.title) : juce::String (c.title));
    EXPECT_TRUE (arpModified) << "a new or opened arpeggio counts as unsaved";

    if (c.tile == phraseTile || c.tile == openTile)
    {
        // Exactly one chooser request. Its pattern depends on the tile, and its title is the
        // shared open key.
        ASSERT_EQ (chooser.requests.size(), 1u);
        EXPECT_EQ (chooser.requests[0].patterns, c.tile == phraseTile ? "*.mid" : "*.arp");
        EXPECT_EQ (chooser.requests[0].title, tr ("Open_File"));
        // After a file is chosen, the arpeggio folder setting points at the directory the file
        // came from.
        EXPECT_EQ (juce::File (getArpFolder()), dir.file()) << "the chosen file's folder is remembered";
    }
    else
        EXPECT_TRUE (chooser.requests.empty());
}

// In the open case, Loop.arp is a 12-step file, so it lands as a step arpeggio in the matrix,
// titled after its file name. In the phrase case the riff converts into a phrase.
INSTANTIATE_TEST_SUITE_P (
    Tiles, ArpFrontPageTiles,
    ::testing::Values (FrontCase { basicTile, arpUp, "Basic_Up", true, false, false },
                       FrontCase { stepTile, arpStep, "", false, true, false },
                       FrontCase { phraseTile, arpPhrase, "Riff", false, false, true },
                       FrontCase { openTile, arpStep, "Loop", false, true, false }));

// Checks the defaults each new type starts with: basic is Up with velocity as played, step is 16
// steps with automatic velocity and the first step selected.
TEST_F (ArpPageTest, NewArpeggiosStartAsTheirTypesAsk)
{
    click (*page->getFrontPage()->getBasicButton());
    EXPECT_EQ (data().parameters.type, arpUp);
    EXPECT_EQ (data().parameters.velocityMode, velocityAsKey);
    EXPECT_TRUE (page->getBasicPanel()->getTypeButton (arpUp)->getToggleState());

    // newStep also drops any file path. Step numbering on the page is 1-based, so selected step 1
    // is matrix column 0.
    page->newStep();
    EXPECT_EQ (data().parameters.type, arpStep);
    EXPECT_EQ (data().parameters.stepCount, 16);
    EXPECT_EQ (data().parameters.velocityMode, velocityAuto);
    EXPECT_TRUE (page->getFilePath().isEmpty());
    EXPECT_EQ (page->getSelectedStep(), 1);
    EXPECT_TRUE (page->getMatrix()->getColumn (0)->isSelected());
    EXPECT_EQ (page->getStepCountEditor()->getText(), "16");

    // A basic type chosen on the panel renames the page.
    arpModified = false;
    page->newBasic();
    // Cleared after newBasic as well, so the flag checked at the end can only have been set by the
    // type button click.
    arpModified = false;
    // Choosing Random on the basic panel changes the type and retitles the page from that type's
    // key.
    click (*page->getBasicPanel()->getTypeButton (arpRandom));
    EXPECT_EQ (data().parameters.type, arpRandom);
    EXPECT_EQ (page->getTitleLabel()->getText(), tr ("Basic_Random"));
    EXPECT_TRUE (arpModified);
}

// The New button with nothing unsaved opens the create dialog straight away. OK is refused until a
// type is chosen, and type buttons behave as a single choice.
TEST_F (ArpPageTest, TheCreateDialogMakesTheChosenTypeAndClosesOnlyThen)
{
    REQUIRE_DISPLAY();
    page->newBasic();
    arpModified = false; // nothing to lose: no question comes first
    click (*page->getNewButton());
    // openDialog<T> gives the open overlay of that type, or null when none is open. Later checks
    // compare pointers to show that the same dialog stayed.
    auto* dialog = openDialog<ArpCreateWindow>();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (overlays()[0]->getTitle(), tr ("NEW"));
    EXPECT_EQ (dialog->getWidth(), 800);
    EXPECT_EQ (dialog->getHeight(), 385);

    // OK before a type is chosen: the message, and the dialog stays.
    click (*dialog->getOkButton());
    // The alert arrives through the message loop, so the test pumps until it appears.
    ASSERT_TRUE (hvtest::pumpUntil ([] { return hvtest::openAlertWindow() != nullptr; }));
    // boxText joins the alert title and message with ". ", and the expected strings in this file
    // are built the same way.
    EXPECT_EQ (boxText(), tr ("Error") + ". " + tr ("Arp_Need_Select_Type"));
    hvtest::closeAllAlertWindows();
    // Still the same dialog, and the arpeggio is still the Up one from newBasic.
    ASSERT_EQ (openDialog<ArpCreateWindow>(), dialog);
    EXPECT_EQ (data().parameters.type, arpUp);

    // One type at a time.
    click (*dialog->getBasicButton());
    // Clicking Step after Basic turns Basic off, so OK acts on the last choice.
    click (*dialog->getStepButton());
    EXPECT_FALSE (dialog->getBasicButton()->getToggleState());
    EXPECT_TRUE (dialog->getStepButton()->getToggleState());
    click (*dialog->getOkButton());
    EXPECT_EQ (openDialog<ArpCreateWindow>(), nullptr);
    EXPECT_EQ (data().parameters.type, arpStep);
    // A step arpeggio made through the dialog starts at 16 steps, the same as newStep.
    EXPECT_EQ (data().parameters.stepCount, 16);
}

// A MIDI file too long for a phrase is refused with the step-limit message both from the front
// page and from the dialog. A later good file still converts.
TEST_F (ArpPageTest, AMidiFileThatNeedsTooManyStepsIsToldAndChangesNothing)
{
    REQUIRE_DISPLAY();
    hvtest::ChooserStandIn chooser;
    // 80 sixteenths at 120 ticks each, with 480 ticks per quarter, span five bars.
    const auto longFile = juce::File (writeFile (dir.child ("Long.mid"), tooLong()));

    // From the front page: it stays.
    chooser.answer (longFile);
    click (*page->getFrontPage()->getPhraseButton());
    ASSERT_TRUE (hvtest::pumpUntil ([] { return hvtest::openAlertWindow() != nullptr; }));
    EXPECT_EQ (boxText(), tr ("Error") + ". " + tr ("Arp_Phrase_Message_ARP_CONVERT_64Step"));
    hvtest::closeAllAlertWindows();
    // The refused conversion leaves the page where it was: front page up, the initial step
    // arpeggio kept, nothing marked unsaved.
    EXPECT_TRUE (page->getFrontPage()->isVisible());
    EXPECT_EQ (data().parameters.type, arpStep) << "the page's first arpeggio is still there";
    EXPECT_FALSE (arpModified);

    // From the create dialog: the dialog stays for another choice.
    page->showCreateWindow();
    auto* dialog = openDialog<ArpCreateWindow>();
    ASSERT_NE (dialog, nullptr);
    click (*dialog->getPhraseButton());
    // In the dialog, choosing the phrase type does not ask for a file. The chooser is asked on OK,
    // so the answer is queued between the two clicks.
    chooser.answer (longFile);
    click (*dialog->getOkButton());
    ASSERT_TRUE (hvtest::pumpUntil ([] { return hvtest::openAlertWindow() != nullptr; }));
    EXPECT_EQ (boxText(), tr ("Error") + ". " + tr ("Arp_Phrase_Message_ARP_CONVERT_64Step"));
    hvtest::closeAllAlertWindows();
    // After the refusal the same dialog stays open and the front page behind it is unchanged.
    EXPECT_EQ (openDialog<ArpCreateWindow>(), dialog);
    EXPECT_TRUE (page->getFrontPage()->isVisible());
    EXPECT_FALSE (arpModified);

    // A file that then converts closes it.
    chooser.answer (juce::File (writeFile (dir.child ("Short.mid"), riff())));
    click (*dialog->getOkButton());
    EXPECT_EQ (openDialog<ArpCreateWindow>(), nullptr);
    EXPECT_FALSE (page->getFrontPage()->isVisible());
    EXPECT_EQ (data().parameters.type, arpPhrase);
}

// Each way a MIDI file can give no phrase has its own message key. The arpeggio and its flag
// survive all three.
TEST_F (ArpPageTest, OtherFilesThatGiveNoPhraseAreToldByTheirOwnMessage)
{
    REQUIRE_DISPLAY();
    // Chords of nine notes on 16 eighths: 144 events in 16 steps.
    smf::Track chords;
    for (int step = 0; step < 16; ++step)
        for (int n = 0; n < 9; ++n)
            chords.note (step * 240, 240, 0, 48 + n * 2, 90);
    // A bare four-byte header and a file whose only track is empty both count as no data.
    const std::pair<Bytes, const char*> cases[] = {
        { smf::file (480, { chords }), "Arp_Phrase_Message_ARP_CONVERT_128Notes" },
        { Bytes { 'M', 'T', 'h', 'd' }, "Arp_Phrase_Message_ARP_CONVERT_NODATA" },
        { smf::file (480, { smf::Track() }), "Arp_Phrase_Message_ARP_CONVERT_NODATA" },
    };
    for (const auto& [bytes, key] : cases)
    {
        // The same x.mid is overwritten for each case. newPhraseFromMidi returns false on refusal
        // and shows its alert through the message loop.
        EXPECT_FALSE (page->newPhraseFromMidi (writeFile (dir.child ("x.mid"), bytes)));
        ASSERT_TRUE (hvtest::pumpUntil ([] { return hvtest::openAlertWindow() != nullptr; }));
        EXPECT_EQ (boxText(), tr ("Error") + ". " + tr (key));
        hvtest::closeAllAlertWindows();
    }
    EXPECT_EQ (data().parameters.type, arpStep);
    EXPECT_FALSE (arpModified);
}

// A FIFO is rejected by its kind before any read, which could otherwise wait for a writer. The
// message names the path and adds the not-a-plain-file hint.
TEST_F (ArpPageTest, AMidiFileThatIsANamedPipeIsToldAsNotAPlainFileAtOnce)
{
    REQUIRE_DISPLAY();
    const auto pipe = dir.child ("Pipe.mid");
    // mkfifo returns 0 on success. The test depends on a POSIX system that provides it.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (page->newPhraseFromMidi (pipe.getFullPathName()));
    ASSERT_TRUE (hvtest::pumpUntil ([] { return hvtest::openAlertWindow() != nullptr; }));
    EXPECT_EQ (boxText(), tr ("Error") + ". " + tr ("Release_Warning_File_Error_Part1") + pipe.getFullPathName()
                              + tr ("Release_Warning_File_Error_Part2") + "\n" + tr ("Release_Mpk_Not_Plain_File_Hint"));
    hvtest::closeAllAlertWindows();
    EXPECT_EQ (data().parameters.type, arpStep);
    EXPECT_FALSE (arpModified);
}

// Cancelling the chooser, from the front tile or from the dialog's OK, leaves the page, the dialog
// and the flag as they were, with no alert.
TEST_F (ArpPageTest, ACancelledMidiChoiceChangesNothing)
{
    hvtest::ChooserStandIn chooser;
    chooser.cancel();
    click (*page->getFrontPage()->getPhraseButton());
    EXPECT_TRUE (page->getFrontPage()->isVisible());
    EXPECT_FALSE (arpModified);

    page->showCreateWindow();
    auto* dialog = openDialog<ArpCreateWindow>();
    ASSERT_NE (dialog, nullptr);
    click (*dialog->getPhraseButton());
    chooser.cancel();
    click (*dialog->getOkButton());
    // Two requests: one from the front tile, one from the dialog's OK.
    EXPECT_EQ (chooser.requests.size(), 2u);
    EXPECT_EQ (openDialog<ArpCreateWindow>(), dialog);
    EXPECT_EQ (data().parameters.type, arpStep);
    EXPECT_FALSE (arpModified);
    EXPECT_EQ (hvtest::openAlertWindow(), nullptr);
}

// Saving a fresh step arpeggio asks for a target with the save chooser, writes a 16-step file,
// clears the unsaved flag and retitles the page from the file name.
TEST_F (ArpPageTest, ANewStepArpeggioSavesAsSixteenStepsAndClearsTheFlag)
{
    hvtest::ChooserStandIn chooser;
    click (*page->getFrontPage()->getStepButton());
    ASSERT_TRUE (arpModified);

    const auto target = dir.child ("First.Steps.arp");
    chooser.answer (target);
    click (*page->getSaveButton());
    ASSERT_EQ (chooser.requests.size(), 1u);
    EXPECT_TRUE (chooser.requests[0].save);
    EXPECT_EQ (chooser.requests[0].patterns, "*.arp");
    EXPECT_EQ (chooser.requests[0].title, tr ("Save_File"));

    // The expected size is written as 44 + 16 * 8, that is 172 bytes, with the 16 matching the
    // step count checked next.
    EXPECT_EQ (target.getSize(), 44 + 16 * 8);
    // The saved bytes are parsed again. A null result would mean the page wrote something it
    // cannot read back.
    const auto saved = readBack (target);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->parameters.type, arpStep);
    EXPECT_EQ (saved->parameters.stepCount, 16);
    EXPECT_FALSE (arpModified);
    EXPECT_FALSE (main->hasUnsavedWork());
    EXPECT_EQ (page->getFilePath(), target.getFullPathName());
    // Title and remembered folder come from the saved name "First.Steps.arp": the text before the
    // first dot, and its directory.
    EXPECT_EQ (page->getTitleLabel()->getText(), "First");
    EXPECT_EQ (juce::File (getArpFolder()), dir.file());

    // The next save starts at the file, without its extension.
    chooser.cancel();
    // The cancelled second save is still recorded as a request. Its starting path keeps the inner
    // dot and loses only ".arp".
    click (*page->getSaveButton());
    EXPECT_EQ (chooser.requests[1].start, dir.child ("First.Steps"));
    EXPECT_FALSE (arpModified) << "a cancelled save changes nothing";

    // The next edit marks it again.
    page->getStepCountEditor()->setText ("8", false);
    page->textEditorReturnKeyPressed (*page->getStepCountEditor());
    EXPECT_TRUE (arpModified);
}

// A freshly opened file counts as unsaved, so leaving it asks first. The main component also
// routes a quoted .arp path to this page and switches to it.
TEST_F (ArpPageTest, OpeningAFileMarksItSoThatQuittingAsks)
{
    const auto path = writeFile (dir.child ("Groove.arp"), stepFile (5));
    // The false argument marks an open that does not come from the Release page. That choice
    // changes the wording for a missing file, as tested further down.
    ASSERT_TRUE (page->openFile (path, false));
    EXPECT_TRUE (arpModified);
    EXPECT_TRUE (main->hasUnsavedWork());
    EXPECT_EQ (data().parameters.stepCount, 5);
    EXPECT_EQ (data().steps[0].noteMask.get(), 1);
    // Row 0 of column 0 is lit, matching the mask value 1 that stepFile puts on the first step.
    EXPECT_EQ (page->getMatrix()->getColumn (0)->getCellState (0), arpCellLit) << "the grid shows the new steps";
    EXPECT_EQ (page->getStepCountEditor()->getText(), "5");
    EXPECT_EQ (juce::File (getArpFolder()), dir.file());

    // The main component hands ".arp" files to the page too.
    main->setPage (1);
    // Cleared so this open asks nothing, and the flag check afterwards proves the open set it
    // again.
    arpModified = false;
    // The path is wrapped in quotes, as in the command-line case of the unsaved-work test.
    main->openFile ("\"" + writeFile (dir.child ("Other.arp"), stepFile (9)) + "\"");
    EXPECT_EQ (currentMainPage, 2);
    EXPECT_EQ (data().parameters.stepCount, 9);
    EXPECT_TRUE (arpModified);
}

namespace
{
// One file the page should refuse, or open when reason is null, written under its own name before
// it is opened.
struct DamagedCase
{
    const char* name;
    Bytes bytes;
    const char* reason; // null: the file opens
    bool pipe = false; // a named pipe instead of a file
};

void PrintTo (const DamagedCase& c, std::ostream* os) { *os << c.name; }

// Truncates a copy of the bytes. A larger size would pad with zero bytes, but only cuts are used.
Bytes cutTo (Bytes bytes, size_t size)
{
    bytes.resize (size);
    return bytes;
}

// The fixed seed gives the same 1000 bytes on every run. Each 32-bit draw is cut to its low byte.
Bytes randomBytes (size_t size)
{
    std::mt19937 generator (7);
    Bytes bytes (size);
    for (auto& b : bytes)
        b = uint8_t (generator());
    return bytes;
}

class ArpDamagedFiles : public ArpPageTest, public ::testing::WithParamInterface<DamagedCase>
{
};
} // namespace

// A file the page cannot read whole is refused with its name and why, before
// anything is asked; the arpeggio, its file and its flag stay as they were.
TEST_P (ArpDamagedFiles, AreRefusedWithTheirNameAndWhyAndThePageStays)
{
    // Opens Mine.arp and edits it to 7 steps, so there is unsaved work and a serialised snapshot
    // to compare with after the refusal.
    REQUIRE_DISPLAY();
    const auto& c = GetParam();
    const auto mine = dir.child ("Mine.arp");
    ASSERT_TRUE (page->openFile (writeFile (mine, stepFile (12)), false));
    page->getStepCountEditor()->setText ("7", false);
    page->textEditorReturnKeyPressed (*page->getStepCountEditor());
    const auto before = writeArpFile (data());

    const auto damaged = dir.child (juce::String (c.name) + ".arp");
    // A pipe case leaves its bytes unused and makes a FIFO at the path instead.
    if (c.pipe)
        ASSERT_EQ (::mkfifo (damaged.getFullPathName().toRawUTF8(), 0600), 0);
    else
        writeFile (damaged, c.bytes);
    // The result is taken before any question is answered. For the old format it is already true
    // while the confirmation is still on screen.
    const bool opened = page->openFile (damaged.getFullPathName(), false);
    if (c.reason == nullptr)
    {
        // The old format still opens, once the edits may go.
        ASSERT_TRUE (hvtest::pumpUntil ([] { return hvtest::openAlertWindow() != nullptr; }));
        EXPECT_EQ (boxText(), tr ("Confirm") + ". " + tr ("File_Not_Save"));
        hvtest::alertButton (*hvtest::openAlertWindow(), tr ("YES"))->triggerClick();
        settle();
        EXPECT_TRUE (opened);
        EXPECT_EQ (data().parameters.type, arpStep);
        // The old ten-byte file is expected to load as a one-step step arpeggio whose file path
        // becomes the damaged file.
        EXPECT_EQ (data().parameters.stepCount, 1);
        EXPECT_EQ (page->getFilePath(), damaged.getFullPathName());
        return;
    }
    EXPECT_FALSE (opened);
    ASSERT_TRUE (hvtest::pumpUntil ([] { return hvtest::openAlertWindow() != nullptr; }));
    EXPECT_EQ (boxText(), tr ("Error") + ". " + tr ("Release_Warning_File_Error_Part1") + damaged.getFullPathName()
                              + tr ("Release_Warning_File_Error_Part2") + "\n" + tr (c.reason));
    hvtest::closeAllAlertWindows();
    // The arpeggio serialises to exactly the bytes it had before the refused open.
    EXPECT_EQ (writeArpFile (data()), before);
    EXPECT_EQ (page->getFilePath(), mine.getFullPathName()) << "a save still goes to the file shown";
    EXPECT_EQ (page->getTitleLabel()->getText(), "Mine");
    EXPECT_TRUE (arpModified);
    EXPECT_EQ (page->getStepCountEditor()->getText(), "7");
}

// Cuts of a 16-step file to 50 and 20 bytes and a three-byte file report a short file, random
// bytes report a format error, and the pipe its own hint. The name generator makes each case name
// the test name.
INSTANTIATE_TEST_SUITE_P (
    Files, ArpDamagedFiles,
    ::testing::Values (DamagedCase { "ThreeBytes", { 'M', 'A', 'R' }, "File_Cut_Short_Hint" },
                       DamagedCase { "ThousandRandomBytes", randomBytes (1000), "Format_Error" },
                       DamagedCase { "CutTo50", cutTo (stepFile (16), 50), "File_Cut_Short_Hint" },
                       DamagedCase { "CutTo20", cutTo (stepFile (16), 20), "File_Cut_Short_Hint" },
                       DamagedCase { "Pipe", {}, "Release_Mpk_Not_Plain_File_Hint", true },
                       DamagedCase { "OldTenByteFormat", { 1, 0, 0, 0, 100, 100, 0, 0, 1, 0 }, nullptr }),
    [] (const auto& info) { return std::string (info.param.name); });

// A missing file gets the short message when opened from the page, and the Release page's wording
// with the full path when fromRelease is true. A folder is refused too.
TEST_F (ArpPageTest, AMissingFileIsToldAsThePageOrTheReleasePageSaysIt)
{
    REQUIRE_DISPLAY();
    const auto missing = dir.child ("Gone.arp").getFullPathName();
    const std::pair<bool, juce::String> cases[] = {
        { false, tr ("File_Not_Exist") },
        { true, tr ("Release_Warning_File_Error_Part1") + missing + tr ("Release_Warning_File_Error_Part2") },
    };
    for (const auto& [fromRelease, message] : cases)
    {
        EXPECT_FALSE (page->openFile (missing, fromRelease));
        ASSERT_TRUE (hvtest::pumpUntil ([] { return hvtest::openAlertWindow() != nullptr; }));
        EXPECT_EQ (boxText(), tr ("Error") + ". " + message);
        hvtest::closeAllAlertWindows();
    }
    // Only the refusal is checked for a folder: its alert is closed without reading it.
    EXPECT_FALSE (page->openFile (dir.file().getFullPathName(), false)) << "a folder";
    hvtest::closeAllAlertWindows();
    EXPECT_FALSE (arpModified);
}

// With notes on channel indexes 1 and 4, the phrase comes from the lower one. The rate follows the
// finer grid, and the channel box can switch between channels.
TEST_F (ArpPageTest, AMidiFileOnChannelsTwoAndFiveGivesThePhraseOfTheLowest)
{
    // Channel index 1 has four quarters starting at pitch 60, and channel index 4 has eight
    // eighths starting at 72.
    smf::Track second = evenNotes (4, 480, 1, 60), fifth = evenNotes (8, 240, 4, 72);
    const auto path = writeFile (dir.child ("Two.Channels.mid"), smf::file (480, { second, fifth }));
    // Set to 7 first, so the check below shows that the conversion itself picked channel 1.
    page->getPlayer()->setChannel (7);
    ASSERT_TRUE (page->newPhraseFromMidi (path));

    EXPECT_EQ (data().parameters.type, arpPhrase);
    EXPECT_EQ (data().parameters.phraseEventCount(), 4);
    EXPECT_EQ (data().phrase[0].note, 60) << "channel index 1";
    EXPECT_EQ (data().parameters.rate, 3) << "the finest channel's grid gives the rate";
    EXPECT_EQ (page->getPlayer()->getChannel(), 1);
    // One conversion result per channel that holds notes, here two.
    EXPECT_EQ (page->getConversion().size(), 2u);
    EXPECT_EQ (page->getFilePath(), path);
    EXPECT_EQ (page->getTitleLabel()->getText(), "Two");

    auto* phrase = page->getPhrasePanel();
    EXPECT_EQ (phrase->getMidiPath(), path);
    EXPECT_EQ (phrase->getChannelBox()->getNumItems(), 3) << "\"Auto\", 2 and 5";
    // Choosing channel 5, then "Auto" again.
    phrase->getChannelBox()->setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (page->getPlayer()->getChannel(), 4);
    phrase->getChannelBox()->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (page->getPlayer()->getChannel(), 1);
}

// A phrase saved from a MIDI file and opened later has no MIDI file behind it. The panel shows no
// name and cannot play one.
TEST_F (ArpPageTest, OpeningAPhraseFileLeavesNoEarlierMidiFileInThePanel)
{
    ASSERT_TRUE (page->newPhraseFromMidi (writeFile (dir.child ("Source.mid"), riff())));
    ASSERT_EQ (page->getPhrasePanel()->getMidiName(), "Source.mid");
    const auto phraseFile = dir.child ("Kept.arp");
    ASSERT_TRUE (page->saveTo (phraseFile.getFullPathName()));

    // A new step arpeggio first, with the flag cleared so that the open below loads at once
    // without the question.
    page->newStep();
    arpModified = false;
    ASSERT_TRUE (page->openFile (phraseFile.getFullPathName(), false));
    EXPECT_TRUE (page->getPhrasePanel()->isVisible());
    EXPECT_TRUE (page->getPhrasePanel()->getMidiName().isEmpty());
    EXPECT_FALSE (page->getPhrasePanel()->getPlayButton()->isEnabled());
    EXPECT_EQ (page->getTitleLabel()->getText(), "Kept");
}

// Titles stop at the first dot of the file name only. Dots in folders are ignored, and backslash
// paths work too. The proposed save path drops just the last extension.
TEST_F (ArpPageTest, ANameWithTwoDotsIsTitledUpToTheFirst)
{
    ASSERT_TRUE (page->openFile (writeFile (dir.child ("My.Riff.v2.arp"), stepFile (4)), false));
    EXPECT_EQ (page->getTitleLabel()->getText(), "My");
    EXPECT_EQ (ArpLayer::titleForFile ("C:\\Arps\\Bass.Line.arp"), "Bass");
    EXPECT_EQ (ArpLayer::titleForFile ("/a.b/Plain"), "Plain");
    // A path with no extension is proposed unchanged.
    EXPECT_EQ (ArpLayer::proposedSavePath ("/a.b/Plain"), "/a.b/Plain");
    EXPECT_EQ (ArpLayer::proposedSavePath ("/a.b/My.Riff.mid"), "/a.b/My.Riff");
}

// A save over a file in a folder that cannot be written reports failure. The old file keeps its
// bytes, the work stays unsaved, and no stray file is left beside it.
TEST_F (ArpPageTest, ASaveIntoAReadOnlyFolderIsToldAndKeepsTheOldFile)
{
    REQUIRE_DISPLAY();
    const auto folder = dir.child ("locked");
    ASSERT_TRUE (folder.createDirectory());
    const auto target = folder.getChildFile ("Old.arp");
    // Three steps on disk against twelve in memory, so an overwrite would show in the comparison.
    const auto oldBytes = stepFile (3);
    writeFile (target, oldBytes);

    ASSERT_TRUE (page->openFile (target.getFullPathName(), false));
    page->getStepCountEditor()->setText ("12", false);
    page->textEditorReturnKeyPressed (*page->getStepCountEditor());
    ASSERT_EQ (data().parameters.stepCount, 12);

    hvtest::Unwritable locked (folder);
    // Some environments cannot make the folder unwritable, and the test is then skipped rather
    // than failed.
    if (! locked.isApplied())
        GTEST_SKIP() << "the folder cannot be made unwritable here";
    hvtest::ChooserStandIn chooser;
    // The chooser returns the same file, so the save tries to replace it in place.
    chooser.answer (target);
    click (*page->getSaveButton());
    ASSERT_TRUE (hvtest::pumpUntil ([] { return hvtest::openAlertWindow() != nullptr; }));
    EXPECT_EQ (boxText(), tr ("Error") + ". " + tr ("Save_Failed"));
    hvtest::closeAllAlertWindows();

    juce::MemoryBlock now;
    ASSERT_TRUE (target.loadFileAsData (now));
    EXPECT_EQ (Bytes ((const uint8_t*) now.getData(), (const uint8_t*) now.getData() + now.getSize()), oldBytes);
    EXPECT_TRUE (arpModified);
    // Old.arp is expected to be the only file in the folder.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*").size(), 1) << "no temporary file left";
}

// Starting another arpeggio closes both the synth and the more-controls dialogs that were open on
// the old one.
TEST_F (ArpPageTest, ANewArpeggioClosesTheControlsThatShowTheOldOne)
{
    page->newStep();
    page->showSynthControls();
    page->showMoreControls();
    ASSERT_NE (openDialog<ArpSynthCtrls>(), nullptr);
    ASSERT_NE (openDialog<ArpMoreCtrls>(), nullptr);
    page->newBasic();
    EXPECT_EQ (openDialog<ArpSynthCtrls>(), nullptr);
    EXPECT_EQ (openDialog<ArpMoreCtrls>(), nullptr);
}

// The page starts on its front page with none of the editing views. The synth and batch buttons
// already work, and an initial step arpeggio is held but not marked unsaved.
TEST_F (ArpPageTest, BeforeAnyArpeggioTheDocumentButtonsAreHidden)
{
    EXPECT_TRUE (page->getFrontPage()->isVisible());
    EXPECT_FALSE (page->getMatrix()->isVisible());
    EXPECT_FALSE (page->getBasicPanel()->isVisible());
    EXPECT_FALSE (page->getPhrasePanel()->isVisible());
    EXPECT_FALSE (page->getStepArea()->isVisible());
    EXPECT_TRUE (page->getSynthButton()->isVisible());
    EXPECT_TRUE (page->getBatchButton()->isVisible());
    EXPECT_EQ (data().parameters.type, arpStep);
    EXPECT_FALSE (arpModified);
}

// The batch dialog converts a chosen folder's MIDI and .arp files into a timestamped subfolder and
// shows a report. A second run with the same stamp gets a numbered sibling, and Cancel converts
// nothing.
TEST_F (ArpPageTest, TheBatchDialogConvertsTheChosenFolderIntoANewFolderEachTime)
{
    hvtest::ChooserStandIn chooser;
    const auto source = dir.child ("Library");
    ASSERT_TRUE (source.createDirectory());
    writeFile (source.getChildFile ("Riff.mid"), riff());
    writeFile (source.getChildFile ("Old.ARP"), stepFile (4));
    // One MIDI file, one arpeggio with an upper-case extension and one file of another kind, which
    // should be skipped.
    writeFile (source.getChildFile ("readme.txt"), { 'x' });

    click (*page->getBatchButton());
    auto* batch = openDialog<ArpBatchConvertWindow>();
    ASSERT_NE (batch, nullptr);
    EXPECT_EQ (batch->getWidth(), 800);
    EXPECT_EQ (batch->getHeight(), 400);
    // A fixed clock makes the output folder name predictable, and lets the second run collide with
    // the first.
    batch->setClock ([] { return std::string ("20250101120000"); });

    // OK before a folder is chosen does nothing.
    click (*batch->getOkButton());
    ASSERT_EQ (openDialog<ArpBatchConvertWindow>(), batch);

    chooser.answer (source);
    click (*batch->getFolderButton());
    ASSERT_EQ (chooser.requests.size(), 1u);
    EXPECT_TRUE (chooser.requests[0].chooseFolder);
    EXPECT_EQ (chooser.requests[0].title, tr ("Choose_Folder"));
    EXPECT_EQ (batch->getFolderLabel()->getText(), source.getFullPathName());
    // The chosen folder also becomes the remembered arpeggio folder.
    EXPECT_EQ (juce::File (getArpFolder()), source);

    EXPECT_EQ (batch->getHintLabel()->getText(), tr ("Arp_Batch_Hint"));
    EXPECT_TRUE (batch->getReportLabel()->getText().isEmpty());
    click (*batch->getOkButton());
    const auto first = source.getChildFile ("20250101120000");
    EXPECT_TRUE (first.getChildFile ("Riff.arp").existsAsFile());
    // The upper-case Old.ARP is written out with a lower-case ".arp", and exactly two files land
    // in the output folder.
    EXPECT_TRUE (first.getChildFile ("Old.arp").existsAsFile());
    EXPECT_EQ (first.findChildFiles (juce::File::findFiles, false, "*").size(), 2);
    EXPECT_FALSE (arpModified) << "the open arpeggio is not touched";

    // The dialog stays with its report until it is closed.
    ASSERT_EQ (openDialog<ArpBatchConvertWindow>(), batch);
    EXPECT_EQ (batch->getReportLabel()->getText(),
               tr ("Arp_Batch_Written") + "2\n" + tr ("Arp_Batch_Output_Folder") + "20250101120000\n"
                   + tr ("Arp_Batch_Skipped_Not_Convertible") + "1");
    // After a run the cancel button is relabelled Finish, and the dialog closes only when it is
    // clicked.
    EXPECT_EQ (batch->getCancelButton()->getText(), tr ("Finish"));
    click (*batch->getCancelButton());
    EXPECT_EQ (openDialog<ArpBatchConvertWindow>(), nullptr);

    // Again within the same second: the first folder stays, the second goes beside it.
    click (*page->getBatchButton());
    batch = openDialog<ArpBatchConvertWindow>();
    ASSERT_NE (batch, nullptr);
    // The new dialog gets the same fixed clock, so its folder name clashes and takes the "(1)"
    // suffix.
    batch->setClock ([] { return std::string ("20250101120000"); });
    chooser.answer (source);
    click (*batch->getFolderButton());
    click (*batch->getOkButton());
    EXPECT_TRUE (first.getChildFile ("Riff.arp").existsAsFile());
    EXPECT_TRUE (source.getChildFile ("20250101120000(1)").getChildFile ("Riff.arp").existsAsFile());
    EXPECT_TRUE (batch->getReportLabel()->getText().contains ("20250101120000(1)"));
    click (*batch->getCancelButton());

    // Cancel closes without converting.
    click (*page->getBatchButton());
    batch = openDialog<ArpBatchConvertWindow>();
    ASSERT_NE (batch, nullptr);
    click (*batch->getCancelButton());
    EXPECT_EQ (openDialog<ArpBatchConvertWindow>(), nullptr);
    // Nothing was converted, so no "(2)" folder exists.
    EXPECT_FALSE (source.getChildFile ("20250101120000(2)").exists());
}

// reportText can be checked without a dialog. Lines come in a fixed order, each with its count,
// and the output folder appears by its last name only.
TEST_F (ArpPageTest, TheBatchReportNamesEveryReasonThatOccurred)
{
    // In a fixed order, each with its count; a name written twice is one file
    // and one replaced.
    ArpBatchResult counted;
    counted.outputFolder = dir.child ("20250101120000(1)").getFullPathName();
    // Three names with "a.arp" twice count as two written files and one replaced.
    counted.written = { "a.arp", "b.arp", "a.arp" };
    counted.tooManySteps = 4;
    counted.noNotes = 2;
    counted.notWritten = 1;
    // With notWritten set to 1, the report lists replacements, then too many steps, no notes and
    // not written, each on its own line.
    EXPECT_EQ (ArpBatchConvertWindow::reportText (counted),
               tr ("Arp_Batch_Written") + "2\n" + tr ("Arp_Batch_Output_Folder") + "20250101120000(1)\n"
                   + tr ("Arp_Batch_Replaced") + "1\n" + tr ("Arp_Batch_Skipped_Too_Many_Steps") + "4\n"
                   + tr ("Arp_Batch_Skipped_No_Notes") + "2\n"
                   + tr ("Arp_Batch_Skipped_Not_Written") + "1");

    // No output folder could be made: nothing was written anywhere.
    EXPECT_EQ (ArpBatchConvertWindow::reportText (ArpBatchResult()), tr ("Save_Failed"));
}

// --- Unsaved work before another document --------------------------------------------

namespace
{
// The ways the page is left for another document.
enum class Way
{
    // Each enumerator is one route off the page tried by the unsaved-work test. The first two are
    // the title bar's buttons.
    titleOpen,
    titleNew,
    frontPhrase,
    frontOpen,
    releaseList,
    commandLine
};

// A route and the name that the instantiation turns into the test name.
struct WayCase
{
    Way way;
    const char* name;
};

void PrintTo (const WayCase& c, std::ostream* os) { *os << c.name; }

// Fixture for the unsaved-work question, with a helper that answers it.
class ArpUnsavedWork : public ArpPageTest, public ::testing::WithParamInterface<WayCase>
{
protected:
    // Answers the question on screen with the button.
    static void answer (const char* buttonKey)
    {
        // ASSERT inside this void helper ends only the helper on failure, and the test itself
        // carries on.
        ASSERT_TRUE (hvtest::pumpUntil ([] { return hvtest::openAlertWindow() != nullptr; }));
        EXPECT_EQ (boxText(), tr ("Confirm") + ". " + tr ("File_Not_Save"));
        // The button is found by its translated label, so the keys passed in must be the alert's
        // button keys.
        auto* button = hvtest::alertButton (*hvtest::openAlertWindow(), tr (buttonKey));
        ASSERT_NE (button, nullptr);
        button->triggerClick();
        // After the click, settle lets the chosen action run before the test checks that no alert
        // is left.
        settle();
        EXPECT_EQ (hvtest::openAlertWindow(), nullptr);
    }
};
} // namespace

// For every route, unsaved work brings the question first. No keeps everything and asks for
// nothing further, and Yes lets the route finish.
TEST_P (ArpUnsavedWork, IsAskedAboutAndKeptOnNoOrLeftOnYes)
{
    REQUIRE_DISPLAY();
    const auto way = GetParam().way;
    hvtest::ChooserStandIn chooser;
    const auto other = writeFile (dir.child ("Other.arp"), stepFile (9));
    const auto midi = writeFile (dir.child ("Riff.mid"), riff());
    // The front-page routes run before any arpeggio is made, so the unsaved work has to come from
    // somewhere other than the editing views.
    const bool fromFront = way == Way::frontPhrase || way == Way::frontOpen;
    if (fromFront)
    {
        // Before the first arpeggio only the synth controls edit the one the page holds.
        page->showSynthControls();
        auto* controls = openDialog<ArpSynthCtrls>();
        ASSERT_NE (controls, nullptr);
        // Moving the ratchet slider with a synchronous notification marks the held arpeggio
        // unsaved while the front page stays up.
        controls->getRatchetSlider()->setValue (40.0, juce::sendNotificationSync);
        closeOverlayDialog (overlays().back());
        ASSERT_TRUE (page->getFrontPage()->isVisible());
    }
    else
    {
        page->newStep();
        page->getStepCountEditor()->setText ("5", false);
        page->textEditorReturnKeyPressed (*page->getStepCountEditor());
    }
    ASSERT_TRUE (arpModified);
    // A serialised snapshot of the edited arpeggio, to show that No leaves it unchanged.
    const auto edited = writeArpFile (data());

    // Queues the chooser answer a route will need, then takes the route. Both rounds call it, so
    // each round starts from the same step.
    auto leave = [&] {
        if (way == Way::titleOpen || way == Way::frontOpen)
            chooser.answer (juce::File (other));
        else if (way == Way::frontPhrase)
            chooser.answer (juce::File (midi));
        switch (way)
        {
            case Way::titleOpen: click (*page->getOpenButton()); break;
            case Way::titleNew: click (*page->getNewButton()); break;
            case Way::frontPhrase: click (*page->getFrontPage()->getPhraseButton()); break;
            case Way::frontOpen: click (*page->getFrontPage()->getOpenButton()); break;
            case Way::releaseList:
            {
                // A double-click on the arpeggio's row of the Release page's content list.
                main->setPage (4);
                // A list row for Other.arp on the Release page. A double-click inside it asks to
                // open the file as that page would.
                MyListItem row (0, std::make_shared<RefFileInfoBase> ("Other", other));
                row.mouseDoubleClick (hvtest::mouseEvent (row, { 5.0f, 5.0f }));
                break;
            }
            // The quoted path matches the form in which another copy's request reaches openFile.
            case Way::commandLine: main->openFile ("\"" + other + "\""); break;
        }
    };

    // No: the arpeggio stays, edits and all, and nothing was asked for.
    leave();
    answer ("NO");
    EXPECT_EQ (writeArpFile (data()), edited);
    EXPECT_TRUE (arpModified);
    // The question comes before the chooser and the create dialog, so No leaves neither asked for
    // nor opened.
    EXPECT_TRUE (chooser.requests.empty());
    EXPECT_EQ (openDialog<ArpCreateWindow>(), nullptr);
    // The front page is still up only for the routes that started from it.
    EXPECT_EQ (page->getFrontPage()->isVisible(), fromFront);
    if (way == Way::releaseList)
        EXPECT_EQ (currentMainPage, 4) << "the Release page stays";

    // Yes: the way goes on.
    chooser.answers.clear();
    leave();
    answer ("YES");
    // Yes on New opens the create dialog, Yes on the MIDI tile converts the riff, and the other
    // routes open Other.arp with its nine steps.
    if (way == Way::titleNew)
        EXPECT_NE (openDialog<ArpCreateWindow>(), nullptr);
    else if (way == Way::frontPhrase)
        EXPECT_EQ (data().parameters.type, arpPhrase);
    else
    {
        EXPECT_EQ (data().parameters.stepCount, 9);
        EXPECT_EQ (page->getFilePath(), other);
    }
    EXPECT_FALSE (page->getFrontPage()->isVisible());
    // The two routes that start away from this page switch the main component to page 2.
    if (way == Way::releaseList || way == Way::commandLine)
        EXPECT_EQ (currentMainPage, 2);
}

// The names here become the test names through the generator below.
INSTANTIATE_TEST_SUITE_P (Ways, ArpUnsavedWork,
                          ::testing::Values (WayCase { Way::titleOpen, "TitleBarOpen" },
                                             WayCase { Way::titleNew, "TitleBarNew" },
                                             WayCase { Way::frontPhrase, "FrontPageMidiConversion" },
                                             WayCase { Way::frontOpen, "FrontPageOpen" },
                                             WayCase { Way::releaseList, "ReleasePageList" },
                                             WayCase { Way::commandLine, "AnotherCopysRequest" }),
                          [] (const auto& info) { return std::string (info.param.name); });

// From the Release page with nothing unsaved, openFileGuarded opens an arpeggio without asking. A
// damaged file is refused there with its path, and the Release page stays.
TEST_F (ArpPageTest, WithNothingUnsavedTheReleasePageOpensAnArpeggioAtOnce)
{
    const auto other = writeFile (dir.child ("Other.arp"), stepFile (9));
    main->setPage (4);
    main->openFileGuarded (".arp", other);
    EXPECT_EQ (currentMainPage, 2);
    EXPECT_EQ (data().parameters.stepCount, 9);
    EXPECT_EQ (page->getFilePath(), other);
    EXPECT_EQ (hvtest::openAlertWindow(), nullptr);

    // A damaged one is refused there with its name, and the Release page stays.
    if (! hvtest::hasDisplay())
        return;
    // The successful open above marked the work unsaved. Clearing it keeps the question out of the
    // way of the refusal.
    arpModified = false;
    const auto cut = writeFile (dir.child ("Cut.arp"), cutTo (stepFile (16), 50));
    main->setPage (4);
    main->openFileGuarded (".arp", cut);
    ASSERT_TRUE (hvtest::pumpUntil ([] { return hvtest::openAlertWindow() != nullptr; }));
    EXPECT_TRUE (boxText().contains (cut));
    hvtest::closeAllAlertWindows();
    EXPECT_EQ (currentMainPage, 4);
    // The refused file does not replace the one opened before.
    EXPECT_EQ (page->getFilePath(), other);
}

// --- What played, and why nothing sounds ------------------------------------------------

namespace
{
// Counts the columns the matrix currently marks as playing.
int playingColumns (ArpMatrix& matrix)
{
    int playing = 0;
    for (int i = 0; i < matrix.getNumColumns(); ++i)
        playing += matrix.getColumn (i)->isPlaying() ? 1 : 0;
    return playing;
}
} // namespace

// The playing mark follows a real preview and goes on Stop. A mark left by the player's step
// report does not carry over to a new or opened arpeggio.
TEST_F (ArpPageTest, ThePlayingMarkGoesWhenThePreviewStopsAndWithTheArpeggio)
{
    page->newStep();
    // The first step gets a note, so the preview has something to play.
    data().steps[0].noteMask.set (1);
    auto& matrix = *page->getMatrix();

    // A real preview: the mark follows the steps, Stop takes it away.
    page->getKeyboard()->setKeyState (60, 100, false);
    click (*page->getPreviewButton());
    // The mark arrives as playback advances, so the test pumps until exactly one column shows it.
    ASSERT_TRUE (hvtest::pumpUntil ([&] { return playingColumns (matrix) == 1; }));
    click (*page->getStopButton());
    EXPECT_EQ (playingColumns (matrix), 0);
    page->getKeyboard()->setKeyState (60, 0, false);

    // A mark the player left (as it reports a step) does not reach the next arpeggio.
    for (auto replace : { std::function<void()> ([this] { page->newStep(); }),
                          std::function<void()> ([this] {
                              page->openFile (writeFile (dir.child ("Next.arp"), stepFile (8)), false);
                          }) })
    {
        // Reports step 3 as the player would, which marks one column.
        page->stepChanged (3);
        ASSERT_EQ (playingColumns (matrix), 1);
        // Cleared so that neither replacement stops at the unsaved question.
        arpModified = false;
        replace();
        EXPECT_EQ (playingColumns (matrix), 0);
    }
}

// Loading another MIDI file or a phrase file resets the played fraction and puts the marker back
// at the top of the ring. The bar label shows the first beat only for a MIDI source.
TEST_F (ArpPageTest, ALoadedPhraseStartsTheDialAndTheBarAtTheBeginning)
{
    smf::Track t;
    // Sixteen eighths of 200 ticks each, with pitches cycling through 60 to 64.
    for (int i = 0; i < 16; ++i)
        t.note (i * 240, 200, 0, 60 + i % 5, 90);
    const auto first = writeFile (dir.child ("First.mid"), smf::file (480, { t }));
    const auto second = writeFile (dir.child ("Second.mid"), riff());
    auto* panel = page->getPhrasePanel();

    ASSERT_TRUE (page->newPhraseFromMidi (first));
    EXPECT_EQ (panel->getPositionLabel()->getText(), tr ("Arp_Phrase_Bar") + "01:01") << "not blank before the first play";
    // Saves the converted phrase so that the second load can open it as a phrase file.
    ASSERT_TRUE (page->saveTo (dir.child ("Phrase.arp").getFullPathName()));

    const std::pair<const char*, std::function<void()>> loads[] = {
        { "another MIDI file", [&] { ASSERT_TRUE (page->newPhraseFromMidi (second)); } },
        { "a phrase file", [&] { ASSERT_TRUE (page->openFile (dir.child ("Phrase.arp").getFullPathName(), false)); } },
    };
    for (const auto& [what, load] : loads)
    {
        SCOPED_TRACE (what);
        ASSERT_TRUE (page->newPhraseFromMidi (first));
        // A position of 2.5 gives a played fraction above 0.2, so the reset to zero below is a
        // real change.
        panel->setPosition (2.5f); // as the player reports it
        ASSERT_GT (panel->getPlayedFraction(), 0.2f);
        arpModified = false;
        load();
        EXPECT_EQ (panel->getPlayedFraction(), 0.0f);
        // The marker's reset spot is straight above the ring's centre, one radius up.
        const auto top = juce::Point<int> (ArpPhraseLayer::ringCentreX, ArpPhraseLayer::ringCentreY - (int) ArpPhraseLayer::ringRadius);
        EXPECT_EQ (panel->getMarker()->getBounds().getCentre(), top);
    }
    // A MIDI file shows its first beat; a phrase file has none to show.
    EXPECT_TRUE (panel->getPositionLabel()->getText().isEmpty());
    ASSERT_TRUE (page->newPhraseFromMidi (second));
    EXPECT_EQ (panel->getPositionLabel()->getText(), tr ("Arp_Phrase_Bar") + "01:01");
}

// The silent-preview notice hides while a MIDI output is open and shows when it closes. It is
// tracked only while page 2 is shown, and is correct again as soon as the page returns.
TEST_F (ArpPageTest, TheNoticeOfASilentPreviewFollowsTheMidiOutputs)
{
    auto& midi = rig->midi();
    auto* notice = page->getOutputNotice();
    ASSERT_NE (notice, nullptr);
    EXPECT_EQ (notice->getText(), tr ("Arp_No_MIDI_Output_Hint"));
    // The rig starts with an output open, so once the message loop settles the notice is hidden.
    ASSERT_TRUE (midi.isOutputOpen());
    settle();
    EXPECT_FALSE (notice->isVisible());

    midi.closeAllDevices (false);
    EXPECT_TRUE (hvtest::pumpUntil ([notice] { return notice->isVisible(); })) << "the output closed";
    midi.openDevice (false, hvtest::SimulatedKeyboard::defaultPortName);
    EXPECT_TRUE (hvtest::pumpUntil ([notice] { return ! notice->isVisible(); })) << "the output opened";

    // Away from the page it is not followed; back on it, it is right at once.
    main->setPage (1);
    midi.closeAllDevices (false);
    main->setPage (2);
    EXPECT_TRUE (notice->isVisible());
    // Reopens the output, as it was at the start of the test.
    midi.openDevice (false, hvtest::SimulatedKeyboard::defaultPortName);
}
