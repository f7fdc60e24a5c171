// The velocity-to-cutoff editor and the filter-response view off-screen:
// the byte reported for signed values, typed values, presses and drags; the
// gaps of the curve and the half-opacity axes of a disabled view.
#include "voice/sample/PointEditorVC.h"
#include "voice/sample/WavComponent.h"

#include "controls/ControlTestSupport.h"

using namespace hvtest;

namespace
{
// Keeps each reported byte in order.
struct Reports : PointEditorVcComponentDelegate
{
    void vcPointsChanged (PointEditorVC*, int valueByte) override { bytes.push_back (valueByte); }
    std::vector<int> bytes;
};

class VcEditorTest : public ::testing::Test
{
protected:
    // Rebuilds the editor and clears bytes after setPoint, so only input that comes after the
    // build is counted. Later tests pass both the stored byte 255 and the signed -128 here.
    void build (int value)
    {
        editor = std::make_unique<PointEditorVC>();
        editor->setSize (362, 124);
        editor->setDelegate (&reports);
        editor->layoutLabels();
        editor->setPoint (VcPointInfo ("Velocity", "", "Voice_Sample_Param_Hint_Filter_VelocityCutoff", value));
        reports.bytes.clear();
    }

    void press (juce::Point<float> p) { editor->mouseDown (mouseEvent (*editor, p)); }
    void drag (juce::Point<float> p) { editor->mouseDrag (mouseEvent (*editor, p)); }
    void release (juce::Point<float> p) { editor->mouseUp (mouseEvent (*editor, p)); }
    void type (const juce::String& text)
    {
        editor->getRow()->box.setText (text, juce::dontSendNotification);
        editor->getRow()->commitText();
    }

