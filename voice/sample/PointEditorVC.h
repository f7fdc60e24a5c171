#pragma once
// The velocity-to-cutoff editor of the Filter sub-page: a line from the zero
// level at the lowest velocity to the sensitivity at the highest, whose end
// point is dragged up and down or typed in a row beside the plot. The owner is
// told when a drag ends or a typed value changed the point. Message thread only.
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "controls/CustomTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class LanguageManager;
class PointEditorVC;

// The sensitivity (-128..127) with its texts: the row's label (shown as
// given), the circle's mark and the hint key of the text box.
struct VcPointInfo
{
    VcPointInfo() = default;
    VcPointInfo (juce::String nameText, juce::String markText, juce::String hintKey, int v)
        : value (v), name (std::move (nameText)), mark (std::move (markText)), hint (std::move (hintKey))
    {
    }

    int value = 0; // the low 8 bits, signed
    juce::String name, mark, hint;

    int signedValue() const { return (int) (int8_t) (uint8_t) value; }
};

class PointEditorVcComponentDelegate
{
public:
    virtual ~PointEditorVcComponentDelegate() = default;
    // The value as its two's-complement byte: -1 is 255.
    virtual void vcPointsChanged (PointEditorVC* /*editor*/, int /*valueByte*/) {}
};

class VcTextChangeCallback
{
public:
    virtual ~VcTextChangeCallback() = default;
    virtual void textChanged() = 0;
};

// The value row: the point's name above a text box.
class VcParamTextEditor : public juce::Component
{
public:
    explicit VcParamTextEditor (VcPointInfo& point);

    void layoutControls();
    void showValue();
    // The typed number, limited to -128..127, into the point; the callback
    // when the point changed. The box shows the stored value afterwards.
    void commitText();

    juce::Label label;
    std::unique_ptr<CustomImageButton> picture;
    CustomTextEditor box;
    VcTextChangeCallback* callback = nullptr;
    VcPointInfo& point;
};

class PointEditorVC : public juce::Component, public VcTextChangeCallback
{
public:
    // A press this close to the point (in pixels, each way) takes it.
    static constexpr float hitDistance = 5.0f;

    PointEditorVC();
    ~PointEditorVC() override;

    void setDelegate (PointEditorVcComponentDelegate* d) { delegate = d; }
    // The geometry from the current size, and the axis labels; once, after
    // the bounds are set.
    void layoutLabels();
    // A copy of the point with a new value row; no report.
    void setPoint (const VcPointInfo& point);

    const VcPointInfo& getPoint() const { return point; }
    VcParamTextEditor* getRow() const { return row.get(); }
    int getSelected() const { return selected; }
    CustomLabel& getVelocityLabel() { return velocityLabel; }
    CustomLabel& getCutoffLabel() { return cutoffLabel; }
    juce::Rectangle<float> getPlot() const { return { plotX, plotY, plotWidth, plotHeight }; }
    // Where the point is drawn.
    juce::Point<float> pointPosition() const;

    void textChanged() override;

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void enablementChanged() override { repaint(); }

private:
    void drawCurve (juce::Graphics& g);
    void drawPoint (juce::Graphics& g);
    void dragPoint (juce::Point<float> position);
    int valueByte() const { return point.value & 0xFF; }

    LanguageManager* languageManager;
    PointEditorVcComponentDelegate* delegate = nullptr;
    CustomLabel velocityLabel, cutoffLabel;
    int selected = -1;
    float plotX = 0, plotY = 0, plotWidth = 0, plotHeight = 0;
    juce::Point<float> lastMouse;
    double yScale = 0;
    VcPointInfo point;
    std::unique_ptr<VcParamTextEditor> row;
    double zeroY = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PointEditorVC)
};
