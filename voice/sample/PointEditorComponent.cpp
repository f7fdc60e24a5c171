/*
 * Edits an envelope drawn as a chain of points, with a row of level and time boxes per point to
 * the right of the graph. Point times are durations, so each point is placed after the sum of the
 * earlier ones. Mouse drags and typed values both end in setPointValue, which clamps time to
 * 0..longestTime and level to lowestLevel..highestLevel, or pins the level to lowestLevel.
 * Dragging reports to the delegate only at mouseUp, while typing reports at once. Points sharing a
 * non-negative linkGroup get the edited point's time copied to them.
 */
#include "voice/sample/PointEditorComponent.h"

#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"
#include "shared/LanguageManager.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <tuple>

namespace
{
constexpr juce::uint32 axisColour = 0xFF2D9C64;
constexpr juce::uint32 fillColour = 0xFF03351C;
constexpr juce::uint32 outlineColour = 0xFF2CB472;
constexpr juce::uint32 textColour = 0xFF909090;

// Nearest whole number, halves to even.
int roundEven (double v)
{
    // std::nearbyint follows the current rounding mode; under the default mode 2.5 gives 2 and 3.5
    // gives 4. Values beyond int's range clamp to INT_MIN or INT_MAX.
    const double r = std::nearbyint (v);
    return r >= (double) INT_MAX ? INT_MAX : r <= (double) INT_MIN ? INT_MIN : (int) r;
}
} // namespace

void drawPointEditorAxes (juce::Graphics& g, juce::Rectangle<float> graph, float axisY, juce::uint8 alpha)
{
    const auto ox = graph.getX(), top = graph.getY(), gw = graph.getWidth(), gh = graph.getHeight();
    g.setColour (juce::Colour (axisColour).withAlpha (alpha));
    // The time axis runs 10 pixels past the graph and ends in an arrowhead of two lines, 6 pixels
    // above and below. The level axis reaches 10 pixels beyond both ends of the graph, with its
    // arrowhead at the top.
    g.drawLine (ox, axisY, ox + gw + 10, axisY, 1.0f);
    g.drawLine (ox + gw, axisY - 6, ox + gw + 10, axisY, 1.0f);
    g.drawLine (ox + gw, axisY + 6, ox + gw + 10, axisY, 1.0f);
    g.drawLine (ox, top - 10, ox, top + gh + 10, 1.0f);
    g.drawLine (ox - 6, top, ox, top - 10, 1.0f);
    g.drawLine (ox + 6, top, ox, top - 10, 1.0f);
}

// Enabled gives 255; disabled gives 127.5, rounded to 128.
juce::uint8 pointEditorAlpha (bool enabled) { return (juce::uint8) juce::jmin (255, juce::roundToInt (255.0f * (enabled ? 1.0f : 0.5f))); }

// --- MyTextEditor ---------------------------------------------------------------------------------

MyTextEditor::MyTextEditor (const juce::String& name, const juce::String& hint, int rowIndex) : index (rowIndex)
{
    label.setText (name, juce::dontSendNotification);
    label.setTooltip (hint);
}

int MyTextEditor::parseValue (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    errno = 0;
    // Leading spaces and a sign are accepted, and parsing stops at the first non-digit, so "12ab"
    // gives 12 and text with no digits gives 0. The result is clamped to int.
    const long value = std::strtol (utf8.c_str(), nullptr, 10);
    return (int) juce::jlimit ((long) INT_MIN, (long) INT_MAX, value);
}

void MyTextEditor::layoutControls()
{
    const auto picture = getEmbeddedPicture (PointEditorPictures::ValueField);
    const int w = picture.isValid() ? picture.getWidth() : 0, h = picture.isValid() ? picture.getHeight() : 0;
    const int height = getHeight();

    label.setFont (createAppFont (18.0f));
    label.setColour (juce::Label::textColourId, juce::Colour (textColour));
    label.setJustificationType (juce::Justification::centred);
    label.setBorderSize ({ 0, 0, 0, 0 });
    label.setBounds (0, 0, 20, height);
    addAndMakeVisible (label);

    // Boxes are centred vertically in the row: a row 45 high with a 30-high picture puts them at y
    // 7.
    const int y = (int) ((double) height / 2.0 - (double) h / 2.0);
    const auto place = [&] (std::unique_ptr<CustomImageButton>& background, juce::TextEditor& box, int x)
    {
        background = std::make_unique<CustomImageButton>();
        background->setImages (false, false, true, picture, 1.0f, {}, {}, 1.0f, {}, {}, 1.0f, {});
        background->setBounds (x, y, w, h);
        addAndMakeVisible (*background);
        box.setBounds (x, y, w, h);
        box.applyFontToAllText (createAppFont (18.0f));
        box.setFont (createAppFont (18.0f));
        box.setJustification (juce::Justification::centred);
        box.setColour (juce::TextEditor::textColourId, juce::Colour (textColour));
        box.applyColourToAllText (juce::Colour (textColour));
        box.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        box.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        // Return and leaving the box both commit, and each commit sends both boxes of the row, not
        // just the edited one.
        box.onReturnKey = [this] { commitText(); };
        box.onFocusLost = [this] { commitText(); };
        addAndMakeVisible (box); // above its picture
    };
    place (timePicture, timeBox, 80);
    place (levelPicture, levelBox, 30);
}

