/*
 * A dialog for choosing the audio output and the MIDI input and output, linking to the keyboard,
 * downloading its voice tables and exporting device definition files. prepare must run after
 * construction: it builds the controls that every fill and status method uses, then registers for
 * device-change reports. Connecting queues named jobs in jobQueue; the front job runs on the
 * SerialWorker and writes jobState, while a 10 ms timer on the message thread reads jobState to
 * advance, clear or finish the queue. Table downloads and failures come back as posted messages;
 * the user's answers come back through confirm-box callbacks.
 */
#include "device/ui/DeviceSelectWindow.h"
#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"
#include "controls/MessageBoxes.h"
#include "device/AudioOutputChoice.h"

namespace
{
constexpr juce::uint32 pressedOverlay = 0x802D9C64; // the green at alpha 128
// The same green, opaque, for the two divider lines paint draws between the audio, MIDI and export
// rows.
constexpr juce::uint32 lineColour = 0xFF2D9C64;
// Device-change reports within 100 ms of the last accepted one are dropped by midiDevicesChanged.
constexpr int listRefreshGapMs = 100;

namespace Pictures
{
// Resource names passed to getEmbeddedPicture; the noted sizes match the bounds buildControls
// gives each button.
inline constexpr const char* Connect = "device_connect_png"; // 180 x 40
inline constexpr const char* Refresh = "device_refresh_png"; // 80 x 40
inline constexpr const char* Lamp = "device_lamp_png";       // 20 x 20
inline constexpr const char* Export = "device_export_png";   // 60 x 50
} // namespace Pictures

// The five tables of a download: table number and whether the alternate
// command (05) reads it.
struct TableRequest
{
    std::uint8_t number;
    bool alternate;
};
// uploadVoicesJob reads these in this order and keeps it in the vector it posts, so the receiver
// gets tables 0, 1, 1 by the alternate command, 7 and 8 at indices 0 to 4.
constexpr TableRequest downloadTables[] = { { 0, false }, { 1, false }, { 1, true }, { 7, false }, { 8, false } };

// Uses one picture for the normal, over and down states; only the down state gets an overlay. The
// button is never resized to the picture; rescale decides whether the picture stretches to the
// button's bounds.
void setPicture (juce::ImageButton& button, const juce::Image& picture, juce::Colour downOverlay, bool rescale)
{
    button.setImages (false, rescale, true, picture, 1.0f, juce::Colours::transparentBlack, {}, 1.0f,
                      juce::Colours::transparentBlack, {}, 1.0f, downOverlay);
}

// Case-insensitive match against the known keyboard port names, used to preselect the keyboard
// when no port is open.
bool isKeyboardPortName (const juce::String& name)
{
    for (const auto* keyboardName : KeyboardPortNames)
        if (name.equalsIgnoreCase (keyboardName))
            return true;
    return false;
}
} // namespace

// self is captured by the asynchronous callbacks and tested against null before use, so callbacks
// that arrive after the dialog is gone do nothing.
DeviceSelectWindow::DeviceSelectWindow (juce::Component*)
    : self (this)
{
    // Jobs post to the dialog from the worker; the weak reference they take is
    // made here, on the message thread, once.
    const juce::WeakReference<juce::MessageListener> prime (this);
    juce::ignoreUnused (prime);

    // The worker exists before any job can be queued; every job runs on it, one at a time.
    worker = std::make_unique<SerialWorker>();
    languageManager = LanguageManager::getInstance();
    midi = MIDIController::getInstance();
    device = DeviceController::getInstance();
    audio = AudioOutputChoice::get();

    // The ports open now become the initial choices, so fillMidiList can select them again by
    // name.
    chosenMidiInput = midi->openDeviceNames (true)[0];
    chosenMidiOutput = midi->openDeviceNames (false)[0];
    // With no open audio device, currentAudioDevice keeps its default and nothing is preselected
    // in the audio list.
    if (audio != nullptr && audio->getOutputDeviceName().isNotEmpty())
        currentAudioDevice = audio->getOutputDeviceName();

    // The fixed size matches the hard-coded layout of buildControls, whose rightmost control ends
    // at x 655 and lowest at y 450.
    setSize (800, 500);
}

