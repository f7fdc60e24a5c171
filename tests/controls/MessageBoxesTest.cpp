// Message boxes (real windows: they skip without a display) and the overlay
// dialogs (off screen).
#include "ControlTestSupport.h"
#include "controls/ApplicationDelegate.h"
#include "controls/MessageBoxes.h"
#include "support/WindowRig.h"

#include <atomic>
#include <thread>

using namespace hvtest;

namespace
{
// Expands to an unbraced if whose body is GTEST_SKIP, so it must be used as a whole statement at
// the top of a test; GTEST_SKIP returns from the test body, so nothing after it runs without a
// display.
#define REQUIRE_DISPLAY()                                     \
    if (! hasDisplay())                                       \
    GTEST_SKIP() << "message boxes need a display (xvfb-run)"

// How a test answers the box on screen.
enum class Answer
{
    FirstButton,
    SecondButton,
    ReturnKey,
    EscapeKey
};

// Clicks the named button, or sends the key straight to the box. A failed ASSERT_NE returns only
// from this helper, so the calling test goes on.
void answer (juce::AlertWindow& box, Answer how, const juce::String& first, const juce::String& second)
{
    switch (how)
    {
        case Answer::FirstButton: ASSERT_NE (alertButton (box, first), nullptr); alertButton (box, first)->triggerClick(); break;
        case Answer::SecondButton: ASSERT_NE (alertButton (box, second), nullptr); alertButton (box, second)->triggerClick(); break;
        // The cast to juce::Component& lets the call go through the base class's public
        // keyPressed, and virtual dispatch still runs the box's own override.
        case Answer::ReturnKey: static_cast<juce::Component&> (box).keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); break;
        case Answer::EscapeKey: static_cast<juce::Component&> (box).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); break;
    }
}

struct AnswerCase
{
    const char* name;
    Answer how;
    int expected;
};

void PrintTo (const AnswerCase& c, std::ostream* os) { *os << c.name; }

// Return counts as the first button and Escape as the second: first_button and return_key expect
// 1, the other two expect 0, for both the callback box and the blocking box.
const AnswerCase answerCases[] = {
    { "first_button", Answer::FirstButton, 1 },
    { "second_button", Answer::SecondButton, 0 },
    { "return_key", Answer::ReturnKey, 1 },
    { "escape_key", Answer::EscapeKey, 0 },
};

// Gives each instance its case name as a suffix, for example
// Answers/MessageBoxTest.ConfirmBoxReportsOneForTheFirstButtonAndZeroForTheSecond/escape_key.
std::string caseName (const ::testing::TestParamInfo<AnswerCase>& info) { return info.param.name; }

// Runs a function on a worker thread and joins it at the end of the test,
// after closing any box the worker may still wait on.
class Worker
{
public:
    // The thread starts inside the initialiser list. done is declared before thread, so it already
    // exists when the job sets it, and it turns true only after the job has returned.
    explicit Worker (std::function<void()> job) : thread ([this, job] { job(); done = true; }) {}
    // A worker blocked in a modal box does not return by itself. The destructor therefore keeps
    // closing every alert window and pumping messages until the job is done, and only then joins;
    // joining first could wait forever.
    ~Worker()
    {
        while (! done)
        {
            closeAllAlertWindows();
            pumpMessages (10);
        }
        thread.join();
    }
    // Public so that a test can poll it with pumpUntil while the worker still runs.
    std::atomic<bool> done { false };

private:
    std::thread thread;
};

class MessageBoxTest : public ::testing::TestWithParam<AnswerCase>
{
protected:
    // Closes a box left open after a failed assertion, so the next test's answerer does not meet
    // it.
    void TearDown() override { closeAllAlertWindows(); }
    ScopedSkin skin;
};

// A box a test leaves open would be met by the next test's box answerer.
class MessageBoxes : public ::testing::Test
{
protected:
    void TearDown() override { closeAllAlertWindows(); }
    ScopedSkin skin;
};
} // namespace

