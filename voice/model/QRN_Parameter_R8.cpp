/*
 * Converts a parameter block to and from its packed image. readImage reads heads until one is
 * marked last, then unpacks one body per head in the same order. writeImage lays out all the heads
 * first and the bodies after them, storing each body's word offset in its head.
 */
#include "voice/model/QRN_Parameter_R8.h"

#include <cstring>

std::shared_ptr<QRN_Parameter_R8> QRN_Parameter_R8::readImage (const uint8_t* image, size_t available,
                                                               int32_t base)
{
    if (image == nullptr)
        return nullptr;
    auto block = std::make_shared<QRN_Parameter_R8> (base);
    ByteReader in (image, available);

    bool marked = false;
    while (!marked)
    {
        InstrumentSplitRecord record;
        // Defaults come first, so body fields that unpacking leaves alone keep their default
        // values.
        record.setDefaults();
        if (!in.read (&record.head, sizeof (SplitHead)))
            return nullptr; // no head marked lastRecord before the end
        marked = record.head.lastRecord();
        block->records.push_back (record);
    }

    for (auto& record : block->records)
    {
        // A negative result means the body did not fit in the remaining bytes; otherwise it is the
        // number of bytes the body took.
        const int32_t used = unpackElementParameters (in.current(), in.remaining(), record.parameters);
        if (used < 0)
            return nullptr;
        in.skip (static_cast<size_t> (used));
    }
    block->imageSize = static_cast<int32_t> (in.position());
    return block;
}

void QRN_Parameter_R8::computeSize()
{
    int32_t size = 0;
    for (const auto& record : records)
        size += static_cast<int32_t> (sizeof (SplitHead)) + record.packedSize();
    imageSize = size;
}

void QRN_Parameter_R8::appendRecord (InstrumentSplitRecord record)
{
    records.push_back (std::move (record));
    // The size is recomputed on every append, so imageSize matches the records.
    computeSize();
}

int32_t QRN_Parameter_R8::writeImage (uint8_t* destination, int32_t base)
{
    if (records.empty())
        return 0;
    int64_t bodyOffset = static_cast<int64_t> (records.size()) * static_cast<int64_t> (sizeof (SplitHead));
    for (size_t i = 0; i < records.size(); ++i)
    {
        InstrumentSplitRecord& record = records[i];
        // Example: base 1024 and two 8-byte heads put the first body at 16, stored as (1024 + 16)
        // / 4 = 260. The sum is done in 64 bits before dividing.
        record.head.bodyWordOffset.set (static_cast<uint32_t> ((int64_t (base) + bodyOffset) / 4));
        std::memcpy (destination + i * sizeof (SplitHead), &record.head, sizeof (SplitHead));
        bodyOffset += packElementParameters (destination + bodyOffset, record.parameters, record.getSample());
    }
    return static_cast<int32_t> (bodyOffset);
}

std::vector<uint8_t> QRN_Parameter_R8::writeImage (int32_t base)
{
    computeSize();
    std::vector<uint8_t> image (static_cast<size_t> (imageSize));
    const int32_t written = writeImage (image.data(), base);
    image.resize (static_cast<size_t> (written));
    return image;
}