// The timer is stopped and the delegate removed first, so no tick or device report can start new
// work while the dialog is torn down.
DeviceSelectWindow::~DeviceSelectWindow()
{
    stopTimer();
    midi->removeDelegate (this);
    jobQueue.clear();
    // The running link or table read gives up at its next test.
    if (jobState == jobRunning)
        device->requestCancel();
    // Waits for the running job however long it takes: its thread ends before
    // anything the job uses is released.
    worker.reset();
}

//==============================================================================
void DeviceSelectWindow::buildControls()
{
    // Rows: audio at y 25, MIDI in at 145, MIDI out at 225, export at 400; labels end at x 250,
    // lists span x 270 to 580, lamps sit at x 605.
    auto translate = [this] (const char* key) { return languageManager->translate (key); };

    auto makeLabel = [&] (std::unique_ptr<CustomLabel>& label, const char* key, int y) {
        label = std::make_unique<CustomLabel>();
        label->setTextKey (key);
        label->setText (translate (key), juce::dontSendNotification);
        label->setJustification (juce::Justification::centredRight);
        label->setFont (createAppFont (22.0f));
        label->setTextColour (juce::Colour (0xFFFFFFFF));
        // Right-aligned up to 20 pixels before the lists; the room to the left
        // takes the longer translations.
        label->setBounds (30, y, 220, 30);
        addAndMakeVisible (*label);
    };
    // Each label is 10 pixels below its list's top: a 30-high label at 35 is centred at 50, like a
    // 50-high list at 25.
    makeLabel (audioLabel, "Audio_Output", 35);
    makeLabel (midiInputLabel, "MIDI_Device_In", 155);
    makeLabel (midiOutputLabel, "MIDI_Device_Out", 235);
    makeLabel (exportLabel, "Export", 405);

    const auto listPicture = getEmbeddedPicture (ControlPictures::ComboBackground);
    auto makeBackground = [&] (std::unique_ptr<CustomImageButton>& background, int y) {
        background = std::make_unique<CustomImageButton>();
        // Added before the lists with the same bounds, so each list is drawn on top of its
        // background.
        setPicture (*background, listPicture, juce::Colours::transparentBlack, true);
        background->setBounds (270, y, 310, 50);
        addAndMakeVisible (*background);
    };
    makeBackground (audioBackground, 25);
    makeBackground (midiInputBackground, 145);
    makeBackground (midiOutputBackground, 225);
    makeBackground (exportBackground, 400);

    auto makeList = [&] (std::unique_ptr<CustomComboBox>& list, int y) {
        list = std::make_unique<CustomComboBox>();
        list->setEditableText (false);
        list->setJustificationType (juce::Justification::centred);
        list->setFont (createAppFont (22.0f));
        list->setTextColour (juce::Colour (0xFFFFFFFF));
        list->openTextColour = juce::Colour (0xFFBC3D59);
        list->arrowColour = juce::Colour (0xFF909090);
        list->arrowOpenColour = juce::Colour (0xFFBC3D59);
        list->setBounds (270, y, 310, 50);
        list->addListener (this);
        addAndMakeVisible (*list);
    };
    makeList (audioList, 25);
    // comboBoxChanged checks this ID together with the pointer; fillAudioOutputs sets it again
    // after each refill.
    audioList->setComponentID ("audio");
    makeList (midiInputList, 145);
    makeList (midiOutputList, 225);
    makeList (exportList, 400);
    // Item IDs 1 and 2; buttonClicked goes by index, so index 0 means the instrument file.
    exportList->addItem ("Cakewalk Instrument File", 1);
    exportList->addItem ("Cubase File", 2);
    exportList->setSelectedItemIndex (0, juce::dontSendNotification);

    const auto lampPicture = getEmbeddedPicture (Pictures::Lamp);
    auto makeLamp = [&] (std::unique_ptr<CustomImageButton>& lamp, int y) {
        lamp = std::make_unique<CustomImageButton>();
        setPicture (*lamp, lampPicture, juce::Colours::transparentBlack, false);
        lamp->setBounds (605, y, 20, 20);
        // Added hidden: a lamp shows only once its device is selected or open.
        addChildComponent (*lamp);
    };
    makeLamp (audioLamp, 40);
    makeLamp (midiInputLamp, 160);
    makeLamp (midiOutputLamp, 240);

    auto makeStatus = [&] (std::unique_ptr<CustomLabel>& status, int y, int width) {
        status = std::make_unique<CustomLabel>();
        status->setFont (createAppFont (26.0f));
        status->setJustification (juce::Justification::centredLeft);
        status->setTextColour (juce::Colour (0xFFFFFFFF));
        status->setBounds (270, y, width, 30);
        addAndMakeVisible (*status);
    };
    // Up to 20 pixels before the dialog's right edge: nothing else is on these rows.
    makeStatus (audioStatus, 80, 510);
    makeStatus (midiStatus, 280, 510);

    auto makeButton = [&] (std::unique_ptr<CustomImageButton>& button, const char* picture, juce::Rectangle<int> bounds) {
        button = std::make_unique<CustomImageButton>();
        setPicture (*button, getEmbeddedPicture (picture), juce::Colour (pressedOverlay), false);
        button->setBounds (bounds);
        button->addListener (this);
        addAndMakeVisible (*button);
    };
    // Connect and Refresh share the row under the MIDI out list, above the second divider at 380.
    makeButton (connectButton, Pictures::Connect, { 270, 320, 180, 40 });
    connectButton->setText (translate ("Connect"));
    connectButton->setFont (createAppFont (26.0f));
    connectButton->setJustification (juce::Justification::centred);
    connectButton->setTextColour (juce::Colour (0xFFFFFFFF));
    connectButton->setToggledTextColour (juce::Colour (0xFFFFFFFF));
    makeButton (refreshButton, Pictures::Refresh, { 460, 320, 80, 40 });
    makeButton (exportButton, Pictures::Export, { 595, 400, 60, 50 });
}

