#pragma once
// Single-line text fields: newTextEditor places the caret by the horizontal
// position alone; CustomTextEditor centres its text vertically and reports
// focus and arrow keys; ImageTextEditor draws over a picture; NumTextEditor is
// a three-character number field with limits, paired with a VSlider.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class VSlider;

// Selection by dragging on the field's middle line, shared by the editors.
struct MiddleLineDragger
{
    int dragAnchor = 0;
    int dragEnd = -1;

    void press (juce::TextEditor& editor, const juce::MouseEvent& e);
    void drag (juce::TextEditor& editor, const juce::MouseEvent& e, const std::function<void()>& newTransaction);
};

class newTextEditor : public juce::TextEditor
{
public:
    newTextEditor() = default;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void focusLost (FocusChangeType cause) override;

    int getDragAnchor() const { return dragger.dragAnchor; }
    int getDragEnd() const { return dragger.dragEnd; }

private:
    MiddleLineDragger dragger;
};

class CustomTextEditor;

// Told about focus and arrow keys; every operation is empty by default.
class CustomTextEditorDelegate
{
public:
    virtual ~CustomTextEditorDelegate() = default;
    virtual void textEditorFocusGained (CustomTextEditor*) {}
    virtual void textEditorUpKeyPressed (CustomTextEditor*) {}
    virtual void textEditorDownKeyPressed (CustomTextEditor*) {}
    virtual void textEditorLeftKeyPressed (CustomTextEditor*) {}
    virtual void textEditorRightKeyPressed (CustomTextEditor*) {}
};

class CustomTextEditor : public newTextEditor
{
public:
    CustomTextEditor();

    // Each delegate at most once, called in the order added; not owned.
    void addDelegate (CustomTextEditorDelegate* delegate);
    void removeDelegate (CustomTextEditorDelegate* delegate);
    void setFont (const juce::Font& font);
    // Re-centres: the line's vertical place depends on the justification.
    void setJustification (juce::Justification justification);
    void centreTextVertically();
    void setTooltipKey (const juce::String& key);
    // The whole text selected whenever the field gains the focus, by a click
    // as by a key or a call: a value field is typed over, not into. A click
    // in a field that already has the focus places the caret. Off by default,
    // so that a name is edited where it is clicked.
    void setSelectAllWhenFocused (bool shouldSelectAll);
    bool selectsAllWhenFocused() const { return selectAllWhenFocused; }

    const juce::Font& getEditorFont() const { return font; }

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override;

private:
    juce::BorderSize<int> border { 0 };
    juce::Font font;
    bool selectAllWhenFocused = false;
    // True from a click that gave the focus until its release: that press
    // keeps the selection the focus made.
    bool focusedByThisPress = false;
    std::vector<CustomTextEditorDelegate*> delegates;
    int languageStamp = 0;
    juce::String tooltipKey;
};

class ImageTextEditor : public juce::TextEditor
{
public:
    ImageTextEditor();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // Set directly by pages.
    bool hasPicture = false;
    juce::Image picture;

private:
    MiddleLineDragger dragger;
};

class NumTextEditor : public juce::TextEditor
{
public:
    NumTextEditor();

    void setPicture (const juce::Image& picture);
    void setLinkedSlider (VSlider* slider) { linkedSlider = slider; }
    VSlider* getLinkedSlider() const { return linkedSlider; }
    // Hands the value to the linked slider, which also writes the text.
    void setValue (int value);

    // The value of a text as the C library reads it: blanks, a sign, digits.
    static int valueOfText (const juce::String& text);

    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void enablementChanged() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusLost (FocusChangeType cause) override;

    // Set directly by pages.
    std::function<void()> onMouseDown;
    int maximum = 127;
    int minimum = 0;

private:
    void commitValue (int value);
    int clamped (int value) const;

    juce::Image picture;
    MiddleLineDragger dragger;
    bool hasPicture = false;
    VSlider* linkedSlider = nullptr;
};
