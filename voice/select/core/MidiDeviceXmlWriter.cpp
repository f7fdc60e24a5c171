/*
 * Writes the MIDI device XML for the voice lists: a Chinese-named and an English-named device.
 * Each device has one bank per voice list, a sub-bank per group and a preset per voice.
 * buildMidiDeviceXml resets the writer, draws the device IDs, adds four banks through
 * addMidiDeviceBank and renders with toXml. Every node ID comes from draw, which keeps a set of
 * taken values so no two nodes share one. Presets name their bank-select messages by ID, and toXml
 * writes those messages after the fixed message filters, which each message names as its creator.
 */
#include "voice/select/core/MidiDeviceXmlWriter.h"

#include "platform/CodePage.h"

#include <array>
#include <cstdio>

namespace
{
// Every line ends with CR LF, including those written by writeMidiMessageFilters.
constexpr const char* lineEnd = "\r\n";

// A node whose ID and GUID are the same in every export.
struct FixedNode
{
    int32_t id;
    const char* guid;
};

// The fixed node IDs and GUIDs of one device: port, 16 channels, device.
struct IdentifierSet
{
    FixedNode port;
    std::array<FixedNode, 16> channels;
    const char* deviceGuid;
};

    // Used by the Chinese device. reset marks the English device for setB, so the two devices
    // never share a port or channel node.
    const IdentifierSet setA {
        { 343161944, "DA06E09F1283474DA37D1FCDE63537C6" },
        { {
            { 343162368, "E9A3B51CCC79475685C790C50C2D1185" },
            { 343157704, "160BCA61D3EF45DA88ADD88B51116BEC" },
            { 343158128, "9EDF1691E56E4CB09DCEBB044BA58308" },
            { 343154736, "2A1911FBEE5D4F24867DBF73BD6D8C6F" },
            { 343155584, "35570A704288447F9C9639D0AA3093AE" },
            { 343156008, "03414BFFC97D4DA79AD2577E588588FD" },
            { 343158552, "00D20825C0264C3D8723C5F5159D6D19" },
            { 343156432, "E92B3C5370444AEE923CC8F968DF5C8A" },
            { 343158976, "D6BBC52F60684C088E709F500D3275F1" },
            { 343159400, "92FF1FB88636436388617696BFED7D66" },
            { 343160248, "D369DB3379A04F14A5E833F39FDAE420" },
            { 343222008, "9C0D07253C134ABA8F263865DCEB482E" },
            { 343221584, "51793EAB881F4B2082BAC8CAF2EB16DD" },
            { 343227944, "5B80793A4C004BA7B2D6A30028959E10" },
            { 343222432, "AD1F335121B74E4386A0709C25778FFF" },
            { 343221160, "69EB2824C77C4CA9A3D794081C08892B" },
        } },
        "BAEB80D1B5114733A021A447E5D2BC31",
    };
    const IdentifierSet setB {
        { 343225824, "084D7827B7F24340B10188691F41E73E" },
        { {
            { 343223280, "54DFC49EF4EC46288E71A8B26BBF2091" },
            { 343222856, "A9E64DFEA37345A69C15E0FC0BC94A12" },
            { 343225400, "F2267061F29842059614987DF634CB5D" },
            { 343223704, "071915B7F03347388DF72C55A20B9E30" },
            { 343224128, "A4FD251DDDDE4B328501513AA46FB4A3" },
            { 343224976, "F87E5446A2A94405A1265B4BF99FF815" },
            { 343224552, "47C2323A0C9D4BF290E90550C58B7704" },
            { 343226248, "4A6D6443F1284CBE95CD8BC54BD3EAC0" },
            { 343226672, "4D383FA953A54791BFA14DF0D1903F68" },
            { 343227096, "6384741E579F484A9F51A418ABAE171F" },
            { 343220312, "CBE51F53467348B7946C553532307DD8" },
            { 343227520, "0D2140E0F009435093D56FCFC2382130" },
            { 343220736, "259828232535469B891E892223DA1D0B" },
            { 343159824, "BE10E3E463564DB2844972F289D24EA6" },
            { 343160672, "66982859B3C84EB2BC3904A35F6AF20D" },
            { 343156856, "FB93A252ADDC473B800B5EA8297CC940" },
        } },
        "6AF73D3120384CAE939E54F1F7EBBE6C",
    };
// Written as is by writeMidiMessageFilters, between the device list and the known messages. The
// Creator references of presets and known messages point at filters in this block.
const char* const messageFilterLines[] = {
    R"(<obj class = "MidiStandardMessageFilter" ID = "112434512">)",
    R"(<string name = "Info" value = "Bank Select 14 Bit" wide = "true" />)",
    R"(<int name = "Tag" value = "-1" />)",
    R"(<obj class = "MidiCombinedMessageFilter" name = "Filter" ID = "112568136">)",
    R"(<list name = "Values" type = "obj">)",
    R"(<obj class = "MidiMultiOccuranceValue" ID = "111985088">)",
    R"(<int name = "Type" value = "0" />)",
    R"(<obj class = "MidiSimpleValue" name = "Value1" ID = "27397484">)",
    R"(<int name = "Type" value = "0" />)",
    R"(<int name = "Tag" value = "0" />)",
    R"(<int name = "Bits" value = "4" />)",
    R"(<int name = "BitsPerByte" value = "4" />)",
    R"(<list name = "Pos" type = "int">)",
    R"(<item value = "0" />)",
    R"(<item value = "-1" />)",
    R"(<item value = "-1" />)",
    R"(<item value = "-1" />)",
    R"(</list>)",
    R"(<string name = "UserName" value = "" wide = "true" />)",
    R"(</obj>)",
    R"(<obj name = "Value2" ID = "27397484" />)",
    R"(</obj>)",
    R"(<obj class = "MidiCombinedValue" ID = "27396948">)",
    R"(<int name = "Type" value = "256" />)",
    R"(<int name = "Tag" value = "10" />)",
    R"(<obj class = "MidiSimpleValue" name = "Value1" ID = "27397332">)",
    R"(<int name = "Type" value = "256" />)",
    R"(<int name = "Tag" value = "9" />)",
    R"(<int name = "Bits" value = "7" />)",
    R"(<int name = "BitsPerByte" value = "7" />)",
    R"(<list name = "Pos" type = "int">)",
    R"(<item value = "2" />)",
    R"(<item value = "-1" />)",
    R"(<item value = "-1" />)",
    R"(<item value = "-1" />)",
    R"(</list>)",
    R"(<string name = "UserName" value = "" wide = "true" />)",
    R"(</obj>)",
    R"(<obj name = "Value2" ID = "27397332" />)",
    R"(</obj>)",
    R"(</list>)",
    R"(<int name = "Type" value = "0" />)",
    R"(<obj class = "MidiStandardMessageFilter" name = "Filter1" ID = "112428032">)",
    R"(<string name = "Info" value = "CC: BankSelect MSB" wide = "true" />)",
    R"(<int name = "Tag" value = "-1" />)",
    R"(<obj class = "MidiSimpleMessageFilter" name = "Filter" ID = "112551376">)",
    R"(<list name = "Values" type = "obj">)",
    R"(<item value = "27397484" />)",
    R"(<item value = "27397332" />)",
    R"(</list>)",
    R"(<bin name = "Mask">)",
    R"(B0F000FF0080)",
    R"(</bin>)",
    R"(</obj>)",
    R"(</obj>)",
    R"(<obj class = "MidiStandardMessageFilter" name = "Filter2" ID = "112428848">)",
    R"(<string name = "Info" value = "CC: BankSelect LSB" wide = "true" />)",
    R"(<int name = "Tag" value = "-1" />)",
    R"(<obj class = "MidiSimpleMessageFilter" name = "Filter" ID = "112555256">)",
    R"(<list name = "Values" type = "obj">)",
    R"(<item value = "27397484" />)",
    R"(<item value = "27397332" />)",
    R"(</list>)",
    R"(<bin name = "Mask">)",
    R"(B0F020FF0080)",
    R"(</bin>)",
    R"(</obj>)",
    R"(</obj>)",
    R"(</obj>)",
    R"(</obj>)",
    R"(<obj class = "MidiStandardMessageFilter" ID = "112428416">)",
    R"(<string name = "Info" value = "Program Change" wide = "true" />)",
    R"(<int name = "Tag" value = "-1" />)",
    R"(<obj class = "MidiSimpleMessageFilter" name = "Filter" ID = "112544496">)",
    R"(<list name = "Values" type = "obj">)",
    R"(<item value = "27397484" />)",
    R"(<obj class = "MidiSimpleValue" ID = "27397668">)",
    R"(<int name = "Type" value = "256" />)",
    R"(<int name = "Tag" value = "5" />)",
    R"(<int name = "Bits" value = "7" />)",
    R"(<int name = "BitsPerByte" value = "7" />)",
    R"(<list name = "Pos" type = "int">)",
    R"(<item value = "1" />)",
    R"(<item value = "-1" />)",
    R"(<item value = "-1" />)",
    R"(<item value = "-1" />)",
    R"(</list>)",
    R"(<string name = "UserName" value = "" wide = "true" />)",
    R"(</obj>)",
    R"(</list>)",
    R"(<bin name = "Mask">)",
    R"(C0F00080)",
    R"(</bin>)",
    R"(</obj>)",
    R"(</obj>)",
};

// These equal the filter IDs in messageFilterLines: the combined bank-select filter, its MSB and
// LSB parts, and the program-change filter. Changing one side alone breaks the Creator references.
constexpr int32_t bankSelectFilterId = 112434512;
constexpr int32_t msbFilterId = 112428032;
constexpr int32_t lsbFilterId = 112428848;
constexpr int32_t programFilterId = 112428416;

// Appends the pieces and CR LF; numbers in decimal.
class Lines
{
public:
    // Holds a reference, so the string must outlive it. Each call appends at once and returns the
    // object, so a line is built as a chain ending in end().
    explicit Lines (std::string& text) : out (text) {}

