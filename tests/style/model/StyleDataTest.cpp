// The style document: a new document's sections, lookups, tempo texts, voice
// remapping, rescaling, and voice lookups while the voice list is replaced.
#include "style/model/StyleData.h"

#include "shared/LanguageManager.h"
#include "style/model/StyleFixtures.h"

#include "HalvaneResources.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace stylefx;
using ::testing::ElementsAre;

namespace
{
// Collects the names of the document's sections in list order, so the whole list can be compared
// in one expectation.
std::vector<std::string> sectionNamesOf (const StyleData& style)
{
    std::vector<std::string> names;
    for (const auto& s : style.sections)
        names.push_back (s->name());
    return names;
}

// Formats a voice as "msb/lsb/program". For example, bank 0/112 with program 5 gives "0/112/5", so
// a failing comparison prints readable voices.
std::string text (const VoiceKey& v)
{
    return std::to_string (v.msb) + "/" + std::to_string (v.lsb) + "/" + std::to_string (v.program);
}
} // namespace

// --- A new document ---------------------------------------------------------------------

TEST (StyleDocument, ANewDocumentHasFifteenUnusedSectionsInOrder)
{
    // A default-constructed document: format code 7, no path, source version 2, no common part,
    // 120 ticks per quarter note and duration unit 1.
    StyleData style;
    EXPECT_EQ (style.formatCode, 7);
    EXPECT_TRUE (style.path.isEmpty());
    EXPECT_EQ (style.sourceVersion, 2);
    EXPECT_EQ (style.common, nullptr);
    EXPECT_EQ (style.resolution, 120);
    EXPECT_EQ (style.durationUnit, 1);

    // A document carries fifteen sections in a fixed order: three intros, four mains, the four
    // same-letter fills, the single break "Fill In BA" and three endings.
    EXPECT_THAT (sectionNamesOf (style),
                 ElementsAre ("Intro A", "Intro B", "Intro C", "Main A", "Main B", "Main C", "Main D", "Fill In AA",
                              "Fill In BB", "Fill In CC", "Fill In DD", "Fill In BA", "Ending A", "Ending B",
                              "Ending C"));
    std::vector<int> kinds;
    for (const auto& s : style.sections)
    {
        kinds.push_back (s->kind);
        EXPECT_FALSE (s->isUsed()) << s->name();
        // 500000 microseconds per quarter note is 120 bpm. While a section is unused, its tempo
        // and time-signature texts stay empty.
        EXPECT_EQ (s->tempo, 500000u);
        EXPECT_EQ (s->tempoText(), "");
        EXPECT_EQ (s->timeSignatureText(), "");
        for (size_t c = 0; c < 16; ++c)
        {
            // Each section owns sixteen channel records whose index equals their position, and
            // none of them is linked to MIDI data yet.
            EXPECT_EQ (s->channels[c]->channel, c);
            EXPECT_EQ (s->channels[c]->midi, nullptr);
        }
    }
    // Kind codes follow the section order: 0 intro, 1 main, 2 fill, 3 for the break, 4 ending.
    EXPECT_THAT (kinds, ElementsAre (0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 4, 4, 4));
    // With no section used there is no first main section.
    EXPECT_EQ (style.firstMainSection(), nullptr);

    // Four one-touch settings, each with four layers numbered 0 to 3 by position.
    ASSERT_EQ (style.otsSettings.size(), 4u);
    for (const auto& setting : style.otsSettings)
        for (size_t p = 0; p < 4; ++p)
            EXPECT_EQ (setting->layers[p]->part, p);
}

TEST (StyleDocument, ResetKeepsFormatCodeAndPathAndReplacesTheSections)
{
    StyleData style;
    // Every header field is changed and Main A is given data, so the reset can be seen to restore
    // defaults everywhere except formatCode and path.
    style.formatCode = 5;
    style.path = "style.sty";
    style.sourceVersion = 0;
    style.resolution = 960;
    style.durationUnit = 4;
    style.common = std::make_shared<CommonSegInfo>();
    useSection (style, "Main A", 0, 1920);
    // Kept to show that resetSections builds new section objects instead of clearing the old ones.
    const auto oldMainA = style.findSection ("Main A");

    style.resetSections();
    EXPECT_EQ (style.formatCode, 5);
    EXPECT_EQ (style.path, "style.sty");
    EXPECT_EQ (style.sourceVersion, 2);
    EXPECT_EQ (style.resolution, 120);
    EXPECT_EQ (style.durationUnit, 1);
    EXPECT_EQ (style.common, nullptr);
    // A different pointer together with an unused state shows that Main A was replaced, not just
    // emptied.
    EXPECT_NE (style.findSection ("Main A"), oldMainA);
    EXPECT_FALSE (style.isSectionUsed ("Main A"));
}

