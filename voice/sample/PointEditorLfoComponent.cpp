/*
 * Draws and edits an LFO as three segments laid end to end along a time axis: a flat delay, a
 * fade-in whose wave grows from the middle line, and the full wave. Each segment's length is a
 * point in an ordered map, shown as a circle on the middle line at the segment's end and dragged
 * sideways. A named point also gets a value row at the right, whose box writes straight into that
 * map entry. setPoints rebuilds the rows and the shapes, drags and typed values change the map in
 * place, and the delegate hears of a change only at mouse-up or after a typed value changed a
 * point.
 */
#include "voice/sample/PointEditorLfoComponent.h"

#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"
#include "shared/LanguageManager.h"
#include "voice/sample/PointEditorComponent.h"

#include <cmath>

namespace
{
constexpr juce::uint32 axisColour = 0xFF2D9C64;
constexpr juce::uint32 markColour = 0xFF03351C;
constexpr juce::uint32 textColour = 0xFF909090;
constexpr juce::uint32 segmentColours[] = { 0xFFBC3D59, 0xFF03351C, 0xFFE78196 };
// Where the value rows start.
constexpr int rowsX = 190;

// Copies the listed unit points, in order, into a Shape; every shape here is a polyline drawn from
// its first point to its last.
PointEditorLfoComponent::Shape shapeOf (std::initializer_list<juce::Point<double>> points)
{
    PointEditorLfoComponent::Shape shape;
    for (auto p : points)
        shape.add (p);
    return shape;
}

// Translates a key through the LanguageManager singleton; used for the rows' names and hints and
// for the points' marks.
juce::String tr (const juce::String& key) { return LanguageManager::getInstance()->translate (key.toStdString()); }
} // namespace

// Font and colour are each set twice: the setters apply to text typed later, and the apply calls
// apply to the text already in the box.
void stylePointValueBox (CustomTextEditor& box, juce::Rectangle<int> bounds, const juce::String& hintKey)
{
    box.setBounds (bounds);
    box.setFont (createAppFont (18.0f));
    box.applyFontToAllText (createAppFont (18.0f));
    box.centreTextVertically();
    box.setJustification (juce::Justification::centred);
    box.setColour (juce::TextEditor::textColourId, juce::Colour (textColour));
    box.applyColourToAllText (juce::Colour (textColour));
    box.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    box.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    box.setTooltip (tr (hintKey));
    box.setTooltipKey (hintKey);
}

// --- LfoParamTextEditor -----------------------------------------------------------------------------

LfoParamTextEditor::LfoParamTextEditor (LfoPointInfo& p) : point (p) {}

// Needs the row's bounds already set, since the picture is centred on the row's height; setPoints
// sets them before calling this.
void LfoParamTextEditor::layoutControls()
{
    const auto image = getEmbeddedPicture (PointEditorPictures::ValueField);
    const int w = image.isValid() ? image.getWidth() : 0, h = image.isValid() ? image.getHeight() : 0;
    const int height = getHeight();

    label.setText (tr (point.name), juce::dontSendNotification);
    label.setTextKey (point.name);
    label.setFont (createAppFont (18.0f));
    label.setTextColour (textColour);
    label.setJustification (juce::Justification::centredRight);
    label.setBounds (0, 0, 80, height);
    addAndMakeVisible (label);

    // Centres the picture vertically: a 40-pixel row and a 30-pixel picture give y = 5; with no
    // valid picture, w and h are 0.
    const int y = (int) ((double) height / 2.0 - (double) h / 2.0);
    picture = std::make_unique<CustomImageButton>();
    picture->setImages (false, false, true, image, 1.0f, {}, {}, 1.0f, {}, {}, 1.0f, {});
    picture->setBounds (90, y, w, h);
    addAndMakeVisible (*picture);

    // The box takes the picture's exact bounds, so the typed text appears inside the drawn field.
    stylePointValueBox (box, { 90, y, w, h }, point.hint);
    box.onReturnKey = [this] { commitText(); };
    box.onFocusLost = [this] { commitText(); };
    addAndMakeVisible (box); // above its picture
}

