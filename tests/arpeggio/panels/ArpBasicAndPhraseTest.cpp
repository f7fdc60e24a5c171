// The basic type panel, the trigger-key window and the phrase panel: type
// choices through the engine, one key at most in the key window, the channel
// choice offered by a file, the dial's marker and bar, and the file name
// taken from either kind of path.
#include "arpeggio/panels/ArpBasicSelect.h"
#include "arpeggio/panels/ArpPhraseLayer.h"
#include "arpeggio/panels/ArpTitleBar.h"

#include "ArpPanelRig.h"
#include "support/SmfWriter.h"
#include "support/TempDir.h"

using namespace arppanels;

namespace
{
struct BasicLog : ArpBasicSelectDelegate
{
    int changes = 0;
    // Counts the notifications, so a test can require exactly one per click.
    void basicTypeChanged() override { ++changes; }
};

class ArpBasicSelectTest : public PanelTest
{
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        // The panel is placed 41 pixels down and shown at that same offset. Its controls are built
        // before the engine and delegate are attached.
        panel.setBounds (0, 41, 680, 503);
        panel.buildControls();
        panel.setEngine (&engine);
        panel.setDelegate (&log);
        show (panel, { 0, 41 });
    }

    std::vector<int> onButtons()
    {
        std::vector<int> on;
        // Checks every type from arpUp to arpRandom, relying on those values being consecutive.
        for (int type = arpUp; type <= arpRandom; ++type)
            if (panel.getTypeButton (type)->getToggleState())
                on.push_back (type);
        return on;
    }

    BasicLog log;
    ArpBasicSelect panel { nullptr };
};
} // namespace

TEST_F (ArpBasicSelectTest, RandomChosenOverAlternatingOctavesGivesTypeSixAndOctavesUp)
{
    data().parameters.type = arpUp;
    data().parameters.octaveMode = octaveAlt1;
    panel.refresh();
    // Before the click, only the Up button is on.
    EXPECT_EQ (onButtons(), std::vector<int> { arpUp });

    click (*panel.getTypeButton (arpRandom));
    EXPECT_EQ (data().parameters.type, arpRandom);
    // Choosing Random while the octaves alternate switches the octave mode to octaveUp, with a
    // single change notification.
    EXPECT_EQ (data().parameters.octaveMode, octaveUp);
    EXPECT_EQ (onButtons(), std::vector<int> { arpRandom });
    EXPECT_EQ (log.changes, 1);
}

TEST_F (ArpBasicSelectTest, RefreshForAStepArpeggioKeepsTheButtons)
{
    data().parameters.type = arpDown;
    panel.refresh();
    // A step arpeggio has no button of its own, so this refresh must leave Down on.
    data().parameters.type = arpStep;
    panel.refresh();
    EXPECT_EQ (onButtons(), std::vector<int> { arpDown });
}

TEST_F (ArpBasicSelectTest, EachCaptionIsDrawnSixtyPixelsBelowItsButtonsMiddle)
{
    // One line (English) and two lines (Spanish "Básico - Como se toca").
    for (const int shown : { 1, 4 })
    {
        // Language 1 gives a one-line caption and language 4 a two-line one.
        language.set (shown);
        for (int type = arpUp; type <= arpRandom; ++type)
        {
            auto& button = *panel.getTypeButton (type);
            button.repaint();
            const auto picture = button.createComponentSnapshot (button.getLocalBounds());
            // Below the picture's notes (which end above y 120) only the caption is bright.
            double rows = 0, pixels = 0;
            // Scans from row 122 down. The mean row of the pixels brighter than 0.45 must sit
            // within 4 pixels of half the height plus 60, and there must be more than 50 such
            // pixels to judge from.
            for (int y = 122; y < picture.getHeight(); ++y)
                for (int x = 0; x < picture.getWidth(); ++x)
                    if (picture.getPixelAt (x, y).getBrightness() > 0.45f)
                    {
                        rows += y;
                        ++pixels;
                    }
            ASSERT_GT (pixels, 50) << "language " << shown << ", type " << type;
            EXPECT_NEAR (rows / pixels, button.getHeight() / 2 + 60, 4.0) << "language " << shown << ", type " << type;
        }
    }
}

// --- Trigger-key window ------------------------------------------------------------

