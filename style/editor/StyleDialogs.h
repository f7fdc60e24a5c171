#pragma once
// What the Style page's overlay dialogs share: the mark by which the page finds
// them, closing from inside, and the standard 180 x 40 dialog button.
#include "controls/CustomImageButton.h"
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Every dialog of the Style page and its sub-pages holds a plain pointer into
// the page's document; the page closes them all before a load deletes it.
class StylePageDialog
{
public:
    virtual ~StylePageDialog() = default;
};

// Closes and deletes the overlay that holds the content (and so the content);
// nothing when the content stands in no overlay.
void closeEnclosingOverlay (juce::Component& content);

// Closes every overlay over host whose content is a Style page dialog.
void closeStylePageDialogs (juce::Component& host);

// The standard dialog button: the shared picture, green while pressed, a
// white caption of font 22.
std::unique_ptr<CustomImageButton> makeStyleDialogButton (const juce::String& caption);
// The same with a translated caption, 180 x 40 at (x, y), listened to and added.
std::unique_ptr<CustomImageButton> addStyleDialogButton (juce::Component& dialog, juce::Button::Listener& listener,
                                                         const char* captionKey, int x, int y);

// A picture button: the picture as its only image, no overlay in any state
// unless pressedOverlay is given.
void setStylePicture (juce::ImageButton& button, const char* picture,
                      juce::Colour pressedOverlay = juce::Colours::transparentBlack);
