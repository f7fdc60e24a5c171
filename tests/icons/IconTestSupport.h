#pragma once
// What the icon tests share: where the build put the icon programs and the
// rendered pictures, running a program, and reading a PNG's header.
#include "platform/DesktopAssociations.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include <juce_core/juce_core.h>

namespace icontest
{
inline juce::File nativeProgram() { return juce::File (HV_ICON_PROGRAM); }

// HV_icon.exe; nothing when this build has no cross compiler.
inline std::optional<juce::File> windowsProgram()
{
    const juce::String path (HV_ICON_WINDOWS_PROGRAM);
    if (path.isEmpty())
        return std::nullopt;
    return juce::File (path);
}

// The pictures the build rendered: images/icon<index>_<size>.png and embedded/<name>.png.
inline juce::File picturesFolder() { return juce::File (HV_ICON_PICTURES_DIR); }

inline constexpr int iconSizes[] = { 16, 32, 48 };

struct ProgramRun
{
    int exitCode = -1;
    juce::String output;
};

// Runs a command to its end; stderr joins the output when asked for.
inline std::optional<ProgramRun> runProgram (const juce::StringArray& command, bool withErrors = true)
{
    juce::ChildProcess process;
    const int streams = juce::ChildProcess::wantStdOut | (withErrors ? juce::ChildProcess::wantStdErr : 0);
    if (! process.start (command, streams))
        return std::nullopt;
    ProgramRun run;
    run.output = process.readAllProcessOutput();
    if (! process.waitForProcessToFinish (60000))
    {
        process.kill();
        return std::nullopt;
    }
    run.exitCode = (int) process.getExitCode();
    return run;
}

// The fields of a PNG's header chunk.
struct PngHeader
{
    uint32_t width = 0;
    uint32_t height = 0;
    int bitDepth = 0;
    int colourType = 0; // 6: red, green, blue and alpha
};

inline std::optional<PngHeader> readPngHeader (const void* data, std::size_t size)
{
    static const uint8_t signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R' };
    const auto* bytes = static_cast<const uint8_t*> (data);
    if (bytes == nullptr || size < 33 || std::memcmp (bytes, signature, sizeof (signature)) != 0)
        return std::nullopt;
    auto bigEndian = [bytes] (int at) {
        return (uint32_t) bytes[at] << 24 | (uint32_t) bytes[at + 1] << 16 | (uint32_t) bytes[at + 2] << 8 | bytes[at + 3];
    };
    return PngHeader { bigEndian (16), bigEndian (20), bytes[24], bytes[25] };
}

inline std::optional<PngHeader> readPngHeader (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return std::nullopt;
    return readPngHeader (data.getData(), data.getSize());
}
} // namespace icontest
