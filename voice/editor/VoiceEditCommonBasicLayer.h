#pragma once
// The Basic tab of the Common area: level, filter and envelope offsets,
// vibrato, voice group and modulation of the open voice. Every edit goes to
// the preview engine at once; nothing is sent to the keyboard.
#include "voice/editor/VoiceEditCommonPage.h"

class VoiceEditCommonBasicLayer : public VoiceEditCommonPage
{
public:
    explicit VoiceEditCommonBasicLayer (VoiceEditCommonLayer& owner);

    void buildControls() override;
    // A kit's block (byte 5 = 10) offers only the drum group, any other the
    // general and piano groups.
    void setCommonBlock (VoiceCommonBlock* block) override;
    void refresh() override;

    void comboBoxChanged (juce::ComboBox* combo) override;
    void popoverValueChanged (int value) override;

    CustomComboBox* getVoiceGroupCombo() const { return voiceGroupCombo; }
    CustomComboBox* getModulationTypeCombo() const { return modulationTypeCombo; }

private:
    void addByteButton (int x, int y, int byte, const std::vector<EffectValueItem>& list);

    CustomComboBox* voiceGroupCombo = nullptr;
    CustomComboBox* modulationTypeCombo = nullptr;
};
