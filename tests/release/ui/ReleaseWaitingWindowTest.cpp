// The release job window over the main window: translated title, a bar that
// moves without a measure, no cancel button, Escape ignored, the rest of the
// program closed to clicks until the job ends, and the window gone after it.
// A picture per language is kept in HV_SNAPSHOT_DIR when that is set.
#include "release/ui/ReleaseWaitingWindow.h"

#include "app/MainComponent.h"
#include "controls/ControlTestSupport.h"
#include "release/model/ReleaseTestSupport.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

using namespace hvtest;

namespace
{
#define REQUIRE_DISPLAY()                                     \
    if (! hasDisplay())                                       \
    GTEST_SKIP() << "the progress window is modal: needs a display (xvfb-run)"

// Holds the job's worker inside the target change it reports, until released.
struct HeldWorker : TargetListener
{
    void recentTargetsChanged() override {}
    void targetChanged() override
    {
        entered.signal();
        release.wait (30000);
    }
    juce::WaitableEvent entered, release;
};

struct OpenedLog : ReleaseWaitingWindowDelegate
{
    void afterOpenTarget (int result, ReleaseTexts) override { results.push_back (result); }
    std::vector<int> results;
};

int visibleAlertWindows()
{
    int n = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* w = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)); w != nullptr && w->isVisible())
            ++n;
    return n;
}

// A real click as the window system delivers it: down and up through the peer.
void clickThroughPeer (juce::Component& topLevel, juce::Component& target)
{
    auto* peer = topLevel.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto at = topLevel.getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
    const auto now = juce::Time::currentTimeMillis();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                            juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, now);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(), 0.0f, 0.0f, now + 50);
    pumpMessages (50);
}

// The main window's content with the job window drawn where the screen shows it.
juce::Image windowOverMain (juce::Component& main, juce::AlertWindow& alert)
{
    auto picture = main.createComponentSnapshot (main.getLocalBounds(), true, 1.0f);
    const auto top = alert.createComponentSnapshot (alert.getLocalBounds(), true, 1.0f);
    const auto offset = alert.getScreenPosition() - main.getScreenPosition();
    juce::Graphics g (picture);
    g.drawImageAt (top, offset.x, offset.y);
    return picture;
}

class ReleaseWaitingWindowOverMain : public ::testing::TestWithParam<int>
{
protected:
    ScopedLanguage language;
};

TEST_P (ReleaseWaitingWindowOverMain, BlocksTheProgramUntilTheJobEndsThenGoes)
{
    REQUIRE_DISPLAY();
    const int languageIndex = GetParam();
    language.set (languageIndex);
    ScopedSkin skin;
    FreshReleaseManager manager;
    TempDir dir;
    const auto targetPath = dir.child ("Show.HVTarget").getFullPathName();
    {
        ReleaseTarget saved (targetPath);
        ASSERT_TRUE (saved.save());
    }

    auto main = std::make_unique<MainComponent>();
    juce::TextButton probe ("probe");
    int probeClicks = 0;
    probe.onClick = [&] { ++probeClicks; };
    main->addAndMakeVisible (probe);
    probe.setBounds (1000, 420, 120, 40);
    juce::DocumentWindow window ("Halvane", juce::Colours::black, 0);
    window.setUsingNativeTitleBar (true);
    window.setContentNonOwned (main.get(), true);
    window.centreWithSize (main->getWidth(), main->getHeight());
    window.setVisible (true);
    pumpMessages (50);

    HeldWorker held;
    manager->addTargetListener (&held);
    OpenedLog log;
    auto* job = new ReleaseWaitingWindow (openTargetFile);
    job->setOpenTargetJob (targetPath);
    job->addDelegate (&log);
    job->launchThread();
    ASSERT_TRUE (pumpUntil ([&] { return held.entered.wait (0); }, 10000));
    pumpMessages (250); // the bar moves a few steps

    auto* alert = job->getAlertWindow();
    ASSERT_NE (alert, nullptr);
    EXPECT_TRUE (alert->isCurrentlyModal());
    EXPECT_EQ (alert->getName(), tr ("Release_Export_Bin_Wait_Title"));
    EXPECT_NE (alert->getName(), "unknown");
    EXPECT_EQ (alert->getNumButtons(), 0) << "no cancel button";
    int bars = 0;
    for (auto* child : alert->getChildren())
        bars += dynamic_cast<juce::ProgressBar*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (bars, 1);
    EXPECT_DOUBLE_EQ (job->getProgress(), -1.0) << "a job that counts no steps: the bar has no measure";

    const auto picture = windowOverMain (*main, *alert);
    keepPicture (picture, "release_waiting_window_" + juce::String (languageIndex) + ".png");

    // Escape, and a click on the main window, reach nothing.
    ASSERT_NE (alert->getPeer(), nullptr);
    alert->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    clickThroughPeer (window, probe);
    pumpMessages (150);
    EXPECT_TRUE (alert->isCurrentlyModal());
    EXPECT_TRUE (alert->isVisible());
    EXPECT_EQ (probeClicks, 0);
    EXPECT_TRUE (log.results.empty());

    held.release.signal();
    ASSERT_TRUE (pumpUntil ([&] { return ! log.results.empty() && juce::Component::getNumCurrentlyModalComponents() == 0
                                         && visibleAlertWindows() == 0; },
                            10000))
        << "the result arrives and the window goes";
    EXPECT_EQ (log.results, std::vector<int> { 0 });
    manager->removeTargetListener (&held);

    clickThroughPeer (window, probe);
    EXPECT_EQ (probeClicks, 1) << "the program takes clicks again";

    window.clearContentComponent();
    main.reset();
}

INSTANTIATE_TEST_SUITE_P (Languages, ReleaseWaitingWindowOverMain, ::testing::Range (1, 9),
                          [] (const auto& info) { return "Language" + std::to_string (info.param); });
} // namespace
