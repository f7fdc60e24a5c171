#pragma once
// The export dialog: the open style as separate files (its MIDI part, its
// chord-table settings, its one-touch settings), written into a new folder
// named after the style and the time inside the folder the user picks. The
// document is not changed.
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "controls/FileChooserSeam.h"
#include "shared/LanguageManager.h"
#include "style/editor/StyleDialogs.h"
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

class StyleData;

class StyleExportWindow : public juce::Component,
                          public juce::Button::Listener,
                          public juce::TextEditor::Listener,
                          public StylePageDialog
{
public:
    enum FileKind
    {
        midiFile,
        chordFile,
        oneTouchFile
    };

    explicit StyleExportWindow (juce::Component* owner);
    ~StyleExportWindow() override;

    void buildContent();
    void setStyle (StyleData* style, const juce::String& path);
    // The export folder's time stamp (local time, 14 digits); tests set their own.
    void setClock (std::function<std::string()> c) { clock = std::move (c); }
    // base + "-" + stamp for the style's file: the name before its last ".",
    // or the whole name when it has none.
    static juce::String folderName (const juce::String& stylePath, const std::string& stamp);

    void paint (juce::Graphics&) override {}
    void resized() override {}
    void buttonClicked (juce::Button* button) override;
    void closeDialog();

    CustomImageButton* getCheckBox (FileKind kind) const { return checkBoxes[(size_t) kind].get(); }
    CustomImageButton* getBrowseButton() const { return browseButton.get(); }
    CustomLabel* getFolderLabel() const { return folderLabel.get(); }
    CustomImageButton* getOkButton() const { return okButton.get(); }
    CustomImageButton* getCancelButton() const { return cancelButton.get(); }

private:
    CustomImageButton* addCheckBox (int centreX, const char* captionKey);
    // False (the caller warns) when the style cannot be exported or a file failed.
    bool exportFiles();

    juce::Component* owner;
    juce::String stylePath;
    StyleData* style = nullptr;
    LanguageManager* languageManager;
    std::function<std::string()> clock;

    std::array<std::unique_ptr<CustomImageButton>, 3> icons, checkBoxes;
    std::unique_ptr<CustomImageButton> folderField, browseButton, cancelButton, okButton;
    std::unique_ptr<CustomLabel> folderLabel;
    FileChooserSeam folderChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StyleExportWindow)
};
