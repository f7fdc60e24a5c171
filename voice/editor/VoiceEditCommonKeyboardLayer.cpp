/*
 * Lays out the Keyboard page of the Common area and drives it, tying each control to a fixed byte
 * of the shared common block. Value buttons go through the base page's byte-control list and
 * popover. The two octave combos and the play-mode combo are written in comboBoxChanged and read
 * back in refresh. For a sustain edit, the depth in force is compared before and after the write,
 * so the preview is told only of a change it would actually play. buildControls must run before
 * refresh, because refresh dereferences the combo pointers that buildControls sets.
 */
#include "voice/editor/VoiceEditCommonKeyboardLayer.h"

#include "shared/LanguageManager.h"
#include "voice/model/VoiceParameterDefinitions.h"
#include "voice/preview/VoiceAudition.h"

#include <optional>

namespace
{
// Offsets into the common block. Each control reads and writes only its own byte.
constexpr int rightOctaveByte = 18, leftOctaveByte = 19, playModeByte = 20, portamentoByte = 21;
constexpr int panelSustainByte = 23, halfPedalSustainByte = 24, pedalSustainByte = 25;
constexpr int velocityOffsetByte = 26, velocitySlopeByte = 27;

// Picks out the three sustain depths, which popoverValueChanged handles apart from the other byte
// controls.
bool isSustainByte (int byte)
{
    return byte == panelSustainByte || byte == pedalSustainByte || byte == halfPedalSustainByte;
}

// The octave bytes hold a two's-complement value: 0xFE reads as -2 and 0x01 as 1, so the stored
// byte can be matched against the -2..2 list.
int signedByte (uint8_t value) { return (int) (int8_t) value; }
} // namespace

VoiceEditCommonKeyboardLayer::VoiceEditCommonKeyboardLayer (VoiceEditCommonLayer& ownerLayer)
    : VoiceEditCommonPage (ownerLayer)
{
    setSectionLines ({ 0, 184, 329 });
}

void VoiceEditCommonKeyboardLayer::buildControls()
{
    const auto& d = *getVoiceParameterDefinitions();
    // Each octave item takes its list text as it is, untranslated, with id index + 1, so id 0
    // stays free to mean no selection.
    const auto octaveCombo = [this, &d] (int x) {
        auto& combo = addCombo (x, 61, 70);
        for (size_t i = 0; i < d.valuesMinus2To2.size(); ++i)
            combo.addItem (juce::String (d.valuesMinus2To2[i].text), (int) i + 1);
        return &combo;
    };
    // Sustain buttons edit through the 64..127 list, while the velocity and portamento buttons use
    // 0..127.
    const auto sustain = [this, &d] (const char* key, int captionX, int captionWidth, int x, int byte) {
        addCaption (key, captionX, 108, captionWidth);
        byteControls.push_back ({ &addValueButton (x, 108), byte, &d.values64To127 });
    };

    // Captions reach left over the free space before them, so that the
    // long compound words of some languages stay whole and readable. The
    // section titles have their band to themselves: as wide as on the other
    // common pages, they stay on one line at their size.
    addSectionTitle ("Voice_Common_Keyboard_Keyboard_Title", 10, 0, 250);
    addCaption ("Voice_Common_Keyboard_Keyboard_RightOctave", 10, 61, 130);
    addCaption ("Voice_Common_Keyboard_Keyboard_LeftOctave", 260, 61, 230);
    rightOctaveCombo = octaveCombo (150);
    leftOctaveCombo = octaveCombo (500);
    sustain ("Voice_Common_Keyboard_Keyboard_PanelSustain", 10, 130, 150, panelSustainByte);
    sustain ("Voice_Common_Keyboard_Keyboard_PedalSustain", 260, 230, 500, pedalSustainByte);
    sustain ("Voice_Common_Keyboard_Keyboard_HalfPedalSustain", 760, 115, 880, halfPedalSustainByte);

    addSectionTitle ("Voice_Common_Keyboard_Velocity_Title", 10, 184, 250);
    addCaption ("Voice_Common_Keyboard_Velocity_Slope", 10, 245, 130);
    byteControls.push_back ({ &addValueButton (150, 245), velocitySlopeByte, &d.values0To127 });
    addCaption ("Voice_Common_Keyboard_Velocity_Offset", 260, 245, 230);
    byteControls.push_back ({ &addValueButton (500, 245), velocityOffsetByte, &d.values0To127 });

    playModeCombo = &addCombo (150, 390, 170);
    addKeyItems (*playModeCombo, d.playModes);
    addSectionTitle ("Voice_Common_Keyboard_PlayMode_Title", 10, 329, 250);
    addCaption ("Voice_Common_Keyboard_PlayMode_PlayMode", 10, 390, 130);
    // The caption and button are kept as pointers so that updatePortamentoEnabled can grey them;
    // the button still edits its byte through the popover like the others.
    portamentoCaption = &addCaption ("Voice_Common_Keyboard_PlayMode_PortamentoTime", 380, 390, 115);
    portamentoButton = &addValueButton (500, 390);
    byteControls.push_back ({ portamentoButton, portamentoByte, &d.values0To127 });
}