namespace
{
struct KeyLog : ArpSelectKeyDelegate
{
    std::vector<int> keys;
    void keySelected (int key) override { keys.push_back (key); }
};

class ArpSelectKeyTest : public PanelTest
{
protected:
    ArpSelectKeyWindow* open (int key)
    {
        // The window goes to the overlay dialog. Null is returned unless exactly one overlay is
        // open afterwards.
        auto* window = new ArpSelectKeyWindow (nullptr);
        window->buildControls();
        window->setKey (key);
        window->setDelegate (&log);
        showOverlayDialog (window, true, "Trigger", juce::Justification::centred, false);
        return overlays().size() == 1 ? window : nullptr;
    }

    // A click on the key as the mouse gives it in latch mode.
    static void press (ArpSelectKeyWindow& window, int note)
    {
        auto* key = window.getKeyboard().getKey (note);
        // Down followed by normal acts as one click on a key of the latching keyboard.
        key->setState (juce::Button::buttonDown);
        key->setState (juce::Button::buttonNormal);
    }

    KeyLog log;
};
} // namespace

TEST_F (ArpSelectKeyTest, AnyKeyShowsNoKeyAndOkReportsZero)
{
    // Key 0 means any key. The keyboard then shows no note, OK reports 0, and the dialog closes.
    auto* window = open (0);
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->getKeyboard().getNoteList().empty());
    EXPECT_TRUE (window->getKeyboard().isLatchMode());
    click (*window->getOkButton());
    EXPECT_EQ (log.keys, std::vector<int> { 0 });
    EXPECT_TRUE (overlays().empty()) << "the dialog closes";
}

TEST_F (ArpSelectKeyTest, ASecondKeyReplacesTheFirst)
{
    auto* window = open (0);
    ASSERT_NE (window, nullptr);
    press (*window, 64);
    press (*window, 60);
    // Each entry packs the note into the low byte and velocity 100 into the high byte: 60 | 25600.
    EXPECT_EQ (window->getKeyboard().getNoteList(), std::vector<uint16_t> { 60 | (100 << 8) });
    click (*window->getOkButton());
    EXPECT_EQ (log.keys, std::vector<int> { 60 });
}

TEST_F (ArpSelectKeyTest, TheSameKeyTwiceLeavesNoneAndOkReportsNothing)
{
    // Key 72 opens shown at state 100. The first press on 60 replaces it and the second clears it,
    // so OK reports nothing and still closes the dialog.
    auto* window = open (72);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getKeyboard().getNoteState (72), 100);
    press (*window, 60);
    press (*window, 60);
    EXPECT_TRUE (window->getKeyboard().getNoteList().empty());
    click (*window->getOkButton());
    EXPECT_TRUE (log.keys.empty());
    EXPECT_TRUE (overlays().empty());
}

// --- Phrase panel ------------------------------------------------------------------

namespace
{
struct PhraseLog : ArpPhraseLayerDelegate
{
    std::vector<bool> plays;
    std::vector<int> channels;
    void phrasePlayRequested (bool play) override { plays.push_back (play); }
    void phraseChannelChanged (int channel) override { channels.push_back (channel); }
};

class ArpPhraseLayerTest : public PanelTest
{
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        // The type is set to phrase before the panel is built and shown.
        data().parameters.type = arpPhrase;
        panel.setBounds (0, 40, 680, 504);
        panel.buildControls();
        panel.setEngine (&engine);
        panel.setDelegate (&log);
        show (panel, { 0, 40 });
    }

    // Two bars of 4/4 at 120 bpm (4 seconds): one note on each listed channel
    // (0-based), and one more on the first in bar 2.
    juce::String writeFile (const juce::String& name, std::initializer_list<int> channels)
    {
        smf::Track t;
        // 500000 microseconds per quarter is 120 beats per minute, in 4/4. Notes on each channel
        // start 480 ticks apart. The extra note at 2400 is bar 2, beat 2. The end at 3840 ticks is
        // two bars, 4 seconds.
        t.tempo (0, 500000).timeSignature (0, 4, 2);
        int64_t at = 0;
        for (int channel : channels)
        {
            t.note (at, 240, channel, 60);
            at += 480;
        }
        t.note (2400, 240, *channels.begin(), 64);
        t.end (3840);
        const auto bytes = smf::file (480, { t });
        const auto file = dir.child (name);
        EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        return file.getFullPathName();
    }