// Controls come first because every fill dereferences them; the delegate is registered last so a
// device report cannot refill lists that do not exist yet.
void DeviceSelectWindow::prepare()
{
    buildControls();
    fillMidiInputs();
    fillMidiOutputs();
    updateDeviceLamps();
    updateJobStatus();
    fillAudioOutputs();
    setAudioStatus (0);
    midi->addDelegate (this);
}

// The same refresh as prepare, without building controls or registering again.
void DeviceSelectWindow::refreshAll()
{
    fillMidiInputs();
    fillMidiOutputs();
    updateDeviceLamps();
    updateJobStatus();
    fillAudioOutputs();
    setAudioStatus (0);
}

void DeviceSelectWindow::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (lineColour));
    g.fillRect (0, 120, getWidth(), 1);
    g.fillRect (0, 380, getWidth(), 1);
}

//==============================================================================
void DeviceSelectWindow::fillMidiInputs() { fillMidiList (true); }
void DeviceSelectWindow::fillMidiOutputs() { fillMidiList (false); }

// Item IDs are name index + 1, so 0 means no selection; empty names are skipped but keep their
// index. Example: names "A", "", "Keys" with "A" chosen give IDs 1 and 3 and select 1, unless no
// port is open and "Keys" is a keyboard port name, which then selects 3.
void DeviceSelectWindow::fillMidiList (bool isInput)
{
    auto& list = isInput ? *midiInputList : *midiOutputList;
    auto& lamp = isInput ? *midiInputLamp : *midiOutputLamp;
    const auto& chosen = isInput ? chosenMidiInput : chosenMidiOutput;

    // A list whose popup is open is left alone so the menu is not rebuilt under the user.
    if (list.isPopupActive())
        return;
    // The later report hands comboBoxChanged whatever is selected then.
    list.clear (juce::sendNotificationAsync);

    const auto names = midi->getDeviceNames (isInput);
    if (names.isEmpty())
    {
        list.setEnabled (false);
        lamp.setVisible (false);
        return;
    }

    list.setEnabled (true);
    int toSelect = 0;
    for (int i = 0; i < names.size(); ++i)
    {
        if (names[i].isEmpty())
            continue;
        list.addItem (names[i], i + 1);
        if (names[i] == chosen)
            toSelect = i + 1;
    }

    // With no port open, a keyboard port wins over the remembered choice.
    if (midi->openDeviceIndices (isInput).empty())
        for (int i = 0; i < names.size(); ++i)
            if (names[i].isNotEmpty() && isKeyboardPortName (names[i]))
            {
                toSelect = i + 1;
                break;
            }

    // The lamp follows the selection here; updateDeviceLamps later sets it from the real open
    // state.
    if (toSelect != 0)
    {
        list.setSelectedId (toSelect, juce::dontSendNotification);
        lamp.setVisible (true);
    }
    else
    {
        lamp.setVisible (false);
    }
}

