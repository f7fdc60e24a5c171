/*
 * Builds and drives the Basic tab of the voice's Common area. buildControls lays out four sections
 * of captions, value buttons and two combo boxes, and the other methods keep them in step with the
 * common block that setCommonBlock hands over. Each value button is recorded in byteControls with
 * the block byte it edits and its value list, so refreshByteControls and findByteControl can work
 * from that table. Every popover or combo edit writes straight into the block and then pushes the
 * whole block to the preview engine with applyCommonToPreview. setCommonBlock must come after
 * buildControls, since it fills the voice group combo that buildControls creates.
 */
#include "voice/editor/VoiceEditCommonBasicLayer.h"

#include "shared/LanguageManager.h"
#include "voice/model/VoiceParameterDefinitions.h"
#include "voice/preview/VoiceAudition.h"

namespace
{
// Byte 5 holds the voice group: the item id less one.
struct GroupItem
{
    // Translation key for the item's text in the voice group combo.
    const char* key;
    // Combo item id; the stored byte is this less one, so the drum item 11 is stored as 10.
    int id;
};
constexpr GroupItem generalGroup { "VoiceGroup_General", 9 };
constexpr GroupItem drumGroup { "VoiceGroup_Drum", 11 };
constexpr GroupItem pianoGroup { "VoiceGroup_Piano", 12 };

// Left edges of the value buttons in columns 0 to 2.
constexpr int columns[] = { 150, 420, 680 };
// Left edges of the captions; column 3 is used only by the voice group caption.
constexpr int captionColumns[] = { 0, 270, 530, 790 };
// Top of each of the four sections, 145 apart.
constexpr int sectionTops[] = { 0, 145, 290, 435 };
// Offset of a section's controls below its title; section 2's row sits at 290 + 61 = 351.
constexpr int controlRow = 61;
} // namespace

VoiceEditCommonBasicLayer::VoiceEditCommonBasicLayer (VoiceEditCommonLayer& ownerLayer) : VoiceEditCommonPage (ownerLayer)
{
}

// The value list is held by pointer, so it must outlive the page.
void VoiceEditCommonBasicLayer::addByteButton (int x, int y, int byte, const std::vector<EffectValueItem>& list)
{
    byteControls.push_back ({ &addValueButton (x, y), byte, &list });
}

void VoiceEditCommonBasicLayer::buildControls()
{
    const auto& d = *getVoiceParameterDefinitions();
    // Per section its title, then each control's caption and value button by column.
    struct Row
    {
        int section, column;
        const char* key;
        int byte;
        const std::vector<EffectValueItem>* list;
    };
    const char* titles[] = { "Voice_Common_Basic_Basic_Title", "Voice_Common_Basic_Envelope_Title",
                             "Voice_Common_Basic_Vibrato_Title", "Voice_Common_Basic_Control_Title" };
    // Section 3 has no column 0 row because the modulation type combo takes that column.
    const Row rows[] = {
        { 0, 0, "Voice_Common_Basic_Basic_DefaultVolume", 6, &d.values0To127 },
        { 0, 1, "Voice_Common_Basic_Basic_Cutoff", 11, &d.values0To127 },
        { 0, 2, "Voice_Common_Basic_Basic_Resonance", 10, &d.valuesReversed127 },
        { 1, 0, "Voice_Common_Basic_Envelope_Attack", 12, &d.values0To127 },
        { 1, 1, "Voice_Common_Basic_Envelope_Decay", 13, &d.values0To127 },
        { 1, 2, "Voice_Common_Basic_Envelope_Release", 14, &d.values0To127 },
        { 2, 0, "Voice_Common_Basic_Vibrato_Rate", 16, &d.values0To127 },
        { 2, 1, "Voice_Common_Basic_Vibrato_Depth", 15, &d.valuesCentered64 },
        { 2, 2, "Voice_Common_Basic_Vibrato_Delay", 17, &d.valuesCentered64 },
        { 3, 1, "Voice_Common_Basic_Control_ModulationDepth", 55, &d.values0To127 },
        { 3, 2, "Voice_Common_Basic_Control_PitchbendRange", 53, &d.values1To12 },
    };
    const auto caption = [this] (const char* key, int column, int section) {
        addCaption (key, captionColumns[column], sectionTops[section] + controlRow, 140);
    };
    for (int section = 0; section < 4; ++section)
    {
        addSectionTitle (titles[section], 10, sectionTops[section], 250);
        // Added before the section's rows, so it fills column 0 ahead of the depth and pitchbend
        // buttons.
        if (section == 3)
        {
            caption ("Voice_Common_Basic_Control_ModulationType", 0, 3);
            modulationTypeCombo = &addCombo (columns[0], sectionTops[3] + controlRow, 112);
            addKeyItems (*modulationTypeCombo, d.modulationTypes);
        }
        for (const auto& row : rows)
            if (row.section == section)
            {
                caption (row.key, row.column, section);
                addByteButton (columns[row.column], sectionTops[section] + controlRow, row.byte, *row.list);
            }
        // The voice group combo stands at x 940, right of the three value columns; setCommonBlock
        // fills its items for each block.
        if (section == 0)
        {
            caption ("Voice_Common_Basic_Basic_VoiceGroup", 3, 0);
            voiceGroupCombo = &addCombo (940, controlRow, 92);
            // "General" and its translations are wider than the box's text area.
            voiceGroupCombo->fitTextToWidth();
        }
    }
}

