// The voice list: allocation from the free list (low voices first, high ones
// last), the stealing order when every voice sounds, freeing, the reset after
// an image change, and the parts' and drum maps' reset values.
#include "voice/preview/ToneGenerator.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Tests the voice list: allocation from free voices, the order of the active list, which voice is
// stolen when all slots sound, freeing, reset, and the reset values of parts and drum maps.
// noteWord packs a request as part << 16 | note << 8 | velocity, so part 1, note 60 and velocity
// 100 give 0x013C64. The fixture's start allocates and links a voice, writes its state word by
// hand as a held note of the part, counts it in the part and writes status 0 to set it sounding.
// activeOrder walks the active list from its head through each voice's next link. fill starts one
// held note per slot, with notes cycling through 1 to 127.
uint32_t noteWord (int part, int note, int velocity) { return uint32_t (part) << 16 | uint32_t (note) << 8 | uint32_t (velocity); }

class Voices : public ::testing::Test
{
protected:
    // Allocates, links and marks a voice as a held note of the part, as a note start does.
    int start (int part, int note, uint32_t extraState = 0)
    {
        const int v = g->toneGenAllocateVoice (noteWord (part, note, 100));
        g->toneGenLinkVoice (v);
        // The part number sits in the low byte and the note above it, with the held bit and any
        // extra state bits from the caller.
        g->voices[(size_t) v].state = uint32_t (part) | voiceKeyHeld | uint32_t (note) << 8 | extraState;
        ++g->parts[(size_t) part].voiceCount;
        g->toneGenWriteRegister (statusRegister, v, 0); // sounding
        return v;
    }
    std::vector<int> activeOrder() const
    {
        std::vector<int> order;
        for (uint8_t v = g->voiceList.activeHead; v != ToneGenVoice::none; v = g->voices[v].next)
            order.push_back (v);
        return order;
    }
    void fill (int part)
    {
        for (int i = 0; i < ToneGenerator::voiceCount; ++i)
            start (part, 1 + i % 127);
    }

    std::unique_ptr<ToneGenerator> g = std::make_unique<ToneGenerator>();
};
} // namespace

TEST_F (Voices, FreeVoicesAreTakenInOrderAndLinkedNewestLast)
{
    EXPECT_EQ (start (0, 60), 0);
    EXPECT_EQ (start (0, 61), 1);
    EXPECT_EQ (start (0, 62), 2);
    EXPECT_EQ (activeOrder(), (std::vector<int> { 0, 1, 2 }));
    // startedCount rises with each allocation here, alongside the active count.
    EXPECT_EQ (g->voiceCountActive, 3);
    EXPECT_EQ (g->startedCount, 3);
}

TEST_F (Voices, AFreedLowVoiceIsReusedNextAndAFreedHighVoiceLast)
{
    fill (0);
    // Voice 100 is freed before 10, yet 10 is handed out first, so the order of reuse depends on
    // the voice numbers rather than on the order in which they were freed.
    g->toneGenFreeVoice (100);
    g->toneGenFreeVoice (10);
    EXPECT_FALSE (g->registers (10).isOn()) << "freeing switches the slot off at once";
    EXPECT_EQ (g->voices[10].state, 0u);
    EXPECT_EQ (g->parts[0].voiceCount, ToneGenerator::voiceCount - 2);
    EXPECT_EQ (start (0, 60), 10);
    EXPECT_EQ (start (0, 61), 100);

    // From an empty list: a freed 100 goes behind every other free voice.
    g = std::make_unique<ToneGenerator>();
    const int first = start (0, 60);
    ASSERT_EQ (first, 0);
    for (int i = 1; i <= 100; ++i)
        start (0, 60);
    g->toneGenFreeVoice (100);
    // Voices 101 to 127 are still free, and each is taken before the freed 100.
    for (int expected = 101; expected < ToneGenerator::voiceCount; ++expected)
        EXPECT_EQ (start (0, 61), expected);
    EXPECT_EQ (start (0, 62), 100);
}

TEST_F (Voices, The129thNoteOnTheAuditionPartCutsTheOldestReleasedOrNot)
{
    fill (0);
    // Released voices of part 0 do not count as released in the first walk.
    g->voices[5].state |= voiceReleased;
    const int v = start (0, 99);
    // Voice 0 is the oldest and is cut, although voice 5 is released. The cut voice moves to the
    // tail of the list, so the head becomes 1 and the count stays at 128.
    EXPECT_EQ (v, 0) << "the oldest voice";
    EXPECT_EQ (g->voiceCountActive, ToneGenerator::voiceCount);
    EXPECT_EQ (activeOrder().back(), 0) << "now the newest";
    EXPECT_EQ (activeOrder().front(), 1);
    EXPECT_EQ ((int) activeOrder().size(), ToneGenerator::voiceCount);
}

// Which voice a full engine gives up, by the state of voices 3 and 7 of part 5
// (every other voice is a held note of part 5 within its reserve).
struct StealCase
{
    const char* name;
    // Extra state bits: voice 3 keeps its held bit and gains state3, while voice 7 loses its held
    // bit and takes state7.
    uint32_t state3, state7;
    // When set, the request comes from part 9 with drum mode on, rather than from part 1.
    bool drumRequest;
    int reserveOfPart5;
    int expected;
};

class VoiceStealing : public Voices, public ::testing::WithParamInterface<StealCase>
{
};