void MyTextEditor::setValues (int time, int level)
{
    timeBox.setText (juce::String::formatted ("%d", time), juce::dontSendNotification);
    levelBox.setText (juce::String::formatted ("%d", level), juce::dontSendNotification);
}

void MyTextEditor::commitText()
{
    // Without a callback, typed values stay only in the boxes.
    if (callback != nullptr)
        callback->textChanged (index, parseValue (timeBox.getText()), parseValue (levelBox.getText()));
}

// --- PointEditorComponent ---------------------------------------------------------------------------

PointEditorComponent::PointEditorComponent (int lowest)
    : languageManager (LanguageManager::getInstance()), lowestLevel (lowest)
{
    // Labels rather than painted texts: they shrink to fit as every caption
    // does, take the language again when it changes and fade with the editor.
    const std::tuple<CustomLabel*, const char*, juce::uint32, int> captions[] = {
        { &levelAxisCaption, "Voice_Sample_Param_Name_Level", axisColour, juce::Justification::topLeft },
        { &timeAxisCaption, "Voice_Sample_Param_Name_Time", axisColour, juce::Justification::centredLeft },
        { &levelHeading, "Voice_Sample_Param_Name_Level", textColour, juce::Justification::centredBottom },
        { &timeHeading, "Voice_Sample_Param_Name_Time", textColour, juce::Justification::centredBottom },
    };
    for (const auto& [caption, key, colour, justification] : captions)
    {
        caption->setText (languageManager->translate (key), juce::dontSendNotification);
        caption->setTextKey (key);
        caption->setFont (createAppFont (18.0f));
        caption->setTextColour (colour);
        caption->setJustification (justification);
        // Captions start hidden; layoutCaptions decides their visibility once a size and points
        // are known.
        addChildComponent (*caption);
    }
}

void PointEditorComponent::layoutCaptions()
{
    const auto geo = geometry();
    const int w = getWidth(), h = getHeight();
    for (auto* caption : { &levelAxisCaption, &timeAxisCaption })
        caption->setVisible (! geo.isEmpty());
    // The level caption fills the space above the vertical arrow's tip, which sits 10 pixels above
    // top.
    levelAxisCaption.setBounds ((int) geo.originX, 0, 100, juce::jmax (0, (int) (geo.top - 10)));
    // From the arrow's tip to 2 pixels before the rows.
    const int timeX = (int) (geo.originX + geo.graphWidth + 10);
    timeAxisCaption.setBounds (timeX, (int) (geo.baselineY - 15), juce::jmax (0, (int) (0.7 * w) - 2 - timeX), 30);

    // Each heading is centred over its column (the boxes at 30 and 80 of a
    // row, 40 wide) and 50 wide, so that "Duração" fits.
    const double rowHeight = 0.9 * h / (double) (points.size() + 1);
    const int x = (int) (0.7 * w);
    levelHeading.setBounds (x + 25, 0, 50, (int) rowHeight);
    timeHeading.setBounds (x + 75, 0, 50, (int) rowHeight);
    for (auto* heading : { &levelHeading, &timeHeading })
        heading->setVisible (! geo.isEmpty() && ! points.isEmpty());
}

// The rows are deleted in the body, before the other members are destroyed.
PointEditorComponent::~PointEditorComponent() { rows.clear(); }

