/*
 * Adds minimise and close buttons at the title bar's right edge. Their clicks minimise the
 * enclosing DocumentWindow or ask the application to quit.
 */
#include "style/editor/StyleTitleBar.h"
#include "controls/ControlPictures.h"

namespace
{
// One picture serves every state; only the pressed state adds a translucent tint.
std::unique_ptr<CustomImageButton> makeButton (const char* picture, juce::Button::Listener* listener)
{
    auto button = std::make_unique<CustomImageButton>();
    const auto image = getEmbeddedPicture (picture);
    button->setImages (false, false, true, image, 1.0f, juce::Colours::transparentBlack, image, 1.0f,
                       juce::Colours::transparentBlack, image, 1.0f, juce::Colour (0x802D9C64));
    button->addListener (listener);
    return button;
}
} // namespace

void StyleTitleBar::createButtons()
{
    minimiseButton = makeButton (ControlPictures::Minimise, this);
    closeButton = makeButton (ControlPictures::Close, this);
    addAndMakeVisible (*minimiseButton);
    addAndMakeVisible (*closeButton);
    // Lays out the new buttons at once, since the bar may already have its size.
    resized();
}

void StyleTitleBar::resized()
{
    // The null checks cover resized running before createButtons. Close sits 30 and minimise 60
    // pixels from the right, both centred vertically.
    if (closeButton != nullptr)
        closeButton->setBounds (getWidth() - 30, (getHeight() - 20) / 2, 20, 20);
    if (minimiseButton != nullptr)
        minimiseButton->setBounds (getWidth() - 60, (getHeight() - 20) / 2, 20, 20);
}

void StyleTitleBar::buttonClicked (juce::Button* button)
{
    auto* window = findParentComponentOfClass<juce::DocumentWindow>();
    // Minimising needs an enclosing DocumentWindow; without one, the click does nothing.
    if (button == minimiseButton.get() && window != nullptr)
        window->setMinimised (true);
    else if (button == closeButton.get())
        if (auto* app = juce::JUCEApplication::getInstance())
            app->systemRequestedQuit();
}
