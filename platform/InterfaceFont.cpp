/*
 * Returns the first absolute candidate that exists as a file, and applies this to the known
 * install locations of the interface font.
 */
#include "platform/InterfaceFont.h"

juce::File firstExistingFile (const juce::StringArray& candidates)
{
    // Relative candidates are skipped rather than resolved against the working directory.
    for (const auto& path : candidates)
        if (juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
            return juce::File (path);
    return {};
}

juce::File interfaceFontFile()
{
    // Debian's fonts-wqy-microhei, and the folder other distributions use.
    return firstExistingFile ({ "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                                "/usr/share/fonts/wqy-microhei/wqy-microhei.ttc" });
}
