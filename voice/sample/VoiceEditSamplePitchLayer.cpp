/*
 * Builds and drives the pitch sub-page on top of the shared sub-layer base. buildPage creates
 * every cell through the base factories, which register the cells in the base's lists.
 * refreshControl reloads one cell from the current split. Button clicks, popover values, the note
 * window and the mode combo write to every selected split and then commit the voice. The pitch
 * mode is never stored on the page: it is read back from the current split each time. The
 * visibility of the original-note, transpose, refer-note and sensitivity cells follows that mode.
 */
#include "voice/sample/VoiceEditSamplePitchLayer.h"

#include "controls/MessageBoxes.h"
#include "shared/LanguageManager.h"
#include "shared/TextUtils.h"
#include "voice/model/VoiceManager.h"

namespace
{
// Colour of the separator lines drawn in paint.
constexpr juce::uint32 lineColour = 0xFF3E3E3E;

// Looks a key up through the LanguageManager singleton.
juce::String t (const juce::String& key) { return LanguageManager::getInstance()->translate (key.toStdString()); }

// Reads a stored byte as two's complement, e.g. 246 becomes -10 and 10 stays 10. This is how cent
// and LFO depth values reach the range their popovers use.
int signedByte (juce::uint8 value) { return (int) (int8_t) value; }
} // namespace

// envelopeIndex 0 is passed to every per-split envelope and LFO accessor, so this page reads and
// writes slot 0. The two member pointers let the base's visibility helpers ask the current split
// whether the pitch EG and pitch LFO are on.
VoiceEditSamplePitchLayer::VoiceEditSamplePitchLayer (SampleSubLayerOwner& page) : VoiceEditSampleSubLayer (page)
{
    envelopeIndex = 0;
    envelopeSwitch = &SplitGroup::pegOn;
    lfoSwitch = &SplitGroup::plfoOn;
}

// The popover holds this layer as its delegate, so it is destroyed before the derived cells go.
VoiceEditSamplePitchLayer::~VoiceEditSamplePitchLayer() { valuePopover.reset(); }

// --- Cells ---------------------------------------------------------------------------------------------

void VoiceEditSamplePitchLayer::buildPage()
{
    // The mode caption is wider than its first design so that every
    // translation stays readable; the row moves right by as much.
    pitchModeCell = makeTextComboCell ({ 0, 0, 230, 54 }, "Voice_Sample_Param_Name_Pitch", { 0, 0, 74, 54 }, false,
                                       { 80, 12 },
                                       { { "Voice_Sample_Param_Name_Pitch_Fixed", fixedMode },
                                         { "Voice_Sample_Param_Name_Pitch_Standard", standardMode },
                                         { "Voice_Sample_Param_Name_Pitch_Assign", assignMode } },
                                       "Voice_Sample_Param_Hint_Pitch", this);
    // The original note and the transposition share one place; the mode picks one.
    originalNoteCell = makeValueCell ({ 230, 0, 180, 54 }, "Voice_Sample_Param_Name_OriginalNote", { 0, 0, 115, 54 },
                                      false, { 125, 12 }, "Voice_Sample_Param_Hint_OriginalNote", this, false);
    // Like the original note, this cell passes false for multiSplit. It therefore lands in
    // singleSplitControls and is disabled while two or more splits are selected.
    transposeCell = makeValueCell ({ 230, 0, 180, 54 }, "Voice_Sample_Param_Hint_Transpose", { 0, 0, 115, 54 }, false,
                                   { 125, 12 }, "Voice_Sample_Param_Hint_Transpose", this, false);
    centCell = makeValueCell ({ 410, 0, 180, 54 }, "Voice_Sample_Param_Name_Cent", { 0, 0, 100, 54 }, false, { 110, 12 },
                              "Voice_Sample_Param_Hint_Cent", this);
    referNoteCell = makeValueCell ({ 590, 0, 180, 54 }, "Voice_Sample_Param_Name_Pitch_ReferNote", { 0, 0, 100, 54 },
                                   false, { 110, 12 }, "Voice_Sample_Param_Hint_Pitch_ReferNote", this);
    sensitivityCell = makeValueCell ({ 770, 0, 190, 54 }, "Voice_Sample_Param_Name_Pitch_Sensitivity", { 0, 0, 136, 54 },
                                     false, { 146, 12 }, "Voice_Sample_Param_Hint_Pitch_Sensitivity", this);
    pegSwitchCell = makeSwitchCell ({ 10, 64, 72, 22 }, "Voice_Sample_Param_Name_Peg", "Voice_Sample_Param_Hint_Peg", this);
    pegDepthCell = makeValueCell ({ 304, 54, 220, 40 }, "Voice_Sample_Param_Name_PegDepth", { 0, 0, 160, 40 }, false,
                                  { 170, 5 }, "Voice_Sample_Param_Hint_PegDepth", this);
    // -128 is the lowest signed byte, which is the floor loadEnvelopePoints can produce when it
    // reads a level as int8_t.
    makeEnvelopeCell (-128);
    plfoSwitchCell = makeSwitchCell ({ 546, 64, 72, 22 }, "Voice_Sample_Param_Name_Plfo", "Voice_Sample_Param_Hint_Plfo", this);
    // The LFO cell's height comes from the layer's height at this moment (never below 0). The
    // layer should therefore be sized before buildPage runs.
    makeLfoCell();
    plfoDepthCell = makeValueCell ({ 650, 54, 216, 40 }, "Voice_Sample_Param_Name_PlfoDepth", { 0, 0, 156, 40 }, false,
                                   { 166, 5 }, "Voice_Sample_Param_Hint_PlfoDepth", this);
    plfoSpeedCell = makeValueCell ({ 700, 129, 166, 40 }, "Voice_Sample_Param_Name_PlfoSpeed", { 0, 0, 106, 40 }, false,
                                   { 116, 5 }, "Voice_Sample_Param_Hint_PlfoSpeed", this);
    // The combo's pictures come from waveItems, so the item index equals the wave number written
    // by applyLfoWave.
    lfoTypeCell = makeComboCell ({ 546, 114, 150, 60 }, "Voice_Sample_Param_Name_LfoType", { 0, 0, 50, 20 }, true,
                                 waveItems(), { 3, 20 }, "Voice_Sample_Param_Hint_LfoType", this);
    // Non-owning base pointers, which let updateLfoTypeVisibility and updateLfoSpeedVisibility
    // hide these cells together with the LFO switch.
    lfoWaveCell = lfoTypeCell.get();
    lfoSpeedCell = plfoSpeedCell.get();
}

