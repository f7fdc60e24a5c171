/*
 * Builds split records around samples, writes them as instrument file bytes and reads them back
 * through the same module. The file layout the tests rely on is a 140-byte header, one 156-byte
 * sample entry per split, the 4-byte tag, the parameter image, and a trailer of 4 bytes per split
 * that the reader never reads. The parameter image is one 8-byte head per record followed by the
 * packed bodies. Reading stops at the head whose keyHigh has bit 7 set. The image is also driven
 * directly through QRN_Parameter_R8, whose word offsets count from a caller-given base. Damaged or
 * cut input must come back as a named status, never as ok.
 */
#include "voice/model/InstrumentFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using Bytes = std::vector<uint8_t>;

// Reads four bytes little-endian, the order in which the image stores its word offsets.
uint32_t u32At (const Bytes& b, size_t at)
{
    return uint32_t (b[at]) | uint32_t (b[at + 1]) << 8 | uint32_t (b[at + 2]) << 16 |
           uint32_t (b[at + 3]) << 24;
}

std::shared_ptr<QRN_Sample> makeSample (const std::string& name, int32_t rate, int32_t dataOffset = 0)
{
    auto s = std::make_shared<QRN_Sample>();
    s->setName (name);
    s->sampleRate = rate;
    s->bitsPerSample = 16;
    s->dataOffset = dataOffset;
    return s;
}

// Starts from the default element and gives the split a 44100 Hz sample named "s" when none is
// passed. FailedSaveKeepsTheOldFile relies on a record without a sample being refused.
InstrumentSplitRecord makeRecord (uint8_t keyLow, uint8_t keyHigh, std::shared_ptr<QRN_Sample> sample = {})
{
    InstrumentSplitRecord r;
    r.setDefaults();
    r.head.keyLow = keyLow;
    r.head.keyHigh = keyHigh;
    r.setSample (sample ? sample : makeSample ("s", 44100));
    return r;
}

// The one-split file with the default element: 140 + 156 + 4 + 8 + 100 + 4 bytes.
TEST (InstrumentFile, OneDefaultSplitIs412Bytes)
{
    InstrumentSplitRecord r = makeRecord (0, 127, makeSample ("Piano_C4", 32000));
    // The sample entry shows these byte offsets halved, as loop start frame 500 and end frame
    // 1000.
    r.parameters.waveAddress.loopOffset.set (1000);
    r.parameters.waveAddress.endOffset.set (2000);
    r.head.setLastRecord (true);

    Bytes file;
    // The last argument holds one value per split. Only its low byte, 0xA5, shows up in the
    // trailer, at 408.
    ASSERT_TRUE (writeInstrumentFile ({r}, file, false, {0x1A5}));
    ASSERT_EQ (file.size(), 412u);

    // Header.
    Bytes expected (412, 0);
    std::memcpy (expected.data(), "R8SHTIRVOS", 10);
    // The entry count. Byte 139 is its top byte: InconsistentFilesAreRefused sets 0x80 there and
    // gets badEntryCount.
    expected[138] = 1;
    // Sample entry at 140.
    std::memcpy (expected.data() + 140, "Piano_C4", 8);
    std::memcpy (expected.data() + 140 + 128, "wav", 3);
    expected[140 + 131] = 2;
    expected[140 + 136] = 500 & 0xFF; // loop start frame 500
    expected[140 + 137] = 500 >> 8;
    expected[140 + 140] = 1000 & 0xFF; // end frame 1000
    expected[140 + 141] = 1000 >> 8;
    expected[140 + 144] = 0x7F;
    expected[140 + 145] = 0x7F;
    expected[140 + 146] = 32000 & 0xFF;
    expected[140 + 147] = 32000 >> 8;
    // Element number 1 stands for layer 0; the layer test expects 1, 3, 5 and so on for layers 0,
    // 1, 2.
    expected[140 + 153] = 1; // layer 0
    // Tag, head (keys 0..127 with lastRecord, body at 8 / 4 = 2 words), body.
    std::memcpy (expected.data() + 296, "R8PP", 4);
    // Byte 2 is keyHigh 127 with bit 7 set as the last-record mark. Bytes 4..7 hold the body word
    // offset: (base 0 + 8 head bytes) / 4 = 2.
    const uint8_t head[8] = {0, 0, 0xFF, 127, 2, 0, 0, 0};
    std::memcpy (expected.data() + 300, head, 8);
    // The body holds only these seven slices of the default element image, which together come to
    // 100 bytes.
    const auto& image = ElementParameters::defaultImage();
    size_t at = 308;
    const auto put = [&] (size_t offset, size_t length)
    {
        std::memcpy (expected.data() + at, image.data() + offset, length);
        at += length;
    };
    put (0, 4);    // head bytes
    put (36, 20);  // wave addresses
    put (56, 24);  // amplitude
    put (104, 12); // pitch
    put (128, 16); // filter
    put (176, 16); // AEG
    put (208, 8);  // PLFO
    ASSERT_EQ (at, 408u);
    // The loop and end offsets, after the 4 head bytes and 8 bytes into the wave addresses.
    expected[308 + 12] = 1000 & 0xFF;
    expected[308 + 13] = 1000 >> 8;
    expected[308 + 16] = 2000 & 0xFF;
    expected[308 + 17] = 2000 >> 8;
    expected[408] = 0xA5; // trailer: the low byte of the per-split value

    EXPECT_EQ (file, expected);
}

