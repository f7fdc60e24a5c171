#pragma once
// One voice of the keyboard's voice list and the categories that hold voices.
//
// Voices are shared (const) between the voice table, the pickers and the
// documents that keep a chosen voice; a table replaced by a download never
// changes a voice that someone still holds.
#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The 66-byte record of one voice in the voice-info tables; the same layout as a
// voice's common settings.
using VoiceRecord = std::array<uint8_t, 66>;

// Bank select MSB, LSB and program of a voice. Ordered by program, then MSB,
// then LSB.
struct VoiceKey
{
    uint8_t msb = 0;
    uint8_t lsb = 0;
    uint8_t program = 0;

    int bankNumber() const { return msb * 128 + lsb; }

    // Files made for General MIDI 2 and XG instruments put drum kits in the
    // banks MSB 126 and 127 (LSB 0); this keyboard keeps its kits in MSB 120,
    // LSB 0, where the tidy-up of style files moves them too. The same
    // program in the keyboard's bank of kits for such a key, else the key.
    VoiceKey inKeyboardKitBank() const
    {
        if ((msb == 126 || msb == 127) && lsb == 0)
            return { 120, 0, program };
        return *this;
    }

    bool operator== (const VoiceKey& other) const
    {
        return msb == other.msb && lsb == other.lsb && program == other.program;
    }
    bool operator!= (const VoiceKey& other) const { return ! (*this == other); }
    bool operator< (const VoiceKey& other) const
    {
        if (program != other.program)
            return program < other.program;
        if (msb != other.msb)
            return msb < other.msb;
        return lsb < other.lsb;
    }
};

// One numbered setup event with its data bytes.
struct VoiceSetupEvent
{
    uint32_t number = 0;
    std::vector<uint8_t> data;

    // The event as message bytes: the number's low byte, a length byte for the
    // text events (0xF0 and up), then the data.
    std::vector<uint8_t> toBytes() const;

    bool operator== (const VoiceSetupEvent& other) const { return number == other.number && data == other.data; }
};

// The setup of one hand: six setup bytes (volume, flag, octave, reverb, chorus,
// pan) and the ordered events. Also holds a one-touch-setting part's voice
// settings in the style editor.
class VoiceSetupEvents
{
public:
    static constexpr std::array<uint8_t, 6> clearedSetup { 0, 0, 0, 0, 0, 0x40 };

    std::array<uint8_t, 6> setup = clearedSetup;
    std::vector<VoiceSetupEvent> events;

    void clear();
    // replaceAll: the events become copies of other's. Otherwise only the data of
    // events that other also has are replaced; nothing is added or removed. The
    // setup bytes are not touched.
    void assign (const VoiceSetupEvents& other, bool replaceAll);
    // Appends to the first event with that number, or adds a new event.
    void addBytes (uint32_t number, const std::vector<uint8_t>& bytes);
    // The first event with that number, or nullptr.
    const VoiceSetupEvent* find (uint32_t number) const;

    bool operator== (const VoiceSetupEvents& other) const
    {
        return setup == other.setup && events == other.events;
    }
};

// The four names of a voice (UTF-8). An expansion voice has one text in all four.
struct VoiceNameSet
{
    juce::String englishFull;
    juce::String englishShort;
    juce::String chineseFull;
    juce::String chineseShort;
};

struct VoiceInfo
{
    VoiceNameSet names;
    uint8_t bankMsb = 0;
    uint8_t bankLsb = 0;
    uint8_t program = 0;
    uint16_t id = 0;        // index within its bank
    uint32_t typeCode = 0;  // what the pickers filter on; drumKitType for a kit
    VoiceSetupEvents rightSetup;
    VoiceSetupEvents leftSetup;
    uint8_t flag = 0;

    // The voice-type code of a drum kit; the pickers offer these for drum parts.
    static constexpr uint32_t drumKitType = 2;

    VoiceKey key() const { return { bankMsb, bankLsb, program }; }
    bool isDrumKit() const { return typeCode == drumKitType; }
};

using VoiceInfoPtr = std::shared_ptr<const VoiceInfo>;

// One category of a bank.
struct VoiceNameRecord
{
    juce::String englishName;
    juce::String chineseName;
    std::vector<VoiceInfoPtr> voices;
    // Filled by nothing in this program; the lookups and the picker handle it empty.
    std::vector<VoiceInfoPtr> alternateVoices;

    // Chinese for language index 2, English otherwise; the first form asks the
    // language manager for the current index.
    juce::String displayName() const;
    juce::String displayName (int languageIndex) const;
};

using VoiceCategoryList = std::vector<VoiceNameRecord>;

// Full names in the interface language.
struct VoiceListName
{
    static juce::String displayName (const VoiceNameSet& names);
    static juce::String displayName (const VoiceNameSet& names, int languageIndex);
};

// Short names in the interface language.
juce::String voiceDisplayName (const VoiceNameSet& names);
juce::String voiceDisplayName (const VoiceNameSet& names, int languageIndex);

// The event numbers of a voice's setup, in the order the events are built.
extern const std::array<uint32_t, 39> VoiceSetupEventIds;

// Fills both setup sets of a voice from its 66-byte record. An arpeggio or slicer
// index without a name leaves that event out.
void fillVoiceSetupEvents (VoiceInfo& voice, const VoiceRecord& record,
                           const std::vector<std::string>& arpeggioNames,
                           const std::vector<std::string>& slicerNames);
