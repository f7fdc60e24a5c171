// The voice-list exports, built from a voice table and a device name as a
// linked keyboard hands them over.
#include "drivers/FuzzDrivers.h"

#include "device/DeviceVoiceTable.h"
#include "platform/CodePage.h"
#include "voice/select/core/InstrumentDefinitionExport.h"
#include "voice/select/core/MidiDeviceXmlWriter.h"

#include "device/VoiceTableBuilders.h"
#include "voice/select/core/ExportTables.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace hvfuzz
{
namespace
{
// Compares only the first prefix.size() characters, so a string shorter than the prefix fails
// instead of throwing.
bool startsWith (const std::string& s, const std::string& prefix) { return s.compare (0, prefix.size(), prefix) == 0; }

// A name of the line-based texts: no control character, no bracket.
bool isLineName (const std::string& s)
{
    // Tests bytes one at a time, so UTF-8 bytes of 0x80 and above pass. Only C0 controls, DEL and
    // the two brackets reject a name, and an empty name passes.
    for (const auto c : s)
        if ((unsigned char) c < 0x20 || c == 0x7F || c == '[' || c == ']')
            return false;
    return true;
}

// Reads a decimal number of at most `digits` digits from s at `at`; -1 when none.
long readNumber (const std::string& s, size_t& at, size_t digits = 5)
{
    const auto start = at;
    // Stops at the first non-digit or after `digits` characters and leaves `at` just past the last
    // digit read, so callers continue matching from there.
    while (at < s.size() && at - start < digits && s[at] >= '0' && s[at] <= '9')
        ++at;
    // Rejects no digits and leading zeros: "007" gives -1, while "0" alone gives 0. With the
    // default of five digits the largest value is 99999, which std::stol always holds.
    if (at == start || (s[start] == '0' && at - start > 1))
        return -1;
    return std::stol (s.substr (start, at - start));
}

// A number up to max at `at`, then exactly tail.
bool numberThen (const std::string& s, size_t at, long max, const std::string& tail)
{
    const auto n = readNumber (s, at);
    // The tail must run to the end of the string, so "12]x" fails for the tail "]".
    return n >= 0 && n <= max && s.compare (at, std::string::npos, tail) == 0;
}

bool isInstrumentDefinitionLine (const std::string& line, const std::string& d)
{
    static const std::string separator = "; " + std::string (70, '-');
    if (line.empty() || line == separator || line == ".Patch Names" || line == ".Instrument Definitions"
        || line == "[" + d + "]" || line == "[" + d + " GM2]")
        return true;
    for (const std::string word : { " Bank #", " GM Bank " })
    {
        // The number starts right after "[" + d + word. For d "Key" and " Bank #", the line "[Key
        // Bank #3]" reads 3 at offset 11.
        if (startsWith (line, "[" + d + word) && numberThen (line, d.size() + word.size() + 1, 16383, "]"))
            return true;
        size_t at = 6;
        const auto n = startsWith (line, "Patch[") ? readNumber (line, at) : -1;
        // The Patch index must be repeated at the end: "Patch[5]=Key Bank #5" passes, but
        // "Patch[5]=Key Bank #6" does not.
        if (n >= 0 && n <= 16383 && line.compare (at, std::string::npos, "]=" + d + word + std::to_string (n)) == 0)
            return true;
    }
    // A patch line: program "=[" prefix number "] " name.
    size_t at = 0;
    // Programs have at most three digits and must lie in 0 to 255. "12=[KVD-300] Grand" reads 12,
    // skips "KVD-", reads 300, then checks "Grand" as a line name.
    const auto program = readNumber (line, at, 3);
    if (program < 0 || program > 255 || line.compare (at, 2, "=[") != 0)
        return false;
    at += 2;
    // Each prefix may be skipped once, in list order, so "KVD-EXP-5" skips both prefixes. A line
    // with no prefix is also accepted.
    for (const char* prefix : { "KVD-", "EXP-", "GM-" })
        if (startsWith (line.substr (at), prefix))
            at += std::strlen (prefix);
    const auto number = readNumber (line, at);
    return number >= 0 && number <= 65535 && line.compare (at, 2, "] ") == 0 && isLineName (line.substr (at + 2));
}

bool isPatchNameScriptLine (const std::string& line, const std::string& d)
{
    // The lines allowed verbatim; the empty string admits blank lines.
    static const std::vector<std::string> fixed { "[cubase parse file]", "[parser version 0001]", "[comment]", "",
                                                  "[device manufacturer]\tTIRVOS", "[script version] Version 1.00",
                                                  "[define patchnames]", "[mode]\tPreset Patches",
                                                  "[mode]\tMega Patches", "[mode]\tExp Patches", "[end]" };
    if (std::find (fixed.begin(), fixed.end(), line) != fixed.end() || line == "[device name]\t" + d
        || line == "[script name]\t" + d)
        return true;
    if (startsWith (line, "[g1]\t\t"))
        return isLineName (line.substr (6));
    if (! startsWith (line, "[p2,"))
        return false;
    size_t at = 4;
    // A patch line carries three numbers from 0 to 255, the first two followed by commas and the
    // last by "]", as in "[p2,0,121,5]". Three tabs and a line name follow.
    for (int i = 0; i < 3; ++i)
    {
        const auto byte = readNumber (line, at, 3);
        if (byte < 0 || byte > 255 || at >= line.size() || line[at] != (i < 2 ? ',' : ']'))
            return false;
        ++at;
    }
    return line.compare (at, 3, "\t\t\t") == 0 && isLineName (line.substr (at + 3));
}

// What a reader of the document sees of a name: the characters XML allows.
juce::String xmlVisible (const juce::String& name)
{
    // Keeps U+0020 and above plus tab, newline and carriage return, and drops U+FFFE and U+FFFF,
    // so expected names match what the parsed document can hold.
    juce::String visible;
    for (const auto c : name)
        if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r')
            if (c != 0xFFFE && c != 0xFFFF)
                visible << juce::String::charToString (c);
    return visible;
}

// The names of the voice presets of a device in document order (the banks'
// "Off" presets left out): presets of a bank inside a bank.
std::vector<juce::String> voicePresetNames (const juce::XmlElement& device)
{
    std::vector<juce::String> names;
    // banksAround counts the PSoundscriptBank elements enclosing e. A preset counts only when at
    // least two enclose it, and its name is the value attribute of its first child.
    std::function<void (const juce::XmlElement&, int)> walk = [&] (const juce::XmlElement& e, int banksAround) {
        const bool bank = e.getStringAttribute ("class") == "PSoundscriptBank";
        if (e.getStringAttribute ("class") == "PMidiPreset" && banksAround >= 2 && e.getChildElement (0) != nullptr)
            names.push_back (e.getChildElement (0)->getStringAttribute ("value"));
        for (auto* child : e.getChildIterator())
            walk (*child, banksAround + (bank ? 1 : 0));
    };
    walk (device, 0);
    return names;
}

std::vector<juce::String> expectedPresetNames (const VoiceTableLists& lists, bool chinese)
{
    std::vector<juce::String> names;
    // Names are compared element by element, so the order of these four lists, and of groups and
    // voices within them, must match the order in which the writer emits presets.
    for (const auto* groups : { &lists.presetCategories, &lists.megaCategories, &lists.expansionCategories,
                                &lists.gm2Categories })
        for (const auto& group : *groups)
            for (const auto& voice : group.voices)
                names.push_back (xmlVisible (chinese ? voice->names.chineseFull : voice->names.englishFull));
    return names;
}

void checkMidiDeviceXml (const std::string& text, const VoiceTableLists& lists)
{
    // Checked on the raw text before parsing, so a trailing line end or space fails.
    require (text.size() >= 14 && text.compare (text.size() - 14, 14, "</MidiDevices>") == 0,
             "the document ends with its closing tag and no line end");
    const auto document = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
    require (document != nullptr, "the MIDI-device document parses");
    // Returning here keeps the lookups below away from a null document, whatever require does on
    // failure.
    if (document == nullptr)
        return;
    const auto* devices = document->getChildByName ("list");
    require (devices != nullptr && devices->getNumChildElements() == 2, "two devices");
    if (devices == nullptr || devices->getNumChildElements() != 2)
        return;
    // Child 0 must carry the Chinese full names and child 1 the English ones.
    require (voicePresetNames (*devices->getChildElement (0)) == expectedPresetNames (lists, true),
             "the Chinese device has one preset per voice, named as the voice");
    require (voicePresetNames (*devices->getChildElement (1)) == expectedPresetNames (lists, false),
             "the English device has one preset per voice, named as the voice");
}

void checkLines (const std::string& text, const std::string& device, bool (*allowed) (const std::string&, const std::string&),
                 const char* what)
{
    // Each CRLF-separated line must hold no stray CR or LF and must pass the format check against
    // the device name in its exportLineName form.
    for (const auto& line : exporttest::crlfLines (text))
        require (line.find_first_of ("\r\n") == std::string::npos && allowed (line, device), what);
}

// The small set of the voice_table seeds with names that would break the texts.
Bytes hostileNameTable()
{
    // Replaces the first block with names that hold brackets, CR/LF, tabs, XML special characters
    // and a control byte.
    auto blocks = vtb::smallNameBlocks (false);
    blocks[0] = vtb::block ({ "PresetFull", { "Keys]", "Pads\r\n[g1]" }, { { 2, 0 }, { 1, 2 } },
                              { "Grand\t[1]", "A&B<\"C\">", "Pad\r\n[end]\x01" }, { { 1, 2, 3 }, { 4, 5, 6 } } });
    return vtb::blockTable ("VoiceName", blocks);
}
} // namespace

// Six parts: the five of the voice_table target, then the device name.
bool runVoiceListExports (const uint8_t* data, size_t size)
{
    const auto parts = splitParts (data, size, 6);
    DeviceVoiceTable table;
    // An input whose table fails to load returns false before any export runs.
    if (! table.load (parts[0], parts[1], parts[2], parts[3], parts[4]))
        return false;
    const auto lists = table.getLists();
    // The raw bytes are sanitised as UTF-8 before they become a juce::String.
    const auto name = sanitiseUtf8 (std::string (parts[5].begin(), parts[5].end()));
    const auto deviceName = juce::String::fromUTF8 (name.data(), (int) name.size());

    MidiDeviceXmlWriter writer ([] { return 1000.0; });
    checkMidiDeviceXml (buildMidiDeviceXml (writer, *lists, deviceName), *lists);

    // Lines are matched against the device name as exportLineName renders it, because that form is
    // what the line texts carry.
    const auto device = exportLineName (deviceName);
    for (const bool chinese : { false, true })
    {
        checkLines (buildInstrumentDefinition (*lists, deviceName, chinese), device, isInstrumentDefinitionLine,
                    "every instrument-definition line has a layout the format allows");
        const auto script = buildPatchNameScript (*lists, deviceName, chinese);
        // The script must end exactly in "[end]", with no line end after it.
        require (script.size() >= 5 && script.compare (script.size() - 5, 5, "[end]") == 0, "the script ends with [end]");
        checkLines (script, device, isPatchNameScriptLine, "every script line has a layout the format allows");
    }
    // Run in both modes; their results are discarded and not checked here.
    exportNamesOutsideCodePages (*lists, deviceName, false);
    exportNamesOutsideCodePages (*lists, deviceName, true);
    return true;
}

std::vector<Bytes> voiceListExportsSeeds()
{
    // Three seeds: a plain set with device "Key", one with an expansion record, its name table and
    // an empty device name, and one with hostile names in both the table and the device.
    const auto set = vtb::smallSet();
    const auto pack = vtb::expansionInfo ({ vtb::record (0, 121, 10, 0) });
    const auto packNames = vtb::blockTable ("ExFileName", { vtb::block ({ "PresetShort", { "Pack" }, { { 1, 0 } },
                                                                          { "Pack Grand" }, {} }) });
    const std::string hostileDevice = "Dev]\r\n[x] & <\"y\">";
    return {
        joinParts ({ set.info, set.english, set.chinese, {}, {}, Bytes { 'K', 'e', 'y' } }),
        joinParts ({ set.info, set.english, set.chinese, pack, packNames, {} }),
        joinParts ({ set.info, hostileNameTable(), set.chinese, {}, {}, Bytes (hostileDevice.begin(), hostileDevice.end()) }),
    };
}
} // namespace hvfuzz
