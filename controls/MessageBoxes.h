#pragma once
// Message boxes and overlay dialogs. (Least body until the full set lands.)
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

void showInfoBox (const juce::String& title, const juce::String& message, bool blocking);
void showWarningBox (const juce::String& title, const juce::String& message, bool blocking);
// The callback receives 1 for the first button and 0 for the second.
void showConfirmBox (const juce::String& title, const juce::String& message, const juce::String& firstButton,
                     const juce::String& secondButton, std::function<void (int)> callback);
bool showConfirmBoxModal (const juce::String& title, const juce::String& message,
                          const juce::String& firstButton, const juce::String& secondButton);

// Shows the content over the main window; the overlay owns it.
void showOverlayDialog (juce::Component* content, bool hasCloseButton, const juce::String& title,
                        int titleJustification, bool hasDivider);
void closeOverlayDialog (juce::Component* overlay);
