// The Release page's rules without a window: the size line, the recent
// combo's items, pack names, the pack count, the capacity checks in their
// order, the too-large common file, the entries of a pack copy, the counts
// and the name lists of the page's messages.
#include "release/model/ReleasePageRules.h"

#include "release/model/ExpansionFixtures.h"
#include "release/model/ReleaseTarget.h"
#include "release/model/ReleaseTestSupport.h"
#include "shared/LanguageManager.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace
{
// --- The size line ---------------------------------------------------------------------------

struct SizeLineCase
{
    const char* name;
    bool anySelected;
    uint64_t target;
    bool targetValid;
    uint64_t selected;
    bool selectedValid;
    const char* selectedText;
    const char* targetText;
    float ratio;
};

TEST (ReleasePageRules, TheSizeLineReadsUnknownSizesAndCapsTheBar)
{
    // Sizes are shown in units of 1024×1024 bytes with one decimal, so 10×mb prints as "10.0M".
    constexpr uint64_t mb = 1024 * 1024;
    const SizeLineCase cases[] = {
        { "no target, no selection: all red", false, 0, false, 0, false, "???M", "???M", 1.0f },
        { "a target alone: the bar full", false, 10 * mb, true, 0, false, "10.0M", "10.0M", 1.0f },
        { "a selection without a size", true, 10 * mb, true, 0, false, "???M", "10.0M", 0.0f },
        { "a selection without a target size", true, 0, false, 2 * mb, true, "2.0M", "???M", 0.0f },
        { "half of the target", true, 10 * mb, true, 5 * mb, true, "5.0M", "10.0M", 0.5f },
        { "larger than the target: capped", true, 4 * mb, true, 12 * mb, true, "12.0M", "4.0M", 1.0f },
        { "a target of size 0", true, 0, true, 1 * mb, true, "1.0M", "0.0M", 0.0f },
    };
    for (const auto& c : cases)
    {
        const auto line = releaseSizeLine (c.anySelected, c.target, c.targetValid, c.selected, c.selectedValid);
        EXPECT_EQ (line.selected, c.selectedText) << c.name;
        EXPECT_EQ (line.target, c.targetText) << c.name;
        EXPECT_FLOAT_EQ (line.ratio, c.ratio) << c.name;
    }
}

// --- Names -----------------------------------------------------------------------------------

TEST (ReleasePageRules, RecentItemsSkipNamelessPathsAndKeepTheirIds)
{
    // The second path has no name before its extension and is skipped. The ids stay as 1-based
    // positions in the input, so Two keeps 3 and Three 4. A backslash path and a lower-case
    // extension are also read.
    const auto items = recentTargetItems ({ "/music/One.HVTarget", "/music/.HVTarget", "C:\\shows\\Two.hvtarget",
                                            "/music/Three.HVTarget" });
    ASSERT_EQ (items.size(), 3u);
    EXPECT_EQ (items[0].text, "One");
    EXPECT_EQ (items[0].id, 1);
    EXPECT_EQ (items[1].text, "Two");
    EXPECT_EQ (items[1].id, 3);
    EXPECT_EQ (items[2].text, "Three");
    EXPECT_EQ (items[2].id, 4);
    EXPECT_TRUE (recentTargetItems ({}).empty());
}

TEST (ReleasePageRules, PackNamesComeFromTheFileNameCutTo52Bytes)
{
    const juce::String long60 = juce::String::repeatedString ("a", 60);
    // 26 two-byte characters fill 52 bytes; the 27th does not fit.
    const juce::String umlauts = juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa4"), 27);
    // Only the last extension is dropped ("Strings.v2" stays whole). Sixty single-byte letters are
    // cut to 52. The 27 two-byte letters keep 26, because cutting happens on whole characters
    // within 52 bytes.
    const std::pair<juce::String, juce::String> cases[] = {
        { "/packs/Piano.HVPack", "Piano" },
        { "C:\\packs\\Strings.v2.HVPack", "Strings.v2" },
        { "/packs/" + long60 + ".HVPack", long60.substring (0, 52) },
        { "/packs/" + umlauts + ".HVPack", umlauts.substring (0, 26) },
    };
    for (const auto& [path, name] : cases)
    {
        EXPECT_EQ (packNameForPath (path), name) << path;
        EXPECT_LE (packNameForPath (path).getNumBytesAsUTF8(), 52u) << path;
    }
}

TEST (ReleasePageRules, OneTo128PacksMayBeMeasured)
{
    // Zero packs and more than 128 are the two problems; both ends of 1 to 128 are allowed.
    EXPECT_EQ (packCountProblem (0), PackCountProblem::noPack);
    EXPECT_EQ (packCountProblem (1), PackCountProblem::none);
    EXPECT_EQ (packCountProblem (128), PackCountProblem::none);
    EXPECT_EQ (packCountProblem (129), PackCountProblem::tooMany);
}

// --- Capacities --------------------------------------------------------------------------------

struct CapacityCase
{
    const char* name;
    ExpansionSizes sizes;
    const char* key; // null: fits
};

TEST (ReleasePageRules, CapacitiesAreCheckedInTheirOrderAtExactlyAndOneByteOver)
{
    InstrumentInfo info;
    // Ten blocks of 1000 bytes give 10000 bytes of flash, matching capacity. The name table limit
    // of 2 KB is 2048 bytes, as the 2048 and 2049 cases show.
    info.flashBlockSize = 1000;
    info.flashBlockCount = 10;
    info.capacity = 10000;
    info.voiceParameterLimit = 500;
    info.musicDataLimit = 700;
    info.nameTableLimitKb = 2;

    auto sizes = [] (uint64_t voicePart, uint64_t parameters, uint64_t music, uint64_t names) {
        ExpansionSizes s;
        s.voicePartSize = voicePart;
        s.parameterSize = parameters;
        s.musicSize = music;
        s.nameDataSize = names;
        return s;
    };
    // Each limit is tested at exactly its value (fits) and one byte over (fails). The later rows
    // put several sizes over at once, so the returned key shows which check runs first: flash,
    // then voice parameters, then music, then names.
    const CapacityCase cases[] = {
        { "everything exactly at its limit", sizes (10000, 500, 700, 2048), nullptr },
        { "flash one byte over", sizes (10001, 500, 700, 2048), "Release_Export_Flash1Size_Exceed" },
        { "a last partial block within the flash", sizes (9001, 0, 0, 0), nullptr },
        { "voice parameters one byte over", sizes (10, 501, 700, 2048), "Release_Export_VoiceParamSize_Exceed" },
        { "music one byte over", sizes (10, 0, 701, 0), "Release_Export_MusicDataSize_Exceed" },
        { "name table one byte over", sizes (10, 0, 0, 2049), "Release_Export_NameBinSize_Exceed" },
        { "flash comes before the rest", sizes (10001, 501, 701, 2049), "Release_Export_Flash1Size_Exceed" },
        { "parameters come before music", sizes (1, 501, 701, 2049), "Release_Export_VoiceParamSize_Exceed" },
        { "music comes before names", sizes (1, 0, 701, 2049), "Release_Export_MusicDataSize_Exceed" },
    };
    for (const auto& c : cases)
    {
        // Returns the translation key of the first exceeded limit, or null when all fit.
        const auto* key = firstCapacityExcessKey (c.sizes, info);
        if (c.key == nullptr)
            EXPECT_EQ (key, nullptr) << c.name << ": " << key;
        else
            EXPECT_STREQ (key, c.key) << c.name;
    }

    // The last partial block counts whole: with room for 9,500 bytes, 9,001
    // bytes take ten blocks of 1,000 and do not fit; 9,000 bytes do.
    info.capacity = 9500;
    EXPECT_STREQ (firstCapacityExcessKey (sizes (9001, 0, 0, 0), info), "Release_Export_Flash1Size_Exceed");
    EXPECT_EQ (firstCapacityExcessKey (sizes (9000, 0, 0, 0), info), nullptr);
}

// --- The too-large common file ---------------------------------------------------------------------

TEST (ReleasePageRules, TheTooLargeCommonFileIsTheFirstOfTheLastGroupThatHasOne)
{
    hvtest::TempDir dir;
    // Writes a file of the given size in bytes filled with 'x' and returns its full path.
    auto fileOf = [&] (const char* name, size_t bytes) {
        const auto file = dir.child (name);
        hvtest::writeText (file, std::string (bytes, 'x'));
        return file.getFullPathName();
    };
    const uint64_t limit = 2 * 1024;
    // Against the 2048-byte limit: at.sty is exactly at it, and over.sty, over2.sty and big.arp
    // are over.
    const auto atLimit = fileOf ("at.sty", 2048), over = fileOf ("over.sty", 2049), over2 = fileOf ("over2.sty", 5000),
               arpOver = fileOf ("big.arp", 3000);

    using expfx::PackSpec;
    {
        // By the pack copy test below, the PackSpec lists are voices, kits, styles, arpeggios and
        // pad data; these files go in the styles list.
        const auto packs = expfx::makePacks ({ PackSpec { "A", 0, {}, {}, { { "At", atLimit } }, {}, {} } });
        EXPECT_FALSE (lastTooLargeCommonFile (packs, limit).has_value()) << "exactly at the limit passes";
    }
    {
        const auto packs = expfx::makePacks ({ PackSpec { "A", 0, {}, {}, { { "Over", over } }, {}, {} } });
        const auto found = lastTooLargeCommonFile (packs, limit);
        ASSERT_TRUE (found.has_value()) << "one byte over fails";
        EXPECT_EQ (found->packName, "A");
        EXPECT_EQ (found->entryText, "Over.sty");
    }
    {
        // Two too large in one group: its first; two groups: the later one's.
        const auto packs = expfx::makePacks ({
            PackSpec { "First", 0, {}, {}, { { "Over", over }, { "Over2", over2 } }, {}, {} },
            PackSpec { "Second", 1, {}, {}, { { "Fine", atLimit } }, { { "Big", arpOver } }, {} },
        });
        // The first pack's styles and the second pack's arpeggios both hold a file that is too
        // large. The arpeggio group is the later one, so Big.arp in Second is reported.
        const auto found = lastTooLargeCommonFile (packs, limit);
        ASSERT_TRUE (found.has_value());
        EXPECT_EQ (found->packName, "Second");
        EXPECT_EQ (found->entryText, "Big.arp");
    }
    {
        const auto packs = expfx::makePacks ({ PackSpec { "A", 0, {}, {}, { { "Over", over }, { "Over2", over2 } }, {}, {} } });
        // Both styles are over the limit, but only the first of the group, Over.sty, is reported.
        EXPECT_EQ (lastTooLargeCommonFile (packs, limit)->entryText, "Over.sty") << "the rest of a group is skipped";
    }
    {
        const auto packs = expfx::makePacks ({ PackSpec { "A", 0, {}, {}, { { "Gone", dir.child ("gone.sty").getFullPathName() } }, {}, {} } });
        // A file that was never written counts as 0 bytes; even with a limit of 0 it is not
        // reported, so only sizes above the limit count.
        EXPECT_FALSE (lastTooLargeCommonFile (packs, 0).has_value()) << "a missing file counts as 0 bytes";
    }
}

// --- A pack copy, counts and messages ------------------------------------------------------------

TEST (ReleasePageRules, APackCopyTakesVoicesKitsThenTheCommonKindsWithTheirExtensions)
{
    using expfx::PackSpec;
    const auto packs = expfx::makePacks ({ PackSpec { "Piano", 0, { { "V1", "/x/v1.VOI" }, { "V2", "/x/v2.vpi" } },
                                                      { { "K1", "/x/k1.kpt" } }, { { "S1", "/x/s1.sty" } },
                                                      { { "A1", "/x/a1.arp" } }, { { "P1", "/x/p1.mpd" } } } });
    std::vector<std::string> listed;
    // Entries come in the order voices, kits, styles, arpeggios, pad data. Extensions are taken
    // from the path in lower case, so "/x/v1.VOI" lists as ".voi".
    for (const auto& item : packCopyEntries (*packs[0]))
        listed.push_back ((item.entry->getName() + " " + item.extension).toStdString());
    EXPECT_THAT (listed, ElementsAre ("V1 .voi", "V2 .vpi", "K1 .kpt", "S1 .sty", "A1 .arp", "P1 .mpd"));

    const auto counts = contentCounts (packs[0].get());
    EXPECT_EQ (counts.voices, 2);
    EXPECT_EQ (counts.kits, 1);
    EXPECT_EQ (counts.styles, 1) << "arpeggios and pad data are not counted";
    // A null pack gives zero for every count instead of failing.
    EXPECT_EQ (contentCounts (nullptr).voices + contentCounts (nullptr).kits + contentCounts (nullptr).styles, 0);
}

TEST (ReleasePageRules, NameListsShowTwentyNamesAndThenDots)
{
    std::vector<juce::String> names;
    // Twenty-five names, so five of them must be replaced by the single "......" line.
    for (int i = 1; i <= 25; ++i)
        names.push_back ("n" + juce::String (i));
    // Every line in the list, the head included, ends with CR LF.
    juce::String expected = "Head\r\n";
    for (int i = 1; i <= 20; ++i)
        expected << "n" << i << "\r\n";
    expected << "......\r\n";
    EXPECT_EQ (nameListMessage ("Head", names), expected);

    EXPECT_EQ (nameListMessage ("Head", { "a", "b", "c" }), "Head\r\na\r\nb\r\nc\r\n");
    // Unlike the name list, texts after a head are joined with CR LF and no trailing break; an
    // empty list leaves only the head.
    EXPECT_EQ (textsAfterHead ("Error", { "one", "two" }), "Error\r\none\r\ntwo");
    EXPECT_EQ (textsAfterHead ("Error", {}), "Error");
}
} // namespace

