// Two real copies of the editor: the second hands its file to the first and ends.
#include "support/MessagePump.h"
#include "support/TempDir.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
// Starts the editor with its own HOME, so its settings, lock and channel are
// private to the test; its output goes to the given file. Everything the child
// needs is prepared before fork: the child only redirects and execs.
pid_t startEditor (const juce::File& home, const juce::File& log, const juce::String& argument,
                   bool withDisplay = true)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string entry (*e);
        if (entry.rfind ("HOME=", 0) != 0 && entry.rfind ("XDG_CONFIG_HOME=", 0) != 0
            && (withDisplay || entry.rfind ("DISPLAY=", 0) != 0))
            env.push_back (entry);
    }
    env.push_back ("HOME=" + home.getFullPathName().toStdString());
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back (e.data());
    envp.push_back (nullptr);

    std::string app (HV_APP_PATH), arg = argument.toStdString(), logPath = log.getFullPathName().toStdString();
    std::vector<char*> argv { app.data() };
    if (! arg.empty())
        argv.push_back (arg.data());
    argv.push_back (nullptr);

    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    const int fd = ::open (logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ::dup2 (fd, 2);
    ::dup2 (fd, 1);
    ::execve (app.c_str(), argv.data(), envp.data());
    ::_exit (127);
}

bool waitForExit (pid_t pid, int timeoutMs, int& status)
{
    for (int waited = 0; waited < timeoutMs; waited += 20)
    {
        if (::waitpid (pid, &status, WNOHANG) == pid)
            return true;
        juce::Thread::sleep (20);
    }
    return false;
}

bool waitFor (const std::function<bool()>& condition, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 20)
    {
        if (condition())
            return true;
        juce::Thread::sleep (20);
    }
    return condition();
}
} // namespace

TEST (SecondInstance, HandsItsFileToTheRunningCopyAndEnds)
{
    if (! hvtest::hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    hvtest::TempDir dir;
    const auto home = dir.child ("home");
    home.createDirectory();
    const auto firstLog = dir.child ("first.log");
    const auto secondLog = dir.child ("second.log");
    const auto song = dir.child ("my song.arp");
    song.create();
    const auto channel = home.getChildFile (".config/Halvane/instance/channel");

    const pid_t first = startEditor (home, firstLog, {});
    ASSERT_GT (first, 0);
    ASSERT_TRUE (waitFor ([&] { return channel.exists(); }, 20000)) << firstLog.loadFileAsString();

    // The plain start registered the document types for the desktop.
    const auto entry = home.getChildFile (".local/share/applications/halvane.desktop");
    EXPECT_TRUE (entry.loadFileAsString().contains ("Exec=\"" + juce::File (HV_APP_PATH).getFullPathName() + "\" %f"))
        << entry.loadFileAsString();
    EXPECT_TRUE (home.getChildFile (".local/share/mime/packages/halvane.xml").existsAsFile());
    EXPECT_TRUE (home.getChildFile (".config/Halvane/registry.xml").existsAsFile());

    // Started from another folder with a relative path, as a file manager might.
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    dir.file().setAsCurrentWorkingDirectory();
    const pid_t second = startEditor (home, secondLog, "my song.arp");
    cwd.setAsCurrentWorkingDirectory();

    int status = -1;
    const bool secondEnded = waitForExit (second, 20000, status);
    if (! secondEnded)
        ::kill (second, SIGKILL);
    EXPECT_TRUE (secondEnded);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << secondLog.loadFileAsString();

    const auto expected = "open request from another copy: " + song.getFullPathName();
    EXPECT_TRUE (waitFor ([&] { return firstLog.loadFileAsString().contains (expected); }, 10000))
        << firstLog.loadFileAsString();

    EXPECT_EQ (::waitpid (first, &status, WNOHANG), 0) << "the first copy must keep running";
    ::kill (first, SIGTERM);
    if (! waitForExit (first, 5000, status))
    {
        ::kill (first, SIGKILL);
        ::waitpid (first, &status, 0);
    }
}

TEST (SecondInstance, WithoutADisplayTheEditorSaysSoAndFails)
{
    hvtest::TempDir dir;
    const auto log = dir.child ("nodisplay.log");
    const pid_t pid = startEditor (dir.file(), log, {}, false);
    ASSERT_GT (pid, 0);
    int status = -1;
    ASSERT_TRUE (waitForExit (pid, 10000, status));
    EXPECT_TRUE (WIFEXITED (status));
    EXPECT_NE (WEXITSTATUS (status), 0);
    EXPECT_TRUE (log.loadFileAsString().contains ("no display")) << log.loadFileAsString();
}
