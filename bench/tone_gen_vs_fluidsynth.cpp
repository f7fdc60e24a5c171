// The preview engine against FluidSynth, in process, on the same samples and
// the same notes.
//
// Samples: a bank made from the looped mono samples of a General MIDI
// SoundFont (TimGM6mb, or the bank named by HV_SOUNDFONT) holds two presets:
// "One sample", the sample that the first looped preset (the flute first)
// plays at middle C, over every key; and "128 samples", 128 distinct samples,
// one per key at its own pitch. The engine plays each preset as the
// project's SoundFont conversion writes it into a voice file, opened as the
// Voice page opens it, with every envelope and LFO block switched on.
// FluidSynth loads the made bank itself, with linear interpolation (checked by
// rendering), reverb and chorus off, polyphony 128 and one core.
//
// Notes: 1, 8, 32, 64 or 128 keys around middle C at velocity 100, held for
// 60 s at 44.1 kHz and rendered in 1,044-frame passes, each pass timed in
// the thread's CPU time. After every pass the active voices are counted: the
// engine's slots with the off bit clear, FluidSynth's active voice count.
// Times are per active voice-frame, so a note that one synthesizer does not
// sound costs it nothing (the engine plays no split on key 0: a split's
// stored lower bound is one below its lowest key).
//
// Counters per case: cpu_s, realtime_factor (audio seconds per CPU second),
// core_share (CPU time over the audio's length), ns_per_voice_frame (per
// active voice-frame), mean_voices, worst_pass_us, peak_rss_MB (the
// process's high-water mark during the case) and added_MB (what the case
// added to the resident memory at its peak: the synthesizer, its samples and
// the render). A summary after the runs gives every case of both engines side
// by side with an output checksum, the throughput ratio, the engine's core
// share at 128 notes, and the pitch of one sustained note in both engines
// (FFT peak).
//
// The engine renders on the widest path this processor runs; HV_RENDER_PATH
// forces one ("scalar", the reference, "sse4.1", "avx2" or "avx512").
//
// Run it from a Release build on one core: taskset -c 0 build-release/tone_gen_vs_fluidsynth
#include "BankMemory.h"
#include "RenderPathOption.h"
#include "shared/FileUtils.h"
#include "voice/model/SoundFontConversion.h"
#include "voice/model/SoundFontReader.h"
#include "voice/model/VoiceManager.h"
#include "voice/preview/ToneGenerator.h"

#include "voice/model/SoundFontFixtures.h"
#include "voice/model/VoiceModelFixtures.h"
#include "voice/preview/Spectrum.h"

#include <benchmark/benchmark.h>
#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr int passFrames = 1044;
constexpr int audioSeconds = 60;
constexpr int sampleRate = ToneGenerator::engineRate;
constexpr int velocity = 100;
constexpr int distinctSamples = 128;

// The pitch is measured over 2^18 frames (0.17 Hz per bin) after one second.
constexpr int pitchLead = sampleRate;
constexpr int pitchFrames = 1 << 18;

enum Synth : int
{
    previewEngine = 0,
    fluidSynth = 1,
};

const char* synthName (int synth)
{
    return synth == previewEngine ? "engine" : "fluidsynth";
}

using bench::threadCpuSeconds;

juce::String sourceBank()
{
    if (const char* path = std::getenv ("HV_SOUNDFONT"))
        return juce::String::fromUTF8 (path);
    return "/usr/share/sounds/sf2/TimGM6mb.sf2";
}

// The keys of `count` held notes: a run around middle C, inside 0..127.
int firstKey (int count)
{
    return std::clamp (60 - count / 2, 0, 128 - count);
}

// FNV-1a over the bits of every output value: the same output gives the same
// checksum, run after run.
struct Checksum
{
    uint64_t value = 1469598103934665603ull;

    void add (const float* data, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            uint32_t bits;
            std::memcpy (&bits, data + i, 4);
            for (int b = 0; b < 4; ++b)
                value = (value ^ ((bits >> (8 * b)) & 0xFF)) * 1099511628211ull;
        }
    }
};

