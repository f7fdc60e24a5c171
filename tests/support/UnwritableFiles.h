#pragma once
// Saves that cannot succeed, for the tests of writers that must keep the old
// file: an unwritable file or folder, and a write that stops part way.
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <juce_core/juce_core.h>

namespace hvtest
{
// Makes a file or folder unwritable for the life of the object: without write
// permission, and for root (who ignores permissions) immutable as well.
// isApplied is false where neither holds.
class Unwritable
{
public:
    explicit Unwritable (const juce::File& item) : item (item)
    {
        item.setReadOnly (true, false);
        if (::geteuid() == 0)
            immutable = setImmutable (true);
        applied = ::geteuid() != 0 || immutable;
    }
    ~Unwritable()
    {
        if (immutable)
            setImmutable (false);
        item.setReadOnly (false, false);
    }
    bool isApplied() const { return applied; }

private:
    bool setImmutable (bool on)
    {
        const int fd = ::open (item.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done)
        {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close (fd);
        return done;
    }

    juce::File item;
    bool immutable = false, applied = false;
};

// Makes every write beyond `limit` bytes fail for the life of the object.
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t limit)
    {
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        getrlimit (RLIMIT_FSIZE, &previous);
        rlimit lowered = previous;
        lowered.rlim_cur = limit;
        applied = setrlimit (RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }
    bool isApplied() const { return applied; }

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
    bool applied = false;
};

} // namespace hvtest