    // Raw text with no escaping, so it is used only for fixed markup, GUIDs and generated text
    // such as "Channel 3"; names go through name().
    Lines& operator() (std::string_view piece)
    {
        out.append (piece);
        return *this;
    }
    Lines& operator() (int32_t number)
    {
        out.append (std::to_string (number));
        return *this;
    }
    Lines& name (const juce::String& text)
    {
        appendXmlAttributeText (out, text);
        return *this;
    }
    void end() { out.append (lineEnd); }
    void line (std::string_view whole)
    {
        out.append (whole);
        end();
    }

private:
    std::string& out;
};

// Two lower-case hex digits of the low byte, since precision 2 pads a single digit: 5 gives "05",
// and 300 gives 300 & 0xFF = 44, "2c".
std::string hexByte (unsigned value)
{
    char buffer[8];
    std::snprintf (buffer, sizeof (buffer), "%.2x", value & 0xFFu);
    return buffer;
}

// A preset sends two messages. The first is the combined bank select, whose parts are the known
// messages msbMessageId and lsbMessageId, written later by toXml. The second is a program change
// held inline.
void writePreset (Lines& l, const MidiXmlPreset& preset)
{
    l (R"(<obj class="PMidiPreset" ID=")") (preset.presetId) (R"(">)").end();
    l (R"(<string name = "Name" value = ")").name (preset.name) (R"(" wide = "true" />)").end();
    l.line (R"(<int name = "CountMsgs" value = "2" />)");
    l.line (R"(<list name = "Messages" type = "obj">)");
    l (R"(<obj class = "MidiCombinedKnownMessage" ID = ")") (preset.combinedMessageId) (R"(">)").end();
    l (R"(<obj name = "Creator" ID = ")") (bankSelectFilterId) (R"(" />)").end();
    l (R"(<obj name = "Message1" ID = ")") (preset.msbMessageId) (R"(" /> )").end();
    l (R"(<obj name = "Message2" ID = ")") (preset.lsbMessageId) (R"(" />)").end();
    l.line (R"( </obj>)");
    l (R"(<obj class = "MidiSimpleKnownMessage" ID = ")") (preset.programMessageId) (R"(">)").end();
    l (R"(<obj name = "Creator" ID = ")") (programFilterId) (R"(" />)").end();
    l.line (R"(<bin name = "Message">)");
    // Program 5 gives "C005"; the 0x7F mask turns 133 into "05" as well.
    l ("C0") (hexByte (preset.program & 0x7Fu)).end();
    l.line (R"(</bin>)");
    l.line (R"(</obj>)");
    l.line (R"(</list>)");
    l.line (R"(</obj>)");
}

void writeSubBank (Lines& l, const MidiXmlSubBank& subBank)
{
    l (R"(<obj class="PSoundscriptBank" ID=")") (subBank.id) (R"(">)").end();
    l (R"(<string name = "PresetBankName" value = ")").name (subBank.name) (R"("  wide="true" />)").end();
    l (R"(<string name = "IDString" value = ")").name (subBank.name) (R"(" wide="true" />)").end();
    l.line (R"(<list name="Presets" type="obj">)");
    for (const auto& preset : subBank.presets)
        writePreset (l, preset);
    l.line (R"(</list>)");
    l.line (R"(</obj>)");
}

// A top bank lists its groups as children, then one preset of its own named Off that sends
// nothing. That preset takes bank.id + 1, the ID newBankId reserved along with the bank.
void writeTopBank (Lines& l, const MidiXmlBank& bank)
{
    l (R"(<obj class="PSoundscriptBank" ID=")") (bank.id) (R"(">)").end();
    l (R"(<string name = "PresetBankName" value = ")").name (bank.name) (R"(" wide="true" />)").end();
    l (R"(<string name = "IDString" value = ")").name (bank.name) (R"("  wide="true" />)").end();
    l.line (R"(<list name = "Children" type = "obj">)");
    for (const auto& child : bank.children)
        writeSubBank (l, child);
    l.line (R"(</list><list name="Presets" type="obj">)");
    l (R"(<obj class = "PMidiPreset" ID = ")") (bank.id + 1) (R"(">)").end();
    l.line (R"(<string name = "Name" value = "Off" wide = "true" />)");
    l.line (R"(<int name = "CountMsgs" value = "0" />)");
    l.line (R"(</obj>)");
    l.line (R"(</list>)");
    l.line (R"(</obj>)");
}

// The class IDs every node lists after its own GUID.
void writeClassIds (Lines& l, const char* guid)
{
    l.line (R"(<int name = "NumberClassIDs" value = "3" />)");
    l.line (R"(<list name = "ClassIDs" type = "string">)");
    l (R"(<item value = ")") (guid) (R"(" />)").end();
    l.line (R"(<item value = "AB9705CD467B4D7A946C8860C504F492" />)");
    l.line (R"(<item value = "CA1729D088FC4857937F78CC37D45B48" />)");
    l.line (R"(</list>)");
}

// channel runs 1 to 16; DefChannel is written zero-based, so channel 1 gives 0.
void writeChannel (Lines& l, int channel, const FixedNode& node, const MidiXmlBank* firstBank)
{
    const auto text = "Channel " + std::to_string (channel);
    l (R"(<obj class = "PMidiDeviceNode" ID = ")") (node.id) (R"(">)").end();
    l (R"(<string name = "DeviceNode Name" value = ")") (text) (R"(" wide = "true" />)").end();
    l.line (R"(<string name = "ClassName" value = "MidiDeviceNode" />)");
    l (R"(<string name = "IDString" value = ")") (text) (R"(" />)").end();
    l.line (R"(<int name = "NodeFlags" value = "0" />)");
    writeClassIds (l, node.guid);
    l (R"(<int name = "DefChannel" value = ")") (channel - 1) (R"(" />)").end();
    l.line (R"(<int name = "NumberParameters" value = "0" />)");
    l.line (R"(<int name = "NumberVariableStates" value = "0" />)");
    l.line (R"(<int name = "IsChannelNode" value = "1" />)");
    // When the device has no banks, every channel, channel 1 included, lists -1.
    l.line (R"(<list name = "Banks" type = "obj">)");
    // The first channel holds the first bank; the others refer to it.
    if (firstBank != nullptr && channel == 1)
        writeTopBank (l, *firstBank);
    else
        l (R"(<item value = ")") (firstBank != nullptr ? firstBank->id : -1) (R"(" />)").end();
    l.line (R"(</list>)");
    l (R"(<string name = "UniqueID" value = ")") (node.guid) (R"(" />)").end();
    l.line (R"(<int name = "IsPortRoot" value = "0" />)");
    l.line (R"(<int name = "NumberVariables" value = "0" />)");
    l.line (R"(</obj>)");
}

// The tree is the device, one port node and sixteen channel nodes under it. The first bank is
// written whole inside channel 1; the device's own bank list names it by ID and then writes the
// other banks whole, so each bank appears in full exactly once.
void writeDevice (Lines& l, const MidiXmlDevice& device)
{
    const auto& set = device.identifierSetB ? setB : setA;
    const auto* firstBank = device.banks.empty() ? nullptr : &device.banks.front();

    l (R"(<obj class = "PMidiParameterDevice" ID = ")") (device.id) (R"(">)").end();
    l (R"(<string name = "DeviceNode Name" value = ")").name (device.name) (R"(" wide = "true" />)").end();
    l.line (R"(<string name = "ClassName" value = "" wide = "true" />)");
    l (R"(<string name = "IDString" value = ")").name (device.name) (R"(" />)").end();
    l.line (R"(<list name = "Children" type = "obj">)");
    l (R"(<obj class = "PMidiDeviceNode" ID = ")") (set.port.id) (R"(">)").end();
    l (R"(<string name = "DeviceNode Name" value = ")").name (device.name) (R"(" wide = "true" />)").end();
    l.line (R"(<string name = "ClassName" value = "MidiDeviceNode" />)");
    l (R"(<string name = "IDString" value = ")").name (device.name) (R"(" />)").end();
    l.line (R"(<list name = "Children" type = "obj">)");

    for (int channel = 1; channel <= 16; ++channel)
        writeChannel (l, channel, set.channels[(size_t) channel - 1], firstBank);

    l.line (R"(</list>)");
    l.line (R"(<int name = "NodeFlags" value = "0" />)");
    writeClassIds (l, set.port.guid);
    l.line (R"(<int name = "DefChannel" value = "-1" />)");
    l.line (R"(<int name = "NumberParameters" value = "0" />)");
    l.line (R"(<int name = "NumberVariableStates" value = "0" />)");
    l (R"(<string name = "UniqueID" value = ")") (set.port.guid) (R"(" />)").end();
    l.line (R"(<int name = "IsPortRoot" value = "1" />)");
    l.line (R"(<int name = "NumberVariables" value = "0" />)");
    l.line (R"(</obj>)");
    l.line (R"(</list>)");
    l.line (R"(<int name = "NodeFlags" value = "8" />)");
    writeClassIds (l, set.deviceGuid);
    l.line (R"(<list name = "Banks" type = "obj">)");
    l (R"(<item value = ")") (firstBank != nullptr ? firstBank->id : -1) (R"(" />)").end();
    for (size_t i = 1; i < device.banks.size(); ++i)
        writeTopBank (l, device.banks[i]);
    l.line (R"(</list>)");
    l.line (R"(</obj>)");
}

// A known message carries its bytes as stored hex text, e.g. "B00079". msb chooses which of the
// two bank-select part filters is named as creator.
void writeKnownMessage (Lines& l, const MidiXmlKnownMessage& message)
{
    l (R"(<obj class = "MidiSimpleKnownMessage" ID = ")") (message.id) (R"(">)").end();
    l (R"(<obj name = "Creator" ID = ")") (message.msb ? msbFilterId : lsbFilterId) (R"(" />)").end();
    l.line (R"(<bin name = "Message">)");
    l.line (message.text);
    l.line (R"(</bin>)");
    l.line (R"(</obj>)");
}

// Roughly the text's size, so that it is built without regrowing.
size_t estimatedSize (const MidiDeviceXmlWriter& writer)
{
    // Per-item allowances for markup plus the name bytes of both devices. The sum is used only for
    // reserve, so a wrong guess changes allocation, not output.
    size_t size = 60000;
    for (const auto* device : { &writer.chineseDevice, &writer.englishDevice })
        for (const auto& bank : device->banks)
        {
            size += 600;
            for (const auto& child : bank.children)
            {
                size += 250 + 2 * (size_t) child.name.getNumBytesAsUTF8();
                for (const auto& preset : child.presets)
                    size += 700 + (size_t) preset.name.getNumBytesAsUTF8();
            }
        }
    return size + writer.knownMessages.size() * 170;
}
} // namespace

