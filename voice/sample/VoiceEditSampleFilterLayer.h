/*
 * Declares the filter sub-page as a component that also acts as the listener or delegate for every
 * control it creates. These include buttons, combo boxes, the picture combo, the value popover,
 * the note window, the curve view and the velocity point editor. Each cell is owned through a
 * unique_ptr member. The getters hand out raw pointers that stay valid only while the layer lives,
 * and they are null until the cells are built.
 */
#pragma once
// The sample page's filter sub-page: type, cutoff and resonance with a picture
// of the response, the cutoff's key follow and velocity sensitivity, the
// filter envelope and the filter LFO of the selected splits. Message thread
// only.
#include "voice/sample/PointEditorVC.h"
#include "voice/sample/VoiceEditSampleSubLayer.h"
#include "voice/sample/WavComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// One object receives the callbacks of all its controls through the inherited interfaces, so each
// callback has to tell its sender apart itself.
class VoiceEditSampleFilterLayer : public VoiceEditSampleSubLayer,
                                   public VoicePopoverSliderDelegate,
                                   public juce::Button::Listener,
                                   public WavComponent::Listener,
                                   public PointEditorVcComponentDelegate,
                                   public juce::ComboBox::Listener,
                                   public CustomImageComboBoxDelegate,
                                   public NoteSelectDelegate
{
public:
    // A cell holding one view or editor.
    template <typename View>
    struct ViewCell : juce::Component
    {
        // Owned by the cell. The getters for the curve view and the velocity editor dereference
        // the cell before reading this, so call them only once the cell exists.
        std::unique_ptr<View> view;
    };

    explicit VoiceEditSampleFilterLayer (SampleSubLayerOwner& samplePage);
    ~VoiceEditSampleFilterLayer() override;

    void buildPage() override;
    void refreshControl (juce::Component* cell) override;
    void updateEnabledCells() override;

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void imageComboChanged (CustomImageComboBox* combo, int index) override;
    void popoverClosed() override;
    void popoverValueChanged (int value) override;
    void vcPointsChanged (PointEditorVC* editor, int valueByte) override;
    void noteSelected (int note) override;
    // Presses on the curve view are ignored; they change no split.
    void curvePressed (WavComponent*, int, float, float) override {}

    void openCutoffPopover (juce::Button& button, int value);
    void openNoteSelect();

    void paint (juce::Graphics& g) override;
    void resized() override {}

    // Non-owning pointers to cells held by the unique_ptr members below; null before the page is
    // built.
    Cell* getReferNoteCell() const { return referNoteCell.get(); }
    Cell* getSensitivityCell() const { return sensitivityCell.get(); }
    WavComponent* getCurveView() const { return curveCell->view.get(); }
    Cell* getFilterTypeCell() const { return filterTypeCell.get(); }
    Cell* getCutoffCell() const { return cutoffCell.get(); }
    Cell* getResonanceCell() const { return resonanceCell.get(); }
    SwitchCell* getFegSwitchCell() const { return fegSwitchCell.get(); }
    Cell* getFegDepthCell() const { return fegDepthCell.get(); }
    SwitchCell* getFlfoSwitchCell() const { return flfoSwitchCell.get(); }
    Cell* getFlfoDepthCell() const { return flfoDepthCell.get(); }
    Cell* getLfoTypeCell() const { return lfoTypeCell.get(); }
    Cell* getFlfoSpeedCell() const { return flfoSpeedCell.get(); }
    PointEditorVC* getVelocityEditor() const { return velocityCell->view.get(); }
    // popoverCell names the cell whose value popover is open, or null when none is open.
    Cell* getPopoverCell() const { return popoverCell; }

private:
    void showCurve();
    // The resonance as the page shows it: 128 less the stored byte, mod 256.
    static int shownResonance (int stored) { return ((128 - stored) % 256 + 256) % 256; }

    std::unique_ptr<Cell> referNoteCell, sensitivityCell;
    std::unique_ptr<ViewCell<WavComponent>> curveCell;
    std::unique_ptr<Cell> filterTypeCell, cutoffCell, resonanceCell;
    std::unique_ptr<SwitchCell> fegSwitchCell;
    std::unique_ptr<Cell> fegDepthCell;
    std::unique_ptr<SwitchCell> flfoSwitchCell;
    std::unique_ptr<Cell> flfoDepthCell, lfoTypeCell, flfoSpeedCell;
    std::unique_ptr<ViewCell<PointEditorVC>> velocityCell;
};