// Each lamp shows whether its port is open right now.
void DeviceSelectWindow::updateDeviceLamps()
{
    midiInputLamp->setVisible (midi->isInputOpen());
    midiOutputLamp->setVisible (midi->isOutputOpen());
}

void DeviceSelectWindow::fillAudioOutputs()
{
    audioList->clear (juce::sendNotificationAsync);
    audioList->removeListener (this);

    audioDeviceNames = audio != nullptr ? audio->getOutputDeviceNames() : juce::StringArray();
    if (audioDeviceNames.isEmpty())
    {
        // Without a sound card the list says so instead of staying blank.
        audioList->setTextWhenNothingSelected (languageManager->translate ("No_Audio_Output_Device"));
        audioList->setEnabled (false);
    }
    else
    {
        audioList->setTextWhenNothingSelected ({});
        audioList->setEnabled (true);
        int toSelect = 0;
        juce::String selectedText;
        for (int i = 0; i < audioDeviceNames.size(); ++i)
        {
            const auto& name = audioDeviceNames[i];
            // The shown text is the device name with its type in brackets, such as "Out 1[Type]".
            const auto text = name + "[" + audio->getDeviceTypeName (name) + "]";
            audioList->addItem (text, i + 1);
            // The current device is kept as the shown text after a choice, as
            // the plain name before one: either form finds its item again.
            if (name.equalsIgnoreCase (currentAudioDevice) || text.equalsIgnoreCase (currentAudioDevice))
            {
                toSelect = i + 1;
                selectedText = text;
            }
        }
        // With no match, nothing is selected and currentAudioDevice keeps its previous value.
        if (toSelect != 0)
        {
            currentAudioDevice = selectedText;
            audioList->setSelectedId (toSelect, juce::dontSendNotification);
        }
    }

    audioList->setComponentID ("audio");
    audioList->addListener (this);
}

// kind 0 derives the status from the current output device, 1 is an open error, 2 connecting, 3
// connected; any other value only hides the lamp.
void DeviceSelectWindow::setAudioStatus (int kind)
{
    auto show = [this] (const char* key, juce::uint32 colour, bool lamp) {
        audioStatus->setTextColour (juce::Colour (colour));
        audioStatus->setText (languageManager->translate (key), juce::dontSendNotification);
        audioLamp->setVisible (lamp);
    };

    switch (kind)
    {
        case 0:
            // An open device wins over a stored error, so an earlier failure does not hide a later
            // success.
            if (audio != nullptr && audio->getOutputDeviceName().isNotEmpty())
                show ("Connected", goodColour, true);
            else if (audio != nullptr && audio->getLastError().isNotEmpty())
                show ("DEVICE_OPEN_ERROR", badColour, false);
            else
                show ("Disconnected", badColour, false);
            break;
        case 1: show ("DEVICE_OPEN_ERROR", badColour, false); break;
        case 2: show ("Connecting", badColour, false); break;
        case 3: show ("Connected", goodColour, true); break;
        default: audioLamp->setVisible (false); break;
    }
}

void DeviceSelectWindow::setMidiStatus (const juce::String& text, juce::uint32 colour)
{
    midiStatus->setTextColour (juce::Colour (colour));
    midiStatus->setText (text, juce::dontSendNotification);
}

