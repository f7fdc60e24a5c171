/*
 * Builds a voice's per-hand setup from its 66-byte record, serialises setup events to message
 * bytes, and keeps a hand's event list (clear, copy, append, look up). It also picks Chinese or
 * English names by language index. fillVoiceSetupEvents walks VoiceSetupEventIds and asks
 * eventData for each number's bytes. Any event whose data comes back empty is left out, and both
 * hands receive the same events in list order.
 */
#include "device/VoiceInfo.h"

#include "shared/LanguageManager.h"

#include <algorithm>

namespace
{
// Language index that selects the Chinese names; every other index selects English.
constexpr int chineseLanguage = 2;

int currentLanguage()
{
    return LanguageManager::getInstance()->getLanguage();
}

bool isTextEvent (uint32_t number)
{
    // Only the number's low byte is tested, so 0xF0 and 0xF1 in VoiceSetupEventIds count as text
    // events.
    return (number & 0xFF) >= 0xF0;
}
} // namespace

const std::array<uint32_t, 39> VoiceSetupEventIds {
    0x10, 0x11, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x30, 0x31, 0x32, 0x33, 0x34,
    0x35, 0x36, 0x37, 0xE0, 0x40, 0xE1, 0x41, 0xE2, 0xE3, 0xE4, 0xE5, 0x42, 0x43,
    0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0x70, 0x71, 0x72, 0xF0, 0xF1, 0x80, 0x81, 0x82,
};

std::vector<uint8_t> VoiceSetupEvent::toBytes() const
{
    // Example: event 0x71 with data {5} gives {0x71, 5}. Text event 0xF0 with data "Up" plus its
    // zero gives {0xF0, 3, 'U', 'p', 0}.
    std::vector<uint8_t> bytes { static_cast<uint8_t> (number & 0xFF) };
    if (isTextEvent (number))
    {
        // One length byte: a longer text would make the length disagree with the
        // bytes that follow, so the data stops at 255 bytes.
        const auto length = std::min<size_t> (data.size(), 255);
        bytes.push_back (static_cast<uint8_t> (length));
        bytes.insert (bytes.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t> (length));
        return bytes;
    }
    bytes.insert (bytes.end(), data.begin(), data.end());
    return bytes;
}

void VoiceSetupEvents::clear()
{
    // Resets the six setup bytes as well as the events, unlike assign.
    setup = clearedSetup;
    events.clear();
}

void VoiceSetupEvents::assign (const VoiceSetupEvents& other, bool replaceAll)
{
    if (replaceAll)
    {
        // The self check skips a needless copy when an event set is assigned to itself.
        if (&other != this)
            events = other.events;
        return;
    }
    // Only the first event in other with a matching number supplies the data. Events that other
    // lacks keep their old data.
    for (auto& event : events)
        if (const auto* source = other.find (event.number))
            event.data = source->data;
}

void VoiceSetupEvents::addBytes (uint32_t number, const std::vector<uint8_t>& bytes)
{
    for (auto& event : events)
    {
        if (event.number == number)
        {
            // Repeated calls with the same number build one event's data in arrival order instead
            // of adding a second event.
            event.data.insert (event.data.end(), bytes.begin(), bytes.end());
            return;
        }
    }
    events.push_back ({ number, bytes });
}

const VoiceSetupEvent* VoiceSetupEvents::find (uint32_t number) const
{
    // A linear search; the lists hold at most the 39 numbers of VoiceSetupEventIds when built by
    // fillVoiceSetupEvents.
    for (const auto& event : events)
        if (event.number == number)
            return &event;
    return nullptr;
}

juce::String VoiceNameRecord::displayName() const { return displayName (currentLanguage()); }

juce::String VoiceNameRecord::displayName (int languageIndex) const
{
    return languageIndex == chineseLanguage ? chineseName : englishName;
}

juce::String VoiceListName::displayName (const VoiceNameSet& names) { return displayName (names, currentLanguage()); }

juce::String VoiceListName::displayName (const VoiceNameSet& names, int languageIndex)
{
    return languageIndex == chineseLanguage ? names.chineseFull : names.englishFull;
}

juce::String voiceDisplayName (const VoiceNameSet& names) { return voiceDisplayName (names, currentLanguage()); }

juce::String voiceDisplayName (const VoiceNameSet& names, int languageIndex)
{
    return languageIndex == chineseLanguage ? names.chineseShort : names.englishShort;
}

