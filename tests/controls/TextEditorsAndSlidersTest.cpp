// Text fields and sliders: number clamping, the slider position maths across
// the mapped range, the pairing of VSlider and NumTextEditor (also with a
// partner missing), caret and selection rules, and the snapping and popover
// sliders.
#include "controls/CustomSliders.h"
#include "controls/CustomTextEditor.h"

#include "ControlTestSupport.h"

using namespace hvtest;

namespace
{
enum class Key
{
    Up,
    Down,
    Return
};

// Return leaves the switch and reaches the final return, so every path returns a key.
juce::KeyPress keyPress (Key k)
{
    switch (k)
    {
        case Key::Up: return juce::KeyPress (juce::KeyPress::upKey);
        case Key::Down: return juce::KeyPress (juce::KeyPress::downKey);
        case Key::Return: break;
    }
    return juce::KeyPress (juce::KeyPress::returnKey);
}

struct ClampCase
{
    int minimum, maximum;
    const char* text;
    Key key;
    const char* expected;
};

void PrintTo (const ClampCase& c, std::ostream* os)
{
    *os << c.minimum << ".." << c.maximum << " \"" << c.text << "\" key " << (int) c.key;
}

class NumberClampTest : public ::testing::TestWithParam<ClampCase>
{
};
} // namespace

// keyPressed must report each key as handled, and the text shows the step and the clamp. For
// example, "126" with Up gives "127", "127" with Up stays "127", and "200" with Return is clamped
// to "127".
TEST_P (NumberClampTest, KeysStepAndClampTheValue)
{
    const auto& c = GetParam();
    NumTextEditor editor;
    editor.minimum = c.minimum;
    editor.maximum = c.maximum;
    editor.setText (c.text, false);
    EXPECT_TRUE (editor.keyPressed (keyPress (c.key)));
    EXPECT_EQ (editor.getText(), c.expected);
}

// Empty text, "+-" and a lone "-" all read as 0, so Up gives "1" and Return gives "0". "+5" with
// Up gives "6", written without a plus sign.
INSTANTIATE_TEST_SUITE_P (
    Limits, NumberClampTest,
    ::testing::Values (ClampCase { 0, 127, "200", Key::Return, "127" }, ClampCase { 0, 127, "-5", Key::Return, "0" },
                       ClampCase { 0, 127, "64", Key::Return, "64" }, ClampCase { 0, 127, "127", Key::Up, "127" },
                       ClampCase { 0, 127, "126", Key::Up, "127" }, ClampCase { 0, 127, "0", Key::Down, "0" },
                       ClampCase { 0, 127, "", Key::Up, "1" }, ClampCase { 0, 127, "+-", Key::Return, "0" },
ClampCase { -64, 63, "-64", Key::Down, "-64" },
                       ClampCase { -64, 63, "-99", Key::Return, "-64" }, ClampCase { -64, 63, "+5", Key::Up, "6" },
                       ClampCase { -64, 63, "-", Key::Up, "1" }));

TEST (NumTextEditor, ReadsTextsTheWayTheCLibraryDoes)
{
    // Leading blanks are skipped and reading stops at the first non-digit. A lone sign or text
    // with no digits gives 0, and a number too large for int stops at INT_MAX.
    const std::pair<const char*, int> cases[] = { { " 12x", 12 }, { "+7", 7 }, { "-3", -3 }, { "-", 0 },
                                                  { "abc", 0 }, { "", 0 }, { "99999999999999", INT_MAX } };
    for (const auto& [text, value] : cases)
        EXPECT_EQ (NumTextEditor::valueOfText (text), value) << text;
}

TEST (NumTextEditor, TakesOnlyThreeCharactersOfDigitsAndSigns)
{
    NumTextEditor editor;
    // Letters are dropped and only three characters are kept: "1a2b34" leaves 1234, which is cut
    // to "123".
    editor.insertTextAtCaret ("1a2b34");
    EXPECT_EQ (editor.getText(), "123");
}

