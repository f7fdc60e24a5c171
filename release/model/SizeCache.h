#pragma once
// Remembered sizes of targets and packs, each with the time it was calculated,
// so an unchanged target shows its size without reading its content again.
// Kept most recently stored first and saved as "sizeTgts" and "sizePacks":
//
//   <SizeLst>
//       <SizeCalItem FilePath="..." Size="1048576" LastCalTime="1700000000000"/>
//   </SizeLst>
//
// No lock: the release data is worked on by one thread at a time.
#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

struct SizeCalItem
{
    juce::String FilePath;
    int64_t Size = 0;
    // Milliseconds on the scale of file modification times; 0: never calculated.
    int64_t LastCalTime = 0;

    bool operator== (const SizeCalItem&) const = default;
};

using SizeCalList = std::vector<SizeCalItem>;

// Entries in file order; an entry without a file path is dropped, a missing or
// malformed number reads as 0. A missing, unreadable or foreign file is empty.
SizeCalList loadSizeCache (const juce::String& filePath);
SizeCalList parseSizeCache (const char* text, size_t size);
// The whole list; a failed write leaves the old file as it was.
bool saveSizeCache (const SizeCalList& list, const juce::String& filePath);
std::string sizeCacheText (const SizeCalList& list);

// The first entry whose path equals the item's (letter case ignored) is copied
// into the item.
bool findSizeCalItem (const SizeCalList& list, SizeCalItem& item);
// Replaces the entry of that path, if any, and puts the item in front.
void putSizeCalItem (SizeCalList& list, const SizeCalItem& item);

// True when the path names an existing file (not a folder) last modified
// strictly before the calculation time.
bool fileUnchangedSince (const juce::String& path, int64_t calculationTime);
