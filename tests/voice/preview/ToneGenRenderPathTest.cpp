// The vector render paths against the scalar reference: a table of voice
// setups rendered by both, every output frame and every register the
// renderer writes compared bit for bit, on every path this machine runs; and
// a chord played through the whole engine, whose envelopes and LFOs rewrite
// the registers between passes.
#include "voice/preview/ToneGenerator.h"

#include "SplitImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

namespace
{
// One slot's registers as the upper layer leaves them.
struct Slot
{
    int voice = 0;
    // The whole-sample part (above bit 16) goes to the start address register and the low 16 bits
    // go straight into the register's position, as apply shows.
    uint64_t position = 0; // 1/65,536 sample
    bool sixteenBit = true;
    // The default loop end of 16 is one whole sample.
    uint64_t loopStart = 0, loopEnd = 16; // 1/16 sample
    // In 1/65,536 sample per output frame, like position, so 65536 advances one sample a frame.
    uint32_t step = 65536;
    int filterType = 0;
    // Steps are signed and are written as 16-bit two's complement in the ramp registers.
    int level = 20000, levelTarget = 20000, levelStep = 0;
    int cutoff = 16000, cutoffTarget = 16000, cutoffStep = 0;
    int resonance = 8000, smoothing = 0;
    int volume = 40000, panLeft = 200, panRight = 90;
    // These are stored directly into the registers after every register write, because no register
    // write sets them.
    float state1 = 0, state2 = 0, smoothed = 0;
};

struct Scene
{
    // The bytes that every slot of the scene reads. Sixteen-bit voices see half as many samples as
    // eight-bit ones.
    std::vector<uint8_t> pool;
    std::vector<Slot> slots;
    // 44,100 is treated as the generator's own rate, so apply calls setOutputRate only for other
    // rates.
    double outputRate = 44100;
    // Registers set directly, beyond what register writes give.
    std::function<void (ToneGenerator&)> poke;
};

// Gives a generator exactly the state a scene describes, so the reference and the fast generator
// can be loaded from one scene and start out equal. Slots are written in order, so a later slot
// that names the same voice overwrites an earlier one.
void apply (ToneGenerator& g, const Scene& scene)
{
    if (scene.outputRate != 44100)
        g.setOutputRate (scene.outputRate);
    g.setSamplePool (scene.pool.data(), scene.pool.size());
    for (const auto& s : scene.slots)
    {
        // Kept so that the fraction and the filter state, which have no register write, can be
        // stored directly.
        auto& r = g.registers (s.voice);
        // Example: position 0x38000 puts 0x8000 here and writes (3 << 4) | 4 = 0x34 below. The
        // start address is in 1/16 sample, and bit 2 marks 16-bit data.
        r.position = s.position & 0xFFFF;
        g.toneGenWriteRegister (startAddressRegister, s.voice,
                                uint32_t ((s.position >> 16) << 4) | (s.sixteenBit ? 0x04u : 0u));
        g.toneGenWriteRegister (loopStartRegister, s.voice, uint32_t (s.loopStart));
        g.toneGenWriteRegister (loopEndRegister, s.voice, uint32_t (s.loopEnd));
        g.toneGenWriteRegister (stepRegister, s.voice, s.step);
        // Volume, level, cutoff and resonance each go in the upper half of their registers.
        g.toneGenWriteRegister (volumeRegister, s.voice, uint32_t (s.volume) << 16);
        // Pan packs left into bits 8 to 15 and right into the low byte.
        g.toneGenWriteRegister (panRegister, s.voice, uint32_t (s.panLeft << 8 | s.panRight));
        g.toneGenWriteRegister (levelRegister, s.voice, uint32_t (s.level) << 16);
        // Step in the high half, target in the low half. Example: step -41 and target 3000 give
        // 0xFFD7 << 16 | 0x0BB8.
        g.toneGenWriteRegister (levelRampRegister, s.voice,
                                uint32_t (uint16_t (s.levelStep)) << 16 | uint32_t (s.levelTarget));
        g.toneGenWriteRegister (cutoffRegister, s.voice, uint32_t (s.cutoff) << 16);
        g.toneGenWriteRegister (cutoffRampRegister, s.voice,
                                uint32_t (uint16_t (s.cutoffStep)) << 16 | uint32_t (s.cutoffTarget));
        g.toneGenWriteRegister (resonanceRegister, s.voice, uint32_t (s.resonance) << 16);
        g.toneGenWriteRegister (smoothingRegister, s.voice, uint32_t (s.smoothing));
        // The filter type sits in the status register's top byte.
        g.toneGenWriteRegister (statusRegister, s.voice, uint32_t (s.filterType) << 24);
        // Stored only after all the writes, so that nothing written above can change the state the
        // scene asks for.
        r.filterState1 = s.state1;
        r.filterState2 = s.state2;
        r.smoothedOut = s.smoothed;
    }
    // Runs last, so its values win over everything the register writes set.
    if (scene.poke)
        scene.poke (g);
}

// Floats are compared by bit pattern so that a NaN matches the same NaN and -0 differs from +0,
// which == would get wrong both ways.
uint32_t bitsOf (float v)
{
    uint32_t b;
    std::memcpy (&b, &v, 4);
    return b;
}

// The first register the renderer writes that differs, or "".
std::string registerDifference (const VoiceRegisters& fast, const VoiceRegisters& reference)
{
    // Fields are checked in a fixed order and only the first mismatch is reported. Any field not
    // listed here is not compared.
    std::ostringstream out;
    if (fast.position != reference.position)
        out << "position " << fast.position << " != " << reference.position;
    else if (fast.level != reference.level)
        out << "level " << fast.level << " != " << reference.level;
    else if (fast.cutoff != reference.cutoff)
        out << "cutoff " << fast.cutoff << " != " << reference.cutoff;
    else if (bitsOf (fast.filterState1) != bitsOf (reference.filterState1))
        out << "filter state 1 " << fast.filterState1 << " != " << reference.filterState1;
    else if (bitsOf (fast.filterState2) != bitsOf (reference.filterState2))
        out << "filter state 2 " << fast.filterState2 << " != " << reference.filterState2;
    else if (bitsOf (fast.smoothedOut) != bitsOf (reference.smoothedOut))
        out << "smoothed " << fast.smoothedOut << " != " << reference.smoothedOut;
    else if (fast.status != reference.status)
        out << "status " << fast.status << " != " << reference.status;
    return out.str();
}

// Renders both generators and compares every frame and every register; "" when all agree.
std::string renderAndCompare (ToneGenerator& reference, ToneGenerator& fast, int frames)
{
    // The fast buffers start at 1.0 rather than 0, so a frame the fast path leaves unwritten shows
    // up as a difference.
    std::vector<float> refLeft ((size_t) frames), refRight ((size_t) frames);
    std::vector<float> left ((size_t) frames, 1.0f), right ((size_t) frames, 1.0f);
    // Each call continues from the state the previous call left, so a run of calls tests pass and
    // block boundaries.
    reference.renderFrames (frames, refLeft.data(), refRight.data());
    fast.renderFrames (frames, left.data(), right.data());
    std::ostringstream out;
    // Only the first differing frame is reported, since later ones usually follow from it.
    for (int i = 0; i < frames; ++i)
        if (bitsOf (left[(size_t) i]) != bitsOf (refLeft[(size_t) i])
            || bitsOf (right[(size_t) i]) != bitsOf (refRight[(size_t) i]))
        {
            out << "frame " << i << " of " << frames << ": " << left[(size_t) i] << ", " << right[(size_t) i]
                << " instead of " << refLeft[(size_t) i] << ", " << refRight[(size_t) i];
            return out.str();
        }
    // Registers are compared only once every frame agrees, over all registerSlots and not just the
    // voices the scene set.
    for (int v = 0; v < ToneGenerator::registerSlots; ++v)
    {
        const auto difference = registerDifference (fast.registers (v), reference.registers (v));
        if (! difference.empty())
            return "voice " + std::to_string (v) + ": " + difference;
    }
    return "";
}

// --- Pools and scenes ----------------------------------------------------------------------

// Random sample words (16-bit) or bytes, loud enough to reach every bit of
// the interpolation.
std::vector<uint8_t> noisePool (size_t bytes, uint32_t seed)
{
    // Each byte is the low byte of one Mersenne Twister output, so a seed always gives the same
    // pool to both generators and on every run.
    std::mt19937 random (seed);
    std::vector<uint8_t> pool (bytes);
    for (auto& b : pool)
        b = uint8_t (random());
    return pool;
}

// Added to a scene's seed so that each random scene gets its own pool.
constexpr uint32_t poolSeed = 4301;

// Voices spread over the pool and over every setting, from one seed.
Scene randomScene (int voices, uint32_t seed, std::function<void (Slot&, std::mt19937&)> shape = {})
{
    // All the draws come from this one generator, in a fixed order, so a seed fixes the whole
    // scene.
    std::mt19937 random (seed);
    auto pick = [&] (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (random); };
    Scene scene;
    // 64 KiB is 32,768 sixteen-bit samples or 65,536 eight-bit ones.
    scene.pool = noisePool (64 * 1024, poolSeed + seed);
    const uint64_t samples16 = scene.pool.size() / 2;
    for (int v = 0; v < voices; ++v)
    {
        Slot s;
        // With exactly voiceCount voices, each slot gets its own voice. Otherwise voices are drawn
        // at random and may repeat.
        s.voice = voices == ToneGenerator::voiceCount ? v : pick (0, ToneGenerator::voiceCount - 1);
        // Sixteen-bit three times in four.
        s.sixteenBit = pick (0, 3) != 0;
        const uint64_t samples = s.sixteenBit ? samples16 : scene.pool.size();
        // The loop spans 2 to 3,000 samples and ends inside the format's sample count.
        const uint64_t loopSamples = (uint64_t) pick (2, 3000);
        const uint64_t loopEnd = (uint64_t) pick ((int) loopSamples + 1, (int) samples);
        // The end and start are pulled off whole samples by up to 15/16. Example: length 100, end
        // sample 500 and draws of 3 and 5 give loopEnd 7997 and loopStart 7997 - 1600 + 5 = 6402.
        s.loopEnd = loopEnd * 16 - (uint64_t) pick (0, 15);
        s.loopStart = s.loopEnd - loopSamples * 16 + (uint64_t) pick (0, 15);
        // The whole part lies below the loop end's sample, and the fraction is random.
        s.position = (uint64_t (pick (0, (int) (s.loopEnd / 16) - 1)) << 16) | (uint64_t) pick (0, 0xFFFF);
        // From about 1/65 of a sample to four samples a frame.
        s.step = uint32_t (pick (1000, 4 * 65536));
        s.filterType = pick (0, 15);
        s.level = pick (0, 40000);
        s.levelTarget = pick (0, 40000);
        s.levelStep = pick (-400, 400);
        s.cutoff = pick (0, 32767);
        s.cutoffTarget = pick (0, 32767);
        s.cutoffStep = pick (-300, 300);
        s.resonance = pick (2000, 30000);
        // Smoothing is off in half the voices and random in the rest.
        s.smoothing = pick (0, 1) != 0 ? pick (0, 32767) : 0;
        s.volume = pick (0, 65535);
        s.panLeft = pick (0, 255);
        s.panRight = pick (0, 255);
        // Runs after all other draws, so it can override any setting. Its own draws shift the
        // settings of every later voice.
        if (shape)
            shape (s, random);
        scene.slots.push_back (s);
    }
    return scene;
}

// A looped voice whose loop lies within the pool's first `samples` samples.
Slot loopedVoice (int voice, uint64_t loopStart, uint64_t loopEnd, uint32_t step)
{
    // Loop points are converted from whole samples to 1/16 sample. Everything else keeps the Slot
    // defaults: position 0, 16-bit, filter type 0.
    Slot s;
    s.voice = voice;
    s.loopStart = loopStart * 16;
    s.loopEnd = loopEnd * 16;
    s.step = step;
    return s;
}

struct PathCase
{
    const char* name;
    std::function<Scene()> scene;
};

// Lets the test framework print a case by its name rather than as raw bytes.
void PrintTo (const PathCase& c, std::ostream* os) { *os << c.name; }

const std::vector<PathCase>& pathCases()
{
    // Built once. Each scene is made only when its test calls it.
    static const std::vector<PathCase> cases = {
        { "one voice", [] { return randomScene (1, 1); } },
        { "five voices", [] { return randomScene (5, 5); } },
        { "thirteen voices", [] { return randomScene (13, 13); } },
        { "sixty-four voices", [] { return randomScene (64, 64); } },
        { "all 128 voices", [] { return randomScene (128, 128); } },
        { "every filter type, both formats",
          [] {
              return randomScene (32, 32, [] (Slot& s, std::mt19937&) {
                  // The type and format follow the voice number: sixteen voices per format,
                  // alternating.
                  s.filterType = s.voice % 16;
                  s.sixteenBit = (s.voice / 16) % 2 == 0;
              });
          } },
        { "eight-bit samples only",
          [] { return randomScene (40, 40, [] (Slot& s, std::mt19937&) { s.sixteenBit = false; }); } },
        { "one-shot: a short loop at the end, the start far before it",
          [] {
              Scene scene;
              scene.pool = noisePool (256 * 1024, poolSeed);
              // Pool of 256 KiB, or 131,072 sixteen-bit samples, so even the last loop end,
              // 79,000, lies inside it.
              for (int v = 0; v < 20; ++v)
              {
                  // Loops of one sample and of 16 at the end of the sample.
                  auto s = loopedVoice (v, 60000 + 1000 * (uint64_t) v - (v % 2 == 0 ? 1 : 16),
                                        60000 + 1000 * (uint64_t) v, 65536 + 997 * (uint32_t) v);
                  // Voice v starts at sample 1,000 v, tens of thousands of samples before its
                  // loop. Its step of just over one sample a frame gets there only over many
                  // passes.
                  s.position = uint64_t (1000 * v) << 16;
                  s.sixteenBit = v % 3 != 0;
                  s.filterType = v % 8;
                  scene.slots.push_back (s);
              }
              return scene;
          } },
        { "steps around the loop length, inside the loop and before it",
          [] {
              Scene scene;
              scene.pool = noisePool (64 * 1024, poolSeed);
              // A prime loop length, so that the steps below never divide it evenly except where
              // meant.
              const uint32_t loop = 37; // samples
              // Steps one unit below, at and above one loop length a frame, then several loop
              // lengths and half a loop.
              const uint32_t loopSteps[] = { loop * 65536 - 1, loop * 65536, loop * 65536 + 1,
                                             2 * loop * 65536 + 5, 7 * loop * 65536 + 12345, loop * 32768 };
              int v = 0;
              for (uint32_t step : loopSteps)
                  for (bool before : { false, true })
                  {
                      auto s = loopedVoice (v, 2000, 2000 + loop, step);
                      // 1990 is ten samples before the loop at 2000 to 2037, and 2010 is inside
                      // it. The same fraction is used in both.
                      s.position = uint64_t (before ? 1990 : 2010) << 16 | 0x1234;
                      s.sixteenBit = v % 2 == 0;
                      s.filterType = v % 5;
                      scene.slots.push_back (s);
                      ++v;
                  }
              // Steps beyond what a lane takes (more than 128 samples a frame).
              for (uint32_t samples : { 127u, 128u, 129u, 3000u })
              {
                  // From 1,000 to 30,000, a loop long enough for 3,000 samples a frame and still
                  // inside the 32,768-sample pool.
                  auto s = loopedVoice (v++, 1000, 30000, samples * 65536 + 77);
                  s.position = uint64_t (1500) << 16;
                  scene.slots.push_back (s);
              }
              return scene;
          } },
        { "loops ending on the pool's last sample",
          [] {
              Scene scene;
              // 10,000 bytes: 5,000 sixteen-bit samples or 10,000 eight-bit ones, so each loop
              // ends on the last sample of its format.
              scene.pool = noisePool (10000, poolSeed);
              for (int v = 0; v < 24; ++v)
              {
                  const bool sixteen = v % 2 == 0;
                  const uint64_t samples = sixteen ? 5000 : 10000;
                  // Voice v loops over its last v + 1 samples, with steps from 20,000 to 112,000.
                  auto s = loopedVoice (v, samples - 1 - (uint64_t) v, samples, 20000 + 4000 * (uint32_t) v);
                  s.sixteenBit = sixteen;
                  s.position = (samples - 30) << 16;
                  // Sixteen-bit voices get type 0 and eight-bit voices type 7.
                  s.filterType = 7 * (v % 2);
                  scene.slots.push_back (s);
              }
              return scene;
          } },
        { "eight-bit voices at the pool's first bytes",
          [] {
              Scene scene;
              scene.pool = noisePool (4000, poolSeed);
              for (int v = 0; v < 12; ++v)
              {
                  // Loops start at byte 0, 1 or 2 and end at byte 3 + v, with steps from 9,000 to
                  // 64,000.
                  auto s = loopedVoice (v, (uint64_t) v % 3, 3 + (uint64_t) v, 9000 + 5000 * (uint32_t) v);
                  s.sixteenBit = false;
                  scene.slots.push_back (s);
              }
              return scene;
          } },
        { "long loops and starts far before their loop end",
          [] {
              Scene scene;
              // 600,000 bytes is 300,000 sixteen-bit samples, and every loop ends at 299,000.
              scene.pool = noisePool (2 * 300000, poolSeed);
              for (int v = 0; v < 20; ++v)
              {
                  // Loops of up to 280,000 samples, shorter than 16,384 and longer.
                  const uint64_t length = v % 2 == 0 ? 16384 + 13000 * (uint64_t) v : 200 + 900 * (uint64_t) v;
                  // Four step sizes, from 60,000 to 510,000, cycle over the voices.
                  auto s = loopedVoice (v, 299000 - length, 299000, 60000 + 150000 * (uint32_t) (v % 4));
                  // Every third voice starts ten samples into its loop. The others start just
                  // before 298,990.
                  s.position = uint64_t (v % 3 == 0 ? 299000 - length + 10 : 298990 - 2 * (uint64_t) v) << 16;
                  scene.slots.push_back (s);
              }
              return scene;
          } },
        { "ramps reaching their targets, and steps of zero",
          [] {
              return randomScene (48, 48, [] (Slot& s, std::mt19937& r) {
                  // In kinds 1 and 2 a moving step heads towards its target. Kinds 0 and 3 each
                  // hold one ramp at a step of zero.
                  const int kind = int (r() % 4);
                  s.levelStep = kind == 0 ? 0 : (kind == 1 ? 37 : -41);
                  s.cutoffStep = kind == 3 ? 0 : (kind == 2 ? 23 : -19);
                  s.levelTarget = s.level + (kind == 1 ? 3000 : -3000);
                  // The cutoff target is kept within 0 to 32,767, and the level target below is
                  // kept at or above 0.
                  s.cutoffTarget = std::clamp (s.cutoff + (kind == 2 ? 2500 : -2500), 0, 32767);
                  if (s.levelTarget < 0)
                      s.levelTarget = 0;
              });
          } },
        { "filters that run away to infinity and NaN",
          [] {
              return randomScene (40, 41, [] (Slot& s, std::mt19937& r) {
                  // No resonance and full cutoff, with states near the float maximum, push these
                  // filter types past the float range.
                  s.resonance = 0;
                  s.cutoff = s.cutoffTarget = 32767;
                  s.cutoffStep = 0;
                  s.filterType = int (r() % 2) == 0 ? 2 : 4;
                  s.state1 = 3.0e38f;
                  s.state2 = -2.5e38f;
              });
          } },
        { "tiny filter states under the flush to zero",
          [] {
              return randomScene (30, 30, [] (Slot& s, std::mt19937& r) {
                  // Near the smallest normal float, about 1.18e-38. The smoothed value is
                  // subnormal, and a level of 1 keeps the output tiny too.
                  s.state1 = 1.5e-38f * float (r() % 7);
                  s.state2 = -2.0e-38f;
                  s.smoothed = 1.0e-39f;
                  s.level = s.levelTarget = 1;
              });
          } },
        { "voices outside the pool among those inside",
          [] {
              // Every fourth voice gets a loop end one sample past the whole pool. Every seventh,
              // from the third, gets a loop of no length, and some voices get both.
              auto scene = randomScene (30, 77);
              for (size_t i = 0; i < scene.slots.size(); i += 4)
                  scene.slots[i].loopEnd = scene.pool.size() * 16 + 16; // past even the 8-bit pool
              for (size_t i = 2; i < scene.slots.size(); i += 7)
                  scene.slots[i].loopStart = scene.slots[i].loopEnd; // a loop of no length
              return scene;
          } },
        { "positions at or past the loop end when the pass starts",
          [] {
              return randomScene (20, 20, [] (Slot& s, std::mt19937& r) {
                  const uint64_t samples = s.sixteenBit ? 32 * 1024 : 64 * 1024;
                  // A shift of 12 turns 1/16 sample into 1/65,536 sample. Example: loopEnd 7997
                  // gives 7997 × 4096, or 499 and 13/16 samples.
                  const uint64_t end = s.loopEnd << 12;
                  // Inside the pool, so that the voice still plays.
                  const uint64_t past = r() % 2 == 0 ? end : end + (uint64_t (r() % 50) << 16);
                  // At the loop end or up to 49 samples past it, but never past the last sample of
                  // the format.
                  s.position = std::min (past, (samples << 16) - 1);
              });
          } },
        { "levels and cutoffs beyond what register writes give",
          [] {
              auto scene = randomScene (16, 16);
              // The lambda holds its own copy of the slots. After apply's writes, it stores values
              // into every third voice that a 16-bit register field cannot hold.
              scene.poke = [voices = scene.slots] (ToneGenerator& g) {
                  for (size_t i = 0; i < voices.size(); i += 3)
                  {
                      auto& r = g.registers (voices[i].voice);
                      r.level = 40'000'000;
                      r.levelTarget = 39'000'000;
                      r.cutoff = -20'000'000;
                  }
              };
              return scene;
          } },
        { "a 48 kHz device", [] {
              auto scene = randomScene (24, 24);
              // Any rate other than 44,100 makes apply call setOutputRate.
              scene.outputRate = 48000;
              return scene;
          } },
    };
    return cases;
}

struct PathParam
{
    ToneGenRenderPath path;
    size_t caseIndex;
};

void PrintTo (const PathParam& p, std::ostream* os)
{
    *os << ToneGenerator::renderPathName (p.path) << ", " << pathCases()[p.caseIndex].name;
}

std::string paramName (const ::testing::TestParamInfo<PathParam>& info)
{
    // Test names may hold only letters, digits and underscores, so every other character becomes
    // an underscore.
    std::string name = std::string (ToneGenerator::renderPathName (info.param.path)) + "_"
                       + std::to_string (info.param.caseIndex);
    for (auto& c : name)
        if (! std::isalnum ((unsigned char) c))
            c = '_';
    return name;
}

std::vector<PathParam> pathParams()
{
    std::vector<PathParam> params;
    // Every non-scalar path is paired with every case. Paths that cannot run here are still listed
    // and are skipped inside the test.
    for (auto path : ToneGenerator::renderPaths)
        if (path != ToneGenRenderPath::scalar)
            for (size_t c = 0; c < pathCases().size(); ++c)
                params.push_back ({ path, c });
    return params;
}

class RenderPaths : public ::testing::TestWithParam<PathParam>
{
};
} // namespace

