/*
 * Pins down the file helpers the program reads and writes with. These are path-text splitting,
 * whole-file reads, reads bounded by a caller's buffer, line splitting, and writes that replace
 * the target only once every byte is in. The whole-file reads give nothing for anything but a
 * readable regular file. The local helpers writeRaw, readRaw and namesIn set up and inspect files
 * through JUCE alone, independent of the helpers under test. Each test works in its own
 * hvtest::TempDir. Calls that could block on a pipe or device run on a detached thread behind a
 * timeout, and failed writes are forced by lowering the file size limit.
 */
#include "shared/FileUtils.h"

#include "support/TempDir.h"
#include "support/UnwritableFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace
{
// Makes the file hold exactly the given bytes, even none. The delete comes first because a
// FileOutputStream on an existing file writes after its old content. The ASSERTs only end this
// helper, and the calling test goes on.
void writeRaw (const juce::File& file, const std::string& bytes)
{
    // (File::replaceWithData deletes the file for zero bytes)
    file.deleteFile();
    ASSERT_TRUE (file.create().wasOk());
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (out.write (bytes.data(), bytes.size()));
}

// Returns the file's raw bytes, NULs included; a missing file gives an empty string.
std::string readRaw (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return std::string ((const char*) block.getData(), block.getSize());
}

// Lists the entries directly inside folder, not recursively, so a test can assert with ElementsAre
// that a write left nothing beside its target.
std::vector<juce::String> namesIn (const juce::File& folder)
{
    std::vector<juce::String> names;
    // hidden files included: a left-over temporary file would be one
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.push_back (entry.getFile().getFileName());
    // Sorting makes the result independent of the order the directory is iterated in.
    std::sort (names.begin(), names.end());
    return names;
}

using hvtest::FileSizeLimit;
} // namespace

// --- Path texts ------------------------------------------------------------------

struct PathCase
{
    const char* path;
    const char* extension;
    const char* baseName;
};
// Lets gtest name a failing case by its path text alone.
void PrintTo (const PathCase& c, std::ostream* os) { *os << '"' << c.path << '"'; }

class PathTextTest : public ::testing::TestWithParam<PathCase>
{
};

// Both helpers work on the text only, so none of these paths needs to exist.
TEST_P (PathTextTest, ExtensionAndBaseName)
{
    const auto& c = GetParam();
    EXPECT_EQ (getFileExtension (c.path), juce::String (c.extension));
    EXPECT_EQ (getFileBaseName (c.path), juce::String (c.baseName));
}

// The extension is everything after the last dot, and a path with no dot comes back whole. The
// base name is the text between the last separator and the last dot, and it is empty when the dot
// comes before that separator. For example, "C:\\a.dir\\file" gives extension "dir\\file" and base
// "".
INSTANTIATE_TEST_SUITE_P (
    WindowsPaths, PathTextTest,
    ::testing::Values (PathCase { "C:\\a.dir\\file", "dir\\file", "" },
                       PathCase { "C:\\dir\\song.voi", "voi", "song" },
                       PathCase { "C:\\dir\\archive.tar.gz", "gz", "archive.tar" },
                       PathCase { "C:\\dir\\readme", "C:\\dir\\readme", "" },
                       PathCase { "\\\\server\\share\\Target.HVTarget", "HVTarget", "Target" }));

// These are the same cases with forward slashes. A name that starts with a dot, as in
// "/home/u/.hidden", gives extension "hidden" and an empty base name.
INSTANTIATE_TEST_SUITE_P (
    LinuxPaths, PathTextTest,
    ::testing::Values (PathCase { "/home/u/a.dir/file", "dir/file", "" },
                       PathCase { "/home/u/song.voi", "voi", "song" },
                       PathCase { "/home/u/archive.tar.gz", "gz", "archive.tar" },
                       PathCase { "/home/u/readme", "/home/u/readme", "" },
                       PathCase { "/home/u/.hidden", "hidden", "" }));

// Both '/' and '\\' count as separators within one path, as the last two cases mix them. A
// trailing dot gives an empty extension, and the empty path gives empty results.
INSTANTIATE_TEST_SUITE_P (
    BareAndMixed, PathTextTest,
    ::testing::Values (PathCase { "readme", "readme", "" },
                       PathCase { "x.tar.gz", "gz", "x.tar" },
                       PathCase { "song.", "", "song" },
                       PathCase { "", "", "" },
                       PathCase { "/mnt/c/Music\\Kits\\Rock.kit", "kit", "Rock" },
                       PathCase { "C:\\Music/Kits/Rock.kpt", "kpt", "Rock" }));

