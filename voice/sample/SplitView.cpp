/*
 * Shows each layer as a row of bars, one per split group, laid over the key zones of a keyboard,
 * and lets the user select, resize, move and transpose them. ViewComponent owns the bars through
 * shared pointers, keeps the selection list and the current bar, and links the bars of a row
 * through raw prev/next pointers. A drag on a bar's handle (MyLabel) changes only the bar's bounds
 * until release, when the view writes the new key range or layer into the split set and the
 * owner's SignCallback gets splitChanged. NotePlayMarkCtrl children shade the keys being played,
 * and SignControlsComponent puts the view in a scrolling viewport and takes a dropped .wav file.
 * layoutRows has to run before bars are created, because it gives the view its owner, size and
 * keyboard.
 */
#include "voice/sample/SplitView.h"

#include "controls/CustomSkinColor.h"
#include "shared/LanguageManager.h"
#include "shared/TextUtils.h"
#include "voice/model/VoiceManager.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr juce::uint32 hintColour = 0xFFBC3D59;
constexpr juce::uint32 columnColour = 0xFF151515;
constexpr juce::uint32 labelTextColour = 0xFF909090;
// A move handle released closer than this to where it was pressed is a click.
constexpr int clickSlop = 3;
constexpr int minimumBarWidth = 6;

// A negative key is never black; every other key is black exactly when isWhiteKey says it is not
// white.
bool isBlackKey (int key) { return key >= 0 && ! isWhiteKey (key); }
} // namespace

// --- MyLabel -------------------------------------------------------------------------------------

MyLabel::MyLabel (SignControl& owningBar) : bar (owningBar)
{
    setEditable (false, false, false);
    setBorderSize ({ 0, 0, 0, 0 });
}

// Hovering shows the cursor the bar chose for this handle and takes keyboard focus.
void MyLabel::mouseEnter (const juce::MouseEvent&)
{
    setMouseCursor (hoverCursor);
    setWantsKeyboardFocus (true);
    grabKeyboardFocus();
}

void MyLabel::mouseExit (const juce::MouseEvent&) { setMouseCursor (juce::MouseCursor::NormalCursor); }

// Drag maths later works from the bounds and grab offset stored here, not from the bar's current
// bounds, so each drag step starts again from the press. Only a left press starts a drag.
void MyLabel::mouseDown (const juce::MouseEvent& e)
{
    auto* view = bar.view();
    if (! isEnabled() || view == nullptr || ! e.mods.isLeftButtonDown())
        return;
    dragging = 1;
    pressBounds = bar.getBounds();
    grabOffset = e.getEventRelativeTo (view).position - bar.getPosition().toFloat();
}

void MyLabel::mouseDrag (const juce::MouseEvent& e)
{
    auto* view = bar.view();
    if (! isEnabled() || dragging == 0 || view == nullptr)
        return;
    const auto m = e.getEventRelativeTo (view).position;
    const int px = pressBounds.getX(), py = pressBounds.getY(), pw = pressBounds.getWidth(), ph = pressBounds.getHeight();
    const int pr = pressBounds.getRight();
    // The marks sit at positions relative to the bar's left edge, so they would be out of place
    // once the bounds change.
    bar.marks.clear();
    // Left edge: the right side stays at pr. The edge stops at the left neighbour's right side and
    // at minX, and it keeps its last place while the pointer would leave less than minWidth. For
    // example, with pr = 200 and minWidth = 6, a pointer at 196 leaves the bounds unchanged.
    if (isLeftEdge())
    {
        if (bar.prev != nullptr && (float) bar.prev->getRight() > m.x)
            bar.setBounds (bar.prev->getRight(), py, pr - bar.prev->getRight(), ph);
        else if ((float) minX <= m.x && m.x < (float) maxX && (float) pr - m.x >= (float) minWidth)
            bar.setBounds ((int) m.x, py, (int) ((float) pr - m.x), ph);
        else if (m.x < (float) minX)
            bar.setBounds (minX, py, pr - minX, ph);
        // The hint names the key nearest to the edge as it now stands, in the same way it will be
        // snapped on release.
        view->showEdgeHint (noteNumberToName (view->keyAtLeftEdge (bar)), bar.getX(), bar.getY(), "Left");
    }
    else if (isRightEdge())
    {
        // Right edge mirrors the left: x stays at px and the edge stops at the right neighbour's
        // left side or at maxX.
        if (bar.next != nullptr && (float) bar.next->getX() < m.x)
            bar.setBounds (px, py, bar.next->getX() - px, ph);
        else if ((float) minX <= m.x && m.x <= (float) maxX && m.x - (float) px >= (float) minWidth)
            bar.setBounds (px, py, (int) (m.x - (float) px), ph);
        else if (m.x > (float) maxX)
            bar.setBounds (px, py, maxX - px, ph);
        view->showEdgeHint (noteNumberToName (view->keyAtRightEdge (bar)), bar.getRight(), bar.getY(), "Right");
    }
    else
    {
        // Move: the new top-left is the pointer minus the grab offset, limited to 0..maxY-ph and
        // minX..maxX-pw. For example, with minX = 30, a pointer at x 35 and a grab offset of 10
        // gives 25, so x becomes 30.
        const float nx = m.x - grabOffset.x, ny = m.y - grabOffset.y;
        const float y = ny < 0.0f ? 0.0f : juce::jmin ((float) (maxY - ph), ny);
        const float x = nx < (float) minX ? (float) minX : juce::jmin ((float) (maxX - pw), nx);
        bar.setBounds ((int) x, (int) y, pw, ph);
    }
}

