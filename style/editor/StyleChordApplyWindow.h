#pragma once
// The dialog that chooses the sections the shown section's settings are copied
// to: one picture button per section, in rows by kind; Auto selects the
// section's family (intros with endings, or mains with fills and the break).
// It changes nothing itself: OK hands the chosen names to its delegate.
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "shared/LanguageManager.h"
#include "style/editor/StyleDialogs.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class StyleApplyToDelegate
{
public:
    virtual ~StyleApplyToDelegate() = default;
    // The chosen section names in the dialog's slot order (maybe none).
    virtual void applySettingsTo (const std::vector<std::string>& sections) {}
};

class StyleChordApplyWindow : public juce::Component, public juce::Button::Listener, public StylePageDialog
{
public:
    static constexpr int slotCount = 15;

    explicit StyleChordApplyWindow (juce::Component* owner);
    ~StyleChordApplyWindow() override;

    void buildContent();
    void setDelegate (StyleApplyToDelegate* d) { delegate = d; }
    void setSection (const std::string& name);
    void selectFamily();
    void closeDialog();

    void paint (juce::Graphics&) override {}
    void buttonClicked (juce::Button* button) override;

    // Tests.
    const std::string& getSectionName (int slot) const { return slots[(size_t) slot].name; }
    bool isSelected (int slot) const;
    CustomImageButton* getSelectedButton (int slot) const { return slots[(size_t) slot].selected.get(); }
    CustomImageButton* getUnselectedButton (int slot) const { return slots[(size_t) slot].unselected.get(); }
    CustomLabel* getGroupLabel (int kind) const { return groupLabels[(size_t) kind].get(); }
    CustomImageButton* getAutoButton() const { return autoButton.get(); }
    CustomImageButton* getOkButton() const { return okButton.get(); }

private:
    struct Slot
    {
        std::string name;
        int kind = 0;
        std::unique_ptr<CustomImageButton> selected, unselected;
    };

    void addGroupLabel (int y, const char* key, int justification);
    void addSectionButtons (int kind, int index);
    std::unique_ptr<CustomImageButton> addSectionButton (int centreX, int centreY, const juce::String& picture);
    void select (Slot& slot, bool on);

    juce::Component* owner;
    StyleApplyToDelegate* delegate = nullptr;
    LanguageManager* languageManager;
    std::unique_ptr<CustomImageButton> autoButton, okButton;
    std::array<std::unique_ptr<CustomLabel>, 5> groupLabels;
    std::array<Slot, slotCount> slots;
    int slotsMade = 0;
    int labelsMade = 0;
    std::string sectionName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StyleChordApplyWindow)
};
