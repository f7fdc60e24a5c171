// Pictures of the arpeggio panels in all eight languages: the step grid with
// a tie, the professional page, the controls, synth and basic panels, the
// trigger-key window and the phrase panel mid-play. Kept in HV_SNAPSHOT_DIR
// when set. Every caption drawn fits its box whole and keeps clear of the
// other captions and of the controls beside it, and a few pixels that only the
// right layout puts there are checked.
#include "arpeggio/panels/ArpBasicSelect.h"
#include "arpeggio/panels/ArpMoreCtrls.h"
#include "arpeggio/panels/ArpPhraseLayer.h"
#include "arpeggio/panels/ArpStepProLayer.h"
#include "arpeggio/panels/ArpSynthCtrls.h"
#include "controls/CustomSkinColor.h"

#include "ArpPanelRig.h"
#include "controls/TextFitSupport.h"
#include "support/SmfWriter.h"
#include "support/TempDir.h"

using namespace arppanels;

namespace
{
const char* const languageNames[] = { "", "en", "cn", "por", "spa", "it", "nl", "de", "fr" };

class ArpPanelPictures : public PanelTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        language.set (GetParam());
    }

    // The window's content with what it shows, kept under the name.
    juce::Image keep (const juce::String& name)
    {
        // The captions of a panel stand among captions of one size: none shrinks by more than a fifth.
        hvtest::expectTextsClear (app->content, (name + " " + languageNames[GetParam()]).toRawUTF8(), {}, 0.8f);
        auto picture = hvtest::snapshot (app->content);
        hvtest::keepPicture (picture, "arp_" + name + "_" + languageNames[GetParam()] + ".png");
        return picture;
    }

    // Shows the panel in an overlay as the page will, and takes its picture.
    juce::Image keepInDialog (juce::Component* content, const char* titleKey, const juce::String& name)
    {
        show (background);
        showOverlayDialog (content, true, hvtest::tr (titleKey), juce::Justification::centred, false);
        auto picture = keep (name);
        for (auto* overlay : overlays())
            closeOverlayDialog (overlay);
        return picture;
    }

    struct Backdrop : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFF151515)); }
    } background;
};
} // namespace

TEST_P (ArpPanelPictures, StepGridWithATie)
{
    background.setSize (1280, 680);
    show (background);
    step (1).noteMask.set (0b1);
    step (2).noteMask.set (0b100);
    step (3).noteMask.set ((1 << 0) | (1 << 5));
    step (3).gate = 132; // "T4": held in steps 4 to 6
    step (5).noteMask.set (1 << 5);
    ArpMatrix matrix (nullptr);
    matrix.setBounds (0, 40, 680, 504);
    matrix.buildColumns();
    matrix.setDataSource (&engine);
    show (matrix, { 0, 40 });
    settle();
    matrix.columnSelected (2);
    matrix.setPlayingStep (4);
    const auto picture = keep ("step_grid");
    // Row 0 of step 4 (column 3, x 160..199) held, of step 3 lit; the row labels' strip left of it.
    EXPECT_EQ (picture.getPixelAt (180, 40 + 456 + 2), juce::Colour (0xFF1E3A2C));
    EXPECT_EQ (picture.getPixelAt (140, 40 + 456 + 2), juce::Colour (0xFF2D9C64));
    EXPECT_EQ (picture.getPixelAt (180, 40 + 456 + 19), juce::Colour (0xFF2D9C64)) << "the held bar";
    EXPECT_EQ (picture.getPixelAt (300, 40), juce::Colour (0xFF2D9C64)) << "the green top line";
}