struct PlacementCase
{
    const char* what;
    std::vector<std::pair<uint8_t, uint8_t>> ranges;
    bool drum;
    std::vector<uint8_t> elementNumbers;
};

class InstrumentLayers : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P (InstrumentLayers, ElementNumbers)
{
    const PlacementCase& c = GetParam();
    std::vector<InstrumentSplitRecord> records;
    // Every range becomes one record with the default sample, and only the last record is marked,
    // so the reader takes all of them.
    for (auto [low, high] : c.ranges)
        records.push_back (makeRecord (low, high));
    records.back().head.setLastRecord (true);

    Bytes file;
    ASSERT_TRUE (writeInstrumentFile (records, file, c.drum, {}));
    R8iInstrumentImage read;
    ASSERT_EQ (readInstrumentImage (file.data(), file.size(), read), R8iReadStatus::ok);
    std::vector<uint8_t> numbers;
    for (const auto& e : read.header.entries())
        numbers.push_back (e.elementNumber);
    EXPECT_EQ (numbers, c.elementNumbers) << c.what;
}

// Twenty identical ranges take element numbers 1, 3 and so on up to 39, and the twenty-first gets
// 0.
PlacementCase twentyOneOverlapping()
{
    PlacementCase c{"drum: a 21st overlapping split gets no layer", {}, true, {}};
    for (int i = 0; i < 21; ++i)
    {
        c.ranges.emplace_back (10, 100);
        c.elementNumbers.push_back (i < 20 ? uint8_t (i * 2 + 1) : 0);
    }
    return c;
}

// These are the numbers the writer must produce. Ranges that only share key 60 both stay at 1, and
// bit 7 of a key is masked before comparing. A lower range that follows a higher one gets 3 even
// though the two do not overlap.
INSTANTIATE_TEST_SUITE_P (
    Table, InstrumentLayers,
    ::testing::Values (
        PlacementCase{"touching and overlapping", {{0, 60}, {60, 127}, {30, 90}}, false, {1, 1, 3}},
        PlacementCase{"bit 7 ignored", {{0x80, 40}, {0x80 | 40, 0x80 | 80}}, false, {1, 1}},
        PlacementCase{"a lower range after a higher one", {{60, 127}, {0, 30}}, false, {1, 3}},
        twentyOneOverlapping()));

