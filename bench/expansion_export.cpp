// The expansion export of a large target: a SoundFont bank (HV_SOUNDFONT, else
// Debian's fluid-soundfont-gm) converted into voice and kit files and spread
// over packs, then measured (loadTargetPackContents, buildExpansionSoundBank,
// calculateExpansionSizes) and exported (buildExpansionFile). Beside them:
// `cat` of the same voice and kit files, `cp` of those files and of a file the
// size of the output on the same disk, and the content change test of a target
// of 128 packs with 300 entries each. The target takes the converted files
// up to about 140 MB (HV_BENCH_TARGET_MB).
//
// Every figure is the median of the runs (HV_BENCH_RUNS, default 3), with a
// warm page cache and, where the page cache can be dropped (root, writable
// /proc/sys/vm/drop_caches), a cold one. Peak memory is the process's
// resident high-water mark over the run, minus what was resident before it;
// for the commands, their maximum resident size. Run it pinned:
//     taskset -c 0,1 build/expansion_export
// Not a Google Benchmark: it compares whole jobs with whole commands.
#include "release/model/ExpansionFile.h"
#include "release/model/ReleaseTarget.h"
#include "shared/AppFolders.h"
#include "shared/FileUtils.h"
#include "voice/model/SoundFontConversion.h"

#include "BankMemory.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start) { return std::chrono::duration<double> (Clock::now() - start).count(); }

struct Figure
{
    double seconds = 0;
    double peakMb = 0;
};

Figure median (std::vector<Figure> runs)
{
    std::sort (runs.begin(), runs.end(), [] (auto& a, auto& b) { return a.seconds < b.seconds; });
    Figure m = runs[runs.size() / 2];
    for (const auto& r : runs)
        m.peakMb = std::max (m.peakMb, r.peakMb);
    return m;
}

