// Image buttons and labels: captions kept as keys and translated again at the
// next paint after a language change, caption placement and look, mouse rules.
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "controls/CustomTextEditor.h"

#include "ControlTestSupport.h"

using namespace hvtest;

namespace
{
// The skin and language guards are declared before the button, so the button is destroyed first
// and the guards restore their state afterwards.
class ButtonTest : public ::testing::Test
{
protected:
    ButtonTest()
    {
        button.setSize (170, 78);
        button.setFont (createAppFont (22.0f));
        button.setTextColour (0xFF909090u);
    }
    // Rendering runs paint, which is where captions and tooltips are translated again; the image
    // itself is thrown away.
    void paintOnce() { snapshot (button); }

    ScopedSkin skin;
    ScopedLanguage language;
    CustomImageButton button;
};

// The largest alpha of the pixels in the image.
int maxAlpha (const juce::Image& image)
{
    // Starts at 0, so a fully transparent image gives 0; an enabled white caption reaches 255 and
    // a disabled one about 128.
    int best = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            best = juce::jmax (best, (int) image.getPixelAt (x, y).getAlpha());
    return best;
}
} // namespace

TEST_F (ButtonTest, LanguageChangeTranslatesTheCaptionAtTheNextPaintOnly)
{
    const juce::String chinese (juce::CharPointer_UTF8 ("\xe4\xbc\xb4\xe5\xa5\x8f"));
    language.set (2);
    // The key is set before the translated text so that later paints can translate it again; the
    // stamp records the language in use.
    button.setTextKey ("Main_Menu_Style");
    button.setText (tr ("Main_Menu_Style"));
    EXPECT_EQ (button.getText(), chinese);
    EXPECT_EQ (button.getLanguageStamp(), 2);

    language.set (3);
    EXPECT_EQ (button.getText(), chinese) << "nothing changes before the paint";
    paintOnce();
    EXPECT_EQ (button.getText(), "Estilo");
    EXPECT_EQ (button.getLanguageStamp(), 3);

    // A second paint finds nothing to do, even when the caption was replaced meanwhile.
    button.setText ("custom");
    paintOnce();
    EXPECT_EQ (button.getText(), "custom");
}

TEST_F (ButtonTest, CaptionSetWithoutAKeyNeverChanges)
{
    language.set (1);
    button.setText ("Fixed");
    language.set (2);
    paintOnce();
    EXPECT_EQ (button.getText(), "Fixed");
    // A stamp of 0 means that no key was given, so later paints never translate the caption.
    EXPECT_EQ (button.getLanguageStamp(), 0);
}

TEST_F (ButtonTest, TooltipKeyIsTranslatedAtPaintAndADirectTooltipStays)
{
    language.set (1);
    button.setTooltipKey ("Device");
    paintOnce();
    EXPECT_EQ (button.getTooltip(), "Device");
    language.set (3);
    paintOnce();
    EXPECT_EQ (button.getTooltip(), "Dispositivo");

    // The device button shows the linked keyboard's name without a key.
    CustomImageButton device;
    device.setSize (156, 42);
    device.setTooltip ("PSR-Keyboard");
    snapshot (device);
    EXPECT_EQ (device.getTooltip(), "PSR-Keyboard");
}

namespace
{
// justification holds juce::Justification flags: 36 is centred, 2 right, 34 centredRight and 33
// centredLeft.
struct CaptionAreaCase
{
    const char* name;
    int width, height, justification, offsetX, offsetY;
    juce::Rectangle<int> expected;
};
// Lets GoogleTest print a failing case by its name instead of its bytes.
void PrintTo (const CaptionAreaCase& c, std::ostream* os) { *os << c.name; }

const CaptionAreaCase captionAreas[] = {
    { "default_insets", 100, 30, 36, 0, 0, { 5, 1, 90, 28 } },
    { "right_justified_offset_moves_left", 100, 30, 2, 20, 0, { -15, 1, 90, 28 } },
    { "centred_right_counts_as_right", 100, 30, 34, 20, 3, { -15, 4, 90, 28 } },
    { "side_bar_page_button_caption_60px_in", 170, 78, 33, 55, 0, { 60, 1, 160, 76 } },
};

class CaptionAreaTest : public ::testing::TestWithParam<CaptionAreaCase>
{
};
} // namespace

TEST_P (CaptionAreaTest, InsetsAndOffsetPlaceTheCaption)
{
    const auto& c = GetParam();
    CustomImageButton b;
    b.setSize (c.width, c.height);
    b.setJustification (c.justification);
    b.setTextOffset (c.offsetX, c.offsetY);
    EXPECT_EQ (b.getCaptionArea(), c.expected);
}

