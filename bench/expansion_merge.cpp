// Merging expansion files: two and five exports of about 100 MB each, made
// from a large SoundFont bank (HV_SOUNDFONT, else Debian's fluid-soundfont-gm
// bank; without one the benchmarks skip), merged for a keyboard with room for
// them. Beside each merge, in the same iteration: `cp` of the input files and
// `md5sum` of their sound-bank parts (the merge fingerprints every sample).
//
// The inputs are made once, outside the timing: the bank converted into
// voice and kit files, then per input a window of those voices (each input
// starting further along, so that they share some samples, as packs built
// from one bank do) in packs of 128 on bank LSBs 0, 1, ..., with a kit and
// an arpeggio, exported. Every input uses the LSBs from 0 on, so each merge
// moves the later inputs' LSBs.
//
// Counters: input_MB (the input files), sample_MB (the sample bytes of the
// inputs' banks), peak_MB (resident high-water mark of the merge over what
// was resident before), peak_per_sample, and vs_cp_md5, the merge's wall time
// over the cp and md5sum times added.
#include "release/model/ExpansionFile.h"
#include "release/model/ExpansionMerge.h"
#include "release/model/ExpansionSizes.h"
#include "release/model/RefPackInfo.h"
#include "shared/FileUtils.h"
#include "voice/model/SoundFontConversion.h"

#include "BankMemory.h"
#include "voice/model/VoiceModelFixtures.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using bench::bankPath;
using bench::resetPeak;
using bench::statusKb;

constexpr int maxInputs = 5;
constexpr uint64_t inputTarget = 100'000'000;

double secondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

// A keyboard with room for five inputs: 2 GiB of flash, generous limits.
InstrumentInfo roomyKeyboard()
{
    InstrumentInfo info;
    info.flashBlockCount = 16384;
    info.capacity = uint64_t (info.flashBlockSize) * info.flashBlockCount;
    info.voiceParameterLimit = 0x40000000;
    info.musicDataLimit = 0x40000000;
    info.nameTableLimitKb = 0xFFFF;
    return info;
}

std::string quoted (const juce::String& path) { return "'" + path.toStdString() + "'"; }

double runCommand (const std::string& command)
{
    const auto start = std::chrono::steady_clock::now();
    if (std::system (command.c_str()) != 0)
        return -1.0;
    return secondsSince (start);
}

struct Inputs
{
    Inputs() = default;
    Inputs (const Inputs&) = delete;
    Inputs& operator= (const Inputs&) = delete;

    juce::File folder = bench::scratchFolder ("hvbench-merge");
    std::vector<juce::String> files;      // the exports
    std::vector<juce::String> bankParts;  // their sound-bank parts, for md5sum
    std::vector<uint64_t> fileBytes, sampleBytes;
    std::string error;

    ~Inputs() { folder.deleteRecursively(); }

    juce::String path (const juce::String& name) const { return folder.getChildFile (name).getFullPathName(); }
};

std::shared_ptr<RefPackInfo> newPack (const juce::String& name, int lsb)
{
    auto pack = std::make_shared<RefPackInfo> (nullptr, name, juce::String());
    pack->setBankLsb (lsb);
    return pack;
}

