// The export page's keyboard history and capacity rules: the order and trim of
// the history, where an import lands (always one plain name in the device
// folder), the checked copy, and the four capacity predicates at their edges.
#include "release/model/InstrumentInfoHistory.h"

#include "release/model/InstrumentInfoFixtures.h"
#include "release/model/ReleaseTestSupport.h"

#include <gtest/gtest.h>

using namespace hvtest;

namespace
{
// Reduces paths to bare names without folder or ".mif", so the expected orders can be written as
// short names.
std::vector<juce::String> namesOf (const std::vector<juce::String>& paths)
{
    std::vector<juce::String> names;
    for (const auto& p : paths)
        names.push_back (juce::File (p).getFileNameWithoutExtension());
    return names;
}

// Counts down and includes both ends: numbered (10, 1) gives K10, K9, …, K1, the newest-first
// order of files written as K0 to K10.
std::vector<juce::String> numbered (int from, int to)
{
    std::vector<juce::String> names;
    for (int i = from; i >= to; --i)
        names.push_back ("K" + juce::String (i));
    return names;
}

// --- History ----------------------------------------------------------------------------

TEST (InstrumentInfoHistory, ElevenFilesKeepTheTenNewestAndDeleteTheOldest)
{
    TempDir dir;
    std::vector<std::string> names;
    for (int i = 0; i < 11; ++i)
        names.push_back ("K" + std::to_string (i));
    // writeInOrder gives K0 the earliest creation time and K10 the latest, so loading should keep
    // K10 to K1 and delete K0, the eleventh and oldest.
    const auto paths = mif::writeInOrder (dir.file(), names);

    const auto history = loadInstrumentInfoHistory (dir.file().getFullPathName());
    EXPECT_EQ (namesOf (history), numbered (10, 1));
    EXPECT_FALSE (juce::File (paths[0]).exists()) << "the oldest goes from disk too";
    EXPECT_TRUE (juce::File (paths[1]).exists());
}

TEST (InstrumentInfoHistory, UnreadableFilesAreDeletedAndOtherFilesLeftAlone)
{
    TempDir dir;
    const auto paths = mif::writeInOrder (dir.file(), { "Old", "New" });
    // 148 bytes is the length of the hand-written record file in InstrumentInfoTest, but the
    // content is not a valid record; Short.mif is too short. Both are expected to be deleted,
    // while the non-.mif file and the subfolder are kept.
    writeText (dir.child ("Broken.mif"), std::string (148, 'x'));
    writeText (dir.child ("Short.mif"), "Dev");
    writeText (dir.child ("notes.txt"), "kept");
    dir.child ("Sub").createDirectory();
    mif::write (dir.child ("Sub/Deep.mif"), mif::record ("Deep", ""));

    const auto history = loadInstrumentInfoHistory (dir.file().getFullPathName());
    EXPECT_EQ (namesOf (history), (std::vector<juce::String> { "New", "Old" }));
    EXPECT_FALSE (dir.child ("Broken.mif").exists());
    EXPECT_FALSE (dir.child ("Short.mif").exists());
    EXPECT_TRUE (dir.child ("notes.txt").existsAsFile());
    EXPECT_TRUE (dir.child ("Sub/Deep.mif").existsAsFile()) << "subfolders are not the history";
}

TEST (InstrumentInfoHistory, AFileInThePlaceOfTheFolderMakesWayForIt)
{
    TempDir dir;
    // A plain file named DEVICES stands where the folder should be; loading returns an empty
    // history and leaves a directory there instead.
    writeText (dir.child ("DEVICES"), "not a folder");
    EXPECT_TRUE (loadInstrumentInfoHistory (dir.child ("DEVICES").getFullPathName()).empty());
    EXPECT_TRUE (dir.child ("DEVICES").isDirectory());

    // A missing folder is made.
    EXPECT_TRUE (loadInstrumentInfoHistory (dir.child ("a/b/DEVICES").getFullPathName()).empty());
    // The parents a and b are created together with the folder.
    EXPECT_TRUE (dir.child ("a/b/DEVICES").isDirectory());
}

TEST (InstrumentInfoHistory, ComparesNewestFirst)
{
    TempDir dir;
    const auto paths = mif::writeInOrder (dir.file(), { "A", "B" });
    EXPECT_EQ (compareByCreationTime (paths[1], paths[0]), -1);
    EXPECT_EQ (compareByCreationTime (paths[0], paths[1]), 1);
    EXPECT_EQ (compareByCreationTime (paths[0], paths[0]), 1);
    // A missing file counts as the oldest.
    EXPECT_EQ (compareByCreationTime (paths[0], dir.child ("gone.mif").getFullPathName()), -1);
}

TEST (InstrumentInfoHistory, TrimmingDeletesFromTheEleventhOn)
{
    TempDir dir;
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i)
        names.push_back ("K" + std::to_string (i));
    auto history = mif::writeInOrder (dir.file(), names);
    const auto all = history;
    history.push_back (dir.child ("missing.mif").getFullPathName()); // listed, not on disk: nothing to delete
    trimInstrumentInfoHistory (history);
    EXPECT_EQ (history.size(), 10u);
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ (juce::File (all[i]).exists(), i < 10) << i;
}