void LfoParamTextEditor::showValue() { box.setText (juce::String::formatted ("%d", point.value), juce::dontSendNotification); }

void LfoParamTextEditor::commitText()
{
    // With no callback the point is left untouched and the text stays as typed.
    if (callback == nullptr)
        return;
    const int typed = MyTextEditor::parseValue (box.getText());
    bool changed = false;
    // Example: a fade-in point at 126 given 200 clamps back to 126, so no callback fires, though
    // showValue still rewrites the box to 126; unreadable text parses to 0.
    if (typed != point.value)
    {
        const int old = point.value;
        point.value = juce::jlimit (0, point.highest(), typed);
        changed = point.value != old;
    }
    // Rewrites the box even when nothing changed, so it always shows the stored, limited value.
    showValue();
    if (changed)
        callback->textChanged (point.index);
}

// --- PointEditorLfoComponent ------------------------------------------------------------------------

PointEditorLfoComponent::PointEditorLfoComponent() : languageManager (LanguageManager::getInstance())
{
    // The shapes exist for wave 0 before any points arrive.
    buildShapes();
    // Labels rather than painted texts: they shrink to fit as every caption
    // does, take the language again when it changes and fade with the editor.
    const std::pair<CustomLabel*, const char*> captions[] = { { &levelAxisCaption, "Voice_Sample_Param_Name_Level" },
                                                              { &timeAxisCaption, "Voice_Sample_Param_Name_Time" } };
    for (const auto& [caption, key] : captions)
    {
        caption->setText (languageManager->translate (key), juce::dontSendNotification);
        caption->setTextKey (key);
        caption->setFont (createAppFont (18.0f));
        caption->setTextColour (axisColour);
        // Added hidden; layoutCaptions shows them once the plane has a size.
        addChildComponent (*caption);
    }
    levelAxisCaption.setJustification (juce::Justification::topLeft);
    timeAxisCaption.setJustification (juce::Justification::centredLeft);
}

void PointEditorLfoComponent::layoutCaptions()
{
    const auto geo = geometry();
    // The captions stay hidden while the graph has no width or height.
    for (auto* caption : { &levelAxisCaption, &timeAxisCaption })
        caption->setVisible (! geo.isEmpty());
    levelAxisCaption.setBounds ((int) geo.originX, 0, 50, juce::jmax (0, (int) (geo.top - 10)));
    // From the arrow's tip to 2 pixels before the rows, whose names reach left to them.
    const int timeX = (int) (geo.originX + geo.graphWidth + 10);
    // Example: at width 400, originX is 20 and graphWidth 120, so timeX is 150 and the caption is
    // 36 pixels wide; once timeX passes 188, the width clamps to 0.
    timeAxisCaption.setBounds (timeX, (int) (geo.middleY - 15), juce::jmax (0, rowsX - 2 - timeX), 30);
}

// The rows hold references into points, so they are deleted first.
PointEditorLfoComponent::~PointEditorLfoComponent() { rows.clear(); }