namespace
{
// The data of one event number taken from a record; empty leaves the event out.
std::vector<uint8_t> eventData (uint32_t number, const VoiceRecord& r, const std::vector<std::string>& arpeggioNames,
                                const std::vector<std::string>& slicerNames)
{
    // Every record index used here is a fixed constant below 66, so these reads stay inside the
    // array.
    auto one = [&r] (int at) { return std::vector<uint8_t> { r[(size_t) at] }; };
    auto two = [&r] (int at) { return std::vector<uint8_t> { r[(size_t) at], r[(size_t) at + 1] }; };
    // An index past the name list gives empty data, which drops the event. A found name is sent
    // with its terminating zero byte.
    auto text = [] (const std::vector<std::string>& names, size_t index) {
        if (index >= names.size())
            return std::vector<uint8_t>();
        std::vector<uint8_t> bytes (names[index].begin(), names[index].end());
        bytes.push_back (0);
        return bytes;
    };

    switch (number)
    {
        case 0x10: return one (10);
        case 0x11: return one (11);
        // Consecutive numbers map to consecutive bytes: 0x20 reads byte 12 and 0x25 reads byte 17.
        // Likewise 0x30 to 0x33 read bytes 20 to 23.
        case 0x20: case 0x21: case 0x22: case 0x23: case 0x24: case 0x25:
            return one (12 + (int) (number - 0x20));
        case 0x30: case 0x31: case 0x32: case 0x33:
            return one (20 + (int) (number - 0x30));
        // The half-pedal value (byte 24) travels as 0x35, the pedal value (25) as 0x34.
        case 0x34: return one (25);
        case 0x35: return one (24);
        case 0x36: return one (26);
        case 0x37: return one (27);
        case 0x40: return one (28);
        case 0x41: return one (29);
        case 0xE0: return two (30);
        case 0xE1: return two (32);
        case 0xE2: return two (34);
        // The second byte is always zero here, unlike the other two-byte events.
        case 0xE3: return { r[40], 0 };
        case 0xE4: return two (36);
        case 0xE5: return two (38);
        case 0x42: return one (41);
        case 0x43: return one (52);
        case 0xE6: case 0xE7: case 0xE8: case 0xE9: case 0xEA:
            // Each number takes the next pair: 0xE6 reads bytes 42 and 43, 0xE8 reads 46 and 47,
            // and 0xEA reads 50 and 51.
            return two (42 + 2 * (int) (number - 0xE6));
        // Two flags are packed into one byte: bit 0 from byte 60 and bit 2 from byte 63. With both
        // non-zero the value is 5; with only byte 63 set it is 4.
        case 0x70: return { static_cast<uint8_t> ((r[60] != 0 ? 1 : 0) + (r[63] != 0 ? 4 : 0)) };
        case 0x71: return one (61);
        case 0x72: return one (62);
        // The arpeggio index is a little-endian 16-bit value in bytes 58 and 59. For example, 0x01
        // and 0x00 select the second name.
        case 0xF0: return text (arpeggioNames, (size_t) (r[58] | (r[59] << 8)));
        case 0xF1: return text (slicerNames, r[64]);
        case 0x80: return one (53);
        case 0x81: return one (54);
        case 0x82: return one (55);
        // Every number in VoiceSetupEventIds has a case above, so only the two text events can
        // come back empty.
        default: return {};
    }
}
} // namespace

void fillVoiceSetupEvents (VoiceInfo& voice, const VoiceRecord& record, const std::vector<std::string>& arpeggioNames,
                           const std::vector<std::string>& slicerNames)
{
    voice.rightSetup.clear();
    voice.leftSetup.clear();
    // The hands differ only in the octave byte: 18 for the right hand and 19 for the left. Setup
    // byte 1 is always written as zero.
    voice.rightSetup.setup = { record[6], 0, record[18], record[7], record[8], record[9] };
    voice.leftSetup.setup = { record[6], 0, record[19], record[7], record[8], record[9] };

    for (const auto number : VoiceSetupEventIds)
    {
        // eventData is called once per number, and the one result serves both hands: the right
        // hand takes a copy and the left hand takes the original.
        auto data = eventData (number, record, arpeggioNames, slicerNames);
        if (data.empty())
            continue;
        voice.rightSetup.events.push_back ({ number, data });
        voice.leftSetup.events.push_back ({ number, std::move (data) });
    }
}
