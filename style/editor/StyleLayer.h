#pragma once
// The Style page. (Least body until the style editor lands.)
#include <juce_gui_basics/juce_gui_basics.h>

class MainComponent;

class StyleStep2LayerBase : public juce::Component
{
public:
    virtual void refreshView() {}
};

class StyleChordLayer : public StyleStep2LayerBase
{
};

class StyleVoiceLayer : public StyleStep2LayerBase
{
};

class StyleOTSLayer : public juce::Component
{
public:
    void refreshView() {}
};

class StyleLayer : public juce::Component
{
public:
    explicit StyleLayer (MainComponent& owner);

    void buildUi();
    // True when the style was loaded.
    bool openFile (const juce::String& path, bool release);
    void refreshVoiceNames() {}

    StyleChordLayer& getChordLayer() { return chordLayer; }
    StyleVoiceLayer& getVoiceLayer() { return voiceLayer; }
    StyleOTSLayer& getOtsLayer() { return otsLayer; }

    void paint (juce::Graphics& g) override;

private:
    MainComponent& mainComponent;
    StyleChordLayer chordLayer;
    StyleVoiceLayer voiceLayer;
    StyleOTSLayer otsLayer;
};
