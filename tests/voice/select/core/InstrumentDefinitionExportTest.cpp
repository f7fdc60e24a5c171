// The instrument definition and the patch-name script: exact texts for small
// tables, the two languages, names that would break a line or a section, the
// grouped build against the plain one over every bank number, and the names a
// Windows code page cannot hold.
#include "voice/select/core/InstrumentDefinitionExport.h"

#include "voice/select/core/ExportTables.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

using namespace exporttest;

namespace
{
// The rule line under each heading comment of the definition text.
const std::string hyphens (70, '-');

// Preset and Mega voices sharing bank 0, program order not kept, voices on
// bank bytes of 128 and more, an expansion voice, GM2 voices out of bank order.
VoiceTableLists mixedLists()
{
    VoiceTableLists lists;
    lists.presetCategories = { group ("Keys", "键盘", { voice ("A", "甲", 0, 0, 5, 1), voice ("B", "乙", 0, 1, 3, 2),
                                                       voice ("C", "丙", 0, 0, 2, 3) }),
                               group ("Empty", "空", {}) };
    // X has a bank MSB of 128 and Y a bank LSB of 200; the definition leaves out both, since its
    // bank numbers stop below 128 × 128, while the script writes their bytes as stored.
    lists.megaCategories = { group ("Mega", "超级", { voice ("M", "超", 0, 0, 7, 12), voice ("X", "叉", 128, 0, 1, 13),
                                                      voice ("Y", "歪", 0, 200, 1, 14) }) };
    lists.expansionCategories = { group ("Pack", "包", { voice ("E", "扩", 0, 1, 9, 0) }) };
    // H on bank 120 comes after G on 121 in the list but ahead of it in the output, where GM banks
    // are 120 × 128 = 15360 and 121 × 128 = 15488.
    lists.gm2Categories = { group ("GM", "通用", { voice ("G", "钢", 121, 0, 48, 4), voice ("H", "弦", 120, 0, 0, 5) }) };
    return lists;
}

// The texts of both languages line by line: equal, or equal up to the given
// separator after which the names stand.
void expectOnlyNamesDiffer (const std::string& english, const std::string& chinese, const std::string& beforeName)
{
    // Each differing English line is cut at the first place of the separator, and the Chinese line
    // must match up to there; at least one line has to differ, so a build that ignored the
    // language flag fails.
    const auto en = crlfLines (english), cn = crlfLines (chinese);
    ASSERT_EQ (en.size(), cn.size());
    int named = 0;
    for (size_t i = 0; i < en.size(); ++i)
    {
        if (en[i] == cn[i])
            continue;
        const auto cut = en[i].find (beforeName);
        ASSERT_NE (cut, std::string::npos) << en[i];
        EXPECT_EQ (en[i].substr (0, cut), cn[i].substr (0, cut)) << "line " << i;
        ++named;
    }
    EXPECT_GT (named, 0);
}

// The instrument definition as the plain description builds it: every bank
// number in turn, a scan over all voices for each.
std::string naiveInstrumentDefinition (const VoiceTableLists& lists, const std::string& d, bool chinese)
{
    // The headings text and the definitions block grow side by side: each bank that has voices
    // adds one Patch Names section and one Patch line.
    std::string text = "\r\n; " + hyphens + "\r\n.Patch Names\r\n\r\n";
    std::string definitions = "\r\n[" + d + "]\r\n";
    auto pass = [&] (const std::vector<std::pair<const VoiceCategoryList*, std::string>>& working, const std::string& word) {
        // Tries all 16384 bank numbers n = MSB × 128 + LSB in order, so sections come out sorted
        // and bank bytes of 128 or more never match.
        for (int m = 0; m < 128; ++m)
            for (int l = 0; l < 128; ++l)
            {
                const int n = m * 128 + l;
                bool header = false, lines = false;
                // Within one bank, the lists go in the order given, then their groups, then voices
                // in stored order; the section heading is written once, before the first group
                // that has a voice there.
                for (const auto& [groups, prefix] : working)
                    for (const auto& g : *groups)
                    {
                        std::string groupLines;
                        for (const auto& v : g.voices)
                            if (v->bankMsb == m && v->bankLsb == l)
                                groupLines += std::to_string (v->program) + "=[" + prefix + std::to_string (v->id) + "] "
                                              + exportLineName (chinese ? v->names.chineseFull : v->names.englishFull)
                                              + "\r\n";
                        if (groupLines.empty())
                            continue;
                        if (! header)
                        {
                            text += "[" + d + word + std::to_string (n) + "]\r\n";
                            definitions += "Patch[" + std::to_string (n) + "]=" + d + word + std::to_string (n) + "\r\n";
                            header = true;
                        }
                        text += groupLines;
                        lines = true;
                    }
                // Each bank section that got lines ends with two CR LF.
                if (lines)
                    text += "\r\n\r\n";
            }
    };
    // Preset, Mega and expansion voices share the Bank # sections and differ only in their id
    // prefix.
    pass ({ { &lists.presetCategories, "" }, { &lists.megaCategories, "KVD-" }, { &lists.expansionCategories, "EXP-" } },
          " Bank #");
    // The GM2 instrument heading goes in before the second pass so that its Patch lines fall under
    // it.
    definitions += "\r\n[" + d + " GM2]\r\n";
    pass ({ { &lists.gm2Categories, "GM-" } }, " GM Bank ");
    return text + "\r\n; " + hyphens + "\r\n.Instrument Definitions\r\n\r\n" + definitions;
}

VoiceTableLists randomLists (std::mt19937& rng)
{
    // pick (n) gives 0 to n − 1, so each list gets up to four groups of up to seven voices.
    auto pick = [&rng] (int n) { return (int) (rng() % (unsigned) n); };
    // Few distinct bank bytes, so banks are shared across lists and groups.
    const uint8_t bankBytes[] = { 0, 1, 2, 112, 121, 127, 128, 200 };
    VoiceTableLists lists;
    for (auto* groups : { &lists.presetCategories, &lists.gm2Categories, &lists.megaCategories, &lists.expansionCategories })
        for (int g = pick (5); g > 0; --g)
        {
            std::vector<VoiceInfoPtr> voices;
            // About one English name in four ends in "[x]", so both builds go through the bracket
            // replacement.
            for (int v = pick (8); v > 0; --v)
                voices.push_back (voice ("en" + std::to_string (pick (1000)) + (pick (4) == 0 ? "[x]" : ""),
                                         "中" + std::to_string (pick (1000)), bankBytes[pick (8)], bankBytes[pick (8)],
                                         (uint8_t) pick (256), (uint16_t) pick (70000)));
            groups->push_back (group ("g", "组", std::move (voices)));
        }
    return lists;
}
} // namespace

