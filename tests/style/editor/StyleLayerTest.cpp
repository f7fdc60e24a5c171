// The Style page as the main component shows it: opening styles from its own
// button (with the unsaved-change prompt), from the main component's file
// dispatch and from the release page; the wizard's pages; the section box;
// saving through Finish; the title; and the dialogs closed before a load
// replaces the document they hold.
#include "StylePageRig.h"

#include "style/editor/StyleSegmentLayer.h"
#include "style/editor/StyleUpdateTempoWindow.h"

using namespace stylepage;
using hvtest::pumpMessages;
using hvtest::pumpUntil;
using hvtest::tr;

namespace
{
// The title text and tooltip expected for one file path.
struct TitleCase
{
    const char* file;
    const char* text;
    const char* tooltip;
};

// Names each case by its path in gtest output.
void PrintTo (const TitleCase& c, std::ostream* os) { *os << c.file; }

class StyleTitle : public ::testing::TestWithParam<TitleCase>
{
};

// A 36-character name is over the 32-character limit; a cut title keeps 28 of its characters.
const std::string name36 (36, 'n');
const std::string name28 (28, 'n');
} // namespace

// titleForFile looks only at the file name: dots in folders are ignored, a name without an
// extension stays whole, and only the last dot separates name from extension.
TEST_P (StyleTitle, KeepsNameDotAndExtensionWithinThirtyTwoCharacters)
{
    const auto& c = GetParam();
    const auto title = StyleLayer::titleForFile (c.file);
    EXPECT_EQ (title.text, juce::String (c.text));
    EXPECT_EQ (title.tooltip, juce::String (c.tooltip));
}

INSTANTIATE_TEST_SUITE_P (
    Names, StyleTitle,
    ::testing::Values (TitleCase { "/s/Pop.sty", "Pop.sty", "Pop.sty" },
                       // 28 + 1 + 3 = 32 stays whole; 29 + 1 + 3 is cut.
                       TitleCase { "/s/pppppppppppppppppppppppppppp.sty", "pppppppppppppppppppppppppppp.sty",
                                   "pppppppppppppppppppppppppppp.sty" },
                       TitleCase { "/s/ppppppppppppppppppppppppppppq.sty", "pppppppppppppppppppppppppppp....sty",
                                   "ppppppppppppppppppppppppppppq.sty" },
                       TitleCase { "/s/a.b/Ballad", "Ballad", "Ballad" },
                       TitleCase { "/s/My.Style.mid", "My.Style.mid", "My.Style.mid" }));

// 36 characters plus ".sty" is over 32, so the title keeps 28 characters, then "..." and the
// extension: 28 + 3 + 4 = 35 characters. The tooltip holds the whole name.
TEST_F (StylePageTest, ALongNameIsCutAndTheTooltipHoldsItWhole)
{
    const auto file = dir.child (juce::String (name36) + ".sty");
    ASSERT_TRUE (page->openFile (writeContainer (file, { "Intro A", "Main A", "Ending A" }), false));
    EXPECT_EQ (page->getTitleLabel()->getText(), juce::String (name28) + "..." + ".sty");
    EXPECT_EQ (page->getTitleLabel()->getTooltip(), juce::String (name36) + ".sty");
    EXPECT_EQ (page->getTitleLabel()->getText().length(), 35);
}

