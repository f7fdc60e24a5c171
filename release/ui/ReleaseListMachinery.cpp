/*
 * Implements the shared list behaviour: a drag handle that sends left-button presses to its
 * DragDelegate and other presses to its parent, the context-menu callback and placement, the
 * totals tooltip, and ReleaseGridList. The list starts its auto-scroll worker in the constructor,
 * and the worker posts scrollStep calls back to the message thread while a drag rests near an
 * edge. A drag runs dragStarted, then dragMoved on each move, then dragEnded. dragEnded either
 * snaps the cells back to their grid places or sorts them by position and hands the new order to
 * the subclass.
 */
#include "release/ui/ReleaseListMachinery.h"

// --- DragComponent ---------------------------------------------------------------------

DragComponent::DragComponent() { setWantsKeyboardFocus (false); }

void DragComponent::mouseEnter (const juce::MouseEvent&) { setMouseCursor (juce::MouseCursor::DraggingHandCursor); }

// Hands the cursor back to the parent's cursor, or to the default cursor when there is no parent.
void DragComponent::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (getParentComponent() != nullptr ? getParentComponent()->getMouseCursor() : juce::MouseCursor());
}

namespace
{
// The handle's three press events: the delegate with the left button held,
// else the parent, and nothing with the left button but no delegate.
template <typename ToDelegate, typename ToParent>
void routePress (DragComponent& handle, const juce::MouseEvent& e, ToDelegate toDelegate, ToParent toParent)
{
    // Only the left button reaches the delegate; other presses go to the parent, with the event
    // converted into the parent's coordinates.
    if (e.mods.isLeftButtonDown())
    {
        if (handle.dragDelegate != nullptr)
            toDelegate (*handle.dragDelegate, e);
    }
    else if (auto* parent = handle.getParentComponent())
        toParent (*parent, e.getEventRelativeTo (parent));
}
} // namespace

void DragComponent::mouseDown (const juce::MouseEvent& e)
{
    routePress (*this, e, [] (DragDelegate& d, const juce::MouseEvent& m) { d.dragStarted (m); },
                [] (juce::Component& p, const juce::MouseEvent& m) { p.mouseDown (m); });
}

void DragComponent::mouseDrag (const juce::MouseEvent& e)
{
    routePress (*this, e, [] (DragDelegate& d, const juce::MouseEvent& m) { d.dragMoved (m); },
                [] (juce::Component& p, const juce::MouseEvent& m) { p.mouseDrag (m); });
}

void DragComponent::mouseUp (const juce::MouseEvent& e)
{
    routePress (*this, e, [] (DragDelegate& d, const juce::MouseEvent& m) { d.dragEnded (m); },
                [] (juce::Component& p, const juce::MouseEvent& m) { p.mouseUp (m); });
}

void DragComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Double-clicks skip the delegate, whatever the button, and go to the parent if there is one.
    if (auto* parent = getParentComponent())
        parent->mouseDoubleClick (e.getEventRelativeTo (parent));
}

bool DragComponent::keyPressed (const juce::KeyPress& key)
{
    // With no parent, the key is not consumed.
    return getParentComponent() != nullptr && getParentComponent()->keyPressed (key);
}

// --- menuCallBack, TooltipComponent ----------------------------------------------------

void menuCallBack::modalStateFinished (int returnValue)
{
    if (function)
        function (returnValue);
}

juce::PopupMenu::Options menuOptionsAt (const juce::MouseEvent& e)
{
    // Without an area the framework puts the menu beside the pointer, to its
    // left on the right half of the screen; an area of one pixel at the
    // pointer puts its corner there.
    const auto at = e.getScreenPosition();
    return juce::PopupMenu::Options().withTargetScreenArea ({ at.x, at.y, 1, 1 });
}

TooltipComponent::TooltipComponent() { setInterceptsMouseClicks (true, false); }

void TooltipComponent::setHintKeys (const juce::StringArray& keys) { hintKeys = keys; }

void TooltipComponent::setNumbers (const juce::Array<int>& values) { numbers = values; }

// The tooltip is rebuilt on every repaint, so new numbers or a new language show after the next
// repaint.
void TooltipComponent::paint (juce::Graphics&) { setTooltip (numberedHintText (hintKeys, numbers)); }

// --- The auto-scroll worker --------------------------------------------------------------

// Reads only the list's atomics and posts through the list's own posting,
// which holds the list weakly; the list joins it before it frees anything.
class ReleaseGridList::AutoScrollWorker : public juce::Thread
{
public:
    AutoScrollWorker (ReleaseGridList& list, std::function<void()> post)
        : juce::Thread ("Release list auto-scroll"), list (list), post (std::move (post))
    {
    }

