#pragma once
// The professional step page: a full-window view (1280 x 680) over the
// Arpeggio page with its own title bar and the professional step grid. While
// it exists it follows the preview: the playing step is marked and play and
// stop swap. Its back button only asks to be closed (the broadcast
// "ArpStepProExit"); the page that opened it deletes it.
#include "arpeggio/panels/ArpMatrixPro.h"
#include "arpeggio/panels/ArpTitleBar.h"

class ArpStepProLayer : public juce::Component, public juce::Button::Listener, public ArpPlayerDelegate
{
public:
    ArpStepProLayer();
    ~ArpStepProLayer() override;

    void setDataSource (ArpEngine* engine);
    void setPlayer (ArpPlayer* player);

    void stepChanged (int step) override;
    void arpPlayStopped() override;

    void buttonClicked (juce::Button*) override {}
    void paint (juce::Graphics& g) override;

    ArpStepProTitleBar& getTitleBar() { return *titleBar; }
    ArpMatrixPro& getMatrix() { return *matrix; }

private:
    std::unique_ptr<ArpStepProTitleBar> titleBar;
    std::unique_ptr<ArpMatrixPro> matrix;
    ArpPlayer* player = nullptr;
    ArpEngine* dataSource = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArpStepProLayer)
};
