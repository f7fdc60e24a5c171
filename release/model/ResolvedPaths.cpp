/*
 * Resolves paths by walking their parts one at a time, so a link anywhere on the way is followed
 * even when later parts do not exist yet. absolutePath only joins a relative text to the working
 * directory and leaves "." and ".." in it. resolve takes the parts from a deque and puts a link's
 * target parts back on its front, so they are walked like the rest. Each public function resolves
 * both sides before comparing. pathsLeadToSameFile also asks fs::equivalent, which catches two
 * different paths that name one existing file.
 */
#include "release/model/ResolvedPaths.h"

#include <deque>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{
// The cap on links followed in one walk: a link that points at itself would otherwise be expanded
// forever.
constexpr int maximumLinks = 40;

// The text as the system takes it: ".." is left for the walk, which meets it
// after the links before it.
fs::path absolutePath (const juce::String& path)
{
    const fs::path given (path.toStdString());
    if (given.is_absolute())
        return given;
    return fs::path (juce::File::getCurrentWorkingDirectory().getFullPathName().toStdString()) / given;
}

fs::path resolve (const fs::path& path)
{
    const auto relative = path.relative_path();
    // The parts still to walk; the front is always the next one.
    std::deque<fs::path> rest (relative.begin(), relative.end());
    fs::path done = path.root_path();
    int links = 0;
    while (! rest.empty())
    {
        const auto part = rest.front();
        rest.pop_front();
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
        {
            // done holds no link, so its parent is the real one.
            done = done.parent_path();
            continue;
        }
        auto next = done / part;
        std::error_code error;
        const auto status = fs::symlink_status (next, error);
        // A part that is no link, cannot be examined (for example it does not exist) or comes
        // after the cap is appended as it stands, and the walk goes on with the parts after it.
        if (error || ! fs::is_symlink (status) || links >= maximumLinks)
        {
            done = std::move (next);
            continue;
        }
        ++links;
        // A relative target is read from the link's folder, since done has not moved past it: /a/l
        // pointing to ../b, followed by c, leaves done at /a and the parts "..", "b", "c", which
        // end at /b/c.
        const auto target = fs::read_symlink (next, error);
        if (error)
        {
            done = std::move (next);
            continue;
        }
        // The link's target takes its place, to be walked as the rest is.
        if (target.is_absolute())
            done = target.root_path();
        const auto targetParts = target.relative_path();
        rest.insert (rest.begin(), targetParts.begin(), targetParts.end());
    }
    return done;
}
} // namespace

juce::String resolvedPathThroughLinks (const juce::String& path)
{
    if (path.isEmpty())
        return {};
    return juce::String (resolve (absolutePath (path)).string());
}

bool pathLiesIn (const juce::String& path, const juce::String& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const auto p = resolve (absolutePath (path)), f = resolve (absolutePath (folder));
    // The folder's parts must be a prefix of the path's parts, compared one by one.
    auto pi = p.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi)
    {
        if (fi->empty() && std::next (fi) == f.end())
            break; // a trailing separator
        if (pi == p.end() || *pi != *fi)
            return false;
    }
    return true;
}

bool pathsLeadToSameFile (const juce::String& a, const juce::String& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    // fs::equivalent gives false with an error when either side is missing, so that case stays
    // false.
    const auto pa = absolutePath (a), pb = absolutePath (b);
    if (resolve (pa) == resolve (pb))
        return true;
    std::error_code error;
    return fs::equivalent (pa, pb, error) && ! error;
}
