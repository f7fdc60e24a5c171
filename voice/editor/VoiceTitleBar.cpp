/*
 * Gives the title strip its minimise and close buttons and hands their clicks to the enclosing
 * document window. makeTitleButtons places them from the bar's current width, so it must run after
 * the bar has its bounds; with a width of 800 they sit at x 740 and 770.
 */
#include "voice/editor/VoiceTitleBar.h"
#include "controls/ControlPictures.h"
#include "voice/sample/VoicePageControls.h"

VoiceTitleBar::~VoiceTitleBar()
{
    // Both buttons are destroyed in the body, while the bar that listens to them is still whole.
    closeButton.reset();
    minimiseButton.reset();
}

void VoiceTitleBar::makeTitleButtons()
{
    const std::pair<std::unique_ptr<juce::ImageButton>*, const char*> buttons[] = {
        { &minimiseButton, ControlPictures::Minimise }, { &closeButton, ControlPictures::Close }
    };
    int x = getWidth() - 60;
    for (const auto& [button, picture] : buttons)
    {
        *button = std::make_unique<juce::ImageButton>();
        setPressedOverlayPicture (**button, picture);
        (*button)->setBounds (x, 10, 20, 20);
        (*button)->addListener (this);
        addAndMakeVisible (**button);
        x += 30;
    }
}

void VoiceTitleBar::buttonClicked (juce::Button* button)
{
    auto* window = findParentComponentOfClass<juce::DocumentWindow>();
    // Outside a document window the clicks do nothing.
    if (window == nullptr)
        return;
    if (button == minimiseButton.get())
        window->minimiseButtonPressed();
    else if (button == closeButton.get())
        window->closeButtonPressed();
}
