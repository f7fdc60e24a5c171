#pragma once
// The attributes of one content file of a pack: its name, the path of its
// file and the file's size. Open shows the file in the desktop's file
// browser; Change points the entry at another file of its kind; OK hands a
// changed path to the delegate, which accepts or refuses it. The body of an
// overlay dialog, which OK closes.
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "controls/FileChooserSeam.h"
#include "release/model/ReleaseJob.h"
#include "shared/LanguageManager.h"

#include <functional>
#include <memory>

class ReleaseContentAttributeWindowDelegate
{
public:
    // True when the change is accepted.
    virtual bool contentFileChanged (ContentFileItem, juce::String) { return false; }

protected:
    ~ReleaseContentAttributeWindowDelegate() = default;
};

class ReleaseContentAttributeWindow : public juce::Component, public juce::Button::Listener
{
public:
    ReleaseContentAttributeWindow (juce::Component* opener, const ContentFileItem& item);
    ~ReleaseContentAttributeWindow() override;

    void setDelegate (ReleaseContentAttributeWindowDelegate* d) { delegate = d; }
    // The name, the size of the file at the current path, and the path again.
    void refresh();

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void buttonClicked (juce::Button* button) override;

    // The chooser patterns of an entry of this extension: both voice or both
    // kit extensions, else its own.
    static juce::String patternsFor (const juce::String& extension);
    // Shows a file in the desktop's file browser (tests put a stand-in here).
    static std::function<void (const juce::File&)> revealFile;

    const juce::String& getCurrentPath() const { return currentPath; }
    CustomLabel* getNameValue() const { return nameValue.get(); }
    CustomLabel* getSizeValue() const { return sizeValue.get(); }
    CustomImageButton* getOpenButton() const { return openButton.get(); }
    CustomImageButton* getChangeButton() const { return changeButton.get(); }
    CustomImageButton* getOkButton() const { return okButton.get(); }
    juce::Array<CustomLabel*> getCaptions() const { return { nameCaption.get(), pathCaption.get(), capacityCaption.get() }; }

private:
    std::unique_ptr<CustomLabel> nameCaption, pathCaption, capacityCaption, nameValue, sizeValue;
    std::unique_ptr<CustomImageButton> openButton, changeButton, okButton;
    FileChooserSeam chooser;
    ReleaseContentAttributeWindowDelegate* delegate = nullptr;
    juce::Component* opener;
    LanguageManager* languageManager;
    ContentFileItem item;
    juce::String currentPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReleaseContentAttributeWindow)
};
