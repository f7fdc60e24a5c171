// How long a 90 KB table takes to come from the keyboard over the loopback
// ports, at several block sizes, and where the time goes. The program's waits
// (send worker every 10 ms, reply polls every 10 ms) are measured as they are,
// then with either or both cut to 1 ms to show their share; the framing and
// parsing of every frame of the exchange is timed on its own.
#include "device/DeviceProtocol.h"
#include "support/KeyboardRig.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <random>

namespace
{
using hvtest::Bytes;

constexpr std::size_t tableSize = 90 * 1024;

Bytes makeTable()
{
    std::mt19937 rng (90);
    Bytes b (tableSize);
    for (auto& x : b)
        x = (std::uint8_t) rng();
    return b;
}

// Every frame of one download built and parsed as both sides do it: the
// keyboard builds the header and the blocks and parses the requests; the
// editor builds the requests, wraps each incoming frame in a MidiMessage,
// parses it, copies it through the reply buffer and appends the block.
double framingAndParsingSeconds (const Bytes& table, int blockSize)
{
    const auto start = std::chrono::steady_clock::now();
    const std::uint8_t command = DeviceProtocol::tableCommand;
    const std::uint32_t blocks = (std::uint32_t) ((table.size() + (std::size_t) blockSize - 1) / (std::size_t) blockSize);

    auto keyboardParses = [] (const Bytes& frame)
    {
        std::uint8_t c = 0;
        Bytes p;
        benchmark::DoNotOptimize (parseSysEx (frame.data(), frame.size(), c, p));
    };
    auto editorReceives = [] (const Bytes& frame, Bytes& reply)
    {
        const juce::MidiMessage m (frame.data(), (int) frame.size());
        std::uint8_t c = 0;
        Bytes payload;
        parseSysEx (m, c, payload);
        reply.assign (1, c);
        reply.insert (reply.end(), payload.begin(), payload.end());
    };

    keyboardParses (buildSysEx ({ 0 }, command));
    Bytes reply;
    editorReceives (hvtest::SimulatedKeyboard::headerFrame (command, (std::uint32_t) table.size(), blocks), reply);
    std::uint32_t total = 0, count = 0;
    parseTableHeader (Bytes (reply.begin() + 1, reply.end()), total, count);

    Bytes data, block;
    data.reserve (total);
    for (std::uint32_t i = 1; i <= count; ++i)
    {
        keyboardParses (buildSysEx ({ DeviceProtocol::acknowledge }, command));
        const std::size_t from = (std::size_t) (i - 1) * (std::size_t) blockSize;
        const std::size_t to = std::min (table.size(), from + (std::size_t) blockSize);
        editorReceives (hvtest::SimulatedKeyboard::blockFrame (command, i, Bytes (table.begin() + (std::ptrdiff_t) from,
                                                                                   table.begin() + (std::ptrdiff_t) to)), reply);
        std::uint32_t sequence = 0;
        parseTableBlock (Bytes (reply.begin() + 1, reply.end()), sequence, block);
        data.insert (data.end(), block.begin(), block.end());
    }
    keyboardParses (buildSysEx ({ DeviceProtocol::acknowledge }, command));
    benchmark::DoNotOptimize (data.data());
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

enum WaitSetting { programWaits, quickPolls, quickSends, quickBoth };

DeviceWaits waitsFor (int setting)
{
    DeviceWaits w;
    if (setting == quickPolls || setting == quickBoth)
        w.replyPollMs = 1;
    if (setting == quickSends || setting == quickBoth)
        w.sendPeriodMs = 1;
    return w;
}

void TableDownload (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    const hvtest::ScopedDeviceWaits waits (waitsFor ((int) state.range (1)));
    const auto table = makeTable();

    hvtest::KeyboardRig rig;
    rig.keyboard->setBlockSize (blockSize);
    rig.keyboard->setTable (0, false, table);

    double seconds = 0;
    Bytes data;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const int ok = rig.device().readTable (0, false, data);
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        if (ok != 1 || data != table)
        {
            state.SkipWithError ("the download failed");
            break;
        }
    }

    // The CPU work of the same download, best of a few runs.
    double framing = 1e9;
    for (int i = 0; i < 20; ++i)
        framing = std::min (framing, framingAndParsingSeconds (table, blockSize));

    const double perDownload = seconds / (double) state.iterations();
    const auto blocks = (double) ((tableSize + (std::size_t) blockSize - 1) / (std::size_t) blockSize);
    state.counters["blocks"] = blocks;
    state.counters["ms_per_block"] = perDownload * 1000.0 / blocks;
    state.counters["framing_us"] = framing * 1e6;
    state.counters["framing_pct"] = 100.0 * framing / perDownload;
}

void FramingAndParsing (benchmark::State& state)
{
    const auto table = makeTable();
    for (auto _ : state)
        benchmark::DoNotOptimize (framingAndParsingSeconds (table, (int) state.range (0)));
    state.SetBytesProcessed ((std::int64_t) (state.iterations() * (std::int64_t) tableSize));
}
} // namespace

// Block sizes from small to the largest a block can state (16-bit length);
// the second argument picks the waits (0 the program's, 1 polls of 1 ms,
// 2 a send worker of 1 ms, 3 both).
BENCHMARK (TableDownload)
    ->ArgsProduct ({ { 256, 1024, 4096, 16384, 65535 }, { programWaits } })
    ->ArgsProduct ({ { 1024 }, { quickPolls, quickSends, quickBoth } })
    ->ArgNames ({ "block", "waits" })
    ->Iterations (3)
    ->UseRealTime()
    ->Unit (benchmark::kMillisecond);

BENCHMARK (FramingAndParsing)->Arg (256)->Arg (1024)->Arg (65535)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce; // message manager for the controllers
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
