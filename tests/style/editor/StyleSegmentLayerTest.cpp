// The section page and its tempo dialog: which sections show as used, their
// tempo and signature labels after several loads, the bpm check, a tempo
// clicked and typed over, OK writing the section with its partner, and Cancel
// writing nothing.
#include "StylePageRig.h"

#include "style/editor/StyleSegmentLayer.h"
#include "style/editor/StyleUpdateTempoWindow.h"
#include "controls/UserInput.h"

using namespace stylepage;

namespace
{
// The fifteen section names in the order the checks walk them: three Intros, four Mains, five Fill
// Ins and three Endings. The layout test shows these fill five rows, with Fill In BA alone at the
// start of the fourth row.
const char* const allSections[] = { "Intro A",    "Intro B",    "Intro C",    "Main A",     "Main B",
                                    "Main C",     "Main D",     "Fill In AA", "Fill In BB", "Fill In CC",
                                    "Fill In DD", "Fill In BA", "Ending A",   "Ending B",   "Ending C" };

// Counts only the direct children that are juce::Label, so other children of a section button are
// left out. This shows that a reload puts two labels on a used button, not a second set beside the
// first.
int labelCount (juce::Component& button)
{
    int n = 0;
    for (auto* child : button.getChildren())
        n += dynamic_cast<juce::Label*> (child) != nullptr ? 1 : 0;
    return n;
}
} // namespace

TEST_F (StylePageTest, SectionsStandInFiveRowsAndShowEmptyBeforeAnyStyle)
{
    auto& segments = page->getSegmentLayer();
    // Group captions stand 110 pixels apart, 100 by 24, at x 70: rows at y 48, 158, 268, 378 and
    // 488.
    for (int g = 0; g < 5; ++g)
        EXPECT_EQ (segments.getGroupLabel (g)->getBounds(), juce::Rectangle<int> (70, 48 + 110 * g, 100, 24));
    EXPECT_EQ (segments.getGroupLabel (2)->getText(), "Fill In");

    // Each entry is a section name, its row g and its column i within that row.
    const std::tuple<const char*, int, int> places[] = { { "Intro A", 0, 0 }, { "Main D", 1, 3 },
                                                          { "Fill In CC", 2, 2 }, { "Fill In BA", 3, 0 },
                                                          { "Ending C", 4, 2 } };
    for (const auto& [name, g, i] : places)
    {
        // Both pictures of a section share one rectangle: x = 195 + 200·i, y = 35 + 110·g. For
        // Main D (row 1, column 3) that is (795, 145, 150, 50).
        const juce::Rectangle<int> bounds (195 + 200 * i, 35 + 110 * g, 150, 50);
        EXPECT_EQ (segments.getEmptyButton (name)->getBounds(), bounds) << name;
        EXPECT_EQ (segments.getUsedButton (name)->getBounds(), bounds) << name;
    }
    for (const auto* name : allSections)
    {
        // The empty picture lies over the used one and takes the click.
        auto* empty = segments.getEmptyButton (name);
        EXPECT_TRUE (empty->isVisible());
        // A higher child index means the empty picture is drawn in front of the used picture, so
        // it is the one hit by a click on that rectangle.
        EXPECT_GT (segments.getIndexOfChildComponent (empty), segments.getIndexOfChildComponent (segments.getUsedButton (name)));
        // With no style loaded, clicking every empty picture must not open a dialog, as the empty
        // overlay list below confirms.
        click (*empty);
    }
    // Asking directly for a tempo dialog while no style is loaded opens nothing either.
    segments.openTempoDialog ("Main A");
    EXPECT_TRUE (overlays().empty());
}

