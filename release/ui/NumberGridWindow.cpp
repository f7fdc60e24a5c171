/*
 * Shows numbered cells that each hold an entry (name and path), and lets the user drag an entry to
 * another number. createCells builds one toggle cell per number at the place gridPlaceOfNumber
 * gives, and a cell with no name is disabled. The window's mouse handlers act on events whose
 * eventComponent is one of its cells. A press turns the cell on and calls cellPressed, a drag
 * snaps the cell to the place under the pointer, and a release after a drag calls cellDropped with
 * the number there. tradeEntries and finishDrop swap the entries and return the grabbed button to
 * its home place. The close button and header labels sit in the hosting dialog's title strip, or
 * above the window when there is no dialog.
 */
#include "release/ui/NumberGridWindow.h"

#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"
#include "release/ui/ReleaseWindowPictures.h"
#include "shared/LanguageManager.h"

#include <cmath>

namespace
{
constexpr juce::uint32 grey = 0xFF909090, lineColour = 0xFF3E3E3E;
constexpr juce::uint32 pressedTint = 0xFF2D9C64;
} // namespace

// Only the size is set here; no cells exist until createCells runs.
NumberGridWindow::NumberGridWindow() { setBounds (0, 0, windowWidth, windowHeight); }

NumberGridWindow::~NumberGridWindow() = default;

void NumberGridWindow::createCells()
{
    const auto normal = getEmbeddedPicture (ReleaseWindowPictures::GridCell);
    const auto on = getEmbeddedPicture (ReleaseWindowPictures::GridCellOn);
    for (int row = 0; row < NumberGrid::rows; ++row)
        for (int column = 0; column < NumberGrid::columns; ++column)
        {
            // Numbers run down each column first. For example, with 10 rows, row 3 of column 2
            // gets 3 + 10 * 2 = 23.
            const int number = row + NumberGrid::rows * column;
            auto cell = std::make_unique<MoveButton>();
            // The "on" picture is passed as the down image and the over image is left empty.
            cell->setImages (false, false, true, normal, 1.0f, juce::Colours::transparentBlack, {}, 1.0f,
                             juce::Colours::transparentBlack, on, 1.0f, juce::Colours::transparentBlack);
            cell->setFont (createAppFont (22.0f));
            cell->setJustification (juce::Justification::centredLeft);
            cell->setTextInsets (0, 4, 0, 4);
            cell->setTextColour (juce::Colour (grey));
            cell->setToggledTextColour (juce::Colours::white);
            cell->setMouseCursor (juce::MouseCursor::PointingHandCursor);
            // All cells share one radio group, so turning one on turns the others off.
            cell->setRadioGroupId (cellRadioGroup, juce::dontSendNotification);
            cell->addListener (this);
            const auto place = gridPlaceOfNumber (number);
            cell->setBounds (place.x, place.y, NumberGrid::cellWidth, NumberGrid::cellHeight);
            // The number is stored before showCellEntry runs, because showCellEntry reads it back
            // through getNumber.
            cell->setValues ({}, {}, number);
            // Every cell starts with an empty entry and so starts disabled.
            showCellEntry (*cell, {}, {});
            addAndMakeVisible (*cell);
            cells.push_back (std::move (cell));
        }
}

void NumberGridWindow::showCellEntry (MoveButton& cell, const juce::String& name, const juce::String& path)
{
    cell.setValues (name, path, cell.getNumber());
    cell.setText (cellCaption (cell.getNumber(), name));
    cell.setTooltip (name);
    // A cell without a name is disabled.
    cell.setEnabled (name.isNotEmpty());
}

juce::String NumberGridWindow::cellCaption (int number, const juce::String& name) const
{
    return formatBankCellText (number, name);
}

MoveButton* NumberGridWindow::findCell (int number) const
{
    for (const auto& cell : cells)
        if (cell->getNumber() == number)
            return cell.get();
    return nullptr;
}

// Returns the first cell that is on, or null if none is.
MoveButton* NumberGridWindow::cellThatIsOn() const
{
    for (const auto& cell : cells)
        if (cell->getToggleState())
            return cell.get();
    return nullptr;
}

// Events from any component that is not a cell, the window itself included, give null, and the
// mouse handlers then ignore the event.
MoveButton* NumberGridWindow::ownCell (juce::Component* component) const
{
    for (const auto& cell : cells)
        if (cell.get() == component)
            return cell.get();
    return nullptr;
}

// States are set without notification, so no click or listener call results.
void NumberGridWindow::turnOnOnly (const juce::Button* button)
{
    for (const auto& cell : cells)
        cell->setToggleState (cell.get() == button, juce::dontSendNotification);
}

void NumberGridWindow::mouseDown (const juce::MouseEvent& e)
{
    auto* cell = ownCell (e.eventComponent);
    if (cell == nullptr)
        return;
    // The home position is kept so finishDrop can put the button back. The moved flag starts
    // false, so a press without a drag is never treated as a drop.
    grabbedCell = cell;
    grabbedHome = cell->getPosition();
    grabbedMoved = false;
    // The cell is raised above its neighbours for the drag without taking keyboard focus.
    cell->toFront (false);
    cell->setToggleState (true, juce::dontSendNotification);
    cellPressed (*cell);
}

