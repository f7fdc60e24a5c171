/*
 * Builds and drives the Effect tab of the voice's Common area, keeping its controls in step with
 * the common block set on the page. buildControls creates every control once; refresh and its
 * helpers redraw them from the block, and the button, combo and popover handlers write edits back
 * into the block and, for levels, EQ and the insertion effect, send them to the keyboard.
 * Insertion-effect and harmony selections are looked up in the definitions from the block's type
 * and sub-type, or type and preset, bytes and shown as 1-based combo ids. Reverb and chorus
 * buttons go through the base class's byte controls; EQ and insertion-effect buttons are handled
 * here by their position in eqButtons and ifxButtons.
 */
#include "voice/editor/VoiceEditCommonEffectLayer.h"

#include "shared/LanguageManager.h"
#include "voice/model/LiveParameterMessages.h"
#include "voice/model/VoiceParameterDefinitions.h"
#include "voice/preview/VoiceAudition.h"

namespace
{
// Block offsets: byte 7 is the reverb level, byte 8 the chorus level.
constexpr int reverbByte = 7, chorusByte = 8;
// The arpeggio direction is a 16-bit word; byte 60 chooses the keyboard effect, non-zero for
// arpeggio and zero for harmony.
constexpr int arpDirectionWord = 58, keyboardEffectByte = 60;
// ARGB colour of the keyboard-effect hint text.
constexpr juce::uint32 hintColour = 0xFFBC3D59;
// Shared radio group id, so turning on one keyboard-effect radio releases the other.
constexpr int arpRadioGroup = 23512;
// The one insertion-effect parameter the page offers.
constexpr const char* dryWetName = "Dry/Wet";

// Definition names are UTF-8 std::strings; this converts them for JUCE.
juce::String utf8 (const std::string& s) { return juce::String::fromUTF8 (s.c_str()); }

// Position n holds the name of language index n; nothing stands at 0.
juce::StringArray languageTexts (const std::vector<std::string>& names)
{
    // The "Unknown" entry keeps positions aligned, so a list of three names gives an array of
    // four.
    juce::StringArray texts { "Unknown" };
    for (const auto& name : names)
        texts.add (utf8 (name));
    return texts;
}

// Insertion-effect parameters are consecutive 16-bit words from insertParameters, so parameter 2
// starts 4 bytes in.
size_t ifxWord (int index) { return VoiceCommonBlock::insertParameters + 2 * (size_t) index; }

const EffectParameterTable& effects() { return getVoiceParameterDefinitions()->effectTable; }
} // namespace

VoiceEditCommonEffectLayer::VoiceEditCommonEffectLayer (VoiceEditCommonLayer& ownerLayer) : VoiceEditCommonPage (ownerLayer)
{
}

// --- Definitions -----------------------------------------------------------------------------

const EffectWithSub* VoiceEditCommonEffectLayer::ifxType (int typeIndex)
{
    // Returns null for an index outside the type list, which callers treat as no type.
    const auto& types = effects().insertEffects;
    return typeIndex >= 0 && typeIndex < (int) types.size() ? types[(size_t) typeIndex].get() : nullptr;
}

const EffectParameterDescription* VoiceEditCommonEffectLayer::ifxParameter (int typeIndex, int parameterIndex)
{
    const auto* type = ifxType (typeIndex);
    return type != nullptr && parameterIndex >= 0 && parameterIndex < (int) type->parameters.size()
               ? &type->parameters[(size_t) parameterIndex]
               : nullptr;
}

const EffectParameterDescription* VoiceEditCommonEffectLayer::eqParameter (int index)
{
    // EQ parameters come from the first channel effect; the null returned past the end ends the
    // loop in buildControls.
    const auto& channel = effects().channelEffects;
    if (channel.empty() || index < 0 || index >= (int) channel.front()->parameters.size())
        return nullptr;
    return &channel.front()->parameters[(size_t) index];
}

std::vector<EffectValueItem> VoiceEditCommonEffectLayer::allowedItems (const EffectParameterDescription* parameter)
{
    if (parameter == nullptr || parameter->valueList == nullptr)
        return {};
    const auto& items = parameter->valueList->items;
    // Clamps the parameter's range to the list: with 10 items, minIndex 2 and maxIndex 20 gives
    // items 2 to 9.
    const int first = std::max (0, (int) parameter->minIndex);
    const int last = std::min ((int) items.size() - 1, (int) parameter->maxIndex);
    // An empty list or an inverted range yields no items.
    if (first > last)
        return {};
    return { items.begin() + first, items.begin() + last + 1 };
}

