#pragma once
// The editor of one LFO of a split: a delay segment, a fade-in segment in
// which the wave grows and a segment of the full wave along a time axis; each
// segment's length is one point, dragged sideways on the middle line or typed
// in a row at the right. The owner is told when a drag ends or a typed value
// changed a point. Message thread only.
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "controls/CustomTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

class LanguageManager;
class PointEditorLfoComponent;

// One segment length. The texts are translation keys; a point without a name
// has no row and no circle.
struct LfoPointInfo
{
    LfoPointInfo() = default;
    LfoPointInfo (int pointIndex, juce::String nameKey, juce::String markKey, juce::String hintKey, int v)
        : value (v), name (std::move (nameKey)), mark (std::move (markKey)), hint (std::move (hintKey)), index (pointIndex)
    {
    }

    int value = 0; // 0..127; 0..126 for index 1 and 3
    juce::String name, mark, hint;
    int index = 0; // 0 delay, 1 fade-in, 2 wave

    // The largest value the point takes.
    int highest() const { return index == 1 || index == 3 ? 126 : 127; }
};

using LfoPointMap = std::map<int, LfoPointInfo>;

// A point row's value box over its picture: the bounds, the font, centred
// grey text on no background, and the translated hint as its tooltip.
void stylePointValueBox (CustomTextEditor& box, juce::Rectangle<int> bounds, const juce::String& hintKey);

class PointEditorLfoComponentDelegate
{
public:
    virtual ~PointEditorLfoComponentDelegate() = default;
    virtual void lfoPointsChanged (PointEditorLfoComponent* /*editor*/, int /*index*/, int /*value*/) {}
};

class LfoTextChangeCallback
{
public:
    virtual ~LfoTextChangeCallback() = default;
    virtual void textChanged (int index) = 0;
};

// The value row of one named point.
class LfoParamTextEditor : public juce::Component
{
public:
    explicit LfoParamTextEditor (LfoPointInfo& point);

    void layoutControls();
    void showValue();
    // The typed number, limited, into the point; the callback when it changed.
    void commitText();

    CustomLabel label;
    std::unique_ptr<CustomImageButton> picture;
    CustomTextEditor box;
    LfoTextChangeCallback* callback = nullptr;
    LfoPointInfo& point;
};

class PointEditorLfoComponent : public juce::Component, public LfoTextChangeCallback
{
public:
    // A unit shape: u 0..1 along the segment, v 0 (top) to 1 (bottom).
    using Shape = juce::Array<juce::Point<double>>;

    PointEditorLfoComponent();
    ~PointEditorLfoComponent() override;

    void setDelegate (PointEditorLfoComponentDelegate* d) { delegate = d; }
    // Replaces the points and the wave (the shapes are drawn anew); no report.
    void setPoints (const LfoPointMap& newPoints, int wave);
    // Nothing when the wave is shown already.
    void setWave (int wave);
    const LfoPointMap& getPoints() const { return points; }
    int getWave() const { return wave; }
    const juce::OwnedArray<LfoParamTextEditor>& getRows() const { return rows; }
    int getSelected() const { return selected; }
    const Shape& getFadeInShape() const { return fadeInShape; }
    const Shape& getWaveShape() const { return waveShape; }

    void buildShapes();
    // The shape the wave segment shows for a wave: 0 sine, 1 square,
    // 2 triangle, 3 rising saw, 4 and above random values from the generator.
    static Shape waveShapeOf (int wave, juce::Random& random);
    // Sets the point of that index from an x pixel (the points after it move along).
    void dragPoint (int index, juce::Point<float> position);

    struct Geometry
    {
        double graphWidth = 0, graphHeight = 0, top = 0, originX = 0, xScale = 0, middleY = 0;
        bool isEmpty() const { return graphWidth <= 0 || graphHeight <= 0; }
    };
    Geometry geometry() const;
    // The x pixel of the end of the point's segment.
    double pointX (int key) const;

    void paint (juce::Graphics& g) override;
    void resized() override { layoutCaptions(); }
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void enablementChanged() override { repaint(); }

    void textChanged (int index) override;

    // The axes' captions.
    const CustomLabel& getLevelAxisCaption() const { return levelAxisCaption; }
    const CustomLabel& getTimeAxisCaption() const { return timeAxisCaption; }

private:
    void layoutCaptions();
    void drawWave (juce::Graphics& g, const Geometry& geo);
    void drawPoints (juce::Graphics& g, const Geometry& geo);

    LanguageManager* languageManager;
    CustomLabel levelAxisCaption, timeAxisCaption;
    PointEditorLfoComponentDelegate* delegate = nullptr;
    int wave = 0;
    Shape flatShape, fadeInShape, waveShape;
    juce::Point<float> lastMouse;
    int selected = -1;
    LfoPointMap points;
    juce::OwnedArray<LfoParamTextEditor> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PointEditorLfoComponent)
};
