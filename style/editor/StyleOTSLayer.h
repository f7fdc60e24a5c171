#pragma once
// Page 3 of the Style page: the four one-touch settings of the style, each with
// four parts (on or off, voice, volume, pan, octave) and a harmony switch.
// Edits change the document in place and mark the style modified; Load and
// Save read and write ".qs" files, Reset puts the selected setting back to
// what the style's file holds. The page never talks to the keyboard.
#include "controls/CustomComboBox.h"
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "controls/CustomSliders.h"
#include "controls/FileChooserSeam.h"
#include "shared/LanguageManager.h"
#include "voice/select/VoiceSelectWindow.h"
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class StyleData;
struct OtsLayerInfo;

// The parts of a one-touch setting, as translation keys.
inline constexpr std::array<const char*, 4> OtsPartNames { "Right1", "Right2", "Right3", "Left" };

class StyleOTSLayer : public juce::Component,
                      public juce::Button::Listener,
                      public juce::ComboBox::Listener,
                      public PopoverSliderDelegate,
                      public VoiceSelectDelegate
{
public:
    static constexpr int settingCount = 4, partCount = 4, columnCount = 7;
    // A two-state switch as four stacked pictures, one shown.
    enum Variant
    {
        onSelected,
        offSelected,
        onOther,
        offOther
    };

    explicit StyleOTSLayer (juce::Component* owner);
    ~StyleOTSLayer() override;

    virtual void createToolButtons();
    virtual CustomImageButton* createToolButton (int offsetFromRight, const char* picture);
    virtual void createColumnHeaders();
    virtual void createColumnHeader (int column, const char* key);
    virtual void createSettingLabels();
    virtual void createSettingLabel (int setting);
    virtual void createPartButtons();
    virtual void createPartButtonsAt (int setting, int part);
    virtual int columnLeft (int column) const;
    virtual int rowTop (int setting, int part) const;
    virtual int rowBottom (int setting, int part) const;

    void createVoiceButtons();
    void createVolumeButtons();
    void createPanButtons();
    void createOctaveBoxes();
    void createHarmonyButtons();

    juce::Rectangle<int> cellBounds (int setting, int part, int column) const;
    juce::Rectangle<int> centredBounds (int setting, int part, int column, int width, int height) const;

    void setStyle (StyleData* style, const juce::String& path);
    void refreshView();
    void setSelectedSetting (int index);
    void openVoicePicker (int setting, int part);
    void showPopoverSlider (juce::Button& button, const char* picture, int minimum, int maximum, int value);
    void loadOtsFile();
    void saveOtsFile();
    bool saveOtsFileTo (const juce::String& path);
    // Puts the selected setting back to the style file's; warns and changes
    // nothing when the file cannot be loaded.
    void resetSelectedSetting();

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void popoverClosed() override;
    void popoverValueChanged (int value) override;
    void voiceSelected (VoiceInfoPtr voice) override;

    StyleData* getStyle() const { return style; }
    const juce::String& getStylePath() const { return stylePath; }
    const juce::String& getBaseName() const { return baseName; }
    int getSelectedSetting() const { return selectedSetting; }
    CustomImageButton* getLoadButton() const { return loadButton.get(); }
    CustomImageButton* getSaveButton() const { return saveButton.get(); }
    CustomImageButton* getResetButton() const { return resetButton.get(); }
    CustomLabel* getColumnHeader (int column) const { return columnHeaders[column]; }
    CustomLabel* getSettingLabel (int setting) const { return settingLabels[setting]; }
    CustomImageButton* getPartButton (int setting, int part, Variant variant) const;
    CustomImageButton* getVoiceButton (int setting, int part) const { return voiceButtons[index (setting, part)]; }
    CustomImageButton* getVolumeButton (int setting, int part) const { return volumeButtons[index (setting, part)]; }
    CustomImageButton* getPanButton (int setting, int part) const { return panButtons[index (setting, part)]; }
    CustomComboBox* getOctaveBox (int setting, int part) const { return octaveBoxes[index (setting, part)]; }
    CustomImageButton* getHarmonyButton (int setting, Variant variant) const;
    PopoverSlider* getPopover() const { return popover.get(); }

private:
    static int index (int setting, int part) { return setting * partCount + part; }
    CustomImageButton* makeToggleButton (juce::Rectangle<int> bounds, const char* picture, const char* captionKey);
    // A grey-captioned button of the grid, added to the list and the page.
    CustomImageButton* addGridButton (juce::OwnedArray<CustomImageButton>& list, const juce::String& caption,
                                      juce::Rectangle<int> bounds);
    void createSymbolButtons (juce::OwnedArray<CustomImageButton>& list, const char* picture, int column);
    std::shared_ptr<OtsLayerInfo> part (int setting, int p) const;
    void showVariant (const std::array<CustomImageButton*, 4>& variants, bool on, bool selected);
    void closePopover();

    juce::Component* owner;
    LanguageManager* languageManager;
    std::unique_ptr<CustomImageButton> loadButton, saveButton, resetButton;
    FileChooserSeam openChooser, saveChooser;
    juce::OwnedArray<CustomLabel> columnHeaders, settingLabels;
    // [setting * 4 + part] -> the four variants.
    std::array<std::array<CustomImageButton*, 4>, settingCount * partCount> partButtons {};
    std::array<std::array<CustomImageButton*, 4>, settingCount> harmonyButtons {};
    juce::OwnedArray<CustomImageButton> switchButtons; // owns the variants above
    juce::OwnedArray<CustomImageButton> voiceButtons, volumeButtons, panButtons;
    juce::OwnedArray<CustomComboBox> octaveBoxes;

    std::shared_ptr<OtsLayerInfo> choosingPart;
    std::unique_ptr<PopoverSlider> popover;
    // The edited byte of the part (kept alive with it) and what is added to the slider's value.
    std::shared_ptr<OtsLayerInfo> editedPart;
    int editedByte = -1;
    int editedOffset = 0;
    int selectedSetting = 0;

    StyleData* style = nullptr;
    juce::String stylePath, baseName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StyleOTSLayer)
};
