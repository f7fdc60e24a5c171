#include "controls/CustomSkinColor.h"
#include "app/core/AppFolders.h"

namespace
{
// The interface family is not installed on Linux; JUCE does not scan .ttc
// collections by name, so the CJK font is loaded from its file.
juce::Typeface::Ptr loadInterfaceTypeface()
{
    for (const auto* path : { "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                              "/usr/share/fonts/wqy-microhei/wqy-microhei.ttc" })
    {
        juce::MemoryBlock data;
        if (juce::File (path).loadFileAsData (data) && data.getSize() > 0)
            return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    }
    return nullptr;
}
} // namespace

juce::Font createAppFont (float height) { return juce::Font (AppFontName, "Regular", height); }

CustomSkinColor::CustomSkinColor() : uiTypeface (loadInterfaceTypeface())
{
    setDefaultSansSerifTypefaceName (AppFontName);
}

juce::Typeface::Ptr CustomSkinColor::getTypefaceForFont (const juce::Font& font)
{
    if (uiTypeface != nullptr
        && (font.getTypefaceName() == AppFontName
            || font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName()))
        return uiTypeface;
    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}
