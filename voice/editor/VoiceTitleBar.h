#pragma once
// The title strip of the Voice page (the Release page's pack-file list builds
// one too): it drags the main window and carries the window's minimise and
// close buttons at its right end.
#include "controls/CustomTitleBar.h"
#include <memory>

class VoiceTitleBar : public CustomTitleBar, public juce::Button::Listener
{
public:
    using CustomTitleBar::CustomTitleBar;
    ~VoiceTitleBar() override;

    // The owner calls it once, right after giving the bar its bounds.
    void createButtons() override { makeTitleButtons(); }
    // Minimise at W - 60 and close at W - 30, from the bar's width now.
    void makeTitleButtons();

    // The main window's own minimise and close requests (close asks about unsaved work).
    void buttonClicked (juce::Button* button) override;

    juce::ImageButton* getMinimiseButton() const { return minimiseButton.get(); }
    juce::ImageButton* getCloseButton() const { return closeButton.get(); }

private:
    std::unique_ptr<juce::ImageButton> minimiseButton, closeButton;
};
