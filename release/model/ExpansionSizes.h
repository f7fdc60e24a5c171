#pragma once
// How much of a keyboard's memory a target or a set of packs takes: the packs'
// contents loaded for an export, and the eight sizes the Release pages compare
// with the capacities of an instrument-information record.
//
// Calling order of a size or build job: loadTargetPackContents, then
// buildExpansionSoundBank (ExpansionVoicePart.h), then
// calculateExpansionSizes or buildExpansionFile (ExpansionFile.h).
//
// Runs on one release job's worker; the contents and their buffer are used
// only by that job.
#include "release/model/ExpansionVoicePart.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

class RefPackInfo;

struct ExpansionSizes
{
    uint64_t parameterSize = 0; // the bank's parameter area
    uint64_t bankSize = 0;      // the bank's file size, rounded up to 1,024
    uint64_t bankWorkSize = 0;  // the same plus (largest sample - 32), rounded up to 1,024
    uint64_t voiceInfoSize = 0; // 18 + 66 x voices and kits
    uint64_t nameDataSize = 0;
    uint64_t voicePartSize = 0; // bankSize + voiceInfoSize + nameDataSize + 32
    uint64_t installSize = 0;   // voiceInfoSize + nameDataSize + 32 + bankWorkSize
    uint64_t musicSize = 0;     // every style, arpeggio and pad-data file

    bool operator== (const ExpansionSizes&) const = default;
};

// A target may hold 1 to 128 packs.
inline constexpr size_t maximumPackCount = 128;

// Loads every pack's content, all packs on one new buffer, keyed by bank
// select LSB; the files are read on a thread of the call's own, ahead of
// their parse (FileReadAhead). Throws std::runtime_error (and opens nothing) for no pack or
// more than 128, or for two packs under one LSB; throws after appending
// formatExportFileError for every pack whose own file could not be read (its
// file named; nothing is loaded then), or else for the first voice or kit
// file that cannot be read or parsed (the packs after it are not loaded).
PackContents loadTargetPackContents (const std::vector<std::shared_ptr<RefPackInfo>>& packs,
                                     std::vector<juce::String>& errors);

// The eight sizes of a bank filled by buildExpansionSoundBank from these
// contents. False, with every size 0, when a music file is missing, unreadable
// or empty (each such file adds its message to errors) or the bank cannot be
// laid out.
bool calculateExpansionSizes (QRN_SoundBank_R8& bank, const PackContents& contents,
                              const std::vector<std::shared_ptr<RefPackInfo>>& packs,
                              std::vector<juce::String>& errors, ExpansionSizes& sizes);

uint64_t voiceInfoTableSize (const PackContents& contents);
// 32 + the four name blocks as buildNameTableData writes them (styles not opened).
uint64_t nameDataTableSize (const PackContents& contents);
// The sum of the sizes of the packs' music files; every one of size 0
// (missing, unreadable or empty) adds formatExportFileError to errors.
uint64_t musicDataSize (const std::vector<std::shared_ptr<RefPackInfo>>& packs, std::vector<juce::String>& errors);

// bankSize and bankWorkSize from a bank's laid-out file size and its largest sample.
uint64_t roundUpToKilobyte (uint64_t bytes);
uint64_t bankWorkSizeFor (uint64_t bankFileSize, uint64_t largestSample);
