#pragma once
// The programs of one pack's voices (bank select MSB 111) or drum kits (MSB
// 110) as a grid of the 128 numbers: an entry's tile dragged onto another
// program moves the entry there, swapping with an entry already there. The
// MSB box switches between voices and kits; the pack's own LSB is shown. The
// entries are the pack's own, so a move changes them at once; the pack file
// is written at every switch and on close when a program changed. A write
// that fails puts the programs of the last write back, in the pack and on the
// grid, and says so; closing then leaves the window open.
//
// The Release page shows it in an overlay dialog and then calls initialise.
// Message thread only.
#include "controls/CustomComboBox.h"
#include "controls/CustomLabel.h"
#include "release/ui/NumberGridWindow.h"

class ProgramSelectWindow : public NumberGridWindow, public juce::ComboBox::Listener
{
public:
    static constexpr int voiceMsb = 111, kitMsb = 110;

    // selected: the entries selected on the page, highlighted by name.
    ProgramSelectWindow (std::shared_ptr<RefPackInfo> pack, std::vector<std::shared_ptr<RefFileInfoBase>> selected);
    ~ProgramSelectWindow() override;

    // Once the window stands in its dialog: the header, the tiles and the entries.
    void initialise();

    MoveButton* findTile (int program) const { return findCell (program); }
    void dropTile (MoveButton& tile, int program);
    void swapPrograms (int from, int to);
    void clearTiles();
    void refreshTiles();
    void highlightSelectedEntries();
    void closeWindow();

    bool isModified() const { return modified; }
    bool isKitMode() const { return kitMode; }
    const std::vector<std::shared_ptr<RefFileInfoBase>>& getSelectedEntries() const { return selectedEntries; }
    CustomComboBox* getMsbBox() const { return msbBox.get(); }
    CustomImageButton* getLsbBox() const { return lsbBox.get(); }
    juce::ImageButton* getCloseButton() const { return closeButton.get(); }

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;

private:
    void buildHeader();
    void fillTiles (const RefVoiceFileGroup& group);
    void fillTilesInitially();
    RefVoiceFileGroup& shownGroup() const;
    // False, with the programs of the last write back in the pack, when the write failed.
    bool writePack();
    juce::String cellCaption (int number, const juce::String& name) const override;
    void cellPressed (MoveButton& tile) override;
    void cellDropped (MoveButton& tile, int program) override { dropTile (tile, program); }

    std::shared_ptr<RefPackInfo> pack;
    std::vector<std::shared_ptr<RefFileInfoBase>> selectedEntries;
    bool modified = false, kitMode = false;
    ProgramSnapshot lastWritten;

    // The header, in the dialog's title strip.
    std::vector<std::unique_ptr<CustomLabel>> labels;
    std::unique_ptr<CustomImageButton> comboBackground, lsbBox;
    std::unique_ptr<CustomComboBox> msbBox;
    std::unique_ptr<juce::ImageButton> closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramSelectWindow)
};
