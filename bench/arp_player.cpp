// The preview player on the framework's real 1 ms timer: how far its note-ons
// fall from the ideal step grid, at 120 and 280 beats per minute in sixteenth
// triplets (straight, and at 280 also with swing 60), 60 s each; beside it a
// bare 1 ms timer that reads the same millisecond counter and marks the same
// grid ticks the same way, with no engine and no output. Note-on times are
// taken with the high-resolution counter as the output receives them.
//
// The ideal time of a step is the player's start plus its grid tick over the
// ticks per millisecond (grid: the key at tick 1, then a step every s ticks,
// or pairs of s - g and s + g with swing). Deviation = actual - ideal.
//
// Target: the player's 95th percentile within 1 ms of the bare timer's, and
// no missed step. HV_PLAYER_SECONDS shortens a run for a quick look.
#include "arpeggio/core/ArpPlayer.h"

#include "support/MessagePump.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace
{
class FixedTime : public ArpTimeSource
{
public:
    uint32_t wholeSeconds() override { return 1; }
};

class StampingOutput : public ArpPreviewOutput
{
public:
    void sendShortMessage (uint8_t status, uint8_t, uint8_t velocity) override
    {
        if ((status & 0xF0) == 0x90 && velocity > 0)
            noteOns.push_back (juce::Time::getMillisecondCounterHiRes());
    }
    void sendAllNotesOff() override {}
    std::vector<double> noteOns;
};

// The grid tick of step k (0-based) after a key at tick 1.
struct Grid
{
    int step; // ticks
    int swingOffset; // g
    int64_t tick (int64_t k) const { return 1 + (k + 1) * step - (k % 2 == 0 ? swingOffset : 0); }
};

struct Run
{
    double startMs; // the millisecond counter when the preview started
    double ticksPerMs;
    double endMs;
    std::vector<double> times;
};

void report (benchmark::State& state, const Run& run, const Grid& grid, const char* prefix)
{
    std::vector<double> deviations;
    std::vector<bool> hit;
    for (const double t : run.times)
    {
        // The nearest step of the grid.
        const double tick = (t - run.startMs) * run.ticksPerMs;
        int64_t k = std::max<int64_t> (0, int64_t (std::llround ((tick - 1.0) / grid.step)) - 1);
        while (k > 0 && std::abs (double (grid.tick (k - 1)) - tick) < std::abs (double (grid.tick (k)) - tick))
            --k;
        while (std::abs (double (grid.tick (k + 1)) - tick) < std::abs (double (grid.tick (k)) - tick))
            ++k;
        deviations.push_back (t - (run.startMs + double (grid.tick (k)) / run.ticksPerMs));
        if (size_t (k) >= hit.size())
            hit.resize (size_t (k) + 1, false);
        hit[size_t (k)] = true;
    }
    // Steps whose time had come by the end of the run, the last one given a millisecond to arrive.
    const double lastTick = (run.endMs - 1.0 - run.startMs) * run.ticksPerMs;
    long expected = 0;
    while (double (grid.tick (expected)) <= lastTick)
        ++expected;
    long missed = 0;
    for (long k = 0; k < expected; ++k)
        missed += (size_t (k) >= hit.size() || !hit[size_t (k)]) ? 1 : 0;

    std::sort (deviations.begin(), deviations.end());
    double sum = 0;
    for (const double d : deviations)
        sum += d;
    const std::string p (prefix);
    if (deviations.empty())
    {
        state.SkipWithError ("nothing was played");
        return;
    }
    state.counters[p + "mean_ms"] = sum / double (deviations.size());
    state.counters[p + "p95_ms"] = deviations[size_t (double (deviations.size() - 1) * 0.95)];
    state.counters[p + "max_ms"] = deviations.back();
    state.counters[p + "steps"] = double (expected);
    state.counters[p + "missed"] = double (missed);
}

double runSeconds()
{
    const char* s = std::getenv ("HV_PLAYER_SECONDS");
    return s != nullptr && std::atof (s) > 0 ? std::atof (s) : 60.0;
}

Run playerRun (double bpm, int swing)
{
    FixedTime time;
    ArpEngine engine (time);
    auto data = std::make_unique<ArpData>();
    data->parameters.type = arpUp;
    data->parameters.swing = uint8_t (swing);
    data->parameters.rate = 11; // sixteenth triplets
    engine.setData (std::move (data));
    StampingOutput output;
    ArpPlayer player ({}, output);
    player.setEngine (&engine);
    player.setTempo (bpm);

    Run run;
    run.ticksPerMs = bpm / 60000.0 * arpTicksPerQuarter;
    run.startMs = double (juce::Time::getMillisecondCounter());
    player.startArpeggio ({ uint16_t (60 | (100 << 8)), uint16_t (64 | (100 << 8)) });
    hvtest::pumpMessages (int (runSeconds() * 1000));
    run.endMs = juce::Time::getMillisecondCounterHiRes();
    player.stopArpeggio();
    run.times = output.noteOns;
    return run;
}

// The same schedule on a bare timer: position from the millisecond counter,
// a mark whenever the whole tick reaches the next grid tick.
class BareTimer : public juce::Timer
{
public:
    BareTimer (double ticksPerMs, Grid g) : rate (ticksPerMs), grid (g) {}
    void timerCallback() override
    {
        const uint32_t now = juce::Time::getMillisecondCounter();
        position += double (int32_t (now - last)) * rate;
        last = now;
        if (int64_t (position) >= grid.tick (next))
        {
            times.push_back (juce::Time::getMillisecondCounterHiRes());
            ++next;
        }
    }
    uint32_t last = 0;
    double position = 0;
    double rate;
    Grid grid;
    int64_t next = 0;
    std::vector<double> times;
};

Run bareRun (double bpm, const Grid& grid)
{
    Run run;
    run.ticksPerMs = bpm / 60000.0 * arpTicksPerQuarter;
    BareTimer timer (run.ticksPerMs, grid);
    timer.last = juce::Time::getMillisecondCounter();
    run.startMs = double (timer.last);
    timer.startTimer (1);
    hvtest::pumpMessages (int (runSeconds() * 1000));
    run.endMs = juce::Time::getMillisecondCounterHiRes();
    timer.stopTimer();
    run.times = timer.times;
    return run;
}

void previewOnTheTimer (benchmark::State& state, double bpm, int swing)
{
    const int step = 32;
    const Grid grid { step, ((swing - 50) * step * 2) / 100 };
    for (auto _ : state)
    {
        report (state, playerRun (bpm, swing), grid, "player_");
        report (state, bareRun (bpm, grid), grid, "bare_");
    }
}

void BM_Player120 (benchmark::State& state) { previewOnTheTimer (state, 120, 50); }
void BM_Player280 (benchmark::State& state) { previewOnTheTimer (state, 280, 50); }
void BM_Player280Swing60 (benchmark::State& state) { previewOnTheTimer (state, 280, 60); }
} // namespace

BENCHMARK (BM_Player120)->Iterations (1)->UseRealTime()->Unit (benchmark::kSecond);
BENCHMARK (BM_Player280)->Iterations (1)->UseRealTime()->Unit (benchmark::kSecond);
BENCHMARK (BM_Player280Swing60)->Iterations (1)->UseRealTime()->Unit (benchmark::kSecond);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce; // the message manager and its timers
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