// Runs a command (no shell), stdout to /dev/null; its wall time and, through
// GNU time where it is installed, its maximum resident size (a child's own
// rusage would count this process's memory, which a spawned child shares
// until it executes).
Figure runCommand (const std::vector<std::string>& command)
{
    static const bool haveTime = juce::File ("/usr/bin/time").existsAsFile();
    const auto peakFile = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("hvbench-peak", ".txt");
    auto args = command;
    if (haveTime)
        args.insert (args.begin(), { "/usr/bin/time", "-f", "%M", "-o", peakFile.getFullPathName().toStdString() });
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back (const_cast<char*> (a.c_str()));
    argv.push_back (nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
    {
        std::fprintf (stderr, "cannot run %s\n", argv[0]);
        std::exit (1);
    }
    int status = 0;
    waitpid (pid, &status, 0);
    Figure f { secondsSince (start), haveTime ? peakFile.loadFileAsString().getDoubleValue() * 1024.0 / 1e6 : -1.0 };
    peakFile.deleteFile();
    posix_spawn_file_actions_destroy (&actions);
    if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
    {
        std::fprintf (stderr, "%s failed\n", argv[0]);
        std::exit (1);
    }
    return f;
}

// Drops the page cache; false when this machine does not let it.
bool dropPageCache()
{
    ::sync();
    FILE* f = std::fopen ("/proc/sys/vm/drop_caches", "w");
    if (f == nullptr)
        return false;
    const bool ok = std::fputs ("3\n", f) >= 0;
    return std::fclose (f) == 0 && ok;
}

std::vector<std::string> contentFiles (const std::vector<std::shared_ptr<RefPackInfo>>& packs)
{
    std::vector<std::string> files;
    for (const auto& pack : packs)
        for (const auto* group : { pack->getVoices().get(), pack->getKits().get() })
            for (const auto& entry : group->getFiles())
                files.push_back (entry->getPath().toStdString());
    return files;
}

uint64_t totalBytes (const std::vector<std::string>& files)
{
    uint64_t total = 0;
    for (const auto& f : files)
        total += readableFileSize (juce::String (f)).value_or (0);
    return total;
}

// The converted voices and kits spread over packs of at most 100 voices, the
// kits in the first, until their files hold about `budget` bytes (each
// converted voice carries its own copy of the samples it plays, so the whole
// bank converts to several times its size).
std::vector<std::shared_ptr<RefPackInfo>> makePacks (const ConvertedFileLists& lists, uint64_t budget)
{
    uint64_t taken = 0;
    const auto take = [&taken, budget] (const juce::String& path) {
        if (taken >= budget)
            return false;
        taken += readableFileSize (path).value_or (0);
        return true;
    };
    std::vector<std::shared_ptr<RefPackInfo>> packs;
    const auto newPack = [&packs] {
        packs.push_back (std::make_shared<RefPackInfo> (nullptr, "GM " + juce::String (packs.size() + 1), juce::String()));
        packs.back()->setBankLsb ((int) packs.size() - 1);
    };
    newPack();
    for (const auto& [name, path] : *lists.at (KitGroupName))
        if (take (path))
            packs.back()->getKits()->addFile (path, juce::String (name).substring (0, 40), false);
    int inPack = 0;
    for (const auto& [name, path] : *lists.at (VoiceGroupName))
    {
        if (! take (path))
            break;
        if (inPack++ == 100)
        {
            newPack();
            inPack = 1;
        }
        packs.back()->getVoices()->addFile (path, juce::String (name).substring (0, 40), false);
    }
    return packs;
}

struct ExportRun
{
    Figure measure, exportJob;
    double jobPeakMb = 0; // measurement and export in one job, as the export job of kind 0
    double loadSeconds = 0, bankSeconds = 0;
    uint64_t sampleBytes = 0, outputBytes = 0;
    ExpansionSizes sizes;
};

ExportRun exportOnce (const std::vector<std::shared_ptr<RefPackInfo>>& packs, const juce::File& scratch, bool cold)
{
    ExportRun run;
    const auto output = scratch.getChildFile ("out.mpk");
    output.deleteFile();
    if (cold)
        dropPageCache();
    malloc_trim (0);
    const long before = bench::statusKb ("VmRSS:");
    bench::resetPeak();
    auto start = Clock::now();
    std::vector<juce::String> errors;
    auto contents = std::make_unique<PackContents> (loadTargetPackContents (packs, errors));
    run.loadSeconds = secondsSince (start);
    auto bank = std::make_unique<QRN_SoundBank_R8>();
    const bool built = buildExpansionSoundBank (*bank, *contents);
    run.bankSeconds = secondsSince (start) - run.loadSeconds;
    if (! built || ! calculateExpansionSizes (*bank, *contents, packs, errors, run.sizes))
    {
        std::fprintf (stderr, "the measurement failed\n");
        std::exit (1);
    }
    run.measure.seconds = secondsSince (start);
    run.measure.peakMb = double (bench::statusKb ("VmHWM:") - before) * 1024.0 / 1e6;
    run.sampleBytes = contents->begin()->second->voiceData.buffer->getPoolUsed();

    const long beforeExport = bench::statusKb ("VmRSS:");
    bench::resetPeak();
    start = Clock::now();
    const int result = buildExpansionFile (packs, InstrumentInfo(), output.getFullPathName(), errors, *bank, *contents,
                                           scratch.getChildFile ("EXPFILE").getFullPathName());
    run.exportJob.seconds = secondsSince (start);
    const long hwm = bench::statusKb ("VmHWM:");
    run.exportJob.peakMb = double (hwm - beforeExport) * 1024.0 / 1e6;
    run.jobPeakMb = std::max (run.measure.peakMb, double (hwm - before) * 1024.0 / 1e6);
    if (result != 0)
    {
        std::fprintf (stderr, "the export failed: %d\n", result);
        std::exit (1);
    }
    run.outputBytes = (uint64_t) output.getSize();
    return run;
}

// A target of 128 packs with 300 entries each (128 voices, 128 kits, 44
// styles), all on the same 300 small files, saved once and measured long ago.
std::unique_ptr<ReleaseTarget> makeLargeTarget (const juce::File& folder)
{
    const auto files = folder.getChildFile ("files");
    files.createDirectory();
    const auto entries = [&files] (const char* tag, const char* extension, int count, bool program) {
        juce::String xml = "<" + juce::String (tag) + ">";
        for (int i = 0; i < count; ++i)
        {
            const auto file = files.getChildFile (juce::String (tag) + juce::String (i) + extension);
            if (! file.existsAsFile())
                file.replaceWithText ("x");
            xml << "<File " << (program ? "program=\"" + juce::String (i) + "\" " : juce::String())
                << "name=\"" << tag << i << "\" path=\"" << file.getFullPathName() << "\"/>";
        }
        return xml + "</" + tag + ">";
    };
    const auto body = entries ("Voi", ".voi", 128, true) + entries ("Kit", ".kit", 128, true) + entries ("Sty", ".sty", 44, false)
                      + "<Arp/><Mpd/>";
    juce::String target = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Target version=\"1.0.0\"><Packs>";
    for (int p = 0; p < 128; ++p)
    {
        const auto pack = folder.getChildFile ("P" + juce::String (p) + ".HVPack");
        pack.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Pack version=\"1.0.0\" name=\"P" + juce::String (p)
                              + "\">" + body + "</Pack>");
        target << "<Pack bankLsb=\"" << p << "\" path=\"" << pack.getFullPathName() << "\"/>";
    }
    const auto targetFile = folder.getChildFile ("t.HVTarget");
    targetFile.replaceWithText (target + "</Packs></Target>");
    auto loaded = std::make_unique<ReleaseTarget> (targetFile.getFullPathName());
    std::vector<juce::String> failed;
    if (loaded->loadTargetFile (failed) != 0 || loaded->getPacks().size() != 128)
    {
        std::fprintf (stderr, "the large target did not load\n");
        std::exit (1);
    }
    for (const auto& pack : loaded->getPacks())
        if (pack->getVoices()->getFiles().size() + pack->getKits()->getFiles().size() + pack->getCommonGroup (0)->getFiles().size() != 300)
        {
            std::fprintf (stderr, "a pack of the large target lost entries\n");
            std::exit (1);
        }
    loaded->setCalculationTime (juce::Time::currentTimeMillis() + 60000);
    return loaded;
}

