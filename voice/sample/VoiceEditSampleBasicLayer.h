#pragma once
// The sample page's basic sub-page: the note and velocity ranges, the
// full-velocity and key-off switches and the five level sliders of the
// selected splits, and settings of the whole voice or drum key: Repeat, the
// G9 special key, the transposition buttons and a kit key's exclusive group.
// Message thread only.
#include "controls/CustomSliders.h"
#include "controls/CustomTextEditor.h"
#include "voice/sample/VoiceEditSampleSubLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class VoiceEditSampleBasicLayer : public VoiceEditSampleSubLayer,
                                  public juce::Button::Listener,
                                  public VoicePopoverTwoValSliderDelegate,
                                  public juce::Slider::Listener,
                                  public juce::ComboBox::Listener,
                                  public NoteSelectDelegate
{
public:
    // A caption over a picture with a text: the note range.
    struct LabelCell : juce::Component
    {
        std::unique_ptr<CustomLabel> caption;
        std::unique_ptr<CustomImageButton> picture;
        std::unique_ptr<CustomLabel> value;
    };
    // A caption and two stacked pictures, one shown at a time.
    struct ToggleCell : juce::Component
    {
        std::unique_ptr<CustomLabel> caption;
        std::unique_ptr<CustomImageButton> on, off;
        void show (bool isOn)
        {
            on->setVisible (isOn);
            off->setVisible (! isOn);
        }
        // Neither picture: no split to show a state of.
        void showNone()
        {
            on->setVisible (false);
            off->setVisible (false);
        }
    };
    struct ShiftCell : juce::Component
    {
        std::unique_ptr<CustomLabel> caption;
        std::array<std::unique_ptr<CustomImageButton>, 4> buttons; // -12, -1, +1, +12
    };
    // One split parameter of setSplitParameter as a slider with its value box.
    struct SliderCell : juce::Component
    {
        std::unique_ptr<CustomLabel> caption;
        std::unique_ptr<NumTextEditor> box;
        std::unique_ptr<VSlider> slider;
        int kind = 0;
    };
    struct HintCell : juce::Component
    {
        std::unique_ptr<CustomLabel> label;
    };

    explicit VoiceEditSampleBasicLayer (SampleSubLayerOwner& samplePage);
    ~VoiceEditSampleBasicLayer() override;

    void buildPage() override;
    void refreshControl (juce::Component* cell) override;

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void sliderValueChanged (juce::Slider*) override {}
    void rangeChanged (int low, int high) override;
    void popoverClosed() override;

    void showRangePopover (juce::Button& button, int low, int high);

    void paint (juce::Graphics& g) override;
    void resized() override {}

    LabelCell* getNoteRangeCell() const { return noteRangeCell.get(); }
    Cell* getVelocityRangeCell() const { return velocityRangeCell.get(); }
    ToggleCell* getFullVelocityCell() const { return fullVelocityCell.get(); }
    ToggleCell* getKeyOffCell() const { return keyOffCell.get(); }
    ToggleCell* getG9Cell() const { return g9Cell.get(); }
    ToggleCell* getRepeatCell() const { return repeatCell.get(); }
    ShiftCell* getShiftCell() const { return shiftCell.get(); }
    Cell* getGroupCell() const { return groupCell.get(); }
    SliderCell* getSliderCell (int kind) const;
    HintCell* getDelayHintCell() const { return delayHintCell.get(); }
    VoicePopoverTwoValSlider* getRangePopover() const { return rangePopover.get(); }

private:
    std::unique_ptr<ToggleCell> makeToggleCell (juce::Rectangle<int> bounds, const char* captionKey,
                                                juce::Rectangle<int> captionBounds, const char* hintKey, bool keyOff,
                                                bool normal, bool voiceWide);
    std::unique_ptr<SliderCell> makeSliderCell (juce::Rectangle<int> bounds, const char* captionKey, int kind, int minimum,
                                                int maximum, const char* hintKey, const char* componentId);
    void registerCell (juce::Component& cell, bool normal, bool drumKit, bool voiceWide);
    void showNoSplit (juce::Component* cell);
    void closeRangePopover();

    std::unique_ptr<LabelCell> noteRangeCell;
    std::unique_ptr<Cell> velocityRangeCell;
    std::unique_ptr<ToggleCell> fullVelocityCell, keyOffCell, g9Cell, repeatCell;
    std::unique_ptr<ShiftCell> shiftCell;
    std::unique_ptr<Cell> groupCell;
    std::unique_ptr<SliderCell> volumeCell, panCell, reverbCell, chorusCell, delayCell;
    std::unique_ptr<HintCell> delayHintCell;
    std::unique_ptr<VoicePopoverTwoValSlider> rangePopover;
    juce::Component* rangePopoverCell = nullptr;
};
