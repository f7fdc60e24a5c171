#pragma once
// The split view of the sample page: the splits of the voice (or of the drum
// key being edited) as bars, one row per layer, over the key layout of the
// page's keyboard. A bar (SignControl) holds its split; the pages edit the
// splits of the selected bars and show the current bar's. The view reports
// to its owner through SignCallback. Message thread only.
#include "controls/VoiceKeyboard.h"
#include "voice/model/SplitGroup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class SignControl;
class SignControlsComponent;
class ViewComponent;

// What the split view reports.
class SignCallback
{
public:
    virtual ~SignCallback() = default;
    // The selection or the current bar changed (user actions pass 1).
    virtual void selectionChanged (int /*reason*/) {}
    // These splits left the view; the receiver takes them out of the voice.
    virtual void splitsRemoved (std::vector<std::shared_ptr<SplitGroup>> /*splits*/) {}
    // The view changed the key range or the layer of the split.
    virtual void splitChanged (std::shared_ptr<SplitGroup> /*split*/) {}
    virtual void wavFileDropped (juce::String /*path*/) {}
    // A hint at a point of the SignControlsComponent; side "Left" or "Right".
    virtual void showHint (juce::String /*text*/, int /*x*/, int /*y*/, juce::String /*side*/) {}
    virtual void hideHint() {}
};

using SignControlList = std::vector<std::shared_ptr<SignControl>>;

// A drag handle of a bar: "Left" and "Right" move an edge, any other name
// moves the whole bar (and a press without movement is a click).
class MyLabel : public juce::Label
{
public:
    explicit MyLabel (SignControl& bar);

    int minX = 0, maxX = 0, maxY = 0, minWidth = 0;
    juce::uint8 dragging = 0;
    juce::Rectangle<int> pressBounds;
    juce::Point<float> grabOffset;
    juce::MouseCursor hoverCursor;

    bool isLeftEdge() const { return getName() == "Left"; }
    bool isRightEdge() const { return getName() == "Right"; }

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}

private:
    SignControl& bar;
};

// The number of a row ("01".."40"); a press selects the row's splits.
class LayerNoLabel : public juce::Label
{
public:
    explicit LayerNoLabel (int number);

    const int layerNumber;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
};

// A plain rectangle, filled or outlined (the rubber band).
class RectangleComp : public juce::Component
{
public:
    juce::uint32 colour = 0xFFFFFFFF;
    juce::uint8 filled = 0;

    void paint (juce::Graphics& g) override;
};

// A played note shown darkened on a bar; a key-off mark deletes itself after
// its time-out.
class NotePlayMarkCtrl : public juce::Component, private juce::Timer
{
public:
    NotePlayMarkCtrl (int note, int velocity, SignControl& owner, int timeoutMs);
    ~NotePlayMarkCtrl() override;

    juce::uint8 note, velocity;
    bool isTimed() const { return isTimerRunning(); }

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;
    SignControl& owner;
};

// One split bar.
class SignControl : public juce::Component
{
public:
    static constexpr juce::uint32 normalColour = 0xFF2D9C64, keyOffColour = 0xFFBC3D59;
    // A selected bar's fill: each channel moved towards white.
    static juce::Colour selectedFill (juce::uint32 colour);

    SignControl (SignControlsComponent* owner, bool drumMode);
    ~SignControl() override;

    SignControl* prev = nullptr;
    SignControl* next = nullptr;
    juce::uint32 colour = normalColour;
    juce::OwnedArray<NotePlayMarkCtrl> marks;
    const bool drumMode;
    juce::uint8 selected = 0;
    SignControlsComponent* owner;
    std::shared_ptr<SplitGroup> split;

    // The colour from the split's key-off flag.
    void refreshColour();
    // Repaint only when the flag changes.
    void select();
    void deselect();

    // The bar's part of the played-note rules.
    void markNote (int note, int velocity);
    void unmarkNote (int note);
    void markReleasedNote (int note, int velocity);
    void removeMarksOf (int note);
    void removeMark (NotePlayMarkCtrl* mark);

    bool containsNote (int note) const;
    bool containsNote (int note, int velocity) const;
    bool isKeyOffBar() const { return split != nullptr && split->isKeyOff(); }

    MyLabel moveHandle { *this }, leftHandle { *this }, rightHandle { *this };
    ViewComponent* view() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SignControl)
};

// The scrolled content of the split view: rows, bars, selection, marks.
class ViewComponent : public juce::Component
{
public:
    static constexpr int rowHeight = 18;
    static constexpr int xOffset = 28;
    static constexpr int keyOffMarkMs = 3000;
    static constexpr juce::uint32 lineColour = 0xFF3E3E3E;

    ViewComponent();
    ~ViewComponent() override;

    SignControlsComponent* owner = nullptr;

    void initialise (int layerCount, VoiceKeyboard* keyboard, bool drumMode);

    // --- Geometry ------------------------------------------------------------------
    // The part of the keyboard a key owns (its button less what black
    // neighbours cover), in keyboard coordinates; add xOffset for the view.
    float keyZoneLeft (int key) const;
    float keyZoneRight (int key) const;
    // The left edge of key 1's zone in the view: the end of the row-number column.
    int x0() const;
    const juce::OwnedArray<LayerNoLabel>& getLayerLabels() const { return layerLabels; }
    const RectangleComp& getLasso() const { return lasso; }