// A release without a drag in progress, or on a disabled handle, does nothing. Any edge hint is
// hidden first.
void MyLabel::mouseUp (const juce::MouseEvent& e)
{
    auto* view = bar.view();
    if (! isEnabled() || view == nullptr || dragging == 0)
        return;
    dragging = 0;
    auto* callback = view->callback();
    if (callback != nullptr)
        callback->hideHint();
    // The bar may leave the view's lists in a report: keep it alive.
    auto split = bar.split;
    // An edge drag snaps the key range to the dropped edge. A move of 3 or more pixels on either
    // axis is a drop onto a row and key. A smaller move is a click.
    if (isLeftEdge())
        view->applyLeftEdge (bar);
    else if (isRightEdge())
        view->applyRightEdge (bar);
    else if (std::abs (pressBounds.getX() - bar.getX()) < clickSlop && std::abs (pressBounds.getY() - bar.getY()) < clickSlop)
    {
        // A click puts the bar back where it was pressed, changes the selection (ctrl toggles),
        // and returns before the splitChanged report because no split changed.
        bar.setBounds (pressBounds);
        view->clickBar (bar, e.mods.isCtrlDown());
        return;
    }
    else
    {
        view->dropBar (bar);
        view->relinkBar (bar);
    }
    // Sent after the model and layout are updated, and once for every non-click release.
    if (callback != nullptr)
        callback->splitChanged (split);
}

// --- LayerNoLabel --------------------------------------------------------------------------------

LayerNoLabel::LayerNoLabel (int number) : layerNumber (number)
{
    setColour (juce::Label::textColourId, juce::Colour (labelTextColour));
    setFont (createAppFont (18.0f));
    setJustificationType (juce::Justification::centred);
    setBorderSize ({ 0, 0, 0, 0 });
    // The layer number gets at least two digits, so 1 shows as 01.
    setText (juce::String::formatted ("%.2d", number), juce::dontSendNotification);
}

void LayerNoLabel::mouseDown (const juce::MouseEvent&)
{
    // Labels are numbered from 1 and layers from 0.
    if (auto* view = dynamic_cast<ViewComponent*> (getParentComponent()))
        view->selectLayer (layerNumber - 1);
}

void LayerNoLabel::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Hands the double click to the parent in the parent's coordinates. The labels lie left of x0,
    // where the view's double click selects every split.
    if (auto* parent = getParentComponent())
        parent->mouseDoubleClick (e.getEventRelativeTo (parent));
}

// --- RectangleComp ---------------------------------------------------------------------------------

void RectangleComp::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (colour));
    // A nonzero filled paints a solid block; otherwise a 1-pixel outline is drawn, as the view
    // does for its lasso.
    if (filled != 0)
        g.fillRect (getLocalBounds());
    else
        g.drawRect (getLocalBounds().toFloat(), 1.0f);
}

// --- NotePlayMarkCtrl --------------------------------------------------------------------

NotePlayMarkCtrl::NotePlayMarkCtrl (int n, int v, SignControl& bar, int timeoutMs)
    : note ((juce::uint8) n), velocity ((juce::uint8) v), owner (bar)
{
    // Clicks go through the mark to the bar beneath it.
    setInterceptsMouseClicks (false, false);
    // A timeout of 0 keeps the mark until the bar removes it; key-off marks pass keyOffMarkMs.
    if (timeoutMs > 0)
        startTimer (timeoutMs);
}

NotePlayMarkCtrl::~NotePlayMarkCtrl() { stopTimer(); }

void NotePlayMarkCtrl::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0x99000000)); }

void NotePlayMarkCtrl::timerCallback()
{
    // Stopping first keeps the timer from firing again, and nothing here may touch a member after
    // removeMark returns.
    stopTimer();
    owner.removeMark (this); // deletes this
}

// --- SignControl ---------------------------------------------------------------------------

SignControl::SignControl (SignControlsComponent* ownerComponent, bool barDrumMode)
    : drumMode (barDrumMode), owner (ownerComponent)
{
    // The move handle is a centred "+" that covers the middle of the bar.
    moveHandle.hoverCursor = juce::MouseCursor::PointingHandCursor;
    moveHandle.setJustificationType (juce::Justification::centred);
    moveHandle.setColour (juce::Label::textColourId, juce::Colours::black);
    moveHandle.setText ("+", juce::dontSendNotification);
    addAndMakeVisible (moveHandle);
    // A drum-key bar only moves between rows: it has no edge to drag.
    if (! drumMode)
    {
        leftHandle.setName ("Left");
        rightHandle.setName ("Right");
        leftHandle.hoverCursor = rightHandle.hoverCursor = juce::MouseCursor::LeftRightResizeCursor;
        addAndMakeVisible (leftHandle);
        addAndMakeVisible (rightHandle);
    }
}

// Each colour channel keeps about 0.714 of its distance below 255, which lightens the colour
// toward white; alpha is kept. Truncation matters: a channel of 0 gives 72.857, which becomes 72.
juce::Colour SignControl::selectedFill (juce::uint32 argb)
{
    // Single precision on purpose: 45 gives exactly 150.0 and so 105.
    const auto lighten = [] (juce::uint8 c) { return (juce::uint8) (int) (255.0f - (float) (255 - c) * 0.71428573f); };
    const juce::Colour c (argb);
    return juce::Colour (lighten (c.getRed()), lighten (c.getGreen()), lighten (c.getBlue()), c.getAlpha());
}