//==============================================================================
void DeviceSelectWindow::comboBoxChanged (juce::ComboBox* box)
{
    if (box == audioList.get() && box->getComponentID().equalsIgnoreCase ("audio"))
    {
        const int index = box->getSelectedItemIndex();
        if (index >= 0)
        {
            const int id = box->getItemId (index);
            // IDs are index + 1; a StringArray index out of range yields an empty string, which is
            // reported as an open error.
            const auto name = audioDeviceNames[id - 1];
            if (name.isEmpty())
            {
                setAudioStatus (1);
                return;
            }
            if (name.equalsIgnoreCase (currentAudioDevice))
                return;
            currentAudioDevice = name;
            setAudioStatus (2);
            juce::Component::SafePointer<CustomComboBox> list (audioList.get());
            // The callback, if the output choice ever calls it, clears the list's selection with
            // an asynchronous change report; the SafePointer makes it do nothing once the list is
            // gone.
            const bool opened = audio != nullptr
                                && audio->selectOutputDevice (name, [list] {
                                       if (list != nullptr)
                                           list->setSelectedId (0, juce::sendNotificationAsync);
                                   });
            if (opened)
            {
                setAudioStatus (3);
                // The shown text, with its type, is kept; fillAudioOutputs matches either that
                // text or a plain name.
                currentAudioDevice = audioList->getText();
            }
            else
            {
                setAudioStatus (1);
            }
            return;
        }
    }
    else if (box == midiInputList.get())
    {
        chosenMidiInput = box->getText();
    }
    else if (box == midiOutputList.get())
    {
        chosenMidiOutput = box->getText();
    }

    // The MIDI status reads Disconnected only when neither list has a choice.
    if (chosenMidiInput.isEmpty() && chosenMidiOutput.isEmpty())
        setMidiStatus (languageManager->translate ("Disconnected"), badColour);
}

void DeviceSelectWindow::buttonClicked (juce::Button* button)
{
    // Snapshots all three lists, disables the dialog until the jobs end, then queues unlink,
    // reopen ports, link and download in that order; a failure at any step drops the rest.
    if (button == connectButton.get())
    {
        connectRequested = true;
        chosenMidiInput = midiInputList->getNumItems() > 0 ? midiInputList->getText() : juce::String();
        chosenMidiOutput = midiOutputList->getNumItems() > 0 ? midiOutputList->getText() : juce::String();
        currentAudioDevice = audioList->getNumItems() > 0 ? audioList->getText() : juce::String();
        setEnabled (false);
        startJobs ({ disconnectJobName, openDeviceJobName, connectJobName, uploadVoicesJobName });
    }
    else if (button == refreshButton.get())
    {
        // After a rescan, both lamps are cleared when neither port is open, whatever the refilled
        // lists select.
        midi->requestRescan();
        fillMidiInputs();
        fillMidiOutputs();
        if (! midi->isInputOpen() && ! midi->isOutputOpen())
        {
            midiInputLamp->setVisible (false);
            midiOutputLamp->setVisible (false);
            setMidiStatus (languageManager->translate ("Disconnected"), badColour);
        }
    }
    else if (button == exportButton.get())
    {
        // Exports need the bank-select delegate; without one the button does nothing.
        if (bankSelectDelegate == nullptr)
            return;
        if (exportList->getSelectedItemIndex() == 0)
            bankSelectDelegate->exportInstrumentDefinition();
        else
            bankSelectDelegate->exportMidiDeviceXml();
    }
}

// Replaces any queued jobs; the first starts at once and the 10 ms timer advances the rest.
void DeviceSelectWindow::startJobs (std::vector<juce::String> names)
{
    jobQueue = std::move (names);
    jobState = jobRunning;
    startTimer (10);
    startNextJob();
}

//==============================================================================
bool DeviceSelectWindow::startNextJob()
{
    if (jobQueue.empty())
        return false;

    jobState = jobRunning;
    const auto& name = jobQueue.front();
    if (name == disconnectJobName)
        worker->addJob ([this] { disconnectJob(); });
    else if (name == openDeviceJobName)
        // The job gets its own copies: the chosen names belong to the message thread.
        worker->addJob ([this, input = chosenMidiInput, output = chosenMidiOutput] { openDeviceJob (input, output); });
    else if (name == connectJobName)
        worker->addJob ([this] { connectJob(); });
    else if (name == uploadVoicesJobName)
        worker->addJob ([this] { uploadVoicesJob(); });
    else
        jobState = jobFailed;
    return true;
}

