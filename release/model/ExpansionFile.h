#pragma once
// The expansion file: the one file the keyboard installs for a target.
//
// Layout (little-endian, offsets from the file's start):
//   header (204 bytes), sound bank "Voc" (V), voice-info table "Tab.bin" (T),
//   name tables "Name.bin" (N), zero padding (P), music part "BIN" to the end.
// P makes V + T + N + 32 + P a whole number of the keyboard's flash blocks.
//
// Header:
//     0   4  "ExP", 0                   4   4  "V01", 0
//     8   4  music part offset: 204 + V + T + N + P
//    12   4  "StyleShort" block offset in "Name.bin" + V + T + 224
//    16   4  "ArpName" block offset + V + T + 224
//    20   4  "PadShort" block offset + V + T + 224
//    24   8  0
//    32 140  device area (left zero)
//   172   4  V        176  4  T        180  4  N
//   184   2  0xFFFF   186  2  name blocks with at least one entry
//   188   4  0xFFFFFFFF                192  2  0xFFFF     194  10  0
//
// The parts are prepared as files in a work folder and copied stream to
// stream into the container, which replaces the output through a temporary
// file and a rename: a failed build keeps the previous file.
//
// Runs on one release job's worker, one build at a time (the work folder is shared).
#include "release/model/ExpansionSizes.h"
#include "release/model/InstrumentInfo.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class RefPackInfo;

struct ExpansionHeader
{
    static constexpr size_t byteSize = 204;
    // Added to the block offsets (not the header size).
    static constexpr uint32_t blockOffsetBase = 224;

    uint32_t musicOffset = 0;
    uint32_t styleBlockOffset = 0, arpBlockOffset = 0, padBlockOffset = 0;
    std::array<uint8_t, instrumentRecordSize> deviceArea {};
    uint32_t bankSize = 0, voiceInfoSize = 0, nameTableSize = 0;
    uint16_t blockCount = 0;

    std::array<uint8_t, byteSize> toBytes() const;
    // The fields of 204 header bytes; false when the magic or version is wrong.
    static bool fromBytes (const uint8_t* bytes, ExpansionHeader& header);
};

// The files of a work folder.
struct ExpansionWorkPaths
{
    juce::String root;
    juce::String bank;       // "Voc"
    juce::String voiceInfo;  // "Tab.bin"
    juce::String nameTable;  // "Name.bin"
    juce::String music;      // "BIN"
    juce::String musicFiles; // "music", the merge's folder of music files
};

// The work paths below a root; nothing is created.
ExpansionWorkPaths makeReleaseWorkPaths (const juce::String& root);

// Result codes of buildExpansionFile.
enum ExpansionBuildResult
{
    expansionBuilt = 0,
    expansionFailed = -1,
    expansionTooLarge = -2 // the parts do not fit the keyboard's flash
};

// Where the parts of one build fall in the file.
struct ExpansionLayout
{
    uint64_t partsSize = 0; // V + T + N
    uint64_t padding = 0;
    uint64_t musicOffset = 0;
};
// -2 when the parts and their 32 bytes, padded to whole blocks, pass the
// capacity; -1 for a block size or count of 0; else 0 and the layout. In 64 bits.
int layOutExpansion (uint64_t bankSize, uint64_t voiceInfoSize, uint64_t nameTableSize, const InstrumentInfo& info,
                     ExpansionLayout& layout);

// Builds the expansion file of the packs from the contents and the bank that
// a measurement left (loadTargetPackContents, buildExpansionSoundBank): the
// parts in the work folder (emptied first and removed again at the end), then
// the container at outputPath. 0, -2 (too large: nothing written), or -1 with
// a problem line in errors (the name-table builder's messages come first).
// An output in a work folder of the program, followed through its symbolic
// links, is refused before anything is deleted.
// The contents' buffer lets go of its samples (the bank keeps the bytes it
// borrowed from them): a second bank cannot be built from these contents.
int buildExpansionFile (const std::vector<std::shared_ptr<RefPackInfo>>& packs, InstrumentInfo info,
                        const juce::String& outputPath, std::vector<juce::String>& errors, QRN_SoundBank_R8& bank,
                        const PackContents& contents);
// The same in another work folder (the default is AppFolders' TempExportFolder).
int buildExpansionFile (const std::vector<std::shared_ptr<RefPackInfo>>& packs, InstrumentInfo info,
                        const juce::String& outputPath, std::vector<juce::String>& errors, QRN_SoundBank_R8& bank,
                        const PackContents& contents, const juce::String& workRoot);

// Writes the header and the part files of the work paths, then zero bytes up
// to the header's music offset, then "BIN". False, keeping any earlier file at
// outputPath, when a part cannot be read whole at the size the header gives
// or the music offset lies before the end of the name tables.
bool writeExpansionContainer (const ExpansionWorkPaths& paths, ExpansionHeader header, const juce::String& outputPath);

// Why an expansion file was not taken apart.
enum class ExpansionFileProblem
{
    none,
    missing,          // nothing at the path
    notPlainFile,     // a folder, a named pipe or a device: never opened for reading
    unreadable,       // a file that cannot be opened or read
    notExpansionFile, // no expansion header
    cutShort,         // the file ends before the parts its header gives
    partOutside,      // the header places a part over the header or another part
    notWritten        // a work file could not be written
};

// Copies the parts of an expansion file into "Voc", "Tab.bin", "Name.bin" and
// "BIN" of the work paths. Every size and offset is checked in 64 bits
// against the file before anything is copied: the parts follow the header
// one after another inside the file, and the music part starts after them and
// before the end. False on any failure, with its reason in problem when
// given; parts already copied stay (the one that failed may be cut short).
// Only a regular file is read. The parts are work files: written without a sync.
bool splitExpansionFile (const juce::String& inputPath, const ExpansionWorkPaths& paths,
                         ExpansionFileProblem* problem = nullptr);
