/*
 * Connects the MIDI port abstraction to JUCE's system MIDI. Ports are looked up by display name,
 * opened through the identifier JUCE lists for that name, and wrapped in small owners that forward
 * start, stop and sends. On Linux without the ALSA sequencer device, every query returns nothing.
 */
#include "device/MidiPortBackend.h"

namespace
{
// JUCE's Linux MIDI is the ALSA sequencer only; asking for it where there is
// none prints errors and, for some calls, asserts.
bool systemHasMidi()
{
   #if JUCE_LINUX
    // The sequencer device node decides whether JUCE's MIDI calls are made at all.
    return juce::File ("/dev/snd/seq").exists();
   #else
    return true;
   #endif
}

class JuceInputPort final : public MidiInputPort
{
public:
    explicit JuceInputPort (std::unique_ptr<juce::MidiInput> in) : input (std::move (in)) {}
    ~JuceInputPort() override = default;
    void start() override { input->start(); }
    void stop() override { input->stop(); }

private:
    std::unique_ptr<juce::MidiInput> input;
};

class JuceOutputPort final : public MidiOutputPort
{
public:
    explicit JuceOutputPort (std::unique_ptr<juce::MidiOutput> out) : output (std::move (out)) {}
    void sendBytes (const std::uint8_t* data, std::size_t size) override
    {
        // An empty write is skipped rather than building a zero-length MidiMessage.
        if (size > 0)
            output->sendMessageNow (juce::MidiMessage (data, (int) size));
    }

private:
    std::unique_ptr<juce::MidiOutput> output;
};

// Maps a name to the identifier of the first listed device with that name, or an empty string when
// none matches. Two devices sharing a name therefore always resolve to the first.
template <typename Lister>
juce::String identifierOf (const juce::String& name, Lister list)
{
    for (const auto& info : list())
        if (info.name == name)
            return info.identifier;
    return {};
}

class JuceMidiPortBackend final : public MidiPortBackend
{
public:
    juce::StringArray getPortNames (bool isInput) override
    {
        juce::StringArray names;
        if (! systemHasMidi())
            return names;
        const auto devices = isInput ? juce::MidiInput::getAvailableDevices() : juce::MidiOutput::getAvailableDevices();
        for (const auto& info : devices)
            names.add (info.name);
        return names;
    }

    std::unique_ptr<MidiInputPort> openInput (const juce::String& name, juce::MidiInputCallback& callback) override
    {
        if (! systemHasMidi())
            return nullptr;
        const auto id = identifierOf (name, [] { return juce::MidiInput::getAvailableDevices(); });
        if (id.isEmpty())
            return nullptr;
        // JUCE calls the given callback on its own MIDI thread; the input stays silent until start
        // is called.
        auto in = juce::MidiInput::openDevice (id, &callback);
        return in != nullptr ? std::make_unique<JuceInputPort> (std::move (in)) : nullptr;
    }

    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& name) override
    {
        if (! systemHasMidi())
            return nullptr;
        const auto id = identifierOf (name, [] { return juce::MidiOutput::getAvailableDevices(); });
        if (id.isEmpty())
            return nullptr;
        auto out = juce::MidiOutput::openDevice (id);
        return out != nullptr ? std::make_unique<JuceOutputPort> (std::move (out)) : nullptr;
    }
};
} // namespace

std::unique_ptr<MidiPortBackend> createSystemMidiPortBackend()
{
    return std::make_unique<JuceMidiPortBackend>();
}
