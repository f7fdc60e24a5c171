#pragma once
// Client of the keyboard's framed protocol: links with the keyboard and reads
// its tables block by block. The requests run on the device dialog's
// connection worker; listeners hear of changes on the message thread.
#include "device/DeviceProtocol.h"
#include "device/MIDIController.h"
#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// What the keyboard reported in its link reply. Created by a successful link,
// never changed afterwards.
struct DeviceLinkInfo
{
    std::uint8_t informationByte = 0xFF;
    juce::String text1, deviceName, text3, text4, text5;
    std::uint32_t value = 0;
    std::uint8_t lowLimit = 0, highLimit = 127;
    int outputIndex = -1; // the first open MIDI output when the link was made
    int inputIndex = -1;  // the first open MIDI input when the link was made
};

class DeviceControllerDelegate
{
public:
    virtual ~DeviceControllerDelegate() = default;
    virtual void deviceNeedUpdate() {} // the link information changed
    virtual void linkNeedUpdate() {}   // the linked flag changed
};

class LinkNeedUpdateCallbackMessage : public juce::Message {};
class DeviceNeedUpdateCallbackMessage : public juce::Message {};

class DeviceController;

// A scoped claim on the device link: held when no other claim holds it and an
// input and an output are open.
class DeviceLinkClaim
{
public:
    explicit DeviceLinkClaim (DeviceController& controller);
    ~DeviceLinkClaim();
    bool isHeld() const { return held; }

private:
    bool held = false;
    DeviceController& owner;
    JUCE_DECLARE_NON_COPYABLE (DeviceLinkClaim)
};

class DeviceController : public MIDIControllerDelegate,
                         public juce::Timer,
                         public juce::MessageListener
{
public:
    // Tables larger than this are refused: far above any real table, and a
    // header can announce up to 99,999 blocks of 65,535 bytes.
    static constexpr std::uint32_t maxTableSize = 16u * 1024u * 1024u;

    // Message thread (creates the MIDI controller when needed).
    static DeviceController* getInstance();
    static void deleteInstance();

    // Message thread.
    void addDelegate (DeviceControllerDelegate* listener);
    void removeDelegate (DeviceControllerDelegate* listener);

    // Connection worker (link-off at exit: message thread). True on success.
    bool setLink (bool on);
    // Connection worker. 1 on success, 0 on failure; alternate selects command 05.
    int readTable (std::uint8_t tableNumber, bool alternate, ByteVector& data);
    // Asks the running request to give up at its next test. Any thread.
    void requestCancel() { cancelFlag = true; }

    // Any thread.
    std::shared_ptr<DeviceLinkInfo> getDeviceInfo() const;
    bool isLinked() const { return linked.load(); }

    // Steps of the exchanges.
    void setLinked (bool value);
    void setDeviceInfo (std::shared_ptr<DeviceLinkInfo> info);
    bool sendFrame (const ByteVector& frame);
    ByteVector waitForReply();

    // Framework callbacks.
    void midiDevicesChanged (bool isInput) override;
    void timerCallback() override;
    void handleMessage (const juce::Message& message) override;

private:
    friend class DeviceLinkClaim;
    DeviceController();
    ~DeviceController() override;

    bool failLink();
    bool takeCancel() { return cancelFlag.exchange (false); }

    std::vector<DeviceControllerDelegate*> listeners;
    mutable std::mutex infoLock;
    std::shared_ptr<DeviceLinkInfo> linkInfo;
    std::atomic<bool> linked { false };
    MIDIController* midi = nullptr;
    std::atomic<bool> claimed { false };
    std::atomic<bool> cancelFlag { false };

    JUCE_DECLARE_NON_COPYABLE (DeviceController)
};
