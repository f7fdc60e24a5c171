#include "arpeggio/ArpLayer.h"
#include "controls/MessageBoxes.h"
#include "controls/PagePlaceholder.h"
#include "shared/LanguageManager.h"

ArpLayer::ArpLayer (MainComponent& owner) : mainComponent (owner)
{
    MIDIController::getInstance()->addDelegate (this);
}

ArpLayer::~ArpLayer() { MIDIController::getInstance()->removeDelegate (this); }

void ArpLayer::buildUi() {}

bool ArpLayer::openFile (const juce::String& path, bool release)
{
    auto* lm = LanguageManager::getInstance();
    if (! juce::File (path).existsAsFile())
    {
        const auto message = release ? lm->translate ("Release_Warning_File_Error_Part1") + path
                                           + lm->translate ("Release_Warning_File_Error_Part2")
                                     : lm->translate ("File_Not_Exist");
        showWarningBox (lm->translate ("Error"), message, false);
        return false;
    }
    reportFileKindNotReadYet();
    return false;
}

void ArpLayer::paint (juce::Graphics& g)
{
    paintPagePlaceholder (g, getLocalBounds(), LanguageManager::getInstance()->translate ("Main_Menu_Arpeggio"));
}
