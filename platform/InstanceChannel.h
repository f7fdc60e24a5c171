#pragma once
// A per-user channel between copies of the editor: a second copy hands its
// command line to the running one. A local socket in a folder only the owner
// can enter; the listener also checks that each peer runs as the same user.
#include <functional>
#include <juce_core/juce_core.h>

class InstanceChannel
{
public:
    using Handler = std::function<void (const juce::String&)>;

    // Starts listening on the socket file; onMessage runs on the channel's own
    // thread, once per message received.
    InstanceChannel (const juce::File& socketFile, Handler onMessage);
    ~InstanceChannel();

    bool isListening() const;

    // Sends one message to a running listener; false when none answers.
    static bool send (const juce::File& socketFile, const juce::String& message, int timeoutMs = 2000);

    // The largest message accepted; longer ones are dropped.
    static constexpr int maxMessageBytes = 64 * 1024;

private:
    class Listener;
    std::unique_ptr<Listener> listener;
};
