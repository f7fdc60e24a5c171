// Combo boxes: translated item keys, number items, the text label the look
// hands over, the popup rules and the picture chooser.
#include "controls/CustomComboBox.h"
#include "controls/CustomLabel.h"

#include "ControlTestSupport.h"

using namespace hvtest;

namespace
{
class ComboTest : public ::testing::Test
{
protected:
    // The skin and language members are declared before the box, so the box is built while the
    // program's look is the default; the first tests rely on that to find a text label without
    // setting a look. The 150 x 30 size is what the expected label bounds below are worked out
    // from.
    ComboTest() { box.setSize (150, 30); }

    // Both calls are needed: addItem puts the text for the current language into the list, and
    // addItemKey records the untranslated key under the same id so a later language change can
    // translate the item again.
    void addKeyItem (const char* key, int id)
    {
        box.addItem (tr (key), id);
        box.addItemKey (key, id);
    }

    ScopedSkin skin;
    ScopedLanguage language;
    CustomComboBox box;
};

// Gives one text per language index, for example value 3 with 9 entries yields "3/L0" to "3/L8".
// The tests read entry i as the text for language i, so language 4 picks "1/L4" for value 1.
juce::StringArray numberTexts (int value, int entries)
{
    juce::StringArray texts;
    for (int i = 0; i < entries; ++i)
        texts.add (juce::String (value) + "/L" + juce::String (i));
    return texts;
}
} // namespace

TEST_F (ComboTest, TheLookHandsOverAClickableTextLabel)
{
    // The colour and font are set before any check so the test shows that the label the look
    // created takes on both.
    box.setTextColour (0xFFFFFFFFu);
    box.setFont (createAppFont (22.0f));
    ASSERT_NE (box.textLabel, nullptr);
    EXPECT_TRUE (box.textLabel->hitTest (2, 2));
    EXPECT_EQ (box.textLabel->getTextColour(), juce::Colour (0xFFFFFFFF));
    EXPECT_EQ (box.textLabel->getLabelFont(), createAppFont (22.0f));
    // With the arrow, the label in the 150 x 30 box starts 20 px in and is 110 px wide, leaving 20
    // px on the right, with 1 px off the top and bottom (28 = 30 - 2).
    EXPECT_EQ (box.textLabel->getBounds(), juce::Rectangle<int> (20, 1, 110, 28));

    box.arrowStyle = false;
    box.resized();
    EXPECT_EQ (box.textLabel->getBounds(), juce::Rectangle<int> (1, 1, 148, 28)) << "no arrow: the whole box less 1 px";
}

TEST_F (ComboTest, ALookThatIsNotOursLeavesNoDanglingLabel)
{
    // A stock look creates no text label of this kind, so the box's pointer must be cleared rather
    // than left pointing at the deleted one.
    juce::LookAndFeel_V4 plain;
    box.setLookAndFeel (&plain);
    EXPECT_EQ (box.textLabel, nullptr);
    box.setTextColour (0xFF00FF00u); // must not touch the old label
    // Passing null falls back to the default look, which ScopedSkin made the program's, so a new
    // label appears and must pick up the colour set while there was none.
    box.setLookAndFeel (nullptr);
    ASSERT_NE (box.textLabel, nullptr);
    EXPECT_EQ (box.textLabel->getTextColour(), juce::Colour (0xFF00FF00));
}

TEST_F (ComboTest, TextShrinksToFitTheBoxUnlessCutShort)
{
    ASSERT_NE (box.textLabel, nullptr);
    EXPECT_TRUE (box.textLabel->drawsFittedText()) << "two values never look alike as \"Grundton ...\"";
    // The fit choice is stored in the box, not just the label, which is why it survives the look
    // change below.
    box.cutOffText();
    EXPECT_FALSE (box.textLabel->drawsFittedText());
    // A new look makes a new label, which keeps the box's choice.
    juce::LookAndFeel_V4 plain;
    box.setLookAndFeel (&plain);
    box.setLookAndFeel (nullptr);
    ASSERT_NE (box.textLabel, nullptr);
    EXPECT_FALSE (box.textLabel->drawsFittedText());
    box.fitTextToWidth();
    EXPECT_TRUE (box.textLabel->drawsFittedText());
}

