#pragma once
// Pictures and button set-ups shared by the Voice page, its front page, its
// create dialog, its title bar and the sample page's note picker; kept with the
// sample pages, the lowest of the Voice page's folders.
#include "controls/CustomImageButton.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace VoicePictures
{
inline constexpr const char* Open = "voice_open_png";                 // 22 x 20
inline constexpr const char* New = "voice_new_png";                   // 20 x 20
inline constexpr const char* Save = "voice_save_png";                 // 20 x 20
inline constexpr const char* Switch = "voice_switch_png";             // 102 x 32
inline constexpr const char* SwitchDown = "voice_switch_down_png";
inline constexpr const char* FrontOpen = "voice_front_open_png";      // 200 x 193
inline constexpr const char* FrontGeneral = "voice_front_general_png";
inline constexpr const char* FrontDrum = "voice_front_drum_png";
inline constexpr const char* CreateGeneral = "voice_create_general_png";
inline constexpr const char* CreateGeneralDown = "voice_create_general_down_png";
inline constexpr const char* CreateDrum = "voice_create_drum_png";
inline constexpr const char* CreateDrumDown = "voice_create_drum_down_png";
inline constexpr const char* Ok = "voice_ok_png";                     // 180 x 40
inline constexpr const char* DialogButton = "voice_dialog_button_png"; // 180 x 40
inline constexpr const char* DialogButtonDown = "voice_dialog_button_down_png";
} // namespace VoicePictures

// The caption colours of the Voice page.
inline constexpr juce::uint32 voiceCaptionColour = 0xFF909090;
inline constexpr juce::uint32 voiceAccentColour = 0xFF2D9C64;

// One picture at full opacity, with the accent at half alpha over it while pressed.
void setPressedOverlayPicture (juce::ImageButton& button, const char* picture);
// A normal picture and a second one while pressed or toggled on.
void setTwoStatePictures (juce::ImageButton& button, const char* normal, const char* down);
// A centred caption of the translated key at that font height, in the
// caption colour (white while toggled on); with followLanguage it is
// translated again after a language change.
void setCaptionKey (CustomImageButton& button, const char* key, float fontHeight, bool followLanguage = true);
