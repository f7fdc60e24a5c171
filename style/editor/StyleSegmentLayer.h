#pragma once
// Page 1 of the Style page: the fifteen sections in five rows by kind, each
// showing whether the file holds it and, when it does, its tempo and time
// signature; clicking a used section opens its tempo dialog.
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "shared/LanguageManager.h"
#include "style/editor/StyleUpdateTempoWindow.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class StyleData;
class StyleLayer;

class StyleSegmentLayer : public juce::Component, public juce::Button::Listener, public StyleUpdateTempoDelegate
{
public:
    explicit StyleSegmentLayer (StyleLayer* owner);
    ~StyleSegmentLayer() override;

    void buildUi();
    void setStyle (StyleData* style);
    void refreshView();
    void openTempoDialog (const std::string& name);

    void paint (juce::Graphics&) override {}
    void resized() override {}
    void buttonClicked (juce::Button* button) override;
    void tempoUpdated() override;

    // The section's buttons and labels by name, or null (tests).
    CustomImageButton* getEmptyButton (const std::string& name) const;
    CustomImageButton* getUsedButton (const std::string& name) const;
    CustomLabel* getGroupLabel (int group) const { return groupLabels[(size_t) group].get(); }
    // The tempo and time-signature labels a refresh put on the section's used
    // button, or null.
    CustomLabel* getTempoLabel (const std::string& name) const;
    CustomLabel* getTimeSignatureLabel (const std::string& name) const;

private:
    struct SectionButtons
    {
        std::string name;
        const char* titleKey = nullptr;
        std::unique_ptr<CustomImageButton> empty, used;
    };
    const SectionButtons* find (const std::string& name) const;
    CustomLabel* infoLabel (const std::string& name, int index) const;

    std::array<std::unique_ptr<CustomLabel>, 5> groupLabels;
    std::vector<SectionButtons> sections;
    juce::OwnedArray<juce::Component> infoChildren;
    LanguageManager* languageManager;
    StyleData* style = nullptr;
    StyleLayer* owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StyleSegmentLayer)
};