TEST_F (ComboTest, KeyListRestartsWithARefillAndKeepsTheFirstKeyOfAnId)
{
    addKeyItem ("YES", 1);
    addKeyItem ("NO", 2);
    // A second key for id 2 is ignored: the list stays at two entries and id 2 keeps "NO".
    box.addItemKey ("Cancel", 2);
    ASSERT_EQ (box.itemKeys.size(), 2u);
    EXPECT_EQ (box.itemKeys[1].first, "NO");

    // Clearing the items also empties the key list, so the next key starts again at index 0.
    box.clear (juce::dontSendNotification);
    addKeyItem ("Cancel", 7);
    EXPECT_EQ (box.itemKeys.size(), 1u);
    EXPECT_EQ (box.itemKeys[0].first, "Cancel");
}

TEST_F (ComboTest, LanguageChangeTranslatesEveryItemAndKeepsTheSelection)
{
    language.set (1);
    addKeyItem ("YES", 1);
    addKeyItem ("NO", 2);
    box.setSelectedId (2, juce::dontSendNotification);
    language.set (3);
    // The snapshot paints the box before the texts are read, as the other language tests do.
    snapshot (box);
    EXPECT_EQ (box.getItemText (0), "SIM");
    EXPECT_EQ (box.getItemText (1), juce::String (juce::CharPointer_UTF8 ("N\xc3\x83O")));
    EXPECT_EQ (box.getSelectedId(), 2);
    // The shown text must follow the new translation of the selected item, not stay in the old
    // language.
    EXPECT_EQ (box.getText(), box.getItemText (1));
}

TEST_F (ComboTest, WithNothingSelectedTheShownTextStays)
{
    language.set (1);
    addKeyItem ("YES", 1);
    // Custom text with no selected id: a language change translates the items but must leave this
    // text alone.
    box.setText ("pick one", juce::dontSendNotification);
    language.set (2);
    snapshot (box);
    EXPECT_EQ (box.getText(), "pick one");
    EXPECT_EQ (box.getItemText (0), tr ("YES"));
}

TEST_F (ComboTest, NumberItemsTakeTheirTextForTheLanguage)
{
    language.set (1);
    for (int v = 1; v <= 3; ++v)
    {
        box.addItem (juce::String (v), v);
        // Each plain number item gets nine texts, one per language index 0 to 8.
        box.addNumberItem (v, numberTexts (v, 9));
    }
    // Number items do not turn the box into a box of translated keys.
    EXPECT_FALSE (box.itemsAreKeys);
    box.setSelectedId (3, juce::dontSendNotification);
    language.set (4);
    snapshot (box);
    EXPECT_EQ (box.getItemText (0), "1/L4");
    EXPECT_EQ (box.getText(), "3/L4");
}

TEST_F (ComboTest, NumberItemsWithTooFewTextsKeepTheirText)
{
    language.set (1);
    box.addItem ("one", 1);
    // Three texts cover indices 0 to 2, so language 5 has no text for this item and it keeps
    // "one"; language 2 below does have one.
    box.addNumberItem (1, numberTexts (1, 3)); // languages 1 and 2 only
    box.addItem ("two", 2);
    box.addNumberItem (2, {});
    // Texts are looked up by id, not by position: id 9 sits at position 2.
    box.addItem ("nine", 9); // an id that is not its position + 1
    box.addNumberItem (9, numberTexts (9, 9));
    box.setSelectedId (2, juce::dontSendNotification);

    language.set (5);
    // With too few texts, or none at all, the code must not index past the list.
    snapshot (box); // no crash
    EXPECT_EQ (box.getItemText (0), "one");
    EXPECT_EQ (box.getItemText (1), "two");
    EXPECT_EQ (box.getItemText (2), "nine");
    EXPECT_EQ (box.getText(), "two");

    language.set (2);
    snapshot (box);
    EXPECT_EQ (box.getItemText (0), "1/L2");
}

TEST_F (ComboTest, TooltipKeyIsTranslatedAtPaint)
{
    language.set (1);
    // The tooltip is stored as a key and translated when painted, so it follows the language
    // active at the snapshot, not the one active when it was set.
    box.setTooltipKey ("Device");
    language.set (3);
    snapshot (box);
    EXPECT_EQ (box.getTooltip(), "Dispositivo");
}