int VoiceEditCommonEffectLayer::currentIfxType() const
{
    // Both start at 0, so without a block the first type is returned.
    int type = 0, preset = 0;
    if (commonBlock != nullptr)
        getVoiceParameterDefinitions()->findEffectType ((*commonBlock)[VoiceCommonBlock::insertType],
                                                        (*commonBlock)[VoiceCommonBlock::insertSubType], type, preset);
    return type;
}

int VoiceEditCommonEffectLayer::indexIn (const std::vector<CustomImageButton*>& buttons, const juce::Button* button) const
{
    const auto it = std::find (buttons.begin(), buttons.end(), button);
    // -1 marks a button not in the list; callers test for i >= 0.
    return it != buttons.end() ? (int) (it - buttons.begin()) : -1;
}

// --- Building --------------------------------------------------------------------------------

void VoiceEditCommonEffectLayer::buildControls()
{
    const auto& d = *getVoiceParameterDefinitions();

    addSectionTitle ("Voice_Common_Effect_GFX_Title", 10, 0, 250);
    addCaption ("Voice_Common_Effect_GFX_ReverbLevel", 35, 61, 105);
    reverbButton = &addValueButton (150, 61);
    byteControls.push_back ({ reverbButton, reverbByte, &d.values0To127 });
    addCaption ("Voice_Common_Effect_GFX_ChorusLevel", 285, 61, 105);
    chorusButton = &addValueButton (400, 60);
    byteControls.push_back ({ chorusButton, chorusByte, &d.values0To127 });

    addSectionTitle ("Voice_Common_Effect_EQ_Title", 10, 145, 250);
    // Stops at the first index eqParameter rejects, so one button is made per EQ parameter, 250
    // apart from x 150, with the name 90 px left and the unit 70 px right of each.
    for (int i = 0; const auto* parameter = eqParameter (i); ++i)
    {
        const int x = 150 + 250 * i;
        auto& name = addCaption ("", x - 90, 206, 80);
        name.setText (utf8 (localizedEffectParameterName (*parameter)), juce::dontSendNotification);
        name.setLanguageTexts (languageTexts (parameter->names));
        eqButtons.push_back (&addValueButton (x, 206, false));
        const auto unit = parameter->valueList != nullptr ? parameter->valueList->unit : std::string();
        addCaption (unit.c_str(), x + 70, 206, 30, juce::Justification::centred);
    }

    addSectionTitle ("Voice_Common_Effect_IFX_Title", 10, 290, 250);
    // Two image buttons share one spot; showIfxSwitch keeps exactly one visible, and clicking the
    // visible one flips the state.
    for (const bool on : { true, false })
    {
        auto button = std::make_unique<CustomImageButton>();
        const auto picture = commonSwitchPicture (on);
        setCommonPictures (*button, picture, picture);
        button->setBounds (66, 351, 36, 30);
        button->addListener (this);
        (on ? ifxOnSwitch : ifxOffSwitch) = &own (std::move (button));
    }
    // The off switch shows until refresh reads the block.
    ifxOnSwitch->setVisible (false);
    addCaption ("Voice_Common_Effect_IFX_IFXOn", 105, 351, 70, juce::Justification::centred);
    addCaption ("Voice_Common_Effect_IFX_Type", 320, 351, 70);
    ifxTypeCombo = &addCombo (400, 351, 144);
    for (size_t i = 0; i < effects().insertEffects.size(); ++i)
    {
        const auto& type = *effects().insertEffects[i];
        // Item id is the type's index plus one, matching refreshIfx and comboBoxChanged.
        ifxTypeCombo->addItem (utf8 (localizedEffectTypeName (type)), (int) i + 1);
        ifxTypeCombo->addNumberItem ((int) i + 1, languageTexts (type.names));
    }
    addCaption ("Voice_Common_Effect_IFX_Preset", 570, 351, 70);
    ifxPresetCombo = &addCombo (650, 351, 144);
    // All parameter slots share one position and start hidden; showIfxParameters reveals only
    // those whose first name is Dry/Wet.
    for (int i = 0; i < ifxParameterCount; ++i)
    {
        ifxCaptions.push_back (&addCaption ("", 820, 351, 70));
        ifxButtons.push_back (&addValueButton (900, 351, false));
        ifxCaptions.back()->setVisible (false);
        ifxButtons.back()->setVisible (false);
    }

    addSectionTitle ("Voice_Common_Effect_KeyboardEffect_Title", 10, 435, 105);
    // The hint spans the whole page width on the keyboard-effect title row.
    auto& hint = addCaption ("Voice_NoEffect_Hint", 0, 435, getWidth(), juce::Justification::centred);
    hint.setTextColour (hintColour);
    const auto radio = [this] (int x, const char* key, int captionWidth) {
        auto button = std::make_unique<CustomImageButton>();
        setCommonPictures (*button, commonRadioPicture (false), commonRadioPicture (true));
        // The 22 px radio is centred on y 512, with its caption 5 px to its right.
        button->setBounds (x, 512 - 11, 22, 22);
        button->setRadioGroupId (arpRadioGroup, juce::dontSendNotification);
        button->addListener (this);
        auto& b = own (std::move (button));
        addCaption (key, x + 22 + 5, 496, captionWidth, juce::Justification::centredLeft);
        return &b;
    };
    arpRadio = radio (66, "Voice_Common_Effect_KeyboardEffect_Arp", 50);
    arpDirectionCombo = &addCombo (150, 496, 144);
    addKeyItems (*arpDirectionCombo, d.arpeggioDirections);
    harmonyRadio = radio (400, "Voice_Common_Effect_KeyboardEffect_Harmony", 70);
    addCaption ("Voice_Common_Effect_KeyboardEffect_HarmonyType", 570, 496, 70);
    harmonyTypeCombo = &addCombo (650, 496, 144);
    for (size_t g = 0; g < d.harmonyTypes.size(); ++g)
    {
        const auto key = harmonyTypeKey (*d.harmonyTypes[g]);
        // Ids are the group index plus one, as refreshHarmony expects.
        harmonyTypeCombo->addItem (languageManager->translate (key), (int) g + 1);
        harmonyTypeCombo->addItemKey (utf8 (key), (int) g + 1);
    }
    addCaption ("Voice_Common_Effect_KeyboardEffect_HarmonyPreset", 820, 496, 70);
    harmonyPresetCombo = &addCombo (900, 496, 144);
}

