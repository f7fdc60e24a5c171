#pragma once
// Resource names of the arpeggio panels' pictures (sizes as the panels lay
// them out), and the few ways the panels put them on buttons.
#include "controls/CustomComboBox.h"
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "controls/CustomTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ArpPictures
{
// Step grid cells by layer (empty, note, held), 40 x 38.
inline constexpr const char* Cells[] = { "arp_cell_empty_png", "arp_cell_note_png", "arp_cell_held_png" };
// Step headers by look (normal, selected, playing): 40 x 38 on the page, 40 x 35 in the professional editor.
inline constexpr const char* Headers[] = { "arp_header_png", "arp_header_selected_png", "arp_header_playing_png" };
inline constexpr const char* ProHeaders[] = { "arp_pro_header_png", "arp_pro_header_selected_png",
                                              "arp_pro_header_playing_png" };
inline constexpr const char* ProHighlight = "arp_pro_highlight_png"; // 40 x 35

inline constexpr const char* ControlsBackground = "arp_ctrl_background_png"; // 784 x 368
inline constexpr const char* Field80 = "arp_field_80_png";                   // 80 x 30
inline constexpr const char* Field90 = "arp_field_90_png";                   // 90 x 30
inline constexpr const char* Field60 = "arp_field_60_png";                   // 60 x 30
inline constexpr const char* Field110 = "arp_field_110_png";                 // 110 x 30
inline constexpr const char* SwitchOff = "arp_switch_off_png";               // 135 x 40
inline constexpr const char* SwitchOn = "arp_switch_on_png";

// Basic type buttons in type order (Up .. Random), normal and on, 180 x 200.
inline constexpr const char* BasicTypes[] = { "arp_basic_up_png", "arp_basic_down_png", "arp_basic_alt_1_png",
                                              "arp_basic_alt_2_png", "arp_basic_asplayed_png", "arp_basic_random_png" };
inline constexpr const char* BasicTypesOn[] = { "arp_basic_up_on_png", "arp_basic_down_on_png",
                                                "arp_basic_alt_1_on_png", "arp_basic_alt_2_on_png",
                                                "arp_basic_asplayed_on_png", "arp_basic_random_on_png" };
inline constexpr const char* DialogButton = "arp_dialog_button_png"; // 180 x 40

// Professional page title bar, 27 x 20.
inline constexpr const char* ProBack = "arp_pro_back_png";
inline constexpr const char* ProPlay = "arp_pro_play_png";
inline constexpr const char* ProStop = "arp_pro_stop_png";
inline constexpr const char* ProIndicator = "arp_pro_indicator_png";

// Phrase panel.
inline constexpr const char* Dial = "arp_dial_png";                 // 228 x 228
inline constexpr const char* PhrasePlay = "arp_phrase_play_png";    // 103 x 103
inline constexpr const char* PhraseStop = "arp_phrase_stop_png";
inline constexpr const char* DialMarker = "arp_dial_marker_png";    // 23 x 23
inline constexpr const char* PhraseBox = "arp_phrase_box_png";      // 90 x 50
inline constexpr const char* PhraseBoxWide = "arp_phrase_box_wide_png"; // 100 x 50
inline constexpr const char* PhraseBox136 = "arp_phrase_box_136_png";   // 136 x 50
} // namespace ArpPictures

// The picture as the button's face in every state; a press lays the overlay over it.
void setArpPicture (juce::ImageButton& button, const char* picture,
                    juce::Colour pressedOverlay = juce::Colours::transparentBlack);
// A picture behind a box or field that takes no clicks.
std::unique_ptr<CustomImageButton> makeArpBacking (const char* picture, juce::Rectangle<int> bounds);

// A label showing the translated key (again after a language change) after
// which the suffix follows.
std::unique_ptr<CustomLabel> makeArpLabel (const juce::String& key, juce::Rectangle<int> bounds, float fontHeight,
                                           int justification, juce::Colour colour, const juce::String& suffix = {});
// A label of plain text, never translated.
std::unique_ptr<CustomLabel> makeArpTextLabel (const juce::String& text, juce::Rectangle<int> bounds, float fontHeight,
                                               int justification, juce::Colour colour);
// A box of the panels: its text uses the width left of the arrow, less a
// small gap that keeps it off the arrow, where the common boxes keep a margin
// at both sides that the panels' narrow boxes cannot spare.
class ArpComboBox : public CustomComboBox
{
public:
    void resized() override;
};

// A box of the panels: centred text shrunk to fit, red arrow.
std::unique_ptr<CustomComboBox> makeArpComboBox (juce::Rectangle<int> bounds, float fontHeight, juce::Colour textColour);
// Adds an item shown as the translation of its key.
void addArpItem (CustomComboBox& box, const char* key, int itemId);
// A number field over a backing picture: centred digits, transparent face,
// its whole text selected when it gains the focus.
std::unique_ptr<CustomTextEditor> makeArpField (juce::Rectangle<int> bounds, float fontHeight, int maxLength,
                                                const juce::String& allowed, juce::Colour textColour);

// One two-state option: an off-look and an on-look button in one place, one
// of them visible; the caption (white, left-aligned, 35 pixels in) on both.
struct ArpSwitch
{
    std::unique_ptr<CustomImageButton> off, on;

    void build (juce::Component& parent, juce::Button::Listener& listener, juce::Rectangle<int> bounds,
                float fontHeight);
    void setCaption (const juce::String& caption);
    void setCaptionKey (const juce::String& key); // translated now and after a language change
    void show (bool isOn);
    bool isOn() const { return on != nullptr && on->isVisible(); }
    void setEnabled (bool enabled);
    // The button's own half, or null when it is neither.
    bool owns (const juce::Button* button) const { return button == off.get() || button == on.get(); }
};
