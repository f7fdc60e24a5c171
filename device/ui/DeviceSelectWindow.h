#pragma once
// The device dialog: the audio output, the keyboard's MIDI input and output,
// Connect (link and download of the keyboard's voice tables) and the
// instrument-definition exports.
//
// Connecting runs a queue of named jobs, one at a time, on the dialog's own
// worker; a 10 ms timer on the message thread watches the job state and starts
// the next job. Jobs touch no widget: they set the atomic job state and post
// messages (or asynchronous calls) to the dialog.
#include "controls/CustomComboBox.h"
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "device/DeviceController.h"
#include "device/MIDIController.h"
#include "device/SerialWorker.h"
#include "shared/LanguageManager.h"
#include <array>
#include <atomic>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <mutex>
#include <vector>

class AudioOutputChoice;

// The owner of the device dialog: receives the downloaded tables and the
// export requests.
class VoiceBankSelectDelegate
{
public:
    virtual ~VoiceBankSelectDelegate() = default;
    // The five downloaded tables in the order read (the order
    // DeviceVoiceTable::load takes them) and the dialog, to enable again once
    // the tables are applied.
    virtual void voiceTablesDownloaded (std::vector<std::vector<juce::uint8>> tables,
                                        juce::Component* componentToEnable) {}
    virtual void exportInstrumentDefinition() {}
    virtual void exportPatchNameScript() {}
    virtual void exportMidiDeviceXml() {}
};

// Port names that identify the keyboard; preselected while no port is open.
inline constexpr std::array<const char*, 3> KeyboardPortNames { "USB Keyboard", "V2320", "VKZ34" };

// The five tables of a download, in the order read.
class VoiceTableCallbackMessage : public juce::Message
{
public:
    explicit VoiceTableCallbackMessage (std::vector<std::vector<juce::uint8>> t) : tables (std::move (t)) {}
    const std::vector<std::vector<juce::uint8>> tables;
};

// A table read of the download failed.
class VoiceTableFailedCallbackMessage : public juce::Message
{
};

class DeviceSelectWindow : public juce::Component,
                           public juce::Button::Listener,
                           public juce::ComboBox::Listener,
                           public MIDIControllerDelegate,
                           public juce::MessageListener,
                           public juce::Timer
{
public:
    static constexpr const char* disconnectJobName = "threadDisconnect";
    static constexpr const char* openDeviceJobName = "threadOpenDevice";
    static constexpr const char* connectJobName = "threadConnect";
    static constexpr const char* uploadVoicesJobName = "threadUploadVoices";

    // Job states.
    static constexpr int jobIdle = -2, jobRunning = -1, jobFailed = 0, jobSucceeded = 1;

    // Status colours.
    static constexpr juce::uint32 goodColour = 0xFF2D9C64, badColour = 0xFFBC3D59, busyColour = 0xFFFFFFFF;

    explicit DeviceSelectWindow (juce::Component* ownerComponent);
    ~DeviceSelectWindow() override;

    void setBankSelectDelegate (VoiceBankSelectDelegate* owner) { bankSelectDelegate = owner; }

    // The set-up the creator runs after construction, in this order.
    void buildControls();
    void fillMidiInputs();
    void fillMidiOutputs();
    void updateDeviceLamps();
    void updateJobStatus();
    void fillAudioOutputs();
    void setAudioStatus (int kind);
    // All of the set-up above, then the registration with the MIDI controller.
    void prepare();
    void refreshAll();

    // The job machinery.
    bool startNextJob();
    void uploadVoicesJob();
    void connectJob();
    void disconnectJob();
    // Closes every port, waits, opens the two named ports; sets the job state.
    void openDeviceJob (const juce::String& input, const juce::String& output);

    // Framework callbacks.
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void timerCallback() override;
    void handleMessage (const juce::Message& message) override;
    void paint (juce::Graphics& g) override;
    void midiDevicesChanged (bool isInput) override;

    // The answer to the retry question: 1 for "YES", 0 for "NO".
    void retryAnswered (int choice);

    // For the owner and tests.
    int getJobState() const { return jobState.load(); }
    const std::vector<juce::String>& getJobQueue() const { return jobQueue; }
    const juce::String& getChosenMidiInput() const { return chosenMidiInput; }
    const juce::String& getChosenMidiOutput() const { return chosenMidiOutput; }
    const juce::String& getCurrentAudioDevice() const { return currentAudioDevice; }
    CustomComboBox* getAudioList() const { return audioList.get(); }
    CustomComboBox* getMidiInputList() const { return midiInputList.get(); }
    CustomComboBox* getMidiOutputList() const { return midiOutputList.get(); }
    CustomComboBox* getExportList() const { return exportList.get(); }
    CustomImageButton* getConnectButton() const { return connectButton.get(); }
    CustomImageButton* getRefreshButton() const { return refreshButton.get(); }
    CustomImageButton* getExportButton() const { return exportButton.get(); }
    CustomImageButton* getAudioLamp() const { return audioLamp.get(); }
    CustomImageButton* getMidiInputLamp() const { return midiInputLamp.get(); }
    CustomImageButton* getMidiOutputLamp() const { return midiOutputLamp.get(); }
    CustomLabel* getAudioStatus() const { return audioStatus.get(); }
    CustomLabel* getMidiStatus() const { return midiStatus.get(); }

    // The pause between closing and reopening the ports.
    static constexpr int reopenPauseMs = 500;

private:
    void fillMidiList (bool isInput);
    void setMidiStatus (const juce::String& text, juce::uint32 colour);
    void askToUseTables (std::vector<std::vector<juce::uint8>> tables);
    void startJobs (std::vector<juce::String> names);
    void enablementChanged() override;
    void enableAfterJobs();

    VoiceBankSelectDelegate* bankSelectDelegate = nullptr;
    std::vector<juce::String> jobQueue;
    std::atomic<int> jobState { jobSucceeded };
    std::mutex statusMutex;
    int animationStep = 0;
    const int animationPeriod = 60;
    bool connectRequested = false;
    bool askRetry = false;
    // The owner applies downloaded tables and enables the dialog when done; the
    // end of the job queue must not enable it before then.
    bool tablesBeingApplied = false;
    LanguageManager* languageManager = nullptr;

    std::unique_ptr<CustomLabel> audioLabel, midiInputLabel, midiOutputLabel, exportLabel;
    std::unique_ptr<CustomImageButton> audioBackground, midiInputBackground, midiOutputBackground, exportBackground;
    std::unique_ptr<CustomComboBox> audioList, midiInputList, midiOutputList, exportList;
    std::unique_ptr<CustomImageButton> audioLamp, midiInputLamp, midiOutputLamp;
    std::unique_ptr<CustomLabel> audioStatus, midiStatus;
    std::unique_ptr<CustomImageButton> connectButton, refreshButton, exportButton;

    juce::String chosenMidiInput, chosenMidiOutput;
    juce::StringArray audioDeviceNames;
    juce::String currentAudioDevice;
    MIDIController* midi = nullptr;
    DeviceController* device = nullptr;
    AudioOutputChoice* audio = nullptr;
    juce::int64 lastListRefresh = 0;
    // Made on the message thread; the jobs copy it to reach the dialog safely.
    juce::Component::SafePointer<DeviceSelectWindow> self;
    std::unique_ptr<SerialWorker> worker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceSelectWindow)
};