TEST_P (VoiceStealing, TakesTheFirstVoiceOfItsStage)
{
    const auto& c = GetParam();
    // The reserve is set before fill, so all 128 held notes of part 5 count against it.
    g->parts[5].voiceReserve = uint8_t (c.reserveOfPart5);
    fill (5);
    g->voices[3].state |= c.state3;
    g->voices[7].state = (g->voices[7].state & ~voiceKeyHeld) | c.state7;
    if (c.drumRequest)
        g->parts[9].mode |= drumPartMode;
    const int v = g->toneGenAllocateVoice (noteWord (c.drumRequest ? 9 : 1, 60, 100));
    EXPECT_EQ (v, c.expected);
    EXPECT_FALSE (g->registers (v).isOn()) << "cut at once";
}

INSTANTIATE_TEST_SUITE_P (
    Voices, VoiceStealing,
    ::testing::Values (
        // 3 keeps its key-held bit: released + held = being damped, taken first.
        StealCase { "damped_voice_first", voiceReleased, voiceReleased, false, 255, 3 },
        StealCase { "released_voice_for_a_voice_part", 0, voiceReleased, false, 255, 7 },
        StealCase { "drum_part_skips_a_released_voice", 0, voiceReleased, true, 255, 0 },
        StealCase { "drum_part_takes_a_damped_voice", voiceReleased, voiceReleased, true, 255, 3 },
        StealCase { "part_over_its_reserve", 0, 0, false, 2, 0 },
        StealCase { "oldest_at_last", 0, 0, false, 255, 0 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (Voices, AStolenVoiceOfAPartOverItsReserveIsTheFirstSuchVoice)
{
    // Part 2 holds voices 0 to 39 within its reserve, and part 6 holds 40 to 127, well over a
    // reserve of 1. The steal takes 40, passing over the older voices of part 2.
    g->parts[2].voiceReserve = 255;
    g->parts[6].voiceReserve = 1;
    for (int i = 0; i < ToneGenerator::voiceCount; ++i)
        start (i < 40 ? 2 : 6, 60);
    EXPECT_EQ (g->toneGenAllocateVoice (noteWord (1, 60, 100)), 40);
}

TEST_F (Voices, AResetFreesEveryVoiceAndKeepsThePartsSettings)
{
    g->parts[0].volume = 30;
    g->parts[0].pan = -20;
    g->setLegato (0, true);
    g->parts[0].mode |= monophonicMode;
    for (int i = 0; i < 10; ++i)
        start (0, 50 + i);
    g->toneGenReset();
    for (int v = 0; v < 10; ++v)
    {
        EXPECT_FALSE (g->registers (v).isOn());
        EXPECT_EQ (g->voices[(size_t) v].state, 0u);
    }
    EXPECT_EQ (g->voiceCountActive, 0);
    EXPECT_TRUE (activeOrder().empty());
    EXPECT_EQ (g->parts[0].volume, 30);
    EXPECT_EQ (g->parts[0].pan, -20);
    EXPECT_EQ (g->parts[0].legatoMode, 1);
    EXPECT_NE (g->parts[0].mode & monophonicMode, 0);
    // After the reset the free list starts again from voice 0.
    EXPECT_EQ (start (0, 60), 0) << "the list is rebuilt";
}

TEST_F (Voices, PartsAndDrumMapsStartWithTheirResetValues)
{
    for (int p : { 9, 25, 41, 57 })
    {
        // Drum parts 9, 25, 41 and 57 start with a reserve of 130 and with drum mode on.
        EXPECT_EQ (g->parts[(size_t) p].voiceReserve, 130) << p;
        EXPECT_NE (g->parts[(size_t) p].mode & drumPartMode, 0) << p;
    }
    EXPECT_EQ (g->parts[8].voiceReserve, 2);
    EXPECT_EQ (g->parts[17].channel, 1);
    EXPECT_EQ (g->parts[0].modDest[pitchTarget].bendDepth, 2);
    EXPECT_EQ (g->parts[0].volumeGain, ToneGenerator::volumeGain (100, 127));

    struct MapCase { int part, map; };
    for (auto [part, map] : { MapCase { 0, 1 }, { 9, 10 }, { 10, 0 }, { 16, 11 }, { 25, 20 }, { 32, 21 },
                              { 41, 30 }, { 57, 31 }, { 56, 0 }, { 63, 0 } })
        EXPECT_EQ (ToneGenerator::drumMapOf (part), map) << part;

    const auto& entry = g->drumEntry (0, 60);
    for (int b : { 23, 25, 26, 27 })
        EXPECT_EQ (entry[(size_t) b], 64) << b;
    EXPECT_EQ (entry[29], 1);
    EXPECT_EQ (entry[0], 0);
    g->drumMaps[1][0][16] = 40;
    g->drumMaps[1][63][16] = 41;
    // Part 0 uses map 1, whose 64 entries cover notes 21 to 84. Notes outside that range read the
    // nearest end entry.
    EXPECT_EQ (g->drumEntry (0, 5)[16], 40) << "below 21: the first entry";
    EXPECT_EQ (g->drumEntry (0, 120)[16], 41) << "above 84: the last";
    EXPECT_EQ (&g->drumEntry (0, 21), &g->drumMaps[1][0]);
    EXPECT_EQ (&g->drumEntry (0, 84), &g->drumMaps[1][63]);
}
