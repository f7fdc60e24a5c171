#pragma once
// Frequency analysis of rendered audio for the engine tests: a Hann-windowed
// FFT and the peak's frequency, refined between bins by a parabola through
// the log magnitudes around it.
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace spectrum
{
// Magnitudes of the first n (a power of two) samples, bins 0..n/2.
inline std::vector<double> magnitudes (const std::vector<float>& signal, size_t n)
{
    std::vector<std::complex<double>> x (n);
    for (size_t i = 0; i < n && i < signal.size(); ++i)
        x[i] = signal[i] * (0.5 - 0.5 * std::cos (2 * M_PI * double (i) / double (n)));
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (x[i], x[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const auto w = std::polar (1.0, -2 * M_PI / double (len));
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> wk = 1;
            for (size_t k = 0; k < len / 2; ++k, wk *= w)
            {
                const auto a = x[i + k], b = x[i + k + len / 2] * wk;
                x[i + k] = a + b;
                x[i + k + len / 2] = a - b;
            }
        }
    }
    std::vector<double> m (n / 2 + 1);
    for (size_t k = 0; k < m.size(); ++k)
        m[k] = std::abs (x[k]);
    return m;
}

// The strongest frequency above minHz in the first n samples.
inline double peakFrequency (const std::vector<float>& signal, double rate, size_t n = 32768, double minHz = 20)
{
    const auto m = magnitudes (signal, n);
    size_t peak = 1;
    for (size_t k = 1; k + 1 < m.size(); ++k)
        if (double (k) * rate / double (n) >= minHz && m[k] > m[peak])
            peak = k;
    const double a = std::log (m[peak - 1] + 1e-30), b = std::log (m[peak] + 1e-30),
                 c = std::log (m[peak + 1] + 1e-30);
    const double offset = 0.5 * (a - c) / (a - 2 * b + c);
    return (double (peak) + offset) * rate / double (n);
}

inline double cents (double frequency, double reference) { return 1200.0 * std::log2 (frequency / reference); }
} // namespace spectrum
