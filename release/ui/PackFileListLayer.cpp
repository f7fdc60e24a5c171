#include "release/ui/PackFileListLayer.h"
#include "controls/PagePlaceholder.h"
#include "shared/LanguageManager.h"

PackFileListLayer::PackFileListLayer (MainComponent& owner) : mainComponent (owner) {}

void PackFileListLayer::buildLayout() {}

void PackFileListLayer::openTarget (const juce::String& path)
{
    auto* lm = LanguageManager::getInstance();
    if (! juce::File (path).existsAsFile())
        showWarningBox (lm->translate ("Error"), lm->translate ("File_Not_Exist"), false);
    else
        reportFileKindNotReadYet();
}

void PackFileListLayer::pageEntered()
{
    setWantsKeyboardFocus (true);
    // Only a page on screen can take the focus (not one in a window still hidden).
    if (isShowing())
        grabKeyboardFocus();
}

void PackFileListLayer::paint (juce::Graphics& g)
{
    paintPagePlaceholder (g, getLocalBounds(), LanguageManager::getInstance()->translate ("Main_Menu_Release"));
}
