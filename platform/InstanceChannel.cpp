/*
 * The listener's constructor does all setup in order: private folder, flock, socket, bind, listen.
 * Only then does it start a thread that polls every 100 ms, so it notices stopThread. Each
 * accepted peer of the same user is read until it half-closes or stays silent for a second, and
 * the bytes go to the handler as one UTF-8 string. send is the other end: it connects, writes as
 * the socket accepts, then half-closes.
 */
#include "platform/InstanceChannel.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
// sun_path must hold the path and its NUL, so a path of sizeof (sun_path) bytes or more is refused
// rather than cut short. The memset zeroes the unused tail.
bool makeAddress (const juce::File& socketFile, sockaddr_un& addr)
{
    const auto path = socketFile.getFullPathName().toStdString();
    if (path.size() >= sizeof (addr.sun_path))
        return false;
    std::memset (&addr, 0, sizeof (addr));
    addr.sun_family = AF_UNIX;
    std::memcpy (addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The folder that holds the socket is private to the user, so no other user
// can reach the socket even for the moment between bind and chmod.
bool preparePrivateFolder (const juce::File& folder)
{
    if (! folder.isDirectory() && ! folder.createDirectory())
        return false;
    const auto path = folder.getFullPathName().toStdString();
    struct stat st {};
    // lstat does not follow links, so a symbolic link in place of the folder fails S_ISDIR. A
    // folder owned by another user is refused before chmod.
    if (::lstat (path.c_str(), &st) != 0 || ! S_ISDIR (st.st_mode) || st.st_uid != ::getuid())
        return false;
    return ::chmod (path.c_str(), 0700) == 0;
}

// If the peer's credentials cannot be read, it is treated as another user.
bool peerIsSameUser (int fd)
{
    ucred cred {};
    socklen_t len = sizeof (cred);
    if (::getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
}

// An interrupted poll restarts with the full timeout. POLLHUP counts as ready, so a peer that
// closed wakes the reader, whose read then returns 0.
bool waitFor (int fd, short events, int timeoutMs)
{
    pollfd p { fd, events, 0 };
    for (;;)
    {
        const int r = ::poll (&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        return r > 0 && (p.revents & (events | POLLHUP)) != 0;
    }
}
} // namespace

class InstanceChannel::Listener : private juce::Thread
{
public:
    Listener (const juce::File& file, Handler h) : juce::Thread ("Instance channel"), socketFile (file), handler (std::move (h))
    {
        // On any early return bound stays false and no thread starts. heldElsewhere is set only
        // inside takeLock, and only for EWOULDBLOCK.
        if (! preparePrivateFolder (socketFile.getParentDirectory()) || ! takeLock())
            return;
        sockaddr_un addr {};
        if (! makeAddress (socketFile, addr))
            return;

        // SOCK_CLOEXEC keeps the socket out of child processes.
        fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return;

        // With the lock held, a socket file here was left by a copy that crashed.
        ::unlink (addr.sun_path);
        if (::bind (fd, reinterpret_cast<sockaddr*> (&addr), sizeof (addr)) != 0)
        {
            close();
            return;
        }
        ::chmod (addr.sun_path, 0600);
        if (::listen (fd, 4) != 0)
        {
            close();
            return;
        }

        bound = true;
        // The thread starts only once fd is bound and listening, because run polls fd without
        // checking it.
        startThread();
    }

    ~Listener() override
    {
        // The thread is stopped before the socket is unlinked and closed, so run never polls a
        // closed descriptor. It checks threadShouldExit every 100 ms, well inside the 2000 ms
        // wait.
        stopThread (2000);
        // Not File::deleteFile: its directory test takes a socket for a folder.
        if (bound)
            ::unlink (socketFile.getFullPathName().toRawUTF8());
        close();
        // The lock file stays: removing it would let a later copy lock a new
        // file while another still holds the old one.
        if (lockFd >= 0)
            ::close (lockFd);
    }

    bool isListening() const { return bound; }
    bool isHeldElsewhere() const { return heldElsewhere; }

private:
    // O_NOFOLLOW refuses a symbolic link at the lock path. LOCK_NB makes a lock held by another
    // process fail at once with EWOULDBLOCK instead of waiting. Other errors also leave the lock
    // untaken, but heldElsewhere stays false.
    bool takeLock()
    {
        const auto path = InstanceChannel::lockFileFor (socketFile).getFullPathName().toStdString();
        lockFd = ::open (path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (lockFd < 0)
            return false;
        while (::flock (lockFd, LOCK_EX | LOCK_NB) != 0)
        {
            if (errno == EINTR)
                continue;
            heldElsewhere = errno == EWOULDBLOCK;
            ::close (lockFd);
            lockFd = -1;
            return false;
        }
        return true;
    }

    void close()
    {
        if (fd >= 0)
            ::close (fd);
        fd = -1;
    }

    // One client is served at a time; others wait in the backlog of 4. Peers of another user are
    // closed unread.
    void run() override
    {
        while (! threadShouldExit())
        {
            if (! waitFor (fd, POLLIN, 100))
                continue;
            const int client = ::accept4 (fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            if (peerIsSameUser (client))
                receiveFrom (client);
            ::close (client);
        }
    }

    // Reading ends at end of file, an error, or a second without data. Sixteen full reads make
    // 65536 bytes, which is accepted; one more byte drops the whole message undelivered. An empty
    // message is not delivered either.
    void receiveFrom (int client)
    {
        juce::MemoryBlock data;
        char buffer[4096];
        while (waitFor (client, POLLIN, 1000))
        {
            const auto n = ::read (client, buffer, sizeof (buffer));
            if (n <= 0)
                break;
            if ((int) data.getSize() + (int) n > InstanceChannel::maxMessageBytes)
                return;
            data.append (buffer, (size_t) n);
        }
        if (data.getSize() > 0)
            handler (juce::String::fromUTF8 (static_cast<const char*> (data.getData()), (int) data.getSize()));
    }

    juce::File socketFile;
    Handler handler;
    int fd = -1;
    int lockFd = -1;
    bool bound = false;
    bool heldElsewhere = false;
};

// Setup failures show only through isListening and isHeldElsewhere.
InstanceChannel::InstanceChannel (const juce::File& socketFile, Handler onMessage)
    : listener (std::make_unique<Listener> (socketFile, std::move (onMessage)))
{
}

InstanceChannel::~InstanceChannel() = default;

bool InstanceChannel::isListening() const { return listener->isListening(); }

bool InstanceChannel::isHeldElsewhere() const { return listener->isHeldElsewhere(); }

// "editor.sock" gets "editor.sock.lock" in the same folder.
juce::File InstanceChannel::lockFileFor (const juce::File& socketFile)
{
    return socketFile.getSiblingFile (socketFile.getFileName() + ".lock");
}

// connect fails at once when nobody listens, with no timeout. timeoutMs bounds each wait for room
// to write, not the whole send. MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE.
// An empty message still connects and returns true, but the listener delivers nothing.
bool InstanceChannel::send (const juce::File& socketFile, const juce::String& message, int timeoutMs)
{
    sockaddr_un addr {};
    if (! makeAddress (socketFile, addr))
        return false;
    const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;

    bool ok = ::connect (fd, reinterpret_cast<sockaddr*> (&addr), sizeof (addr)) == 0;
    const auto bytes = message.toStdString();
    size_t sent = 0;
    while (ok && sent < bytes.size())
    {
        if (! waitFor (fd, POLLOUT, timeoutMs))
        {
            ok = false;
            break;
        }
        const auto n = ::send (fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            ok = false;
        else
            sent += (size_t) n;
    }
    // The half-close ends the listener's read loop at once instead of after its one-second idle
    // wait.
    if (ok)
        ::shutdown (fd, SHUT_WR);
    ::close (fd);
    return ok;
}
