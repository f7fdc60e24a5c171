// The grid of the bank and program windows: captions, cell places, the cell
// under a point, and the swaps that keep bank LSBs and programs unique.
#include "release/model/ReleaseNumberGrid.h"

#include <ostream>


#include <gtest/gtest.h>

namespace
{
struct CaptionCase
{
    int number;
    juce::String name, caption;
};

// Lets gtest print a row as its number and quoted name in failure messages.
void PrintTo (const CaptionCase& c, std::ostream* os) { *os << c.number << " \"" << c.name << "\""; }

class GridCaptions : public ::testing::TestWithParam<CaptionCase>
{
};

// Both formatting functions must give the same caption for the same input: a three-digit
// zero-padded number, a space, and the name, cut at ten characters with "..." added.
TEST_P (GridCaptions, ShowThreeDigitsABlankAndTheNameCutAfterTenCharacters)
{
    const auto& c = GetParam();
    EXPECT_EQ (formatBankCellText (c.number, c.name), c.caption);
    EXPECT_EQ (formatProgramCaption (c.number, c.name), c.caption);
}

// Worked example: "Grand Piano1" has twelve characters, so its first ten, "Grand Pian", are kept
// and "..." follows. An empty name still keeps the blank after the number.
INSTANTIATE_TEST_SUITE_P (
    Cases, GridCaptions,
    ::testing::Values (CaptionCase { 7, "Strings", "007 Strings" }, CaptionCase { 127, "", "127 " },
                       CaptionCase { 42, "Grand Piano1", "042 Grand Pian..." }, // 12 characters
                       CaptionCase { 0, "ABCDEFGHIJ", "000 ABCDEFGHIJ" },        // exactly 10 stays whole
                       CaptionCase { 5, "ABCDEFGHIJK", "005 ABCDEFGHIJ..." },
                       // Characters, not bytes: twelve Chinese characters keep ten.
                       CaptionCase { 16, juce::String::fromUTF8 ("\xe9\x92\xa2\xe7\x90\xb4\xe9\x92\xa2\xe7\x90\xb4\xe9\x92\xa2\xe7\x90\xb4"
                                                                 "\xe9\x92\xa2\xe7\x90\xb4\xe9\x92\xa2\xe7\x90\xb4\xe9\x92\xa2\xe7\x90\xb4"),
                                     "016 " + juce::String::fromUTF8 ("\xe9\x92\xa2\xe7\x90\xb4\xe9\x92\xa2\xe7\x90\xb4\xe9\x92\xa2\xe7\x90\xb4"
                                                                      "\xe9\x92\xa2\xe7\x90\xb4\xe9\x92\xa2\xe7\x90\xb4")
                                         + "..." }));

// From the cases, numbers fill sixteen rows per column. The first two values are number/16 and
// number%16, and the last two are 1+160×column and 1+40×row. For example, 127 is column 7, row 15,
// so 1+1120=1121 and 1+600=601.
TEST (GridPlaces, NumbersRunDownTheColumns)
{
    struct Case
    {
        int number;
        GridPlace place;
    };
    for (const auto& c : { Case { 0, { 0, 0, 1, 1 } }, Case { 15, { 0, 15, 1, 601 } }, Case { 16, { 1, 0, 161, 1 } },
                           Case { 17, { 1, 1, 161, 41 } }, Case { 127, { 7, 15, 1121, 601 } } })
        EXPECT_EQ (gridPlaceOfNumber (c.number), c.place) << c.number;
}

// The cases show that a cell counts as 159 wide and 39 high when picking a number. So 158,38 is
// still number 0, x=159 starts column 1 (16), and y=39 starts row 1 (1). Large coordinates clamp
// to column 7 and row 15. A negative coordinate counts by its magnitude: -200 gives column 1 and
// -80 gives row 2.
TEST (GridPlaces, ThePointUnderAPointerCountsInCellsAndClampsToTheGrid)
{
    struct Case
    {
        int x, y, number;
    };
    for (const auto& c : { Case { 1, 1, 0 }, Case { 161, 41, 17 }, Case { 158, 38, 0 },
                           // Measured in cells without their lines: 159 is already the second column.
                           Case { 159, 0, 16 }, Case { 0, 39, 1 },
                           // Beyond the grid: the last column and row.
                           Case { 5000, 5000, 127 }, Case { 1279, 0, 112 },
                           // Left of or above the grid counts by its size.
                           Case { -200, 0, 16 }, Case { 0, -80, 2 } })
        EXPECT_EQ (gridNumberAt (c.x, c.y), c.number) << c.x << "," << c.y;
}

// --- Swaps ----------------------------------------------------------------------------

PackList packsAt (std::initializer_list<int> lsbs)
{
    // Names each pack "P" plus its LSB with an empty path; only the bank LSB matters to the swap
    // tests.
    PackList packs;
    for (const int lsb : lsbs)
    {
        packs.push_back (std::make_shared<RefPackInfo> (nullptr, "P" + juce::String (lsb), juce::String()));
        packs.back()->setBankLsb (lsb);
    }
    return packs;
}

std::vector<int> lsbsOf (const PackList& packs)
{
    std::vector<int> lsbs;
    for (const auto& p : packs)
        lsbs.push_back (p->getBankLsb());
    return lsbs;
}

TEST (BankLsbSwap, MovesOntoAFreeNumberSwapsWithATakenOneAndKeepsNumbersUnique)
{
    struct Case
    {
        int a, b;
        std::vector<int> after;
        bool changed;
    };
    // Starting LSBs are 0, 3 and 4. Moving 0 onto the free 5 changes only that pack. Moving 3 onto
    // 4 swaps the two packs, in either direction. Swapping 3 with itself reports a change, and 9
    // with 10 finds no pack and reports none.
    for (const auto& c : { Case { 0, 5, { 5, 3, 4 }, true },   // onto an empty number
                           Case { 3, 4, { 0, 4, 3 }, true },   // onto an occupied one
                           Case { 4, 3, { 0, 4, 3 }, true },
                           Case { 3, 3, { 0, 3, 4 }, true },   // onto itself: nothing moves, yet a write follows
                           Case { 9, 10, { 0, 3, 4 }, false } }) // no pack at either
    {
        // Built inside the loop, so each case starts again from 0, 3, 4 and cases cannot leak into
        // each other.
        const auto packs = packsAt ({ 0, 3, 4 });
        EXPECT_EQ (swapBankLsbs (packs, c.a, c.b), c.changed) << c.a << "->" << c.b;
        EXPECT_EQ (lsbsOf (packs), c.after) << c.a << "->" << c.b;
    }
}

TEST (ProgramSwap, MovesOntoAFreeProgramSwapsWithATakenOneAndKeepsProgramsUnique)
{
    struct Case
    {
        int from, to;
        std::vector<int> after;
        bool changed;
    };
    // Voice A starts at program 5 and B at 20. Moving 5 onto 20 swaps them; 5 onto the free 30
    // moves only A. 40 to 41 touches neither and returns false.
    for (const auto& c : { Case { 5, 20, { 20, 5 }, true }, Case { 5, 30, { 30, 20 }, true },
                           Case { 5, 5, { 5, 20 }, true }, Case { 40, 41, { 5, 20 }, false },
                           // The move of a displaced entry alone: nothing at 40, the one at 20 goes there.
                           Case { 40, 20, { 5, 40 }, true } })
    {
        RefPackInfo pack (nullptr, "P", {});
        auto& voices = *pack.getVoices();
        voices.getFiles().push_back (std::make_shared<RefVoiceFileInfo> (&voices, "A", "/a.voi", 5));
        voices.getFiles().push_back (std::make_shared<RefVoiceFileInfo> (&voices, "B", "/b.voi", 20));
        // Only the voices list is passed, so the swap works within that one list of program
        // numbers.
        EXPECT_EQ (swapPrograms (voices, c.from, c.to), c.changed) << c.from << "->" << c.to;
        EXPECT_EQ ((std::vector<int> { voices.getFiles()[0]->getProgram(), voices.getFiles()[1]->getProgram() }), c.after)
            << c.from << "->" << c.to;
    }
}

TEST (GridSnapshots, PutBackTheNumbersOfTheirTime)
{
    const auto packs = packsAt ({ 0, 3 });
    // Takes the LSBs at construction; the two swaps after it move both packs before restore puts
    // back 0 and 3.
    const BankLsbSnapshot banks (packs);
    swapBankLsbs (packs, 0, 7);
    swapBankLsbs (packs, 3, 7);
    banks.restore();
    EXPECT_EQ (lsbsOf (packs), (std::vector<int> { 0, 3 }));

    RefPackInfo pack (nullptr, "P", {});
    auto& voices = *pack.getVoices();
    auto& kits = *pack.getKits();
    voices.getFiles().push_back (std::make_shared<RefVoiceFileInfo> (&voices, "A", "/a.voi", 1));
    kits.getFiles().push_back (std::make_shared<RefVoiceFileInfo> (&kits, "K", "/k.kit", 2));
    // A single snapshot of the pack covers both its voices and its kits, since restore undoes the
    // swap in each list.
    const ProgramSnapshot programs (pack);
    swapPrograms (voices, 1, 9);
    swapPrograms (kits, 2, 0);
    programs.restore();
    EXPECT_EQ (voices.getFiles()[0]->getProgram(), 1);
    EXPECT_EQ (kits.getFiles()[0]->getProgram(), 2);
}
} // namespace