    // Members are built in declaration order, so the skin exists before the editor is created and
    // outlives it.
    ScopedSkin skin;
    Reports reports;
    std::unique_ptr<PointEditorVC> editor;
};

TEST_F (VcEditorTest, TypedValuesAreLimitedAndReportedAsBytes)
{
    // Typed text is limited to -128..127: "500" shows 127, and the long negative shows -128 and
    // reports 128. Letters read as 0, which differs from a stored 5 and so is reported. A result
    // equal to the stored value, such as "5" over 5 or "300" over 127, sends nothing.
    const struct
    {
        const char* typed;
        // A reported value is the byte form, so a negative comes back as value + 256: -1 gives 255
        // and -128 gives 128, while 0..127 are unchanged.
        int before, shown, reported; // reported -1: no report
    } cases[] = {
        { "-1", 0, -1, 255 },
        { "-128", 0, -128, 128 },
        { "127", 0, 127, 127 },
        { "500", 0, 127, 127 },
        { "-99999999999999999999", 0, -128, 128 },
        { "abc", 5, 0, 0 },
        { "5", 5, 5, -1 },
        { "300", 127, 127, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        build (c.before);
        type (c.typed);
        // signedValue is compared rather than value, because the stored form of a negative is its
        // byte.
        EXPECT_EQ (editor->getPoint().signedValue(), c.shown);
        EXPECT_EQ (editor->getRow()->box.getText(), juce::String (c.shown));
        EXPECT_EQ (reports.bytes, c.reported < 0 ? std::vector<int>() : std::vector<int> { c.reported });
    }
}

TEST_F (VcEditorTest, TheRowShowsANegativeStoredByteSigned)
{
    // The stored byte 255 is shown in the box in signed form.
    build (255);
    EXPECT_EQ (editor->getRow()->box.getText(), "-1");
    EXPECT_EQ (editor->getRow()->label.getText(), "Velocity");
}

TEST_F (VcEditorTest, OnlyAPressOnThePointDragsItUpAndDown)
{
    build (0);
    const auto p = editor->pointPosition();
    // Six pixels below the point lies outside its hit area. Nothing is selected, and the drag that
    // follows neither moves the value nor reports.
    press (p + juce::Point<float> (0.0f, 6.0f));
    EXPECT_EQ (editor->getSelected(), -1) << "6 px away";
    drag (p - juce::Point<float> (0.0f, 30.0f));
    release (p - juce::Point<float> (0.0f, 30.0f));
    EXPECT_EQ (editor->getPoint().value, 0);
    EXPECT_TRUE (reports.bytes.empty());

    press (p);
    EXPECT_EQ (editor->getSelected(), 0);
    // A press and release with no motion still reports the current byte, here 0.
    release (p);
    EXPECT_EQ (reports.bytes, std::vector<int> { 0 }) << "an unmoved point is reported on release";

    reports.bytes.clear();
    press (p);
    // Horizontal motion does not change the value; only the vertical position counts.
    drag (p + juce::Point<float> (-40.0f, 0.0f));
    release (p + juce::Point<float> (-40.0f, 0.0f));
    EXPECT_EQ (editor->getPoint().value, 0) << "a sideways drag";

    reports.bytes.clear();
    press (p);
    // Fifty pixels below the plot is past its bottom, so the value is held at -128. The box text
    // follows during the drag, but the byte 128 is reported only on release, and the selection is
    // cleared after that.
    drag ({ p.x, editor->getPlot().getBottom() + 50.0f });
    EXPECT_TRUE (reports.bytes.empty()) << "not during the drag";
    EXPECT_EQ (editor->getPoint().signedValue(), -128);
    EXPECT_EQ (editor->getRow()->box.getText(), "-128");
    release ({ p.x, editor->getPlot().getBottom() + 50.0f });
    EXPECT_EQ (reports.bytes, std::vector<int> { 128 });
    EXPECT_EQ (editor->getSelected(), -1);
}

TEST_F (VcEditorTest, TheEndsOfTheRangeLieOnThePlotsEdges)
{
    // The top of the range, 127, sits on the plot's top edge and -128 on its bottom edge; only the
    // two ends are checked.
    build (127);
    EXPECT_NEAR (editor->pointPosition().y, editor->getPlot().getY(), 0.01);
    build (-128);
    EXPECT_NEAR (editor->pointPosition().y, editor->getPlot().getBottom(), 0.01);
}

TEST_F (VcEditorTest, ADisabledEditorDrawsOnlyItsFrameAtHalfOpacity)
{
    build (100);
    // The editor is put in a parent so that disabling the parent disables the editor too.
    juce::Component parent;
    parent.setSize (editor->getWidth(), editor->getHeight());
    parent.addAndMakeVisible (*editor);
    const juce::Colour line (0xFF2CB472);
    // Reduced by 2 px so that the frame around the plot is not counted as curve.
    const auto curveArea = editor->getPlot().toNearestInt().reduced (2);
    EXPECT_GT (countPixels (snapshot (*editor), curveArea, line, 8), 20);
    keepPicture (snapshot (*editor), "velocity_cutoff_editor.png");

    parent.setEnabled (false);
    const auto picture = snapshot (*editor);
    EXPECT_EQ (countPixels (picture, curveArea, line, 8), 0) << "no curve";
    // A pixel 20 px in along the plot's top edge lies on the frame, which should be near alpha 128
    // while disabled.
    const auto frame = picture.getPixelAt ((int) editor->getPlot().getX() + 20, (int) editor->getPlot().getY());
    EXPECT_NEAR (frame.getAlpha(), 128, 2);
}

class WavViewTest : public ::testing::Test
{
protected:
    ScopedSkin skin;
};

TEST_F (WavViewTest, A63LeavesAGapAndTheRestIsPlaced)
{
    // A width of 236 gives a height of 140.
    WavComponent view (236);
    EXPECT_EQ (view.getHeight(), 140);
    FilterCurve curve {};
    // With two entries at 63, the curve yields 126 points. Entries equal to 63 are left out, and
    // the points after them keep their own x.
    curve.fill (32);
    curve[10] = 63;
    curve[11] = 63;
    view.setCurve (curve);
    const auto& points = view.getCurvePoints();
    ASSERT_EQ (points.size(), 126u);
    const auto plot = view.plotArea();
    // x is the entry index × width / 128, so entry 9 lies at 9/128 of the width. The point after
    // the gap is entry 12, not entry 10.
    EXPECT_FLOAT_EQ (points[9].x, plot.getX() + 9 * plot.getWidth() / 128);
    EXPECT_FLOAT_EQ (points[10].x, plot.getX() + 12 * plot.getWidth() / 128) << "continues after the gap";
    // y is the value × height / 64 measured from the top, so a value of 32 lies halfway down the
    // plot.
    EXPECT_FLOAT_EQ (points[10].y, plot.getY() + 32 * plot.getHeight() / 64);
}

TEST_F (WavViewTest, DrawsTheCurveWhileEnabledAndHalfAxesWhenNot)
{
    juce::Component parent;
    WavComponent view (236);
    parent.setSize (236, 140);
    parent.addAndMakeVisible (view);
    // These global settings feed computeFilterCurve, so they are set before it is called.
    setFilterCurveType (0);
    setFilterCurveCutoff (16000);
    setFilterCurveResonance (125);
    view.setCurve (computeFilterCurve());
    const juce::Colour red (0xFFBC3D59);
    const auto plot = view.plotArea().toNearestInt();
    // Expects more than 30 pixels of the curve colour inside the plot while enabled, and none once
    // disabled.
    EXPECT_GT (countPixels (snapshot (view), plot, red, 8), 30);
    keepPicture (snapshot (view), "filter_curve.png");

    parent.setEnabled (false);
    const auto picture = snapshot (view);
    EXPECT_EQ (countPixels (picture, plot, red, 8), 0);
    // While disabled, the axis at the plot's left x, 30 px below its top, is drawn at about half
    // alpha.
    EXPECT_NEAR (picture.getPixelAt ((int) view.plotArea().getX(), plot.getY() + 30).getAlpha(), 128, 2) << "the axis";
}

struct Presses : WavComponent::Listener
{
    // Records the kind and position of each press.
    void curvePressed (WavComponent*, int kind, float x, float y) override { presses.push_back ({ kind, x, y }); }
    std::vector<std::tuple<int, float, float>> presses;
};

TEST_F (WavViewTest, APressReachesEachListenerOnce)
{
    WavComponent view (236);
    Presses a;
    // The same listener is added twice and a null one once, yet the single press must be recorded
    // once, with kind 1 and the event's coordinates.
    view.addListener (&a);
    view.addListener (&a);
    view.addListener (nullptr);
    view.mouseDown (mouseEvent (view, { 12.0f, 34.0f }));
    EXPECT_EQ (a.presses, (std::vector<std::tuple<int, float, float>> { { 1, 12.0f, 34.0f } }));
}
} // namespace