// Every shape starts at v 0 and ends at v 1, so the wave segment begins at the level where each
// fade-in shape ends (v 0).
PointEditorLfoComponent::Shape PointEditorLfoComponent::waveShapeOf (int wave, juce::Random& random)
{
    const double pi = juce::MathConstants<double>::pi;
    Shape shape;
    switch (wave)
    {
        case 0:
            // One and a half periods in 101 samples: u 0 gives sin(-π/2) = -1, so v 0 at the top;
            // u 1 gives sin(-7π/2) = 1, so v 1 at the bottom.
            for (int k = 0; k <= 100; ++k)
            {
                const double u = k / 100.0;
                shape.add ({ u, 0.5 + 0.5 * std::sin (-3.0 * pi * u - pi / 2.0) });
            }
            break;
        case 1:
            shape = shapeOf ({ { 0, 0 }, { 1.0 / 6, 0 }, { 1.0 / 6, 1 }, { 0.5, 1 }, { 0.5, 0 }, { 5.0 / 6, 0 }, { 5.0 / 6, 1 }, { 1, 1 } });
            break;
        case 2: shape = shapeOf ({ { 0, 0 }, { 1.0 / 3, 1 }, { 2.0 / 3, 0 }, { 1, 1 } }); break;
        case 3:
            // Repeated u values make vertical jumps: each tooth jumps between v 0 and v 1 at u 0,
            // 1/3, 2/3 and 1, and ramps from v 1 back to v 0 in between.
            shape = shapeOf ({ { 0, 0 }, { 0, 1 }, { 1.0 / 3, 0 }, { 1.0 / 3, 1 }, { 2.0 / 3, 0 }, { 2.0 / 3, 1 }, { 1, 0 }, { 1, 1 } });
            break;
        default:
            shape.add ({ 0, 0 });
            // Nine random levels in 0..1 at u 0.1..0.9 between fixed ends, so each new generator
            // state gives a new picture.
            for (int k = 1; k <= 9; ++k)
                shape.add ({ k / 10.0, random.nextDouble() });
            shape.add ({ 1, 1 });
            break;
    }
    return shape;
}

// flatShape is the delay segment. Every fadeInShape variant starts at v 0.5, where the flat line
// lies, and ends at v 0, where waveShapeOf's shapes start, so the three segments join without a
// gap.
void PointEditorLfoComponent::buildShapes()
{
    flatShape = shapeOf ({ { 0.0, 0.5 }, { 1.0, 0.5 } });
    fadeInShape.clear();
    const double pi = juce::MathConstants<double>::pi;
    // The time, and a count so that two rebuilds in one millisecond differ too.
    static juce::int64 rebuilds = 0;
    juce::Random random (juce::Time::currentTimeMillis() + ++rebuilds);
    switch (wave)
    {
        case 0:
            for (int k = 0; k <= 100; ++k)
            {
                const double u = k / 100.0;
                // The amplitude grows with u: u 0 gives v 0.5, and u 1 gives sin(-4.5π) = -1, so v
                // 0, after 2.25 periods.
                fadeInShape.add ({ u, 0.5 + 0.5 * u * std::sin (-4.5 * pi * u) });
            }
            break;
        case 1:
            fadeInShape = shapeOf ({ { 0, 0.5 }, { 0, 0.4 }, { 2.0 / 9, 0.4 }, { 2.0 / 9, 0.7 }, { 4.0 / 9, 0.7 }, { 4.0 / 9, 0.2 },
                            { 6.0 / 9, 0.2 }, { 6.0 / 9, 0.9 }, { 8.0 / 9, 0.9 }, { 8.0 / 9, 0 }, { 1, 0 } });
            break;
        case 2:
            fadeInShape = shapeOf ({ { 0, 0.5 }, { 1.0 / 9, 0.4 }, { 1.0 / 3, 0.7 }, { 5.0 / 9, 0.2 }, { 7.0 / 9, 0.9 }, { 1, 0 } });
            break;
        case 3:
            fadeInShape = shapeOf ({ { 0, 0.5 }, { 1.0 / 9, 0.4 }, { 1.0 / 9, 0.6 }, { 1.0 / 3, 0.3 }, { 1.0 / 3, 0.7 },
                            { 5.0 / 9, 0.2 }, { 5.0 / 9, 0.8 }, { 7.0 / 9, 0.1 }, { 7.0 / 9, 0.9 }, { 1, 0 } });
            break;
        default:
            fadeInShape.add ({ 0, 0.5 });
            for (int k = 1; k <= 9; ++k)
                fadeInShape.add ({ k / 10.0, 0.5 + (random.nextDouble() - 0.5) * k / 10.0 });
            fadeInShape.add ({ 1, 0 });
            break;
    }
    // One generator serves both random shapes, so both differ from one rebuild to the next.
    waveShape = waveShapeOf (wave, random);
}