// One lookup: the name asked for and the expected position in style.sections.
struct FindCase
{
    const char* name;
    int index; // -1: none
};

class FindSection : public ::testing::TestWithParam<FindCase>
{
};

TEST_P (FindSection, IsExactAndCaseSensitive)
{
    StyleData style;
    // Lookup compares the whole name exactly. A different case, a trailing space, an empty string
    // and names absent from the fifteen document sections (Intro D, Fill In AB) all give null.
    const auto found = style.findSection (GetParam().name);
    if (GetParam().index < 0)
        EXPECT_EQ (found, nullptr);
    else
        EXPECT_EQ (found, style.sections[(size_t) GetParam().index]);
}

// Positions follow the section list: Main A is 3, the break Fill In BA is 11, and Ending C is the
// last, 14.
INSTANTIATE_TEST_SUITE_P (Names, FindSection,
                          ::testing::Values (FindCase { "Main A", 3 }, FindCase { "main a", -1 },
                                             FindCase { "MAIN A", -1 }, FindCase { "Main A ", -1 },
                                             FindCase { "Fill In BA", 11 }, FindCase { "Fill In ba", -1 },
                                             FindCase { "Ending C", 14 }, FindCase { "Intro D", -1 },
                                             FindCase { "Fill In AB", -1 }, FindCase { "", -1 }));

TEST (StyleDocument, SectionUseAndTheFirstMainSection)
{
    StyleData style;
    // Main C is placed before Main B in ticks, yet Main B comes first in the section list.
    useSection (style, "Intro A", 0, 1920);
    useSection (style, "Main C", 1920, 3840);
    useSection (style, "Main B", 3840, 5760);
    EXPECT_TRUE (style.isSectionUsed ("Main C"));
    EXPECT_FALSE (style.isSectionUsed ("Main A"));
    // A name that is no document section counts as unused rather than failing.
    EXPECT_FALSE (style.isSectionUsed ("Intro D"));
    EXPECT_EQ (style.firstMainSection(), style.findSection ("Main B").get()); // list order, not ticks
}

// --- Tempo and time signature ------------------------------------------------------------

struct SetTempoCase
{
    // The beats per minute passed in, and the microseconds per quarter note expected back and
    // stored.
    uint16_t bpm;
    uint32_t stored;
};

class SetTempo : public ::testing::TestWithParam<SetTempoCase>
{
};

TEST_P (SetTempo, ClampsAndRoundsHalfUp)
{
    SegInfo section (1, 0);
    // setTempo returns the stored value as well as writing it to section.tempo.
    EXPECT_EQ (section.setTempo (GetParam().bpm), GetParam().stored);
    EXPECT_EQ (section.tempo, GetParam().stored);
}

// Inputs are clamped to 30..280 bpm, then 60,000,000 is divided by them, rounding half up. 300
// clamps to 280, and 60,000,000 / 280 = 214285.71 gives 214286. 70 gives 857142.86, so 857143. 0,
// 10 and 30 all give 2000000.
INSTANTIATE_TEST_SUITE_P (Bpm, SetTempo,
                          ::testing::Values (SetTempoCase { 10, 2000000 }, SetTempoCase { 0, 2000000 },
                                             SetTempoCase { 30, 2000000 }, SetTempoCase { 300, 214286 },
                                             SetTempoCase { 280, 214286 }, SetTempoCase { 120, 500000 },
                                             SetTempoCase { 70, 857143 }, SetTempoCase { 65535, 214286 }));

struct TempoTextCase
{
    // A raw tempo in microseconds per quarter note, written straight into the section and so
    // bypassing setTempo's clamp.
    uint32_t tempo;
    const char* text;
};

class TempoText : public ::testing::TestWithParam<TempoTextCase>
{
};

TEST_P (TempoText, ShowsRoundedBpmOfAUsedSection)
{
    StyleData style;
    // The section is marked used first, since an unused section shows an empty tempo text.
    useSection (style, "Main A", 0, 1920);
    auto& section = *style.findSection ("Main A");
    section.tempo = GetParam().tempo;
    EXPECT_EQ (section.tempoText(), GetParam().text);
}

