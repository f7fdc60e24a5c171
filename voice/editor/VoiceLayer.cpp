#include "voice/editor/VoiceLayer.h"
#include "app/PagePlaceholder.h"
#include "app/core/FolderSettings.h"
#include "app/core/LanguageManager.h"
#include "controls/MessageBoxes.h"
#include "voice/model/VoiceAudition.h"

namespace
{
struct AfterOpenVoiceCallbackMessage : juce::Message
{
    AfterOpenVoiceCallbackMessage (bool o, const juce::String& p) : ok (o), path (p) {}
    bool ok;
    juce::String path;
};
} // namespace

VoiceLayer::VoiceLayer (MainComponent& owner) : mainComponent (owner)
{
    MIDIController::getInstance()->addDelegate (this);
}

VoiceLayer::~VoiceLayer() { MIDIController::getInstance()->removeDelegate (this); }

void VoiceLayer::pageEntered()
{
    setVisible (true);
    startPreviewEngine();
    applyCommonToPreview (getCurrentVoice()->common);
}

void VoiceLayer::pageLeft()
{
    auto* voice = getCurrentVoice();
    voice->releaseAllAuditionKeys();
    voice->stopPreviewEngine();
}

void VoiceLayer::midiMessageReceived (const juce::MidiMessage& message)
{
    // Notes play only while the page is shown; the rest (sustain, wheels) is followed always.
    const bool isNote = message.getRawDataSize() > 0 && (message.getRawData()[0] & 0xE0) == 0x80;
    if (isNote && ! isVisible())
        return;
    getCurrentVoice()->handleAuditionMidi (message);
}

void VoiceLayer::openFileByPath (const juce::String& path)
{
    auto* lm = LanguageManager::getInstance();
    const juce::File file (path);
    if (path.isEmpty() || ! file.existsAsFile())
    {
        showWarningBox (lm->translate ("Error"), lm->translate ("File_Not_Exist"), false);
        return;
    }
    setSoundFolder (file.getParentDirectory().getFullPathName());

    if (getCurrentVoice()->isModified()
        && ! showConfirmBoxModal (lm->translate ("Confirm"), lm->translate ("Voice_Modified_On_Open_Hint"),
                                  lm->translate ("YES"), lm->translate ("NO")))
        return;

    auto* window = new VoiceWaitingWindow (openVoice);
    window->setFilePath (path);
    window->addDelegate (this);
    window->launchThread();
}

void VoiceLayer::showOpenedVoice (bool ok, const juce::String& path)
{
    if (ok)
    {
        filePath = path;
        showEditArea();
        auto* voice = getCurrentVoice();
        commitVoiceToBuffer (voice);
        applyCommonToPreview (voice->common);
        voice->sendCommonToDevice(); // sends only while linked
        return;
    }
    auto* lm = LanguageManager::getInstance();
    showWarningBox (lm->translate ("Error"), lm->translate ("Error"), false);
}

void VoiceLayer::voiceOpened (bool ok, juce::String path)
{
    postMessage (new AfterOpenVoiceCallbackMessage (ok, path));
}

void VoiceLayer::handleMessage (const juce::Message& message)
{
    if (auto* m = dynamic_cast<const AfterOpenVoiceCallbackMessage*> (&message))
        showOpenedVoice (m->ok, m->path);
}

void VoiceLayer::paint (juce::Graphics& g)
{
    paintPagePlaceholder (g, getLocalBounds(), LanguageManager::getInstance()->translate ("Main_Menu_Voice"));
}