// --- Instrument definition ---------------------------------------------------------

TEST (InstrumentDefinition, EmptyTableGivesTheHeadingsAndTwoEmptyInstruments)
{
    // With no voices, only the two headings and the two instrument headers remain, with no Patch
    // lines.
    EXPECT_EQ (buildInstrumentDefinition (VoiceTableLists(), "Keyboard", false),
               "\r\n; " + hyphens + "\r\n.Patch Names\r\n\r\n" + "\r\n; " + hyphens
                   + "\r\n.Instrument Definitions\r\n\r\n\r\n[Keyboard]\r\n\r\n[Keyboard GM2]\r\n");
}

TEST (InstrumentDefinition, SectionsByBankNumberWithTheListsPrefixes)
{
    // Bank 0 takes A, C and then M: Preset comes before Mega, and voices keep their stored order,
    // not program order. Bank 1 gets B and the expansion voice E, and X and Y do not appear.
    const std::string expected = "\r\n; " + hyphens + "\r\n.Patch Names\r\n\r\n"
                                 "[Keyboard Bank #0]\r\n5=[1] A\r\n2=[3] C\r\n7=[KVD-12] M\r\n\r\n\r\n"
                                 "[Keyboard Bank #1]\r\n3=[2] B\r\n9=[EXP-0] E\r\n\r\n\r\n"
                                 "[Keyboard GM Bank 15360]\r\n0=[GM-5] H\r\n\r\n\r\n"
                                 "[Keyboard GM Bank 15488]\r\n48=[GM-4] G\r\n\r\n\r\n"
                                 "\r\n; " + hyphens + "\r\n.Instrument Definitions\r\n\r\n"
                                 "\r\n[Keyboard]\r\nPatch[0]=Keyboard Bank #0\r\nPatch[1]=Keyboard Bank #1\r\n"
                                 "\r\n[Keyboard GM2]\r\nPatch[15360]=Keyboard GM Bank 15360\r\n"
                                 "Patch[15488]=Keyboard GM Bank 15488\r\n";
    EXPECT_EQ (buildInstrumentDefinition (mixedLists(), "Keyboard", false), expected);
}