TEST_P (MessageBoxTest, ConfirmBoxReportsOneForTheFirstButtonAndZeroForTheSecond)
{
    REQUIRE_DISPLAY();
    // -1 means "not answered yet", because the callback reports only 1 or 0 in these cases.
    int result = -1, calls = 0;
    showConfirmBox ("Confirm", "Save the changes?", "Yes", "No", [&] (int r) {
        result = r;
        ++calls;
    });
    // showConfirmBox returns at once and reports its answer later, through the callback.
    EXPECT_EQ (result, -1) << "the confirm box returns before it is answered";
    ASSERT_TRUE (pumpUntil ([] { return openAlertWindow() != nullptr; }));
    EXPECT_EQ (alertButtonCaptions (*openAlertWindow()), juce::StringArray ({ "Yes", "No" }));

    answer (*openAlertWindow(), GetParam().how, "Yes", "No");
    ASSERT_TRUE (pumpUntil ([&] { return result != -1; }));
    // After the first answer arrives, 50 more rounds of messages give a second callback time to
    // show up, and the calls check would then catch it.
    pumpMessages (50);
    EXPECT_EQ (result, GetParam().expected);
    EXPECT_EQ (calls, 1);
}

TEST_P (MessageBoxTest, BlockingBoxAnswersAWorkerThreadThatWaitsMeanwhile)
{
    REQUIRE_DISPLAY();
    std::atomic<int> answered { -1 };
    // The worker blocks inside showConfirmBoxModal, while this thread keeps pumping messages so
    // the box can open and be answered.
    Worker worker ([&] { answered = showConfirmBoxModal ("Confirm", "Continue?", "Yes", "No") ? 1 : 0; });

    ASSERT_TRUE (pumpUntil ([] { return openAlertWindow() != nullptr; }));
    // Waiting a further 100 rounds shows that the worker is still blocked, not just slow to reach
    // the box.
    pumpMessages (100);
    EXPECT_EQ (answered.load(), -1) << "the worker waits until the box is answered";
    EXPECT_FALSE (worker.done.load());

    answer (*openAlertWindow(), GetParam().how, "Yes", "No");
    ASSERT_TRUE (pumpUntil ([&] { return worker.done.load(); }));
    EXPECT_EQ (answered.load(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (Answers, MessageBoxTest, ::testing::ValuesIn (answerCases), caseName);

TEST_F (MessageBoxes, BlockingBoxOnTheMessageThreadWaitsForTheAnswer)
{
    REQUIRE_DISPLAY();
    bool clicked = false;
    // The modal call holds this thread, so the answer comes from a timer that fires while the box
    // waits. clicked proves that this timer closed the box, not something else.
    juce::Timer::callAfterDelay (100, [&] {
        if (auto* box = openAlertWindow())
            if (auto* yes = alertButton (*box, "Go"))
            {
                clicked = true;
                yes->triggerClick();
            }
    });
    EXPECT_TRUE (showConfirmBoxModal ("Confirm", "Go on?", "Go", "Stop"));
    EXPECT_TRUE (clicked);
}

TEST_F (MessageBoxes, InfoBoxFromAWorkerReturnsOnceTheBoxIsOpenWhenNotBlocking)
{
    REQUIRE_DISPLAY();
    // With false, showInfoBox returns once the box is open, so the worker finishes while the box
    // is still shown.
    Worker worker ([] { showInfoBox ("Info", "Done", false); });
    ASSERT_TRUE (pumpUntil ([&] { return worker.done.load(); }));
    auto* box = openAlertWindow();
    ASSERT_NE (box, nullptr) << "the box stays open after the worker went on";
    EXPECT_EQ (alertButtonCaptions (*box), juce::StringArray ({ tr ("OK") }));
}

TEST_F (MessageBoxes, BlockingWarningBoxFromAWorkerWaitsUntilClosed)
{
    REQUIRE_DISPLAY();
    // With true, the worker stays inside showWarningBox until the OK button closes the box.
    Worker worker ([] { showWarningBox ("Error", "Broken", true); });
    ASSERT_TRUE (pumpUntil ([] { return openAlertWindow() != nullptr; }));
    pumpMessages (100);
    EXPECT_FALSE (worker.done.load());
    alertButton (*openAlertWindow(), tr ("OK"))->triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return worker.done.load(); }));
}