    juce::StringArray channelItems() const
    {
        juce::StringArray items;
        // Reads the item texts in the order the box lists them.
        for (int i = 0; i < panel.getChannelBox()->getNumItems(); ++i)
            items.add (panel.getChannelBox()->getItemText (i));
        return items;
    }

    hvtest::TempDir dir;
    PhraseLog log;
    ArpPhraseLayer panel { nullptr };
};
} // namespace

TEST_F (ArpPhraseLayerTest, OneChannelOffersOnlyAutoAndSeveralOfferEachChannel)
{
    panel.setMidiFile (writeFile ("one.mid", { 3 }));
    panel.refresh();
    EXPECT_EQ (channelItems(), juce::StringArray { hvtest::tr ("Auto") });

    panel.setMidiFile (writeFile ("two.mid", { 9, 0 }));
    panel.refresh();
    // Channels 9 and 0 are offered as "1" and "10", that is 1-based and ascending, after Auto.
    EXPECT_EQ (channelItems(), (juce::StringArray { hvtest::tr ("Auto"), "1", "10" }));
    EXPECT_EQ (panel.getChannelBox()->getSelectedId(), 1);
    EXPECT_FALSE (arpModified) << "showing a file is no edit";

    panel.getChannelBox()->setSelectedId (3, juce::sendNotificationSync);
    panel.getChannelBox()->setSelectedId (1, juce::sendNotificationSync);
    // Picking "10" (id 3) reports 10, and picking Auto again reports -1.
    EXPECT_EQ (log.channels, (std::vector<int> { 10, -1 }));
}

TEST_F (ArpPhraseLayerTest, WithoutAFileTheMarkerStandsAtTheTopWithNoPlayedArc)
{
    panel.setPosition (3.0f);
    // Without a file the marker stands at the top of the ring, whose centre is (340, 260) and
    // radius 114: 260 - 114 = 146.
    EXPECT_EQ (panel.getMarker()->getBounds().getCentre(), juce::Point<int> (340, 146));
    EXPECT_EQ (panel.getPlayedFraction(), 0.0f);
    EXPECT_EQ (panel.getPositionLabel()->getText(), hvtest::tr ("Arp_Phrase_Bar") + "00:00");
    const auto picture = hvtest::snapshot (panel);
    // Along the ring right of the marker: no red of a played arc.
    EXPECT_EQ (hvtest::countPixels (picture, { 360, 140, 100, 60 }, juce::Colour (0xFFBC3D59), 10), 0);
    panel.setMidiFile (writeFile ("half.mid", { 0 }));
    // One second of the file's four is a quarter, so a played arc should appear.
    panel.setPosition (1.0f);
    EXPECT_GT (hvtest::countPixels (hvtest::snapshot (panel), { 360, 140, 100, 60 }, juce::Colour (0xFFBC3D59), 10), 40)
        << "a quarter played shows its arc";
}

TEST_F (ArpPhraseLayerTest, APositionShowsItsBarAndBeatAndOnePastTheEndTheLastBar)
{
    panel.setMidiFile (writeFile ("bars.mid", { 0 }));
    EXPECT_EQ (panel.getTempoLabel()->getText(), hvtest::tr ("Arp_Phrase_Tempo") + "120");
    EXPECT_FLOAT_EQ (panel.getTotalSeconds(), 4.0f);
    // At 0.5 s per beat, 2.75 s is beat index 5, which is bar 2, beat 2 counted from 1.
    panel.setPosition (2.75f); // bar 2, beat 2
    EXPECT_EQ (panel.getPositionLabel()->getText(), hvtest::tr ("Arp_Phrase_Bar") + "02:02");
    const double angle = juce::MathConstants<double>::twoPi * 2.75 / 4.0;
    EXPECT_EQ (panel.getMarker()->getBounds().getCentre(),
               juce::Point<int> ((int) std::lround (340 + 114 * std::sin (angle)), (int) std::lround (260 - 114 * std::cos (angle))));
    // Nine seconds is past the 4-second end, so the label shows the last bar and beat.
    panel.setPosition (9.0f);
    EXPECT_EQ (panel.getPositionLabel()->getText(), hvtest::tr ("Arp_Phrase_Bar") + "02:04");
}

