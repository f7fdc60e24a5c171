// The MIDI-device document against hand-written expected files (random IDs
// masked), its IDs, and names that would break the XML.
#include "voice/select/core/MidiDeviceXmlWriter.h"

#include "support/TempDir.h"
#include "voice/select/core/ExportTables.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <regex>
#include <set>

using namespace exporttest;

namespace
{
// Drawn IDs run from firstId up to, but not including, endId, which is randomIdSpan values.
constexpr int64_t firstId = MidiDeviceXmlWriter::firstRandomId;
constexpr int64_t endId = firstId + MidiDeviceXmlWriter::randomIdSpan;

// Every number of the drawn range replaced by R1, R2, ... in order of first
// appearance; a number one above a named one (a bank's "Off" preset) is that
// name + "+1". What the expected files hold in their place.
std::string maskRandomIds (const std::string& text)
{
    // Only whole numbers of nine or ten digits are candidates, so shorter or longer numbers are
    // copied unchanged. Names follow first appearance. If X and X + 1 are both drawn and X appears
    // first, they become R1 and R1+1, and each later X is R1 again. If X + 1 appears first, it
    // takes its own R name.
    static const std::regex number ("\\b\\d{9,10}\\b");
    std::map<int64_t, std::string> names;
    int named = 0;
    std::string out;
    auto last = text.cbegin();
    for (std::sregex_iterator it (text.begin(), text.end(), number), end; it != end; ++it)
    {
        // Copies the text between the previous match and this one, so everything except masked
        // numbers passes through as it was.
        out.append (last, (*it)[0].first);
        last = (*it)[0].second;
        const auto value = std::stoll (it->str());
        // endId itself is masked too, because a bank drawn at endId - 1 puts its Off preset one
        // above it.
        if (value < firstId || value >= endId + 1)
        {
            out += it->str();
            continue;
        }
        if (! names.count (value))
            names[value] = names.count (value - 1) ? names[value - 1] + "+1" : "R" + std::to_string (++named);
        out += names[value];
    }
    // Appends the tail after the last match, or the whole text when nothing matched.
    out.append (last, text.cend());
    return out;
}

// Reads an expected file from the midi_device fixture folder. The golden test asserts that the
// result is not empty before comparing.
std::string fixture (const char* name)
{
    juce::MemoryBlock bytes;
    juce::File (HV_FIXTURE_DIR).getChildFile ("midi_device").getChildFile (name).loadFileAsData (bytes);
    return bytes.toString().toStdString();
}

// The line (1-based) where two texts first differ, for a readable failure.
std::string firstDifference (const std::string& actual, const std::string& expected)
{
    // Walks the common prefix, counting newlines, to find the 1-based line of the first differing
    // byte.
    size_t line = 1, at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        line += actual[at++] == '\n' ? 1 : 0;
    const auto from = actual.rfind ('\n', at == 0 ? 0 : at - 1);
    const auto start = from == std::string::npos ? 0 : from + 1;
    return "line " + std::to_string (line) + ": got \"" + actual.substr (start, 100) + "\", expected \""
           + expected.substr (start, 100) + "\"";
}

// The IDs of every object the document defines: lines "<obj class" ... ID ... "N">.
std::vector<int64_t> definedIds (const std::string& text)
{
    std::vector<int64_t> ids;
    // A line is taken to end at the next '\r'. If the first "ID" after the tag lies beyond it,
    // that object has no ID on its own line and is skipped.
    for (size_t at = text.find ("<obj class"); at != std::string::npos; at = text.find ("<obj class", at + 1))
    {
        const auto lineEnd = text.find ('\r', at);
        const auto id = text.find ("ID", at);
        if (id > lineEnd)
            continue;
        // The value starts at the first digit or minus sign after "ID" and runs to the next double
        // quote, so negative values are read too.
        const auto digits = text.find_first_of ("-0123456789", id);
        ids.push_back (std::stoll (text.substr (digits, text.find ('"', digits) - digits)));
    }
    return ids;
}

// A clock that returns the same reading every time, so drawn IDs depend only on this value and on
// how many IDs were drawn before.
MidiDeviceXmlWriter::Clock fixedClock (double ms)
{
    return [ms] { return ms; };
}

// One golden case: the test name, the expected file in the fixture folder, and a function that
// builds the lists to export.
struct GoldenCase
{
    const char* name;
    const char* file;
    VoiceTableLists (*lists)();
};

// Lets gtest print a case by its name rather than its bytes.
void PrintTo (const GoldenCase& c, std::ostream* os) { *os << c.name; }

const GoldenCase goldenCases[] = {
    { "empty_table", "empty_table.xml", [] { return VoiceTableLists(); } },
    { "small_table", "small_table.xml", smallLists },
};
} // namespace

