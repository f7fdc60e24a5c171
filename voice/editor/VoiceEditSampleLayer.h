#pragma once
// The Sample area of the Voice page. It edits the splits of the open voice,
// or of one key of the open drum kit: the keyboard (audition, and the drum
// key being edited), the split view with one row per layer, the four
// parameter sub-pages, Add and Delete, Solo and Mute while listening, drum-key
// transposition and the audition velocity. Every change to the voice ends
// with commitVoiceToBuffer.
//
// Message thread only, except the generator and velocity reports, which may
// come from any thread and are moved to the message thread (dropped when the
// page is gone by then).
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "controls/FileChooserSeam.h"
#include "controls/VoiceKeyboard.h"
#include "device/DeviceController.h"
#include "voice/editor/VoiceWaitingWindow.h"
#include "voice/model/VoiceManager.h"
#include "voice/sample/SplitView.h"
#include "voice/sample/VoiceEditSampleSubLayer.h"
#include "voice/sample/VoiceEditSampleBasicLayer.h"
#include "voice/sample/VoiceEditSampleFilterLayer.h"
#include "voice/sample/VoiceEditSamplePitchLayer.h"
#include "voice/sample/VoiceEditSampleVolumeLayer.h"
#include "voice/sample/VoicePopoverSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class LanguageManager;
class VoiceLayer;

namespace SamplePagePictures
{
inline constexpr const char* Velocity = "sample_velocity_png";       // 26 x 22
inline constexpr const char* NoteBox = "sample_note_box_png";        // 100 x 30
inline constexpr const char* Tab = "sample_tab_png";                 // 80 x 30
inline constexpr const char* TabOn = "sample_tab_on_png";
inline constexpr const char* Add = "sample_add_png";                 // 24 x 24
inline constexpr const char* AddDown = "sample_add_down_png";
inline constexpr const char* Delete = "sample_delete_png";
inline constexpr const char* DeleteDown = "sample_delete_down_png";
inline constexpr const char* Solo = "sample_solo_png";
inline constexpr const char* SoloOn = "sample_solo_on_png";
inline constexpr const char* Mute = "sample_mute_png";
inline constexpr const char* MuteOn = "sample_mute_on_png";
} // namespace SamplePagePictures

// The voice-file worker's results, posted from its thread to the page.
struct AfterAddSplitsFromVoiMessage : juce::Message
{
    explicit AfterAddSplitsFromVoiMessage (int r) : result (r) {}
    const int result;
};

struct AfterAddSplitsFromKitMessage : juce::Message
{
    explicit AfterAddSplitsFromKitMessage (int r) : result (r) {}
    const int result;
};

struct AfterImportVoiceCallbackMessage : juce::Message
{
    AfterImportVoiceCallbackMessage (int r, int n) : result (r), note (n) {}
    const int result, note;
};

