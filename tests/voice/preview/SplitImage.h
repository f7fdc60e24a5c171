#pragma once
// A voice image as the engine reads it, made from splits: the heads (key
// ranges over every velocity, the last head marked), then the packed bodies.
#include "voice/model/ElementParameters.h"
#include "voice/preview/ToneGenSplits.h"

#include <cstdint>
#include <vector>

namespace previewtest
{
struct ImageSplit
{
    int keyLow, keyHigh;
    ElementParameters body;
};

inline std::vector<uint8_t> splitsImage (const std::vector<ImageSplit>& splits)
{
    std::vector<uint8_t> out (splits.size() * 8);
    for (size_t i = 0; i < splits.size(); ++i)
    {
        uint32_t range = uint32_t (splits[i].keyLow - 1) | uint32_t (splits[i].keyHigh) << 16 | 127u << 24;
        if (i + 1 == splits.size())
            range |= lastHeadBit;
        const auto words = uint32_t (out.size() / 4);
        std::vector<uint8_t> body ((size_t) packedElementSize (splits[i].body));
        packElementParameters (body.data(), splits[i].body);
        out.insert (out.end(), body.begin(), body.end());
        for (size_t k = 0; k < 4; ++k)
        {
            out[i * 8 + k] = uint8_t (range >> (8 * k));
            out[i * 8 + 4 + k] = uint8_t (words >> (8 * k));
        }
    }
    return out;
}
} // namespace previewtest
