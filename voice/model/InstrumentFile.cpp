/*
 * Reads and writes the instrument image. QRN_R8i_Header::read checks and copies the header, the
 * sample entries and the tag. readInstrumentImage then hands the remaining bytes to
 * QRN_Parameter_R8::readImage and checks that records and entries agree in number.
 * writeInstrumentFile sizes the whole file first and zero-fills it, then fills in the header, one
 * sample entry per record (its element number taken from placeInLayers), the tag, the heads with
 * their body offsets, the packed bodies and the trailer. saveInstrumentFile wraps the writer with
 * the file handling.
 */
#include "voice/model/InstrumentFile.h"

#include <cstring>
#include <limits>

namespace
{
constexpr char magic[] = "R8SH";
constexpr char maker[] = "TIRVOS";
constexpr char parameterTag[] = "R8PP";

// Layer of each record: the first layer whose ranges placed so far all end at
// or below the record's low key; -1 when no layer takes it.
std::vector<int> placeInLayers (const std::vector<InstrumentSplitRecord>& records, bool drum)
{
    // Each layer is a list of key ranges; a drum instrument gets 20 layers, others 40. Example:
    // ranges 0-60, then 60-80, then 0-60 again. The second fits layer 0 because 60 <= 60. The
    // third goes to layer 1, since 60 and 80 are both above its low key 0.
    std::vector<std::vector<std::pair<int, int>>> layers (drum ? 20 : 40);
    std::vector<int> placement;
    placement.reserve (records.size());
    for (const auto& record : records)
    {
        const int low = record.head.keyLow & 0x7F;
        const int high = record.head.keyHigh & 0x7F;
        int chosen = -1;
        for (size_t layer = 0; layer < layers.size() && chosen < 0; ++layer)
        {
            bool fits = true;
            // Only the end keys of the ranges already placed are compared with the new low key,
            // and an empty layer always fits.
            for (const auto& range : layers[layer])
                fits = fits && range.second <= low;
            if (fits)
            {
                layers[layer].emplace_back (low, high);
                chosen = static_cast<int> (layer);
            }
        }
        placement.push_back (chosen);
    }
    return placement;
}
} // namespace

R8iReadStatus QRN_R8i_Header::read (const uint8_t* bytes, size_t size, QRN_R8i_Header& out)
{
    if (bytes == nullptr)
        return R8iReadStatus::truncated;
    ByteReader in (bytes, size);
    if (!in.canRead (headerSize))
        return R8iReadStatus::truncated;
    if (!in.matchTag (magic))
        return R8iReadStatus::badMagic;
    // headerBytes takes the 140 bytes from the start of the data, so entryCount reads the same
    // offset 138 that writeInstrumentFile fills.
    in.read (out.headerBytes, headerSize);

    const int16_t count = out.entryCount();
    // The count is read as signed 16-bit, so stored counts of 32,768 and more come out negative
    // and are refused.
    if (count < 0)
        return R8iReadStatus::badEntryCount;
    // One check covers every entry plus the four tag bytes, so none of the reads below can run
    // past the end.
    if (!in.canRead (size_t (count) * R8iSampleEntry::byteSize + 4))
        return R8iReadStatus::truncated;
    out.sampleEntries.assign (static_cast<size_t> (count), R8iSampleEntry{});
    for (auto& entry : out.sampleEntries)
        in.read (entry.bytes(), R8iSampleEntry::byteSize);

    if (!in.matchTag (parameterTag))
        return R8iReadStatus::badTag;
    // The four tag bytes themselves become tagValue; the position after them is where the
    // parameter image begins.
    in.readU32 (out.tagValue);
    out.parameterPosition = in.position();
    return R8iReadStatus::ok;
}

R8iReadStatus readInstrumentImage (const uint8_t* bytes, size_t size, R8iInstrumentImage& out,
                                   int32_t imageBase)
{
    const R8iReadStatus status = QRN_R8i_Header::read (bytes, size, out.header);
    if (status != R8iReadStatus::ok)
        return status;

    const size_t start = out.header.parameterOffset();
    // With no entries, no parameter image is read: the image gets an empty block with the caller's
    // base and ends right after the tag.
    if (out.header.entries().empty())
    {
        out.parameters = std::make_shared<QRN_Parameter_R8> (imageBase);
        out.endPosition = start;
        return R8iReadStatus::ok;
    }

    out.parameters = QRN_Parameter_R8::readImage (bytes + start, size - start, imageBase);
    if (out.parameters == nullptr)
        return R8iReadStatus::badParameterImage;
    out.endPosition = start + static_cast<size_t> (out.parameters->imageSize);
    if (out.parameters->records.size() != out.header.entries().size())
        return R8iReadStatus::entryCountMismatch;
    return R8iReadStatus::ok;
}

