// The pictures as a viewer sees them: every icon image and embedded picture
// decodes to its size as a sheet with a folded corner on a transparent ground,
// only the variant types wear the star badge, each embedded picture is its
// group's motif, the Windows program's images are the editor's desktop icons,
// and a contact sheet of all of them is kept for a look (HV_SNAPSHOT_DIR).
#include "app/core/DocumentTypeRegistration.h"
#include "icons/EmbeddedResources.h"

#include "controls/ControlTestSupport.h"
#include "icons/IconTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

namespace
{
constexpr int groupCount = 7;
// Labels are in group order, 101 to 107, and index g here is group 101 + g.
const char* const groupLabels[groupCount] = { "101 .arp", "102 .HVTarget", "103 .kit", "104 .kpt",
                                              "105 .voi", "106 .sty",      "107 .vpi" };
const juce::Colour badge (0xFF1E3A8A); // the star's navy

juce::Image decode (const void* png, std::size_t size)
{
    return juce::ImageFileFormat::loadFrom (png, size);
}

juce::Image decode (const juce::File& file) { return juce::ImageFileFormat::loadFrom (file); }

// The icon images of a group as the editor installs them: 16, 32 and 48 pixels.
std::vector<juce::Image> desktopImages (int index)
{
    std::vector<juce::Image> images;
    for (const auto& image : documentIconImages (index))
        images.push_back (decode (image.png, image.pngSize));
    return images;
}

juce::Image embeddedPicture (int position)
{
    int size = 0;
    const char* data = EmbeddedResources::getEmbeddedResource (EmbeddedResources::namedResourceList[position], size);
    // An absent resource gives an invalid image of width 0, so the size checks in the tests fail
    // instead of crashing.
    return data == nullptr ? juce::Image() : decode (data, (std::size_t) size);
}

// A point of the 48-unit drawing on an image of any size.
juce::Colour at (const juce::Image& image, float x, float y)
{
    // Coordinates are given on a 48-unit grid and scaled, then truncated. For example, (39, 4) on
    // a 16-pixel image reads pixel (13, 1), and (10, 8) on a 100-pixel picture reads (20, 16).
    const float scale = (float) image.getWidth() / 48.0f;
    return image.getPixelAt ((int) (x * scale), (int) (y * scale));
}

// Mean difference of two same-sized images, channel by channel.
double difference (const juce::Image& a, const juce::Image& b)
{
    // Adds the absolute differences of all four channels for each pixel and divides by the pixel
    // count, giving a value from 0 to 1020. It reads b at a's coordinates, so both images must be
    // the same size.
    double sum = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                   + std::abs (p.getBlue() - q.getBlue()) + std::abs (p.getAlpha() - q.getAlpha());
        }
    return sum / (a.getWidth() * a.getHeight());
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Bounds are compared first, so difference only runs on images of equal size.
    return a.getBounds() == b.getBounds() && difference (a, b) == 0.0;
}

// The images of the Windows program's groups, extracted with icoutils; empty when
// the program is not built or the tools are missing.
std::vector<std::vector<juce::Image>> windowsImages (const hvtest::TempDir& temp)
{
    const auto exe = icontest::windowsProgram();
    if (! exe.has_value() || findProgramOnPath ("wrestool") == juce::File() || findProgramOnPath ("icotool") == juce::File())
        return {};
    std::vector<std::vector<juce::Image>> groups;
    for (int g = 0; g < groupCount; ++g)
    {
        const auto folder = temp.child ("group" + juce::String (101 + g));
        // No exit codes are checked here. A failed extraction leaves fewer than three images in a
        // group, and the tests' size assertions report that.
        folder.createDirectory();
        const auto ico = folder.getChildFile ("group.ico");
        icontest::runProgram ({ "wrestool", "--extract", "--type=14", "--name=" + juce::String (101 + g),
                                "--output=" + ico.getFullPathName(), exe->getFullPathName() });
        icontest::runProgram ({ "icotool", "--extract", "--output=" + folder.getFullPathName(), ico.getFullPathName() });
        std::vector<juce::Image> images;
        for (const int size : icontest::iconSizes)
            for (const auto& png : folder.findChildFiles (juce::File::findFiles, false,
                                                          "*_" + juce::String (size) + "x" + juce::String (size) + "x32.png"))
                images.push_back (decode (png));
        groups.push_back (images);
    }
    return groups;
}
} // namespace

