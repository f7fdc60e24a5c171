#pragma once
// What the Voice page shows while no voice is open: open a sound file, or
// create a general voice or a drum kit. It only calls its delegate (the page),
// which asks about unsaved work and runs the open.
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "controls/FileChooserSeam.h"
#include "voice/editor/VoiceCreateOpenDelegate.h"
#include <memory>

class VoiceLayer;

class VoiceFrontPage : public juce::Component, public juce::Button::Listener
{
public:
    explicit VoiceFrontPage (VoiceLayer& owner);
    ~VoiceFrontPage() override;

    // Makes the labels and buttons; called once, after the page gave the bounds.
    void buildContent();
    void setDelegate (VoiceCreateOpenDelegate* d) { delegate = d; }

    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

    CustomImageButton* getOpenButton() const { return openButton.get(); }
    CustomImageButton* getGeneralVoiceButton() const { return generalVoiceButton.get(); }
    CustomImageButton* getDrumKitButton() const { return drumKitButton.get(); }
    CustomLabel* getOpenLabel() const { return openLabel.get(); }
    CustomLabel* getNewLabel() const { return newLabel.get(); }

private:
    void openFromDialog();

    VoiceLayer& owner;
    VoiceCreateOpenDelegate* delegate = nullptr;
    std::unique_ptr<CustomImageButton> generalVoiceButton, drumKitButton, openButton;
    std::unique_ptr<CustomLabel> newLabel, openLabel;
    FileChooserSeam chooser;

    JUCE_DECLARE_NON_COPYABLE (VoiceFrontPage)
};

// The dialog behind the page's New button: pick a general voice or a drum
// kit and confirm with OK. Shown in an overlay, which owns it.
class VoiceCreateWindow : public juce::Component, public juce::Button::Listener
{
public:
    explicit VoiceCreateWindow (VoiceLayer& owner);
    ~VoiceCreateWindow() override;

    void buildContent();
    void setDelegate (VoiceCreateOpenDelegate* d) { delegate = d; }

    void buttonClicked (juce::Button* button) override;
    // Deletes the enclosing overlay, and this dialog with it.
    void closeDialog();
    void paint (juce::Graphics&) override {}
    void resized() override {}

    CustomImageButton* getGeneralVoiceButton() const { return generalVoiceButton.get(); }
    CustomImageButton* getDrumKitButton() const { return drumKitButton.get(); }
    CustomImageButton* getOkButton() const { return okButton.get(); }

private:
    VoiceLayer& owner;
    VoiceCreateOpenDelegate* delegate = nullptr;
    std::unique_ptr<CustomImageButton> generalVoiceButton, drumKitButton, okButton;

    JUCE_DECLARE_NON_COPYABLE (VoiceCreateWindow)
};