TEST (PathSeparator, IsThisSystemsSeparator)
{
    // The expected "/" ties this suite to a POSIX build, as do mkfifo and truncate below.
    EXPECT_EQ (pathSeparator(), "/");
}

// --- Reading -------------------------------------------------------------------

TEST (ReadFileBytes, NothingForEmptyPathFolderMissingAndEmptyFile)
{
    // Each path (empty, missing, a folder, an empty file) must give an empty result from all three
    // readers.
    hvtest::TempDir dir;
    writeRaw (dir.child ("empty.bin"), "");
    // Without this guard the empty-file case could silently become a missing-file case.
    ASSERT_TRUE (dir.child ("empty.bin").existsAsFile());
    dir.child ("folder").createDirectory();

    for (const auto& path : { juce::String(), dir.child ("missing.bin").getFullPathName(),
                              dir.child ("folder").getFullPathName(), dir.child ("empty.bin").getFullPathName() })
    {
        EXPECT_THAT (readFileBytes (path), IsEmpty()) << path;
        EXPECT_THAT (readFileData (path), IsEmpty()) << path;
        EXPECT_THAT (readTextFileLines (path), IsEmpty()) << path;
    }
}

TEST (ReadFileBytes, ReadsEveryByteOfTheFile)
{
    hvtest::TempDir dir;
    std::string bytes;
    // The 70000 bytes are more than 64 KiB, and because i * 7 steps through all 256 byte values,
    // NULs and bytes above 127 are included.
    for (int i = 0; i < 70000; ++i)
        bytes += (char) (i * 7);
    writeRaw (dir.child ("data.bin"), bytes);

    const auto unsignedBytes = readFileBytes (dir.child ("data.bin").getFullPathName());
    const auto signedBytes = readFileData (dir.child ("data.bin").getFullPathName());
    // The unsigned and the signed reader must both give back the identical byte sequence.
    EXPECT_EQ (std::string (unsignedBytes.begin(), unsignedBytes.end()), bytes);
    EXPECT_EQ (std::string (signedBytes.begin(), signedBytes.end()), bytes);
}

TEST (ReadFileInto, ReadsUpToTheRoomGivenAndTellsHowMuch)
{
    hvtest::TempDir dir;
    writeRaw (dir.child ("five.bin"), "abcde");
    writeRaw (dir.child ("empty.bin"), "");
    dir.child ("folder").createDirectory();
    // read is the expected return value. nullopt means the path could not be read at all, which is
    // distinct from 0 for an empty file.
    const struct
    {
        const char* name;
        size_t room;
        std::optional<size_t> read;
        const char* bytes;
    } cases[] = {
        { "five.bin", 5, 5, "abcde" },
        { "five.bin", 8, 5, "abcde" }, // a file shorter than the room
        { "five.bin", 3, 3, "abc" },
        { "empty.bin", 4, 0, "" },
        { "missing.bin", 4, std::nullopt, "" },
        { "folder", 4, std::nullopt, "" },
    };
    for (const auto& c : cases)
    {
        // The eight '-' show any byte written past the count the call reports.
        std::string room (8, '-');
        const auto read = readFileInto (dir.child (c.name), room.data(), c.room);
        EXPECT_EQ (read, c.read) << c.name << " " << c.room;
        // For example, "five.bin" with room 3 reports 3, the buffer starts "abc", and five '-'
        // stay after it.
        EXPECT_EQ (room.substr (0, read.value_or (0)), c.bytes) << c.name << " " << c.room;
        EXPECT_EQ (room.substr (read.value_or (0)), std::string (8 - read.value_or (0), '-')) << "nothing past the bytes read";
    }
}

TEST (ReadFileBytes, RelativePathsStartAtTheWorkingFolder)
{
    hvtest::TempDir dir;
    writeRaw (dir.child ("sub/a.bin"), "xyz");
    // The working folder is process-wide, so it is put back before the check, which keeps a
    // failure from leaving later tests in the temporary folder.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (dir.file().setAsCurrentWorkingDirectory());
    const auto bytes = readFileBytes ("sub/a.bin");
    previous.setAsCurrentWorkingDirectory();
    EXPECT_THAT (bytes, ElementsAre ('x', 'y', 'z'));
}

