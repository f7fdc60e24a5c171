#pragma once
// The Arpeggio page: the editor of one arpeggio (basic, step or phrase). It
// owns the engine (which holds the arpeggio), the preview player, the
// on-screen keyboard, the panels and the controls of the preview and of the
// selected step; it makes new arpeggios, converts MIDI files into phrases,
// opens and saves ".arp" files, and feeds keys from the on-screen keyboard and
// from the linked keyboard to the preview. The panels read the arpeggio
// through the engine, so a new one needs only the engine told.
// Message thread only.
#include "arpeggio/ArpFrontPage.h"
#include "arpeggio/core/ArpFile.h"
#include "arpeggio/core/ArpPlayer.h"
#include "arpeggio/core/MidiToArp.h"
#include "arpeggio/panels/ArpBasicSelect.h"
#include "arpeggio/panels/ArpMatrix.h"
#include "arpeggio/panels/ArpPhraseLayer.h"
#include "arpeggio/panels/ArpPictures.h"
#include "arpeggio/panels/ArpStepProLayer.h"
#include "arpeggio/panels/ArpTitleBar.h"
#include "controls/CustomComboBox.h"
#include "controls/CustomKeyboard.h"
#include "controls/CustomLabel.h"
#include "controls/CustomTextEditor.h"
#include "controls/FileChooserSeam.h"
#include "device/MIDIController.h"
#include "device/VoiceInfo.h"
#include "shared/LanguageManager.h"
#include "voice/select/VoiceSelectWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class MainComponent;