TEST (InstrumentFile, WritesAndReadsBackEqual)
{
    std::vector<InstrumentSplitRecord> records;
    for (int i = 0; i < 5; ++i)
    {
        InstrumentSplitRecord r = makeRecord (uint8_t (i * 20), uint8_t (i * 20 + 20),
                                              makeSample ("w" + std::to_string (i), 22050 + i));
        r.head.velocityLow = uint8_t (i);
        r.head.velocityHigh = uint8_t (100 + i);
        // Algorithm types 0, 1, 2, 10 and 14. blockFlags mixes bits from i, so the records pack
        // different sets of blocks.
        r.parameters.setAlgType (uint8_t (i == 3 ? 10 : i == 4 ? 14 : i));
        r.parameters.blockFlags = uint8_t (0x14 | (i << 5 & 0x60) | (i & 1));
        r.parameters.organMode = uint8_t (i == 2 ? 1 : 0);
        r.parameters.amplitude[0].level = uint8_t (50 + i);
        r.parameters.aeg.segments[3].time = uint8_t (i);
        r.parameters.waveAddress.loopOffset.set (uint32_t (100 * i));
        r.parameters.waveAddress.endOffset.set (uint32_t (300 * i + 2));
        records.push_back (r);
    }
    records.back().head.setLastRecord (true);

    hvtest::TempDir dir;
    const juce::File target = dir.child ("sub/Strings.r8i");
    ASSERT_TRUE (saveInstrumentFile (target, records, false, {1, 2, 3, 4, 5}));

    R8iInstrumentImage read;
    ASSERT_EQ (readInstrumentFile (target, read), R8iReadStatus::ok);
    ASSERT_EQ (read.parameters->records.size(), records.size());
    // The 5 trailer words of 4 bytes follow the end of the image, and the reader never consumes
    // them.
    EXPECT_EQ (read.endPosition + 4 * records.size(), size_t (target.getSize()));
    for (size_t i = 0; i < records.size(); ++i)
    {
        const InstrumentSplitRecord& back = read.parameters->records[i];
        // Only the first four head bytes are compared. Bytes 4..7 hold the body word offset, which
        // writing sets, as BodyWordOffsetsCountFromTheBase shows.
        EXPECT_EQ (std::memcmp (&back.head, &records[i].head, 4), 0) << i;
        // The default element where the body holds no block, the written one where it does.
        ElementParameters expected;
        expected.setDefaults();
        Bytes body (240);
        packElementParameters (body.data(), records[i].parameters);
        // Packing and unpacking onto defaults gives the element the reader should rebuild. Blocks
        // the flags leave out of the body come back as defaults, not as the written values.
        unpackElementParameters (body.data(), body.size(), expected);
        EXPECT_EQ (back.parameters, expected) << i;

        const R8iSampleEntry& entry = read.header.entries()[i];
        EXPECT_EQ (entry.getSampleName(), "w" + std::to_string (i));
        // The rate goes into the entry unchanged, while the offsets are halved: 100 * i becomes 50
        // * i and 300 * i + 2 becomes 150 * i + 1.
        EXPECT_EQ (entry.entryRate.get(), uint32_t (22050 + i));
        EXPECT_EQ (entry.loopStartFrame.get(), uint32_t (50 * i));
        EXPECT_EQ (entry.endFrame.get(), uint32_t (150 * i + 1));
    }
    // The block writer gives the same image the file holds.
    QRN_Parameter_R8 block;
    for (const auto& r : records)
        block.appendRecord (r);
    const Bytes image = block.writeImage (0);
    // Building the block in memory from the same records must give an image exactly as long as the
    // one parsed from the file.
    EXPECT_EQ (int32_t (image.size()), read.parameters->imageSize);
}

TEST (InstrumentFile, FailedSaveKeepsTheOldFile)
{
    hvtest::TempDir dir;
    const juce::File target = dir.child ("Old.r8i");
    ASSERT_TRUE (target.replaceWithText ("previous"));
    InstrumentSplitRecord noSample;
    noSample.setDefaults();
    // A split without a sample fails the save, and the existing file keeps its text.
    EXPECT_FALSE (saveInstrumentFile (target, {noSample}, false, {}));
    EXPECT_EQ (target.loadFileAsString(), "previous");
    Bytes bytes{1, 2, 3};
    // A failed write also empties the output vector, so stale bytes 1, 2, 3 never pass for a file.
    EXPECT_FALSE (writeInstrumentFile ({noSample}, bytes, false, {}));
    EXPECT_TRUE (bytes.empty());
}

