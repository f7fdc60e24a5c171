#pragma once
// What the Release window tests share: a plain window of the main window's
// size to show them in (the Release page comes later), mouse presses and
// drags delivered through the window system as a user makes them, a check
// that every caption shows whole, and the open message box's text.
#include "controls/ControlTestSupport.h"
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "controls/CustomSkinColor.h"
#include "controls/MessageBoxes.h"
#include "controls/TextFitSupport.h"
#include "release/ui/NumberGridWindow.h"
#include "shared/FolderSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace relui
{
#define REQUIRE_DISPLAY()                                     \
    if (! hvtest::hasDisplay())                               \
    GTEST_SKIP() << "real mouse events need a display (xvfb-run)"

// A top-level window with a content of 1280 x 680, on screen; overlays shown
// over it are deleted with it.
class PlainWindow
{
public:
    PlainWindow()
    {
        content.setSize (1280, 680);
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (&content, true);
        window.centreWithSize (content.getWidth(), content.getHeight());
        window.setVisible (true);
        hvtest::pumpMessages (30);
    }
    ~PlainWindow()
    {
        content.deleteAllChildren();
        window.clearContentComponent();
    }

    juce::Component& getContent() { return content; }
    juce::DocumentWindow& getWindow() { return window; }

    // The dialog shown over the content, or null.
    CustomDialogComponent* overlay() const
    {
        for (auto* child : content.getChildren())
            if (auto* dialog = dynamic_cast<CustomDialogComponent*> (child))
                return dialog;
        return nullptr;
    }

    juce::Image picture() { return hvtest::snapshot (content); }

private:
    // Painted as the main window's content is, so that pictures show the windows on it.
    struct Backdrop : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId)); }
    };

    Backdrop content;
    juce::DocumentWindow window { "Halvane", juce::Colours::black, 0 };
};

inline juce::Point<float> inWindow (juce::DocumentWindow& top, juce::Component& c, juce::Point<int> local)
{
    return top.getLocalPoint (&c, local).toFloat();
}

// A left press and release at the point, through the window's peer.
inline void clickAt (juce::DocumentWindow& top, juce::Component& c, juce::Point<int> local,
                     juce::ModifierKeys button = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    auto* peer = top.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto at = inWindow (top, c, local);
    const auto now = juce::Time::currentTimeMillis();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, button, 0.0f, 0.0f, now);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(), 0.0f, 0.0f, now + 40);
    hvtest::pumpMessages (20);
}

inline void clickOn (juce::DocumentWindow& top, juce::Component& c) { clickAt (top, c, c.getLocalBounds().getCentre()); }

// Press on `from` at its centre, move in steps to the point of `space`, let go.
inline void dragOnto (juce::DocumentWindow& top, juce::Component& from, juce::Component& space, juce::Point<int> to)
{
    auto* peer = top.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto start = inWindow (top, from, from.getLocalBounds().getCentre());
    const auto end = inWindow (top, space, to);
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    auto now = juce::Time::currentTimeMillis();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, start, left, 0.0f, 0.0f, now);
    for (int step = 1; step <= 8; ++step)
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, start + (end - start) * ((float) step / 8.0f),
                                left, 0.0f, 0.0f, now += 20);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, end, juce::ModifierKeys(), 0.0f, 0.0f, now + 20);
    hvtest::pumpMessages (20);
}

// The numbers whose cells the screen shows in the picture of a cell that is
// on (a cell drawn pressed shows it too), in ascending order.
inline std::vector<int> numbersDrawnOn (PlainWindow& plain, NumberGridWindow& grid)
{
    const auto picture = plain.picture();
    std::vector<int> numbers;
    for (const auto& cell : grid.getCells())
        if (hvtest::countPixels (picture, plain.getContent().getLocalArea (&grid, cell->getBounds()), juce::Colour (0xFF1E3A2C), 4)
            > 3000)
            numbers.push_back (cell->getNumber());
    std::sort (numbers.begin(), numbers.end());
    return numbers;
}

// The text's widest line in the font.
inline float widestLine (const juce::Font& font, const juce::String& text)
{
    float widest = 0.0f;
    for (const auto& line : juce::StringArray::fromLines (text))
        widest = juce::jmax (widest, font.getStringWidthFloat (line));
    return widest;
}

// Every label and button caption below root shows whole: in its font, or in
// the smaller one it shrinks to (never below its smallest).
inline void expectCaptionsWhole (juce::Component& root, const juce::String& where)
{
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c) {
        if (! c.isVisible())
            return;
        if (auto* label = dynamic_cast<CustomLabel*> (&c); label != nullptr && label->getText().isNotEmpty())
        {
            const auto width = (float) label->getTextArea().getWidth();
            const auto font = label->drawsFittedText() ? fontToFit (label->getLabelFont(), label->getText(), width)
                                                       : label->getLabelFont();
            EXPECT_LE (widestLine (font, label->getText()), width + 0.5f)
                << where << ": \"" << label->getText() << "\" does not fit its " << width << " pixels";
            EXPECT_LE (font.getHeight() * (float) juce::StringArray::fromLines (label->getText()).size(),
                       (float) label->getHeight() + 0.5f)
                << where << ": \"" << label->getText() << "\" is higher than its label";
        }
        else if (auto* button = dynamic_cast<CustomImageButton*> (&c); button != nullptr && button->getText().isNotEmpty())
        {
            const auto width = (float) button->getCaptionArea().getIntersection (button->getLocalBounds()).getWidth();
            const auto font = fontToFit (button->getFont(), button->getText(), width);
            EXPECT_LE (font.getStringWidthFloat (button->getText()), width + 0.5f)
                << where << ": \"" << button->getText() << "\" does not fit its " << width << " pixels";
        }
        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (root);
}

// A text painted whole into a width, shrinking as the page paints it.
inline void expectPaintedWhole (const juce::String& text, float fontHeight, int width, const juce::String& where)
{
    const auto font = fontToFit (createAppFont (fontHeight), text, (float) width);
    EXPECT_LE (font.getStringWidthFloat (text), (float) width + 0.5f) << where << ": \"" << text << "\"";
}

// The open message box as "title. message" (its description), or empty.
inline juce::String openBox()
{
    auto* box = hvtest::openAlertWindow();
    return box != nullptr ? box->getDescription() : juce::String();
}

inline juce::String boxText (const juce::String& title, const juce::String& message) { return title + ". " + message; }

// What every window test keeps in order: the program's look, English unless
// the test picks another language, the remembered folders put back, and no
// message box left open.
struct WindowTestState
{
    WindowTestState() { language.set (1); }
    ~WindowTestState()
    {
        hvtest::closeAllAlertWindows();
        folderSettings() = savedFolders;
    }

    hvtest::ScopedLanguage language;
    hvtest::ScopedSkin skin;
    FolderSettings savedFolders = folderSettings();
};

class WindowTest : public ::testing::Test, protected WindowTestState
{
};

// Parameterised by the language index, 1 to 8.
class WindowPictureTest : public ::testing::TestWithParam<int>, protected WindowTestState
{
protected:
    void SetUp() override { language.set (GetParam()); }
};

using hvtest::languageNames;

inline std::string languageName (const ::testing::TestParamInfo<int>& info) { return languageNames[info.param]; }
} // namespace relui