TEST_F (MessageBoxes, NonBlockingInfoBoxReturnsBeforeTheUserSawIt)
{
    REQUIRE_DISPLAY();
    showInfoBox ("", "Exported", false);
    ASSERT_TRUE (pumpUntil ([] { return openAlertWindow() != nullptr; }));
    EXPECT_EQ (alertButtonCaptions (*openAlertWindow()), juce::StringArray ({ tr ("OK") }));
}

TEST_F (MessageBoxes, IconsStandWholeInsideTheBoxLeftOfTheTextAndAboveTheButtons)
{
    REQUIRE_DISPLAY();
    // Each case opens one kind of box and names the colour its icon is drawn in; the information
    // and question boxes share a colour.
    struct Case
    {
        const char* name;
        juce::Colour colour;
        std::function<void()> show;
    };
    const Case cases[] = {
        { "warning", juce::Colour (0xFFBC3D59), [] { showWarningBox ("Error", "The file does not exist!", false); } },
        { "information", juce::Colour (0xFF2D9C64), [] { showInfoBox ("", "Exported", false); } },
        { "question", juce::Colour (0xFF2D9C64),
          [] { showConfirmBox ("Confirm", "The current sound will be lost. Go on?", "YES", "NO", nullptr); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.show();
        ASSERT_TRUE (pumpUntil ([] { return openAlertWindow() != nullptr; }));
        auto& box = *openAlertWindow();
        // The icon must be at least 32 pixels wide, lie inside the box with an 8-pixel margin, end
        // at x 80 or less so the text has room to its right, and finish above the top of every
        // button.
        const auto icon = CustomSkinColor::alertIconArea (box);
        EXPECT_GE (icon.getWidth(), 32);
        EXPECT_TRUE (box.getLocalBounds().reduced (8).contains (icon)) << icon.toString();
        EXPECT_LE (icon.getRight(), 80) << "left of the text";
        for (auto* child : box.getChildren())
            if (dynamic_cast<juce::Button*> (child) != nullptr)
                EXPECT_LT (icon.getBottom(), child->getY()) << "above the buttons";

        // Drawn there, whole, and nowhere else.
        const auto picture = snapshot (box);
        // More than a quarter of the icon's area must have the icon colour; a 32 by 32 icon needs
        // over 256 such pixels. The same count over the whole picture means that no pixel of that
        // colour lies outside the icon's area grown by one pixel.
        const int inside = countPixels (picture, icon.expanded (1), c.colour);
        EXPECT_GT (inside, icon.getWidth() * icon.getHeight() / 4);
        EXPECT_EQ (countPixels (picture, picture.getBounds(), c.colour), inside);
        keepPicture (picture, juce::String ("message_box_") + c.name + ".png");
        // Closed before the next case, so that openAlertWindow finds the new box and not this one.
        closeAllAlertWindows();
    }
}

// --- overlay dialogs ----------------------------------------------------------------------

namespace
{
// Content that tells when it is deleted.
struct Body : juce::Component
{
    // deleted may be null when a test does not check for deletion.
    Body (int w, int h, bool* deleted) : deletedFlag (deleted) { setSize (w, h); }
    ~Body() override
    {
        if (deletedFlag != nullptr)
            *deletedFlag = true;
    }
    bool* deletedFlag;
};

struct OverlayLayoutCase
{
    const char* name;
    int contentWidth, contentHeight, justification;
    juce::Rectangle<int> panel, content, label, close;
};

void PrintTo (const OverlayLayoutCase& c, std::ostream* os) { *os << c.name; }

// In the centred cases the content, 600 by 400, sits at x (1280 − 600) / 2 = 340 with a 40-pixel
// title band above it, so the panel is 440 high at y (680 − 440) / 2 = 120. The close button is at
// 940 − 30 = 910, y 120 + 10. The large case gives x (1280 − 1400) / 2 = −60 and y (680 − 740) / 2
// = −30.
const OverlayLayoutCase overlayLayouts[] = {
    { "centred_title", 600, 400, 36, { 340, 120, 600, 440 }, { 340, 160, 600, 400 }, { 440, 130, 400, 20 },
      { 910, 130, 20, 20 } },
    { "centred_left_title", 600, 400, 33, { 340, 120, 600, 440 }, { 340, 160, 600, 400 }, { 350, 130, 400, 20 },
      { 910, 130, 20, 20 } },
    { "left_title_is_centred_over_the_panel", 600, 400, 1, { 340, 120, 600, 440 }, { 340, 160, 600, 400 },
      { 440, 130, 400, 20 }, { 910, 130, 20, 20 } },
    { "content_larger_than_the_window", 1400, 700, 36, { -60, -30, 1400, 740 }, { -60, 10, 1400, 700 },
      { 440, -20, 400, 20 }, { 1310, -20, 20, 20 } },
};

class OverlayLayoutTest : public ::testing::TestWithParam<OverlayLayoutCase>
{
};
} // namespace

TEST_P (OverlayLayoutTest, PanelTitleAndCloseButtonSitAroundTheContent)
{
    const auto& c = GetParam();
    // The overlay takes body as its first child; the test never deletes body itself.
    auto* body = new Body (c.contentWidth, c.contentHeight, nullptr);
    CustomDialogComponent overlay (body, "Title", true, c.justification, false);

    // Built without a parent, the overlay is 1280 by 680, the size the layout cases are worked out
    // for.
    EXPECT_EQ (overlay.getBounds(), juce::Rectangle<int> (0, 0, 1280, 680));
    EXPECT_EQ (overlay.getPanel(), c.panel);
    EXPECT_EQ (body->getBounds(), c.content);
    EXPECT_TRUE (body->isVisible());
    EXPECT_EQ (overlay.getTitleLabel()->getBounds(), c.label);
    ASSERT_NE (overlay.getCloseButton(), nullptr);
    EXPECT_EQ (overlay.getCloseButton()->getBounds(), c.close);
    // Stacked content, then title, then close button.
    EXPECT_EQ (overlay.getIndexOfChildComponent (body), 0);
    EXPECT_EQ (overlay.getIndexOfChildComponent (overlay.getTitleLabel()), 1);
    EXPECT_EQ (overlay.getIndexOfChildComponent (overlay.getCloseButton()), 2);
}

INSTANTIATE_TEST_SUITE_P (Layouts, OverlayLayoutTest, ::testing::ValuesIn (overlayLayouts),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (OverlayDialog, TitleLineFeedsBecomeBlanksAndNoCloseButtonUnlessAsked)
{
    // The third argument is false here, so no close button is built. The title's line feeds are
    // replaced by spaces in both getTitle and the label.
    CustomDialogComponent overlay (new Body (300, 200, nullptr), "Select\nMIDI\nDevice", false, 36, false);
    EXPECT_EQ (overlay.getTitle(), "Select MIDI Device");
    EXPECT_EQ (overlay.getTitleLabel()->getText(), "Select MIDI Device");
    EXPECT_EQ (overlay.getCloseButton(), nullptr);
}

TEST (OverlayDialog, DimsTheWindowAndDrawsAFramedPanelWithATitleStrip)
{
    ScopedSkin skin;
    juce::Component window;
    window.setSize (1280, 680);
    struct White : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }
    } background;
    background.setBounds (window.getLocalBounds());
    window.addAndMakeVisible (background);
    auto* overlay = new CustomDialogComponent (new Body (600, 400, nullptr), "T", false, 36, true);
    window.addAndMakeVisible (overlay);

    const auto image = snapshot (window);
    const auto dimmed = image.getPixelAt (50, 600);
    // White under a black layer of alpha 0xC0 keeps 255 − 192 = 63 of its red, within 3 for
    // rounding.
    EXPECT_NEAR (dimmed.getRed(), 63, 3) << "white behind 0xC0000000";
    EXPECT_EQ (image.getPixelAt (600, 400), juce::Colour (0xFF000000)) << "panel";
    EXPECT_EQ (image.getPixelAt (600, 150), juce::Colour (0xFF151515)) << "title strip";
    // The frame lies one pixel outside the panel on the left, at x 339, and directly after its
    // last column on the right, at 340 + 600 = 940.
    EXPECT_EQ (image.getPixelAt (339, 300), juce::Colour (0xFF909090)) << "left frame";
    EXPECT_EQ (image.getPixelAt (940, 300), juce::Colour (0xFF909090)) << "right frame";
    EXPECT_EQ (image.getPixelAt (440, 10), juce::Colour (0xFF909090)) << "divider at the overlay's y 7..32";
    // juce::Component does not delete its children, so the overlay has to be deleted here by hand.
    delete overlay;
}

TEST (OverlayDialog, CloseButtonDeletesTheOverlayWithItsContent)
{
    bool contentDeleted = false;
    juce::Component parent;
    auto* overlay = new CustomDialogComponent (new Body (200, 100, &contentDeleted), "T", true, 36, false);
    parent.addAndMakeVisible (overlay);
    juce::Component::SafePointer<juce::Component> watch (overlay);

    // The test pumps messages until the SafePointer turns null, which also covers a deletion that
    // happens later, from the message loop.
    overlay->getCloseButton()->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return watch == nullptr; }));
    EXPECT_TRUE (contentDeleted);
    EXPECT_EQ (parent.getNumChildComponents(), 0);
}

