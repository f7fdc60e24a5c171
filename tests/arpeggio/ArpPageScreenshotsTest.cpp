// Pictures of the Arpeggio page in all eight languages: the front page, the
// create dialog, the step, basic and phrase views (also right after a load),
// the notice of a missing MIDI output and the batch dialog before and after
// its report, as the main window shows them. Kept in HV_SNAPSHOT_DIR when set.
// Every caption drawn fits its box whole and keeps clear of the other captions
// and of the controls beside it, and a few pixels that only the right layout
// puts there are checked.
#include "ArpPageRig.h"

#include "arpeggio/ArpBatchConvertWindow.h"
#include "controls/TextFitSupport.h"

using namespace arppage;

namespace
{
const char* const languageNames[] = { "", "en", "cn", "por", "spa", "it", "nl", "de", "fr" };

// The page's own origin in the window.
constexpr int pageX = 170;
// The captions of the page stand among captions of one size: none shrinks by more than a fifth.
constexpr float readableShare = 0.8f;

class ArpPagePictures : public ArpPageTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        ArpPageTest::SetUp();
        language.set (GetParam());
        main->languageChanged(); // as the language window tells it: the voice's name follows
    }

    // The page and every dialog over it: their texts are checked, their picture kept.
    juce::Image keep (const juce::String& name)
    {
        settle();
        const auto where = name + " " + languageNames[GetParam()];
        // The front page covers the keyboard while it is shown.
        std::vector<const juce::Component*> covered;
        if (page->getFrontPage()->isVisible())
            covered.push_back (page->getKeyboard());
        hvtest::expectTextsClear (*page, where.toRawUTF8(), covered, readableShare);
        for (auto* overlay : overlays())
            hvtest::expectTextsClear (*overlay, where.toRawUTF8(), {}, readableShare);
        auto picture = hvtest::snapshot (*main);
        hvtest::keepPicture (picture, "arp_page_" + name + "_" + languageNames[GetParam()] + ".png");
        return picture;
    }
};
} // namespace

TEST_P (ArpPagePictures, FrontPage)
{
    const auto picture = keep ("front");
    EXPECT_EQ (picture.getPixelAt (pageX + 500, 40 + 312), juce::Colour (0xFF2D9C64)) << "the line between open and new";
    EXPECT_GT (hvtest::countPixels (picture, { pageX + 156, 40 + 59, 200, 120 }, juce::Colour (0xFF909090)), 50)
        << "the open tile's mark";
}

TEST_P (ArpPagePictures, CreateDialog)
{
    page->newBasic();
    page->showCreateWindow();
    auto* dialog = openDialog<ArpCreateWindow>();
    ASSERT_NE (dialog, nullptr);
    dialog->getPhraseButton()->setToggleState (true, juce::dontSendNotification);
    const auto picture = keep ("create");
    // The dialog sits at ((1280 - 800) / 2, (640 - 385) / 2 + 40); the chosen tile is green.
    const juce::Rectangle<int> tile (240 + 540 + 45, 127 + 53 + 6, 110, 110);
    EXPECT_GT (hvtest::countPixels (picture, tile, juce::Colour (0xFF2D9C64)), 300);
}

TEST_P (ArpPagePictures, StepView)
{
    page->newStep();
    auto& steps = page->getData()->steps;
    const uint16_t masks[] = { 0b1, 0b100, 0b100001, 0, 0b100000, 0b10, 0b1000, 0b1 };
    for (size_t s = 0; s < std::size (masks); ++s)
        steps[s].noteMask.set (masks[s]);
    steps[2].gate = 132; // "T4"
    steps[2].pitch = 12;
    steps[2].velocity = 128;
    page->getMatrix()->reloadSteps();
    page->getMatrix()->findColumn (3)->getHeaderButton (arpHeaderNormal)->triggerClick();
    settle();
    const auto picture = keep ("step");
    EXPECT_EQ (picture.getPixelAt (pageX + 680, 300), juce::Colour (0xFF3E3E3E)) << "the line beside the grid";
    EXPECT_EQ (picture.getPixelAt (pageX + 900, 199), juce::Colour (0xFF3E3E3E)) << "the step area's separator";
    EXPECT_EQ (page->getTieEditor()->getText(), "4");
    EXPECT_EQ (page->getVelocityBox()->getText(), hvtest::tr ("VelocityAsKey"));
}

TEST_P (ArpPagePictures, StepViewScrolled)
{
    page->newStep();
    auto& steps = page->getData()->steps;
    for (size_t s = 16; s < 32; ++s)
        steps[s].noteMask.set ((uint16_t) (1 << (s % 12)));
    auto& matrix = *page->getMatrix();
    matrix.columnSelected (1);
    page->stepChanged (3);
    // Steps 17 to 32, with step 20 clicked and step 18 playing.
    matrix.getScrollBar()->setValue (17, juce::sendNotificationSync);
    matrix.findColumn (20)->getHeaderButton (arpHeaderNormal)->triggerClick();
    page->stepChanged (18);
    settle();
    const auto picture = keep ("step_scrolled");
    ASSERT_EQ (matrix.getFirstStep(), 17);
    // A header's face, away from its number, in the picture of its look.
    const auto face = [&] (int s) {
        const int x = pageX + (s - 17 + 1) * 40 + 3;
        return picture.getPixelAt (x, 40 + 4);
    };
    EXPECT_NE (face (20), face (17)) << "the clicked step shows selected";
    EXPECT_NE (face (18), face (17)) << "the playing step shows playing";
    EXPECT_NE (face (18), face (20));
    for (int s : { 17, 19, 21, 32 })
        EXPECT_EQ (face (s), face (17)) << "step " << s << " shows no mark";
}

