#pragma once
// The seven document-type pictures at 100 x 100 pixels, compiled into the icon
// program as PNG data and found by resource name. The data itself is generated
// by the build from the rendered artwork.
namespace EmbeddedResources
{
extern const char* const Arp_png;
extern const int Arp_pngSize;
extern const char* const HVTarget_png;
extern const int HVTarget_pngSize;
extern const char* const kit_png;
extern const int kit_pngSize;
extern const char* const KPT_png;
extern const int KPT_pngSize;
extern const char* const style_png; // the piano keys
extern const int style_pngSize;
extern const char* const voi_png;   // the drum set
extern const int voi_pngSize;
extern const char* const VPI_png;
extern const int VPI_pngSize;

inline constexpr int namedResourceCount = 7;
// The resource names and, at the same positions, the files they came from.
extern const char* const namedResourceList[namedResourceCount];
extern const char* const originalFilenames[namedResourceCount];

// The picture of a resource name and its byte count; null and 0 for any other
// name, a null one included.
const char* getEmbeddedResource (const char* resourceName, int& dataSizeInBytes);

// The file name of an entry of namedResourceList: the entry itself must be
// passed, a copy of its text gives null.
const char* getEmbeddedResourceOriginalFilename (const char* resourceName);
} // namespace EmbeddedResources
