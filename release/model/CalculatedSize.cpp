/*
 * Moves a size and its calculation time between the object and the release manager's target or
 * pack cache, chosen by the cache kind given at construction.
 */
#include "release/model/CalculatedSize.h"

#include "release/model/ReleaseManager.h"

void CalculatedSize::restoreFromCache (const juce::String& path)
{
    // Reset first, so a missing cache entry leaves 0 and 0 rather than earlier values.
    size = 0;
    calculationTime = 0;
    auto* manager = ReleaseManager::getInstance();
    SizeCalItem item { path };
    if (cache == Cache::targets ? manager->findTargetSize (item) : manager->findPackSize (item))
    {
        size = item.Size;
        calculationTime = item.LastCalTime;
    }
}

void CalculatedSize::storeInCache (const juce::String& path) const
{
    if (calculationTime == 0)
        return;
    auto* manager = ReleaseManager::getInstance();
    const SizeCalItem item { path, size, calculationTime };
    if (cache == Cache::targets)
        manager->putTargetSize (item);
    else
        manager->putPackSize (item);
}

bool CalculatedSize::sizeUnlessModified (bool modified, int64_t& bytes) const
{
    if (modified)
        return false;
    bytes = size;
    return true;
}
