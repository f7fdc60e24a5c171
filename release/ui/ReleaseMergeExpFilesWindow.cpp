/*
 * Runs the merge window: an optional instrument info record, a list of expansion files and a merge
 * button. The files live as paths in files; each change rebuilds the row buttons from them, and
 * selectedRow tracks the highlighted row. Merge starts a ReleaseWaitingWindow job with the files,
 * the record and a temporary output path. afterMergeMpks then asks where to save, and saveResult
 * moves the temporary result there. resultPending marks an unsaved result, which the destructor
 * deletes.
 */
#include "release/ui/ReleaseMergeExpFilesWindow.h"

#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"
#include "controls/MessageBoxes.h"
#include "release/model/FileMove.h"
#include "release/ui/InstrumentInfoChoice.h"
#include "release/ui/ReleaseWaitingWindow.h"
#include "release/ui/ReleaseWindowPictures.h"
#include "shared/AppFolders.h"
#include "shared/FolderSettings.h"
#include "shared/LanguageManager.h"

namespace
{
constexpr juce::uint32 grey = 0xFF909090, dark = 0xFF151515, lineColour = 0xFF3E3E3E;
const juce::Colour pressedTint = juce::Colour (0xFF2D9C64).withAlpha (0.5f);
// The text key shown in the info field while no record file has been read.
constexpr const char* noneKey = "Release_Export_None_Dev_File";

juce::String translated (const char* key) { return LanguageManager::getInstance()->translate (key); }

// The picture is the normal face; only the pressed state gets the green tint.
void setPicture (CustomImageButton& button, const char* picture)
{
    const auto image = getEmbeddedPicture (picture);
    button.setImages (false, false, true, image, 1.0f, juce::Colours::transparentBlack, {}, 1.0f,
                      juce::Colours::transparentBlack, {}, 1.0f, pressedTint);
}

void setTitleLook (CustomLabel& label, const char* key, juce::Rectangle<int> bounds)
{
    label.setBounds (bounds);
    label.setFont (createAppFont (22.0f));
    label.setJustification (juce::Justification::centredRight);
    label.setTextColour (juce::Colour (grey));
    label.setText (translated (key), juce::dontSendNotification);
    label.setTextKey (key);
}
} // namespace

// --- File rows ------------------------------------------------------------------------------

ExpFileListButton::ExpFileListButton (const juce::String& filePath)
    : path (filePath), stem (juce::File (filePath).getFileNameWithoutExtension())
{
}

// Acts on the press; the row's index comes from its component name, which rebuildRows sets to that
// index.
void ExpFileListButton::mouseDown (const juce::MouseEvent&)
{
    if (onPress)
        onPress (getName().getIntValue());
}

void ExpFileListButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (selected)
    {
        g.setColour (juce::Colour (dark));
        g.fillRect (g.getClipBounds());
    }
    g.setColour (selected ? juce::Colours::white : juce::Colour (grey));
    g.setFont (createAppFont (22.0f));
    // The file name without its extension, 20 pixels in from each side.
    fitTextInArea (g, stem, 20, 0, getWidth() - 40, getHeight(), juce::Justification::centredLeft);
}

// --- The window ------------------------------------------------------------------------------

ReleaseMergeExpFilesWindow::ReleaseMergeExpFilesWindow()
    : mergeWorkFolder (AppFolders::get().TempMergeFolder), mergeOutputPath (AppFolders::get().TempMergeResultFile)
{
    setSize (windowWidth, windowHeight);
    record.reset();
    buildControls();
    refreshInfoLabel();
    // Add is enabled only below maximumFiles, and remove only while a row is selected; both rules
    // are applied again after each list change.
    addButton.setEnabled (files.size() < maximumFiles);
    removeButton.setEnabled (selectedRow >= 0);
}

ReleaseMergeExpFilesWindow::~ReleaseMergeExpFilesWindow()
{
    // A result the user never got to save.
    if (resultPending)
        juce::File (mergeOutputPath).deleteFile();
}

void ReleaseMergeExpFilesWindow::setWorkPaths (const juce::String& workFolder, const juce::String& resultFile)
{
    // An empty path falls back to the application's temporary merge folder or result file.
    mergeWorkFolder = workFolder.isNotEmpty() ? workFolder : AppFolders::get().TempMergeFolder;
    mergeOutputPath = resultFile.isNotEmpty() ? resultFile : AppFolders::get().TempMergeResultFile;
}

