#pragma once
// The four parameter sub-pages of the sample page (Basic, Pitch, Filter,
// Volume) and their common base. A page registers its cells, which the base
// shows for a voice or a kit, enables for the selection and reloads; values
// are read from the sample page's current split and written to every selected
// split, then the voice's parameter image is rebuilt. The Pitch, Filter and
// Volume pages also show one envelope and one LFO of the splits. Message
// thread only.
#include "controls/CustomComboBox.h"
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "voice/sample/KeyboardNoteSelectWindow.h"
#include "voice/sample/PointEditorComponent.h"
#include "voice/sample/PointEditorLfoComponent.h"
#include "voice/sample/SplitView.h"
#include "voice/sample/VoicePopoverSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class CurrentVoice;
class LanguageManager;
class VoiceEditSampleVolumeLayer;
class VoiceKeyboard;

// What the sub-pages ask of the sample page that holds them; the page
// implements it.
class SampleSubLayerOwner
{
public:
    virtual ~SampleSubLayerOwner() = default;
    virtual SignControlList getSelectedSplits() const = 0;
    virtual std::shared_ptr<SignControl> getCurrentSplit() const = 0;
    virtual void transposeDrumNotes (int semitones) = 0;
    virtual void transposeSplits (int semitones) = 0;
    virtual VoiceKeyboard& getKeyboard() = 0;
    virtual VoiceEditSampleVolumeLayer* getVolumePage() const = 0;
};