// Needs a real desktop window for hit-testing and mouse delivery, hence REQUIRE_DISPLAY.
TEST_F (StylePageTest, HoveringTheShortenedTitleShowsTheWholeNameAndADragStillMovesTheWindow)
{
    REQUIRE_DISPLAY();
    const auto file = dir.child (juce::String (name36) + ".sty");
    ASSERT_TRUE (page->openFile (writeContainer (file, { "Intro A", "Main A", "Ending A" }), false));
    auto* title = page->getTitleLabel();
    const auto onText = title->getLocalBounds().getCentre();

    // What the tooltip window asks: the component under the mouse, and its tip.
    auto* under = main->getComponentAt (main->getLocalPoint (title, onText));
    ASSERT_EQ (under, title) << "the mouse over the name finds the label";
    auto* client = dynamic_cast<juce::TooltipClient*> (under);
    ASSERT_NE (client, nullptr);
    EXPECT_EQ (client->getTooltip(), juce::String (name36) + ".sty");
    // Beside the name the strip stays the title bar's.
    EXPECT_EQ (main->getComponentAt (main->getLocalPoint (title, juce::Point<int> (-20, 20))), page->getTitleBar());

    // A press and drag on the name, as the window system delivers them, still drags the window.
    auto& window = app->window;
    // Puts the window on the desktop at a known place, so it has a peer and its screen positions
    // can be compared.
    window.setTopLeftPosition (100, 100);
    window.addToDesktop();
    window.setVisible (true);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    hvtest::pumpMessages (50); // the display places the window
    const auto start = window.getScreenPosition();
    // Converts the label's centre into peer coordinates, the space handleMouseEvent takes.
    const auto at = peer->globalToLocal (title->localPointToGlobal (onText.toFloat()));
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
    // Event times step by 50 ms from now, so the press, the drag and the release arrive in order.
    const auto time = juce::Time::currentTimeMillis();
    const auto send = [&] (juce::Point<float> position, juce::ModifierKeys mods, juce::int64 when) {
        // The window follows the pointer itself, so the pointer goes there too.
        juce::Desktop::setMousePosition (peer->localToGlobal (position).roundToInt());
        peer->handleMouseEvent (mouse, position, mods, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, when);
    };
    // Press, move by (30, 25) with the button held, then release: the window should end 30 pixels
    // right of and 25 pixels below where it started.
    send (at, leftButton, time);
    send (at + juce::Point<float> (30, 25), leftButton, time + 50);
    send (at, {}, time + 100);
    hvtest::pumpMessages (50);
    EXPECT_EQ (window.getScreenPosition(), start + juce::Point<int> (30, 25)) << start.toString();
    // Hides the window so it does not stay on screen for later tests.
    window.setVisible (false);
}

// After a load the wizard is on page 1 of 3; each row of the table says which controls that page
// shows.
TEST_F (StylePageTest, TheWizardShowsWhatEachPageHolds)
{
    ASSERT_TRUE (page->openFile (writeContainer (dir.child ("Pop.sty"), { "Intro A", "Main A", "Ending A" }), false));
    EXPECT_EQ (page->getCurrentPage(), 1);
    EXPECT_EQ (page->getPageLabel()->getText(), "1/3");

    struct Expected
    {
        int page;
        // title covers the title label and the open and export buttons; tabs covers both tabs and
        // the step 2 area.
        bool title, back, next, finish, segments, tabs, chord, voice, sectionBox, ots;
    };
    const Expected pages[] = {
        { 1, true, false, true, false, true, false, false, false, false, false },
        { 2, false, true, true, false, false, true, true, false, true, false },
        { 3, false, true, false, true, false, false, false, false, false, true },
    };
    auto check = [this] (const Expected& e) {
        SCOPED_TRACE (e.page);
        EXPECT_EQ (page->getCurrentPage(), e.page);
        EXPECT_EQ (page->getPageLabel()->getText(), juce::String (e.page) + "/3");
        EXPECT_EQ (page->getTitleLabel()->isVisible(), e.title);
        EXPECT_EQ (page->getOpenButton()->isVisible(), e.title);
        EXPECT_EQ (page->getExportButton()->isVisible(), e.title);
        EXPECT_EQ (page->getBackButton()->isVisible(), e.back);
        EXPECT_EQ (page->getNextButton()->isVisible(), e.next);
        EXPECT_EQ (page->getFinishButton()->isVisible(), e.finish);
        EXPECT_EQ (page->getSegmentLayer().isVisible(), e.segments);
        EXPECT_EQ (page->getChordTab()->isVisible(), e.tabs);
        EXPECT_EQ (page->getVoiceTab()->isVisible(), e.tabs);
        EXPECT_EQ (page->getStep2Area().isVisible(), e.tabs);
        EXPECT_EQ (page->getChordLayer().isVisible(), e.chord);
        EXPECT_EQ (page->getVoiceLayer().isVisible(), e.voice);
        EXPECT_EQ (page->getSectionBox()->isVisible(), e.sectionBox);
        EXPECT_EQ (page->getSectionBoxFrame()->isVisible(), e.sectionBox);
        EXPECT_EQ (page->getOtsLayer().isVisible(), e.ots);
        // Every page hides the hint here, because a complete style is loaded.
        EXPECT_FALSE (page->getHintLabel()->isVisible());
    };
    check (pages[0]);
    click (*page->getNextButton());
    check (pages[1]);
    EXPECT_TRUE (page->getChordTab()->getToggleState());

    // The voice tab sets step 2 to sub page 1 and swaps the chord layer for the voice layer; the
    // chord tab is clicked again before Next so page 2 is left as it started.
    click (*page->getVoiceTab());
    EXPECT_EQ (page->getStep2SubPage(), 1);
    EXPECT_TRUE (page->getVoiceLayer().isVisible());
    EXPECT_FALSE (page->getChordLayer().isVisible());
    EXPECT_TRUE (page->getVoiceTab()->getToggleState());
    EXPECT_FALSE (page->getChordTab()->getToggleState());
    click (*page->getChordTab());

    click (*page->getNextButton());
    check (pages[2]);
    click (*page->getBackButton());
    check (pages[1]);
    click (*page->getBackButton());
    check (pages[0]);

    // Showing the page already shown touches nothing.
    page->getTitleLabel()->setVisible (false);
    // showPage on the page already current leaves the label that was hidden by hand hidden.
    page->showPage (1);
    EXPECT_FALSE (page->getTitleLabel()->isVisible());
}