TEST_P (RenderPaths, RenderExactlyWhatTheReferenceRenders)
{
    const auto [path, caseIndex] = GetParam();
    // A skip rather than a failure, since the path's instructions are missing on this processor.
    if (! ToneGenerator::renderPathRuns (path))
        GTEST_SKIP() << ToneGenerator::renderPathName (path) << " does not run on this processor";
    const auto& c = pathCases()[caseIndex];
    SCOPED_TRACE (c.name);
    // Built once and applied to both generators, so both get the same random values.
    const Scene scene = c.scene();

    auto reference = std::make_unique<ToneGenerator>();
    auto fast = std::make_unique<ToneGenerator>();
    // The scalar path is the reference that every other path must match bit for bit.
    ASSERT_TRUE (reference->setRenderPath (ToneGenRenderPath::scalar));
    ASSERT_TRUE (fast->setRenderPath (path));
    apply (*reference, scene);
    apply (*fast, scene);

    // Calls of every size a render thread makes, across block and pass
    // boundaries: 1,044 frames, the longest pass, a short one, several passes.
    for (int frames : { 1044, 3000, 1, 100, 64, 65, 7000 })
        ASSERT_EQ (renderAndCompare (*reference, *fast, frames), "") << "a call of " << frames << " frames";
    // The count of sounding slots must also agree after all the calls.
    EXPECT_EQ (fast->getSoundingSlots(), reference->getSoundingSlots());
}