// --- The bank both synthesizers play ----------------------------------------------------

bool playsLoopedMono (const SF_Region& region)
{
    return region.sample != nullptr && region.loopFlag != 0 && region.sample->getSampleType() == 1
           && region.sample->getLoopEnd() > region.sample->getLoopStart();
}

const SF_Region* loopedMonoRegion (const SoundFontReader& reader, int program, int key)
{
    for (const SF_Region* region : reader.regionsFor (program, 0))
        if (playsLoopedMono (*region) && region->keyLow <= key && key <= region->keyHigh)
            return region;
    return nullptr;
}

sffix::Sample copySample (const SF_Sample& sample, const std::string& name)
{
    sffix::Sample out;
    out.name = name;
    const auto data = sample.getData();
    out.words.assign (data.begin(), data.end());
    out.loopStart = sample.getLoopStart() - sample.getStart();
    out.loopEnd = sample.getLoopEnd() - sample.getStart();
    out.rate = sample.getSampleRate();
    out.rootPitch = sample.getRootPitch();
    return out;
}

sffix::Zone loopedZone (int keyLow, int keyHigh, int sampleIndex, std::optional<int> rootKey)
{
    sffix::Zone zone;
    zone.generators.push_back (sffix::range (sffix::keyRange, uint8_t (keyLow), uint8_t (keyHigh)));
    if (rootKey)
        zone.generators.push_back ({ sffix::overridingRootKey, int16_t (*rootKey) });
    zone.generators.push_back ({ sffix::sampleModes, 1 });
    zone.generators.push_back ({ sffix::sampleID, int16_t (sampleIndex) });
    return zone;
}

// Program 0: one looped sample over every key; program 1: 128 distinct
// looped samples, one per key, each played at its own pitch on its key.
// Empty when the source bank cannot be read or lacks the samples.
sffix::Bytes makeBenchBank (const juce::String& sourcePath, std::string& error)
{
    SoundFontReader reader;
    if (reader.read (sourcePath) < 0)
    {
        error = "cannot read " + sourcePath.toStdString() + " (set HV_SOUNDFONT)";
        return {};
    }

    // The flute first: its tone makes a clear pitch peak.
    const SF_Region* played = loopedMonoRegion (reader, 73, 60);
    for (int program = 0; played == nullptr && program < 128; ++program)
        played = loopedMonoRegion (reader, program, 60);
    if (played == nullptr)
    {
        error = "no preset plays a looped mono sample at key 60";
        return {};
    }

    sffix::Bank bank;
    bank.samples.push_back (copySample (*played->sample, "single"));
    std::set<const SF_Sample*> taken;
    for (int program = 0; program < 128 && taken.size() < distinctSamples; ++program)
        for (const SF_Region* region : reader.regionsFor (program, 0))
            if (playsLoopedMono (*region) && taken.size() < distinctSamples && taken.insert (region->sample.get()).second)
                bank.samples.push_back (copySample (*region->sample, "s" + std::to_string (taken.size())));
    if (taken.size() < distinctSamples)
    {
        error = "the bank has fewer than 128 looped mono samples";
        return {};
    }

    sffix::Instrument single { "One sample", { loopedZone (0, 127, 0, std::nullopt) } };
    sffix::Instrument distinct { "128 samples", {} };
    for (int key = 0; key < distinctSamples; ++key)
        distinct.zones.push_back (loopedZone (key, key, 1 + key, key));
    bank.instruments = { single, distinct };
    bank.presets = { { "One sample", 0, 0, { { { { sffix::instrument, 0 } } } } },
                     { "128 samples", 1, 0, { { { { sffix::instrument, 1 } } } } } };
    return sffix::build (bank);
}

// What the engine plays of one preset: its parameter image and sample pool.
struct EngineVoice
{
    std::vector<uint8_t> image;
    std::vector<uint8_t> pool;
};

