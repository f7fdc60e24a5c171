#pragma once
// The body of a libFuzzer target: HV_FUZZ_TARGET (name) runs the driver of
// that name on every input. Started with --write-seeds=<folder>, the target
// writes its driver's seed inputs there and exits (libFuzzer itself ignores
// flags that start with "--").
#include "drivers/FuzzDrivers.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace hvfuzz
{
inline const FuzzDriver& requireDriver (const char* name)
{
    const auto* driver = findFuzzDriver (name);
    if (driver == nullptr)
    {
        std::fprintf (stderr, "no fuzz driver named %s\n", name);
        std::abort();
    }
    return *driver;
}

inline void writeSeedsIfAsked (const FuzzDriver& driver, int argc, char** argv)
{
    constexpr const char* flag = "--write-seeds=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp (argv[i], flag, std::strlen (flag)) == 0)
        {
            const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[i] + std::strlen (flag)));
            int index = 0;
            bool written = folder.createDirectory().wasOk();
            for (const auto& seed : driver.seeds())
                written = folder.getChildFile (juce::String::formatted ("seed-%03d", index++))
                              .replaceWithData (seed.data(), seed.size())
                          && written;
            std::printf ("%d seeds of %s written\n", index, driver.name);
            std::exit (written ? 0 : 1);
        }
}
} // namespace hvfuzz

#define HV_FUZZ_TARGET(driverName)                                                              \
    extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)                              \
    {                                                                                           \
        hvfuzz::writeSeedsIfAsked (hvfuzz::requireDriver (#driverName), *argc, *argv);          \
        return 0;                                                                               \
    }                                                                                           \
    extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)                   \
    {                                                                                           \
        static const auto& driver = hvfuzz::requireDriver (#driverName);                        \
        driver.run (data, size);                                                                \
        return 0;                                                                               \
    }