TEST (ReadableFileSize, IsSixtyFourBit)
{
    // A sparse file just above 4 GiB: a 32-bit count would say 3 bytes.
    hvtest::TempDir dir;
    const auto file = dir.child ("big.bin");
    writeRaw (file, "");
    // ::truncate sets the length without writing the bytes; where the filesystem refuses, the test
    // is skipped.
    const uint64_t size = (4ull << 30) + 3;
    if (::truncate (file.getFullPathName().toRawUTF8(), (off_t) size) != 0)
        GTEST_SKIP() << "no sparse files here";

    ASSERT_TRUE (readableFileSize (file.getFullPathName()).has_value());
    EXPECT_EQ (*readableFileSize (file.getFullPathName()), size);
    // A folder, a missing path and an empty path give no value at all, which differs from a size
    // of zero for an empty file.
    EXPECT_FALSE (readableFileSize (dir.file().getFullPathName()).has_value());
    EXPECT_FALSE (readableFileSize (dir.child ("none").getFullPathName()).has_value());
    EXPECT_FALSE (readableFileSize ({}).has_value());
}

TEST (ReadFileBytes, ReadsNoNamedPipeOrDevice)
{
    // Opening a pipe with no writer waits for ever; a device never ends.
    hvtest::TempDir dir;
    const auto pipe = dir.child ("song.mid");
    // The pipe has an ordinary file name, so only its type marks it as something other than a
    // regular file.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    for (const juce::String path : { pipe.getFullPathName(), juce::String ("/dev/zero") })
    {
        // On a thread of its own, so that a read that hangs fails the test instead of the run.
        auto reads = std::make_shared<std::promise<bool>>();
        auto answered = reads->get_future();
        std::thread ([path, reads] {
            char room[4];
            // All five readers must refuse: no size, empty results, and no value from
            // readFileInto.
            reads->set_value (! readableFileSize (path) && readFileBytes (path).empty() && readFileData (path).empty()
                              && readTextFileLines (path).empty() && ! readFileInto (fileForPath (path), room, sizeof (room)));
        }).detach();
        // If the path blocks, the ASSERT ends the test, and the stuck thread is left detached.
        ASSERT_EQ (answered.wait_for (std::chrono::seconds (20)), std::future_status::ready) << path << " blocked the read";
        EXPECT_TRUE (answered.get()) << path;
    }
}

TEST (OpenRegularFileStream, ReadsAndSeeksAFileAndRefusesAnythingElseAtOnce)
{
    hvtest::TempDir dir;
    const auto file = dir.child ("part.bin");
    ASSERT_TRUE (file.replaceWithText ("abcdef"));
    {
        const auto in = openRegularFileStream (file);
        ASSERT_NE (in, nullptr);
        // The stream reports the whole length of "abcdef" before anything is read.
        EXPECT_EQ (in->getTotalLength(), 6);
        char room[8] {};
        EXPECT_EQ (in->read (room, 3), 3);
        EXPECT_EQ (std::string (room, 3), "abc");
        ASSERT_TRUE (in->setPosition (4));
        // After seeking to 4, a request for 8 bytes yields only the 2 that remain, "ef", and any
        // further read returns 0.
        EXPECT_EQ (in->read (room, 8), 2);
        EXPECT_EQ (std::string (room, 2), "ef");
        EXPECT_TRUE (in->isExhausted());
        EXPECT_EQ (in->read (room, 8), 0);
    }

    const auto pipe = dir.child ("in.mpk");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    dir.child ("folder.mpk").createDirectory();
    // Four things are refused: a named pipe, a device, a folder and a missing file. The pipe,
    // folder and missing file carry .mpk names.
    for (const auto& refused : { pipe, juce::File ("/dev/zero"), dir.child ("folder.mpk"), dir.child ("missing.mpk") })
    {
        // On a thread of its own, so that an open that hangs fails the test instead of the run.
        auto opens = std::make_shared<std::promise<bool>>();
        auto answered = opens->get_future();
        // The lambda copies the juce::File, so the thread does not depend on the loop variable.
        std::thread ([refused, opens] { opens->set_value (openRegularFileStream (refused) == nullptr); }).detach();
        ASSERT_EQ (answered.wait_for (std::chrono::seconds (20)), std::future_status::ready) << refused.getFullPathName();
        EXPECT_TRUE (answered.get()) << refused.getFullPathName();
    }
}

struct LinesCase
{
    std::string content;
    std::vector<std::string> lines;
};
void PrintTo (const LinesCase& c, std::ostream* os) { *os << ::testing::PrintToString (c.content); }

class ReadTextFileLinesTest : public ::testing::TestWithParam<LinesCase>
{
};

