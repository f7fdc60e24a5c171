/*
 * The instrument-info part of the export panel. It shows a list whose row 0 stands for no
 * instrument file and whose row i + 1 shows history file i with its delete button, plus a box with
 * the chosen record's name and a line of flash usage. Pressing a row reads its file into record,
 * or falls back to row 0 when that read fails. A delete waits for the message loop and finds its
 * row again by path. An import copies the chosen file into the device folder and rebuilds the
 * rows, and every selection ends in refresh, which reckons the capacities from sizes and record.
 */
#include "release/ui/ExportComponent.h"

#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"
#include "controls/MessageBoxes.h"
#include "release/model/InstrumentInfoHistory.h"
#include "release/ui/InstrumentInfoChoice.h"
#include "release/ui/ReleaseWindowPictures.h"
#include "shared/AppFolders.h"
#include "shared/LanguageManager.h"
#include "voice/model/QRN_SoundBank_R8.h"

namespace
{
constexpr juce::uint32 grey = 0xFF909090, red = 0xFFBC3D59, green = 0xFF2D9C64;
constexpr const char* noneKey = "Release_Export_None_Dev_File";
constexpr const char* sizeHeadKey = "Release_Pack_Size_Head";

juce::String translated (const char* key) { return LanguageManager::getInstance()->translate (key); }

// A text drawn whole: a font that is too wide for the area shrinks.
void drawWholeText (juce::Graphics& g, const juce::String& text, juce::Font font, juce::Rectangle<int> area,
                    juce::Justification justification)
{
    // fontToFit shrinks the font to the area's width; the draw also clips to the area.
    g.setFont (fontToFit (font, text, (float) area.getWidth()));
    g.drawText (text, area, justification, true);
}

// A history row shows its file's name without folder or extension.
juce::String stemOf (const juce::String& path) { return juce::File (path).getFileNameWithoutExtension(); }
} // namespace

// --- Rows --------------------------------------------------------------------------------

void MyListButton::setRowText (const juce::String& text, bool isKey)
{
    rowText = text;
    textIsKey = isKey;
    repaint();
}

juce::String MyListButton::shownText() const
{
    if (! textIsKey)
        return rowText;
    const auto text = LanguageManager::getInstance()->translate (rowText.toStdString());
    // When the translation is empty or reads "unknown", the key itself is shown.
    return text.isEmpty() || text == "unknown" ? rowText : text;
}

void MyListButton::mouseDown (const juce::MouseEvent& e)
{
    // Only the left and right buttons select; any other press is ignored.
    if (! e.mods.isLeftButtonDown() && ! e.mods.isRightButtonDown())
        return;
    // Only this row is marked; unmarking the old row is left to the onPress handler
    // (ExportComponent::selectRow). The name holds the row index given by rebuildRows.
    selected = true;
    repaint();
    if (onPress)
        onPress (getName().getIntValue());
}

void MyListButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto bullet = getEmbeddedPicture (selected ? ReleaseWindowPictures::RowBulletOn : ReleaseWindowPictures::RowBullet);
    g.drawImageAt (bullet, 0, (getHeight() - bullet.getHeight()) / 2);
    g.setColour (juce::Colour (selected ? red : 0xFFFFFFFF));
    g.setFont (createAppFont (22.0f));
    g.drawText (shownText(), 25, 0, 200, getHeight(), juce::Justification::centredLeft, true);
}

void DeleteImageButton::mouseDown (const juce::MouseEvent&)
{
    // Its row goes with the first press; later presses find nothing left to delete.
    if (pressed)
        return;
    pressed = true;
    if (onPress)
        onPress (getName().getIntValue());
}

void DeleteImageButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto picture = getNormalImage();
    g.drawImageAt (picture, 0, (getHeight() - picture.getHeight()) / 2);
}

// --- The panel -----------------------------------------------------------------------------

ExportComponent::ExportComponent() : ExportComponent (AppFolders::get().DevicesFolder) {}

ExportComponent::ExportComponent (const juce::String& folder) : deviceFolder (folder)
{
    record.reset();
    // Only the history is loaded here; the rows first appear in buildControls.
    history = loadInstrumentInfoHistory (deviceFolder);
}

ExportComponent::~ExportComponent() = default;

