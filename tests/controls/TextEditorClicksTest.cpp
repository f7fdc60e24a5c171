// Text fields clicked and typed into as a user does, through a window on
// screen: a value field clicked is typed over, a second click places the
// caret, and a name field is edited where it is clicked.
#include "controls/CustomTextEditor.h"

#include "ControlTestSupport.h"
#include "UserInput.h"

using namespace hvtest;

namespace
{
#define REQUIRE_DISPLAY()      \
    if (! hvtest::hasDisplay()) \
    GTEST_SKIP() << "the keyboard focus needs a display (xvfb-run)"

class FieldClicks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        content.setSize (400, 200);
        for (auto* field : { &value, &name })
        {
            field->setFont (juce::Font (20.0f));
            field->setJustification (juce::Justification::centred);
            content.addAndMakeVisible (*field);
        }
        value.setBounds (20, 20, 80, 30);
        value.setInputRestrictions (3, "0123456789");
        value.setSelectAllWhenFocused (true);
        name.setBounds (20, 80, 300, 30);
        // Something else to hold the focus between clicks.
        content.setWantsKeyboardFocus (true);
        window.setContentNonOwned (&content, true);
    }

    void TearDown() override { window.clearContentComponent(); }

    // The point inside the field just right of the character at the index.
    juce::Point<int> afterCharacter (CustomTextEditor& field, int index)
    {
        const auto area = field.getTextBounds ({ index, index + 1 }).getBounds();
        return { area.getRight() - 1, field.getHeight() / 2 };
    }

    ScopedSkin skin;
    juce::Component content;
    juce::DocumentWindow window { "Halvane", juce::Colours::black, 0, false };
    CustomTextEditor value, name;
};
} // namespace

TEST_F (FieldClicks, AClickedValueFieldIsTypedOverWhereverTheClickLands)
{
    REQUIRE_DISPLAY();
    ASSERT_TRUE (bringOnScreen (window));
    const struct
    {
        const char* shown;
        int clickedAfter; // the character the click lands behind
        const char* typed;
        const char* result;
    } cases[] = {
        { "100", 2, "7", "7" },  // typed at a caret, the full field would refuse it
        { "0", 0, "7", "7" },    // typed beside the 0 it would give 70 or 07
        { "100", 0, "64", "64" },
        { "", 0, "5", "5" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.shown) + " + " + c.typed);
        content.grabKeyboardFocus();
        value.setText (c.shown, false);
        clickAt (value, c.shown[0] != 0 ? afterCharacter (value, c.clickedAfter) : value.getLocalBounds().getCentre());
        ASSERT_TRUE (value.hasKeyboardFocus (false));
        EXPECT_EQ (value.getHighlightedRegion(), juce::Range<int> (0, value.getTotalNumChars()));
        typeText (window, c.typed);
        EXPECT_EQ (value.getText(), c.result);
    }
}

TEST_F (FieldClicks, ASecondClickInTheFocusedValueFieldPlacesTheCaret)
{
    REQUIRE_DISPLAY();
    ASSERT_TRUE (bringOnScreen (window));
    value.setText ("10", false);
    clickOn (value);
    ASSERT_TRUE (value.hasKeyboardFocus (false));
    // Later than a double click: a second single click.
    clickAt (value, afterCharacter (value, 1), 1000);
    EXPECT_TRUE (value.getHighlightedRegion().isEmpty());
    EXPECT_EQ (value.getCaretPosition(), 2);
    typeText (window, "5");
    EXPECT_EQ (value.getText(), "105");
}

TEST_F (FieldClicks, KeysAndCallsThatFocusAValueFieldSelectItsTextToo)
{
    REQUIRE_DISPLAY();
    ASSERT_TRUE (bringOnScreen (window));
    value.setText ("100", false);
    content.grabKeyboardFocus();
    value.grabKeyboardFocus();
    EXPECT_EQ (value.getHighlightedRegion(), juce::Range<int> (0, 3));
    typeText (window, "9");
    EXPECT_EQ (value.getText(), "9");
}

TEST_F (FieldClicks, ANameFieldIsEditedWhereItIsClicked)
{
    REQUIRE_DISPLAY();
    ASSERT_TRUE (bringOnScreen (window));
    name.setText ("Strings", false);
    clickAt (name, afterCharacter (name, 2));
    ASSERT_TRUE (name.hasKeyboardFocus (false));
    EXPECT_TRUE (name.getHighlightedRegion().isEmpty());
    EXPECT_EQ (name.getCaretPosition(), 3);
    typeText (window, "x");
    EXPECT_EQ (name.getText(), "Strxings");
}
