#pragma once
// The sample page's loudness sub-page: key-follow scaling, velocity curve and
// offset of the volume, the amplitude envelope and the amplitude LFO of the
// selected splits. Message thread only.
#include "controls/CustomComboBox.h"
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "voice/sample/KeyboardNoteSelectWindow.h"
#include "voice/sample/VoiceEditSampleSubLayer.h"
#include "voice/sample/VoicePopoverSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class VoiceEditSampleVolumeLayer : public VoiceEditSampleSubLayer,
                                   public VoicePopoverSliderDelegate,
                                   public CustomImageComboBoxDelegate,
                                   public NoteSelectDelegate,
                                   public juce::Button::Listener
{
public:
    // A caption and a value button or a picture combo.
    struct Cell : juce::Component
    {
        std::unique_ptr<CustomLabel> caption;
        std::unique_ptr<CustomImageButton> button;
        std::unique_ptr<CustomImageComboBox> combo;
    };
    // An on and an off picture, one shown at a time.
    struct SwitchCell : juce::Component
    {
        std::unique_ptr<CustomImageButton> on, off;
    };

    explicit VoiceEditSampleVolumeLayer (VoiceEditSampleLayer& samplePage);
    ~VoiceEditSampleVolumeLayer() override;

    void buildPage() override;
    void refreshControl (juce::Component* cell) override;
    void updateEnabledCells() override;

    void buttonClicked (juce::Button* button) override;
    void imageComboChanged (CustomImageComboBox* combo, int index) override;
    void popoverClosed() override;
    void popoverValueChanged (int value) override;
    void noteSelected (int note) override;

    void openValuePopover (juce::Button& button, int minimum, int maximum, int value);
    void openNoteSelect (Cell* cell);

    void paint (juce::Graphics& g) override;
    void resized() override {}

    Cell* getReferNoteCell() const { return referNoteCell.get(); }
    Cell* getSensitivityCell() const { return sensitivityCell.get(); }
    Cell* getKfsModeCell() const { return kfsModeCell.get(); }
    Cell* getVelocityCurveCell() const { return velocityCurveCell.get(); }
    Cell* getOffsetCell() const { return offsetCell.get(); }
    SwitchCell* getAegSwitchCell() const { return aegSwitchCell.get(); }
    Cell* getAegReferNoteCell() const { return aegReferNoteCell.get(); }
    Cell* getAegTimeCell() const { return aegTimeCell.get(); }
    SwitchCell* getAlfoSwitchCell() const { return alfoSwitchCell.get(); }
    Cell* getAlfoDepthCell() const { return alfoDepthCell.get(); }
    Cell* getLfoTypeCell() const { return lfoTypeCell.get(); }
    Cell* getAlfoSpeedCell() const { return alfoSpeedCell.get(); }
    juce::Component* getEnvelopeCell() const { return envelopeCell.get(); }
    juce::Component* getLfoCell() const { return lfoCell.get(); }
    VoicePopoverSlider* getValuePopover() const { return valuePopover.get(); }
    Cell* getNoteSelectCell() const { return noteSelectCell; }

private:
    static std::unique_ptr<Cell> makeCaptionedCell (juce::Rectangle<int> bounds, const char* captionKey,
                                                    juce::Rectangle<int> captionBounds, bool centred);
    std::unique_ptr<Cell> makeValueCell (juce::Rectangle<int> bounds, const char* captionKey,
                                         juce::Rectangle<int> captionBounds, bool centred, juce::Point<int> buttonAt,
                                         const char* hintKey);
    std::unique_ptr<Cell> makeComboCell (juce::Rectangle<int> bounds, const char* captionKey,
                                         juce::Rectangle<int> captionBounds, bool centred, const juce::Array<juce::Image>& pictures,
                                         juce::Point<int> comboAt, const char* hintKey);
    std::unique_ptr<SwitchCell> makeSwitchCell (juce::Rectangle<int> bounds, const char* textKey, const char* hintKey);
    void closePopoverOf (Cell* cell);
    void drawHint (juce::Graphics& g, int x, int y);

    std::unique_ptr<Cell> referNoteCell, sensitivityCell, kfsModeCell, velocityCurveCell, offsetCell;
    std::unique_ptr<SwitchCell> aegSwitchCell;
    std::unique_ptr<Cell> aegReferNoteCell, aegTimeCell;
    std::unique_ptr<SwitchCell> alfoSwitchCell;
    std::unique_ptr<Cell> alfoDepthCell, lfoTypeCell, alfoSpeedCell;
    std::unique_ptr<VoicePopoverSlider> valuePopover;
    Cell* popoverCell = nullptr;
    Cell* noteSelectCell = nullptr;
};
