// The device dialog against the simulated keyboard on loopback ports. The
// dialog is driven through its handlers; the questions it asks are real
// message boxes, so those tests need a display (xvfb-run).
#include "app/MainComponent.h"
#include "controls/MessageBoxes.h"
#include "device/DeviceVoiceTable.h"
#include "device/VoiceTableBuilders.h"
#include "device/VoiceTableFormat.h"
#include "device/ui/DeviceSelectWindow.h"
#include "support/KeyboardRig.h"
#include "support/MessagePump.h"
#include "support/TempDir.h"
#include "support/TestAudioDevice.h"
#include "voice/preview/AudioController.h"
#include "controls/ControlTestSupport.h"

#include <gtest/gtest.h>
#include <set>

using namespace hvtest;

namespace
{
// Skips the test when no display is available. The macro expands to an `if` without braces, so it
// must stand as a whole statement at the top of a test body, where `GTEST_SKIP` returns from it.
#define REQUIRE_DISPLAY()                                     \
    if (! hasDisplay())                                       \
    GTEST_SKIP() << "message boxes need a display (xvfb-run)"

// Command bytes used to pick frames out of the keyboard's receive log. `tableCmd` asks for a
// table, `alternateCmd` asks for the alternate variant of a table (table 1 is served both ways by
// `serveTables`), and `linkCmd` with payload 0x00 is counted once per link.
constexpr std::uint8_t tableCmd = 0x04, alternateCmd = 0x05, linkCmd = 0x00;
constexpr int acknowledge = 0x80;

// The keyboard's five tables, built with the table layouts and the expansion
// block writer.
struct KeyboardTables
{
    // Same order as the dialog downloads them and as the owner must receive them.
    Bytes info, english, chinese, expansionInfo, expansionNames;
};

// Builds the small voice set plus one expansion block holding a single voice, "Pack Bells", in
// group "Pack". A failed block write is recorded as a test failure but still yields an empty block
// through `value_or`, so the tables are served anyway and later checks show the effect.
KeyboardTables keyboardTables()
{
    const auto set = vtb::smallSet();
    NameBlock pack;
    pack.blockName = "PresetShort";
    pack.names = { "Pack Bells" };
    pack.groupNames = { "Pack" };
    pack.groupRanges = { { 1, 0 } };
    const auto block = writeExpansionVoiceTable (pack);
    EXPECT_TRUE (block.has_value());
    return { set.info, set.english, set.chinese, vtb::expansionInfo ({ vtb::record (0, 0, 5, 9) }),
             vtb::blockTable ("ExFileName", { block.value_or (Bytes()) }) };
}

// Table numbers 0, 1, 7 and 8 (and the alternate of 1) are exactly the requests the first test
// expects, in that order.
void serveTables (SimulatedKeyboard& keyboard, const KeyboardTables& t)
{
    keyboard.setTable (0, false, t.info);
    keyboard.setTable (1, false, t.english);
    keyboard.setTable (1, true, t.chinese);
    keyboard.setTable (7, false, t.expansionInfo);
    keyboard.setTable (8, false, t.expansionNames);
    // With 64-byte blocks each table takes several reply blocks. That lets `silentAfterBlocks`
    // stop the keyboard partway through the first table.
    keyboard.setBlockSize (64); // several blocks per table
}

// Every voice name of the current voice list, English full names.
juce::StringArray voiceNames()
{
    juce::StringArray names;
    // Walks all four category lists, so a voice counts wherever the download placed it.
    const auto lists = DeviceVoiceTable::getInstance()->getLists();
    for (const auto* list : { &lists->presetCategories, &lists->gm2Categories, &lists->megaCategories,
                              &lists->expansionCategories })
        for (const auto& category : *list)
            for (const auto& voice : category.voices)
                names.add (voice->names.englishFull);
    return names;
}

// The visible box whose message is the translation of the key, or null.
juce::AlertWindow* boxWithMessage (const char* key)
{
    // Searches from the highest desktop index down, so the most recently added matching box is
    // returned. The match is on the description ending in ". " followed by the translated message,
    // not on the title.
    const auto message = tr (key);
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* w = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i));
            w != nullptr && w->isVisible() && w->getDescription().endsWith (". " + message))
            return w;
    return nullptr;
}

// Returns false if the box does not appear within 8 s, has no button with the translated caption,
// or is still visible 2 s after the click. The box is looked up again after pumping, because the
// first pump may have let it be replaced.
bool answerBox (const char* key, const char* buttonKey)
{
    if (! pumpUntil ([key] { return boxWithMessage (key) != nullptr; }, 8000))
        return false;
    auto* button = alertButton (*boxWithMessage (key), tr (buttonKey));
    if (button == nullptr)
        return false;
    button->triggerClick();
    return pumpUntil ([key] { return boxWithMessage (key) == nullptr; }, 2000);
}

// The table requests the keyboard received: (command, table number).
std::vector<std::pair<int, int>> tableRequests (const SimulatedKeyboard& keyboard)
{
    // A frame counts only if its command is a table command and its first payload byte is below
    // 0x80. That byte is taken as the table number, and frames with an empty payload are skipped.
    std::vector<std::pair<int, int>> requests;
    for (const auto& f : keyboard.receivedFrames())
        if ((f.command == tableCmd || f.command == alternateCmd) && ! f.payload.empty() && f.payload[0] < 0x80)
            requests.emplace_back (f.command, f.payload[0]);
    return requests;
}

