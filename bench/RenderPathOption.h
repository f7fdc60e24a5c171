#pragma once
// The render path a benchmark's tone generators take: the widest this
// processor runs, or the one HV_RENDER_PATH names ("scalar", the reference,
// "sse4.1", "avx2" or "avx512").
#include "voice/preview/ToneGenerator.h"

#include <cstdio>
#include <cstdlib>

namespace bench
{
inline ToneGenRenderPath& renderPath()
{
    static ToneGenRenderPath path = ToneGenerator::bestRenderPath();
    return path;
}

// Takes HV_RENDER_PATH when it is set; false, with a message, when it names
// no path this processor runs.
inline bool takeRenderPathOption()
{
    const char* name = std::getenv ("HV_RENDER_PATH");
    if (name == nullptr)
        return true;
    const auto path = ToneGenerator::renderPathNamed (name);
    if (! path || ! ToneGenerator::renderPathRuns (*path))
    {
        std::fprintf (stderr, "HV_RENDER_PATH=%s: not a path this processor runs\n", name);
        return false;
    }
    renderPath() = *path;
    return true;
}
} // namespace bench