// --- Loading ---------------------------------------------------------------------------------------------

int VoiceEditSamplePitchLayer::currentPitchMode() const
{
    const auto current = getCurrentSplit();
    if (current == nullptr || current->split == nullptr)
        return assignMode;
    // Fixed is tested first, so a split reporting both flags reads as fixed, and one reporting
    // neither reads as assign.
    if (current->split->isFixedPitch())
        return fixedMode;
    return current->split->isStandardPitch() ? standardMode : assignMode;
}

void VoiceEditSamplePitchLayer::refreshControl (juce::Component* component)
{
    const auto current = getCurrentSplit();
    if (current == nullptr || current->split == nullptr || component == nullptr)
        return;
    const auto& split = *current->split;
    // Reloading a cell also drops any popover opened from it, so a slider never stays over text it
    // no longer matches.
    const auto show = [this] (Cell& cell, const juce::String& text)
    {
        closePopoverOf (&cell);
        cell.button->setText (text);
    };

    // dontSendNotification keeps a reload from re-entering comboBoxChanged and rewriting the
    // selected splits.
    if (component == pitchModeCell.get())
        pitchModeCell->box->setSelectedId (currentPitchMode(), juce::dontSendNotification);
    else if (component == originalNoteCell.get())
        show (*originalNoteCell, noteNumberToName (voice->splitRootNote (split)));
    else if (component == transposeCell.get())
        show (*transposeCell, juce::String ((int) split.transpose()));
    else if (component == centCell.get())
        show (*centCell, juce::String (signedByte (split.cent())));
    else if (component == referNoteCell.get())
        show (*referNoteCell, noteNumberToName (split.pitchReferNote()));
    else if (component == sensitivityCell.get())
        show (*sensitivityCell, juce::String (split.pitchSensitivity()));
    else if (component == pegSwitchCell.get())
        pegSwitchCell->show (split.pegOn());
    else if (component == pegDepthCell.get())
        show (*pegDepthCell, juce::String ((int) split.pegDepth()));
    else if (component == envelopeCell.get())
        loadEnvelopePoints();
    else if (component == plfoSwitchCell.get())
        plfoSwitchCell->show (split.plfoOn());
    else if (component == lfoCell.get())
        loadLfoPoints();
    else if (component == plfoDepthCell.get())
        show (*plfoDepthCell, juce::String (signedByte (split.plfoDepth())));
    else if (component == plfoSpeedCell.get())
        show (*plfoSpeedCell, juce::String ((int) split.lfoSpeed (envelopeIndex)));
    else if (component == lfoTypeCell.get())
        showLfoWave (*lfoTypeCell, split);
}