TEST_F (StylePageTest, UsedSectionsShowTempoAndSignatureAndASecondLoadReplacesThem)
{
    // Only these three sections are used. The time signature {3, 2, 24, 8} is read in the MIDI
    // way, as 3 over 2², and so shows as "3/4".
    auto style = makeStyle ({ "Intro A", "Main A", "Ending A" });
    style.findSection ("Main A")->midi->timeSignature = { 3, 2, 24, 8 };
    // 600000 microseconds per quarter note is 60,000,000 / 600,000 = 100 bpm, the "100" that
    // Ending A shows. Intro A keeps the default and shows 120.
    style.findSection ("Ending A")->tempo = 600000;
    const auto first = dir.child ("First.sty");
    ASSERT_TRUE (style.save (first.getFullPathName(), 5));
    ASSERT_TRUE (page->openFile (first.getFullPathName(), false));

    auto& segments = page->getSegmentLayer();
    for (const auto* name : allSections)
    {
        // A section counts as used exactly when it is one of the three put into the first style.
        const bool used = juce::String (name) == "Intro A" || juce::String (name) == "Main A" || juce::String (name) == "Ending A";
        EXPECT_EQ (segments.getUsedButton (name)->isVisible(), used) << name;
        EXPECT_EQ (segments.getEmptyButton (name)->isVisible(), ! used) << name;
    }
    EXPECT_EQ (segments.getTempoLabel ("Intro A")->getText(), "120");
    EXPECT_EQ (segments.getTempoLabel ("Ending A")->getText(), "100");
    EXPECT_EQ (segments.getTimeSignatureLabel ("Intro A")->getText(), "4/4");
    EXPECT_EQ (segments.getTimeSignatureLabel ("Main A")->getText(), "3/4");
    EXPECT_EQ (segments.getTimeSignatureLabel ("Main A")->getTextColour(), juce::Colour (0xFFE78196));
    // The signature sits at (120, 30) and the tempo at (15, 2), both in the used button's own
    // coordinates.
    EXPECT_EQ (segments.getTimeSignatureLabel ("Main A")->getBounds(), juce::Rectangle<int> (120, 30, 40, 30));
    EXPECT_EQ (segments.getTempoLabel ("Main A")->getBounds(), juce::Rectangle<int> (15, 2, 40, 30));
    // The used button has three children. labelCount shows that two of them are labels.
    EXPECT_EQ (segments.getUsedButton ("Main A")->getNumChildComponents(), 3);

    // Main A is gone from the second style, Intro A is there again.
    const auto second = writeContainer (dir.child ("Second.sty"), { "Intro A", "Main B", "Ending A" }, 400000);
    // The second container's tempo of 400000 gives 60,000,000 / 400,000 = 150 bpm. Intro A must
    // show this after the reload.
    ASSERT_TRUE (page->openFile (second, false));
    EXPECT_FALSE (segments.getUsedButton ("Main A")->isVisible());
    EXPECT_TRUE (segments.getEmptyButton ("Main A")->isVisible());
    EXPECT_TRUE (segments.getUsedButton ("Main B")->isVisible());
    // Reloading a section that was already used must replace its labels. If they were added again,
    // the count would rise above three.
    EXPECT_EQ (segments.getUsedButton ("Intro A")->getNumChildComponents(), 3) << "fresh labels, never two sets";
    EXPECT_EQ (labelCount (*segments.getUsedButton ("Intro A")), 2);
    EXPECT_EQ (segments.getTempoLabel ("Intro A")->getText(), "150");

    // Clicking an empty section opens nothing; a used one opens its dialog.
    click (*segments.getEmptyButton ("Main A"));
    EXPECT_TRUE (overlays().empty());
    click (*segments.getUsedButton ("Main B"));
    ASSERT_EQ (overlays().size(), 1u);
    // The dialog opened from a used section carries that section's name as its title.
    EXPECT_EQ (overlays()[0]->getTitle(), "Main B");
    EXPECT_NE (overlays()[0]->getCloseButton(), nullptr);
}