// Reading stops at the first empty line, so "a\nb\n\nc\n" gives "a" and "b", and "c" is dropped.
TEST_P (ReadTextFileLinesTest, LinesUpToTheFirstEmptyLine)
{
    hvtest::TempDir dir;
    writeRaw (dir.child ("list.txt"), GetParam().content);
    EXPECT_THAT (readTextFileLines (dir.child ("list.txt").getFullPathName()), ElementsAreArray (GetParam().lines));
}

// \n, \r\n and a lone \r each end a line, and a last line without a terminator still counts. A
// file that begins with an empty line gives nothing, and a line holding one space is not empty.
// UTF-8 bytes come through unchanged.
INSTANTIATE_TEST_SUITE_P (Cases, ReadTextFileLinesTest,
                          ::testing::Values (LinesCase { "a\nb\n\nc\n", { "a", "b" } },
                                             LinesCase { "a\r\nb\r\n\r\nc", { "a", "b" } },
                                             LinesCase { "a\rb\r", { "a", "b" } },
                                             LinesCase { "a\nb", { "a", "b" } },
                                             LinesCase { "\nx", {} },
                                             LinesCase { " \n", { " " } },
                                             LinesCase { "Gr\xC3\xBC\xC3\x9F" "e\n", { "Gr\xC3\xBC\xC3\x9F" "e" } }));

struct SplitLinesCase
{
    std::string buffer;
    std::vector<std::string> lines;
};
void PrintTo (const SplitLinesCase& c, std::ostream* os) { *os << ::testing::PrintToString (c.buffer); }

class SplitTextLinesTest : public ::testing::TestWithParam<SplitLinesCase>
{
};

TEST_P (SplitTextLinesTest, Lines)
{
    const auto& b = GetParam().buffer;
    // splitTextLines takes a pointer and a length instead of a path.
    EXPECT_THAT (splitTextLines (b.data(), b.size()), ElementsAreArray (GetParam().lines));
}

// Unlike readTextFileLines, empty lines are skipped rather than ending the list. A NUL ends the
// buffer, so "a\nb\0c\nd" with length 7 gives only "a" and "b".
INSTANTIATE_TEST_SUITE_P (Cases, SplitTextLinesTest,
                          ::testing::Values (SplitLinesCase { "a\r\n\r\nb\n", { "a", "b" } },
                                             SplitLinesCase { "", {} },
                                             SplitLinesCase { "\r\n\n\r", {} },
                                             SplitLinesCase { "x", { "x" } },
                                             SplitLinesCase { "\n a \n", { " a " } },
                                             SplitLinesCase { std::string ("a\nb\0c\nd", 7), { "a", "b" } }));

TEST (SplitTextLines, NullBufferGivesNoLines)
{
    // A null pointer gives no lines even when the length is not zero.
    EXPECT_THAT (splitTextLines (nullptr, 10), IsEmpty());
}

// --- Writing -------------------------------------------------------------------

TEST (WriteFileBytes, CreatesTheMissingFolderChain)
{
    hvtest::TempDir dir;
    const auto file = dir.child ("a/b/c/out.bin");
    // The helper makes the missing folders a, b and c before writing out.bin.
    ASSERT_TRUE (writeFileBytes (file.getFullPathName(), "hello", 5));
    EXPECT_EQ (readRaw (file), "hello");
}

TEST (WriteFileBytes, ReplacesAnExistingFileWithExactlyTheNewBytes)
{
    hvtest::TempDir dir;
    const auto file = dir.child ("out.bin");
    writeRaw (file, "a much longer old content");
    // Both uint8_t and char vectors are accepted. The embedded 0 must be written, and no byte of
    // the longer old content may remain.
    ASSERT_TRUE (writeFileVector (file.getFullPathName(), std::vector<uint8_t> { 'n', 0, 'w' }));
    EXPECT_EQ (readRaw (file), std::string ("n\0w", 3));
    ASSERT_TRUE (writeFileVector (file.getFullPathName(), std::vector<char> { 'x' }));
    EXPECT_EQ (readRaw (file), "x");
    // nothing left behind beside the target
    EXPECT_THAT (namesIn (dir.file()), ElementsAre ("out.bin"));
}

TEST (WriteFileBytes, ZeroLengthLeavesAnEmptyFile)
{
    hvtest::TempDir dir;
    const auto file = dir.child ("out.bin");
    writeRaw (file, "old");
    // A null pointer with zero length counts as success and cuts the old file to zero length
    // rather than removing it.
    EXPECT_TRUE (writeFileBytes (file.getFullPathName(), nullptr, 0));
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getSize(), 0);
}