// --- Refresh ---------------------------------------------------------------------------------

void VoiceEditCommonEffectLayer::refresh()
{
    if (commonBlock == nullptr)
        return;
    // Reverb and chorus are refreshed through byteControls.
    refreshByteControls();
    refreshEq();
    showIfxSwitch();
    refreshIfx();
    ((*commonBlock)[keyboardEffectByte] != 0 ? arpRadio : harmonyRadio)->setToggleState (true, juce::dontSendNotification);
    // The direction word is matched against the directions' MIDI values.
    selectExact (*arpDirectionCombo, getVoiceParameterDefinitions()->arpeggioDirections, commonBlock->word (arpDirectionWord));
    refreshHarmony();
}

void VoiceEditCommonEffectLayer::showIfxSwitch()
{
    // Needs a block; it is called only after the null checks in refresh and buttonClicked.
    const bool on = commonBlock->insertEffectOn();
    ifxOnSwitch->setVisible (on);
    ifxOffSwitch->setVisible (! on);
}

void VoiceEditCommonEffectLayer::refreshEq()
{
    for (auto* button : eqButtons)
        updateValueText (*button);
}

void VoiceEditCommonEffectLayer::refreshIfx()
{
    int type = 0, preset = 0;
    getVoiceParameterDefinitions()->findEffectType ((*commonBlock)[VoiceCommonBlock::insertType],
                                                    (*commonBlock)[VoiceCommonBlock::insertSubType], type, preset);
    // Presets are filled after the type is selected and before one is picked, since filling clears
    // the preset combo.
    ifxTypeCombo->setSelectedId (type + 1, juce::dontSendNotification);
    fillIfxPresets (type);
    showIfxParameters (type, preset);
    refreshIfxParameterTexts (type);
}

void VoiceEditCommonEffectLayer::fillIfxPresets (int typeIndex)
{
    ifxPresetCombo->clear (juce::dontSendNotification);
    const auto* type = ifxType (typeIndex);
    if (type == nullptr)
        return;
    for (size_t j = 0; j < type->subTypes.size(); ++j)
    {
        ifxPresetCombo->addItem (utf8 (localizedEffectPresetName (type->subTypes[j])), (int) j + 1);
        ifxPresetCombo->addNumberItem ((int) j + 1, languageTexts (type->subTypes[j].names));
    }
}

