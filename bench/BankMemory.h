#pragma once
// Shared by the benchmarks: which SoundFont bank to use, the thread's CPU
// time and the process's resident memory, read from /proc.
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <ctime>
#include <malloc.h>
#include <fstream>
#include <string>

namespace bench
{
// The bank named by HV_SOUNDFONT, else Debian's fluid-soundfont-gm bank.
inline juce::String bankPath()
{
    if (const char* path = std::getenv ("HV_SOUNDFONT"))
        return juce::String::fromUTF8 (path);
    return "/usr/share/sounds/sf2/FluidR3_GM.sf2";
}

// Kilobytes from a line of /proc/self/status ("VmHWM:", "VmRSS:").
inline long statusKb (const std::string& key)
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind (key, 0) == 0)
            return std::atol (line.c_str() + key.size());
    return 0;
}

// A fresh folder in the temporary folder for a benchmark's inputs, made once;
// the benchmark deletes it when it ends.
inline juce::File scratchFolder (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (name, "");
    folder.createDirectory();
    return folder;
}

// The calling thread's CPU time: on a shared machine the wall clock also
// counts the time the thread waited for a core.
inline double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return double (t.tv_sec) + double (t.tv_nsec) * 1e-9;
}

// Resets the resident high-water mark (Linux "clear_refs" 5).
inline void resetPeak()
{
    std::ofstream ("/proc/self/clear_refs") << "5";
}

// The resident memory one run of work adds at its peak, in KB, measured from a
// heap that has given its free memory back, so it counts fresh pages only.
template <typename Work> long peakKbOfOneRun (Work work)
{
    malloc_trim (0);
    const long before = statusKb ("VmRSS:");
    resetPeak();
    work();
    return statusKb ("VmHWM:") - before;
}
} // namespace bench
