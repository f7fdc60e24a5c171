#pragma once
// The Style page: a three-step wizard over one style. Page 1 shows the
// sections with their tempos, page 2 the chord-table settings or the voices of
// one section's channels, page 3 the one-touch settings, whose Finish saves the
// style as a container. The page owns its document alone; its sub-pages and
// dialogs hold plain pointers to it, and every load hands them the new one.
#include "controls/CustomComboBox.h"
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "controls/FileChooserSeam.h"
#include "shared/LanguageManager.h"
#include "style/editor/StyleChordLayer.h"
#include "style/editor/StyleOTSLayer.h"
#include "style/editor/StyleSegmentLayer.h"
#include "style/editor/StyleTitleBar.h"
#include "style/editor/StyleVoiceLayer.h"
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MainComponent;
class StyleData;

class StyleLayer : public juce::Component, public juce::Button::Listener, public juce::ComboBox::Listener
{
public:
    // The filter of the open dialog: every kind of file the style loader reads.
    static constexpr const char* openPatterns = "*.mid;*.sty;*.bcs;*.prs;*.sst;*.pcs;*.pst;*.fps";

    explicit StyleLayer (MainComponent& owner);
    ~StyleLayer() override;

    void buildUi();
    // Checks that the file exists, remembers its folder and loads it. Never asks
    // about unsaved changes; true exactly when a style was loaded and shown.
    bool openFile (const juce::String& path, bool fromRelease);
    bool loadStyle (const juce::String& path, bool fromRelease);
    void refreshVoiceNames();
    // After a change of language.
    void refreshStepPages();
    void showPage (int page);
    void setStep2SubPage (int subPage);
    void showOpenDialog();
    void showSaveDialog();
    bool saveStyle (const juce::String& path);
    void openExportWindow();
    // Closes every open dialog of this page and its sub-pages.
    void closeDialogs();

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    StyleData* getStyle() const { return style.get(); }
    const juce::String& getStylePath() const { return stylePath; }
    int getCurrentPage() const { return currentPage; }
    int getStep2SubPage() const { return step2SubPage; }
    StyleTitleBar* getTitleBar() const { return titleBar.get(); }
    juce::ImageButton* getOpenButton() const { return openButton.get(); }
    juce::ImageButton* getExportButton() const { return exportButton.get(); }
    CustomImageButton* getChordTab() const { return chordTab.get(); }
    CustomImageButton* getVoiceTab() const { return voiceTab.get(); }
    CustomImageButton* getSectionBoxFrame() const { return sectionBoxFrame.get(); }
    CustomComboBox* getSectionBox() const { return sectionBox.get(); }
    CustomLabel* getTitleLabel() const { return titleLabel.get(); }
    CustomImageButton* getBackButton() const { return backButton.get(); }
    CustomImageButton* getNextButton() const { return nextButton.get(); }
    CustomImageButton* getFinishButton() const { return finishButton.get(); }
    CustomLabel* getPageLabel() const { return pageLabel.get(); }
    CustomLabel* getHintLabel() const { return hintLabel.get(); }
    StyleSegmentLayer& getSegmentLayer() { return *segmentLayer; }
    juce::Component& getStep2Area() { return *step2Area; }
    StyleChordLayer& getChordLayer() { return *chordLayer; }
    StyleVoiceLayer& getVoiceLayer() { return *voiceLayer; }
    StyleOTSLayer& getOtsLayer() { return *otsLayer; }

    // The title of a style file: "name.ext", the name cut to keep the whole
    // within 32 characters; the tooltip holds the whole name.
    struct Title
    {
        juce::String text, tooltip;
    };
    static Title titleForFile (const juce::String& path);
    // Where Finish proposes to save a style opened from the path.
    static juce::String proposedSavePath (const juce::String& path);

private:
    std::unique_ptr<CustomImageButton> makeBottomButton (const char* key, int x);
    void fillSectionBox();

    LanguageManager* languageManager;
    std::unique_ptr<StyleTitleBar> titleBar;
    std::unique_ptr<juce::ImageButton> openButton, exportButton;
    FileChooserSeam openChooser, saveChooser;
    std::unique_ptr<CustomImageButton> chordTab, voiceTab;
    std::unique_ptr<CustomImageButton> sectionBoxFrame;
    std::unique_ptr<CustomComboBox> sectionBox;
    std::unique_ptr<CustomLabel> titleLabel;
    std::unique_ptr<CustomImageButton> backButton, nextButton, finishButton;
    std::unique_ptr<CustomLabel> pageLabel, hintLabel;
    std::unique_ptr<StyleSegmentLayer> segmentLayer;
    std::unique_ptr<juce::Component> step2Area;
    std::unique_ptr<StyleChordLayer> chordLayer;
    std::unique_ptr<StyleVoiceLayer> voiceLayer;
    int step2SubPage = 0;
    std::unique_ptr<StyleOTSLayer> otsLayer;
    juce::String stylePath;
    std::unique_ptr<StyleData> style;
    int currentPage = 0;
    MainComponent& mainComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StyleLayer)
};

// The message of a style that did not load (StyleData::load gave result): the
// file, and why (cut short, from a newer version, a MIDI file without the
// style's sections, or not readable as a style).
juce::String styleLoadFailureMessage (const juce::String& path, int result);
