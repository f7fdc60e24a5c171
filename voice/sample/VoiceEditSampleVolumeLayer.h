/*
 * Declares a sample sub-page that owns all its cells and receives its own events through the
 * delegate and listener bases it implements: popover slider changes and closes, image combo
 * choices, note picks and button clicks. buildPage, refreshControl and updateEnabledCells override
 * the sub-layer base. The getters hand out borrowed pointers, so the layer keeps ownership of
 * every cell.
 */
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

// One object takes the popover, combo box, note picker and button callbacks, so every event of
// this page arrives here whichever control raised it.
class VoiceEditSampleVolumeLayer : public VoiceEditSampleSubLayer,
                                   public VoicePopoverSliderDelegate,
                                   public CustomImageComboBoxDelegate,
                                   public NoteSelectDelegate,
                                   public juce::Button::Listener
{
public:
    explicit VoiceEditSampleVolumeLayer (SampleSubLayerOwner& samplePage);
    ~VoiceEditSampleVolumeLayer() override;

    void buildPage() override;
    void refreshControl (juce::Component* cell) override;
    void updateEnabledCells() override;

    void buttonClicked (juce::Button* button) override;
    void imageComboChanged (CustomImageComboBox* combo, int index) override;
    void popoverClosed() override;
    void popoverValueChanged (int value) override;
    void noteSelected (int note) override;

    // Takes the cell the note picker is opened for; the picked note comes back later through
    // noteSelected.
    void openNoteSelect (Cell* cell);

    void paint (juce::Graphics& g) override;
    // Nothing is laid out when the size changes.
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
    Cell* getNoteSelectCell() const { return noteSelectCell; }

private:
    // Each cell lives exactly as long as the layer, so a pointer from a getter must not be kept
    // past the layer's destruction.
    std::unique_ptr<Cell> referNoteCell, sensitivityCell, kfsModeCell, velocityCurveCell, offsetCell;
    // The envelope and LFO switches are the only SwitchCells among the fields; every other cell is
    // a plain Cell.
    std::unique_ptr<SwitchCell> aegSwitchCell;
    std::unique_ptr<Cell> aegReferNoteCell, aegTimeCell;
    std::unique_ptr<SwitchCell> alfoSwitchCell;
    std::unique_ptr<Cell> alfoDepthCell, lfoTypeCell, alfoSpeedCell;
    // Unlike the other cells this pointer is not owned and starts null, and getNoteSelectCell
    // returns it as it is, so callers must allow for null.
    Cell* noteSelectCell = nullptr;
};