    // --- Contents ---------------------------------------------------------------
    // Replaces the split set (may be empty) and rebuilds every bar.
    void setSplitSet (std::shared_ptr<R8iInfoUse> splits);
    // The bar of a split just added to the split set; with select it becomes
    // the only selected bar, reported with that reason.
    void addSplit (std::shared_ptr<SplitGroup> split, bool select, int reason);
    std::shared_ptr<R8iInfoUse> getSplitSet() const { return splitSet; }
    const SignControlList& getBars() const { return bars; }
    SignControlList getSelectedSplits() const { return selection; }
    std::shared_ptr<SignControl> getCurrentSplit() const { return current; }
    // The bar of that split, or null.
    std::shared_ptr<SignControl> findBar (const SplitGroup* split) const;
    void setSelection (SignControlList newSelection, std::shared_ptr<SignControl> newCurrent);
    void layoutBar (SignControl& bar);
    int getLayerCount() const { return layerCount; }
    bool isDrumMode() const { return drumMode; }

    // --- Selection ---------------------------------------------------------------
    void selectAllSplits();
    void selectFirstSplit();
    // Exactly these splits selected, the first bar of `currentSplit` current;
    // no report.
    void setSplits (const std::vector<std::shared_ptr<SplitGroup>>& splits, const std::shared_ptr<SplitGroup>& currentSplit);
    void selectLayer (int layer);
    void markAllSelected();
    void markNoneSelected();
    // Removes the selected bars and reports their splits (also none).
    void deleteSelectedSplits();

    // The right-click rule: an unselected bar becomes the only selection.
    void rightClickBar (SignControl& bar);
    // A click on a bar's move handle (Ctrl toggles the bar).
    void clickBar (SignControl& bar, bool ctrl);

    // --- Editing ---------------------------------------------------------------------
    // The keys a bar's edges snap to.
    int keyAtLeftEdge (const SignControl& bar) const;
    int keyAtRightEdge (const SignControl& bar) const;
    void applyLeftEdge (SignControl& bar);
    void applyRightEdge (SignControl& bar);
    // Files a moved bar's split at the row and key it was dropped on (shifted
    // into the nearest gap), or puts it back; the bar follows its split.
    void dropBar (SignControl& bar);
    // Links a dropped bar between its new neighbours in its row.
    void relinkBar (SignControl& bar);
    void showEdgeHint (const juce::String& text, int x, int y, const juce::String& side);
    // Moves the key ranges of the selected splits by -semitones and raises their
    // transpose by semitones; false (nothing changed) when refused.
    bool transposeSelectedSplits (int semitones);
    SignCallback* callback() const;

    // --- Played-note marks -------------------------------------------------------------
    void markNote (int note, int velocity);
    void unmarkNote (int note);
    void markReleasedNote (int note, int velocity);
    void clearNoteMarks();
    void placeMark (NotePlayMarkCtrl& mark, SignControl& bar);

    // --- juce::Component: rubber band, double click on the row numbers ----------------
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

private:
    std::shared_ptr<SignControl> createBar (std::shared_ptr<SplitGroup> split, bool barDrumMode);
    void removeAllBars();
    void rebuildBars();
    void reportSelection();
    std::shared_ptr<SignControl> sharedBar (const SignControl& bar) const;
    // The key whose zone's left edge lies nearest x (view coordinates less
    // xOffset), scanning up from `from` while it gets nearer, at most to `to`.
    int nearestZoneLeft (float x, int to) const;

    SignControlList bars;
    int layerCount = 0;
    bool drumMode = false;
    juce::uint8 lassoActive = 0;
    RectangleComp lasso;
    juce::Point<float> lassoStart, lassoEnd;
    juce::OwnedArray<LayerNoLabel> layerLabels;
    std::shared_ptr<R8iInfoUse> splitSet;
    std::shared_ptr<SignControl> current;
    SignControlList selection;
    VoiceKeyboard* keyboard = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewComponent)
};

// The split view on the sample page: scrolls the view, takes one dropped
// ".wav" and offers the view's operations.
class SignControlsComponent : public juce::Component, public juce::FileDragAndDropTarget
{
public:
    explicit SignControlsComponent (SignCallback* callback);
    ~SignControlsComponent() override;

    SignCallback* const callback;

    // Once, after the bounds are set: 40 rows for a voice, 20 for a drum kit.
    void layoutRows (int layerCount, VoiceKeyboard* keyboard, bool drumMode);
    void scrollToLayer (int layer);

    ViewComponent& getView() { return view; }
    juce::Viewport& getViewport() { return viewport; }

    // Forwarded to the view.
    void setSplitSet (std::shared_ptr<R8iInfoUse> splits) { view.setSplitSet (std::move (splits)); }
    void selectSplit (std::shared_ptr<SplitGroup> split, bool select, int reason) { view.addSplit (std::move (split), select, reason); }
    void setSplits (const std::vector<std::shared_ptr<SplitGroup>>& splits, const std::shared_ptr<SplitGroup>& currentSplit)
    {
        view.setSplits (splits, currentSplit);
    }
    void resetCurrentIfNoSelection();
    SignControlList getSelectedSplits() const { return view.getSelectedSplits(); }
    std::shared_ptr<SignControl> getCurrentSplit() const { return view.getCurrentSplit(); }
    void selectAllSplits() { view.selectAllSplits(); }
    void deleteSelectedSplits() { view.deleteSelectedSplits(); }
    bool transposeSelectedSplits (int semitones) { return view.transposeSelectedSplits (semitones); }
    void markNote (int note, int velocity) { view.markNote (note, velocity); }
    void unmarkNote (int note) { view.unmarkNote (note); }
    void clearNoteMarks() { view.clearNoteMarks(); }

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    // Destroyed before the viewport that shows it.
    juce::Viewport viewport;
    ViewComponent view;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SignControlsComponent)
};