// The text is 60,000,000 / tempo, rounded. 500001 gives 119.9998, shown as 120. 857143 gives
// 69.99997, shown as 70. 0xFFFFFFFF gives less than one, shown as 0.
INSTANTIATE_TEST_SUITE_P (Tempos, TempoText,
                          ::testing::Values (TempoTextCase { 500000, "120" }, TempoTextCase { 500001, "120" },
                                             TempoTextCase { 600000, "100" }, TempoTextCase { 857143, "70" },
                                             TempoTextCase { 2000000, "30" },
                                             TempoTextCase { 0, "120" },      // stands for the default
                                             TempoTextCase { 1, "34560" },    // 60,000,000 kept to 16 bits
                                             TempoTextCase { 0xFFFFFFFF, "0" }));

struct TimeSignatureCase
{
    // Time-signature bytes: the numerator, a power-of-two exponent, then two further bytes that do
    // not appear in the text.
    TimeSignature bytes;
    std::string text;
};

class TimeSignatureText : public ::testing::TestWithParam<TimeSignatureCase>
{
};

TEST_P (TimeSignatureText, NumeratorOverTwoToTheExponent)
{
    StyleData style;
    // useSection returns the section's MIDI data, where the time signature is set; the text is
    // then read back through the section record.
    useSection (style, "Main A", 0, 1920).timeSignature = GetParam().bytes;
    EXPECT_EQ (style.findSection ("Main A")->timeSignatureText(), GetParam().text);
}

// The denominator is written out in full even beyond 64 bits. Exponent 64 gives 2^64 exactly and
// exponent 200 gives 2^200, so the text cannot come from a 64-bit shift.
INSTANTIATE_TEST_SUITE_P (
    Bytes, TimeSignatureText,
    ::testing::Values (TimeSignatureCase { { 4, 2, 24, 8 }, "4/4" }, TimeSignatureCase { { 6, 3, 24, 8 }, "6/8" },
                       TimeSignatureCase { { 3, 0, 24, 8 }, "3/1" }, TimeSignatureCase { { 0, 2, 24, 8 }, "0/4" },
                       TimeSignatureCase { { 1, 64, 0, 0 }, "1/18446744073709551616" },
                       TimeSignatureCase { { 7, 200, 0, 0 },
                                           "7/1606938044258990275541962092341162602522202993782792835301376" }));

TEST (StyleDocument, TempoConversionsNeverDivideByZero)
{
    // Zero means the default on both sides: tempo 0 reads as 120 bpm and bpm 0 as 500000, so
    // neither conversion divides by zero. Tempo 1 and bpm 1 each give the full 60,000,000, which
    // tempoText would cut to 16 bits.
    EXPECT_EQ (bpmForTempo (0), 120u);
    EXPECT_EQ (tempoForBpm (0), 500000u);
    EXPECT_EQ (bpmForTempo (1), 60000000u);
    EXPECT_EQ (tempoForBpm (1), 60000000u);
    EXPECT_EQ (bpmForTempo (0xFFFFFFFF), 0u);
}

// --- Channels -----------------------------------------------------------------------------

TEST (StyleChannel, DrumPartsByTheLowThreeBitsOfTheDestination)
{
    // Only destChannel changes in the loop; the channel's own index and its missing voice list
    // play no part in the drum check.
    ChannelInfo channel (0, nullptr);
    const std::vector<std::string> names { "Perc", "Drum", "Bass", "Chd1", "Chd2", "Chd3", "Phs1", "Phs2" };
    for (int dest = 0; dest < 16; ++dest)
    {
        channel.destChannel = static_cast<uint8_t> (dest);
        // Destinations whose low three bits are 0 or 1 (that is 0, 1, 8 and 9) are drum parts, and
        // the part name is chosen by dest % 8.
        EXPECT_EQ (channel.isDrumPart(), dest == 8 || dest == 9 || dest == 0 || dest == 1) << dest;
        EXPECT_EQ (channel.partName(), names[(size_t) dest % 8]) << dest;
    }
    // 0xF9 has low bits 001, which shows that the bits above the third are ignored.
    channel.destChannel = 0xF9;
    EXPECT_TRUE (channel.isDrumPart());
}

