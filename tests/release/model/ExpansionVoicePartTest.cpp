// The voice part of an expansion file: packs loaded for an export, the sound
// bank, the voice-info table and the name tables.
#include "release/model/ExpansionVoicePart.h"

#include "release/model/ExpansionFixtures.h"
#include "shared/LanguageManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using namespace expfx;

namespace
{
// Joins byte blocks end to end in the order given, so each test can build an expected file image
// from its fields.
Bytes concat (std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert (out.end(), p.begin(), p.end());
    return out;
}

// Keeps the first n bytes of b; n must not exceed b.size(). The tests use it to make inputs that
// end partway through a header or a file.
Bytes prefix (const Bytes& b, size_t n) { return Bytes (b.begin(), b.begin() + (ptrdiff_t) n); }

// Makes the 12-byte name field that starts each table: the text followed by zero bytes. s must fit
// in 12 bytes. "ExVoiceInfo" has 11 characters, which leaves one zero byte, and the reader needs
// that byte.
Bytes text12 (const char* s)
{
    Bytes b (12, 0);
    std::copy (s, s + std::strlen (s), b.begin());
    return b;
}

// Converts juce strings to std::string so gmock's ElementsAre can compare them with string
// literals.
std::vector<std::string> utf8 (const std::vector<juce::String>& texts)
{
    std::vector<std::string> out;
    for (const auto& t : texts)
        out.push_back (t.toStdString());
    return out;
}

// --- Voice-info table ------------------------------------------------------------

TEST (VoiceInfoTable, ThreeEntriesAreTheHandWrittenBytes)
{
    // Each entry is filled with one byte value (0x10, 0x11, 0x12), so a misplaced or shifted entry
    // shows up as a wrong byte in the comparison.
    std::vector<VoiceInfoEntry> entries (3);
    for (size_t i = 0; i < 3; ++i)
        entries[i].fill (uint8_t (0x10 + i));
    // The header is the 12-byte name, a 4-byte little-endian length that counts the 2-byte entry
    // count plus all entries, and then the 2-byte count. With three entries the length is 2 + 3 x
    // 66 = 200 (0xC8), so the whole image is 18 + 198 = 216 bytes.
    Bytes expected = concat ({ text12 ("ExVoiceInfo"), { 0xC8, 0, 0, 0 }, { 3, 0 } }); // 2 + 66 x 3 = 200
    for (size_t i = 0; i < 3; ++i)
        expected.insert (expected.end(), 66, uint8_t (0x10 + i));

    // The round trip checks that the writer matches the hand-built bytes and that the reader gives
    // back the same three entries.
    const auto written = writeVoiceInfoTable (entries);
    EXPECT_EQ (written, expected);
    std::vector<VoiceInfoEntry> read;
    ASSERT_TRUE (readVoiceInfoTable (written, read));
    EXPECT_EQ (read, entries);
}

// One reader case: a label for failure output, the input bytes, the expected return value and the
// entry count expected after the call.
struct TableCase
{
    const char* what;
    Bytes bytes;
    bool ok;
    size_t count;
};

// Builds a table header and then entryBytes filler bytes of 0x5A. Only the low 16 bits of
// lengthField reach the image, and its two high bytes are always zero. The default of 2 is the
// correct length for zero entries.
Bytes tableWith (uint16_t count, size_t entryBytes, uint32_t lengthField = 2)
{
    Bytes b = concat ({ text12 ("ExVoiceInfo"), { uint8_t (lengthField), uint8_t (lengthField >> 8), 0, 0 },
                        { uint8_t (count), uint8_t (count >> 8) } });
    b.resize (b.size() + entryBytes, 0x5A);
    return b;
}

TEST (VoiceInfoTable, TheReaderChecksEveryLengthAgainstTheBytes)
{
    // The 18-byte header is 12 name bytes, 4 length bytes and 2 count bytes, so "seventeen bytes"
    // stops inside the count. "count past the end" claims 65535 entries but supplies only 198
    // bytes. A length field of 0xFFFFFFFF still reads, because the reader trusts the count and the
    // bytes, not that field. Bytes after the last entry are ignored.
    const std::vector<TableCase> cases = {
        { "empty", {}, false, 0 },
        { "eleven bytes", prefix (text12 ("ExVoiceInfo"), 11), false, 0 },
        { "another name", concat ({ text12 ("ExFileName"), Bytes (6, 0) }), false, 0 },
        { "name without its zero", concat ({ { 'E', 'x', 'V', 'o', 'i', 'c', 'e', 'I', 'n', 'f', 'o', 'X' }, Bytes (6, 0) }), false, 0 },
        { "name only", text12 ("ExVoiceInfo"), false, 0 },
        { "seventeen bytes", prefix (tableWith (0, 0), 17), false, 0 },
        { "no entries", tableWith (0, 0), true, 0 },
        { "one entry a byte short", tableWith (1, 65), false, 0 },
        { "one entry", tableWith (1, 66), true, 1 },
        { "count past the end", tableWith (0xFFFF, 66 * 3), false, 0 },
        { "length field not checked", tableWith (2, 132, 0xFFFFFFFF), true, 2 },
        { "bytes after the entries", tableWith (1, 70), true, 1 },
    };
    for (const auto& c : cases)
    {
        // The vector starts with five entries. The expected counts show that the reader replaces
        // its contents on every call, and that a failed read leaves it empty.
        std::vector<VoiceInfoEntry> entries (5);
        EXPECT_EQ (readVoiceInfoTable (c.bytes, entries), c.ok) << c.what;
        EXPECT_EQ (entries.size(), c.count) << c.what;
    }
}

TEST (VoiceInfoTable, MoreThan65535EntriesCannotBeWritten)
{
    // The entry count is stored in 16 bits, so 65536 entries give an empty image instead of a
    // wrapped count. 65535 entries still give 18 + 66 x 65535 bytes.
    EXPECT_THAT (writeVoiceInfoTable (std::vector<VoiceInfoEntry> (0x10000)), IsEmpty());
    EXPECT_EQ (writeVoiceInfoTable (std::vector<VoiceInfoEntry> (0xFFFF)).size(), 18u + 66u * 0xFFFF);
}

// --- Name tables --------------------------------------------------------------------

TEST (NameTableFile, FourBlocksFollowTheHandWrittenHeader)
{
    // Each block gets its fixed name from nameTableBlockNames. Only the preset and arp blocks get
    // names, so the style and pad blocks show how an empty block is laid out.
    std::array<NameTableSource, 4> sources;
    for (size_t b = 0; b < 4; ++b)
        sources[b].blockName = nameTableBlockNames[b];
    sources[0].names = { "A", "B" };
    sources[0].groupNames = { "P" };
    sources[0].groupRanges = { { 2, 0 } };
    // Six lists of two values each, one per name. In the size sum these give 2 bytes x 2 names x 6
    // lists = 24 bytes.
    for (uint16_t list = 0; list < 6; ++list)
        sources[0].lists.push_back ({ list, uint16_t (list + 100) });
    // The style block has two lists but no names, so its lists add no bytes and the block stays at
    // 32.
    sources[1].lists.resize (2);
    sources[2].names = { "Up" };
    sources[2].groupNames = { "Q" };
    sources[2].groupRanges = { { 1, 0 } };

    // Block sizes: 32 + 12 per group + 4 per name + 2 per name per list + each text and its zero.
    // PresetShort 32 + 12 + 8 + 24 + 6 = 82, StyleShort 32, ArpName 32 + 12 + 4 + 5 = 53, PadShort 32.
    const Bytes header = concat ({ text12 ("ExFileName"), { 4, 0, 0, 0 }, { 32, 0, 0, 0 }, { 114, 0, 0, 0 },
                                   { 146, 0, 0, 0 }, { 199, 0, 0, 0 } });
    // The file header is the 12-byte name, the block count 4, and the four block offsets. Each
    // offset is the previous one plus that block's size: 32 + 82 = 114, 114 + 32 = 146, 146 + 53 =
    // 199. The last block then ends at 199 + 32 = 231.
    NameTableLayout layout;
    const auto image = writeNameTableFile (sources, layout);
    ASSERT_EQ (image.size(), 231u);
    EXPECT_EQ (Bytes (image.begin(), image.begin() + 32), header);
    EXPECT_EQ (layout.blockCount, 2); // the empty style and pad blocks do not count
    EXPECT_EQ (layout.styleOffset, 114u);
    EXPECT_EQ (layout.arpOffset, 146u);
    EXPECT_EQ (layout.padOffset, 199u);

    // Reads each block back from its offset. Lists are compared only for blocks with names,
    // because a block without names keeps no list values in the image.
    const uint32_t offsets[] = { 32, 114, 146, 199 };
    for (size_t b = 0; b < 4; ++b)
    {
        NameBlock read;
        ASSERT_TRUE (readVoiceNameBlock (image, offsets[b], read)) << b;
        EXPECT_EQ (read.blockName, sources[b].blockName);
        EXPECT_EQ (read.names, sources[b].names) << b;
        EXPECT_EQ (read.groupNames, sources[b].groupNames) << b;
        EXPECT_EQ (read.groupRanges, sources[b].groupRanges) << b;
        if (! sources[b].names.empty())
            EXPECT_EQ (read.lists, sources[b].lists) << b;
    }
}

TEST (NameTableFile, ABlockThatCannotBeWrittenGivesNoImage)
{
    std::array<NameTableSource, 4> sources;
    for (size_t b = 0; b < 4; ++b)
        sources[b].blockName = nameTableBlockNames[b];
    // A group name without a matching group range makes the arp block impossible to write.
    sources[2].names = { "Up" }; // no group range for its group
    sources[2].groupNames = { "Q" };
    // The layout starts with nonzero values, so the check below shows that a failed write resets
    // blockCount to 0 rather than leaving old values in place.
    NameTableLayout layout { 3, 1, 2, 3 };
    EXPECT_THAT (writeNameTableFile (sources, layout), IsEmpty());
    EXPECT_EQ (layout.blockCount, 0);
}

TEST (StyleTempo, MicrosecondsPerQuarterBecomeRoundedBeatsPerMinute)
{
    // The value is 60,000,000 divided by microseconds per quarter, rounded to nearest. For
    // example, 461538 gives 130.0002, so 130. Tempo 1 gives 60,000,000, and only its low 16 bits
    // are kept: 60,000,000 - 915 x 65536 = 34560 = 0x8700. 0xFFFFFFFF gives about 0.014, which
    // rounds to 0.
    const std::pair<uint32_t, uint16_t> cases[] = {
        { 500000, 120 }, { 0, 120 }, // 0 stands for the default tempo
        { 600000, 100 }, { 1000000, 60 }, { 461538, 130 }, { 1, 0x8700 }, // 60,000,000 kept to 16 bits
        { 60000000, 1 },  { 120000000, 1 }, // 0.5 rounds up
        { 0xFFFFFFFF, 0 },
    };
    for (const auto& [tempo, value] : cases)
        EXPECT_EQ (styleTempoValue (tempo), value) << tempo;
}

// --- Messages -------------------------------------------------------------------------

TEST (ExportFileError, NamesTheFileThePackAndThePath)
{
    hvtest::TempDir dir;
    LanguageManager language (dir.child ("language"), "en");
    // Language 1 gives the English message, which puts the file before the pack.
    language.setLanguage (1);
    EXPECT_TRUE (formatExportFileError (language, "Strings", "Violin", "/m/Violin.voi")
                     .startsWith ("File \"Violin\" in pack \"Strings\" is incorrect."));
    // Chinese puts the pack first.
    language.setLanguage (2);
    const auto cn = formatExportFileError (language, "Strings", "Violin", "/m/Violin.voi");
    // The message is four translated pieces with the pack, the file and the path placed between
    // them. This order comes from the translations, not from fixed code.
    EXPECT_EQ (cn, language.translate ("Release_Warning_File_Error_On_Export_Part1") + "Strings"
                       + language.translate ("Release_Warning_File_Error_On_Export_Part2") + "Violin"
                       + language.translate ("Release_Warning_File_Error_On_Export_Part3") + "/m/Violin.voi"
                       + language.translate ("Release_Warning_File_Error_On_Export_Part4"));
}

// --- Loading packs -----------------------------------------------------------------------

TEST (PackContents, PacksLoadOnOneBufferByBankLsb)
{
    // The contents map is keyed by bank LSB and ordered by it, so pack "Two" (LSB 2) comes first
    // even though it is listed second.
    hvtest::FreshReleaseManager manager;
    ContentFolder folder;
    const auto packs = makePacks ({
        { "Five", 5, { { "V5", folder.voice ("v5", false, 1) } }, {}, { { "S", folder.text ("s.sty", "x") } }, {}, {} },
        { "Two", 2, { { "V2a", folder.voice ("v2a", true, 2) }, { "V2b", folder.voice ("v2b", false, 3) } },
          { { "K2", folder.kit ("k2", true, { 36 }) } }, {}, { { "A", folder.text ("a.arp", "y") } }, {} },
    });
    std::vector<juce::String> errors;
    const auto contents = loadTargetPackContents (packs, errors);
    EXPECT_THAT (errors, IsEmpty());
    ASSERT_EQ (contents.size(), 2u);
    EXPECT_EQ (contents.begin()->first, 2);
    const auto& two = *contents.at (2);
    EXPECT_EQ (two.name, "Two");
    EXPECT_THAT (utf8 (two.voiceData.voiceNames), ElementsAre ("V2a", "V2b"));
    EXPECT_THAT (utf8 (two.voiceData.kitNames), ElementsAre ("K2"));
    // Each voice's program byte (common[4]) is its position within its own pack: 0 for V2a and 1
    // for V2b.
    EXPECT_EQ (two.voiceData.voices[0]->common[4], 0);
    EXPECT_EQ (two.voiceData.voices[1]->common[4], 1); // the entries' programs
    // Both packs share one sample buffer, so the sound bank can index every sample of the export
    // in a single pool.
    EXPECT_EQ (two.voiceData.buffer, contents.at (5)->voiceData.buffer);
    EXPECT_EQ (two.voiceData.buffer->getNumSamples(), 2u * 3 + 1);
    ASSERT_EQ (two.commonData[musicArpeggio].items.size(), 1u);
    EXPECT_EQ (two.commonData[musicArpeggio].items[0].name, "A");
    EXPECT_THAT (contents.at (5)->commonData[musicStyle].items, ::testing::SizeIs (1));
}

TEST (PackContents, ThePoolIsSizedFromTheFilesBeforeTheyAreRead)
{
    hvtest::FreshReleaseManager manager;
    ContentFolder folder;
    const auto packs = makePacks ({
        { "One", 1, { { "V", folder.voice ("v", false, 1) }, { "W", folder.voice ("w", true, 3) } },
          { { "K", folder.kit ("k", false, { 36, 38 }) } }, {}, {}, {} },
        { "Two", 2, { { "X", folder.voice ("x", false, 2) } }, {}, {}, {}, {} },
    });
    // Adds up the on-disk sizes of every voice and kit file in both packs, the same total the
    // loader can find before it opens anything.
    uint64_t fileBytes = 0;
    for (const auto& pack : packs)
        for (const auto* group : { pack->getVoices().get(), pack->getKits().get() })
            for (const auto& entry : group->getFiles())
                fileBytes += (uint64_t) juce::File (entry->getPath()).getSize();

    std::vector<juce::String> errors;
    const auto contents = loadTargetPackContents (packs, errors);
    const auto& buffer = *contents.begin()->second->voiceData.buffer;
    // Room for every file's bytes from the start: the samples were copied in
    // once, never moved into larger storage midway.
    EXPECT_GE (buffer.getPoolCapacity(), fileBytes);
    // The samples used can be no larger than the files they come from, and must be more than zero.
    EXPECT_LE (buffer.getPoolUsed(), fileBytes);
    EXPECT_GT (buffer.getPoolUsed(), 0u);
}

TEST (PackContents, OneToOneHundredTwentyEightPacksAreLoadedAndNoMore)
{
    hvtest::FreshReleaseManager manager;
    ContentFolder folder;
    // Every pack names a file that is no voice: opening any pack gives a message.
    const auto junk = folder.text ("junk.voi", "no voice");
    Packs packs;
    // 129 packs, with LSB i % 128. This is one pack over the limit, and LSB 0 is used twice.
    for (int i = 0; i < 129; ++i)
        packs.push_back (makePack ({ "P" + juce::String (i), i % 128, { { "Junk", junk } }, {}, {}, {}, {} }));
    std::vector<juce::String> errors;
    // Both the count check and the empty-list check throw before any file is opened, so no
    // junk-file message is recorded.
    EXPECT_THROW (loadTargetPackContents (packs, errors), std::runtime_error);
    EXPECT_THAT (errors, IsEmpty()); // refused before any pack was opened
    EXPECT_THROW (loadTargetPackContents ({}, errors), std::runtime_error);

    Packs empty;
    // 128 packs with LSBs 127 down to 0, one per LSB. This is the largest set that loads; with no
    // files, each pack still gets an entry.
    for (int i = 0; i < 128; ++i)
        empty.push_back (makePack ({ "E" + juce::String (i), 127 - i, {}, {}, {}, {}, {} }));
    EXPECT_EQ (loadTargetPackContents (empty, errors).size(), 128u);

    // Two packs under one LSB: one of them would be lost.
    empty[1]->setBankLsb (empty[0]->getBankLsb());
    EXPECT_THROW (loadTargetPackContents (empty, errors), std::runtime_error);
    EXPECT_THAT (errors, IsEmpty());
}

TEST (PackContents, TheFirstBadVoiceOrKitFileStopsTheLoadWithItsMessage)
{
    hvtest::FreshReleaseManager manager;
    ContentFolder folder;
    const auto goodVoice = folder.voice ("good", false, 1);
    const auto goodKit = readBytes (juce::File (folder.kit ("whole", false, { 36, 38 })));
    const auto wholeVoice = readBytes (juce::File (goodVoice));
    const struct
    {
        const char* what;
        juce::String path;
        bool kit;
    } cases[] = {
        { "a missing voice", folder.file ("gone.voi"), false },
        { "a voice that is not one", folder.text ("junk.voi", "not a voice"), false },
        { "a kit that is not one", folder.text ("junk.kpt", "not a kit"), true },
        // The bank never scans key 0: the tables would list a kit the bank leaves out.
        { "a kit whose only key is 0", folder.kit ("zero", false, { 0 }), true },
        { "a kit without keys", folder.kit ("none", false, {}), true },
        // Read ahead of the parse, a file cut short still fails as itself.
        { "a voice cut short", folder.bytes ("short.voi", prefix (wholeVoice, wholeVoice.size() - 40)), false },
        { "a kit cut short", folder.bytes ("short.kit", prefix (goodKit, goodKit.size() / 2)), true },
    };
    for (const auto& c : cases)
    {
        // Every case places the broken entry ahead of a good voice in pack "Bad". A third pack,
        // "After", names a missing file. Only one message is expected, so the load stops at the
        // first failure it meets and reports just that entry.
        PackSpec first { "First", 3, { { "Good", goodVoice } }, {}, {}, {}, {} };
        PackSpec bad { "Bad", 1, {}, {}, {}, {}, {} };
        (c.kit ? bad.kits : bad.voices).push_back ({ "Broken", c.path });
        bad.voices.push_back ({ "Later", goodVoice });
        PackSpec after { "After", 2, { { "Missing", folder.file ("also-gone.voi") } }, {}, {}, {}, {} };
        std::vector<juce::String> errors;
        EXPECT_THROW (loadTargetPackContents (makePacks ({ first, bad, after }), errors), std::runtime_error) << c.what;
        EXPECT_THAT (errors, ElementsAre (formatExportFileError ("Bad", "Broken", c.path))) << c.what;
    }
}

TEST (PackContents, TheExportLoaderNamesTheEntryThatFailed)
{
    ContentFolder folder;
    auto pack = makePack ({ "P", 0, { { "Ok", folder.voice ("ok", false, 1) }, { "Junk", folder.text ("j.voi", "x") } }, {}, {}, {}, {} });
    std::vector<std::shared_ptr<RefFileInfoBase>> failed;
    // With no shared buffer, a failed build returns nullptr and records the failing entry. The
    // recorded pointer is the pack's own file-list entry for "Junk", not a copy.
    EXPECT_EQ (pack->buildExpansionPack (nullptr, failed), nullptr);
    ASSERT_EQ (failed.size(), 1u);
    EXPECT_EQ (failed[0], pack->getVoices()->getFiles()[1]);

    failed.clear();
    auto fine = makePack ({ "Q", 0, { { "Ok", folder.voice ("ok2", false, 2) } }, {}, {}, {}, {} });
    // Given nullptr, the pack creates its own sample buffer.
    const auto loaded = fine->buildExpansionPack (nullptr, failed);
    ASSERT_NE (loaded, nullptr);
    EXPECT_NE (loaded->voiceData.buffer, nullptr); // a buffer of its own
    EXPECT_THAT (failed, IsEmpty());
}

// --- Sound bank ----------------------------------------------------------------------------

TEST (ExpansionSoundBank, KeepsItsSamplesWhenTheBufferLetsThemGoOrIsFilledAgain)
{
    hvtest::FreshReleaseManager manager;
    ContentFolder folder;
    Measured m (makePacks ({ { "One", 1, { { "V", folder.voice ("v", false, 1) }, { "W", folder.voice ("w", true, 2) } },
                               { { "K", folder.kit ("k", false, { 36, 38 }) } }, {}, {}, {} } }));
    ASSERT_TRUE (m.built);
    // The saved image is the reference. It must stay byte-identical after the buffer below is
    // refilled and after it is released.
    const auto image = m.bank.saveToBytes();
    ASSERT_FALSE (image.empty());

    const auto buffer = m.contents.begin()->second->voiceData.buffer;
    // A buffer filled again in its own storage must not write over what the bank reads.
    buffer->clearSamplesKeepingStorage();
    // Eight samples of 3000 bytes each, filled with new byte values, are written into the reused
    // storage. Any sample the bank had not taken over would change the image.
    for (int i = 0; i < 8; ++i)
        buffer->addSampleNamed (Bytes (3000, uint8_t (0xA0 + i)), 44100, 16, false);
    EXPECT_EQ (m.bank.saveToBytes(), image);

    buffer->clearSamples();
    // After the buffer is cleared and the contents are dropped, only the bank still refers to the
    // sample memory.
    m.contents.clear();
    EXPECT_EQ (m.bank.saveToBytes(), image) << "the bank holds the memory it borrowed";
}

TEST (ExpansionSoundBank, SamplesOneToOneThenMuteAndEveryVoiceAndKitUnderItsPackLsb)
{
    hvtest::FreshReleaseManager manager;
    ContentFolder folder;
    // Target order 5 then 2: the bank lists LSB 2 first.
    Measured m (makePacks ({
        { "Five", 5, { { "V5", folder.voice ("v5", false, 1) } }, { { "K5", folder.kit ("k5", false, { 40 }) } }, {}, {}, {} },
        { "Two", 2, { { "V2", folder.voice ("v2", true, 2) }, { "W2", folder.voice ("w2", false, 4) } }, {}, {}, {}, {} },
    }));
    ASSERT_TRUE (m.built);
    const auto& buffer = *m.contents.begin()->second->voiceData.buffer;
    const auto& samples = m.bank.getSamples();
    // Each pool sample appears once, in pool order and named by its index. One extra 256-byte
    // silent "Mute" sample at 44100 Hz and 16 bits comes last.
    ASSERT_EQ (samples.size(), buffer.getNumSamples() + 1);
    for (size_t i = 0; i < buffer.getNumSamples(); ++i)
    {
        EXPECT_EQ (Bytes (samples[i]->bytes(), samples[i]->bytes() + samples[i]->size()), buffer.copySampleBytes ((int) i)) << i;
        EXPECT_TRUE (samples[i]->isBorrowed()) << i << ": read from the pool, not copied";
        EXPECT_EQ (samples[i]->getName(), std::to_string (i));
        EXPECT_EQ (samples[i]->sampleRate, (int32_t) buffer.getSample ((int) i)->sampleRate);
        EXPECT_EQ (samples[i]->bitsPerSample, (int16_t) buffer.getSample ((int) i)->kind);
    }
    const auto& mute = *samples.back();
    EXPECT_EQ (mute.getName(), "Mute");
    EXPECT_EQ (mute.data, Bytes (256, 0));
    EXPECT_EQ (mute.sampleRate, 44100);
    EXPECT_EQ (mute.bitsPerSample, 16);

    // Programs 0 and 1 exist under LSB 2, but only program 0 under LSB 5, because LSB 5 has one
    // voice. The kit is an instrument under 110 with LSB 5.
    EXPECT_NE (m.bank.findProgramEntry (0, 111, 5), nullptr);
    EXPECT_NE (m.bank.findProgramEntry (0, 111, 2), nullptr);
    EXPECT_NE (m.bank.findProgramEntry (1, 111, 2), nullptr);
    EXPECT_EQ (m.bank.findProgramEntry (1, 111, 5), nullptr);
    EXPECT_NE (m.bank.findInstrument (0, 110, 5), nullptr);
    EXPECT_EQ (m.bank.getName(), "UserVoice");
    EXPECT_EQ (m.bank.bankId, 0x12345671u);
    // The parameter blocks: LSB 2's two voices, then LSB 5's voice, then the kit.
    const auto& blocks = m.bank.getParameterBlocks();
    ASSERT_EQ (blocks.size(), 4u);
    EXPECT_EQ (blocks[0], m.bank.findProgramEntry (0, 111, 2));
    EXPECT_EQ (blocks[1], m.bank.findProgramEntry (1, 111, 2));
    EXPECT_EQ (blocks[2], m.bank.findProgramEntry (0, 111, 5));
}

TEST (ExpansionSoundBank, KitKeysBetweenTheUsedOnesPlayOneSilentRecord)
{
    hvtest::FreshReleaseManager manager;
    ContentFolder folder;
    Measured m (makePacks ({ { "Drums", 7, {}, { { "Kit", folder.kit ("k", true, { 36, 40 }) } }, {}, {}, {} } }));
    ASSERT_TRUE (m.built);
    // The kit uses keys 36 and 40. Its drum set covers notes 36 up to but not including 41, which
    // is 5 note programs.
    const auto* set = m.bank.findInstrument (0, 110, 7);
    ASSERT_NE (set, nullptr);
    EXPECT_EQ (set->startNote, 36);
    EXPECT_EQ (set->endNote, 41);
    ASSERT_EQ (set->notePrograms.size(), 5u);
    EXPECT_THAT (set->groupLists, ElementsAre (ElementsAre (40))); // the second key is in group 2
    const auto mute = m.bank.getSamples().back();
    // Keys 37, 38 and 39 are positions 1 to 3. Each holds a single record over the full key and
    // velocity range that plays the mute sample with zero offsets.
    for (size_t k : { 1u, 2u, 3u })
    {
        const auto& records = set->notePrograms[k]->records;
        ASSERT_EQ (records.size(), 1u) << k;
        const auto& r = records[0];
        EXPECT_EQ (r.getSample(), mute);
        EXPECT_EQ (r.targetLayer, 0);
        EXPECT_EQ (r.head.keyLow, 0);
        EXPECT_EQ (r.head.velocityLow, 0);
        EXPECT_EQ (r.head.keyHigh, 0xFF);
        EXPECT_EQ (r.head.velocityHigh, 0x7F);
        EXPECT_EQ (r.head.bodyWordOffset.get(), 0u); // bytes 5 to 8
        const auto* p = r.parameters.bytes();
        EXPECT_EQ (p[36] | p[37] << 8, 0);
        EXPECT_EQ (p[38], 0);
        EXPECT_EQ (r.parameters.waveAddress.startOffset.get(), 0u);
        EXPECT_EQ (r.parameters.waveAddress.loopOffset.get(), 32u);
        EXPECT_EQ (r.parameters.waveAddress.endOffset.get(), 160u);
        // Everything else is the default element.
        auto expected = ElementParameters();
        expected.setDefaults();
        // Bytes 36 to 51 are skipped here. Every other byte must equal a default element, so the
        // silent records carry no leftover settings.
        for (size_t i = 0; i < ElementParameters::byteSize; ++i)
            if (i < 36 || i >= 52)
                EXPECT_EQ (p[i], expected.bytes()[i]) << "byte " << i;
    }
    // Positions 0 and 4 are the real keys 36 and 40, and they play their own samples.
    for (size_t k : { 0u, 4u })
        EXPECT_NE (set->notePrograms[k]->records[0].getSample(), mute);
}

TEST (ExpansionSoundBank, ATargetOfKitsOnlyHasDrumSetsAndNoPrograms)
{
    hvtest::FreshReleaseManager manager;
    ContentFolder folder;
    Measured m (makePacks ({ { "A", 1, {}, { { "K1", folder.kit ("k1", false, { 36 }) }, { "K2", folder.kit ("k2", true, { 38, 39 }) } }, {}, {}, {} } }));
    ASSERT_TRUE (m.built);
    EXPECT_EQ (m.bank.getDrumsets().size(), 2u);
    // With no voices, none of the program slots get an entry. The two kits appear only as drum
    // sets.
    for (const auto& slot : m.bank.getProgramSlots())
        EXPECT_THAT (slot.entries, IsEmpty());

    NameTableLayout layout;
    std::vector<juce::String> errors;
    const auto image = buildNameTableData (m.contents, errors, layout);
    NameBlock preset;
    ASSERT_TRUE (readVoiceNameBlock (image, 32, preset));
    EXPECT_THAT (preset.names, ElementsAre ("K1", "K2"));
    // List 4 stores 110 x 128 + LSB for each kit. Only the preset block has names, so blockCount
    // is 1.
    EXPECT_EQ (preset.lists[4], (std::vector<uint16_t> { 110 * 128 + 1, 110 * 128 + 1 }));
    EXPECT_EQ (layout.blockCount, 1);
}

TEST (ExpansionSoundBank, EmptyContentsGiveNoBank)
{
    QRN_SoundBank_R8 bank;
    // Empty contents give no bank, and the call returns false.
    EXPECT_FALSE (buildExpansionSoundBank (bank, {}));
}

// --- Tables of the contents -------------------------------------------------------------------

TEST (ExpansionTables, PacksWithLsb5And2AreListedLsb2FirstWithTheirValues)
{
    hvtest::FreshReleaseManager manager;
    ContentFolder folder;
    Measured m (makePacks ({
        { "Five", 5, { { "V5", folder.voice ("v5", false, 1, 11, true) } }, { { "K5", folder.kit ("k5", false, { 40 }) } },
          { { "S5", folder.style ("s5", 600000) } }, {}, { { "P5", folder.text ("p5.mpd", "pad") } } },
        { "Two", 2, { { "V2", folder.voice ("v2", true, 2) } }, {}, { { "S2", folder.style ("s2") } },
          { { "A2", folder.text ("a2.arp", "arp") } }, {} },
    }));
    ASSERT_TRUE (m.built);

    std::vector<VoiceInfoEntry> entries;
    ASSERT_TRUE (readVoiceInfoTable (buildVoiceInfoTable (m.contents), entries));
    ASSERT_EQ (entries.size(), 3u);
    const auto& v2 = m.contents.at (2)->voiceData.voices[0]->common.bytes;
    const auto& v5 = m.contents.at (5)->voiceData.voices[0]->common.bytes;
    const auto& k5 = m.contents.at (5)->voiceData.kits[0]->common.bytes;
    const std::array<const VoiceInfoEntry*, 3> sources { &v2, &v5, &k5 };
    const int lsbs[] = { 2, 5, 5 };
    for (size_t i = 0; i < 3; ++i)
    {
        // Bytes 0-1 of an entry are its running index, byte 3 is the pack LSB, and bytes 2 and 4
        // to 65 are copied from the voice's or kit's common bytes. Byte 2 is 111 for voices and
        // 110 for kits.
        EXPECT_EQ (u16At (Bytes (entries[i].begin(), entries[i].end()), 0), i);
        EXPECT_EQ (entries[i][3], lsbs[i]);
        for (size_t b = 2; b < 66; ++b)
            if (b != 3)
                EXPECT_EQ (entries[i][b], (*sources[i])[b]) << i << " byte " << b;
    }
    EXPECT_EQ (entries[0][2], 111);
    EXPECT_EQ (entries[2][2], 110);

    std::vector<juce::String> errors;
    NameTableLayout layout;
    const auto image = buildNameTableData (m.contents, errors, layout);
    EXPECT_THAT (errors, IsEmpty());
    EXPECT_EQ (layout.blockCount, 4);
    NameBlock preset, styles, arps, pads;
    ASSERT_TRUE (readVoiceNameBlock (image, 32, preset));
    ASSERT_TRUE (readVoiceNameBlock (image, layout.styleOffset, styles));
    ASSERT_TRUE (readVoiceNameBlock (image, layout.arpOffset, arps));
    ASSERT_TRUE (readVoiceNameBlock (image, layout.padOffset, pads));
    EXPECT_THAT (preset.names, ElementsAre ("V2", "V5", "K5"));
    EXPECT_THAT (preset.groupNames, ElementsAre ("Two", "Five"));
    // A range is (count, first index). "Two" holds 1 name from index 0 and "Five" holds 2 names
    // from index 1, matching V2, V5, K5.
    EXPECT_THAT (preset.groupRanges, ElementsAre (GroupRange { 1, 0 }, GroupRange { 2, 1 }));
    ASSERT_EQ (preset.lists.size(), 6u);
    EXPECT_THAT (preset.lists[0], ElementsAre (0, 0, 0));
    EXPECT_THAT (preset.lists[1], ElementsAre (0xFFFF, 0xFFFF, 0xFFFF));
    EXPECT_THAT (preset.lists[2], ElementsAre (8, 11, k5[5]));
    EXPECT_THAT (preset.lists[3], ElementsAre (0, 1, (k5[65] >> 2) & 1));
    // List 4 is 128 times 111 or 110 plus the LSB: 111 x 128 + 2 = 14210 for V2.
    EXPECT_THAT (preset.lists[4], ElementsAre (111 * 128 + 2, 111 * 128 + 5, 110 * 128 + 5));
    EXPECT_THAT (preset.lists[5], ElementsAre (0, 0, 0));
    EXPECT_THAT (styles.names, ElementsAre ("S2", "S5"));
    EXPECT_THAT (styles.groupNames, ElementsAre ("Two", "Five"));
    ASSERT_EQ (styles.lists.size(), 2u);
    // S2 uses the fixture's default tempo (120). S5's 600000 microseconds per quarter becomes 100.
    EXPECT_THAT (styles.lists[0], ElementsAre (120, 100));
    EXPECT_THAT (styles.lists[1], ElementsAre (0, 0));
    EXPECT_THAT (arps.names, ElementsAre ("A2"));
    EXPECT_THAT (arps.groupNames, ElementsAre ("Two"));
    EXPECT_THAT (pads.names, ElementsAre ("P5"));
    EXPECT_THAT (pads.groupRanges, ElementsAre (GroupRange { 1, 0 }));
}

TEST (ExpansionTables, ABadStyleStopsTheNameTablesWithItsMessage)
{
    hvtest::FreshReleaseManager manager;
    ContentFolder folder;
    StyleData incomplete;
    stylefx::addNote (stylefx::useSection (incomplete, "Main A", 0, 1920), 10, 36, 0, 100);
    const auto noIntro = folder.file ("nointro.sty");
    ASSERT_FALSE (incomplete.save (noIntro, 5)); // the container refuses it too
    const struct
    {
        const char* what;
        juce::String path;
    } cases[] = {
        { "a plain MIDI file", folder.midiStyle ("plain") },
        { "no style at all", folder.text ("junk.sty", "junk") },
        { "a missing file", folder.file ("gone.sty") },
    };
    for (const auto& c : cases)
    {
        // The broken style sits between a good style and a later MIDI style. Only the broken one
        // is reported, so checking stops at the first bad style.
        Measured m (makePacks ({ { "P", 0, { { "V", folder.voice ("v", false, 1) } }, {},
                                   { { "Good", folder.style ("good") }, { "Bad", c.path }, { "Later", folder.midiStyle ("later") } },
                                   {}, {} } }));
        // The list starts with an earlier message. The expected result shows that the builder
        // appends its message and keeps what was there.
        std::vector<juce::String> errors { "earlier" };
        NameTableLayout layout;
        // A bad style gives no name-table image at all.
        EXPECT_THAT (buildNameTableData (m.contents, errors, layout), IsEmpty()) << c.what;
        EXPECT_THAT (errors, ElementsAre ("earlier", formatExportFileError ("P", "Bad", c.path))) << c.what;
    }
}
} // namespace
