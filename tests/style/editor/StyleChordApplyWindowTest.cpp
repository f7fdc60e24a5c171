// The apply-settings dialog: the family each section preselects, toggling,
// Auto, and what OK and the overlay's close button hand to the delegate.
#include "StylePageRig.h"

#include "style/editor/StyleChordApplyWindow.h"

using namespace stylepage;

namespace
{
// Stands in for the delegate and keeps every list it is handed, so a test can check both how many
// times the dialog reported and what it reported each time.
struct Recorder : StyleApplyToDelegate
{
    // Each call adds one entry, even when the list is empty, so an OK with nothing selected still
    // shows up as a call.
    void applySettingsTo (const std::vector<std::string>& sections) override { calls.push_back (sections); }
    std::vector<std::vector<std::string>> calls;
};

// The Main and Fill In sections in slot order, which is what OK reports for any section of this
// family when nothing has been toggled.
const std::vector<std::string> mainFamily { "Main A",     "Main B",     "Main C",     "Main D",    "Fill In AA",
                                            "Fill In BB", "Fill In CC", "Fill In DD", "Fill In BA" };
// The Intro and Ending sections in slot order; the dialog treats them as one family, so an Intro
// section also preselects every Ending.
const std::vector<std::string> introFamily { "Intro A", "Intro B", "Intro C", "Ending A", "Ending B", "Ending C" };

struct FamilyCase
{
    const char* section;
    // Points at one of the two shared lists above, which live for the whole run.
    const std::vector<std::string>* expected;
};

// Lets GoogleTest name each parameterised case after its section instead of printing the struct's
// raw bytes.
void PrintTo (const FamilyCase& c, std::ostream* os) { *os << c.section; }

class ApplyFamily : public ::testing::TestWithParam<FamilyCase>
{
};

// The content is built before the section is set, so the selection the tests read is the one
// setSection makes on the finished buttons; the recorder is passed by address, so each test
// declares it before the dialog.
std::unique_ptr<StyleChordApplyWindow> makeDialog (const std::string& section, Recorder& recorder)
{
    auto dialog = std::make_unique<StyleChordApplyWindow> (nullptr);
    dialog->buildContent();
    dialog->setDelegate (&recorder);
    dialog->setSection (section);
    return dialog;
}

// Shows the one visible button of the slot being clicked.
void clickSlot (StyleChordApplyWindow& dialog, int slot)
{
    // Each slot has a selected and an unselected button on the same bounds, and only the one
    // matching the current state is visible, so the click goes to whichever one fits that state.
    click (*(dialog.isSelected (slot) ? dialog.getSelectedButton (slot) : dialog.getUnselectedButton (slot)));
}
} // namespace

// OK with no toggling makes exactly one delegate call, carrying the whole family of the given
// section.
TEST_P (ApplyFamily, OkReturnsThePreselectedSectionsInSlotOrder)
{
    const auto& c = GetParam();
    hvtest::ScopedSkin skin;
    Recorder recorder;
    auto dialog = makeDialog (c.section, recorder);
    click (*dialog->getOkButton());
    ASSERT_EQ (recorder.calls.size(), 1u);
    EXPECT_EQ (recorder.calls[0], *c.expected);
}

// Covers sections from both families, including the last Main-family entry (Fill In BA) and the
// last slot overall (Ending C), so the family is taken from the section and not from its position.
INSTANTIATE_TEST_SUITE_P (Sections, ApplyFamily,
                          ::testing::Values (FamilyCase { "Main B", &mainFamily }, FamilyCase { "Fill In BA", &mainFamily },
                                             FamilyCase { "Fill In DD", &mainFamily },
                                             FamilyCase { "Ending C", &introFamily },
                                             FamilyCase { "Intro A", &introFamily }));

TEST (StyleChordApplyWindow, StandsAsLaidOut)
{
    hvtest::ScopedLanguage language;
    // Fixes the language so the group labels and the Auto text can be compared with fixed strings.
    language.set (1);
    Recorder recorder;
    auto dialog = makeDialog ("Main A", recorder);
    EXPECT_EQ (dialog->getWidth(), 800);
    EXPECT_EQ (dialog->getHeight(), 460);
    // Slots run row by row: Intro 0-2, Main 3-6, Fill In 7-10, Fill In BA 11, Ending 12-14.
    // Columns step 150 px from x 180 and rows step 70 px from y 35; for example slot 14 sits in
    // row 4, column 2, giving x 180 + 2 * 150 = 480 and y 35 + 4 * 70 = 315.
    const std::tuple<int, const char*, juce::Rectangle<int>> slots[] = {
        { 0, "Intro A", { 180, 35, 100, 50 } },     { 6, "Main D", { 630, 105, 100, 50 } },
        { 7, "Fill In AA", { 180, 175, 100, 50 } }, { 11, "Fill In BA", { 180, 245, 100, 50 } },
        { 14, "Ending C", { 480, 315, 100, 50 } },
    };
    for (const auto& [slot, name, bounds] : slots)
    {
        EXPECT_EQ (dialog->getSectionName (slot), name);
        EXPECT_EQ (dialog->getSelectedButton (slot)->getBounds(), bounds) << name;
        EXPECT_EQ (dialog->getUnselectedButton (slot)->getBounds(), bounds) << name;
    }
    // There is one label per row. Each is 24 px high and is centred beside its 50 px buttons: 35 +
    // (50 - 24) / 2 = 48 for row 0, then 70 px lower for each following row.
    const char* labels[] = { "Intro", "Main", "Fill In", "Break", "Ending" };
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_EQ (dialog->getGroupLabel (k)->getText(), labels[k]);
        EXPECT_EQ (dialog->getGroupLabel (k)->getBounds(), juce::Rectangle<int> (25, 48 + 70 * k, 100, 24));
        EXPECT_EQ (dialog->getGroupLabel (k)->getJustification(), juce::Justification::centredRight);
    }
    EXPECT_EQ (dialog->getAutoButton()->getBounds(), juce::Rectangle<int> (150, 400, 180, 40));
    EXPECT_EQ (dialog->getOkButton()->getBounds(), juce::Rectangle<int> (470, 400, 180, 40));
    EXPECT_EQ (dialog->getAutoButton()->getText(), "Auto");
}