void SignControl::resized()
{
    const int w = getWidth(), h = getHeight();
    // The edge handles are 4 pixels wide on a bar 10 or more wide, and (w-2)/2 on a narrower one:
    // 8 gives 3 and 6 gives 2.
    const int b = w >= 10 ? 4 : (int) ((float) (w - 2) * 0.5f);
    // The move handle is 20 pixels wide and centred, covering the middle 60 percent of the height.
    // Its font is as tall as the bar.
    moveHandle.setBounds ((w - 20) / 2, (int) ((float) h * 0.2f), 20, (int) ((float) h * 0.6f));
    moveHandle.setFont (createAppFont ((float) h));
    leftHandle.setBounds (0, 0, b, h);
    rightHandle.setBounds (w - b, 0, b, h);
}

void SignControl::paint (juce::Graphics& g)
{
    // A selected bar gets the lightened fill and a white outline and "+"; an unselected one gets
    // the plain colour with black.
    const bool on = selected != 0;
    moveHandle.setColour (juce::Label::textColourId, on ? juce::Colours::white : juce::Colours::black);
    g.setColour (on ? selectedFill (colour) : juce::Colour (colour));
    g.fillRect (getLocalBounds());
    g.setColour (on ? juce::Colours::white : juce::Colours::black);
    g.drawRect (getLocalBounds().toFloat(), 1.0f);
}

void SignControl::mouseDown (const juce::MouseEvent& e)
{
    auto* v = view();
    if (! isEnabled() || v == nullptr)
        return;
    // A right click goes to the view's selection rule. A left press is passed on in view
    // coordinates, so a press on the bar's body starts a lasso like a press on empty space.
    if (e.mods.isRightButtonDown())
        v->rightClickBar (*this);
    else if (e.mods.isLeftButtonDown())
        v->mouseDown (e.getEventRelativeTo (v));
}

void SignControl::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* v = view(); v != nullptr && isEnabled())
        v->mouseDrag (e.getEventRelativeTo (v));
}

void SignControl::mouseUp (const juce::MouseEvent& e)
{
    if (auto* v = view(); v != nullptr && isEnabled())
        v->mouseUp (e.getEventRelativeTo (v));
}

// The marks are child components of this bar, so they are removed before the bar goes.
SignControl::~SignControl() { marks.clear(); }

// Null once the view has cut the owner link in its destructor, or when the bar was made without an
// owner; every caller checks it.
ViewComponent* SignControl::view() const { return owner != nullptr ? &owner->getView() : nullptr; }

void SignControl::refreshColour()
{
    // A key-off split gets keyOffColour, any other bar normalColour.
    colour = split != nullptr && split->isKeyOff() ? keyOffColour : normalColour;
    repaint();
}

void SignControl::select()
{
    // Repaints only on a real change of state, as deselect does.
    if (selected == 0)
    {
        selected = 1;
        repaint();
    }
}

void SignControl::deselect()
{
    if (selected != 0)
    {
        selected = 0;
        repaint();
    }
}

bool SignControl::containsNote (int note) const
{
    // Both key limits are included; a bar without a split contains no note.
    return split != nullptr && split->keyLow() <= note && note <= split->keyHigh();
}

bool SignControl::containsNote (int note, int v) const
{
    // The velocity has to fall in the split's velocity range too, limits included.
    return containsNote (note) && split->velocityLow() <= v && v <= split->velocityHigh();
}

void SignControl::removeMarksOf (int note)
{
    // Walks backward so that a removal does not skip the next mark.
    for (int i = marks.size(); --i >= 0;)
        if (marks[i]->note == note)
            marks.remove (i);
}

void SignControl::removeMark (NotePlayMarkCtrl* mark) { marks.removeObject (mark); }

void SignControl::markNote (int note, int v)
{
    // Only bars that are not key-off show a held note. Any older mark of the same note is
    // replaced, so a note has at most one mark per bar, and it stays until unmarkNote.
    if (isKeyOffBar() || ! containsNote (note, v))
        return;
    removeMarksOf (note);
    auto* mark = marks.add (new NotePlayMarkCtrl (note, v, *this, 0));
    if (auto* w = view())
        w->placeMark (*mark, *this);
}

void SignControl::unmarkNote (int note)
{
    if (isKeyOffBar() || ! containsNote (note))
        return;
    // Each mark of the released note is removed, and the view is told the note with the velocity
    // it was played at, so key-off bars covering it can show a timed mark.
    for (int i = marks.size(); --i >= 0;)
    {
        if (i >= marks.size() || marks[i]->note != note)
            continue;
        const int v = marks[i]->velocity;
        marks.remove (i);
        if (auto* w = view())
            w->markReleasedNote (note, v);
    }
}

void SignControl::markReleasedNote (int note, int v)
{
    // The reverse of markNote: only key-off bars that contain both the note and the velocity show
    // it, for keyOffMarkMs.
    if (! isKeyOffBar() || ! containsNote (note, v))
        return;
    removeMarksOf (note);
    auto* mark = marks.add (new NotePlayMarkCtrl (note, v, *this, ViewComponent::keyOffMarkMs));
    if (auto* w = view())
        w->placeMark (*mark, *this);
}

// --- ViewComponent --------------------------------------------------------------------------

ViewComponent::ViewComponent()
{
    // The lasso is an outline in the hint colour and lets mouse events pass to the view under it.
    lasso.colour = hintColour;
    lasso.filled = 0;
    lasso.setInterceptsMouseClicks (false, false);
}

ViewComponent::~ViewComponent()
{
    // Bars may outlive the view in callers' hands: they must not point back.
    for (auto& bar : bars)
        bar->owner = nullptr;
    removeAllBars();
}

SignCallback* ViewComponent::callback() const { return owner != nullptr ? owner->callback : nullptr; }