TEST_F (ArpPhraseLayerTest, AnyOneStoresKeyZeroAndKeepsPoly)
{
    // The high bit together with note 62 shows as D4 with mode 2 selected. After Any one only the
    // high bit is left, and mode 1 clears the value to 0.
    data().parameters.triggerKey = 0x80 | 62;
    panel.refresh();
    EXPECT_EQ (panel.getTriggerKeyButton()->getText(), "D4");
    EXPECT_EQ (panel.getModeBox()->getSelectedId(), 2);

    click (*panel.getTriggerKeyButton());
    ASSERT_EQ (overlays().size(), 1u);
    auto* window = dynamic_cast<ArpSelectKeyWindow*> (overlays()[0]->getContent());
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getKeyboard().getNoteList(), std::vector<uint16_t> { 62 | (100 << 8) });
    click (*window->getAnyOneButton());
    EXPECT_EQ (data().parameters.triggerKey, 0x80);
    EXPECT_EQ (panel.getTriggerKeyButton()->getText(), hvtest::tr ("AnyOne"));
    EXPECT_TRUE (arpModified);

    panel.getModeBox()->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (data().parameters.triggerKey, 0);
}

TEST_F (ArpPhraseLayerTest, AnEmptyPathDisablesPlayAndALaterOneEnablesIt)
{
    panel.setMidiFile (writeFile ("a.mid", { 0 }));
    // An empty path clears the name and tempo labels and disables Play; loading another file
    // enables it again.
    panel.setMidiFile ({});
    EXPECT_FALSE (panel.getPlayButton()->isEnabled());
    EXPECT_TRUE (panel.getFileNameLabel()->getText().isEmpty());
    EXPECT_TRUE (panel.getTempoLabel()->getText().isEmpty());
    panel.setMidiFile (writeFile ("b.mid", { 0 }));
    EXPECT_TRUE (panel.getPlayButton()->isEnabled());
    EXPECT_EQ (panel.getFileNameLabel()->getText(), "b.mid");

    click (*panel.getPlayButton());
    EXPECT_TRUE (panel.isPlaying());
    EXPECT_TRUE (panel.getStopButton()->isVisible());
    click (*panel.getStopButton());
    // Play and Stop reach the delegate as true, then false.
    EXPECT_EQ (log.plays, (std::vector<bool> { true, false }));
}

TEST_F (ArpPhraseLayerTest, ABackslashPathShowsItsFileNameAndABadFileKeepsWhatWasRead)
{
    panel.setMidiFile (writeFile ("good.mid", { 0, 9 }));
    // The name is taken after the last backslash. Play, the total seconds and the channels stay as
    // read from good.mid.
    panel.setMidiFile ("C:\\Songs\\Phrases\\missing song.mid");
    EXPECT_EQ (panel.getMidiName(), "missing song.mid");
    EXPECT_EQ (panel.getFileNameLabel()->getText(), "missing song.mid");
    EXPECT_TRUE (panel.getPlayButton()->isEnabled());
    EXPECT_FLOAT_EQ (panel.getTotalSeconds(), 4.0f);
    EXPECT_EQ (panel.getChannels(), (std::set<int> { 0, 9 }));
}

TEST_F (ArpPhraseLayerTest, ThePlayerPlaysThePanelsReader)
{
    panel.setMidiFile (writeFile ("play.mid", { 0 }));
    // The player is given the panel's reader and is detached from it before the panel goes away at
    // the end of the test.
    player.setPhraseReader (&panel.getReader());
    player.startPhrase();
    EXPECT_TRUE (player.isPhrasePlaying());
    player.stopPhrase();
    player.setPhraseReader (nullptr); // before the reader goes
}

// --- Page title bar ----------------------------------------------------------------

TEST (ArpTitleBarTest, CarriesMinimiseAndCloseAtItsRightEnd)
{
    juce::Component page;
    // The title bar is owned by page.
    ArpTitleBar bar (&page);
    bar.setBounds (0, 0, 1110, 40);
    bar.createButtons();
    // Both buttons are 20 by 20 and 10 pixels from the top, with their right edges at 1070 and
    // 1100, which leaves 10 pixels at the end of the bar.
    EXPECT_EQ (bar.getMinimiseButton()->getBounds(), juce::Rectangle<int> (1050, 10, 20, 20));
    EXPECT_EQ (bar.getCloseButton()->getBounds(), juce::Rectangle<int> (1080, 10, 20, 20));
    EXPECT_EQ (bar.getOwner(), &page);
}
