#pragma once
// The initial-tempo dialog of one section: a bpm field checked against
// 30..280, OK writing the section and its partner (a main and the fill that
// shares its letter), Cancel writing nothing.
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "controls/CustomTextEditor.h"
#include "shared/LanguageManager.h"
#include "style/editor/StyleDialogs.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class StyleData;

class StyleUpdateTempoDelegate
{
public:
    virtual void tempoUpdated() {}

protected:
    ~StyleUpdateTempoDelegate() = default;
};

// The partner of a section whose tempo goes with it, or an empty name.
std::string_view tempoPartnerSection (std::string_view section);

class StyleUpdateTempoWindow : public juce::Component,
                               public juce::Button::Listener,
                               public juce::TextEditor::Listener,
                               public StylePageDialog
{
public:
    explicit StyleUpdateTempoWindow (juce::Component* owner);
    ~StyleUpdateTempoWindow() override;

    void buildUi();
    // The caller passes a used section of the style.
    void setSection (StyleData* style, const std::string& name);
    void setDelegate (StyleUpdateTempoDelegate* delegate) { this->delegate = delegate; }
    // Takes the field's value when it lies in 30..280, else puts the opening
    // tempo back into the field.
    void checkTempoText();

    void paint (juce::Graphics&) override {}
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override { checkTempoText(); }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override { checkTempoText(); }
    void textEditorFocusLost (juce::TextEditor&) override { checkTempoText(); }

    CustomLabel* getLabel() const { return label.get(); }
    CustomImageButton* getEditorFrame() const { return editorFrame.get(); }
    CustomTextEditor* getEditor() const { return editor.get(); }
    CustomImageButton* getCancelButton() const { return cancelButton.get(); }
    CustomImageButton* getOkButton() const { return okButton.get(); }
    uint16_t getOpeningTempo() const { return openingTempo; }
    uint16_t getAcceptedTempo() const { return acceptedTempo; }

private:
    void writeTempo();

    juce::Component* owner;
    StyleUpdateTempoDelegate* delegate = nullptr;
    StyleData* style = nullptr;
    std::string section;
    LanguageManager* languageManager;
    std::unique_ptr<CustomLabel> label;
    std::unique_ptr<CustomImageButton> editorFrame;
    std::unique_ptr<CustomTextEditor> editor;
    uint16_t openingTempo = 0;
    uint16_t acceptedTempo = 0;
    std::unique_ptr<CustomImageButton> cancelButton, okButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StyleUpdateTempoWindow)
};
