#pragma once
// What the bank and program windows share: 128 cells on the grid of
// release/model/ReleaseNumberGrid.h, each a MoveButton holding a name, a path
// and its number, at most one of them on; a named cell is dragged onto
// another number, and the window decides what the drop does. The windows
// stand in an overlay dialog and put their header controls in its title strip.
// Message thread only.
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "controls/MessageBoxes.h"
#include "release/model/ReleaseNumberGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class NumberGridWindow : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int windowWidth = 1280, windowHeight = 639;
    static constexpr int cellRadioGroup = 24505;

    NumberGridWindow();
    ~NumberGridWindow() override;

    // Row by row: the cell of column c and row r at c + 8 x r holds number r + 16 x c.
    const std::vector<std::unique_ptr<MoveButton>>& getCells() const { return cells; }
    // The first cell of that number, else null.
    MoveButton* findCell (int number) const;
    // The cell that is on, else null.
    MoveButton* cellThatIsOn() const;

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    // A named cell's press, drag and release, passed on by the cell.
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

protected:
    // The 128 cells, empty and disabled, with this window as their listener.
    void createCells();
    // The cell shows this entry (or none, for an empty name): values,
    // caption, tooltip, and enabled exactly when it holds one.
    void showCellEntry (MoveButton& cell, const juce::String& name, const juce::String& path);
    // A cell triggered from the keyboard becomes the only one on.
    void turnOnOnly (const juce::Button* button);

    // The overlay around the window, and the top-left corner of its panel
    // (the title strip); outside an overlay (never in the program) the strip
    // lies just above the window.
    CustomDialogComponent* hostingDialog() const;
    juce::Point<int> stripOrigin() const;
    // Header controls go into the strip; null host: this window.
    juce::Component& stripHost();
    std::unique_ptr<juce::ImageButton> makeCloseButton();
    // A white header label of the strip, at least minimumWidth wide and wide
    // enough for its text at full size (languages differ in length).
    std::unique_ptr<CustomLabel> makeHeaderLabel (const char* key, int x, int minimumWidth);

    // The warning of a file that could not be written, naming it.
    static void showWriteFailed (const juce::String& path);
    // Closes the dialog, and this window with it.
    void closeDialog();

    virtual juce::String cellCaption (int number, const juce::String& name) const;
    // A press on a named cell, after it was taken up.
    virtual void cellPressed (MoveButton&) {}
    // A dragged cell let go over a number.
    virtual void cellDropped (MoveButton& cell, int number) = 0;
    // A drop of cell onto target: the two trade what they hold (their numbers stay).
    void tradeEntries (MoveButton& cell, MoveButton& target);
    // Ends a drop: the dragged cell back at its place, at rest and off; the target on.
    void finishDrop (MoveButton& cell, MoveButton& target);

    std::vector<std::unique_ptr<MoveButton>> cells;
    MoveButton* grabbedCell = nullptr;
    juce::Point<int> grabbedHome;
    bool grabbedMoved = false;

private:
    MoveButton* ownCell (juce::Component* component) const;

    JUCE_DECLARE_NON_COPYABLE (NumberGridWindow)
};
