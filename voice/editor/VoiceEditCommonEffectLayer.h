#pragma once
// The Effect tab of the Common area: reverb and chorus levels, the two-band
// EQ, the insertion effect (on or off, type, preset and its "Dry/Wet") and the
// keyboard effect (arpeggio or harmony). Level, EQ and insertion-effect edits
// go to the linked keyboard as live parameter messages; the keyboard effect is
// only stored. Nothing here reaches the preview engine.
#include "voice/editor/VoiceEditCommonPage.h"

struct EffectParameterDescription;
struct EffectWithSub;

class VoiceEditCommonEffectLayer : public VoiceEditCommonPage
{
public:
    static constexpr int ifxParameterCount = 5;

    explicit VoiceEditCommonEffectLayer (VoiceEditCommonLayer& owner);

    void buildControls() override;
    void refresh() override;
    void refreshEq();
    void refreshIfx();
    void fillIfxPresets (int typeIndex);
    // Selects the preset and shows the type's "Dry/Wet" parameter, if it has one.
    void showIfxParameters (int typeIndex, int presetIndex);
    void refreshIfxParameterTexts (int typeIndex);
    void refreshHarmony();
    void fillHarmonyPresets (int groupIndex);

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* combo) override;
    void popoverValueChanged (int value) override;

    CustomImageButton* getReverbButton() const { return reverbButton; }
    CustomImageButton* getChorusButton() const { return chorusButton; }
    const std::vector<CustomImageButton*>& getEqButtons() const { return eqButtons; }
    CustomImageButton* getIfxOnSwitch() const { return ifxOnSwitch; }
    CustomImageButton* getIfxOffSwitch() const { return ifxOffSwitch; }
    CustomComboBox* getIfxTypeCombo() const { return ifxTypeCombo; }
    CustomComboBox* getIfxPresetCombo() const { return ifxPresetCombo; }
    const std::vector<CustomLabel*>& getIfxCaptions() const { return ifxCaptions; }
    const std::vector<CustomImageButton*>& getIfxButtons() const { return ifxButtons; }
    CustomImageButton* getArpRadio() const { return arpRadio; }
    CustomImageButton* getHarmonyRadio() const { return harmonyRadio; }
    CustomComboBox* getArpDirectionCombo() const { return arpDirectionCombo; }
    CustomComboBox* getHarmonyTypeCombo() const { return harmonyTypeCombo; }
    CustomComboBox* getHarmonyPresetCombo() const { return harmonyPresetCombo; }

    // The items of a parameter's value list within its allowed range; none
    // for a missing parameter.
    static std::vector<EffectValueItem> allowedItems (const EffectParameterDescription* parameter);

protected:
    void updateValueText (CustomImageButton& button) override;

private:
    // The insertion-effect type the block names, the first when none matches.
    int currentIfxType() const;
    static const EffectWithSub* ifxType (int typeIndex);
    static const EffectParameterDescription* ifxParameter (int typeIndex, int parameterIndex);
    static const EffectParameterDescription* eqParameter (int index);
    int indexIn (const std::vector<CustomImageButton*>& buttons, const juce::Button* button) const;
    void showIfxSwitch();

    CustomImageButton* reverbButton = nullptr;
    CustomImageButton* chorusButton = nullptr;
    std::vector<CustomImageButton*> eqButtons;
    CustomImageButton* ifxOnSwitch = nullptr;
    CustomImageButton* ifxOffSwitch = nullptr;
    CustomComboBox* ifxTypeCombo = nullptr;
    CustomComboBox* ifxPresetCombo = nullptr;
    std::vector<CustomLabel*> ifxCaptions;
    std::vector<CustomImageButton*> ifxButtons;
    CustomImageButton* arpRadio = nullptr;
    CustomComboBox* arpDirectionCombo = nullptr;
    CustomImageButton* harmonyRadio = nullptr;
    CustomComboBox* harmonyTypeCombo = nullptr;
    CustomComboBox* harmonyPresetCombo = nullptr;
};