// ---------------------------------------------------------------------------
// Parameter images

TEST (ParameterImage, BodyWordOffsetsCountFromTheBase)
{
    QRN_Parameter_R8 block;
    for (int i = 0; i < 3; ++i)
        block.appendRecord (makeRecord (0, 127));
    block.records.back().head.setLastRecord (true);
    // Each record takes an 8-byte head plus a 100-byte default body, so 3 records make 324 bytes.
    EXPECT_EQ (block.imageSize, 3 * (8 + 100));
    const Bytes image = block.writeImage (1024);
    ASSERT_EQ (image.size(), size_t (3 * 108));
    // The first head's offset field is at bytes 4..7. Bodies start after all three heads, so (1024
    // + 24) / 4 = 262. writeImage also stores that value back into the record.
    EXPECT_EQ (u32At (image, 4), 262u);
    EXPECT_EQ (block.records[0].head.bodyWordOffset.get(), 262u);
    // The second head's field, at 12, points past the first body: (1024 + 24 + 100) / 4 = 287.
    EXPECT_EQ (u32At (image, 12), (1024u + 24 + 100) / 4);

    const auto back = QRN_Parameter_R8::readImage (image.data(), image.size(), 1024);
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (back->records.size(), 3u);
    EXPECT_EQ (back->imageBase, 1024);
    EXPECT_EQ (back->imageSize, 3 * 108);
}

TEST (ParameterImage, ReadingStopsAtTheMarkedHead)
{
    QRN_Parameter_R8 block;
    for (int i = 0; i < 4; ++i)
        block.appendRecord (makeRecord (uint8_t (i), 127));
    block.records[1].head.setLastRecord (true);
    Bytes image = block.writeImage (0);

    // Two records; their bodies are read from right after the second head,
    // that is from the third and fourth heads on.
    const auto back = QRN_Parameter_R8::readImage (image.data(), image.size(), 0);
    ASSERT_NE (back, nullptr);
    // Marking record 1 makes the reader take two heads, so keyLow 1 belongs to the second record.
    // imageSize counts only those two heads and the bodies read after them.
    ASSERT_EQ (back->records.size(), 2u);
    EXPECT_EQ (back->records[1].head.keyLow, 1);
    EXPECT_EQ (back->imageSize, 16 + packedElementSize (back->records[0].parameters) +
                                    packedElementSize (back->records[1].parameters));
}

TEST (ParameterImage, WithoutMarkedHeadOrCutShortIsRefused)
{
    QRN_Parameter_R8 block;
    for (int i = 0; i < 2; ++i)
        block.appendRecord (makeRecord (0, 127));
    const Bytes unmarked = block.writeImage (0);
    // Without a marked head the reader runs past the end and returns null.
    EXPECT_EQ (QRN_Parameter_R8::readImage (unmarked.data(), unmarked.size(), 0), nullptr);

    block.records.back().head.setLastRecord (true);
    const Bytes image = block.writeImage (0);
    // Every strict prefix of a valid image, down to zero bytes, must be refused. Only the full
    // length is accepted.
    for (size_t n = 0; n < image.size(); ++n)
    {
        const Bytes cut (image.begin(), image.begin() + long (n));
        EXPECT_EQ (QRN_Parameter_R8::readImage (cut.data(), cut.size(), 0), nullptr) << n;
    }
    EXPECT_NE (QRN_Parameter_R8::readImage (image.data(), image.size(), 0), nullptr);
}

// ---------------------------------------------------------------------------
// Faulty files

Bytes twoSplitFile()
{
    std::vector<InstrumentSplitRecord> records = {makeRecord (0, 60), makeRecord (60, 127)};
    records.back().head.setLastRecord (true);
    Bytes file;
    writeInstrumentFile (records, file, false, {});
    return file;
}

