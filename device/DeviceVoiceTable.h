#pragma once
// The keyboard's voice list: Preset, GM2, Mega and expansion categories, built-in
// until a keyboard is linked, then downloaded; and the linked keyboard's name.
//
// The lists are an immutable snapshot behind a shared pointer. load builds the new
// lists completely (on the voice-table window's thread) and swaps the pointer;
// readers on the message thread take the current snapshot and keep it as long as
// they read, so a load or a name change never pulls anything from under them.
// The lock only guards the pointer and the name for the moment of a copy.
#include "device/VoiceInfo.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>
#include <vector>

struct VoiceTableLists
{
    VoiceCategoryList presetCategories;
    VoiceCategoryList gm2Categories;
    VoiceCategoryList megaCategories;
    VoiceCategoryList expansionCategories;
};

class DeviceVoiceTable
{
public:
    static DeviceVoiceTable* getInstance();
    static void deleteInstance();

    // Empty lists and the name "Halvane". The program uses the one instance;
    // tests make their own.
    DeviceVoiceTable();

    // Reads the voice-info table, the English and Chinese name tables and the two
    // expansion tables; on success the four lists are replaced as a whole, on
    // failure nothing changes. The device name is never touched.
    bool load (const std::vector<juce::uint8>& voiceInfo, const std::vector<juce::uint8>& englishNames,
               const std::vector<juce::uint8>& chineseNames, const std::vector<juce::uint8>& expansionInfo,
               const std::vector<juce::uint8>& expansionNames);

    // An empty name sets "Uninitialized-Device". Safe from any thread.
    void setDeviceName (const juce::String& name);
    juce::String getDeviceName() const;

    // The current lists; never null, and unchanged for as long as it is held.
    std::shared_ptr<const VoiceTableLists> getLists() const;

    // The first voice with this key among the Preset, Mega, GM2 and expansion
    // voices; else the nearest Preset voice.
    VoiceInfoPtr findVoices (const VoiceKey& key) const;
    // The Preset voice with this key, else the one of the same program with the
    // highest bank below it, else the lowest above it; none when no Preset voice
    // has the program. Only kits answer a key in a bank of kits, and only
    // voices any other key; a kit key whose program has no kit gets the kit of
    // the nearest program below.
    VoiceInfoPtr findPresetVoices (const VoiceKey& key) const;

    enum class SetupSide
    {
        right,
        left
    };
    // The voice of a one-touch-setting part: an expansion voice with the key, else
    // the nearest Preset voice or an alternate voice with its key whose setup on
    // that side agrees with the given events.
    VoiceInfoPtr findVoice (const VoiceKey& key, const VoiceSetupEvents& events, SetupSide side) const;

    // The same lookups on a snapshot the caller holds.
    static VoiceInfoPtr findVoices (const VoiceTableLists& lists, const VoiceKey& key);
    static VoiceInfoPtr nearestPresetVoice (const VoiceTableLists& lists, const VoiceKey& key);
    static VoiceInfoPtr findVoice (const VoiceTableLists& lists, const VoiceKey& key, const VoiceSetupEvents& events,
                                   SetupSide side);

    // Empties the four lists and the name; run when the instance is deleted.
    void clear();

private:
    void swapLists (std::shared_ptr<const VoiceTableLists> newLists);

    mutable std::mutex mutex;
    std::shared_ptr<const VoiceTableLists> lists;
    juce::String deviceName { "Halvane" };
};
