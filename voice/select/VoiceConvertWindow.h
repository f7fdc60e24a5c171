#pragma once
// The conversion window: four path rows (sound-bank list, voice table, name
// table, output folder), each with a browse button, and Convert, which runs
// the conversion behind VoiceConvertWaitingWindow. The window stays open and
// keeps its paths for further runs. Texts are fixed English ones.
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "controls/FileChooserSeam.h"
#include "voice/model/VoiceConversion.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class CustomDialogComponent;

class VoiceConvertWindow : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int windowWidth = 800, windowHeight = 500;

    enum Row
    {
        soundBankRow = 0,
        voiceTableRow,
        voiceTableNameRow,
        outputFolderRow,
        rowCount
    };

    // owner: the page that opens the window (kept, not used).
    explicit VoiceConvertWindow (juce::Component* owner);
    ~VoiceConvertWindow() override;

    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

    // The four paths as the labels show them.
    VoiceConversionPaths getPaths() const;
    void setPath (int row, const juce::String& path);

    CustomLabel* getCaption (int row) const { return captions[(size_t) row].get(); }
    CustomLabel* getPathLabel (int row) const { return pathLabels[(size_t) row].get(); }
    CustomImageButton* getBrowseButton (int row) const { return browseButtons[(size_t) row].get(); }
    CustomImageButton* getConvertButton() const { return convertButton.get(); }

private:
    void browse (int row);
    void convert();

    juce::Component* owner;
    std::array<std::unique_ptr<CustomLabel>, rowCount> captions, pathLabels;
    std::array<std::unique_ptr<CustomImageButton>, rowCount> browseButtons;
    std::unique_ptr<CustomImageButton> convertButton;
    FileChooserSeam chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceConvertWindow)
};

// Opens the conversion window over the owner's window (the Voice page's open
// dialog offers it for a sound-bank list, which fills the first row).
CustomDialogComponent* showVoiceConvertWindow (juce::Component* owner, const juce::String& soundBankList = {});
