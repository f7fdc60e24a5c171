/*
 * Checks the single-instance channel. One channel listens on a socket path below a private folder
 * and guards it with a lock file, and the static send hands a string to whichever channel listens
 * there. Received collects what the handler is given and lets a test poll for a count. The cases
 * cover exact delivery of bytes, permissions, a leftover socket file, a second channel in the same
 * process, a lock held by another process, an oversized message and a sender in a forked child.
 */
#include "platform/InstanceChannel.h"
#include "support/TempDir.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// messages is only touched under lock. count is atomic so waitFor can read it without the lock
// while the handler updates it.
struct Received
{
    std::mutex lock;
    juce::StringArray messages;
    std::atomic<int> count { 0 };

    // The lambda captures this, so a Received must outlive every channel given its handler. Each
    // test declares it before the channel, so the channel is destroyed first.
    InstanceChannel::Handler handler()
    {
        return [this] (const juce::String& m) {
            std::lock_guard<std::mutex> g (lock);
            messages.add (m);
            ++count;
        };
    }

    // Polls up to 300 times at 10 ms each, about three seconds in all, and returns whether at
    // least n messages arrived. It returns at once when they already have.
    bool waitFor (int n)
    {
        for (int i = 0; i < 300 && count < n; ++i)
            juce::Thread::sleep (10);
        return count >= n;
    }
};
} // namespace

TEST (InstanceChannel, DeliversEachMessageOnce)
{
    hvtest::TempDir dir;
    // The "instance" folder is not made here, so a listening channel shows that the channel
    // creates its own parent folder.
    const auto socket = dir.child ("instance").getChildFile ("channel");
    Received got;
    InstanceChannel channel (socket, got.handler());
    ASSERT_TRUE (channel.isListening());

    // A path with a space and embedded quotes, and then one built from raw UTF-8 bytes, check that
    // the text arrives byte for byte.
    EXPECT_TRUE (InstanceChannel::send (socket, "Halvane/\"/home/u/a b.voi\""));
    EXPECT_TRUE (InstanceChannel::send (socket, juce::String::fromUTF8 ("Halvane/\"/home/u/\xe9\x9f\xb3\xe8\x89\xb2.arp\"")));
    // Both must arrive before messages is indexed, and the expected order is the order in which
    // they were sent.
    ASSERT_TRUE (got.waitFor (2));
    EXPECT_EQ (got.messages[0], "Halvane/\"/home/u/a b.voi\"");
    EXPECT_EQ (got.messages[1], juce::String::fromUTF8 ("Halvane/\"/home/u/\xe9\x9f\xb3\xe8\x89\xb2.arp\""));
}

TEST (InstanceChannel, FolderAndSocketAreOwnerOnly)
{
    hvtest::TempDir dir;
    const auto socket = dir.child ("instance").getChildFile ("channel");
    Received got;
    InstanceChannel channel (socket, got.handler());
    ASSERT_TRUE (channel.isListening());

    struct stat st {};
    ASSERT_EQ (::stat (socket.getParentDirectory().getFullPathName().toRawUTF8(), &st), 0);
    // The folder must be exactly owner read, write and search. For the socket only the group and
    // other bits are checked, so its owner bits may vary.
    EXPECT_EQ (st.st_mode & 0777, 0700u);
    ASSERT_EQ (::stat (socket.getFullPathName().toRawUTF8(), &st), 0);
    EXPECT_EQ (st.st_mode & 0077, 0u);
}

TEST (InstanceChannel, SendWithoutListenerFails)
{
    hvtest::TempDir dir;
    // No file exists at this path, so send has to report failure.
    EXPECT_FALSE (InstanceChannel::send (dir.child ("nobody"), "Halvane/x"));
}

TEST (InstanceChannel, ReplacesASocketLeftByACrashedCopy)
{
    hvtest::TempDir dir;
    const auto socket = dir.child ("instance").getChildFile ("channel");
    {
        Received first;
        InstanceChannel channel (socket, first.handler());
        ASSERT_TRUE (channel.isListening());
    }
    // Simulate the stale file a killed copy leaves behind.
    ASSERT_TRUE (socket.create() || socket.exists());

    // The first channel removed its socket when it ended, so the path now holds a plain file. The
    // new channel must replace it and listen.
    Received got;
    InstanceChannel channel (socket, got.handler());
    ASSERT_TRUE (channel.isListening());
    EXPECT_TRUE (InstanceChannel::send (socket, "Halvane/again"));
    EXPECT_TRUE (got.waitFor (1));
}