// The voice file of a converted preset, opened as the Voice page opens it,
// every envelope and LFO block switched on, committed as the page commits it.
std::optional<EngineVoice> openConvertedVoice (const juce::String& path)
{
    auto voice = std::make_unique<VoiceManager> (false, false, true, std::make_shared<VoiceBuffer> (32));
    if (! voice->openFile (path))
        return std::nullopt;
    for (auto& layer : voice->voiceSplits->layers)
        for (auto& split : layer)
        {
            split->setPegOn (1);
            split->setFegOn (1);
            split->setFlfoOn (1);
            split->setAlfoOn (1);
        }
    EngineVoice out;
    out.image = buildInstrumentImage (*voice->playableSplits(), *voice->buffer).writeImage (0);
    const VoiceBuffer::SampleAccess samples (*voice->buffer);
    out.pool.assign (samples.pool(), samples.pool() + samples.poolUsed());
    return out;
}

// The made bank on disk (FluidSynth loads it) and its two presets converted
// for the engine; made once, removed when the program ends.
struct Fixture
{
    juce::File folder;
    juce::String bankPath;
    std::map<int, EngineVoice> voices; // by pool size (1 or 128)
    std::string error;

    Fixture()
    {
        voicefix::loadBuiltInEffects();
        const auto bytes = makeBenchBank (sourceBank(), error);
        if (bytes.empty())
            return;
        folder = bench::scratchFolder ("hvbench-fluidsynth");
        const auto bankFile = folder.getChildFile ("bench.sf2");
        if (! bankFile.replaceWithData (bytes.data(), bytes.size()))
        {
            error = "cannot write the bank";
            return;
        }
        bankPath = bankFile.getFullPathName();
        ConvertedFileLists lists;
        const auto report = convertSoundFontToSoundBank (lists, bankPath, folder.getChildFile ("voices").getFullPathName());
        if (! report.succeeded())
        {
            error = "conversion failed: " + report.error;
            return;
        }
        for (const auto& [name, pool] : { std::pair<std::string, int> { "One sample", 1 }, { "128 samples", distinctSamples } })
        {
            const auto file = lists.at ("Voi")->find (name);
            const auto voice = file != lists.at ("Voi")->end() ? openConvertedVoice (file->second) : std::nullopt;
            if (! voice)
            {
                error = "the converted voice \"" + name + "\" does not open";
                return;
            }
            voices[pool] = *voice;
        }
    }

    ~Fixture()
    {
        if (folder != juce::File())
            folder.deleteRecursively();
    }
};

std::unique_ptr<Fixture>& fixtureSlot()
{
    static std::unique_ptr<Fixture> f;
    return f;
}

Fixture& fixture()
{
    if (fixtureSlot() == nullptr)
        fixtureSlot() = std::make_unique<Fixture>();
    return *fixtureSlot();
}

// --- FluidSynth ----------------------------------------------------------------------------

struct FluidRig
{
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    bool ready = false;

    FluidRig (const juce::String& bank, int program, int interpolation)
    {
        settings = new_fluid_settings();
        fluid_settings_setnum (settings, "synth.sample-rate", sampleRate);
        fluid_settings_setint (settings, "synth.polyphony", ToneGenerator::voiceCount);
        fluid_settings_setint (settings, "synth.reverb.active", 0);
        fluid_settings_setint (settings, "synth.chorus.active", 0);
        fluid_settings_setint (settings, "synth.cpu-cores", 1);
        synth = new_fluid_synth (settings);
        if (synth == nullptr)
            return;
        const int font = fluid_synth_sfload (synth, bank.toRawUTF8(), 1);
        ready = font != FLUID_FAILED && fluid_synth_program_select (synth, 0, font, 0, program) == FLUID_OK
                && fluid_synth_set_interp_method (synth, -1, interpolation) == FLUID_OK;
    }

    ~FluidRig()
    {
        if (synth != nullptr)
            delete_fluid_synth (synth);
        delete_fluid_settings (settings);
    }

