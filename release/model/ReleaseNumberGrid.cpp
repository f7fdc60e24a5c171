/*
 * Maps the numbers 0 to 127 to cells of the column-major number grid and back, formats cell
 * captions, and swaps bank select LSBs among packs or programs within a group. The snapshot
 * classes record each pack's LSB, or each voice and kit entry's program, through shared pointers
 * so that restore can put them back.
 */
#include "release/model/ReleaseNumberGrid.h"

#include <cstdlib>

GridPlace gridPlaceOfNumber (int number)
{
    // For example, number 37 is column 2, row 5, at x = 160 * 2 + 1 = 321 and y = 40 * 5 + 1 =
    // 201.
    const int column = number / NumberGrid::rows, row = number % NumberGrid::rows;
    return { column, row, NumberGrid::pitchX * column + 1, NumberGrid::pitchY * row + 1 };
}

int gridNumberAt (int x, int y)
{
    // Divides by the cell size rather than the pitch. x = 480 gives 480 / 159 = 3 and y = 100
    // gives 100 / 39 = 2, so the number is 2 + 16 * 3 = 50.
    const int column = juce::jmin (std::abs (x) / NumberGrid::cellWidth, NumberGrid::columns - 1);
    const int row = juce::jmin (std::abs (y) / NumberGrid::cellHeight, NumberGrid::rows - 1);
    return row + NumberGrid::rows * column;
}

juce::String formatBankCellText (int number, const juce::String& name)
{
    // A name of exactly 10 characters is shown whole.
    const auto shown = name.length() > 10 ? name.substring (0, 10) + "..." : name;
    // Numbers of 128 or more keep all their digits; 7 becomes "007".
    return juce::String (number).paddedLeft ('0', 3) + " " + shown;
}

juce::String formatProgramCaption (int number, const juce::String& name) { return formatBankCellText (number, name); }

bool swapBankLsbs (const PackList& packs, int a, int b)
{
    RefPackInfo* first = nullptr;
    RefPackInfo* second = nullptr;
    for (const auto& pack : packs)
    {
        // Each of a and b goes to the first pack holding it. When a equals b the second search is
        // skipped, so one pack keeps its value and the call still returns true.
        if (first == nullptr && pack->getBankLsb() == a)
            first = pack.get();
        else if (a != b && second == nullptr && pack->getBankLsb() == b)
            second = pack.get();
    }
    if (first != nullptr)
        first->setBankLsb (b);
    if (second != nullptr)
        second->setBankLsb (a);
    // Also true when only one side exists: moving to a free LSB relabels just that pack.
    return first != nullptr || second != nullptr;
}

bool swapPrograms (RefVoiceFileGroup& group, int from, int to)
{
    // The last entry of each number: a group read from a file never holds two.
    RefVoiceFileInfo* moved = nullptr;
    RefVoiceFileInfo* displaced = nullptr;
    for (const auto& entry : group.getFiles())
    {
        if (entry->getProgram() == from)
            moved = entry.get();
        else if (entry->getProgram() == to)
            displaced = entry.get();
    }
    // When from equals to, only moved is found and it keeps its number.
    if (moved != nullptr)
        moved->setProgram (to);
    if (displaced != nullptr)
        displaced->setProgram (from);
    return moved != nullptr || displaced != nullptr;
}

BankLsbSnapshot::BankLsbSnapshot (const PackList& packs)
{
    // The shared pointers keep the packs alive until restore.
    for (const auto& pack : packs)
        lsbs.emplace_back (pack, pack->getBankLsb());
}

void BankLsbSnapshot::restore() const
{
    for (const auto& [pack, lsb] : lsbs)
        pack->setBankLsb (lsb);
}

ProgramSnapshot::ProgramSnapshot (const RefPackInfo& pack)
{
    // Voices and kits are both recorded, so one snapshot serves a swap in either group; a missing
    // group is skipped.
    for (const auto* group : { pack.getVoices().get(), pack.getKits().get() })
        if (group != nullptr)
            for (const auto& entry : group->getFiles())
                programs.emplace_back (entry, entry->getProgram());
}

void ProgramSnapshot::restore() const
{
    for (const auto& [entry, program] : programs)
        entry->setProgram (program);
}