void VoiceEditCommonKeyboardLayer::refresh()
{
    // With no block, every control keeps what it showed and nothing is read.
    if (commonBlock == nullptr)
        return;
    const auto& d = *getVoiceParameterDefinitions();
    refreshByteControls();
    selectExact (*playModeCombo, d.playModes, (*commonBlock)[playModeByte]);
    // Example: a stored 0xFF becomes -1 and selects that item; a value that is not in the list
    // clears the box.
    selectExact (*rightOctaveCombo, d.valuesMinus2To2, signedByte ((*commonBlock)[rightOctaveByte]));
    selectExact (*leftOctaveCombo, d.valuesMinus2To2, signedByte ((*commonBlock)[leftOctaveByte]));
    // Enabling follows the stored play mode, so loading another voice also updates the portamento
    // controls.
    updatePortamentoEnabled();
}

void VoiceEditCommonKeyboardLayer::updatePortamentoEnabled()
{
    // No block counts as mode 0, which disables both controls. Example: mode 3 enables them, mode
    // 2 does not.
    const int mode = commonBlock != nullptr ? (*commonBlock)[playModeByte] : 0;
    const bool glides = mode == 1 || mode == 3 || mode == 4;
    portamentoCaption->setEnabled (glides);
    portamentoButton->setEnabled (glides);
}

int VoiceEditCommonKeyboardLayer::sustainInForce() const
{
    // Reached only after popoverValueChanged has checked the block. The voice's pedal state picks
    // the depth: with the pedal up and the panel sustain off it returns 0, so edits to any depth
    // send nothing.
    const auto* voice = getCurrentVoice();
    if (voice->pedalState == 2)
        return (*commonBlock)[halfPedalSustainByte];
    if (voice->pedalState == 1)
        return (*commonBlock)[pedalSustainByte];
    if (voice->panelSustainOn != 0)
        return (*commonBlock)[panelSustainByte];
    return 0;
}

void VoiceEditCommonKeyboardLayer::popoverValueChanged (int value)
{
    // editedButton comes from the open popover; after closePopover it is null, no byte control
    // matches, and the value is dropped.
    const auto* control = findByteControl (editedButton);
    if (control == nullptr || commonBlock == nullptr)
        return;
    if (isSustainByte (control->byte))
    {
        // Example: with the full pedal down (state 1), editing the panel depth leaves before equal
        // to after and sends nothing, while moving the pedal depth from 80 to 100 sends 100.
        const int before = sustainInForce();
        (*commonBlock)[(size_t) control->byte] = (uint8_t) value;
        const int after = sustainInForce();
        if (after != before)
            sendPreviewController86 (after);
        return;
    }
    (*commonBlock)[(size_t) control->byte] = (uint8_t) value;
    getCurrentVoice();
    // Velocity and portamento bytes reach the preview as the whole block on every popover step.
    applyCommonToPreview (*commonBlock);
}

void VoiceEditCommonKeyboardLayer::comboBoxChanged (juce::ComboBox* combo)
{
    if (commonBlock == nullptr)
        return;
    const auto& d = *getVoiceParameterDefinitions();
    const int id = combo->getSelectedId();
    // Id 0 (no selection), or an id past the end of the list, yields nothing, and the block is
    // left as it was.
    const auto valueOf = [id] (const std::vector<EffectValueItem>& list) {
        return id > 0 && id <= (int) list.size() ? std::optional<int> (list[(size_t) id - 1].midiValue) : std::nullopt;
    };
    if (combo == playModeCombo)
    {
        if (const auto mode = valueOf (d.playModes))
        {
            (*commonBlock)[playModeByte] = (uint8_t) *mode;
            applyCommonToPreview (*commonBlock);
        }
        // Runs even without a valid selection, so the enabled state keeps matching the stored
        // mode.
        updatePortamentoEnabled();
    }
    else if (combo == rightOctaveCombo || combo == leftOctaveCombo)
    {
        if (const auto octave = valueOf (d.valuesMinus2To2))
            (*commonBlock)[combo == rightOctaveCombo ? rightOctaveByte : leftOctaveByte] = (uint8_t) (int8_t) *octave;
    }
}