TEST (StyleChannel, DefaultsAndChannelText)
{
    ChannelInfo first (0, nullptr), last (15, nullptr);
    // Channel text is the one-based index in two digits: index 0 shows "01" and index 15 shows
    // "16".
    EXPECT_EQ (first.channelText(), "01");
    EXPECT_EQ (last.channelText(), "16");
    // A fresh channel's name is eight spaces, its middle range covers notes 0..127, and every root
    // flag and chord-type flag is set.
    EXPECT_EQ (first.name, "        ");
    EXPECT_EQ (first.middleLow, 0);
    EXPECT_EQ (first.middleHigh, 127);
    for (auto f : first.rootFlags)
        EXPECT_EQ (f, 1);
    for (auto f : first.chordTypeFlags)
        EXPECT_EQ (f, 1);
}

TEST (StyleChannel, RefreshVoiceTakesTheMidiVoiceElseTheListsVoiceForZero)
{
    // A hand-made list with no 0/0/0 voice: two Preset voices of bank 121 and one GM2 voice of
    // bank 120.
    VoiceTableLists lists;
    lists.presetCategories = { category ("P", { listVoice ({ 121, 0, 0 }), listVoice ({ 121, 10, 0 }) }) };
    lists.gm2Categories = { category ("G", { listVoice ({ 120, 0, 0 }) }) };

    ChannelInfo channel (4, &lists);
    // Without data, the channel looks up key 0/0/0 in the list it was built with, and the GM2
    // entry 120/0/0 is passed over.
    EXPECT_EQ (text (channel.voice()), "121/0/0"); // no exact 0/0/0: the nearest Preset voice

    auto data = std::make_shared<ChannelMidiInfo> (4);
    data->setVoice ({ 0, 113, 7 });
    channel.midi = data;
    // Once the channel is linked to data, refreshVoice takes the data's voice and the list no
    // longer decides.
    channel.refreshVoice (&lists);
    EXPECT_EQ (text (channel.voice()), "0/113/7");

    channel.midi.reset();
    // With neither data nor a list, the voice falls back to 0/0/0.
    channel.refreshVoice (nullptr);
    EXPECT_EQ (text (channel.voice()), "0/0/0");
}

TEST (StyleChannel, CopyChannelSettingsTakesChordTablesNotVoicesOrData)
{
    SegInfo from (1, 0, nullptr), to (1, 1, nullptr);
    // Every chord-table field of channel 9 is moved off its default, so each copied value can be
    // told apart.
    auto& src = *from.channels[9];
    src.destChannel = 9;
    src.name = "Drums   ";
    src.editable = 1;
    src.rootFlags[3] = 0;
    src.extraFlag = 1;
    src.chordTypeFlags[37] = 0;
    src.sourceRoot = 5;
    src.sourceChordType = 8;
    src.middleLow = 30;
    src.middleHigh = 90;
    src.lowRange.table = 3;
    src.middleRange = { 1, 2, 1, 6, 20, 110, 4 };
    src.highRange.retrigger = 5;
    // The source's voice and its link to MIDI data are set only to show that they are not copied.
    src.setVoice ({ 127, 0, 1 });
    from.midi = std::make_shared<SegMidiInfo> (0);
    src.midi = from.midi->channels[9];

    // The destination's own voice is set beforehand and must survive the copy.
    to.channels[9]->setVoice ({ 0, 112, 5 });
    to.copyChannelSettings (from);
    const auto& dst = *to.channels[9];
    EXPECT_EQ (dst.destChannel, 9);
    EXPECT_EQ (dst.name, "Drums   ");
    EXPECT_EQ (dst.editable, 1);
    EXPECT_EQ (dst.rootFlags, src.rootFlags);
    EXPECT_EQ (dst.extraFlag, 1);
    EXPECT_EQ (dst.chordTypeFlags, src.chordTypeFlags);
    EXPECT_EQ (dst.sourceRoot, 5);
    EXPECT_EQ (dst.sourceChordType, 8);
    EXPECT_EQ (dst.middleLow, 30);
    EXPECT_EQ (dst.middleHigh, 90);
    EXPECT_EQ (dst.lowRange, src.lowRange);
    EXPECT_EQ (dst.middleRange, src.middleRange);
    EXPECT_EQ (dst.highRange, src.highRange);
    // The voice, the data link and the channel index stay the destination's own; only the
    // chord-table settings and the part setup came across.
    EXPECT_EQ (text (dst.voice()), "0/112/5");
    EXPECT_EQ (dst.midi, nullptr);
    EXPECT_EQ (dst.channel, 9);
}