// With no style loaded, Next is enabled but does nothing, export opens no dialog, and
// refreshVoiceNames marks nothing modified.
TEST_F (StylePageTest, BeforeAnyLoadNextAndExportDoNothingAndTheHintShows)
{
    EXPECT_EQ (page->getCurrentPage(), 1);
    EXPECT_TRUE (page->getHintLabel()->isVisible());
    EXPECT_EQ (page->getHintLabel()->getText(), tr ("Style_Page1_Hint"));
    EXPECT_TRUE (page->getNextButton()->isEnabled());
    click (*page->getNextButton());
    click (*page->getExportButton());
    page->refreshVoiceNames();
    EXPECT_EQ (page->getCurrentPage(), 1);
    EXPECT_TRUE (overlays().empty());
    EXPECT_FALSE (styleModified);
}

// A style with no ending loads over a full one and marks the document modified. The wizard stays
// on page 3, but Next is disabled and Finish fails.
TEST_F (StylePageTest, AStyleWithoutAnEndingLoadsButCannotGoOnOrBeSaved)
{
    REQUIRE_DISPLAY();
    ChooserStandIn chooser;
    ASSERT_TRUE (page->openFile (writeContainer (dir.child ("full.sty"), { "Intro A", "Main A", "Ending A" }), false));
    click (*page->getNextButton());
    click (*page->getNextButton());
    ASSERT_EQ (page->getCurrentPage(), 3);

    // A style MIDI file without an ending, handed over by the main component.
    smf::Track t;
    // At 480 ticks per quarter, each section spans 1920 ticks, four quarter notes, and carries one
    // note. The SFF2 and SInt markers come before the section markers.
    t.marker (0, "SFF2").marker (0, "SInt").marker (1920, "Intro A").note (1920, 240, 0, 60);
    t.marker (3840, "Main A").note (3840, 240, 0, 62).end (5760);
    const auto bytes = smf::file (480, { t });
    // The main component hands on ".sty" files only; the loader reads what is inside.
    const auto partial = dir.child ("partial.sty");
    ASSERT_TRUE (partial.replaceWithData (bytes.data(), bytes.size()));
    styleModified = false;
    // Loads through the main component's dispatch, not the page's open button, so no
    // unsaved-change prompt is expected.
    main->openFile (partial.getFullPathName());

    EXPECT_EQ (page->getStylePath(), partial.getFullPathName());
    EXPECT_TRUE (styleModified);
    EXPECT_EQ (page->getCurrentPage(), 3) << "the wizard stays where it was";
    EXPECT_TRUE (page->getHintLabel()->isVisible());
    EXPECT_FALSE (page->getNextButton()->isEnabled());

    const auto target = dir.child ("saved.sty");
    chooser.answers = { target };
    click (*page->getFinishButton());
    // Saving fails with an error box, the chosen file is not created, and the document stays
    // modified.
    ASSERT_TRUE (pumpUntil ([] { return hvtest::openAlertWindow() != nullptr; }));
    EXPECT_EQ (boxText(), tr ("Error") + ". " + tr ("Save_Failed"));
    EXPECT_FALSE (target.exists());
    EXPECT_TRUE (styleModified);

    // Back on page 1, Next does nothing.
    hvtest::closeAllAlertWindows();
    // showPage(1) jumps straight to page 1, where the disabled Next still cannot move on.
    page->showPage (1);
    click (*page->getNextButton());
    EXPECT_EQ (page->getCurrentPage(), 1);
}

