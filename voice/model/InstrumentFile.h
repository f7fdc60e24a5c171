#pragma once
// Instrument files (".r8i"): a 140-byte header ("R8SH", the maker's name,
// the entry count), one sample entry per split, the tag "R8PP", the parameter
// image and a 4-byte trailer per split. Voice and kit files embed the same
// image (header, entries, tag, parameter image).
//
// The readers check the magic, the tag and the length before every read and
// report a short or inconsistent image as a status, never by throwing.
#include "voice/model/QRN_Parameter_R8.h"
#include "voice/model/R8iSampleEntry.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

enum class R8iReadStatus
{
    ok,
    unreadable,         // the file could not be read
    truncated,          // the header or its entries end early
    badMagic,           // not "R8SH"
    badEntryCount,      // a negative entry count
    badTag,             // no "R8PP" after the entries
    badParameterImage,  // no head marked last, or a body that ends early
    entryCountMismatch, // entries and parameter records differ in number
};

// The parsed head of an instrument image.
class QRN_R8i_Header
{
public:
    static constexpr size_t headerSize = 140;

    // Reads the header, the entries and the tag from at most `size` bytes.
    static R8iReadStatus read (const uint8_t* bytes, size_t size, QRN_R8i_Header& out);

    const std::vector<R8iSampleEntry>& entries() const { return sampleEntries; }
    int16_t entryCount() const { return static_cast<int16_t> (readU16LE (headerBytes + 138)); }
    // The position after the tag: where the parameter image starts.
    size_t parameterOffset() const { return parameterPosition; }
    uint32_t tag() const { return tagValue; }
    const uint8_t* header() const { return headerBytes; }

private:
    uint8_t headerBytes[headerSize] = {};
    std::vector<R8iSampleEntry> sampleEntries;
    uint32_t tagValue = readU32LE (reinterpret_cast<const uint8_t*> ("R8PP"));
    size_t parameterPosition = 0;
};

// A whole instrument image: header and entries, the parameter block (empty
// when there are no entries) and the position after the parameter image.
struct R8iInstrumentImage
{
    QRN_R8i_Header header;
    std::shared_ptr<QRN_Parameter_R8> parameters;
    size_t endPosition = 0;
};

// Reads an instrument image from at most `size` bytes. The parameter image is
// read with the given imageBase.
R8iReadStatus readInstrumentImage (const uint8_t* bytes, size_t size, R8iInstrumentImage& out,
                                   int32_t imageBase = 0);
// Reads a ".r8i" file whole and parses it.
R8iReadStatus readInstrumentFile (const juce::File& file, R8iInstrumentImage& out);

// Fills destination with a complete instrument file. perSplitValues give the
// trailer bytes, one per record (missing values count as 0). Every record must
// hold a sample (its name and rate are written): false, and an empty
// destination, when one does not or when there are more than 32,767 records.
// The caller marks the last record with lastRecord.
bool writeInstrumentFile (const std::vector<InstrumentSplitRecord>& records,
                          std::vector<uint8_t>& destination, bool drum,
                          const std::vector<uint32_t>& perSplitValues);
// writeInstrumentFile, saved through a temporary file beside the target, so
// a failed save leaves an existing file as it was.
bool saveInstrumentFile (const juce::File& file, const std::vector<InstrumentSplitRecord>& records, bool drum,
                         const std::vector<uint32_t>& perSplitValues);