TEST_P (ArpPagePictures, BasicView)
{
    page->newBasic();
    const auto picture = keep ("basic");
    EXPECT_EQ (page->getTitleLabel()->getText(), hvtest::tr ("Basic_Up"));
    // The Up tile is on: its face is green.
    EXPECT_GT (hvtest::countPixels (picture, { pageX + 35, 41 + 32, 180, 120 }, juce::Colour (0xFF1E3A2C)), 1000);
    EXPECT_NE (picture.getPixelAt (pageX + 900, 199), juce::Colour (0xFF3E3E3E)) << "no step area";
}

TEST_P (ArpPagePictures, PhraseView)
{
    smf::Track t;
    t.tempo (0, 500000);
    for (int i = 0; i < 16; ++i)
        t.note (i * 240, 200, i % 2 == 0 ? 0 : 9, 60 + i % 7, 90);
    ASSERT_TRUE (page->newPhraseFromMidi (writeFile (dir.child ("Drum Groove.mid"), smf::file (480, { t }))));
    page->getPhrasePanel()->setPosition (1.3f);
    page->getPhrasePanel()->setPlaying (true);
    const auto picture = keep ("phrase");
    EXPECT_EQ (page->getTitleLabel()->getText(), "Drum Groove");
    EXPECT_EQ (page->getPhrasePanel()->getChannelBox()->getNumItems(), 3);
    EXPECT_GT (hvtest::countPixels (picture, { pageX + 226, 146, 228, 228 }, juce::Colour (0xFFBC3D59)), 50)
        << "the played part of the ring";
}

TEST_P (ArpPagePictures, BatchDialog)
{
    hvtest::ChooserStandIn chooser;
    page->newBasic();
    page->showBatchWindow();
    auto* batch = openDialog<ArpBatchConvertWindow>();
    ASSERT_NE (batch, nullptr);
    chooser.answer (juce::File ("/home/user/Arpeggios"));
    batch->buttonClicked (batch->getFolderButton());
    keep ("batch");
    EXPECT_EQ (batch->getFolderLabel()->getText(), "/home/user/Arpeggios");
}

TEST_P (ArpPagePictures, BatchDialogReport)
{
    hvtest::ChooserStandIn chooser;
    const auto source = dir.child ("Phrases");
    ASSERT_TRUE (source.createDirectory());
    // A file for every line the report can have but a failed write: seven lines.
    writeFile (source.getChildFile ("Riff.arp"), { 1, 0, 0, 0, 100, 100, 0, 0, 1, 0 });
    writeFile (source.getChildFile ("Riff.mid"), smf::file (480, { evenNotes (8, 240, 0) }));
    writeFile (source.getChildFile ("Song.mid"), smf::file (480, { evenNotes (80, 120, 0) }));
    smf::Track chords; // nine notes on each of 16 eighths: 144 notes
    for (int step = 0; step < 16; ++step)
        for (int n = 0; n < 9; ++n)
            chords.note (step * 240, 240, 0, 48 + n * 2, 90);
    writeFile (source.getChildFile ("Chords.mid"), smf::file (480, { chords }));
    writeFile (source.getChildFile ("Empty.mid"), smf::file (480, { smf::Track() }));
    writeFile (source.getChildFile ("readme.txt"), { 'x' });
    page->newBasic();
    page->showBatchWindow();
    auto* batch = openDialog<ArpBatchConvertWindow>();
    ASSERT_NE (batch, nullptr);
    batch->setClock ([] { return std::string ("20250101120000"); });
    chooser.answer (source);
    batch->buttonClicked (batch->getFolderButton());
    batch->buttonClicked (batch->getOkButton());
    keep ("batch_report");
    EXPECT_EQ (batch->getReportLabel()->getText().upToFirstOccurrenceOf ("\n", false, false),
               hvtest::tr ("Arp_Batch_Written") + "1");
    EXPECT_EQ (juce::StringArray::fromLines (batch->getReportLabel()->getText()).size(), 7);
}

TEST_P (ArpPagePictures, PhraseViewAfterLoading)
{
    smf::Track t;
    t.tempo (0, 500000);
    for (int i = 0; i < 16; ++i)
        t.note (i * 240, 200, 0, 60 + i % 7, 90);
    ASSERT_TRUE (page->newPhraseFromMidi (writeFile (dir.child ("First.mid"), smf::file (480, { t }))));
    page->getPhrasePanel()->setPosition (1.3f);
    ASSERT_TRUE (page->newPhraseFromMidi (writeFile (dir.child ("Second Riff.mid"), smf::file (480, { t }))));
    const auto picture = keep ("phrase_loaded");
    EXPECT_EQ (page->getPhrasePanel()->getPositionLabel()->getText(), hvtest::tr ("Arp_Phrase_Bar") + "01:01");
    // Along the ring right of the marker at the top: no red of a played arc.
    EXPECT_EQ (hvtest::countPixels (picture, { pageX + 360, 40 + 140, 100, 60 }, juce::Colour (0xFFBC3D59), 10), 0)
        << "no played part of the ring";
}

TEST_P (ArpPagePictures, NoMidiOutputNotice)
{
    page->newStep();
    rig->midi().closeAllDevices (false);
    ASSERT_TRUE (hvtest::pumpUntil ([this] { return page->getOutputNotice()->isVisible(); }));
    const auto picture = keep ("no_output");
    EXPECT_GT (hvtest::countPixels (picture, page->getOutputNotice()->getBounds().translated (pageX, 0),
                                    juce::Colour (0xFFBC3D59), 60),
               30)
        << "the notice is drawn";
}

INSTANTIATE_TEST_SUITE_P (Languages, ArpPagePictures, ::testing::Range (1, 9),
                          [] (const ::testing::TestParamInfo<int>& info) { return std::string (languageNames[info.param]); });