// Succeeds whatever setLink reports, so a connect sequence goes on even when no link existed.
void DeviceSelectWindow::disconnectJob()
{
    device->setLink (false);
    jobState = jobSucceeded;
}

void DeviceSelectWindow::connectJob() { jobState = device->setLink (true) ? jobSucceeded : jobFailed; }

// Runs on the worker, except when retryAnswered calls it. Both directions are closed and the pause
// passes before reopening; an empty name skips opening that direction, but the job still fails
// unless both ends are open afterwards.
void DeviceSelectWindow::openDeviceJob (const juce::String& input, const juce::String& output)
{
    midi->closeAllDevices (true);
    midi->closeAllDevices (false);
    juce::Thread::sleep (reopenPauseMs);
    const bool opened = (input.isEmpty() || midi->openDevice (true, input))
                        && (output.isEmpty() || midi->openDevice (false, output));
    if (! opened || ! midi->isInputAndOutputOpen())
    {
        jobState = jobFailed;
        return;
    }
    jobState = jobSucceeded;
    // The lamps are controls, so their update is posted to the message thread.
    juce::MessageManager::callAsync ([dialog = self] {
        if (dialog != nullptr)
            dialog->updateDeviceLamps();
    });
}

// Each table must read with result 1. On the first failure both ports close and the failure is
// posted without touching jobState, so the status keeps animating until handleMessage marks the
// job failed.
void DeviceSelectWindow::uploadVoicesJob()
{
    std::vector<std::vector<juce::uint8>> tables;
    for (const auto& request : downloadTables)
    {
        ByteVector data;
        if (device->readTable (request.number, request.alternate, data) != 1)
        {
            midi->closeAllDevices (true, true);
            midi->closeAllDevices (false);
            // The state stays running until the message has arrived.
            postMessage (new VoiceTableFailedCallbackMessage());
            return;
        }
        tables.push_back (std::move (data));
    }
    // Success is set before posting; timerCallback only erases the finished job and never reads
    // the tables.
    jobState = jobSucceeded;
    postMessage (new VoiceTableCallbackMessage (std::move (tables)));
}

//==============================================================================
void DeviceSelectWindow::timerCallback()
{
    if (jobQueue.empty())
    {
        updateJobStatus();
        stopTimer();
        enableAfterJobs();
        return;
    }

    // Read once, since the worker may change jobState during this tick.
    const int state = jobState;
    if (state == jobRunning)
    {
        animationStep = (animationStep + 1) % animationPeriod;
        updateJobStatus();
    }
    else if (state == jobFailed)
    {
        // Clearing the queue makes the next tick take the empty branch, which shows the status or
        // the retry question, stops the timer and re-enables the dialog.
        jobQueue.clear();
    }
    else
    {
        // Only success removes the front job; the last one returns the state to idle.
        jobQueue.erase (jobQueue.begin());
        if (jobQueue.empty())
        {
            updateJobStatus();
            stopTimer();
            jobState = jobIdle;
            enableAfterJobs();
        }
        else
        {
            startNextJob();
        }
    }
}