// Bytes are copied one at a time, so UTF-8 sequences pass through unchanged. &, <, > and the
// double quote become entities. Tab, LF and CR become character references, which XML attribute
// normalisation keeps instead of turning into blanks. Other control bytes are dropped.
void appendXmlAttributeText (std::string& out, const juce::String& text)
{
    const auto clean = sanitiseUtf8 (std::string_view (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    for (size_t i = 0; i < clean.size(); ++i)
    {
        const auto c = (unsigned char) clean[i];
        switch (c)
        {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\t': out += "&#9;"; break;
            case '\n': out += "&#10;"; break;
            case '\r': out += "&#13;"; break;
            default:
                if (c < 0x20)
                    break;
                // U+FFFE and U+FFFF are no XML characters either.
                if (c == 0xEF && i + 2 < clean.size() && (unsigned char) clean[i + 1] == 0xBF
                    && ((unsigned char) clean[i + 2] == 0xBE || (unsigned char) clean[i + 2] == 0xBF))
                {
                    // Skips the two continuation bytes of EF BF BE or EF BF BF; the lead byte was
                    // not written either, so the character vanishes whole.
                    i += 2;
                    break;
                }
                out += (char) c;
        }
    }
}

// With no clock given, the hi-res millisecond counter seeds the IDs. A clock that returns a fixed
// value makes the sequence of IDs repeatable.
MidiDeviceXmlWriter::MidiDeviceXmlWriter (Clock c) : clock (std::move (c))
{
    if (! clock)
        clock = [] { return juce::Time::getMillisecondCounterHiRes(); };
    reset();
}

// Also clears the taken set, so IDs from an earlier export may be drawn again. Only the English
// device is switched to the second identifier set.
void MidiDeviceXmlWriter::reset()
{
    issued.clear();
    taken.clear();
    knownMessages.clear();
    chineseDevice = {};
    englishDevice = {};
    englishDevice.identifierSetB = true;
}

int32_t MidiDeviceXmlWriter::newId() { return draw (false); }
int32_t MidiDeviceXmlWriter::newBankId() { return draw (true); }

// Seeds a fresh generator from the clock plus the count of IDs issued so far, so successive draws
// get different seeds even when the clock has not moved. Candidates lie in [firstRandomId,
// firstRandomId + randomIdSpan). A taken value is passed over for the next draw. A bank ID also
// needs candidate + 1 free, and takes both.
int32_t MidiDeviceXmlWriter::draw (bool withSuccessor)
{
    const auto seed = static_cast<juce::int64> (clock() + (double) issued.size() - 1.0);
    juce::Random random (seed);
    for (;;)
    {
        const int32_t candidate = firstRandomId + random.nextInt (randomIdSpan);
        if (taken.count (candidate) != 0 || (withSuccessor && taken.count (candidate + 1) != 0))
            continue;
        taken.insert (candidate);
        if (withSuccessor)
            taken.insert (candidate + 1);
        issued.push_back (candidate);
        return candidate;
    }
}

// Order: XML header, the Chinese device, then the English device, the fixed message filters, then
// every known message. The closing tag gets no CR LF.
std::string MidiDeviceXmlWriter::toXml() const
{
    std::string text;
    text.reserve (estimatedSize (*this));
    Lines l (text);
    l.line (R"(<?xml version = "1.0" encoding = "utf-8" ?>)");
    l.line (R"(<MidiDevices>)");
    l.line (R"(<list name = "Devices" type = "obj">)");
    writeDevice (l, chineseDevice);
    writeDevice (l, englishDevice);
    l.line (R"(</list>)");
    writeMidiMessageFilters (text);
    for (const auto& message : knownMessages)
        writeKnownMessage (l, message);
    text += "</MidiDevices>";
    return text;
}

void writeMidiMessageFilters (std::string& out)
{
    for (const auto* line : messageFilterLines)
    {
        out += line;
        out += lineEnd;
    }
}

// Adds one bank to both devices at once and keeps their trees in step: the same groups in the same
// order, a sub-bank per group with a voice, and a preset per non-null voice. Both bank IDs come
// from newBankId, so each bank's Off preset can take id + 1.
void addMidiDeviceBank (MidiDeviceXmlWriter& writer, const juce::String& englishName,
                        const juce::String& chineseName, const VoiceCategoryList& groups)
{
    MidiXmlBank chinese, english;
    chinese.name = chineseName;
    english.name = englishName;
    chinese.id = writer.newBankId();
    english.id = writer.newBankId();

    for (const auto& group : groups)
    {
        MidiXmlSubBank englishGroup, chineseGroup;
        englishGroup.name = group.englishName;
        chineseGroup.name = group.chineseName;
        englishGroup.id = writer.newId();
        chineseGroup.id = writer.newId();

        for (const auto& voice : group.voices)
        {
            if (voice == nullptr)
                continue;
            // Entries 0 and 1 are the Chinese preset's MSB and LSB, and 2 and 3 the English
            // preset's, since each preset reads a pair from the pointer it is given. Example: MSB
            // 0x79 and LSB 3 give "B00079" and "B02003" in each pair.
            MidiXmlKnownMessage messages[4];
            for (int i = 0; i < 4; ++i)
            {
                messages[i].id = writer.newId();
                messages[i].msb = i % 2 == 0;
                messages[i].text = (i % 2 == 0 ? "B000" : "B020") + hexByte (i % 2 == 0 ? voice->bankMsb : voice->bankLsb);
            }
            auto makePreset = [&] (const juce::String& name, const MidiXmlKnownMessage* pair) {
                MidiXmlPreset preset;
                preset.name = name;
                preset.msbMessageId = pair[0].id;
                preset.lsbMessageId = pair[1].id;
                preset.program = voice->program;
                // Each preset draws three more IDs, so a voice uses ten in all with its four
                // messages.
                preset.programMessageId = writer.newId();
                preset.combinedMessageId = writer.newId();
                preset.presetId = writer.newId();
                return preset;
            };
            auto chinesePreset = makePreset (voice->names.chineseFull, messages);
            auto englishPreset = makePreset (voice->names.englishFull, messages + 2);
            // The messages go to the writer, not the presets, because toXml writes them after the
            // filters; the presets keep only their IDs.
            for (auto& message : messages)
                writer.knownMessages.push_back (std::move (message));
            chineseGroup.presets.push_back (std::move (chinesePreset));
            englishGroup.presets.push_back (std::move (englishPreset));
        }

        // The Chinese and English groups fill together, so testing one decides for both. A dropped
        // group's two IDs stay taken.
        if (chineseGroup.presets.empty())
            continue;
        chinese.children.push_back (std::move (chineseGroup));
        english.children.push_back (std::move (englishGroup));
    }

    writer.chineseDevice.banks.push_back (std::move (chinese));
    writer.englishDevice.banks.push_back (std::move (english));
}

std::string buildMidiDeviceXml (MidiDeviceXmlWriter& writer, const VoiceTableLists& lists,
                                const juce::String& deviceName)
{
    // reset first, so one writer can serve several exports. The device IDs are drawn before any
    // bank, and Preset is added first, so it is the bank each device holds in full under channel
    // 1.
    writer.reset();
    writer.chineseDevice.name = deviceName + "_CN";
    writer.englishDevice.name = deviceName + "_EN";
    writer.chineseDevice.id = writer.newId();
    writer.englishDevice.id = writer.newId();

    addMidiDeviceBank (writer, "Preset", juce::String::fromUTF8 ("预置"), lists.presetCategories);
    addMidiDeviceBank (writer, "Mega", juce::String::fromUTF8 ("超级分层"), lists.megaCategories);
    addMidiDeviceBank (writer, "Exp", juce::String::fromUTF8 ("扩展"), lists.expansionCategories);
    // GM2 has the same name in both languages.
    addMidiDeviceBank (writer, "GM2", "GM2", lists.gm2Categories);
    return writer.toXml();
}
