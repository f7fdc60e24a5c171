/*
 * Checks the instrument-information file format against a hand-written 148-byte fixture: the
 * writer must produce it byte for byte, and reading it must give back the same record. Further
 * cases cover the default record, a set of malformed inputs that must each be refused while the
 * previously read record stays unchanged, capacities computed as block size times block count in
 * 64 bits, refusal of missing paths, folders and empty paths, and the trailing bytes after the
 * check byte, which are not checked.
 */
#include "release/model/InstrumentInfo.h"

#include "release/model/ReleaseTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace hvtest;

namespace
{
// Written by hand from the layout: every record byte complemented, the check
// byte (sum 0x6E of the 140 bytes, exclusive-or 0x5A), seven zero bytes.
// Model "HV-61", second text "EU", text "Halvane test", default values.
const std::vector<uint8_t> fixture {
    0xBB, 0x9A, 0x89, 0xFF, 0xB7, 0x9E, 0x93, 0x89, 0x9E, 0x91, 0x9A, 0xDF, 0x8B, 0x9A, 0x8C, 0x8B, // "Dev", text
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xB7, 0xA9, 0xD2, 0xC9, 0xCE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, // 36: "HV-61"
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xBA, 0xAA, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, // 68: "EU"
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFD, 0xFF, 0xFF, 0xF7, 0xFF, 0xFF, // 104: 0x20000, 2048
    0xFF, 0xFF, 0x6F, 0xFF, 0xFF, 0xFF, 0x0F, 0xFF, 0xDF, 0xFF, 0xFF, 0xAF, 0x7F, 0xFF, 0xFF, 0xFD, // limits, base, KiB
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x34, 0x00, 0x00, 0x00, // 140: check byte
    0x00, 0x00, 0x00, 0x00,
};

// Starts from the default record and copies each text to the start of its array; the rest of each
// array stays as defaultInstrumentRecord leaves it.
InstrumentRecord fixtureRecord()
{
    auto record = defaultInstrumentRecord();
    const std::string text = "Halvane test", model = "HV-61", second = "EU";
    std::copy (text.begin(), text.end(), record.text.begin());
    std::copy (model.begin(), model.end(), record.modelName.begin());
    std::copy (second.begin(), second.end(), record.secondText.begin());
    return record;
}

// A correct file whose record bytes `change` alters (the check byte follows).
std::vector<uint8_t> fileWith (const std::function<void (InstrumentRecord&)>& change)
{
    // The change is applied before serialising, so the check byte is recomputed and only the
    // changed field can make the file invalid.
    auto record = fixtureRecord();
    change (record);
    return instrumentInfoFileBytes (record);
}

std::string asText (const std::vector<uint8_t>& bytes) { return std::string (bytes.begin(), bytes.end()); }

TEST (InstrumentInfoFile, HandWrittenFileIsWhatTheWriterWrites)
{
    // Compares three ways: the serialised bytes, the file written to disk, and the record read
    // back. The capacity 268435456 is 0x20000 × 2048, from the fixture's block fields.
    EXPECT_EQ (instrumentInfoFileBytes (fixtureRecord()), fixture);

    TempDir dir;
    ASSERT_TRUE (writeInstrumentInfoFile (pathOf (dir.child ("k.mif")), fixtureRecord()));
    EXPECT_EQ (readText (dir.child ("k.mif")), asText (fixture));

    InstrumentInfo info;
    ASSERT_TRUE (info.readFromFile (pathOf (dir.child ("k.mif"))));
    EXPECT_EQ (static_cast<const InstrumentRecord&> (info), fixtureRecord());
    EXPECT_EQ (info.getModelName(), "HV-61");
    EXPECT_EQ (info.getSecondText(), "EU");
    EXPECT_EQ (info.capacity, 268435456u);
}

TEST (InstrumentInfoFile, TheDefaultRecord)
{
    const InstrumentInfo info;
    EXPECT_EQ (info.capacity, 268435456u);
    // Limits are stored in KiB; × 1024 gives 128 KiB for a file and 512 KiB for the name table.
    EXPECT_EQ (info.fileLimitKb * 1024, 131072);
    EXPECT_EQ (info.nameTableLimitKb * 1024, 524288);
    EXPECT_EQ (info.soundBankBaseAddress, 0x50000020u);
    EXPECT_EQ (info.voiceParameterLimit, 9437184u);
    EXPECT_EQ (info.musicDataLimit, 15728640u);
    EXPECT_TRUE (info.hasMagic());
    EXPECT_EQ (info.getModelName(), "");
    EXPECT_EQ (static_cast<const InstrumentRecord&> (info), defaultInstrumentRecord());
}

struct RefusedCase
{
    const char* name;
    std::function<std::vector<uint8_t>()> bytes;
};

class InstrumentInfoRefusal : public ::testing::TestWithParam<RefusedCase>
{
};

TEST_P (InstrumentInfoRefusal, KeepsThePreviousRecord)
{
    TempDir dir;
    InstrumentInfo info;
    const auto other = fileWith ([] (InstrumentRecord& r) {
        r.flashBlockCount = 1024;
        r.modelName[0] = 'X';
    });
    ASSERT_TRUE (info.readFromBytes (other.data(), other.size()));
    const auto before = info;

    const auto bytes = GetParam().bytes();
    dir.child ("k.mif").replaceWithData (bytes.data(), bytes.size());
    EXPECT_FALSE (info.readFromFile (pathOf (dir.child ("k.mif"))));
    EXPECT_FALSE (info.readFromBytes (bytes.data(), bytes.size()));
    EXPECT_EQ (info, before);
    // 134217728 is 0x20000 × 1024, so the capacity is still the one derived from the earlier
    // record.
    EXPECT_EQ (info.capacity, 134217728u);
}

// The cases are one byte short or long, the check byte one high or low, byte 40 flipped without
// updating the check byte, changed magic bytes, and a block count or block size of zero.
INSTANTIATE_TEST_SUITE_P (
    Cases, InstrumentInfoRefusal,
    ::testing::Values (
        RefusedCase { "OneByteShort", [] { return std::vector<uint8_t> (fixture.begin(), fixture.end() - 1); } },
        RefusedCase { "OneByteLong",
                      [] {
                          auto b = fixture;
                          b.push_back (0);
                          return b;
                      } },
        RefusedCase { "CheckByteOneHigh",
                      [] {
                          auto b = fixture;
                          ++b[140];
                          return b;
                      } },
        RefusedCase { "CheckByteOneLow",
                      [] {
                          auto b = fixture;
                          --b[140];
                          return b;
                      } },
        RefusedCase { "AChangedByteWithTheOldCheckByte",
                      [] {
                          auto b = fixture;
                          b[40] ^= 0x01;
                          return b;
                      } },
        RefusedCase { "MagicWithoutItsZero", [] { return fileWith ([] (InstrumentRecord& r) { r.magic[3] = 1; }); } },
        RefusedCase { "OtherMagic", [] { return fileWith ([] (InstrumentRecord& r) { r.magic[0] = 'd'; }); } },
        RefusedCase { "NoBlocks", [] { return fileWith ([] (InstrumentRecord& r) { r.flashBlockCount = 0; }); } },
        RefusedCase { "EmptyBlocks", [] { return fileWith ([] (InstrumentRecord& r) { r.flashBlockSize = 0; }); } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (InstrumentInfoFile, CapacitiesOf4GiBAndMoreAreKeptWhole)
{
    // 0x10000 × 0x10000 = 2^32, and 0xFFFFFFFF squared = 0xFFFFFFFE00000001; both need all 64
    // bits, while 1 × 1 checks the smallest case.
    for (const auto& [size, count, capacity] : std::vector<std::tuple<uint32_t, uint32_t, uint64_t>> {
             { 0x10000, 0x10000, 4294967296ull },
             { 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFE00000001ull },
             { 0x20000, 0x8000, 4294967296ull },
             { 1, 1, 1 } })
    {
        // Structured bindings cannot be captured by name in a C++17 lambda, so they are copied
        // through init-captures.
        const auto bytes = fileWith ([size = size, count = count] (InstrumentRecord& r) {
            r.flashBlockSize = size;
            r.flashBlockCount = count;
        });
        InstrumentInfo info;
        ASSERT_TRUE (info.readFromBytes (bytes.data(), bytes.size())) << size << " x " << count;
        EXPECT_EQ (info.capacity, capacity);
    }
}

TEST (InstrumentInfoFile, MissingFilesAndFoldersAreRefused)
{
    TempDir dir;
    InstrumentInfo info;
    EXPECT_FALSE (info.readFromFile (pathOf (dir.child ("missing.mif"))));
    EXPECT_FALSE (info.readFromFile (pathOf (dir.file())));
    // An empty path is refused like a missing file or a folder, and `info` stays equal to a
    // default InstrumentInfo.
    EXPECT_FALSE (info.readFromFile (""));
    EXPECT_EQ (info, InstrumentInfo());
}

TEST (InstrumentInfoFile, TheUnreadTailDoesNotMatter)
{
    auto bytes = fixture;
    // Everything after the check byte is set to 0xEE, yet the read succeeds and writing back gives
    // the fixture with its zero tail, so those bytes are neither checked nor kept.
    std::fill (bytes.begin() + 141, bytes.end(), uint8_t (0xEE));
    InstrumentInfo info;
    ASSERT_TRUE (info.readFromBytes (bytes.data(), bytes.size()));
    EXPECT_EQ (instrumentInfoFileBytes (info), fixture);
}
} // namespace
