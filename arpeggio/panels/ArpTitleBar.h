#pragma once
// Title bars of the Arpeggio page and of its professional step page. Both drag
// the main window as every title bar does.
#include "arpeggio/core/ArpPlayer.h"
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "controls/CustomTitleBar.h"

// The Arpeggio page's bar: minimise and close at its right end (the page puts
// its own title and document buttons on it).
class ArpTitleBar : public CustomTitleBar, private juce::Button::Listener
{
public:
    using CustomTitleBar::CustomTitleBar;
    ~ArpTitleBar() override;

    void createButtons() override;

    CustomImageButton* getMinimiseButton() const { return minimiseButton.get(); }
    CustomImageButton* getCloseButton() const { return closeButton.get(); }

private:
    void buttonClicked (juce::Button* button) override;

    std::unique_ptr<CustomImageButton> minimiseButton, closeButton;
};

// The professional step page's bar: its heading, a back button that asks the
// page's owner (by the broadcast "ArpStepProExit") to close the page, and play
// and stop of the arpeggio preview, which follow the player.
class ArpStepProTitleBar : public CustomTitleBar, public ArpPlayerDelegate, private juce::Button::Listener
{
public:
    using CustomTitleBar::CustomTitleBar;
    ~ArpStepProTitleBar() override;

    void createButtons() override;
    // Registers with the player and shows stop while its arpeggio preview runs.
    void setPlayer (ArpPlayer* player);

    void arpPlayStarted() override;
    void arpPlayStopped() override;

    CustomLabel* getTitleLabel() const { return titleLabel.get(); }
    juce::ImageButton* getBackButton() const { return backButton.get(); }
    juce::ImageButton* getPlayButton() const { return playButton.get(); }
    juce::ImageButton* getStopButton() const { return stopButton.get(); }
    juce::ImageButton* getIndicatorButton() const { return indicatorButton.get(); }

private:
    void buttonClicked (juce::Button* button) override;
    void showPlaying (bool playing);

    std::unique_ptr<CustomLabel> titleLabel;
    std::unique_ptr<juce::ImageButton> backButton, playButton, stopButton;
    // A fixed picture in the place of the preview's second state, which nothing sets.
    std::unique_ptr<juce::ImageButton> indicatorButton;
    ArpPlayer* player = nullptr;
};