// --- Visibility ----------------------------------------------------------------------------------------

void VoiceEditSamplePitchLayer::updatePitchModeVisibility()
{
    // Without the mode cell the page has not been built yet. The other cells are built with it, so
    // they are not checked separately.
    if (pitchModeCell == nullptr)
        return;
    const int mode = currentPitchMode();
    // Fixed shows only the transposition; standard shows only the original note; assign shows the
    // transposition, refer note and sensitivity.
    referNoteCell->setVisible (mode == assignMode);
    sensitivityCell->setVisible (mode == assignMode);
    originalNoteCell->setVisible (mode == standardMode);
    transposeCell->setVisible (mode != standardMode);
}

void VoiceEditSamplePitchLayer::updateEnabledCells()
{
    // The base first enables or disables the cells. Mode and block visibility are then layered on
    // top, so they are not undone by the base.
    VoiceEditSampleSubLayer::updateEnabledCells();
    updatePitchModeVisibility();
    updateBlockVisibility();
}

// --- Edits ------------------------------------------------------------------------------------------------

void VoiceEditSamplePitchLayer::buttonClicked (juce::Button* button)
{
    // Popovers open at the current split's value, but the resulting edits go to every selected
    // split.
    const auto selected = getSelectedSplits();
    const auto current = getCurrentSplit();
    if (selected.empty() || current == nullptr || current->split == nullptr || button == nullptr)
        return;
    const auto& split = *current->split;
    if (button == originalNoteCell->button.get())
    {
        // Records which cell opened the note window so that noteSelected knows where the chosen
        // note belongs.
        noteSelectCell = originalNoteCell.get();
        openNoteSelect();
    }
    else if (button == transposeCell->button.get())
        openValuePopover (*button, -64, 63, split.transpose(), this);
    else if (button == centCell->button.get())
        openValuePopover (*button, -50, 50, signedByte (split.cent()), this);
    else if (button == referNoteCell->button.get())
    {
        noteSelectCell = referNoteCell.get();
        openNoteSelect();
    }
    else if (button == sensitivityCell->button.get())
        openValuePopover (*button, -199, 199, split.pitchSensitivity(), this);
    else if (button == pegSwitchCell->on.get() || button == pegSwitchCell->off.get())
    {
        for (const auto& bar : selected)
            bar->split->setPitchEgSwitch (button == pegSwitchCell->off.get() ? 1 : 0);
        // The envelope editor follows the current split's pitch EG switch, and its repaint brings
        // the hint text in or out.
        updateEnvelopeEditorVisibility();
        refreshControl (pegSwitchCell.get());
        commitVoiceToBuffer (voice);
    }
    else if (button == pegDepthCell->button.get())
        openValuePopover (*button, 0, 12, split.pegDepth(), this);
    else if (button == plfoSwitchCell->on.get())
        // The pitch LFO is only shown here; it cannot be switched off.
        showInfoBox ({}, t ("Voice_Sample_Warning_Plfo_Must_Enable"), false);
    else if (button == plfoDepthCell->button.get())
        openValuePopover (*button, -128, 127, signedByte (split.plfoDepth()), this);
    else if (button == plfoSpeedCell->button.get())
        openValuePopover (*button, 0, 127, split.lfoSpeed (envelopeIndex), this);
}

// Called for each slider change. Every change is written to all selected splits and committed at
// once, not only when the popover closes.
void VoiceEditSamplePitchLayer::popoverValueChanged (int value)
{
    const auto selected = getSelectedSplits();
    if (selected.empty() || popoverCell == nullptr)
        return;
    for (const auto& bar : selected)
    {
        auto& split = *bar->split;
        if (popoverCell == transposeCell.get())
            split.setTranspose (value);
        else if (popoverCell == centCell.get())
            split.setCent (value);
        else if (popoverCell == sensitivityCell.get())
            split.setPitchSensitivityRaw (sensitivityShownToRaw (value));
        else if (popoverCell == pegDepthCell.get())
            split.setPegDepth (value);
        else if (popoverCell == plfoDepthCell.get())
            split.setPlfoDepth (value);
        else if (popoverCell == plfoSpeedCell.get())
            split.setLfoSpeed (envelopeIndex, value);
        else
            return;
    }
    commitVoiceToBuffer (voice);
}