// Clicks the button and pumps until its listeners have run (a click is delivered
// as a message).
void press (juce::Button& button)
{
    // The flag is set from the button's `onClick` when the click message is handled. The wait is
    // capped at 2 s and not checked, and `onClick` is left cleared afterwards.
    bool clicked = false;
    button.onClick = [&clicked] { clicked = true; };
    button.triggerClick();
    pumpUntil ([&clicked] { return clicked; }, 2000);
    button.onClick = nullptr;
}

// A silent keyboard gives up after 100 ms per try.
DeviceWaits shortSilence()
{
    // 20 polls 5 ms apart: 100 ms before one try counts as unanswered.
    DeviceWaits w;
    w.replyPollMs = 5;
    w.replyPolls = 20;
    return w;
}

// Stands in for the dialog's owner. It keeps the last tables and the component handed over, counts
// deliveries, and lists the export requests in the order they arrive.
struct RecordingOwner : VoiceBankSelectDelegate
{
    void voiceTablesDownloaded (std::vector<std::vector<juce::uint8>> t, juce::Component* c) override
    {
        tables = std::move (t);
        componentToEnable = c;
        ++downloads;
    }
    void exportInstrumentDefinition() override { calls.add ("instrument"); }
    void exportPatchNameScript() override { calls.add ("script"); }
    void exportMidiDeviceXml() override { calls.add ("xml"); }

    std::vector<std::vector<juce::uint8>> tables;
    juce::Component* componentToEnable = nullptr;
    int downloads = 0;
    juce::StringArray calls;
};

// A dialog off screen on the simulated keyboard's ports, English texts.
class DeviceDialogTest : public ::testing::Test
{
protected:
    // Language 1 gives the English texts the status checks compare with. Tables are served before
    // any dialog exists, so every connect finds them.
    void SetUp() override
    {
        language.set (1);
        rig = std::make_unique<KeyboardRig> (false);
        serveTables (*rig->keyboard, keyboardTables());
    }

    // Boxes are closed and the dialog destroyed before the rig. Pending messages are pumped in
    // between, so nothing queued by the dialog runs after the rig's ports are gone.
    void TearDown() override
    {
        closeAllAlertWindows();
        dialog.reset();
        pumpMessages (20);
        rig.reset();
    }

    // Without an owner a download asks nothing (the question needs a display).
    DeviceSelectWindow& makeDialog (bool withOwner = false)
    {
        // `prepare()` runs before any handler is used. The delegate is set only on request, so
        // without it a successful download asks no question.
        dialog = std::make_unique<DeviceSelectWindow> (nullptr);
        dialog->prepare();
        if (withOwner)
            dialog->setBankSelectDelegate (&owner);
        return *dialog;
    }

    // Clicks Connect and pumps until the jobs have ended (queue empty, timer stopped).
    void connectAndWait (int timeoutMs = 8000)
    {
        press (*dialog->getConnectButton());
        // Done when the job queue is empty and the job timer has stopped. A timeout is not
        // reported here, so the checks after it catch an unfinished run.
        pumpUntil ([this] { return dialog->getJobQueue().empty() && ! dialog->isTimerRunning(); }, timeoutMs);
    }

    juce::String midiStatus() const { return dialog->getMidiStatus()->getText(); }
    juce::Colour midiStatusColour() const { return dialog->getMidiStatus()->getTextColour(); }

    ScopedSkin skin;
    ScopedLanguage language;
    // Quick replies by default. Tests that need slower or shorter waits add their own
    // `ScopedDeviceWaits` in the test body.
    ScopedDeviceWaits waits { quickReplyWaits() };
    std::unique_ptr<KeyboardRig> rig;
    RecordingOwner owner;
    std::unique_ptr<DeviceSelectWindow> dialog;
};
} // namespace

//==============================================================================
TEST_F (DeviceDialogTest, ConnectLinksAndDownloadsTheFiveTablesInOrder)
{
    makeDialog();
    EXPECT_EQ (dialog->getMidiInputList()->getText(), SimulatedKeyboard::defaultPortName) << "preselected";
    EXPECT_EQ (midiStatus(), tr ("Disconnected"));
    // Connect queues opening the ports, the link and the download. The later checks only hold once
    // all three jobs have ended.
    connectAndWait();

    EXPECT_EQ (dialog->getJobState(), DeviceSelectWindow::jobIdle);
    EXPECT_TRUE (dialog->isEnabled());
    EXPECT_TRUE (rig->device().isLinked());
    EXPECT_TRUE (rig->keyboard->isLinked());
    // Exactly one link frame: the link is not retried on a keyboard that answers.
    EXPECT_EQ (rig->keyboard->countFrames (linkCmd, 0x00), 1);
    // Info, English names, the alternate (Chinese) names, expansion info, expansion names: the
    // order `serveTables` registered them in.
    const std::vector<std::pair<int, int>> expected { { tableCmd, 0 }, { tableCmd, 1 }, { alternateCmd, 1 },
                                                      { tableCmd, 7 }, { tableCmd, 8 } };
    EXPECT_EQ (tableRequests (*rig->keyboard), expected);
    EXPECT_EQ (midiStatus(), tr ("Connected"));
    EXPECT_EQ (midiStatusColour(), juce::Colour (DeviceSelectWindow::goodColour));
    EXPECT_TRUE (dialog->getMidiInputLamp()->isVisible());
    EXPECT_TRUE (dialog->getMidiOutputLamp()->isVisible());
}

