// The LFO editor off-screen: sideways drags of the three points (the third
// one without a row), limits, typed values, and the wave shapes.
#include "voice/sample/PointEditorLfoComponent.h"

#include "controls/ControlTestSupport.h"

using namespace hvtest;

namespace
{
// Keeps every lfoPointsChanged call as an (index, value) pair in call order, so a test can compare
// the whole sequence of reports in one assertion.
struct Reports : PointEditorLfoComponentDelegate
{
    void lfoPointsChanged (PointEditorLfoComponent*, int index, int value) override { reports.push_back ({ index, value }); }
    std::vector<std::pair<int, int>> reports;
};

class LfoEditorTest : public ::testing::Test
{
protected:
    // Replaces the editor on each call, so every case starts from these values: delay 20, fade 30,
    // wave length 40 and wave 0 unless given. The reports member is not cleared here, so tests
    // that count reports clear it after building.
    void build (int delay = 20, int fade = 30, int waveLength = 40, int wave = 0)
    {
        editor = std::make_unique<PointEditorLfoComponent>();
        editor->setSize (600, 200);
        editor->setDelegate (&reports);
        LfoPointMap points;
        points[0] = LfoPointInfo (0, "Voice_Sample_Param_Name_Time", "D", "Voice_Sample_Param_Name_Time", delay);
        points[1] = LfoPointInfo (1, "Voice_Sample_Param_Name_Level", "F", "Voice_Sample_Param_Name_Level", fade);
        // Key 2 gets empty name strings, and the first test expects it to have no row, so the rows
        // index only keys 0 and 1.
        points[2] = LfoPointInfo (2, "", "", "", waveLength);
        editor->setPoints (points, wave);
    }

    // Uses the point's own x and the graph's middle y, so a press lands on the point and a drag
    // that starts there moves only sideways unless an offset says otherwise.
    juce::Point<float> at (int key) { return { (float) editor->pointX (key), (float) editor->geometry().middleY }; }
    int value (int key) { return editor->getPoints().at (key).value; }
    void press (juce::Point<float> p) { editor->mouseDown (mouseEvent (*editor, p)); }
    void drag (juce::Point<float> p) { editor->mouseDrag (mouseEvent (*editor, p)); }
    void release (juce::Point<float> p) { editor->mouseUp (mouseEvent (*editor, p)); }
    // Sets the box text without a change notification and then commits it. The editor's limiting
    // and reporting run as if the user had confirmed the box, and no keyboard focus is needed.
    void type (int row, const juce::String& text)
    {
        editor->getRows()[row]->box.setText (text, juce::dontSendNotification);
        editor->getRows()[row]->commitText();
    }

