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
} // namespace ControlPictures