// Records every status text shown while the jobs run. The dots must cycle one to three and never
// reach four.
TEST_F (DeviceDialogTest, StatusDotsCountOneToThreeWhileAJobRuns)
{
    makeDialog();
    std::set<juce::String> seen;
    press (*dialog->getConnectButton());
    EXPECT_FALSE (dialog->isEnabled()) << "disabled while jobs run";
    // Inserting into a set ignores repeats, so each text is counted once however many ticks show
    // it.
    pumpUntil ([&] {
        seen.insert (midiStatus());
        return dialog->getJobQueue().empty() && ! dialog->isTimerRunning();
    }, 8000);
    // The open-device job alone waits 500 ms: 50 ticks, ten dot steps.
    for (const auto* text : { "Connecting.", "Connecting..", "Connecting..." })
        EXPECT_EQ (seen.count (text), 1u) << text;
    EXPECT_EQ (seen.count ("Connecting...."), 0u);
    EXPECT_TRUE (dialog->isEnabled());
}

TEST_F (DeviceDialogTest, ConnectWithoutAnyPortFailsAfterTheReopeningPause)
{
    // Removing the default port from both hub lists and rescanning inputs (true) and outputs
    // (false) leaves the controller with no port at all.
    rig->hub->removeInput (SimulatedKeyboard::defaultPortName);
    rig->hub->removeOutput (SimulatedKeyboard::defaultPortName);
    rig->midi().refreshDeviceList (true);
    rig->midi().refreshDeviceList (false);
    makeDialog();
    EXPECT_FALSE (dialog->getMidiInputList()->isEnabled());
    EXPECT_EQ (midiStatus(), tr ("Disconnected")) << "before the first Connect";

    const auto start = juce::Time::getMillisecondCounter();
    connectAndWait();
    // Even with nothing to open, the failure is only reported after the reopening pause has
    // passed.
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, (juce::uint32) DeviceSelectWindow::reopenPauseMs);
    EXPECT_TRUE (dialog->getChosenMidiInput().isEmpty());
    EXPECT_TRUE (dialog->getJobQueue().empty());
    EXPECT_EQ (dialog->getJobState(), DeviceSelectWindow::jobFailed);
    EXPECT_EQ (midiStatus(), tr ("Connect_Failed"));
    EXPECT_EQ (midiStatusColour(), juce::Colour (DeviceSelectWindow::badColour));
    EXPECT_TRUE (dialog->isEnabled());
    // No port was opened, so the keyboard received nothing.
    EXPECT_TRUE (rig->keyboard->receivedMessages().empty());
}

TEST_F (DeviceDialogTest, AKeyboardThatDoesNotAnswerTheLinkEndsTheQueue)
{
    // With 100 ms per unanswered try, the failed link ends the queue quickly.
    ScopedDeviceWaits waitsForThisTest { shortSilence() };
    SimulatedKeyboard::Faults faults;
    faults.silentToLink = true;
    rig->keyboard->setFaults (faults);
    makeDialog();
    connectAndWait();
    EXPECT_EQ (dialog->getJobState(), DeviceSelectWindow::jobFailed);
    EXPECT_EQ (midiStatus(), tr ("Connect_Failed"));
    // The download jobs are dropped once the link fails, so the keyboard sees no table request.
    EXPECT_TRUE (tableRequests (*rig->keyboard).empty()) << "no download without a link";
    EXPECT_TRUE (dialog->isEnabled());
}

// Closing the dialog while a table is read: the read gives up at its next
// test instead of waiting out the keyboard's silence.
TEST_F (DeviceDialogTest, ClosingDuringADownloadCancelsTheRead)
{
    // Default waits: a silent keyboard would hold the read for a whole second per wait. A slow
    // close below therefore shows the read did not notice the cancel.
    ScopedDeviceWaits slow { DeviceWaits {} }; // a silent keyboard costs a whole second per wait
    SimulatedKeyboard::Faults faults;
    // The keyboard stops answering after two 64-byte blocks, partway through table 0.
    faults.silentAfterBlocks = 2;
    rig->keyboard->setFaults (faults);
    makeDialog (true);

    press (*dialog->getConnectButton());
    ASSERT_TRUE (pumpUntil ([this] { return rig->keyboard->blocksSent() >= 2; }, 8000));
    // Extra pumping lets the read get to the point of waiting for the third block.
    pumpMessages (30); // the read now waits for block 3
    ASSERT_EQ (dialog->getJobState(), DeviceSelectWindow::jobRunning);

    const auto start = juce::Time::getMillisecondCounter();
    // Destroying the dialog must cancel the read and return within 300 ms.
    dialog.reset();
    const auto closing = juce::Time::getMillisecondCounter() - start;
    EXPECT_LT (closing, 300u) << "the read waited out its time-out";

    // The frame count taken right after the close must not grow over 200 more pumps. No request
    // for table 1 and no delivery to the owner show the queue ended with the read.
    const auto framesAfterClose = rig->keyboard->receivedFrames().size();
    pumpMessages (200);
    EXPECT_EQ (rig->keyboard->receivedFrames().size(), framesAfterClose) << "the read went on";
    EXPECT_EQ (rig->keyboard->countFrames (tableCmd, 1), 0) << "no next table";
    EXPECT_EQ (owner.downloads, 0);

    // The link claim was given back: the next dialog can link and read.
    rig->keyboard->setFaults ({});
    // A fresh link and read on the same device succeed, so the closed dialog gave back its link
    // claim and left no cancel pending.
    rig->openPorts();
    ASSERT_TRUE (rig->device().setLink (true));
    ByteVector data;
    EXPECT_EQ (rig->device().readTable (1, false, data), 1);
}

