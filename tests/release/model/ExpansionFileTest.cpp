// The music part, the sizes of a measured target, the expansion file's
// build, container and splitter.
#include "release/model/ExpansionFile.h"

#include "release/model/ExpansionFixtures.h"
#include "shared/AppFolders.h"
#include "shared/FileUtils.h"
#include "voice/model/SoundFontConversion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using namespace expfx;

namespace
{
// Copies length bytes starting at from. There is no bounds check, so callers must keep from +
// length within b.
Bytes slice (const Bytes& b, size_t from, size_t length) { return Bytes (b.begin() + (ptrdiff_t) from, b.begin() + (ptrdiff_t) (from + length)); }

// Appends v little-endian, so 0x11223344 becomes the bytes 44 33 22 11.
void put32 (Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back (uint8_t (v >> (8 * i)));
}

// Name-table entries start at byte 88 and take 72 bytes each, so entry 1 starts at 160. The name
// is read up to its first zero byte or 64 bytes, whichever comes first.
std::string nameAt (const Bytes& music, size_t entry)
{
    const auto* p = reinterpret_cast<const char*> (music.data() + 88 + 72 * entry);
    return std::string (p, strnlen (p, 64));
}

// --- Music part ------------------------------------------------------------------------

TEST (MusicPart, WithoutFilesItIsTheHeaderAndThreeEmptyKinds)
{
    // The expected part is an 8-byte magic and eleven 32-bit words, then three kinds of count,
    // entry offset and entry size. With no files, each kind has count 0 and size 0 and points at
    // 88, just past the 52 + 36 header bytes.
    hvtest::TempDir dir;
    Bytes expected { 'F', 'F', 'M', 0, '2', '0', '0', 0 };
    for (uint32_t v : { 0u, 3u, 52u, 36u, 64u, 0u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu })
        put32 (expected, v);
    for (int kind = 0; kind < 3; ++kind)
        for (uint32_t v : { 0u, 88u, 0u })
            put32 (expected, v);
    ASSERT_EQ (expected.size(), 52u + 36u);

    MusicPartBuilder builder;
    const auto path = dir.child ("BIN").getFullPathName();
    // One pack whose five lists are all empty.
    ASSERT_TRUE (builder.build (makePacks ({ { "Empty", 0, {}, {}, {}, {}, {} } }), path));
    EXPECT_EQ (readBytes (juce::File (path)), expected);
}

TEST (MusicPart, GroupsAreNumberedPerKindInTheNameTablesLsbOrder)
{
    ContentFolder folder;
    const auto f = [&folder] (const char* name) { return folder.text (name, std::string (name) + " data"); };
    // Target order: LSB 9, 4, 6. Only the packs with files of a kind take a number.
    const auto packs = makePacks ({
        { "Nine", 9, {}, {}, { { "S9", f ("s9.sty") } }, { { "A9", f ("a9.arp") } }, {} },
        { "Four", 4, {}, {}, {}, { { "A4", f ("a4.arp") } }, { { "P4", f ("p4.mpd") } } },
        { "Six", 6, {}, {}, { { "S6a", f ("s6a.sty") }, { "S6b", f ("s6b.sty") } }, {}, {} },
    });
    MusicPartBuilder builder;
    // collectFiles alone fills the file list and the counts without writing anything.
    builder.collectFiles (packs);
    std::vector<std::string> names;
    for (const auto& file : builder.getFiles())
        names.push_back (file.name);
    // Group numbers follow ascending LSB within each kind, not the order the packs were given. Six
    // (6) is style group P000 ahead of Nine (9), Four (4) is arpeggio group P000 ahead of Nine,
    // and a pack's files keep their order.
    EXPECT_THAT (names, ElementsAre ("ExSty/P000^S6a", "ExSty/P000^S6b", "ExSty/P001^S9", "ExArp/P000^A4", "ExArp/P001^A9",
                                     "ExMpd/P000^P4"));
    // Files per kind: three styles, two arpeggios and one pad file.
    EXPECT_THAT (builder.getKindCounts(), ElementsAre (3, 2, 1));
}

TEST (MusicPart, OnlyTheSecondOfThreePacksHasStylesSoItIsGroupZero)
{
    ContentFolder folder;
    // A group number counts only packs with files of that kind. Second is P000 for styles although
    // it is the second pack, and First is P000 for arpeggios.
    const auto packs = makePacks ({
        { "First", 0, {}, {}, {}, { { "Up", folder.text ("up.arp", "u") } }, {} },
        { "Second", 1, {}, {}, { { "Waltz", folder.text ("w.sty", "waltz") } }, {}, {} },
        { "Third", 2, {}, {}, {}, {}, {} },
    });
    const auto path = folder.file ("BIN");
    MusicPartBuilder builder;
    ASSERT_TRUE (builder.build (packs, path));
    const auto music = readBytes (juce::File (path));
    // Kinds: style 1 file at 88, arpeggio 1 file at 160, pad data none at 232.
    EXPECT_EQ (slice (music, 52, 36), ([] {
                   Bytes b;
                   for (uint32_t v : { 1u, 88u, 72u, 1u, 160u, 72u, 0u, 232u, 0u })
                       put32 (b, v);
                   return b;
               }()));
    EXPECT_EQ (nameAt (music, 0), "ExSty/P000^Waltz");
    EXPECT_EQ (nameAt (music, 1), "ExArp/P000^Up");
    // Data at 232: "waltz" then "u", no padding.
    EXPECT_EQ (u32At (music, 88 + 64), 232u);
    EXPECT_EQ (u32At (music, 88 + 68), 5u);
    EXPECT_EQ (u32At (music, 160 + 64), 237u);
    EXPECT_EQ (u32At (music, 160 + 68), 1u);
    EXPECT_EQ (music.size(), 238u);
    EXPECT_EQ (std::string (music.begin() + 232, music.end()), "waltzu");
}

TEST (MusicPart, NamesUpTo63BytesFitTheirField)
{
    ContentFolder folder;
    const auto file = folder.text ("s.sty", "s");
    // Entry names are cut to 52 bytes, so "ExSty/P000^" (11) and a name reach 63 at most...
    auto pack = makePack ({ "P", 0, {}, {}, { { juce::String::repeatedString ("n", 60), file } }, {}, {} });
    MusicPartBuilder builder;
    ASSERT_TRUE (builder.build ({ pack }, folder.file ("BIN")));
    // The 60-byte name keeps 52 bytes, and with the 11-byte prefix that makes 63, leaving the 64th
    // byte of the field for the terminator.
    EXPECT_EQ (nameAt (readBytes (juce::File (folder.file ("BIN"))), 0), "ExSty/P000^" + std::string (52, 'n'));

    // ...but the field is not left without its terminator for a longer one.
    auto& entries = pack->getCommonGroup (0)->getFiles();
    // Pushed straight into the group's file list, this 53-byte name is not shortened. The prefix
    // brings it to 64 bytes, which fills the field with no terminator.
    entries.push_back (std::make_shared<RefCommonFileInfo> (pack->getCommonGroup (0).get(), juce::String::repeatedString ("m", 53), file));
    const auto refused = folder.text ("BIN2", "old");
    // The refused build leaves the file already at its target untouched.
    EXPECT_FALSE (builder.build ({ pack }, refused));
    EXPECT_EQ (hvtest::readText (juce::File (refused)), "old");
}

TEST (MusicPart, AFileThatCannotBeCopiedWholeKeepsTheOldPart)
{
    ContentFolder folder;
    const auto style = folder.text ("s.sty", "style bytes");
    const auto packs = makePacks ({ { "P", 0, {}, {}, { { "S", style } }, {}, {} } });
    const auto path = folder.text ("BIN", "old part");

    // The style is deleted after the packs were made, so it is only found missing when the build
    // copies it.
    juce::File (style).deleteFile();
    MusicPartBuilder builder;
    EXPECT_FALSE (builder.build (packs, path)); // missing at write time
    EXPECT_EQ (hvtest::readText (juce::File (path)), "old part");
    EXPECT_TRUE (juce::File (folder.file ("BIN")).existsAsFile());
}

TEST (MusicPart, AMusicFileThatIsANamedPipeFailsThePartWithoutBlocking)
{
    ContentFolder folder;
    const auto style = folder.text ("s.sty", "style bytes");
    const auto packs = makePacks ({ { "P", 0, {}, {}, { { "S", style } }, {}, {} } });
    const auto path = folder.text ("BIN", "old part");
    juce::File (style).deleteFile();
    // A named pipe now stands at the style's path. Opening it for reading would wait for a writer
    // that never comes.
    ASSERT_EQ (::mkfifo (style.toRawUTF8(), 0600), 0);

    // On a thread of its own, so that a copy that waits for a writer fails the test instead of the run.
    auto builds = std::make_shared<std::promise<bool>>();
    auto answered = builds->get_future();
    // The thread takes copies of packs, path and the shared promise because it is detached and can
    // outlive this test's locals if the build hangs.
    std::thread ([packs, path, builds] {
        MusicPartBuilder builder;
        builds->set_value (builder.build (packs, path));
    }).detach();
    // The wait is bounded at twenty seconds. A timeout fails with the message below, while a ready
    // result must be false.
    ASSERT_EQ (answered.wait_for (std::chrono::seconds (20)), std::future_status::ready) << "the pipe blocked the part";
    EXPECT_FALSE (answered.get());
    EXPECT_EQ (hvtest::readText (juce::File (path)), "old part");
}

// --- Sizes -------------------------------------------------------------------------------

TEST (ExpansionSizes, TheBankWorkSizeAddsTheLargestSampleBeyond32Bytes)
{
    // bankWorkSizeFor adds largest - 32 when largest is above 32 and rounds the total up to a
    // multiple of 1024. For example, 2048 + 1 = 2049 becomes 3072, and 0xFFFFFC00 + 0x412 =
    // 0x100000012 becomes 0x100000400, which needs 64 bits.
    const struct
    {
        uint64_t file, largest, bank, work;
    } cases[] = {
        { 2048, 0, 2048, 2048 },          // exact multiples of 1,024 stay
        { 2048, 32, 2048, 2048 },         // 32 bytes or less: nothing added
        { 2048, 33, 2048, 3072 },
        { 2049, 32, 3072, 3072 },
        { 1000, 1056, 1024, 2048 },       // 1000 + 1024 = 2024
        { 1024, 1056, 1024, 2048 },       // 1024 + 1024 exactly
        { 0xFFFFFC00, 0x432, 0xFFFFFC00, 0x100000400 }, // past 32 bits
    };
    for (const auto& c : cases)
    {
        // roundUpToKilobyte rounds the file size alone, so 2049 becomes 3072 and 1000 becomes
        // 1024.
        EXPECT_EQ (roundUpToKilobyte (c.file), c.bank) << c.file;
        EXPECT_EQ (bankWorkSizeFor (c.file, c.largest), c.work) << c.file << " " << c.largest;
    }
}

TEST (ExpansionSizes, EightSizesOfAMeasuredTarget)
{
    hvtest::FreshReleaseManager manager;
    ContentFolder folder;
    // Pack A has a voice, a kit, a style and a 100-byte arpeggio. Pack B has a voice and a 7-byte
    // pad file.
    Measured m (makePacks ({
        { "A", 3, { { "V", folder.voice ("v", false, 1) } }, { { "K", folder.kit ("k", false, { 36 }) } },
          { { "S", folder.style ("s") } }, { { "Up", folder.text ("up.arp", std::string (100, 'a')) } }, {} },
        { "B", 1, { { "W", folder.voice ("w", true, 2) } }, {}, {}, {}, { { "Pad", folder.text ("p.mpd", std::string (7, 'p')) } } },
    }));
    ASSERT_TRUE (m.built);
    ExpansionSizes sizes;
    ASSERT_TRUE (calculateExpansionSizes (m.bank, m.contents, m.packs, m.errors, sizes));
    EXPECT_THAT (m.errors, IsEmpty());

    const auto image = m.bank.saveToBytes();
    // Each size is compared with the part built separately from the same measurement, so the sizes
    // must equal what an export writes.
    EXPECT_EQ (sizes.bankSize, image.size());
    EXPECT_EQ (sizes.bankSize % 1024, 0u);
    EXPECT_EQ (sizes.parameterSize, m.bank.getParameterAreaSize());
    EXPECT_EQ (sizes.bankWorkSize, bankWorkSizeFor (image.size(), m.bank.getLargestSampleSize()));
    // One 66-byte entry per voice or kit, three here, after 18 leading bytes.
    EXPECT_EQ (sizes.voiceInfoSize, 18u + 66u * 3);
    EXPECT_EQ (sizes.voiceInfoSize, buildVoiceInfoTable (m.contents).size());
    NameTableLayout layout;
    EXPECT_EQ (sizes.nameDataSize, buildNameTableData (m.contents, m.errors, layout).size());
    // The music size is the sum of the three music files' own sizes, without the music part's
    // header or entries.
    EXPECT_EQ (sizes.musicSize, juce::File (m.packs[0]->getCommonGroup (0)->getFiles()[0]->getPath()).getSize() + 100 + 7);
    // Both totals add 32 bytes. The voice part uses the bank image size, while the install size
    // uses the bank work size.
    EXPECT_EQ (sizes.voicePartSize, sizes.bankSize + sizes.voiceInfoSize + sizes.nameDataSize + 32);
    EXPECT_EQ (sizes.installSize, sizes.bankWorkSize + sizes.voiceInfoSize + sizes.nameDataSize + 32);
}

TEST (ExpansionSizes, EveryMissingOrEmptyMusicFileIsReportedAndAllSizesAreZero)
{
    hvtest::FreshReleaseManager manager;
    ContentFolder folder;
    const auto gone1 = folder.file ("gone1.sty"), gone2 = folder.file ("gone2.sty"), empty = folder.text ("e.arp", "");
    Measured m (makePacks ({ { "P", 0, { { "V", folder.voice ("v", false, 1) } }, {},
                               { { "One", gone1 }, { "Here", folder.style ("here") }, { "Two", gone2 } }, { { "Empty", empty } }, {} } }));
    ASSERT_TRUE (m.built);
    ExpansionSizes sizes;
    // Set before the call to show that a failed calculation resets every field.
    sizes.bankSize = 99;
    // Problems are appended after what the list already holds.
    std::vector<juce::String> errors { "before" };
    EXPECT_FALSE (calculateExpansionSizes (m.bank, m.contents, m.packs, errors, sizes));
    // Both missing styles and the empty arpeggio are reported in list order, each through
    // formatExportFileError. The style that exists is not reported.
    EXPECT_THAT (errors, ElementsAre ("before", formatExportFileError ("P", "One", gone1), formatExportFileError ("P", "Two", gone2),
                                      formatExportFileError ("P", "Empty", empty)));
    EXPECT_EQ (sizes, ExpansionSizes());
}

// --- Layout ---------------------------------------------------------------------------------

TEST (ExpansionLayout, PaddingFillsTheLastBlockAndTheCapacityIsChecked)
{
    // The parts plus 32 bytes are rounded up to whole blocks, padding fills the last block, and
    // the capacity is blockSize times blockCount. Traced: 993 + 32 = 1025, the next multiple of
    // 256 is 1280, so the padding is 255, and 1280 is exactly 5 blocks. A zero block size or count
    // gives -1, and too little room gives -2.
    const struct
    {
        const char* what;
        uint64_t parts;
        uint32_t blockSize, blockCount;
        int result;
        uint64_t padding;
    } cases[] = {
        { "parts and 32 fill whole blocks", 992, 256, 4, 0, 0 },
        { "one byte into a block", 993, 256, 8, 0, 255 },
        { "exactly the capacity", 993, 256, 5, 0, 255 },
        { "one byte past the capacity", 993 + 256, 256, 5, -2, 0 },
        { "one block past the capacity", 992, 256, 3, -2, 0 },
        // 32 bits would wrap the sum to 16 and pass.
        { "past 4 GB", 0xFFFFFFF0, 1024, 4 * 1024 * 1024, -2, 0 },
        { "no block size", 10, 0, 4, -1, 0 },
        { "no blocks", 10, 256, 0, -1, 0 },
    };
    for (const auto& c : cases)
    {
        ExpansionLayout layout;
        EXPECT_EQ (layOutExpansion (c.parts, 0, 0, instrument (c.blockSize, c.blockCount), layout), c.result) << c.what;
        EXPECT_EQ (layout.padding, c.padding) << c.what;
        // The music starts after the 204-byte header, the parts and the padding. The 32 bytes
        // count toward the blocks but not toward this offset.
        if (c.result == 0)
            EXPECT_EQ (layout.musicOffset, 204 + c.parts + c.padding) << c.what;
    }
}

TEST (ExpansionHeader, TheHeaderBytesAreTheHandWrittenTable)
{
    ExpansionHeader header;
    header.musicOffset = 0x11223344;
    header.styleBlockOffset = 0x1000;
    header.arpBlockOffset = 0x2000;
    header.padBlockOffset = 0x3000;
    header.bankSize = 0xA0B0C0D0;
    header.voiceInfoSize = 84;
    header.nameTableSize = 200;
    header.blockCount = 3;
    // Fields are little-endian. musicOffset fills bytes 8 to 11 as 44 33 22 11, and the three
    // block offsets follow at 12, 16 and 20.
    Bytes expected { 'E', 'x', 'P', 0, 'V', '0', '1', 0, 0x44, 0x33, 0x22, 0x11, 0, 0x10, 0, 0, 0, 0x20, 0, 0, 0, 0x30, 0, 0 };
    expected.resize (172, 0); // 8 zero bytes, then the device area
    // bankSize, voiceInfoSize and nameTableSize start at 172. blockCount 3 then takes two bytes
    // after 0xFF 0xFF, followed by six 0xFF bytes, and zeros fill the rest up to 204.
    for (uint8_t v : { 0xD0, 0xC0, 0xB0, 0xA0, 84, 0, 0, 0, 200, 0, 0, 0, 0xFF, 0xFF, 3, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF })
        expected.push_back (v);
    expected.resize (204, 0);
    const auto bytes = header.toBytes();
    EXPECT_EQ (Bytes (bytes.begin(), bytes.end()), expected);

    ExpansionHeader read;
    // fromBytes followed by toBytes must give identical bytes, so no field is lost in the round
    // trip.
    ASSERT_TRUE (ExpansionHeader::fromBytes (bytes.data(), read));
    EXPECT_EQ (read.toBytes(), bytes);
}

// --- Build ------------------------------------------------------------------------------------

// A small target: two packs with voices, a kit, a device style, an arpeggio and pad data.
struct SmallTarget
{
    // Pack Strings (LSB 5) has two voices, a three-note kit, a style and an arpeggio. Pack Pads
    // (LSB 2) has one voice and pad data.
    SmallTarget()
        : m (makePacks ({
            { "Strings", 5, { { "Violin", folder.voice ("violin", false, 1) }, { "Cello", folder.voice ("cello", true, 2) } },
              { { "Rock", folder.kit ("rock", false, { 36, 38, 42 }) } }, { { "Waltz", folder.style ("waltz", 600000) } },
              { { "Up", folder.text ("up.arp", "arpeggio") } }, {} },
            { "Pads", 2, { { "Warm", folder.voice ("warm", false, 3) } }, {}, {}, {}, { { "Glass", folder.text ("g.mpd", "pad data") } } },
        }))
    {
    }