TEST (InstrumentFile, EveryPrefixIsRefused)
{
    const Bytes file = twoSplitFile();
    // Two splits leave an 8-byte trailer, so the image ends 8 bytes before the end of the file.
    const size_t imageEnd = file.size() - 8; // without the trailer
    for (size_t n = 0; n < imageEnd; ++n)
    {
        const Bytes cut (file.begin(), file.begin() + long (n));
        R8iInstrumentImage read;
        const R8iReadStatus status = readInstrumentImage (cut.data(), cut.size(), read);
        EXPECT_NE (status, R8iReadStatus::ok) << n;
        EXPECT_TRUE (status == R8iReadStatus::truncated || status == R8iReadStatus::badParameterImage) << n;
    }
    // From imageEnd up to the full size, the reader succeeds and reports the same end position,
    // because the trailer bytes are ignored.
    for (size_t n = imageEnd; n <= file.size(); ++n)
    {
        R8iInstrumentImage read;
        EXPECT_EQ (readInstrumentImage (file.data(), n, read), R8iReadStatus::ok)
            << n; // the trailer is not read
        EXPECT_EQ (read.endPosition, imageEnd);
    }
}

TEST (InstrumentFile, InconsistentFilesAreRefused)
{
    const Bytes good = twoSplitFile();
    // 140 header bytes, two 156-byte entries and the 4-byte tag give 456.
    const size_t imageStart = 140 + 2 * 156 + 4;
    R8iInstrumentImage read;

    Bytes badMagic = good;
    badMagic[0] = 'X';
    EXPECT_EQ (readInstrumentImage (badMagic.data(), badMagic.size(), read), R8iReadStatus::badMagic);

    Bytes badTag = good;
    // The tag begins right after the last sample entry, at 452.
    badTag[140 + 2 * 156] = 'X';
    EXPECT_EQ (readInstrumentImage (badTag.data(), badTag.size(), read), R8iReadStatus::badTag);

    Bytes negative = good;
    negative[139] = 0x80;
    EXPECT_EQ (readInstrumentImage (negative.data(), negative.size(), read), R8iReadStatus::badEntryCount);

    // More entries declared than the file holds.
    Bytes tooMany = good;
    // 200 declared entries of 156 bytes do not fit in the file, so the reader reports truncated,
    // not a count error.
    tooMany[138] = 200;
    EXPECT_EQ (readInstrumentImage (tooMany.data(), tooMany.size(), read), R8iReadStatus::truncated);

    // Two entries but the first head already marked last: one record.
    Bytes early = good;
    // The reader stops after one record while the header declares two, so the counts disagree.
    early[imageStart + 2] |= 0x80; // keyHigh of the first head
    EXPECT_EQ (readInstrumentImage (early.data(), early.size(), read), R8iReadStatus::entryCountMismatch);

    // No head marked last.
    Bytes unmarked = good;
    // The second head starts 8 bytes after the first. Clearing its bit 7 leaves no head marked,
    // and the parameter image is refused.
    unmarked[imageStart + 8 + 2] &= 0x7F; // keyHigh of the second head
    EXPECT_EQ (readInstrumentImage (unmarked.data(), unmarked.size(), read),
               R8iReadStatus::badParameterImage);

    // A null buffer of length 0 counts as truncated, while a file that cannot be read at all gives
    // unreadable.
    EXPECT_EQ (readInstrumentImage (nullptr, 0, read), R8iReadStatus::truncated);
    EXPECT_EQ (readInstrumentFile (juce::File(), read), R8iReadStatus::unreadable);
}

TEST (InstrumentFile, NoEntriesGivesAnEmptyBlock)
{
    Bytes file;
    ASSERT_TRUE (writeInstrumentFile ({}, file, false, {}));
    // With no splits the file is only the 140-byte header and the 4-byte tag. There is no trailer,
    // so the end position is 144 as well.
    ASSERT_EQ (file.size(), 144u);
    R8iInstrumentImage read;
    ASSERT_EQ (readInstrumentImage (file.data(), file.size(), read), R8iReadStatus::ok);
    ASSERT_NE (read.parameters, nullptr);
    EXPECT_TRUE (read.parameters->records.empty());
    EXPECT_EQ (read.endPosition, 144u);
}
} // namespace