namespace
{
// --- The message after an open --------------------------------------------------------------

TEST (ReleasePageRules, TheOpenMessageNamesTheTargetAndEachPackWhoseFileWasNotRead)
{
    hvtest::FreshReleaseManager manager;
    hvtest::TempDir dir;
    const auto t = [] (const char* key) { return LanguageManager::getInstance()->translate (key); };
    // Writes the text only when it is non-empty. "Gone" is therefore never created and stands for
    // a missing pack file.
    const auto pack = [&dir] (const char* name, const std::string& text) {
        const auto file = dir.child (name);
        if (! text.empty())
            hvtest::writeText (file, text);
        return file.getFullPathName();
    };
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // Read is a valid version 1.0.0 pack; Newer claims version 2.0.0, and Damaged is not XML at
    // all.
    const auto read = pack ("Read.HVPack", head + "<Pack version=\"1.0.0\" name=\"Read\"/>");
    const auto newer = pack ("Newer.HVPack", head + "<Pack version=\"2.0.0\" name=\"Newer\"/>");
    const auto gone = pack ("Gone.HVPack", {});
    const auto damaged = pack ("Damaged.HVPack", "not a pack");
    std::string packs;
    int lsb = 0;
    // Gives the four packs bank LSBs 0 to 3 in this order, which is also the order their lines
    // appear in the message.
    for (const auto& path : { read, gone, newer, damaged })
        packs += "<Pack bankLsb=\"" + std::to_string (lsb++) + "\" path=\"" + path.toStdString() + "\"/>";
    const auto targetPath = dir.child ("Show.HVTarget").getFullPathName();
    hvtest::writeText (juce::File (targetPath), head + "<Target version=\"1.0.0\"><Packs>" + packs + "</Packs></Target>");

    ReleaseTarget target (targetPath);
    std::vector<juce::String> failed;
    // Loading the target returns 0 even though three of its packs cannot be read; those packs show
    // up only in the message below.
    ASSERT_EQ (target.loadTargetFile (failed), 0);
    // One line per unreadable pack: a leading CR LF, the path between two translated parts, then a
    // space and the translated reason.
    const auto line = [&t] (const juce::String& path, const char* reason) {
        return "\r\n" + t ("Release_Warning_File_Error_Part1") + path + t ("Release_Warning_File_Error_Part2") + " " + t (reason);
    };
    // After the translated head with the target path, each unreadable pack gets its own reason:
    // missing, version too high, or format error. The readable pack is not named.
    EXPECT_EQ (unreadablePacksMessage (target), t ("Release_Target_Packs_Unread_Part1") + targetPath
                                                    + t ("Release_Target_Packs_Unread_Part2") + line (gone, "File_Not_Exist")
                                                    + line (newer, "File_Version_Too_High_Hint") + line (damaged, "Format_Error"));

    ReleaseTarget allRead (dir.child ("Other.HVTarget").getFullPathName());
    // A target whose only pack is read without trouble yields an empty message; addPackFromFile
    // returns a negative value when adding fails.
    ASSERT_GE (allRead.addPackFromFile (read, false), 0);
    EXPECT_TRUE (unreadablePacksMessage (allRead).isEmpty());
}
} // namespace
