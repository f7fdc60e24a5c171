#pragma once
// ".arp" files. The chunked form ("MARP", then "GLOB" with the parameter
// block and, for step and phrase arpeggios, "STEP" or "PHAS") is what the
// editor writes; the older form, a 16-bit count and that many step entries,
// is still read. All numbers are little-endian.
#include "arpeggio/core/ArpData.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A record from the bytes, or nothing: fewer than 4 bytes, or an older-form
// file whose size does not match its count. A chunked file always gives a
// record, with the defaults for what it lacks.
std::unique_ptr<ArpData> readArpFile (const uint8_t* bytes, size_t size);
std::unique_ptr<ArpData> readChunkedArpFile (const uint8_t* bytes, size_t size);
std::unique_ptr<ArpData> readLegacyArpFile (const uint8_t* bytes, size_t size);

// Why bytes are no arpeggio file that reads whole. The reader above fills
// what a file lacks with defaults, which suits nothing that hands the record
// on as the file's: a file cut short would open as another arpeggio.
enum class ArpFileProblem
{
    none,
    // Ends inside a chunk or before the table its parameter block asks for,
    // with less than its header says (or too short for any arpeggio).
    cutShort,
    // Anything else: not an arpeggio file, a type no arpeggio has, a table
    // shorter than its count, or a count the tables cannot hold.
    damaged
};
ArpFileProblem findArpFileProblem (const uint8_t* bytes, size_t size);

// The record of a file that reads whole, or nothing with the reason.
std::unique_ptr<ArpData> readWholeArpFile (const uint8_t* bytes, size_t size, ArpFileProblem& problem);

// The chunked form. A phrase is written up to its length: the events from
// the first one at or past stepCount on are left out, and the slot count
// written says so while the record keeps its own.
std::vector<uint8_t> writeArpFile (const ArpData& data);
