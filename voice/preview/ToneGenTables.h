#pragma once
// The tone generator's constant tables: pitch steps, envelope rates, velocity
// curves, LFO waves, the pan law, brightness, portamento and the shaping tables
// of the drum entries. Tables given as numbers are listed; tables given by a
// rule are computed here at compile time, so every one is a constant. Indexes
// outside a table are the caller's fault.
#include <array>
#include <cstddef>
#include <cstdint>

namespace ToneGenTables
{
namespace detail
{
constexpr long double pi = 3.14159265358979323846264338327950288L;

// C's round(): halves away from zero.
constexpr int64_t roundToInt (long double x) { return x < 0 ? -int64_t (-x + 0.5L) : int64_t (x + 0.5L); }
constexpr int64_t floorToInt (long double x)
{
    const auto t = int64_t (x);
    return (long double) t > x ? t - 1 : t;
}

constexpr long double expTaylor (long double x)
{
    long double term = 1, sum = 1;
    for (int n = 1; n < 40; ++n)
    {
        term *= x / n;
        sum += term;
    }
    return sum;
}

// 2^x in long double, exact enough for every rounding below.
constexpr long double exp2 (long double x)
{
    const int64_t whole = floorToInt (x);
    long double result = expTaylor ((x - (long double) whole) * 0.693147180559945309417232121458176568L);
    for (int64_t i = 0; i < whole; ++i)
        result *= 2;
    for (int64_t i = 0; i > whole; --i)
        result /= 2;
    return result;
}

constexpr long double sin (long double x)
{
    while (x > pi)
        x -= 2 * pi;
    while (x < -pi)
        x += 2 * pi;
    long double term = x, sum = x;
    for (int n = 1; n < 30; ++n)
    {
        term *= -x * x / ((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

struct Point
{
    int x;
    int y;
};

// Straight lines between the given points, rounded; the points in x order.
template <size_t N, size_t P> constexpr std::array<int32_t, N> throughPoints (const Point (&points)[P])
{
    std::array<int32_t, N> t {};
    for (size_t p = 0; p + 1 < P; ++p)
        for (int x = points[p].x; x <= points[p + 1].x; ++x)
            t[size_t (x)] = int32_t (points[p].y
                                     + roundToInt ((long double) (points[p + 1].y - points[p].y) * (x - points[p].x)
                                                   / (points[p + 1].x - points[p].x)));
    return t;
}
} // namespace detail

// --- Pitch --------------------------------------------------------------------------------------

// T[k]: the 16.16 playback step for pitch k x 256 (T[64] = one sample per frame).
// Up to 64 the exact rule; above it the octave entries as the chip has them,
// each step between two of them floor(T[a] x 2^((k - a) / 12)) from the one below.
inline constexpr std::array<uint32_t, 210> stepTable = [] {
    std::array<uint32_t, 210> t {};
    for (int k = 0; k <= 64; ++k)
        t[size_t (k)] = uint32_t (detail::roundToInt (65536.0L * detail::exp2 ((k - 64) / 12.0L)));
    constexpr uint32_t octaves[] = { 131071,   262143,   524286,    1048571,   2097140,   4194277,
                                     8388545,  16777072, 33554109,  67108146,  134216150, 268432013 };
    for (int k = 65; k < 208; ++k)
    {
        const int anchor = k < 76 ? 64 : 76 + (k - 76) / 12 * 12;
        const long double base = anchor == 64 ? 65536.0L : (long double) octaves[(anchor - 76) / 12];
        t[size_t (k)] = uint32_t (detail::floorToInt (base * detail::exp2 ((k - anchor) / 12.0L)));
    }
    for (int i = 0; i < 12; ++i)
        t[size_t (76 + 12 * i)] = octaves[i];
    t[209] = 268435455;
    return t;
}();

// Phase increments of oscillator elements (2^32 per cycle at 705.6 kHz), by note.
inline constexpr std::array<uint32_t, 198> oscillatorPitchTable = [] {
    std::array<uint32_t, 198> t {};
    for (int k = 0; k < 197; ++k)
        t[size_t (k)] = uint32_t (detail::roundToInt (4294967296.0L * 440.0L * detail::exp2 ((k - 69) / 12.0L)
                                                      / 705600.0L));
    t[197] = 4294967295u;
    return t;
}();

// Fine tune c = -50..50 cents at index c + 50, in 1/256 semitone.
inline constexpr std::array<int16_t, 101> fineTuneTable = [] {
    std::array<int16_t, 101> t {};
    for (int c = -50; c <= 50; ++c)
        t[size_t (c + 50)] = int16_t (detail::roundToInt (c * 256.0L / 50.0L));
    return t;
}();

// Pitch values glided per control update, by the value of controller 5.
inline constexpr std::array<uint16_t, 128> portamentoSpeeds {
    8192, 4096, 3072, 2560, 2048, 1792, 1536, 1280, 1024, 944, 864, 784, 704, 624, 544, 464, 384, 368, 352,
    336,  320,  304,  288,  272,  256,  248,  240,  232,  224, 216, 208, 200, 192, 184, 176, 168, 160, 152,
    144,  136,  128,  125,  122,  119,  116,  113,  110,  107, 104, 101, 97,  93,  89,  86,  83,  79,  76,
    75,   73,   72,   70,   69,   67,   66,   64,   61,   58,  55,  52,  49,  46,  43,  40,  38,  36,  34,
    32,   30,   28,   26,   24,   23,   22,   21,   20,   19,  18,  17,  16,  16,  15,  15,  14,  14,  13,
    13,   12,   12,   11,   11,   10,   10,   9,    9,    8,   8,   8,   8,   7,   7,   7,   7,   6,   6,
    5,    5,    5,    4,    4,    4,    3,    3,    2,    2,   1,   1,   1,   1,
};

// --- Envelopes ----------------------------------------------------------------------------------

// Per-tick increment of a rising segment, by rate index (1..127 used).
inline constexpr std::array<int16_t, 128> attackIncrements {
    32766, 19996, 14312, 11604, 9283, 7801, 6747, 5925, 5273, 4746, 4334, 3981, 3665, 3369, 3073, 2777, 2480,
    2184,  1888,  1592,  1468,  1401, 1335, 1270, 1204, 1139, 1074, 1008, 943,  877,  812,  752,  713,  670,
    627,   584,   542,   499,   456,  413,  375,  352,  334,  316,  298,  280,  262,  244,  226,  208,  191,
    180,   171,   161,   152,   142,  132,  125,  118,  112,  106,  100,  93,   87,   84,   80,   76,   72,
    68,    64,    60,    56,    52,   48,   45,   41,   38,   36,   35,   34,   34,   33,   32,   31,   31,
    30,    29,    28,    27,    27,   26,   25,   25,   25,   24,   23,   22,   22,   22,   21,   20,   19,
    18,    18,    17,    16,    15,   15,   14,   13,   12,   11,   11,   10,   9,    8,    8,    7,    6,
    6,     5,     5,     5,     4,    3,    3,    2,    1,
};

// Per-tick factor x 32,768 of a falling segment, by rate index.
inline constexpr std::array<int16_t, 128> decayFactors {
    4,     4213,  6723,  8494,  10152, 11687, 13107, 14439, 15687, 16858, 17927, 18930, 19869, 20748, 21565,
    22321, 23028, 23690, 24311, 24882, 25414, 25913, 26380, 26816, 27216, 27592, 27946, 28274, 28577, 28860,
    29125, 29374, 29607, 29818, 30017, 30205, 30381, 30543, 30693, 30833, 30965, 31090, 31203, 31309, 31408,
    31501, 31585, 31666, 31742, 31813, 31878, 31937, 31992, 32044, 32094, 32140, 32182, 32223, 32261, 32296,
    32327, 32356, 32384, 32412, 32436, 32459, 32479, 32497, 32516, 32535, 32551, 32566, 32578, 32590, 32600,
    32606, 32609, 32612, 32615, 32618, 32621, 32625, 32628, 32631, 32634, 32637, 32640, 32643, 32646, 32650,
    32653, 32656, 32659, 32662, 32665, 32668, 32671, 32674, 32678, 32681, 32684, 32687, 32690, 32693, 32696,
    32699, 32703, 32706, 32709, 32712, 32715, 32718, 32721, 32724, 32727, 32731, 32734, 32737, 32740, 32743,
    32746, 32749, 32752, 32756, 32759, 32762, 32764, 32766,
};

// --- Velocity -----------------------------------------------------------------------------------

inline constexpr int velocityCurveCount = 6;

// Curve 0 is the identity and curve 5 silence; velocityCurve() reads 6 and 7 as 0.
inline constexpr std::array<std::array<uint8_t, 128>, velocityCurveCount> velocityCurves = [] {
    std::array<std::array<uint8_t, 128>, velocityCurveCount> t {
        std::array<uint8_t, 128> {},
        std::array<uint8_t, 128> {
            0,   5,   9,   13,  16,  20,  23,  26,  29,  31,  34,  36,  38,  41,  43,  45,  46,  48,  50,
            52,  53,  55,  57,  58,  60,  61,  62,  64,  65,  66,  68,  69,  70,  71,  72,  73,  74,  75,
            76,  77,  78,  79,  80,  81,  82,  83,  84,  85,  86,  86,  87,  88,  89,  90,  90,  91,  92,
            93,  93,  94,  95,  96,  96,  97,  98,  98,  99,  99,  100, 101, 101, 102, 103, 103, 104, 104,
            105, 105, 106, 107, 107, 108, 108, 109, 109, 110, 110, 111, 111, 112, 112, 113, 113, 114, 114,
            115, 115, 116, 116, 116, 117, 117, 118, 118, 119, 119, 120, 120, 120, 121, 121, 122, 122, 122,
            123, 123, 124, 124, 124, 125, 125, 125, 126, 126, 127, 127, 127, 127 },
        std::array<uint8_t, 128> {
            0,  1,  1,  1,  1,  1,  1,  2,  2,  2,  2,  3,  3,  3,  4,  4,  4,  4,  5,  5,  5,  6,
            6,  6,  7,  7,  7,  8,  8,  9,  9,  9,  10, 10, 11, 11, 11, 12, 12, 13, 13, 14, 14, 15,
            15, 16, 16, 17, 18, 18, 19, 19, 20, 20, 21, 22, 22, 23, 24, 24, 25, 26, 27, 27, 28, 29,
            30, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 51,
            52, 53, 54, 56, 57, 58, 60, 61, 63, 64, 66, 67, 69, 70, 72, 74, 75, 77, 79, 81, 82, 84,
            86, 88, 90, 92, 94, 96, 98, 100, 102, 104, 106, 109, 112, 115, 118, 121, 124, 127 },
        std::array<uint8_t, 128> {
            0,  2,  4,  5,  7,  9,  11, 12, 14, 16, 17, 19, 21, 22, 24, 26, 27, 29, 30, 32, 33, 35,
            36, 37, 39, 40, 41, 42, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 53, 54, 55, 56, 56, 57,
            57, 58, 59, 59, 60, 60, 60, 61, 61, 62, 62, 62, 62, 63, 63, 63, 63, 64, 64, 64, 64, 65,
            65, 65, 65, 66, 66, 66, 66, 67, 67, 67, 68, 68, 68, 69, 69, 69, 70, 70, 71, 72, 72, 73,
            73, 74, 75, 76, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 87, 88, 89, 90, 92, 93, 94, 96,
            97, 99, 100, 102, 103, 105, 107, 108, 110, 112, 113, 115, 117, 119, 121, 123, 125, 127 },
        std::array<uint8_t, 128> {
            0,   1,   1,   1,   1,   1,   1,   2,   2,   2,   2,   3,   3,   3,   4,   4,   5,   5,   6,
            6,   7,   7,   8,   9,   9,   10,  11,  12,  12,  13,  14,  15,  16,  17,  18,  19,  20,  21,
            23,  24,  25,  26,  28,  29,  31,  32,  33,  35,  36,  38,  40,  41,  43,  44,  46,  48,  50,
            51,  53,  55,  57,  58,  60,  62,  64,  65,  67,  69,  71,  72,  74,  76,  78,  79,  81,  83,
            85,  86,  88,  89,  91,  93,  94,  96,  97,  98,  100, 101, 103, 104, 105, 106, 108, 109, 110,
            111, 112, 113, 114, 115, 116, 117, 117, 118, 119, 120, 120, 121, 121, 122, 122, 123, 123, 123,
            124, 124, 124, 125, 125, 125, 126, 126, 126, 126, 127, 127, 127, 127 },
        std::array<uint8_t, 128> {},
    };
    for (int i = 0; i < 128; ++i)
        t[0][size_t (i)] = uint8_t (i);
    return t;
}();

// The 3-bit curve fields allow 6 and 7, which have no curve: they read as curve 0.
constexpr uint8_t velocityCurve (int curve, int position)
{
    const int c = curve >= 0 && curve < velocityCurveCount ? curve : 0;
    return velocityCurves[size_t (c)][size_t (position & 127)];
}

// --- LFO waves ----------------------------------------------------------------------------------

enum LfoWave
{
    sineWave,
    squareWave,
    triangleWave,
    sawWave,
    randomWave,
    lfoWaveCount
};

// Five waves of 256 entries one after the other: entry i of wave w is w x 256 + i.
inline constexpr std::array<int16_t, 256 * lfoWaveCount> lfoWaves = [] {
    std::array<int16_t, 256 * lfoWaveCount> t {};
    for (int i = 0; i < 256; ++i)
    {
        t[size_t (sineWave * 256 + i)] = int16_t (detail::roundToInt (32766.0L * detail::sin (2 * detail::pi * i / 256)));
        t[size_t (squareWave * 256 + i)] = int16_t (i < 64 || i >= 192 ? 32767 : -32767);
        int triangle = 0;
        if (i <= 64)
            triangle = i * 512 < 32767 ? i * 512 : 32767;
        else if (i <= 192)
            triangle = 32768 - 512 * (i - 64);
        else
            triangle = -32768 + 512 * (i - 192);
        t[size_t (triangleWave * 256 + i)] = int16_t (triangle);
        t[size_t (sawWave * 256 + i)] = int16_t (i < 128 ? -32768 + 254 * i : 254 * (i - 128));
    }
    t[size_t (sawWave * 256 + 254)] = 32131;
    t[size_t (sawWave * 256 + 255)] = 32767;

    // The random wave: the chip's first eight values, then a fixed sequence.
    constexpr int16_t firstRandom[] = { 31233, 30986, 27871, -9856, 30986, 27870, -9856, -12081 };
    uint32_t seed = 0x2545F491u;
    for (int i = 0; i < 256; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        t[size_t (randomWave * 256 + i)] = i < 8 ? firstRandom[i] : int16_t (uint16_t (seed >> 16));
    }
    return t;
}();

// Wave numbers 5 to 7 (the 3-bit field allows them) have no wave and give 0.
constexpr int lfoWaveValue (int wave, int index)
{
    return wave >= 0 && wave < lfoWaveCount ? lfoWaves[size_t (wave * 256 + (index & 255))] : 0;
}

// --- Pan, brightness, cutoff --------------------------------------------------------------------

// Quarter sine: entry j = 32,767 x sin(pi j / 256); the pan law takes its
// cosine and sine from here, divided by 512.
inline constexpr std::array<int16_t, 128> quarterSine = [] {
    std::array<int16_t, 128> t {};
    for (int j = 0; j < 128; ++j)
        t[size_t (j)] = int16_t (detail::roundToInt (32767.0L * detail::sin (detail::pi * j / 256)));
    return t;
}();

// Cutoff factor x 16,384 of controller 74 (64 leaves the cutoff as it is).
inline constexpr std::array<uint16_t, 128> brightnessSquares = [] {
    std::array<uint16_t, 128> t {};
    t[0] = 1;
    for (int b = 1; b < 128; ++b)
        t[size_t (b)] = uint16_t ((2 * b) * (2 * b) < 32767 ? (2 * b) * (2 * b) : 32767);
    return t;
}();

// R[k] = 32,768 / k, rounded; R[0] = 0.
inline constexpr std::array<uint16_t, 128> reciprocals = [] {
    std::array<uint16_t, 128> t {};
    for (int k = 1; k < 128; ++k)
        t[size_t (k)] = uint16_t (detail::roundToInt (32768.0L / k));
    return t;
}();

// Cutoffs of the steep velocity-to-cutoff curves: 128 i up to 64, then
// ever steeper up to 32,767.
inline constexpr std::array<int32_t, 256> cutoffScale = detail::throughPoints<256> ({ { 0, 0 },
                                                                                     { 64, 8192 },
                                                                                     { 65, 8320 },
                                                                                     { 100, 11648 },
                                                                                     { 128, 14336 },
                                                                                     { 160, 17408 },
                                                                                     { 192, 21504 },
                                                                                     { 224, 26624 },
                                                                                     { 240, 29312 },
                                                                                     { 255, 32767 } });

// Per note: high byte the left level, low byte the right level, from left
// alone at note 0 to right alone at note 127.
inline constexpr std::array<uint16_t, 128> keyPanTable = [] {
    constexpr detail::Point left[] = { { 0, 127 },  { 1, 124 },  { 2, 120 },  { 32, 88 }, { 60, 64 },
                                       { 64, 60 },  { 96, 34 },  { 120, 14 }, { 126, 2 }, { 127, 0 } };
    constexpr detail::Point right[] = { { 0, 0 },   { 1, 4 },     { 2, 8 },    { 32, 40 },  { 60, 64 },
                                        { 64, 68 }, { 96, 94 },   { 120, 114 }, { 126, 126 }, { 127, 127 } };
    const auto l = detail::throughPoints<128> (left);
    const auto r = detail::throughPoints<128> (right);
    std::array<uint16_t, 128> t {};
    for (size_t n = 0; n < 128; ++n)
        t[n] = uint16_t (l[n] << 8 | r[n]);
    return t;
}();

// --- Drum entries (indexed by an entry byte, 64 neutral) ----------------------------------------

// Pitch by byte 25.
inline constexpr std::array<int16_t, 128> drumPitchByte25 = [] {
    std::array<int16_t, 128> t {};
    for (int k = 0; k < 128; ++k)
        t[size_t (k)] = int16_t (detail::roundToInt ((k - 64) * 3276.8L / 64));
    return t;
}();

// Pitch by byte 26.
inline constexpr std::array<int16_t, 128> drumPitchByte26 = [] {
    std::array<int16_t, 128> t {};
    for (int k = 0; k < 128; ++k)
        t[size_t (k)] = int16_t (detail::roundToInt ((64 - k) * 8197.0L / 64));
    return t;
}();

// Pitch by byte 25 when the element's byte 2 bits 3-5 are set.
inline constexpr std::array<int16_t, 128> drumPitchByte25Element = [] {
    std::array<int16_t, 128> t {};
    for (int k = 0; k < 128; ++k)
        t[size_t (k)] = int16_t ((k - 64) * 666 / 64);
    return t;
}();

// Pitch by byte 23: a falling curve.
inline constexpr std::array<int16_t, 128> drumPitchByte23 = [] {
    constexpr detail::Point points[] = { { 0, 3775 }, { 32, 2278 }, { 64, 0 }, { 96, -1140 }, { 127, -2621 } };
    const auto p = detail::throughPoints<128> (points);
    std::array<int16_t, 128> t {};
    for (size_t k = 0; k < 128; ++k)
        t[k] = int16_t (p[k]);
    return t;
}();

// Release modifiers by bytes 26 and 27 (32,767 at 0, 8,192 at the centre).
inline constexpr std::array<uint16_t, 128> drumReleaseByte26 = [] {
    std::array<uint16_t, 128> t {};
    for (int k = 0; k < 128; ++k)
        t[size_t (k)] = uint16_t (k < 64 ? 32767 - 384 * k
                                         : 8192 + detail::roundToInt ((k - 64) * (24575.0L - 8192) / 63));
    return t;
}();

inline constexpr std::array<uint16_t, 128> drumReleaseByte27 = [] {
    std::array<uint16_t, 128> t {};
    for (int k = 0; k < 128; ++k)
        t[size_t (k)] = uint16_t (k < 64 ? 32767 - 384 * k
                                         : 8192 - detail::roundToInt ((k - 64) * (8192.0L - 1024) / 63));
    return t;
}();

// (byte-26 entry x byte-27 entry / 8,192) x 4; 32,768 is neutral.
constexpr int32_t drumReleaseModifier (int byte26, int byte27)
{
    return int32_t (int64_t (drumReleaseByte26[size_t (byte26 & 127)]) * drumReleaseByte27[size_t (byte27 & 127)]
                    / 8192 * 4);
}

// --- Scale tuning -------------------------------------------------------------------------------

inline constexpr int scaleTuningPresetCount = 6;

// Per preset (1..6 at 0..5), root key and pitch class: 64 + the offset in
// cents (A stays at 440 Hz for root C). 1 Pythagorean, 2 pure major, 3 pure
// minor, 4 quarter-comma meantone, 5 Werckmeister III, 6 Kirnberger III; a
// root moves the scale's pattern up by that many pitch classes.
inline constexpr std::array<std::array<std::array<uint8_t, 12>, 12>, scaleTuningPresetCount> scaleTuningPresets = [] {
    constexpr int8_t cents[scaleTuningPresetCount][12] = {
        { -6, 8, -2, -12, 2, -8, 6, -4, 10, 0, -10, 4 },
        { 16, 28, 20, 32, 2, 14, 6, 18, 30, 0, 12, 4 },
        { 16, 28, 20, 32, 2, 14, 6, 18, 30, 0, 34, 4 },
        { 10, -14, 3, 21, -3, 14, -10, 7, -17, 0, 17, -7 },
        { 12, 2, 4, 6, 2, 10, 0, 8, 4, 0, 8, 4 },
        { 10, 0, 4, 4, -3, 8, 0, 7, 2, 0, 6, -1 },
    };
    std::array<std::array<std::array<uint8_t, 12>, 12>, scaleTuningPresetCount> t {};
    for (size_t p = 0; p < size_t (scaleTuningPresetCount); ++p)
        for (size_t root = 0; root < 12; ++root)
            for (size_t pc = 0; pc < 12; ++pc)
                t[p][root][pc] = uint8_t (64 + cents[p][(pc + 12 - root) % 12]);
    return t;
}();
} // namespace ToneGenTables
