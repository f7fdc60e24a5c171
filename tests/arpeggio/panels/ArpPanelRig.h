#pragma once
// The arpeggio panels in a plain window, as the Arpeggio page will hold them:
// an engine with a step arpeggio, a player whose messages are recorded and a
// keyboard whose held notes the player reads; the window is the application's
// main window, so overlay dialogs open over it. The flags, language and look
// are put back afterwards.
#include "arpeggio/core/ArpPlayer.h"
#include "controls/ControlTestSupport.h"
#include "controls/CustomKeyboard.h"
#include "controls/MessageBoxes.h"
#include "shared/PageState.h"
#include "support/WindowRig.h"

#include <gtest/gtest.h>

namespace arppanels
{
// What the player sends; all-notes-off as B0 7B 00.
class RecordingOutput : public ArpPreviewOutput
{
public:
    struct Sent
    {
        int status, data1, data2;
        bool operator== (const Sent&) const = default;
    };
    void sendShortMessage (uint8_t status, uint8_t data1, uint8_t data2) override { sent.push_back ({ status, data1, data2 }); }
    void sendAllNotesOff() override { sent.push_back ({ 0xB0, 0x7B, 0 }); }
    std::vector<Sent> sent;
};

class FixedTime : public ArpTimeSource
{
public:
    uint32_t wholeSeconds() override { return 5; }
};

// Records the broadcast messages delivered while it exists.
class BroadcastLog : public juce::ActionListener
{
public:
    BroadcastLog() { juce::MessageManager::getInstance()->registerBroadcastListener (this); }
    ~BroadcastLog() override { juce::MessageManager::getInstance()->deregisterBroadcastListener (this); }
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }
    int count (const juce::String& message) const
    {
        int n = 0;
        for (const auto& m : messages)
            n += m == message ? 1 : 0;
        return n;
    }
    juce::StringArray messages;
};

class PanelApp : public hvtest::WindowApp
{
public:
    PanelApp()
    {
        content.setSize (1280, 680);
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (&content, true);
    }
    // The content, a member, is gone before the base's destructor runs: out of the window first.
    ~PanelApp() override { window.clearContentComponent(); }

    juce::Component content;
};

using hvtest::click;
using hvtest::settle;

class PanelTest : public ::testing::Test
{
protected:
    PanelTest()
    {
        auto data = std::make_unique<ArpData>();
        data->parameters.type = arpStep;
        data->parameters.stepCount = 16;
        engine.setData (std::move (data));
        player.setEngine (&engine);
        keys.setBounds (0, 0, 1040, 131);
        keys.layoutKeys();
    }

    void SetUp() override
    {
        language.set (1);
        arpModified = false;
    }

    void TearDown() override
    {
        player.stopArpeggio();
        player.stopPhrase();
        for (auto* overlay : overlays())
            closeOverlayDialog (overlay);
        app.reset();
        hvtest::pumpMessages (10);
        arpModified = false;
    }

    ArpData& data() { return *engine.data(); }
    ArpStep& step (int s) { return data().steps[(size_t) (s - 1)]; }

    // Puts the component into the window at the position, the window on screen
    // when there is a display.
    void show (juce::Component& c, juce::Point<int> at = {})
    {
        c.setTopLeftPosition (at);
        app->content.addAndMakeVisible (c);
        if (hvtest::hasDisplay() && ! app->window.isOnDesktop())
        {
            app->window.addToDesktop();
            app->window.setVisible (true);
            app->window.toFront (true);
            // The display gives the window its focus when the server gets round to it.
            // Once the server says so, its focus event has reached this process (the
            // answer comes after it), but may sit in the X library's queue, and the
            // window would take the focus back from a field focused before it is
            // handled: handle it now.
            hvtest::pumpUntil ([this] {
                auto* peer = app->window.getPeer();
                return peer != nullptr && peer->isFocused();
            }, 5000);
            hvtest::dispatchEventsAlreadyRead();
            settle();
        }
    }

    std::vector<CustomDialogComponent*> overlays() const { return hvtest::overlaysOver (app->content); }

    hvtest::ScopedSkin skin;
    hvtest::ScopedLanguage language;
    std::unique_ptr<PanelApp> app = std::make_unique<PanelApp>();
    FixedTime time;
    ArpEngine engine { time };
    CustomKeyboard keys { nullptr, 21, 108 };
    RecordingOutput output;
    // Each list of held notes the player read from the keyboard.
    std::vector<std::vector<uint16_t>> heldListsRead;
    ArpPlayer player { [this] { return heldListsRead.emplace_back (keys.getNoteList()); }, output };
};
} // namespace arppanels