TEST (NumTextEditor, LosingTheFocusClampsOrRestoresTheSlidersText)
{
    VSlider slider (nullptr, -64, 64, 1, true);
    NumTextEditor editor;
    // The editor's limits, −64 to 63, are narrower than the slider's −64 to 64, so "99" is clamped
    // to 63 and not to 64.
    editor.minimum = -64;
    editor.maximum = 63;
    slider.setLinkedEditor (&editor);
    editor.setLinkedSlider (&slider);
    slider.setValue (12, false);
    EXPECT_EQ (editor.getText(), "+12");

    // The unlinked editor in the next test turns a lone sign into "0", but a linked editor puts
    // back the slider's own text.
    editor.setText ("-", false);
    editor.focusLost (juce::Component::focusChangedDirectly);
    EXPECT_EQ (editor.getText(), "+12") << "a lone sign gives the slider's value back";

    editor.setText ("99", false);
    editor.focusLost (juce::Component::focusChangedDirectly);
    EXPECT_EQ (slider.getValueText(), "+63") << "clamped and handed to the slider";
}

TEST (NumTextEditor, WithoutALinkedSliderNothingBreaks)
{
    NumTextEditor editor;
    // minimum and maximum are never set here. Each blank or sign-only text still becomes "0" on
    // losing focus, and "300" with Return becomes "127", the default upper limit.
    for (const char* text : { "", "+", "-", " - " })
    {
        editor.setText (text, false);
        editor.focusLost (juce::Component::focusChangedDirectly);
        EXPECT_EQ (editor.getText(), "0") << "'" << text << "' reads as 0, within the limits";
    }
    editor.setText ("300", false);
    editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // setValue without a linked slider leaves the clamped "127" as it is.
    editor.setValue (5); // no slider: nothing happens
    EXPECT_EQ (editor.getText(), "127");
}

TEST (NumTextEditor, FadesWhenDisabled)
{
    NumTextEditor editor;
    editor.setEnabled (false);
    // When disabled, the alpha is 178/255, about 0.698; enabling the editor sets it back to 1.
    EXPECT_NEAR (editor.getAlpha(), 178.0f / 255.0f, 1e-6);
    editor.setEnabled (true);
    EXPECT_FLOAT_EQ (editor.getAlpha(), 1.0f);
}

// --- VSlider ----------------------------------------------------------------------------

TEST (VSliderMaths, EveryPositionOfAMappedRangeShowsAValueThatMapsBackToIt)
{
    // For each range, every slider position from 0 to 127 is checked. The shown value must stay
    // within the limits and never fall as the position rises; previous starts at INT_MIN so
    // position 0 passes. The position the value snaps to must show the same value and not pass
    // 127.
    for (const auto& [minimum, maximum] : { std::pair { -64, 64 }, std::pair { 0, 127 }, std::pair { -50, 50 },
                                            std::pair { 0, 24 }, std::pair { -12, 12 } })
    {
        int previous = INT_MIN;
        for (int position = 0; position <= 127; ++position)
        {
            const int shown = VSlider::displayedValueOfPosition (position, minimum, maximum);
            EXPECT_GE (shown, minimum) << minimum << ".." << maximum << " at " << position;
            EXPECT_LE (shown, maximum) << minimum << ".." << maximum << " at " << position;
            EXPECT_GE (shown, previous) << "monotonic";
            previous = shown;
            const auto snapped = VSlider::positionOfDisplayedValue (shown, minimum, maximum);
            EXPECT_EQ (VSlider::displayedValueOfPosition (snapped, minimum, maximum), shown)
                << "the snapped position shows the same value";
            EXPECT_LE (snapped, 127.0);
        }
        EXPECT_EQ (VSlider::displayedValueOfPosition (0, minimum, maximum), minimum);
        EXPECT_EQ (VSlider::displayedValueOfPosition (127, minimum, maximum), maximum);
    }
}