TEST_F (StylePageTest, TheSectionBoxListsTheUsedSectionsAndBothPagesFollowIt)
{
    // The sections are written out of order; the box lists them by item id and shows display
    // names, e.g. Intro C as Intro III, Fill In BB as Fill In B, and Ending A as Ending I.
    const auto path = writeContainer (dir.child ("s.sty"), { "Ending A", "Main B", "Fill In BB", "Intro C" });
    ASSERT_TRUE (page->openFile (path, false));
    auto* box = page->getSectionBox();
    ASSERT_EQ (box->getNumItems(), 4);
    const std::pair<int, const char*> expected[] = { { 3, "Intro III" }, { 5, "Main B" }, { 9, "Fill In B" },
                                                     { 13, "Ending I" } };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (box->getItemId (i), expected[i].first);
        EXPECT_EQ (box->getItemText (i), expected[i].second);
    }

    // The box notifies later: the pages still show the section of the start.
    EXPECT_EQ (page->getChordLayer().getSectionName(), "Intro A");
    // The first item is selected through an asynchronous notification, so the layers switch only
    // after messages are pumped.
    ASSERT_TRUE (pumpUntil ([this] { return page->getChordLayer().getSectionName() == "Intro C"; }));
    EXPECT_EQ (page->getVoiceLayer().getSectionName(), "Intro C");

    // A synchronous selection updates both layers at once, using the section's stored name Fill In
    // BB.
    box->setSelectedId (9, juce::sendNotificationSync);
    EXPECT_EQ (page->getChordLayer().getSectionName(), "Fill In BB");
    EXPECT_EQ (page->getVoiceLayer().getSectionName(), "Fill In BB");

    // Their item texts follow the language.
    language.set (2);
    // The box is painted through a snapshot before its texts are read in the new language.
    hvtest::snapshot (*box);
    EXPECT_EQ (box->getItemText (0), tr ("SegName_Intro_3"));
    EXPECT_NE (box->getItemText (0), "Intro III");
}

