#pragma once
// Renames a pack: one field that starts with the pack's name and refuses the
// characters a file name cannot hold, and OK, which hands the name to the
// delegate (the window checks nothing) and closes the overlay dialog.
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "controls/CustomTextEditor.h"
#include "release/model/RefPackInfo.h"
#include "shared/LanguageManager.h"

#include <memory>

class PackRenameDelegate
{
public:
    virtual void packRenamed (juce::String, std::shared_ptr<RefPackInfo>) {}

protected:
    ~PackRenameDelegate() = default;
};

class ReleasePackRenameWindow : public juce::Component, public juce::Button::Listener
{
public:
    ReleasePackRenameWindow (juce::Component* opener, std::shared_ptr<RefPackInfo> pack);

    void setDelegate (PackRenameDelegate* d) { delegate = d; }

    void paint (juce::Graphics&) override {}
    void resized() override {}
    void buttonClicked (juce::Button* button) override;

    CustomTextEditor* getNameField() const { return nameField.get(); }
    CustomLabel* getCaption() const { return caption.get(); }
    CustomImageButton* getOkButton() const { return okButton.get(); }
    juce::ImageButton* getFieldBackground() const { return fieldBackground.get(); }

private:
    void filterName();

    juce::Component* opener;
    LanguageManager* languageManager;
    std::shared_ptr<RefPackInfo> pack;
    PackRenameDelegate* delegate = nullptr;
    std::unique_ptr<juce::ImageButton> fieldBackground;
    std::unique_ptr<CustomTextEditor> nameField;
    std::unique_ptr<CustomLabel> caption;
    std::unique_ptr<CustomImageButton> okButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReleasePackRenameWindow)
};
