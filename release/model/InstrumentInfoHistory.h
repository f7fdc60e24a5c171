#pragma once
// The export page's keyboards: the instrument-information files imported
// into the program's device folder, newest first by creation time and at most
// ten, and what the chosen keyboard's capacities say of a measured target.
//
// Message thread (the export page); the capacity rules are plain functions.
#include "release/model/ExpansionSizes.h"
#include "release/model/InstrumentInfo.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

inline constexpr size_t instrumentInfoHistoryLimit = 10;

// Makes the folder exist: a file in its place is deleted first. False when
// there is no folder afterwards.
bool prepareDeviceFolder (const juce::String& folder);

// -1 when a was created later than b, else 1 (a file without a time counts as
// the oldest).
int compareByCreationTime (const juce::String& a, const juce::String& b);
// Newest first; files of one creation time keep their order.
void sortNewestFirst (std::vector<juce::String>& paths);

// Files beyond the tenth are deleted from disk and leave the list.
void trimInstrumentInfoHistory (std::vector<juce::String>& history);

// The ".mif" files of the folder (not its subfolders), newest first; the
// unreadable ones are deleted, then the list is trimmed.
std::vector<juce::String> loadInstrumentInfoHistory (const juce::String& deviceFolder);

// Where an import of this record is kept: its model name, "-" and its second
// text as one plain file name (no separator, "..", control character or
// reserved name; "_" when nothing is left) with ".mif", in the folder.
// Nothing when the folder is not a usable place.
std::optional<juce::File> instrumentInfoImportDestination (const juce::String& deviceFolder,
                                                           const InstrumentRecord& record);

// Copies the chosen file to its destination (a temporary file beside it,
// renamed over it) and puts the destination at the head of the history,
// without a second entry for it, then trims the history. The chosen file
// may already be the destination: it stays and moves to the head. False when
// the copy fails: history and files stay as they were.
bool importInstrumentInfoFile (std::vector<juce::String>& history, const juce::File& chosen,
                               const juce::File& destination);

// bytes rounded up to whole flash blocks, in 64 bits (a block size of 0
// leaves them as they are).
uint64_t roundUpToBlocks (uint64_t bytes, uint32_t blockSize);
// The flash the voice part takes, in whole blocks.
uint64_t usedFlashBytes (const ExpansionSizes& sizes, const InstrumentInfo& info);

// A size equal to its limit fits.
bool fitsFlash (const ExpansionSizes& sizes, const InstrumentInfo& info);
bool fitsVoiceParameters (const ExpansionSizes& sizes, const InstrumentInfo& info);
bool fitsMusicData (const ExpansionSizes& sizes, const InstrumentInfo& info);
bool fitsNameTable (const ExpansionSizes& sizes, const InstrumentInfo& info);

// "used/capacity" in MiB: "12.5M/256.0M".
juce::String flashUsageAmounts (const ExpansionSizes& sizes, const InstrumentInfo& info);
