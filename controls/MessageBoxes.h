#pragma once
// Message boxes and the in-window overlay dialogs.
//
// The message boxes take texts the caller has translated (only the single "OK"
// button is translated here). They may be called from a worker thread: the box
// is then created on the message thread while the caller waits, for the
// blocking forms until the user has answered.
#include "controls/CustomLabel.h"
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

void showInfoBox (const juce::String& title, const juce::String& message, bool blocking);
void showWarningBox (const juce::String& title, const juce::String& message, bool blocking);
// Returns at once; the callback receives 1 for the first button (or Return)
// and 0 for the second (or Escape) when the box closes.
void showConfirmBox (const juce::String& title, const juce::String& message, const juce::String& firstButton,
                     const juce::String& secondButton, std::function<void (int)> callback);
// Blocks until a button is chosen; true for the first.
bool showConfirmBoxModal (const juce::String& title, const juce::String& message,
                          const juce::String& firstButton, const juce::String& secondButton);

// The overlay that hosts an editor dialog over the dimmed main window: a framed
// panel with a title strip, optional close button, and the content it owns.
class CustomDialogComponent : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int overlayWidth = 1280, overlayHeight = 680, titleHeight = 40;

    CustomDialogComponent (juce::Component* content, const juce::String& title, bool hasCloseButton,
                           int titleJustification, bool hasDivider);
    ~CustomDialogComponent() override;

    void paint (juce::Graphics& g) override;
    // The close button deletes the overlay with its content.
    void buttonClicked (juce::Button* button) override;

    juce::Component* getContent() const { return content.get(); }
    CustomLabel* getTitleLabel() const { return titleLabel.get(); }
    juce::ImageButton* getCloseButton() const { return closeButton.get(); }
    // The framed panel, title strip included, in overlay coordinates.
    juce::Rectangle<int> getPanel() const { return panel; }
    const juce::String& getTitle() const { return title; }

private:
    std::unique_ptr<juce::Component> content;
    int titleJustification;
    juce::Rectangle<int> panel;
    juce::String title;
    std::unique_ptr<CustomLabel> titleLabel;
    bool hasCloseButton;
    std::unique_ptr<juce::ImageButton> closeButton;
    bool hasDivider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomDialogComponent)
};

// Shows the content in an overlay over the main window's content, on top of
// everything there. The overlay owns the content from here on; when there is
// no main window to show it in, the content is deleted. Message thread only.
void showOverlayDialog (juce::Component* content, bool hasCloseButton, const juce::String& title,
                        int titleJustification, bool hasDivider);
// The same over the given window; returns the overlay, or nullptr (content
// deleted) when the window or its content component is missing.
CustomDialogComponent* showOverlayDialogOver (juce::DocumentWindow* window, juce::Component* content,
                                              bool hasCloseButton, const juce::String& title,
                                              int titleJustification, bool hasDivider);
// Deletes the overlay with its content. Content that closes its own dialog
// passes its parent.
void closeOverlayDialog (juce::Component* overlay);
