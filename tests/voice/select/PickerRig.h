#pragma once
// What the voice picker's window tests share: the picker in an overlay dialog
// of its own (no main window needed), a delegate that records what it
// receives, clicks that wait until handled, and the built-in voice list.
#include "controls/ControlTestSupport.h"
#include "controls/MessageBoxes.h"
#include "device/DeviceVoiceTable.h"
#include "support/WindowRig.h"
#include "voice/select/VoiceSelectWindow.h"
#include "voice/select/core/PickerLists.h"
#include "HalvaneResources.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace pickerrig
{
struct RecordingDelegate : VoiceSelectDelegate
{
    void voiceSelected (VoiceInfoPtr voice) override { received.push_back (std::move (voice)); }
    std::vector<VoiceInfoPtr> received;
};

using hvtest::click;

inline std::vector<uint8_t> embedded (const char* name)
{
    int size = 0;
    const auto* data = reinterpret_cast<const uint8_t*> (HalvaneResources::getNamedResource (name, size));
    return data == nullptr ? std::vector<uint8_t>() : std::vector<uint8_t> (data, data + size);
}

// The built-in voice list in the device table while it lives; an empty one after.
class ScopedBuiltInVoiceTable
{
public:
    ScopedBuiltInVoiceTable()
    {
        EXPECT_TRUE (DeviceVoiceTable::getInstance()->load (embedded ("VoiceTable_bin"), embedded ("VoiceTable_Name_EN_bin"),
                                                            embedded ("VoiceTable_Name_CH_bin"), {}, {}));
    }
    ~ScopedBuiltInVoiceTable() { DeviceVoiceTable::deleteInstance(); }
    ScopedBuiltInVoiceTable (const ScopedBuiltInVoiceTable&) = delete;
    ScopedBuiltInVoiceTable& operator= (const ScopedBuiltInVoiceTable&) = delete;
};

// A picker shown the way owners show it: in an overlay dialog, built, with a
// delegate. The dialog closes itself on OK and Cancel.
class PickerHost
{
public:
    PickerHost (int mode, std::vector<uint32_t> codes, std::shared_ptr<const VoiceTableLists> lists,
                const juce::String& title = "Voice")
    {
        window = lists != nullptr ? new VoiceSelectWindow (nullptr, mode, std::move (codes), std::move (lists))
                                  : new VoiceSelectWindow (nullptr, mode, std::move (codes));
        dialog = new CustomDialogComponent (window, title, false, juce::Justification::centredLeft, false);
        window->buildContent();
        window->setDelegate (&delegate);
    }
    ~PickerHost() { delete dialog.getComponent(); }
    PickerHost (const PickerHost&) = delete;
    PickerHost& operator= (const PickerHost&) = delete;

    bool isOpen() const { return dialog != nullptr; }
    VoiceSelectWindow& picker() const { return *window; }
    CustomDialogComponent& overlay() const { return *dialog; }

    RecordingDelegate delegate;

private:
    juce::Component::SafePointer<CustomDialogComponent> dialog;
    VoiceSelectWindow* window = nullptr;
};
} // namespace pickerrig