INSTANTIATE_TEST_SUITE_P (Table, RenderPaths, ::testing::ValuesIn (pathParams()), paramName);

TEST (RenderPathChoice, TheBestPathRunsAndEveryNameRoundTrips)
{
    // The default path must be the best path, and both it and scalar must run here.
    EXPECT_TRUE (ToneGenerator::renderPathRuns (ToneGenerator::bestRenderPath()));
    EXPECT_TRUE (ToneGenerator::renderPathRuns (ToneGenRenderPath::scalar));
    EXPECT_EQ (std::make_unique<ToneGenerator>()->getRenderPath(), ToneGenerator::bestRenderPath());
    for (auto path : ToneGenerator::renderPaths)
        EXPECT_EQ (ToneGenerator::renderPathNamed (ToneGenerator::renderPathName (path)), path);
    EXPECT_FALSE (ToneGenerator::renderPathNamed ("avx1024").has_value());
}

// --- Through the whole engine -------------------------------------------------------------------

namespace
{
// One split of the parameter image: its key range, element type, sample format, loop flag and
// first byte in the pool.
struct ChordSplit
{
    int keyLow, keyHigh;
    int elementType; // its low four bits are the filter type
    bool sixteenBit, looped;
    uint32_t firstByte;
};

// Every envelope and LFO on, with depths, so that the control rate moves
// pitch, cutoff and level on every tick.
ElementParameters chordElement (const ChordSplit& split)
{
    ElementParameters e;
    e.setDefaults();
    auto* b = e.bytes();
    b[0] = 0x77;
    // Bit 7 of this byte sets looping.
    b[1] = uint8_t (split.elementType | (split.looped ? 0x80 : 0));
    b[2] = split.sixteenBit ? 0x40 : 0x01;
    b[3] = 0;
    // The loop and end offsets sit 6,000 and 9,000 above the split's first byte.
    e.waveAddress.startOffset.set (split.firstByte);
    e.waveAddress.loopOffset.set (split.firstByte + 6000);
    e.waveAddress.endOffset.set (split.firstByte + 9000);
    b[58] = 25;  // amplitude LFO
    b[111] = 20; // pitch LFO
    b[130] = 0x00;
    // Element types divisible by three get smoothing, which here means 0, 9 and 12.
    b[131] = uint8_t (split.elementType % 3 == 0 ? 0x40 : 0x00); // output smoothing on some
    b[143] = 0x30;
    return e;
}

std::vector<uint8_t> chordImage (const std::vector<ChordSplit>& splits)
{
    // One split per entry, packed into an image by splitsImage.
    std::vector<previewtest::ImageSplit> image;
    for (const auto& split : splits)
        image.push_back ({ split.keyLow, split.keyHigh, chordElement (split) });
    return previewtest::splitsImage (image);
}
} // namespace