    void run() override
    {
        AutoScrollPacer pacer;
        while (! list.stopAutoScroll.load() && ! threadShouldExit())
        {
            // wait returns early when notified, which lets stopAutoScrollWorker end the worker
            // without sitting out a full interval.
            wait (AutoScrollPacer::passMilliseconds);
            // A step is posted only when the pacer allows this pass, a drag is running and the
            // pointer sits in an edge zone.
            if (pacer.pass() && list.autoScrollDirection.load() != 0 && list.dragging.load())
                post();
        }
    }

private:
    ReleaseGridList& list;
    std::function<void()> post;
};

// --- ReleaseGridList -------------------------------------------------------------------

ReleaseGridList::ReleaseGridList (juce::Viewport* view, const ListGrid& listGrid)
    : viewport (view), grid (listGrid), columns (listGrid.columns)
{
    // The band is an outline and the drop marker is filled; neither takes clicks, so presses still
    // reach the cells beneath them.
    lassoRect.colour = 0xFFBC3D59;
    lassoRect.filled = 0;
    lassoRect.setInterceptsMouseClicks (false, false);
    dropMarker.colour = 0xFF2CB472;
    dropMarker.filled = 1;
    dropMarker.setInterceptsMouseClicks (false, false);

    // Made here, on the message thread: the worker only copies the function.
    worker = std::make_unique<AutoScrollWorker> (*this, [this] { postScrollStep(); });
    worker->startThread();
}

ReleaseGridList::~ReleaseGridList() { stopAutoScrollWorker(); }

void ReleaseGridList::stopAutoScrollWorker()
{
    // Set first, so the worker's loop condition is already false when it wakes.
    stopAutoScroll = true;
    if (worker != nullptr)
    {
        worker->signalThreadShouldExit();
        worker->notify();
        // A timeout of -1 waits as long as the thread takes, so no pass runs after this returns.
        worker->stopThread (-1);
    }
}

void ReleaseGridList::postScrollStep()
{
    // A SafePointer copy is only a reference count: safe to take on the worker.
    juce::MessageManager::callAsync ([self = juce::Component::SafePointer<ReleaseGridList> (this)] {
        if (auto* list = self.getComponent())
            list->scrollStep();
    });
}

void ReleaseGridList::scrollStep()
{
    const int direction = autoScrollDirection.load();
    // A direction of 0 means the drag has ended or left the edge zones since the step was posted.
    if (direction == 0 || viewport == nullptr)
        return;
    // The synchronous notification moves the view before the pointer is converted below.
    viewport->getVerticalScrollBar().moveScrollbarInSteps (direction, juce::sendNotificationSync);
    if (grabbedCell != nullptr)
        followPointer (getLocalPoint (nullptr, juce::Desktop::getMousePosition()));
}

int ReleaseGridList::compareCells (int a, int b) const
{
    // Cells are ordered by where they now sit, not by their index.
    const auto ra = cellAt (a)->getBounds(), rb = cellAt (b)->getBounds();
    return positionOrder ({ ra.getX(), ra.getY(), ra.getWidth(), ra.getHeight() },
                          { rb.getX(), rb.getY(), rb.getWidth(), rb.getHeight() });
}

void ReleaseGridList::beginLasso (juce::Point<float> at)
{
    lassoStart = lassoEnd = at;
    lassoActive = true;
}

void ReleaseGridList::stretchLasso (juce::Point<float> to)
{
    lassoEnd = to;
    const auto r = lassoBounds (lassoStart.x, lassoStart.y, lassoEnd.x, lassoEnd.y);
    lassoRect.setBounds (r.x, r.y, r.width, r.height);
}

std::vector<bool> ReleaseGridList::endLasso()
{
    lassoActive = false;
    // Zero bounds hide the band; lassoStart and lassoEnd keep the final corners for the hit test.
    lassoRect.setBounds (0, 0, 0, 0);
    std::vector<bool> hits;
    // One flag per cell in cellAt order, so hits[i] belongs to cell i.
    for (int i = 0; i < cellCount(); ++i)
    {
        const auto b = cellAt (i)->getBounds();
        hits.push_back (lassoHits ({ b.getX(), b.getY(), b.getWidth(), b.getHeight() }, lassoStart.x, lassoStart.y,
                                   lassoEnd.x, lassoEnd.y));
    }
    return hits;
}

