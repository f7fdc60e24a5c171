#pragma once
// The bank select LSBs of the open target's packs as a grid of the 128
// numbers: a pack's cell dragged onto another number moves the pack there,
// swapping with a pack already there. The packs are the target's own, so a
// move changes them at once; closing writes the target when a number changed.
// A write that fails puts the numbers of the last write back, in the packs
// and on the grid, says so, and leaves the window open.
//
// The Release page shows it in an overlay dialog and then calls init.
// Message thread only.
#include "controls/CustomLabel.h"
#include "release/ui/NumberGridWindow.h"

class BankSelectWindow : public NumberGridWindow
{
public:
    // allPacks: the target's packs; selectedPacks: those selected on the page.
    BankSelectWindow (PackList allPacks, PackList selectedPacks);
    ~BankSelectWindow() override;

    // Once the window stands in its dialog: the header, the cells and the packs.
    void init();

    void swapBankLsb (int a, int b);
    void dropCell (MoveButton& cell, int number);
    // Writes the target when a number changed, then closes the dialog.
    void close();

    bool isModified() const { return modified; }
    juce::ImageButton* getCloseButton() const { return closeButton.get(); }
    CustomLabel* getTitleLabel() const { return titleLabel.get(); }

    void buttonClicked (juce::Button* button) override;

private:
    void buildFrame();
    void fillCells();
    void markSelectedPacks();
    void cellDropped (MoveButton& cell, int number) override { dropCell (cell, number); }

    PackList allPacks, selectedPacks;
    std::unique_ptr<juce::ImageButton> closeButton; // on the dialog
    std::unique_ptr<CustomLabel> titleLabel;        // on the dialog
    bool modified = false;
    BankLsbSnapshot lastWritten;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BankSelectWindow)
};
