#pragma once
// Resource names of the pictures of the Release lists and their windows.
#include "controls/ControlPictures.h"

namespace ReleaseListPictures
{
inline constexpr const char* PackTile = "release_pack_tile_png";       // 120 x 120
inline constexpr const char* PackTileOn = "release_pack_tile_on_png";  // 120 x 120
inline constexpr const char* SmallButton = "release_small_button_png"; // 100 x 30
inline constexpr const char* DialogButton = "release_dialog_button_png"; // 180 x 40
inline constexpr const char* NameField = "release_name_field_png";     // 400 x 50
} // namespace ReleaseListPictures

// The picture as the button's normal face, with the overlay colour while pressed.
inline void setReleasePicture (juce::ImageButton& button, const char* picture, juce::Colour pressedOverlay = {})
{
    button.setImages (false, false, true, getEmbeddedPicture (picture), 1.0f, juce::Colours::transparentBlack, {}, 1.0f,
                      juce::Colours::transparentBlack, {}, 1.0f, pressedOverlay);
}

// Closes the overlay dialog the content sits in (nothing when it sits in none).
void closeReleaseOverlay (juce::Component& content);
