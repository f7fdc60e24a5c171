#pragma once
// What the Release page's two lists share: the drag handle on a selected cell
// and its delegate, the rubber band, drag-to-reorder with ghosts and a drop
// marker, the auto-scroll worker, the pop-up menu callback and the tooltip
// component of the page's totals. The rules (places, hits, order) are in
// release/model/ReleaseListLayout.h.
#include "release/model/ReleaseListLayout.h"
#include "voice/sample/SplitView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// Told by a cell's drag handle; each operation does nothing by default.
class DragDelegate
{
public:
    virtual void dragMoved (const juce::MouseEvent&) {}
    virtual void dragEnded (const juce::MouseEvent&) {}
    virtual void dragStarted (const juce::MouseEvent&) {}

protected:
    ~DragDelegate() = default;
};

// The handle a selected cell shows: a left-button press, drag and release go
// to the delegate (none set: nothing happens); other presses go to the parent.
class DragComponent : public juce::Component
{
public:
    DragComponent();

    DragDelegate* dragDelegate = nullptr;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
};

// Hands the chosen item of an asynchronous pop-up menu (0: dismissed) to its
// function. The menu deletes it after use.
class menuCallBack : public juce::ModalComponentManager::Callback
{
public:
    explicit menuCallBack (std::function<void (int)> chosen = {}) : function (std::move (chosen)) {}
    void modalStateFinished (int returnValue) override;

    std::function<void (int)> function;
};

// The options of a list's context menu: it opens at the pointer of the click
// e, its top-left corner there, whichever half of the screen the click was
// on (above the pointer when no room is left below it; the screen's edges
// push it back inside).
juce::PopupMenu::Options menuOptionsAt (const juce::MouseEvent& e);

// Draws nothing; its tooltip lists numbered hints ("012 Voices"), one a line.
class TooltipComponent : public juce::Component, public juce::SettableTooltipClient
{
public:
    TooltipComponent();

    void setHintKeys (const juce::StringArray& keys);
    void setNumbers (const juce::Array<int>& values);
    // Rebuilds the tooltip from the lists in the current language.
    void paint (juce::Graphics&) override;

private:
    juce::StringArray hintKeys;
    juce::Array<int> numbers;
};

// A grid of cells in a viewport with the rubber band, drag-to-reorder and
// auto-scroll. The cells are children of the list; the subclass owns them,
// keeps their order and commits a new one. Message thread, except the
// auto-scroll worker, which reads three atomics and posts.
class ReleaseGridList : public juce::Component, public DragDelegate
{
public:
    ReleaseGridList (juce::Viewport* viewport, const ListGrid& grid);
    ~ReleaseGridList() override;

    // --- DragDelegate -----------------------------------------------------------------------
    void dragStarted (const juce::MouseEvent& e) override;
    void dragMoved (const juce::MouseEvent& e) override;
    void dragEnded (const juce::MouseEvent& e) override;

    // The scroll step the worker asks for: nothing when no drag rests near an edge.
    void scrollStep();
    // What the worker posts: a scroll step that does nothing once the list is gone.
    void postScrollStep();
    // Ends the worker and waits for it; a subclass calls it before freeing anything.
    void stopAutoScrollWorker();

    // For the page's tests and pictures.
    bool isLassoActive() const { return lassoActive; }
    bool isDragging() const { return dragging.load(); }
    int getAutoScrollDirection() const { return autoScrollDirection.load(); }
    const RectangleComp& getLassoRect() const { return lassoRect; }
    const RectangleComp& getDropMarker() const { return dropMarker; }
    int getGhostCount() const { return (int) ghostCells.size(); }
    juce::Component* getGrabbedCell() const { return grabbedCell; }
    juce::Viewport* getViewport() const { return viewport; }
    const ListGrid& getGrid() const { return grid; }
    int getColumns() const { return columns; }

protected:
    // The cells in display order.
    virtual int cellCount() const = 0;
    virtual juce::Component* cellAt (int index) const = 0;
    virtual bool isCellSelected (int index) const = 0;
    // A new ghost of the cell, shown selected (owned by the list from here).
    virtual std::unique_ptr<juce::Component> makeGhost (int index) = 0;
    // The cells put in this order (indices into the old order) and committed.
    virtual void applyCellOrder (const std::vector<int>& order) = 0;
    // Negative when cell a comes before cell b after a drop.
    virtual int compareCells (int a, int b) const;
    // Whether the dropped cells stay half transparent until they are placed.
    virtual bool dimsDroppedCells() const { return false; }

    // The rubber band: started at the point, stretched to it, ended.
    void beginLasso (juce::Point<float> at);
    void stretchLasso (juce::Point<float> to);
    // Ends the band; hit[i] tells whether cell i overlaps it.
    std::vector<bool> endLasso();

    // Every cell at the grid place of its index, fully opaque.
    void placeCells();
    // The cell holding this component (a handle or one of its parents), or -1.
    int cellIndexOf (const juce::Component* component) const;

    juce::Viewport* viewport;
    const ListGrid& grid;
    const int columns;

    bool lassoActive = false;
    juce::Point<float> lassoStart, lassoEnd;
    RectangleComp lassoRect, dropMarker;
    std::atomic<bool> dragging { false };
    juce::Point<int> pressPoint, lastPoint;
    juce::Component* grabbedCell = nullptr;
    std::vector<std::unique_ptr<juce::Component>> ghostCells;
    std::atomic<int> autoScrollDirection { 0 };
    std::atomic<bool> stopAutoScroll { false };

private:
    // Moves the grabbed cell's centre to the point and the other selected
    // cells by as much, half transparent.
    void followPointer (juce::Point<int> at);

    class AutoScrollWorker;
    std::unique_ptr<AutoScrollWorker> worker;
};
