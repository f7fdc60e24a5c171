/*
 * Checks the path helpers: case-insensitive comparison that folds one character at a time across
 * several scripts, file name and extension taken after either separator, joining with this
 * system's separator, and a file's creation time from the file system. Most cases are
 * table-driven. The creation-time test asks statx directly whether the file system keeps a birth
 * time and expects the fallback to the modification time when it does not.
 */
#include "platform/FilePaths.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace
{
// name only labels the generated test through the naming lambda; a and b are UTF-8 and are
// converted before comparing.
struct CaseCompare
{
    const char* name;
    const char* a;
    const char* b;
    bool equal;
};

class PathsIgnoringCase : public ::testing::TestWithParam<CaseCompare>
{
};

// Both argument orders are checked, so the comparison must be symmetric for every case.
TEST_P (PathsIgnoringCase, FoldEveryCharacter)
{
    const auto a = juce::String::fromUTF8 (GetParam().a), b = juce::String::fromUTF8 (GetParam().b);
    EXPECT_EQ (pathsEqualIgnoringCase (a, b), GetParam().equal);
    EXPECT_EQ (pathsEqualIgnoringCase (b, a), GetParam().equal);
}

// Folding is one character to one character, so a character that upper-cases to two letters does
// not match. The two separators are not treated as equal here, even though the name helpers accept
// either.
INSTANTIATE_TEST_SUITE_P (
    Cases, PathsIgnoringCase,
    ::testing::Values (CaseCompare { "Ascii", "C:\\Music\\Song.VOI", "c:\\music\\song.voi", true },
                       CaseCompare { "Latin", "/m/\xC3\x84rger.sty", "/M/\xC3\xA4RGER.STY", true },
                       CaseCompare { "Greek", "\xCE\xB1\xCE\xB2", "\xCE\x91\xCE\x92", true },
                       CaseCompare { "Cyrillic", "\xD0\xB6", "\xD0\x96", true },
                       CaseCompare { "Chinese", "\xE4\xB9\x90", "\xE4\xB9\x90", true },
                       CaseCompare { "DifferentLetter", "/a/b", "/a/c", false },
                       CaseCompare { "Prefix", "/a/b", "/a/bc", false },
                       CaseCompare { "SeparatorsDiffer", "/a/b", "\\a\\b", false },
                       CaseCompare { "NoMultiLetterFolding", "stra\xC3\x9F" "e", "STRASSE", false },
                       CaseCompare { "Empty", "", "", true }),
    [] (const auto& info) { return std::string (info.param.name); });

struct NameCase
{
    const char* path;
    const char* fileName;
    const char* extension;
};

class PathNames : public ::testing::TestWithParam<NameCase>
{
};

TEST_P (PathNames, TakeEitherSeparator)
{
    EXPECT_EQ (fileNameOfPath (GetParam().path), juce::String (GetParam().fileName));
    EXPECT_EQ (extensionOfPath (GetParam().path), juce::String (GetParam().extension));
}

// The extension starts at the last dot of the last component. A dot in a folder name is ignored, a
// leading-dot name is its own extension, "name." gives ".", and a trailing separator gives an
// empty name.
INSTANTIATE_TEST_SUITE_P (Cases, PathNames,
                          ::testing::Values (NameCase { "C:\\a.dir\\Song.VOI", "Song.VOI", ".VOI" },
                                             NameCase { "/a.dir/file", "file", "" },
                                             NameCase { "/x/Big.tar.gz", "Big.tar.gz", ".gz" },
                                             NameCase { "/x/.hidden", ".hidden", ".hidden" },
                                             NameCase { "mixed/dir\\a.b.HVPack", "a.b.HVPack", ".HVPack" },
                                             NameCase { "name.", "name.", "." },
                                             NameCase { "/x/", "", "" }, NameCase { "", "", "" }));

// The separator is added only when missing. A backslash in the first part counts as an ordinary
// character here, so "/" is still appended after it.
TEST (JoinPath, UsesThisSystemsSeparatorOnce)
{
    EXPECT_EQ (joinPath ("/a", "b.voi"), "/a/b.voi");
    EXPECT_EQ (joinPath ("/a/", "b.voi"), "/a/b.voi");
    EXPECT_EQ (joinPath ("a\\b", "c"), "a\\b/c");
}

TEST (FileCreationTime, IsTheBirthTimeWhereTheFileSystemKeepsIt)
{
    hvtest::TempDir dir;
    const auto file = dir.child ("made.txt");
    const auto before = juce::Time::currentTimeMillis();
    ASSERT_TRUE (file.replaceWithText ("x"));
    const auto after = juce::Time::currentTimeMillis();

    const auto created = fileCreationTime (file.getFullPathName());
    ASSERT_TRUE (created.has_value());
    // The 1000 ms margin on each side absorbs clock and timestamp granularity around the write.
    EXPECT_GE (*created, before - 1000);
    EXPECT_LE (*created, after + 1000);

    // A later modification moves the modification time, not the birth time.
    ASSERT_TRUE (file.setLastModificationTime (juce::Time (2001, 0, 1, 0, 0)));
    // statx is called directly to learn whether this file system reports a birth time. If it does,
    // the creation time must not follow the modification time just set; if not, fileCreationTime
    // falls back to that modification time in milliseconds.
    struct statx info {};
    ASSERT_EQ (::statx (AT_FDCWD, file.getFullPathName().toRawUTF8(), 0, STATX_BTIME, &info), 0);
    if ((info.stx_mask & STATX_BTIME) != 0)
        EXPECT_EQ (fileCreationTime (file.getFullPathName()), created);
    else
        EXPECT_EQ (fileCreationTime (file.getFullPathName()), file.getLastModificationTime().toMilliseconds());

    // A missing file and an empty path both give no value rather than zero.
    EXPECT_FALSE (fileCreationTime (dir.child ("missing").getFullPathName()).has_value());
    EXPECT_FALSE (fileCreationTime ("").has_value());
}
} // namespace