namespace
{
struct MappedCase
{
    int position, shown;
    const char* text;
    double snapped;
};
void PrintTo (const MappedCase& c, std::ostream* os) { *os << "position " << c.position; }

class MappedSliderTest : public ::testing::TestWithParam<MappedCase>
{
protected:
    // Slider and editor are linked both ways, and every callback's id and value are recorded. The
    // 1 given to the slider's constructor comes back as the id.
    MappedSliderTest()
    {
        slider.setSize (50, 250);
        slider.setLinkedEditor (&editor);
        editor.setLinkedSlider (&slider);
        slider.valueCallback = [this] (int id, int value) { calls.push_back ({ id, value }); };
    }
    VSlider slider { nullptr, -64, 64, 1, true };
    NumTextEditor editor;
    std::vector<std::pair<int, int>> calls;
};
} // namespace

TEST_P (MappedSliderTest, PositionShowsItsValueAndSnapsToIt)
{
    const auto& c = GetParam();
    // Moves the slider somewhere else first, so that the next setValue is a real change and runs
    // the callback. 90 is used when the case's position is 100, so the two values never match.
    slider.getSlider().setValue (c.position == 100 ? 90 : 100, juce::sendNotificationSync);
    pumpMessages (30);
    calls.clear();
    // For example, position 74 shows "+10", calls back with (1, 10) and snaps to 74.0. Every
    // position in this table is already its own snapped position.
    slider.getSlider().setValue (c.position, juce::sendNotificationSync);
    EXPECT_EQ (editor.getText(), c.text);
    EXPECT_EQ (slider.getValueText(), c.text);
    ASSERT_FALSE (calls.empty());
    EXPECT_EQ (calls.back(), std::make_pair (1, c.shown));
    // The snap arrives as a later notification, so it is only visible after pumping messages.
    pumpMessages (30); // the snap's notification
    EXPECT_EQ (slider.getSlider().getValue(), c.snapped);
    EXPECT_EQ (editor.getText(), c.text);
}

INSTANTIATE_TEST_SUITE_P (Positions, MappedSliderTest,
                          ::testing::Values (MappedCase { 0, -64, "-64", 0.0 }, MappedCase { 127, 64, "+64", 127.0 },
                                             MappedCase { 64, 0, "0", 64.0 }, MappedCase { 74, 10, "+10", 74.0 },
                                             MappedCase { 65, 1, "+1", 65.0 }, MappedCase { 1, -63, "-63", 1.0 }));

TEST (VSlider, SetValueMovesToThePositionOfTheValueAndWritesTheEditor)
{
    VSlider slider (nullptr, -64, 64, 1, true);
    NumTextEditor editor;
    slider.setLinkedEditor (&editor);
    std::vector<int> values;
    slider.valueCallback = [&] (int, int v) { values.push_back (v); };

    // With false, setValue writes the editor but skips valueCallback; with true, as for −20, the
    // callback gets the whole value.
    slider.setValue (10, false);
    EXPECT_EQ (slider.getSlider().getValue(), 74.0) << "ceil (74 * 127 / 128)";
    EXPECT_EQ (editor.getText(), "+10");
    EXPECT_TRUE (values.empty());
    slider.setValue (-20, true);
    EXPECT_EQ (editor.getText(), "-20");
    EXPECT_EQ (values, std::vector<int> ({ -20 }));

    VSlider percent (nullptr, -50, 50, 2, true);
    percent.setValue (0, false);
    EXPECT_EQ (percent.getSlider().getValue(), 64.0) << "ceil (50 / 100 * 127)";
}

TEST (VSlider, PlainRangeNeverShowsAPlusSign)
{
    // The last argument is false: the text has no plus sign, and on 0 to 127 the position equals
    // the value, so setValue (5) puts the slider at 5.0.
    VSlider slider (nullptr, 0, 127, 3, false);
    NumTextEditor editor;
    slider.setLinkedEditor (&editor);
    slider.setValue (5, false);
    EXPECT_EQ (editor.getText(), "5");
    EXPECT_EQ (slider.getSlider().getValue(), 5.0);
    slider.getSlider().setValue (100, juce::sendNotificationSync);
    EXPECT_EQ (editor.getText(), "100");
    slider.getSlider().setValue (0, juce::sendNotificationSync);
    EXPECT_EQ (editor.getText(), "0");
}

