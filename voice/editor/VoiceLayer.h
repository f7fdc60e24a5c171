#pragma once
// The Voice page: the title strip (file name, Open, New, Save, the Common and
// Sample switch), the front page while no voice is open, and the two edit
// areas. It runs new, open and save of voices and kits, with the unsaved-work
// questions and the voice-file worker, starts and stops the preview when it
// is shown and left, and lights the keys that the keyboard instrument plays.
// The voice itself is the application's CurrentVoice. Message thread only,
// except voiceOpened, which only posts to the message thread.
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "controls/FileChooserSeam.h"
#include "device/MIDIController.h"
#include "voice/editor/VoiceCreateOpenDelegate.h"
#include "voice/editor/VoiceEditCommonLayer.h"
#include "voice/editor/VoiceEditSampleLayer.h"
#include "voice/editor/VoiceFrontPage.h"
#include "voice/editor/VoiceTitleBar.h"
#include "voice/editor/VoiceWaitingWindow.h"
#include "voice/model/VoiceManager.h"
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

class MainComponent;

class VoiceLayer : public juce::Component,
                   public juce::Button::Listener,
                   public MIDIControllerDelegate,
                   public VoiceCreateOpenDelegate,
                   public juce::MessageListener,
                   public VoiceWaitingWindowDelegate,
                   private juce::Timer
{
public:
    static constexpr int commonArea = 0, sampleArea = 1;

    explicit VoiceLayer (MainComponent& owner);
    ~VoiceLayer() override;

    // Building, once, in this order, after the page got its bounds.
    void createTitleBar();
    void createEditAreas();
    void createFrontPage();

    // The buttons and file name while a voice is open, else the front page;
    // then the current edit area.
    void showEditArea();
    void showCurrentArea();
    void setCurrentArea (int area);
    // Every area from the voice, then showEditArea.
    void refreshEditAreas();
    // The file name, at most 32 characters (the base name cut with "..."),
    // the whole name as tooltip.
    void updateFileNameLabel();

    // Entering starts the preview and opens the chosen audio output; while
    // there is no output the title strip says so ("No_Audio_Output_Device").
    void pageEntered();
    void pageLeft();

    // A missing file or a folder gets a warning; else the file's folder becomes
    // the sound folder and the file opens.
    void openFileByPath (const juce::String& path);
    void saveVoice();
    void showCreateDialog();
    // The result of MainComponent's own open of a voice file.
    void showOpenedVoice (bool ok, const juce::String& path);

    // What the open dialog of both Open buttons asks for.
    FileChoiceRequest openRequest() const;
    // Offers files of that extension (".xyz") in the open dialog, opened by
    // the handler instead of as a voice. Voice and kit files are offered always.
    void addOpenEntry (const juce::String& extension, std::function<void (const juce::String&)> open);
    juce::String getOpenPatterns() const;

    void createGeneralVoice() override;
    void createDrumKit() override;
    // Asks about unsaved work, then opens the file on the voice-file worker.
    void openVoiceFile (juce::String path) override;

    VoiceEditCommonLayer& getCommonArea() { return *commonLayer; }
    VoiceEditSampleLayer& getSampleArea() { return *sampleLayer; }
    VoiceFrontPage* getFrontPage() const { return frontPage.get(); }
    VoiceTitleBar* getTitleBar() const { return titleBar.get(); }
    CustomLabel* getFileNameLabel() const { return fileNameLabel.get(); }
    CustomLabel* getAudioNotice() const { return audioNotice.get(); }
    juce::ImageButton* getOpenButton() const { return openButton.get(); }
    juce::ImageButton* getNewButton() const { return newButton.get(); }
    juce::ImageButton* getSaveButton() const { return saveButton.get(); }
    CustomImageButton* getCommonButton() const { return commonButton.get(); }
    CustomImageButton* getSampleButton() const { return sampleButton.get(); }
    const juce::String& getFilePath() const { return filePath; }
    bool isVoiceOpen() const { return voiceOpen; }
    int getCurrentArea() const { return currentArea; }

    void buttonClicked (juce::Button* button) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void handleMessage (const juce::Message& message) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

    void midiMessageReceived (const juce::MidiMessage& message) override;
    void voiceOpened (bool ok, juce::String path) override;

private:
    struct OpenEntry
    {
        juce::String extension; // lower case, with the dot
        std::function<void (const juce::String&)> open;
    };

    void createVoice (bool drumKit);
    // The page's own open (failureMessage empty) or MainComponent's.
    void showOpenResult (bool ok, const juce::String& path);
    void showResult (bool ok, const juce::String& path, const juce::String& failureMessage);
    // The voice now in CurrentVoice goes to the areas, the preview and the keyboard.
    void showVoice();
    // Releases the on-screen keys still held, on the preview too.
    void releaseHeldKeys();
    // The notice of a missing audio output, shown or hidden; checked again
    // while the page is shown, since the device dialog can open one.
    void showAudioNotice();
    void timerCallback() override;

    MainComponent& mainComponent;
    CurrentVoice* voice;
    std::unique_ptr<VoiceTitleBar> titleBar;
    std::unique_ptr<juce::ImageButton> openButton, newButton, saveButton;
    FileChooserSeam openChooser, saveChooser;
    std::unique_ptr<CustomLabel> fileNameLabel;
    bool voiceOpen = false;
    std::unique_ptr<VoiceFrontPage> frontPage;
    std::unique_ptr<CustomImageButton> commonButton, sampleButton;
    std::unique_ptr<VoiceEditCommonLayer> commonLayer;
    std::unique_ptr<VoiceEditSampleLayer> sampleLayer;
    int currentArea = sampleArea;
    juce::String filePath;
    std::vector<OpenEntry> openEntries;
    // Shown while the page is and no audio output is open.
    std::unique_ptr<CustomLabel> audioNotice;

    JUCE_DECLARE_NON_COPYABLE (VoiceLayer)
};

// The message of an open that failed: the file, and why it did not open
// (not a voice or kit file, cut short, from a newer version, or damaged).
juce::String voiceOpenFailureMessage (const juce::String& path);

// What the file-name label shows for a path: the base name and extension,
// the base name cut to fit 32 characters; and the whole name (the tooltip).
struct ShownFileName
{
    juce::String shown, full;
};
ShownFileName shownFileName (const juce::String& path);