R8iReadStatus readInstrumentFile (const juce::File& file, R8iInstrumentImage& out)
{
    juce::MemoryBlock block;
    if (!file.existsAsFile() || !file.loadFileAsData (block))
        return R8iReadStatus::unreadable;
    return readInstrumentImage (static_cast<const uint8_t*> (block.getData()), block.getSize(), out);
}

bool writeInstrumentFile (const std::vector<InstrumentSplitRecord>& records,
                          std::vector<uint8_t>& destination, bool drum,
                          const std::vector<uint32_t>& perSplitValues)
{
    destination.clear();
    if (records.size() > size_t (std::numeric_limits<int16_t>::max()))
        return false;
    for (const auto& record : records)
        if (record.getSample() == nullptr)
            return false;

    const size_t n = records.size();
    size_t bodies = 0;
    for (const auto& record : records)
        bodies += static_cast<size_t> (record.packedSize());
    // Section offsets are, in order: entries after the 140-byte header, the tag, the image of
    // heads and bodies, then 4 trailer bytes per record. The zero-filled buffer leaves every byte
    // not set below at 0.
    const size_t entriesStart = QRN_R8i_Header::headerSize;
    const size_t tagStart = entriesStart + n * R8iSampleEntry::byteSize;
    const size_t imageStart = tagStart + 4;
    const size_t trailerStart = imageStart + n * sizeof (SplitHead) + bodies;
    destination.assign (trailerStart + 4 * n, 0);
    uint8_t* out = destination.data();

    std::memcpy (out, magic, 4);
    std::memcpy (out + 4, maker, 6);
    writeU16LE (out + 138, static_cast<uint16_t> (n));

    const std::vector<int> layers = placeInLayers (records, drum);
    for (size_t i = 0; i < n; ++i)
    {
        const InstrumentSplitRecord& record = records[i];
        const auto sample = record.getSample();
        R8iSampleEntry entry;
        entry.setDefaults();
        entry.setSampleName (sample->getName());
        entry.startFrame.set (0);
        entry.loopStartFrame.set (record.parameters.waveAddress.loopOffset.get() / 2);
        entry.endFrame.set (record.parameters.waveAddress.endOffset.get() / 2);
        entry.entryRate.set (static_cast<uint32_t> (sample->sampleRate));
        // Layer 0 becomes element 1, layer 1 element 3 and layer 2 element 5; a record that no
        // layer took gets 0.
        entry.elementNumber = layers[i] >= 0 ? static_cast<uint8_t> (layers[i] * 2 + 1) : 0;
        std::memcpy (out + entriesStart + i * R8iSampleEntry::byteSize, entry.bytes(),
                     R8iSampleEntry::byteSize);
    }

    std::memcpy (out + tagStart, parameterTag, 4);

    // Body offsets count from the start of the parameter image, not from the file start. With two
    // 8-byte heads, the first body sits at byte 16 and its head stores word offset 4.
    size_t bodyOffset = n * sizeof (SplitHead);
    for (size_t i = 0; i < n; ++i)
    {
        const InstrumentSplitRecord& record = records[i];
        uint8_t* head = out + imageStart + i * sizeof (SplitHead);
        // Only the first four head bytes come from the record; the next four are the body offset
        // computed here, so record.head itself is left unchanged.
        std::memcpy (head, &record.head, 4);
        writeU32LE (head + 4, static_cast<uint32_t> (bodyOffset / 4));
        bodyOffset += static_cast<size_t> (
            packElementParameters (out + imageStart + bodyOffset, record.parameters, record.getSample()));
    }

    for (size_t i = 0; i < n; ++i)
        out[trailerStart + 4 * i] = static_cast<uint8_t> (i < perSplitValues.size() ? perSplitValues[i] : 0);
    return true;
}

bool saveInstrumentFile (const juce::File& file, const std::vector<InstrumentSplitRecord>& records, bool drum,
                         const std::vector<uint32_t>& perSplitValues)
{
    std::vector<uint8_t> bytes;
    if (!writeInstrumentFile (records, bytes, drum, perSplitValues))
        return false;
    // createDirectory also succeeds when the folder already exists.
    if (!file.getParentDirectory().createDirectory())
        return false;
    // The bytes go to a temporary file beside the target, which replaces the target only after it
    // has been written in full; the temporary file is deleted when temp goes out of scope.
    juce::TemporaryFile temp (file);
    if (!temp.getFile().replaceWithData (bytes.data(), bytes.size()))
        return false;
    return temp.overwriteTargetFileWithTemporary();
}
