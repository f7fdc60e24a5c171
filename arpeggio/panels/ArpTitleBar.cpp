/*
 * Builds the two title bars' buttons and routes their clicks. The page bar minimises the window or
 * asks the application to quit; the professional bar broadcasts its exit request and starts or
 * stops the preview. The professional bar registers with the player as a delegate, so its play and
 * stop buttons swap as the preview starts and stops. Both bars place their buttons from their
 * current width, so their bounds must be set before createButtons.
 */
#include "arpeggio/panels/ArpTitleBar.h"

#include "arpeggio/panels/ArpMatrixPro.h"
#include "arpeggio/panels/ArpPictures.h"
#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"
#include "shared/LanguageManager.h"

namespace
{
// A half-transparent colour laid over a bar button's picture only while it is pressed.
const juce::Colour pressedOverlay (0x802D9C64);

// Works for both button types the bars use, since each takes setArpPicture and a listener.
template <typename Button> std::unique_ptr<Button> makeBarButton (const char* picture, juce::Button::Listener* listener)
{
    auto button = std::make_unique<Button>();
    setArpPicture (*button, picture, pressedOverlay);
    button->addListener (listener);
    return button;
}
} // namespace

// --- Arpeggio page -----------------------------------------------------------------

ArpTitleBar::~ArpTitleBar()
{
    if (minimiseButton != nullptr)
        minimiseButton->removeListener (this);
    if (closeButton != nullptr)
        closeButton->removeListener (this);
}

void ArpTitleBar::createButtons()
{
    minimiseButton = makeBarButton<CustomImageButton> (ControlPictures::Minimise, this);
    closeButton = makeBarButton<CustomImageButton> (ControlPictures::Close, this);
    // Placed from the bar's width: on a 1280-wide bar the minimise button sits at x 1220 and close
    // at x 1250.
    minimiseButton->setBounds (getWidth() - 60, 10, 20, 20);
    closeButton->setBounds (getWidth() - 30, 10, 20, 20);
    addAndMakeVisible (*minimiseButton);
    addAndMakeVisible (*closeButton);
}

void ArpTitleBar::buttonClicked (juce::Button* button)
{
    auto* window = findParentComponentOfClass<juce::DocumentWindow>();
    // Minimising needs an enclosing DocumentWindow; the close request goes to the application
    // whether or not one is found.
    if (button == minimiseButton.get() && window != nullptr)
        window->setMinimised (true);
    else if (button == closeButton.get())
        if (auto* app = juce::JUCEApplication::getInstance())
            app->systemRequestedQuit(); // the main window asks about unsaved work
}

// --- Professional step page --------------------------------------------------------

ArpStepProTitleBar::~ArpStepProTitleBar()
{
    if (player != nullptr)
        player->removeDelegate (this);
    for (auto* button : { backButton.get(), playButton.get(), stopButton.get() })
        if (button != nullptr)
            button->removeListener (this);
}

void ArpStepProTitleBar::createButtons()
{
    const int w = getWidth(), h = getHeight();
    auto* lm = LanguageManager::getInstance();
    titleLabel = std::make_unique<CustomLabel>();
    titleLabel->setText (lm->translate ("Professional_Mode"), juce::dontSendNotification);
    titleLabel->setTextKey ("Professional_Mode");
    titleLabel->setFont (createAppFont (22.0f));
    titleLabel->setJustification (juce::Justification::centred);
    titleLabel->setTextColour (juce::Colour (0xFF909090));
    // On a 1280 x 40 bar the title lands at x 540, y 9, centred on the bar.
    titleLabel->setBounds (w / 2 - 100, h / 2 - 11, 200, 22);
    addAndMakeVisible (*titleLabel);

    backButton = makeBarButton<juce::ImageButton> (ArpPictures::ProBack, this);
    backButton->setBounds (10, 10, 27, 20);
    playButton = makeBarButton<juce::ImageButton> (ArpPictures::ProPlay, this);
    playButton->setBounds (w - 80, 10, 27, 20);
    stopButton = makeBarButton<juce::ImageButton> (ArpPictures::ProStop, this);
    // Play and stop share one place at w - 80; stop is added hidden below, and showPlaying keeps
    // exactly one of them visible.
    stopButton->setBounds (w - 80, 10, 27, 20);
    indicatorButton = std::make_unique<juce::ImageButton>();
    setArpPicture (*indicatorButton, ArpPictures::ProIndicator);
    // The indicator takes no clicks and has no listener.
    indicatorButton->setInterceptsMouseClicks (false, false);
    indicatorButton->setBounds (w - 40, 10, 27, 20);

    addAndMakeVisible (*backButton);
    addAndMakeVisible (*playButton);
    addChildComponent (*stopButton);
    addAndMakeVisible (*indicatorButton);
}

void ArpStepProTitleBar::setPlayer (ArpPlayer* newPlayer)
{
    if (player != nullptr)
        player->removeDelegate (this);
    player = newPlayer;
    if (player != nullptr)
        player->addDelegate (this);
    // Shows the current state at once, so a preview already running when the player is set shows
    // stop.
    showPlaying (player != nullptr && player->isArpPlaying());
}

void ArpStepProTitleBar::showPlaying (bool playing)
{
    // Returns quietly before createButtons has made the buttons.
    if (playButton == nullptr)
        return;
    playButton->setVisible (! playing);
    stopButton->setVisible (playing);
}

void ArpStepProTitleBar::arpPlayStarted() { showPlaying (true); }

void ArpStepProTitleBar::arpPlayStopped() { showPlaying (false); }

void ArpStepProTitleBar::buttonClicked (juce::Button* button)
{
    if (button == backButton.get())
        broadcastArpMessage (arpStepProExitMessage); // the page is deleted later, not inside this handler
    else if (button == playButton.get() && player != nullptr)
        player->startFromKeyboard(); // the notes held on the page's keyboard, maybe none
    else if (button == stopButton.get() && player != nullptr)
        player->stopArpeggio();
}
