#pragma once
// The batch conversion dialog (800 x 400): a line on what it does, a folder
// chosen, then OK converts its MIDI and arpeggio files into current ".arp"
// files in a new time-stamped folder inside it and reports below the folder:
// the files written, the output folder's name, and the files passed over by
// reason. Cancel (Finish after a run) closes. Runs on the message thread.
#include "arpeggio/core/ArpBatchConvert.h"
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "controls/FileChooserSeam.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

class ArpBatchConvertWindow : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int windowWidth = 800, windowHeight = 400;

    explicit ArpBatchConvertWindow (juce::Component* owner);
    ~ArpBatchConvertWindow() override;

    void buildContent();
    // The output folder's time stamp (local time, 14 digits); tests set their own.
    void setClock (std::function<std::string()> c) { clock = std::move (c); }

    void buttonClicked (juce::Button* button) override;
    // Deletes the enclosing overlay, and this dialog with it.
    void closeDialog();
    void paint (juce::Graphics&) override {}
    void resized() override {}

    CustomImageButton* getFolderButton() const { return folderButton.get(); }
    CustomLabel* getFolderLabel() const { return folderLabel.get(); }
    CustomLabel* getHintLabel() const { return hintLabel.get(); }
    // Empty until a run ended.
    CustomLabel* getReportLabel() const { return reportLabel.get(); }

    // The report of a run in the current language, one line each: the files
    // written, the output folder's name, the files whose result a later one of
    // the same name replaced, then each reason files were passed over for,
    // with its count (lines of no files are left out).
    static juce::String reportText (const ArpBatchResult& result);
    CustomImageButton* getOkButton() const { return okButton.get(); }
    CustomImageButton* getCancelButton() const { return cancelButton.get(); }

private:
    std::unique_ptr<CustomImageButton> makeDialogButton (const char* captionKey, int x);

    juce::Component* owner;
    std::function<std::string()> clock;
    std::unique_ptr<CustomImageButton> folderFrame, folderButton, cancelButton, okButton;
    std::unique_ptr<CustomLabel> folderLabel, hintLabel, reportLabel;
    FileChooserSeam folderChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArpBatchConvertWindow)
};