void ExportComponent::buildControls()
{
    infoBox.setBounds (350, 90, 460, 50);
    infoBox.setTextColour (juce::Colours::white);
    infoBox.setColour (juce::Label::backgroundColourId, juce::Colour (0xFF151515));
    infoBox.setColour (juce::Label::outlineColourId, juce::Colour (0xFF3E3E3E));
    infoBox.setFont (createAppFont (26.0f));
    infoBox.useTextInset();
    addAndMakeVisible (infoBox);

    const auto picture = getEmbeddedPicture (ReleaseWindowPictures::Import);
    importButton.setImages (false, false, true, picture, 1.0f, juce::Colours::transparentBlack, {}, 1.0f,
                            juce::Colours::transparentBlack, {}, 1.0f, juce::Colours::black.withAlpha (0.5f));
    importButton.setBounds (830, 90, picture.getWidth(), picture.getHeight());
    importButton.addListener (this);
    importButton.setFont (createAppFont (22.0f));
    importButton.setJustification (juce::Justification::centred);
    importButton.setTextColour (juce::Colours::white);
    importButton.setText (translated ("Release_Export_Import"));
    importButton.setTextKey ("Release_Export_Import");
    addAndMakeVisible (importButton);

    capacityLabel.setBounds (infoBox.getX(), infoBox.getBottom() + 10, infoBox.getWidth(), 20);
    capacityLabel.setFont (createAppFont (18.0f));
    capacityLabel.setJustification (juce::Justification::centredLeft);
    addAndMakeVisible (capacityLabel);

    // Pressing row 0 at once gives the box and the capacity line their first texts.
    rebuildRows (0);
}

void ExportComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    if (getWidth() > 0)
    {
        g.setColour (juce::Colour (green));
        // A one-pixel green line across the top edge.
        g.fillRect (0, 0, getWidth(), 1);
    }

    g.setColour (juce::Colours::white);
    drawWholeText (g, translated ("Release_Export_Instrument_Info"), createAppFont (26.0f), { 50, 90, 280, 50 },
                   juce::Justification::centredRight);

    const auto label = capacityLabel.getBounds();
    const auto icon = getEmbeddedPicture (ReleaseWindowPictures::History);
    // The icon is centred in the 30-pixel slot below the capacity label, and its text starts 25
    // pixels to the right of it.
    g.drawImageAt (icon, label.getX(), label.getBottom() + 5 + (30 - icon.getHeight()) / 2);
    g.setColour (juce::Colour (grey));
    drawWholeText (g, translated ("Release_Export_Recorded_Instrument_Info"), createAppFont (22.0f),
                   { label.getX() + 25, label.getBottom() + 5, 150, 30 }, juce::Justification::centredLeft);
}

void ExportComponent::buttonClicked (juce::Button* button)
{
    if (button == &importButton)
        importInstrumentInfo();
}

// --- History rows ------------------------------------------------------------------------

void ExportComponent::rebuildRows (int rowToPress)
{
    // The rows are taken off the panel before the list that owns them is cleared.
    for (auto& row : rows)
        removeChildComponent (row.get());
    rows.clear();
    deleteButtons.clear();

    const auto makeRow = [this] (int index, const juce::String& text, bool isKey)
    {
        auto row = std::make_unique<MyListButton>();
        row->setName (juce::String (index));
        row->setRowText (text, isKey);
        row->onPress = [this] (int i) { selectRow (i); };
        rows.push_back (std::move (row));
    };
    // Row 0's text is a key, translated each time it is painted.
    makeRow (0, noneKey, true);
    const auto bin = getEmbeddedPicture (ReleaseWindowPictures::Delete);
    for (size_t i = 0; i < history.size(); ++i)
    {
        makeRow ((int) i + 1, stemOf (history[i]), false);
        auto button = std::make_unique<DeleteImageButton>();
        button->setName (juce::String ((int) i));
        button->setImages (false, false, true, bin, 1.0f, juce::Colours::transparentBlack, {}, 1.0f,
                           juce::Colours::transparentBlack, {}, 1.0f, juce::Colours::transparentBlack);
        // The delete does not run inside the press: deleteRow destroys every delete button, among
        // them the one whose mouseDown is running.
        button->onPress = [this] (int index) { deleteLater (index); };
        deleteButtons.push_back (std::move (button));
    }

    const auto label = capacityLabel.getBounds();
    for (size_t i = 0; i < rows.size(); ++i)
    {
        auto& row = *rows[i];
        // Rows stand 30 pixels apart from 35 below the label: row 2 starts at the label's bottom
        // plus 95.
        row.setBounds (label.getX(), label.getBottom() + 35 + 30 * (int) i, 430, 30);
        addAndMakeVisible (row);
        // Row 0 has no delete button; row i uses deleteButtons[i - 1].
        if (i >= 1)
        {
            auto& button = *deleteButtons[i - 1];
            button.setBounds (row.getX() + 350, row.getY(), 30, 30);
            addAndMakeVisible (button);
        }
    }

    // -1 keeps selectRow from touching the index of a row that no longer exists.
    selectedRow = -1;
    // An index outside the rows presses row 0: rebuildRows (1) with an empty history presses row
    // 0.
    const int press = rowToPress >= 0 && rowToPress < (int) rows.size() ? rowToPress : 0;
    // Marked here because selectRow does not mark the pressed row; if its file fails to read,
    // selectRow moves the mark to row 0.
    rows[(size_t) press]->selected = true;
    selectRow (press);
}

void ExportComponent::showNone()
{
    selectedPath.clear();
    infoBox.setText (translated (noneKey), juce::dontSendNotification);
    infoBox.setTextKey (noneKey);
    // The record is reset, so a failed read leaves nothing of its own behind.
    record.reset();
    selectedRow = 0;
}