    FluidRig (const FluidRig&) = delete;
    FluidRig& operator= (const FluidRig&) = delete;
};

// The same note with each interpolation gives a different output: the
// setting reaches the voices.
bool linearInterpolationTakesEffect (const juce::String& bank)
{
    std::map<int, uint64_t> sums;
    for (int method : { FLUID_INTERP_NONE, FLUID_INTERP_LINEAR, FLUID_INTERP_4THORDER })
    {
        FluidRig rig (bank, 0, method);
        if (! rig.ready)
            return false;
        fluid_synth_noteon (rig.synth, 0, 61, velocity);
        std::vector<float> left (4096), right (4096);
        fluid_synth_write_float (rig.synth, 4096, left.data(), 0, 1, right.data(), 0, 1);
        Checksum sum;
        sum.add (left.data(), 4096);
        sums[method] = sum.value;
    }
    return sums[FLUID_INTERP_LINEAR] != sums[FLUID_INTERP_NONE]
           && sums[FLUID_INTERP_LINEAR] != sums[FLUID_INTERP_4THORDER];
}

// --- Results -----------------------------------------------------------------------------

struct CaseResult
{
    double cpuSeconds = 0;
    double audioSeconds = 0;
    double voiceFrames = 0;
    double worstPassUs = 0;
    double peakMb = 0;
    double addedMb = 0;
    uint64_t checksum = 0;

    double nsPerVoiceFrame() const { return voiceFrames > 0 ? cpuSeconds * 1e9 / voiceFrames : 0; }
    double coreShare() const { return cpuSeconds / audioSeconds; }
};

// (synth, notes, pool) -> result.
std::map<std::tuple<int, int, int>, CaseResult>& results()
{
    static std::map<std::tuple<int, int, int>, CaseResult> r;
    return r;
}

// The output of one sustained note (mono), by synth.
std::map<int, std::vector<float>>& sustainedNote()
{
    static std::map<int, std::vector<float>> n;
    return n;
}

// --- The cases ---------------------------------------------------------------------------

// One synthesizer behind the two calls a case makes.
class Player
{
public:
    virtual ~Player() = default;
    virtual void render (float* left, float* right) = 0;
    virtual int activeVoices() = 0;
};

class EnginePlayer : public Player
{
public:
    EnginePlayer (const EngineVoice& voice, int firstNote, int notes) : image (voice.image), pool (voice.pool)
    {
        generator->setRenderPath (bench::renderPath());
        generator->setSamplePool (pool.data(), pool.size());
        generator->setParameterImage (image.data(), image.size());
        for (int key = firstNote; key < firstNote + notes; ++key)
            generator->toneGenNoteOnOff (key, velocity);
    }
    void render (float* left, float* right) override { generator->renderFrames (passFrames, left, right); }
    int activeVoices() override { return generator->getSoundingSlots(); }

private:
    std::vector<uint8_t> image, pool;
    std::unique_ptr<ToneGenerator> generator = std::make_unique<ToneGenerator>();
};

class FluidPlayer : public Player
{
public:
    FluidPlayer (const juce::String& bank, int program, int firstNote, int notes) : rig (bank, program, FLUID_INTERP_LINEAR)
    {
        for (int key = firstNote; rig.ready && key < firstNote + notes; ++key)
            fluid_synth_noteon (rig.synth, 0, key, velocity);
    }
    bool ready() const { return rig.ready; }
    void render (float* left, float* right) override
    {
        fluid_synth_write_float (rig.synth, passFrames, left, 0, 1, right, 0, 1);
    }
    int activeVoices() override { return fluid_synth_get_active_voice_count (rig.synth); }

private:
    FluidRig rig;
};

