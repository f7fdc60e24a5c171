#pragma once
// The voice list as a MIDI-device description for an audio workstation: one XML
// text declaring the list twice, as a device with Chinese names and one with
// English names, each with a port, 16 channels and the banks "Preset", "Mega",
// "Exp" and "GM2"; every voice is a preset sending bank select and program change.
//
// The workstation reads the text as it stands, so the layout (blanks, CR LF, the
// fixed node IDs and GUIDs) is fixed. Object IDs are drawn at random above the
// fixed ones. Message thread only, like the export that uses it.
#include "device/DeviceVoiceTable.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

// A bank-select message after the filters: "B000" (MSB) or "B020" (LSB) and the byte.
struct MidiXmlKnownMessage
{
    int32_t id = -1;
    bool msb = true;
    std::string text;
};

// One voice.
struct MidiXmlPreset
{
    int32_t presetId = -1;
    int32_t combinedMessageId = -1;
    int32_t programMessageId = -1;
    juce::String name;
    int32_t msbMessageId = -1;
    int32_t lsbMessageId = -1;
    uint8_t program = 0;
};

// One voice group.
struct MidiXmlSubBank
{
    int32_t id = -1;
    juce::String name;
    std::vector<MidiXmlPreset> presets;
};

// A top bank; its "Off" preset has the bank's ID plus one.
struct MidiXmlBank
{
    int32_t id = -1;
    juce::String name;
    std::vector<MidiXmlSubBank> children;
};

struct MidiXmlDevice
{
    juce::String name;
    int32_t id = -1;
    bool identifierSetB = false;  // which fixed node IDs and GUIDs it is written with
    std::vector<MidiXmlBank> banks;
};

class MidiDeviceXmlWriter
{
public:
    // A millisecond reading with sub-millisecond resolution; it seeds the IDs.
    using Clock = std::function<double()>;

    static constexpr int32_t firstRandomId = 400000000;
    static constexpr int32_t randomIdSpan = 599999999;

    explicit MidiDeviceXmlWriter (Clock clock = {});

    // Empty devices (Chinese with set A, English with set B), no known messages, no IDs.
    void reset();

    // A fresh ID in [firstRandomId, firstRandomId + randomIdSpan), never one this
    // document already has: a taken candidate is drawn again from the same seed.
    int32_t newId();
    // The same for a top bank, whose ID plus one (its "Off" preset) must be free too;
    // both are kept as taken.
    int32_t newBankId();

    // The IDs drawn since the reset, in the order drawn.
    const std::vector<int32_t>& usedIds() const { return issued; }

    std::string toXml() const;

    MidiXmlDevice englishDevice, chineseDevice;
    std::vector<MidiXmlKnownMessage> knownMessages;

private:
    int32_t draw (bool withSuccessor);

    Clock clock;
    std::vector<int32_t> issued;
    std::unordered_set<int32_t> taken;
};

// Adds one top bank to each device from the groups' first voice lists; a group
// without voices gives no sub-bank.
void addMidiDeviceBank (MidiDeviceXmlWriter& writer, const juce::String& englishName,
                        const juce::String& chineseName, const VoiceCategoryList& groups);

// The fixed block of the three message filters the presets refer to.
void writeMidiMessageFilters (std::string& out);

// The whole document for a snapshot of the voice table: devices deviceName + "_CN"
// and + "_EN", banks Preset, Mega, Exp, GM2.
std::string buildMidiDeviceXml (MidiDeviceXmlWriter& writer, const VoiceTableLists& lists,
                                const juce::String& deviceName);

// A name as an attribute value: &, <, >, " as entities, tab, LF and CR as character
// references (so a reader keeps them), the other control characters XML forbids
// dropped, malformed UTF-8 as U+FFFD.
void appendXmlAttributeText (std::string& out, const juce::String& text);