void NumberGridWindow::mouseDrag (const juce::MouseEvent& e)
{
    auto* cell = ownCell (e.eventComponent);
    // Only the cell grabbed at mouseDown follows the pointer.
    if (cell == nullptr || cell != grabbedCell)
        return;
    grabbedMoved = true;
    const auto at = e.getEventRelativeTo (this).getPosition();
    // Over the place under the pointer, two pixels lower than a cell at rest.
    const auto place = gridPlaceOfNumber (gridNumberAt (at.x, at.y));
    cell->setBounds (place.x, place.y + 2, NumberGrid::cellWidth, NumberGrid::cellHeight);
}

void NumberGridWindow::mouseUp (const juce::MouseEvent& e)
{
    auto* cell = ownCell (e.eventComponent);
    if (cell == nullptr)
        return;
    // The cell took the keyboard focus with the press and, handing its mouse
    // to this window, never sees the release: left down, it would keep its
    // pressed picture beside the cell that is on.
    cell->setState (juce::Button::buttonNormal);
    // A release without a drag, or on a cell other than the grabbed one, drops nothing.
    if (cell != grabbedCell || ! grabbedMoved)
        return;
    const auto at = e.getEventRelativeTo (this).getPosition();
    // The target is the number under the pointer in window coordinates, the same mapping the drag
    // uses.
    cellDropped (*cell, gridNumberAt (at.x, at.y));
}

void NumberGridWindow::tradeEntries (MoveButton& cell, MoveButton& target)
{
    // Both entries are read before anything is written, because the target is overwritten first.
    const auto movedName = cell.getFirstText(), movedPath = cell.getSecondText();
    const auto formerName = target.getFirstText(), formerPath = target.getSecondText();
    showCellEntry (target, movedName, movedPath);
    // Dropping a cell on its own number writes it once and leaves its entry unchanged.
    if (&target != &cell)
        showCellEntry (cell, formerName, formerPath);
}

void NumberGridWindow::finishDrop (MoveButton& cell, MoveButton& target)
{
    // The entries moved, not the buttons, so only the grabbed button goes back to its recorded
    // home place.
    if (&cell == grabbedCell)
    {
        cell.setBounds (grabbedHome.x, grabbedHome.y, NumberGrid::cellWidth, NumberGrid::cellHeight);
        cell.setVisible (true);
        cell.toFront (false);
        grabbedMoved = false;
    }
    // Off comes before on, so when cell and target are the same cell it ends up on.
    cell.setToggleState (false, juce::dontSendNotification);
    target.setToggleState (true, juce::dontSendNotification);
}

CustomDialogComponent* NumberGridWindow::hostingDialog() const
{
    return dynamic_cast<CustomDialogComponent*> (getParentComponent());
}

juce::Point<int> NumberGridWindow::stripOrigin() const
{
    if (auto* dialog = hostingDialog())
        return dialog->getPanel().getPosition();
    // With no dialog, the strip is taken as the titleHeight pixels above the window's own top.
    return { 0, -CustomDialogComponent::titleHeight };
}

juce::Component& NumberGridWindow::stripHost()
{
    if (auto* dialog = hostingDialog())
        return *dialog;
    return *this;
}

std::unique_ptr<juce::ImageButton> NumberGridWindow::makeCloseButton()
{
    auto button = std::make_unique<juce::ImageButton>();
    const auto picture = getEmbeddedPicture (ReleaseWindowPictures::Close);
    button->setImages (false, false, true, picture, 1.0f, juce::Colours::transparentBlack, {}, 1.0f,
                       juce::Colours::transparentBlack, {}, 1.0f, juce::Colour (pressedTint));
    const auto origin = stripOrigin();
    button->setBounds (origin.x + 1250, origin.y + 9, 22, 20);
    button->addListener (this);
    // The host shows the button but does not own it; the returned pointer does and must outlive
    // its place in the host.
    stripHost().addAndMakeVisible (*button);
    return button;
}

std::unique_ptr<CustomLabel> NumberGridWindow::makeHeaderLabel (const char* key, int x, int minimumWidth)
{
    const auto text = LanguageManager::getInstance()->translate (key);
    const auto font = createAppFont (22.0f);
    // The width is the text width rounded up plus 4, but never below minimumWidth. For example,
    // text 87.3 px wide gives 88 + 4 = 92.
    const int width = juce::jmax (minimumWidth, (int) std::ceil (font.getStringWidthFloat (text)) + 4);
    const auto origin = stripOrigin();

    auto label = std::make_unique<CustomLabel>();
    // Unlike the close button, the label is not added to any component here; the caller places it.
    label->setBounds (origin.x + x, origin.y + 5, width, 30);
    label->setFont (font);
    label->setJustification (juce::Justification::centred);
    label->setTextColour (juce::Colours::white);
    label->setText (text, juce::dontSendNotification);
    label->setTextKey (key);
    return label;
}

void NumberGridWindow::showWriteFailed (const juce::String& path)
{
    auto* lm = LanguageManager::getInstance();
    showWarningBox (lm->translate ("Error"),
                    lm->translate ("Release_Warning_File_Save_Error_Part1") + path
                        + lm->translate ("Release_Warning_File_Save_Error_Part2"),
                    false);
}

void NumberGridWindow::closeDialog()
{
    // Without a hosting dialog nothing closes.
    if (auto* dialog = hostingDialog())
        closeOverlayDialog (dialog);
}

void NumberGridWindow::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (lineColour));
    // A one-pixel line runs along the top, and a vertical line is drawn at each multiple of pitchX
    // from 1 to columns, with none at x 0.
    if (getWidth() > 0)
        g.fillRect (0, 0, getWidth(), 1);
    if (getHeight() > 0)
        for (int i = 1; i <= NumberGrid::columns; ++i)
            g.fillRect (i * NumberGrid::pitchX, 0, 1, getHeight());
}
