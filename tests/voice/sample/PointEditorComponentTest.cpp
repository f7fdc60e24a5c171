// The envelope editor off-screen: what a press, a drag and typed values do to
// the points, what is reported, linked times, and where the level-0 line lies.
#include "voice/sample/PointEditorComponent.h"

#include "controls/ControlTestSupport.h"

using namespace hvtest;

namespace
{
// Records each index, time and level the editor reports through its delegate, so that tests can
// count reports and check their values.
struct Reports : PointEditorComponentDelegate
{
    struct Report
    {
        int index, time, level;
        bool operator== (const Report& o) const { return index == o.index && time == o.time && level == o.level; }
    };
    void pointsChanged (PointEditorComponent*, int index, int time, int level) override { reports.push_back ({ index, time, level }); }
    std::vector<Report> reports;
};

class PointEditorTest : public ::testing::Test
{
protected:
    // Hold, attack, decay, sustain, release of an amplitude envelope (lowest level 0).
    void build (int lowest = 0)
    {
        // The lowest level given here sets where level 0 lies on the graph.
        editor = std::make_unique<PointEditorComponent> (lowest);
        editor->setSize (800, 300);
        editor->setDelegate (&reports);
        juce::Array<EnvelopePointInfo> points;
        // Five points, one per envelope stage. Each point's name and mark are its index.
        const int times[] = { 10, 20, 30, 40, 50 }, levels[] = { 100, 127, 80, 60, 0 };
        for (int i = 0; i < 5; ++i)
        {
            EnvelopePointInfo p;
            p.time = times[i];
            p.level = levels[i];
            p.name = juce::String (i);
            p.mark = juce::String (i);
            points.add (p);
        }
        // The last point's level is pinned, so drags and typed levels cannot move it off 0.
        points.getReference (4).levelPinned = true;
        // The link group is -1 unless a test sets it before build; 0 ties the times of points 3
        // and 4.
        points.getReference (3).linkGroup = points.getReference (4).linkGroup = linkGroup;
        editor->setPoints (points);
    }

    juce::Point<float> at (int i) { return editor->pointPixel (i).toFloat(); }
    void press (juce::Point<float> p) { editor->mouseDown (mouseEvent (*editor, p)); }
    void drag (juce::Point<float> p) { editor->mouseDrag (mouseEvent (*editor, p)); }
    void release (juce::Point<float> p) { editor->mouseUp (mouseEvent (*editor, p)); }
    EnvelopePointInfo point (int i) { return editor->getPoints()[i]; }
    juce::String shownTime (int i) { return editor->getRows()[i]->timeBox.getText(); }
    juce::String shownLevel (int i) { return editor->getRows()[i]->levelBox.getText(); }
    // The text goes in without notification, so only commitText applies it; the tests exercise
    // that path alone.
    void type (int row, const juce::String& time, const juce::String& level)
    {
        auto* r = editor->getRows()[row];
        r->timeBox.setText (time, juce::dontSendNotification);
        r->levelBox.setText (level, juce::dontSendNotification);
        r->commitText();
    }