class ArpLayer : public juce::Component,
                 public juce::Button::Listener,
                 public juce::TextEditor::Listener,
                 public juce::ComboBox::Listener,
                 public juce::ActionListener,
                 public MIDIControllerDelegate,
                 public ArpMatrixColumnDelegate,
                 public CustomKeyboardDelegate,
                 public ArpPhraseLayerDelegate,
                 public ArpCreateOpenDelegate,
                 public ArpPlayerDelegate,
                 public VoiceSelectDelegate,
                 public ArpBasicSelectDelegate,
                 private juce::Timer
{
public:
    // The voice-type codes the preview voice may have.
    static const std::vector<uint32_t> previewVoiceTypes;

    explicit ArpLayer (MainComponent& owner);
    ~ArpLayer() override;

    void buildUi();
    // Remembers the file's folder and opens it, asking first when the
    // arpeggio shown holds unsaved work; opened runs once it is shown. A
    // missing path, a folder or a file that does not exist is told
    // ("File_Not_Exist", or the release page's two keys round the path), and
    // so is a file that does not read whole; those return false and ask
    // nothing. True for a file that opens now or once the user agrees.
    bool openFile (const juce::String& path, bool fromRelease, std::function<void()> opened = {});
    // The preview voice's name on the voice button, from the current voice list.
    void refreshVoiceName();
    // Stops the arpeggio preview, then the phrase preview.
    void stopPreview();

    // The document operations; each new arpeggio counts as modified. They
    // replace the arpeggio without asking: their callers ask first. A file
    // that does not read whole is refused with its name and why.
    void newBasic() override;
    void newStep() override;
    bool newPhraseFromMidi (const juce::String& path) override;
    bool openArpFile (const juce::String& path) override;
    // "File_Not_Save" first while the arpeggio holds unsaved work.
    void askBeforeReplacing (std::function<void()> replace) override;

    void showOpenDialog();
    void showSaveDialog();
    // Writes the arpeggio to the path (the old file stays when that fails,
    // which is told); true when written.
    bool saveTo (const juce::String& path);

    void showCreateWindow();
    void showSynthControls();
    void showBatchWindow();
    void showMoreControls();
    void showProPage();
    void showVoicePicker();

    // The step shown in the step fields (1-based; 0 none).
    void showStep (int step);

    void paint (juce::Graphics& g) override;
    void resized() override {}
    // While shown, the page follows the MIDI outputs for its notice.
    void visibilityChanged() override;

    void buttonClicked (juce::Button* button) override;
    void textEditorTextChanged (juce::TextEditor&) override {}
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override { commitField (editor); }
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override { commitField (editor); }
    void textEditorFocusLost (juce::TextEditor& editor) override { commitField (editor); }
    void comboBoxChanged (juce::ComboBox* box) override;
    void actionListenerCallback (const juce::String& message) override;

    void midiMessageReceived (const juce::MidiMessage& message) override;
    void columnSelected (int step) override;
    void noteStateChanged (int note, int velocity) override;
    void phrasePlayRequested (bool play) override;
    void phraseChannelChanged (int channel) override;
    void phrasePositionChanged (float seconds) override;
    void stepChanged (int step) override;
    void phrasePlayStarted() override;
    void phrasePlayStopped() override;
    void arpPlayStarted() override;
    void arpPlayStopped() override;
    void voiceSelected (VoiceInfoPtr voice) override;
    void basicTypeChanged() override;

    ArpEngine& getEngine() { return engine; }
    ArpData* getData() const { return engine.data(); }
    ArpPlayer* getPlayer() const { return player.get(); }
    const juce::String& getFilePath() const { return filePath; }
    const ArpPhraseTables& getConversion() const { return conversion; }
    VoiceKey getPreviewVoice() const { return previewVoice; }
    int getSelectedStep() const { return selectedStep; }
    bool isKeyboardLatched() const { return keyboardLatch; }

    ArpTitleBar* getTitleBar() const { return titleBar.get(); }
    CustomLabel* getTitleLabel() const { return titleLabel.get(); }
    // Shown while no MIDI output is open: the preview then sounds nowhere.
    CustomLabel* getOutputNotice() const { return outputNotice.get(); }
    juce::ImageButton* getOpenButton() const { return openButton.get(); }
    juce::ImageButton* getNewButton() const { return newButton.get(); }
    juce::ImageButton* getSaveButton() const { return saveButton.get(); }
    juce::ImageButton* getSynthButton() const { return synthButton.get(); }
    juce::ImageButton* getBatchButton() const { return batchButton.get(); }
    ArpFrontPage* getFrontPage() const { return frontPage.get(); }
    ArpMatrix* getMatrix() const { return matrix.get(); }
    ArpBasicSelect* getBasicPanel() const { return basicPanel.get(); }
    ArpPhraseLayer* getPhrasePanel() const { return phrasePanel.get(); }
    ArpStepProLayer* getProPage() const { return proPage.get(); }
    CustomKeyboard* getKeyboard() const { return keyboard.get(); }
    CustomImageButton* getVoiceButton() const { return voiceButton.get(); }
    ArpSwitch& getLatchSwitch() { return latchSwitch; }
    CustomImageButton* getPreviewButton() const { return previewButton.get(); }
    CustomImageButton* getStopButton() const { return stopButton.get(); }
    juce::Component* getStepArea() const { return stepArea.get(); }
    CustomTextEditor* getStepCountEditor() const { return stepCountEditor.get(); }
    CustomTextEditor* getPitchEditor() const { return pitchEditor.get(); }
    CustomTextEditor* getVelocityEditor() const { return velocityEditor.get(); }
    CustomComboBox* getVelocityBox() const { return velocityBox.get(); }
    CustomComboBox* getGateBox() const { return gateBox.get(); }
    CustomTextEditor* getGateEditor() const { return gateEditor.get(); }
    CustomTextEditor* getTieEditor() const { return tieEditor.get(); }
    CustomImageButton* getProModeButton() const { return proModeButton.get(); }
    CustomImageButton* getMoreCtrlsButton() const { return moreCtrlsButton.get(); }

    // The title for a step or phrase arpeggio's file: its name up to the first ".".
    static juce::String titleForFile (const juce::String& path);
    // Where the save dialog starts for the page's file: the path without the
    // file name's extension.
    static juce::String proposedSavePath (const juce::String& path);

    // Gate box items.
    enum GateChoice
    {
        gateNormal = 1,
        gateTie = 2,
        gateLegato = 3
    };

private:
    void buildTitleBar();
    void buildPreviewArea();
    void buildStepArea();
    void buildOutputNotice();
    void showOutputNotice();
    void timerCallback() override { showOutputNotice(); }
    std::unique_ptr<CustomImageButton> makeAreaButton (const char* captionKey, const char* picture,
                                                       juce::Rectangle<int> bounds, juce::Component& parent);
    CustomLabel& addAreaLabel (juce::Component& parent, const char* key, juce::Rectangle<int> bounds, int justification);
    CustomTextEditor& addField (std::unique_ptr<CustomTextEditor>& field, juce::Rectangle<int> bounds, int maxLength,
                                const juce::String& allowed, const char* backing);

    // Gives the engine the new arpeggio and shows it.
    void install (std::unique_ptr<ArpData> data);
    // The file's record when it reads whole; otherwise the warning, and nothing.
    std::unique_ptr<ArpData> readOrTell (const juce::String& path);
    void installOpened (std::unique_ptr<ArpData> data, const juce::String& path);
    // The title bar's open dialog chose the path (the question came before it).
    void openChosenFile (const juce::String& path);
    void showPageForType();
    void refreshTitle();
    // Closes the page's dialogs that show the arpeggio being replaced.
    void closeDataDialogs();
    void commitField (juce::TextEditor& editor);
    void showGate (const ArpStep& entry);
    void storeGate (int gate);
    void showVelocity (int velocity);
    ArpStep* selectedEntry() const;
    int lowestConvertedChannel() const;

    MainComponent& mainComponent;
    LanguageManager* languageManager;
    ArpEngine engine;
    juce::String filePath, pendingMidiPath;
    ArpPhraseTables conversion;
    VoiceKey previewVoice;
    int selectedStep = 0;
    bool keyboardLatch = false;
    // The keys the arpeggiator was given and not yet given back.
    std::array<bool, 128> keysGiven {};

    std::unique_ptr<ArpTitleBar> titleBar;
    std::unique_ptr<CustomLabel> titleLabel, outputNotice;
    std::unique_ptr<juce::ImageButton> openButton, newButton, saveButton, synthButton, batchButton;
    std::unique_ptr<ArpMatrix> matrix;
    std::unique_ptr<ArpBasicSelect> basicPanel;
    std::unique_ptr<ArpPhraseLayer> phrasePanel;
    std::unique_ptr<CustomKeyboard> keyboard;

    std::vector<std::unique_ptr<juce::Component>> decorations; // labels and backings
    std::unique_ptr<CustomImageButton> voiceButton, previewButton, stopButton;
    ArpSwitch latchSwitch;

    std::unique_ptr<juce::Component> stepArea;
    std::unique_ptr<CustomTextEditor> stepCountEditor, pitchEditor, velocityEditor, gateEditor, tieEditor;
    std::unique_ptr<CustomComboBox> velocityBox, gateBox;
    std::unique_ptr<CustomImageButton> proModeButton, moreCtrlsButton;

    std::unique_ptr<ArpFrontPage> frontPage;
    std::unique_ptr<ArpPlayer> player;
    std::unique_ptr<ArpStepProLayer> proPage;
    FileChooserSeam openChooser, saveChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArpLayer)
};
