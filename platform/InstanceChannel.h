#pragma once
// A per-user channel between copies of the editor: a second copy hands its
// command line to the running one. A local socket in a folder only the owner
// can enter; the listener also checks that each peer runs as the same user.
//
// It is also the one-copy-per-user check: the listener first takes a lock
// beside the socket, which the system frees when its process ends, however it
// ends. Whoever holds the lock is the running copy; a socket file found then
// is one a crashed copy left behind.
#include <functional>
#include <juce_core/juce_core.h>

class InstanceChannel
{
public:
    using Handler = std::function<void (const juce::String&)>;

    // Takes the lock and starts listening on the socket file; onMessage runs
    // on the channel's own thread, once per message received.
    InstanceChannel (const juce::File& socketFile, Handler onMessage);
    ~InstanceChannel();

    bool isListening() const;
    // Another process holds the lock: a copy runs, or is starting, for this user.
    bool isHeldElsewhere() const;

    // The lock file beside the socket.
    static juce::File lockFileFor (const juce::File& socketFile);

    // Sends one message to a running listener; false when none answers.
    static bool send (const juce::File& socketFile, const juce::String& message, int timeoutMs = 2000);

    // The largest message accepted; longer ones are dropped.
    static constexpr int maxMessageBytes = 64 * 1024;

private:
    class Listener;
    std::unique_ptr<Listener> listener;
};
