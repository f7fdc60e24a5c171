#include "platform/FileIO.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

// --- Reading -------------------------------------------------------------------

std::optional<uint64_t> regularFileSize (const juce::File& file)
{
    struct stat info {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return std::nullopt;
    return (uint64_t) info.st_size;
}

namespace
{
// Opens a regular file for reading. A named pipe or a device would make a
// plain open wait for a writer (or read for ever): they are opened without
// blocking, refused, and the descriptor of a regular file is set to block again.
int openRegularFile (const juce::File& file)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat info {};
    const int flags = ::fcntl (fd, F_GETFL);
    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode) || flags < 0
        || ::fcntl (fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    {
        ::close (fd);
        return -1;
    }
    return fd;
}

// Up to `length` bytes from the file's current position, in chunks, since one
// read() moves at most about 2 GB: the count read, or nothing on an error.
std::optional<size_t> readUpTo (int fd, char* bytes, size_t length)
{
    size_t filled = 0;
    while (filled < length)
    {
        const auto chunk = std::min (length - filled, (size_t) 1 << 30);
        const auto n = ::read (fd, bytes + filled, chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break; // shrank since the size was taken
        filled += (size_t) n;
    }
    return filled;
}
} // namespace

// The size is 64-bit.
template <typename Byte>
std::vector<Byte> readWholeFile (const juce::File& file)
{
    const auto size = regularFileSize (file);
    if (! size)
        return {};

    const int fd = openRegularFile (file);
    if (fd < 0)
        return {};

    std::vector<Byte> data;
    try
    {
        if (*size > (uint64_t) std::numeric_limits<size_t>::max())
            throw std::bad_alloc();
        data.resize ((size_t) *size);
        data.resize (readUpTo (fd, reinterpret_cast<char*> (data.data()), data.size()).value_or (0));
    }
    catch (const std::bad_alloc&)
    {
        data = {};
    }

    ::close (fd);
    return data;
}

template std::vector<uint8_t> readWholeFile<uint8_t> (const juce::File&);
template std::vector<char> readWholeFile<char> (const juce::File&);

std::optional<size_t> readFileInto (const juce::File& file, void* bytes, size_t capacity)
{
    if (bytes == nullptr && capacity > 0)
        return std::nullopt;
    const int fd = openRegularFile (file);
    if (fd < 0)
        return std::nullopt;
    const auto filled = readUpTo (fd, static_cast<char*> (bytes), capacity);
    ::close (fd);
    return filled;
}

namespace
{
class RegularFileInputStream : public juce::InputStream
{
public:
    RegularFileInputStream (int descriptor, int64_t length) : fd (descriptor), totalLength (length) {}
    ~RegularFileInputStream() override { ::close (fd); }

    juce::int64 getTotalLength() override { return totalLength; }
    bool isExhausted() override { return position >= totalLength; }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        if (newPosition < 0 || ::lseek (fd, (off_t) newPosition, SEEK_SET) < 0)
            return false;
        position = newPosition;
        return true;
    }

    int read (void* destination, int maxBytes) override
    {
        if (destination == nullptr || maxBytes <= 0)
            return 0;
        // An error reads as the end, as a juce::FileInputStream reports it.
        const auto count = readUpTo (fd, static_cast<char*> (destination), (size_t) maxBytes).value_or (0);
        position += (juce::int64) count;
        return (int) count;
    }

private:
    int fd;
    juce::int64 totalLength;
    juce::int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE (RegularFileInputStream)
};
} // namespace

std::unique_ptr<juce::InputStream> openRegularFileStream (const juce::File& file)
{
    const int fd = openRegularFile (file);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    if (::fstat (fd, &info) != 0)
    {
        ::close (fd);
        return nullptr;
    }
    return std::make_unique<RegularFileInputStream> (fd, (int64_t) info.st_size);
}

// --- Writing -------------------------------------------------------------------

namespace
{
bool writeAll (int fd, const char* data, size_t length)
{
    while (length > 0)
    {
        const auto n = ::write (fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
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
        temporary = target.getSiblingFile ("." + target.getFileName() + ".tmp"
                                           + juce::String::toHexString (random.nextInt()));
        const int fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}
} // namespace

bool replaceFileContents (const juce::File& target, const std::function<bool (const FileChunkWriter& write)>& produce)
{
    if (produce == nullptr)
        return false;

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
    const FileChunkWriter write = [fd, &written] (const void* data, size_t length)
    {
        if (written && length > 0)
            written = data != nullptr && writeAll (fd, static_cast<const char*> (data), length);
        return written;
    };
    bool ok = produce (write) && written;
    ok = (::fsync (fd) == 0) && ok;
    ok = (::close (fd) == 0) && ok;
    ok = ok && std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;

    if (! ok)
        ::unlink (temporary.getFullPathName().toRawUTF8());
    return ok;
}

bool replaceFileBytes (const juce::File& target, const void* data, size_t length)
{
    if (data == nullptr && length > 0)
        return false;
    return replaceFileContents (target, [data, length] (const FileChunkWriter& write) { return write (data, length); });
}
