#pragma once
// The sample page's pitch sub-page: the pitch mode (fixed, standard key
// tracking or a free refer note and sensitivity), the original note or the
// transposition, the fine tune, the pitch envelope and the pitch LFO of the
// selected splits. Message thread only.
#include "voice/sample/VoiceEditSampleSubLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class VoiceEditSamplePitchLayer : public VoiceEditSampleSubLayer,
                                  public juce::Button::Listener,
                                  public VoicePopoverSliderDelegate,
                                  public CustomImageComboBoxDelegate,
                                  public juce::ComboBox::Listener,
                                  public NoteSelectDelegate
{
public:
    enum PitchMode
    {
        fixedMode = 1,
        standardMode = 2,
        assignMode = 3
    };

    explicit VoiceEditSamplePitchLayer (SampleSubLayerOwner& samplePage);
    ~VoiceEditSamplePitchLayer() override;

    void buildPage() override;
    void refreshControl (juce::Component* cell) override;
    void updateEnabledCells() override;

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void imageComboChanged (CustomImageComboBox* combo, int index) override;
    void popoverClosed() override;
    void popoverValueChanged (int value) override;
    void noteSelected (int note) override;

    void openNoteSelect();
    void updatePitchModeVisibility();
    // The mode of the current split's key tracking; assign without a split.
    int currentPitchMode() const;

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void mouseDown (const juce::MouseEvent&) override {}

    Cell* getPitchModeCell() const { return pitchModeCell.get(); }
    Cell* getOriginalNoteCell() const { return originalNoteCell.get(); }
    Cell* getTransposeCell() const { return transposeCell.get(); }
    Cell* getCentCell() const { return centCell.get(); }
    Cell* getReferNoteCell() const { return referNoteCell.get(); }
    Cell* getSensitivityCell() const { return sensitivityCell.get(); }
    SwitchCell* getPegSwitchCell() const { return pegSwitchCell.get(); }
    Cell* getPegDepthCell() const { return pegDepthCell.get(); }
    SwitchCell* getPlfoSwitchCell() const { return plfoSwitchCell.get(); }
    Cell* getPlfoDepthCell() const { return plfoDepthCell.get(); }
    Cell* getLfoTypeCell() const { return lfoTypeCell.get(); }
    Cell* getPlfoSpeedCell() const { return plfoSpeedCell.get(); }
    Cell* getNoteSelectCell() const { return noteSelectCell; }

private:
    std::unique_ptr<Cell> pitchModeCell, originalNoteCell, transposeCell, centCell, referNoteCell, sensitivityCell;
    std::unique_ptr<SwitchCell> pegSwitchCell;
    std::unique_ptr<Cell> pegDepthCell;
    std::unique_ptr<SwitchCell> plfoSwitchCell;
    std::unique_ptr<Cell> plfoDepthCell, lfoTypeCell, plfoSpeedCell;
    Cell* noteSelectCell = nullptr;
};