TEST (InstrumentDefinition, LanguagesDifferOnlyInTheVoiceNames)
{
    const auto lists = mixedLists();
    const auto english = buildInstrumentDefinition (lists, "Keyboard", false);
    const auto chinese = buildInstrumentDefinition (lists, "Keyboard", true);
    // Patch lines put the name after "] "; section and Patch[] lines carry no names and must be
    // equal.
    expectOnlyNamesDiffer (english, chinese, "] ");
    EXPECT_THAT (chinese, ::testing::HasSubstr ("\r\n7=[KVD-12] 超\r\n"));
}

TEST (InstrumentDefinition, GroupedBuildEqualsTheScanOverEveryBankNumber)
{
    // A fixed seed keeps the twelve random tables the same on every run.
    std::mt19937 rng (16384);
    for (int round = 0; round < 12; ++round)
    {
        const auto lists = randomLists (rng);
        for (const bool chinese : { false, true })
            ASSERT_EQ (buildInstrumentDefinition (lists, "Dev", chinese), naiveInstrumentDefinition (lists, "Dev", chinese))
                << "round " << round << (chinese ? " chinese" : " english");
    }
}

// --- Patch-name script --------------------------------------------------------------

namespace
{
// The script heading, fixed except for the device name, which fills both the device name and the
// script name fields.
const std::string scriptHead = "[cubase parse file]\r\n[parser version 0001]\r\n[comment]\r\n\r\n"
                               "[device manufacturer]\tTIRVOS\r\n[device name]\tKeyboard\r\n"
                               "[script name]\tKeyboard\r\n[script version] Version 1.00\r\n\r\n"
                               "[define patchnames]\r\n";
}

TEST (PatchNameScript, EmptyTableGivesTheHeadingAndTheThreeModes)
{
    // The three mode lines appear even with no voices; GM2 has no mode in the script.
    EXPECT_EQ (buildPatchNameScript (VoiceTableLists(), "Keyboard", false),
               scriptHead + "[mode]\tPreset Patches\r\n[mode]\tMega Patches\r\n[mode]\tExp Patches\r\n\r\n\r\n[end]");
}

TEST (PatchNameScript, GroupsWithVoicesAndTheBytesAsStored)
{
    // The empty group is left out, voice lines read [p2,program,MSB,LSB], and X and Y keep their
    // 128 and 200 bytes, unlike in the definition.
    const auto expected = scriptHead
                          + "[mode]\tPreset Patches\r\n[g1]\t\tKeys\r\n[p2,5,0,0]\t\t\tA\r\n[p2,3,0,1]\t\t\tB\r\n"
                            "[p2,2,0,0]\t\t\tC\r\n"
                            "[mode]\tMega Patches\r\n[g1]\t\tMega\r\n[p2,7,0,0]\t\t\tM\r\n[p2,1,128,0]\t\t\tX\r\n"
                            "[p2,1,0,200]\t\t\tY\r\n"
                            "[mode]\tExp Patches\r\n[g1]\t\tPack\r\n[p2,9,0,1]\t\t\tE\r\n\r\n\r\n[end]";
    EXPECT_EQ (buildPatchNameScript (mixedLists(), "Keyboard", false), expected);
}

TEST (PatchNameScript, LanguagesDifferOnlyInGroupAndVoiceNames)
{
    const auto lists = mixedLists();
    const auto english = buildPatchNameScript (lists, "Keyboard", false);
    const auto chinese = buildPatchNameScript (lists, "Keyboard", true);
    // Group and patch lines put the name after two tabs; the device name line has one tab, so it
    // has to be the same in both texts.
    expectOnlyNamesDiffer (english, chinese, "\t\t");
    EXPECT_THAT (chinese, ::testing::HasSubstr ("[g1]\t\t键盘\r\n[p2,5,0,0]\t\t\t甲\r\n"));
}

// --- Names ----------------------------------------------------------------------------

struct LineNameCase
{
    const char* name;
    const char* input;
    const char* written;
};

// Lets gtest print each case by its name instead of its raw fields.
void PrintTo (const LineNameCase& c, std::ostream* os) { *os << c.name; }

