#pragma once
// The music part of an expansion file ("BIN"): the styles, arpeggios and pad
// data of a target as one container of whole files, each under a name that
// tells its kind and its pack's group: "Ex" + kind ("Sty", "Arp", "Mpd") + "/"
// + "P%03d^" + the entry's name.
//
// Container (little-endian):
//     0   4  "FFM", 0
//     4   4  "200", 0
//     8   4  0
//    12   4  number of kinds (3)
//    16   4  kind table offset (52)
//    20   4  kind table size (12 x kinds)
//    24   4  64, the width of a file entry's name
//    28   4  0
//    32  20  0xFFFFFFFF five times
//    52      kind entries: files of the kind, offset of its first file
//            entry, size of its file entries (72 x files)
//            file entries: 64-byte zero-padded UTF-8 name, data offset, size
//            file data, whole, in gathering order, no padding
//
// Group numbers count, per kind from 0, the packs that have files of that
// kind, in bank select LSB order: the order in which the name tables list
// the packs, so a file's group mark names its pack's group there.
//
// The merge of expansion files fills a builder from existing music parts
// instead (mergeFrom): their files are copied out into a music folder under
// new group numbers, and the builder writes them as one part again.
//
// A builder is a local object of one release job's worker.
#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class RefPackInfo;

class MusicPartBuilder
{
public:
    static constexpr uint32_t headerSize = 52;
    static constexpr uint32_t kindEntrySize = 12;
    static constexpr uint32_t fileEntrySize = 72;
    static constexpr size_t nameFieldSize = 64;
    static constexpr int kindCount = 3;

    struct GatheredFile
    {
        juce::String path;
        std::string name; // UTF-8
        int kind = 0;
    };

    MusicPartBuilder() { reset(); }

    // No files; kinds 0, 1, 2 with no files.
    void reset();
    // Gathers the music files of the packs: kind by kind, pack by pack in
    // bank select LSB order, each pack's entries in its own order.
    void collectFiles (const std::vector<std::shared_ptr<RefPackInfo>>& packs);
    // Every gathered file's size from the file system (0 when it cannot be
    // read), in 64 bits.
    void measureFiles();
    // Measures, then writes the container (through a temporary file that is
    // renamed over path). False when a name does not fit the name field (63
    // bytes of UTF-8 at most), an offset passes 32 bits, or a file cannot be
    // copied whole at its measured size.
    bool writeTo (const juce::String& path);
    // collectFiles, then writeTo.
    bool build (const std::vector<std::shared_ptr<RefPackInfo>>& packs, const juce::String& path);

    // Results of mergeFrom.
    static constexpr int merged = 0;
    static constexpr int mergeFailed = -1;
    static constexpr int mergeFileTooLarge = -2;
    // A kind table, file table or file's data that lies outside the part.
    static constexpr int mergePartOutside = -3;

    // Adds the files of the music part at musicPartPath, one split expansion
    // file's, to the builder: each file's bytes are copied to
    // musicFolder/<kind>/<new group>/<file name>, where the new group is its
    // group plus groupBases[kind], and gathered under its new name; styles are
    // then loaded, moved to other bank LSBs through lsbMap and saved again.
    // Every name, size and offset of the part is outside input: a name must be
    // "ExSty/", "ExArp/" or "ExMpd/" as its kind table says, the mark
    // "P" + three digits + "^" and one plain file name, zero-terminated within
    // its field; a file may only be written once. musicFolder should start
    // empty. 0, mergeFileTooLarge for a file over fileLimit bytes,
    // mergePartOutside, or mergeFailed; files copied before a failure stay in
    // musicFolder. Only a regular file is read.
    int mergeFrom (const juce::String& musicFolder, uint64_t fileLimit, const std::array<uint32_t, kindCount>& groupBases,
                   const std::map<uint8_t, uint8_t>& lsbMap, const juce::String& musicPartPath);

    // The group mark of a group number: "P000^", "P001^", ...
    static juce::String groupMark (int group);

    const std::vector<GatheredFile>& getFiles() const { return files; }
    const std::array<uint32_t, kindCount>& getKindCounts() const { return kindCounts; }
    const std::vector<uint64_t>& getSizes() const { return sizes; }
    uint64_t getTotalSize() const { return totalSize; }

private:
    std::array<uint32_t, kindCount> kindCounts {};
    std::vector<GatheredFile> files;
    std::vector<uint64_t> sizes;
    uint64_t totalSize = 0;
};
