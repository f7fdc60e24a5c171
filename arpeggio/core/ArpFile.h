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

// The chunked form. A phrase is written up to its length: the events from
// the first one at or past stepCount on are left out, and the slot count
// written says so while the record keeps its own.
std::vector<uint8_t> writeArpFile (const ArpData& data);