// CR and LF each become a space, so CR LF leaves two; the tab case's literal is split after \x01
// so that the c is not read as a further hex digit.
const LineNameCase lineNameCases[] = {
    { "plain", "Grand Piano", "Grand Piano" },
    { "line_ends", "one\r\ntwo\nthree", "one  two three" },
    { "tab_and_controls", "a\tb\x01" "c\x7F", "a b c " },
    { "brackets", "[end] of [g1]", "(end) of (g1)" },
    { "others_kept", "A&B <C> \"D\" = 5", "A&B <C> \"D\" = 5" },
    { "chinese", "大钢琴", "大钢琴" },
};

class ExportLineName : public ::testing::TestWithParam<LineNameCase>
{
};

TEST_P (ExportLineName, CannotStartALineOrASection)
{
    EXPECT_EQ (exportLineName (juce::String::fromUTF8 (GetParam().input)), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P (Names, ExportLineName, ::testing::ValuesIn (lineNameCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (InstrumentDefinition, NamesAndDeviceNameCannotOpenASection)
{
    // The names and the device name hold line ends and brackets that would otherwise start a new
    // line or section.
    VoiceTableLists lists;
    lists.presetCategories = { group ("G\r\n[x]", "G", { voice ("Pad\r\n[Other Bank #1]", "垫", 0, 3, 1, 7) }) };
    lists.gm2Categories = { group ("GM", "GM", { voice ("Bell\n", "钟", 121, 0, 14, 8) }) };
    const auto text = buildInstrumentDefinition (lists, "Dev]\r\n[Evil", false);
    EXPECT_THAT (crlfLines (text), ::testing::Contains ("1=[7] Pad  (Other Bank #1)"));
    EXPECT_THAT (crlfLines (text), ::testing::Contains ("14=[GM-8] Bell "));
    // The voice on bank 0/3 names section #3, and the device name inside that heading is rewritten
    // the same way as voice names.
    EXPECT_THAT (crlfLines (text), ::testing::Contains ("[Dev)  (Evil Bank #3]"));
    const auto script = buildPatchNameScript (lists, "Dev]\r\n[Evil", false);
    EXPECT_THAT (crlfLines (script), ::testing::Contains ("[g1]\t\tG  (x)"));
    EXPECT_THAT (crlfLines (script), ::testing::Contains ("[device name]\tDev)  (Evil"));
    // crlfLines splits only at CR LF, so matching 1 plus the count of LF shows that no name left a
    // bare LF in the text.
    for (const auto* t : { &text, &script })
        EXPECT_EQ (crlfLines (*t).size(), 1 + (size_t) std::count (t->begin(), t->end(), '\n'))
            << "every line end is a CR LF of the layout";
}

// --- Code pages -------------------------------------------------------------------------

TEST (ExportCodePages, NamesTheFilesCannotHoldAreReportedOnceEnglishFirst)
{
    // Ωmega Pad is the English name of two voices but must be reported once. The definition writes
    // no group names and leaves out Ψ Off on bank byte 128, so neither is checked there.
    VoiceTableLists lists;
    lists.presetCategories = { group ("Ωmega Group", "한국", { voice ("Café", "大钢琴", 0, 0, 1), voice ("Ωmega Pad", "한국어", 0, 0, 2),
                                                               voice ("Ωmega Pad", "Ωmega", 0, 0, 3) }) };
    lists.megaCategories = { group ("M", "M", { voice ("Œuvre €", "音", 0, 0, 4) }) };
    lists.gm2Categories = { group ("GM", "GM", { voice ("Σ GM", "钢琴", 121, 0, 0), voice ("Ψ Off", "钢琴", 128, 0, 0) }) };

    // 1252 holds é, Œ and €; GBK holds Ω, not Hangul.
    EXPECT_THAT (exportNamesOutsideCodePages (lists, "Keyboard", false),
                 ::testing::ElementsAre ("Ωmega Pad", "Σ GM", "한국어"));
    // The script names groups but no GM2 voices.
    EXPECT_THAT (exportNamesOutsideCodePages (lists, "Keyboard", true),
                 ::testing::ElementsAre ("Ωmega Group", "Ωmega Pad", "한국", "한국어"));
    EXPECT_THAT (exportNamesOutsideCodePages (lists, juce::String::fromUTF8 ("Кеу"), false), ::testing::Contains ("Кеу")) << "GBK holds Cyrillic, 1252 not";
    // smallLists has ampersands, quotes and angle brackets, but only characters both code pages
    // hold, so nothing is reported.
    EXPECT_TRUE (exportNamesOutsideCodePages (smallLists(), "Keyboard", false).empty());
}
