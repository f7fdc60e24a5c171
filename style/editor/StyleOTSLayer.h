#pragma once
// Page 3 of the Style page: the four one-touch settings. (Its controls join
// later; the Style page already builds it in its final order.)
#include <juce_gui_basics/juce_gui_basics.h>

class StyleData;

class StyleOTSLayer : public juce::Component
{
public:
    explicit StyleOTSLayer (juce::Component* owner) : owner (owner) {}

    void createToolButtons() {}
    void createColumnHeaders() {}
    void createSettingLabels() {}
    void createPartButtons() {}
    void createVoiceButtons() {}
    void createVolumeButtons() {}
    void createPanButtons() {}
    void createOctaveBoxes() {}
    void createHarmonyButtons() {}

    void setStyle (StyleData* s, const juce::String& path)
    {
        style = s;
        stylePath = path;
        refreshView();
    }
    void refreshView() {}

    StyleData* getStyle() const { return style; }

    void paint (juce::Graphics&) override {}

private:
    juce::Component* owner;
    StyleData* style = nullptr;
    juce::String stylePath;
};