void PointEditorLfoComponent::setPoints (const LfoPointMap& newPoints, int newWave)
{
    wave = newWave;
    buildShapes();
    // The rows go before the map is replaced, since each row refers to an entry of it.
    rows.clear();
    points = newPoints;
    int r = 0;
    for (auto& [key, point] : points)
    {
        // Unnamed points get no row and leave no gap, because r counts only the rows made.
        if (point.name.isEmpty())
            continue;
        auto* row = rows.add (new LfoParamTextEditor (point));
        row->callback = this;
        // Rows stack at x 190 from y 40 in steps of 40; layoutControls needs these bounds first.
        row->setBounds (rowsX, 40 + 40 * r++, 140, 40);
        row->layoutControls();
        row->showValue();
        addAndMakeVisible (row);
    }
    repaint();
}

void PointEditorLfoComponent::setWave (int newWave)
{
    // An unchanged wave keeps its shapes; a changed one rebuilds all of them with a fresh seed, so
    // random shapes are drawn anew.
    if (newWave == wave)
        return;
    wave = newWave;
    buildShapes();
    repaint();
}

PointEditorLfoComponent::Geometry PointEditorLfoComponent::geometry() const
{
    Geometry geo;
    const double w = getWidth(), h = getHeight();
    // 0.3 of the width, so that the time axis's caption has room between the
    // arrow and the rows.
    geo.graphWidth = 0.3 * w;
    geo.graphHeight = 0.7 * h;
    geo.top = 0.15 * h;
    geo.originX = 0.05 * w;
    // Each point gets 127 units of width, so with every value at 127 the segments fill graphWidth
    // exactly; three points in a 600-pixel editor give xScale = 180 / 381 ≈ 0.472 pixels per unit.
    geo.xScale = points.empty() ? 0.0 : geo.graphWidth / (double) (points.size() * 127);
    // Middle of the graph: at height 200, top 30 plus half of 140 gives 100.
    geo.middleY = 0.5 * geo.graphHeight + geo.top;
    return geo;
}

double PointEditorLfoComponent::pointX (int key) const
{
    const auto geo = geometry();
    // Sums the values in key order up to and including the key; a key not in the map yields the
    // end of the last segment.
    int sum = 0;
    for (const auto& [k, p] : points)
    {
        sum += p.value;
        if (k == key)
            break;
    }
    return geo.originX + sum * geo.xScale;
}

void PointEditorLfoComponent::dragPoint (int index, juce::Point<float> position)
{
    const auto geo = geometry();
    // With no points or no width, there is no scale to divide by.
    if (geo.xScale <= 0)
        return;
    int before = 0;
    LfoPointInfo* point = nullptr;
    for (auto& [key, p] : points)
    {
        if (p.index == index)
        {
            point = &p;
            break;
        }
        before += p.value;
    }
    if (point == nullptr)
        return;
    // Inverts pointX: the pixel offset in units, minus the segments before this point. Example:
    // originX 30, xScale 0.472, before 40 and x 100 give 70 / 0.472 - 40 ≈ 108.
    const double v = std::nearbyint (((double) position.x - geo.originX) / geo.xScale - before);
    point->value = (int) juce::jlimit (0.0, (double) point->highest(), v);
    // Only the box is refreshed; the delegate hears nothing until mouseUp.
    for (auto* row : rows)
        if (row->point.index == index)
            row->showValue();
    repaint();
}

void PointEditorLfoComponent::textChanged (int index)
{
    repaint();
    // Called by a row after it stored a changed value; the map is looked up with that index as the
    // key.
    if (delegate != nullptr)
        if (auto it = points.find (index); it != points.end())
            delegate->lfoPointsChanged (this, index, it->second.value);
}

