// The note-select window in its overlay dialog: the title follows the
// current key, OK reports it (or -1), Cancel reports nothing, both delete the
// dialog from their own click, and every key is drawn as a key with a sound.
#include "SampleTestSupport.h"

#include "controls/MessageBoxes.h"
#include "voice/sample/KeyboardNoteSelectWindow.h"

using namespace hvtest;

namespace
{
// Keeps each note the window reports, in order; an empty list means nothing was reported.
struct NoteChoices : NoteSelectDelegate
{
    void noteSelected (int note) override { notes.push_back (note); }
    std::vector<int> notes;
};

class NoteSelectWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clicks go through the window's peer, so without a display the test is skipped
        // instead of failing.
        if (! hasDisplay())
            GTEST_SKIP() << "the dialog is clicked on screen: needs a display (xvfb-run)";
        // A bare host with no title bar and content of the overlay's size, so the dialog's
        // coordinates match the content's.
        host = std::make_unique<juce::DocumentWindow> ("Halvane", juce::Colours::black, 0, true);
        host->setUsingNativeTitleBar (false);
        host->setTitleBarHeight (0);
        content.setSize (CustomDialogComponent::overlayWidth, CustomDialogComponent::overlayHeight);
        host->setContentNonOwned (&content, true);
        host->setVisible (true);
    }

    void TearDown() override
    {
        // The SafePointer turns null when OK or Cancel delete the dialog, so only a dialog still
        // open is closed here.
        if (dialog != nullptr)
            closeOverlayDialog (dialog);
        host.reset();
    }

    // As the sub-pages open it.
    KeyboardNoteSelectWindow& open (int note)
    {
        // The note is set and the delegate attached before the dialog is shown, and showNoteName
        // runs after, because the title label belongs to the dialog created in between.
        auto* window = new KeyboardNoteSelectWindow (&content);
        window->setNote (note);
        window->delegate = &choices;
        dialog = showOverlayDialogOver (host.get(), window, false, {}, juce::Justification::centred, false);
        window->showNoteName();
        return *window;
    }

    juce::String title() const { return dialog != nullptr ? dialog->getTitleLabel()->getText() : "(closed)"; }

    void clickKey (KeyboardNoteSelectWindow& window, int note)
    {
        auto* key = window.getKeyboard()->getKey (note);
        // The click lands 5 px above the key's bottom edge, inside the key's own bounds, for black
        // keys as well as white.
        peerClick (*key, { key->getWidth() / 2, key->getHeight() - 5 });
    }

    void click (juce::Button& button) { peerClick (button, button.getLocalBounds().getCentre()); }

    ScopedSkin skin;
    juce::Component content;
    std::unique_ptr<juce::DocumentWindow> host;
    // Watches the dialog so a test can see that its own click deleted it.
    juce::Component::SafePointer<CustomDialogComponent> dialog;
    NoteChoices choices;
};

TEST_F (NoteSelectWindow, WithoutAKeyTheTitleIsEmptyAndOkReportsMinusOne)
{
    auto& window = open (-1);
    EXPECT_EQ (window.getKeyboard()->getCurrentNote(), -1);
    EXPECT_EQ (title(), "");
    click (*window.getOkButton());
    EXPECT_EQ (choices.notes, std::vector<int> { -1 });
    EXPECT_TRUE (dialog == nullptr) << "OK deletes the dialog";
}

TEST_F (NoteSelectWindow, TheClickedKeyIsNamedInTheTitleAndReportedByOk)
{
    auto& window = open (60);
    EXPECT_EQ (title(), "C4");
    clickKey (window, 62);
    EXPECT_EQ (window.getKeyboard()->getCurrentNote(), 62);
    EXPECT_EQ (title(), "D4");
    clickKey (window, 61);
    EXPECT_EQ (title(), "C#4") << "a black key too";
    clickKey (window, 62);
    EXPECT_TRUE (choices.notes.empty()) << "choosing a key reports nothing yet";
    click (*window.getOkButton());
    EXPECT_EQ (choices.notes, std::vector<int> { 62 });
    EXPECT_TRUE (dialog == nullptr);
}

TEST_F (NoteSelectWindow, CancelReportsNothingAndCloses)
{
    auto& window = open (40);
    clickKey (window, 45);
    click (*window.getCancelButton());
    EXPECT_TRUE (choices.notes.empty());
    EXPECT_TRUE (dialog == nullptr);
}

// Besides the layout sizes, every one of the 128 keys must report a sound and mark 0, and a white
// key other than the current one must be drawn pure white.
TEST_F (NoteSelectWindow, EveryKeyIsDrawnWithASoundAndWithoutAGroupNumber)
{
    auto& window = open (60);
    auto& keyboard = *window.getKeyboard();
    EXPECT_EQ (window.getWidth(), 1072);
    EXPECT_EQ (window.getHeight(), 200);
    EXPECT_EQ (keyboard.getBounds(), juce::Rectangle<int> (11, 10, 1050, 61));
    EXPECT_TRUE (keyboard.isDrumMode());
    for (int note = 0; note < 128; ++note)
    {
        ASSERT_TRUE (keyboard.hasSound (note)) << note;
        ASSERT_EQ (keyboard.getNoteMark (note), 0) << note;
    }
    // A white key other than the current one shows the white face, not the
    // grey one of a key without sound.
    const auto picture = snapshot (keyboard);
    const auto* d4 = keyboard.getKey (62);
    EXPECT_EQ (picture.getPixelAt (d4->getX() + d4->getWidth() / 2, d4->getBottom() - 4), juce::Colours::white);
    EXPECT_EQ (window.getOkButton()->getText(), tr ("OK"));
    EXPECT_EQ (window.getCancelButton()->getText(), tr ("Cancel"));
    EXPECT_EQ (window.getCancelButton()->getBounds(), juce::Rectangle<int> (285, 140, 180, 40));
    EXPECT_EQ (window.getOkButton()->getBounds(), juce::Rectangle<int> (606, 140, 180, 40));
}

} // namespace