TEST_F (StylePageTest, AFailedLoadKeepsThePreviousStyleOnScreen)
{
    REQUIRE_DISPLAY();
    const auto good = writeContainer (dir.child ("Good.sty"), { "Intro A", "Main A", "Ending A" });
    ASSERT_TRUE (page->openFile (good, false));
    settle();
    // Kept to prove that each failed load leaves the same document object in place.
    auto* shown = page->getStyle();
    styleModified = false;

    const auto garbage = dir.child ("garbage.sty");
    ASSERT_TRUE (garbage.replaceWithText ("not a style at all"));
    // A plain MIDI file, the same cut short, and a container of a later version.
    smf::Track song;
    song.marker (0, "Verse").note (0, 240, 0, 60).end (1920);
    const auto songBytes = smf::file (480, { song });
    const auto plainMidi = dir.child ("song.mid");
    ASSERT_TRUE (plainMidi.replaceWithData (songBytes.data(), songBytes.size()));
    const auto cutMidi = dir.child ("cut.mid");
    // Drops the last five bytes, so the file ends early.
    ASSERT_TRUE (cutMidi.replaceWithData (songBytes.data(), songBytes.size() - 5));
    juce::MemoryBlock goodBytes;
    ASSERT_TRUE (juce::File (good).loadFileAsData (goodBytes));
    static_cast<char*> (goodBytes.getData())[6] = '4'; // "V04"
    const auto newer = dir.child ("newer.sty");
    ASSERT_TRUE (newer.replaceWithData (goodBytes.getData(), goodBytes.getSize()));
    // Builds the expected text for a file that exists but cannot be read: the two halves of the
    // warning around the path, then the reason on its own line.
    const auto fileError = [] (const juce::File& f, const char* reason) {
        return tr ("Release_Warning_File_Error_Part1") + f.getFullPathName() + tr ("Release_Warning_File_Error_Part2") + "\n"
               + tr (reason);
    };

    struct Case
    {
        juce::String path;
        juce::String message;
    };
    // A missing file, the test folder itself and an empty path all report File_Not_Exist without
    // naming a path; the other cases name the file and a reason.
    const Case cases[] = {
        { garbage.getFullPathName(), fileError (garbage, "Format_Error") },
        { plainMidi.getFullPathName(), fileError (plainMidi, "Style_File_No_Sections_Hint") },
        { cutMidi.getFullPathName(), fileError (cutMidi, "File_Cut_Short_Hint") },
        { newer.getFullPathName(), fileError (newer, "File_Version_Too_High_Hint") },
        { dir.child ("missing.sty").getFullPathName(), tr ("File_Not_Exist") },
        { dir.file().getFullPathName(), tr ("File_Not_Exist") },
        { {}, tr ("File_Not_Exist") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        EXPECT_FALSE (page->openFile (c.path, false));
        ASSERT_TRUE (pumpUntil ([] { return hvtest::openAlertWindow() != nullptr; }));
        EXPECT_EQ (boxText(), tr ("Error") + ". " + c.message);
        hvtest::closeAllAlertWindows();
        // After each failure, the document, path, title and segment buttons must still be
        // Good.sty's, and nothing is marked modified.
        EXPECT_EQ (page->getStyle(), shown);
        EXPECT_EQ (page->getStylePath(), good);
        EXPECT_EQ (page->getTitleLabel()->getText(), "Good.sty");
        EXPECT_TRUE (page->getSegmentLayer().getUsedButton ("Main A")->isVisible());
        EXPECT_FALSE (styleModified);
    }
}

// Only the page's own open button asks about unsaved changes; as the ASSERT shows, a freshly
// opened file already counts as modified here.
TEST_F (StylePageTest, OpeningWithUnsavedChangesAsksFirst)
{
    REQUIRE_DISPLAY();
    ChooserStandIn chooser;
    const auto first = writeContainer (dir.child ("First.sty"), { "Intro A", "Main A", "Ending A" });
    const auto second = writeContainer (dir.child ("Second.sty"), { "Intro B", "Main B", "Ending B" });
    ASSERT_TRUE (page->openFile (first, false));
    ASSERT_TRUE (styleModified);
    auto* shown = page->getStyle();

    // Waits for the confirm box, checks its text and its YES/NO buttons, presses the named one,
    // and pumps messages so the answer takes effect.
    auto answerBox = [] (const juce::String& button) {
        EXPECT_TRUE (pumpUntil ([] { return hvtest::openAlertWindow() != nullptr; }));
        auto* box = hvtest::openAlertWindow();
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getDescription(), tr ("Confirm") + ". " + tr ("File_Not_Save"));
        EXPECT_EQ (hvtest::alertButtonCaptions (*box), juce::StringArray (tr ("YES"), tr ("NO")));
        hvtest::alertButton (*box, button)->triggerClick();
        pumpMessages (50);
    };

    // NO: nothing changes and no file dialog opens.
    click (*page->getOpenButton());
    answerBox (tr ("NO"));
    EXPECT_TRUE (chooser.requests.empty());
    EXPECT_EQ (page->getStyle(), shown);
    EXPECT_TRUE (styleModified);

    // YES, then the file dialog cancelled: nothing changes either.
    click (*page->getOpenButton());
    answerBox (tr ("YES"));
    ASSERT_EQ (chooser.requests.size(), 1u);
    EXPECT_EQ (chooser.requests[0].title, tr ("Open_File"));
    EXPECT_EQ (chooser.requests[0].patterns, "*.mid;*.sty;*.bcs;*.prs;*.sst;*.pcs;*.pst;*.fps");
    EXPECT_EQ (chooser.requests[0].start, dir.file()) << "starts in the folder of the last style";
    EXPECT_FALSE (chooser.requests[0].save);
    EXPECT_EQ (page->getStyle(), shown);
    EXPECT_TRUE (styleModified);

    // YES and a file: it opens.
    chooser.answers = { juce::File (second) };
    click (*page->getOpenButton());
    answerBox (tr ("YES"));
    EXPECT_EQ (page->getStylePath(), second);
    EXPECT_TRUE (page->getSegmentLayer().getUsedButton ("Main B")->isVisible());

    // Without unsaved changes the dialog opens at once.
    settle();
    styleModified = false;
    chooser.answers = { juce::File (first) };
    click (*page->getOpenButton());
    pumpMessages (20);
    EXPECT_EQ (hvtest::openAlertWindow(), nullptr);
    EXPECT_EQ (page->getStylePath(), first);
}

