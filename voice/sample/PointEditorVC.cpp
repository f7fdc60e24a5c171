/*
 * Edits one signed value, -128..127, drawn as a line from the zero level at the plot's left edge
 * to a point on its right edge, with the triangle between them filled. layoutLabels derives the
 * plot and the scale from the size, and pointPosition, painting and dragging all rely on them.
 * setPoint copies the value and builds the single value row, which writes into that copy. A
 * vertical drag or a typed value changes it, and the delegate gets valueByte() at mouse-up or
 * after a typed change.
 */
#include "voice/sample/PointEditorVC.h"

#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"
#include "shared/LanguageManager.h"
#include "voice/sample/PointEditorComponent.h"
#include "voice/sample/PointEditorLfoComponent.h"

#include <cmath>

namespace
{
constexpr juce::uint32 frameColour = 0xFF2D9C64;
constexpr juce::uint32 fillColour = 0xFF03351C;
constexpr juce::uint32 lineColour = 0xFF2CB472;
constexpr juce::uint32 textColour = 0xFF909090;

juce::String tr (const juce::String& key) { return LanguageManager::getInstance()->translate (key.toStdString()); }

// Sets up one axis label from its translation key and shows it as a child; calling it again resets
// the same label's text and bounds.
void placeAxisLabel (juce::Component& owner, CustomLabel& label, const char* key, int justification,
                     juce::Rectangle<int> bounds)
{
    label.setText (tr (key), juce::dontSendNotification);
    label.setTextKey (key);
    label.setFont (createAppFont (18.0f));
    label.setTextColour (frameColour);
    label.setJustification (justification);
    label.setBounds (bounds);
    owner.addAndMakeVisible (label);
}
} // namespace

// --- VcParamTextEditor -------------------------------------------------------------------------------

VcParamTextEditor::VcParamTextEditor (VcPointInfo& p) : point (p) {}

// The label spans the row's width across its top 24 pixels; the picture and the box share the same
// bounds below it, at y 30.
void VcParamTextEditor::layoutControls()
{
    const auto image = getEmbeddedPicture (PointEditorPictures::ValueField);
    const int w = image.isValid() ? image.getWidth() : 0, h = image.isValid() ? image.getHeight() : 0;

    label.setText (point.name, juce::dontSendNotification);
    label.setFont (createAppFont (18.0f));
    label.setColour (juce::Label::textColourId, juce::Colour (textColour));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setBorderSize ({ 0, 0, 0, 0 });
    label.setBounds (0, 0, getWidth(), 24);
    addAndMakeVisible (label);

    picture = std::make_unique<CustomImageButton>();
    picture->setImages (false, false, true, image, 1.0f, {}, {}, 1.0f, {}, {}, 1.0f, {});
    picture->setBounds (0, 30, w, h);
    addAndMakeVisible (*picture);

    stylePointValueBox (box, { 0, 30, w, h }, point.hint);
    box.onReturnKey = [this] { commitText(); };
    box.onFocusLost = [this] { commitText(); };
    addAndMakeVisible (box); // above its picture
}

void VcParamTextEditor::showValue()
{
    box.setText (juce::String::formatted ("%d", point.signedValue()), juce::dontSendNotification);
}

void VcParamTextEditor::commitText()
{
    // With no callback, both the point and the text are left alone.
    if (callback == nullptr)
        return;
    // Parsed like the other point editors' rows: out-of-range numbers clamp
    // instead of overflowing.
    const int typed = MyTextEditor::parseValue (box.getText());
    bool changed = false;
    if (typed != point.signedValue())
    {
        const int old = point.value;
        point.value = juce::jlimit (-128, 127, typed);
        // Only the low eight bits are compared: old 200 and new -56 share the byte 0xC8 and count
        // as no change.
        changed = (point.value & 0xFF) != (old & 0xFF);
    }
    showValue();
    if (changed)
        callback->textChanged();
}

// --- PointEditorVC --------------------------------------------------------------------------------------

PointEditorVC::PointEditorVC() : languageManager (LanguageManager::getInstance()) {}

PointEditorVC::~PointEditorVC() { row.reset(); }

void PointEditorVC::layoutLabels()
{
    const double w = getWidth(), h = getHeight();
    plotX = (float) (0.05 * w);
    plotY = (float) (0.1 * h);
    plotWidth = (float) (0.5 * w);
    plotHeight = (float) (0.6 * h);
    // The 255 steps from -128 to 127 fill plotHeight, and zeroY lies 127 steps below plotY, so 127
    // maps to plotY and -128 to the plot's bottom. Example: height 200 gives plotY 20, yScale ≈
    // 0.471 and zeroY ≈ 79.76.
    yScale = 0.6 * h / 255.0;
    zeroY = 127.0 * yScale + 0.1 * h;

    placeAxisLabel (*this, velocityLabel, "Voice_Sample_Param_Name_Filter_VelocityCutoff_Velocity_Pic",
                    juce::Justification::topRight,
                    { (int) (plotX + plotWidth - 100), (int) (plotY + plotHeight + 5), 100, 20 });
    // Turned, the label runs down the whole height of the editor, so that a
    // long word stays inside it; its text is centred along it.
    placeAxisLabel (*this, cutoffLabel, "Voice_Sample_Param_Name_Filter_VelocityCutoff_Cutoff_Pic",
                    juce::Justification::centred, { (int) (plotX + plotWidth + 25), 0, (int) h, 20 });
    // Turned about its own top-left corner, so it hangs from that corner down the editor.
    cutoffLabel.setTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi,
                                                               (float) cutoffLabel.getX(), (float) cutoffLabel.getY()));
}

