// The wait window that applies downloaded tables: it is modal while its work
// runs on its own thread, enables the given component afterwards and deletes
// itself. A real modal window: the tests need a display (xvfb-run).
#include "app/MainComponent.h"
#include "controls/ControlTestSupport.h"
#include "device/DeviceVoiceTable.h"
#include "device/ui/VoiceTableChangingWindow.h"
#include "support/KeyboardRig.h"
#include "support/MessagePump.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace hvtest;

namespace
{
// Skips when no display is available. As an `if` without braces, it must stand alone at the top of
// a test body.
#define REQUIRE_DISPLAY()                                     \
    if (! hasDisplay())                                       \
    GTEST_SKIP() << "the wait window is modal: needs a display (xvfb-run)"

// The wait window on screen, or null.
juce::AlertWindow* waitWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* w = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i));
            w != nullptr && w->isVisible() && w->getName() == tr ("Voice_Open_Voice_Wait_Title"))
            return w;
    return nullptr;
}

bool waitWindowGone()
{
    // Gone means both that no wait window is visible and that no modal component remains, within 3
    // s.
    return pumpUntil ([] { return waitWindow() == nullptr && juce::Component::getNumCurrentlyModalComponents() == 0; },
                      3000);
}
} // namespace

TEST (VoiceTableChangingWindow, IsModalWhileItsWorkRunsThenEnablesTheComponent)
{
    REQUIRE_DISPLAY();
    ScopedLanguage language;
    language.set (1);
    juce::Component dialog;
    dialog.setEnabled (false);

    juce::WaitableEvent release;
    std::atomic<bool> ranOnMessageThread { true }, done { false };
    // Created with `new` and never deleted by the test, since the window deletes itself.
    auto* window = new VoiceTableChangingWindow();
    window->appendTable ({ 1, 2, 3 });
    // The work checks which thread it runs on and what tables it sees, then blocks on `release`
    // for up to 5 s, so the modal state can be checked while it is held.
    window->setWork ([&, window] {
        ranOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        EXPECT_EQ (window->getTables(), (std::vector<std::vector<juce::uint8>> { { 1, 2, 3 } }));
        release.wait (5000);
        done = true;
    });
    window->setComponentToEnable (&dialog);
    window->launchThread();

    ASSERT_TRUE (pumpUntil ([] { return waitWindow() != nullptr; }, 2000));
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), waitWindow()) << "the main window cannot be used";
    pumpMessages (50);
    EXPECT_FALSE (dialog.isEnabled()) << "stays disabled until the work has run";

    // Releasing the work lets it finish. The component is then enabled, and the work is shown to
    // have run off the message thread.
    release.signal();
    ASSERT_TRUE (pumpUntil ([&] { return dialog.isEnabled(); }, 3000));
    EXPECT_TRUE (done);
    EXPECT_FALSE (ranOnMessageThread);
    EXPECT_TRUE (waitWindowGone());
}

TEST (VoiceTableChangingWindow, WithoutAComponentOnlyRunsItsWorkAndCloses)
{
    REQUIRE_DISPLAY();
    std::atomic<int> runs { 0 };
    auto* window = new VoiceTableChangingWindow();
    window->setWork ([&] { ++runs; });
    window->launchThread();
    EXPECT_TRUE (waitWindowGone());
    EXPECT_EQ (runs, 1);
}

TEST (VoiceTableChangingWindow, AComponentDeletedWhileTheWorkRunsIsLeftAlone)
{
    REQUIRE_DISPLAY();
    auto dialog = std::make_unique<juce::Component>();
    dialog->setEnabled (false);
    juce::WaitableEvent release;
    auto* window = new VoiceTableChangingWindow();
    // The component is destroyed while the work still waits. The window must still close without
    // touching it.
    window->setWork ([&] { release.wait (5000); });
    window->setComponentToEnable (dialog.get());
    window->launchThread();
    pumpMessages (30);
    dialog.reset();
    release.signal();
    EXPECT_TRUE (waitWindowGone());
}

// The main component's work: tables that do not parse leave the voice list as
// it was, still close the window and enable the dialog, and name the list after
// the linked keyboard.
TEST (VoiceTableChangingWindow, TablesThatDoNotParseChangeNoVoiceButEnableTheDialog)
{
    REQUIRE_DISPLAY();
    ScopedDeviceWaits waits { quickReplyWaits() };
    KeyboardRig rig;
    // A live link lets the work rename the list after the linked keyboard.
    ASSERT_TRUE (rig.device().setLink (true));
    DeviceVoiceTable::getInstance()->setDeviceName ("Halvane");
    const auto before = DeviceVoiceTable::getInstance()->getLists();
    {
        MainComponent main;
        juce::Component dialog;
        dialog.setEnabled (false);
        // The first table holds three bytes that do not parse and the other four are empty, so the
        // voice lists must stay as they were.
        main.voiceTablesDownloaded ({ { 1, 2, 3 }, {}, {}, {}, {} }, &dialog);
        ASSERT_TRUE (pumpUntil ([&] { return dialog.isEnabled(); }, 3000));
        EXPECT_TRUE (waitWindowGone());
        EXPECT_EQ (DeviceVoiceTable::getInstance()->getLists(), before);
        EXPECT_EQ (DeviceVoiceTable::getInstance()->getDeviceName(), "Halvane Test Keyboard");
    }
    DeviceVoiceTable::deleteInstance();
}