// --- Voices from bank selects and program changes -----------------------------------------

struct VoiceEventsCase
{
    const char* what;
    std::vector<MidiEventPtr> events;
    const char* voice;
};
// Makes failure output show the case label instead of dumping the event pointers.
void PrintTo (const VoiceEventsCase& c, std::ostream* os) { *os << c.what; }

class ApplyVoiceEvents : public ::testing::TestWithParam<VoiceEventsCase>
{
};

TEST_P (ApplyVoiceEvents, AProgramChangeCommitsThePendingBank)
{
    // The starting voice; every case is judged by how the events change it.
    VoiceKey voice { 0, 112, 5 };
    // Only channel 9 is listened to, so statuses 0xB9 and 0xC9 count. Controller 0 sets a pending
    // MSB and controller 32 a pending LSB.
    applyVoiceEvents (voice, 9, GetParam().events);
    EXPECT_EQ (text (voice), GetParam().voice);
}

// A bank select alone changes nothing. A program change applies whatever bank parts are pending,
// so bank selects after the last program are dropped. "last program wins" goes 0/112/1, then MSB
// 121 becomes pending, then program 2 gives 121/112/2 with the LSB untouched.
INSTANTIATE_TEST_SUITE_P (
    Lists, ApplyVoiceEvents,
    ::testing::Values (
        VoiceEventsCase { "nothing", {}, "0/112/5" },
        VoiceEventsCase { "lsb then program", { event (0, 0xB9, { 32, 113 }), event (0, 0xC9, { 7 }) }, "0/113/7" },
        VoiceEventsCase { "full bank", { event (0, 0xB9, { 0, 8 }), event (0, 0xB9, { 32, 2 }), event (0, 0xC9, { 3 }) },
                          "8/2/3" },
        VoiceEventsCase { "bank select alone", { event (0, 0xB9, { 32, 113 }) }, "0/112/5" },
        VoiceEventsCase { "bank after the program",
                          { event (0, 0xC9, { 7 }), event (0, 0xB9, { 0, 8 }), event (0, 0xB9, { 32, 1 }) },
                          "0/112/7" },
        VoiceEventsCase { "program alone keeps the bank", { event (0, 0xC9, { 40 }) }, "0/112/40" },
        VoiceEventsCase { "other channels", { event (0, 0xB8, { 32, 1 }), event (0, 0xC8, { 2 }) }, "0/112/5" },
        VoiceEventsCase { "last program wins",
                          { event (0, 0xC9, { 1 }), event (0, 0xB9, { 0, 121 }), event (0, 0xC9, { 2 }) },
                          "121/112/2" }));

// --- Remapping -----------------------------------------------------------------------------

TEST (StyleRemap, ExpansionBankLsbMovesInBothRecordsForBanks110And111)
{
    StyleData style;
    // mainA is the section's data and section is its record; the record's channels point into that
    // data.
    auto& mainA = useSection (style, "Main A", 0, 1920);
    mainA.channels[0]->setVoice ({ 110, 5, 12 });
    mainA.channels[1]->setVoice ({ 112, 5, 12 });
    mainA.channels[2]->setVoice ({ 111, 5, 1 });
    mainA.channels[3]->setVoice ({ 111, 6, 1 });
    auto section = style.findSection ("Main A");
    // Only the shown voice of channel 4 carries bank 110 after this, so the remap must pass over
    // records without data.
    section->channels[4]->midi.reset(); // a channel without data
    section->channels[4]->setVoice ({ 110, 5, 12 });
    section->channels[5]->setVoice ({ 1, 2, 3 }); // shown voice differs from the data's
    mainA.channels[5]->setVoice ({ 0, 0, 9 });

    auto unused = style.findSection ("Main B");
    // Main B has no data; it is here to show that unused sections are skipped.
    unused->channels[0]->setVoice ({ 110, 5, 12 });

    // The map rewrites LSB 5 to 9 only when the MSB is 110 or 111, in both the data and the shown
    // voice. MSB 112, and LSB 6, do not match.
    style.remapExpansionBankLsb ({ { 5, 9 } });

    const auto& ch = section->channels;
    EXPECT_EQ (text (ch[0]->voice()), "110/9/12");
    EXPECT_EQ (text (mainA.channels[0]->voice()), "110/9/12");
    EXPECT_EQ (text (ch[1]->voice()), "112/5/12");
    EXPECT_EQ (text (mainA.channels[1]->voice()), "112/5/12");
    EXPECT_EQ (text (ch[2]->voice()), "111/9/1");
    EXPECT_EQ (text (ch[3]->voice()), "111/6/1");
    EXPECT_EQ (text (ch[4]->voice()), "110/5/12"); // no data: untouched
    EXPECT_EQ (text (ch[5]->voice()), "0/0/9");    // shows the data's voice again
    EXPECT_EQ (text (unused->channels[0]->voice()), "110/5/12");
}