// Destroying an idle dialog must not leave a cancel that aborts the next unrelated read.
TEST_F (DeviceDialogTest, ClosingWhileIdleDoesNotCancelTheNextRequest)
{
    makeDialog();
    dialog.reset();
    rig->openPorts();
    ASSERT_TRUE (rig->device().setLink (true));
    ByteVector data;
    EXPECT_EQ (rig->device().readTable (0, false, data), 1);
}

//==============================================================================
TEST_F (DeviceDialogTest, AFailingDownloadAsksToRetryWithAnEmptyQueue_No)
{
    REQUIRE_DISPLAY();
    SimulatedKeyboard::Faults faults;
    // A bad header frame makes the first table read fail, so the retry question appears after one
    // request.
    faults.headerAsBadFrame = true;
    rig->keyboard->setFaults (faults);
    makeDialog (true);

    press (*dialog->getConnectButton());
    ASSERT_TRUE (pumpUntil ([] { return boxWithMessage ("Voice_Table_Downloaded_Failed") != nullptr; }, 8000));
    EXPECT_TRUE (dialog->getJobQueue().empty());
    EXPECT_EQ (dialog->getJobState(), DeviceSelectWindow::jobFailed);
    EXPECT_FALSE (rig->midi().isInputOpen()) << "the failed download closes the ports";
    EXPECT_FALSE (rig->midi().isOutputOpen());
    EXPECT_EQ (tableRequests (*rig->keyboard).size(), 1u) << "stops at the first failed read";
    // The dialog is enabled by the job timer's tick, which can come after the box appears.
    pumpUntil ([this] { return dialog->isEnabled(); }, 1000);
    EXPECT_TRUE (dialog->isEnabled());
    EXPECT_EQ (alertButtonCaptions (*boxWithMessage ("Voice_Table_Downloaded_Failed")),
               juce::StringArray (tr ("YES"), tr ("NO")));
    EXPECT_EQ (boxWithMessage ("Voice_Table_Downloaded_Failed")->getName(), tr ("Confirm"));

    // Answering NO leaves the failure on show: state idle, status and colour of a failed connect,
    // input lamp off, timer stopped, and nothing handed to the owner.
    ASSERT_TRUE (answerBox ("Voice_Table_Downloaded_Failed", "NO"));
    EXPECT_EQ (dialog->getJobState(), DeviceSelectWindow::jobIdle);
    EXPECT_EQ (midiStatus(), tr ("Connect_Failed"));
    EXPECT_EQ (midiStatusColour(), juce::Colour (DeviceSelectWindow::badColour));
    EXPECT_FALSE (dialog->getMidiInputLamp()->isVisible());
    EXPECT_FALSE (dialog->isTimerRunning());
    EXPECT_EQ (owner.downloads, 0);
}

TEST_F (DeviceDialogTest, AFailingDownloadAsksToRetry_YesReopensAndDownloadsAgain)
{
    REQUIRE_DISPLAY();
    SimulatedKeyboard::Faults faults;
    faults.headerAsBadFrame = true;
    rig->keyboard->setFaults (faults);
    makeDialog (true);

    press (*dialog->getConnectButton());
    ASSERT_TRUE (pumpUntil ([] { return boxWithMessage ("Voice_Table_Downloaded_Failed") != nullptr; }, 8000));
    // Clearing the fault and the receive log means the counts below cover only the retry.
    rig->keyboard->setFaults ({});
    rig->keyboard->clearReceived();

    // YES reopens both ports at once on the message thread and queues only the upload job, without
    // the link job.
    ASSERT_TRUE (answerBox ("Voice_Table_Downloaded_Failed", "YES"));
    EXPECT_TRUE (rig->midi().isInputAndOutputOpen()) << "reopened on the message thread";
    EXPECT_EQ (dialog->getJobQueue(), std::vector<juce::String> { DeviceSelectWindow::uploadVoicesJobName });

    // Only the download runs again; its tables are offered to the owner.
    ASSERT_TRUE (answerBox ("Voice_Table_Downloaded_Succeed", "YES"));
    EXPECT_EQ (rig->keyboard->countFrames (linkCmd), 0);
    EXPECT_EQ (tableRequests (*rig->keyboard).size(), 5u);
    ASSERT_EQ (owner.downloads, 1);
    EXPECT_EQ (owner.componentToEnable, dialog.get());
    // The dialog is passed as the component to enable and stays disabled through the end of the
    // jobs. Here the test plays the owner and enables it by hand.
    EXPECT_FALSE (dialog->isEnabled()) << "until the tables are applied";
    ASSERT_TRUE (pumpUntil ([&] { return ! dialog->isTimerRunning(); }));
    EXPECT_FALSE (dialog->isEnabled()) << "the end of the jobs leaves enabling to the owner";
    owner.componentToEnable->setEnabled (true);
    EXPECT_TRUE (dialog->isEnabled());
    // The delivered tables equal the served ones byte for byte and in download order.
    const auto t = keyboardTables();
    EXPECT_EQ (owner.tables, (std::vector<std::vector<juce::uint8>> { t.info, t.english, t.chinese, t.expansionInfo,
                                                                      t.expansionNames }));
}

