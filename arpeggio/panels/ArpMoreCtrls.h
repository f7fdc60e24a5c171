#pragma once
// The panel of an arpeggio's playing parameters (rate, length, gate, swing,
// the four switches, octave and velocity settings), shown in an overlay
// dialog. Every control edits the engine's current arpeggio at once, through
// the engine where the engine has to follow, so that a running preview hears
// the change. Typed values are checked when their field is left. Message
// thread only.
#include "arpeggio/core/ArpPlayer.h"
#include "arpeggio/panels/ArpPictures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

class ArpMoreCtrls : public juce::Component,
                     public juce::Button::Listener,
                     public juce::TextEditor::Listener,
                     public juce::ComboBox::Listener
{
public:
    static constexpr int panelWidth = 800, panelHeight = 384;

    explicit ArpMoreCtrls (juce::Component* owner);
    ~ArpMoreCtrls() override;

    void buildControls();
    void setEngine (ArpEngine* engine);
    void setPlayer (ArpPlayer* player) { this->player = player; }
    void refresh();
    // Checks the field's number against its range; a value inside is stored,
    // then the field shows the stored value.
    void commitField (juce::TextEditor& field);

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void textEditorTextChanged (juce::TextEditor&) override {}
    void textEditorReturnKeyPressed (juce::TextEditor& field) override { commitField (field); }
    void textEditorEscapeKeyPressed (juce::TextEditor& field) override { commitField (field); }
    void textEditorFocusLost (juce::TextEditor& field) override { commitField (field); }
    void paint (juce::Graphics& g) override;

    CustomLabel* getTypeTitle() const { return typeTitle.get(); }
    CustomComboBox* getRateBox() const { return rateBox.get(); }
    CustomComboBox* getLengthBox() const { return lengthBox.get(); }
    CustomComboBox* getOctaveModeBox() const { return octaveModeBox.get(); }
    CustomComboBox* getOctaveRangeBox() const { return octaveRangeBox.get(); }
    CustomComboBox* getVelocityModeBox() const { return velocityModeBox.get(); }
    CustomTextEditor* getGateField() const { return gateField.get(); }
    CustomTextEditor* getSwingField() const { return swingField.get(); }
    CustomTextEditor* getValueField() const { return valueField.get(); }
    CustomTextEditor* getMinField() const { return minField.get(); }
    CustomTextEditor* getMaxField() const { return maxField.get(); }
    ArpSwitch& getSortSwitch() { return sortSwitch; }
    ArpSwitch& getLatchSwitch() { return latchSwitch; }
    ArpSwitch& getKeySoundSwitch() { return keySoundSwitch; }
    ArpSwitch& getKeySyncSwitch() { return keySyncSwitch; }
    // The caption beside a field, or null.
    juce::Component* getFieldCaption (const CustomTextEditor* field) const
    {
        const auto found = fieldCaptions.find (field);
        return found != fieldCaptions.end() ? found->second : nullptr;
    }

private:
    // The current arpeggio's parameters, or null without an engine or data.
    ArpParameters* params() const;
    void showVelocityFields (int mode);
    void showLength();
    CustomLabel& addLabel (const char* key, juce::Rectangle<int> bounds, int justification);
    CustomTextEditor& addField (std::unique_ptr<CustomTextEditor>& field, juce::Rectangle<int> bounds, int maxLength,
                                const char* backing);
    CustomComboBox& addBox (std::unique_ptr<CustomComboBox>& box, juce::Rectangle<int> bounds, const char* backing);

    juce::Component* owner;
    ArpEngine* engine = nullptr;
    ArpPlayer* player = nullptr;

    std::vector<std::unique_ptr<juce::Component>> decorations; // background, backings, labels
    std::unique_ptr<CustomLabel> typeTitle;
    std::unique_ptr<CustomComboBox> rateBox, lengthBox, octaveModeBox, octaveRangeBox, velocityModeBox;
    std::unique_ptr<CustomTextEditor> lengthField, gateField, swingField, valueField, minField, maxField;
    ArpSwitch sortSwitch, latchSwitch, keySoundSwitch, keySyncSwitch;
    std::map<const CustomTextEditor*, juce::Component*> fieldBackings, fieldCaptions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArpMoreCtrls)
};