TEST_F (StylePageTest, TheTempoDialogStandsAsLaidOut)
{
    // Every section of this container is written at 600000, so the dialog opens with "100".
    ASSERT_TRUE (page->openFile (writeContainer (dir.child ("s.sty"), { "Intro A", "Main A", "Ending A" }, 600000), false));
    page->getSegmentLayer().openTempoDialog ("Intro A");
    auto* dialog = openDialog<StyleUpdateTempoWindow>();
    ASSERT_NE (dialog, nullptr);
    // The dialog is 800 by 385. Cancel and OK are mirrored: 150 pixels from the left edge and 800
    // − 470 − 180 = 150 from the right edge.
    EXPECT_EQ (dialog->getBounds().getWidth(), 800);
    EXPECT_EQ (dialog->getBounds().getHeight(), 385);
    EXPECT_EQ (dialog->getLabel()->getText(), "Initial Tempo: (30~280)");
    EXPECT_EQ (dialog->getLabel()->getBounds(), juce::Rectangle<int> (135, 120, 250, 50));
    EXPECT_EQ (dialog->getEditor()->getBounds(), juce::Rectangle<int> (400, 120, 180, 50));
    EXPECT_EQ (dialog->getCancelButton()->getBounds(), juce::Rectangle<int> (150, 313, 180, 40));
    EXPECT_EQ (dialog->getOkButton()->getBounds(), juce::Rectangle<int> (470, 313, 180, 40));
    EXPECT_EQ (dialog->getCancelButton()->getText(), "Cancel");
    EXPECT_EQ (dialog->getOkButton()->getText(), "OK");
    EXPECT_EQ (dialog->getEditor()->getText(), "100");
    // For Intro A the overlay's title reads "Intro I", not the section name that Main B showed.
    EXPECT_EQ (overlays()[0]->getTitle(), "Intro I");

    // Only digits, at most three.
    dialog->getEditor()->setText ({}, false);
    // "1a2345" is cut to "123": the letter is dropped and every digit after the third is refused.
    dialog->getEditor()->insertTextAtCaret ("1a2345");
    EXPECT_EQ (dialog->getEditor()->getText(), "123");
}