// The reason passed is always 1 here; addSplit passes the caller's reason instead.
void ViewComponent::reportSelection()
{
    if (auto* c = callback())
        c->selectionChanged (1);
}

// The layer labels split the current height evenly and fill the column left of x0. The lasso is
// added last and kept on top at zero size until a drag.
void ViewComponent::initialise (int count, VoiceKeyboard* keys, bool drum)
{
    keyboard = keys;
    drumMode = drum;
    layerCount = count;
    layerLabels.clear();
    const int labelWidth = x0();
    const int h = count > 0 ? getHeight() / count : 0;
    for (int i = 0; i < count; ++i)
    {
        auto* label = layerLabels.add (new LayerNoLabel (i + 1));
        label->setBounds (0, i * h, labelWidth, h);
        addAndMakeVisible (label);
    }
    addAndMakeVisible (lasso);
    lasso.setAlwaysOnTop (true);
    lasso.setBounds (0, 0, 0, 0);
}

float ViewComponent::keyZoneLeft (int key) const
{
    if (keyboard == nullptr)
        return 0.0f;
    // A white key that follows a black key starts at that black key's right side, so the zones of
    // neighbouring keys do not overlap. Without a keyboard every zone edge is 0.
    float left = keyboard->getKeyLeft (key);
    if (! isBlackKey (key) && key > 0 && isBlackKey (key - 1))
        left = juce::jmax (left, keyboard->getKeyRight (key - 1));
    return left;
}

float ViewComponent::keyZoneRight (int key) const
{
    if (keyboard == nullptr)
        return 0.0f;
    float right = keyboard->getKeyRight (key);
    // The mirror rule: a white key before a black key ends where the black key begins.
    if (! isBlackKey (key) && key < 127 && isBlackKey (key + 1))
        right = juce::jmin (right, keyboard->getKeyLeft (key + 1));
    return right;
}

// The bar area starts at key 1's zone, so key 0 is never covered; everything left of x0 is the
// layer-number column.
int ViewComponent::x0() const { return (int) (keyZoneLeft (1) + (float) xOffset); }

void ViewComponent::layoutBar (SignControl& bar)
{
    // The bar's bounds are about to be reset, so marks placed against the old bounds are dropped.
    bar.marks.clear();
    // The row comes from the split's layer. A drum bar spans the whole area right of x0. A key bar
    // runs from the zone left of its low key to the zone right of its high key.
    const int y = bar.split->layer * rowHeight;
    if (bar.drumMode)
    {
        bar.setBounds (x0(), y, getWidth() - x0(), rowHeight);
        return;
    }
    const int low = bar.split->keyLow(), high = bar.split->keyHigh();
    bar.setBounds ((int) (keyZoneLeft (low) + (float) xOffset), y, (int) (keyZoneRight (high) - keyZoneLeft (low)), rowHeight);
}

std::shared_ptr<SignControl> ViewComponent::createBar (std::shared_ptr<SplitGroup> split, bool barDrumMode)
{
    auto bar = std::make_shared<SignControl> (owner, barDrumMode);
    bar->split = std::move (split);
    bar->refreshColour();
    layoutBar (*bar);
    const int left = x0();
    // A key bar may reach the right side of key 127; a drum bar may reach the view's right side.
    const int right = barDrumMode ? getWidth() : (int) ((float) xOffset + (keyboard != nullptr ? keyboard->getKeyRight (127) : 0.0f));
    for (auto* handle : { &bar->moveHandle, &bar->leftHandle, &bar->rightHandle })
    {
        handle->minX = left;
        handle->maxX = right;
    }
    bar->moveHandle.maxY = getHeight();
    // A drum bar's minimum width is the whole bar area, so its edges could never be narrowed.
    bar->leftHandle.minWidth = bar->rightHandle.minWidth = barDrumMode ? getWidth() - left : minimumBarWidth;
    addAndMakeVisible (*bar);
    return bar;
}

std::shared_ptr<SignControl> ViewComponent::sharedBar (const SignControl& bar) const
{
    // Linear search that returns the owning pointer for a bar reference; null when the bar is not
    // in the list.
    for (const auto& b : bars)
        if (b.get() == &bar)
            return b;
    return nullptr;
}

void ViewComponent::removeAllBars()
{
    for (auto& bar : bars)
        removeChildComponent (bar.get());
    // Selection and current are cleared too, so neither can keep a removed bar.
    bars.clear();
    selection.clear();
    current.reset();
}

void ViewComponent::rebuildBars()
{
    removeAllBars();
    if (splitSet != nullptr)
        for (int layer = 0; layer < juce::jmin (layerCount, R8iInfoUse::layerCount); ++layer)
        {
            SignControl* left = nullptr;
            for (auto& split : splitSet->layers[(size_t) layer])
            {
                auto bar = createBar (split, drumMode);
                bars.push_back (bar);
                bar->prev = left;
                if (left != nullptr)
                    left->next = bar.get();
                left = bar.get();
            }
        }
    repaint();
}

void ViewComponent::setSplitSet (std::shared_ptr<R8iInfoUse> splits)
{
    splitSet = std::move (splits);
    rebuildBars();
}

