// The arpeggiator's tick, which the preview player calls every millisecond,
// at its worst: 128 held notes, every octave of four played at once, ratchets
// of up to 12 (as many as fit) at full probability on sixteenth triplets. The
// phrase plays every event from every held key, so each step makes 128 notes
// and up to 512 scheduled parts; the step pattern plays all twelve note slots.
//
// Over 10^6 ticks: the mean, the 99.9th percentile and the largest time of one
// tick, the largest of a step tick and of any other, and the allocations per
// tick from a counting allocator (none on a tick without a step).
//
// Target on a 2-core machine: the largest tick under 10 us (1 % of the
// player's 1 ms period), no allocation on a tick without a step.
#include "arpeggio/core/ArpEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <new>

namespace
{
long allocations = 0;
} // namespace

void* operator new (size_t size)
{
    ++allocations;
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, size_t) noexcept { std::free (p); }

namespace
{
using Clock = std::chrono::steady_clock;

class FixedTime : public ArpTimeSource
{
public:
    uint32_t wholeSeconds() override { return 1'700'000'000; }
};

std::unique_ptr<ArpData> worstCase (int type)
{
    auto data = std::make_unique<ArpData>();
    auto& p = data->parameters;
    p.type = uint8_t (type);
    p.rate = 11; // sixteenth triplets: 32 ticks
    p.octaveMode = octaveParalled;
    p.octaveRange = 4;
    p.ratchet = 128;
    p.ratchetProbability = 128;
    p.ratchetTriple = 1;
    if (type == arpStep)
    {
        p.stepCount = 16;
        for (auto& step : data->steps)
            step.noteMask.set (0xFFF);
    }
    else
    {
        std::vector<ArpPhraseEvent> events (17);
        for (int i = 0; i < 16; ++i)
        {
            events[size_t (i)].position.set (uint16_t (i));
            events[size_t (i)].duration.set (uint16_t (i % 4 == 3 ? 150 : 100));
            events[size_t (i)].note = uint8_t (60 + i % 5);
            events[size_t (i)].velocity = 100;
        }
        events[16].position.set (16);
        data->setPhrase (events.data(), 17);
        p.triggerKey = 0x80 | 60;
    }
    return data;
}

// One pass over all ticks from a fresh engine; the same every time, since
// the random choices are seeded by the fixed time.
struct Pass
{
    std::vector<double> us;
    long stepAllocations = 0, otherAllocations = 0, events = 0;
};

constexpr int32_t tickCount = 1'000'000;
constexpr int32_t stepTicks = 32;

Pass runPass (int type)
{
    FixedTime time;
    ArpEngine engine (time);
    engine.setData (worstCase (type));
    engine.restartClock();
    for (int note = 0; note < 128; ++note)
        engine.pushKey (note, 1 + note % 127);

    Pass pass;
    pass.us.resize (size_t (tickCount));
    for (int32_t t = 1; t <= tickCount; ++t)
    {
        const long before = allocations;
        const auto start = Clock::now();
        const auto& out = engine.tick (t);
        pass.us[size_t (t - 1)] = std::chrono::duration<double, std::micro> (Clock::now() - start).count();
        // The keys went in at tick 1: steps fall on 1 + 32k.
        ((t - 1) % stepTicks == 0 ? pass.stepAllocations : pass.otherAllocations) += allocations - before;
        for (const auto& e : out)
        {
            if ((e.note & 0xFF) == 0xFF)
                break;
            ++pass.events;
        }
    }
    engine.reset();
    return pass;
}

double percentile (std::vector<double> values, double fraction)
{
    std::sort (values.begin(), values.end());
    return values[std::min (values.size() - 1, size_t (double (values.size()) * fraction))];
}

// The time of a tick is the least of three passes: the scheduler of a busy
// machine seldom strikes the same tick three times, so the largest of these
// is the tick's own cost. The plain largest is reported beside it.
void runTicks (benchmark::State& state, int type)
{
    std::vector<Pass> passes;
    for (auto _ : state)
        for (int i = 0; i < 3; ++i)
            passes.push_back (runPass (type));
    std::vector<double> least (static_cast<size_t> (tickCount)), stepTimes, otherTimes;
    double largestSeen = 0;
    size_t largestAt = 0;
    for (size_t t = 0; t < least.size(); ++t)
    {
        least[t] = std::min ({ passes[0].us[t], passes[1].us[t], passes[2].us[t] });
        largestAt = least[t] > least[largestAt] ? t : largestAt;
        largestSeen = std::max ({ largestSeen, passes[0].us[t], passes[1].us[t], passes[2].us[t] });
        (t % stepTicks == 0 ? stepTimes : otherTimes).push_back (least[t]);
    }
    double sum = 0;
    for (double us : least)
        sum += us;
    state.counters["mean_us"] = sum / double (tickCount);
    state.counters["max_us"] = percentile (least, 1.0);
    state.counters["max_at_tick"] = double (largestAt + 1);
    state.counters["max_step_tick_us"] = percentile (stepTimes, 1.0);
    state.counters["median_step_tick_us"] = percentile (stepTimes, 0.5);
    state.counters["p99.9_step_tick_us"] = percentile (stepTimes, 0.999);
    state.counters["max_other_tick_us"] = percentile (otherTimes, 1.0);
    state.counters["max_single_pass_us"] = largestSeen;
    state.counters["allocs_per_step_tick"] = double (passes[0].stepAllocations) / double (stepTimes.size());
    state.counters["allocs_other_ticks"] = double (passes[0].otherAllocations);
    state.counters["events_per_tick"] = double (passes[0].events) / double (tickCount);
}

void BM_TickPhraseFromEveryKey (benchmark::State& state) { runTicks (state, arpPhrase); }
void BM_TickStepAllSlots (benchmark::State& state) { runTicks (state, arpStep); }
} // namespace

BENCHMARK (BM_TickPhraseFromEveryKey)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_TickStepAllSlots)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();
