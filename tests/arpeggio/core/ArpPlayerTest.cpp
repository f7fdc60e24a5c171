/*
 * Tests ArpPlayer on a test clock in milliseconds, except the last test, which uses the real timer
 * and MIDI ports. Rig owns that clock and builds everything from it: a RecordingOutput that stamps
 * each message with the clock, a Log of delegate calls, and an engine on a fixed time source.
 * runFor stands in for the timer by calling timerCallback once per millisecond. The arpeggio tests
 * check step spacing, release on stop, the velocity window and restart. The phrase tests play a
 * one-bar file from PhraseFile and check channel filtering, the rewind at the end and the release
 * of sounding notes.
 */
#include "arpeggio/core/ArpPlayer.h"

#include "support/KeyboardRig.h"
#include "support/MessagePump.h"
#include "support/SmfWriter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// One message as the player sent it, with the test clock's reading at that moment.
struct Sent
{
    uint32_t ms;
    int status, data1, data2;
};

// What the player sends, stamped with the test's clock; all-notes-off as B0 7B 00.
class RecordingOutput : public ArpPreviewOutput
{
public:
    // Keeps a reference to the rig's clock, so each message takes the clock's value when it is
    // sent, not when the output was built.
    explicit RecordingOutput (const uint32_t& clock) : now (clock) {}
    void sendShortMessage (uint8_t status, uint8_t data1, uint8_t data2) override
    {
        sent.push_back ({ now, status, data1, data2 });
    }
    void sendAllNotesOff() override { sent.push_back ({ now, 0xB0, 0x7B, 0 }); }

    // Keeps status nibble 9 with a velocity above zero; a note-on of velocity 0 is a note-off and
    // is left out.
    std::vector<Sent> noteOns() const
    {
        std::vector<Sent> on;
        for (const auto& s : sent)
            if ((s.status & 0xF0) == 0x90 && s.data2 > 0)
                on.push_back (s);
        return on;
    }
    // True when any recorded message matches all three bytes, whatever its time.
    bool has (int status, int data1, int data2) const
    {
        return std::any_of (sent.begin(), sent.end(),
                            [&] (const Sent& s) { return s.status == status && s.data1 == data1 && s.data2 == data2; });
    }

    std::vector<Sent> sent;

private:
    // Rig declares the clock before the output, so the clock exists before this reference is
    // bound.
    const uint32_t& now;
};

// Records delegate callbacks in arrival order, so tests can compare whole start/stop sequences.
struct Log : ArpPlayerDelegate
{
    std::vector<std::string> calls;
    std::vector<float> positions;
    std::vector<int> steps;
    void phrasePositionChanged (float seconds) override { positions.push_back (seconds); }
    void stepChanged (int step) override { steps.push_back (step); }
    void phrasePlayStarted() override { calls.push_back ("phraseStarted"); }
    void phrasePlayStopped() override { calls.push_back ("phraseStopped"); }
    void arpPlayStarted() override { calls.push_back ("arpStarted"); }
    void arpPlayStopped() override { calls.push_back ("arpStopped"); }
};

// Reports the same 77 whole seconds on every call, so the engine's time source never moves.
class FixedTime : public ArpTimeSource
{
public:
    uint32_t wholeSeconds() override { return 77; }
};

// A player on a test clock: the timer's work is done by calling timerCallback
// once for every millisecond the clock moves on.
struct Rig
{
    // Every rig plays an up arpeggio, with the engine handed to the player and the log registered
    // as a delegate.
    Rig()
    {
        auto data = std::make_unique<ArpData>();
        data->parameters.type = arpUp;
        engine.setData (std::move (data));
        player.setEngine (&engine);
        player.addDelegate (&log);
    }
    // Detaches the phrase reader before the members are torn down.
    ~Rig() { player.setPhraseReader (nullptr); }

    // The clock moves before each callback, so the player reads the new time. For example, clock
    // 1000 and runFor (3) call back at 1001, 1002 and 1003.
    void runFor (uint32_t milliseconds)
    {
        for (const uint32_t end = clock + milliseconds; clock < end;)
        {
            ++clock;
            player.timerCallback();
        }
    }

    // Members are built in declaration order, so the clock exists before the output and the player
    // read it.
    uint32_t clock = 1000;
    RecordingOutput output { clock };
    FixedTime time;
    ArpEngine engine { time };
    // The keys the player reads through its first lambda; restartIfPlaying takes them from here.
    std::vector<uint16_t> held;
    ArpPlayer player { [this] { return held; }, output, [this] { return clock; } };
    Log log;
};