TEST (VSlider, TheSameWholeValueTwiceCallsBackOnce)
{
    VSlider slider (nullptr, 0, 127, 4, false);
    NumTextEditor editor;
    slider.setLinkedEditor (&editor);
    int calls = 0;
    slider.valueCallback = [&] (int, int) { ++calls; };
    slider.getSlider().setValue (40, juce::sendNotificationSync);
    // Running valueChanged again with the same whole value, 40, adds no second callback.
    slider.valueChanged (false); // the same value again
    EXPECT_EQ (calls, 1);
}

TEST (VSlider, WithoutALinkedEditorNothingBreaks)
{
    VSlider slider (nullptr, -64, 64, 1, true);
    std::vector<int> values;
    slider.valueCallback = [&] (int, int v) { values.push_back (v); };
    // With no editor the slider still keeps its own text; position 0 shows "-64".
    slider.setValue (12, true);
    EXPECT_EQ (slider.getValueText(), "+12");
    EXPECT_EQ (values, std::vector<int> ({ 12 }));
    slider.getSlider().setValue (0, juce::sendNotificationSync);
    EXPECT_EQ (slider.getValueText(), "-64");
}

TEST (VSlider, DrawsTheFilledTrackUpToTheValue)
{
    ScopedSkin skin;
    VSlider slider (nullptr, 0, 127, 0, false);
    slider.setSize (50, 250);
    slider.setValue (127, false);
    auto full = snapshot (slider);
    slider.setValue (0, false);
    auto empty = snapshot (slider);
    const juce::Colour fill (0xFF740C21);
    // Checks a 4 by 100 strip, x 23 to 26 and y 100 to 199, 400 pixels in all. At the top value
    // more than half of them have the fill colour; at 0, none do.
    EXPECT_GT (countPixels (full, { 23, 100, 4, 100 }, fill, 8), 200);
    EXPECT_EQ (countPixels (empty, { 23, 100, 4, 100 }, fill, 8), 0);
}

// --- text editors -----------------------------------------------------------------------

namespace
{
// Writes each event as the delegate's name and a word into one shared log, so the order across
// delegates can be checked.
struct KeyRecorder : CustomTextEditorDelegate
{
    explicit KeyRecorder (juce::String n, juce::StringArray& l) : name (n), log (l) {}
    void textEditorFocusGained (CustomTextEditor*) override { log.add (name + " focus"); }
    void textEditorUpKeyPressed (CustomTextEditor*) override { log.add (name + " up"); }
    void textEditorDownKeyPressed (CustomTextEditor*) override { log.add (name + " down"); }
    void textEditorLeftKeyPressed (CustomTextEditor*) override { log.add (name + " left"); }
    void textEditorRightKeyPressed (CustomTextEditor*) override { log.add (name + " right"); }
    juce::String name;
    juce::StringArray& log;
};
} // namespace

TEST (CustomTextEditor, CentresItsTextVertically)
{
    CustomTextEditor editor;
    editor.setFont (juce::Font (14.0f));
    editor.setSize (120, 24);
    // At height 24 the top indent is 5, and at height 40 it is 13. The 16 extra pixels raise the
    // indent by 8, half of them, so the line stays centred.
    EXPECT_EQ (editor.getTopIndent(), 5);
    EXPECT_EQ (editor.getLeftIndent(), 4);
    editor.setSize (120, 40);
    EXPECT_EQ (editor.getTopIndent(), 13);
}

// The rows holding any text ink, from the first to the last.
juce::Range<int> inkRows (const juce::Image& image, juce::Colour ink)
{
    // first stays −1 until the first row with ink; the returned end is one past the last such row.
    int first = -1, last = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        if (countPixels (image, { 0, y, image.getWidth(), 1 }, ink, 100) > 0)
        {
            first = first < 0 ? y : first;
            last = y;
        }
    return { first, last + 1 };
}