TEST (InstanceChannel, OnlyOneChannelListensWhileItLives)
{
    hvtest::TempDir dir;
    const auto socket = dir.child ("instance").getChildFile ("channel");
    Received first;
    auto running = std::make_unique<InstanceChannel> (socket, first.handler());
    ASSERT_TRUE (running->isListening());
    // The running channel holds the lock itself, so it does not report the lock as held elsewhere.
    EXPECT_FALSE (running->isHeldElsewhere());

    Received second;
    {
        // It is made on the same path while running lives, so it fails to take the lock, does not
        // listen and reports the lock as held elsewhere.
        InstanceChannel another (socket, second.handler());
        EXPECT_FALSE (another.isListening());
        EXPECT_TRUE (another.isHeldElsewhere());
        // The one that lost sends to the running one, which still answers.
        EXPECT_TRUE (InstanceChannel::send (socket, "Halvane/\"/a/b.sty\""));
    }
    ASSERT_TRUE (first.waitFor (1));
    EXPECT_EQ (first.messages[0], "Halvane/\"/a/b.sty\"");
    // This send comes after the losing channel's destructor, so it proves the loser did not delete
    // the running channel's socket.
    EXPECT_TRUE (InstanceChannel::send (socket, "Halvane/again")) << "a losing channel leaves the socket alone";
    ASSERT_TRUE (first.waitFor (2));

    // Destroying the running channel removes its socket and gives up the lock.
    running.reset();
    EXPECT_FALSE (socket.exists()) << "the channel removes its socket when it ends";
    // second's handler is reused. It has received nothing, so its count still starts from zero.
    InstanceChannel next (socket, second.handler());
    EXPECT_TRUE (next.isListening()) << "the lock is free once the running channel is gone";
    EXPECT_FALSE (next.isHeldElsewhere());
}

TEST (InstanceChannel, ALockHeldByAnotherProcessKeepsItFromListeningUntilThatProcessDies)
{
    hvtest::TempDir dir;
    const auto socket = dir.child ("instance").getChildFile ("channel");
    // Made up front because the child creates no folders before opening the lock file with
    // O_CREAT.
    ASSERT_TRUE (socket.getParentDirectory().createDirectory());
    const auto lockPath = InstanceChannel::lockFileFor (socket).getFullPathName().toStdString();

    // The child only makes system calls: it stands for a copy that holds the
    // lock and is then killed without cleaning up.
    int ready[2];
    ASSERT_EQ (::pipe (ready), 0);
    // After fork only the child takes the branch below, and it never returns into the test
    // framework.
    const pid_t child = ::fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        const int fd = ::open (lockPath.c_str(), O_RDWR | O_CREAT, 0600);
        // ok is 1 only when both the open and the exclusive flock succeed. The flock has no
        // LOCK_NB, so it would wait, but in a fresh temporary folder nothing else holds the lock.
        const char ok = (fd >= 0 && ::flock (fd, LOCK_EX) == 0) ? 1 : 0;
        (void) ::write (ready[1], &ok, 1);
        // pause returns after any handled signal, so it loops. Only the SIGKILL below ends the
        // child.
        for (;;)
            ::pause();
    }
    ::close (ready[1]);
    char ok = 0;
    // The parent closed its write end first, so if the child dies before writing, read returns 0
    // and the assert fails instead of blocking forever. The read also makes the parent wait until
    // the child holds the lock.
    ASSERT_EQ (::read (ready[0], &ok, 1), 1);
    ::close (ready[0]);
    ASSERT_EQ (ok, 1);

    Received got;
    {
        InstanceChannel blocked (socket, got.handler());
        // The child holds the lock, so this channel must not listen.
        EXPECT_FALSE (blocked.isListening());
        EXPECT_TRUE (blocked.isHeldElsewhere());
    }

    ::kill (child, SIGKILL);
    // waitpid reaps the child so it has fully exited, and its flock is released before the next
    // channel tries the lock.
    int status = 0;
    ::waitpid (child, &status, 0);

    InstanceChannel channel (socket, got.handler());
    EXPECT_TRUE (channel.isListening());
    EXPECT_TRUE (InstanceChannel::send (socket, "Halvane/after"));
    EXPECT_TRUE (got.waitFor (1));
}

TEST (InstanceChannel, DropsOversizedMessages)
{
    hvtest::TempDir dir;
    const auto socket = dir.child ("instance").getChildFile ("channel");
    Received got;
    InstanceChannel channel (socket, got.handler());
    ASSERT_TRUE (channel.isListening());

    // The result is ignored. Whether send refuses the oversized message or the listener drops it,
    // it must never reach the handler.
    InstanceChannel::send (socket, juce::String::repeatedString ("x", InstanceChannel::maxMessageBytes + 10));
    EXPECT_TRUE (InstanceChannel::send (socket, "Halvane/small"));
    ASSERT_TRUE (got.waitFor (1));
    // After the small message arrives, a short pause gives a late delivery of the large one a
    // chance to show before the list is compared under the lock.
    juce::Thread::sleep (50);
    std::lock_guard<std::mutex> g (got.lock);
    EXPECT_EQ (got.messages, juce::StringArray ("Halvane/small"));
}

TEST (InstanceChannel, AnotherProcessCanSend)
{
    hvtest::TempDir dir;
    const auto socket = dir.child ("instance").getChildFile ("channel");
    Received got;
    InstanceChannel channel (socket, got.handler());
    ASSERT_TRUE (channel.isListening());

    // fork copies the listening channel and the temporary folder object into the child.
    const pid_t child = ::fork();
    ASSERT_GE (child, 0);
    // The child leaves through _exit, which runs no destructors or exit handlers, so its copies of
    // the channel and folder are not torn down. The exit status carries send's result.
    if (child == 0)
        ::_exit (InstanceChannel::send (socket, "Halvane/\"/from/child.sty\"") ? 0 : 1);

    int status = 0;
    ::waitpid (child, &status, 0);
    // WIFEXITED is checked first, since WEXITSTATUS only has meaning for a normal exit.
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
    ASSERT_TRUE (got.waitFor (1));
    EXPECT_EQ (got.messages[0], "Halvane/\"/from/child.sty\"");
}