TEST (OverlayDialog, WithoutAMainWindowTheContentIsFreed)
{
    // The test needs no application delegate, so showOverlayDialog has no main window to put the
    // dialog in.
    ASSERT_EQ (ApplicationDelegate::current(), nullptr);
    bool contentDeleted = false;
    showOverlayDialog (new Body (200, 100, &contentDeleted), true, "T", 36, false);
    EXPECT_TRUE (contentDeleted);

    contentDeleted = false;
    // This window has no content component, so there is nothing to hold the overlay.
    juce::DocumentWindow emptyWindow ("w", juce::Colours::black, 0, false);
    EXPECT_EQ (showOverlayDialogOver (&emptyWindow, new Body (200, 100, &contentDeleted), true, "T", 36, false),
               nullptr);
    EXPECT_TRUE (contentDeleted) << "a window without content cannot host the dialog";
}

namespace
{
// The application delegate's main window, never put on screen, with a child
// of its own in its content.
class TestApplication : public hvtest::WindowApp
{
public:
    // The content already holds existingChild, so overlays stack above it at indexes 1 and 2.
    TestApplication()
    {
        auto* content = new juce::Component();
        content->setSize (1280, 680);
        content->addAndMakeVisible (existingChild);
        window.setContentOwned (content, true);
    }