// Even with unsaved changes, main->openFile from page 3 and openFileGuarded from page 4 load
// without asking, and both switch the main component to page 1, the Style tab.
TEST_F (StylePageTest, TheMainComponentAndTheReleasePageNeverAsk)
{
    REQUIRE_DISPLAY();
    const auto first = writeContainer (dir.child ("First.sty"), { "Intro A", "Main A", "Ending A" });
    const auto second = writeContainer (dir.child ("Second.sty"), { "Intro B", "Main B", "Ending B" });
    ASSERT_TRUE (page->openFile (first, false));
    ASSERT_TRUE (styleModified);

    main->setPage (3);
    // The path arrives wrapped in quotes and still loads.
    main->openFile ("\"" + second + "\"");
    pumpMessages (30);
    EXPECT_EQ (hvtest::openAlertWindow(), nullptr);
    EXPECT_EQ (page->getStylePath(), second);
    EXPECT_EQ (currentMainPage, 1);

    click (*page->getNextButton());
    ASSERT_EQ (page->getCurrentPage(), 2);
    main->setPage (4);
    // openFileGuarded takes the extension and the path; afterwards the wizard is back on its first
    // page.
    main->openFileGuarded (".sty", first);
    pumpMessages (30);
    EXPECT_EQ (hvtest::openAlertWindow(), nullptr);
    EXPECT_EQ (page->getStylePath(), first);
    EXPECT_EQ (currentMainPage, 1) << "the release page's request shows the Style tab";
    EXPECT_EQ (page->getCurrentPage(), 1) << "and the wizard's first page";
}

// With the second argument true, openFile refuses a style MIDI file with the release file error,
// and the main component stays on page 4.
TEST_F (StylePageTest, TheReleasePageTakesOnlyContainers)
{
    REQUIRE_DISPLAY();
    const auto container = writeContainer (dir.child ("Pop.sty"), { "Intro A", "Main A", "Ending A" });
    const auto midi = writeStyleMidiFile (dir.child ("Pop.mid"));
    ASSERT_TRUE (page->openFile (container, false));
    auto* shown = page->getStyle();

    main->setPage (4);
    EXPECT_FALSE (page->openFile (midi, true));
    ASSERT_TRUE (pumpUntil ([] { return hvtest::openAlertWindow() != nullptr; }));
    EXPECT_EQ (boxText(), tr ("Error") + ". " + tr ("Release_Warning_File_Error_Part1") + midi
                              + tr ("Release_Warning_File_Error_Part2"));
    hvtest::closeAllAlertWindows();
    EXPECT_EQ (page->getStyle(), shown);
    EXPECT_EQ (currentMainPage, 4);

    // A missing file from there says the same.
    EXPECT_FALSE (page->openFile (dir.child ("gone.sty").getFullPathName(), true));
    ASSERT_TRUE (pumpUntil ([] { return hvtest::openAlertWindow() != nullptr; }));
    EXPECT_TRUE (boxText().startsWith (tr ("Error") + ". " + tr ("Release_Warning_File_Error_Part1")));
    hvtest::closeAllAlertWindows();

    // The Style page itself opens the MIDI file.
    EXPECT_TRUE (page->openFile (midi, false));
    EXPECT_EQ (page->getStylePath(), midi);
}