TEST_F (DeviceDialogTest, RetryWithPortsThatDoNotOpenQueuesOnlyTheDisconnect)
{
    REQUIRE_DISPLAY();
    SimulatedKeyboard::Faults faults;
    faults.headerAsBadFrame = true;
    rig->keyboard->setFaults (faults);
    makeDialog();

    press (*dialog->getConnectButton());
    ASSERT_TRUE (pumpUntil ([] { return boxWithMessage ("Voice_Table_Downloaded_Failed") != nullptr; }, 8000));
    // From now on, opening the default port fails, so the YES answer cannot reopen the ports.
    rig->hub->setOpenFails (SimulatedKeyboard::defaultPortName, true, true);
    rig->keyboard->clearReceived();

    // With the ports failing to open, YES queues only the disconnect. It succeeds, so the state
    // becomes idle, no table is requested and the question is not asked again.
    ASSERT_TRUE (answerBox ("Voice_Table_Downloaded_Failed", "YES"));
    ASSERT_TRUE (pumpUntil ([this] { return dialog->getJobQueue().empty() && ! dialog->isTimerRunning(); }, 3000));
    EXPECT_EQ (dialog->getJobState(), DeviceSelectWindow::jobIdle) << "the disconnect ran and succeeded";
    EXPECT_TRUE (tableRequests (*rig->keyboard).empty()) << "no download without ports";
    pumpMessages (50);
    EXPECT_EQ (boxWithMessage ("Voice_Table_Downloaded_Failed"), nullptr) << "not asked again";
    EXPECT_EQ (midiStatus(), tr ("Connect_Failed"));
    EXPECT_TRUE (dialog->isEnabled());
}

TEST_F (DeviceDialogTest, ASuccessfulDownloadAnsweredNoKeepsTheDialogEnabled)
{
    REQUIRE_DISPLAY();
    makeDialog (true);
    press (*dialog->getConnectButton());
    // Without an owner call the tables are dropped, and the dialog re-enables itself instead of
    // waiting for an owner.
    ASSERT_TRUE (answerBox ("Voice_Table_Downloaded_Succeed", "NO"));
    // The question can come before the job timer's next tick has seen the
    // download end; the dialog is enabled on that tick.
    ASSERT_TRUE (pumpUntil ([&] { return ! dialog->isTimerRunning(); }));
    EXPECT_EQ (owner.downloads, 0);
    EXPECT_TRUE (dialog->isEnabled());
}

//==============================================================================
struct PreselectCase
{
    const char* name;
    std::vector<const char*> ports; // listed as inputs and outputs, in order
    const char* openPort;           // opened before the dialog; empty: none
    const char* expected;           // shown in both lists; empty: nothing selected
};

// Gives gtest the case name for test names and failure messages instead of a byte dump.
void PrintTo (const PreselectCase& c, std::ostream* os) { *os << c.name; }

class DeviceDialogPreselect : public DeviceDialogTest, public ::testing::WithParamInterface<PreselectCase>
{
};

TEST_P (DeviceDialogPreselect, ChoosesTheOpenPortElseAKeyboardName)
{
    const auto& c = GetParam();
    // Replaces the default port with the case's ports, each added as both input and output, then
    // rescans both lists.
    rig->hub->removeInput (SimulatedKeyboard::defaultPortName);
    rig->hub->removeOutput (SimulatedKeyboard::defaultPortName);
    for (const auto* port : c.ports)
    {
        rig->hub->addInput (port);
        rig->hub->addOutput (port);
    }
    rig->midi().refreshDeviceList (true);
    rig->midi().refreshDeviceList (false);
    // An open port is opened in both directions before the dialog is made, so the dialog finds it
    // already open.
    if (*c.openPort != 0)
    {
        rig->midi().openDevice (true, c.openPort);
        rig->midi().openDevice (false, c.openPort);
    }
    makeDialog();

    // Each list holds every port and shows the expected one. An empty expected string means
    // nothing is selected.
    for (auto* list : { dialog->getMidiInputList(), dialog->getMidiOutputList() })
    {
        EXPECT_EQ (list->getNumItems(), (int) c.ports.size());
        EXPECT_EQ (list->getText(), juce::String (c.expected));
    }
    // Lamps are lit only when a port was already open before the dialog.
    const bool lit = *c.openPort != 0;
    EXPECT_EQ (dialog->getMidiInputLamp()->isVisible(), lit);
    EXPECT_EQ (dialog->getMidiOutputLamp()->isVisible(), lit);
}

// The cases check, by name, that matching a keyboard name ignores case, that the first matching
// port in list order wins, that an open port beats any keyboard name, and that only a whole-name
// match counts.
INSTANTIATE_TEST_SUITE_P (
    Ports, DeviceDialogPreselect,
    ::testing::Values (PreselectCase { "keyboard_name_in_other_case", { "Synth", "usb KEYBOARD" }, "", "usb KEYBOARD" },
                       PreselectCase { "first_keyboard_name_wins", { "Synth", "vkz34", "V2320" }, "", "vkz34" },
                       PreselectCase { "open_port_beats_keyboard_name", { "USB Keyboard", "Synth" }, "Synth", "Synth" },
                       PreselectCase { "no_keyboard_name", { "Synth", "Pads" }, "", "" },
                       PreselectCase { "name_must_match_whole", { "USB Keyboard 2" }, "", "" }));

