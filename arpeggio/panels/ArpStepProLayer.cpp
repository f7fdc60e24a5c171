/*
 * Hosts the professional title bar and step grid in one full-window component. It passes the
 * engine to the grid and the player to the bar, and follows the player itself to mark the playing
 * step.
 */
#include "arpeggio/panels/ArpStepProLayer.h"

ArpStepProLayer::ArpStepProLayer()
{
    titleBar = std::make_unique<ArpStepProTitleBar> (this);
    // The bounds come before createButtons, which places the buttons from the bar's width.
    titleBar->setBounds (0, 0, 1280, 40);
    titleBar->createButtons();
    addAndMakeVisible (*titleBar);

    matrix = std::make_unique<ArpMatrixPro> (this);
    matrix->setBounds (0, 40, 1280, 640);
    matrix->buildColumns();
    addAndMakeVisible (*matrix);
}

ArpStepProLayer::~ArpStepProLayer()
{
    // Unregisters from the player before the bar and grid go; the bar unregisters itself in its
    // own destructor.
    if (player != nullptr)
        player->removeDelegate (this);
    matrix.reset();
    titleBar.reset();
}

void ArpStepProLayer::setDataSource (ArpEngine* engine)
{
    dataSource = engine;
    matrix->setDataSource (engine);
}

void ArpStepProLayer::setPlayer (ArpPlayer* newPlayer)
{
    if (player != nullptr)
        player->removeDelegate (this);
    player = newPlayer;
    titleBar->setPlayer (player);
    if (player != nullptr)
        player->addDelegate (this);
}

void ArpStepProLayer::stepChanged (int step) { matrix->setPlayingStep (step); }

void ArpStepProLayer::arpPlayStopped() { matrix->setPlayingStep (0); }

void ArpStepProLayer::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}