// Finish proposes Pop.sty beside the opened Pop.mid and saves a format-5 container without showing
// a box. It clears the modified flag and remembers the folder, yet the page still shows and points
// at the opened file.
TEST_F (StylePageTest, FinishSavesAContainerSilentlyAndKeepsTheOpenedTitle)
{
    ChooserStandIn chooser;
    const auto opened = writeStyleMidiFile (dir.child ("Pop.mid"));
    ASSERT_TRUE (page->openFile (opened, false));
    click (*page->getNextButton());
    click (*page->getNextButton());

    const auto target = dir.child ("out").getChildFile ("Saved.sty");
    ASSERT_TRUE (target.getParentDirectory().createDirectory());
    chooser.answers = { target };
    click (*page->getFinishButton());
    ASSERT_EQ (chooser.requests.size(), 1u);
    EXPECT_EQ (chooser.requests[0].title, tr ("Save_File"));
    EXPECT_EQ (chooser.requests[0].patterns, "*.sty");
    EXPECT_TRUE (chooser.requests[0].save);
    EXPECT_EQ (chooser.requests[0].start, dir.child ("Pop.sty"));

    EXPECT_FALSE (styleModified);
    EXPECT_EQ (hvtest::openAlertWindow(), nullptr);
    EXPECT_EQ (getStyFolder(), target.getParentDirectory().getFullPathName());
    StyleData back;
    ASSERT_EQ (back.load (target.getFullPathName(), false), 0);
    EXPECT_EQ (back.formatCode, 5);
    EXPECT_TRUE (back.isSectionUsed ("Main A"));
    EXPECT_EQ (page->getTitleLabel()->getText(), "Pop.mid");
    EXPECT_EQ (page->getStylePath(), opened);

    // A cancelled save dialog changes nothing.
    styleModified = true;
    click (*page->getFinishButton());
    EXPECT_TRUE (styleModified);
}

// The folder is always kept. A file name with a dot loses its last dot and what follows, and
// ".sty" is added. A name with no dot is dropped entirely, so "/s/Ballad" proposes "/s/.sty". An
// empty path gives just ".sty".
TEST (StyleSaveProposal, TakesTheNameBeforeItsLastDot)
{
    const std::pair<const char*, const char*> cases[] = {
        { "/s/Pop.mid", "/s/Pop.sty" },
        { "/s/My.Style.prs", "/s/My.Style.sty" },
        { "/s/Ballad", "/s/.sty" },
        { "/s/a.b/Ballad", "/s/a.b/.sty" },
        { "", ".sty" },
    };
    for (const auto& [path, proposed] : cases)
        EXPECT_EQ (StyleLayer::proposedSavePath (path), juce::String (proposed)) << path;
}

// The same rule through the page: a container named Ballad proposes ".sty" in its folder.
TEST_F (StylePageTest, APathWithoutADotProposesDotSty)
{
    ChooserStandIn chooser;
    const auto path = writeContainer (dir.child ("Ballad"), { "Intro A", "Main A", "Ending A" });
    ASSERT_TRUE (page->openFile (path, false));
    page->showSaveDialog();
    ASSERT_EQ (chooser.requests.size(), 1u);
    EXPECT_EQ (chooser.requests[0].start, dir.child (".sty"));
}

// A tempo set on Main A also reaches Fill In AA and survives Finish and reopening. 100 per minute
// is stored as 60000000 / 100 = 600000 microseconds per quarter, while Intro A keeps 120.
TEST_F (StylePageTest, ANewTempoSurvivesSavingAndOpeningAgainInBothPartners)
{
    ChooserStandIn chooser;
    const auto path = writeContainer (dir.child ("Pop.sty"), { "Intro A", "Main A", "Fill In AA", "Ending A" });
    ASSERT_TRUE (page->openFile (path, false));

    click (*page->getSegmentLayer().getUsedButton ("Main A"));
    auto* dialog = openDialog<StyleUpdateTempoWindow>();
    ASSERT_NE (dialog, nullptr);
    dialog->getEditor()->setText ("100", true);
    // Checks the typed text before OK is pressed.
    dialog->checkTempoText();
    click (*dialog->getOkButton());
    EXPECT_EQ (openDialog<StyleUpdateTempoWindow>(), nullptr);

    click (*page->getNextButton());
    click (*page->getNextButton());
    const auto saved = dir.child ("Saved.sty");
    chooser.answers = { saved };
    click (*page->getFinishButton());
    ASSERT_TRUE (saved.existsAsFile());

    ASSERT_TRUE (page->openFile (saved.getFullPathName(), false));
    for (const auto* name : { "Main A", "Fill In AA" })
    {
        ASSERT_NE (page->getSegmentLayer().getTempoLabel (name), nullptr) << name;
        EXPECT_EQ (page->getSegmentLayer().getTempoLabel (name)->getText(), "100") << name;
        EXPECT_EQ (page->getStyle()->findSection (name)->tempo, 600000u) << name;
    }
    EXPECT_EQ (page->getSegmentLayer().getTempoLabel ("Intro A")->getText(), "120");
}

