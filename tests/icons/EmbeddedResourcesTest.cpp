// The icon program's embedded pictures: each name gives the rendered PNG it
// was made from, any other name (one of the same hash among them) gives
// nothing, and the file-name lookup answers only the list's own entries.
#include "icons/EmbeddedResources.h"

#include "icons/IconTestSupport.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace
{
// One expected picture: position is its index in both namedResourceList and originalFilenames, so
// a case checks both the order of the lists and the text at that place.
struct PictureCase
{
    int position;
    const char* name;
    const char* fileName;
};
// Google Test calls this to print a parameter, so a failing case is shown by its resource name
// rather than as raw struct bytes.
void PrintTo (const PictureCase& c, std::ostream* os) { *os << c.name; }

// Empty fixture; each PictureCase below becomes one instance of the test.
class EmbeddedPictureTest : public ::testing::TestWithParam<PictureCase>
{
};

// The hash the lookup starts from: bytes taken as signed.
uint32_t nameHash (const char* name)
{
    // Each character is sign-extended before it is added, so a byte above 0x7F counts as a
    // negative number. In "kit_poH" against "kit_png", 'o' is one above 'n', which adds 31, and
    // 'H' is 31 below 'g', which cancels it.
    uint32_t hash = 0;
    for (; *name != 0; ++name)
        hash = 31 * hash + (uint32_t) (int) (signed char) *name;
    return hash;
}
} // namespace

TEST_P (EmbeddedPictureTest, TheNameGivesItsRenderedPngAndItsFileName)
{
    const auto c = GetParam();
    // The case's name and file name must both sit at c.position.
    EXPECT_STREQ (EmbeddedResources::namedResourceList[c.position], c.name);
    EXPECT_STREQ (EmbeddedResources::originalFilenames[c.position], c.fileName);

    // Starts at -1 so a lookup that never writes the size fails the size check below.
    int size = -1;
    const char* data = EmbeddedResources::getEmbeddedResource (c.name, size);
    ASSERT_NE (data, nullptr);
    juce::MemoryBlock rendered;
    // The rendered picture is read from embedded/<fileName> under the pictures folder, and the
    // embedded bytes must equal it exactly.
    ASSERT_TRUE (icontest::picturesFolder().getChildFile ("embedded").getChildFile (c.fileName).loadFileAsData (rendered));
    ASSERT_EQ ((std::size_t) size, rendered.getSize()) << "the byte count of the embedded file";
    EXPECT_EQ (std::memcmp (data, rendered.getData(), rendered.getSize()), 0);

    const auto header = icontest::readPngHeader (data, (std::size_t) size);
    ASSERT_TRUE (header.has_value());
    EXPECT_EQ (header->width, 100u);
    EXPECT_EQ (header->height, 100u);
    EXPECT_EQ (header->bitDepth, 8);
    EXPECT_EQ (header->colourType, 6) << "with alpha";

    EXPECT_STREQ (EmbeddedResources::getEmbeddedResourceOriginalFilename (EmbeddedResources::namedResourceList[c.position]),
                  c.fileName);
}

INSTANTIATE_TEST_SUITE_P (SevenPictures, EmbeddedPictureTest,
                          ::testing::Values (PictureCase { 0, "Arp_png", "Arp.png" },
                                             PictureCase { 1, "HVTarget_png", "HVTarget.png" },
                                             PictureCase { 2, "kit_png", "kit.png" },
                                             PictureCase { 3, "KPT_png", "KPT.png" },
                                             PictureCase { 4, "style_png", "style.png" },
                                             PictureCase { 5, "voi_png", "voi.png" },
                                             PictureCase { 6, "VPI_png", "VPI.png" }));

TEST (EmbeddedResources, OtherNamesGiveNothingAndAZeroCount)
{
    // "kit_poH" has the hash of "kit_png": only the name itself may match.
    ASSERT_EQ (nameHash ("kit_poH"), nameHash ("kit_png"));
    for (const char* name : { "KIT_PNG", "", "kit_poH", "kit", "kit_png ", "kit.png", "Kit_png" })
    {
        // Preset to a nonzero value so the test sees the lookup reset it to 0 on a miss.
        int size = 1234;
        EXPECT_EQ (EmbeddedResources::getEmbeddedResource (name, size), nullptr) << '"' << name << '"';
        EXPECT_EQ (size, 0) << '"' << name << '"';
    }
    int size = 1234;
    EXPECT_EQ (EmbeddedResources::getEmbeddedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (EmbeddedResources, TheFileNameLookupAnswersOnlyTheListsOwnEntries)
{
    // A copy of the text is another pointer.
    const std::string copy (EmbeddedResources::namedResourceList[2]);
    // The lookup matches by pointer, so equal text at another address gets null while the list's
    // own entry gets "kit.png".
    ASSERT_EQ (copy, "kit_png");
    EXPECT_EQ (EmbeddedResources::getEmbeddedResourceOriginalFilename (copy.c_str()), nullptr);
    EXPECT_STREQ (EmbeddedResources::getEmbeddedResourceOriginalFilename (EmbeddedResources::namedResourceList[2]), "kit.png");
    EXPECT_EQ (EmbeddedResources::getEmbeddedResourceOriginalFilename (nullptr), nullptr);
    EXPECT_EQ (EmbeddedResources::getEmbeddedResourceOriginalFilename (EmbeddedResources::originalFilenames[2]), nullptr)
        << "a file name is not a resource name";
}