TEST (StyleRemap, RemapVoicesChangesTheShownVoiceOnly)
{
    StyleData style;
    auto& mainA = useSection (style, "Main A", 0, 1920);
    auto section = style.findSection ("Main A");
    // Every shown voice starts at 0/0/0, so the second map entry has something to match.
    for (auto& c : section->channels)
        c->setVoice ({ 0, 0, 0 });
    mainA.channels[2]->setVoice ({ 0, 112, 5 });
    section->channels[2]->setVoice ({ 0, 112, 5 });
    // The same three byte values, but as a key it is a different voice and must not match.
    section->channels[3]->setVoice ({ 0, 5, 112 }); // same bytes, other order
    auto unused = style.findSection ("Main B");
    unused->channels[2]->setVoice ({ 0, 112, 5 });

    // Keys match on all three of MSB, LSB and program. Only shown voices change, so the data keeps
    // 0/112/5 and the unused Main B keeps its voice.
    style.remapVoices ({ { { 0, 112, 5 }, { 121, 10, 33 } }, { { 0, 0, 0 }, { 1, 1, 1 } } });

    EXPECT_EQ (text (section->channels[2]->voice()), "121/10/33");
    EXPECT_EQ (text (mainA.channels[2]->voice()), "0/112/5");
    EXPECT_EQ (text (section->channels[3]->voice()), "0/5/112");
    // Channel 0 was 0/0/0 and took the second entry.
    EXPECT_EQ (text (section->channels[0]->voice()), "1/1/1");
    EXPECT_EQ (text (unused->channels[2]->voice()), "0/112/5");
}

TEST (StyleRemap, VoiceMapKeysOrderByProgramThenMsbThenLsb)
{
    // Four keys whose order differs under each field, so the priority of the fields shows in the
    // iteration order.
    VoiceMap map { { { 1, 0, 5 }, {} }, { { 0, 9, 5 }, {} }, { { 0, 1, 6 }, {} }, { { 9, 9, 4 }, {} } };
    std::vector<std::string> keys;
    for (const auto& [key, value] : map)
        keys.push_back (text (key));
    // Program 4 sorts first. Within program 5, MSB 0 precedes MSB 1. Program 6 comes last.
    EXPECT_THAT (keys, ElementsAre ("9/9/4", "0/9/5", "1/0/5", "0/1/6"));
}

// --- Rescaling -------------------------------------------------------------------------------

TEST (StyleRescale, HalvesEveryTickOnceAt960)
{
    StyleData style;
    // 960 ticks per quarter is twice the 480 target, so every tick is divided by two and the
    // remainder dropped.
    style.resolution = 960;
    style.common = std::make_shared<CommonSegInfo>();
    // Tick 101 is odd on purpose: halving gives 50.
    style.common->events.push_back (event (101, 0xB0, { 7, 100 }));
    // The end 9601 halves to 4800, so section bounds are truncated too.
    auto& mainA = useSection (style, "Main A", 1920, 9601);
    // The note-on at 1920 is reachable through the section's events and the channel's notes. Its
    // note-off at 2881 is in the events and also reachable through the note-on's link, so a
    // careless walk would scale it twice.
    const auto note = addNote (mainA, 0, 60, 1920, 961);
    mainA.tempoChanges.push_back (metaEvent (3000, 0x51, { 7, 0xA1, 0x20 }));
    // A value set directly on the event; rescaling must leave it as it is.
    note->timeUs = 12345;

    style.rescaleResolution();
    EXPECT_EQ (style.resolution, 480);
    EXPECT_EQ (style.common->events[0]->tick, 50);
    EXPECT_EQ (mainA.start, 960);
    EXPECT_EQ (mainA.end, 4800);
    EXPECT_EQ (note->tick, 960);
    EXPECT_EQ (note->linked[0]->tick, 1440); // 2881 / 2: scaled once, not twice
    EXPECT_EQ (mainA.channels[0]->notes[0]->tick, 960);
    // The tempo change is kept in a list of its own and is halved as well: 3000 becomes 1500.
    EXPECT_EQ (mainA.tempoChanges[0]->tick, 1500);
    EXPECT_EQ (note->timeUs, 12345);
}

