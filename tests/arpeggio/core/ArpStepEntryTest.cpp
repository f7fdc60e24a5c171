// What the step grid and the step fields show, and which typed entries they
// store: the held cells of a tie, a lit row over a hold, and the entry rules
// of pitch, velocity and gate with the texts shown afterwards.
#include "arpeggio/core/ArpStepEntry.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using Rows = std::array<int, arpGridRows>;

// Rows not named stay at 0, from value-initialisation.
Rows rowsWith (std::initializer_list<std::pair<int, int>> cells)
{
    Rows rows {};
    for (const auto& [row, state] : cells)
        rows[(size_t) row] = state;
    return rows;
}

// set takes a whole mask, so set (0) leaves every step with no rows; every step gets the plain
// gate 80.
ArpData stepData()
{
    ArpData data;
    data.parameters.type = arpStep;
    for (auto& s : data.steps)
    {
        s.noteMask.set (0);
        s.gate = 80;
    }
    return data;
}
} // namespace

// Steps are counted from 1, so steps[2] is step 3. A gate of T4 spans four steps: the step is lit
// in 3 and held in 4, 5 and 6.
TEST (ArpCellStates, ATieHoldsItsRowsInTheStepsItCovers)
{
    auto data = stepData();
    data.steps[2].gate = 132; // step 3, "T4"
    data.steps[2].noteMask.set ((1 << 0) | (1 << 5));

    const auto held = rowsWith ({ { 0, arpCellHeld }, { 5, arpCellHeld } });
    const struct
    {
        int step;
        Rows expected;
    } cases[] = {
        { 2, Rows {} },
        { 3, rowsWith ({ { 0, arpCellLit }, { 5, arpCellLit } }) },
        { 4, held },
        { 5, held },
        { 6, held },
        { 7, Rows {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (arpCellStates (&data, c.step), c.expected) << "step " << c.step;
}

// T3 on step 1 holds rows 0 and 1 into step 2. Row 1 is set again in step 2, so it shows lit,
// while row 0 shows held.
TEST (ArpCellStates, ARowLitInItsOwnStepWinsOverAHold)
{
    auto data = stepData();
    data.steps[0].gate = 131; // step 1, "T3"
    data.steps[0].noteMask.set (0b11);
    data.steps[1].noteMask.set (0b10);
    EXPECT_EQ (arpCellStates (&data, 2), rowsWith ({ { 0, arpCellHeld }, { 1, arpCellLit } }));
}

TEST (ArpCellStates, OnlyTheTwelveRowsOfATieAreShownAndPlainGatesHoldNothing)
{
    auto data = stepData();
    data.steps[0].gate = 101; // legato is no tie
    // The mask has 16 bits, but only arpGridRows rows are shown.
    data.steps[0].noteMask.set (0xFFFF);
    data.steps[1].gate = 128; // nor is 128
    data.steps[1].noteMask.set (0xFFFF);
    EXPECT_EQ (arpCellStates (&data, 3), Rows {});
    Rows allLit;
    allLit.fill (arpCellLit);
    // Step 1 lights every shown row even with a legato gate; only step 3 checks that nothing is
    // held.
    EXPECT_EQ (arpCellStates (&data, 1), allLit);
}

TEST (ArpCellStates, WithoutDataOrOutsideTheTableEveryCellIsEmpty)
{
    auto data = stepData();
    data.steps[0].noteMask.set (1);
    // Null data, step 0 and a step past the table all give empty rows.
    EXPECT_EQ (arpCellStates (nullptr, 1), Rows {});
    EXPECT_EQ (arpCellStates (&data, 0), Rows {});
    EXPECT_EQ (arpCellStates (&data, ArpData::tableSize + 1), Rows {});
}

namespace
{
struct EntryCase
{
    const char* field;
    const char* typed;
    // nullopt means the typed text is refused.
    std::optional<int> stored;
    const char* shown; // the text of the stored value
};

// Used by googletest to name a case in failure output: its field and the typed text.
void PrintTo (const EntryCase& c, std::ostream* os) { *os << c.field << " \"" << c.typed << "\""; }

class StepEntry : public ::testing::TestWithParam<EntryCase>
{
};
} // namespace

TEST_P (StepEntry, IsStoredOrRefusedAndShownAsTheEditorShowsIt)
{
    const auto& c = GetParam();
    const juce::String field (c.field);
    // The field name picks the parser; any name other than pitch or velocity is parsed as a gate.
    const auto stored = field == "pitch" ? parseStepPitch (c.typed)
                                         : (field == "velocity" ? parseStepVelocity (c.typed) : parseStepGate (c.typed));
    EXPECT_EQ (stored, c.stored);
    if (stored)
    {
        const auto shown = field == "pitch" ? stepPitchText (*stored)
                                            : (field == "velocity" ? stepVelocityText (*stored) : stepGateText (*stored));
        EXPECT_EQ (shown, juce::String (c.shown));
    }
}

// Pitch accepts −48 to 48, and empty text or a bare sign gives 0. Velocity accepts 1 to 127, or K
// in either case stored as 128; "1k" reads only its leading 1. Gate accepts 1 to 127, L stored as
// 101, and T2 to T9 stored as 130 to 137. A typed 101 is shown as L.
INSTANTIATE_TEST_SUITE_P (
    Cases, StepEntry,
    ::testing::Values (EntryCase { "pitch", "-49", std::nullopt, "" }, EntryCase { "pitch", "49", std::nullopt, "" },
                       EntryCase { "pitch", "-48", -48, "-48" }, EntryCase { "pitch", "48", 48, "48" },
                       EntryCase { "pitch", "", 0, "0" }, EntryCase { "pitch", "-", 0, "0" },
                       EntryCase { "velocity", "k", 128, "K" }, EntryCase { "velocity", "K", 128, "K" },
                       EntryCase { "velocity", "0", std::nullopt, "" }, EntryCase { "velocity", "128", std::nullopt, "" },
                       EntryCase { "velocity", "127", 127, "127" }, EntryCase { "velocity", "1k", 1, "1" },
                       EntryCase { "gate", "t9", 137, "T9" }, EntryCase { "gate", "T2", 130, "T2" },
                       EntryCase { "gate", "T1", std::nullopt, "" }, EntryCase { "gate", "T10", std::nullopt, "" },
                       EntryCase { "gate", "T", std::nullopt, "" }, EntryCase { "gate", "l", 101, "L" },
                       EntryCase { "gate", "L", 101, "L" }, EntryCase { "gate", "127", 127, "127" },
                       EntryCase { "gate", "101", 101, "L" }, EntryCase { "gate", "0", std::nullopt, "" },
                       EntryCase { "gate", "128", std::nullopt, "" }));

// Stored values that cannot be typed still get a text: 255 is 255 − 128, shown as T127, and
// velocity 0 is shown as "0".
TEST (StepEntryTexts, ShowStoredValuesTheWayTheFileMeansThem)
{
    EXPECT_EQ (stepGateText (128), "128"); // 128 is no tie
    EXPECT_EQ (stepGateText (255), "T127");
    EXPECT_EQ (stepVelocityText (0), "0");
    EXPECT_EQ (stepPitchText (-7), "-7");
}

// Leading spaces are skipped, reading stops at the first non-digit, no digits give 0, and long
// numbers are capped at 999999.
TEST (LeadingInteger, ReadsASignedNumberAtTheStartOnly)
{
    EXPECT_EQ (leadingInteger ("64"), 64);
    EXPECT_EQ (leadingInteger ("-12x"), -12);
    EXPECT_EQ (leadingInteger ("  7"), 7);
    EXPECT_EQ (leadingInteger ("x7"), 0);
    EXPECT_EQ (leadingInteger (""), 0);
    EXPECT_EQ (leadingInteger ("99999999999999"), 999999) << "a long text stops growing instead of overflowing";
}
