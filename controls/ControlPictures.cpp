/*
 * Decodes a named embedded resource through the image cache; an unknown name yields an invalid
 * image.
 */
#include "controls/ControlPictures.h"
#include "HalvaneResources.h"

juce::Image getEmbeddedPicture (const char* resourceName)
{
    int size = 0;
    if (const auto* data = HalvaneResources::getNamedResource (resourceName, size))
        return juce::ImageCache::getFromMemory (data, size);
    return {};
}