// --- Import destination -------------------------------------------------------------------

struct DestinationCase
{
    // The model and second texts put into the record, and the file name the destination should
    // have.
    std::string model, second, fileName;
};

// Makes gtest name a failing case by its two texts instead of printing the raw struct.
void PrintTo (const DestinationCase& c, std::ostream* os) { *os << '"' << c.model << "\" \"" << c.second << '"'; }

class ImportDestination : public ::testing::TestWithParam<DestinationCase>
{
};

TEST_P (ImportDestination, IsOnePlainFileNameInTheDeviceFolder)
{
    const auto& c = GetParam();
    TempDir dir;
    const auto folder = dir.child ("DEVICES");
    // The DEVICES folder is never created here, so the destination is computed from the path
    // alone.
    const auto destination = instrumentInfoImportDestination (folder.getFullPathName(), mif::record (c.model, c.second));
    ASSERT_TRUE (destination.has_value());
    EXPECT_EQ (destination->getParentDirectory(), folder);
    EXPECT_EQ (destination->getFileName(), juce::String::fromUTF8 (c.fileName.c_str()));
}

// Expected names are model, dash, second text and ".mif", with the dash kept when the second text
// is empty. Each '.', '/', '\\', tab and newline becomes '_': "../../etc" has six such characters,
// giving "______etc". CON and NUL come out as "CON-.mif" and "NUL-.mif", and multi-byte UTF-8
// passes through unchanged.
INSTANTIATE_TEST_SUITE_P (
    Cases, ImportDestination,
    ::testing::Values (DestinationCase { "HV-61", "EU", "HV-61-EU.mif" }, DestinationCase { "HV-61", "", "HV-61-.mif" },
                       // Separators, ways up and control characters never reach the path.
                       DestinationCase { "../../etc", "passwd", "______etc-passwd.mif" },
                       DestinationCase { "..", "..", "__-.mif" },
                       DestinationCase { "a/b", "c\\d", "a_b-c_d.mif" },
                       DestinationCase { "Tab\tName", "line\nbreak", "Tab_Name-line_break.mif" },
                       DestinationCase { "/", "", "_-.mif" },
                       // A device name of the keyboard's file systems is no file name.
                       DestinationCase { "CON", "", "CON-.mif" }, DestinationCase { "NUL", "", "NUL-.mif" },
                       DestinationCase { "\xe7\x94\xb5\xe5\xad\x90\xe7\x90\xb4", "X", "\xe7\x94\xb5\xe5\xad\x90\xe7\x90\xb4-X.mif" }));

// --- The checked copy ---------------------------------------------------------------------

struct ImportRig
{
    ImportRig()
    {
        folder.createDirectory();
        // B- is written first and A- second, so A- is newer; reversing gives the newest-first
        // history {A-, B-} that the import tests start from.
        history = mif::writeInOrder (folder, { "B-", "A-" });
        std::reverse (history.begin(), history.end());
    }

    // `dir` must stay declared before `folder`: members are initialised in declaration order, and
    // `folder` is built from `dir`.
    TempDir dir;
    juce::File folder = dir.child ("DEVICES");
    std::vector<juce::String> history;
};

TEST (InstrumentInfoImport, AFileOfAListedNameReplacesItAndMovesToTheTop)
{
    ImportRig rig;
    ASSERT_EQ (namesOf (rig.history), (std::vector<juce::String> { "A-", "B-" }));
    // The chosen file lies outside DEVICES and has 1000 blocks instead of the default 2048, so the
    // copied content can be told apart from the B-.mif it replaces.
    const auto chosen = mif::write (rig.dir.child ("elsewhere.mif"), mif::record ("B", "", 1000));
    const auto destination = *instrumentInfoImportDestination (rig.folder.getFullPathName(), mif::record ("B", ""));

    // Importing onto the listed B-.mif overwrites it and moves its row to the front, without
    // adding a second row. The source stays, and the folder still holds exactly two entries.
    ASSERT_TRUE (importInstrumentInfoFile (rig.history, juce::File (chosen), destination));
    EXPECT_EQ (namesOf (rig.history), (std::vector<juce::String> { "B-", "A-" })) << "no second row for it";
    InstrumentInfo copied;
    ASSERT_TRUE (copied.readFromFile (destination.getFullPathName()));
    EXPECT_EQ (copied.flashBlockCount, 1000u);
    EXPECT_TRUE (juce::File (chosen).existsAsFile()) << "a copy, not a move";
    EXPECT_EQ (rig.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2) << "no temporary left";
}