class VoiceEditSampleLayer : public juce::Component,
                             public juce::Button::Listener,
                             public juce::DragAndDropContainer,
                             public VoiceKeyboardDelegate,
                             public DeviceControllerDelegate,
                             public SignCallback,
                             public juce::MessageListener,
                             public VoiceWaitingWindowDelegate,
                             public VoicePopoverSliderDelegate,
                             public RealTimeVelDelegate,
                             public GeneratorDelegate,
                             public SampleSubLayerOwner
{
public:
    enum Tab
    {
        basicTabIndex = 0,
        pitchTabIndex = 1,
        filterTabIndex = 2,
        volumeTabIndex = 3
    };
    enum ListenMode
    {
        listenAll = 0,
        listenSolo = 1,
        listenMute = 2
    };

    explicit VoiceEditSampleLayer (VoiceLayer& ownerPage);
    ~VoiceEditSampleLayer() override;

    // Builds the children; once, after the bounds are set.
    void buildContent();
    // Brings the whole page in line with the voice after it was created,
    // opened or replaced.
    void refreshAll();

    SignControlList getSelectedSplits() const override;
    std::shared_ptr<SignControl> getCurrentSplit() const override;

    // Moves every drum key of the kit that holds splits by that many keys,
    // with its exclusive group; refused with the alert sound when a key would
    // leave 1..127.
    void transposeDrumNotes (int semitones) override;
    // Transposes the selected splits; the alert sound when the view refuses.
    void transposeSplits (int semitones) override;

    void setListenMode (int mode);
    void applyListenMode (bool commit);
    void refreshKeyboard();
    void reloadSplits();
    void rebuildSplitView();
    void refreshSubPages();
    void reloadSubPages();
    void showCurrentTab();
    void showRealTimeVelocity();
    void openVelocityPopover (juce::Button& button, int value);
    // Asks before the selected splits are deleted; nothing without a selection.
    void deleteSelectedSplits();

    // --- Adding, importing and exporting splits ------------------------------------------
    // The Add button: a WAV file, or the splits of a voice (or, in a kit, a
    // kit) file through the voice-file worker.
    void showAddDialog();
    // Adds a WAV file as a new split, selected; a warning when it cannot.
    void addWaveFile (const juce::String& path);
    void deleteDrumNote (int note);
    void afterSplitsAddedFromVoice (int result);
    void afterSplitsAddedFromKit (int result);
    void afterVoiceImported (int result, int note);

    VoiceKeyboard& getKeyboard() override { return *keyboard; }
    SignControlsComponent* getSplitView() const { return splitView.get(); }
    VoiceEditSampleBasicLayer* getBasicPage() const { return basicPage.get(); }
    VoiceEditSamplePitchLayer* getPitchPage() const { return pitchPage.get(); }
    VoiceEditSampleFilterLayer* getFilterPage() const { return filterPage.get(); }
    VoiceEditSampleVolumeLayer* getVolumePage() const override { return volumePage.get(); }
    CustomImageButton* getTabButton (int tab) const;
    CustomImageButton* getSoloButton() const { return soloButton.get(); }
    CustomImageButton* getMuteButton() const { return muteButton.get(); }
    CustomImageButton* getAddButton() const { return addButton.get(); }
    CustomImageButton* getDeleteButton() const { return deleteButton.get(); }
    CustomImageButton* getVelocityButton() const { return velocityButton.get(); }
    CustomLabel* getNoteCaption() const { return noteCaption.get(); }
    CustomLabel* getVelocityCaption() const { return velocityCaption.get(); }
    CustomImageButton* getNoteBox() const { return noteBox.get(); }
    CustomLabel* getNoteNameLabel() const { return noteNameLabel.get(); }
    juce::Label* getHintLabel() const { return hintLabel.get(); }
    juce::Label* getSampleNameLabel() const { return sampleNameLabel.get(); }
    VoicePopoverSlider* getPopover() const { return popover.get(); }
    int getCurrentTab() const { return currentTab; }
    int getListenMode() const { return listenMode; }
    int getDeviceLowKey() const { return deviceLowKey; }
    int getDeviceHighKey() const { return deviceHighKey; }
    // The connected keyboard's key range as painted, in page coordinates.
    juce::Rectangle<int> getRangeBar() const;

    // --- juce::Component and juce::Button::Listener ---------------------------------
    void buttonClicked (juce::Button* button) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

    // --- VoiceKeyboardDelegate ------------------------------------------------------------
    void noteStateChanged (int note, int velocity) override;
    // In a drum kit the clicked key becomes the key being edited.
    void noteClicked (int note) override;
    // The drum keys' menu: import a voice file into the key, export the key
    // as a voice file, delete its splits.
    void importToNote (int note) override;
    void exportNote (int note) override;
    void deleteNote (int note) override;

    // --- DeviceControllerDelegate -----------------------------------------------------------
    void linkNeedUpdate() override;

    // --- SignCallback -------------------------------------------------------------------------
    void selectionChanged (int reason) override;
    void splitsRemoved (std::vector<std::shared_ptr<SplitGroup>> splits) override;
    void splitChanged (std::shared_ptr<SplitGroup> split) override;
    void wavFileDropped (juce::String path) override { addWaveFile (path); }
    void showHint (juce::String text, int x, int y, juce::String side) override;
    void hideHint() override;

    // --- juce::MessageListener ------------------------------------------------------------------
    void handleMessage (const juce::Message& message) override;

    // --- VoiceWaitingWindowDelegate (worker thread: each only posts its message) -----------------
    void splitsAddedFromVoice (int result) override { postMessage (new AfterAddSplitsFromVoiMessage (result)); }
    void splitsAddedFromKit (int result) override { postMessage (new AfterAddSplitsFromKitMessage (result)); }
    void voiceImported (int result, int note) override { postMessage (new AfterImportVoiceCallbackMessage (result, note)); }

    // --- VoicePopoverSliderDelegate ---------------------------------------------------------------
    void popoverValueChanged (int value) override;
    void popoverClosed() override;

    // --- Reports from any thread ------------------------------------------------------------------
    void realTimeVelocityChanged() override;
    void generatorChanged() override;
    void generatorNoteOn (int key, int velocity) override;
    void generatorNoteOff (int key) override;

private:
    void createKeyboard();
    void createSplitView();
    void updateListenButtons();
    void showSampleName();
    void updateButtons();
    // The key range of the linked keyboard, 0..127 while none is linked.
    void readDeviceKeyRange();
    // The generator reports reach the split view only for the key being edited.
    bool marksFollow (int key) const;
    // The sub-pages built so far, in the order Basic, Pitch, Filter, Volume.
    std::vector<VoiceEditSampleSubLayer*> subPages() const;
    void launchJob (int jobKind, const juce::String& path, int note);
    // After splits came from a file: the bars rebuilt with the old selection.
    void showAddedSplits (bool refreshAllKeys);
    // The splits of the drum key being edited, shown and played.
    void showDrumKeySplits();
    // The key's filled mark from whether it holds splits.
    void markDrumKey (int note);

    std::unique_ptr<VoiceKeyboard> keyboard;
    std::unique_ptr<SignControlsComponent> splitView;
    std::unique_ptr<VoiceEditSampleBasicLayer> basicPage;
    std::unique_ptr<VoiceEditSamplePitchLayer> pitchPage;
    std::unique_ptr<VoiceEditSampleFilterLayer> filterPage;
    std::unique_ptr<VoiceEditSampleVolumeLayer> volumePage;
    std::unique_ptr<CustomImageButton> basicTab, pitchTab, filterTab, volumeTab;
    std::unique_ptr<CustomImageButton> soloButton, muteButton;
    std::unique_ptr<CustomImageButton> addButton, deleteButton;
    std::unique_ptr<CustomLabel> noteCaption;
    std::unique_ptr<CustomImageButton> noteBox;
    std::unique_ptr<CustomLabel> noteNameLabel;
    std::unique_ptr<juce::Label> hintLabel;
    std::unique_ptr<juce::Label> sampleNameLabel;
    std::unique_ptr<CustomLabel> velocityCaption;
    std::unique_ptr<CustomImageButton> velocityButton;
    std::unique_ptr<VoicePopoverSlider> popover;
    FileChooserSeam openChooser, saveChooser;
    juce::Button* popoverOpener = nullptr;
    int currentTab = basicTabIndex;
    int listenMode = listenAll;
    juce::uint8 deviceLowKey = 0, deviceHighKey = 127;
    CurrentVoice* voice;
    LanguageManager* languageManager;
    VoiceLayer& owner;
    // Taken on the message thread at construction; the reports from other
    // threads copy it, so a call that arrives after the page is gone is dropped.
    juce::Component::SafePointer<VoiceEditSampleLayer> self;

    JUCE_DECLARE_NON_COPYABLE (VoiceEditSampleLayer)
};