TEST (IconPictures, EachIsASheetWithAFoldedCornerOnATransparentGround)
{
    std::vector<std::pair<juce::String, juce::Image>> pictures;
    // Collects 28 pictures, which is three desktop sizes and the 100-pixel embedded picture for
    // each of the seven groups.
    for (int g = 0; g < groupCount; ++g)
    {
        const auto images = desktopImages (g);
        ASSERT_EQ (images.size(), 3u);
        for (size_t k = 0; k < 3; ++k)
        {
            ASSERT_EQ (images[k].getWidth(), icontest::iconSizes[k]) << groupLabels[g];
            ASSERT_EQ (images[k].getHeight(), icontest::iconSizes[k]) << groupLabels[g];
            pictures.push_back ({ juce::String (groupLabels[g]) + " at " + juce::String (icontest::iconSizes[k]), images[k] });
        }
        const auto embedded = embeddedPicture (g);
        ASSERT_EQ (embedded.getWidth(), 100);
        ASSERT_EQ (embedded.getHeight(), 100);
        pictures.push_back ({ EmbeddedResources::namedResourceList[g], embedded });
    }
    for (const auto& [name, image] : pictures)
    {
        EXPECT_TRUE (image.hasAlphaChannel()) << name;
        EXPECT_EQ (at (image, 1, 1).getAlpha(), 0) << name << ": beside the sheet";
        EXPECT_EQ (at (image, 1, 46).getAlpha(), 0) << name << ": beside the sheet";
        EXPECT_EQ (at (image, 39, 4).getAlpha(), 0) << name << ": the folded-off corner";
        EXPECT_EQ (at (image, 10, 8).getAlpha(), 255) << name << ": the sheet";
        EXPECT_EQ (at (image, 10, 8), juce::Colours::white) << name << ": the sheet is white";
        EXPECT_EQ (at (image, 24, 30).getAlpha(), 255) << name << ": the middle of the sheet";
    }
}

TEST (IconPictures, OnlyTheVariantTypesWearTheStarBadge)
{
    for (int g = 0; g < groupCount; ++g)
    {
        // Groups at index 3 and 6 are 104 and 107 in groupLabels.
        const bool variant = g == 3 || g == 6; // ".kpt", ".vpi"
        auto images = desktopImages (g);
        images.push_back (embeddedPicture (g));
        for (const auto& image : images)
        {
            const auto scale = (float) image.getWidth() / 48.0f;
            // Takes the bottom-right square from 29 to 46 on the 48-unit grid, scaled to the
            // image.
            const auto corner = juce::Rectangle<float> (29, 29, 17, 17).transformedBy (juce::AffineTransform::scale (scale)).toNearestInt();
            const int navy = hvtest::countPixels (image, corner, badge, 20);
            if (variant)
                EXPECT_GE (navy, image.getWidth() * image.getWidth() / 40) << groupLabels[g] << " at " << image.getWidth();
            else
                EXPECT_EQ (navy, 0) << groupLabels[g] << " at " << image.getWidth();
        }
    }
}

TEST (IconPictures, EachEmbeddedPictureIsItsGroupsMotif)
{
    // Names and groups pair as they always have: "style_png" is the piano keys of
    // group 105, "voi_png" the drum set of group 106.
    std::vector<juce::Image> large;
    for (int g = 0; g < groupCount; ++g)
        large.push_back (desktopImages (g).back());
    for (int position = 0; position < groupCount; ++position)
    {
        // Each 100-pixel picture is scaled to 48 pixels and compared with every group's 48-pixel
        // desktop image. The closest match must be the group at its own list position.
        const auto picture = embeddedPicture (position).rescaled (48, 48, juce::Graphics::highResamplingQuality);
        int nearest = -1;
        double best = 1e9;
        for (int g = 0; g < groupCount; ++g)
            if (const auto d = difference (picture, large[(size_t) g]); d < best)
            {
                best = d;
                nearest = g;
            }
        EXPECT_EQ (nearest, position) << EmbeddedResources::namedResourceList[position];
    }
}

