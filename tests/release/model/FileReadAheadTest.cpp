// The export's reader that runs ahead of the parse: every file comes out
// whole and in order whatever lies between, a file is taken as it is when
// the reader gets to it, and a reader left early stops. Its thread shares
// the buffers with the caller (the ThreadSanitizer build runs these tests).
#include "release/model/FileReadAhead.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string bytesOf (const FileReadAhead::Bytes& b) { return std::string (reinterpret_cast<const char*> (b.data), b.length); }

std::string pattern (size_t length, int seed)
{
    std::string s (length, '\0');
    for (size_t i = 0; i < length; ++i)
        s[i] = (char) (i * 13 + (size_t) seed * 7 + (i >> 11));
    return s;
}

juce::String put (const hvtest::TempDir& dir, const juce::String& name, const std::string& bytes)
{
    const auto file = dir.child (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    out.write (bytes.data(), bytes.size());
    return file.getFullPathName();
}
} // namespace

TEST (FileReadAhead, EveryFileComesWholeAndInOrderWhateverLiesBetween)
{
    hvtest::TempDir dir;
    dir.child ("folder").createDirectory();
    // Sizes on both sides of the buffers' first size, so that they grow and alternate.
    const struct
    {
        const char* name;
        std::string bytes; // empty: not readable
        bool exists;
    } files[] = {
        { "small", pattern (300, 1), true },
        { "missing", {}, false },
        { "large", pattern (3 << 20, 2), true },
        { "empty", {}, true },
        { "folder", {}, false },
        { "middle", pattern (70000, 3), true },
        { "large again", pattern ((3 << 20) + 5, 4), true },
        { "last", pattern (1, 5), true },
    };
    std::vector<juce::String> paths;
    for (const auto& f : files)
        paths.push_back (f.exists ? put (dir, f.name, f.bytes) : dir.child (f.name).getFullPathName());

    for (const size_t largest : { size_t (0), size_t (100), size_t (4) << 20 })
    {
        FileReadAhead reader (paths, largest);
        for (const auto& f : files)
        {
            const auto got = reader.next();
            EXPECT_EQ (got.length, f.bytes.size()) << f.name;
            EXPECT_TRUE (bytesOf (got) == f.bytes) << f.name << " with buffers of " << largest;
        }
        EXPECT_EQ (reader.next().length, 0u) << "past the end";
        EXPECT_EQ (reader.next().length, 0u);
    }
}

TEST (FileReadAhead, AFileIsTakenAsItIsWhenTheReaderGetsToIt)
{
    // The third file shares the first one's buffer: it is read only once the
    // second has been asked for, so changes made before that are seen.
    const struct
    {
        const char* what;
        std::string after; // empty: removed
    } cases[] = {
        { "cut short", pattern (10, 9) },
        { "grown", pattern (200000, 9) },
        { "removed", {} },
    };
    for (const auto& c : cases)
    {
        hvtest::TempDir dir;
        const std::vector<juce::String> paths { put (dir, "a", pattern (5000, 1)), put (dir, "b", pattern (6000, 2)),
                                                put (dir, "c", pattern (100000, 3)) };
        FileReadAhead reader (paths, 100000);
        EXPECT_TRUE (bytesOf (reader.next()) == pattern (5000, 1)) << c.what;
        if (c.after.empty())
            juce::File (paths[2]).deleteFile();
        else
            put (dir, "c", c.after);
        EXPECT_TRUE (bytesOf (reader.next()) == pattern (6000, 2)) << c.what;
        const auto third = reader.next();
        EXPECT_EQ (third.length, c.after.size()) << c.what;
        EXPECT_TRUE (bytesOf (third) == c.after) << c.what;
    }
}

TEST (FileReadAhead, AReaderLeftBeforeTheEndStops)
{
    hvtest::TempDir dir;
    std::vector<juce::String> paths;
    for (int i = 0; i < 40; ++i)
        paths.push_back (put (dir, "f" + juce::String (i), pattern (50000, i)));
    for (const int taken : { 0, 1, 2, 39 })
    {
        FileReadAhead reader (paths);
        for (int i = 0; i < taken; ++i)
            ASSERT_TRUE (bytesOf (reader.next()) == pattern (50000, i)) << i;
    } // each reader ends here, its thread waiting for a buffer or reading
    FileReadAhead none ({});
    EXPECT_EQ (none.next().length, 0u);
}