// Links the new bar between the bars of its layer with the nearest lower and the nearest higher
// keyLow. A bar with the same keyLow becomes neither neighbour. The split set itself is not
// changed here.
void ViewComponent::addSplit (std::shared_ptr<SplitGroup> split, bool select, int reason)
{
    auto bar = createBar (split, drumMode);
    SignControl* left = nullptr;
    SignControl* right = nullptr;
    const int low = split->keyLow();
    for (auto& other : bars)
    {
        if (other->split->layer != split->layer)
            continue;
        const int otherLow = other->split->keyLow();
        if (otherLow < low && (left == nullptr || otherLow > left->split->keyLow()))
            left = other.get();
        if (otherLow > low && (right == nullptr || otherLow < right->split->keyLow()))
            right = other.get();
    }
    bar->prev = left;
    bar->next = right;
    if (left != nullptr)
        left->next = bar.get();
    if (right != nullptr)
        right->prev = bar.get();

    bars.push_back (bar);
    if (! select)
        return;
    // With select, the new bar alone becomes selected and current, the callback gets the caller's
    // reason, and its layer is scrolled into view.
    for (auto& other : bars)
        other->deselect();
    bar->select();
    current = bar;
    selection = { bar };
    if (auto* c = callback())
        c->selectionChanged (reason);
    if (owner != nullptr)
        owner->scrollToLayer (split->layer);
}

std::shared_ptr<SignControl> ViewComponent::findBar (const SplitGroup* split) const
{
    // Matches by split pointer identity; returns null when no bar shows that split.
    for (const auto& bar : bars)
        if (bar->split.get() == split)
            return bar;
    return nullptr;
}

void ViewComponent::setSelection (SignControlList newSelection, std::shared_ptr<SignControl> newCurrent)
{
    // Sets the lists only: callers mark the bars and report the change themselves.
    selection = std::move (newSelection);
    current = std::move (newCurrent);
}

// --- Selection ---------------------------------------------------------------------------------

void ViewComponent::markAllSelected()
{
    for (auto& bar : bars)
        bar->select();
}

void ViewComponent::markNoneSelected()
{
    for (auto& bar : bars)
        bar->deselect();
}

void ViewComponent::selectAllSplits()
{
    markAllSelected();
    selection = bars;
    // An existing current bar is kept; without one, the first bar becomes current.
    if (current == nullptr && ! bars.empty())
        current = bars.front();
    reportSelection();
}

void ViewComponent::selectFirstSplit()
{
    if (bars.empty())
        return;
    markNoneSelected();
    bars.front()->select();
    setSelection ({ bars.front() }, bars.front());
    reportSelection();
}

// Selects exactly the bars whose split is in the list and makes no report. Current is set only
// when currentSplit is among the selected bars, and is otherwise left null.
void ViewComponent::setSplits (const std::vector<std::shared_ptr<SplitGroup>>& splits,
                               const std::shared_ptr<SplitGroup>& currentSplit)
{
    selection.clear();
    current.reset();
    for (auto& bar : bars)
    {
        if (std::find (splits.begin(), splits.end(), bar->split) != splits.end())
        {
            bar->select();
            selection.push_back (bar);
        }
        else
            bar->deselect();
    }
    if (currentSplit != nullptr)
        for (auto& bar : selection)
            if (bar->split == currentSplit)
            {
                current = bar;
                break;
            }
}

void ViewComponent::selectLayer (int layer)
{
    SignControlList chosen;
    for (auto& bar : bars)
    {
        if (bar->split->layer == layer)
        {
            bar->select();
            chosen.push_back (bar);
        }
        else
            bar->deselect();
    }
    // The current bar stays current if it is in this layer; otherwise the layer's first bar is
    // current, or none for an empty layer.
    auto newCurrent = std::find (chosen.begin(), chosen.end(), current) != chosen.end() ? current : nullptr;
    if (newCurrent == nullptr && ! chosen.empty())
        newCurrent = chosen.front();
    setSelection (std::move (chosen), std::move (newCurrent));
    reportSelection();
}

void ViewComponent::deleteSelectedSplits()
{
    std::vector<std::shared_ptr<SplitGroup>> removed;
    // Walks backward so that each erase leaves the lower indices valid. Every removed bar is
    // unlinked from its neighbours first. The split set is not changed here; the callback gets the
    // removed splits, in reverse bar order.
    for (auto i = bars.size(); i-- > 0;)
    {
        auto bar = bars[i];
        if (bar->selected == 0)
            continue;
        removeChildComponent (bar.get());
        if (bar->prev != nullptr)
            bar->prev->next = bar->next;
        if (bar->next != nullptr)
            bar->next->prev = bar->prev;
        bar->prev = bar->next = nullptr;
        bars.erase (bars.begin() + (std::ptrdiff_t) i);
        removed.push_back (bar->split);
    }
    selection.clear();
    current.reset();
    if (auto* c = callback())
        c->splitsRemoved (removed);
}

void ViewComponent::rightClickBar (SignControl& bar)
{
    if (bar.selected != 0)
        return; // a multiple selection survives a right click
    markNoneSelected();
    bar.select();
    auto shared = sharedBar (bar);
    setSelection ({ shared }, shared);
    reportSelection();
}

void ViewComponent::clickBar (SignControl& bar, bool ctrl)
{
    auto shared = sharedBar (bar);
    if (shared == nullptr)
        return;
    // Without ctrl the bar becomes the only selection. With ctrl an unselected bar is added and
    // made current, and a selected one is dropped, with current moving to the first bar left when
    // the dropped bar was current.
    auto chosen = selection;
    auto newCurrent = current;
    if (! ctrl)
    {
        markNoneSelected();
        bar.select();
        chosen = { shared };
        newCurrent = shared;
    }
    else if (bar.selected == 0)
    {
        bar.select();
        chosen.push_back (shared);
        newCurrent = shared;
    }
    else
    {
        bar.deselect();
        chosen.erase (std::remove (chosen.begin(), chosen.end(), shared), chosen.end());
        if (newCurrent == shared)
            newCurrent = chosen.empty() ? nullptr : chosen.front();
    }
    setSelection (std::move (chosen), std::move (newCurrent));
    reportSelection();
}

