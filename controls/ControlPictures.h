#pragma once
// The embedded pictures of the controls, decoded once and cached.
#include <juce_gui_basics/juce_gui_basics.h>

// The embedded picture by resource name ("close_png"); an invalid image when
// there is none.
juce::Image getEmbeddedPicture (const char* resourceName);

// Resource names of the pictures the common controls draw.
namespace ControlPictures
{
inline constexpr const char* Close = "close_png";                    // 20 x 20
inline constexpr const char* Minimise = "minimise_png";              // 20 x 20
inline constexpr const char* ComboBackground = "combo_background_png"; // 250 x 50
inline constexpr const char* ValueBox = "value_box_png";             // 48 x 22
inline constexpr const char* SliderThumb = "slider_thumb_png";       // 18 x 18
inline constexpr const char* SliderArrowDown = "slider_arrow_down_png"; // 11 x 15
inline constexpr const char* SliderArrowUp = "slider_arrow_up_png";  // 11 x 15
inline constexpr const char* VSliderTrack = "vslider_track_png";
inline constexpr const char* VSliderThumb = "vslider_thumb_png";     // 18 x 14
inline constexpr const char* PopoverBackgroundWide = "popover_background_wide_png"; // 380 x 71
inline constexpr const char* PopoverBackground = "popover_background_png";          // 380 x 71

// Keys of the piano keyboard (CustomKeyboard): white 18 x 131, black 16 x 82.
inline constexpr const char* KeyWhite = "key_white_png";
inline constexpr const char* KeyWhiteOn = "key_white_on_png";
inline constexpr const char* KeyBlack = "key_black_png";
inline constexpr const char* KeyBlackOn = "key_black_on_png";
// Keys of the voice keyboard (VoiceKeyboard): white 14 x 51, black 10 x 33.
inline constexpr const char* VoiceKeyWhite = "vkey_white_png";
inline constexpr const char* VoiceKeyWhiteCurrent = "vkey_white_current_png";
inline constexpr const char* VoiceKeyWhiteSpecial = "vkey_white_special_png";
inline constexpr const char* VoiceKeyWhiteSilent = "vkey_white_silent_png";
inline constexpr const char* VoiceKeyWhitePressed = "vkey_white_pressed_png";
inline constexpr const char* VoiceKeyBlack = "vkey_black_png";
inline constexpr const char* VoiceKeyBlackCurrent = "vkey_black_current_png";
inline constexpr const char* VoiceKeyBlackSilent = "vkey_black_silent_png";
inline constexpr const char* VoiceKeyBlackPressed = "vkey_black_pressed_png";
} // namespace ControlPictures
