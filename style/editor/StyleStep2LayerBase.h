#pragma once
// What the two channel pages of the Style page's second step share: the grid of
// sixteen channel rows, the tool buttons at the top right, the column captions,
// the channel numbers (struck through for a channel without notes), the
// playback-channel boxes, and the dialog that copies the shown section's
// settings to other sections.
#include "controls/CustomComboBox.h"
#include "controls/CustomImageButton.h"
#include "controls/FileChooserSeam.h"
#include "shared/LanguageManager.h"
#include "style/editor/StyleChordApplyWindow.h"

#include <memory>
#include <string>
#include <vector>

class StyleData;
struct SegInfo;

// The left edges of a page's columns; column c spans entries c and c + 1.
using Step2ColumnTable = std::vector<int>;

// A channel number that draws itself dark and struck through while its
// channel has no notes in the section shown.
class styleChordLabel : public juce::Label
{
public:
    styleChordLabel() : juce::Label ({}, {}) {}
    void paint (juce::Graphics& g) override;

    bool hasNotes = true;
};

class StyleStep2LayerBase : public juce::Component,
                            public virtual juce::Button::Listener,
                            public virtual juce::ComboBox::Listener,
                            public virtual StyleApplyToDelegate
{
public:
    static constexpr int rowCount = 16;

    explicit StyleStep2LayerBase (juce::Component* owner);
    ~StyleStep2LayerBase() override;

    void paint (juce::Graphics&) override {}
    void resized() override {}

    virtual void buildUi();
    virtual void setStyle (StyleData* style, const juce::String& path);
    virtual void setSection (const std::string& name);
    virtual void refreshView();
    virtual void createToolButtons();
    virtual CustomImageButton* createToolButton (int offsetFromRight, const char* picture, const char* tooltipKey);
    virtual void createColumnHeaders();
    virtual void createColumnHeader (int column, const char* captionKey);
    virtual void createChannelLabels();
    virtual void createChannelLabel (int row);
    virtual void createPlaybackChannelBoxes();
    virtual void createPlaybackChannelBox (int row);
    virtual void createChannelSwitches();
    virtual void createChannelSwitch (int row);
    virtual int rowTop (int row) const;
    virtual int columnLeft (int column) const;

    juce::Rectangle<int> cellBounds (int row, int column) const;
    juce::Rectangle<int> centredBounds (int row, int column, int width, int height) const;

    void openApplySettingsDialog();

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    StyleData* getStyle() const { return style; }
    const juce::String& getStylePath() const { return stylePath; }
    const juce::String& getBaseName() const { return baseName; }
    const std::string& getSectionName() const { return sectionName; }
    CustomImageButton* getLoadButton() const { return loadButton.get(); }
    CustomImageButton* getSaveButton() const { return saveButton.get(); }
    CustomImageButton* getCopyToButton() const { return copyToButton.get(); }
    CustomImageButton* getResetButton() const { return resetButton.get(); }
    const juce::OwnedArray<CustomImageButton>& getColumnHeaders() const { return columnHeaders; }
    styleChordLabel* getChannelLabel (int row) const { return channelLabels[row]; }
    CustomComboBox* getPlaybackChannelBox (int row) const { return playbackChannelBoxes[row]; }

    // The base name of a style path: its file name cut before the first "."
    // (empty when the name has none).
    static juce::String baseNameOf (const juce::String& path);

protected:
    // The section shown, or null without a style.
    std::shared_ptr<SegInfo> shownSection() const;

    std::unique_ptr<CustomImageButton> loadButton, saveButton, copyToButton, resetButton;
    // The Load and Save actions of the derived pages ask through these.
    FileChooserSeam openChooser, saveChooser;
    juce::OwnedArray<CustomImageButton> columnHeaders;
    juce::OwnedArray<styleChordLabel> channelLabels;
    juce::OwnedArray<CustomComboBox> playbackChannelBoxes;
    juce::OwnedArray<CustomImageButton> onSwitches, offSwitches;
    LanguageManager* languageManager;
    StyleData* style = nullptr;
    juce::String stylePath, baseName;
    std::string sectionName;
    juce::Component* owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StyleStep2LayerBase)
};

// Both step-two pages share the box look.
void setStep2BoxLook (CustomComboBox& box);
