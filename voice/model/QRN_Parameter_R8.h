#pragma once
// The parameter block of one instrument: its split records, and the reader and
// writer of the packed parameter image (n split heads, then n packed bodies).
#include "voice/model/SplitRecords.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class QRN_Parameter_R8
{
public:
    std::vector<InstrumentSplitRecord> records;
    // Byte position of the image in the file it was read from, or the value its
    // creator passes (a sound bank recognises blocks it has read by it).
    int32_t imageBase = 0;
    // 8 x n plus the packed sizes of the n records (after reading: the bytes read).
    int32_t imageSize = 0;

    QRN_Parameter_R8() = default;
    explicit QRN_Parameter_R8 (int32_t base) : imageBase (base) {}

    // Reads an image from at most `available` bytes: heads up to the one
    // marked lastRecord, then one packed body per head. Null when the image has
    // no marked head or ends early. The records have no sample; wave offsets
    // are as stored.
    static std::shared_ptr<QRN_Parameter_R8> readImage (const uint8_t* image, size_t available,
                                                        int32_t imageBase);

    void computeSize();
    void appendRecord (InstrumentSplitRecord record);

    // Writes the image to destination (room for imageSize bytes after
    // computeSize) and returns its size; bodyWordOffset of every record becomes
    // (base + body offset) / 4, in the records too. The caller marks the last
    // record with lastRecord. Wave offsets are made absolute by each record's
    // sample's dataOffset.
    int32_t writeImage (uint8_t* destination, int32_t base);
    // The same into a new byte vector of the exact size.
    std::vector<uint8_t> writeImage (int32_t base);
};
