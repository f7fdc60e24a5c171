// Paths followed through their symbolic links as a write would follow them,
// dangling links included: the checks the export and the merge make before
// they write.
#include "release/model/ResolvedPaths.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// A folder with links: "later" to a folder not made yet, "deep" to x/y,
// "rel" to x/y by a relative target, "c1" to "c2" to "later2", and a loop.
struct LinkFolder
{
    LinkFolder()
    {
        dir.child ("x/y").createDirectory();
        link (base() + "/not-yet", "later");
        link (base() + "/x/y", "deep");
        link ("x/y", "rel");
        link ("c2", "c1");
        link (base() + "/later2", "c2");
        link ("l2", "l1");
        link ("l1", "l2");
        dir.child ("file.mpk").replaceWithText ("expansion");
        link ("file.mpk", "file-link.mpk");
        ::link (path ("file.mpk").toRawUTF8(), path ("hard.mpk").toRawUTF8());
        dir.child ("other.mpk").replaceWithText ("other");
    }

    // The folder itself resolved, since the system's temporary folder may lie behind a link.
    juce::String base() const { return resolvedPathThroughLinks (dir.file().getFullPathName()); }
    juce::String path (const juce::String& relative) const { return dir.file().getFullPathName() + "/" + relative; }
    void link (const juce::String& target, const juce::String& name) const
    {
        EXPECT_EQ (::symlink (target.toRawUTF8(), path (name).toRawUTF8()), 0) << name;
    }

    hvtest::TempDir dir;
};

TEST (ResolvedPath, EveryLinkOnTheWayIsFollowedAlsoADanglingOne)
{
    LinkFolder f;
    const struct
    {
        const char* what;
        const char* path; // below the folder
        const char* resolved;
    } cases[] = {
        { "a plain path", "a/b.mpk", "a/b.mpk" },
        { "dots", "a/./b/../c.mpk", "a/c.mpk" },
        { "a link to a folder not made yet", "later/out.mpk", "not-yet/out.mpk" },
        { "dot-dot after a link leaves its target", "deep/../z.mpk", "x/z.mpk" },
        { "a relative link", "rel/out.mpk", "x/y/out.mpk" },
        { "a chain of links", "c1/out.mpk", "later2/out.mpk" },
        { "a link as the last part", "file-link.mpk", "file.mpk" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (resolvedPathThroughLinks (f.path (c.path)), f.base() + "/" + c.resolved) << c.what;

    // A loop ends where the following gave up, inside the folder.
    EXPECT_TRUE (resolvedPathThroughLinks (f.path ("l1/out.mpk")).startsWith (f.base() + "/l")) << "a loop";
    EXPECT_TRUE (resolvedPathThroughLinks ({}).isEmpty());
}

TEST (ResolvedPath, APathLiesInAFolderWhereverItsLinksLead)
{
    LinkFolder f;
    const auto notYet = f.path ("not-yet");
    const struct
    {
        const char* what;
        juce::String path, folder;
        bool inside;
    } cases[] = {
        { "below the folder", f.path ("not-yet/sub/out.mpk"), notYet, true },
        { "the folder itself", notYet, notYet, true },
        { "through a link to the folder not made yet", f.path ("later/out.mpk"), notYet, true },
        { "the folder through a link", f.path ("x/y/out.mpk"), f.path ("deep"), true },
        { "dot-dot out of the folder", f.path ("not-yet/../out.mpk"), notYet, false },
        { "a folder whose name starts alike", f.path ("not-yet2/out.mpk"), notYet, false },
        { "no folder", f.path ("out.mpk"), {}, false },
        { "no path", {}, notYet, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (pathLiesIn (c.path, c.folder), c.inside) << c.what;
}

TEST (ResolvedPath, TwoPathsOfOneFileAreKnownAsSuch)
{
    LinkFolder f;
    const auto file = f.path ("file.mpk");
    const struct
    {
        const char* what;
        juce::String other;
        bool same;
    } cases[] = {
        { "the same text", file, true },
        { "with dots", f.path ("x/../file.mpk"), true },
        { "a link to it", f.path ("file-link.mpk"), true },
        { "a hard link to it", f.path ("hard.mpk"), true },
        { "another file", f.path ("other.mpk"), false },
        { "no path", {}, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (pathsLeadToSameFile (file, c.other), c.same) << c.what;
    EXPECT_TRUE (pathsLeadToSameFile (f.path ("later/a.mpk"), f.path ("not-yet/a.mpk"))) << "a file not made yet";
}
} // namespace