TEST_P (ArpPanelPictures, ProfessionalPage)
{
    step (2).noteMask.set (0b11);
    step (2).gate = 131;
    step (3).velocity = 128;
    step (4).pitch = -12;
    ArpStepProLayer pro;
    pro.setBounds (0, 0, 1280, 680);
    pro.setDataSource (&engine);
    pro.setPlayer (&player);
    show (pro);
    settle();
    pro.getMatrix().columnSelected (3);
    pro.stepChanged (5);
    const auto picture = keep ("pro_page");
    EXPECT_EQ (picture.getPixelAt (640, 40 + 502), juce::Colour (0xFF3E3E3E)) << "the line over the fields";
    EXPECT_EQ (pro.getMatrix().findEditColumn (2)->getEditor (arpRowGate)->getText(), "T3");
}

TEST_P (ArpPanelPictures, ControlsPanel)
{
    data().parameters.type = arpUp;
    data().parameters.velocityMode = velocityAsKey;
    data().parameters.length = 12;
    auto* panel = new ArpMoreCtrls (nullptr);
    panel->buildControls();
    panel->setPlayer (&player);
    panel->setEngine (&engine);
    const auto picture = keepInDialog (panel, "Controls", "controls");
    // The panel sits at ((1280 - 800) / 2, (640 - 384) / 2 + 40).
    EXPECT_EQ (picture.getPixelAt (240 + 400, 168 + 0), juce::Colour (0xFF3E3E3E));
}

TEST_P (ArpPanelPictures, SynthPanel)
{
    data().parameters.ratchet = 64;
    data().parameters.ratchetTriple = 1;
    auto* panel = new ArpSynthCtrls (nullptr);
    panel->buildControls();
    panel->setParams (&data().parameters);
    panel->setPlayer (&player);
    keepInDialog (panel, "Controls", "synth");
}

TEST_P (ArpPanelPictures, BasicPanel)
{
    data().parameters.type = arpAlt2;
    background.setSize (1280, 680);
    show (background);
    ArpBasicSelect panel (nullptr);
    panel.setBounds (0, 41, 680, 503);
    panel.buildControls();
    panel.setEngine (&engine);
    panel.refresh();
    show (panel, { 0, 41 });
    keep ("basic");
}

TEST_P (ArpPanelPictures, TriggerKeyWindow)
{
    auto* window = new ArpSelectKeyWindow (nullptr);
    window->buildControls();
    window->setKey (60);
    keepInDialog (window, "Trigger_Key", "key_window");
}

TEST_P (ArpPanelPictures, PhrasePanelMidPlay)
{
    hvtest::TempDir dir;
    smf::Track t;
    t.tempo (0, 500000).timeSignature (0, 4, 2);
    for (int bar = 0; bar < 4; ++bar)
    {
        t.note (bar * 1920, 480, 0, 60);
        t.note (bar * 1920 + 960, 480, 9, 36);
    }
    t.end (4 * 1920);
    const auto bytes = smf::file (480, { t });
    const auto file = dir.child ("Evening groove.mid");
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

    background.setSize (1280, 680);
    show (background);
    data().parameters.type = arpPhrase;
    data().parameters.triggerKey = 0x80 | 48;
    ArpPhraseLayer panel (nullptr);
    panel.setBounds (0, 40, 680, 504);
    panel.buildControls();
    panel.setEngine (&engine);
    panel.setMidiFile (file.getFullPathName());
    panel.refresh();
    panel.setPosition (5.25f); // bar 3, beat 3
    panel.setPlaying (true);
    show (panel, { 0, 40 });
    const auto picture = keep ("phrase");
    EXPECT_EQ (panel.getPositionLabel()->getText(), hvtest::tr ("Arp_Phrase_Bar") + "03:03");
    // The played arc runs clockwise from the top: red right of the top, grey at the left.
    EXPECT_GT (hvtest::countPixels (picture, { 440, 40 + 240, 20, 40 }, juce::Colour (0xFFBC3D59), 10), 10);
    EXPECT_EQ (hvtest::countPixels (picture, { 220, 40 + 150, 60, 60 }, juce::Colour (0xFFBC3D59), 10), 0);
}

INSTANTIATE_TEST_SUITE_P (Languages, ArpPanelPictures, ::testing::Range (1, 9),
                          [] (const auto& info) { return std::string (languageNames[info.param]); });