    hvtest::FreshReleaseManager manager;
    ContentFolder folder;
    // Members are built in declaration order, so manager and folder exist before m's initializer
    // asks folder to make the files.
    Measured m;
    hvtest::TempDir work;
    // Only a path. The build creates this folder and removes it again.
    juce::String workRoot() const { return work.child ("EXPFILE").getFullPathName(); }
    juce::String output() const { return work.child ("out.mpk").getFullPathName(); }
};

TEST (ExpansionBuild, ASmallTargetRoundTripsThroughTheContainer)
{
    SmallTarget t;
    ASSERT_TRUE (t.m.built);
    // What the build writes as its parts, made separately from the same objects.
    auto bankCopy = t.m.bank;
    bankCopy.setBaseAddress (InstrumentInfo().soundBankBaseAddress);
    const auto bankImage = bankCopy.saveToBytes();
    const auto voiceInfo = buildVoiceInfoTable (t.m.contents);
    std::vector<juce::String> errors;
    NameTableLayout layout;
    const auto names = buildNameTableData (t.m.contents, errors, layout);
    MusicPartBuilder music;
    // The music part is written to the content folder, apart from the build's work folder.
    ASSERT_TRUE (music.build (t.m.packs, t.folder.file ("music.bin")));
    const auto musicImage = readBytes (juce::File (t.folder.file ("music.bin")));

    ASSERT_EQ (t.m.build (t.output(), InstrumentInfo(), t.workRoot()), 0);
    EXPECT_THAT (t.m.errors, IsEmpty());
    EXPECT_FALSE (juce::File (t.workRoot()).exists()); // removed again

    SplitParts parts (t.output(), t.work.child ("split"));
    ASSERT_TRUE (parts.ok);
    // Each split part must equal the separately built one byte for byte.
    EXPECT_EQ (parts.bank, bankImage);
    EXPECT_EQ (parts.voiceInfo, voiceInfo);
    EXPECT_EQ (parts.names, names);
    EXPECT_EQ (parts.music, musicImage);

    // The voice-info table and every name block read back to their sources.
    std::vector<VoiceInfoEntry> entries;
    ASSERT_TRUE (readVoiceInfoTable (parts.voiceInfo, entries));
    EXPECT_EQ (entries, voiceInfoEntries (t.m.contents));
    const auto sources = nameTableSources (t.m.contents);
    const auto file = readBytes (juce::File (t.output()));
    const uint64_t v = parts.bank.size(), tt = parts.voiceInfo.size();
    // The first name block sits at 32 in the name data. The header stores each other block as its
    // name-data offset plus the bank and voice-info sizes plus 224, so subtracting those gives the
    // offsets back.
    const uint32_t blockOffsets[] = { 32, u32At (file, 12) - uint32_t (v + tt + 224), u32At (file, 16) - uint32_t (v + tt + 224),
                                      u32At (file, 20) - uint32_t (v + tt + 224) };
    for (size_t b = 0; b < 4; ++b)
    {
        NameBlock read;
        ASSERT_TRUE (readVoiceNameBlock (parts.names, blockOffsets[b], read)) << b;
        EXPECT_EQ (read.blockName, sources[b].blockName);
        EXPECT_EQ (read.names, sources[b].names) << b;
        EXPECT_EQ (read.groupNames, sources[b].groupNames) << b;
        EXPECT_EQ (read.groupRanges, sources[b].groupRanges) << b;
    }

    // The bank loads, with every voice under 111 and the kit under 110 with its pack's LSB.
    QRN_SoundBank_R8 loaded;
    // A positive result counts as loaded.
    ASSERT_GT (loaded.loadFromBytes (parts.bank), 0);
    EXPECT_EQ (loaded.getName(), "UserVoice");
    EXPECT_NE (loaded.findProgramEntry (0, 111, 5), nullptr);
    EXPECT_NE (loaded.findProgramEntry (1, 111, 5), nullptr);
    EXPECT_NE (loaded.findProgramEntry (0, 111, 2), nullptr);
    EXPECT_EQ (loaded.findProgramEntry (0, 110, 5), nullptr);
    ASSERT_NE (loaded.findInstrument (0, 110, 5), nullptr);
    EXPECT_EQ (loaded.findInstrument (0, 110, 5)->startNote, 36);
    EXPECT_EQ (loaded.findInstrument (0, 110, 5)->endNote, 43);

    // A second export from the same measurement gives the same file.
    const auto again = t.work.child ("again.mpk").getFullPathName();
    ASSERT_EQ (t.m.build (again, InstrumentInfo(), t.workRoot()), 0);
    EXPECT_EQ (readBytes (juce::File (again)), file);

    // The export let go of the buffer's samples: the contents make no second
    // bank (it would play nothing), a fresh load does.
    QRN_SoundBank_R8 second;
    EXPECT_FALSE (buildExpansionSoundBank (second, t.m.contents));
    Measured reloaded (t.m.packs);
    ASSERT_TRUE (reloaded.built);
    // A new measurement of the same packs, given the same base address, reproduces the exported
    // bank image.
    reloaded.bank.setBaseAddress (InstrumentInfo().soundBankBaseAddress);
    EXPECT_EQ (reloaded.bank.saveToBytes(), parts.bank);
}

TEST (ExpansionBuild, TheHeaderOfASmallExportIsTheHandWrittenOne)
{
    SmallTarget t;
    ASSERT_TRUE (t.m.built);
    // 16 blocks of 4 KiB.
    ASSERT_EQ (t.m.build (t.output(), instrument (4096, 16), t.workRoot()), 0);
    const auto file = readBytes (juce::File (t.output()));
    SplitParts parts (t.output(), t.work.child ("split"));
    ASSERT_TRUE (parts.ok);
    // The split part sizes. Four voice-info entries here, for three voices and one kit.
    const auto v = (uint32_t) parts.bank.size(), tt = (uint32_t) parts.voiceInfo.size(), n = (uint32_t) parts.names.size();
    EXPECT_EQ (tt, 18u + 66 * 4);
    // Padding fills up the last 4096-byte block after the parts and 32 bytes.
    const uint32_t padding = 4096 - (v + tt + n + 32) % 4096;
    NameTableLayout layout;
    std::vector<juce::String> errors;
    // Only the layout is needed, for the block offsets in the expected header.
    buildNameTableData (t.m.contents, errors, layout);

    Bytes expected { 'E', 'x', 'P', 0, 'V', '0', '1', 0 };
    // musicOffset comes first, then each block offset as its name-data offset plus v + tt + 224,
    // then two zero words.
    for (uint32_t value : { 204 + v + tt + n + padding, layout.styleOffset + v + tt + 224, layout.arpOffset + v + tt + 224,
                            layout.padOffset + v + tt + 224, 0u, 0u })
        put32 (expected, value);
    expected.resize (172, 0);
    for (uint32_t value : { v, tt, n, 0x0004FFFFu, 0xFFFFFFFFu }) // the marker 0xFFFF, then 4 blocks with entries
        put32 (expected, value);
    expected.push_back (0xFF);
    expected.push_back (0xFF);
    expected.resize (204, 0);
    EXPECT_EQ (slice (file, 0, 204), expected);
    // Zero padding, then the music part.
    const auto musicOffset = u32At (file, 8);
    // The gap between the name data and musicOffset holds only zero bytes, and the music part runs
    // to the end of the file.
    EXPECT_EQ (slice (file, 204 + v + tt + n, padding), Bytes (padding, 0));
    EXPECT_EQ (file.size(), musicOffset + parts.music.size());
}

TEST (ExpansionBuild, ExactlyTheCapacityIsAcceptedAndOneByteMoreIsNot)
{
    SmallTarget t;
    ASSERT_TRUE (t.m.built);
    // Measure the parts once with a roomy keyboard.
    ASSERT_EQ (t.m.build (t.output(), InstrumentInfo(), t.workRoot()), 0);
    SplitParts parts (t.output(), t.work.child ("split"));
    ASSERT_TRUE (parts.ok);
    // s is the bank, voice info and name data together, taken from a first build.
    const auto s = uint32_t (parts.bank.size() + parts.voiceInfo.size() + parts.names.size());

    // One block exactly the parts and 32: no padding, the music right after "Name.bin".
    const auto exact = t.work.child ("exact.mpk").getFullPathName();
    // One block of exactly s + 32 bytes leaves no padding, so musicOffset is 204 + s.
    ASSERT_EQ (t.m.build (exact, instrument (s + 32, 1), t.workRoot()), 0);
    const auto file = readBytes (juce::File (exact));
    EXPECT_EQ (u32At (file, 8), 204 + s);
    EXPECT_EQ (file.size(), 204 + s + parts.music.size());

    // Two blocks of (s + 32) / 2 when even: still exact.
    // One byte short: -2, no file, and an earlier file at the output stays.
    const auto none = t.work.child ("none.mpk").getFullPathName();
    // One byte less of capacity gives -2 and creates no file.
    EXPECT_EQ (t.m.build (none, instrument (s + 31, 1), t.workRoot()), -2);
    EXPECT_FALSE (juce::File (none).exists());
    // Over an existing file, the failed build leaves the earlier bytes unchanged. A capacity
    // failure adds no problem line and still removes the work folder.
    EXPECT_EQ (t.m.build (exact, instrument (s + 31, 1), t.workRoot()), -2);
    EXPECT_EQ (readBytes (juce::File (exact)), file);
    EXPECT_THAT (t.m.errors, IsEmpty());
    EXPECT_FALSE (juce::File (t.workRoot()).exists());
}

TEST (ExpansionBuild, AnEarlierWorkFolderIsRemovedFirst)
{
    SmallTarget t;
    ASSERT_TRUE (t.m.built);
    // Even with a leftover file in the work root, the build succeeds and the whole folder is gone
    // afterwards.
    hvtest::writeText (juce::File (t.workRoot()).getChildFile ("left/over.txt"), "old");
    ASSERT_EQ (t.m.build (t.output(), InstrumentInfo(), t.workRoot()), 0);
    EXPECT_FALSE (juce::File (t.workRoot()).exists());
}

TEST (ExpansionBuild, EveryFailedStepGivesMinusOneWithAProblemLineAndKeepsTheOldFile)
{
    SmallTarget t;
    ASSERT_TRUE (t.m.built);
    // Each case keeps this text at the output, showing that a failed build never replaces it.
    hvtest::writeText (juce::File (t.output()), "old expansion");

    // The work folder cannot be made: a file stands where its parent would be.
    hvtest::writeText (t.work.child ("blocked"), "file");
    // The work root would lie below a regular file, so creating it fails.
    const auto blocked = t.work.child ("blocked").getChildFile ("EXPFILE").getFullPathName();
    EXPECT_EQ (t.m.build (t.output(), InstrumentInfo(), blocked), -1);
    ASSERT_THAT (t.m.errors, SizeIs (1));
    EXPECT_TRUE (t.m.errors[0].startsWith ("The work folder cannot be created")) << t.m.errors[0];
    EXPECT_EQ (hvtest::readText (juce::File (t.output())), "old expansion");

    // The output cannot be written: a folder stands there.
    t.m.errors.clear();
    const auto folderOutput = t.work.child ("folder.mpk");
    // A folder at the output path cannot be replaced by the file. The work folder is still removed
    // afterwards.
    folderOutput.createDirectory();
    EXPECT_EQ (t.m.build (folderOutput.getFullPathName(), InstrumentInfo(), t.workRoot()), -1);
    ASSERT_THAT (t.m.errors, SizeIs (1));
    EXPECT_TRUE (t.m.errors[0].startsWith ("The expansion file cannot be written")) << t.m.errors[0];
    EXPECT_FALSE (juce::File (t.workRoot()).exists());

    // A music file gone since the measurement.
    t.m.errors.clear();
    // A file of the first pack is deleted after the measurement, so the music part fails only at
    // write time.
    juce::File (t.m.packs[0]->getCommonGroup (1)->getFiles()[0]->getPath()).deleteFile();
    EXPECT_EQ (t.m.build (t.output(), InstrumentInfo(), t.workRoot()), -1);
    ASSERT_THAT (t.m.errors, SizeIs (1));
    EXPECT_TRUE (t.m.errors[0].startsWith ("The music part cannot be written")) << t.m.errors[0];
    EXPECT_EQ (hvtest::readText (juce::File (t.output())), "old expansion");

    // A bank that cannot be laid out (a record naming no sample of the bank).
    t.m.errors.clear();
    QRN_SoundBank_R8 broken;
    auto block = std::make_shared<QRN_Parameter_R8>();
    InstrumentSplitRecord record;
    record.setDefaults();
    record.setSample (std::make_shared<QRN_Sample>());
    block->appendRecord (record);
    broken.addInstrumentToProgram (0, 111 * 128, block, true);
    // buildExpansionFile is called directly so this bank replaces the measured one while the packs
    // and contents stay the same.
    EXPECT_EQ (buildExpansionFile (t.m.packs, InstrumentInfo(), t.output(), t.m.errors, broken, t.m.contents, t.workRoot()), -1);
    ASSERT_THAT (t.m.errors, SizeIs (1));
    EXPECT_TRUE (t.m.errors[0].startsWith ("The sound bank cannot be written")) << t.m.errors[0];
    EXPECT_EQ (hvtest::readText (juce::File (t.output())), "old expansion");
}

TEST (ExpansionBuild, AnOutputInAWorkFolderIsRefusedBeforeAnythingIsDeletedAlsoThroughALink)
{
    SmallTarget t;
    ASSERT_TRUE (t.m.built);
    // Links to the work folder, which is made only when the build starts.
    const auto link = [&t] (const juce::String& target, const char* name) {
        // The links are made before their targets exist, so they dangle until a build creates the
        // work folder. The refusal must see through them anyway.
        EXPECT_EQ (::symlink (target.toRawUTF8(), t.work.child (name).getFullPathName().toRawUTF8()), 0) << name;
        return t.work.child (name).getFullPathName();
    };
    const auto intoWork = link (t.workRoot(), "into");
    const auto fileLink = link (t.workRoot() + "/out.mpk", "out-link.mpk");
    hvtest::writeText (juce::File (t.output()), "old expansion");
    const auto before = hvtest::treeOf (t.work.file());

    // Four outputs: through the folder link, through the file link, directly in the work root, and
    // inside the application's temporary merge folder.
    for (const auto& output : { intoWork + "/out.mpk", fileLink, t.workRoot() + "/out.mpk",
                                juce::File (AppFolders::get().TempMergeFolder).getChildFile ("x.mpk").getFullPathName() })
    {
        t.m.errors.clear();
        // The output is refused before the work folder is made or anything is removed, so -1 comes
        // with exactly one problem line.
        EXPECT_EQ (t.m.build (output, InstrumentInfo(), t.workRoot()), -1) << output;
        ASSERT_THAT (t.m.errors, SizeIs (1)) << output;
        EXPECT_TRUE (t.m.errors[0].startsWith ("The expansion file cannot be written into a work folder")) << t.m.errors[0];
        EXPECT_FALSE (juce::File (t.workRoot()).exists()) << output;
        // The whole temporary tree, old output included, is unchanged.
        EXPECT_EQ (hvtest::treeOf (t.work.file()), before) << output;
    }
    // The measurement is still whole: the same build to a plain place succeeds.
    t.m.errors.clear();
    EXPECT_EQ (t.m.build (t.output(), InstrumentInfo(), t.workRoot()), 0);
    EXPECT_THAT (t.m.errors, IsEmpty());
}

TEST (ExpansionBuild, APlainMidiStyleStopsTheExportWithItsMessage)
{
    hvtest::FreshReleaseManager manager;
    ContentFolder folder;
    // A style given as plain MIDI data. The measurement accepts it, and only the export rejects
    // it.
    const auto plain = folder.midiStyle ("plain");
    Measured m (makePacks ({ { "P", 0, { { "V", folder.voice ("v", false, 1) } }, {}, { { "Plain", plain } }, {}, {} } }));
    ASSERT_TRUE (m.built);
    hvtest::TempDir work;
    const auto output = work.child ("out.mpk").getFullPathName();
    // The build fails with the file's own export error and leaves no output file.
    EXPECT_EQ (m.build (output, InstrumentInfo(), work.child ("w").getFullPathName()), -1);
    EXPECT_THAT (m.errors, ElementsAre (formatExportFileError ("P", "Plain", plain)));
    EXPECT_FALSE (juce::File (output).exists());
}

// --- Container and splitter --------------------------------------------------------------------

struct PartFolder
{
    // Four part files of 10, 3, 6 and 14 bytes at the paths makeReleaseWorkPaths gives.
    PartFolder()
    {
        paths = makeReleaseWorkPaths (dir.child ("parts").getFullPathName());
        juce::File (paths.root).createDirectory();
        write (paths.bank, "BANK-bytes");
        write (paths.voiceInfo, "TAB");
        write (paths.nameTable, "NAMES!");
        write (paths.music, "the music part");
    }
    static void write (const juce::String& path, const std::string& text) { hvtest::writeText (juce::File (path), text); }
    // The sizes match those files, so the three parts take 19 bytes and the music starts at 204 +
    // 19 + padding.
    ExpansionHeader header (uint32_t padding) const
    {
        ExpansionHeader h;
        h.bankSize = 10;
        h.voiceInfoSize = 3;
        h.nameTableSize = 6;
        h.musicOffset = 204 + 19 + padding;
        return h;
    }