void ExportComponent::selectRow (int row)
{
    if (row < 0 || row >= (int) rows.size())
        return;
    // The old row is unmarked only when it is another row that still exists.
    if (selectedRow != -1 && selectedRow != row && selectedRow < (int) rows.size())
    {
        rows[(size_t) selectedRow]->selected = false;
        rows[(size_t) selectedRow]->repaint();
    }

    // Row 0 never reads a file; for a history row the shown path changes only after its file has
    // read.
    if (row >= 1 && record.readFromFile (history[(size_t) row - 1]))
    {
        selectedPath = history[(size_t) row - 1];
        infoBox.setTextKey ({});
        infoBox.setText (stemOf (selectedPath), juce::dontSendNotification);
        selectedRow = row;
    }
    else
    {
        // A file gone or spoilt since it was listed: the built-in keyboard, shown as such.
        if (row >= 1)
        {
            rows[(size_t) row]->selected = false;
            rows[(size_t) row]->repaint();
            rows[0]->selected = true;
            rows[0]->repaint();
        }
        showNone();
    }
    // Every outcome changes record, so the capacities are reckoned again each time.
    refresh();
}

void ExportComponent::deleteLater (int historyIndex)
{
    if (historyIndex < 0 || historyIndex >= (int) history.size())
        return;
    // The path is captured instead of the index, because the list can change before the call runs;
    // a path no longer listed deletes nothing.
    const auto path = history[(size_t) historyIndex];
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<ExportComponent> (this), path]
    {
        // The SafePointer is null once the panel has been deleted.
        if (safe == nullptr)
            return;
        const auto& list = safe->history;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == path)
            {
                safe->deleteRow ((int) i);
                return;
            }
    });
}

void ExportComponent::deleteRow (int historyIndex)
{
    // The index must fit both the buttons and the history.
    if (historyIndex < 0 || historyIndex > (int) deleteButtons.size() - 1 || historyIndex >= (int) history.size())
        return;
    // A file that cannot be deleted still loses its row.
    if (const juce::File file (history[(size_t) historyIndex]); file.existsAsFile())
        file.deleteFile();
    selectedRow = 0;
    deleteButtons.erase (deleteButtons.begin() + historyIndex);
    history.erase (history.begin() + historyIndex);
    // After a delete, row 0 is pressed.
    rebuildRows (0);
}

void ExportComponent::trimHistory() { trimInstrumentInfoHistory (history); }

// --- Import --------------------------------------------------------------------------------

void ExportComponent::importInstrumentInfo()
{
    chooseInstrumentInfoFile (chooser, [this] (const juce::File& chosen) { importChosenFile (chosen); });
}

void ExportComponent::importChosenFile (const juce::File& chosen)
{
    InstrumentInfo chosenRecord;
    // The chosen file must read as instrument info before anything is copied; a failure names the
    // Mif extension in the warning's title.
    if (! chosenRecord.readFromFile (chosen.getFullPathName()))
    {
        showWarningBox (translated ("Release_Warning_Export_Read_Dev_File_Error_Title_Head") + ContentFileExtensions::Mif
                            + translated ("Release_Warning_Export_Read_Dev_File_Error_Title_Tail"),
                        translated ("Release_Warning_Export_Read_Dev_File_Error_Message"), false);
        return;
    }

    const auto destination = instrumentInfoImportDestination (deviceFolder, chosenRecord);
    // A missing destination and a failed copy both end in the same save warning.
    if (! destination.has_value() || ! importInstrumentInfoFile (history, chosen, *destination))
    {
        showWarningBox (translated ("Error"), translated ("Save_Failed"), false);
        return;
    }
    // Presses the first history row, or row 0 when the history is empty.
    rebuildRows (1);
}

// --- Capacities ----------------------------------------------------------------------------

void ExportComponent::refresh()
{
    const auto amounts = flashUsageAmounts (sizes, record);
    capacityLabel.setText (translated (sizeHeadKey) + amounts, juce::dontSendNotification);
    capacityLabel.setTextKey (sizeHeadKey, amounts);
    // The line turns red when the contents do not fit the flash.
    capacityLabel.setTextColour (juce::Colour (fitsFlash() ? grey : red));
    repaint();
}

// The member names hide the free functions, so :: is needed to call them with sizes and record.
bool ExportComponent::fitsFlash() const { return ::fitsFlash (sizes, record); }
bool ExportComponent::fitsVoiceParameters() const { return ::fitsVoiceParameters (sizes, record); }
bool ExportComponent::fitsMusicData() const { return ::fitsMusicData (sizes, record); }
bool ExportComponent::fitsNameTable() const { return ::fitsNameTable (sizes, record); }

void ExportComponent::clearSelection()
{
    // Only the sound bank and the size table are dropped; the rows, record and shown texts stay as
    // they are.
    soundBank.reset();
    sizeTable.clear();
}
