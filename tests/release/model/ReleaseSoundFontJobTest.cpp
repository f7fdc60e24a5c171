// The SoundFont import (kind 11): a bank converted into new packs of the open
// target, 128 voices and 128 kits a pack; and the real General MIDI bank
// imported, measured and exported by the jobs one after another.
#include "release/model/ReleaseJobTestSupport.h"

#include "voice/model/SoundFontFixtures.h"

#include <gmock/gmock.h>

using namespace jobtest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace
{
// A bank of `voices` melodic presets (programs 0..127 of banks 0, 1, ...)
// named V000, V001, ... and `kits` drum presets (bank 128) named K000, ...,
// each on an instrument of its own that plays one short sample.
sffix::Bytes generatedBank (int voices, int kits)
{
    sffix::Bank bank;
    // A ramp repeating every 16 words: word 0 is (0 - 8) * 1000 = -8000, word 15 is 7000, word 16
    // is -8000 again.
    std::vector<int16_t> words (64);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = int16_t ((int (i) % 16 - 8) * 1000);
    bank.samples = { { "Tone", words, 8, 56, 44100, 60 } };
    // Letter plus at least three digits, zero-padded: ('V', 7) gives "V007" and ('K', 12) gives
    // "K012"; the 8-byte buffer holds the letter, up to six digits and the terminator.
    const auto name = [] (char letter, int n) {
        char text[8];
        std::snprintf (text, sizeof (text), "%c%03d", letter, n);
        return std::string (text);
    };
    // Instruments and presets are pushed in step, so preset i plays instrument i; all voices come
    // first, then all kits.
    for (int i = 0; i < voices + kits; ++i)
    {
        const bool kit = i >= voices;
        const int n = kit ? i - voices : i;
        sffix::Instrument instrument { name (kit ? 'K' : 'V', n), {} };
        // A kit's zone answers only key 36, a voice's zone every key 0..127; both play sample 0.
        instrument.zones.push_back ({ { kit ? sffix::range (sffix::keyRange, 36, 36) : sffix::range (sffix::keyRange, 0, 127),
                                        { sffix::sampleID, 0 } } });
        bank.instruments.push_back (instrument);
        // Voice n sits at program n % 128 of bank n / 128, so voice 300 is program 44 of bank 2;
        // kit n is program n of bank 128, which is why the cases stay at 128 kits or fewer.
        bank.presets.push_back ({ name (kit ? 'K' : 'V', n), uint16_t (kit ? n : n % 128), uint16_t (kit ? 128 : n / 128),
                                  { { { { sffix::instrument, int16_t (i) } } } } });
    }
    return sffix::build (bank);
}

// One import scenario: the bank's file name and size, whether the first pack name is already
// taken, and the expected pack names and per-pack entry counts in creation order.
struct ImportCase
{
    const char* name;
    const char* fileName;
    int voices, kits;
    bool packAlreadyThere; // the target holds <folder>/<base>/<base>.HVPack
    const char* packs;     // the created packs' names
    std::vector<size_t> voicesPerPack, kitsPerPack;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo (const ImportCase& c, std::ostream* os) { *os << c.name; }

// Traced: 300 voices need ceil(300 / 128) = 3 packs holding 128, 128 and 44 voices, with the 10
// kits in the first; "Piano" being taken, the packs are Piano1..Piano3. With a free base the first
// pack takes the base itself ("Bank", then "Bank1"). "Small.Set.sf2" shows the base ends at the
// first dot.
const ImportCase importCases[] = {
    { "NameTakenMakesThreeFromOne", "Piano.sf2", 300, 10, true, "Piano1,Piano2,Piano3", { 128, 128, 44 }, { 10, 0, 0 } },
    { "Exactly256VoicesFillTwo", "Bank.sf2", 256, 0, false, "Bank,Bank1", { 128, 128 }, { 0, 0 } },
    // Bank 128 holds at most 128 kits: more kits than voices only in the count's own table below.
    { "VoicesAndKitsShareTwo", "Big.sf2", 200, 128, false, "Big,Big1", { 128, 72 }, { 128, 0 } },
    { "AFewMakeOne", "Small.Set.sf2", 3, 1, false, "Small", { 3 }, { 1 } },
};

class SoundFontImportJob : public ::testing::TestWithParam<ImportCase>
{
};

// Builds a fresh target, optionally occupies the base pack name, writes a generated bank to disk,
// runs the import and checks the result line, the log, every pack's contents and what was saved.
TEST_P (SoundFontImportJob, MakesAsManyPacksAsTheLargerListNeedsAndFillsThemInOrder)
{
    const auto& c = GetParam();
    hvtest::FreshReleaseManager manager;
    hvtest::TempDir dir;
    auto& target = openNewTarget (dir);
    const auto folder = dir.child ("packs");
    // The base is cut at the first dot, matching the naming the import uses for "Small.Set.sf2".
    const auto base = juce::String (c.fileName).upToFirstOccurrenceOf (".", false, false);
    if (c.packAlreadyThere)
        ASSERT_EQ (target.addNewPack (base, folder.getChildFile (base + "/" + base + ".HVPack").getFullPathName(), true), 0);
    const auto bytes = generatedBank (c.voices, c.kits);
    const auto soundFont = dir.child (c.fileName);
    ASSERT_TRUE (soundFont.replaceWithData (bytes.data(), bytes.size()));

    ReleaseJob job (importSoundFont);
    job.setImportSF2File (soundFont.getFullPathName());
    job.setImportSF2Folder (folder.getFullPathName());
    ResultLog log;
    // The reader prints remarks on stdout; capturing keeps them out of the test output.
    testing::internal::CaptureStdout(); // the reader's remarks
    const auto results = runJob (job, log);
    testing::internal::GetCapturedStdout();
    // Exactly one result line: "importSF2 " followed by the created pack names joined by commas.
    EXPECT_THAT (results, ElementsAre (std::string ("importSF2 ") + c.packs));
    // List 0 names files that failed to import, list 1 packs whose save failed; both must be empty
    // here.
    ASSERT_THAT (log.nameLists, SizeIs (2));
    EXPECT_THAT (log.nameLists[0], IsEmpty()) << "failed";
    EXPECT_THAT (log.nameLists[1], IsEmpty()) << "save failed";

    ASSERT_EQ (log.packs.size(), c.voicesPerPack.size());
    int voice = 0, kit = 0;
    for (size_t i = 0; i < log.packs.size(); ++i)
    {
        const auto& pack = log.packs[i];
        // The new packs are appended after any pack the target already held, in the same order as
        // the log.
        EXPECT_EQ (target.getPacks()[target.getPacks().size() - log.packs.size() + i], pack);
        EXPECT_EQ (juce::File (pack->getPath()).getParentDirectory(), folder.getChildFile (base));
        EXPECT_EQ (pack->getVoices()->getFiles().size(), c.voicesPerPack[i]) << pack->getName();
        EXPECT_EQ (pack->getKits()->getFiles().size(), c.kitsPerPack[i]) << pack->getName();
        // In name order, every entry on its converted file.
        for (const auto& entry : pack->getVoices()->getFiles())
        {
            EXPECT_EQ (entry->getName(), juce::String::formatted ("V%03d", voice++));
            EXPECT_TRUE (juce::File (entry->getPath()).existsAsFile());
        }
        for (const auto& entry : pack->getKits()->getFiles())
            EXPECT_EQ (entry->getName(), juce::String::formatted ("K%03d", kit++));

        // Reading the pack file back with no owner proves the pack was saved with all its voices.
        RefPackInfo reread (nullptr, {}, pack->getPath());
        ASSERT_EQ (reread.loadPackFile(), 0) << "saved";
        EXPECT_EQ (reread.getVoices()->getFiles().size(), c.voicesPerPack[i]);
    }
    EXPECT_EQ (voice, c.voices);
    EXPECT_EQ (kit, c.kits);

    // Loading the target file afresh proves the target itself was saved after the packs were
    // added.
    ReleaseTarget reread (target.getPath());
    std::vector<juce::String> failed;
    ASSERT_EQ (reread.loadTargetFile (failed), 0);
    EXPECT_EQ (reread.getPacks().size(), target.getPacks().size()) << "the target was saved with its new packs";
}

// Names each instantiated test after its case.
INSTANTIATE_TEST_SUITE_P (Banks, SoundFontImportJob, ::testing::ValuesIn (importCases),
                          [] (const auto& info) { return std::string (info.param.name); });

// The first job runs before any target is open; it must post no result and must not even create
// the packs folder.
TEST (SoundFontImportJob, WithoutATargetOrAFilePostsNothingAndWritesNothing)
{
    hvtest::FreshReleaseManager manager;
    hvtest::TempDir dir;
    const auto bytes = generatedBank (2, 0);
    const auto soundFont = dir.child ("Bank.sf2");
    ASSERT_TRUE (soundFont.replaceWithData (bytes.data(), bytes.size()));
    ResultLog log;
    ReleaseJob withoutTarget (importSoundFont);
    withoutTarget.setImportSF2File (soundFont.getFullPathName());
    withoutTarget.setImportSF2Folder (dir.child ("packs").getFullPathName());
    EXPECT_THAT (runJob (withoutTarget, log), IsEmpty());
    EXPECT_FALSE (dir.child ("packs").exists());

    // Now with a target but no SoundFont file set, the job must still post nothing.
    openNewTarget (dir);
    ReleaseJob withoutFile (importSoundFont);
    withoutFile.setImportSF2Folder (dir.child ("packs").getFullPathName());
    EXPECT_THAT (runJob (withoutFile, log), IsEmpty());
}

TEST (SoundFontImportJob, AnUnreadableBankMakesNoPackAndIsNamedAsFailed)
{
    hvtest::FreshReleaseManager manager;
    hvtest::TempDir dir;
    auto& target = openNewTarget (dir);
    const auto soundFont = dir.child ("Broken.sf2");
    // A file with a RIFF prefix but no bank inside makes the reader fail.
    soundFont.replaceWithText ("RIFF but no bank");
    ReleaseJob job (importSoundFont);
    job.setImportSF2File (soundFont.getFullPathName());
    job.setImportSF2Folder (dir.child ("packs").getFullPathName());
    ResultLog log;
    testing::internal::CaptureStdout();
    // The result line is still posted, but with no pack names, and the file's name appears in the
    // failed list.
    EXPECT_THAT (runJob (job, log), ElementsAre ("importSF2 "));
    testing::internal::GetCapturedStdout();
    EXPECT_THAT (log.nameLists[0], ElementsAre ("Broken.sf2"));
    EXPECT_THAT (target.getPacks(), IsEmpty());
}

// A pack file on disk that the target does not list still occupies its name: the import moves on
// to "Bank1" and leaves the foreign file byte for byte as it was.
TEST (SoundFontImportJob, APackFileOutsideTheTargetIsNeverOverwritten)
{
    hvtest::FreshReleaseManager manager;
    hvtest::TempDir dir;
    openNewTarget (dir);
    const auto folder = dir.child ("packs");
    // Another target's pack where the import would put its first one.
    const auto foreign = folder.getChildFile ("Bank/Bank.HVPack");
    hvtest::writeText (foreign, "<?xml version=\"1.0\"?><Pack version=\"1.0.0\" name=\"Theirs\"/>");
    const auto before = hvtest::readText (foreign);
    const auto bytes = generatedBank (2, 0);
    const auto soundFont = dir.child ("Bank.sf2");
    ASSERT_TRUE (soundFont.replaceWithData (bytes.data(), bytes.size()));

    ReleaseJob job (importSoundFont);
    job.setImportSF2File (soundFont.getFullPathName());
    job.setImportSF2Folder (folder.getFullPathName());
    ResultLog log;
    testing::internal::CaptureStdout();
    EXPECT_THAT (runJob (job, log), ElementsAre ("importSF2 Bank1"));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ (hvtest::readText (foreign), before);
}

struct BaseNameCase
{
    const char* path;
    const char* base;
};

// Only the last path component counts, with either separator; the base ends at its first dot; an
// empty base becomes "_", "CON" becomes "_CON", and surrounding blanks are trimmed.
TEST (SoundFontImportJob, TheBaseNameIsOneFileNameComponent)
{
    for (const auto& c : { BaseNameCase { "/music/Piano.sf2", "Piano" }, BaseNameCase { "C:\\Banks\\Grand.v2.sf2", "Grand" },
                           BaseNameCase { "/a/b.c/Organ.sf2", "Organ" }, BaseNameCase { "/x/sub\\..\\Evil.sf2", "Evil" },
                           BaseNameCase { "/x/.sf2", "_" }, BaseNameCase { "/x/CON.sf2", "_CON" },
                           BaseNameCase { "/x/ Spaced .sf2", "Spaced" } })
        EXPECT_EQ (soundFontPackBaseName (c.path), c.base) << c.path;
}

// Each pack holds 128 voices and 128 kits, so the count is the larger of ceil(voices / 128) and
// ceil(kits / 128), never below 1: 0 and 0 give 1, 129 voices give 2, and 385 kits give 4 because
// 3 * 128 = 384.
TEST (SoundFontImportJob, PackCountIsTheLargerListInPacksOf128)
{
    struct Count
    {
        size_t voices, kits;
        int packs;
    };
    for (const auto& c : { Count { 0, 0, 1 }, Count { 128, 0, 1 }, Count { 129, 0, 2 }, Count { 256, 0, 2 },
                           Count { 300, 10, 3 }, Count { 200, 200, 2 }, Count { 0, 129, 2 }, Count { 10, 385, 4 } })
        EXPECT_EQ (soundFontPackCount (c.voices, c.kits), c.packs) << c.voices << " voices, " << c.kits << " kits";
}

// --- The real General MIDI bank, through the jobs --------------------------------------------

TEST (ReleaseJobsOnARealSoundFont, ImportMeasureExportSplitAndLoad)
{
    // The bank is read from its system install path and the test is skipped where it is absent.
    const juce::File bankFile ("/usr/share/sounds/sf2/TimGM6mb.sf2");
    if (! bankFile.existsAsFile())
        GTEST_SKIP() << "timgm6mb-soundfont is not installed";
    hvtest::FreshReleaseManager manager;
    hvtest::TempDir dir;
    auto& target = openNewTarget (dir, "GM.HVTarget");

    ResultLog imported;
    ReleaseJob import (importSoundFont);
    import.setImportSF2File (bankFile.getFullPathName());
    import.setImportSF2Folder (dir.child ("packs").getFullPathName());
    testing::internal::CaptureStdout();
    runJob (import, imported);
    testing::internal::GetCapturedStdout();
    ASSERT_THAT (imported.nameLists, SizeIs (2));
    EXPECT_THAT (imported.nameLists[0], IsEmpty());
    EXPECT_THAT (imported.nameLists[1], IsEmpty());
    ASSERT_FALSE (imported.packs.empty());
    // The first pack is named after the bank file's base.
    EXPECT_EQ (imported.packs[0]->getName(), "TimGM6mb");
    size_t voices = 0, kits = 0;
    for (const auto& pack : imported.packs)
    {
        voices += pack->getVoices()->getFiles().size();
        kits += pack->getKits()->getFiles().size();
    }
    EXPECT_GE (voices, 128u);
    EXPECT_GE (kits, 1u);
    // The real bank must obey the same packs-of-128 rule as the generated ones.
    EXPECT_EQ (imported.packs.size(), (size_t) soundFontPackCount (voices, kits));
    // The target started empty, so its pack list is exactly the imported packs.
    EXPECT_EQ (target.getPacks(), imported.packs);

    QRN_SoundBank_R8 bank;
    PackContents contents;
    ResultLog measured;
    ReleaseJob measure (calculatePackSizes);
    measure.setCalcSizeJob (&bank, &contents, target.getPacks());
    runJob (measure, measured);
    EXPECT_THAT (measured.lines, IsEmpty());
    EXPECT_GT (measured.sizes.bankSize, 0u);
    // The voice info table is 18 bytes plus 66 per entry: 128 voices and 1 kit would give 18 + 66
    // * 129 = 8532.
    EXPECT_EQ (measured.sizes.voiceInfoSize, 18 + 66 * (voices + kits));

    const auto output = dir.child ("GM.mpk").getFullPathName();
    ResultLog exported;
    ReleaseJob exportJob (exportBinWithMeasure);
    exportJob.setExportJob (&bank, &contents, target.getPacks(), InstrumentInfo(), output);
    EXPECT_THAT (runJob (exportJob, exported), ElementsAre ("exportBin 0 measured"));

    // Splits the exported file back into its parts so the voice table and bank can be checked on
    // their own.
    expfx::SplitParts parts (output, dir.child ("split"));
    ASSERT_TRUE (parts.ok);
    std::vector<VoiceInfoEntry> entries;
    ASSERT_TRUE (readVoiceInfoTable (parts.voiceInfo, entries));
    // Every imported voice and kit has one entry in the exported voice table.
    EXPECT_EQ (entries.size(), voices + kits);
    QRN_SoundBank_R8 loaded;
    // Every voice must be found as a program entry and every kit as an instrument, each under its
    // own pack's bank LSB.
    ASSERT_GT (loaded.loadFromBytes (parts.bank), 0);
    for (const auto& pack : imported.packs)
    {
        for (const auto& voice : pack->getVoices()->getFiles())
            EXPECT_NE (loaded.findProgramEntry (voice->getProgram(), 111, pack->getBankLsb()), nullptr) << voice->getName();
        for (const auto& kit : pack->getKits()->getFiles())
            EXPECT_NE (loaded.findInstrument (kit->getProgram(), 110, pack->getBankLsb()), nullptr) << kit->getName();
    }
}
} // namespace