void VoiceEditCommonEffectLayer::showIfxParameters (int typeIndex, int presetIndex)
{
    // The preset list must already hold this id, so fillIfxPresets has to run first.
    ifxPresetCombo->setSelectedId (presetIndex + 1, juce::dontSendNotification);
    for (int i = 0; i < ifxParameterCount; ++i)
    {
        // Every slot is hidden first, so slots beyond the type's parameter count stay hidden.
        ifxCaptions[(size_t) i]->setVisible (false);
        ifxButtons[(size_t) i]->setVisible (false);
        const auto* parameter = ifxParameter (typeIndex, i);
        if (parameter == nullptr)
            continue;
        // Captions of hidden parameters are still updated.
        ifxCaptions[(size_t) i]->setText (utf8 (localizedEffectParameterName (*parameter)), juce::dontSendNotification);
        ifxCaptions[(size_t) i]->setLanguageTexts (languageTexts (parameter->names));
        if (! parameter->names.empty() && parameter->names.front() == dryWetName)
        {
            ifxCaptions[(size_t) i]->setVisible (true);
            ifxButtons[(size_t) i]->setVisible (true);
        }
    }
}

void VoiceEditCommonEffectLayer::refreshIfxParameterTexts (int typeIndex)
{
    // Values are shown even for hidden slots, read from the block's parameter words.
    for (int i = 0; i < ifxParameterCount; ++i)
        if (ifxParameter (typeIndex, i) != nullptr)
            showValue (*ifxButtons[(size_t) i], allowedItems (ifxParameter (typeIndex, i)), commonBlock->word (ifxWord (i)));
}

void VoiceEditCommonEffectLayer::refreshHarmony()
{
    int group = 0, preset = 0;
    getVoiceParameterDefinitions()->findHarmonyPreset ((*commonBlock)[VoiceCommonBlock::harmonyType],
                                                       (*commonBlock)[VoiceCommonBlock::harmonyPreset], group, preset);
    // As in refreshIfx, the preset list is refilled between selecting the group and selecting the
    // preset.
    harmonyTypeCombo->setSelectedId (group + 1, juce::dontSendNotification);
    fillHarmonyPresets (group);
    harmonyPresetCombo->setSelectedId (preset + 1, juce::dontSendNotification);
}

void VoiceEditCommonEffectLayer::fillHarmonyPresets (int groupIndex)
{
    harmonyPresetCombo->clear (juce::dontSendNotification);
    const auto& groups = getVoiceParameterDefinitions()->harmonyTypes;
    if (groupIndex < 0 || groupIndex >= (int) groups.size())
        return;
    const auto& presets = groups[(size_t) groupIndex]->presets;
    for (size_t k = 0; k < presets.size(); ++k)
    {
        const auto key = harmonyPresetKey (presets[k]);
        const auto text = languageManager->translate (key);
        // Presets with no translation are left out, but the rest keep index plus one as id, so an
        // id still maps back to its preset index; with presets 0 and 2 shown the ids are 1 and 3.
        if (text.isEmpty())
            continue;
        harmonyPresetCombo->addItem (text, (int) k + 1);
        harmonyPresetCombo->addItemKey (utf8 (key), (int) k + 1);
    }
}

void VoiceEditCommonEffectLayer::updateValueText (CustomImageButton& button)
{
    if (commonBlock == nullptr)
        return;
    // EQ values are decoded from the block by the definitions rather than read as one byte.
    if (const int i = indexIn (eqButtons, &button); i >= 0)
        showValue (button, allowedItems (eqParameter (i)), getVoiceParameterDefinitions()->eqParameterValue (*commonBlock, i));
    else if (const int j = indexIn (ifxButtons, &button); j >= 0)
        showValue (button, allowedItems (ifxParameter (currentIfxType(), j)), commonBlock->word (ifxWord (j)));
    else
        VoiceEditCommonPage::updateValueText (button);
}

// --- Edits -----------------------------------------------------------------------------------

