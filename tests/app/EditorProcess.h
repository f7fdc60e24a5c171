#pragma once
// A real copy of the editor for a test: started with its own HOME (so its
// settings, lock and channel are private to the test), its output in a log
// file, and ended when the test ends. Its main window is found and closed the
// way a window manager closes it.
#include <functional>
#include <juce_core/juce_core.h>
#include <memory>
#include <sys/types.h>

namespace hvtest
{
class EditorProcess
{
public:
    struct Options
    {
        juce::String argument;  // the command line; empty for a plain start
        bool withDisplay = true;
        juce::File workingFolder; // the folder it starts in; the test's own when not given
    };

    EditorProcess (const juce::File& home, const juce::File& log, const Options& options);
    EditorProcess (const juce::File& home, const juce::File& log) : EditorProcess (home, log, Options()) {}
    // Kills a copy still running.
    ~EditorProcess();
    EditorProcess (const EditorProcess&) = delete;
    EditorProcess& operator= (const EditorProcess&) = delete;

    bool started() const { return pid > 0; }
    bool isRunning();
    // True once it ended within the time; then exitedWith tells how.
    bool waitForExit (int timeoutMs);
    bool exitedWith (int code) const;
    juce::String log() const { return logFile.loadFileAsString(); }

    // Its user's application folder, the channel a running copy listens on.
    juce::File applicationFolder() const { return home.getChildFile (".config/Halvane"); }
    juce::File channel() const { return applicationFolder().getChildFile ("instance/channel"); }
    bool waitUntilListening (int timeoutMs) const;

    // Waits for its main window ("Halvane") to be mapped.
    bool waitForMainWindow (int timeoutMs);
    // Asks its main window to close, as the window manager's close button does.
    bool closeMainWindow();

private:
    // A connection to the display held for the copy's whole life, as a window
    // manager's would be: the close request's atoms exist before it starts.
    struct Display;
    std::unique_ptr<Display> display;
    void wakeMainWindow();

    juce::File home, logFile;
    bool closeRequested = false;
    pid_t pid = -1;
    int status = -1;
    bool ended = false;
};

// Polls the condition every 20 ms until it holds or the time is up.
bool waitFor (const std::function<bool()>& condition, int timeoutMs);
} // namespace hvtest
