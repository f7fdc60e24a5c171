#pragma once
// The Release page's rules that need no window: the size line above the pack
// list, the recent combo's items, the checks made before a measurement or an
// export, the names a pack gets, and the texts of the page's messages.
#include "release/model/ExpansionSizes.h"
#include "release/model/InstrumentInfo.h"
#include "release/model/ReleaseJob.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

class ReleaseTarget;

// The size line: selected size "/" target size, and the red share of the bar.
struct ReleaseSizeLine
{
    juce::String selected, target;
    float ratio = 0.0f; // 0 to 1
};
// Without a selection the line shows the target alone, with a full bar; a
// size that is not valid reads "???M".
ReleaseSizeLine releaseSizeLine (bool anyPackSelected, uint64_t targetSize, bool targetValid, uint64_t selectedSize,
                                 bool selectedValid);

// One item of the recent combo: the target's file name without extension,
// and its place in the recent list + 1. Paths without a name have no item.
struct RecentTargetItem
{
    juce::String text;
    int id = 0;
};
std::vector<RecentTargetItem> recentTargetItems (const std::vector<juce::String>& recentPaths);

// The file name without its extension (either separator).
juce::String fileStemOfPath (const juce::String& path);
// The name of a pack made for this file: its stem, cut to 52 bytes of UTF-8.
juce::String packNameForPath (const juce::String& packPath);

// What stops a measurement or an export before it starts: no pack, or more
// than a keyboard's 128 bank numbers.
enum class PackCountProblem
{
    none,
    noPack,
    tooMany
};
PackCountProblem packCountProblem (size_t packCount);

// The text key of the first capacity the sizes exceed (flash, voice
// parameters, music data, name table, in that order); null when all fit.
const char* firstCapacityExcessKey (const ExpansionSizes& sizes, const InstrumentInfo& info);

// A common file larger than the keyboard takes: its pack's name and its
// entry name with the kind's extension.
struct TooLargeCommonFile
{
    juce::String packName, entryText;
};
// Looks at every common group of every pack in order (kinds ascending) and
// keeps the first too-large file of a group, so that the one returned is the
// first of the last group that holds one. A file whose size cannot be read
// counts as 0 bytes.
std::optional<TooLargeCommonFile> lastTooLargeCommonFile (const ReleasePacks& packs, uint64_t limitBytes);

// The entries a copy of the pack starts with: voices, kits, then the common
// kinds 0, 1 and 2, each with its extension.
std::vector<ContentFileItem> packCopyEntries (const RefPackInfo& pack);

// The numbers the filters show: voice files, kit files, style files.
struct ContentCounts
{
    int voices = 0, kits = 0, styles = 0;
};
ContentCounts contentCounts (const RefPackInfo* pack);

// Why a pack's file was not read, as a text key; null for one that was.
const char* packFileProblemKey (PackFileState state);
// What the page says after opening a target whose pack files could not all
// be read: the target named, then each such pack file with why. Empty when
// every pack was read.
juce::String unreadablePacksMessage (const ReleaseTarget& target);

// head, then "\r\n" and each text.
juce::String textsAfterHead (const juce::String& head, const ReleaseTexts& texts);
// head + "\r\n", then the first 20 names each followed by "\r\n", then
// "......\r\n" when there were more.
juce::String nameListMessage (const juce::String& head, const std::vector<juce::String>& names);
inline constexpr size_t namesListedAtMost = 20;
