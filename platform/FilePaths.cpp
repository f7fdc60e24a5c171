/*
 * Implements the path rules declared beside it: case-insensitive comparison, splitting off a file
 * name and an extension, joining a folder and a name, and reading a creation time. The only shared
 * state is a UTF-8 locale, created on first use and then only read, which case folding uses for
 * characters beyond ASCII.
 */
#include "platform/FilePaths.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <wctype.h>

namespace
{
// towupper alone follows the process locale, which is "C" (ASCII only) unless
// someone calls setlocale; the built-in UTF-8 locale carries the full table.
locale_t unicodeLocale()
{
    static const locale_t locale = newlocale (LC_CTYPE_MASK, "C.UTF-8", (locale_t) 0);
    return locale;
}

// ASCII is folded inline without touching the locale ('q', 0x71, becomes 0x71 - 0x20 = 'Q'). Other
// characters go through towupper_l, or through JUCE's own table when newlocale returned 0.
juce::juce_wchar foldedCase (juce::juce_wchar c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c;
    if (const auto locale = unicodeLocale(); locale != (locale_t) 0)
        return (juce::juce_wchar) towupper_l ((wint_t) c, locale);
    return juce::CharacterFunctions::toUpperCase (c);
}

int lastSeparator (const juce::String& path)
{
    return juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\'));
}
} // namespace

// Both strings are walked in step, and equal characters skip folding. A shorter string meets its
// terminator against a letter of the longer one, which does not fold to 0, so the result is false.
bool pathsEqualIgnoringCase (const juce::String& a, const juce::String& b)
{
    auto p = a.getCharPointer();
    auto q = b.getCharPointer();
    for (;;)
    {
        const auto c = p.getAndAdvance();
        const auto d = q.getAndAdvance();
        if (c != d && foldedCase (c) != foldedCase (d))
            return false;
        if (c == 0)
            return true;
    }
}

// lastSeparator is -1 when there is no separator, so substring (0) gives the whole text;
// "a\b/c.txt" gives "c.txt".
juce::String fileNameOfPath (const juce::String& path)
{
    return path.substring (lastSeparator (path) + 1);
}

juce::String extensionOfPath (const juce::String& path)
{
    const auto name = fileNameOfPath (path);
    // The dot is looked for in the file name only, so "x.d/readme" has no extension.
    const int dot = name.lastIndexOfChar ('.');
    return dot < 0 ? juce::String() : name.substring (dot);
}

juce::String joinPath (const juce::String& folder, const juce::String& name)
{
    const auto separator = juce::File::getSeparatorString();
    return folder.endsWith (separator) ? folder + name : folder + separator + name;
}

std::optional<int64_t> fileCreationTime (const juce::String& path)
{
    if (path.isEmpty())
        return std::nullopt;

    // Flags 0 follow a symbolic link to its target. The returned stx_mask tells whether the file
    // system filled in the birth time; tv_sec 2 with tv_nsec 500000000 gives 2500 ms.
    struct statx info {};
    if (::statx (AT_FDCWD, path.toRawUTF8(), 0, STATX_BTIME | STATX_MTIME, &info) != 0)
        return std::nullopt;
    const auto& time = (info.stx_mask & STATX_BTIME) != 0 ? info.stx_btime : info.stx_mtime;
    return (int64_t) time.tv_sec * 1000 + time.tv_nsec / 1000000;
}