// The synthesizer of a case with its notes on; null when FluidSynth cannot load the bank.
std::unique_ptr<Player> startNotes (int synth, int notes, int poolSize)
{
    const auto& f = fixture();
    if (synth == previewEngine)
        return std::make_unique<EnginePlayer> (f.voices.at (poolSize), firstKey (notes), notes);
    auto fluid = std::make_unique<FluidPlayer> (f.bankPath, poolSize == 1 ? 0 : 1, firstKey (notes), notes);
    return fluid->ready() ? std::move (fluid) : nullptr;
}

// Renders the held notes for the whole length, pass by pass; `note`, when
// given, receives the mono output from the pitch lead on (its size frames).
CaseResult playHeldNotes (Player& player, std::vector<float>* note)
{
    const int passes = audioSeconds * sampleRate / passFrames;
    std::vector<float> left (passFrames), right (passFrames);
    CaseResult result;
    Checksum checksum;
    long activeSum = 0;
    for (int p = 0; p < passes; ++p)
    {
        const double start = threadCpuSeconds();
        player.render (left.data(), right.data());
        const double seconds = threadCpuSeconds() - start;
        result.cpuSeconds += seconds;
        result.worstPassUs = std::max (result.worstPassUs, seconds * 1e6);
        activeSum += player.activeVoices();
        checksum.add (left.data(), passFrames);
        checksum.add (right.data(), passFrames);
        if (note != nullptr)
            for (int i = 0; i < passFrames; ++i)
            {
                const int at = p * passFrames + i - pitchLead;
                if (at >= 0 && at < (int) note->size())
                    (*note)[(size_t) at] = 0.5f * (left[(size_t) i] + right[(size_t) i]);
            }
    }
    result.audioSeconds = double (passes) * passFrames / sampleRate;
    result.voiceFrames = double (activeSum) * passFrames;
    result.checksum = checksum.value;
    return result;
}

void BM_HeldNotes (benchmark::State& state)
{
    const int synth = (int) state.range (0);
    const int notes = (int) state.range (1);
    const int poolSize = (int) state.range (2);
    auto& f = fixture();
    if (! f.error.empty())
    {
        state.SkipWithError (f.error.c_str());
        return;
    }
    static const bool linear = linearInterpolationTakesEffect (f.bankPath);
    if (synth == fluidSynth && ! linear)
    {
        state.SkipWithError ("FluidSynth's linear interpolation does not take effect");
        return;
    }

    const bool keepNote = notes == 1 && poolSize == 1;
    // Made (and its pages touched) before the memory is measured.
    std::vector<float> note (keepNote ? pitchFrames : 0);
    CaseResult result;
    for (auto _ : state)
    {
        state.PauseTiming();
        bool loaded = false;
        const long addedKb = bench::peakKbOfOneRun ([&] {
            const auto player = startNotes (synth, notes, poolSize);
            if (player == nullptr)
                return;
            loaded = true;
            state.ResumeTiming();
            result = playHeldNotes (*player, keepNote ? &note : nullptr);
            state.PauseTiming();
        });
        result.peakMb = double (bench::statusKb ("VmHWM:")) / 1024.0;
        result.addedMb = double (addedKb) / 1024.0;
        state.ResumeTiming();
        if (! loaded)
        {
            state.SkipWithError ("FluidSynth cannot load the bank");
            return;
        }
    }
    results()[{ synth, notes, poolSize }] = result;
    if (keepNote)
        sustainedNote()[synth] = note;

    state.SetLabel (synth == previewEngine ? std::string ("engine ") + ToneGenerator::renderPathName (bench::renderPath())
                                           : std::string (synthName (synth)));
    state.counters["cpu_s"] = result.cpuSeconds;
    state.counters["realtime_factor"] = result.audioSeconds / result.cpuSeconds;
    state.counters["core_share"] = result.coreShare();
    state.counters["ns_per_voice_frame"] = result.nsPerVoiceFrame();
    state.counters["mean_voices"] = result.voiceFrames / (result.audioSeconds * sampleRate);
    state.counters["worst_pass_us"] = result.worstPassUs;
    state.counters["peak_rss_MB"] = result.peakMb;
    state.counters["added_MB"] = result.addedMb;
}