INSTANTIATE_TEST_SUITE_P (Areas, CaptionAreaTest, ::testing::ValuesIn (captionAreas),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (ButtonTest, DisabledButtonDrawsItsCaptionAtHalfOpacity)
{
    button.setText ("WWWW");
    button.setTextColour (0xFFFFFFFFu);
    const int enabled = maxAlpha (snapshot (button));
    button.setEnabled (false);
    const int disabled = maxAlpha (snapshot (button));
    EXPECT_EQ (enabled, 255);
    EXPECT_NEAR (disabled, 128, 2);
}

TEST_F (ButtonTest, ToggledButtonUsesTheToggledColourAndScaledFont)
{
    button.setText ("WWWW");
    button.setTextColour (0xFF00FF00u);
    button.setToggledTextColour (0xFFFF0000u);
    button.toggledFontScale = 1.5f;
    // Off, the caption is drawn lime and no red appears; on, it is drawn red, 1.5 times as large,
    // so it covers more pixels than the lime caption did.
    const auto off = snapshot (button);
    button.setToggleState (true, juce::dontSendNotification);
    const auto on = snapshot (button);
    const auto all = button.getLocalBounds();
    EXPECT_GT (countPixels (off, all, juce::Colours::lime), 50);
    EXPECT_EQ (countPixels (off, all, juce::Colours::red), 0);
    EXPECT_GT (countPixels (on, all, juce::Colours::red), countPixels (off, all, juce::Colours::lime))
        << "the scaled font covers more pixels";
    EXPECT_EQ (countPixels (on, all, juce::Colours::lime), 0);
}

TEST_F (ButtonTest, ClicksCanBeTurnedOff)
{
    EXPECT_TRUE (button.hitTest (10, 10));
    button.disableClicks();
    EXPECT_FALSE (button.hitTest (10, 10));
}

TEST_F (ButtonTest, HoverFillsTheButtonWhileTheMouseIsOver)
{
    // A radius of -1 fills the whole rectangle down to its corners; with 10, the corner pixel
    // stays transparent while the middle is filled.
    button.setHover (0xFF2D6A41u, -1.0f);
    juce::Image image (juce::Image::ARGB, 170, 78, true);
    juce::Graphics g (image);
    // paintButton is called directly with the highlighted flag set, so no real mouse is needed for
    // the hover look.
    button.paintButton (g, true, false);
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (0xFF2D6A41));
    EXPECT_EQ (image.getPixelAt (169, 77), juce::Colour (0xFF2D6A41));

    button.setHover (0xFF2D6A41u, 10.0f);
    juce::Image rounded (juce::Image::ARGB, 170, 78, true);
    juce::Graphics g2 (rounded);
    button.paintButton (g2, true, false);
    EXPECT_EQ (rounded.getPixelAt (0, 0).getAlpha(), 0) << "rounded corners stay empty";
    EXPECT_EQ (rounded.getPixelAt (85, 39), juce::Colour (0xFF2D6A41));
}

TEST (CustomRadioButton, TooltipListsNumberedTranslatedLines)
{
    ScopedLanguage language;
    language.set (1);
    CustomRadioButton b;
    b.setSize (40, 40);
    // Three numbers but only two keys: the tooltip lists two lines, numbers padded to three digits
    // and lines joined by CR LF.
    b.setLineNumbers ({ 7, 12, 99 });
    b.setLineKeys ({ "VoiceGroup_Piano", "VoiceGroup_Bass" });
    snapshot (b);
    EXPECT_EQ (b.getTooltip(), "007 Piano\r\n012 Bass");
}

TEST (CustomComboBackImageButton, ChevronPointsUpWhileOpen)
{
    CustomComboBackImageButton face;
    face.setSize (60, 30);
    const auto closed = snapshot (face);
    face.setOpen (true);
    EXPECT_TRUE (face.isOpen());
    const auto open = snapshot (face);
    const juce::Colour grey (0xFF909090);
    // Closed: the tip is below the middle (y 18); open: above it (y 12).
    EXPECT_GT (countPixels (closed, { 44, 17, 4, 2 }, grey, 60), 0);
    EXPECT_EQ (countPixels (closed, { 44, 11, 4, 2 }, grey, 60), 0);
    EXPECT_GT (countPixels (open, { 44, 11, 4, 2 }, grey, 60), 0);
    EXPECT_EQ (countPixels (open, { 44, 17, 4, 2 }, grey, 60), 0);
}

namespace
{
// Records the gestures that reach the parent, in the order they arrive.
struct MouseRecorder : juce::Component
{
    void mouseDown (const juce::MouseEvent&) override { events.add ("down"); }
    void mouseDrag (const juce::MouseEvent&) override { events.add ("drag"); }
    void mouseUp (const juce::MouseEvent&) override { events.add ("up"); }
    void mouseEnter (const juce::MouseEvent&) override { events.add ("enter"); }
    juce::StringArray events;
};
} // namespace