TEST_F (DeviceDialogTest, RefreshRescansAndReportsNoOpenPort)
{
    makeDialog();
    // The hub gains a port, but the controller has not rescanned, so its held lists still show one
    // input.
    rig->hub->addInput ("Pads");
    press (*dialog->getRefreshButton());
    // The first refresh refills from the controller's held lists within 100 ms, so only the one
    // input shows.
    ASSERT_TRUE (pumpUntil ([this] { return dialog->getMidiInputList()->getNumItems() == 1; }, 100))
        << "the lists refill at once from the lists the controller holds";
    // The controller rescans at its next tick; a second refresh shows the new port.
    ASSERT_TRUE (pumpUntil ([this] { return rig->midi().getDeviceNames (true).size() == 2; }))
        << "the controller never rescanned";
    // After the controller's own rescan, a second refresh shows both. No port is open, so the
    // status says Disconnected and both lamps are off.
    press (*dialog->getRefreshButton());
    EXPECT_EQ (dialog->getMidiInputList()->getNumItems(), 2);
    EXPECT_EQ (midiStatus(), tr ("Disconnected"));
    EXPECT_FALSE (dialog->getMidiInputLamp()->isVisible());
    EXPECT_FALSE (dialog->getMidiOutputLamp()->isVisible());
}

TEST_F (DeviceDialogTest, PortChangesRefillTheListsOnlyWhenIdleAndNotTooOften)
{
    makeDialog();
    auto inputs = [this] { return dialog->getMidiInputList()->getNumItems(); };
    // Before any job has run the state is succeeded, not idle, so a port change does not refill
    // the list: still one input.
    rig->hub->addInput ("Before any job");
    rig->midi().refreshDeviceList (true);
    pumpMessages (30);
    EXPECT_EQ (inputs(), 1) << "the job state starts as succeeded, not idle";

    connectAndWait();
    ASSERT_EQ (dialog->getJobState(), DeviceSelectWindow::jobIdle);
    // Once idle after a connect, the change refills: default port, "Before any job" and "Pads"
    // make 3.
    rig->hub->addInput ("Pads");
    rig->midi().refreshDeviceList (true);
    ASSERT_TRUE (pumpUntil ([&] { return inputs() == 3; }, 500));

    // Within 100 ms of that refill: ignored.
    rig->hub->addInput ("Drums");
    rig->midi().refreshDeviceList (true);
    pumpMessages (20);
    EXPECT_EQ (inputs(), 3);
    // After pumping past the 100 ms window, "Drums" out and "Bass" in give 4 inputs. The selection
    // made before the refill is kept.
    pumpMessages (120);
    rig->hub->removeInput ("Drums");
    rig->hub->addInput ("Bass");
    rig->midi().refreshDeviceList (true);
    EXPECT_TRUE (pumpUntil ([&] { return inputs() == 4; }, 500));
    EXPECT_EQ (dialog->getMidiInputList()->getText(), SimulatedKeyboard::defaultPortName) << "the chosen port stays";
}

TEST_F (DeviceDialogTest, TheChosenPortsAreTheOnesConnectOpens)
{
    // Short waits, because the link is expected to go unanswered.
    ScopedDeviceWaits waitsForThisTest { shortSilence() };
    rig->hub->addInput ("Pads");
    rig->midi().refreshDeviceList (true);
    makeDialog();
    auto* inputs = dialog->getMidiInputList();
    ASSERT_EQ (inputs->getNumItems(), 2);
    // Item id 2 is "Pads", the second input in the list. The synchronous notification makes the
    // dialog take the choice at once.
    inputs->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (dialog->getChosenMidiInput(), "Pads");

    connectAndWait();
    // Connect opens exactly the chosen pair: "Pads" as input and the default port as output. The
    // keyboard replies on the default input, so the link fails.
    EXPECT_EQ (rig->midi().openDeviceNames (true), juce::StringArray ("Pads"));
    EXPECT_EQ (rig->midi().openDeviceNames (false), juce::StringArray (SimulatedKeyboard::defaultPortName));
    EXPECT_FALSE (rig->device().isLinked()) << "the keyboard's replies never reach Pads";
    EXPECT_EQ (midiStatus(), tr ("Connect_Failed"));
}

TEST_F (DeviceDialogTest, ExportButtonAsksTheOwnerForTheChosenKind)
{
    makeDialog (true);
    auto* list = dialog->getExportList();
    ASSERT_EQ (list->getNumItems(), 2);
    EXPECT_EQ (list->getItemText (0), "Cakewalk Instrument File");
    EXPECT_EQ (list->getItemText (1), "Cubase File");
    EXPECT_EQ (list->getSelectedId(), 1);

    // Item id 1 asks for the instrument file and id 2 for the XML. The choice is changed without
    // notification, so only the button press asks the owner.
    press (*dialog->getExportButton());
    pumpMessages (10);
    list->setSelectedId (2, juce::dontSendNotification);
    press (*dialog->getExportButton());
    pumpMessages (10);
    EXPECT_EQ (owner.calls, juce::StringArray ({ "instrument", "xml" }));
}

