/*
 * Path helpers, whole-file reads and whole-file writes built on POSIX calls and JUCE files. Every
 * reader and writer first turns its path into a file with fileForPath, so a relative path is
 * resolved against the working directory at call time. Reads check with stat first, so a missing
 * path or a folder gives an empty result, and a failed read also gives an empty result rather than
 * an error. Writes go to a hidden temporary sibling that is flushed, closed and then renamed over
 * the target, and the byte and vector writers all funnel into writeFileStreamed.
 */
#include "controls/core/FileUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

// --- Paths ---------------------------------------------------------------------

juce::String getFileExtension (const juce::String& path)
{
    // Everything after the last dot; with no dot the whole path comes back, so "a/b.txt" gives
    // "txt" and "README" gives "README". A dot in a folder name counts too: "a.d/b" gives "d/b".
    const int dot = path.lastIndexOfChar ('.');
    return dot < 0 ? path : path.substring (dot + 1);
}

juce::String getFileBaseName (const juce::String& path)
{
    // The later of the last backslash or slash, so both separator styles work; with neither, -1
    // makes the substring start at 0.
    const int separator = juce::jmax (path.lastIndexOfChar ('\\'), path.lastIndexOfChar ('/'));
    const auto name = path.substring (separator + 1);
    const int dot = name.lastIndexOfChar ('.');
    // A name with no dot gives an empty string, not the name: "dir/file.tar.gz" gives "file.tar"
    // and "dir/file" gives "".
    return dot < 0 ? juce::String() : name.substring (0, dot);
}

std::string pathSeparator()
{
    return std::string (1, (char) juce::File::getSeparatorChar());
}

