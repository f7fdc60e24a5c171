// Title bars hand their drags to the main window.
#include "arpeggio/ArpTitleBar.h"
#include "controls/CustomTitleBar.h"
#include "release/ui/ReleaseLabel.h"
#include "style/editor/StyleTitleBar.h"
#include "voice/editor/VoiceTitleBar.h"

#include "ControlTestSupport.h"

using namespace hvtest;

namespace
{
class TitleBarTest : public ::testing::Test
{
protected:
    // Zero for the required buttons and false for addToDesktop give a bare window that is never
    // put on screen, so the drags below move it by position alone.
    TitleBarTest() : window ("main", juce::Colours::black, 0, false)
    {
        // With no title bar of its own, the content starts at the window's top-left, so the bar's
        // local coordinates and the window's position differ by a fixed offset.
        window.setTitleBarHeight (0);
        auto* content = new juce::Component();
        content->setSize (600, 400);
        page.setBounds (0, 0, 600, 400);
        content->addAndMakeVisible (page);
        // The window owns the content and sizes itself to it (600x400). The page is a member, so
        // the content only parents it.
        window.setContentOwned (content, true);
        window.setTopLeftPosition (100, 100);
        bar.setBounds (0, 0, 600, 40);
        page.addAndMakeVisible (bar);
        // The buttons are made only once the bar has its 600x40 bounds; the second test checks
        // their place against those bounds.
        bar.createButtons();
    }

    void drag (juce::Component& on, juce::Point<float> from, juce::Point<float> to)
    {
        // Positions are given in the title bar's coordinates while the window moves.
        const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
        on.mouseDown (mouseEvent (on, from));
        // At the first drag event the window has not moved yet, so the offset is zero and the
        // event lands at to; the last argument is the mouse-down point.
        on.mouseDrag (mouseEvent (on, to - (window.getPosition() - start).toFloat(), leftButton, from));
        // After the drag the bar has moved with the window. From (200,20) to (230,45), the window
        // goes from (100,100) to (130,125), so the pointer is at (230,45) - (30,25) = (200,20) in
        // the bar again.
        on.mouseUp (mouseEvent (on, to - (window.getPosition() - start).toFloat(), {}, from));
    }

    juce::DocumentWindow window;
    juce::Component page;
    StyleTitleBar bar { &page };
    // The window's top-left as the constructor set it, kept so drag can tell how far the window
    // has moved.
    juce::Point<int> start { 100, 100 };
};
} // namespace

TEST_F (TitleBarTest, DraggingTheStripMovesTheMainWindow)
{
    EXPECT_EQ (bar.getOwner(), &page);
    drag (bar, { 200, 20 }, { 230, 45 });
    // The window moves by the drag's (30,25) from its start at (100,100).
    EXPECT_EQ (window.getPosition(), juce::Point<int> (130, 125));
}

TEST_F (TitleBarTest, TheButtonsAreMadeByTheSubclassAndTakeTheirOwnGestures)
{
    ASSERT_NE (bar.getCloseButton(), nullptr);
    ASSERT_NE (bar.getMinimiseButton(), nullptr);
    EXPECT_EQ (bar.getCloseButton()->getBounds(), juce::Rectangle<int> (570, 10, 20, 20));
    EXPECT_EQ (bar.getComponentAt (575, 15), bar.getCloseButton());
    // A point away from the buttons hits the bar itself, so a drag starting there reaches the
    // bar's own mouse handlers.
    EXPECT_EQ (bar.getComponentAt (200, 15), &bar);
}

TEST (TitleBarTypes, PagesTitleBarsAndTheReleaseLabelDeriveFromTheCommonControls)
{
    juce::Component page;
    ArpTitleBar arp (&page);
    ArpStepProTitleBar stepPro (&page);
    VoiceTitleBar voice (&page);
    ReleaseLabel label ("name", "text");
    arp.createButtons();
    // createButtons adds exactly two children to this bar.
    EXPECT_EQ (arp.getNumChildComponents(), 2) << "minimise and close";
    EXPECT_EQ (voice.getOwner(), &page);
    EXPECT_EQ (stepPro.getOwner(), &page);
    EXPECT_FALSE (label.hitTest (1, 1));
}