TEST_F (StylePageTest, ATempoClickedIsTypedOver)
{
    // Keyboard focus and typed keys need a real window, so the test is skipped on a headless run.
    if (! hvtest::hasDisplay())
        GTEST_SKIP() << "the keyboard focus needs a display (xvfb-run)";
    ASSERT_TRUE (page->openFile (writeContainer (dir.child ("s.sty"), { "Intro A", "Main A", "Ending A" }, 600000), false));
    ASSERT_TRUE (hvtest::bringOnScreen (app->window));
    page->getSegmentLayer().openTempoDialog ("Intro A");
    auto* dialog = openDialog<StyleUpdateTempoWindow>();
    ASSERT_NE (dialog, nullptr);
    auto& field = *dialog->getEditor();
    ASSERT_EQ (field.getText(), "100");
    // The click must leave the whole "100" ready to be replaced. The result "90" shows that the
    // typing replaced the three digits instead of adding to them.
    hvtest::clickOn (field);
    ASSERT_TRUE (field.hasKeyboardFocus (false));
    hvtest::typeText (app->window, "90"); // typed beside "100", three digits already, it was refused
    hvtest::pressKey (app->window, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (field.getText(), "90");
    // Return checks the field. 90 lies in 30..280, so it becomes the accepted tempo.
    EXPECT_EQ (dialog->getAcceptedTempo(), 90);
}

TEST (StyleTempoDialog, AStoredTempoOfZeroShowsTheDefault)
{
    // The section is made with a stored tempo of 0. The dialog must fall back to 120 both as its
    // opening tempo and in the field.
    auto style = makeStyle ({ "Main A" }, 0);
    // The dialog is built on its own with no owner. buildUi comes before setSection, as in every
    // direct use in this file.
    StyleUpdateTempoWindow dialog (nullptr);
    dialog.buildUi();
    dialog.setSection (&style, "Main A");
    EXPECT_EQ (dialog.getOpeningTempo(), 120);
    EXPECT_EQ (dialog.getEditor()->getText(), "120");
}

namespace
{
struct CheckCase
{
    // Used only as the printed name of the case and as the name of the instantiated test.
    const char* name;
    std::vector<const char*> entries; // each followed by Return
    const char* shown;
    // The value of getAcceptedTempo after all entries have been checked.
    int accepted;
};

void PrintTo (const CheckCase& c, std::ostream* os) { *os << c.name; }

class TempoCheck : public ::testing::TestWithParam<CheckCase>
{
};

struct Delegate : StyleUpdateTempoDelegate
{
    void tempoUpdated() override { ++calls; }
    int calls = 0;
};
} // namespace

TEST_P (TempoCheck, RevertsWhatLiesOutside30To280)
{
    const auto& c = GetParam();
    hvtest::ScopedSkin skin;
    auto style = makeStyle ({ "Main A" });
    StyleUpdateTempoWindow dialog (nullptr);
    dialog.buildUi();
    dialog.setSection (&style, "Main A");
    for (const auto* entry : c.entries)
    {
        // Passing true sends the change notification, as typing would, before Return runs the
        // check.
        dialog.getEditor()->setText (entry, true);
        dialog.textEditorReturnKeyPressed (*dialog.getEditor());
    }
    EXPECT_EQ (dialog.getEditor()->getText(), juce::String (c.shown));
    EXPECT_EQ (dialog.getAcceptedTempo(), c.accepted);

    // OK writes the accepted tempo, never the field's text.
    click (*dialog.getOkButton());
    // In the acceptedThenTooHigh case the field shows 120 while OK writes the tempo of 150 bpm.
    // This shows that OK writes the accepted value.
    EXPECT_EQ (style.findSection ("Main A")->tempo, tempoForBpm ((uint32_t) c.accepted));
}

// 25 and 281 sit just outside the range and revert to 120, while the bounds 30 and 280 are kept.
// An empty entry reverts too. When 500 is refused, the field shows 120 but the earlier accepted
// 150 stays.
INSTANTIATE_TEST_SUITE_P (
    Entries, TempoCheck,
    ::testing::Values (CheckCase { "below", { "25" }, "120", 120 }, CheckCase { "above", { "281" }, "120", 120 },
                       CheckCase { "lowest", { "30" }, "30", 30 }, CheckCase { "highest", { "280" }, "280", 280 },
                       CheckCase { "empty", { "" }, "120", 120 },
                       CheckCase { "acceptedThenTooHigh", { "150", "500" }, "120", 150 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (StyleTempoDialog, EscapeAndLosingFocusCheckToo)
{
    auto style = makeStyle ({ "Main A" });
    StyleUpdateTempoWindow dialog (nullptr);
    dialog.buildUi();
    dialog.setSection (&style, "Main A");
    dialog.getEditor()->setText ("90", true);
    // Escape runs the same check as Return, so 90 is accepted.
    dialog.textEditorEscapeKeyPressed (*dialog.getEditor());
    EXPECT_EQ (dialog.getAcceptedTempo(), 90);
    dialog.getEditor()->setText ("20", true);
    // Losing focus with 20 in the field reverts the field to 120, not to the last accepted 90, and
    // leaves 90 as the accepted tempo.
    dialog.textEditorFocusLost (*dialog.getEditor());
    EXPECT_EQ (dialog.getAcceptedTempo(), 90);
    EXPECT_EQ (dialog.getEditor()->getText(), "120");
}

namespace
{
struct PartnerCase
{
    const char* section;
    // The sections whose tempo OK must change. Every other section must keep its loaded tempo.
    std::vector<std::string> written;
};

void PrintTo (const PartnerCase& c, std::ostream* os) { *os << c.section; }

class TempoPartners : public stylepage::StylePageTest, public ::testing::WithParamInterface<PartnerCase>
{
};
} // namespace

TEST_P (TempoPartners, OkWritesTheSectionAndItsPartnerOnly)
{
    const auto& c = GetParam();
    // All fifteen sections are written at the default tempo, 500000, which shows as "120".
    ASSERT_TRUE (page->openFile (writeContainer (dir.child ("all.sty"),
                                                 { "Intro A", "Intro B", "Intro C", "Main A", "Main B", "Main C",
                                                   "Main D", "Fill In AA", "Fill In BB", "Fill In CC", "Fill In DD",
                                                   "Fill In BA", "Ending A", "Ending B", "Ending C" }),
                                 false));
    // Loading sets the modified flag, so it is cleared here before OK is tested to set it.
    styleModified = false;
    click (*page->getSegmentLayer().getUsedButton (c.section));
    auto* dialog = openDialog<StyleUpdateTempoWindow>();
    ASSERT_NE (dialog, nullptr);
    // 100 bpm is 60,000,000 / 100 = 600000 microseconds per quarter note, the value that the
    // written sections must hold.
    dialog->getEditor()->setText ("100", true);
    dialog->textEditorReturnKeyPressed (*dialog->getEditor());
    click (*dialog->getOkButton());

    EXPECT_TRUE (overlays().empty());
    EXPECT_TRUE (styleModified);
    for (const auto* name : allSections)
    {
        const bool written = std::find (c.written.begin(), c.written.end(), name) != c.written.end();
        // Written sections hold 600000 and show "100". All others keep 500000 and "120".
        EXPECT_EQ (page->getStyle()->findSection (name)->tempo, written ? 600000u : 500000u) << name;
        EXPECT_EQ (page->getSegmentLayer().getTempoLabel (name)->getText(), written ? "100" : "120") << name;
    }
}

// Main X and Fill In XX are partners in both directions. Intros, Endings and Fill In BA are
// written alone.
INSTANTIATE_TEST_SUITE_P (Sections, TempoPartners,
                          ::testing::Values (PartnerCase { "Main C", { "Main C", "Fill In CC" } },
                                             PartnerCase { "Fill In CC", { "Main C", "Fill In CC" } },
                                             PartnerCase { "Main A", { "Main A", "Fill In AA" } },
                                             PartnerCase { "Fill In DD", { "Main D", "Fill In DD" } },
                                             PartnerCase { "Intro A", { "Intro A" } },
                                             PartnerCase { "Fill In BA", { "Fill In BA" } },
                                             PartnerCase { "Ending A", { "Ending A" } },
                                             PartnerCase { "Ending C", { "Ending C" } }));

TEST_F (StylePageTest, OkWithoutAChangeStillWritesWhileCancelAndCloseNeverDo)
{
    ASSERT_TRUE (page->openFile (writeContainer (dir.child ("s.sty"), { "Intro A", "Main A", "Ending A" }), false));
    settle();
    // A tempo that is no whole bpm (as style MIDI files hold them).
    page->getStyle()->findSection ("Main A")->tempo = 499000;

    // Pass 0 leaves through Cancel and pass 1 through the overlay's close button. Neither may
    // touch the section or the flag.
    for (int way = 0; way < 2; ++way)
    {
        styleModified = false;
        click (*page->getSegmentLayer().getUsedButton ("Main A"));
        ASSERT_EQ (overlays().size(), 1u);
        if (way == 0)
            click (*openDialog<StyleUpdateTempoWindow>()->getCancelButton());
        else
            click (*overlays()[0]->getCloseButton());
        EXPECT_TRUE (overlays().empty()) << way;
        EXPECT_FALSE (styleModified) << way;
        // 499000 survives both exits unchanged.
        EXPECT_EQ (page->getStyle()->findSection ("Main A")->tempo, 499000u) << way;
    }

    click (*page->getSegmentLayer().getUsedButton ("Main A"));
    click (*openDialog<StyleUpdateTempoWindow>()->getOkButton());
    EXPECT_TRUE (styleModified);
    // OK with the field untouched still writes the section. 499000 comes back as 500000, the tempo
    // of 120 bpm.
    EXPECT_EQ (page->getStyle()->findSection ("Main A")->tempo, 500000u) << "rewritten through its bpm";
}