// --- Rubber band -------------------------------------------------------------------------------

void ViewComponent::mouseDown (const juce::MouseEvent& e)
{
    // Only a left press without the right button starts the rubber band.
    if (! isEnabled() || ! e.mods.isLeftButtonDown() || e.mods.isRightButtonDown())
        return;
    lassoActive = 1;
    lassoStart = lassoEnd = e.position;
}

void ViewComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled() || lassoActive == 0 || ! e.mods.isLeftButtonDown())
        return;
    lassoEnd = e.position;
    // The band is kept normalised, whichever way the pointer moves from the start.
    lasso.setBounds ((int) juce::jmin (lassoStart.x, lassoEnd.x), (int) juce::jmin (lassoStart.y, lassoEnd.y),
                     (int) std::abs (lassoEnd.x - lassoStart.x), (int) std::abs (lassoEnd.y - lassoStart.y));
}

void ViewComponent::mouseUp (const juce::MouseEvent& e)
{
    if (! isEnabled() || lassoActive == 0)
        return;
    lassoActive = 0;
    lasso.setBounds (0, 0, 0, 0);
    lassoEnd = e.position;
    const int top = (int) juce::jmin (lassoStart.y, lassoEnd.y), bottom = (int) juce::jmax (lassoStart.y, lassoEnd.y);
    const float left = juce::jmin (lassoStart.x, lassoEnd.x), right = juce::jmax (lassoStart.x, lassoEnd.x);
    // Every limit is included: a release without movement meets the bar under it.
    const auto meets = [&] (const SignControl& b)
    {
        return b.getBottom() >= top && b.getY() <= bottom && (float) b.getRight() >= left && (float) b.getX() <= right;
    };
    const auto holdsRelease = [&] (const SignControl& b)
    {
        return (float) b.getX() <= lassoEnd.x && lassoEnd.x <= (float) b.getRight() && (float) b.getY() <= lassoEnd.y
               && lassoEnd.y <= (float) b.getBottom();
    };
    const bool ctrl = e.mods.isCtrlDown();
    SignControlList chosen;
    for (auto& bar : bars)
    {
        // With ctrl, bars the band meets flip and all others keep their state. Without ctrl, the
        // band is the whole new selection.
        const bool inBand = meets (*bar);
        if (ctrl && inBand)
        {
            if (bar->selected != 0)
                bar->deselect();
            else
                bar->select();
        }
        else if (! ctrl)
        {
            if (inBand)
                bar->select();
            else
                bar->deselect();
        }
        if (bar->selected != 0)
            chosen.push_back (bar);
    }
    // Current becomes the last chosen bar, in bar order, that contains the release point; failing
    // that, the first chosen bar.
    std::shared_ptr<SignControl> newCurrent = chosen.empty() ? nullptr : chosen.front();
    for (auto& bar : chosen)
        if (holdsRelease (*bar))
            newCurrent = bar;
    setSelection (std::move (chosen), std::move (newCurrent));
    reportSelection();
}

void ViewComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Only a double click in the layer-number column selects every split.
    if (isEnabled() && e.position.x < (float) x0())
        selectAllSplits();
}

// --- Editing -----------------------------------------------------------------------------------

int ViewComponent::nearestZoneLeft (float x, int to) const
{
    // Scans keys from 1 up to `to` and stops at the first key farther from x than the best so far,
    // which assumes zone lefts grow with the key. A tie keeps the lower key, and an x exactly on
    // key 60's zone left gives 60.
    int best = 1;
    float distance = std::abs (keyZoneLeft (1) - x);
    for (int k = 2; k <= to; ++k)
    {
        const float d = std::abs (keyZoneLeft (k) - x);
        if (d >= distance)
            break;
        best = k;
        distance = d;
    }
    return best;
}

int ViewComponent::keyAtLeftEdge (const SignControl& bar) const
{
    // Zone edges are measured without xOffset, and the search stops at the bar's high key, so a
    // left edge never snaps past it.
    return nearestZoneLeft ((float) (bar.getX() - xOffset), bar.split->keyHigh());
}

// Mirrors nearestZoneLeft for the right edge, scanning down from 127 and stopping at the bar's low
// key.
int ViewComponent::keyAtRightEdge (const SignControl& bar) const
{
    const float x = (float) (bar.getRight() - xOffset);
    int best = 127;
    float distance = std::abs (keyZoneRight (127) - x);
    for (int k = 126; k >= bar.split->keyLow(); --k)
    {
        const float d = std::abs (keyZoneRight (k) - x);
        if (d >= distance)
            break;
        best = k;
        distance = d;
    }
    return best;
}

void ViewComponent::applyLeftEdge (SignControl& bar)
{
    if (bar.drumMode)
        return;
    // Drum bars keep their range. layoutBar then snaps the bar exactly onto the chosen key's zone.
    bar.split->setKeyLow (keyAtLeftEdge (bar));
    layoutBar (bar);
}

void ViewComponent::applyRightEdge (SignControl& bar)
{
    if (bar.drumMode)
        return;
    bar.split->setKeyHigh (keyAtRightEdge (bar));
    layoutBar (bar);
}

