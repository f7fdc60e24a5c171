#pragma once
// The last calculated size of a target or pack and when it was calculated,
// remembered across runs in the release manager's cache of its kind under the
// object's path. A size is trusted only while no involved file changed since.
#include <juce_core/juce_core.h>

#include <cstdint>

class CalculatedSize
{
public:
    enum class Cache
    {
        targets,
        packs
    };

    int64_t getSize() const { return size; }
    void setSize (int64_t bytes) { size = bytes; }
    // Milliseconds on the scale of file modification times; 0: never calculated.
    int64_t getCalculationTime() const { return calculationTime; }
    void setCalculationTime (int64_t milliseconds) { calculationTime = milliseconds; }

protected:
    explicit CalculatedSize (Cache cache) : cache (cache) {}

    // Size and time from the cache entry of path; 0 and 0 without one.
    void restoreFromCache (const juce::String& path);
    // Size and time into the cache under path, unless never calculated.
    void storeInCache (const juce::String& path) const;
    // The size, unless the files changed since it was calculated.
    bool sizeUnlessModified (bool modified, int64_t& bytes) const;

private:
    Cache cache;
    int64_t size = 0, calculationTime = 0;
};