TEST (RenderPathNotes, AChordThroughTheEngineSoundsTheSameOnEveryPath)
{
    // Key ranges overlap, so one key can sound several elements. With both formats and both loop
    // modes present, the last split's data ends by byte 19,000 of the 40,000-byte pool.
    const auto image = chordImage ({ { 1, 127, 0, true, true, 0 },
                                     { 20, 100, 2, true, true, 2000 },
                                     { 30, 90, 4, false, true, 4000 },
                                     { 1, 127, 7, true, false, 6000 },
                                     { 40, 127, 9, true, true, 8000 },
                                     { 50, 127, 12, false, true, 10000 } });
    const auto pool = noisePool (40000, poolSeed);
    for (auto path : ToneGenerator::renderPaths)
    {
        // Scalar is the reference, and paths that cannot run on this processor are passed over.
        if (path == ToneGenRenderPath::scalar || ! ToneGenerator::renderPathRuns (path))
            continue;
        SCOPED_TRACE (ToneGenerator::renderPathName (path));
        auto reference = std::make_unique<ToneGenerator>();
        auto fast = std::make_unique<ToneGenerator>();
        ASSERT_TRUE (reference->setRenderPath (ToneGenRenderPath::scalar));
        ASSERT_TRUE (fast->setRenderPath (path));
        // Every action goes to the reference first, then the fast generator, so their state stays
        // in step between passes.
        const auto both = [&] (const std::function<void (ToneGenerator&)>& action) {
            action (*reference);
            action (*fast);
        };
        both ([&] (ToneGenerator& g) {
            g.setSamplePool (pool.data(), pool.size());
            g.setParameterImage (image.data(), image.size());
            // Thirteen keys, 36 to 96 in fives, with velocities rising from 78 to 108.
            for (int key = 36; key <= 96; key += 5)
                g.toneGenNoteOnOff (key, 60 + key / 2);
        });
        // More than 40 slots must sound, so the vector paths get many voices at once.
        ASSERT_GT (fast->getSoundingSlots(), 40);
        for (int pass = 0; pass < 24; ++pass)
        {
            // From pass 5, pitch bend and control change 1 alter the modulation of every sounding
            // note.
            if (pass == 5)
                both ([] (ToneGenerator& g) {
                    g.parts[0].pitchBend = 9000;
                    g.toneGenUpdateModulation (pitchBendSource, 0);
                    g.toneGenControlChange (1, 100);
                });
            // Velocity 0 releases every other key: 36, 46 and so on up to 96.
            if (pass == 9)
                both ([] (ToneGenerator& g) {
                    for (int key = 36; key <= 96; key += 10)
                        g.toneGenNoteOnOff (key, 0);
                });
            // Key 61 is already sounding, so this strikes it again at full velocity.
            if (pass == 14)
                both ([] (ToneGenerator& g) { g.toneGenNoteOnOff (61, 127); });
            // Stops at the first differing pass, since later passes build on its state.
            ASSERT_EQ (renderAndCompare (*reference, *fast, 1044), "") << "pass " << pass;
        }
        EXPECT_EQ (fast->getSoundingSlots(), reference->getSoundingSlots());
        // Some voices must still be sounding after the releases.
        EXPECT_GT (fast->getSoundingSlots(), 0);
    }
}
