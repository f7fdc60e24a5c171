#pragma once
// Resource names of the Arpeggio page's own pictures (sizes as the page and
// its windows lay them out); the panels keep theirs in ArpPictures.
namespace ArpPagePictures
{
// Title bar marks.
inline constexpr const char* Open = "arp_open_png";   // 22 x 20
inline constexpr const char* New = "arp_new_png";     // 20 x 20
inline constexpr const char* Save = "arp_save_png";   // 20 x 20
inline constexpr const char* Synth = "arp_synth_png"; // 20 x 20
inline constexpr const char* Batch = "arp_batch_png"; // 20 x 20

// Front page and create window tiles, 200 x 193 (the caption is drawn below the picture).
inline constexpr const char* FrontOpen = "arp_front_open_png";
inline constexpr const char* FrontBasic = "arp_front_basic_png";
inline constexpr const char* FrontStep = "arp_front_step_png";
inline constexpr const char* FrontPhrase = "arp_front_phrase_png";
inline constexpr const char* CreateBasic = "arp_create_basic_png";
inline constexpr const char* CreateBasicOn = "arp_create_basic_on_png";
inline constexpr const char* CreateStep = "arp_create_step_png";
inline constexpr const char* CreateStepOn = "arp_create_step_on_png";
inline constexpr const char* CreatePhrase = "arp_create_phrase_png";
inline constexpr const char* CreatePhraseOn = "arp_create_phrase_on_png";

// Preview area.
inline constexpr const char* VoiceButton = "arp_voice_button_png"; // 290 x 40
inline constexpr const char* LatchOff = "arp_latch_off_png";       // 200 x 40
inline constexpr const char* LatchOn = "arp_latch_on_png";
inline constexpr const char* Preview = "arp_preview_png";          // 180 x 40
inline constexpr const char* Stop = "arp_stop_png";                // 180 x 40

// Step-parameter area: backings of the two boxes.
inline constexpr const char* Field130 = "arp_field_130_png"; // 130 x 30

// Batch conversion window.
inline constexpr const char* FolderField = "arp_folder_field_png"; // 527 x 40
inline constexpr const char* Browse = "arp_browse_png";            // 70 x 40
} // namespace ArpPagePictures