void ViewComponent::dropBar (SignControl& bar)
{
    auto split = bar.split;
    // The target row rounds the bar's y to the nearest row, limited to the model's layers. For
    // example, y = 25 with rowHeight 40 gives 0.625 + 0.5, which truncates to layer 1.
    const int target = juce::jlimit (0, R8iInfoUse::layerCount - 1, (int) ((float) bar.getY() / (float) rowHeight + 0.5f));
    // Without a split set, or when the split is not found in its layer's list, the bar just snaps
    // back to its split's place.
    if (splitSet == nullptr)
    {
        layoutBar (bar);
        return;
    }
    auto& oldList = splitSet->layers[split->layer];
    auto& targetList = splitSet->layers[(size_t) target];
    const auto at = std::find (oldList.begin(), oldList.end(), split);
    if (at == oldList.end())
    {
        layoutBar (bar);
        return;
    }
    if (bar.drumMode)
    {
        // A drum split moves only into an empty layer; otherwise it snaps back.
        if (targetList.empty())
        {
            oldList.erase (at);
            split->layer = (uint8_t) target;
            split->renumberRecords();
            targetList.push_back (split);
        }
        layoutBar (bar);
        return;
    }

    // The new range starts at raw low k-1 and keeps the distance between stored high and raw low.
    // For example, a raw low of 39 and high of 50 dropped at k = 61 give 60 and 71.
    const int k = nearestZoneLeft ((float) (bar.getX() - xOffset), 127);
    const int storedLow = split->keyLowRaw(), storedHigh = split->keyHigh();
    int low = k - 1;
    int high = storedHigh - storedLow + k - 1;
    const auto oldPosition = at - oldList.begin();
    // The split leaves its list before the search, so its own range cannot block the space it is
    // moving within or out of.
    oldList.erase (at);
    const int position = findFreeKeyRanges (targetList, low, high, true);
    // With no free place (a negative result) the split goes back into its old list at its old
    // index and keeps its range. Otherwise it takes the target layer, new range and returned
    // position.
    if (position < 0)
        oldList.insert (oldList.begin() + oldPosition, split);
    else
    {
        split->layer = (uint8_t) target;
        split->renumberRecords();
        split->setKeyLowRaw (low);
        split->setKeyHigh (high);
        targetList.insert (targetList.begin() + position, split);
    }
    layoutBar (bar);
}

// Cuts the bar out of its old chain, then links it between the nearest bars left and right of it
// in the row it now sits in. It runs after dropBar, so the bar's y already shows its new layer.
void ViewComponent::relinkBar (SignControl& bar)
{
    if (bar.prev != nullptr)
        bar.prev->next = bar.next;
    if (bar.next != nullptr)
        bar.next->prev = bar.prev;
    SignControl* left = nullptr;
    SignControl* right = nullptr;
    for (auto& other : bars)
    {
        if (other.get() == &bar || other->getY() != bar.getY())
            continue;
        if (other->getX() < bar.getX() && (left == nullptr || other->getX() > left->getX()))
            left = other.get();
        if (other->getX() > bar.getX() && (right == nullptr || other->getX() < right->getX()))
            right = other.get();
    }
    bar.prev = left;
    bar.next = right;
    if (left != nullptr)
        left->next = &bar;
    if (right != nullptr)
        right->prev = &bar;
}

void ViewComponent::showEdgeHint (const juce::String& text, int x, int y, const juce::String& side)
{
    auto* c = callback();
    if (c == nullptr || owner == nullptr)
        return;
    // The hint position is given to the callback in the owner's coordinates rather than the
    // view's.
    const auto at = owner->getLocalPoint (this, juce::Point<int> (x, y));
    c->showHint (text, at.x, at.y, side);
}

bool ViewComponent::transposeSelectedSplits (int semitones)
{
    // Bars move by d = -semitones keys while the stored transpose moves by +semitones. Nothing
    // changes unless every new transpose stays within -64..63.
    const int d = -semitones;
    for (auto& bar : selection)
    {
        const int t = bar->split->transpose() + semitones;
        if (t < -64 || t > 63)
            return false;
    }
    auto sorted = selection;
    std::stable_sort (sorted.begin(), sorted.end(),
                      [] (const auto& a, const auto& b) { return a->split->keyLow() < b->split->keyLow(); });

    // Only the outermost bar of a selected block meets an unselected neighbour.
    if (d > 0)
    {
        for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
        {
            const auto* right = (*it)->next;
            if (right != nullptr && right->selected != 0)
                continue;
            if ((right != nullptr && (*it)->split->keyHigh() + d >= right->split->keyLow()) || (*it)->split->keyHigh() + d > 127)
                return false;
        }
    }
    else
    {
        for (auto& bar : sorted)
        {
            const auto* left = bar->prev;
            if (left != nullptr && left->selected != 0)
                continue;
            if (bar->split->keyLow() + d < 1 || (left != nullptr && left->split->keyHigh() >= bar->split->keyLow() + d))
                return false;
        }
    }

    for (auto& bar : sorted)
        bar->split->setTranspose (bar->split->transpose() + semitones);
    // Each bar is placed at its new key's zone before dropBar, so dropBar's nearest-key search
    // finds low + d and re-inserts the split in the same layer. Every moved split is reported on
    // its own.
    const auto move = [&] (SignControl& bar)
    {
        auto split = bar.split;
        const int low = split->keyLow(), high = split->keyHigh();
        bar.setTopLeftPosition ((int) (keyZoneLeft (low + d) + (float) xOffset), bar.getY());
        split->setKeyLow (low + d);
        split->setKeyHigh (high + d);
        dropBar (bar);
        if (auto* c = callback())
            c->splitChanged (split);
    };
    // Bars move starting from the side they move toward, so each one lands in space its leading
    // neighbour has already left.
    if (d > 0)
        for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
            move (**it);
    else
        for (auto& bar : sorted)
            move (*bar);
    return true;
}