class VoiceEditSampleSubLayer : public juce::Component,
                                public PointEditorComponentDelegate,
                                public PointEditorLfoComponentDelegate
{
public:
    // The split parameters of the Basic page's sliders.
    enum ParameterKind
    {
        volumeKind = 0,
        panKind = 1,
        reverbKind = 3,
        chorusKind = 4,
        noteOnDelayKind = 5
    };

    // A caption with a value button, a picture combo or a text combo over
    // its background picture.
    struct Cell : juce::Component
    {
        std::unique_ptr<CustomLabel> caption;
        std::unique_ptr<CustomImageButton> button;
        std::unique_ptr<CustomImageComboBox> combo;
        std::unique_ptr<CustomImageButton> background;
        std::unique_ptr<CustomComboBox> box;
        std::unique_ptr<CustomLabel> unit;
    };
    // An on and an off picture, one shown at a time.
    struct SwitchCell : juce::Component
    {
        std::unique_ptr<CustomImageButton> on, off;
        void show (bool isOn)
        {
            on->setVisible (isOn);
            off->setVisible (! isOn);
        }
    };

    explicit VoiceEditSampleSubLayer (SampleSubLayerOwner& samplePage);

    // A combo item: the curve y = f(x) over 0..1 on a dark ground.
    static juce::Image curveItem (int width, const std::function<float (float)>& f);
    // The five LFO waves as combo items, in wave order (sine, square,
    // triangle, rising saw, random), each the curve the LFO editor draws.
    static juce::Array<juce::Image> waveItems();
    ~VoiceEditSampleSubLayer() override;

    // Builds the cells; once, after the bounds are set.
    virtual void buildPage() = 0;
    // Reloads the cells that show the current split.
    virtual void refreshListedControls();
    // After the selection changed: reload, then enable.
    virtual void refresh();
    // Reloads every cell and shows those of a voice or of a kit.
    virtual void refreshAllControls();
    virtual void updateVisibility();
    virtual void updateEnabledCells();
    // Loads one cell from the current split (or the voice); unknown cells are ignored.
    virtual void refreshControl (juce::Component* cell) = 0;

    // Flags: shown in a voice, shown in a kit, allowed with several selected
    // splits, voice-wide (not bound to the current split).
    void addControl (juce::Component* cell, bool normal, bool drumKit, bool multiSplit, bool voiceWide);

    SignControlList getSelectedSplits() const;
    std::shared_ptr<SignControl> getCurrentSplit() const;

    // One numeric parameter of the selected splits; nothing when every one
    // holds the value already.
    void setSplitParameter (int kind, int value);
    void applyLfoWave (int wave);
    // The current split's envelope and LFO into the editors.
    void loadEnvelopePoints();
    void loadLfoPoints();

    // Pitch and Filter pages: the editors, the LFO's wave and speed cells
    // shown while the current split's block switch is on.
    void updateEnvelopeEditorVisibility();
    void updateLfoEditorVisibility();
    void updateLfoTypeVisibility();
    void updateLfoSpeedVisibility();

    void pointsChanged (PointEditorComponent* editor, int index, int time, int level) override;
    void lfoPointsChanged (PointEditorLfoComponent* editor, int index, int value) override;

    int getEnvelopeIndex() const { return envelopeIndex; }
    PointEditorComponent* getEnvelopeEditor() const { return envelopeEditor.get(); }
    PointEditorLfoComponent* getLfoEditor() const { return lfoEditor.get(); }
    const juce::Array<juce::Component*>& getAllControls() const { return allControls; }
    SampleSubLayerOwner& getOwner() const { return samplePage; }
    VoicePopoverSlider* getValuePopover() const { return valuePopover.get(); }
    juce::Component* getEnvelopeCell() const { return envelopeCell.get(); }
    juce::Component* getLfoCell() const { return lfoCell.get(); }

    void paint (juce::Graphics& g) override;
    void resized() override {}

protected:
    // Cells of the Pitch, Filter and Volume pages, each a child of the page
    // and registered (shown for voices and kits, split-bound).
    static std::unique_ptr<Cell> makeCaptionedCell (juce::Rectangle<int> bounds, const char* captionKey,
                                                    juce::Rectangle<int> captionBounds, bool centred);
    std::unique_ptr<Cell> makeValueCell (juce::Rectangle<int> bounds, const char* captionKey,
                                         juce::Rectangle<int> captionBounds, bool centred, juce::Point<int> buttonAt,
                                         const char* hintKey, juce::Button::Listener* listener,
                                         bool multiSplit = true, int buttonWidth = 40);
    std::unique_ptr<Cell> makeComboCell (juce::Rectangle<int> bounds, const char* captionKey,
                                         juce::Rectangle<int> captionBounds, bool centred,
                                         const juce::Array<juce::Image>& pictures, juce::Point<int> comboAt,
                                         const char* hintKey, CustomImageComboBoxDelegate* delegate);
    // A text combo (items: key and id) over a 144 x 30 background picture.
    std::unique_ptr<Cell> makeTextComboCell (juce::Rectangle<int> bounds, const char* captionKey,
                                             juce::Rectangle<int> captionBounds, bool centred, juce::Point<int> comboAt,
                                             std::initializer_list<std::pair<const char*, int>> items,
                                             const char* hintKey, juce::ComboBox::Listener* listener);
    std::unique_ptr<SwitchCell> makeSwitchCell (juce::Rectangle<int> bounds, const char* textKey, const char* hintKey,
                                                juce::Button::Listener* listener);
    // The envelope and the LFO editor in their cells.
    void makeEnvelopeCell (int lowestLevel);
    void makeLfoCell();

    // A value popover over the sample page, anchored on the button, editing
    // the button's cell; replaces one that is open.
    VoicePopoverSlider* preparePopover (juce::Button& button, VoicePopoverSliderDelegate* delegate);
    void showPopover();
    void openValuePopover (juce::Button& button, int minimum, int maximum, int value, VoicePopoverSliderDelegate* delegate);
    // Deletes the popover when it edits that cell.
    void closePopoverOf (Cell* cell);
    // The note window over the main window, the note marked.
    void showNoteSelect (int note, NoteSelectDelegate* delegate);
    // The split's LFO wave in a wave combo; a wave without an item keeps the choice.
    void showLfoWave (Cell& cell, const SplitGroup& split) const;
    // A flag of the current split; false without one.
    bool currentSplitHas (bool (SplitGroup::*flag)() const) const;
    // The text that stands for a switched-off envelope or LFO editor.
    void paintBlockHints (juce::Graphics& g, bool envelopeHidden, bool lfoHidden, bool dimmed);

    // The four visibility updates, then a repaint.
    void updateBlockVisibility();

    std::unique_ptr<VoicePopoverSlider> valuePopover;
    Cell* popoverCell = nullptr;
    // Set by the Pitch and Filter pages: their block switches and the cells
    // that follow the LFO's.
    bool (SplitGroup::*envelopeSwitch)() const = nullptr;
    bool (SplitGroup::*lfoSwitch)() const = nullptr;
    juce::Component* lfoWaveCell = nullptr;
    juce::Component* lfoSpeedCell = nullptr;

    juce::Array<juce::Component*> allControls, normalVoiceControls, drumKitControls, singleSplitControls,
        splitBoundControls;
    std::unique_ptr<juce::Component> envelopeCell;
    std::unique_ptr<PointEditorComponent> envelopeEditor;
    std::unique_ptr<juce::Component> lfoCell;
    std::unique_ptr<PointEditorLfoComponent> lfoEditor;
    CurrentVoice* voice;
    LanguageManager* languageManager;
    SampleSubLayerOwner& samplePage;
    int envelopeIndex = 3; // 0 pitch, 1 filter, 2 amplitude; 3 none

private:
    bool isAmplitudeEnvelope() const { return envelopeIndex != 0 && envelopeIndex != 1; }
};
