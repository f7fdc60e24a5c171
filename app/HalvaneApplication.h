#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

class HalvaneApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Halvane"; }
    const juce::String getApplicationVersion() override { return "2.2.29"; }
    bool moreThanOneInstanceAllowed() override { return false; }
    void initialise (const juce::String&) override {}
    void shutdown() override {}
};