TEST (CustomTextEditor, ACentredLineSitsInTheMiddleWhicheverIsSetFirst)
{
    // The editor centres a line itself when its justification says so; a top
    // indent on top of that moved the text down and cut its descenders.
    ScopedSkin skin;
    // Runs once with the justification set before the size and once after it, because that order
    // could change where the line ends up.
    for (const bool justifiedFirst : { true, false })
    {
        CustomTextEditor editor;
        editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::black);
        editor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
        editor.setFont (juce::Font (22.0f));
        if (justifiedFirst)
            editor.setJustification (juce::Justification::centred);
        editor.setSize (300, 50);
        if (! justifiedFirst)
            editor.setJustification (juce::Justification::centred);
        editor.setText ("Hgjy", false);
        editor.applyColourToAllText (juce::Colours::white);

        const auto rows = inkRows (snapshot (editor), juce::Colours::white);
        ASSERT_FALSE (rows.isEmpty());
        // above counts the empty rows over the ink and below the empty rows under it; the two may
        // differ by at most 6.
        const int above = rows.getStart(), below = editor.getHeight() - rows.getEnd();
        EXPECT_LE (std::abs (above - below), 6) << "ink rows " << rows.getStart() << " to " << rows.getEnd()
                                                << (justifiedFirst ? ", justified first" : ", sized first");
    }
}

TEST (CustomTextEditor, ArrowKeysAndFocusGoToEveryDelegateInOrder)
{
    juce::StringArray log;
    KeyRecorder a ("a", log), b ("b", log);
    CustomTextEditor editor;
    editor.setSize (120, 24);
    editor.addDelegate (&a);
    editor.addDelegate (&b);
    // The second add of a is ignored: the log shows a once per event.
    editor.addDelegate (&a); // at most once
    editor.setText ("hello", false);
    editor.setCaretPosition (3);

    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    editor.focusGained (juce::Component::focusChangedDirectly);
    // Each event reaches a and then b, in the order they were added. Left and Up are reported as
    // handled but leave the caret at 3.
    EXPECT_EQ (log, juce::StringArray ({ "a left", "b left", "a up", "b up", "a focus", "b focus" }));
    EXPECT_EQ (editor.getCaretPosition(), 3) << "arrows do not move the caret";

    editor.removeDelegate (&a);
    log.clear();
    // After a is removed, only b hears the key.
    editor.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    EXPECT_EQ (log, juce::StringArray ({ "b right" }));
}

TEST (CustomTextEditor, LosingTheFocusPutsTheCaretAtTheStart)
{
    CustomTextEditor editor;
    editor.setSize (120, 24);
    editor.setText ("hello", false);
    editor.setHighlightedRegion ({ 1, 4 });
    editor.focusLost (juce::Component::focusChangedDirectly);
    EXPECT_EQ (editor.getCaretPosition(), 0);
    EXPECT_TRUE (editor.getHighlightedRegion().isEmpty());
}

TEST (CustomTextEditor, PaintFillsItsOwnAreaWhereverItSits)
{
    ScopedSkin skin;
    juce::Component parent;
    parent.setSize (300, 200);
    CustomTextEditor editor;
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::red);
    editor.setBounds (100, 50, 80, 24);
    parent.addAndMakeVisible (editor);
    const auto image = snapshot (parent);
    // The editor covers x 100 to 179 and y 50 to 73. (140, 62) is its middle, (101, 51) is one
    // pixel in from the corner, (100, 50) is the clear margin, and (203, 77) lies outside below
    // and to the right.
    EXPECT_EQ (image.getPixelAt (140, 62), juce::Colours::red) << "inside the field";
    EXPECT_EQ (image.getPixelAt (101, 51), juce::Colours::red) << "one pixel in from the corner";
    EXPECT_EQ (image.getPixelAt (100, 50).getAlpha(), 0) << "the one-pixel margin stays clear";
    EXPECT_EQ (image.getPixelAt (203, 77).getAlpha(), 0) << "nothing outside the field";
}

