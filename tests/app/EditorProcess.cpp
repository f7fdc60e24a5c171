/*
 * Test helper that starts the application at HV_APP_PATH as a child process with a private home
 * folder and a log file, and can watch and prod its X windows over a connection of its own. The
 * constructor forks and execs; isRunning polls waitpid without blocking and latches ended and
 * status, which exitedWith and the destructor rely on. Windows are found by their _NET_WM_PID and
 * their exact title "Halvane" under a handler that ignores X errors. Once closeMainWindow has sent
 * a close request, waitForExit sends a wake message on every poll until the child ends or time
 * runs out.
 */
#include "EditorProcess.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace hvtest
{
// Polls every 20 ms and checks once more after the timeout: with 50 ms it checks at about 0, 20,
// 40 and then once more; with 0 it checks once.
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

namespace
{
// The top-level windows of the process whose name is the given one.
std::vector<Window> windowsOf (::Display* display, pid_t pid, const char* name)
{
    std::vector<Window> found;
    // With only_if_exists set, a missing atom means no client set the property, so no window can
    // match.
    const Atom pidAtom = XInternAtom (display, "_NET_WM_PID", True);
    if (pidAtom == 0)
        return found;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    // Only direct children of the root are examined.
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
        return found;
    for (unsigned int i = 0; i < count; ++i)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // Format-32 items come back from Xlib as longs, hence the unsigned long read of a single
        // item.
        const bool hasPid = XGetWindowProperty (display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                                                &items, &after, &data) == Success
                            && data != nullptr && items == 1 && format == 32
                            && (pid_t) *reinterpret_cast<unsigned long*> (data) == pid;
        if (data != nullptr)
            XFree (data);
        if (! hasPid)
            continue;
        // The title is UTF8_STRING, which XFetchName does not return.
        XWindowAttributes attributes {};
        unsigned char* title = nullptr;
        // Only viewable windows count, and the title must equal the name exactly; at most 256
        // longs, 1024 bytes, are fetched.
        if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable
            && XGetWindowProperty (display, children[i], XA_WM_NAME, 0, 256, False, AnyPropertyType, &type, &format,
                                   &items, &after, &title) == Success
            && title != nullptr && format == 8 && std::string (reinterpret_cast<char*> (title), items) == name)
            found.push_back (children[i]);
        if (title != nullptr)
            XFree (title);
    }
    if (children != nullptr)
        XFree (children);
    return found;
}

// Returning instead of the default handler keeps a failed request from ending the test process.
int ignoreError (::Display*, XErrorEvent*) { return 0; }

// A window may go away while it is looked at (the splash screen does): such
// errors are ignored while it is looked at.
class IgnoredErrors
{
public:
    explicit IgnoredErrors (::Display* d) : display (d), previous (XSetErrorHandler (ignoreError)) {}
    ~IgnoredErrors()
    {
        // Syncing first makes errors from requests sent in this scope arrive while they are still
        // ignored.
        XSync (display, False);
        XSetErrorHandler (previous);
    }

private:
    ::Display* display;
    XErrorHandler previous;
};
} // namespace

struct EditorProcess::Display
{
    Display() : connection (connect())
    {
        // A program looks these up once at its start and handles no close
        // request when they did not exist then; without a window manager,
        // nobody else makes them.
        if (connection != nullptr)
        {
            protocols = XInternAtom (connection, "WM_PROTOCOLS", False);
            deleteWindow = XInternAtom (connection, "WM_DELETE_WINDOW", False);
            wake = XInternAtom (connection, "HALVANE_TEST_WAKE", False);
            // Syncing makes the atoms exist on the server before the constructor forks the child.
            XSync (connection, False);
        }
    }
    ~Display()
    {
        if (connection != nullptr)
            XCloseDisplay (connection);
    }
    // A busy server can refuse a connection for a moment (its queue of new
    // clients full while others are still being let go): try again a while.
    static ::Display* connect()
    {
        // Up to 100 tries 50 ms apart, about five seconds; a null connection makes every window
        // method return false.
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            if (auto* d = XOpenDisplay (nullptr))
            {
                if (attempt > 0)
                    std::fprintf (stderr, "display connection took %d attempts\n", attempt + 1);
                return d;
            }
            juce::Thread::sleep (50);
        }
        std::fprintf (stderr, "cannot connect to the display\n");
        return nullptr;
    }
    ::Display* connection;
    // wake serves only as a message type.
    Atom protocols = 0, deleteWindow = 0, wake = 0;
};

