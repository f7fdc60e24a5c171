// The one libFuzzer program for every reader: started as fuzz_<name> (a link
// to it that scripts/fuzz.sh makes), it runs the driver of that name on every
// input. One program links once where one per reader linked forty times.
//
//   --write-seeds=<folder>  writes the driver's seed inputs there and exits
//   --list                  prints the drivers' names and exits
//
// libFuzzer itself ignores flags that start with "--".
#include "drivers/FuzzDrivers.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
const hvfuzz::FuzzDriver* chosen = nullptr;

bool hasFlag (int argc, char** argv, const char* flag, const char** value = nullptr)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp (argv[i], flag, std::strlen (flag)) == 0)
        {
            if (value != nullptr)
                *value = argv[i] + std::strlen (flag);
            return true;
        }
    return false;
}

// The driver named by the program's own name, fuzz_<name>.
const hvfuzz::FuzzDriver& driverOfProgramName (const char* programPath)
{
    const std::string program = juce::File::createFileWithoutCheckingPath (programPath).getFileName().toStdString();
    const std::string prefix = "fuzz_";
    const auto* driver = program.rfind (prefix, 0) == 0 ? hvfuzz::findFuzzDriver (program.substr (prefix.size()))
                                                        : nullptr;
    if (driver == nullptr)
    {
        std::fprintf (stderr, "%s: no fuzz driver of that name; start it as fuzz_<driver> (see --list)\n",
                      program.c_str());
        std::exit (2);
    }
    return *driver;
}

void writeSeeds (const hvfuzz::FuzzDriver& driver, const char* folderName)
{
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (folderName));
    int index = 0;
    bool written = folder.createDirectory().wasOk();
    for (const auto& seed : driver.seeds())
        written = folder.getChildFile (juce::String::formatted ("seed-%03d", index++))
                      .replaceWithData (seed.data(), seed.size())
                  && written;
    std::printf ("%d seeds of %s written\n", index, driver.name);
    std::exit (written ? 0 : 1);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    if (hasFlag (*argc, *argv, "--list"))
    {
        for (const auto& driver : hvfuzz::fuzzDrivers())
            std::printf ("%s\n", driver.name);
        std::exit (0);
    }
    chosen = &driverOfProgramName ((*argv)[0]);
    if (const char* folder = nullptr; hasFlag (*argc, *argv, "--write-seeds=", &folder))
        writeSeeds (*chosen, folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    chosen->run (data, size);
    return 0;
}