TEST (newTextEditor, PressAndDragSelectFromTheAnchorOnTheMiddleLine)
{
    ScopedSkin skin;
    newTextEditor editor;
    editor.setSize (300, 30);
    editor.setFont (juce::Font (16.0f));
    editor.setText ("abcdefgh", false);
    // xOf moves the caret to read its x and adds one pixel, so the point falls just right of the
    // caret; x0 takes that pixel back and lands on the caret's left edge.
    const auto xOf = [&] (int index) {
        editor.setCaretPosition (index);
        return (float) editor.getCaretRectangle().getX() + 1.0f;
    };
    const float x1 = xOf (1), x4 = xOf (4), x0 = xOf (0) - 1.0f, x6 = xOf (6);

    // Pressing near the bottom edge counts as the middle line.
    editor.mouseDown (mouseEvent (editor, { x1, 28.0f }));
    // A press at y 28 in a 30-high field still counts as the middle line: the caret goes to 1 and
    // nothing is selected.
    EXPECT_EQ (editor.getCaretPosition(), 1);
    EXPECT_TRUE (editor.getHighlightedRegion().isEmpty());

    // Every drag passes the press point (x1, 28) as the position where the mouse went down. The
    // selection runs from anchor 1 to the dragged index in either direction: 4 gives 1 to 4, 0
    // gives 0 to 1, 6 gives 1 to 6, and going back to 1 leaves nothing selected.
    editor.mouseDrag (mouseEvent (editor, { x4, 15.0f }, {}, juce::Point<float> (x1, 28.0f)));
    EXPECT_EQ (editor.getHighlightedRegion(), juce::Range<int> (1, 4));
    editor.mouseDrag (mouseEvent (editor, { x0, 15.0f }, {}, juce::Point<float> (x1, 28.0f)));
    EXPECT_EQ (editor.getHighlightedRegion(), juce::Range<int> (0, 1));
    editor.mouseDrag (mouseEvent (editor, { x6, 15.0f }, {}, juce::Point<float> (x1, 28.0f)));
    EXPECT_EQ (editor.getHighlightedRegion(), juce::Range<int> (1, 6));
    editor.mouseDrag (mouseEvent (editor, { x1, 15.0f }, {}, juce::Point<float> (x1, 28.0f)));
    EXPECT_TRUE (editor.getHighlightedRegion().isEmpty());
    EXPECT_EQ (editor.getCaretPosition(), 1);

    editor.focusLost (juce::Component::focusChangedDirectly);
    // CustomTextEditor moves the caret to the start when it loses focus, but this editor moves it
    // to the end, index 8 of "abcdefgh".
    EXPECT_EQ (editor.getCaretPosition(), 8) << "the caret goes to the end";
}

TEST (ImageTextEditor, DrawsItsPictureOrNothing)
{
    ImageTextEditor editor;
    editor.setSize (40, 20);
    // With no picture set, the centre of the 40 by 20 editor stays transparent; once picture and
    // hasPicture are set, the blue 4 by 4 picture reaches its centre pixel.
    EXPECT_EQ (snapshot (editor).getPixelAt (20, 10).getAlpha(), 0);
    juce::Image picture (juce::Image::ARGB, 4, 4, true);
    picture.clear (picture.getBounds(), juce::Colours::blue);
    editor.picture = picture;
    editor.hasPicture = true;
    EXPECT_EQ (snapshot (editor).getPixelAt (20, 10), juce::Colours::blue);
}

// --- SnappingSlider and PopoverSlider --------------------------------------------------

