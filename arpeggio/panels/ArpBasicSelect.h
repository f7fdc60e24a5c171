#pragma once
// Two small parts of the Arpeggio page: the view of a basic arpeggio (six
// radio buttons choosing its type) and the window in which a phrase's trigger
// key is picked on an 88-key keyboard. Message thread only.
#include "arpeggio/core/ArpEngine.h"
#include "controls/CustomImageButton.h"
#include "controls/CustomKeyboard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class ArpBasicSelectDelegate
{
public:
    virtual ~ArpBasicSelectDelegate() = default;
    // The user chose a basic type.
    virtual void basicTypeChanged() {}
};

class ArpBasicSelect : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int radioGroup = 23458;

    explicit ArpBasicSelect (juce::Component* owner);
    ~ArpBasicSelect() override;

    void buildControls();
    void setEngine (ArpEngine* engine) { this->engine = engine; }
    void setDelegate (ArpBasicSelectDelegate* delegate) { this->delegate = delegate; }
    // Turns on the button of the engine's type when it is a basic one.
    void refresh();

    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;

    // The button of type 1..6.
    CustomImageButton* getTypeButton (int type) const { return typeButtons[(size_t) (type - 1)].get(); }

private:
    juce::Component* owner;
    ArpEngine* engine = nullptr;
    ArpBasicSelectDelegate* delegate = nullptr;
    std::array<std::unique_ptr<CustomImageButton>, 6> typeButtons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArpBasicSelect)
};

class ArpSelectKeyDelegate
{
public:
    virtual ~ArpSelectKeyDelegate() = default;
    // 0 for any key, otherwise a MIDI note number.
    virtual void keySelected (int key) {}
};

class ArpSelectKeyWindow : public juce::Component, public juce::Button::Listener, public CustomKeyboardDelegate
{
public:
    static constexpr int windowWidth = 1080, windowHeight = 310;

    explicit ArpSelectKeyWindow (juce::Component* owner);
    ~ArpSelectKeyWindow() override;

    void buildControls();
    void setDelegate (ArpSelectKeyDelegate* delegate) { this->delegate = delegate; }
    // Shows the key down (none for 0).
    void setKey (int key);
    int getSelectedKey() const { return selectedKey; }

    // Only one key is ever down: a click moves it, a click on it lifts it.
    void noteStateChanged (int note, int velocity) override;
    // OK reports the key (nothing when none is down) and closes the dialog;
    // AnyOne reports 0 and closes it.
    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics&) override {}

    CustomKeyboard& getKeyboard() { return *keyboard; }
    CustomImageButton* getAnyOneButton() const { return anyOneButton.get(); }
    CustomImageButton* getOkButton() const { return okButton.get(); }

private:
    juce::Component* owner;
    std::unique_ptr<CustomKeyboard> keyboard;
    std::unique_ptr<CustomImageButton> anyOneButton, okButton;
    int selectedKey = -1;
    ArpSelectKeyDelegate* delegate = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArpSelectKeyWindow)
};