TEST (IconPictures, TheWindowsProgramShowsTheEditorsDesktopIcons)
{
    hvtest::TempDir temp;
    const auto groups = windowsImages (temp);
    if (groups.empty())
        GTEST_SKIP() << "HV_icon.exe is not built or icoutils is missing";
    for (int g = 0; g < groupCount; ++g)
    {
        const auto desktop = desktopImages (g);
        ASSERT_EQ (groups[(size_t) g].size(), 3u) << groupLabels[g];
        for (size_t k = 0; k < 3; ++k)
            EXPECT_TRUE (samePixels (groups[(size_t) g][k], desktop[k])) << groupLabels[g] << " at " << icontest::iconSizes[k];
    }
}

TEST (IconPictures, ContactSheet)
{
    hvtest::TempDir temp;
    auto groups = windowsImages (temp);
    // Without the Windows program or icoutils, the sheet falls back to the editor's own images,
    // and the heading says which source was used.
    const bool fromProgram = ! groups.empty();
    if (! fromProgram)
        for (int g = 0; g < groupCount; ++g)
            groups.push_back (desktopImages (g));

    // Per group: its label, the three images at their size, the same magnified
    // without smoothing, and the embedded picture; on a checkerboard that shows
    // what is transparent.
    constexpr int rowHeight = 116, labelWidth = 110;
    const int columns[] = { 16, 32, 48, 64, 96, 96, 100 };
    int width = labelWidth;
    // Each column adds its width plus a 12-pixel gap. That makes 110 + 452 + 84 = 646 pixels wide
    // and 116 × 7 + 30 = 842 pixels high.
    for (const int c : columns)
        width += c + 12;
    juce::Image sheet (juce::Image::ARGB, width, rowHeight * groupCount + 30, true);
    juce::Graphics g (sheet);
    g.fillCheckerBoard (sheet.getBounds().toFloat(), 8.0f, 8.0f, juce::Colour (0xFFE8E8E8), juce::Colour (0xFFC8C8C8));
    g.setColour (juce::Colours::black);
    g.setFont (13.0f);
    g.drawText (fromProgram ? "icon images as HV_icon.exe holds them" : "icon images as rendered (no HV_icon.exe)",
                8, 4, width - 16, 20, juce::Justification::centredLeft);
    for (int row = 0; row < groupCount; ++row)
    {
        ASSERT_EQ (groups[(size_t) row].size(), 3u) << groupLabels[row];
        const int top = 30 + row * rowHeight;
        g.setColour (juce::Colours::black);
        g.drawText (groupLabels[row], 8, top, labelWidth - 8, 20, juce::Justification::centredLeft);
        g.drawText (EmbeddedResources::namedResourceList[row], 8, top + 20, labelWidth - 8, 20, juce::Justification::centredLeft);
        // The three images appear twice. The second time they fill the 64-, 96- and 96-pixel
        // columns, which magnifies them 4, 3 and 2 times.
        const juce::Image pictures[] = { groups[(size_t) row][0], groups[(size_t) row][1], groups[(size_t) row][2],
                                         groups[(size_t) row][0], groups[(size_t) row][1], groups[(size_t) row][2],
                                         embeddedPicture (row) };
        int x = labelWidth;
        for (size_t c = 0; c < std::size (columns); ++c)
        {
            const int size = columns[c];
            // Low resampling keeps the magnified pixels blocky, so single pixels stay visible.
            g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
            // Each picture is centred vertically in its 100-pixel band. For example, a 16-pixel
            // image is drawn 42 pixels below the row's top.
            g.drawImage (pictures[c], x, top + (100 - size) / 2, size, size, 0, 0, pictures[c].getWidth(), pictures[c].getHeight());
            x += size + 12;
        }
    }

    const char* keep = std::getenv ("HV_SNAPSHOT_DIR");
    // An empty HV_SNAPSHOT_DIR counts as unset, so the sheet goes to the temporary folder instead.
    const auto folder = keep != nullptr && *keep != 0 ? juce::File (keep) : temp.file();
    folder.createDirectory();
    const auto file = folder.getChildFile ("icon_contact_sheet.png");
    // Deleted first because juce::FileOutputStream appends to an existing file rather than
    // replacing it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, out));
}
