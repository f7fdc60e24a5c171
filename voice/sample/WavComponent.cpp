/*
 * Draws a filter curve as a line over two axes inside a margin of the view, with translated axis
 * captions, and passes mouse presses on to its listeners. setCurve turns each curve entry into a
 * point once, each step in x being a 128th of the plot width. paint strokes only the points inside
 * the plot and leaves out the curve entirely while the view is disabled. Points are computed from
 * the size at the time of setCurve.
 */
#include "voice/sample/WavComponent.h"

#include "controls/CustomSkinColor.h"
#include "shared/LanguageManager.h"
#include "voice/sample/PointEditorComponent.h"

namespace
{
constexpr juce::uint32 axisColour = 0xFF2D9C64;
constexpr juce::uint32 curveColour = 0xFFBC3D59;
} // namespace

WavComponent::WavComponent (int width) : languageManager (LanguageManager::getInstance())
{
    // The position is kept and only the size changes, so plotArea below already works from the
    // final size.
    setBounds (getX(), getY(), width, height);
    const auto plot = plotArea();
    const auto place = [this] (CustomLabel& label, const char* key, int justification, juce::Rectangle<int> bounds)
    {
        label.setText (languageManager->translate (key), juce::dontSendNotification);
        label.setTextKey (key);
        label.setFont (createAppFont (18.0f));
        label.setTextColour (axisColour);
        label.setJustification (justification);
        label.setBounds (bounds);
        addAndMakeVisible (label);
    };
    // Under the plot, no lower than the view's own bottom edge.
    place (cutoffLabel, "Voice_Sample_Param_Name_Filter_Cutoff_Pic", juce::Justification::bottomRight,
           { (int) (plot.getRight() - 100), (int) plot.getBottom(), 100, juce::jmin (20, height - (int) plot.getBottom()) });
    place (resonanceLabel, "Voice_Sample_Param_Name_Filter_Q_Pic", juce::Justification::bottomLeft,
           { (int) plot.getX(), (int) plot.getY(), 100, 20 });
    // A quarter turn about the label's own top-left corner makes the caption run down beside the
    // vertical axis.
    resonanceLabel.setTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi,
                                                                  (float) resonanceLabel.getX(),
                                                                  (float) resonanceLabel.getY()));
}

juce::Rectangle<float> WavComponent::plotArea() const
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // A 10% margin plus 5 px on each side. Example, 400x200: mx = 40 and my = 20, so the plot
    // starts at (45, 25) and is (400-5-40)-45 = 310 wide and (200-5-20)-25 = 150 high.
    const float mx = (float) (0.1 * w), my = (float) (0.1 * h);
    const float left = mx + 5.0f, top = my + 5.0f;
    return { left, top, (w - 5.0f - mx) - left, (h - 5.0f - my) - top };
}

void WavComponent::addListener (Listener* listener)
{
    // A null listener is ignored, and adding the same listener twice keeps one entry.
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void WavComponent::setCurve (const FilterCurve& curve)
{
    const auto plot = plotArea();
    std::vector<juce::Point<float>> points;
    // Value 0 lies on the plot's top edge and value 64 on its bottom edge. Larger values fall
    // below the plot and are dropped by paint.
    for (size_t i = 0; i < curve.size(); ++i)
        if (curve[i] != 63) // too small for one step: a gap
            points.emplace_back (plot.getX() + (float) i * plot.getWidth() / 128.0f,
                                 plot.getY() + (float) curve[i] * plot.getHeight() / 64.0f);
    curvePoints = std::move (points);
    repaint();
}

void WavComponent::paint (juce::Graphics& g)
{
    const auto plot = plotArea();
    const bool enabled = isEnabled();
    g.setColour (juce::Colour (axisColour).withAlpha (pointEditorAlpha (enabled)));
    // The axes are snapped to whole pixels and take the alpha that pointEditorAlpha gives for the
    // enabled state.
    g.fillRect (plot.getX(), (float) (int) plot.getBottom(), plot.getWidth(), 1.0f);
    g.fillRect ((float) (int) plot.getX(), plot.getY(), 1.0f, plot.getHeight());
    if (! enabled)
        return;
    juce::Path path;
    bool started = false;
    for (const auto& p : curvePoints)
    {
        // A skipped point does not break the path: the next kept point is joined to the previous
        // one by a straight line.
        if (p.x < plot.getX() || p.x >= plot.getRight() || p.y < plot.getY() || p.y >= plot.getBottom())
            continue;
        if (! started)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
        started = true;
    }
    if (! started)
        return;
    g.setColour (juce::Colour (curveColour));
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

void WavComponent::mouseDown (const juce::MouseEvent& e)
{
    const auto x = (float) e.getPosition().x, y = (float) e.getPosition().y;
    juce::Component::SafePointer<WavComponent> alive (this);
    // The loop goes backwards over the listeners. It stops if a listener deletes this view, and
    // the jmin keeps i valid when listeners were removed during the call.
    for (int i = listeners.size(); --i >= 0;)
    {
        listeners[i]->curvePressed (this, 1, x, y);
        if (alive == nullptr)
            return;
        i = juce::jmin (i, listeners.size());
    }
}