namespace
{
// Notes when the component goes, and whether the document was alive then.
struct DeletionWatch : juce::ComponentListener
{
    // Holds only a weak reference, so the watch does not keep the old section alive.
    explicit DeletionWatch (std::weak_ptr<SegInfo> s) : section (std::move (s)) {}
    void componentBeingDeleted (juce::Component&) override
    {
        deleted = true;
        // Checked at the moment of deletion: a live section here means the dialog went before the
        // document.
        documentAliveThen = ! section.expired();
    }
    std::weak_ptr<SegInfo> section;
    bool deleted = false;
    bool documentAliveThen = false;
};
} // namespace

// A load must delete the open tempo dialog while the old document still exists, then free that
// document.
TEST_F (StylePageTest, ALoadClosesTheOpenTempoDialogBeforeTheOldDocumentGoes)
{
    const auto first = writeContainer (dir.child ("First.sty"), { "Intro A", "Main A", "Ending A" });
    const auto second = writeContainer (dir.child ("Second.sty"), { "Intro B", "Main B", "Ending B" });
    ASSERT_TRUE (page->openFile (first, false));

    // Kept as a weak_ptr, so the test can see when the old document releases the section.
    std::weak_ptr<SegInfo> oldSection = page->getStyle()->findSection ("Main A");
    page->getSegmentLayer().openTempoDialog ("Main A");
    auto* dialog = openDialog<StyleUpdateTempoWindow>();
    ASSERT_NE (dialog, nullptr);
    DeletionWatch watch (oldSection);
    dialog->addComponentListener (&watch);

    main->openFile (second);

    EXPECT_TRUE (watch.deleted) << "the dialog is gone";
    EXPECT_TRUE (watch.documentAliveThen) << "before the old document was deleted";
    EXPECT_TRUE (oldSection.expired()) << "the old document is deleted";
    EXPECT_TRUE (overlays().empty());
    EXPECT_EQ (page->getStylePath(), second);
}

TEST_F (StylePageTest, ALoadClosesTheApplyDialogToo)
{
    REQUIRE_DISPLAY();
    const auto path = writeContainer (dir.child ("Pop.sty"), { "Intro A", "Main A", "Ending A" });
    ASSERT_TRUE (page->openFile (path, false));
    // The chord layer's apply dialog, which a successful load must close just like the tempo
    // dialog.
    page->getChordLayer().openApplySettingsDialog();
    ASSERT_NE (openDialog<StyleChordApplyWindow>(), nullptr);

    // Another overlay of the main component stays.
    // It outlives this test's body (the main window deletes it at tear-down):
    // it reports into a flag it shares, not into a variable of this frame.
    auto otherDeleted = std::make_shared<bool> (false);
    struct Other : juce::Component
    {
        explicit Other (std::shared_ptr<bool> d) : deleted (std::move (d)) { setSize (100, 100); }
        ~Other() override { *deleted = true; }
        std::shared_ptr<bool> deleted;
    };
    // An unrelated overlay that the load must leave in place.
    showOverlayDialog (new Other (otherDeleted), true, "other", 36, false);

    // A failed load leaves the dialogs as they are.
    const auto garbage = dir.child ("garbage.sty");
    ASSERT_TRUE (garbage.replaceWithText ("x"));
    // loadStyle fails on the garbage file and the apply dialog stays open, so dialogs close only
    // once a load succeeds.
    EXPECT_FALSE (page->loadStyle (garbage.getFullPathName(), true));
    EXPECT_NE (openDialog<StyleChordApplyWindow>(), nullptr);

    ASSERT_TRUE (page->openFile (path, false));
    EXPECT_EQ (openDialog<StyleChordApplyWindow>(), nullptr);
    EXPECT_FALSE (*otherDeleted);
    // Only the unrelated overlay remains after the successful reload.
    EXPECT_EQ (overlays().size(), 1u);
}