class MidiDeviceGolden : public ::testing::TestWithParam<GoldenCase>
{
};

TEST_P (MidiDeviceGolden, EqualsTheExpectedFileByteForByte)
{
    const auto expected = fixture (GetParam().file);
    ASSERT_FALSE (expected.empty());
    // The fixed reading makes the drawn IDs repeat from run to run. Masking still replaces them,
    // so the expected files hold R names rather than numbers.
    MidiDeviceXmlWriter writer (fixedClock (123456.5));
    const auto lists = GetParam().lists();
    // The base name is "Keyboard"; the writer adds the _CN and _EN suffixes checked in the next
    // test.
    const auto first = maskRandomIds (buildMidiDeviceXml (writer, lists, "Keyboard"));
    EXPECT_TRUE (first == expected) << firstDifference (first, expected);
    // A second build on the same writer starts from nothing.
    const auto second = maskRandomIds (buildMidiDeviceXml (writer, lists, "Keyboard"));
    EXPECT_TRUE (second == expected) << firstDifference (second, expected);
}

// Each golden case runs as its own test, named after its name field.
INSTANTIATE_TEST_SUITE_P (Tables, MidiDeviceGolden, ::testing::ValuesIn (goldenCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (MidiDeviceXml, DevicesBanksAndMessagesFollowTheBuildOrder)
{
    MidiDeviceXmlWriter writer (fixedClock (1000));
    const auto lists = smallLists();
    // The returned text is ignored. The checks read the devices and message list that the build
    // leaves in the writer.
    buildMidiDeviceXml (writer, lists, "Keyboard");

    EXPECT_EQ (writer.chineseDevice.name, "Keyboard_CN");
    // Of the two devices, only the English one has identifierSetB set.
    EXPECT_FALSE (writer.chineseDevice.identifierSetB);
    EXPECT_EQ (writer.englishDevice.name, "Keyboard_EN");
    EXPECT_TRUE (writer.englishDevice.identifierSetB);
    for (const auto* device : { &writer.chineseDevice, &writer.englishDevice })
    {
        // Four banks per device, each holding at most one sub-bank; bank 2 holds none.
        ASSERT_EQ (device->banks.size(), 4u);
        EXPECT_EQ (device->banks[0].children.size(), 1u) << "the empty group has no sub-bank";
        EXPECT_EQ (device->banks[1].children.size(), 1u);
        EXPECT_TRUE (device->banks[2].children.empty());
        EXPECT_EQ (device->banks[3].children.size(), 1u);
    }
    EXPECT_EQ (writer.englishDevice.banks[1].name, "Mega");
    EXPECT_EQ (writer.chineseDevice.banks[1].name, juce::String::fromUTF8 ("超级分层"));
    EXPECT_EQ (writer.chineseDevice.banks[0].children[0].presets[1].name, juce::String::fromUTF8 ("明亮钢琴"));
    // Each device takes names in its own language, and a '<' stays raw in the model; escaping
    // happens only when the text is written.
    EXPECT_EQ (writer.englishDevice.banks[0].children[0].presets[1].name, "Bright <Piano>");

    // Four messages per voice: the Chinese preset's pair, then the English one's.
    ASSERT_EQ (writer.knownMessages.size(), 16u);
    // 16 messages at four per voice means four voices. Messages 8 to 11 belong to the third voice,
    // which the checks below tie to the first preset of bank 1 on each device.
    std::vector<std::string> texts;
    for (size_t i = 8; i < 12; ++i)
        texts.push_back (writer.knownMessages[i].text);
    EXPECT_THAT (texts, ::testing::ElementsAre ("B00080", "B02005", "B00080", "B02005"));
    const auto& chinesePad = writer.chineseDevice.banks[1].children[0].presets[0];
    const auto& englishPad = writer.englishDevice.banks[1].children[0].presets[0];
    // The Chinese preset refers to the first pair and the English preset to the second, each as
    // MSB then LSB.
    EXPECT_EQ (chinesePad.msbMessageId, writer.knownMessages[8].id);
    EXPECT_EQ (chinesePad.lsbMessageId, writer.knownMessages[9].id);
    EXPECT_EQ (englishPad.msbMessageId, writer.knownMessages[10].id);
    EXPECT_EQ (englishPad.lsbMessageId, writer.knownMessages[11].id);
}

TEST (MidiDeviceXml, IdsAreSeededFromTheClockPlusTheCountSoFar)
{
    MidiDeviceXmlWriter writer (fixedClock (5000.75));
    const auto first = writer.newId();
    const auto second = writer.newId();
    // Seeds 5000.75 - 1 and 5000.75 + 0, truncated toward zero.
    EXPECT_EQ (first, firstId + juce::Random (4999).nextInt (MidiDeviceXmlWriter::randomIdSpan));
    EXPECT_EQ (second, firstId + juce::Random (5000).nextInt (MidiDeviceXmlWriter::randomIdSpan));
    // Each ID that newId draws is also recorded, in draw order, in usedIds.
    EXPECT_THAT (writer.usedIds(), ::testing::ElementsAre (first, second));
}

TEST (MidiDeviceXml, EveryObjectIdIsDistinctAndDrawnOnesInRangeEvenWhenTheClockRepeats)
{
    // The clock falls back by one per reading while the count rises by one, so
    // every draw starts from the same seed.
    auto lists = smallLists();
    // Thirty one-voice packs added to smallLists' three groups and four voices give the 33 groups
    // and 34 voices counted below.
    for (int i = 0; i < 30; ++i)
        lists.expansionCategories.push_back (group ("Pack " + std::to_string (i), "包", { voice ("V", "V", 0, 5, (uint8_t) i) }));

    for (int build = 0; build < 100; ++build)
    {
        // Builds start 10000 readings apart so the hundred builds use different seeds.
        double reading = 10000.0 * build;
        // Returns the reading and then lowers it. With the count rising, every draw gets seed
        // reading + count - 1 = 10000 x build - 1, so only the writer's own collision handling can
        // keep the IDs apart.
        MidiDeviceXmlWriter writer ([&reading] { return reading--; });
        const auto text = buildMidiDeviceXml (writer, lists, "Keyboard");

        const auto& drawn = writer.usedIds();
        // Any duplicate among the drawn IDs would make the set smaller than the list.
        ASSERT_EQ (std::set<int32_t> (drawn.begin(), drawn.end()).size(), drawn.size()) << "build " << build;
        for (const auto id : drawn)
            ASSERT_TRUE (id >= firstId && id < endId) << id;

        // definedIds also reads IDs that are not drawn, such as Off presets, so this checks
        // distinctness across the whole document.
        const auto ids = definedIds (text);
        // Per device: itself, port, channels, banks with their "Off" presets, 33
        // groups, 34 voices of three objects; the 13 filter objects; 4 messages a voice.
        ASSERT_EQ (ids.size(), 2 * (1 + 1 + 16 + 4 * 2 + 33 + 34 * 3) + 13 + 4 * 34) << "build " << build;
        const std::set<int64_t> distinct (ids.begin(), ids.end());
        ASSERT_EQ (distinct.size(), ids.size()) << "build " << build << ": an ID is defined twice";
    }
}

TEST (MidiDeviceXml, ABanksOffPresetNeverSharesItsIdWithADrawnOne)
{
    // Two seeds whose first candidates are neighbours: a bank drawn from the lower
    // one would have its "Off" preset on the other's candidate.
    auto candidate = [] (int64_t seed) { return juce::Random (seed).nextInt (MidiDeviceXmlWriter::randomIdSpan); };
    // Neighbours are rare among consecutive seeds, so the search draws seeds at random.
    std::mt19937_64 rng (33);
    std::map<int, int64_t> seedOf;
    int64_t low = -1, high = -1;
    for (int i = 0; i < 1000000 && low < 0; ++i)
    {
        // Shifting off 17 bits leaves a non-negative 47-bit seed.
        const auto seed = (int64_t) (rng() >> 17);
        const int value = candidate (seed);
        // seedOf maps each candidate seen so far to its seed. A match one above or one below gives
        // the pair, with low set to the seed of the smaller candidate.
        if (const auto above = seedOf.find (value + 1); above != seedOf.end())
            low = seed, high = above->second;
        else if (const auto below = seedOf.find (value - 1); below != seedOf.end())
            low = below->second, high = seed;
        seedOf[value] = seed;
    }
    ASSERT_GE (low, 0) << "no neighbouring candidates found";

    // The reading gives seed reading + count - 1.
    auto clockGiving = [] (std::vector<int64_t> seeds) {
        // With count n the writer seeds from reading + n - 1, so reading seeds[n] + 1 - n makes
        // the seed exactly seeds[n]. For {low, high}, draw 0 reads low + 1 and draw 1 reads high.
        return [seeds, n = 0]() mutable { const auto s = (double) seeds[(size_t) n] + 1 - n; ++n; return s; };
    };
    MidiDeviceXmlWriter bankFirst (clockGiving ({ low, high }));
    const auto bank = bankFirst.newBankId();
    EXPECT_EQ (bank, firstId + candidate (low));
    // The bank's Off preset sits at bank + 1, which is where a plain draw from high would land, so
    // the writer must avoid it.
    EXPECT_NE (bankFirst.newId(), bank + 1);

    MidiDeviceXmlWriter presetFirst (clockGiving ({ high, low }));
    const auto plain = presetFirst.newId();
    EXPECT_EQ (plain, firstId + candidate (high));
    // In the reverse order, a bank drawn from low would put its Off preset on the plain ID already
    // taken.
    EXPECT_NE (presetFirst.newBankId() + 1, plain);
}

// --- Names --------------------------------------------------------------------------

struct NameCase
{
    // One name check: the test name, the input as UTF-8 bytes, and the exact attribute text
    // expected.
    const char* name;
    const char* input;
    const char* written;
};

void PrintTo (const NameCase& c, std::ostream* os) { *os << c.name; }

// Only &, <, > and the double quote become entities; the apostrophe stays. Tab, LF and CR become
// character references so a parser's attribute-value normalisation cannot turn them into spaces.
// Other controls below 0x20 are dropped while 0x7F is kept, and the non-character sequences are
// dropped.
const NameCase nameCases[] = {
    { "plain", "Grand Piano", "Grand Piano" },
    { "entities", "A&B <C> \"D\"", "A&amp;B &lt;C&gt; &quot;D&quot;" },
    { "apostrophe_kept", "Rock'n'Roll", "Rock'n'Roll" },
    { "tab_and_line_ends", "a\tb\nc\rd", "a&#9;b&#10;c&#13;d" },
    { "other_controls_dropped", "x\x01y\x1Fz\x7F", "xyz\x7F" },
    { "non_characters_dropped", "a\xEF\xBF\xBE" "b\xEF\xBF\xBF" "c", "abc" },
    { "chinese_kept", "大钢琴", "大钢琴" },
};

class MidiDeviceName : public ::testing::TestWithParam<NameCase>
{
};

TEST_P (MidiDeviceName, IsWrittenAsXmlAttributeText)
{
    std::string out;
    // The call appends to out, so starting from an empty string makes out exactly the written
    // text.
    appendXmlAttributeText (out, juce::String::fromUTF8 (GetParam().input));
    EXPECT_EQ (out, GetParam().written);
}

INSTANTIATE_TEST_SUITE_P (Names, MidiDeviceName, ::testing::ValuesIn (nameCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (MidiDeviceXml, HostileNamesGiveADocumentThatParsesAndKeepsThem)
{
    const std::vector<std::string> names { "A&B", "<tag>", "say \"hi\"", "tab\there", "two\r\nlines",
                                           "bell\x07", "]]>", "&amp;" };
    VoiceTableLists lists;
    // Each hostile name serves as a group's English and Chinese name and as the names of its one
    // voice.
    for (const auto& n : names)
        lists.presetCategories.push_back (group (n, n, { voice (n, n, 0, 0, 1) }));
    MidiDeviceXmlWriter writer;
    // The device base name is hostile as well.
    const auto text = buildMidiDeviceXml (writer, lists, "Key&board \"1\"");

    // The text is UTF-8, so it is decoded before parsing. On failure the message shows the
    // parser's own error.
    const auto parsed = juce::parseXML (juce::String::fromUTF8 (text.c_str()));
    ASSERT_NE (parsed, nullptr) << juce::XmlDocument (text).getLastParseError();
    std::vector<std::string> presetNames;
    // Each child of the top "list" element is one device.
    for (auto* device : parsed->getChildByName ("list")->getChildIterator())
    {
        // The device name must come back unescaped, with its suffix.
        EXPECT_TRUE (device->getChildByAttribute ("value", "Key&board \"1\"_CN") != nullptr
                     || device->getChildByAttribute ("value", "Key&board \"1\"_EN") != nullptr);
        // Recurses through the whole device and collects the first child's value of every
        // PMidiPreset, except the banks' Off presets.
        std::function<void (const juce::XmlElement&)> walk = [&] (const juce::XmlElement& e) {
            if (e.getStringAttribute ("class") == "PMidiPreset" && e.getChildElement (0) != nullptr)
                if (const auto name = e.getChildElement (0)->getStringAttribute ("value"); name != "Off")
                    presetNames.push_back (name.toStdString());
            for (auto* child : e.getChildIterator())
                walk (*child);
        };
        walk (*device);
    }
    auto expected = names;
    expected[5] = "bell";  // the bell is no XML character
    const auto once = expected;
    // Both devices carry the same names, so the list repeats. The copy is needed because a vector
    // may not insert its own range into itself.
    expected.insert (expected.end(), once.begin(), once.end());
    EXPECT_EQ (presetNames, expected);

    // The reference reader has the last word where it is installed.
    const juce::File xmllint ("/usr/bin/xmllint");
    // The JUCE parse above runs whether or not xmllint is present; only this second check is
    // skipped.
    if (! xmllint.existsAsFile())
        GTEST_SKIP() << "xmllint is not installed";
    hvtest::TempDir dir;
    const auto file = dir.child ("names.xml");
    ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
    juce::ChildProcess lint;
    // --noout makes xmllint print only errors, and the output read below shows them on failure.
    ASSERT_TRUE (lint.start (juce::StringArray { xmllint.getFullPathName(), "--noout", file.getFullPathName() }));
    const auto output = lint.readAllProcessOutput();
    EXPECT_EQ (lint.getExitCode(), 0u) << output;
}