TEST_F (ComboTest, AnEmptyBoxDoesNotOpen)
{
    // Without any items there is nothing to show, so a click must not leave a popup open.
    box.mouseDown (mouseEvent (box, { 50, 15 }));
    EXPECT_FALSE (box.isPopupActive());
}

TEST_F (ComboTest, DismissedPopupKeepsTheSelectionAndRestoresTheClosedColour)
{
    // A real popup needs a desktop window; on a headless run the test is skipped rather than
    // failed.
    if (! hasDisplay())
        GTEST_SKIP() << "the popup menu needs a display";
    juce::Component window;
    window.setSize (300, 200);
    window.addAndMakeVisible (box);
    // The box must be inside a component on the desktop for the popup menu to appear.
    window.addToDesktop (0);
    window.setVisible (true);

    box.setTextColour (0xFFFFFFFFu);
    box.openTextColour = juce::Colour (0xFFBC3D59);
    addKeyItem ("YES", 1);
    addKeyItem ("NO", 2);
    box.setSelectedId (1, juce::dontSendNotification);

    box.showPopup();
    // Opening the popup switches the label to openTextColour straight away.
    EXPECT_EQ (box.textLabel->getTextColour(), juce::Colour (0xFFBC3D59));
    pumpMessages (100);
    juce::PopupMenu::dismissAllActiveMenus();
    // The menu closes asynchronously, so the messages are pumped until the closed colour is back
    // instead of being checked at once.
    ASSERT_TRUE (pumpUntil ([&] { return box.textLabel->getTextColour() == juce::Colour (0xFFFFFFFF); }));
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_FALSE (box.isPopupActive());
}

TEST (ComboBoxFont, IsTheSmallerOfTwentyAndMostOfTheHeight)
{
    CustomSkinColor skin (ColourSet {});
    juce::ComboBox box;
    box.setSize (100, 30);
    EXPECT_FLOAT_EQ (skin.getComboBoxFont (box).getHeight(), 20.0f);
    box.setSize (100, 16);
    EXPECT_FLOAT_EQ (skin.getComboBoxFont (box).getHeight(), 15.2f);
}

// --- CustomImageComboBox ----------------------------------------------------------------

namespace
{
struct ChoiceRecorder : CustomImageComboBoxDelegate
{
    // Records every index the chooser reports, in the order it reports them.
    void imageComboChanged (CustomImageComboBox*, int index) override { choices.add (index); }
    juce::Array<int> choices;
};

juce::Image solid (juce::Colour colour, int w = 40, int h = 20)
{
    // The image is created cleared, then filled with a single colour so each item can be told
    // apart by one pixel.
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics (image).fillAll (colour);
    return image;
}
} // namespace

TEST (CustomImageComboBox, SelectingShowsThePictureAndTellsTheDelegate)
{
    ChoiceRecorder recorder;
    CustomImageComboBox chooser (&recorder);
    chooser.setSize (60, 24);
    // A grey face the size of the chooser, three item pictures, a tooltip key and a colour.
    chooser.setItems (solid (juce::Colours::grey, 60, 24),
                      { solid (juce::Colours::red), solid (juce::Colours::lime), solid (juce::Colours::blue) },
                      "Device", juce::Colour (0xFF2D6A41));
    EXPECT_EQ (chooser.getNumItems(), 3);
    EXPECT_EQ (chooser.getFace()->getBounds(), juce::Rectangle<int> (0, 0, 60, 24));
    // The face covers the whole chooser but lets clicks pass through to the button beneath.
    EXPECT_FALSE (chooser.getFace()->hitTest (5, 5)) << "the face takes no clicks";

    // The selection button shows the picture of the chosen item; an index below zero or past the
    // last item leaves it with no image.
    chooser.setSelectedIndex (1, true);
    EXPECT_EQ (chooser.getSelectionButton()->getNormalImage().getPixelAt (5, 5), juce::Colours::lime);
    chooser.setSelectedIndex (-1, true);
    EXPECT_FALSE (chooser.getSelectionButton()->getNormalImage().isValid());
    chooser.setSelectedIndex (5, true);
    EXPECT_FALSE (chooser.getSelectionButton()->getNormalImage().isValid());
    chooser.setSelectedIndex (2, false);
    // Only the calls with true reach the delegate; of those, 1 and 5 are reported and -1 is not,
    // and the call with false is never reported.
    EXPECT_EQ (recorder.choices, juce::Array<int> ({ 1, 5 }));
}