void ReleaseGridList::placeCells()
{
    for (int i = 0; i < cellCount(); ++i)
    {
        const auto r = grid.cellBounds (i);
        auto* cell = cellAt (i);
        cell->setBounds (r.x, r.y, r.width, r.height);
        cell->setAlpha (1.0f);
    }
}

int ReleaseGridList::cellIndexOf (const juce::Component* component) const
{
    // Climbs from a handle, or anything inside a cell, up to the list's direct child; a component
    // outside the list climbs to null and gives -1.
    while (component != nullptr && component->getParentComponent() != this)
        component = component->getParentComponent();
    for (int i = 0; component != nullptr && i < cellCount(); ++i)
        if (cellAt (i) == component)
            return i;
    return -1;
}

void ReleaseGridList::dragStarted (const juce::MouseEvent& e)
{
    dragging = true;
    pressPoint = e.getEventRelativeTo (this).getPosition();
    const int grabbed = cellIndexOf (e.eventComponent);
    // A press outside every cell leaves no grabbed cell; dragEnded then puts everything back in
    // place.
    grabbedCell = grabbed >= 0 ? cellAt (grabbed) : nullptr;
    ghostCells.clear();
    for (int i = 0; i < cellCount(); ++i)
    {
        if (! isCellSelected (i))
            continue;
        auto* cell = cellAt (i);
        // The ghost stays at the cell's old place while the half-transparent cell moves above it.
        auto ghost = makeGhost (i);
        ghost->setBounds (cell->getBounds());
        addAndMakeVisible (*ghost);
        ghostCells.push_back (std::move (ghost));
        // Above its ghost.
        cell->toFront (false);
        cell->setAlpha (0.5f);
    }
}

void ReleaseGridList::dragMoved (const juce::MouseEvent& e)
{
    if (viewport != nullptr)
    {
        // The edge test uses viewport coordinates, because the zones lie at the visible top and
        // bottom.
        const auto inViewport = viewport->getLocalPoint (e.eventComponent, e.position);
        autoScrollDirection = autoScrollDirectionFor ((int) inViewport.y, viewport->getHeight());
    }
    lastPoint = e.getEventRelativeTo (this).getPosition();
    // The scroll direction and lastPoint are updated even without a drag; the marker and cells are
    // not.
    if (! dragging.load())
        return;
    const auto place = grid.dropPlace (lastPoint.x, lastPoint.y, cellCount());
    const auto m = grid.markerBounds (place);
    dropMarker.setBounds (m.x, m.y, m.width, m.height);
    // Added once as a hidden child, then shown and raised over the cells on each move.
    if (dropMarker.getParentComponent() != this)
        addChildComponent (dropMarker);
    dropMarker.setVisible (true);
    dropMarker.toFront (false);
    // A disabled list or a held right button moves the marker but not the cells.
    if (isEnabled() && ! e.mods.isRightButtonDown())
        followPointer (lastPoint);
}

void ReleaseGridList::followPointer (juce::Point<int> at)
{
    if (grabbedCell == nullptr)
        return;
    const auto before = grabbedCell->getPosition();
    grabbedCell->setCentrePosition (at);
    // The shift is taken from the position actually set, so each other selected cell keeps its
    // offset from the grabbed one.
    const auto shift = grabbedCell->getPosition() - before;
    for (int i = 0; i < cellCount(); ++i)
    {
        auto* cell = cellAt (i);
        if (cell == grabbedCell || ! isCellSelected (i))
            continue;
        cell->setTopLeftPosition (cell->getPosition() + shift);
        cell->setAlpha (0.5f);
    }
}

void ReleaseGridList::dragEnded (const juce::MouseEvent& e)
{
    dropMarker.setVisible (false);
    dragging = false;
    autoScrollDirection = 0;
    ghostCells.clear();

    const auto at = e.getEventRelativeTo (this).getPosition();
    auto* grabbed = grabbedCell;
    grabbedCell = nullptr;
    // A move too small for movesCells, or a drag without a grabbed cell, puts every cell back at
    // its grid place and keeps the order.
    if (! grid.movesCells (at.x - pressPoint.x, at.y - pressPoint.y) || grabbed == nullptr)
    {
        placeCells();
        return;
    }
    // Every dragged cell lands where the grabbed one is; the order then puts
    // them, in their own order, at the drop place.
    const auto landing = grabbed->getBounds();
    for (int i = 0; i < cellCount(); ++i)
        if (isCellSelected (i))
        {
            cellAt (i)->setBounds (landing);
            if (dimsDroppedCells())
                cellAt (i)->setAlpha (0.5f);
        }
    applyCellOrder (stableOrder (cellCount(), [this] (int a, int b) { return compareCells (a, b); }));
}