void VoiceEditSamplePitchLayer::popoverClosed()
{
    // The cell is copied first because refreshControl's show lambda clears popoverCell through
    // closePopoverOf.
    auto* cell = popoverCell;
    refreshControl (cell);
    // The transposition moves the original note.
    if (cell == transposeCell.get())
        refreshControl (originalNoteCell.get());
    valuePopover.reset();
    popoverCell = nullptr;
}

void VoiceEditSamplePitchLayer::openNoteSelect()
{
    const auto current = getCurrentSplit();
    if (current == nullptr || current->split == nullptr)
        return;
    // Opens at the current split's note for whichever cell noteSelectCell names. With neither cell
    // named, no window appears.
    if (noteSelectCell == originalNoteCell.get())
        showNoteSelect (voice->splitRootNote (*current->split), this);
    else if (noteSelectCell == referNoteCell.get())
        showNoteSelect (current->split->pitchReferNote(), this);
}

void VoiceEditSamplePitchLayer::noteSelected (int note)
{
    const auto selected = getSelectedSplits();
    // A negative note means nothing was chosen, so no split is touched.
    if (selected.empty() || note < 0)
        return;
    if (noteSelectCell == originalNoteCell.get())
    {
        for (const auto& bar : selected)
            voice->setSplitRootNote (*bar->split, note);
        // Moving the root note also moves the transposition, so both cells are reloaded.
        refreshControl (transposeCell.get());
        refreshControl (originalNoteCell.get());
        commitVoiceToBuffer (voice);
    }
    else if (noteSelectCell == referNoteCell.get())
    {
        for (const auto& bar : selected)
            bar->split->setPitchReferNote (note);
        refreshControl (referNoteCell.get());
        commitVoiceToBuffer (voice);
    }
}

void VoiceEditSamplePitchLayer::comboBoxChanged (juce::ComboBox* box)
{
    const auto selected = getSelectedSplits();
    if (selected.empty() || pitchModeCell == nullptr || box != pitchModeCell->box.get())
        return;
    const int id = box->getSelectedId();
    // JUCE reports 0 when no item is selected, and the items here use ids 1 to 3.
    if (id <= 0)
        return;
    if (id == fixedMode || id == standardMode)
    {
        for (const auto& bar : selected)
        {
            // Fixed writes refer note 64 and raw sensitivity 0 to each selected split; standard
            // writes 64 and 128. currentPitchMode then reads the mode back from the split.
            bar->split->setPitchReferNote (64);
            bar->split->setPitchSensitivityRaw (id == fixedMode ? 0 : 128);
        }
        refreshControl (sensitivityCell.get());
        refreshControl (referNoteCell.get());
        updatePitchModeVisibility();
        commitVoiceToBuffer (voice);
        return;
    }
    // Assign writes nothing: it opens the refer note and the sensitivity.
    referNoteCell->setVisible (true);
    sensitivityCell->setVisible (true);
    originalNoteCell->setVisible (false);
    transposeCell->setVisible (true);
}

// The picture index is used as the wave number.
void VoiceEditSamplePitchLayer::imageComboChanged (CustomImageComboBox*, int index) { applyLfoWave (index); }

// --- Drawing ---------------------------------------------------------------------------------------------

void VoiceEditSamplePitchLayer::paint (juce::Graphics& g)
{
    // The horizontal lines sit at the top and under the 54-pixel top row. The vertical lines at
    // 536 and 874 bound the LFO block, which is 338 wide (536 + 338 = 874).
    const int w = getWidth(), h = getHeight();
    g.setColour (juce::Colour (lineColour));
    if (w > 0)
    {
        g.fillRect (0, 0, w, 1);
        g.fillRect (0, 54, w, 1);
    }
    if (h > 54)
    {
        g.fillRect (536, 54, 1, h - 54);
        g.fillRect (874, 54, 1, h - 54);
    }
    // envelopeEditor is null before buildPage. Hints are drawn over whichever editor is hidden,
    // and dimmed while the envelope cell is disabled.
    if (envelopeEditor != nullptr)
        paintBlockHints (g, ! envelopeEditor->isVisible(), ! lfoEditor->isVisible(), ! envelopeCell->isEnabled());
}