TEST_F (DeviceDialogTest, WithoutAudioOutputsTheListSaysSo)
{
    makeDialog();
    auto* list = dialog->getAudioList();
    EXPECT_EQ (list->getComponentID(), "audio");
    EXPECT_EQ (list->getNumItems(), 0);
    EXPECT_FALSE (list->isEnabled());
    EXPECT_EQ (list->getTextWhenNothingSelected(), tr ("No_Audio_Output_Device"));
    // The key translates to something else, so the shown text is a real entry of the language
    // tables, not the bare key.
    EXPECT_NE (tr ("No_Audio_Output_Device"), "No_Audio_Output_Device") << "a key of the tables";
    EXPECT_EQ (dialog->getAudioStatus()->getText(), tr ("Disconnected"));
    EXPECT_EQ (dialog->getAudioStatus()->getTextColour(), juce::Colour (DeviceSelectWindow::badColour));
    EXPECT_FALSE (dialog->getAudioLamp()->isVisible());

    // A picture of the dialog, kept with HV_SNAPSHOT_DIR: the words stand in the list.
    TempDir temp;
    const char* keep = std::getenv ("HV_SNAPSHOT_DIR");
    // The picture goes to the folder in `HV_SNAPSHOT_DIR` when set and non-empty, otherwise to a
    // temporary folder.
    const auto folder = keep != nullptr && *keep != 0 ? juce::File (keep) : temp.file();
    folder.createDirectory();
    const auto picture = snapshot (*dialog);
    juce::FileOutputStream out (folder.getChildFile ("device_dialog_no_audio.png"));
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));
    // The words are drawn dimmed (the list is off), but well above the box's dark fill.
    int textPixels = 0;
    const auto box = list->getBounds().getIntersection (picture.getBounds());
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
            textPixels += picture.getPixelAt (x, y).getBrightness() > 0.3f ? 1 : 0;
    EXPECT_GT (textPixels, 40) << "text drawn in the list";
}

TEST_F (DeviceDialogTest, AudioOutputsAreListedWithTheirTypeAndOpenWhenChosen)
{
    // Four outputs give three items. "Speakers" is listed only under Alpha, and id 2 is
    // "Headphones", which the second part refuses.
    ScopedTestAudio devices ({ { "Alpha", { "Speakers", "Headphones" } }, { "Beta", { "Speakers", "Line Out" } } });
    makeDialog();
    auto* list = dialog->getAudioList();
    ASSERT_EQ (list->getNumItems(), 3);
    EXPECT_EQ (list->getItemText (0), "Speakers[Alpha]");
    EXPECT_EQ (list->getItemText (2), "Line Out[Beta]");
    EXPECT_TRUE (list->isEnabled());
    EXPECT_TRUE (list->getTextWhenNothingSelected().isEmpty());

    // Choosing id 3 opens "Line Out" and starts the device, and the status turns Connected.
    list->setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (AudioController::getInstance()->getOutputDeviceName(), "Line Out");
    EXPECT_TRUE (isAudioDeviceRunning());
    EXPECT_EQ (dialog->getAudioStatus()->getText(), tr ("Connected"));
    EXPECT_TRUE (dialog->getAudioLamp()->isVisible());

    // With "Headphones" refused, choosing it shows the open error. The selection is reset to
    // nothing on a later message, and no device runs.
    refuseAudioDevice ("Headphones", true);
    list->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (dialog->getAudioStatus()->getText(), tr ("DEVICE_OPEN_ERROR"));
    EXPECT_TRUE (pumpUntil ([list] { return list->getSelectedId() == 0; })) << "the choice is undone";
    EXPECT_FALSE (isAudioDeviceRunning());
}

TEST_F (DeviceDialogTest, TheOutputOpenedAtStartUpIsShownAsTheCurrentOne)
{
    ScopedTestAudio devices ({ { "Alpha", { "Speakers", "Headphones" } } });
    // The controller as the program starts it: on the default output.
    shutdownAudio();
    AudioController::allowNewInstance();
    ASSERT_EQ (AudioController::getInstance()->getOutputDeviceName(), "Speakers");

    makeDialog();
    auto* list = dialog->getAudioList();
    EXPECT_EQ (list->getSelectedId(), 1);
    EXPECT_EQ (list->getText(), "Speakers[Alpha]");
    EXPECT_EQ (dialog->getAudioStatus()->getText(), tr ("Connected"));
    EXPECT_TRUE (dialog->getAudioLamp()->isVisible());

    // Choosing the shown output again opens nothing anew; another one switches.
    const int opens = audioDeviceOpens();
    list->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (audioDeviceOpens(), opens);
    list->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (AudioController::getInstance()->getOutputDeviceName(), "Headphones");
    EXPECT_EQ (dialog->getAudioStatus()->getText(), tr ("Connected"));
}

TEST_F (DeviceDialogTest, AudioStatusKinds)
{
    makeDialog();
    struct Kind
    {
        int kind;
        const char* key;
        juce::uint32 colour;
        bool lamp;
    };
    // Kinds 1, 2 and 3 map to error, connecting and connected. Kind 2 comes after 3, so the lamp
    // is also seen going out.
    for (const auto& k : { Kind { 1, "DEVICE_OPEN_ERROR", DeviceSelectWindow::badColour, false },
                           Kind { 3, "Connected", DeviceSelectWindow::goodColour, true },
                           Kind { 2, "Connecting", DeviceSelectWindow::badColour, false } })
    {
        dialog->setAudioStatus (k.kind);
        EXPECT_EQ (dialog->getAudioStatus()->getText(), tr (k.key)) << k.kind;
        EXPECT_EQ (dialog->getAudioStatus()->getTextColour(), juce::Colour (k.colour)) << k.kind;
        EXPECT_EQ (dialog->getAudioLamp()->isVisible(), k.lamp) << k.kind;
    }
    dialog->setAudioStatus (3);
    // An unknown kind leaves the text of the previous kind but turns the lamp off.
    dialog->setAudioStatus (7);
    EXPECT_EQ (dialog->getAudioStatus()->getText(), tr ("Connected")) << "other kinds keep the text";
    EXPECT_FALSE (dialog->getAudioLamp()->isVisible());
}

