#pragma once
// What the Arpeggio page tests share: the simulated keyboard on loopback
// ports, the built-in voice list, and the main component inside a main window
// behind an application object, so that the page's dialogs open as overlays
// the way the program shows them; a chooser stand-in; the remembered folders,
// the flags and the language put back afterwards; small MIDI and ".arp" files.
#include "app/MainComponent.h"
#include "arpeggio/ArpLayer.h"
#include "arpeggio/core/ArpFile.h"
#include "controls/ControlTestSupport.h"
#include "controls/MessageBoxes.h"
#include "shared/FileUtils.h"
#include "shared/FolderSettings.h"
#include "shared/PageState.h"
#include "support/ChooserStandIn.h"
#include "support/KeyboardRig.h"
#include "support/SmfWriter.h"
#include "support/TempDir.h"
#include "support/WindowRig.h"
#include "voice/select/PickerRig.h"

#include <gtest/gtest.h>

namespace arppage
{
using hvtest::Bytes;
using hvtest::click;
using hvtest::settle;

#define REQUIRE_DISPLAY()                                     \
    if (! hvtest::hasDisplay())                               \
    GTEST_SKIP() << "message boxes need a display (xvfb-run)"

// n notes on a channel, one every `every` ticks at division 480.
inline smf::Track evenNotes (int n, int every, int channel, int firstNote = 60)
{
    smf::Track t;
    for (int i = 0; i < n; ++i)
        t.note (i * every, every, channel, firstNote + i % 12, 90);
    return t;
}

inline juce::String writeFile (const juce::File& file, const Bytes& bytes)
{
    EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size())) << file.getFullPathName();
    return file.getFullPathName();
}

inline std::unique_ptr<ArpData> readBack (const juce::File& file)
{
    const auto bytes = readFileBytes (file.getFullPathName());
    return readArpFile (bytes.data(), bytes.size());
}

// The page in the main component, shown on page 2, with the simulated keyboard
// as its MIDI input and output.
class ArpPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        language.set (1);
        currentMainPage = 0;
        styleModified = arpModified = false;
        rig = std::make_unique<hvtest::KeyboardRig>();
        voices = std::make_unique<pickerrig::ScopedBuiltInVoiceTable>();
        app = std::make_unique<hvtest::AppWithContent<MainComponent>>();
        main = app->content;
        main->setPage (2);
        page = main->getArpeggioPage();
    }

    void TearDown() override
    {
        hvtest::closeAllAlertWindows();
        app.reset();
        hvtest::pumpMessages (20);
        voices.reset();
        rig.reset();
        folderSettings() = savedFolders;
        styleModified = arpModified = false;
        currentMainPage = 0;
    }

    std::vector<CustomDialogComponent*> overlays() const { return hvtest::overlaysOver (*main); }
    template <typename Content>
    Content* openDialog() const { return hvtest::overlayContent<Content> (*main); }
    static juce::String boxText() { return hvtest::boxText(); }

    ArpData& data() const { return *page->getData(); }

    // A note message from the simulated keyboard, delivered to the page.
    void fromKeyboard (const Bytes& message)
    {
        ASSERT_TRUE (rig->keyboard->sendToEditor (message));
        const int note = message[1];
        const bool on = (message[0] & 0xF0) == 0x90 && message[2] > 0;
        hvtest::pumpUntil ([this, note, on] { return (page->getKeyboard()->getNoteState (note) > 0) == on; });
        settle();
    }

    // Everything the keyboard received up to now, in order, and from now on
    // nothing of it again. A marker goes through the send queue behind what
    // the page queued, so when the marker has arrived so has all of that.
    std::vector<Bytes> receivedSoFar()
    {
        const Bytes marker { 0xBF, 0x77, 0x55 };
        MIDIController::getInstance()->sendShortMessage (marker[0], marker[1], marker[2]);
        std::vector<Bytes> got;
        hvtest::pumpUntil ([&] {
            got = rig->keyboard->receivedMessages();
            return std::find (got.begin(), got.end(), marker) != got.end();
        });
        rig->keyboard->clearReceived();
        const auto end = std::find (got.begin(), got.end(), marker);
        EXPECT_NE (end, got.end()) << "the send queue never delivered";
        std::vector<Bytes> before (got.begin(), end);
        // What came after the marker was sent after this call began: keep it out.
        return before;
    }

    hvtest::ScopedLanguage language;
    FolderSettings savedFolders = folderSettings();
    hvtest::TempDir dir;
    std::unique_ptr<hvtest::KeyboardRig> rig;
    std::unique_ptr<pickerrig::ScopedBuiltInVoiceTable> voices;
    std::unique_ptr<hvtest::AppWithContent<MainComponent>> app;
    MainComponent* main = nullptr;
    ArpLayer* page = nullptr;
};
} // namespace arppage