TEST (MoveButton, HandsLeftButtonGesturesToItsParentAndNeverClicksItself)
{
    MouseRecorder parent;
    MoveButton b;
    b.setBounds (0, 0, 50, 20);
    parent.addAndMakeVisible (b);
    int clicks = 0;
    b.onClick = [&] { ++clicks; };

    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    b.mouseEnter (mouseEvent (b, { 5, 5 }, {}));
    // The right-button press is not handed on, which is why only one "down" is recorded from the
    // two presses.
    b.mouseDown (mouseEvent (b, { 5, 5 }, right));
    b.mouseDown (mouseEvent (b, { 5, 5 }, left));
    b.mouseDrag (mouseEvent (b, { 9, 5 }, left, juce::Point<float> (5, 5)));
    b.mouseUp (mouseEvent (b, { 9, 5 }, {}));
    EXPECT_EQ (parent.events, juce::StringArray ({ "enter", "down", "drag", "up" }));

    parent.events.clear();
    // With the parent disabled the left press is dropped as well, and the button's own click never
    // fires in either part.
    parent.setEnabled (false);
    b.mouseDown (mouseEvent (b, { 5, 5 }, left));
    EXPECT_TRUE (parent.events.isEmpty()) << "a disabled button hands no press on";
    EXPECT_EQ (clicks, 0);

    b.setValues ("pack", "path", 3);
    // setFirstText replaces only the first text; the second text and the number from setValues
    // stay.
    b.setFirstText ("renamed");
    EXPECT_EQ (b.getFirstText(), "renamed");
    EXPECT_EQ (b.getSecondText(), "path");
    EXPECT_EQ (b.getNumber(), 3);
}

// --- CustomLabel ------------------------------------------------------------------------

namespace
{
class LabelTest : public ::testing::Test
{
protected:
    LabelTest() { label.setSize (200, 30); }
    ScopedSkin skin;
    ScopedLanguage language;
    CustomLabel label;
};

// Entry i is "text" followed by i, so the expected text names the index that was picked.
juce::StringArray languageList (int entries)
{
    juce::StringArray texts;
    for (int i = 0; i < entries; ++i)
        texts.add ("text" + juce::String (i));
    return texts;
}

struct ListedCase
{
    int entries, language;
    juce::String expected;
};
void PrintTo (const ListedCase& c, std::ostream* os) { *os << c.entries << " entries, language " << c.language; }

class ListedLabelTest : public ::testing::TestWithParam<ListedCase>
{
};
} // namespace

TEST_F (LabelTest, TextKeyWithSuffixIsTranslatedAtTheNextPaint)
{
    language.set (1);
    label.setTextKey ("Device", ":");
    label.setText ("Device:", juce::dontSendNotification);
    language.set (2);
    EXPECT_EQ (label.getText(), "Device:");
    snapshot (label);
    EXPECT_EQ (label.getText(), tr ("Device") + ":");
}

TEST_P (ListedLabelTest, ShowsTheEntryOfTheLanguageOrEntryOneWhenTheListIsShort)
{
    ScopedLanguage language;
    // The language is first set to one other than the case's, so setting it afterwards is always a
    // change.
    language.set (GetParam().language == 1 ? 2 : 1);
    CustomLabel label;
    label.setSize (200, 30);
    label.setText ("before", juce::dontSendNotification);
    label.setLanguageTexts (languageList (GetParam().entries));
    language.set (GetParam().language);
    snapshot (label); // must not crash, whatever the list holds
    EXPECT_EQ (label.getText(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (Lists, ListedLabelTest,
                          ::testing::Values (ListedCase { 9, 3, "text3" }, ListedCase { 9, 8, "text8" },
                                             ListedCase { 5, 4, "text4" }, ListedCase { 5, 5, "text1" },
                                             ListedCase { 5, 8, "text1" }, ListedCase { 2, 2, "text1" },
                                             // Too short to refresh: the text shown stays.
                                             ListedCase { 1, 3, "before" }, ListedCase { 0, 3, "before" }));

TEST_F (LabelTest, IsTransparentToTheMouseUnlessMadeClickable)
{
    EXPECT_FALSE (label.hitTest (5, 5));
    label.setClickable (true);
    EXPECT_TRUE (label.hitTest (5, 5));
}

TEST_F (LabelTest, DisabledLabelDrawsAtHalfOpacity)
{
    label.setText ("WWWW", juce::dontSendNotification);
    label.setTextColour (0xFFFFFFFFu);
    EXPECT_EQ (maxAlpha (snapshot (label)), 255);
    label.setEnabled (false);
    EXPECT_NEAR (maxAlpha (snapshot (label)), 128, 2);
}

TEST_F (LabelTest, EditorIsACustomTextEditorWithTheLabelsFontAndJustification)
{
    // The editor takes the keyboard focus, which only a label on screen can give.
    if (! hasDisplay())
        GTEST_SKIP() << "the label's editor needs a display";
    juce::Component window;
    window.setSize (300, 100);
    window.addAndMakeVisible (label);
    // The label must sit in a window on the desktop before showEditor can give its editor the
    // keyboard focus.
    window.addToDesktop (0);
    window.setVisible (true);

    label.setFont (createAppFont (18.0f));
    label.setJustification (juce::Justification::centredLeft);
    label.setEditable (true);
    label.showEditor();
    auto* editor = dynamic_cast<CustomTextEditor*> (label.getCurrentTextEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getEditorFont(), createAppFont (18.0f));
    EXPECT_EQ (editor->getJustificationType(), juce::Justification (juce::Justification::centredLeft));
    // Passing true discards whatever the editor holds, so the label's text is left unchanged.
    label.hideEditor (true);
}