    hvtest::TempDir dir;
    ExpansionWorkPaths paths;
};

TEST (ExpansionContainer, PartsFollowTheHeaderWithZeroPaddingAndSplitBack)
{
    PartFolder f;
    const auto output = f.dir.child ("x.mpk").getFullPathName();
    ASSERT_TRUE (writeExpansionContainer (f.paths, f.header (5), output));
    const auto file = readBytes (juce::File (output));
    const auto header = f.header (5).toBytes();
    EXPECT_EQ (slice (file, 0, 204), Bytes (header.begin(), header.end()));
    // The header comes first, then the three parts back to back, then padding zero bytes, then the
    // music.
    EXPECT_EQ (std::string (file.begin() + 204, file.end()), std::string ("BANK-bytesTABNAMES!") + std::string (5, '\0') + "the music part");

    const auto back = makeReleaseWorkPaths (f.dir.child ("back").getFullPathName());
    // Splitting writes the four parts below a fresh root, and each must equal the file it came
    // from.
    ASSERT_TRUE (splitExpansionFile (output, back));
    for (const auto& [written, split] : { std::pair { f.paths.bank, back.bank }, { f.paths.voiceInfo, back.voiceInfo },
                                          { f.paths.nameTable, back.nameTable }, { f.paths.music, back.music } })
        EXPECT_EQ (readBytes (juce::File (split)), readBytes (juce::File (written))) << split;
}

TEST (ExpansionContainer, APartOfAnotherSizeThanTheHeaderSaysFailsAndKeepsTheOldFile)
{
    PartFolder f;
    const auto output = f.dir.child ("x.mpk").getFullPathName();
    hvtest::writeText (juce::File (output), "old");
    // Each of three headers disagrees with the files: voice info one byte longer than its 3-byte
    // file, a music offset one byte inside the name data, and then a deleted music file.
    auto longer = f.header (0);
    longer.voiceInfoSize = 4;
    longer.musicOffset += 1;
    EXPECT_FALSE (writeExpansionContainer (f.paths, longer, output));
    auto before = f.header (0);
    before.musicOffset -= 1; // inside "Name.bin"
    EXPECT_FALSE (writeExpansionContainer (f.paths, before, output));
    juce::File (f.paths.music).deleteFile();
    EXPECT_FALSE (writeExpansionContainer (f.paths, f.header (0), output));
    // After all three failures the output still holds its old text.
    EXPECT_EQ (hvtest::readText (juce::File (output)), "old");
}

// Builds a 204-byte header with the given sizes, overwrites its three version bytes at offset 4,
// and pads with 0x33 bytes up to total, never below 204.
Bytes containerWith (uint32_t bank, uint32_t info, uint32_t names, uint32_t music, size_t total, const char* version = "V01")
{
    ExpansionHeader h;
    h.bankSize = bank;
    h.voiceInfoSize = info;
    h.nameTableSize = names;
    h.musicOffset = music;
    const auto head = h.toBytes();
    Bytes b (head.begin(), head.end());
    std::memcpy (b.data() + 4, version, 3);
    b.resize (std::max<size_t> (total, 204), 0x33);
    return b;
}

TEST (ExpansionSplit, EveryPartMustLieInsideTheFileAfterTheOnesBefore)
{
    using Problem = ExpansionFileProblem;
    // A file shorter than 204 bytes is cutShort when its bytes agree with a valid header and
    // notExpansionFile when they do not. An empty file counts as cutShort.
    const struct
    {
        const char* what;
        Bytes bytes;
        Problem problem;
    } cases[] = {
        { "a well-formed file", containerWith (10, 3, 6, 204 + 19, 204 + 19 + 1), Problem::none },
        { "padding before the music", containerWith (10, 3, 6, 204 + 30, 204 + 31), Problem::none },
        { "empty parts", containerWith (0, 0, 0, 204, 205), Problem::none },
        { "203 bytes", slice (containerWith (0, 0, 0, 204, 205), 0, 203), Problem::cutShort },
        { "2 bytes of the magic", slice (containerWith (0, 0, 0, 204, 205), 0, 2), Problem::cutShort },
        { "an empty file", {}, Problem::cutShort },
        { "203 other bytes", Bytes (203, 'x'), Problem::notExpansionFile },
        { "another magic", Bytes (300, 'x'), Problem::notExpansionFile },
        { "another version", containerWith (0, 0, 0, 204, 205, "V02"), Problem::notExpansionFile },
        { "a bank past the end", containerWith (100, 0, 0, 304, 300), Problem::cutShort },
        { "names past the end", containerWith (10, 3, 100, 204 + 113, 300), Problem::cutShort },
        { "names past the end and over the music", containerWith (10, 3, 100, 204 + 19, 300), Problem::partOutside },
        { "a bank over the music", containerWith (100, 0, 0, 204, 300), Problem::partOutside },
        { "sizes that wrap 32 bits", containerWith (0xFFFFFFFF, 0xFFFFFFFF, 0x60, 204, 300), Problem::partOutside },
        { "music inside the header", containerWith (0, 0, 0, 100, 300), Problem::partOutside },
        { "music inside the name tables", containerWith (10, 3, 6, 204 + 18, 300), Problem::partOutside },
        { "music at the end", containerWith (10, 3, 6, 300, 300), Problem::cutShort },
        { "music past the end", containerWith (10, 3, 6, 0xFFFFFFFF, 300), Problem::cutShort },
    };
    // A part that runs past the end is cutShort when it stops before the music, and partOutside
    // when it overlaps the music or the music sits inside the header. Sizes are summed without
    // 32-bit wrap. The music must have at least one byte, so an offset equal to the file size is
    // cutShort.
    for (const auto& c : cases)
    {
        hvtest::TempDir dir;
        const auto input = dir.child ("in.mpk");
        ASSERT_TRUE (writeFileBytes (input.getFullPathName(), c.bytes.data(), c.bytes.size())) << c.what;
        const auto paths = makeReleaseWorkPaths (dir.child ("w").getFullPathName());
        // It starts as notWritten, so the check shows that splitExpansionFile sets the problem on
        // success too.
        auto problem = Problem::notWritten;
        EXPECT_EQ (splitExpansionFile (input.getFullPathName(), paths, &problem), c.problem == Problem::none) << c.what;
        EXPECT_EQ (problem, c.problem) << c.what;
        // On success the music part is everything from musicOffset to the end, which is 1 byte in
        // the first case.
        if (c.problem == Problem::none)
            EXPECT_EQ (juce::File (paths.music).getSize(), (int64_t) c.bytes.size() - (int64_t) u32At (c.bytes, 8)) << c.what;
        else
            EXPECT_FALSE (juce::File (paths.bank).exists()) << c.what << ": nothing is copied before every check passed";
    }
}

TEST (ExpansionSplit, OnlyARegularFileThatIsThereIsOpened)
{
    hvtest::TempDir dir;
    const auto pipe = dir.child ("pipe.mpk");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    dir.child ("folder.mpk").createDirectory();
    // A named pipe, a device and a folder are each notPlainFile. A path that does not exist, or an
    // empty one, is missing.
    const struct
    {
        juce::String path;
        ExpansionFileProblem problem;
    } cases[] = {
        { pipe.getFullPathName(), ExpansionFileProblem::notPlainFile },
        { "/dev/zero", ExpansionFileProblem::notPlainFile },
        { dir.child ("folder.mpk").getFullPathName(), ExpansionFileProblem::notPlainFile },
        { dir.child ("missing.mpk").getFullPathName(), ExpansionFileProblem::missing },
        { {}, ExpansionFileProblem::missing },
    };
    for (const auto& c : cases)
    {
        // On a thread of its own, so that an open that hangs fails the test instead of the run.
        const auto work = makeReleaseWorkPaths (dir.child ("w").getFullPathName());
        auto splits = std::make_shared<std::promise<ExpansionFileProblem>>();
        auto answered = splits->get_future();
        // Path, work and the shared promise are copied into the detached thread, so a hung open
        // touches nothing owned by the loop.
        std::thread ([path = c.path, work, splits] {
            auto problem = ExpansionFileProblem::none;
            splitExpansionFile (path, work, &problem);
            splits->set_value (problem);
        }).detach();
        ASSERT_EQ (answered.wait_for (std::chrono::seconds (20)), std::future_status::ready) << c.path << " blocked the split";
        EXPECT_EQ (answered.get(), c.problem) << c.path;
    }
}

TEST (ExpansionWorkPaths, SixPathsBelowTheRootAndNothingCreated)
{
    hvtest::TempDir dir;
    const auto root = dir.child ("EXPFILE").getFullPathName();
    // Only builds path strings below root. The folder and files come into being when something
    // writes them.
    const auto paths = makeReleaseWorkPaths (root);
    EXPECT_EQ (paths.root, root);
    EXPECT_EQ (paths.bank, root + "/Voc");
    EXPECT_EQ (paths.voiceInfo, root + "/Tab.bin");
    EXPECT_EQ (paths.nameTable, root + "/Name.bin");
    EXPECT_EQ (paths.music, root + "/BIN");
    EXPECT_EQ (paths.musicFiles, root + "/music");
    EXPECT_FALSE (juce::File (root).exists());
}

// --- Voices converted from a real SoundFont ------------------------------------------------------

TEST (ExpansionBuild, VoicesConvertedFromARealSoundFontExportTheSameWay)
{
    const juce::File bankFile ("/usr/share/sounds/sf2/TimGM6mb.sf2");
    // Skipped when the system SoundFont is not installed.
    if (! bankFile.existsAsFile())
        GTEST_SKIP() << "timgm6mb-soundfont is not installed";
    hvtest::FreshReleaseManager manager;
    hvtest::TempDir dir;
    ConvertedFileLists lists;
    // Converts the SoundFont into voice and kit files and lists them by group.
    const auto report = convertSoundFontToSoundBank (lists, bankFile.getFullPathName(), dir.child ("conv").getFullPathName());
    ASSERT_TRUE (report.succeeded()) << report.error;
    const auto& voices = *lists.at (VoiceGroupName);
    const auto& kits = *lists.at (KitGroupName);
    ASSERT_GE (voices.size(), 20u);
    ASSERT_GE (kits.size(), 1u);

    // Two packs: the first ten voices with every kit, and the next ten voices.
    PackSpec first { "GM A", 9, {}, {}, {}, {}, {} }, second { "GM B", 3, {}, {}, {}, {}, {} };
    size_t i = 0;
    for (const auto& [name, path] : voices)
    {
        // The post-increment sends the first ten voices to first and the next ten to second, with
        // names cut to 40 characters.
        if (i >= 20)
            break;
        (i++ < 10 ? first : second).voices.push_back ({ juce::String (name).substring (0, 40), juce::String (path) });
    }
    for (const auto& [name, path] : kits)
        first.kits.push_back ({ juce::String (name).substring (0, 40), juce::String (path) });
    Measured m (makePacks ({ first, second }));
    ASSERT_THAT (m.errors, IsEmpty());
    ASSERT_TRUE (m.built);
    const auto output = dir.child ("gm.mpk").getFullPathName();
    ASSERT_EQ (m.build (output, InstrumentInfo(), dir.child ("work").getFullPathName()), 0) << m.errors.size();

    SplitParts parts (output, dir.child ("split"));
    ASSERT_TRUE (parts.ok);
    std::vector<VoiceInfoEntry> entries;
    ASSERT_TRUE (readVoiceInfoTable (parts.voiceInfo, entries));
    // One voice-info entry per voice and per kit.
    EXPECT_EQ (entries.size(), 20 + kits.size());
    QRN_SoundBank_R8 loaded;
    ASSERT_GT (loaded.loadFromBytes (parts.bank), 0);
    for (int program = 0; program < 10; ++program)
    {
        // Programs 0 to 9 are filled under LSB 9 and under LSB 3, one set per pack.
        EXPECT_NE (loaded.findProgramEntry (program, 111, 9), nullptr) << program;
        EXPECT_NE (loaded.findProgramEntry (program, 111, 3), nullptr) << program;
    }
    for (int program = 0; program < (int) kits.size(); ++program)
        EXPECT_NE (loaded.findInstrument (program, 110, 9), nullptr) << program;
    NameBlock preset;
    // The first name block starts at 32 in the name data.
    ASSERT_TRUE (readVoiceNameBlock (parts.names, 32, preset));
    EXPECT_EQ (preset.names.size(), 20 + kits.size());
    // Group names come in ascending LSB order, so "GM B" (3) precedes "GM A" (9).
    EXPECT_THAT (preset.groupNames, ElementsAre ("GM B", "GM A"));
}
} // namespace
