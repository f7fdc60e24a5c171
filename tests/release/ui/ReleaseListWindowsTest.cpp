// The content attribute window opened from a row (the chooser's patterns per
// kind, OK with the path unchanged or changed only in case, a change the
// list refuses or accepts), and pictures of the lists and their two windows in
// every language, with every caption whole in its box and the windows' texts
// clear of each other and of their controls. The pictures are kept in
// HV_SNAPSHOT_DIR when that is set.
#include "release/ui/ReleaseListRig.h"

#include "controls/TextFitSupport.h"
#include "release/ui/ReleaseContentAttributeWindow.h"
#include "release/ui/ReleasePackRenameWindow.h"
#include "shared/TextUtils.h"

#include <gmock/gmock.h>

using namespace releaselists;
using ::testing::ElementsAre;

namespace
{
const juce::Point<int> onRow { 20, 15 };

// Stands in for the list as the window's delegate.
struct ChangeLog : ReleaseContentAttributeWindowDelegate
{
    bool contentFileChanged (ContentFileItem, juce::String path) override
    {
        paths.push_back (path);
        return accept;
    }
    std::vector<juce::String> paths;
    bool accept = false;
};

class AttributeWindowTest : public ReleaseListsTest
{
protected:
    ReleaseContentAttributeWindow* open (int row)
    {
        contents->getRows()[(size_t) row]->menuItemChosen (46);
        settle();
        return shownWindow<ReleaseContentAttributeWindow>();
    }
    void clickOk (ReleaseContentAttributeWindow& window)
    {
        window.getOkButton()->triggerClick();
        settle();
    }
};

TEST (ReleaseContentAttributeWindowPatterns, VoicesAndKitsOfferBothTheirExtensions)
{
    const std::pair<const char*, const char*> cases[] = {
        { ".voi", "*.voi;*.vpi" }, { ".vpi", "*.voi;*.vpi" }, { ".kit", "*.kit;*.kpt" },
        { ".kpt", "*.kit;*.kpt" }, { ".sty", "*.sty" },       { ".arp", "*.arp" },
    };
    for (const auto& [extension, patterns] : cases)
        EXPECT_EQ (ReleaseContentAttributeWindow::patternsFor (extension), patterns) << extension;
}

TEST_F (AttributeWindowTest, OkWithoutARealChangeClosesWithoutAskingTheList)
{
    REQUIRE_DISPLAY();
    TargetFixture fixture { "P" };
    auto pack = fixture.target->getPacks()[0];
    const auto path = fixture.contentFile ("Piano.voi");
    ASSERT_GE (pack->getVoices()->addFile (path, "Piano", false), 0);
    contents->showPack (pack);
    hvtest::ChooserStandIn chooser;
    ChangeLog log;

    auto* window = open (0);
    ASSERT_NE (window, nullptr);
    window->setDelegate (&log);
    EXPECT_EQ (window->getNameValue()->getText(), "Piano");
    EXPECT_EQ (window->getSizeValue()->getText(), formatSizeKbMb (1));
    clickOk (*window);
    EXPECT_EQ (shownWindow<ReleaseContentAttributeWindow>(), nullptr);

    // Changed only in the letters' case: the same file, nothing to ask.
    window = open (0);
    ASSERT_NE (window, nullptr);
    window->setDelegate (&log);
    chooser.answer (juce::File (path.replace ("Piano.voi", "PIANO.VOI")));
    window->getChangeButton()->triggerClick();
    settle();
    ASSERT_EQ (chooser.requests.size(), 1u);
    EXPECT_EQ (chooser.requests[0].patterns, "*.voi;*.vpi");
    clickOk (*window);
    EXPECT_EQ (shownWindow<ReleaseContentAttributeWindow>(), nullptr);
    EXPECT_TRUE (log.paths.empty());
}

TEST_F (AttributeWindowTest, ARefusedChangeKeepsTheWindowAndAnAcceptedOneClosesIt)
{
    REQUIRE_DISPLAY();
    TargetFixture fixture { "P" };
    auto pack = fixture.target->getPacks()[0];
    ASSERT_GE (pack->getKits()->addFile (fixture.contentFile ("Drums.kit"), "Drums", false), 0);
    const auto other = fixture.contentFile ("Other.kpt");
    contents->showPack (pack);
    hvtest::ChooserStandIn chooser;
    ChangeLog log;

    auto* window = open (0);
    ASSERT_NE (window, nullptr);
    window->setDelegate (&log);
    chooser.answer (juce::File (other));
    window->getChangeButton()->triggerClick();
    settle();
    ASSERT_EQ (chooser.requests.size(), 1u);
    EXPECT_EQ (chooser.requests[0].patterns, "*.kit;*.kpt");
    EXPECT_EQ (window->getCurrentPath(), other);

    clickOk (*window);
    EXPECT_THAT (log.paths, ElementsAre (other));
    EXPECT_EQ (shownWindow<ReleaseContentAttributeWindow>(), window) << "refused: the window stays";

    log.accept = true;
    clickOk (*window);
    EXPECT_EQ (log.paths.size(), 2u);
    EXPECT_EQ (shownWindow<ReleaseContentAttributeWindow>(), nullptr);
}

// --- Pictures in every language ----------------------------------------------------------------

class ReleaseListPictures : public ReleaseListsTest, public ::testing::WithParamInterface<int>
{
protected:
    int languageIndex() const override { return GetParam(); }