TEST (InstrumentInfoImport, AFileOntoItselfStaysAndMovesToTheTop)
{
    ImportRig rig;
    const auto before = readText (juce::File (rig.history[1]));
    // Source and destination are the same file: the import succeeds, the bytes are untouched and
    // B- moves to the top.
    ASSERT_TRUE (importInstrumentInfoFile (rig.history, juce::File (rig.history[1]), juce::File (rig.history[1])));
    EXPECT_EQ (namesOf (rig.history), (std::vector<juce::String> { "B-", "A-" }));
    EXPECT_EQ (readText (rig.folder.getChildFile ("B-.mif")), before);
}

TEST (InstrumentInfoImport, AnEleventhImportDeletesTheOldest)
{
    TempDir dir;
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i)
        names.push_back ("K" + std::to_string (i) + "-");
    auto history = mif::writeInOrder (dir.file(), names);
    // Reversed to newest first (K9 … K0), so the new import makes eleven rows and trimming deletes
    // K0, now last, from the list and from disk.
    std::reverse (history.begin(), history.end());
    const auto chosen = mif::write (dir.child ("in/new.mif"), mif::record ("New", ""));

    ASSERT_TRUE (importInstrumentInfoFile (history, juce::File (chosen), dir.child ("New-.mif")));
    EXPECT_EQ (history.size(), 10u);
    EXPECT_EQ (namesOf (history).front(), "New-");
    EXPECT_FALSE (dir.child ("K0-.mif").exists());
    EXPECT_TRUE (dir.child ("K1-.mif").exists());
}

TEST (InstrumentInfoImport, AFailedCopyLeavesHistoryAndFilesAsTheyWere)
{
    ImportRig rig;
    const auto chosen = mif::write (rig.dir.child ("elsewhere.mif"), mif::record ("B", "", 1000));
    // Snapshots the folder tree and history. Under the lock, both replacing B-.mif and creating
    // C-.mif must fail and leave both snapshots unchanged.
    const auto before = treeOf (rig.folder);
    const auto historyBefore = rig.history;
    {
        Unwritable locked (rig.folder);
        if (! locked.isApplied())
            GTEST_SKIP() << "cannot make a folder unwritable here";
        EXPECT_FALSE (importInstrumentInfoFile (rig.history, juce::File (chosen), rig.folder.getChildFile ("B-.mif")));
        EXPECT_FALSE (importInstrumentInfoFile (rig.history, juce::File (chosen), rig.folder.getChildFile ("C-.mif")));
    }
    EXPECT_EQ (rig.history, historyBefore);
    EXPECT_EQ (treeOf (rig.folder), before);

    // Nothing to read: nothing is copied either.
    EXPECT_FALSE (importInstrumentInfoFile (rig.history, rig.dir.child ("gone.mif"), rig.folder.getChildFile ("B-.mif")));
    EXPECT_EQ (treeOf (rig.folder), before);
}

// --- Capacities -----------------------------------------------------------------------------

TEST (FlashBlocks, RoundUpToWholeBlocksIn64Bits)
{
    // Block 0 returns the byte count unchanged (5 stays 5). 0x1'0000'0001 with 4 KiB blocks rounds
    // to 0x1'0000'1000, which only works if the arithmetic is done in 64 bits.
    struct Case
    {
        uint64_t bytes;
        uint32_t block;
        uint64_t rounded;
    };
    for (const auto& c : { Case { 0, 0x20000, 0 }, Case { 1, 0x20000, 0x20000 }, Case { 0x20000, 0x20000, 0x20000 },
                           Case { 0x20001, 0x20000, 0x40000 }, Case { 5, 0, 5 },
                           Case { 0x1'0000'0001ull, 0x1000, 0x1'0000'1000ull } })
        EXPECT_EQ (roundUpToBlocks (c.bytes, c.block), c.rounded) << c.bytes << " / " << c.block;
}