    int linkGroup = -1;
    Reports reports;
    std::unique_ptr<PointEditorComponent> editor;
};

// When several points lie within ten pixels, the last of them is taken, so a press on point 0
// selects point 1. Releasing clears the selection to -1.
TEST_F (PointEditorTest, PressesTakeTheLastPointWithinTenPixels)
{
    build();
    // Point 1 a few pixels right of point 0 (time 2 is under 10 px here).
    type (1, "2", "100");
    reports.reports.clear();
    ASSERT_LT (at (1).x - at (0).x, 10.0f);
    press (at (0));
    EXPECT_EQ (editor->getSelected(), 1);
    release (at (0));
    EXPECT_EQ (editor->getSelected(), -1);

    // A press exactly on a point and no movement: its values, unchanged.
    reports.reports.clear();
    // A press and release without movement still reports the point, with its unchanged values.
    press (at (2));
    release (at (2));
    EXPECT_EQ (reports.reports, (std::vector<Reports::Report> { { 2, 30, 80 } }));

    reports.reports.clear();
    press ({ 5.0f, 5.0f });
    release ({ 5.0f, 5.0f });
    EXPECT_TRUE (reports.reports.empty()) << "a miss";
}

// Each case drags one point to a spot outside its range and expects the value clamped: 0 left of
// the previous point, 127 past the end, level 127 above the top, 0 below the lowest level, and no
// change to a pinned level. Each case gets exactly one report, on release, and the row shows the
// same values.
TEST_F (PointEditorTest, DragsAreLimitedAndReportedOnRelease)
{
    struct Case
    {
        const char* name;
        int index;
        std::function<juce::Point<float>()> to;
        int time, level;
    };
    const Case cases[] = {
        { "left of the previous point", 2, [this] { return at (1) - juce::Point<float> (30.0f, 0.0f); }, 0, 127 },
        { "past the end", 3, [this] { return juce::Point<float> ((float) editor->getWidth(), at (3).y); }, 127, 60 },
        { "above the top", 1, [this] { return juce::Point<float> (at (1).x, 0.0f); }, 20, 127 },
        { "below the lowest level", 2, [this] { return juce::Point<float> (at (2).x, (float) editor->getHeight()); }, 30, 0 },
        { "a pinned level", 4, [this] { return at (4) - juce::Point<float> (0.0f, 100.0f); }, 50, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh editor for each case, so one clamped drag cannot change the next case's starting
        // points.
        build();
        reports.reports.clear();
        press (at (c.index));
        drag (c.to());
        EXPECT_TRUE (reports.reports.empty()) << "nothing while dragging";
        release (c.to());
        EXPECT_EQ (point (c.index).time, c.time);
        EXPECT_EQ (point (c.index).level, c.level);
        EXPECT_EQ (reports.reports, (std::vector<Reports::Report> { { c.index, c.time, c.level } }));
        EXPECT_EQ (shownTime (c.index), juce::String (c.time));
        EXPECT_EQ (shownLevel (c.index), juce::String (c.level));
    }
}

// Text is read as a number and clamped to 0..127: letters give 0, 300 gives 127, and a value
// beyond int clamps to the nearer end. Leading blanks and a plus sign are accepted, and trailing
// letters are dropped, so "7x" gives 7. Typing the values already shown reports nothing.
TEST_F (PointEditorTest, TypedValuesAreLimitedAndReportedWhenTheyDiffer)
{
    struct Case
    {
        const char* name;
        juce::String time, level;
        int shownTime, shownLevel;
        bool reported;
    };
    const Case cases[] = {
        { "letters", "abc", "80", 0, 80, true },
        { "too long a time", "300", "80", 127, 80, true },
        { "beyond the int range", "99999999999", "-99999999999", 127, 0, true },
        { "blanks and a sign", "  +12", "7x", 12, 7, true },
        { "the values shown", "30", "80", 30, 80, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        build();
        reports.reports.clear();
        type (2, c.time, c.level);
        EXPECT_EQ (shownTime (2), juce::String (c.shownTime));
        EXPECT_EQ (shownLevel (2), juce::String (c.shownLevel));
        EXPECT_EQ (point (2).time, c.shownTime);
        EXPECT_EQ (reports.reports.size(), c.reported ? 1u : 0u);
    }
    // The pinned last point keeps level 0 even when 90 is typed.
    build();
    reports.reports.clear();
    type (4, "50", "90");
    EXPECT_EQ (point (4).level, 0) << "pinned";
    EXPECT_EQ (shownLevel (4), "0");
}

// While dragging, only the dragged point moves; its partner in the link group takes the same time
// on release. A typed time on the partner is copied back to the point as well, but levels are
// never shared.
TEST_F (PointEditorTest, LinkedPointsTakeTheTimeWhenTheEditEnds)
{
    linkGroup = 0;
    build();
    const auto to = at (3) + juce::Point<float> (20.0f, 0.0f);
    press (at (3));
    drag (to);
    const int dragged = point (3).time;
    ASSERT_NE (dragged, 40);
    EXPECT_EQ (point (4).time, 50) << "the partner waits for the release";
    release (to);
    EXPECT_EQ (point (4).time, dragged);
    EXPECT_EQ (shownTime (4), juce::String (dragged));
    EXPECT_EQ (point (4).level, 0) << "only the time is shared";

    type (4, "5", "0");
    EXPECT_EQ (point (3).time, 5);
    EXPECT_EQ (shownTime (3), "5");
}

TEST_F (PointEditorTest, TheTimeAxisLiesAtLevelZero)
{
    // With lowest 0, level 0 lies at the graph's bottom. With lowest -128 the range -128..127
    // spans 255 steps and level 0 sits 127 of them below the top, so 127/255 of the height.
    for (auto [lowest, fraction] : std::initializer_list<std::pair<int, double>> { { 0, 1.0 }, { -128, 127.0 / 255.0 } })
    {
        build (lowest);
        const auto geo = editor->geometry();
        EXPECT_NEAR (geo.baselineY, geo.top + fraction * geo.graphHeight, 1e-9) << lowest;
        EXPECT_NEAR (at (4).y, geo.baselineY, 1e-4) << "a level-0 point lies on it";
    }
}

// Disabled, the point circles are no longer drawn white. The axis is sampled 5 px past the graph's
// right end across three rows, and its strongest alpha must be about half the enabled one, within
// 4.
TEST_F (PointEditorTest, ADisabledEditorDrawsOnlyItsAxesAtHalfOpacity)
{
    build();
    const auto on = snapshot (*editor);
    editor->setEnabled (false);
    const auto off = snapshot (*editor);
    const auto p = at (1).toInt() - juce::Point<int> (6, 0); // inside the circle, beside its mark
    EXPECT_EQ (on.getPixelAt (p.x, p.y), juce::Colours::white) << "a point";
    EXPECT_NE (off.getPixelAt (p.x, p.y), juce::Colours::white);
    // The axis line: the strongest pixel across it is half as opaque.
    const auto geo = editor->geometry();
    const auto strongest = [&] (const juce::Image& image)
    {
        int alpha = 0;
        for (int dy = -1; dy <= 1; ++dy)
            alpha = juce::jmax (alpha, (int) image.getPixelAt ((int) (geo.originX + geo.graphWidth + 5), (int) geo.baselineY + dy).getAlpha());
        return alpha;
    };
    EXPECT_NEAR (strongest (off) * 2, strongest (on), 4);
    keepPicture (on, "envelope_editor.png");
}
} // namespace