void VoiceEditCommonEffectLayer::buttonClicked (juce::Button* button)
{
    if (commonBlock == nullptr)
        return;
    auto& block = *commonBlock;
    if (button == ifxOnSwitch || button == ifxOffSwitch)
    {
        // The off switch is the visible one while the effect is off, so clicking it turns the
        // effect on, and the reverse.
        block.setInsertEffectOn (button == ifxOffSwitch);
        showIfxSwitch();
        // The type message gets a copy of the block.
        sendInsertEffectType (VoiceCommonBlock (block));
    }
    else if (button == arpRadio)
    {
        const auto& directions = getVoiceParameterDefinitions()->arpeggioDirections;
        // The word is compared with the number of directions, not with their MIDI values; a word
        // at or past that count is replaced by the first direction, and its item is selected.
        if (block.word (arpDirectionWord) >= directions.size() && ! directions.empty())
        {
            block.setWord (arpDirectionWord, (uint16_t) directions.front().midiValue);
            arpDirectionCombo->setSelectedId (1, juce::dontSendNotification);
        }
        // Choosing the arpeggio only stores the choice; nothing is sent.
        block[keyboardEffectByte] = 1;
        arpRadio->setToggleState (true, juce::dontSendNotification);
    }
    else if (button == harmonyRadio)
    {
        int group = 0, preset = 0;
        // If the stored harmony bytes match no preset, the first group's first preset is written
        // and the combos redrawn.
        if (! getVoiceParameterDefinitions()->findHarmonyPreset (block[VoiceCommonBlock::harmonyType],
                                                                 block[VoiceCommonBlock::harmonyPreset], group, preset))
        {
            applyHarmonyPresetToCommon (block, 0, 0);
            refreshHarmony();
        }
        block[keyboardEffectByte] = 0;
        harmonyRadio->setToggleState (true, juce::dontSendNotification);
    }
    else if (const int i = indexIn (eqButtons, button); i >= 0)
    {
        // The popover opens with the parameter's allowed items and the value decoded from the
        // block.
        openPopover (*eqButtons[(size_t) i], allowedItems (eqParameter (i)),
                     getVoiceParameterDefinitions()->eqParameterValue (block, i));
    }
    else if (const int j = indexIn (ifxButtons, button); j >= 0)
    {
        openPopover (*ifxButtons[(size_t) j], allowedItems (ifxParameter (currentIfxType(), j)), block.word (ifxWord (j)));
    }
    else
    {
        // Remaining buttons, such as reverb and chorus, go to the base class.
        VoiceEditCommonPage::buttonClicked (button);
    }
}

void VoiceEditCommonEffectLayer::popoverValueChanged (int value)
{
    if (editedButton == nullptr || commonBlock == nullptr)
        return;
    auto& block = *commonBlock;
    if (editedButton == reverbButton || editedButton == chorusButton)
    {
        const bool reverb = editedButton == reverbButton;
        // The value is narrowed to one byte before the level message goes out.
        block[reverb ? reverbByte : chorusByte] = (uint8_t) value;
        auto* voice = getCurrentVoice();
        reverb ? voice->sendReverbLevel() : voice->sendChorusLevel();
    }
    else if (const int i = indexIn (eqButtons, editedButton); i >= 0)
    {
        const auto* d = getVoiceParameterDefinitions();
        // The value is stored in the EQ's own form and then read back for the message, so the
        // keyboard gets what the block holds.
        d->storeEqParameter (block, i, value);
        sendEqParameterSysEx (eqParameter (i)->number, d->eqParameterValue (block, i));
    }
    else if (const int j = indexIn (ifxButtons, editedButton); j >= 0)
    {
        block.setWord (ifxWord (j), (uint16_t) value);
        // While the insertion effect is off, the word is only stored.
        if (block.insertEffectOn())
            sendInsertEffectParameter (VoiceCommonBlock (block), j);
    }
}

void VoiceEditCommonEffectLayer::comboBoxChanged (juce::ComboBox* combo)
{
    const int id = combo->getSelectedId();
    // A cleared combo (id 0) changes nothing.
    if (commonBlock == nullptr || id <= 0)
        return;
    auto& block = *commonBlock;
    if (combo == ifxTypeCombo)
    {
        // A new type resets the block to its first preset's defaults; refreshIfx then rebuilds the
        // preset list and parameter display from the block.
        applyEffectDefaultsToCommon (block, id - 1, 0);
        refreshIfx();
        sendInsertEffectType (VoiceCommonBlock (block));
    }
    else if (combo == ifxPresetCombo)
    {
        // The type comes from the type combo, which refreshIfx keeps matched to the block.
        const int type = ifxTypeCombo->getSelectedId() - 1;
        applyEffectDefaultsToCommon (block, type, id - 1);
        showIfxParameters (type, id - 1);
        refreshIfxParameterTexts (type);
        sendInsertEffectType (VoiceCommonBlock (block));
    }
    else if (combo == arpDirectionCombo)
    {
        const auto& directions = getVoiceParameterDefinitions()->arpeggioDirections;
        // Ids past the list are ignored; the direction is only stored, with no message.
        if (id <= (int) directions.size())
            block.setWord (arpDirectionWord, (uint16_t) directions[(size_t) id - 1].midiValue);
    }
    else if (combo == harmonyTypeCombo)
    {
        // A new harmony type starts at its first preset; refreshHarmony refills the preset list.
        applyHarmonyPresetToCommon (block, id - 1, 0);
        refreshHarmony();
    }
    else if (combo == harmonyPresetCombo)
    {
        // The preset id less one is its index in the group, even when untranslated presets are
        // skipped.
        applyHarmonyPresetToCommon (block, harmonyTypeCombo->getSelectedId() - 1, id - 1);
    }
}