// The member pointer chooses which ExpansionSizes field to set, so one test body covers each
// predicate. The limits match the defaults checked in InstrumentInfoTest: 268435456 is 2048 blocks
// of 128 KiB, 0x900000 is 9437184, 0xF00000 is 15728640, and 512 KiB is nameTableLimitKb × 1024.
struct PredicateCase
{
    const char* name;
    uint64_t ExpansionSizes::*field;
    uint64_t limit;
    bool (*fits) (const ExpansionSizes&, const InstrumentInfo&);
};

void PrintTo (const PredicateCase& c, std::ostream* os) { *os << c.name; }

class CapacityPredicates : public ::testing::TestWithParam<PredicateCase>
{
};

TEST_P (CapacityPredicates, ASizeEqualToItsLimitFitsAndOneByteMoreDoesNot)
{
    const auto& c = GetParam();
    const InstrumentInfo defaults;
    ExpansionSizes sizes;
    // Only the chosen field is set, so the other sizes stay at their initial values and cannot
    // make the predicate fail.
    sizes.*c.field = c.limit;
    EXPECT_TRUE (c.fits (sizes, defaults));
    sizes.*c.field = c.limit + 1;
    EXPECT_FALSE (c.fits (sizes, defaults));
    sizes.*c.field = 0;
    EXPECT_TRUE (c.fits (sizes, defaults));
}

INSTANTIATE_TEST_SUITE_P (
    Defaults, CapacityPredicates,
    ::testing::Values (PredicateCase { "flash", &ExpansionSizes::voicePartSize, 268435456, fitsFlash },
                       PredicateCase { "voice parameters", &ExpansionSizes::parameterSize, 0x900000, fitsVoiceParameters },
                       PredicateCase { "music", &ExpansionSizes::musicSize, 0xF00000, fitsMusicData },
                       PredicateCase { "name table", &ExpansionSizes::nameDataSize, 512 * 1024, fitsNameTable }),
    [] (const auto& info) { return std::string (info.param.name == std::string ("flash") ? "Flash"
                                                : info.param.name == std::string ("music") ? "Music"
                                                : info.param.name == std::string ("name table") ? "NameTable"
                                                                                                 : "VoiceParameters"); });

TEST (CapacityPredicates, FlashCountsWholeBlocks)
{
    // 16 blocks of 4 KiB: 64 KiB.
    InstrumentInfo small;
    small.flashBlockSize = 4096;
    small.flashBlockCount = 16;
    small.capacity = 65536;
    ExpansionSizes sizes;
    // 61441 bytes is 15 full blocks plus 1 byte, which rounds to 16 blocks = 65536, exactly the
    // capacity. At 65537 bytes it needs 17 blocks = 69632, which is over.
    sizes.voicePartSize = 65536 - 4095; // the last block, partly used
    EXPECT_TRUE (fitsFlash (sizes, small));
    EXPECT_EQ (usedFlashBytes (sizes, small), 65536u);
    sizes.voicePartSize = 65536 + 1; // one byte into a seventeenth block
    EXPECT_FALSE (fitsFlash (sizes, small));
    EXPECT_EQ (usedFlashBytes (sizes, small), 65536u + 4096u);

    // Capacities past 4 GiB are compared whole.
    InstrumentInfo large;
    large.flashBlockSize = 0x100000;
    large.flashBlockCount = 8192;
    // 0x100000 × 8192 = 0x2'0000'0000 (8 GiB), which is 0 when cut to 32 bits; a 6 GiB voice part
    // must still fit.
    large.capacity = 0x2'0000'0000ull;
    sizes.voicePartSize = 0x1'8000'0000ull;
    EXPECT_TRUE (fitsFlash (sizes, large));
}

TEST (CapacityPredicates, TheUsageReadsUsedOverCapacityInMiB)
{
    ExpansionSizes sizes;
    // The default capacity is 2048 blocks of 128 KiB = 256 MiB. 12.5 MiB is exactly 100 blocks,
    // while 1 byte takes a whole 128 KiB block = 0.125 MiB, shown with one decimal as 0.1M.
    EXPECT_EQ (flashUsageAmounts (sizes, InstrumentInfo()), "0.0M/256.0M");
    sizes.voicePartSize = 12 * 1024 * 1024 + 512 * 1024; // 12.5 MiB, whole blocks
    EXPECT_EQ (flashUsageAmounts (sizes, InstrumentInfo()), "12.5M/256.0M");
    sizes.voicePartSize = 1; // one block of 128 KiB
    EXPECT_EQ (flashUsageAmounts (sizes, InstrumentInfo()), "0.1M/256.0M");
}
} // namespace