void ReleaseMergeExpFilesWindow::buildControls()
{
    setTitleLook (instrumentInfoTitle, "Release_Mpks_Merge_Mif_Title", { 0, 40, 180, 50 });
    addAndMakeVisible (instrumentInfoTitle);

    infoLabel.setBounds (220, 40, 390, 50);
    infoLabel.setFont (createAppFont (22.0f));
    infoLabel.setJustification (juce::Justification::centredLeft);
    infoLabel.setTextColour (juce::Colours::white);
    addAndMakeVisible (infoLabel);

    setPicture (instrumentInfoButton, ReleaseWindowPictures::InstrumentInfoButton);
    instrumentInfoButton.setBounds (650, 40, 60, 50);
    instrumentInfoButton.addListener (this);
    addAndMakeVisible (instrumentInfoButton);

    setTitleLook (filesTitle, "Release_Mpks_Merge_Exp_Title", { 0, 140, 180, 40 });
    addAndMakeVisible (filesTitle);

    setPicture (addButton, ReleaseWindowPictures::Add);
    addButton.setBounds (650, 180, 60, 50);
    addButton.addListener (this);
    addAndMakeVisible (addButton);

    setPicture (removeButton, ReleaseWindowPictures::Remove);
    removeButton.setBounds (650, 250, 60, 50);
    removeButton.addListener (this);
    addAndMakeVisible (removeButton);

    const auto picture = getEmbeddedPicture (ReleaseWindowPictures::DialogButton);
    setPicture (mergeButton, ReleaseWindowPictures::DialogButton);
    // Centred horizontally, with half the leftover width on each side of the picture.
    mergeButton.setBounds ((windowWidth - picture.getWidth()) / 2, 440, picture.getWidth(), picture.getHeight());
    mergeButton.setFont (createAppFont (22.0f));
    mergeButton.setJustification (juce::Justification::centred);
    mergeButton.setTextColour (juce::Colours::white);
    mergeButton.setText (translated ("Release_Mpks_Merge_Ok"));
    mergeButton.setTextKey ("Release_Mpks_Merge_Ok");
    mergeButton.addListener (this);
    addAndMakeVisible (mergeButton);
}

void ReleaseMergeExpFilesWindow::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (dark));
    // The dark field sits behind the info label; the frames lie one pixel outside the info field
    // and outside the 200-pixel file list, which holds five 40-pixel rows.
    g.fillRect (200, 40, 430, 50);
    g.setColour (juce::Colour (lineColour));
    g.drawRect (199, 39, 432, 52, 1);
    g.drawRect (199, 139, 432, 202, 1);
}

void ReleaseMergeExpFilesWindow::refreshInfoLabel()
{
    if (recordPath.isNotEmpty())
    {
        // The text is the record's own, not a translation, so its key is cleared.
        infoLabel.setTextKey ({});
        infoLabel.setText (record.getModelName() + "-" + record.getSecondText(), juce::dontSendNotification);
    }
    else
    {
        infoLabel.setText (translated (noneKey), juce::dontSendNotification);
        infoLabel.setTextKey (noneKey);
    }
}

// --- The list -------------------------------------------------------------------------------

void ReleaseMergeExpFilesWindow::rebuildRows (int rowToSelect)
{
    // Every row is made again from files, so row i shows files[i].
    rows.clear();
    for (size_t i = 0; i < files.size(); ++i)
    {
        auto row = std::make_unique<ExpFileListButton> (files[i]);
        row->setName (juce::String ((int) i));
        row->onPress = [this] (int index) { selectRow (index); };
        // Each row sits 40 pixels below the one before; the third row (i = 2) is at y 220.
        row->setBounds (200, 140 + 40 * (int) i, 430, 40);
        addAndMakeVisible (*row);
        rows.push_back (std::move (row));
    }
    addButton.setEnabled (files.size() < maximumFiles);
    // The new rows are all unselected; without this reset, a request for the old selected index
    // would return early and leave its new row unhighlighted.
    selectedRow = -1;
    selectRow (rowToSelect);
    removeButton.setEnabled (selectedRow >= 0);
}

void ReleaseMergeExpFilesWindow::selectRow (int row)
{
    // -1 clears the selection; any other index outside the rows, or the current selection, changes
    // nothing.
    if ((row != -1 && (row < 0 || row >= (int) rows.size())) || row == selectedRow)
        return;
    selectedRow = row;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const bool on = (int) i == row;
        // Only rows whose state changes are repainted.
        if (rows[i]->selected != on)
        {
            rows[i]->selected = on;
            rows[i]->repaint();
        }
    }
    removeButton.setEnabled (selectedRow >= 0);
}

// --- Buttons --------------------------------------------------------------------------------