void caseArgs (benchmark::internal::Benchmark* b)
{
    for (int pool : { 1, distinctSamples })
        for (int notes : { 1, 8, 32, 64, 128 })
            for (int synth : { fluidSynth, previewEngine })
                b->Args ({ synth, notes, pool });
}

// --- Summary -----------------------------------------------------------------------------

const char* verdict (bool holds)
{
    return holds ? "holds" : "MISSED";
}

void printSummary()
{
    auto& all = results();
    if (all.empty())
        return;
    std::printf ("\nSummary (ns per active voice-frame; speed-up = FluidSynth's ns over the engine's, target >= 1.5)\n");
    std::printf ("Engine render path: %s\n", ToneGenerator::renderPathName (bench::renderPath()));
    std::printf ("%-6s %-5s %-11s %9s %8s %11s %10s %9s %9s %9s %9s %16s\n", "notes", "pool", "synth", "cpu_s",
                 "rt_x", "core_share", "ns/vframe", "voices", "worst_us", "peak_MB", "added_MB", "checksum");
    for (int pool : { 1, distinctSamples })
        for (int notes : { 1, 8, 32, 64, 128 })
        {
            for (int synth : { previewEngine, fluidSynth })
            {
                const auto found = all.find ({ synth, notes, pool });
                if (found == all.end())
                    continue;
                const CaseResult& r = found->second;
                std::printf ("%-6d %-5d %-11s %9.3f %8.1f %11.4f %10.2f %9.1f %9.1f %9.1f %9.2f %016llx\n", notes,
                             pool, synthName (synth), r.cpuSeconds, r.audioSeconds / r.cpuSeconds, r.coreShare(),
                             r.nsPerVoiceFrame(), r.voiceFrames / (r.audioSeconds * sampleRate), r.worstPassUs,
                             r.peakMb, r.addedMb, (unsigned long long) r.checksum);
            }
            const auto engine = all.find ({ previewEngine, notes, pool });
            const auto fluid = all.find ({ fluidSynth, notes, pool });
            if (engine != all.end() && fluid != all.end() && engine->second.nsPerVoiceFrame() > 0)
            {
                const double speedUp = fluid->second.nsPerVoiceFrame() / engine->second.nsPerVoiceFrame();
                std::printf ("%-6d %-5d speed-up %.2f x: %s\n", notes, pool, speedUp, verdict (speedUp >= 1.5));
            }
        }
    for (int pool : { 1, distinctSamples })
    {
        const auto engine = all.find ({ previewEngine, 128, pool });
        if (engine != all.end())
            std::printf ("128 notes, pool %d: the engine takes %.1f %% of one core (target under 25 %%): %s\n", pool,
                         100 * engine->second.coreShare(), verdict (engine->second.coreShare() < 0.25));
    }
    auto& note = sustainedNote();
    if (note.count (previewEngine) && note.count (fluidSynth) && (int) note[previewEngine].size() == pitchFrames
        && (int) note[fluidSynth].size() == pitchFrames)
    {
        const double engineHz = spectrum::peakFrequency (note[previewEngine], sampleRate, pitchFrames);
        const double fluidHz = spectrum::peakFrequency (note[fluidSynth], sampleRate, pitchFrames);
        const double cents = spectrum::cents (engineHz, fluidHz);
        std::printf ("One sustained note (key 60): FFT peak %.3f Hz in the engine, %.3f Hz in FluidSynth, "
                     "%+.2f cents (target within 3): %s\n",
                     engineHz, fluidHz, cents, verdict (std::abs (cents) <= 3));
    }
}
} // namespace

BENCHMARK (BM_HeldNotes)
    ->Apply (caseArgs)
    ->ArgNames ({ "fluid", "notes", "pool" })
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    fluid_set_log_function (FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function (FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function (FLUID_DBG, nullptr, nullptr);
    if (! bench::takeRenderPathOption())
        return 1;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    fixtureSlot().reset();
    return 0;
}