// Note in the low byte and velocity in the high byte: key (60, 100) is 60 | 25600 = 25660.
uint16_t key (int note, int velocity) { return uint16_t (note | (velocity << 8)); }

TEST (ArpPlayer, QuarterStepLengthFollowsTheTempo)
{
    for (const double bpm : { 120.0, 30.0 })
    {
        SCOPED_TRACE (bpm);
        Rig rig;
        rig.player.setTempo (bpm);
        rig.player.startArpeggio ({ key (60, 100) });
        // Time for three steps plus a margin. At 120 bpm this is 180000 / 120 + 100 = 1600 ms, and
        // at 30 bpm it is 6100 ms.
        rig.runFor (uint32_t (3 * 60000 / bpm) + 100);
        const auto on = rig.output.noteOns();
        ASSERT_GE (on.size(), 3u);
        const double stepMs = 60000.0 / bpm;
        EXPECT_NEAR (double (on[1].ms - on[0].ms), stepMs, 1.0);
        EXPECT_NEAR (double (on[2].ms - on[1].ms), stepMs, 1.0);
        for (const auto& s : on)
            EXPECT_EQ (s.status, 0x90) << "channel 1";
        EXPECT_FALSE (rig.log.steps.empty());
        // Steps are reported counting from 1.
        EXPECT_EQ (rig.log.steps.front(), 1);
    }
}

TEST (ArpPlayer, StopReleasesTheArpeggio)
{
    Rig rig;
    rig.player.startArpeggio ({ key (60, 100), key (64, 90) });
    rig.runFor (700);
    // Cleared so that only what the stop sends is checked.
    rig.output.sent.clear();
    rig.player.stopArpeggio();
    EXPECT_FALSE (rig.player.isArpPlaying());
    ASSERT_GE (rig.output.sent.size(), 2u);
    EXPECT_TRUE (rig.output.has (0x90, 60, 0)) << "the sounding note ends";
    // All-notes-off comes last, after the note-off of the sounding key.
    EXPECT_EQ (rig.output.sent.back().status, 0xB0);
    EXPECT_EQ (rig.output.sent.back().data1, 0x7B);
    EXPECT_EQ (rig.log.calls, (std::vector<std::string> { "arpStarted", "arpStopped" }));
}

TEST (ArpPlayer, VelocityWindowKeepsQuietKeysOut)
{
    Rig rig;
    // With velocity as key and a window of 60 to 100, the key at velocity 40 is below the minimum.
    // Only note 60 plays, and the engine counts one held note.
    rig.engine.setVelocityMode (velocityAsKey);
    rig.engine.setVelocityMin (60);
    rig.engine.setVelocityMax (100);
    rig.player.startArpeggio ({ key (48, 40), key (60, 80) });
    rig.runFor (1200);
    const auto on = rig.output.noteOns();
    ASSERT_FALSE (on.empty());
    for (const auto& s : on)
        EXPECT_EQ (s.data1, 60);
    EXPECT_EQ (rig.engine.heldNoteCount(), 1);
}

TEST (ArpPlayer, RestartIfPlayingTakesTheKeyboardNotes)
{
    Rig rig;
    // With no arpeggio playing, a restart starts nothing.
    rig.player.restartIfPlaying();
    EXPECT_FALSE (rig.player.isArpPlaying()) << "nothing to restart";
    rig.player.startArpeggio ({ key (60, 100) });
    // While playing, a restart replaces the started keys with the keyboard's held keys.
    rig.held = { key (72, 100) };
    rig.player.restartIfPlaying();
    rig.output.sent.clear();
    rig.runFor (600);
    const auto on = rig.output.noteOns();
    ASSERT_FALSE (on.empty());
    EXPECT_EQ (on[0].data1, 72);
}

// --- Phrase mode ---------------------------------------------------------------

struct PhraseFile
{
    // Two notes on channel 3 and one on channel 0, over one 4/4 bar at division 96 (2 s).
    PhraseFile()
    {
        // Arguments are tick, length, channel, note. Note 60 runs 288 ticks (1.5 s), and note 64
        // starts at tick 192 (1 s).
        smf::Track t;
        t.note (0, 288, 3, 60).note (96, 96, 0, 50).note (192, 96, 3, 64);
        const auto bytes = smf::file (96, { t });
        // The reader needs this order: load, header, tracks, then the sequence.
        reader.load (bytes.data(), bytes.size());
        reader.parseHeader();
        reader.parseTracks();
        reader.buildSequence();
    }
    MidiReader reader;
};

