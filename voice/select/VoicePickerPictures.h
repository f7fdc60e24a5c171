#pragma once
// Resource names of the voice picker's and expansion list's pictures (sizes as
// the picker lays them out).
namespace VoicePickerPictures
{
inline constexpr const char* Background = "picker_background_png";   // 796 x 460
// The category buttons share the Style page's tab pictures (102 x 32).
inline constexpr const char* Category = "style_tab_png";
inline constexpr const char* CategoryOn = "style_tab_on_png";
inline constexpr const char* Exp = "picker_exp_png";                 // 55 x 32
inline constexpr const char* ExpOn = "picker_exp_on_png";
inline constexpr const char* GroupLeft = "picker_group_left_png";    // 141 x 55, stretched
inline constexpr const char* GroupLeftOn = "picker_group_left_on_png";
inline constexpr const char* GroupRight = "picker_group_right_png";
inline constexpr const char* GroupRightOn = "picker_group_right_on_png";
inline constexpr const char* Page = "picker_page_png";               // 57 x 55
inline constexpr const char* PageOn = "picker_page_on_png";
inline constexpr const char* ArrowLeft = "picker_arrow_left_png";
inline constexpr const char* ArrowRight = "picker_arrow_right_png";
inline constexpr const char* Row = "picker_row_png";                 // 240 x 55
inline constexpr const char* RowOn = "picker_row_on_png";
// The standard dialog button, shared with the Style page's dialogs (180 x 40).
inline constexpr const char* DialogButton = "style_dialog_button_png";

inline constexpr const char* ExpItem = "exp_item_png";               // 266 x 55
inline constexpr const char* ExpItemOn = "exp_item_on_png";
inline constexpr const char* ExpPack = "exp_pack_png";               // 26 x 26
inline constexpr const char* ExpPackOn = "exp_pack_on_png";
inline constexpr const char* ExpBack = "exp_back_png";               // 60 x 55
inline constexpr const char* ExpPrevious = "exp_previous_png";
inline constexpr const char* ExpPreviousOff = "exp_previous_off_png";
inline constexpr const char* ExpNext = "exp_next_png";
inline constexpr const char* ExpNextOff = "exp_next_off_png";
inline constexpr const char* ExpFrame = "exp_frame_png";             // stretched over a button
inline constexpr const char* ExpField = "exp_field_png";             // stretched under a field
} // namespace VoicePickerPictures
