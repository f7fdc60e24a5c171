/*
 * Builds the program grid's header in the dialog's title strip and fills the grid's tiles with the
 * entries of the shown group, matched by program number. The MSB box decides which group is shown.
 * A tile dropped on another program trades the two entries on the grid and swaps their programs in
 * the pack's own group. The pack is written on each voice/kit switch and on close when something
 * moved. After a failed write, the snapshot of the last good write restores the pack's programs,
 * and the grid is refilled from it.
 */
#include "release/ui/ProgramSelectWindow.h"

#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"
#include "release/ui/ReleaseWindowPictures.h"
#include "shared/LanguageManager.h"

namespace
{
constexpr juce::uint32 grey = 0xFF909090, accent = 0xFFBC3D59;

// The same picture is shown in every state, with no hover or press tint, because the over and down
// images are left empty.
void setPicture (juce::ImageButton& button, const char* picture)
{
    const auto image = getEmbeddedPicture (picture);
    button.setImages (false, false, true, image, 1.0f, juce::Colours::transparentBlack, {}, 1.0f,
                      juce::Colours::transparentBlack, {}, 1.0f, juce::Colours::transparentBlack);
}
} // namespace

// pack is declared before lastWritten, so it is already set when the snapshot is taken; a failed
// first write therefore restores the programs as they were when the window opened.
ProgramSelectWindow::ProgramSelectWindow (std::shared_ptr<RefPackInfo> p, std::vector<std::shared_ptr<RefFileInfoBase>> selected)
    : pack (std::move (p)), selectedEntries (std::move (selected)), lastWritten (*pack)
{
}

// The header pieces live in the dialog's strip rather than in this window, so they are released
// here explicitly, starting with this window's registration as the MSB box's listener.
ProgramSelectWindow::~ProgramSelectWindow()
{
    // The header stands in the dialog, which deletes this window from its own destructor.
    if (msbBox != nullptr)
        msbBox->removeListener (this);
    closeButton.reset();
    msbBox.reset();
    lsbBox.reset();
    comboBackground.reset();
    labels.clear();
}

// The order matters: fillTilesInitially selects an item in msbBox, so the header must exist first,
// and tiles must carry their names before highlighting can match them.
void ProgramSelectWindow::initialise()
{
    buildHeader();
    createCells();
    fillTilesInitially();
    highlightSelectedEntries();
}

// --- Header ----------------------------------------------------------------------------

void ProgramSelectWindow::buildHeader()
{
    const auto origin = stripOrigin();
    auto& host = stripHost();
    auto* lm = LanguageManager::getInstance();

    // Left to right with fixed gaps; a label as wide as its language needs.
    int x = 5;
    // x counts from the strip's origin. If a label comes out 80 wide at x = 5, its right edge is
    // origin.x + 85, and the next item starts at 85 + 38 = 123.
    auto addLabel = [&] (const char* key, int minimumWidth, int gapAfter)
    {
        auto label = makeHeaderLabel (key, x, minimumWidth);
        x = label->getRight() - origin.x + gapAfter;
        host.addAndMakeVisible (*label);
        labels.push_back (std::move (label));
    };
    addLabel ("Release_Program", 80, 38);
    addLabel ("Bank_Select_MSB", 130, 9);

    // The background picture and the combo share one 161×28 area. The picture ignores clicks and
    // the combo is added after it, so the combo gets the mouse.
    const juce::Rectangle<int> msbArea (origin.x + x, origin.y + 5, 161, 28);
    comboBackground = std::make_unique<CustomImageButton>();
    setPicture (*comboBackground, ReleaseWindowPictures::ComboBackground);
    comboBackground->disableClicks();
    comboBackground->setBounds (msbArea);
    host.addAndMakeVisible (*comboBackground);

    msbBox = std::make_unique<CustomComboBox>();
    msbBox->setEditableText (false);
    msbBox->setJustificationType (juce::Justification::centred);
    msbBox->setFont (createAppFont (18.0f));
    msbBox->fitTextToWidth();
    msbBox->setTextColour (juce::Colours::white);
    msbBox->openTextColour = juce::Colour (accent);
    msbBox->arrowColour = juce::Colours::white;
    msbBox->arrowOpenColour = juce::Colour (accent);
    msbBox->itemsAreKeys = false;
    // The item IDs are the MSB values themselves, so comboBoxChanged can compare getSelectedId
    // directly with voiceMsb and kitMsb.
    msbBox->addItem ("111 " + lm->translate ("Release_Program_Normal_Sound"), voiceMsb);
    msbBox->addItem ("110 " + lm->translate ("Release_Program_Kit_Sound"), kitMsb);
    msbBox->setBounds (msbArea);
    msbBox->addListener (this);
    host.addAndMakeVisible (*msbBox);
    // The box is placed by hand rather than through addLabel, so x is advanced past its width plus
    // a 23-pixel gap.
    x += 161 + 23;

    addLabel ("Bank_Select_LSB", 130, 7);

    lsbBox = std::make_unique<CustomImageButton>();
    setPicture (*lsbBox, ReleaseWindowPictures::LsbBox);
    lsbBox->setFont (createAppFont (18.0f));
    lsbBox->setJustification (juce::Justification::centred);
    lsbBox->setTextColour (juce::Colour (grey));
    // Display only: no listener is added, so the LSB box only shows the pack's LSB and name.
    lsbBox->setText (formatProgramCaption (pack->getBankLsb(), pack->getName()));
    lsbBox->setTooltip (pack->getName());
    lsbBox->setBounds (origin.x + x, origin.y + 5, 161, 28);
    host.addAndMakeVisible (*lsbBox);

    closeButton = makeCloseButton();
}

