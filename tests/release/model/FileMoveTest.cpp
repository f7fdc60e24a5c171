// Moving a finished file into place: a rename on one file system, a copy
// renamed over the destination across two, and an old destination kept
// whenever the move fails.
#include "release/model/FileMove.h"

#include "release/model/ReleaseTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace hvtest;

namespace
{
// A folder on another file system than the temporary one, removed afterwards;
// invalid where the machine has none.
class OtherFileSystemDir
{
public:
    // Compares the device numbers of /dev/shm and the temporary folder; if either stat fails or
    // both lie on one device, `dir` stays a default juce::File, so exists() is false and the
    // cross-file-system checks are skipped.
    OtherFileSystemDir()
    {
        struct stat shm {}, tmp {};
        if (::stat ("/dev/shm", &shm) != 0 || ::stat (std::filesystem::temp_directory_path().c_str(), &tmp) != 0
            || shm.st_dev == tmp.st_dev)
            return;
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable buffer,
        // and afterwards it holds the created folder's name; if mkdtemp fails, `dir` stays empty.
        std::string pattern = "/dev/shm/hvtest-XXXXXX";
        if (::mkdtemp (pattern.data()) != nullptr)
            dir = juce::File (pattern);
    }
    ~OtherFileSystemDir()
    {
        // Only a folder that was really made is removed; remove_all takes an error_code, so a
        // failed cleanup is ignored instead of throwing from the destructor.
        if (dir != juce::File())
        {
            std::error_code ignored;
            std::filesystem::remove_all (dir.getFullPathName().toStdString(), ignored);
        }
    }
    // A default juce::File marks "no folder", matching the check in the destructor.
    bool exists() const { return dir != juce::File(); }
    juce::File child (const juce::String& name) const { return dir.getChildFile (name); }

private:
    juce::File dir;
};

TEST (FileMove, ReplacesTheDestinationOnTheSameFileSystem)
{
    TempDir dir;
    writeText (dir.child ("result.mpk"), "merged");
    writeText (dir.child ("out/old.mpk"), "earlier");
    // The destination sits in a subfolder and already holds other text, so success means its
    // content was replaced and the source name is gone.
    ASSERT_TRUE (moveFileReplacing (dir.child ("result.mpk"), dir.child ("out/old.mpk")));
    EXPECT_EQ (readText (dir.child ("out/old.mpk")), "merged");
    EXPECT_FALSE (dir.child ("result.mpk").exists());
}

TEST (FileMove, CopiesAcrossFileSystemsAndRemovesTheSource)
{
    OtherFileSystemDir other;
    if (! other.exists())
        GTEST_SKIP() << "no second file system here";
    TempDir dir;
    const std::string bytes (300000, 'm');
    writeText (other.child ("result.mpk"), bytes);
    writeText (dir.child ("old.mpk"), "earlier");
    ASSERT_TRUE (moveFileReplacing (other.child ("result.mpk"), dir.child ("old.mpk")));
    EXPECT_EQ (readText (dir.child ("old.mpk")), bytes);
    EXPECT_FALSE (other.child ("result.mpk").exists());
    // The temporary folder must hold only old.mpk afterwards, so no intermediate copy is left
    // beside the destination.
    EXPECT_EQ (dir.file().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no temporary left";
}

TEST (FileMove, AFailedMoveKeepsTheFileAlreadyThereAndTheSource)
{
    OtherFileSystemDir other;
    TempDir dir;
    writeText (dir.child ("result.mpk"), "merged");
    writeText (dir.child ("out/old.mpk"), "earlier");
    {
        // While `locked` lives, the `out` folder cannot be written; both the same-device move and
        // the cross-device move must fail, and the cross-device source must stay readable.
        Unwritable locked (dir.child ("out"));
        if (! locked.isApplied())
            GTEST_SKIP() << "cannot make a folder unwritable here";
        EXPECT_FALSE (moveFileReplacing (dir.child ("result.mpk"), dir.child ("out/old.mpk")));
        if (other.exists())
        {
            writeText (other.child ("result.mpk"), "merged");
            EXPECT_FALSE (moveFileReplacing (other.child ("result.mpk"), dir.child ("out/old.mpk")));
            EXPECT_EQ (readText (other.child ("result.mpk")), "merged");
        }
    }
    // After the lock is released, the old destination, the local source and the single entry in
    // `out` all show that the failed moves changed nothing.
    EXPECT_EQ (readText (dir.child ("out/old.mpk")), "earlier");
    EXPECT_EQ (readText (dir.child ("result.mpk")), "merged");
    EXPECT_EQ (dir.child ("out").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // Nothing to move, or a folder in the way.
    EXPECT_FALSE (moveFileReplacing (dir.child ("missing.mpk"), dir.child ("x.mpk")));
    dir.child ("folder.mpk").createDirectory();
    // A directory at the destination refuses the move, and the directory itself is left standing.
    EXPECT_FALSE (moveFileReplacing (dir.child ("result.mpk"), dir.child ("folder.mpk")));
    EXPECT_TRUE (dir.child ("folder.mpk").isDirectory());
}
} // namespace