void PointEditorVC::setPoint (const VcPointInfo& newPoint)
{
    // The row refers to this member copy, so typed values change point directly. The editor's size
    // must be set first, since the row fills from x 180 and y 40 to the far edges. The new row is
    // laid out before it replaces, and so deletes, the old one.
    point = newPoint;
    auto newRow = std::make_unique<VcParamTextEditor> (point);
    newRow->callback = this;
    newRow->setBounds (180, 40, getWidth() - 180, getHeight() - 40);
    newRow->layoutControls();
    newRow->showValue();
    addAndMakeVisible (*newRow);
    row = std::move (newRow);
    repaint();
}

juce::Point<float> PointEditorVC::pointPosition() const
{
    // Always on the plot's right edge, with y following the signed value: 64 at height 200 gives
    // about 79.76 - 30.1 = 49.6.
    return { plotX + plotWidth, (float) (zeroY - point.signedValue() * yScale) };
}

void PointEditorVC::textChanged()
{
    // Called by the row after a changed value, when the point is already updated.
    repaint();
    if (delegate != nullptr)
        delegate->vcPointsChanged (this, valueByte());
}

// --- Drawing -----------------------------------------------------------------------------------------------

void PointEditorVC::paint (juce::Graphics& g)
{
    const bool enabled = isEnabled();
    // The curve goes first so the frame is drawn over it, and the point goes last so it sits on
    // top.
    if (enabled)
        drawCurve (g);
    g.setColour (juce::Colour (frameColour).withAlpha (pointEditorAlpha (enabled)));
    const int x0 = (int) plotX, x1 = (int) (plotX + plotWidth), y0 = (int) plotY, y1 = (int) (plotY + plotHeight);
    // Width and height come from truncated edges, so the right and bottom lines land exactly on x1
    // and y1.
    const int width = (int) (plotX + plotWidth) - (int) plotX, height = (int) (plotY + plotHeight) - (int) plotY;
    if (width > 0)
    {
        g.fillRect (x0, y0, width, 1);
        g.fillRect (x0, y1, width, 1);
    }
    if (height > 0)
    {
        g.fillRect (x0, y0, 1, height);
        g.fillRect (x1, y0, 1, height);
    }
    if (enabled)
        drawPoint (g);
}

void PointEditorVC::drawCurve (juce::Graphics& g)
{
    const auto end = pointPosition();
    const juce::Point<float> start (plotX, (float) zeroY), corner (plotX + plotWidth, (float) zeroY);
    juce::Path triangle;
    // The triangle closes along the zero line at the right edge; value 0 makes it flat, and
    // negative values put it below the zero line.
    triangle.addTriangle (start, end, corner);
    g.setColour (juce::Colour (fillColour));
    g.fillPath (triangle);
    g.setColour (juce::Colour (lineColour));
    g.drawLine ({ start, end }, 2.0f);
}

void PointEditorVC::drawPoint (juce::Graphics& g)
{
    const auto p = pointPosition();
    const juce::Rectangle<float> box (p.x - 5.0f, p.y - 5.0f, 10.0f, 10.0f);
    g.setColour (juce::Colours::white);
    g.fillEllipse (box);
    g.setColour (juce::Colour (fillColour));
    g.setFont (createAppFont (18.0f).boldened());
    // The mark is drawn as given, without translation, inside the 10-pixel circle.
    g.drawFittedText (point.mark, (int) box.getX(), (int) box.getY(), 10, 10, juce::Justification::centred, 1);
}

// --- Mouse ---------------------------------------------------------------------------------------------------

void PointEditorVC::mouseDown (const juce::MouseEvent& e)
{
    const auto press = e.position;
    const auto p = pointPosition();
    // Takes the point when the press is within hitDistance of it both ways; otherwise later drags
    // do nothing.
    selected = std::abs (press.x - p.x) <= hitDistance && std::abs (press.y - p.y) <= hitDistance ? 0 : -1;
    // The press itself moves the point to the pressed y, unless that y equals the last y recorded.
    if (selected == 0 && press.y != lastMouse.y)
        dragPoint (press);
    lastMouse = press;
}

void PointEditorVC::mouseDrag (const juce::MouseEvent& e)
{
    if (selected < 0 || e.position.y == lastMouse.y)
        return;
    dragPoint (e.position);
    lastMouse = e.position;
}

void PointEditorVC::mouseUp (const juce::MouseEvent&)
{
    // The only report for a drag, sent once on release.
    if (selected >= 0 && delegate != nullptr)
        delegate->vcPointsChanged (this, valueByte());
    selected = -1;
}

void PointEditorVC::dragPoint (juce::Point<float> position)
{
    if (yScale <= 0)
        return;
    // Inverts pointPosition: with zeroY 79.76 and yScale 0.471, y 50 gives 29.76 / 0.471 ≈ 63.2,
    // so 63; above plotY the value clamps to 127.
    const double value = std::nearbyint ((zeroY - position.y) / yScale); // halves to even
    point.value = (int) (int8_t) juce::jlimit (-128, 127, (int) value);
    // Drags update the box at once, while the delegate waits for mouseUp.
    if (row != nullptr)
        row->showValue();
    repaint();
}