EditorProcess::EditorProcess (const juce::File& homeFolder, const juce::File& log, const Options& options)
    : home (homeFolder), logFile (log)
{
    if (options.withDisplay)
        display = std::make_unique<Display>();

    // Everything the child needs is prepared before fork: it only redirects and execs.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string entry (*e);
        // The child loses HOME and both XDG variables, then gets HOME under the test folder;
        // without a display it also loses DISPLAY.
        if (entry.rfind ("HOME=", 0) != 0 && entry.rfind ("XDG_CONFIG_HOME=", 0) != 0
            && entry.rfind ("XDG_DATA_HOME=", 0) != 0 && (options.withDisplay || entry.rfind ("DISPLAY=", 0) != 0))
            env.push_back (entry);
    }
    env.push_back ("HOME=" + home.getFullPathName().toStdString());
    // envp and argv point into strings that stay alive in the child until execve.
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back (e.data());
    envp.push_back (nullptr);

    std::string app (HV_APP_PATH), arg = options.argument.toStdString(), logPath = log.getFullPathName().toStdString();
    std::string folder = options.workingFolder.getFullPathName().toStdString();
    std::vector<char*> argv { app.data() };
    if (! arg.empty())
        argv.push_back (arg.data());
    argv.push_back (nullptr);

    // On fork failure pid is -1 and the parent returns too; isRunning and the destructor then skip
    // the child.
    pid = ::fork();
    if (pid != 0)
        return;
    // The log is opened appending, and both standard error and standard output go to it.
    const int fd = ::open (logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ::dup2 (fd, 2);
    ::dup2 (fd, 1);
    // 126 marks a failed chdir and 127 a failed execve, so exitedWith can tell them from the
    // application's own codes.
    if (! folder.empty() && ::chdir (folder.c_str()) != 0)
        ::_exit (126);
    ::execve (app.c_str(), argv.data(), envp.data());
    ::_exit (127);
}

EditorProcess::~EditorProcess()
{
    // A child already reaped is not signalled again; a running one is killed and reaped so no
    // zombie outlives the test.
    if (pid > 0 && ! ended)
    {
        ::kill (pid, SIGKILL);
        ::waitpid (pid, &status, 0);
    }
}

bool EditorProcess::isRunning()
{
    if (pid <= 0 || ended)
        return false;
    // status is written only when the child is reaped here, and ended never goes back to false.
    if (::waitpid (pid, &status, WNOHANG) == pid)
        ended = true;
    return ! ended;
}

bool EditorProcess::waitForExit (int timeoutMs)
{
    // After a close request, a wake message goes out at every poll, every 20 ms.
    return waitFor ([this] {
        if (closeRequested)
            wakeMainWindow();
        return ! isRunning();
    }, timeoutMs);
}

void EditorProcess::wakeMainWindow()
{
    // A request read from the connection while the program waited for a reply
    // of its own stays queued until something else arrives, which without a
    // window manager nothing does: an event it ignores brings it along.
    if (display == nullptr || display->connection == nullptr)
        return;
    auto* connection = display->connection;
    const IgnoredErrors ignored (connection);
    // Every matching window gets the message; its data is left zero.
    for (auto window : windowsOf (connection, pid, "Halvane"))
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = display->wake;
        event.xclient.format = 32;
        XSendEvent (connection, window, False, NoEventMask, &event);
    }
    XFlush (connection);
}

bool EditorProcess::exitedWith (int code) const
{
    // False while the child has not been seen to end, or when a signal ended it; waitForExit or
    // isRunning must have seen the end first.
    return ended && WIFEXITED (status) && WEXITSTATUS (status) == code;
}

bool EditorProcess::waitUntilListening (int timeoutMs) const
{
    // Waits until the file named by channel() exists.
    const auto socket = channel();
    return waitFor ([&socket] { return socket.exists(); }, timeoutMs);
}

bool EditorProcess::waitForMainWindow (int timeoutMs)
{
    if (display == nullptr || display->connection == nullptr)
        return false;
    auto* connection = display->connection;
    return waitFor ([&] {
        const IgnoredErrors ignored (connection);
        // Each poll queries the window tree afresh.
        return ! windowsOf (connection, pid, "Halvane").empty();
    }, timeoutMs);
}

bool EditorProcess::closeMainWindow()
{
    if (display == nullptr || display->connection == nullptr)
        return false;
    auto* connection = display->connection;
    const IgnoredErrors ignored (connection);
    const auto windows = windowsOf (connection, pid, "Halvane");
    if (windows.empty())
        return false;
    XEvent event {};
    event.xclient.type = ClientMessage;
    // Only the first matching window is asked to close.
    event.xclient.window = windows.front();
    event.xclient.message_type = display->protocols;
    event.xclient.format = 32;
    // The message carries the WM_DELETE_WINDOW protocol inside WM_PROTOCOLS, the form of a close
    // request from a window manager.
    event.xclient.data.l[0] = (long) display->deleteWindow;
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent (connection, windows.front(), False, NoEventMask, &event) != 0;
    XFlush (connection);
    // Once any request was sent, closeRequested stays set.
    closeRequested = closeRequested || sent;
    return sent;
}
} // namespace hvtest
