/*
 * Looks up the compiled-in pictures by resource name. namedResourceList, originalFilenames and
 * pictures are parallel arrays with the same index for the same picture. getEmbeddedResource
 * hashes the requested name, compares it with each entry's hash and then its text, and returns the
 * data and byte count of the match. getEmbeddedResourceOriginalFilename instead compares the
 * caller's pointer with the list entries.
 */
#include "icons/EmbeddedResources.h"

#include <cstdint>
#include <cstring>

namespace EmbeddedResources
{
const char* const namedResourceList[namedResourceCount] = {
    "Arp_png", "HVTarget_png", "kit_png", "KPT_png", "style_png", "voi_png", "VPI_png",
};

const char* const originalFilenames[namedResourceCount] = {
    "Arp.png", "HVTarget.png", "kit.png", "KPT.png", "style.png", "voi.png", "VPI.png",
};

namespace
{
// Holds the addresses of a generated data pointer and size, read through at each lookup.
struct Picture
{
    const char* const* data;
    const int* size;
};

// In the order of namedResourceList.
const Picture pictures[namedResourceCount] = {
    { &Arp_png, &Arp_pngSize }, { &HVTarget_png, &HVTarget_pngSize }, { &kit_png, &kit_pngSize },
    { &KPT_png, &KPT_pngSize }, { &style_png, &style_pngSize },       { &voi_png, &voi_pngSize },
    { &VPI_png, &VPI_pngSize },
};

// Each byte taken as signed, as the names were always hashed.
uint32_t nameHash (const char* name)
{
    // A null name hashes to 0. Each byte folds in as hash times 31 plus its value: "ab" gives 31 x
    // 97 + 98 = 3105, and a byte above 0x7F adds a negative value that wraps.
    uint32_t hash = 0;
    if (name != nullptr)
        for (; *name != 0; ++name)
            hash = 31 * hash + (uint32_t) (int) (signed char) *name;
    return hash;
}
} // namespace

const char* getEmbeddedResource (const char* resourceName, int& dataSizeInBytes)
{
    const auto hash = nameHash (resourceName);
    for (int i = 0; i < namedResourceCount; ++i)
    {
        // Other names share a hash ("kit_poH" has that of "kit_png"): the name must match too.
        if (hash == nameHash (namedResourceList[i]) && resourceName != nullptr
            && std::strcmp (resourceName, namedResourceList[i]) == 0)
        {
            dataSizeInBytes = *pictures[i].size;
            return *pictures[i].data;
        }
    }
    // An unknown or null name ends here with a zero size.
    dataSizeInBytes = 0;
    return nullptr;
}

const char* getEmbeddedResourceOriginalFilename (const char* resourceName)
{
    // Pointers are compared, not text, so no hashing or string comparison is needed.
    for (int i = 0; i < namedResourceCount; ++i)
        if (namedResourceList[i] == resourceName)
            return originalFilenames[i];
    return nullptr;
}
} // namespace EmbeddedResources
