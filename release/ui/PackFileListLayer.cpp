#include "release/ui/PackFileListLayer.h"
#include "app/PagePlaceholder.h"
#include "app/core/LanguageManager.h"

PackFileListLayer::PackFileListLayer (MainComponent& owner) : mainComponent (owner) {}

void PackFileListLayer::buildLayout() {}

void PackFileListLayer::openTarget (const juce::String&) {}

void PackFileListLayer::pageEntered()
{
    setWantsKeyboardFocus (true);
    grabKeyboardFocus();
}

void PackFileListLayer::paint (juce::Graphics& g)
{
    paintPagePlaceholder (g, getLocalBounds(), LanguageManager::getInstance()->translate ("Main_Menu_Release"));
}