void VoiceEditCommonBasicLayer::setCommonBlock (VoiceCommonBlock* block)
{
    // Closes any open popover first so its value cannot land in the new block.
    closePopover();
    commonBlock = block;
    voiceGroupCombo->clear (juce::dontSendNotification);
    // A null block counts as a non-kit, so it gets the general and piano items; refresh then
    // returns early for it.
    const bool kit = block != nullptr && (*block)[VoiceCommonBlock::voiceGroup] == VoiceCommonBlock::drumGroup;
    for (const auto& item : kit ? std::vector<GroupItem> { drumGroup } : std::vector<GroupItem> { generalGroup, pianoGroup })
    {
        voiceGroupCombo->addItem (languageManager->translate (item.key), item.id);
        voiceGroupCombo->addItemKey (item.key, item.id);
    }
    refresh();
}

void VoiceEditCommonBasicLayer::refresh()
{
    if (commonBlock == nullptr)
        return;
    refreshByteControls();
    // The stored group plus one gives the item id: stored 11 selects piano (12). A stored value
    // whose item is not in the current list matches no id.
    selectIdOrNothing (*voiceGroupCombo, (*commonBlock)[VoiceCommonBlock::voiceGroup] + 1);
    // Byte 22 holds the modulation type's MIDI value, matched against the definition list.
    selectExact (*modulationTypeCombo, getVoiceParameterDefinitions()->modulationTypes, (*commonBlock)[22]);
}

void VoiceEditCommonBasicLayer::popoverValueChanged (int value)
{
    // The edited button is mapped back to its block byte through byteControls; a button not
    // recorded there is ignored.
    const auto* control = findByteControl (editedButton);
    if (control == nullptr || commonBlock == nullptr)
        return;
    (*commonBlock)[(size_t) control->byte] = (uint8_t) value;
    getCurrentVoice();
    applyCommonToPreview (*commonBlock);
}

void VoiceEditCommonBasicLayer::comboBoxChanged (juce::ComboBox* combo)
{
    if (commonBlock == nullptr)
        return;
    // Ids start at 1; 0 means no selection, which is ignored below.
    const int id = combo->getSelectedId();
    if (combo == voiceGroupCombo)
    {
        if (id <= 0)
            return;
        (*commonBlock)[VoiceCommonBlock::voiceGroup] = (uint8_t) (id - 1);
    }
    else if (combo == modulationTypeCombo)
    {
        // Item ids are 1-based positions in the list, so id 2 stores the second type's MIDI value
        // in byte 22.
        const auto& types = getVoiceParameterDefinitions()->modulationTypes;
        if (id <= 0 || id > (int) types.size())
            return;
        (*commonBlock)[22] = (uint8_t) types[(size_t) id - 1].midiValue;
    }
    else
    {
        // Other combos change nothing in the block, so the preview is left alone.
        return;
    }
    applyCommonToPreview (*commonBlock);
}
