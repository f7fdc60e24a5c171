#pragma once
// The four parameter sub-pages of the sample page (Basic, Pitch, Filter,
// Volume) and their common base. They edit the splits of the sample page's
// selected bars and show its current bar's values.
#include <juce_gui_basics/juce_gui_basics.h>

class VoiceEditSampleLayer;

class VoiceEditSampleSubLayer : public juce::Component
{
public:
    explicit VoiceEditSampleSubLayer (VoiceEditSampleLayer& ownerPage) : owner (ownerPage) {}

    // Builds the cells; once, after the bounds are set.
    virtual void buildPage() {}
    // Reloads the values of the cells that follow the selection.
    virtual void refresh() {}
    // Reloads every cell (a new voice, or another drum key).
    virtual void refreshAllControls() {}

    VoiceEditSampleLayer& getOwner() const { return owner; }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    }

protected:
    VoiceEditSampleLayer& owner;
};

class VoiceEditSampleBasicLayer : public VoiceEditSampleSubLayer
{
public:
    using VoiceEditSampleSubLayer::VoiceEditSampleSubLayer;
};

class VoiceEditSamplePitchLayer : public VoiceEditSampleSubLayer
{
public:
    using VoiceEditSampleSubLayer::VoiceEditSampleSubLayer;
};

class VoiceEditSampleFilterLayer : public VoiceEditSampleSubLayer
{
public:
    using VoiceEditSampleSubLayer::VoiceEditSampleSubLayer;
};

class VoiceEditSampleVolumeLayer : public VoiceEditSampleSubLayer
{
public:
    using VoiceEditSampleSubLayer::VoiceEditSampleSubLayer;
};
