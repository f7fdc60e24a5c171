#pragma once
// The Release page's export panel: the keyboard the expansion file is made
// for, chosen from the instrument-information files imported before (up to
// ten in the program's device folder, newest first) or "None" for the
// built-in one; how much of its flash memory the measured target takes; the
// four capacity questions the page asks before an export; and the sound bank
// and size table of the last measurement, kept for the export.
//
// Message thread only. The Release page writes the size result; the panel
// changes it only by clearSelection.
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "controls/FileChooserSeam.h"
#include "release/model/ExpansionSizes.h"
#include "release/model/InstrumentInfo.h"
#include "release/ui/ReleaseLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class QRN_SoundBank_R8;

// A history row: a bullet and its text, chosen by a press of either button.
// The row index is the component's name. It never clicks.
class MyListButton : public juce::TextButton
{
public:
    std::function<void (int)> onPress;
    bool selected = false;

    // A key is drawn translated; a file name as it is.
    void setRowText (const juce::String& text, bool isKey);
    const juce::String& getRowText() const { return rowText; }
    // What the row shows.
    juce::String shownText() const;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    juce::String rowText;
    bool textIsKey = false;
};

// A history row's delete button; its history index is the component's name.
// The first press calls back; it never clicks.
class DeleteImageButton : public juce::ImageButton
{
public:
    std::function<void (int)> onPress;
    bool pressed = false;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};

class ExportComponent : public juce::Component, public juce::Button::Listener
{
public:
    // On the program's device folder, or (tests) another.
    ExportComponent();
    explicit ExportComponent (const juce::String& deviceFolder);
    ~ExportComponent() override;

    // Once, after construction: the info box, Import, the capacity line and the rows.
    void buildControls();
    // The capacity line from the sizes and the chosen keyboard.
    void refresh();

    bool fitsFlash() const;
    bool fitsVoiceParameters() const;
    bool fitsMusicData() const;
    bool fitsNameTable() const;
    // A copy of the chosen keyboard's record.
    InstrumentInfo chosenInstrumentInfo() const { return record; }

    // The size result of the last measurement, written by the Release page.
    void setSizes (const ExpansionSizes& newSizes) { sizes = newSizes; }
    const ExpansionSizes& getSizes() const { return sizes; }
    void setSoundBank (std::shared_ptr<QRN_SoundBank_R8> bank) { soundBank = std::move (bank); }
    const std::shared_ptr<QRN_SoundBank_R8>& getSoundBank() const { return soundBank; }
    PackContents& getSizeTable() { return sizeTable; }
    // Leaving the Release tab, or a stale or failed measurement: lets go of
    // the sound bank and the size table.
    void clearSelection();

    void rebuildRows (int rowToPress);
    // 0 for "None", i for history file i - 1.
    void selectRow (int row);
    // Deletes history file i from disk and the list; the rows are built anew.
    void deleteRow (int historyIndex);
    void importInstrumentInfo();
    void trimHistory();

    const juce::String& getDeviceFolder() const { return deviceFolder; }
    const std::vector<juce::String>& getHistory() const { return history; }
    int getSelectedRow() const { return selectedRow; }
    const juce::String& getSelectedPath() const { return selectedPath; }
    const std::vector<std::unique_ptr<MyListButton>>& getRows() const { return rows; }
    const std::vector<std::unique_ptr<DeleteImageButton>>& getDeleteButtons() const { return deleteButtons; }
    ReleaseLabel& getInfoBox() { return infoBox; }
    CustomLabel& getCapacityLabel() { return capacityLabel; }
    CustomImageButton& getImportButton() { return importButton; }

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void buttonClicked (juce::Button* button) override;

private:
    // A delete button's press: the deletion runs from the message loop, after
    // the press has left the button that the rebuild destroys.
    void deleteLater (int historyIndex);
    void showNone();
    void importChosenFile (const juce::File& chosen);

    ExpansionSizes sizes;
    std::shared_ptr<QRN_SoundBank_R8> soundBank;
    PackContents sizeTable;
    InstrumentInfo record;
    int selectedRow = -1;
    std::vector<std::unique_ptr<MyListButton>> rows;
    std::vector<std::unique_ptr<DeleteImageButton>> deleteButtons;
    std::vector<juce::String> history;
    juce::String deviceFolder;
    juce::String selectedPath;
    ReleaseLabel infoBox;
    CustomLabel capacityLabel;
    CustomImageButton importButton;
    FileChooserSeam chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportComponent)
};