TEST (StyleRescale, NothingAt480)
{
    StyleData style;
    // At 480 ticks per quarter nothing changes, not even an odd tick.
    style.resolution = 480;
    auto& mainA = useSection (style, "Main A", 1920, 9600);
    const auto note = addNote (mainA, 0, 60, 1921, 5);
    style.rescaleResolution();
    EXPECT_EQ (style.resolution, 480);
    EXPECT_EQ (mainA.start, 1920);
    EXPECT_EQ (note->tick, 1921);
    EXPECT_EQ (note->linked[0]->tick, 1926);
}

TEST (StyleRescale, LowerResolutionsScaleUp)
{
    StyleData style; // 120 ticks per quarter note
    // 120 ticks per quarter is a quarter of 480, so ticks are multiplied by four: 480 becomes
    // 1920, 2400 becomes 9600, the note at 481 becomes 1924 and its off at 482 becomes 1928.
    auto& mainA = useSection (style, "Main A", 480, 2400);
    const auto note = addNote (mainA, 0, 60, 481, 1);
    style.rescaleResolution();
    EXPECT_EQ (style.resolution, 480);
    EXPECT_EQ (mainA.start, 1920);
    EXPECT_EQ (mainA.end, 9600);
    EXPECT_EQ (note->tick, 1924);
    EXPECT_EQ (note->linked[0]->tick, 1928);
}

// --- One-touch parts ---------------------------------------------------------------------------

TEST (StyleOneTouch, SetVoiceTakesTheSetupOfThePartsHand)
{
    // A list voice whose right-hand and left-hand setups each hold event 0x10 with a different
    // byte, so the chosen hand can be seen.
    auto entry = listVoice ({ 121, 10, 65 });
    auto mutableEntry = std::const_pointer_cast<VoiceInfo> (VoiceInfoPtr (entry));
    mutableEntry->rightSetup.addBytes (0x10, { 1 });
    mutableEntry->leftSetup.addBytes (0x10, { 2 });

    // Layer 0 takes the right-hand setup and layer 3 the left-hand one, as the expectations show.
    OtsLayerInfo right (0), left (3);
    right.setVoice (entry, true);
    left.setVoice (entry, true);
    EXPECT_EQ (text (right.voiceKey()), "121/10/65");
    EXPECT_EQ (right.voice, entry);
    ASSERT_NE (right.setupEvents.find (0x10), nullptr);
    EXPECT_EQ (right.setupEvents.find (0x10)->data, std::vector<uint8_t> { 1 });
    EXPECT_EQ (left.setupEvents.find (0x10)->data, std::vector<uint8_t> { 2 });

    // Without clearing, only events the part already has take the voice's data.
    OtsLayerInfo keep (1);
    keep.setupEvents.addBytes (0x11, { 9 });
    keep.setVoice (entry, false);
    EXPECT_EQ (keep.setupEvents.find (0x10), nullptr);
    EXPECT_NE (keep.setupEvents.find (0x11), nullptr);

    // A null voice is ignored: the layer keeps its previous voice.
    right.setVoice (nullptr, true);
    EXPECT_EQ (right.voice, entry);

    // clear undoes everything setVoice filled in, and sets the setup block back to its cleared
    // value.
    right.clear();
    EXPECT_EQ (text (right.voiceKey()), "0/0/0");
    EXPECT_EQ (right.voice, nullptr);
    EXPECT_TRUE (right.setupEvents.events.empty());
    EXPECT_EQ (right.setupEvents.setup, VoiceSetupEvents::clearedSetup);
}

// --- Chord-table page names ----------------------------------------------------------------------

