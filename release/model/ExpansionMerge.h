#pragma once
// The merge of expansion files: two or more expansion files joined into one
// for one keyboard. Each input is split into its own folder of the merge's
// work folder; bank select LSBs that an earlier input already uses move to
// free ones in the later input's voice-info entries, name tables, sound bank
// and styles; the parts are joined in "Merged", checked against the
// keyboard's capacities and written as one container.
//
// Every byte of an input is outside input: every name, count, size and offset
// is checked before it is used, sums are formed in 64 bits, and nothing is
// written outside the work folder but the output, which is replaced through a
// temporary file so that a failed merge keeps an earlier one. No input
// changes on disk.
//
// Runs on one release job's worker, one merge at a time (the work folder is shared).
#include "release/model/InstrumentInfo.h"
#include "release/model/MusicPartBuilder.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

// Bank select LSBs of the inputs in their order: each LSB that an earlier
// input took moves to the lowest free one. False when no LSB is left for one
// (the 129th distinct LSB); maps then holds what was allocated before it.
using BankLsbMap = std::map<uint8_t, uint8_t>;
bool allocateMergeBankLsbs (const std::vector<std::set<uint8_t>>& usedLsbs, std::vector<BankLsbMap>& maps);

// Merges the expansion files at inputPaths into outputPath for the keyboard
// of info. True when the output was written. A failure appends its one
// translated message to errors (none when only the final write fails),
// removes the work folder and keeps any earlier file at outputPath; a failure
// one input causes names that input and, where the reader knows, why (not
// there, not a plain file, not an expansion file, cut short, a part outside
// the file). Refused before anything is deleted or written: an output in a
// work folder or one that would replace an input, and an input in the merge's
// work folder, each path followed through its symbolic links. Inputs are
// only read when they are regular files; each name block's groups must lie
// within its names.
bool mergeExpansionFiles (std::vector<juce::String>& errors, InstrumentInfo info, const std::vector<juce::String>& inputPaths,
                          const juce::String& outputPath);
// The same in another work folder (the default is AppFolders' TempMergeFolder).
bool mergeExpansionFiles (std::vector<juce::String>& errors, InstrumentInfo info, const std::vector<juce::String>& inputPaths,
                          const juce::String& outputPath, const juce::String& workRoot);
