#pragma once
// What the Style page tests share: the main component inside a main window
// (never put on screen) behind an application object, so the page's dialogs
// open as overlays the way the program shows them; a chooser stand-in; the
// remembered folders and the flags put back afterwards; and small style files.
#include "app/MainComponent.h"
#include "controls/ApplicationDelegate.h"
#include "controls/ControlTestSupport.h"
#include "controls/FileChooserSeam.h"
#include "controls/MessageBoxes.h"
#include "shared/FolderSettings.h"
#include "shared/PageState.h"
#include "style/editor/StyleLayer.h"
#include "style/model/StyleFixtures.h"
#include "support/ChooserStandIn.h"
#include "support/SmfWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace stylepage
{
#define REQUIRE_DISPLAY()                                     \
    if (! hvtest::hasDisplay())                               \
    GTEST_SKIP() << "message boxes need a display (xvfb-run)"

class StylePageApp : public juce::JUCEApplication, public ApplicationDelegate
{
public:
    StylePageApp() : window ("Halvane", juce::Colours::black, 0, false)
    {
        main = new MainComponent();
        window.setContentOwned (main, true);
    }
    ~StylePageApp() override { window.clearContentComponent(); }
    const juce::String getApplicationName() override { return "Halvane"; }
    const juce::String getApplicationVersion() override { return "0"; }
    void initialise (const juce::String&) override {}
    void shutdown() override {}
    juce::DocumentWindow* getMainComponentHolder() override { return &window; }

    juce::DocumentWindow window;
    MainComponent* main = nullptr;
};

// Clicks the button and waits until the click has been handled (a click
// arrives as a message).
inline void click (juce::Button& button)
{
    button.triggerClick();
    auto handled = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([handled] { *handled = true; });
    hvtest::pumpUntil ([handled] { return *handled; });
}

// Runs what has been posted so far, and what that posts in turn: a load or a
// section change reaches the pages' boxes a few messages later (and their
// notifications may flag the style).
inline void settle()
{
    for (int round = 0; round < 3; ++round)
    {
        auto done = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([done] { *done = true; });
        hvtest::pumpUntil ([done] { return *done; });
    }
}

using hvtest::ChooserStandIn;

// A style with notes on channel 1 in each named section (and on channel 10 in
// the first); tempo in microseconds per quarter note for every section.
inline StyleData makeStyle (std::initializer_list<const char*> sections, uint32_t tempo = 500000)
{
    StyleData style;
    style.resolution = 480;
    style.common = std::make_shared<CommonSegInfo>();
    int64_t start = 1920;
    bool first = true;
    for (const auto* name : sections)
    {
        auto& midi = stylefx::useSection (style, name, start, start + 1920);
        stylefx::addNote (midi, 0, 60, start, 240);
        if (first)
            stylefx::addNote (midi, 9, 36, start, 120);
        first = false;
        style.findSection (name)->tempo = tempo;
        start += 1920;
    }
    return style;
}

// Saves the style as a "V03" container.
inline juce::String writeContainer (const juce::File& file, std::initializer_list<const char*> sections,
                                    uint32_t tempo = 500000)
{
    auto style = makeStyle (sections, tempo);
    EXPECT_TRUE (style.save (file.getFullPathName(), 5)) << file.getFullPathName();
    return file.getFullPathName();
}

// A marked style MIDI file with Intro A, Main A and Ending A.
inline juce::String writeStyleMidiFile (const juce::File& file)
{
    smf::Track t;
    t.marker (0, "SFF2").marker (0, "SInt");
    const char* const names[] { "Intro A", "Main A", "Ending A" };
    for (int s = 1; s <= 3; ++s)
    {
        const int64_t start = s * 1920;
        t.marker (start, names[s - 1]);
        t.note (start, 240, 0, 60);
    }
    t.end (4 * 1920);
    auto bytes = smf::file (480, { t });
    EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    return file.getFullPathName();
}

// The Style page in the main component, with the flags and folders put back
// afterwards and every message box closed.
class StylePageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        language.set (1);
        currentMainPage = 0;
        styleModified = arpModified = false;
        app = std::make_unique<StylePageApp>();
        main = app->main;
        page = main->getStylePage();
    }

    void TearDown() override
    {
        hvtest::closeAllAlertWindows();
        app.reset();
        hvtest::pumpMessages (20);
        folderSettings() = savedFolders;
        styleModified = false;
    }

    // The overlays over the main component, oldest first.
    std::vector<CustomDialogComponent*> overlays() const
    {
        std::vector<CustomDialogComponent*> found;
        for (auto* child : main->getChildren())
            if (auto* overlay = dynamic_cast<CustomDialogComponent*> (child))
                found.push_back (overlay);
        return found;
    }

    template <typename Content>
    Content* openDialog() const
    {
        for (auto* overlay : overlays())
            if (auto* content = dynamic_cast<Content*> (overlay->getContent()))
                return content;
        return nullptr;
    }

    // The text of the message box on screen ("title. message"), or empty.
    static juce::String boxText()
    {
        auto* box = hvtest::openAlertWindow();
        return box != nullptr ? box->getDescription() : juce::String();
    }

    hvtest::ScopedLanguage language;
    FolderSettings savedFolders = folderSettings();
    hvtest::TempDir dir;
    std::unique_ptr<StylePageApp> app;
    MainComponent* main = nullptr;
    StyleLayer* page = nullptr;
};
} // namespace stylepage