TEST (ArpPlayer, PhrasePlaysItsChannelAndStopsRewoundAtTheEnd)
{
    PhraseFile file; // outlives the player that holds it
    Rig rig;
    rig.player.setPhraseReader (&file.reader);
    rig.player.setChannel (3);
    rig.player.startPhrase();
    // Runs 100 ms past the 2 s bar, so the phrase has reached its end.
    rig.runFor (2100);
    EXPECT_FALSE (rig.player.isPhrasePlaying());
    EXPECT_EQ (rig.log.calls, (std::vector<std::string> { "phraseStarted", "phraseStopped" }));
    ASSERT_FALSE (rig.log.positions.empty());
    EXPECT_EQ (rig.log.positions.back(), 0.0f) << "rewound";
    EXPECT_EQ (rig.player.getPhrasePosition(), 0.0);
    // One position is reported per callback, so index 499 comes after 500 ms, which is 0.5 s.
    EXPECT_NEAR (rig.log.positions[499], 0.5f, 0.0015f);

    const auto on = rig.output.noteOns();
    ASSERT_EQ (on.size(), 2u) << "channel 0 is not played";
    // 0x93 is a note-on on the phrase channel 3.
    EXPECT_EQ (on[0].status, 0x93);
    EXPECT_EQ (on[0].data1, 60);
    // Note 64 starts 192 ticks after note 60, which is two quarters at 96 per quarter and the
    // default 120 bpm: 1000 ms.
    EXPECT_NEAR (double (on[1].ms - on[0].ms), 1000.0, 2.0);
    EXPECT_TRUE (rig.output.has (0xB3, 123, 0)) << "the end releases the phrase channel";
    // The reader itself is also back at tick 0.
    EXPECT_EQ (file.reader.currentTick(), 0);
}

TEST (ArpPlayer, StartingOneModeStopsTheOther)
{
    PhraseFile file; // outlives the player that holds it
    Rig rig;
    rig.player.setPhraseReader (&file.reader);
    rig.player.startArpeggio ({ key (60, 100) });
    rig.runFor (50);
    rig.player.startPhrase();
    EXPECT_FALSE (rig.player.isArpPlaying());
    EXPECT_TRUE (rig.player.isPhrasePlaying());
    rig.player.startArpeggio ({ key (60, 100) });
    EXPECT_FALSE (rig.player.isPhrasePlaying());
    // Each switch reports the stop of the old mode before the start of the new one.
    EXPECT_EQ (rig.log.calls,
               (std::vector<std::string> { "arpStarted", "arpStopped", "phraseStarted", "phraseStopped", "arpStarted" }));
}

TEST (ArpPlayer, OnlyNoteOnsOfThePhraseChannelAreSent)
{
    Rig rig;
    rig.player.setChannel (2);
    // Only the first call is forwarded. The others are another channel, note 0, the clock notice
    // and a pitch bend on the right channel.
    rig.player.handleEvent (0x92, 60, 100, 0, 0);
    rig.player.handleEvent (0x93, 61, 100, 0, 0); // another channel
    rig.player.handleEvent (0x92, 0, 100, 0, 0); // note 0
    rig.player.handleEvent (0, 0, 0, 10, 0); // the clock notice
    rig.player.handleEvent (0xE2, 1, 64, 0, 0);
    ASSERT_EQ (rig.output.sent.size(), 1u);
    EXPECT_EQ (rig.output.sent[0].status, 0x92);
    EXPECT_EQ (rig.output.sent[0].data1, 60);
}

