#pragma once
// The strip at the top of an editor page. It draws nothing itself and hands
// the mouse to the main window, so dragging the strip drags the window; each
// page's title bar makes its own buttons in createButtons.
#include <juce_gui_basics/juce_gui_basics.h>

class CustomTitleBar : public juce::Component
{
public:
    explicit CustomTitleBar (juce::Component* owner);

    // Called by the owning page right after creating the title bar.
    virtual void createButtons() {}

    juce::Component* getOwner() const { return owner; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics&) override {}
    void resized() override {}

protected:
    juce::Component* owner;

private:
    juce::Component* window() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomTitleBar)
};
