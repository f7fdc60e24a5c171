/*
 * Tests the size cache: its XML file of path, size and calculation time entries, the lookup that
 * ignores letter case, the caps the release manager puts on what it saves, and the checks that
 * decide whether a stored size is still valid. The file tests check that parsing and writing are
 * exact inverses of each other. The change tests build a target with two packs on disk through
 * MeasuredTarget, age every file to one minute before the calculation time, reload the target, and
 * then touch a single file. FreshReleaseManager clears the data files of the singleton manager, so
 * stored sizes start empty in each test.
 */
#include "release/model/SizeCache.h"

#include "release/model/ReleaseTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using namespace hvtest;

// Defined outside the anonymous namespace so that gtest finds it by argument-dependent lookup and
// failure messages show the three fields instead of raw bytes.
void PrintTo (const SizeCalItem& item, std::ostream* os)
{
    *os << '{' << item.FilePath << ", " << item.Size << ", " << item.LastCalTime << '}';
}

namespace
{
// Every saved file starts with this line, including the file for an empty list.
const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

SizeCalList parsed (const std::string& text) { return parseSizeCache (text.data(), text.size()); }

// --- The file ------------------------------------------------------------------------

TEST (SizeCacheFile, HandWrittenFileIsWhatTheSaverWrites)
{
    // The fixture exercises escaping (&amp;), a UTF-8 letter, a size of -1, INT64_MAX and a
    // negative time, so any change to the layout or number formatting shows here.
    TempDir dir;
    // Written by hand from the layout.
    const std::string fixture = declaration + "<SizeLst>\n"
                                + "    <SizeCalItem FilePath=\"/music/Strings.HVPack\" Size=\"9437184\" "
                                  "LastCalTime=\"1700000000123\"/>\n"
                                + "    <SizeCalItem FilePath=\"/music/K\xC3\xBCr &amp; Co.HVPack\" Size=\"-1\" "
                                  "LastCalTime=\"0\"/>\n"
                                + "    <SizeCalItem FilePath=\"/music/Big.HVTarget\" Size=\"9223372036854775807\" "
                                  "LastCalTime=\"-5\"/>\n"
                                + "</SizeLst>\n";
    const SizeCalList list { { "/music/Strings.HVPack", 9437184, 1700000000123 },
                             { juce::String::fromUTF8 ("/music/K\xC3\xBCr & Co.HVPack"), -1, 0 },
                             { "/music/Big.HVTarget", INT64_MAX, -5 } };

    // The check runs both ways: loading the hand-written bytes gives the list, and saving the list
    // gives the same bytes, including the four-space indent, the self-closing items and the final
    // newline.
    writeText (dir.child ("sizePacks"), fixture);
    EXPECT_EQ (loadSizeCache (pathOf (dir.child ("sizePacks"))), list);
    EXPECT_EQ (sizeCacheText (list), fixture);
    ASSERT_TRUE (saveSizeCache (list, pathOf (dir.child ("copy"))));
    EXPECT_EQ (readText (dir.child ("copy")), fixture);
    // An empty list is written as a self-closing root element.
    EXPECT_EQ (sizeCacheText ({}), declaration + "<SizeLst/>\n");
}

struct CacheLoadCase
{
    const char* name;
    const char* text;
    SizeCalList loaded;
};

class SizeCacheLoading : public ::testing::TestWithParam<CacheLoadCase>
{
};

TEST_P (SizeCacheLoading, TakesWhatItCanRead)
{
    // ElementsAreArray checks both count and order, so dropped or reordered entries fail.
    EXPECT_THAT (parsed (GetParam().text), ElementsAreArray (GetParam().loaded));
}

// A missing or malformed number becomes 0; the 20-digit time exceeds INT64_MAX (19 digits) and is
// also 0. Items with an empty or missing path are dropped, and unknown elements are skipped. Paths
// that differ only in letter case are kept as stored. The root name is matched with its case, so
// "sizeLst" gives nothing, and neither do text that is not XML or empty text.
INSTANTIATE_TEST_SUITE_P (
    Cases, SizeCacheLoading,
    ::testing::Values (
        CacheLoadCase { "MissingNumbersAreZero",
                        "<SizeLst><SizeCalItem FilePath=\"/a\" LastCalTime=\"7\"/><SizeCalItem FilePath=\"/b\" "
                        "Size=\"3\"/></SizeLst>",
                        { { "/a", 0, 7 }, { "/b", 3, 0 } } },
        CacheLoadCase { "MalformedNumbersAreZero",
                        "<SizeLst><SizeCalItem FilePath=\"/a\" Size=\"12kb\" LastCalTime=\"99999999999999999999\"/>"
                        "</SizeLst>",
                        { { "/a", 0, 0 } } },
        CacheLoadCase { "EmptyOrMissingPathIsDropped",
                        "<SizeLst><SizeCalItem FilePath=\"\" Size=\"1\"/><SizeCalItem Size=\"2\"/><SizeCalItem "
                        "FilePath=\"/c\" Size=\"3\"/></SizeLst>",
                        { { "/c", 3, 0 } } },
        CacheLoadCase { "RepeatsStayAsStored",
                        "<SizeLst><SizeCalItem FilePath=\"/a\" Size=\"1\"/><Other/><SizeCalItem FilePath=\"/A\" "
                        "Size=\"2\"/></SizeLst>",
                        { { "/a", 1, 0 }, { "/A", 2, 0 } } },
        CacheLoadCase { "ForeignRoot", "<sizeLst><SizeCalItem FilePath=\"/a\"/></sizeLst>", {} },
        CacheLoadCase { "NotXml", "SizeLst", {} }, CacheLoadCase { "Empty", "", {} }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (SizeCacheFile, MissingOrFolderLoadsEmpty)
{
    TempDir dir;
    // A missing file or a folder loads as an empty list rather than as an error.
    EXPECT_THAT (loadSizeCache (pathOf (dir.child ("missing"))), IsEmpty());
    EXPECT_THAT (loadSizeCache (pathOf (dir.file())), IsEmpty());
}

// --- Finding and putting -------------------------------------------------------------

TEST (SizeCacheEntries, PuttingAPathInOtherLetterCaseReplacesItInFront)
{
    SizeCalList list { { "/a.HVPack", 1, 10 }, { juce::String::fromUTF8 ("/\xC3\xA4.HVPack"), 2, 20 },
                       { "/c.HVPack", 3, 30 } };
    // The lookup ignores case for non-ASCII letters too: "/Ä.hvpack" matches "/ä.HVPack". The old
    // entry is removed, the new one goes to the front, and the other entries keep their order.
    putSizeCalItem (list, { juce::String::fromUTF8 ("/\xC3\x84.hvpack"), 4, 40 });
    EXPECT_THAT (list, ElementsAre (SizeCalItem { juce::String::fromUTF8 ("/\xC3\x84.hvpack"), 4, 40 },
                                    SizeCalItem { "/a.HVPack", 1, 10 }, SizeCalItem { "/c.HVPack", 3, 30 }));

    SizeCalItem found { "/C.HVPACK", 99, 99 };
    // On a match, find overwrites the argument with the stored item, including the path as it was
    // stored. On a miss it leaves the argument unchanged.
    ASSERT_TRUE (findSizeCalItem (list, found));
    EXPECT_EQ (found, (SizeCalItem { "/c.HVPack", 3, 30 }));
    SizeCalItem missing { "/d.HVPack", 99, 98 };
    EXPECT_FALSE (findSizeCalItem (list, missing));
    EXPECT_EQ (missing, (SizeCalItem { "/d.HVPack", 99, 98 }));
}

TEST (SizeCacheEntries, TheManagerWritesOnlyTheMostRecentlyStored)
{
    TempDir dir;
    const ReleaseManager::DataFiles files { pathOf (dir.child ("LastTgts")), pathOf (dir.child ("sizeTgts")),
                                            pathOf (dir.child ("sizePacks")) };
    ReleaseManager manager (files);
    // 501 distinct entries of each kind; the manager keeps all of them in memory, and only the
    // saved files are capped.
    for (int i = 0; i < 501; ++i)
    {
        manager.putPackSize ({ "/p" + juce::String (i), i, i });
        manager.putTargetSize ({ "/t" + juce::String (i), i, i });
    }
    ASSERT_TRUE (manager.savePackSizeCache());
    ASSERT_TRUE (manager.saveTargetSizeCache());
    EXPECT_EQ (manager.getPackSizes().size(), 501u);
    EXPECT_EQ (manager.getTargetSizes().size(), 501u);

    const auto packs = loadSizeCache (files.packSizes);
    // Each put goes to the front, so the file keeps the newest 500 packs: /p500 down to /p1, with
    // /p0 dropped.
    ASSERT_EQ (packs.size(), 500u);
    EXPECT_EQ (packs.front().FilePath, "/p500");
    EXPECT_EQ (packs.back().FilePath, "/p1");
    const auto targets = loadSizeCache (files.targetSizes);
    // Targets are capped at 100, so the file holds /t500 down to /t401.
    ASSERT_EQ (targets.size(), 100u);
    EXPECT_EQ (targets.back().FilePath, "/t401");

    // A second manager on the same files loads exactly what was written.
    ReleaseManager again (files);
    again.loadPackSizeCache();
    again.loadTargetSizeCache();
    EXPECT_EQ (again.getPackSizes(), packs);
    EXPECT_EQ (again.getTargetSizes(), targets);
}

TEST (SizeCacheEntries, AFailedSaveKeepsTheOldFile)
{
    TempDir dir;
    const auto path = pathOf (dir.child ("sizePacks"));
    ASSERT_TRUE (saveSizeCache ({ { "/a", 1, 2 } }, path));
    const auto old = readText (dir.child ("sizePacks"));
    SizeCalList big;
    for (int i = 0; i < 100; ++i)
        big.push_back ({ "/pack" + juce::String (i), i, i });
    {
        // The limit is set to the old size plus 10 bytes, which is too small for 100 entries. It
        // is scoped to this block so that it is lifted before the old file is read back. The test
        // requires the old bytes to survive the failed save.
        FileSizeLimit limit ((rlim_t) old.size() + 10);
        if (! limit.isApplied())
            GTEST_SKIP() << "cannot lower the file size limit";
        EXPECT_FALSE (saveSizeCache (big, path));
    }
    EXPECT_EQ (readText (dir.child ("sizePacks")), old);
    // Saving onto a path that is a folder also fails.
    EXPECT_FALSE (saveSizeCache (big, pathOf (dir.file())));
}

// --- Change detection ------------------------------------------------------------------

constexpr int64_t calculated = 1700000000000; // the calculation time of these tests

// A target with two packs, each with content of every kind, all files last
// modified one minute before the calculation.
struct MeasuredTarget
{
    // Each file's content is its own name. Pack A gets all five a.* files, and pack B only b.voi
    // and b.sty, because the files that do not exist are skipped.
    MeasuredTarget()
    {
        for (const auto* name : { "a.voi", "a.kit", "a.sty", "a.arp", "a.mpd", "b.voi", "b.sty" })
            writeText (dir.child (name), name);
        ReleaseTarget made (pathOf (dir.child ("t.HVTarget")));
        for (const auto* pack : { "A", "B" })
        {
            const auto index = made.addNewPack (pack, pathOf (dir.child (juce::String (pack) + ".HVPack")), false);
            auto& info = *made.getPacks()[(size_t) index];
            const juce::String prefix = juce::String (pack).toLowerCase();
            for (const auto* extension : { ".voi", ".kit", ".sty", ".arp", ".mpd" })
            {
                const auto file = dir.child (prefix + extension);
                if (! file.existsAsFile())
                    continue;
                const auto path = pathOf (file);
                const auto kind = commonKindFromExtension (extension);
                // Kinds below commonKindCount go to common groups. Otherwise .voi goes to voices
                // and anything else goes to kits.
                if (kind < commonKindCount)
                    info.getCommonGroup (kind)->addFile (path, prefix, false);
                else if (juce::String (extension) == ".voi")
                    info.getVoices()->addFile (path, prefix, false);
                else
                    info.getKits()->addFile (path, prefix, false);
            }
            info.save();
        }
        made.save();
        // The aging is done after both saves, because saving rewrites the target and pack files
        // and would make them newer than the calculation time.
        for (const auto& entry : juce::RangedDirectoryIterator (dir.file(), false))
            age (entry.getFile(), -60000);

        std::vector<juce::String> failed;
        target = std::make_unique<ReleaseTarget> (pathOf (dir.child ("t.HVTarget")));
        // loadTargetFile returns the number of failures, with the failed paths collected in the
        // vector; 0 means every pack loaded.
        EXPECT_EQ (target->loadTargetFile (failed), 0);
        target->setSize (4096);
        target->setCalculationTime (calculated);
    }
    static void age (const juce::File& file, int64_t offset)
    {
        file.setLastModificationTime (juce::Time (calculated + offset));
    }

    FreshReleaseManager manager;
    TempDir dir;
    std::unique_ptr<ReleaseTarget> target;
};

TEST (SizeChanges, AnUnchangedTargetHandsOutItsSize)
{
    MeasuredTarget measured;
    int64_t size = 0;
    EXPECT_FALSE (measured.target->isModifiedOnDisk());
    EXPECT_FALSE (measured.target->isContentModifiedOnDisk());
    ASSERT_TRUE (measured.target->getCachedSize (size));
    EXPECT_EQ (size, 4096);
}

struct TouchCase
{
    const char* name;
    const char* file;
    // shallow, content and packA are the expected results of the target's isModifiedOnDisk, the
    // target's isContentModifiedOnDisk and pack A's own isModifiedOnDisk.
    int64_t offset; // modification time relative to the calculation; 0 is not before it
    bool deleted;
    bool shallow, content, packA;
};

class SizeChangeDetection : public ::testing::TestWithParam<TouchCase>
{
};

TEST_P (SizeChangeDetection, ATouchedFileMakesTheSizeStale)
{
    MeasuredTarget measured;
    const auto file = measured.dir.child (GetParam().file);
    if (GetParam().deleted)
        file.deleteFile();
    else
        MeasuredTarget::age (file, GetParam().offset);

    const auto& packA = *measured.target->getPacks()[0];
    // A reloaded pack has calculation time 0, which counts as never calculated and always
    // modified. Setting it here lets pack A's own check compare against the file times.
    const_cast<RefPackInfo&> (packA).setCalculationTime (calculated);
    EXPECT_EQ (measured.target->isModifiedOnDisk(), GetParam().shallow);
    EXPECT_EQ (measured.target->isContentModifiedOnDisk(), GetParam().content);
    EXPECT_EQ (packA.isModifiedOnDisk(), GetParam().packA);
    int64_t size = -1;
    // A cached size is handed out only when the shallow check finds nothing; changes to content
    // files alone do not block it.
    EXPECT_EQ (measured.target->getCachedSize (size), ! GetParam().shallow);
}

// An offset of 0 counts as changed and -1 does not, so the comparison is "not before". Deleting a
// file counts as changing it. Content files register only in the content check. The target and
// pack files register in both checks, and B.HVPack makes the target stale without affecting pack
// A.
INSTANTIATE_TEST_SUITE_P (
    Cases, SizeChangeDetection,
    ::testing::Values (TouchCase { "OneStyleFile", "b.sty", 1000, false, false, true, false },
                       TouchCase { "AnArpeggioAtTheCalculationTime", "a.arp", 0, false, false, true, false },
                       TouchCase { "AKitFile", "a.kit", 5, false, false, true, false },
                       TouchCase { "AVoiceDeleted", "b.voi", 0, true, false, true, false },
                       TouchCase { "TheTargetFile", "t.HVTarget", 1, false, true, true, false },
                       TouchCase { "APackFile", "A.HVPack", 1, false, true, true, true },
                       TouchCase { "APackFileDeleted", "A.HVPack", 0, true, true, true, true },
                       TouchCase { "AnotherPacksFile", "B.HVPack", 1, false, true, true, false },
                       TouchCase { "JustBefore", "A.HVPack", -1, false, false, false, false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (SizeChanges, NeverCalculatedIsAlwaysModifiedAndStoresNothing)
{
    MeasuredTarget measured;
    auto& target = *measured.target;
    // A calculation time of 0 makes both checks report a change and makes getCachedSize fail
    // without touching its argument.
    target.setCalculationTime (0);
    int64_t size = -1;
    EXPECT_TRUE (target.isModifiedOnDisk());
    EXPECT_TRUE (target.isContentModifiedOnDisk());
    EXPECT_FALSE (target.getCachedSize (size));
    EXPECT_EQ (size, -1);
    // Storing with time 0 stores nothing, for the target and for pack A, whose time is 0 after
    // loading.
    target.storeCachedSize();
    target.getPacks()[0]->storeCachedSize();
    EXPECT_THAT (measured.manager->getTargetSizes(), IsEmpty());
    EXPECT_THAT (measured.manager->getPackSizes(), IsEmpty());
    EXPECT_TRUE (target.getPacks()[0]->isModifiedOnDisk());
}

TEST (SizeChanges, AStoredSizeComesBackWithTheReloadedTarget)
{
    MeasuredTarget measured;
    measured.target->storeCachedSize();
    auto& pack = *measured.target->getPacks()[1];
    pack.setSize (777);
    pack.setCalculationTime (calculated);
    // Both the target (4096) and pack B (777) are now in the manager's lists.
    pack.storeCachedSize();
    // stored again under another letter case: one entry, in front
    measured.manager->putTargetSize ({ measured.target->getPath().toUpperCase(), 8192, calculated });
    // Storing again under the upper-cased path replaces the target entry, so only one entry
    // remains.
    EXPECT_EQ (measured.manager->getTargetSizes().size(), 1u);

    ReleaseTarget reloaded (measured.target->getPath());
    std::vector<juce::String> failed;
    ASSERT_EQ (reloaded.loadTargetFile (failed), 0);
    // The reloaded target takes its size and calculation time from the cache through the
    // case-insensitive lookup, and gets the later 8192.
    EXPECT_EQ (reloaded.getSize(), 8192);
    EXPECT_EQ (reloaded.getCalculationTime(), calculated);
    int64_t size = 0;
    ASSERT_TRUE (reloaded.getCachedSize (size));
    EXPECT_EQ (size, 8192);
    EXPECT_EQ (reloaded.getPacks()[1]->getSize(), 777);
    ASSERT_TRUE (reloaded.getPacks()[1]->getCachedSize (size));
    EXPECT_EQ (size, 777);
    // Pack A's size was never stored, so it comes back never calculated.
    EXPECT_EQ (reloaded.getPacks()[0]->getCalculationTime(), 0);
}
} // namespace