    void keep (const juce::String& what)
    {
        hvtest::keepPicture (hvtest::snapshot (*host), "release_lists_" + what + "_" + juce::String (GetParam()) + ".png");
    }
};

// A caption is whole when its text fits the width its box gives it, a label's
// text squeezed as far as the label lets it (not cut or ended with dots).
void expectWhole (const juce::String& text, const juce::Font& font, int width, const std::string& what, float squeeze = 1.0f)
{
    EXPECT_LE (font.getStringWidthFloat (text) * squeeze, (float) width) << what << ": \"" << text << "\"";
}

void expectWhole (juce::Label& label, const std::string& what)
{
    const float scale = label.getMinimumHorizontalScale() > 0.0f ? label.getMinimumHorizontalScale()
                                                                  : juce::Font::getDefaultMinimumHorizontalScaleFactor();
    expectWhole (label.getText(), label.getFont(), label.getWidth() - label.getBorderSize().getLeftAndRight(), what, scale);
}

void expectWhole (CustomImageButton& button, const std::string& what)
{
    expectWhole (button.getText(), button.getFont(), button.getWidth(), what);
}

TEST_P (ReleaseListPictures, TheListsAndTheirWindows)
{
    REQUIRE_DISPLAY();
    TargetFixture fixture { "Strings", "Brass", "Pads", "Drums" };
    auto pack = fixture.target->getPacks()[0];
    for (const char* file : { "Piano.voi", "Organ.vpi", "Kit.kit", "Pop.sty", "Waltz.sty", "Arp.arp" })
    {
        const juce::String name (file);
        const auto path = fixture.contentFile (name);
        const auto base = name.upToLastOccurrenceOf (".", false, false);
        if (name.endsWith (".voi") || name.endsWith (".vpi"))
            ASSERT_GE (pack->getVoices()->addFile (path, base, false), 0);
        else if (name.endsWith (".kit"))
            ASSERT_GE (pack->getKits()->addFile (path, base, false), 0);
        else
            ASSERT_GE (pack->getCommonGroup (commonKindFromExtension (name.fromLastOccurrenceOf (".", true, false)))
                           ->addFile (path, base, false),
                       0);
    }
    showTarget (fixture);
    Mouse mouse (top());
    mouse.click (packs->getTiles()[0]->tileButton, { 15, 15 });
    mouse.click (packs->getTiles()[2]->tileButton, { 15, 15 }, true);

    // The pack list with a selection, then with a drag of the first tile held
    // over the third row's gap.
    keep ("packs_selected");
    auto& handle = packs->getTiles()[0]->tileButton.getDragHandle();
    mouse.down (handle, { 20, 20 });
    mouse.drag (*packs, { 100, 100 });
    mouse.drag (*packs, { 300, 90 });
    EXPECT_TRUE (packs->isDragging());
    keep ("packs_dragging");
    mouse.up (*packs, { 300, 90 });

    // The content list in three filters: all, voices and kits, styles.
    contents->showPack (pack);
    for (int filter : { 0, 1, 2 })
    {
        contents->setShowType (filter);
        keep ("contents_filter" + juce::String (filter));
    }
    contents->setShowType (0);

    // The attribute window.
    contents->getRows()[0]->menuItemChosen (46);
    settle();
    auto* attributes = shownWindow<ReleaseContentAttributeWindow>();
    ASSERT_NE (attributes, nullptr);
    keep ("attribute_window");
    for (auto* caption : attributes->getCaptions())
        expectWhole (*caption, "attribute caption");
    for (auto* button : { attributes->getOpenButton(), attributes->getChangeButton(), attributes->getOkButton() })
        expectWhole (*button, "attribute button");
    hvtest::expectTextsClear (*overlays().back(), hvtest::languageNames[GetParam()]);
    attributes->getOkButton()->triggerClick();
    settle();

    // The rename window.
    packs->getTiles()[1]->tileButton.openRenameWindow();
    settle();
    auto* rename = shownWindow<ReleasePackRenameWindow>();
    ASSERT_NE (rename, nullptr);
    keep ("rename_window");
    expectWhole (*rename->getCaption(), "rename caption");
    expectWhole (*rename->getOkButton(), "rename OK");
    hvtest::expectTextsClear (*overlays().back(), hvtest::languageNames[GetParam()]);
    if (auto* title = overlays().back()->getTitleLabel())
        expectWhole (*title, "rename title");
}

INSTANTIATE_TEST_SUITE_P (Languages, ReleaseListPictures, ::testing::Range (1, 9),
                          [] (const auto& info) { return "Language" + std::to_string (info.param); });
} // namespace
