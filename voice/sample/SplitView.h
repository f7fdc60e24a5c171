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

private:
    ViewComponent* view() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SignControl)
};

// The scrolled content of the split view: rows, bars, selection, marks.
class ViewComponent : public juce::Component
{
public:
    static constexpr int rowHeight = 18;
    static constexpr int xOffset = 28;
    static constexpr int keyOffMarkMs = 3000;

    ViewComponent() = default;
    ~ViewComponent() override;

    SignControlsComponent* owner = nullptr;

    void initialise (int layerCount, VoiceKeyboard* keyboard, bool drumMode);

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

    // --- Editing ---------------------------------------------------------------------
    // Moves the key ranges of the selected splits by -semitones and raises their
    // transpose by semitones; false (nothing changed) when refused.
    bool transposeSelectedSplits (int semitones);

    // --- Played-note marks -------------------------------------------------------------
    void markNote (int note, int velocity);
    void unmarkNote (int note);
    void markReleasedNote (int note, int velocity);
    void clearNoteMarks();
    void placeMark (NotePlayMarkCtrl& mark, SignControl& bar);

private:
    std::shared_ptr<SignControl> createBar (std::shared_ptr<SplitGroup> split, bool barDrumMode);
    void removeAllBars();
    void rebuildBars();
    SignCallback* callback() const;
    void reportSelection();

    SignControlList bars;
    int layerCount = 0;
    bool drumMode = false;
    std::shared_ptr<R8iInfoUse> splitSet;
    std::shared_ptr<SignControl> current;
    SignControlList selection;
    VoiceKeyboard* keyboard = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewComponent)
};

// The split view on the sample page: scrolls the view and offers its operations.
class SignControlsComponent : public juce::Component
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

    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    // Destroyed before the viewport that shows it.
    juce::Viewport viewport;
    ViewComponent view;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SignControlsComponent)
};