juce::File fileForPath (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// --- Reading -------------------------------------------------------------------

std::optional<uint64_t> readableFileSize (const juce::String& path)
{
    if (path.isEmpty())
        return std::nullopt;

    struct stat info {};
    // stat follows symbolic links; an empty path, a path stat cannot read and a folder all give
    // nullopt, while a zero-byte file gives 0.
    if (::stat (fileForPath (path).getFullPathName().toRawUTF8(), &info) != 0 || S_ISDIR (info.st_mode))
        return std::nullopt;
    return (uint64_t) info.st_size;
}

namespace
{
// Reads the whole file into a vector of 8-bit elements; the size is 64-bit and the
// bytes are read in chunks, since one read() moves at most about 2 GB.
template <typename Byte>
std::vector<Byte> readWholeFile (const juce::String& path)
{
    const auto size = readableFileSize (path);
    if (! size)
        return {};

    const int fd = ::open (fileForPath (path).getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};

    std::vector<Byte> data;
    try
    {
        // Where size_t is narrower than 64 bits a larger file cannot fit, and it takes the same
        // path as a failed allocation: an empty result.
        if (*size > (uint64_t) std::numeric_limits<size_t>::max())
            throw std::bad_alloc();
        data.resize ((size_t) *size);

        size_t filled = 0;
        while (filled < data.size())
        {
            // At most 1 GiB per read(); a 3 GiB file needs three full chunks, or more when read
            // returns less than asked.
            const auto chunk = std::min (data.size() - filled, (size_t) 1 << 30);
            const auto n = ::read (fd, data.data() + filled, chunk);
            // A read interrupted by a signal is retried, not treated as failure.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
            {
                // Any other error discards partial data: filled set to 0 makes the resize below
                // return an empty vector.
                filled = 0;
                break;
            }
            if (n == 0)
                break; // shrank since the size was taken
            filled += (size_t) n;
        }
        // Trims to what was actually read when the file shrank; a file that grew after stat is cut
        // at the size stat reported.
        data.resize (filled);
    }
    catch (const std::bad_alloc&)
    {
        data = {};
    }

    ::close (fd);
    return data;
}
} // namespace

std::vector<uint8_t> readFileBytes (const juce::String& path)
{
    return readWholeFile<uint8_t> (path);
}

std::vector<char> readFileData (const juce::String& path)
{
    return readWholeFile<char> (path);
}

std::vector<std::string> readTextFileLines (const juce::String& path)
{
    std::vector<std::string> lines;
    // A missing path or a folder gives no lines.
    if (! readableFileSize (path))
        return lines;

    juce::FileInputStream in (fileForPath (path));
    if (! in.openedOk())
        return lines;

    while (! in.isExhausted())
    {
        const auto line = in.readNextLine();
        // Reading stops at the first empty line, so nothing after a blank line is returned, and a
        // file that starts with a blank line gives no lines.
        if (line.isEmpty())
            break;
        lines.push_back (line.toStdString());
    }
    return lines;
}

std::vector<std::string> splitTextLines (const char* buffer, size_t size)
{
    std::vector<std::string> lines;
    if (buffer == nullptr)
        return lines;

    // A zero byte ends the text.
    size_t end = 0;
    while (end < size && buffer[end] != 0)
        ++end;

    size_t start = 0;
    while (start < end)
    {
        // Runs of CR and LF are skipped together, so CRLF, LF and blank lines all act as one break
        // and no empty line is produced: "a\r\n\r\nb" gives "a" and "b".
        while (start < end && (buffer[start] == '\r' || buffer[start] == '\n'))
            ++start;
        size_t stop = start;
        while (stop < end && buffer[stop] != '\r' && buffer[stop] != '\n')
            ++stop;
        if (stop > start)
            lines.emplace_back (buffer + start, stop - start);
        start = stop;
    }
    return lines;
}

// --- Writing -------------------------------------------------------------------

namespace
{
bool writeAll (int fd, const char* data, size_t length)
{
    while (length > 0)
    {
        // write may move fewer bytes than asked; the loop advances by what was written until
        // everything is out.
        const auto n = ::write (fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes written counts as failure, so the loop cannot spin forever.
        if (n <= 0)
            return false;
        data += n;
        length -= (size_t) n;
    }
    return true;
}

// Creates a new, empty file beside the target under a name nobody else uses.
int createTemporarySibling (const juce::File& target, juce::File& temporary)
{
    // One generator per thread: the system one is shared without a lock, and
    // workers save files side by side.
    thread_local juce::Random random;
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        // The name starts with a dot and sits in the target's folder, so the later rename stays
        // within one directory.
        temporary = target.getSiblingFile ("." + target.getFileName() + ".tmp"
                                           + juce::String::toHexString (random.nextInt()));
        // O_EXCL makes creation fail when the name exists, so an existing file is never opened;
        // 0666 is narrowed by the process umask.
        const int fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name collision tries another name; any other open error returns -1 at once.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}
} // namespace

bool writeFileStreamed (const juce::String& path, const std::function<bool (const FileChunkWriter& write)>& produce)
{
    if (path.isEmpty() || produce == nullptr)
        return false;

    const auto target = fileForPath (path);
    // A folder is never replaced by a file: that would lose everything in it.
    if (target.isDirectory())
        return false;

    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return false;

    juce::File temporary;
    const int fd = createTemporarySibling (target, temporary);
    if (fd < 0)
        return false;

    bool written = true;
    // The first failed chunk latches written to false; later calls skip writing and return false,
    // so produce may stop early or keep calling. A null pointer with a non-zero length counts as
    // failure, and a zero length as success.
    const FileChunkWriter write = [fd, &written] (const void* data, size_t length)
    {
        if (written && length > 0)
            written = data != nullptr && writeAll (fd, static_cast<const char*> (data), length);
        return written;
    };
    bool ok = produce (write) && written;
    // fsync and close run even after a failure, so the descriptor is always released; each result
    // is folded into ok.
    ok = (::fsync (fd) == 0) && ok;
    ok = (::close (fd) == 0) && ok;
    // The target is replaced only when every earlier step succeeded.
    ok = ok && std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;

    // On any failure the temporary file is removed and the target keeps its old contents.
    if (! ok)
        ::unlink (temporary.getFullPathName().toRawUTF8());
    return ok;
}

bool writeFileBytes (const juce::String& path, const void* data, size_t length)
{
    // Null with length 0 is accepted and writes an empty file.
    if (data == nullptr && length > 0)
        return false;
    return writeFileStreamed (path, [data, length] (const FileChunkWriter& write) { return write (data, length); });
}

bool writeFileVector (const juce::String& path, const std::vector<uint8_t>& data)
{
    return writeFileBytes (path, data.data(), data.size());
}

bool writeFileVector (const juce::String& path, const std::vector<char>& data)
{
    return writeFileBytes (path, data.data(), data.size());
}
