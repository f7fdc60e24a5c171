// The export, measurement, target and merge jobs (kinds 0, 1, 2, 12, 13, 14)
// run headless on small packs.
#include "release/model/ReleaseJobTestSupport.h"

#include "shared/LanguageManager.h"

#include <gmock/gmock.h>

using namespace jobtest;
using namespace expfx;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace
{
// The export page's objects: a bank and contents, filled by an earlier measurement.
struct ExportState
{
    // True only when the bank has neither samples nor parameter blocks and no pack contents are
    // held; the tests fill the state first, so true after a job shows that the job emptied it.
    bool isEmpty() const { return bank.getSamples().empty() && bank.getParameterBlocks().empty() && contents.empty(); }

    // The tests pass the addresses of the bank and contents to each job, so both must outlive
    // runJob; the job leaves its measurement in them.
    QRN_SoundBank_R8 bank;
    PackContents contents;
};

struct Fixture
{
    // Writes the Violin voice file and the Drums kit file into the fixture's folder and keeps
    // their paths for the packs below.
    Fixture()
    {
        violin = folder.voice ("Violin", false, 3);
        drums = folder.kit ("Drums", false, { 36, 38 });
    }

    // One pack, Strings, at LSB 2 with the Violin voice in its first list and the Drums kit in its
    // second; the other three lists stay empty.
    Packs goodPacks() const { return makePacks ({ { "Strings", 2, { { "Violin", violin } }, { { "Drums", drums } }, {}, {}, {} } }); }

    // Measured once, so that the export page holds something.
    void fill (ExportState& state) const
    {
        // Loads goodPacks into the contents, then builds the bank from those contents; success is
        // judged by the build's result and a non-empty state, not by the error list.
        std::vector<juce::String> errors;
        state.contents = loadTargetPackContents (goodPacks(), errors);
        ASSERT_TRUE (buildExpansionSoundBank (state.bank, state.contents));
        ASSERT_FALSE (state.isEmpty());
    }

    ContentFolder folder;
    juce::String violin, drums;
};

// A refused export case: its printed name and how many packs the job receives.
struct RefusedExport
{
    const char* name;
    size_t packCount;
};

void PrintTo (const RefusedExport& c, std::ostream* os) { *os << c.name; }

class RefusedExportJob : public ::testing::TestWithParam<RefusedExport>
{
};

// Both pack counts, none and 129, are refused: the job posts -1 with the measured flag, empties
// the state that fill had populated, and never creates the output file.
TEST_P (RefusedExportJob, PostsMinusOneMeasuredBuildsNothingAndEmptiesTheExportState)
{
    hvtest::FreshReleaseManager manager;
    Fixture f;
    ExportState state;
    f.fill (state);
    Packs packs;
    // Packs P0, P1, … each hold the Violin voice at LSB i % 128; with 129 packs the last one,
    // P128, wraps round to LSB 0, the same as P0.
    for (size_t i = 0; i < GetParam().packCount; ++i)
        packs.push_back (makePack ({ "P" + juce::String ((int) i), int (i % 128), { { "Violin", f.violin } }, {}, {}, {}, {} }));
    const auto output = f.folder.file ("out.mpk");

    ReleaseJob job (exportBinWithMeasure);
    job.setExportJob (&state.bank, &state.contents, packs, InstrumentInfo(), output);
    ResultLog log;
    EXPECT_THAT (runJob (job, log), ElementsAre ("exportBin -1 measured"));
    EXPECT_TRUE (state.isEmpty());
    EXPECT_FALSE (juce::File (output).exists());
}

INSTANTIATE_TEST_SUITE_P (PackCounts, RefusedExportJob, ::testing::Values (RefusedExport { "NoPack", 0 }, RefusedExport { "Packs129", 129 }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (ExportJob, MeasuresAndWritesAFileThatSplitsAndWhoseBankLoads)
{
    // The state starts empty, so the measuring export must load and build everything itself before
    // writing the file.
    hvtest::FreshReleaseManager manager;
    Fixture f;
    ExportState state;
    const auto output = f.folder.file ("out.mpk");
    ReleaseJob job (exportBinWithMeasure);
    job.setExportJob (&state.bank, &state.contents, f.goodPacks(), InstrumentInfo(), output);
    ResultLog log;
    EXPECT_THAT (runJob (job, log), ElementsAre ("exportBin 0 measured"));
    EXPECT_THAT (log.lines, IsEmpty());

    // Splits the written file into its parts under a split subfolder; ok reports whether that
    // worked and bank holds the sound-bank bytes.
    SplitParts parts (output, f.folder.dir.child ("split"));
    ASSERT_TRUE (parts.ok);
    QRN_SoundBank_R8 loaded;
    ASSERT_GT (loaded.loadFromBytes (parts.bank), 0);
    // The last lookup argument, 2, is the LSB goodPacks gives the Strings pack, so both lookups
    // succeed only if the entries landed under that LSB.
    EXPECT_NE (loaded.findProgramEntry (0, 111, 2), nullptr);
    EXPECT_NE (loaded.findInstrument (0, 110, 2), nullptr);
    EXPECT_THAT (state.contents, SizeIs (1)) << "the measurement stays with the export page";
}

TEST (ExportJob, AFailedLoadPostsItsProblemLineAndResetsTheState)
{
    hvtest::FreshReleaseManager manager;
    Fixture f;
    ExportState state;
    f.fill (state);
    // The file holds plain text instead of a voice, so loading the Bad pack fails; the single
    // problem line must contain this file's path.
    const auto broken = f.folder.text ("Broken.voi", "not a voice");
    ReleaseJob job (exportBinWithMeasure);
    job.setExportJob (&state.bank, &state.contents, makePacks ({ { "Bad", 0, { { "Broken", broken } }, {}, {}, {}, {} } }),
                      InstrumentInfo(), f.folder.file ("out.mpk"));
    ResultLog log;
    EXPECT_THAT (runJob (job, log), ElementsAre ("exportBin -1 measured"));
    ASSERT_THAT (log.lines, SizeIs (1));
    EXPECT_TRUE (log.lines[0].contains (broken)) << log.lines[0];
    EXPECT_TRUE (state.isEmpty());
}

TEST (ExportJob, WithoutMeasurementBuildsFromWhatTheLastMeasurementLeft)
{
    hvtest::FreshReleaseManager manager;
    Fixture f;
    ExportState state;
    f.fill (state);
    const auto output = f.folder.file ("out.mpk");
    // Plain exportBin skips measuring: it builds from the bank and contents fill left, and posts
    // the built flag instead of measured.
    ReleaseJob job (exportBin);
    job.setExportJob (&state.bank, &state.contents, f.goodPacks(), InstrumentInfo(), output);
    ResultLog log;
    EXPECT_THAT (runJob (job, log), ElementsAre ("exportBin 0 built"));
    EXPECT_TRUE (SplitParts (output, f.folder.dir.child ("split")).ok);

    // Too small a keyboard: the build's own result, unchanged.
    ExportState again;
    f.fill (again);
    ReleaseJob tooSmall (exportBin);
    // instrument (1024, 1) describes an instrument the build finds too small; the job passes the
    // build's -2 on unchanged.
    tooSmall.setExportJob (&again.bank, &again.contents, f.goodPacks(), instrument (1024, 1), f.folder.file ("small.mpk"));
    ResultLog small;
    EXPECT_THAT (runJob (tooSmall, small), ElementsAre ("exportBin -2 built"));
}

// --- Measurements -------------------------------------------------------------------------

TEST (MeasureJob, GivesTheEightSizesAndTheStartTime)
{
    hvtest::FreshReleaseManager manager;
    Fixture f;
    ExportState state;
    // The state starts empty; the job loads and measures goodPacks into it and posts the sizes
    // with the time it started.
    ReleaseJob job (calculatePackSizes);
    job.setCalcSizeJob (&state.bank, &state.contents, f.goodPacks());
    ResultLog log;
    // Taken before the run and compared with the time after it, so the posted time must fall
    // inside the run.
    const auto before = juce::Time::currentTimeMillis();
    EXPECT_THAT (runJob (job, log), ElementsAre ("calSize"));
    EXPECT_GE (log.calcTime, before);
    EXPECT_LE (log.calcTime, juce::Time::currentTimeMillis());

    ExpansionSizes expected;
    std::vector<juce::String> errors;
    // Measured carries its own bank, contents and packs, so the expected sizes come from an
    // independent measurement of the same packs.
    Measured m (f.goodPacks());
    ASSERT_TRUE (calculateExpansionSizes (m.bank, m.contents, m.packs, errors, expected));
    EXPECT_EQ (log.sizes, expected);
    EXPECT_GT (log.sizes.bankSize, 0u);
    EXPECT_THAT (state.contents, SizeIs (1));
}

TEST (MeasureJob, AFailureGivesZerosTheStartTimeAndTheLinesSoFar)
{
    hvtest::FreshReleaseManager manager;
    Fixture f;
    ExportState state;
    f.fill (state);
    const auto broken = f.folder.text ("Broken.kit", "not a kit");
    // The good pack loads first (LSB 0), then the broken kit stops the load.
    ReleaseJob job (calculatePackSizes);
    // Good at LSB 0 holds the Violin voice; Bad at LSB 1 holds the broken file in its second list,
    // where goodPacks puts the kit.
    job.setCalcSizeJob (&state.bank, &state.contents,
                        makePacks ({ { "Good", 0, { { "Violin", f.violin } }, {}, {}, {}, {} },
                                     { "Bad", 1, {}, { { "Broken", broken } }, {}, {}, {} } }));
    ResultLog log;
    const auto before = juce::Time::currentTimeMillis();
    EXPECT_THAT (runJob (job, log), ElementsAre ("calSize"));
    // A failure posts default sizes, the zeros of the test's name, yet still a start time no
    // earlier than the run.
    EXPECT_EQ (log.sizes, ExpansionSizes());
    EXPECT_GE (log.calcTime, before);
    ASSERT_THAT (log.lines, SizeIs (1));
    EXPECT_TRUE (log.lines[0].contains (broken));
    EXPECT_TRUE (state.isEmpty());
}

// A target on disk with one pack; its size counts as measured in the future
// (unchanged) or never (changed).
struct TargetFixture
{
    // Creates the target file in dir, current in the release manager, and gives it a Strings pack
    // holding the Violin voice; addFile's index must be zero or more.
    TargetFixture()
    {
        auto& t = openNewTarget (dir);
        target = &t;
        auto pack = addPack (t, dir, "Strings");
        EXPECT_GE (pack->getVoices()->addFile (f.violin, "Violin", true), 0);
    }
    // An unchanged target gets a calculation time one minute (60000 ms) ahead of now, a changed
    // one gets 0.
    void markMeasured (bool unchanged) { target->setCalculationTime (unchanged ? juce::Time::currentTimeMillis() + 60000 : 0); }

    hvtest::TempDir dir;
    Fixture f;
    ReleaseTarget* target = nullptr;
};

// One row of the target measurement table: whether the target counts as unchanged, whether packs
// are given, and the posted line expected.
struct TargetMeasureCase
{
    const char* name;
    bool unchanged;
    bool givePacks;
    const char* expected;
};

void PrintTo (const TargetMeasureCase& c, std::ostream* os) { *os << c.name; }

class TargetMeasureJob : public ::testing::TestWithParam<TargetMeasureCase>
{
};

TEST_P (TargetMeasureJob, MeasuresTheTargetOnlyWhenItChangedThenTheGivenPacks)
{
    const auto& c = GetParam();
    hvtest::FreshReleaseManager manager;
    TargetFixture t;
    t.markMeasured (c.unchanged);
    ExportState state;
    if (c.unchanged)
        t.f.fill (state); // what the earlier measurement left stays
    // Since fill loads the one pack of goodPacks, stateBefore is 1 in the unchanged cases and 0 in
    // the changed ones.
    const auto stateBefore = state.contents.size();

    ReleaseJob job (calculateTargetSizes);
    job.setCalcSizesJob (&state.bank, &state.contents, t.target, c.givePacks ? t.f.goodPacks() : Packs());
    ResultLog log;
    EXPECT_THAT (runJob (job, log), ElementsAre (c.expected));

    ExpansionSizes packSizes;
    std::vector<juce::String> errors;
    Measured m (t.f.goodPacks());
    ASSERT_TRUE (calculateExpansionSizes (m.bank, m.contents, m.packs, errors, packSizes));
    EXPECT_EQ (log.sizes, c.givePacks ? packSizes : ExpansionSizes());
    if (c.unchanged)
    {
        EXPECT_EQ (log.targetSizes, ExpansionSizes()) << "nothing measured: the stored sizes hold";
        EXPECT_EQ (state.contents.size(), stateBefore) << "the pack measurement uses objects of its own";
    }
    else
    {
        // A changed target is measured into the job's state: its one pack gives one contents entry
        // and a non-zero bank size.
        EXPECT_GT (log.targetSizes.bankSize, 0u);
        EXPECT_THAT (state.contents, SizeIs (1));
    }
}

// The first code in each line is the target result, 1 when unchanged and 0 when measured; the
// second is the pack result, 0 with packs and 2 without.
INSTANTIATE_TEST_SUITE_P (
    Cases, TargetMeasureJob,
    ::testing::Values (TargetMeasureCase { "UnchangedWithPacks", true, true, "calSizes 1 0" },
                       TargetMeasureCase { "UnchangedWithoutPacks", true, false, "calSizes 1 2" },
                       TargetMeasureCase { "ChangedWithPacks", false, true, "calSizes 0 0" },
                       TargetMeasureCase { "ChangedWithoutPacks", false, false, "calSizes 0 2" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (TargetMeasureJob, AFailedTargetMeasurementSkipsThePacksAndResetsTheState)
{
    hvtest::FreshReleaseManager manager;
    TargetFixture t;
    const auto broken = t.f.folder.text ("Broken.voi", "no voice");
    // The fixture's Strings pack gets the broken file next to Violin, so measuring the target
    // fails and the given packs are not measured.
    ASSERT_GE (t.target->getPacks()[0]->getVoices()->addFile (broken, "Broken", true), 0);
    ExportState state;
    t.f.fill (state);
    ReleaseJob job (calculateTargetSizes);
    job.setCalcSizesJob (&state.bank, &state.contents, t.target, t.f.goodPacks());
    ResultLog log;
    // Both codes are -1 and the pack sizes stay default even though good packs were given.
    EXPECT_THAT (runJob (job, log), ElementsAre ("calSizes -1 -1"));
    EXPECT_EQ (log.sizes, ExpansionSizes());
    EXPECT_THAT (log.lines, SizeIs (1));
    EXPECT_TRUE (state.isEmpty());

    ReleaseJob noTarget (calculateTargetSizes);
    noTarget.setCalcSizesJob (&state.bank, &state.contents, nullptr, t.f.goodPacks());
    ResultLog none;
    EXPECT_THAT (runJob (noTarget, none), ElementsAre ("calSizes -1 -1"));
}

// --- Opening a target, merging ----------------------------------------------------------------

TEST (OpenTargetJob, OpensTheFileOrReportsTheLoadsCode)
{
    hvtest::FreshReleaseManager manager;
    hvtest::TempDir dir;
    const auto path = dir.child ("Show.HVTarget").getFullPathName();
    {
        // Saved inside its own block, so this ReleaseTarget object is gone before the job opens
        // the same file.
        ReleaseTarget saved (path);
        ASSERT_TRUE (saved.save());
    }
    ReleaseJob job (openTargetFile);
    job.setOpenTargetJob (path);
    ResultLog log;
    EXPECT_THAT (runJob (job, log), ElementsAre ("openTarget 0"));
    ASSERT_NE (manager->getCurrentTarget(), nullptr);
    EXPECT_EQ (manager->getCurrentTarget()->getPath(), path);

    const auto missing = dir.child ("Missing.HVTarget").getFullPathName();
    ReleaseJob failing (openTargetFile);
    failing.setOpenTargetJob (missing);
    ResultLog failed;
    EXPECT_THAT (runJob (failing, failed), ElementsAre ("openTarget -1"));
    EXPECT_THAT (failed.lines, ElementsAre (missing));
    EXPECT_EQ (manager->getCurrentTarget()->getPath(), path) << "a failed open keeps the current target";
}
// A target of two packs whose second pack file went away behind the program's back.
TEST (OpenTargetJob, APackWhoseFileIsGoneIsKeptAndEveryMeasurementAndExportStopsNamingIt)
{
    hvtest::FreshReleaseManager manager;
    Fixture f;
    hvtest::TempDir dir;
    {
        // The target stays current in the manager after the block, since openNewTarget returns the
        // manager's current target.
        auto& made = openNewTarget (dir);
        auto strings = addPack (made, dir, "Strings");
        auto drums = addPack (made, dir, "Drums");
        ASSERT_TRUE (strings != nullptr && drums != nullptr);
        ASSERT_GE (strings->getVoices()->addFile (f.violin, "Violin", true), 0);
        ASSERT_GE (drums->getKits()->addFile (f.drums, "Drums", true), 0);
    }
    const auto drumsPath = dir.child ("Drums.HVPack").getFullPathName();
    ASSERT_TRUE (juce::File (drumsPath).deleteFile());

    ReleaseJob open (openTargetFile);
    open.setOpenTargetJob (dir.child ("Show.HVTarget").getFullPathName());
    ResultLog opened;
    EXPECT_THAT (runJob (open, opened), ElementsAre ("openTarget 0"));
    EXPECT_THAT (opened.lines, ElementsAre (drumsPath));
    auto* target = manager->getCurrentTarget();
    ASSERT_NE (target, nullptr);
    ASSERT_EQ (target->getPacks().size(), 2u);
    EXPECT_EQ (target->getPacks()[1]->getFileState(), PackFileState::missing);
    // Every job below must report exactly this line, built from the pack name, its file name and
    // its full path.
    const auto named = formatExportFileError ("Drums", "Drums.HVPack", drumsPath);

    const auto output = f.folder.file ("out.mpk");
    // One row per job kind; calSize carries no result code, so its failure shows only through the
    // problem line, default sizes and an empty state.
    const struct
    {
        int kind;
        const char* result;
    } cases[] = {
        { exportBinWithMeasure, "exportBin -1 measured" },
        { calculatePackSizes, "calSize" },
        { calculateTargetSizes, "calSizes -1 -1" },
    };
    for (const auto& c : cases)
    {
        ExportState state;
        ReleaseJob job (c.kind);
        // The export and pack measurement get the target's two packs; the target measurement gets
        // the target itself and an empty pack list, so only the target is measured.
        if (c.kind == exportBinWithMeasure)
            job.setExportJob (&state.bank, &state.contents, target->getPacks(), InstrumentInfo(), output);
        else if (c.kind == calculatePackSizes)
            job.setCalcSizeJob (&state.bank, &state.contents, target->getPacks());
        else
            job.setCalcSizesJob (&state.bank, &state.contents, target, {});
        ResultLog log;
        EXPECT_THAT (runJob (job, log), ElementsAre (c.result)) << c.kind;
        EXPECT_THAT (log.lines, ElementsAre (named)) << c.kind;
        EXPECT_EQ (log.sizes, ExpansionSizes()) << c.kind;
        EXPECT_TRUE (state.isEmpty()) << c.kind;
    }
    EXPECT_FALSE (juce::File (output).exists());
}

TEST (MergeJob, JoinsTwoExportsAndPostsTheRecordItWasGiven)
{
    hvtest::FreshReleaseManager manager;
    Fixture f;
    std::vector<juce::String> inputs;
    for (int i = 0; i < 2; ++i)
    {
        // Each pass measures and builds goodPacks into its own file, in0.mpk and in1.mpk; build
        // returns 0 on success.
        Measured m (f.goodPacks());
        ASSERT_TRUE (m.built);
        inputs.push_back (f.folder.file ("in" + juce::String (i) + ".mpk"));
        ASSERT_EQ (m.build (inputs.back(), InstrumentInfo(), f.folder.dir.child ("work").getFullPathName()), 0);
    }
    // A merge request of 128 * 1024 = 131072 and 2048 with a 512 KB file limit, which the job must
    // post back unchanged.
    auto info = instrument (128 * 1024, 2048);
    info.fileLimitKb = 512;
    const auto output = f.folder.file ("merged.mpk");
    ReleaseJob job (mergeExpansionFilesJob);
    job.setMergeJob (inputs, info, output);
    ResultLog log;
    EXPECT_THAT (runJob (job, log), ElementsAre ("mergeMpks ok"));
    EXPECT_THAT (log.lines, IsEmpty());
    EXPECT_EQ (log.info, info);
    SplitParts parts (output, f.folder.dir.child ("split"));
    ASSERT_TRUE (parts.ok);
    std::vector<VoiceInfoEntry> entries;
    ASSERT_TRUE (readVoiceInfoTable (parts.voiceInfo, entries));
    EXPECT_EQ (entries.size(), 4u) << "a voice and a kit from each input";

    ReleaseJob alone (mergeExpansionFilesJob);
    // A merge of a single input fails with the translated too-few-selected text as its one line
    // and writes no file.
    alone.setMergeJob ({ inputs[0] }, info, f.folder.file ("alone.mpk"));
    ResultLog failed;
    EXPECT_THAT (runJob (alone, failed), ElementsAre ("mergeMpks failed"));
    EXPECT_THAT (failed.lines, ElementsAre (LanguageManager::getInstance()->translate ("Release_Mpks_Selected_Too_few")));
    EXPECT_FALSE (juce::File (f.folder.file ("alone.mpk")).exists());
}
} // namespace