    // Declared before editor, so it is destroyed after the editor that holds its address as
    // delegate.
    Reports reports;
    std::unique_ptr<PointEditorLfoComponent> editor;
};

TEST_F (LfoEditorTest, TheUnnamedWavePointIsDraggedAndReported)
{
    build();
    EXPECT_EQ (editor->getRows().size(), 2) << "no row for the wave point";
    // xScale is pixels per value unit here, so ten units to the right of the point should take the
    // wave length from 40 to 50.
    const auto to = at (2) + juce::Point<float> ((float) (10 * editor->geometry().xScale), 0.0f);
    press (at (2));
    EXPECT_EQ (editor->getSelected(), 2);
    drag (to);
    // Nothing is reported while dragging; the single report comes on release.
    EXPECT_TRUE (reports.reports.empty());
    release (to);
    EXPECT_EQ (value (2), 50);
    EXPECT_EQ (value (0), 20);
    EXPECT_EQ (reports.reports, (std::vector<std::pair<int, int>> { { 2, 50 } }));
}

TEST_F (LfoEditorTest, DragsAreSidewaysAndLimited)
{
    struct Case
    {
        const char* name;
        int key;
        juce::Point<float> by;
        int value;
    };
    // Vertical motion leaves the value as it is. Far right stops the fade-in at 126 but the delay
    // at 127, and far left stops at 0.
    const Case cases[] = {
        { "only vertically", 0, { 0.0f, 9.0f }, 20 },
        { "the fade-in far right", 1, { 1000.0f, 0.0f }, 126 },
        { "the delay far right", 0, { 1000.0f, 0.0f }, 127 },
        { "left of its start", 1, { -1000.0f, 0.0f }, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        build();
        reports.reports.clear();
        press (at (c.key));
        drag (at (c.key) + c.by);
        release (at (c.key) + c.by);
        EXPECT_EQ (value (c.key), c.value);
        // Even the vertical case, whose value stays 20, is reported once on release.
        EXPECT_EQ (reports.reports, (std::vector<std::pair<int, int>> { { c.key, c.value } })) << "reported also unchanged";
        EXPECT_EQ (editor->getRows()[c.key]->box.getText(), juce::String (c.value));
    }
}

TEST_F (LfoEditorTest, TypedValuesAreLimitedAndReportedWhenTheyChangeThePoint)
{
    struct Case
    {
        const char* name;
        int row;
        juce::String text;
        int value;
        bool reported;
    };
    // Each text is limited before the check: "127" for the fade-in gives 126, letters give 0, and
    // an overflowing number gives the upper limit. Typing the value already stored sends no
    // report.
    const Case cases[] = {
        { "a fade-in of 127", 1, "127", 126, true },
        { "below 0", 0, "-5", 0, true },
        { "letters", 0, "abc", 0, true },
        { "the stored value", 0, "20", 20, false },
        { "beyond the int range", 1, "99999999999", 126, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        build();
        reports.reports.clear();
        type (c.row, c.text);
        EXPECT_EQ (value (c.row), c.value);
        EXPECT_EQ (editor->getRows()[c.row]->box.getText(), juce::String (c.value));
        EXPECT_EQ (reports.reports.size(), c.reported ? 1u : 0u);
    }
    // With a stored delay of 0, "-5" is limited to 0, which equals the stored value. So whether a
    // report is sent depends on the limited value, not on the typed text.
    build (0);
    reports.reports.clear();
    type (0, "-5");
    EXPECT_TRUE (reports.reports.empty()) << "0 stays 0";
}

TEST_F (LfoEditorTest, RandomShapesChangeOnlyWithNewPoints)
{
    // Wave 5 gives an 11-point shape and wave 2 a 4-point one. The shape is built anew by
    // setPoints, but not by setWave with the same wave.
    build (20, 30, 40, 5);
    const auto shape = editor->getWaveShape();
    ASSERT_EQ (shape.size(), 11);
    editor->setWave (5);
    EXPECT_EQ (editor->getWaveShape(), shape);
    editor->setPoints (editor->getPoints(), 5);
    EXPECT_NE (editor->getWaveShape(), shape);
    editor->setWave (2);
    EXPECT_EQ (editor->getWaveShape().size(), 4);
}

TEST_F (LfoEditorTest, ThreeLongestSegmentsFillTheGraph)
{
    build (127, 126, 127);
    // The fade-in is already 126, so typing it changes nothing and the point stays where the build
    // put it.
    type (1, "126");
    const auto geo = editor->geometry();
    // Worked: the segments add up to 127 + 126 + 127 = 380 of a full 3 × 127 = 381, so the third
    // point sits 1/381 of graphWidth left of the right edge.
    EXPECT_NEAR (editor->pointX (2), geo.originX + geo.graphWidth * (127 + 126 + 127) / (3 * 127.0), 1e-9);
    build (127, 127, 127); // as the owner may hand it in
    // The geo from the first build still applies because the size is again 600 by 200. With 381 of
    // 381 the point lands on the edge.
    EXPECT_NEAR (editor->pointX (2), geo.originX + geo.graphWidth, 1e-9);
    juce::Image picture (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    juce::Graphics g (picture);
    g.fillAll (juce::Colours::black);
    editor->paintEntireComponent (g, true);
    // Counts pixels of the row label's colour in the first 80 px of row 0, after painting over a
    // black-filled image.
    EXPECT_EQ (countPixels (picture, editor->getRows()[0]->getBounds().withWidth (80), juce::Colour (0xFF909090)) > 5, true)
        << "the row's name";
    keepPicture (picture, "lfo_editor.png");
}
} // namespace