// --- Marks ---------------------------------------------------------------------------------------

void ViewComponent::markNote (int note, int velocity)
{
    // Every bar is asked; each one decides from its own range, velocity range and key-off state
    // whether to show the note.
    for (auto& bar : bars)
        bar->markNote (note, velocity);
}

void ViewComponent::unmarkNote (int note)
{
    for (auto& bar : bars)
        bar->unmarkNote (note);
}

void ViewComponent::markReleasedNote (int note, int velocity)
{
    for (auto& bar : bars)
        bar->markReleasedNote (note, velocity);
}

void ViewComponent::clearNoteMarks()
{
    for (auto& bar : bars)
        bar->marks.clear();
}

void ViewComponent::placeMark (NotePlayMarkCtrl& mark, SignControl& bar)
{
    // A drum mark covers the whole bar; a key mark covers the note's zone, turned into
    // bar-relative x by subtracting the bar's left.
    if (bar.drumMode)
        mark.setBounds (bar.getLocalBounds());
    else
        mark.setBounds ((int) (keyZoneLeft (mark.note) + (float) xOffset) - bar.getX(), 0,
                        (int) (keyZoneRight (mark.note) - keyZoneLeft (mark.note)), bar.getHeight());
    bar.addAndMakeVisible (mark);
}

void ViewComponent::paint (juce::Graphics& g)
{
    const int left = x0();
    // With no split set, a translated hint is drawn over the bar area.
    if (splitSet == nullptr)
    {
        g.setColour (juce::Colour (hintColour));
        g.setFont (createAppFont (22.0f));
        g.drawFittedText (LanguageManager::getInstance()->translate ("Voice_Drum_key0_Disable_Hint"),
                          { left + 2, 0, getWidth() - left - 4, getHeight() }, juce::Justification::centredTop, 6, 0.0f);
    }
    g.setColour (juce::Colour (columnColour));
    g.fillRect (0, 0, left, getHeight());
    // A 1-pixel line at x0-1 separates the number column, and one line marks the top of each row.
    g.setColour (juce::Colour (lineColour));
    if (getHeight() > 0)
        g.fillRect (left - 1, 0, 1, getHeight());
    if (left > 0)
        for (int i = 0; i < layerCount; ++i)
            g.fillRect (0, i * rowHeight, left, 1);
}

// --- SignControlsComponent -------------------------------------------------------------------------

SignControlsComponent::SignControlsComponent (SignCallback* signCallback) : callback (signCallback) {}

// The view is a member, so it is detached from the viewport without being deleted.
SignControlsComponent::~SignControlsComponent() { viewport.setViewedComponent (nullptr, false); }

void SignControlsComponent::layoutRows (int layerCount, VoiceKeyboard* keyboard, bool drumMode)
{
    // The owner is set before any bar can be created, since createBar hands it to each bar. The
    // view is sized before initialise, which splits this height among the layer labels and
    // measures x0.
    view.owner = this;
    viewport.setViewedComponent (&view, false);
    addAndMakeVisible (viewport);
    viewport.setBounds (getLocalBounds());
    viewport.setScrollBarThickness (4);
    auto& bar = viewport.getVerticalScrollBar();
    bar.setColour (juce::ScrollBar::thumbColourId, juce::Colour (labelTextColour));
    bar.setColour (juce::ScrollBar::trackColourId,
                   getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    // The width leaves room for the 4-pixel scroll bar.
    view.setBounds (0, 0, getWidth() - 4, layerCount * ViewComponent::rowHeight);
    view.initialise (layerCount, keyboard, drumMode);
    viewport.setViewPosition (viewport.getViewPositionX(), 0);
}

void SignControlsComponent::scrollToLayer (int layer)
{
    const int top = layer * ViewComponent::rowHeight, bottom = top + ViewComponent::rowHeight;
    const int start = viewport.getViewPositionY(), end = start + viewport.getViewHeight();
    // Scrolls as little as needed: to the row's top when that is above the view, or until its
    // bottom shows when it lies below.
    if (start > top)
        viewport.setViewPosition (viewport.getViewPositionX(), top);
    else if (bottom > end)
        viewport.setViewPosition (viewport.getViewPositionX(), bottom - viewport.getViewHeight());
}

bool SignControlsComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Takes exactly one existing file with a .wav extension in any case, given as an absolute
    // path, and only when a split set is loaded.
    if (files.size() != 1 || view.getSplitSet() == nullptr)
        return false;
    const auto& path = files[0];
    // A path whose attributes cannot be read counts as a folder.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return false;
    const juce::File file (path);
    if (! file.existsAsFile())
        return false;
    return file.getFileExtension().toLowerCase() == ".wav";
}

void SignControlsComponent::filesDropped (const juce::StringArray& files, int, int)
{
    // Only the first path goes on; the drag test has already limited drops to one file.
    if (callback != nullptr && ! files.isEmpty())
        callback->wavFileDropped (files[0]);
}

void SignControlsComponent::resetCurrentIfNoSelection()
{
    // When nothing is selected, the first bar becomes selected and current, and that is reported.
    if (view.getSelectedSplits().empty())
        view.selectFirstSplit();
}

void SignControlsComponent::paint (juce::Graphics& g)
{
    // Draws a 1-pixel line along the top and down the right side.
    g.setColour (juce::Colour (0xFF3E3E3E));
    if (getWidth() > 0)
        g.fillRect (0, 0, getWidth(), 1);
    if (getHeight() > 0)
        g.fillRect (getWidth() - 1, 0, 1, getHeight());
}