// Holds statusMutex throughout. A pending retry question comes first, then the busy text of the
// front job, then the link state.
void DeviceSelectWindow::updateJobStatus()
{
    const std::lock_guard<std::mutex> lock (statusMutex);
    auto translate = [this] (const char* key) { return languageManager->translate (key); };

    if (askRetry)
    {
        askRetry = false;
        juce::Component::SafePointer<DeviceSelectWindow> dialog (this);
        showConfirmBox (translate ("Confirm"), translate ("Voice_Table_Downloaded_Failed"), translate ("YES"),
                        translate ("NO"), [dialog] (int choice) {
                            if (dialog != nullptr)
                                dialog->retryAnswered (choice);
                        });
        return;
    }

    if (! jobQueue.empty())
    {
        const auto& job = jobQueue.front();
        juce::String text;
        if (job == connectJobName || job == openDeviceJobName)
            text = translate ("Connecting");
        else if (job == uploadVoicesJobName)
            text = translate ("Loading_voice_list");
        else if (job == disconnectJobName)
            text = translate ("Disconnecting");
        // The dots cycle with the step: steps 0 to 4 show one dot, 5 to 9 two, 10 to 14 three.
        setMidiStatus (text + juce::String::repeatedString (".", (animationStep / 5) % 3 + 1), busyColour);
        return;
    }

    if (device->isLinked())
        setMidiStatus (translate ("Connected"), goodColour);
    else
        setMidiStatus (translate (connectRequested ? "Connect_Failed" : "Disconnected"), badColour);
}

void DeviceSelectWindow::handleMessage (const juce::Message& message)
{
    // Messages arrive on the message thread, where askRetry and jobState are set for the next
    // tick.
    if (dynamic_cast<const VoiceTableFailedCallbackMessage*> (&message) != nullptr)
    {
        // Setting failed makes the next tick clear the queue and call updateJobStatus, which then
        // asks whether to retry.
        askRetry = true;
        jobState = jobFailed;
    }
    else if (auto* downloaded = dynamic_cast<const VoiceTableCallbackMessage*> (&message))
    {
        if (bankSelectDelegate != nullptr)
            askToUseTables (downloaded->tables);
    }
}

// Choice 1 is YES. tablesBeingApplied keeps enableAfterJobs from re-enabling the dialog while the
// owner applies the tables; enablementChanged clears it once the owner enables the dialog again.
void DeviceSelectWindow::askToUseTables (std::vector<std::vector<juce::uint8>> tables)
{
    auto translate = [this] (const char* key) { return languageManager->translate (key); };
    juce::Component::SafePointer<DeviceSelectWindow> dialog (this);
    showConfirmBox (translate ("Confirm"), translate ("Voice_Table_Downloaded_Succeed"), translate ("YES"),
                    translate ("NO"), [dialog, tables = std::move (tables)] (int choice) {
                        if (choice != 1 || dialog == nullptr || dialog->bankSelectDelegate == nullptr)
                            return;
                        dialog->setEnabled (false);
                        dialog->tablesBeingApplied = true;
                        dialog->bankSelectDelegate->voiceTablesDownloaded (tables, dialog.getComponent());
                    });
}

// The dialog stays disabled while downloaded tables are being applied.
void DeviceSelectWindow::enableAfterJobs()
{
    if (! tablesBeingApplied)
        setEnabled (true);
}

void DeviceSelectWindow::enablementChanged()
{
    if (isEnabled())
        tablesBeingApplied = false; // the owner is done with the tables
}

// YES reopens the ports at once, then queues a download if both are open, or an unlink otherwise.
// NO ends the sequence as idle and shows the connect result.
void DeviceSelectWindow::retryAnswered (int choice)
{
    if (choice == 1)
    {
        // On the message thread: blocks it for the reopening pause.
        openDeviceJob (chosenMidiInput, chosenMidiOutput);
        updateDeviceLamps();
        setEnabled (false);
        startJobs ({ midi->isInputAndOutputOpen() ? uploadVoicesJobName : disconnectJobName });
        return;
    }

    jobState = jobIdle;
    updateDeviceLamps();
    setMidiStatus (languageManager->translate (connectRequested ? "Connect_Failed" : "Disconnected"), badColour);
}

// Ignored while a job sequence is active or within 100 ms of the last accepted report; the refresh
// is posted to the message thread and skipped if the dialog is gone.
void DeviceSelectWindow::midiDevicesChanged (bool)
{
    const auto now = juce::Time::currentTimeMillis();
    if (jobState != jobIdle || now - lastListRefresh <= listRefreshGapMs)
        return;
    lastListRefresh = now;
    juce::MessageManager::callAsync ([dialog = self] {
        if (dialog == nullptr)
            return;
        dialog->updateDeviceLamps();
        dialog->fillMidiInputs();
        dialog->fillMidiOutputs();
    });
}
