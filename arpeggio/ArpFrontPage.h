#pragma once
// What starts an arpeggio: the front page that fills the Arpeggio page until
// the first arpeggio exists (a new basic, step or phrase arpeggio, or an
// ".arp" file opened), and the create dialog behind the title bar's new
// button. Both only hand the request to their delegate, the page.
// Message thread only.
#include "arpeggio/core/ArpEngine.h"
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "controls/FileChooserSeam.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class ArpCreateOpenDelegate
{
public:
    virtual ~ArpCreateOpenDelegate() = default;
    virtual void newBasic() {}
    virtual void newStep() {}
    // True when a phrase arpeggio was made from the MIDI file.
    virtual bool newPhraseFromMidi (const juce::String& path) { return false; }
    // True when the file was read.
    virtual bool openArpFile (const juce::String& path) { return false; }
    // Runs replace when the arpeggio shown may be replaced (after asking,
    // when it holds unsaved work); never when the user keeps it.
    virtual void askBeforeReplacing (std::function<void()> replace) { replace(); }
};

// Asks for a MIDI file (starting in the arpeggio folder) and hands it to the
// delegate's newPhraseFromMidi; done gets its answer, false when nothing was
// chosen or the file is missing (which is told). done may delete the caller.
void chooseMidiForPhrase (FileChooserSeam& chooser, ArpCreateOpenDelegate& delegate, std::function<void (bool)> done);

class ArpFrontPage : public juce::Component, public juce::Button::Listener
{
public:
    explicit ArpFrontPage (juce::Component* owner);
    ~ArpFrontPage() override;

    // Makes the labels and buttons; called once, after the page gave the bounds.
    void buildContent();
    void setDelegate (ArpCreateOpenDelegate* d) { delegate = d; }

    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

    CustomImageButton* getBasicButton() const { return basicButton.get(); }
    CustomImageButton* getStepButton() const { return stepButton.get(); }
    CustomImageButton* getPhraseButton() const { return phraseButton.get(); }
    CustomImageButton* getOpenButton() const { return openButton.get(); }
    CustomLabel* getNewLabel() const { return newLabel.get(); }
    CustomLabel* getOpenLabel() const { return openLabel.get(); }

private:
    void openFromDialog();

    juce::Component* owner;
    ArpCreateOpenDelegate* delegate = nullptr;
    std::unique_ptr<CustomLabel> newLabel, openLabel;
    std::unique_ptr<CustomImageButton> basicButton, stepButton, phraseButton, openButton;
    FileChooserSeam midiChooser, arpChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArpFrontPage)
};

// The dialog behind the new button (800 x 385): one of the three types, then
// OK. Shown in an overlay, which owns it.
class ArpCreateWindow : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int windowWidth = 800, windowHeight = 385;

    explicit ArpCreateWindow (juce::Component* owner);
    ~ArpCreateWindow() override;

    void buildContent();
    void setDelegate (ArpCreateOpenDelegate* d) { delegate = d; }
    // Kept for the page; the dialog reads nothing through it.
    void setEngine (ArpEngine* e) { engine = e; }

    void buttonClicked (juce::Button* button) override;
    // Deletes the enclosing overlay, and this dialog with it.
    void closeDialog();
    void paint (juce::Graphics&) override {}
    void resized() override {}

    CustomImageButton* getBasicButton() const { return basicButton.get(); }
    CustomImageButton* getStepButton() const { return stepButton.get(); }
    CustomImageButton* getPhraseButton() const { return phraseButton.get(); }
    CustomImageButton* getOkButton() const { return okButton.get(); }

private:
    juce::Component* owner;
    ArpCreateOpenDelegate* delegate = nullptr;
    ArpEngine* engine = nullptr;
    std::unique_ptr<CustomImageButton> basicButton, stepButton, phraseButton, okButton;
    FileChooserSeam chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArpCreateWindow)
};
