#pragma once
// The filter-response picture of the Filter sub-page: one process-wide set of
// inputs (shape, cutoff, resonance) and a 128-slot response worked out in
// integer arithmetic, quantised to heights 0 (top) .. 63 (bottom, not drawn).
// Message thread only: the state has no lock.
#include <array>
#include <cstdint>

enum class FilterCurveShape
{
    lowPass,
    lowPassWide, // a transition 1.5 times wider
    highPass,
    bandPass
};

using FilterCurve = std::array<int8_t, 128>;

// The split's filter type: 2 high-pass, 4 band-pass, 7 the wide low-pass,
// every other value low-pass.
void setFilterCurveType (int filterType);
// The split's 15-bit cutoff; kept as 0..8191.
void setFilterCurveCutoff (int cutoff);
// The split's resonance value 0..255; kept as 0..16320.
void setFilterCurveResonance (int resonance);

FilterCurveShape filterCurveShape();
int filterCurveCutoff();
int filterCurveResonance();

// The curve for the inputs as last set; valid until the next call.
const FilterCurve& computeFilterCurve();

// The raw response (levels, 32768 the pass band) of one set of inputs.
std::array<int32_t, 128> computeResponse (FilterCurveShape shape, int cutoff, int resonance);
