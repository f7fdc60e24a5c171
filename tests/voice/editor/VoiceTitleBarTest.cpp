// The Voice page's title strip: the window's buttons at its right end ask the
// main window itself, and the strip (file name included) drags the window.
#include "voice/editor/VoiceTitleBar.h"

#include "controls/ControlTestSupport.h"

using namespace hvtest;

namespace
{
// A main window without a title bar of its own that only counts minimise and close presses, so the
// test can see which window method each of the strip's buttons reaches.
struct RecordingWindow : juce::DocumentWindow
{
    RecordingWindow() : juce::DocumentWindow ("main", juce::Colours::black, 0, false) { setTitleBarHeight (0); }
    void minimiseButtonPressed() override { ++minimised; }
    void closeButtonPressed() override { ++closed; }
    int minimised = 0, closed = 0;
};
} // namespace

TEST (VoiceTitleBar, ButtonsSitAtTheRightEndAndAskTheMainWindow)
{
    RecordingWindow window;
    auto* page = new juce::Component();
    page->setSize (1110, 680);
    // The page becomes the window's owned content before the strip is built on it, which puts the
    // strip inside that window.
    window.setContentOwned (page, true);
    VoiceTitleBar bar (page);
    bar.setBounds (0, 0, 1110, 40);
    page->addAndMakeVisible (bar);
    bar.createButtons();

    ASSERT_NE (bar.getMinimiseButton(), nullptr);
    // With the strip 1110 wide, the 20-pixel buttons stand 30 apart and the close button ends 10
    // pixels short of the right edge (1080 + 20 = 1100).
    EXPECT_EQ (bar.getMinimiseButton()->getBounds(), juce::Rectangle<int> (1050, 10, 20, 20));
    EXPECT_EQ (bar.getCloseButton()->getBounds(), juce::Rectangle<int> (1080, 10, 20, 20));

    bar.buttonClicked (bar.getMinimiseButton());
    EXPECT_EQ (window.minimised, 1);
    EXPECT_EQ (window.closed, 0);
    bar.buttonClicked (bar.getCloseButton());
    EXPECT_EQ (window.closed, 1);
    page->removeChildComponent (&bar);
}

TEST (VoiceTitleBar, WithoutAWindowTheButtonsDoNothing)
{
    juce::Component page;
    VoiceTitleBar bar (&page);
    bar.setBounds (0, 0, 300, 40);
    bar.createButtons();
    // On a 300-wide strip the close button again sits 30 pixels in from the right (300 - 30 =
    // 270).
    EXPECT_EQ (bar.getCloseButton()->getX(), 270);
    // The page belongs to no window, so the click is expected to return with no effect; nothing is
    // checked after it.
    bar.buttonClicked (bar.getCloseButton());
}