// --- Tiles -----------------------------------------------------------------------------

juce::String ProgramSelectWindow::cellCaption (int number, const juce::String& name) const
{
    return formatProgramCaption (number, name);
}

RefVoiceFileGroup& ProgramSelectWindow::shownGroup() const { return kitMode ? *pack->getKits() : *pack->getVoices(); }

// Each tile takes the first entry in group order whose program equals its number. A tile with no
// match keeps its old text, so a refill must be preceded by clearTiles.
void ProgramSelectWindow::fillTiles (const RefVoiceFileGroup& group)
{
    for (const auto& tile : cells)
        for (const auto& entry : group.getFiles())
            if (entry->getProgram() == tile->getNumber())
            {
                showCellEntry (*tile, entry->getName(), entry->getPath());
                break;
            }
}

// kitMode starts false. Selecting kitMsb therefore makes comboBoxChanged switch to kit mode, which
// writes the pack and refills from the kits. Selecting voiceMsb ends there without a write.
void ProgramSelectWindow::fillTilesInitially()
{
    // The change notification runs the mode switch: kits are shown in kit mode.
    if (pack->getVoices()->getFiles().empty())
    {
        fillTiles (*pack->getKits());
        msbBox->setSelectedId (kitMsb, juce::sendNotificationAsync);
    }
    else
    {
        fillTiles (*pack->getVoices());
        msbBox->setSelectedId (voiceMsb, juce::sendNotificationAsync);
    }
}

void ProgramSelectWindow::clearTiles()
{
    for (const auto& tile : cells)
    {
        showCellEntry (*tile, {}, {});
        tile->setToggleState (false, juce::dontSendNotification);
    }
}

// The write comes first, so that after a failed write the tiles show the restored programs rather
// than the moves.
void ProgramSelectWindow::refreshTiles()
{
    writePack();
    clearTiles();
    fillTiles (shownGroup());
}

// Names are matched case-insensitively, and blank tiles are skipped. Tiles are only turned on
// here, so callers clear them beforehand.
void ProgramSelectWindow::highlightSelectedEntries()
{
    for (const auto& tile : cells)
        for (const auto& entry : selectedEntries)
            if (tile->getFirstText().isNotEmpty() && entry->getName().equalsIgnoreCase (tile->getFirstText()))
            {
                tile->setToggleState (true, juce::dontSendNotification);
                break;
            }
}

// --- Moving ----------------------------------------------------------------------------

void ProgramSelectWindow::cellPressed (MoveButton& tile)
{
    // Pressing a tile makes its entry (name and path) the only selected one.
    selectedEntries = { std::make_shared<RefFileInfoBase> (tile.getFirstText(), tile.getSecondText()) };
}

void ProgramSelectWindow::swapPrograms (int from, int to)
{
    // modified is set only when the group reports that the swap changed something.
    if (::swapPrograms (shownGroup(), from, to))
        modified = true;
}

// A drop on a program with no tile does nothing. Afterwards the target tile holds the dragged
// entry, so the selection follows the entry to its new program.
void ProgramSelectWindow::dropTile (MoveButton& tile, int program)
{
    auto* target = findTile (program);
    if (target == nullptr)
        return;
    tradeEntries (tile, *target);
    swapPrograms (tile.getNumber(), program);
    finishDrop (tile, *target);
    selectedEntries = { std::make_shared<RefFileInfoBase> (target->getFirstText(), target->getSecondText()) };
}

// --- Writing and closing ----------------------------------------------------------------

bool ProgramSelectWindow::writePack()
{
    if (pack->save())
    {
        // The snapshot now holds what the file holds, and a later failure rolls back only to this
        // point.
        lastWritten = ProgramSnapshot (*pack);
        modified = false;
        return true;
    }
    // Nothing of the moves reached the file: the programs go back to what it holds.
    lastWritten.restore();
    // The programs again match the file, so a following close no longer tries to write.
    modified = false;
    showWriteFailed (pack->getPath());
    return false;
}

void ProgramSelectWindow::closeWindow()
{
    // When the write fails, the window stays open with the restored programs on the grid. modified
    // is now false, so the next close goes through.
    if (modified && ! writePack())
    {
        clearTiles();
        fillTiles (shownGroup());
        highlightSelectedEntries();
        return;
    }
    closeDialog();
}

void ProgramSelectWindow::buttonClicked (juce::Button* button)
{
    if (button == closeButton.get())
        closeWindow();
    else
        turnOnOnly (button);
}

void ProgramSelectWindow::comboBoxChanged (juce::ComboBox* box)
{
    if (box != msbBox.get())
        return;
    const int id = box->getSelectedId();
    // Picking the mode already shown returns here, with neither a write nor a refill.
    if (id == voiceMsb && kitMode)
        kitMode = false;
    else if (id == kitMsb && ! kitMode)
        kitMode = true;
    else
        return;
    refreshTiles();
    highlightSelectedEntries();
}