//==============================================================================
// The whole road: the device button's dialog over the main window, Connect,
// "YES" to the tables, the changing window, the voice list.
TEST (DeviceDialogMainWindow, DownloadedVoicesReachTheVoiceList)
{
    REQUIRE_DISPLAY();
    ScopedLanguage language;
    language.set (1);
    ScopedDeviceWaits waits { quickReplyWaits() };
    KeyboardRig rig (false);
    serveTables (*rig.keyboard, keyboardTables());
    // The list is given a known name first, so the later check shows it was renamed after the
    // linked keyboard.
    DeviceVoiceTable::getInstance()->setDeviceName ("Halvane");

    juce::StringArray voicesBefore = voiceNames();
    {
        auto main = std::make_unique<MainComponent>();
        juce::DocumentWindow window ("Halvane", juce::Colours::black, 0);
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (main.get(), true);
        window.setVisible (true);

        // The dialog is created with `new` and shown as an overlay. It is closed through
        // `closeOverlayDialog` below, not deleted here.
        auto* dialog = new DeviceSelectWindow (main.get());
        dialog->prepare();
        dialog->setBankSelectDelegate (main.get());
        auto* overlay = showOverlayDialogOver (&window, dialog, true, tr ("Select_MIDI_Device"),
                                               juce::Justification::centred, false);
        ASSERT_NE (overlay, nullptr);
        // Pumping lets the overlay lay out and paint before the snapshot.
        pumpMessages (50);

        // A picture of the dialog over the main window, kept with HV_SNAPSHOT_DIR.
        TempDir temp;
        const char* keep = std::getenv ("HV_SNAPSHOT_DIR");
        const auto folder = keep != nullptr && *keep != 0 ? juce::File (keep) : temp.file();
        folder.createDirectory();
        // The old file is deleted before writing, so a kept folder always holds the latest
        // picture. The picture is also returned for pixel checks.
        auto keepPicture = [&] (const char* name) {
            auto picture = main->createComponentSnapshot (main->getLocalBounds(), true, 1.0f);
            const auto file = folder.getChildFile (name);
            file.deleteFile();
            juce::FileOutputStream out (file);
            EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));
            return picture;
        };
        const auto picture = keepPicture ("device_dialog.png");
        const auto origin = dialog->getBoundsInParent().getPosition();
        // Colours are checked at fixed points relative to the dialog's top-left corner, and one
        // colour is counted inside the Connect button's area, to check that the dialog paints over
        // the main window.
        EXPECT_EQ (picture.getPixelAt (origin.x + 10, origin.y + 120), juce::Colour (0xFF2D9C64)) << "upper line";
        EXPECT_EQ (picture.getPixelAt (origin.x + 790, origin.y + 380), juce::Colour (0xFF2D9C64)) << "lower line";
        EXPECT_GT (countPixels (picture, dialog->getConnectButton()->getBounds() + origin, juce::Colour (0xFF1E3A2C)), 2000);

        press (*dialog->getConnectButton());
        ASSERT_TRUE (answerBox ("Voice_Table_Downloaded_Succeed", "YES"));
        // The wait window applies the tables on its own thread. The run is over when the new voice
        // is listed, the dialog is enabled again and no modal component remains.
        ASSERT_TRUE (pumpUntil ([&] {
            return voiceNames().contains ("Pack Bells") && dialog->isEnabled()
                   && juce::Component::getNumCurrentlyModalComponents() == 0;
        }, 8000)) << "the wait window applies the tables, enables the dialog and closes";

        const auto voices = voiceNames();
        // Voices from the small set and from the expansion block must both be in the list.
        for (const auto* name : { "Grand One", "Grand Two", "Warm Pad", "Acoustic Grand Piano", "Strings and Brass",
                                  "Pack Bells" })
            EXPECT_TRUE (voices.contains (name)) << name;
        EXPECT_NE (voices, voicesBefore);
        ASSERT_TRUE (pumpUntil ([] { return DeviceVoiceTable::getInstance()->getDeviceName() == "Halvane Test Keyboard"; },
                                2000))
            << "named after the linked keyboard";
        EXPECT_EQ (dialog->getMidiStatus()->getText(), tr ("Connected"));
        const auto connected = keepPicture ("device_dialog_connected.png");
        EXPECT_GT (countPixels (connected, dialog->getMidiInputLamp()->getBounds() + origin, juce::Colour (0xFF2D9C64)), 50)
            << "the input lamp is lit";

        // The window holds the main component without owning it. The content is cleared before the
        // component is destroyed, and the overlay is closed first.
        closeOverlayDialog (overlay);
        window.clearContentComponent();
        main.reset();
    }
    // The voice table is a singleton and is deleted so later tests start from a fresh one.
    DeviceVoiceTable::deleteInstance();
}
