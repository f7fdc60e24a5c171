#pragma once
// The keyboard's voice tables, read in exactly the form the keyboard sends them:
// the voice-info table ("VoiceInfo", 66-byte records of the Preset, GM2 and Mega
// banks), the English and Chinese name tables ("VoiceName", ten name blocks), and
// the expansion tables ("ExVoiceInfo", "ExFileName").
//
// Every table starts with a 12-byte zero-padded name; numbers are little-endian;
// texts are UTF-8 ended by a zero byte. The readers check every read against the
// table's end and report a bad table by their result only.
#include "device/VoiceInfo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Group k of a name block holds `count` names (and voice records) from `first` on.
struct GroupRange
{
    uint32_t count = 0;
    uint32_t first = 0;

    bool operator== (const GroupRange& other) const { return count == other.count && first == other.first; }
};

// One name block in memory.
struct NameBlock
{
    std::string blockName;
    std::vector<std::string> names;
    std::vector<std::string> groupNames;
    std::vector<GroupRange> groupRanges;
    std::vector<std::vector<uint16_t>> lists; // each one value per name
};

// Stands in for the arpeggio names when expansion voices are read.
extern const std::vector<std::string> basicArpeggioNames;

// Reads the block at blockOffset of a table. Outputs are emptied first; false for
// an unknown block name or any byte outside the table.
bool readVoiceNameBlock (const std::vector<uint8_t>& table, uint64_t blockOffset, NameBlock& block);

// Builds the Preset, GM2 and Mega categories from the voice-info table and the
// two name tables. On failure the lists are left empty.
bool readVoiceTable (const std::vector<uint8_t>& voiceInfo, const std::vector<uint8_t>& englishNames,
                     const std::vector<uint8_t>& chineseNames, VoiceCategoryList& presetCategories,
                     VoiceCategoryList& gm2Categories, VoiceCategoryList& megaCategories);

// Builds the expansion categories. A missing or malformed table yields what could
// be gathered (often nothing) and success; only a category that needs a record or
// name that was not read fails, and then the list is left empty.
bool readExpansionVoiceTable (const std::vector<uint8_t>& expansionInfo, const std::vector<uint8_t>& expansionNames,
                              VoiceCategoryList& expansionCategories);

// The bytes of one name block, for the expansion name table of an expansion file.
// Nothing (no value) when the block cannot be written as it stands: a name longer
// than 12 bytes, more than 255 groups, lists or 65,535 names, fewer ranges than
// groups, a list without exactly one value per name, or a block past 4 GB.
std::optional<std::vector<uint8_t>> writeExpansionVoiceTable (const NameBlock& block);

// The size writeExpansionVoiceTable gives for these names, group names and that
// many lists of one value per name.
uint64_t expansionVoiceTableSize (const std::vector<std::string>& names, const std::vector<std::string>& groupNames,
                                  size_t listCount);

// One voice of a table read for the sound-bank conversion.
struct ConvertVoiceEntry
{
    VoiceRecord record {};
    juce::String fullName;
    juce::String shortName;
};

// Reads a user-chosen voice-info table and one name table into the Preset, GM2
// and Mega entries. Any failure empties all three and returns false.
bool readConversionVoiceTable (const std::vector<uint8_t>& voiceInfo, const std::vector<uint8_t>& names,
                               std::vector<ConvertVoiceEntry>& presetEntries, std::vector<ConvertVoiceEntry>& gm2Entries,
                               std::vector<ConvertVoiceEntry>& megaEntries);