TEST (StyleChordApplyWindow, SectionsToggleAndAutoSelectsTheFamilyAgain)
{
    Recorder recorder;
    auto dialog = makeDialog ("Main B", recorder);

    // A selected section clicked twice stays selected.
    clickSlot (*dialog, 4);
    // Slot 4 is Main B, the dialog's own section, so it starts selected and the first click clears
    // it.
    EXPECT_FALSE (dialog->isSelected (4));
    EXPECT_TRUE (dialog->getUnselectedButton (4)->isVisible());
    clickSlot (*dialog, 4);
    EXPECT_TRUE (dialog->isSelected (4));

    clickSlot (*dialog, 0); // Intro A on
    clickSlot (*dialog, 3); // Main A off
    click (*dialog->getOkButton());
    // OK lists the sections in slot order, so Intro A in slot 0 goes in front and the cleared Main
    // A drops out of the family.
    auto expected = mainFamily;
    expected.erase (expected.begin());
    expected.insert (expected.begin(), "Intro A");
    ASSERT_EQ (recorder.calls.size(), 1u);
    EXPECT_EQ (recorder.calls[0], expected);

    // Auto drops the manual toggles and selects the section's family again; this second OK is a
    // second call, which is why the last entry is read.
    click (*dialog->getAutoButton());
    click (*dialog->getOkButton());
    EXPECT_EQ (recorder.calls.back(), mainFamily);
}

TEST (StyleChordApplyWindow, AnEmptyChoiceStillReachesTheDelegate)
{
    Recorder recorder;
    auto dialog = makeDialog ("Intro B", recorder);
    // Clears every selected slot so that nothing at all is selected before OK.
    for (int slot = 0; slot < StyleChordApplyWindow::slotCount; ++slot)
        if (dialog->isSelected (slot))
            clickSlot (*dialog, slot);
    click (*dialog->getOkButton());
    ASSERT_EQ (recorder.calls.size(), 1u);
    EXPECT_TRUE (recorder.calls[0].empty());
}

namespace
{
// A chord page whose copy receives the chosen sections.
struct RecordingPage : StyleStep2LayerBase
{
    // Overrides the page's copy step with a recorder that does not call the base, so the test sees
    // what OK would copy without any style data changing.
    RecordingPage() : StyleStep2LayerBase (nullptr) {}
    void applySettingsTo (const std::vector<std::string>& sections) override { calls.push_back (sections); }
    std::vector<std::vector<std::string>> calls;
};
} // namespace

TEST_F (StylePageTest, ThePageOpensItForItsSectionAndOnlyOkCopies)
{
    RecordingPage grid;
    grid.setBounds (0, 40, 1110, 580);
    grid.buildUi();
    grid.setSection ("Ending B");

    // Opening the dialog puts up exactly one overlay, which carries the title and the close
    // button; the dialog inside it is reached through openDialog.
    grid.openApplySettingsDialog();
    ASSERT_EQ (overlays().size(), 1u);
    EXPECT_EQ (overlays()[0]->getTitle(), "Apply settings to");
    ASSERT_NE (overlays()[0]->getCloseButton(), nullptr);
    auto* dialog = openDialog<StyleChordApplyWindow>();
    ASSERT_NE (dialog, nullptr);
    // Slot 13 is Ending B, the page's section; Main B's slot 4 lies outside its family.
    EXPECT_TRUE (dialog->isSelected (13));
    EXPECT_FALSE (dialog->isSelected (4));

    click (*overlays()[0]->getCloseButton());
    EXPECT_TRUE (overlays().empty());
    EXPECT_TRUE (grid.calls.empty()) << "closing applies nothing";

    // The dialog is opened again because closing the overlay destroyed the first one; OK then
    // removes the overlay and copies once, to all six Intro and Ending sections, Ending B
    // included.
    grid.openApplySettingsDialog();
    click (*openDialog<StyleChordApplyWindow>()->getOkButton());
    EXPECT_TRUE (overlays().empty());
    ASSERT_EQ (grid.calls.size(), 1u);
    EXPECT_EQ (grid.calls[0], introFamily);
}
