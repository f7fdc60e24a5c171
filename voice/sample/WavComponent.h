#pragma once
// The filter-response picture of the Filter sub-page: two axes with their
// labels and the curve of the response model (heights 0..63, 63 not drawn).
// It has no controls; a press is handed to its listeners. Message thread only.
#include "controls/CustomLabel.h"
#include "voice/model/FilterCurveModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class LanguageManager;

class WavComponent : public juce::Component
{
public:
    static constexpr int height = 140;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void curvePressed (WavComponent* view, int kind, float x, float y) = 0;
    };

    explicit WavComponent (int width);

    void addListener (Listener* listener);
    void setCurve (const FilterCurve& curve);

    const std::vector<juce::Point<float>>& getCurvePoints() const { return curvePoints; }
    juce::Rectangle<float> plotArea() const;
    CustomLabel& getCutoffLabel() { return cutoffLabel; }
    CustomLabel& getResonanceLabel() { return resonanceLabel; }

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void mouseDown (const juce::MouseEvent& e) override;
    void enablementChanged() override { repaint(); }

private:
    std::vector<juce::Point<float>> curvePoints;
    juce::Array<Listener*> listeners;
    LanguageManager* languageManager;
    CustomLabel cutoffLabel, resonanceLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WavComponent)
};
