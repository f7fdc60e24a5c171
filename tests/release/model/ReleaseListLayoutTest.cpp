// The rules of the Release lists without components: cell places, rubber
// band hits, drop places, the order after a drop, the reorder a drop commits
// to the target or a pack, the tooltip lines, typed names and the auto-scroll
// cadence.
#include "release/model/ReleaseListLayout.h"

#include "release/model/ReleaseTarget.h"
#include "release/model/ReleaseTestSupport.h"
#include "shared/LanguageManager.h"

#include <gmock/gmock.h>

using namespace hvtest;
using ::testing::ElementsAre;

namespace
{
// --- Places -------------------------------------------------------------------------------

TEST (ReleaseListLayout, CellsSitOnTheirGridAndTheListsTakeTheirSizes)
{
    // The pack grid has three columns 150 apart from x 20 and rows 174 apart from y 20. Cell 5 is
    // column 2, row 1, at (20 + 2 * 150, 20 + 174) = (320, 194). Cell 9 opens row 3, at y 20 + 3 *
    // 174 = 542.
    EXPECT_EQ (packListGrid.cellBounds (0), (ListRect { 20, 20, 120, 144 }));
    EXPECT_EQ (packListGrid.cellBounds (9), (ListRect { 20, 542, 120, 144 }));
    EXPECT_EQ (packListGrid.cellBounds (5), (ListRect { 320, 194, 120, 144 }));
    // The content grid also has three columns, 210 apart from x 1, with rows 30 apart from y 10.
    // Cell 6 is column 0, row 2, at y 10 + 2 * 30 = 70.
    EXPECT_EQ (contentListGrid.cellBounds (6), (ListRect { 1, 70, 210, 30 }));
    EXPECT_EQ (contentListGrid.cellBounds (2), (ListRect { 421, 10, 210, 30 }));

    // Zero and nine cells both give 527, so the pack list never shrinks below that height. A tenth
    // cell opens a fourth row and adds one row step of 174.
    EXPECT_EQ (packListHeight (0), 527);
    EXPECT_EQ (packListHeight (9), 527);
    EXPECT_EQ (packListHeight (10), 701);
    // The width spans the three content columns: 1 + 3 * 210 = 631.
    EXPECT_EQ (contentListWidth(), 631);
    // The content height is the row count times 30, raised to the viewport height when that is
    // larger, plus 20. Seven cells fill three rows, so 3 * 30 + 20 = 110, and a viewport of 510
    // lifts that to 530. Sixty-one cells fill 21 rows. A viewport of -1 sets no floor.
    EXPECT_EQ (contentListHeight (7, -1), 110);
    EXPECT_EQ (contentListHeight (7, 510), 530);
    EXPECT_EQ (contentListHeight (0, 510), 530);
    EXPECT_EQ (contentListHeight (61, 510), 21 * 30 + 20);
}

// One drop test: the pointer at (x, y) over a list holding count cells, the place (column, row)
// the drop must report, and the insertion marker drawn for that place.
struct DropCase
{
    const char* name;
    bool packList;
    int x, y, count;
    ListPlace place;
    ListRect marker;
};

// Gives each case its name in failure messages instead of the struct's raw bytes.
void PrintTo (const DropCase& c, std::ostream* os) { *os << c.name; }

// Pack markers are 2 wide and 120 high and start 3 left of the cell at the place, so column 1 at x
// 170 gives 167. Content markers are 2 by 30 and start 1 left of the cell, so 211 gives 210. A
// pointer at 225 still counts as the left half and stays at place 1, while 226 moves to place 2. A
// point past the last of count cells, as with count 5, snaps to the place right after that cell,
// {2, 1}.
const DropCase dropCases[] = {
    { "PackLeftHalfOfAColumn", true, 160, 30, 6, { 1, 0 }, { 167, 20, 2, 120 } },
    { "PackRightHalfGoesToTheNextColumn", true, 226, 30, 6, { 2, 0 }, { 317, 20, 2, 120 } },
    { "PackExactlyHalfStays", true, 225, 30, 6, { 1, 0 }, { 167, 20, 2, 120 } },
    { "PackPastTheLastColumnIsTheNextRow", true, 440, 30, 6, { 0, 1 }, { 17, 194, 2, 120 } },
    { "PackBeyondTheLastCellIsRightAfterIt", true, 300, 400, 5, { 2, 1 }, { 317, 194, 2, 120 } },
    { "PackAfterTheLastOfAFullRow", true, 440, 200, 6, { 0, 2 }, { 17, 368, 2, 120 } },
    { "PackLeftOfTheListIsTheFirstPlace", true, -40, -10, 6, { 0, 0 }, { 17, 20, 2, 120 } },
    { "ContentLeftHalf", false, 300, 45, 9, { 1, 1 }, { 210, 40, 2, 30 } },
    { "ContentRightHalfGoesToTheNextColumn", false, 316, 45, 9, { 2, 1 }, { 420, 40, 2, 30 } },
    { "ContentPastTheLastColumnIsTheNextRow", false, 630, 15, 9, { 0, 1 }, { 0, 40, 2, 30 } },
    { "ContentBeyondTheLastRow", false, 10, 300, 7, { 1, 2 }, { 210, 70, 2, 30 } },
    { "ContentEmptyList", false, 10, 10, 0, { 0, 0 }, { 0, 10, 2, 30 } },
};

class ListDropPlace : public ::testing::TestWithParam<DropCase>
{
};

TEST_P (ListDropPlace, PutsTheMarkerWhereTheDropGoes)
{
    const auto& c = GetParam();
    const auto& grid = c.packList ? packListGrid : contentListGrid;
    const auto place = grid.dropPlace (c.x, c.y, c.count);
    EXPECT_EQ (place, c.place);
    // The marker is derived from the reported place alone, so a wrong place fails both checks.
    EXPECT_EQ (grid.markerBounds (place), c.marker);
}

// The lambda turns each case name into the test's suffix, so a failure names the case it came
// from.
INSTANTIATE_TEST_SUITE_P (Cases, ListDropPlace, ::testing::ValuesIn (dropCases),
                          [] (const auto& info) { return std::string (info.param.name); });

// A drag moves cells only once an offset reaches the list's threshold: 20 on the pack list, where
// -19 does nothing, and 30 on the content list, where -29 does nothing. A negative offset counts
// by its size, as -20 shows.
TEST (ReleaseListLayout, ADragUnderTheThresholdMovesNothing)
{
    EXPECT_FALSE (packListGrid.movesCells (30, -19));
    EXPECT_TRUE (packListGrid.movesCells (30, -20));
    EXPECT_FALSE (contentListGrid.movesCells (-29, 0));
    EXPECT_TRUE (contentListGrid.movesCells (0, 30));
}

// --- Rubber band ----------------------------------------------------------------------------

struct LassoCase
{
    // The band is drawn from (x0, y0) to (x1, y1), and hit says whether it must hit pack cell 0.
    const char* name;
    float x0, y0, x1, y1;
    bool hit;
};

void PrintTo (const LassoCase& c, std::ostream* os) { *os << c.name; }

// The cell (20, 20, 120, 144): right edge 140, bottom edge 164.
const LassoCase lassoCases[] = {
    { "TouchesTheRightEdge", 140, 60, 200, 90, true },
    { "JustRightOfIt", 140.5f, 60, 200, 90, false },
    { "TouchesTheBottomEdgeDraggedUpward", 60, 250, 90, 164, true },
    { "JustBelowIt", 60, 164.5f, 90, 250, false },
    { "TouchesTheTopLeftCorner", 0, 0, 20, 20, true },
    { "JustAboveIt", 0, 0, 20, 19.9f, false },
    { "APointInside", 70, 70, 70, 70, true },
    { "APointOnTheLeftEdge", 20, 100, 20, 100, true },
    { "AroundIt", 0, 0, 400, 400, true },
};

class ListLasso : public ::testing::TestWithParam<LassoCase>
{
};

TEST_P (ListLasso, HitsACellOnItsClosedEdges)
{
    const auto& c = GetParam();
    // Edges count as inside. A band touching x 140 or y 164 hits, while 140.5 or 164.5 misses, and
    // a zero-size band at a point on the left edge still hits.
    EXPECT_EQ (lassoHits (packListGrid.cellBounds (0), c.x0, c.y0, c.x1, c.y1), c.hit);
    EXPECT_EQ (lassoHits (packListGrid.cellBounds (0), c.x1, c.y1, c.x0, c.y0), c.hit) << "either corner first";
}

INSTANTIATE_TEST_SUITE_P (Cases, ListLasso, ::testing::ValuesIn (lassoCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (ReleaseListLayout, TheBandIsTruncatedAndAValueNoIntHoldsBecomesTheSmallest)
{
    // lassoBounds truncates toward zero and takes the size from the float difference. The corners
    // 10.9 and 30.7 give x 10 and width trunc(19.8) = 19, not 30 - 10 = 20. The corner -3.5
    // becomes -3, with width trunc(8.5) = 8.
    EXPECT_EQ (lassoBounds (30.7f, 90.2f, 10.9f, 40.5f), (ListRect { 10, 40, 19, 49 }));
    EXPECT_EQ (lassoBounds (-3.5f, 0, 5, 0), (ListRect { -3, 0, 8, 0 }));
    // A span of 3e10 does not fit in an int, so the width comes out as INT_MIN. A corner at -3e10
    // gives x INT_MIN the same way.
    EXPECT_EQ (lassoBounds (0, 0, 3e10f, 1).width, INT_MIN);
    EXPECT_EQ (lassoBounds (-3e10f, 0, 1, 1).x, INT_MIN);
}

// --- Position order -------------------------------------------------------------------------

TEST (ReleaseListLayout, CellsWithinHalfACellAreOneRowAndXDecides)
{
    // The cells are 144 high, so half a cell is 72. a and b start 70 apart in y and share a row,
    // so x decides. a and c are 72 apart, which no longer counts as one row, so the result is the
    // y difference itself.
    const ListRect a { 100, 30, 120, 144 }, b { 300, 100, 120, 144 }, c { 300, 102, 120, 144 };
    EXPECT_LT (positionOrder (a, b), 0) << "71 apart: one row, a left of b";
    EXPECT_GT (positionOrder (b, a), 0);
    EXPECT_EQ (positionOrder (a, c), 30 - 102) << "72 apart: the rows decide";
    EXPECT_EQ (positionOrder (b, b), 0);
}

struct OrderCase
{
    const char* name;
    std::vector<std::pair<const char*, ListRect>> rows; // extension and bounds
    std::vector<int> expected;
};

void PrintTo (const OrderCase& c, std::ostream* os) { *os << c.name; }

// Extensions group the rows: .voi and .vpi sort together, as do .kit and .kpt. A style or kit
// stays behind the voices however far left it lies. Rows with equal bounds keep their input order,
// as rows 1 and 2 of the last case show.
const OrderCase orderCases[] = {
    { "AVoiceMovedBeforeAnother",
      { { ".voi", { 1, 10, 210, 30 } }, { ".voi", { 211, 10, 210, 30 } }, { ".vpi", { -20, 12, 210, 30 } } },
      { 2, 0, 1 } },
    { "AStyleDraggedBeforeAVoiceStaysBehindIt",
      { { ".voi", { 1, 10, 210, 30 } }, { ".sty", { -20, 10, 210, 30 } } },
      { 0, 1 } },
    { "AKitNeverPassesAVoice",
      { { ".voi", { 1, 10, 210, 30 } }, { ".voi", { 211, 10, 210, 30 } }, { ".kit", { 0, 8, 210, 30 } } },
      { 0, 1, 2 } },
    { "KitsOfBothExtensionsFollowTheirPlaces",
      { { ".kit", { 1, 10, 210, 30 } }, { ".kpt", { 211, 10, 210, 30 } }, { ".kit", { 200, 11, 210, 30 } } },
      { 0, 2, 1 } },
    { "DroppedRowsKeepTheirOwnOrder",
      { { ".sty", { 1, 10, 210, 30 } }, { ".sty", { 400, 40, 210, 30 } }, { ".sty", { 400, 40, 210, 30 } },
        { ".sty", { 421, 10, 210, 30 } } },
      { 0, 3, 1, 2 } },
};

class ContentOrder : public ::testing::TestWithParam<OrderCase>
{
};

TEST_P (ContentOrder, SortsRowsByPlaceWithinTheirKindGroup)
{
    const auto& c = GetParam();
    // The result is the indices 0 to n-1 sorted with the comparator. The comparator reads a row's
    // bounds and extension by index.
    const auto order = stableOrder ((int) c.rows.size(), [&c] (int a, int b) {
        return contentPositionOrder (c.rows[(size_t) a].second, c.rows[(size_t) a].first, c.rows[(size_t) b].second,
                                     c.rows[(size_t) b].first);
    });
    EXPECT_EQ (order, c.expected);
}

INSTANTIATE_TEST_SUITE_P (Cases, ContentOrder, ::testing::ValuesIn (orderCases),
                          [] (const auto& info) { return std::string (info.param.name); });

// --- Texts ----------------------------------------------------------------------------------

TEST (ReleaseListLayout, ThreeKeysAndTwoNumbersGiveTwoLines)
{
    auto* language = LanguageManager::getInstance();
    // Each number is padded to three digits and paired with the next key's translation, and the
    // lines are joined by \r\n. The third key has no number, so it adds nothing. With no keys or
    // no numbers, the text is empty.
    const auto text = numberedHintText ({ "OK", "Cancel", "Error" }, { 7, 128 });
    EXPECT_EQ (text, "007 " + language->translate ("OK") + "\r\n128 " + language->translate ("Cancel"));
    EXPECT_EQ (numberedHintText ({ "OK" }, {}), "");
    EXPECT_EQ (numberedHintText ({}, { 1, 2 }), "");
}

TEST (ReleaseListLayout, ATypedNameLosesTheNineCharactersAndIsCutOnACharacter)
{
    EXPECT_EQ (filterReleaseName ("a/b:c"), "abc");
    EXPECT_EQ (filterReleaseName ("<a>\\*?\"|b"), "ab");
    EXPECT_EQ (filterReleaseName ("Piano 1 (soft)"), "Piano 1 (soft)");
    // 20 characters of three bytes: 17 fit in 52 bytes.
    juce::String wide;
    // wide is 20 copies of one three-byte UTF-8 character, 60 bytes in all.
    for (int i = 0; i < 20; ++i)
        wide += juce::String::fromUTF8 ("\xE9\x9F\xB3");
    const auto cut = filterReleaseName (wide);
    // An 18th character would make 54 bytes, past the limit, so the cut falls between characters.
    EXPECT_EQ (cut.length(), 17);
    EXPECT_EQ (cut.getNumBytesAsUTF8(), 51u);
}

// --- Committing a drop ----------------------------------------------------------------------

// A target on disk with packs A to E, opened through the release manager.
struct TargetOnDisk
{
    // The target is written with its five packs, saved, and then opened by the manager. target
    // therefore points at the manager's current target, not at made, which ends with the
    // constructor.
    TargetOnDisk()
    {
        const auto path = dir.child ("Show.HVTarget").getFullPathName();
        ReleaseTarget made (path);
        for (const char* name : { "A", "B", "C", "D", "E" })
            EXPECT_GE (made.addNewPack (name, dir.child (juce::String (name) + ".HVPack").getFullPathName(), false), 0);
        EXPECT_TRUE (made.save());
        std::vector<juce::String> failed;
        EXPECT_EQ (manager->openTarget (path, failed), 0);
        target = manager->getCurrentTarget();
    }

    // Lists the pack names in the target's current order, the order a commit rewrites.
    std::vector<juce::String> names() const
    {
        std::vector<juce::String> list;
        for (const auto& p : target->getPacks())
            list.push_back (p->getName());
        return list;
    }

    FreshReleaseManager manager;
    TempDir dir;
    ReleaseTarget* target = nullptr;
};

TEST (PackOrderCommit, RewritesTheOrderAndSavesTheTargetOnce)
{
    TargetOnDisk disk;
    RecordingListener heard;
    disk.manager->addTargetListener (&heard);
    auto order = disk.target->getPacks();
    // Rotating the first three so B comes first turns A B C into B C A.
    std::rotate (order.begin(), order.begin() + 1, order.begin() + 3); // A behind C
    bool changed = false;
    // The commit succeeds and sets changed because the order differed. It saves the target once,
    // which the listener hears as a single targetSaved.
    EXPECT_TRUE (commitPackOrder (*disk.target, order, changed));
    EXPECT_TRUE (changed);
    EXPECT_THAT (disk.names(), ElementsAre ("B", "C", "A", "D", "E"));
    EXPECT_THAT (heard.own, ElementsAre ("targetSaved " + disk.target->getPath().toStdString()));

    // Loading the file afresh shows the new order reached the disk, not only memory.
    ReleaseTarget reread (disk.target->getPath());
    std::vector<juce::String> failed;
    ASSERT_EQ (reread.loadTargetFile (failed), 0);
    EXPECT_EQ (reread.getPacks()[2]->getName(), "A");

    heard.own.clear();
    // Committing the order the target already has succeeds with changed false and saves nothing.
    // commitContentOrder behaves differently below.
    EXPECT_TRUE (commitPackOrder (*disk.target, disk.target->getPacks(), changed));
    EXPECT_FALSE (changed);
    EXPECT_TRUE (heard.own.empty()) << "the same order writes nothing";
    disk.manager->removeTargetListener (&heard);
}

TEST (PackOrderCommit, AFailedSavePutsThePreviousOrderBack)
{
    TargetOnDisk disk;
    const juce::File file (disk.target->getPath());
    const auto before = readText (file);
    auto order = disk.target->getPacks();
    // Swapping the first and last packs makes an order that differs from the stored one.
    std::swap (order[0], order[4]);
    bool changed = false;
    {
        // With the file unwritable, the save fails and the commit returns false. It must then
        // restore A to E in memory and leave the file's bytes as they were. The test is skipped
        // where the file cannot be locked.
        Unwritable locked (file);
        if (! locked.isApplied())
            GTEST_SKIP() << "cannot make a file unwritable";
        EXPECT_FALSE (commitPackOrder (*disk.target, order, changed));
    }
    EXPECT_THAT (disk.names(), ElementsAre ("A", "B", "C", "D", "E"));
    EXPECT_EQ (readText (file), before);
}

// A pack with voices v0 to v2, kit k0 and styles s0, s1 on files in the folder.
struct PackOnDisk
{
    // The pack is built with no parent and saved as P.HVPack in the folder. Each entry's file
    // holds "x" so that it exists. The voices, the kit and common group 0 of styles hold their
    // entries in the order added.
    PackOnDisk() : pack (nullptr, "P", dir.child ("P.HVPack").getFullPathName())
    {
        auto add = [this] (auto& group, const char* name, const char* extension) {
            const auto file = dir.child (juce::String (name) + extension);
            file.replaceWithText ("x");
            EXPECT_GE (group.addFile (file.getFullPathName(), name, false), 0);
        };
        for (const char* v : { "v0", "v1", "v2" })
            add (*pack.getVoices(), v, ".voi");
        add (*pack.getKits(), "k0", ".kit");
        add (*pack.getCommonGroup (0), "s0", ".sty");
        add (*pack.getCommonGroup (0), "s1", ".sty");
        EXPECT_TRUE (pack.save());
    }

    FreshReleaseManager manager;
    TempDir dir;
    RefPackInfo pack;
};

TEST (ContentOrderCommit, RowsOfAKindTakeThatKindsPlacesInTurn)
{
    PackOnDisk disk;
    // Display order after a drop: v2 before v0, s1 before s0, the kit between.
    std::vector<ContentRowRef> rows { { ".voi", 2 }, { ".voi", 0 }, { ".voi", 1 }, { ".kit", 0 },
                                      { ".sty", 1 }, { ".sty", 0 }, { ".txt", 7 } };
    // Each kind's rows take that kind's slots in display order. The three .voi rows fill voice
    // slots 0, 1 and 2 as v2, v0, v1, and the .sty rows make s1, s0. On success, every row's index
    // is rewritten to its new slot.
    ASSERT_TRUE (commitContentOrder (disk.pack, rows));
    EXPECT_THAT (disk.pack.getVoices()->getNames(), ElementsAre ("v2", "v0", "v1"));
    EXPECT_THAT (disk.pack.getCommonGroup (0)->getNames(), ElementsAre ("s1", "s0"));
    std::vector<int> indices;
    for (const auto& r : rows)
        indices.push_back (r.index);
    EXPECT_THAT (indices, ElementsAre (0, 1, 2, 0, 0, 1, 7)) << "a row of no kind keeps its index";

    // Re-reading the pack file shows the new voice order was saved.
    RefPackInfo reread (nullptr, "", disk.pack.getPath());
    ASSERT_EQ (reread.loadPackFile(), 0);
    EXPECT_THAT (reread.getVoices()->getNames(), ElementsAre ("v2", "v0", "v1"));
}

TEST (ContentOrderCommit, AnUnchangedOrderStillWritesThePack)
{
    PackOnDisk disk;
    RecordingListener heard;
    disk.manager->addTargetListener (&heard);
    // The rows are in the pack's present order.
    std::vector<ContentRowRef> rows { { ".voi", 0 }, { ".voi", 1 }, { ".voi", 2 }, { ".kit", 0 }, { ".sty", 0 }, { ".sty", 1 } };
    // Even this unchanged order saves the pack and sends packSaved. An unchanged pack order in a
    // target saves nothing.
    ASSERT_TRUE (commitContentOrder (disk.pack, rows));
    EXPECT_THAT (heard.own, ElementsAre ("packSaved " + disk.pack.getPath().toStdString()));
    disk.manager->removeTargetListener (&heard);
}

TEST (ContentOrderCommit, AFailedSavePutsTheListsAndIndicesBack)
{
    PackOnDisk disk;
    const juce::File file (disk.pack.getPath());
    const auto before = readText (file);
    // These rows swap v0 and v1.
    std::vector<ContentRowRef> rows { { ".voi", 1 }, { ".voi", 0 }, { ".voi", 2 } };
    {
        Unwritable locked (file);
        if (! locked.isApplied())
            GTEST_SKIP() << "cannot make a file unwritable";
        // On failure the voice names return to v0 v1 v2. The rows keep the indices they were
        // passed, 1 and 0, instead of being rewritten, and the file's bytes stay unchanged.
        EXPECT_FALSE (commitContentOrder (disk.pack, rows));
    }
    EXPECT_THAT (disk.pack.getVoices()->getNames(), ElementsAre ("v0", "v1", "v2"));
    EXPECT_EQ (rows[0].index, 1);
    EXPECT_EQ (rows[1].index, 0);
    EXPECT_EQ (readText (file), before);
}

// --- Auto-scroll ----------------------------------------------------------------------------

TEST (AutoScrollCadence, EverySixthPassOfTenMillisecondsIsDueForAStep)
{
    // pass() is called once per 10 ms tick and returns true on every sixth call, so a scroll step
    // comes every 60 ms. Nineteen passes give steps at 6, 12 and 18.
    AutoScrollPacer pacer;
    std::vector<int> due;
    for (int pass = 1; pass <= 19; ++pass)
        if (pacer.pass())
            due.push_back (pass);
    EXPECT_THAT (due, ElementsAre (6, 12, 18));
    EXPECT_EQ (AutoScrollPacer::passMilliseconds, 10);
}

TEST (AutoScrollCadence, OnlyADragWithinFiftyPixelsOfAnEdgeScrolls)
{
    // With a viewport of 530, the bottom zone starts past 530 - 50 = 480: 481 scrolls down and 480
    // does not. Points below the viewport still scroll down. At the top, 49 and anything above it
    // scroll up, while 50 does not.
    EXPECT_EQ (autoScrollDirectionFor (481, 530), 1);
    EXPECT_EQ (autoScrollDirectionFor (480, 530), 0);
    EXPECT_EQ (autoScrollDirectionFor (600, 530), 1) << "below the viewport too";
    EXPECT_EQ (autoScrollDirectionFor (50, 530), 0);
    EXPECT_EQ (autoScrollDirectionFor (49, 530), -1);
    EXPECT_EQ (autoScrollDirectionFor (-10, 530), -1);
}
} // namespace