// Fills the inputs; false with the reason in error.
bool makeInputs (Inputs& in)
{
    if (! readableFileSize (bankPath()))
    {
        in.error = "no SoundFont bank (set HV_SOUNDFONT)";
        return false;
    }
    voicefix::loadBuiltInEffects();
    ConvertedFileLists lists;
    const auto report = convertSoundFontToSoundBank (lists, bankPath(), in.path ("converted"));
    if (! report.succeeded() || lists["Voi"]->empty())
    {
        in.error = "the bank does not convert";
        return false;
    }
    std::vector<std::pair<juce::String, juce::String>> voices (lists["Voi"]->begin(), lists["Voi"]->end());
    std::vector<std::pair<juce::String, juce::String>> kits (lists["Kit"]->begin(), lists["Kit"]->end());
    const auto arpeggio = in.path ("up.arp");
    juce::File (arpeggio).replaceWithText (std::string (2000, 'a'));

    for (int i = 0; i < maxInputs; ++i)
    {
        std::vector<std::shared_ptr<RefPackInfo>> packs;
        uint64_t taken = 0;
        for (size_t n = 0; n < voices.size() && taken < inputTarget; ++n)
        {
            const auto& [name, file] = voices[(n + size_t (i) * voices.size() / maxInputs) % voices.size()];
            if (n % 128 == 0)
            {
                packs.push_back (newPack ("Input " + juce::String (i) + " pack " + juce::String ((int) packs.size()), (int) packs.size()));
                packs.back()->getCommonGroup (1)->addFile (arpeggio, "Up", false);
            }
            packs.back()->getVoices()->addFile (file, name, false);
            taken += readableFileSize (file).value_or (0);
        }
        if (! kits.empty())
            packs.front()->getKits()->addFile (kits[(size_t) i % kits.size()].second, kits[(size_t) i % kits.size()].first, false);

        std::vector<juce::String> errors;
        const auto output = in.path ("input" + juce::String (i) + ".mpk");
        {
            const auto contents = loadTargetPackContents (packs, errors);
            QRN_SoundBank_R8 bank;
            if (! buildExpansionSoundBank (bank, contents)
                || buildExpansionFile (packs, roomyKeyboard(), output, errors, bank, contents, in.path ("EXPFILE")) != 0)
            {
                in.error = "an input cannot be exported";
                return false;
            }
        }
        const auto split = makeReleaseWorkPaths (in.path ("split" + juce::String (i)));
        juce::File (split.root).createDirectory();
        QRN_SoundBank_R8 bank;
        if (! splitExpansionFile (output, split) || bank.loadFromFile (split.bank) <= 0)
        {
            in.error = "an input does not split";
            return false;
        }
        uint64_t samples = 0;
        for (const auto& sample : bank.getSamples())
            samples += sample->size();
        in.files.push_back (output);
        in.bankParts.push_back (split.bank);
        in.fileBytes.push_back (readableFileSize (output).value_or (0));
        in.sampleBytes.push_back (samples);
    }
    juce::File (in.path ("converted")).deleteRecursively();
    return true;
}

Inputs& inputs()
{
    static Inputs in;
    static const bool made = makeInputs (in);
    (void) made;
    return in;
}

void BM_MergeExpansionFiles (benchmark::State& state)
{
    auto& in = inputs();
    if (! in.error.empty())
    {
        state.SkipWithError (in.error.c_str());
        return;
    }
    const auto count = (size_t) state.range (0);
    const std::vector<juce::String> paths (in.files.begin(), in.files.begin() + (ptrdiff_t) count);
    uint64_t inputBytes = 0, sampleBytes = 0;
    std::string copyCommand = "cp", md5Command = "md5sum";
    for (size_t j = 0; j < count; ++j)
    {
        inputBytes += in.fileBytes[j];
        sampleBytes += in.sampleBytes[j];
        copyCommand += " " + quoted (paths[j]);
        md5Command += " " + quoted (in.bankParts[j]);
    }
    const auto copies = in.path ("copies");
    copyCommand += " " + quoted (copies) + " && sync";
    md5Command += " > /dev/null";

    const auto output = in.path ("merged.mpk"), work = in.path ("MPKMERGE");
    long peakKb = 0;
    double mergeSeconds = 0.0, copySeconds = 0.0, md5Seconds = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        juce::File (copies).createDirectory();
        copySeconds += runCommand (copyCommand);
        juce::File (copies).deleteRecursively();
        md5Seconds += runCommand (md5Command);
        malloc_trim (0);
        const long before = statusKb ("VmRSS:");
        resetPeak();
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        std::vector<juce::String> errors;
        const bool merged = mergeExpansionFiles (errors, roomyKeyboard(), paths, output, work);
        mergeSeconds += secondsSince (start);

        state.PauseTiming();
        peakKb = std::max (peakKb, statusKb ("VmHWM:") - before);
        if (! merged)
            state.SkipWithError (errors.empty() ? "the merge failed" : errors[0].toRawUTF8());
        juce::File (output).deleteFile();
        state.ResumeTiming();
    }
    const double iterations = double (state.iterations());
    state.counters["inputs"] = double (count);
    state.counters["input_MB"] = double (inputBytes) / 1e6;
    state.counters["sample_MB"] = double (sampleBytes) / 1e6;
    state.counters["peak_MB"] = double (peakKb) * 1024.0 / 1e6;
    state.counters["peak_per_sample"] = double (peakKb) * 1024.0 / double (sampleBytes);
    state.counters["merge_s"] = mergeSeconds / iterations;
    state.counters["cp_s"] = copySeconds / iterations;
    state.counters["md5sum_s"] = md5Seconds / iterations;
    state.counters["vs_cp_md5"] = copySeconds + md5Seconds > 0.0 ? mergeSeconds / (copySeconds + md5Seconds) : 0.0;
}
} // namespace

BENCHMARK (BM_MergeExpansionFiles)->Arg (2)->Arg (5)->Unit (benchmark::kMillisecond)->Iterations (2)->UseRealTime();

BENCHMARK_MAIN();
