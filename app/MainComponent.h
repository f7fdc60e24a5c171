#pragma once
// The whole content of the main window: the side bar and the four pages, one
// shown at a time. Message thread only, except voiceOpenedFromOutside and
// applyDownloadedVoiceTables, which only post to the message thread.
#include "controls/CustomImageButton.h"
#include "controls/CustomSkinColor.h"
#include "device/DeviceController.h"
#include "device/ui/DeviceSelectWindow.h"
#include "release/ui/ContentFileOpener.h"
#include "shared/LanguageManager.h"
#include "voice/editor/VoiceWaitingWindow.h"
#include "voice/select/core/MidiDeviceXmlWriter.h"
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class StyleLayer;
class ArpLayer;
class VoiceLayer;
class PackFileListLayer;
class VoiceTableChangingWindow;

class MainComponent : public juce::Component,
                      public juce::Button::Listener,
                      public juce::MessageListener,
                      public DeviceControllerDelegate,
                      public VoiceBankSelectDelegate,
                      public LangChangeDelegate,
                      public VoiceWaitingWindowDelegate,
                      public juce::ActionListener,
                      public ContentFileOpener
{
public:
    MainComponent();
    ~MainComponent() override;

    void setPage (int page);
    void openFile (const juce::String& path);
    void openFileGuarded (const juce::String& extension, const juce::String& path) override;
    bool hasUnsavedWork() const;
    // The documents with unsaved changes, one line each in the order of the
    // page buttons: the page's name, and the file's name when it has one.
    juce::StringArray unsavedDocuments() const;

    void paint (juce::Graphics& g) override;
    void resized() override {}

    void buttonClicked (juce::Button* button) override;
    void handleMessage (const juce::Message& message) override;
    void actionListenerCallback (const juce::String& message) override;

    void linkNeedUpdate() override;
    void voiceTablesDownloaded (std::vector<std::vector<juce::uint8>> tables,
                                juce::Component* componentToEnable) override;
    void exportInstrumentDefinition() override;
    void exportPatchNameScript() override;
    void exportMidiDeviceXml() override;
    void languageChanged() override;
    void voiceOpenedFromOutside (bool ok, juce::String path) override;

    // The MIDI-device description of the current voice list (UTF-8).
    std::string buildMidiDeviceXml();

    // Where an export goes: a folder for the two-file exports, the file for the
    // MIDI-device one; an empty result cancels. Asks the user when unset (tests
    // put a stand-in here).
    std::function<juce::File (bool folder, const juce::File& proposed)> chooseExportTarget;

    StyleLayer* getStylePage() const { return stylePage.get(); }
    ArpLayer* getArpeggioPage() const { return arpeggioPage.get(); }
    VoiceLayer* getVoicePage() const { return voicePage.get(); }
    PackFileListLayer* getReleasePage() const { return releasePage.get(); }
    CustomImageButton* getPageButton (int page) const;
    CustomImageButton* getDeviceButton() const { return deviceButton.get(); }

    // Observes the leave and enter hooks ("leave 3", "enter 4") as setPage runs them.
    std::function<void (const juce::String&)> onPageHook;

    // The file name of an export built from a device-reported name: no folder
    // parts, no "..", no control or reserved characters.
    static juce::String safeExportName (const juce::String& deviceName);

private:
    void createPageButton (std::unique_ptr<CustomImageButton>& button, int index, const char* normal,
                           const char* down, const char* captionKey);
    void showDeviceDialog();
    void showLanguageWindow();
    void openHelp();
    // Runs on the changing window's thread: loads the tables, then has the
    // message thread refresh the pages through self.
    void applyDownloadedVoiceTables (const VoiceTableChangingWindow& window,
                                     juce::Component::SafePointer<MainComponent> self);
    void refreshAfterVoiceTables();
    void updateDeviceNameFromLink();
    void runExport (int slot);
    juce::File chooseExportFile (bool folder, const juce::File& proposed);
    void hook (const juce::String& what);

    std::unique_ptr<CustomSkinColor> lookAndFeel;
    std::unique_ptr<juce::ImageButton> logoButton;
    std::unique_ptr<CustomImageButton> styleButton, arpeggioButton, releaseButton, voiceButton;
    std::unique_ptr<CustomImageButton> deviceButton, languageButton, helpButton;
    std::unique_ptr<StyleLayer> stylePage;
    std::unique_ptr<ArpLayer> arpeggioPage;
    std::unique_ptr<VoiceLayer> voicePage;
    std::unique_ptr<PackFileListLayer> releasePage;
    LanguageManager* languageManager = nullptr;
    DeviceController* deviceController = nullptr;
    MidiDeviceXmlWriter midiDeviceXmlWriter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