TEST (SnappingSlider, KeepsDraggedValuesInsideTheSnapRangeOnly)
{
    SnappingSlider slider;
    slider.setRange (0.0, 127.0, 1.0);
    slider.setSnapRange (20.0, 100.0);
    // snapValue keeps dragged values inside 20 to 100 in both drag modes: 5 becomes 20, 120
    // becomes 100 and 50 stays. setValue does not go through snapValue, so 5 stays 5.
    EXPECT_EQ (slider.snapValue (5.0, juce::Slider::absoluteDrag), 20.0);
    EXPECT_EQ (slider.snapValue (120.0, juce::Slider::velocityDrag), 100.0);
    EXPECT_EQ (slider.snapValue (50.0, juce::Slider::absoluteDrag), 50.0);
    slider.setValue (5.0);
    EXPECT_EQ (slider.getValue(), 5.0) << "values set by the program pass unchanged";
}

TEST (SnappingSlider, DrawsAPillAtTheValue)
{
    SnappingSlider slider;
    slider.setRange (0.0, 100.0, 1.0);
    slider.setSize (200, 20);
    slider.setThumbColour (juce::Colours::red);
    slider.setThumbSize (10.0f, 8.0f);
    slider.setValue (50.0);
    // Value 50 on a 0 to 100 range across 200 pixels puts the pill at x 100; the pixel at x 20,
    // far to the left, stays clear.
    const auto image = snapshot (slider);
    EXPECT_EQ (image.getPixelAt (100, 10), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (20, 10).getAlpha(), 0);
}

namespace
{
struct PopoverRecorder : PopoverSliderDelegate
{
    // Counts closes and keeps each reported value in order.
    void popoverClosed() override { ++closed; }
    void popoverValueChanged (int value) override { values.push_back (value); }
    int closed = 0;
    std::vector<int> values;
};
} // namespace

TEST (PopoverSlider, ShowsValueAndLimitsAndReportsEveryWholeValue)
{
    ScopedSkin skin;
    juce::Component page;
    page.setSize (800, 400);
    PopoverRecorder recorder;
    PopoverSlider popover (&page);
    popover.minimum = 0;
    popover.maximum = 127;
    popover.value = 64;
    popover.anchorX = 300;
    popover.anchorY = 100;
    popover.delegate = &recorder;
    popover.setSize (800, 400);
    // Called after anchor, limits, value and delegate are set, since the layout below is worked
    // out from them.
    popover.buildContent();

    EXPECT_EQ (popover.getValueButton()->getText(), "64");
    // The value box is 100 wide and centred on anchorX (300 − 50 = 250), with its top at anchorY.
    // The slider is 300 wide and centred the same way (300 − 150 = 150), with its top 24 below the
    // anchor.
    EXPECT_EQ (popover.getValueButton()->getBounds(), juce::Rectangle<int> (250, 100, 100, 18));
    EXPECT_EQ (popover.getMinimumLabel()->getText(), "0");
    EXPECT_EQ (popover.getMaximumLabel()->getText(), "127");
    EXPECT_EQ (popover.getSlider()->getBounds(), juce::Rectangle<int> (150, 124, 300, 40));

    popover.getSlider()->setValue (65, juce::sendNotificationSync);
    popover.getSlider()->setValue (70, juce::sendNotificationSync);
    // Each whole value is reported once, in order, and the value box text follows the slider.
    EXPECT_EQ (recorder.values, std::vector<int> ({ 65, 70 }));
    EXPECT_EQ (popover.getValueButton()->getText(), "70");

    // A press at (10, 10), far from the content, closes the popover once.
    popover.mouseDown (mouseEvent (popover, { 10, 10 }));
    EXPECT_EQ (recorder.closed, 1);
}

TEST (PopoverSlider, WideLayoutShiftsTheValueBox)
{
    PopoverSlider popover (nullptr);
    popover.anchorX = 300;
    popover.anchorY = 100;
    popover.wideLayout = true;
    popover.buildContent();
    // A null page is accepted here. The wide layout puts the value box at 370, 70 right of
    // anchorX, and not at 250.
    EXPECT_EQ (popover.getValueButton()->getBounds(), juce::Rectangle<int> (370, 100, 100, 18));
}
