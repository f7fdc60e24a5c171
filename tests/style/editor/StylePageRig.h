#pragma once
// What the Style page tests share: the main component inside a main window
// (never put on screen) behind an application object, so the page's dialogs
// open as overlays the way the program shows them; a chooser stand-in; the
// remembered folders and the flags put back afterwards; and small style files.
#include "app/MainComponent.h"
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
#include "support/WindowRig.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace stylepage
{
#define REQUIRE_DISPLAY()                                     \
    if (! hvtest::hasDisplay())                               \
    GTEST_SKIP() << "message boxes need a display (xvfb-run)"

using hvtest::ChooserStandIn;
using hvtest::click;
using hvtest::settle;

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
        app = std::make_unique<hvtest::AppWithContent<MainComponent>>();
        main = app->content;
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

    std::vector<CustomDialogComponent*> overlays() const { return hvtest::overlaysOver (*main); }
    template <typename Content>
    Content* openDialog() const { return hvtest::overlayContent<Content> (*main); }
    static juce::String boxText() { return hvtest::boxText(); }

    hvtest::ScopedLanguage language;
    FolderSettings savedFolders = folderSettings();
    hvtest::TempDir dir;
    std::unique_ptr<hvtest::AppWithContent<MainComponent>> app;
    MainComponent* main = nullptr;
    StyleLayer* page = nullptr;
};
} // namespace stylepage