PointEditorComponent::Geometry PointEditorComponent::geometry() const
{
    Geometry geo;
    const double w = getWidth(), h = getHeight();
    // Half the width, so that the time axis's caption has room between the
    // arrow and the rows.
    geo.graphWidth = 0.5 * w;
    geo.graphHeight = 0.8 * h;
    geo.top = 0.1 * h;
    geo.originX = 0.05 * w;
    // xScale lets n points each at longestTime fill the graph width exactly: width 400,
    // longestTime 100 and 4 points give 200 / 400 = 0.5 pixels per unit. With no points it is 0,
    // which setPointValue and mouseDown treat as nothing to move or hit.
    geo.xScale = points.isEmpty() ? 0.0 : geo.graphWidth / (double) (longestTime * points.size());
    geo.yScale = geo.graphHeight / (double) (highestLevel - lowestLevel);
    // baselineY is where level 0 lies: highestLevel 100, lowestLevel 0 and height 300 give yScale
    // 240 / 100 = 2.4 and baseline 240 + 30 = 270, the graph's bottom. A negative lowestLevel
    // lifts the baseline so lower levels fall below it.
    geo.baselineY = highestLevel * geo.yScale + geo.top;
    return geo;
}

int PointEditorComponent::timeBefore (int index) const
{
    // With times 10, 20, 30, point 2 starts at 30, and pointPixel places it at 60.
    int sum = 0;
    for (int i = 0; i < index && i < points.size(); ++i)
        sum += points.getReference (i).time;
    return sum;
}

juce::Point<double> PointEditorComponent::pointPixel (int index) const
{
    const auto geo = geometry();
    const auto& p = points.getReference (index);
    return { geo.originX + (double) (timeBefore (index) + p.time) * geo.xScale, geo.baselineY - (double) p.level * geo.yScale };
}

void PointEditorComponent::setPoints (const juce::Array<EnvelopePointInfo>& newPoints)
{
    points = newPoints;
    rows.clear();
    const double w = getWidth(), h = getHeight();
    const double rowHeight = 0.9 * h / (double) (points.size() + 1);
    for (int i = 0; i < points.size(); ++i)
    {
        const auto& p = points.getReference (i);
        auto* row = rows.add (new MyTextEditor (p.name, p.hint, i));
        row->callback = this;
        row->setBounds ((int) (0.7 * w), (int) ((i + 1) * rowHeight), (int) (0.3 * w), (int) rowHeight);
        row->layoutControls();
        row->setValues (p.time, p.level);
        addAndMakeVisible (row);
    }
    layoutCaptions();
    repaint();
}

void PointEditorComponent::setPointValue (int index, juce::Point<float> position, bool fromPixels, bool copyLinked)
{
    if (index < 0 || index >= points.size())
        return;
    int time, level;
    if (fromPixels)
    {
        const auto geo = geometry();
        if (geo.xScale <= 0 || geo.yScale <= 0)
            return;
        // Inverse of pointPixel: originX 20, xScale 2, x 80 and 10 units of earlier time give 60 /
        // 2 - 10 = 20.
        time = roundEven (((double) position.x - geo.originX) / geo.xScale - (double) timeBefore (index));
        level = roundEven ((geo.baselineY - (double) position.y) / geo.yScale);
    }
    else
    {
        time = roundEven (position.x);
        level = roundEven (position.y);
    }
    auto& p = points.getReference (index);
    p.time = juce::jlimit (0, longestTime, time);
    // A pinned point keeps lowestLevel whatever was dragged or typed.
    p.level = p.levelPinned ? lowestLevel : juce::jlimit (lowestLevel, highestLevel, level);
    if (auto* row = rows[index])
        row->setValues (p.time, p.level);
    repaint();
    if (copyLinked)
        copyLinkedTimes (index);
}

void PointEditorComponent::copyLinkedTimes (int index)
{
    if (index < 0 || index >= points.size())
        return;
    const auto& source = points.getReference (index);
    // A negative linkGroup means the point is unlinked. Linked points receive only the time,
    // already clamped, and keep their own levels.
    if (source.linkGroup < 0)
        return;
    for (int i = 0; i < points.size(); ++i)
    {
        auto& p = points.getReference (i);
        if (i == index || p.linkGroup != source.linkGroup)
            continue;
        p.time = source.time;
        if (auto* row = rows[i])
            row->setValues (p.time, p.level);
    }
    repaint();
}

void PointEditorComponent::textChanged (int index, int time, int level)
{
    if (index < 0 || index >= points.size())
        return;
    const int oldTime = points.getReference (index).time, oldLevel = points.getReference (index).level;
    setPointValue (index, { (float) time, (float) level }, false, true);
    const auto& p = points.getReference (index);
    // Compared with what was typed, so that a limited value is shown back and reported.
    if ((time != oldTime || level != oldLevel) && delegate != nullptr)
        delegate->pointsChanged (this, index, p.time, p.level);
}

// --- Mouse ---------------------------------------------------------------------------------------------

