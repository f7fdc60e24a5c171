#pragma once
// The editor of one envelope of a split: five points (segment time and level)
// drawn as the envelope's shape on a time/level plane, dragged with the mouse,
// and typed in a column of value rows at the right. It knows nothing of
// splits: the owner fills it and is told when a drag ends or a typed value is
// committed. Message thread only.
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class LanguageManager;
class PointEditorComponent;

namespace PointEditorPictures
{
inline constexpr const char* ValueField = "point_value_field_png"; // 40 x 30
}

// The axes both point editors draw: the time axis along axisY and the level
// axis at the graph's left edge, each with an arrowhead, in the axis colour at
// the given opacity.
void drawPointEditorAxes (juce::Graphics& g, juce::Rectangle<float> graph, float axisY, juce::uint8 alpha);
// Full opacity while enabled, half otherwise.
juce::uint8 pointEditorAlpha (bool enabled);

// One envelope point.
struct EnvelopePointInfo
{
    int time = 0;  // of the segment that ends here, 0..127
    int level = 0; // lowest level..127
    juce::String name, mark, hint;
    bool levelPinned = false; // every new level becomes the lowest level
    int linkGroup = -1;       // points of one group (0 or more) share their time
};

class PointEditorComponentDelegate
{
public:
    virtual ~PointEditorComponentDelegate() = default;
    // A drag ended or a typed value was committed; the values are limited.
    virtual void pointsChanged (PointEditorComponent* /*editor*/, int /*index*/, int /*time*/, int /*level*/) {}
};

class PointTextChangeCallback
{
public:
    virtual ~PointTextChangeCallback() = default;
    virtual void textChanged (int index, int time, int level) = 0;
};

// One value row: the point's name, its level and its time.
class MyTextEditor : public juce::Component
{
public:
    MyTextEditor (const juce::String& name, const juce::String& hint, int index);

    void layoutControls();
    void setValues (int time, int level);
    // Reads both boxes and hands the numbers to the callback (Return, focus loss).
    void commitText();
    // Leading blanks, a sign and digits; anything else is 0, and a number
    // beyond the int range is clamped to it.
    static int parseValue (const juce::String& text);

    juce::Label label;
    std::unique_ptr<CustomImageButton> timePicture, levelPicture;
    juce::TextEditor timeBox, levelBox;
    PointTextChangeCallback* callback = nullptr;
    const int index;
};

class PointEditorComponent : public juce::Component, public PointTextChangeCallback
{
public:
    static constexpr int longestTime = 127;
    static constexpr int highestLevel = 127;
    // A press this close to a point (in pixels, each way) takes it.
    static constexpr double hitDistance = 10.0;

    explicit PointEditorComponent (int lowestLevel);
    ~PointEditorComponent() override;

    void setDelegate (PointEditorComponentDelegate* d) { delegate = d; }
    // Replaces the points and rebuilds the rows; reports nothing.
    void setPoints (const juce::Array<EnvelopePointInfo>& newPoints);
    juce::Array<EnvelopePointInfo> getPoints() const { return points; }
    const juce::OwnedArray<MyTextEditor>& getRows() const { return rows; }
    int getSelected() const { return selected; }
    int getLowestLevel() const { return lowestLevel; }

    // Moves a point to a position (pixels, or time and level), limited; the
    // row follows; the linked points too when asked.
    void setPointValue (int index, juce::Point<float> position, bool fromPixels, bool copyLinked);
    // The point's time given to the other points of its link group.
    void copyLinkedTimes (int index);

    // The plane for the editor's size: scales, level-0 line and time origin.
    struct Geometry
    {
        double graphWidth = 0, graphHeight = 0, top = 0, originX = 0, xScale = 0, yScale = 0, baselineY = 0;
        bool isEmpty() const { return graphWidth <= 0 || graphHeight <= 0; }
    };
    Geometry geometry() const;
    // The point's pixel (its time summed with the times before it).
    juce::Point<double> pointPixel (int index) const;

    void paint (juce::Graphics& g) override;
    void resized() override { layoutCaptions(); }
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void enablementChanged() override { repaint(); }

    void textChanged (int index, int time, int level) override;

    // The axes' captions and the column headings over the rows.
    const CustomLabel& getLevelAxisCaption() const { return levelAxisCaption; }
    const CustomLabel& getTimeAxisCaption() const { return timeAxisCaption; }
    const CustomLabel& getLevelHeading() const { return levelHeading; }
    const CustomLabel& getTimeHeading() const { return timeHeading; }

private:
    int timeBefore (int index) const;
    void layoutCaptions();
    void drawEnvelopeCurve (juce::Graphics& g, const Geometry& geo);
    void drawEnvelopePoints (juce::Graphics& g, const Geometry& geo);

    LanguageManager* languageManager;
    PointEditorComponentDelegate* delegate = nullptr;
    juce::Point<float> lastMouse;
    int selected = -1;
    juce::Array<EnvelopePointInfo> points;
    juce::OwnedArray<MyTextEditor> rows;
    CustomLabel levelAxisCaption, timeAxisCaption, levelHeading, timeHeading;
    const int lowestLevel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PointEditorComponent)
};
