#pragma once
// The dialog that picks one key (0..127) on an on-screen keyboard, for
// example the root key or a reference note of the selected splits. It lives
// in an overlay dialog, shows the chosen key's name in the dialog's title,
// and deletes the dialog (and with it itself) when OK or Cancel is pressed.
#include "controls/CustomImageButton.h"
#include "controls/VoiceKeyboard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class LanguageManager;

class NoteSelectDelegate
{
public:
    virtual ~NoteSelectDelegate() = default;
    // The key chosen, or -1 when no key is current.
    virtual void noteSelected (int /*note*/) {}
};

class KeyboardNoteSelectWindow : public juce::Component, public juce::Button::Listener, public VoiceKeyboardDelegate
{
public:
    static constexpr int windowWidth = 1072, windowHeight = 200;

    explicit KeyboardNoteSelectWindow (juce::Component* owner);
    ~KeyboardNoteSelectWindow() override;

    // buildContent, then that key (-1 none) becomes the current one.
    void setNote (int note);
    void buildContent();
    // The enclosing dialog's title shows the current key's name ("" for none).
    void showNoteName();

    NoteSelectDelegate* delegate = nullptr;

    VoiceKeyboard* getKeyboard() const { return keyboard.get(); }
    CustomImageButton* getOkButton() const { return okButton.get(); }
    CustomImageButton* getCancelButton() const { return cancelButton.get(); }

    // The keyboard made the clicked key current already.
    void noteClicked (int note) override;
    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics&) override {}
    void resized() override {}

private:
    std::unique_ptr<VoiceKeyboard> keyboard;
    std::unique_ptr<CustomImageButton> cancelButton, okButton;
    juce::Component* owner;
    LanguageManager* languageManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardNoteSelectWindow)
};