void ReleaseMergeExpFilesWindow::buttonClicked (juce::Button* button)
{
    if (button == &instrumentInfoButton)
        chooseInstrumentInfo();
    else if (button == &addButton)
        addFile();
    else if (button == &removeButton)
        removeFile();
    else if (button == &mergeButton)
        merge();
}

void ReleaseMergeExpFilesWindow::chooseInstrumentInfo()
{
    chooseInstrumentInfoFile (chooser, [this] (const juce::File& chosen)
    {
        // The file is read into a scratch record, so a failed read leaves the current record, its
        // path and the label unchanged.
        InstrumentInfo scratch;
        if (! scratch.readFromFile (chosen.getFullPathName()))
        {
            showWarningBox (translated ("Error"), translated ("Release_Warning_Export_Read_Dev_File_Error_Message"), false);
            return;
        }
        record = scratch;
        recordPath = chosen.getFullPathName();
        refreshInfoLabel();
    });
}

void ReleaseMergeExpFilesWindow::addFile()
{
    if (files.size() >= maximumFiles)
        return;
    FileChoiceRequest request;
    request.title = translated ("Open_File");
    request.start = juce::File (getReleaseMpkFolder());
    // Both expansion file types, each as '*' plus its extension, joined by a semicolon.
    request.patterns = juce::String ("*") + ContentFileExtensions::Mpk + ";*" + ContentFileExtensions::Dpk;
    chooser.choose (request, [this] (const juce::File& chosen)
    {
        // An empty path means the chooser was cancelled; the limit is checked again because the
        // list may have grown while the chooser was open.
        if (chosen.getFullPathName().isEmpty() || files.size() >= maximumFiles)
            return;
        // The chosen folder becomes the start folder for the next chooser.
        setReleaseMpkFolder (chosen.getParentDirectory().getFullPathName());
        files.push_back (chosen.getFullPathName());
        // The new file is the last row and becomes the selected one.
        rebuildRows ((int) files.size() - 1);
    });
}

void ReleaseMergeExpFilesWindow::removeFile()
{
    if (selectedRow < 0 || selectedRow >= (int) files.size())
        return;
    files.erase (files.begin() + selectedRow);
    // No row is selected after a removal.
    rebuildRows (-1);
}

void ReleaseMergeExpFilesWindow::merge()
{
    if (files.size() < 2)
    {
        showWarningBox (translated ("Error"), translated ("Release_Mpks_Selected_Too_few"), false);
        return;
    }
    auto* job = new ReleaseWaitingWindow (mergeExpansionFilesJob);
    job->setMergeJob (files, record, mergeOutputPath);
    job->setWorkFolders ({}, mergeWorkFolder);
    // The window is added as a delegate before the thread starts, so it is registered before the
    // job can finish.
    job->addDelegate (this);
    job->launchThread();
}

void ReleaseMergeExpFilesWindow::afterMergeMpks (bool ok, InstrumentInfo, ReleaseTexts problemLines)
{
    if (! ok)
    {
        // Each problem line follows the failure text on a line of its own.
        auto message = translated ("Release_Mpks_Merge_Failed");
        for (const auto& line : problemLines)
            message += "\r\n" + line;
        showWarningBox (translated ("Error"), message, false);
        return;
    }

    // Set before the save chooser opens, so that if the window is destroyed while the chooser is
    // open, the destructor deletes the unsaved result.
    resultPending = true;
    FileChoiceRequest request;
    request.title = translated ("Save_File");
    request.start = juce::File (getReleaseMpkFolder());
    request.patterns = juce::String ("*") + ContentFileExtensions::Mpk;
    request.save = true;
    chooser.choose (request, [this] (const juce::File& chosen) { saveResult (chosen); });
}

void ReleaseMergeExpFilesWindow::saveResult (const juce::File& chosen)
{
    const juce::File result (mergeOutputPath);
    // An empty choice means the save was cancelled; the folder is remembered only when a file was
    // chosen.
    if (chosen.getFullPathName().isNotEmpty())
    {
        setReleaseMpkFolder (chosen.getParentDirectory().getFullPathName());
        if (moveFileReplacing (result, chosen))
            showInfoBox ({}, translated ("Release_Mpks_Merge_Succeed"), false);
        else
            showWarningBox (translated ("Error"), translated ("Release_Mpks_Merge_Failed"), false);
    }
    // Saved, failed or cancelled: the result is not kept.
    if (result.existsAsFile())
        result.deleteFile();
    // Nothing is left for the destructor to delete.
    resultPending = false;
}
