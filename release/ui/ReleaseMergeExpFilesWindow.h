#pragma once
// The merge window: two to five expansion files (".mpk" or ".dpk", the same
// one twice if wanted) joined into one for the keyboard of an
// instrument-information file, or the built-in one. MERGE runs the merge as
// a release job into a result file of the program's own; once it succeeds
// the user picks where to save it, and the result is moved there (replacing
// a file only by the whole result). A cancelled save discards the result.
//
// Shown by the Release pages in an overlay dialog with its own close button.
// Message thread only; the merge runs on the job's worker behind its modal
// window, so the window cannot close before the result arrives.
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "controls/FileChooserSeam.h"
#include "release/model/InstrumentInfo.h"
#include "release/model/ReleaseWaitingWindowDelegate.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// One expansion file of the list; its row index is the component's name.
// A press chooses it; it never clicks.
class ExpFileListButton : public juce::TextButton
{
public:
    explicit ExpFileListButton (const juce::String& path);

    const juce::String& getPath() const { return path; }
    const juce::String& getFileStem() const { return stem; }

    std::function<void (int)> onPress;
    bool selected = false;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    juce::String path, stem;
};

class ReleaseMergeExpFilesWindow : public juce::Component,
                                   public juce::Button::Listener,
                                   public ReleaseWaitingWindowDelegate
{
public:
    static constexpr int windowWidth = 800, windowHeight = 500;
    static constexpr size_t maximumFiles = 5;

    ReleaseMergeExpFilesWindow();
    ~ReleaseMergeExpFilesWindow() override;

    // Tests give each run its own merge work folder and result file; empty:
    // the program's (AppFolders).
    void setWorkPaths (const juce::String& mergeWorkFolder, const juce::String& resultFile);
    const juce::String& getMergeOutputPath() const { return mergeOutputPath; }

    // Row index, or -1 for none.
    void selectRow (int row);
    void rebuildRows (int rowToSelect);
    void refreshInfoLabel();

    // The job's result.
    void afterMergeMpks (bool ok, InstrumentInfo info, ReleaseTexts problemLines) override;

    const InstrumentInfo& getRecord() const { return record; }
    const juce::String& getRecordPath() const { return recordPath; }
    const std::vector<juce::String>& getFiles() const { return files; }
    const std::vector<std::unique_ptr<ExpFileListButton>>& getRows() const { return rows; }
    int getSelectedRow() const { return selectedRow; }
    CustomLabel& getInfoLabel() { return infoLabel; }
    CustomImageButton& getInstrumentInfoButton() { return instrumentInfoButton; }
    CustomImageButton& getAddButton() { return addButton; }
    CustomImageButton& getRemoveButton() { return removeButton; }
    CustomImageButton& getMergeButton() { return mergeButton; }

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void buttonClicked (juce::Button* button) override;

private:
    void buildControls();
    void chooseInstrumentInfo();
    void addFile();
    void removeFile();
    void merge();
    void saveResult (const juce::File& chosen);

    InstrumentInfo record;
    juce::String recordPath;
    std::vector<juce::String> files;
    std::vector<std::unique_ptr<ExpFileListButton>> rows;
    int selectedRow = -1;
    CustomLabel instrumentInfoTitle, filesTitle, infoLabel;
    CustomImageButton instrumentInfoButton, addButton, removeButton, mergeButton;
    FileChooserSeam chooser;
    juce::String mergeWorkFolder, mergeOutputPath;
    // A merged result not yet saved or discarded.
    bool resultPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReleaseMergeExpFilesWindow)
};