    juce::Component existingChild;
};
} // namespace

TEST (OverlayDialog, ShowsOnTopOfTheMainWindowsContentAndStacks)
{
    TestApplication app;
    // Building the WindowApp makes it the current delegate, as this assertion checks.
    ASSERT_EQ (ApplicationDelegate::current(), &app);
    auto* content = app.window.getContentComponent();

    bool firstDeleted = false;
    showOverlayDialog (new Body (600, 400, &firstDeleted), true, "First", 36, false);
    ASSERT_EQ (content->getNumChildComponents(), 2);
    auto* first = dynamic_cast<CustomDialogComponent*> (content->getChildComponent (1));
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (first->isVisible());
    EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (0, 0, 1280, 680));

    showOverlayDialog (new Body (300, 200, nullptr), false, "Second", 36, false);
    ASSERT_EQ (content->getNumChildComponents(), 3);
    auto* second = dynamic_cast<CustomDialogComponent*> (content->getChildComponent (2));
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->getTitle(), "Second");

    // Closed newest first; closing the first one also deletes its Body, which leaves only
    // existingChild.
    closeOverlayDialog (second);
    closeOverlayDialog (first);
    EXPECT_TRUE (firstDeleted);
    EXPECT_EQ (content->getNumChildComponents(), 1);
}
