#pragma once
// The batch conversion dialog (800 x 400): a folder chosen, then OK converts
// its MIDI and arpeggio files into current ".arp" files in a new time-stamped
// folder inside it and closes; Cancel closes. Runs on the message thread, and
// tells nothing: a file that does not convert is simply missing.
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
    CustomImageButton* getOkButton() const { return okButton.get(); }
    CustomImageButton* getCancelButton() const { return cancelButton.get(); }

private:
    std::unique_ptr<CustomImageButton> makeDialogButton (const char* captionKey, int x);

    juce::Component* owner;
    std::function<std::string()> clock;
    std::unique_ptr<CustomImageButton> folderFrame, folderButton, cancelButton, okButton;
    std::unique_ptr<CustomLabel> folderLabel;
    FileChooserSeam folderChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArpBatchConvertWindow)
};