void print (const char* what, const Figure& f, uint64_t bytes)
{
    std::printf ("  %-44s %8.3f s %9.1f MB/s   peak %8.1f MB\n", what, f.seconds, double (bytes) / 1e6 / f.seconds, f.peakMb);
}
} // namespace

int main()
{
    const auto bankPath = bench::bankPath();
    if (! juce::File (bankPath).existsAsFile())
    {
        std::printf ("no SoundFont bank (set HV_SOUNDFONT or install fluid-soundfont-gm): skipped\n");
        return 0;
    }
    const int runs = std::max (1, std::atoi (std::getenv ("HV_BENCH_RUNS") != nullptr ? std::getenv ("HV_BENCH_RUNS") : "3"));
    const auto scratch = bench::scratchFolder ("hvbench-expansion");

    ConvertedFileLists lists;
    const auto report = convertSoundFontToSoundBank (lists, bankPath, scratch.getChildFile ("voices").getFullPathName());
    if (! report.succeeded())
    {
        std::fprintf (stderr, "the conversion failed: %s\n", report.error.c_str());
        scratch.deleteRecursively();
        return 1;
    }
    const char* budgetMb = std::getenv ("HV_BENCH_TARGET_MB");
    const auto packs = makePacks (lists, uint64_t (std::max (1, std::atoi (budgetMb != nullptr ? budgetMb : "140"))) * 1000000);
    const auto files = contentFiles (packs);
    const auto inputBytes = totalBytes (files);
    std::printf ("%s: %zu voice and kit files, %.1f MB, in %zu packs\n", bankPath.toRawUTF8(), files.size(), double (inputBytes) / 1e6,
                 packs.size());

    const bool canDrop = dropPageCache();
    std::printf ("page cache %s\n\n", canDrop ? "dropped before every cold run" : "cannot be dropped here: cold runs left out");

    std::vector<std::string> catArgs { "cat" };
    catArgs.insert (catArgs.end(), files.begin(), files.end());
    const auto copyFolder = scratch.getChildFile ("copy");
    std::vector<std::string> cpArgs { "cp", "-t", copyFolder.getFullPathName().toStdString() };
    cpArgs.insert (cpArgs.end(), files.begin(), files.end());

    for (const bool cold : { false, true })
    {
        if (cold && ! canDrop)
            break;
        std::vector<ExportRun> exports;
        std::vector<Figure> measures, builds, jobs, cats, cps, cpOutputs, syncedOutputs;
        // One warm-up run fills the page cache for the warm figures.
        if (! cold)
            exportOnce (packs, scratch, false);
        for (int r = 0; r < runs; ++r)
        {
            exports.push_back (exportOnce (packs, scratch, cold));
            measures.push_back (exports.back().measure);
            builds.push_back (exports.back().exportJob);
            jobs.push_back ({ exports.back().measure.seconds + exports.back().exportJob.seconds, exports.back().jobPeakMb });

            if (cold)
                dropPageCache();
            cats.push_back (runCommand (catArgs));

            copyFolder.deleteRecursively();
            copyFolder.createDirectory();
            if (cold)
                dropPageCache();
            cps.push_back (runCommand (cpArgs));

            const auto out = scratch.getChildFile ("out.mpk"), copied = scratch.getChildFile ("copied.mpk");
            copied.deleteFile();
            if (cold)
                dropPageCache();
            cpOutputs.push_back (runCommand ({ "cp", out.getFullPathName().toStdString(), copied.getFullPathName().toStdString() }));
            // The export syncs its output before the rename; so does this copy.
            copied.deleteFile();
            if (cold)
                dropPageCache();
            syncedOutputs.push_back (runCommand ({ "dd", "if=" + out.getFullPathName().toStdString(),
                                                   "of=" + copied.getFullPathName().toStdString(), "bs=1M", "conv=fsync",
                                                   "status=none" }));
        }
        const auto& last = exports.back();
        std::printf ("%s cache, median of %d runs\n", cold ? "cold" : "warm", runs);
        std::printf ("  samples %.1f MB, output %.1f MB (bank %.1f MB, music %.1f MB)\n", double (last.sampleBytes) / 1e6,
                     double (last.outputBytes) / 1e6, double (last.sizes.bankSize) / 1e6, double (last.sizes.musicSize) / 1e6);
        const auto m = median (measures), b = median (builds), j = median (jobs);
        const auto c = median (cats), cp = median (cps), co = median (cpOutputs), so = median (syncedOutputs);
        print ("measurement (load, bank, sizes)", m, inputBytes);
        std::printf ("    of which loading %.3f s, filling the bank %.3f s\n", last.loadSeconds, last.bankSeconds);
        print ("cat of the voice and kit files", c, inputBytes);
        print ("export (buildExpansionFile)", b, last.outputBytes);
        print ("cp of the voice and kit files", cp, inputBytes);
        print ("cp of the output file", co, last.outputBytes);
        print ("copy of the output file with fsync (dd)", so, last.outputBytes);
        print ("measurement and export in one job", j, last.outputBytes);
        std::printf ("  measurement / cat %.2f (target 2.5); export / cp of the files %.2f, / cp of the output %.2f,"
                     " / synced copy of the output %.2f (target 3)\n",
                     m.seconds / c.seconds, b.seconds / cp.seconds, b.seconds / co.seconds, b.seconds / so.seconds);
        std::printf ("  peak / sample bytes: measurement %.2f, one job %.2f (target 2.2)\n\n", m.peakMb * 1e6 / double (last.sampleBytes),
                     j.peakMb * 1e6 / double (last.sampleBytes));
    }

    {
        const auto targetFolder = scratch.getChildFile ("large-target");
        targetFolder.createDirectory();
        const auto target = makeLargeTarget (targetFolder);
        std::vector<Figure> checks;
        target->isContentModifiedOnDisk(); // warms the cache
        for (int r = 0; r < std::max (runs, 5); ++r)
        {
            const auto start = Clock::now();
            const bool modified = target->isContentModifiedOnDisk();
            checks.push_back ({ secondsSince (start), 0 });
            if (modified)
            {
                std::fprintf (stderr, "the large target reads as changed\n");
                return 1;
            }
        }
        std::printf ("content change test, 128 packs of 300 entries, warm: %.3f s median (target 0.5 s)\n",
                     median (checks).seconds);
    }
    scratch.deleteRecursively();
    return 0;
}