TEST (StyleLabels, KeysAreThePrefixAndTheNameAndEveryKeyIsTranslated)
{
    // A key is the page prefix joined to the English name; for example, retrigger rule 2 is
    // "Style_RTR_" followed by "Pitch shift to root".
    EXPECT_EQ (retriggerRuleKey (2), "Style_RTR_Pitch shift to root");
    EXPECT_EQ (transposeRuleKey (1), "Style_NTR_Root Fixed");
    EXPECT_EQ (transposeTableKey (14), "Style_NTT_Arpeggio");
    // Every index of each list (6 retrigger rules, 3 transpose rules, 15 tables) must yield a text
    // other than "unknown"; the key is printed on failure.
    for (int i = 0; i < 6; ++i)
        EXPECT_NE (retriggerRuleText (i), "unknown") << retriggerRuleKey (i);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE (transposeRuleText (i), "unknown") << transposeRuleKey (i);
    for (int i = 0; i < 15; ++i)
        EXPECT_NE (transposeTableText (i), "unknown") << transposeTableKey (i);
}

// --- The voice list replaced while documents look voices up ------------------------------------

namespace
{
// Copies a named embedded resource into a vector, or returns an empty vector when the resource is
// absent.
std::vector<uint8_t> embedded (const char* name)
{
    int size = 0;
    const auto* data = reinterpret_cast<const uint8_t*> (HalvaneResources::getNamedResource (name, size));
    return data == nullptr ? std::vector<uint8_t>() : std::vector<uint8_t> (data, data + size);
}
} // namespace

TEST (StyleVoiceLookups, DocumentsRefreshVoicesWhileTheListIsReplaced)
{
    // The voice table and its English and Chinese name tables, all read from embedded resources.
    const auto info = embedded ("VoiceTable_bin");
    const auto english = embedded ("VoiceTable_Name_EN_bin");
    const auto chinese = embedded ("VoiceTable_Name_CH_bin");
    auto* table = DeviceVoiceTable::getInstance();
    ASSERT_TRUE (table->load (info, english, chinese, {}, {}));
    // The voice the loaded lists give for an empty key. A channel without data may show this key
    // whenever the table happens to be loaded.
    const auto loadedVoice = DeviceVoiceTable::findVoices (*table->getLists(), {});
    ASSERT_NE (loadedVoice, nullptr);
    const auto withTable = loadedVoice->key();

    // done stops the replacer once every worker has finished. unexpected counts wrong voices
    // across threads and is checked once at the end.
    std::atomic<bool> done { false };
    std::atomic<int> unexpected { 0 };
    // Alternates a full load with clear for as long as the workers run, so each lookup may find
    // the table loaded, empty or in the middle of a change.
    std::thread replacer ([&] {
        for (int i = 0; ! done.load(); ++i)
            if (i % 2 == 0)
                table->load (info, english, chinese, {}, {});
            else
                table->clear();
    });

    std::vector<std::thread> workers;
    // Four workers. Each gives its own channel number the voice 0/112/5 in Main A's data, so the
    // expected voice depends on the worker.
    for (int w = 0; w < 4; ++w)
        workers.emplace_back ([&, w] {
            for (int round = 0; round < 6; ++round)
            {
                StyleData style;
                useSection (style, "Main A", 0, 1920).channels[(size_t) w]->setVoice ({ 0, 112, 5 });
                for (const auto& section : style.sections)
                    for (const auto& channel : section->channels)
                    {
                        // Called while the replacer may be loading or clearing the shared table.
                        channel->refreshVoice();
                        const auto v = channel->voice();
                        const bool fromData = channel->midi != nullptr;
                        // A channel with data must show that data's voice: 0/112/5 on the worker's
                        // own channel and 0/0/0 on the others. Without data, either the table's
                        // voice or 0/0/0 is correct, depending on the table's state at that
                        // moment.
                        const bool ok = fromData ? (channel->channel == w ? v == VoiceKey { 0, 112, 5 } : v == VoiceKey {})
                                                 : (v == withTable || v == VoiceKey {});
                        if (! ok)
                            ++unexpected;
                    }
                // One-touch layers are refreshed as well; nothing about them is checked beyond the
                // calls completing.
                for (const auto& setting : style.otsSettings)
                    for (const auto& layer : setting->layers)
                        layer->refreshVoice();
            }
        });
    for (auto& t : workers)
        t.join();
    // Set only after all workers have joined, so the replacer keeps changing the table for their
    // whole run.
    done = true;
    replacer.join();
    // Frees the shared table so that no later test finds it loaded.
    DeviceVoiceTable::deleteInstance();
    EXPECT_EQ (unexpected.load(), 0);
}
