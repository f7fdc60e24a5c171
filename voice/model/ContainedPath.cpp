#include "voice/model/ContainedPath.h"

#include "platform/CodePage.h"

std::optional<juce::File> containedChildFile (const juce::File& folder, const std::string& relativeName)
{
    if (relativeName.empty() || relativeName[0] == '/' || relativeName[0] == '\\' || relativeName[0] == '~')
        return std::nullopt;
    if (relativeName.size() >= 2 && relativeName[1] == ':')
        return std::nullopt;

    std::string joined;
    size_t start = 0;
    while (start <= relativeName.size())
    {
        size_t stop = relativeName.find_first_of ("/\\", start);
        if (stop == std::string::npos)
            stop = relativeName.size();
        const std::string part = relativeName.substr (start, stop - start);
        if (part == "..")
            return std::nullopt;
        if (!part.empty() && part != ".")
        {
            if (!joined.empty())
                joined += '/';
            joined += part;
        }
        start = stop + 1;
    }
    if (joined.empty())
        return std::nullopt;

    // Built as text: getChildFile would itself resolve "..", "~" and absolute names.
    // Malformed UTF-8 is made well-formed first: JUCE's conversion overruns its
    // buffer on some malformed sequences.
    return juce::File (folder.getFullPathName() + "/" + juce::String::fromUTF8 (sanitiseUtf8 (joined).c_str()));
}
