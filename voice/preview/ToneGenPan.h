#pragma once
// The pan law the element start and the pan controllers share.
#include "voice/preview/ToneGenTables.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

// An element's right (a) and left (b) levels rotated by the part's pan
// (-64..63), as left << 8 | right. With one level at 0 that side stays silent
// and the other takes both; a result of 1 becomes 2.
inline uint16_t rotatedPan (int a, int b, int pan)
{
    const int j = std::abs (std::clamp (pan, -64, 63));
    const int k = j == 0 ? 63 : ToneGenTables::quarterSine[size_t (128 - j)] / 512;
    const int s = (pan < 0 ? -1 : 1) * (ToneGenTables::quarterSine[size_t (j)] / 512);
    bool keepLeft = true, keepRight = true;
    if (b == 0)
    {
        b = a;
        keepLeft = false;
    }
    else if (a == 0)
    {
        a = b;
        keepRight = false;
    }
    int left = (std::max (0, k * b - s * a) + std::max (0, -(k * a + s * b))) / 128;
    int right = (std::max (0, -(k * b - s * a)) + std::max (0, k * a + s * b)) / 128;
    left = keepLeft ? (left == 1 ? 2 : left) : 0;
    right = keepRight ? (right == 1 ? 2 : right) : 0;
    return uint16_t (left << 8 | right);
}