TEST (ArpPlayer, PhraseNotesAreReleasedOnStopRewindAndChannelChange)
{
    // Each action must end note 60, which is sounding, and must not end note 64, which has not
    // begun. It must also send controller 123 on channel 3 even when it moves the player to
    // channel 5, because the old channel is the one released.
    const struct
    {
        const char* name;
        void (*act) (ArpPlayer&);
        int channel;
    } cases[] = {
        { "Stop", [] (ArpPlayer& p) { p.stopPhrase(); }, 3 },
        { "Rewind", [] (ArpPlayer& p) { p.rewindPhrase(); }, 3 },
        { "ChannelChange", [] (ArpPlayer& p) { p.setChannel (5); }, 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PhraseFile file; // outlives the player that holds it
        Rig rig;
        rig.player.setPhraseReader (&file.reader);
        rig.player.setChannel (3);
        rig.player.startPhrase();
        rig.runFor (700); // note 60 sounds, note 64 not yet begun
        rig.output.sent.clear();
        c.act (rig.player);
        // For channel 3 this looks for 0x93 60 0.
        EXPECT_TRUE (rig.output.has (0x90 | c.channel, 60, 0));
        EXPECT_FALSE (rig.output.has (0x90 | c.channel, 64, 0));
        EXPECT_TRUE (rig.output.has (0xB0 | c.channel, 123, 0));
        // Once released, nothing is sent again.
        rig.output.sent.clear();
        rig.player.stopPhrase();
        EXPECT_TRUE (rig.output.sent.empty());
    }
}

TEST (ArpPlayer, PhraseWithoutReaderStops)
{
    Rig rig;
    rig.player.startPhrase();
    // Without a reader, a phrase stops within two callbacks.
    rig.runFor (2);
    EXPECT_FALSE (rig.player.isPhrasePlaying());
}

// --- On the real timer and ports -------------------------------------------------

TEST (ArpPlayerOnPorts, KeyboardHearsTheStepsAndTheStop)
{
    // Receives what the player sends through the MIDI controller output.
    hvtest::KeyboardRig keyboard;
    FixedTime time;
    ArpEngine engine (time);
    auto data = std::make_unique<ArpData>();
    data->parameters.type = arpUp;
    engine.setData (std::move (data));
    {
        // The framework's counter, as the player reads it: at the start and in
        // every timer callback.
        uint32_t lastReading = 0;
        int readings = 0;
        // No held-keys source; the clock lambda records every reading the player takes.
        ArpPlayer player ({}, ArpPreviewOutput::midiController(), [&] {
            lastReading = juce::Time::getMillisecondCounter();
            ++readings;
            return lastReading;
        });
        player.setEngine (&engine);
        player.setTempo (240); // a quarter every 250 ms
        player.startArpeggio ({ key (60, 100) });
        // The reading taken when the arpeggio started.
        const uint32_t start = lastReading;
        // Runs until the player itself has seen 1100 ms go by: on a loaded
        // machine the timer comes late, and the wall's time says nothing about
        // what the player has had the chance to play.
        ASSERT_TRUE (hvtest::pumpUntil ([&] { return lastReading - start >= 1100; }, 20000));
        // A late timer catches up one step a callback: a few more let it.
        const int readingsThen = readings;
        ASSERT_TRUE (hvtest::pumpUntil ([&] { return readings >= readingsThen + 20; }, 20000));
        player.stopArpeggio();
        // Elapsed time is measured by the player's own readings, not the wall clock.
        const double elapsedMs = double (lastReading - start);

        // Controller 123 goes out at once, ahead of the note-offs still queued.
        ASSERT_TRUE (keyboard.waitForQueuedSends());
        int noteOns = 0, noteOffs = 0, allNotesOff = 0;
        for (const auto& m : keyboard.keyboard->receivedMessages())
        {
            ASSERT_EQ (m.size(), 3u);
            // The marker comes from the rig, not from the player, so it is skipped.
            if (m == hvtest::KeyboardRig::markerMessage)
                continue;
            if (m[0] == 0x90)
                (m[2] > 0 ? noteOns : noteOffs) += 1;
            else if (m == hvtest::Bytes { 0xB0, 0x7B, 0x00 })
                ++allNotesOff;
            else
                ADD_FAILURE() << "unexpected message " << int (m[0]) << " " << int (m[1]) << " " << int (m[2]);
        }
        // The steps follow the player's clock, however late the timer comes: one a quarter after the key.
        const int expected = int (std::floor ((elapsedMs * 240.0 / 60000.0 * 192.0 - 1.0) / 192.0));
        // One step of slack either way, with at least one note.
        EXPECT_GE (noteOns, std::max (1, expected - 1));
        EXPECT_LE (noteOns, expected + 1);
        EXPECT_EQ (noteOns, noteOffs) << "every note heard is released";
        // Only the stop sends all-notes-off, and it sends it once.
        EXPECT_EQ (allNotesOff, 1);
    }
}
} // namespace