void PointEditorComponent::mouseDown (const juce::MouseEvent& e)
{
    selected = -1;
    const auto geo = geometry();
    if (geo.xScale > 0 && geo.yScale > 0)
    {
        const double t = ((double) e.position.x - geo.originX) / geo.xScale;
        const double l = (geo.baselineY - (double) e.position.y) / geo.yScale;
        for (int i = 0; i < points.size(); ++i)
        {
            const auto& p = points.getReference (i);
            // The hit distance in pixels is turned into units on each axis. The loop keeps going,
            // so of overlapping points the last one wins.
            if (std::abs (t - (double) (timeBefore (i) + p.time)) <= hitDistance / geo.xScale
                && std::abs (l - (double) p.level) <= hitDistance / geo.yScale)
                selected = i;
        }
    }
    // The selected point jumps to the press position at once, but linked times and the delegate
    // wait for mouseUp.
    if (selected >= 0 && e.position != lastMouse)
        setPointValue (selected, e.position, true, false);
    lastMouse = e.position;
}

void PointEditorComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (e.position == lastMouse || selected < 0)
        return;
    setPointValue (selected, e.position, true, false);
    lastMouse = e.position;
}

void PointEditorComponent::mouseUp (const juce::MouseEvent&)
{
    if (selected >= 0)
    {
        const int index = selected;
        // A click on a point without moving it still reports the point's values.
        copyLinkedTimes (index);
        if (delegate != nullptr)
        {
            const auto& p = points.getReference (index);
            delegate->pointsChanged (this, index, p.time, p.level);
        }
    }
    selected = -1;
}

// --- Painting ------------------------------------------------------------------------------------------

void PointEditorComponent::drawEnvelopeCurve (juce::Graphics& g, const Geometry& geo)
{
    if (points.isEmpty())
        return;
    const auto base = (float) geo.baselineY;
    const auto at = [this] (int i) { return pointPixel (i).toFloat(); };
    juce::Path area;
    const auto first = at (0);
    const auto ox = (float) geo.originX;
    // The fill is a flat block from the origin at the first point's level, then one quad under
    // each segment down to the baseline.
    area.startNewSubPath (ox, base);
    area.lineTo (ox, first.y);
    area.lineTo (first);
    area.lineTo (first.x, base);
    area.closeSubPath();
    for (int i = 0; i + 1 < points.size(); ++i)
    {
        const auto a = at (i), b = at (i + 1);
        area.startNewSubPath (a.x, base);
        area.lineTo (a);
        area.lineTo (b);
        area.lineTo (b.x, base);
        area.closeSubPath();
    }
    g.setColour (juce::Colour (fillColour));
    g.fillPath (area);

    g.setColour (juce::Colour (outlineColour));
    // The outline adds a horizontal lead-in to the first point and a drop from the last point to
    // the baseline.
    g.drawLine (ox, first.y, first.x, first.y, 2.0f);
    for (int i = 0; i + 1 < points.size(); ++i)
        g.drawLine ({ at (i), at (i + 1) }, 2.0f);
    const auto last = at (points.size() - 1);
    g.drawLine (last.x, last.y, last.x, base, 2.0f);
}

void PointEditorComponent::drawEnvelopePoints (juce::Graphics& g, const Geometry&)
{
    for (int i = 0; i < points.size(); ++i)
    {
        const auto p = pointPixel (i);
        g.setColour (juce::Colours::white);
        // A 19-pixel white disc centred near the point, with its mark fitted on one line in a
        // 20-pixel box.
        g.fillEllipse ((float) (p.x - 10), (float) (p.y - 10), 19.0f, 19.0f);
        g.setColour (juce::Colour (fillColour));
        g.setFont (createAppFont (18.0f).boldened());
        g.drawFittedText (points.getReference (i).mark, (int) (p.x - 10), (int) (p.y - 10), 20, 20,
                          juce::Justification::centred, 1);
    }
}

void PointEditorComponent::paint (juce::Graphics& g)
{
    const auto geo = geometry();
    if (geo.isEmpty())
        return;
    const bool enabled = isEnabled();
    const auto alpha = pointEditorAlpha (enabled);
    // When disabled only the axes are drawn, at the faded alpha; the curve and points are left
    // out.
    if (enabled)
        drawEnvelopeCurve (g, geo);

    const auto ox = (float) geo.originX, base = (float) geo.baselineY, top = (float) geo.top;
    const auto gw = (float) geo.graphWidth;
    drawPointEditorAxes (g, { ox, top, gw, (float) geo.graphHeight }, base, alpha);
    // The captions of the axes and the rows are labels of their own.
    if (enabled)
        drawEnvelopePoints (g, geo);
}
