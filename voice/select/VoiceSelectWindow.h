#pragma once
// The voice picker: the keyboard's voices by category (buttons in the title
// strip of the dialog around it), group (two columns of buttons) and page (ten
// rows, a strip of page buttons with arrows). OK hands the chosen voice to the
// owner's delegate. Expansion voices are browsed in a list laid over it.
//
// Owners make it, show it in an overlay dialog, build its content, set the
// delegate and preselect their voice. Message thread only.
#include "controls/CustomImageButton.h"
#include "shared/LanguageManager.h"
#include "voice/select/ExpansionVoiceList.h"
#include "voice/select/core/VoicePickerModel.h"
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class VoiceSelectDelegate
{
public:
    virtual ~VoiceSelectDelegate() = default;
    // The chosen voice, just before the dialog closes.
    virtual void voiceSelected (VoiceInfoPtr) {}
};

class VoiceSelectWindow : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int windowWidth = 798, windowHeight = 464;

    // A snapshot of the device voice table, filtered by the accepted voice types.
    VoiceSelectWindow (juce::Component* owner, int categoryMode, std::vector<uint32_t> acceptedCodes);
    // The same over the given lists.
    VoiceSelectWindow (juce::Component* owner, int categoryMode, std::vector<uint32_t> acceptedCodes,
                       std::shared_ptr<const VoiceTableLists> lists);
    ~VoiceSelectWindow() override;

    // Call once the window stands in its dialog: the category buttons go into
    // the dialog's title strip.
    void buildContent();
    void setDelegate (VoiceSelectDelegate* d) { delegate = d; }
    // program x 65536 + LSB x 256 + MSB. A number that finds no voice leaves
    // the picker as it is.
    void selectVoiceByNumber (int number);
    void showVoice (const VoiceInfoPtr& voice);

    void selectCategory (int category);
    void selectGroup (int group);
    void showPage (int page);
    void selectRow (int row);
    void showExpansionList (int packIndex, int voiceIndex, const juce::String& voiceName);

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void buttonClicked (juce::Button* button) override;

    juce::Component* getOwner() const { return owner; }
    const VoicePickerModel& getModel() const { return model; }
    // The button of a category, or null when the mode made none.
    EXP_ListItem* getCategoryButton (int category) const;
    const juce::OwnedArray<CustomImageButton>& getGroupButtons() const { return groupButtons; }
    CustomImageButton* getPageButton (int i) const { return pageButtons[(size_t) i].get(); }
    CustomImageButton* getLeftArrow() const { return leftArrow.get(); }
    CustomImageButton* getRightArrow() const { return rightArrow.get(); }
    CustomImageButton* getRowButton (int i) const { return rowButtons[(size_t) i].get(); }
    CustomImageButton* getOkButton() const { return okButton.get(); }
    CustomImageButton* getCancelButton() const { return cancelButton.get(); }
    ExpVoiceComponent* getExpansionList() const { return expansionList.get(); }

private:
    void makeCategoryButtons();
    void rebuildGroupButtons();
    // Brings the buttons up to the model's state.
    void showState();
    void closeDialog();

    juce::Component* owner;
    VoiceSelectDelegate* delegate = nullptr;
    LanguageManager* languageManager;
    VoicePickerModel model;
    int groupsShownFor = 0; // the category whose group buttons stand

    std::vector<std::pair<int, std::unique_ptr<EXP_ListItem>>> categoryButtons;
    std::unique_ptr<CustomImageButton> background, cancelButton, okButton;
    juce::OwnedArray<CustomImageButton> groupButtons;
    std::array<std::unique_ptr<CustomImageButton>, VoicePickerModel::pageButtonCount> pageButtons;
    std::unique_ptr<CustomImageButton> leftArrow, rightArrow;
    std::array<std::unique_ptr<CustomImageButton>, VoicePickerModel::rowsPerPage> rowButtons;
    std::unique_ptr<ExpVoiceComponent> expansionList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceSelectWindow)
};
