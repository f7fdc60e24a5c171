#pragma once
// The Keyboard tab of the Common area: octave shifts, the three sustain
// depths, the velocity curve, the play mode and the portamento time. Velocity,
// play mode and portamento reach the preview engine at once; a sustain edit
// re-sends the engine's sustain controller only when the depth in force
// changes; the octaves are only stored. Nothing is sent to the keyboard.
#include "voice/editor/VoiceEditCommonPage.h"

class VoiceEditCommonKeyboardLayer : public VoiceEditCommonPage
{
public:
    explicit VoiceEditCommonKeyboardLayer (VoiceEditCommonLayer& owner);

    void buildControls() override;
    void refresh() override;
    // The portamento time can be edited only in the modes that glide (1, 3, 4).
    void updatePortamentoEnabled();

    void comboBoxChanged (juce::ComboBox* combo) override;
    void popoverValueChanged (int value) override;

    CustomComboBox* getPlayModeCombo() const { return playModeCombo; }
    CustomComboBox* getRightOctaveCombo() const { return rightOctaveCombo; }
    CustomComboBox* getLeftOctaveCombo() const { return leftOctaveCombo; }
    CustomLabel* getPortamentoCaption() const { return portamentoCaption; }

private:
    // The sustain depth the preview plays with now: half pedal, full pedal,
    // then the panel switch.
    int sustainInForce() const;

    CustomComboBox* playModeCombo = nullptr;
    CustomComboBox* rightOctaveCombo = nullptr;
    CustomComboBox* leftOctaveCombo = nullptr;
    CustomLabel* portamentoCaption = nullptr;
    CustomImageButton* portamentoButton = nullptr;
};
