#pragma once
// The Style page's title bar: dragging it moves the main window; it carries a
// minimise and a close button.
#include "controls/CustomImageButton.h"
#include "controls/CustomTitleBar.h"

class StyleTitleBar : public CustomTitleBar, private juce::Button::Listener
{
public:
    using CustomTitleBar::CustomTitleBar;

    void createButtons() override;
    void resized() override;

    CustomImageButton* getMinimiseButton() const { return minimiseButton.get(); }
    CustomImageButton* getCloseButton() const { return closeButton.get(); }

private:
    void buttonClicked (juce::Button* button) override;

    std::unique_ptr<CustomImageButton> minimiseButton, closeButton;
};
