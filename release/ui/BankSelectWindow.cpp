/*
 * Drives the bank select grid. init builds the header, then the cells, shows the first pack of
 * each number in its cell and turns on every cell that holds a selected pack. A drop trades the
 * two cells' entries on screen and swaps the packs' numbers, and it marks the window modified only
 * when swapBankLsbs reports a change. lastWritten is taken of the packs as they were handed in,
 * and close restores it when the target cannot be written.
 */
#include "release/ui/BankSelectWindow.h"

#include "release/model/ReleaseManager.h"
#include "release/model/ReleaseTarget.h"

BankSelectWindow::BankSelectWindow (PackList all, PackList selected)
    : allPacks (std::move (all)), selectedPacks (std::move (selected)), lastWritten (allPacks)
{
}

BankSelectWindow::~BankSelectWindow()
{
    // The header stands in the dialog, which deletes this window from its own destructor.
    closeButton.reset();
    titleLabel.reset();
}

void BankSelectWindow::init()
{
    buildFrame();
    createCells();
    fillCells();
    markSelectedPacks();
}

void BankSelectWindow::buildFrame()
{
    titleLabel = makeHeaderLabel ("Bank_Select_LSB", 9, 120);
    stripHost().addAndMakeVisible (*titleLabel, 1);
    closeButton = makeCloseButton();
}

void BankSelectWindow::fillCells()
{
    for (const auto& cell : cells)
        for (const auto& pack : allPacks)
            if (pack->getBankLsb() == cell->getNumber())
            {
                // The break shows only the first pack on each number.
                showCellEntry (*cell, pack->getName(), pack->getPath());
                break;
            }
}

void BankSelectWindow::markSelectedPacks()
{
    // No break here: any selected pack on a number turns its cell on.
    for (const auto& cell : cells)
        for (const auto& pack : selectedPacks)
            if (pack->getBankLsb() == cell->getNumber())
                cell->setToggleState (true, juce::dontSendNotification);
}

void BankSelectWindow::swapBankLsb (int a, int b)
{
    if (swapBankLsbs (allPacks, a, b))
        modified = true;
}

void BankSelectWindow::dropCell (MoveButton& cell, int number)
{
    auto* target = findCell (number);
    if (target == nullptr)
        return;
    // The cells' entries are traded before the numbers swap, and finishDrop runs last.
    tradeEntries (cell, *target);
    swapBankLsb (cell.getNumber(), number);
    finishDrop (cell, *target);
}

void BankSelectWindow::close()
{
    if (modified)
    {
        auto* target = ReleaseManager::getInstance()->getCurrentTarget();
        // When no target is open, nothing is written and the dialog closes.
        if (target != nullptr && ! target->save())
        {
            // Nothing of the moves reached the file: the numbers go back to what it holds.
            lastWritten.restore();
            modified = false;
            // Every cell is emptied first, because fillCells only writes cells that have a pack; a
            // number left empty by the restore would otherwise keep the moved entry.
            for (const auto& cell : cells)
            {
                showCellEntry (*cell, {}, {});
                cell->setToggleState (false, juce::dontSendNotification);
            }
            fillCells();
            markSelectedPacks();
            showWriteFailed (target->getPath());
            return;
        }
    }
    closeDialog();
}

void BankSelectWindow::buttonClicked (juce::Button* button)
{
    if (button == closeButton.get())
        close();
    else
        turnOnOnly (button);
}
