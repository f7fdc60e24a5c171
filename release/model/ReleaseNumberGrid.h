#pragma once
// The grid of 128 numbers on which the bank select LSBs of a target's packs
// and the programs of a pack's voices or kits are moved: eight columns of
// sixteen cells, the numbers running down the columns (0 to 15 in the first).
// A move onto a taken number swaps the two numbers, so they stay unique.
//
// Message thread, on the open target's data (no lock: no job runs while a
// grid window is open).
#include "release/model/RefPackInfo.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <utility>
#include <vector>

namespace NumberGrid
{
inline constexpr int columns = 8, rows = 16, count = columns * rows;
inline constexpr int cellWidth = 159, cellHeight = 39;
// One pixel of grid line between the cells.
inline constexpr int pitchX = cellWidth + 1, pitchY = cellHeight + 1;
} // namespace NumberGrid

// Where a number's cell rests: its column and row, and its top-left corner.
struct GridPlace
{
    int column = 0, row = 0, x = 0, y = 0;

    bool operator== (const GridPlace&) const = default;
};
GridPlace gridPlaceOfNumber (int number);
// The number of the cell under a point of the grid. Positions count by their
// size (left of or above the grid as far as right of or below it), measured in
// cells without their grid lines, and clamp to the last column and row.
int gridNumberAt (int x, int y);

// The caption of a cell: the number in at least three digits, a blank and the
// name, a name of more than 10 characters cut to 10 and "...".
juce::String formatBankCellText (int number, const juce::String& name);
juce::String formatProgramCaption (int number, const juce::String& name);

using PackList = std::vector<std::shared_ptr<RefPackInfo>>;

// The pack under LSB a takes b and the one under b takes a. True when either
// exists (also for a equal to b): the target then needs writing.
bool swapBankLsbs (const PackList& packs, int a, int b);
// The same for programs within one voice or kit group.
bool swapPrograms (RefVoiceFileGroup& group, int from, int to);

// The numbers as last written, to put back when a write fails.
class BankLsbSnapshot
{
public:
    explicit BankLsbSnapshot (const PackList& packs);
    void restore() const;

private:
    std::vector<std::pair<std::shared_ptr<RefPackInfo>, int>> lsbs;
};

class ProgramSnapshot
{
public:
    explicit ProgramSnapshot (const RefPackInfo& pack);
    void restore() const;

private:
    std::vector<std::pair<std::shared_ptr<RefVoiceFileInfo>, int>> programs;
};
