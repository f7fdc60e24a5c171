#pragma once
// Resource names of the Style page's pictures (sizes as the page lays them out).
namespace StylePictures
{
inline constexpr const char* Open = "style_open_png";                 // 22 x 20
inline constexpr const char* Export = "style_export_png";             // 20 x 20
inline constexpr const char* Tab = "style_tab_png";                   // 102 x 32
inline constexpr const char* TabOn = "style_tab_on_png";              // 102 x 32
inline constexpr const char* SectionFrame = "style_section_frame_png"; // 162 x 32
inline constexpr const char* NavButton = "style_nav_button_png";      // 78 x 30
inline constexpr const char* DialogButton = "style_dialog_button_png"; // 180 x 40
inline constexpr const char* TempoFrame = "style_tempo_frame_png";    // 180 x 50
inline constexpr const char* SectionIcon = "style_seg_icon_png";      // 6 x 12
inline constexpr const char* ToolLoad = "style_tool_load_png";        // 80 x 32
inline constexpr const char* ToolSave = "style_tool_save_png";
inline constexpr const char* ToolCopy = "style_tool_copy_png";
inline constexpr const char* ToolReset = "style_tool_reset_png";
inline constexpr const char* SwitchOff = "style_switch_off_png";      // 36 x 22
inline constexpr const char* SwitchOn = "style_switch_on_png";
inline constexpr const char* MuteBlank = "style_mute_blank_png";      // 68 x 29
inline constexpr const char* MuteMark = "style_mute_mark_png";
inline constexpr const char* ChordType = "style_chord_type_png";      // 140 x 40
inline constexpr const char* ChordTypeOn = "style_chord_type_on_png";
inline constexpr const char* RootPlaying = "style_root_playing_png";  // 100 x 50
inline constexpr const char* RootMuted = "style_root_muted_png";
inline constexpr const char* Group = "style_group_png";               // 78 x 30
inline constexpr const char* GroupWide = "style_group_wide_png";      // 112 x 30
inline constexpr const char* Shade = "style_shade_png";               // 1 x 1
inline constexpr const char* NoteButton = "style_note_button_png";    // 102 x 32

// One-touch settings page: the four switch pictures (78 x 25) in Variant order,
// and the volume and pan pictures (100 x 18), grey on the page, white in the popovers.
inline constexpr const char* OtsSwitch[] = { "ots_switch_on_selected_png", "ots_switch_off_selected_png",
                                             "ots_switch_on_other_png", "ots_switch_off_other_png" };
inline constexpr const char* OtsVolume = "ots_volume_png";
inline constexpr const char* OtsVolumePopover = "ots_volume_popover_png";
inline constexpr const char* OtsPan = "ots_pan_png";
inline constexpr const char* OtsPanPopover = "ots_pan_popover_png";

// The mark of a section's pictures: intros and endings share "intro_1".."intro_3",
// mains and fills share "main_1".."main_4", the break has "break".
inline constexpr const char* sectionMark (int kind, int index)
{
    constexpr const char* intro[] = { "intro_1", "intro_2", "intro_3" };
    constexpr const char* main[] = { "main_1", "main_2", "main_3", "main_4" };
    switch (kind)
    {
        case 0:
        case 4: return index >= 0 && index < 3 ? intro[index] : intro[0];
        case 1:
        case 2: return index >= 0 && index < 4 ? main[index] : main[0];
        default: return "break";
    }
}
} // namespace StylePictures