void PointEditorLfoComponent::mouseDown (const juce::MouseEvent& e)
{
    selected = -1;
    const auto geo = geometry();
    // A hit needs the press within 10 pixels of the circle both ways; where circles overlap, the
    // last point in key order wins.
    for (const auto& [key, p] : points)
        if (std::abs ((double) e.position.x - pointX (key)) <= 10.0 && std::abs ((double) e.position.y - geo.middleY) <= 10.0)
            selected = p.index;
    // The press itself moves the point to the pressed x, unless that x equals the last x recorded.
    if (selected >= 0 && e.position.x != lastMouse.x)
        dragPoint (selected, e.position);
    lastMouse = e.position;
}

void PointEditorLfoComponent::mouseDrag (const juce::MouseEvent& e)
{
    // Moves without a change of x, and drags that took no point, do nothing.
    if (e.position.x == lastMouse.x || selected < 0)
        return;
    dragPoint (selected, e.position);
    lastMouse = e.position;
}

void PointEditorLfoComponent::mouseUp (const juce::MouseEvent&)
{
    // One report per gesture, carrying the value the drags left.
    if (selected >= 0 && delegate != nullptr)
        if (auto it = points.find (selected); it != points.end())
            delegate->lfoPointsChanged (this, selected, it->second.value);
    selected = -1;
}

void PointEditorLfoComponent::drawWave (juce::Graphics& g, const Geometry& geo)
{
    double x = geo.originX;
    for (const auto& [key, p] : points)
    {
        // Only the three known segments are drawn; any other point neither draws nor moves x.
        if (p.index < 0 || p.index > 2)
            continue;
        const double width = p.value * geo.xScale;
        const auto& shape = p.index == 0 ? flatShape : p.index == 1 ? fadeInShape : waveShape;
        g.setColour (juce::Colour (segmentColours[p.index]));
        // Maps a unit point into this segment: u across its width, and v from the graph's top (0)
        // to its bottom (1), centred on middleY.
        const auto map = [&] (juce::Point<double> u)
        { return juce::Point<float> ((float) (x + u.x * width), (float) (geo.middleY + (u.y - 0.5) * geo.graphHeight)); };
        for (int i = 0; i + 1 < shape.size(); ++i)
            g.drawLine ({ map (shape[i]), map (shape[i + 1]) }, 2.0f);
        x += width;
    }
}

void PointEditorLfoComponent::drawPoints (juce::Graphics& g, const Geometry& geo)
{
    double x = geo.originX;
    for (const auto& [key, p] : points)
    {
        // x moves for every point, named or not, so each circle sits at the end of its segment.
        x += p.value * geo.xScale;
        if (p.name.isEmpty())
            continue;
        g.setColour (juce::Colours::white);
        // A 19-pixel white circle around x, with the translated mark fitted inside it.
        g.fillEllipse ((float) (x - 10), (float) (geo.middleY - 10), 19.0f, 19.0f);
        g.setColour (juce::Colour (markColour));
        g.setFont (createAppFont (18.0f).boldened());
        g.drawFittedText (tr (p.mark), (int) (x - 10), (int) (geo.middleY - 10), 20, 20, juce::Justification::centred, 1);
    }
}

void PointEditorLfoComponent::paint (juce::Graphics& g)
{
    const auto geo = geometry();
    if (geo.isEmpty())
        return;
    const bool enabled = isEnabled();
    const auto alpha = pointEditorAlpha (enabled);
    const auto ox = (float) geo.originX, mid = (float) geo.middleY, top = (float) geo.top;
    const auto gw = (float) geo.graphWidth;
    // The axes are drawn even while disabled, at the dimmer alpha; the wave and the circles are
    // drawn only while enabled.
    drawPointEditorAxes (g, { ox, top, gw, (float) geo.graphHeight }, mid, alpha);
    if (enabled)
        drawWave (g, geo);
    // The captions of the axes are labels of their own.
    if (enabled)
        drawPoints (g, geo);
}
