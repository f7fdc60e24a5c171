#pragma once
// The second controls panel: the preview tempo, the ratchet settings (how
// often and into how many repeats a step is split) and the synth switch, in
// plain English. The tempo belongs to the preview only; the others are part
// of the arpeggio and mark it as modified. Message thread only.
#include "arpeggio/core/ArpPlayer.h"
#include "arpeggio/panels/ArpPictures.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ArpSynthCtrls : public juce::Component, public juce::Button::Listener, public juce::Slider::Listener
{
public:
    static constexpr int panelWidth = 800, panelHeight = 385;

    explicit ArpSynthCtrls (juce::Component* owner);
    ~ArpSynthCtrls() override;

    void buildControls();
    // The page sets the parameters first, then the player.
    void setParams (ArpParameters* parameters);
    void setPlayer (ArpPlayer* player);
    // Only with both set: shows the player's tempo and the parameters.
    void refresh();

    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics&) override {}

    juce::Slider* getTempoSlider() const { return tempoSlider.get(); }
    juce::Slider* getRatchetSlider() const { return ratchetSlider.get(); }
    juce::Slider* getProbabilitySlider() const { return probabilitySlider.get(); }
    ArpSwitch& getTripleSwitch() { return tripleSwitch; }
    ArpSwitch& getSynthSwitch() { return synthSwitch; }

private:
    std::unique_ptr<juce::Slider> makeSlider (int centreY, double minimum, double maximum);

    juce::Component* owner;
    ArpParameters* params = nullptr;
    ArpPlayer* player = nullptr;
    std::vector<std::unique_ptr<CustomLabel>> labels;
    std::unique_ptr<juce::Slider> tempoSlider, ratchetSlider, probabilitySlider;
    ArpSwitch tripleSwitch, synthSwitch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArpSynthCtrls)
};