TEST (WriteFileBytes, RefusesBadArguments)
{
    hvtest::TempDir dir;
    // An empty path is refused, and so is a null pointer with a nonzero length, which also creates
    // no file.
    EXPECT_FALSE (writeFileBytes ({}, "x", 1));
    EXPECT_FALSE (writeFileBytes (dir.child ("out.bin").getFullPathName(), nullptr, 3));
    EXPECT_FALSE (dir.child ("out.bin").exists());
    // a parent "folder" that is a file
    writeRaw (dir.child ("plain"), "p");
    // The folder chain cannot be made through a regular file, and that file must stay untouched.
    EXPECT_FALSE (writeFileBytes (dir.child ("plain/out.bin").getFullPathName(), "x", 1));
    EXPECT_EQ (readRaw (dir.child ("plain")), "p");
}

TEST (WriteFileBytes, NeverReplacesAFolder)
{
    // A save that named a folder used to delete the folder with everything in it.
    hvtest::TempDir dir;
    const auto folder = dir.child ("Voices");
    writeRaw (folder.getChildFile ("keep.voi"), "precious");

    // A path that names a folder is refused, and the folder and its contents are kept.
    EXPECT_FALSE (writeFileBytes (folder.getFullPathName(), "x", 1));
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (readRaw (folder.getChildFile ("keep.voi")), "precious");
    EXPECT_THAT (namesIn (dir.file()), ElementsAre ("Voices"));
}

TEST (WriteFileBytes, AFailedWriteKeepsTheOldFile)
{
    hvtest::TempDir dir;
    const auto file = dir.child ("song.sty");
    writeRaw (file, "old style");

    // At 4096 bytes, well above the 1000-byte limit, the write fails part way.
    const std::string big (4096, 'n');
    {
        // The limit holds only inside this block; the same write succeeds after it.
        FileSizeLimit limit (1000);
        if (! limit.isApplied())
            GTEST_SKIP() << "cannot lower the file size limit";
        EXPECT_FALSE (writeFileBytes (file.getFullPathName(), big.data(), big.size()));
    }
    EXPECT_EQ (readRaw (file), "old style");
    // A failed write leaves no temporary file beside the target.
    EXPECT_THAT (namesIn (dir.file()), ElementsAre ("song.sty"));

    // and the same write succeeds once it can
    EXPECT_TRUE (writeFileBytes (file.getFullPathName(), big.data(), big.size()));
    EXPECT_EQ (readRaw (file), big);
}

TEST (WriteFileStreamed, WritesThePiecesInOrder)
{
    hvtest::TempDir dir;
    const auto file = dir.child ("a/voice.voi");
    // The producer gets a FileChunkWriter; each call appends one piece and returns whether it was
    // written. The producer's return value decides the whole write, and an empty null piece is
    // accepted.
    EXPECT_TRUE (writeFileStreamed (file.getFullPathName(), [] (const FileChunkWriter& write)
                                    { return write ("one ", 4) && write (nullptr, 0) && write ("two", 3); }));
    EXPECT_EQ (readRaw (file), "one two");
}

TEST (WriteFileStreamed, AProducerThatGivesUpOrAFailedPieceKeepsTheOldFile)
{
    hvtest::TempDir dir;
    const auto file = dir.child ("voice.voi");
    writeRaw (file, "old voice");

    // A producer that returns false fails the write even after a piece went through, and the old
    // file stays.
    EXPECT_FALSE (writeFileStreamed (file.getFullPathName(), [] (const FileChunkWriter& write)
                                     { return write ("new", 3) && false; }));
    EXPECT_EQ (readRaw (file), "old voice");

    const std::string big (4096, 'n');
    bool laterPieceRefused = false;
    {
        FileSizeLimit limit (1000);
        if (! limit.isApplied())
            GTEST_SKIP() << "cannot lower the file size limit";
        // Once a piece exceeds the limit, the writer refuses every later piece. The whole write
        // fails even though the producer returns true.
        EXPECT_FALSE (writeFileStreamed (file.getFullPathName(), [&] (const FileChunkWriter& write)
                                         {
                                             // The producer goes on regardless: later pieces are refused too.
                                             write (big.data(), big.size());
                                             laterPieceRefused = ! write ("x", 1);
                                             return true;
                                         }));
    }
    EXPECT_TRUE (laterPieceRefused);
    EXPECT_EQ (readRaw (file), "old voice");
    EXPECT_THAT (namesIn (dir.file()), ElementsAre ("voice.voi"));
}
