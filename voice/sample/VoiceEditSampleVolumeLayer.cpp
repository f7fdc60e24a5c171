/*
 * The Volume sub-page of the sample page holds key-follow mode, refer note, sensitivity, velocity
 * curve and offset cells in a top row, an amplitude envelope block and an amplitude LFO block.
 * Cells load from the current split in refreshControl, and edits arrive through button clicks,
 * image combo changes, popover values and note selections. Each edit writes every selected split
 * and then calls commitVoiceToBuffer. A click opens a value popover or the note window and
 * remembers its cell in popoverCell or noteSelectCell until the result comes back. With
 * envelopeIndex fixed at 2, the indexed envelope and LFO accessors address the amplitude block.
 */
#include "voice/sample/VoiceEditSampleVolumeLayer.h"

#include "controls/ControlPictures.h"
#include "controls/MessageBoxes.h"
#include "shared/LanguageManager.h"
#include "shared/TextUtils.h"
#include "voice/model/VoiceManager.h"

#include <cmath>
#include <functional>

namespace
{
// Colour of the separator lines drawn in paint.
constexpr juce::uint32 lineColour = 0xFF3E3E3E;

// Translates a caption or message key through the language manager singleton.
juce::String t (const juce::String& key) { return LanguageManager::getInstance()->translate (key.toStdString()); }

// Three 109-pixel curve items for the key-follow mode combo; refreshControl selects the item whose
// index equals the split's mode value.
juce::Array<juce::Image> kfsItems()
{
    const auto item = [] (auto f) { return VoiceEditSampleSubLayer::curveItem (109, f); };
    return { item ([] (float x) { return x; }), item ([] (float x) { return 1.0f - x; }),
             item ([] (float x) { return 0.5f + 0.5f * std::abs (2.0f * x - 1.0f) * (x < 0.5f ? -1.0f : 1.0f); }) };
}

// Five 82-pixel velocity curve items, y = x to the power 1, 2, 0.5 and 3, with power 0 standing
// for a flat line at 1; for example power 2 at x = 0.5 draws 0.25. The combo index is the value
// written to the split.
juce::Array<juce::Image> velocityItems()
{
    juce::Array<juce::Image> items;
    for (float power : { 1.0f, 2.0f, 0.5f, 3.0f, 0.0f })
        items.add (VoiceEditSampleSubLayer::curveItem (82, [power] (float x) { return power == 0.0f ? 1.0f : std::pow (x, power); }));
    return items;
}

// Reads a stored byte as two's complement, so 200 gives -56 and 127 stays 127; the envelope time
// and depth popovers work in -128..127.
int signedByte (juce::uint8 value) { return (int) (int8_t) value; }
} // namespace

VoiceEditSampleVolumeLayer::VoiceEditSampleVolumeLayer (SampleSubLayerOwner& page) : VoiceEditSampleSubLayer (page)
{
    // Index 2 is the amplitude block, so egReferNote, envelopeTime, lfoSpeed and lfoWave read the
    // amplitude envelope and LFO.
    envelopeIndex = 2;
}

VoiceEditSampleVolumeLayer::~VoiceEditSampleVolumeLayer()
{
    // The popover edits one of this page's cells and reports to this page, so it is deleted in the
    // body, before those cells are destroyed.
    valuePopover.reset();
}

// --- Cells ---------------------------------------------------------------------------------------------

void VoiceEditSampleVolumeLayer::buildPage()
{
    // The five top-row cells share y 0..54, which matches the separator paint draws at 54; each
    // make call adds its cell as a child and registers it.
    kfsModeCell = makeComboCell ({ 0, 0, 210, 54 }, "Voice_Sample_Param_Name_Volume_KFSMode", { 0, 0, 40, 54 }, false,
                                 kfsItems(), { 48, 12 }, "Voice_Sample_Param_Hint_Volume_KFSMode", this);
    referNoteCell = makeValueCell ({ 210, 0, 180, 54 }, "Voice_Sample_Param_Name_Volume_ReferNote", { 0, 0, 100, 54 },
                                   false, { 110, 12 }, "Voice_Sample_Param_Hint_Volume_ReferNote", this);
    sensitivityCell = makeValueCell ({ 390, 0, 190, 54 }, "Voice_Sample_Param_Name_Volume_Sensitivity",
                                     { 0, 0, 136, 54 }, false, { 146, 12 }, "Voice_Sample_Param_Hint_Volume_Sensitivity", this);
    velocityCurveCell = makeComboCell ({ 580, 0, 246, 54 }, "Voice_Sample_Param_Name_Volume_VelocityCurve",
                                       { 0, 0, 90, 54 }, false, velocityItems(), { 100, 12 },
                                       "Voice_Sample_Param_Hint_Volume_VelocityCurve", this);
    offsetCell = makeValueCell ({ 826, 0, 128, 54 }, "Voice_Sample_Param_Name_Volume_Offset", { 0, 0, 78, 54 }, false,
                                { 88, 12 }, "Voice_Sample_Param_Hint_Volume_Offset", this);
    aegSwitchCell = makeSwitchCell ({ 10, 64, 72, 22 }, "Voice_Sample_Param_Name_Aeg", "Voice_Sample_Param_Hint_Aeg", this);
    aegReferNoteCell = makeValueCell ({ 0, 109, 60, 80 }, "Voice_Sample_Param_Name_AegReferNote", { 0, 0, 60, 40 },
                                      true, { 10, 40 }, "Voice_Sample_Param_Hint_AegReferNote", this);
    aegTimeCell = makeValueCell ({ 0, 189, 60, 80 }, "Voice_Sample_Param_Name_AegEnvelopTime", { 0, 0, 60, 40 }, true,
                                 { 10, 40 }, "Voice_Sample_Param_Hint_AegEnvelopTime", this);

    // The amplitude envelope editor, with 0 as its lowest level.
    makeEnvelopeCell (0);

    alfoSwitchCell = makeSwitchCell ({ 546, 64, 72, 22 }, "Voice_Sample_Param_Name_Alfo", "Voice_Sample_Param_Hint_Alfo", this);

    makeLfoCell();

    alfoDepthCell = makeValueCell ({ 650, 54, 216, 40 }, "Voice_Sample_Param_Name_AlfoDepth", { 0, 0, 156, 40 }, false,
                                   { 166, 5 }, "Voice_Sample_Param_Hint_AlfoDepth", this);
    alfoSpeedCell = makeValueCell ({ 700, 129, 166, 40 }, "Voice_Sample_Param_Name_AlfoSpeed", { 0, 0, 106, 40 }, false,
                                   { 116, 5 }, "Voice_Sample_Param_Hint_AlfoSpeed", this);
    // Wave items are in wave order, so the combo index is the wave number that applyLfoWave
    // receives.
    lfoTypeCell = makeComboCell ({ 546, 114, 150, 60 }, "Voice_Sample_Param_Name_LfoType", { 0, 0, 50, 20 }, true, waveItems(),
                                 { 3, 20 }, "Voice_Sample_Param_Hint_LfoType", this);
}

// --- Loading ---------------------------------------------------------------------------------------------

void VoiceEditSampleVolumeLayer::refreshControl (juce::Component* component)
{
    // Without a current split that holds split data, no cell is reloaded.
    const auto current = getCurrentSplit();
    if (current == nullptr || current->split == nullptr || component == nullptr)
        return;
    const auto& split = *current->split;
    const auto select = [] (Cell& cell, int index)
    {
        // A value with no item keeps the selection.
        if (index >= 0 && index < cell.combo->getNumItems())
            cell.combo->setSelectedIndex (index, false);
    };
    // A reload closes any popover open on that cell before its button takes the split's value.
    const auto show = [this] (Cell& cell, const juce::String& text)
    {
        closePopoverOf (&cell);
        cell.button->setText (text);
    };

    if (component == kfsModeCell.get())
        select (*kfsModeCell, split.volumeKfsMode());
    else if (component == referNoteCell.get())
        show (*referNoteCell, noteNumberToName (split.volumeReferNote()));
    else if (component == sensitivityCell.get())
        show (*sensitivityCell, juce::String (split.volumeSensitivity()));
    else if (component == velocityCurveCell.get())
        select (*velocityCurveCell, split.volumeVelocityCurve());
    else if (component == offsetCell.get())
        show (*offsetCell, juce::String ((int) split.volumeOffset()));
    else if (component == aegSwitchCell.get())
    {
        // The switch shows whichever picture matches the current split's AEG flag.
        aegSwitchCell->on->setVisible (split.aegOn());
        aegSwitchCell->off->setVisible (! split.aegOn());
    }
    else if (component == aegReferNoteCell.get())
        show (*aegReferNoteCell, noteNumberToName (split.egReferNote (envelopeIndex)));
    else if (component == aegTimeCell.get())
        show (*aegTimeCell, juce::String (signedByte (split.envelopeTime (envelopeIndex))));
    else if (component == envelopeCell.get())
        loadEnvelopePoints();
    else if (component == alfoSwitchCell.get())
    {
        alfoSwitchCell->on->setVisible (split.alfoOn());
        alfoSwitchCell->off->setVisible (! split.alfoOn());
    }
    else if (component == lfoCell.get())
        loadLfoPoints();
    else if (component == alfoDepthCell.get())
        show (*alfoDepthCell, juce::String (signedByte (split.alfoDepth())));
    else if (component == alfoSpeedCell.get())
        show (*alfoSpeedCell, juce::String ((int) split.lfoSpeed (envelopeIndex)));
    else if (component == lfoTypeCell.get())
        select (*lfoTypeCell, split.lfoWave (envelopeIndex));
}

// After the base enables cells, the envelope editor and its refer note and time cells are shown
// only while the current split's AEG is on. The LFO editor, wave and speed cells are shown only
// while its ALFO is on, and the depth cell stays visible either way.
void VoiceEditSampleVolumeLayer::updateEnabledCells()
{
    VoiceEditSampleSubLayer::updateEnabledCells();
    // Before buildPage has run the cells do not exist yet.
    if (aegSwitchCell == nullptr)
        return;
    const auto current = getCurrentSplit();
    const bool hasSplit = current != nullptr && current->split != nullptr;
    const bool aeg = hasSplit && current->split->aegOn();
    const bool alfo = hasSplit && current->split->alfoOn();
    for (auto* c : { envelopeCell.get(), static_cast<juce::Component*> (aegReferNoteCell.get()),
                     static_cast<juce::Component*> (aegTimeCell.get()) })
        c->setVisible (aeg);
    for (auto* c : { lfoCell.get(), static_cast<juce::Component*> (lfoTypeCell.get()),
                     static_cast<juce::Component*> (alfoSpeedCell.get()) })
        c->setVisible (alfo);
    // paint draws the block hints from these visibilities, so it must run again.
    repaint();
}

// --- Edits ------------------------------------------------------------------------------------------------

void VoiceEditSampleVolumeLayer::buttonClicked (juce::Button* button)
{
    const auto selected = getSelectedSplits();
    const auto current = getCurrentSplit();
    if (selected.empty() || current == nullptr || current->split == nullptr || button == nullptr)
        return;
    const auto& split = *current->split;
    // Note buttons open the note window. Value buttons open a popover starting at the current
    // split's value, in the range the parameter takes, for example sensitivity -199..199 and
    // offset 0..127. Clicking the AEG on picture only shows a warning, so this page never switches
    // the amplitude envelope off.
    if (button == referNoteCell->button.get())
        openNoteSelect (referNoteCell.get());
    else if (button == aegReferNoteCell->button.get())
        openNoteSelect (aegReferNoteCell.get());
    else if (button == sensitivityCell->button.get())
        openValuePopover (*button, -199, 199, split.volumeSensitivity(), this);
    else if (button == offsetCell->button.get())
        openValuePopover (*button, 0, 127, split.volumeOffset(), this);
    else if (button == aegTimeCell->button.get())
        openValuePopover (*button, -128, 127, signedByte (split.envelopeTime (envelopeIndex)), this);
    else if (button == alfoDepthCell->button.get())
        openValuePopover (*button, -128, 127, signedByte (split.alfoDepth()), this);
    else if (button == alfoSpeedCell->button.get())
        openValuePopover (*button, 0, 127, split.lfoSpeed (envelopeIndex), this);
    else if (button == aegSwitchCell->on.get())
        showInfoBox ({}, t ("Voice_Sample_Warning_Aeg_Must_Enable"), false);
    else if (button == aegSwitchCell->off.get())
    {
        // A split without its amplitude envelope stays silent: the off
        // picture switches it on.
        for (const auto& bar : selected)
            bar->split->setAegOn (1);
        // The switch, both envelope cells and the editor reload before visibility is updated and
        // the voice is committed.
        refreshControl (aegSwitchCell.get());
        refreshControl (aegReferNoteCell.get());
        refreshControl (aegTimeCell.get());
        loadEnvelopePoints();
        updateEnabledCells();
        commitVoiceToBuffer (voice);
    }
    else if (button == alfoSwitchCell->on.get() || button == alfoSwitchCell->off.get())
    {
        // Clicking the off picture writes 1 and clicking the on picture writes 0 to every selected
        // split.
        const int value = button == alfoSwitchCell->off.get() ? 1 : 0;
        for (const auto& bar : selected)
            bar->split->setAlfoOn (value);
        // Visibility follows the current split's flag, read after the write.
        const bool on = split.alfoOn();
        for (auto* c : { lfoCell.get(), static_cast<juce::Component*> (lfoTypeCell.get()),
                         static_cast<juce::Component*> (alfoSpeedCell.get()) })
            c->setVisible (on);
        refreshControl (alfoSwitchCell.get());
        repaint();
        commitVoiceToBuffer (voice);
    }
}

// A wave goes through the shared applyLfoWave path. The mode and curve combos write their index to
// every selected split, and any other combo is ignored without a commit.
void VoiceEditSampleVolumeLayer::imageComboChanged (CustomImageComboBox* combo, int index)
{
    const auto selected = getSelectedSplits();
    if (selected.empty() || combo == nullptr)
        return;
    if (combo == lfoTypeCell->combo.get())
    {
        applyLfoWave (index);
        return;
    }
    if (combo != kfsModeCell->combo.get() && combo != velocityCurveCell->combo.get())
        return;
    for (const auto& bar : selected)
        if (combo == kfsModeCell->combo.get())
            bar->split->setVolumeKfsMode (index);
        else
            bar->split->setVolumeVelocityCurve (index);
    commitVoiceToBuffer (voice);
}

void VoiceEditSampleVolumeLayer::popoverValueChanged (int value)
{
    const auto selected = getSelectedSplits();
    if (selected.empty() || popoverCell == nullptr)
        return;
    // The key-follow word holds the sensitivity scaled to 9 bits.
    const int raw = (int) std::lround ((double) value * 255.0 / 199.0);
    // Each selected split receives the popover's value; raw is used only for sensitivity, so 100
    // becomes lround(128.14) = 128 and -199 becomes -255. A cell not listed here returns before
    // anything is written or committed.
    for (const auto& bar : selected)
    {
        auto& split = *bar->split;
        if (popoverCell == sensitivityCell.get())
            split.setVolumeSensitivityRaw (raw);
        else if (popoverCell == offsetCell.get())
            split.setVolumeOffset (value);
        else if (popoverCell == aegTimeCell.get())
            split.setEnvelopeTime (envelopeIndex, value);
        else if (popoverCell == alfoDepthCell.get())
            split.setAlfoDepth (value);
        else if (popoverCell == alfoSpeedCell.get())
            split.setLfoSpeed (envelopeIndex, value);
        else
            return;
    }
    commitVoiceToBuffer (voice);
}

void VoiceEditSampleVolumeLayer::popoverClosed()
{
    // The cell is kept before the fields are cleared, so it can reload with the split's value; the
    // popover is then dropped and the cell forgotten.
    auto* cell = popoverCell;
    refreshControl (cell);
    valuePopover.reset();
    popoverCell = nullptr;
}

// Remembers which of the two note cells asked, because noteSelected writes a different parameter
// for each. The window opens on that cell's current note.
void VoiceEditSampleVolumeLayer::openNoteSelect (Cell* cell)
{
    const auto current = getCurrentSplit();
    if (current == nullptr || current->split == nullptr || cell == nullptr)
        return;
    noteSelectCell = cell;
    const int note = cell == referNoteCell.get() ? current->split->volumeReferNote()
                                                 : current->split->egReferNote (envelopeIndex);
    showNoteSelect (note, this);
}

void VoiceEditSampleVolumeLayer::noteSelected (int note)
{
    // The cell is cleared first, so a later selection without a fresh open writes nothing. A
    // negative note also writes nothing.
    auto* cell = noteSelectCell;
    noteSelectCell = nullptr;
    const auto selected = getSelectedSplits();
    if (selected.empty() || note < 0 || cell == nullptr)
        return;
    for (const auto& bar : selected)
        if (cell == referNoteCell.get())
            bar->split->setVolumeReferNote (note);
        else
            bar->split->setEgReferNote (envelopeIndex, note);
    refreshControl (cell);
    commitVoiceToBuffer (voice);
}

// --- Drawing ---------------------------------------------------------------------------------------------

void VoiceEditSampleVolumeLayer::paint (juce::Graphics& g)
{
    // Horizontal lines run along the top and under the top row at 54. Vertical lines at 536 and
    // 874 bound the LFO block and are drawn only when the page is taller than that row.
    const int w = getWidth(), h = getHeight();
    g.setColour (juce::Colour (lineColour));
    g.fillRect (0, 0, w, 1);
    g.fillRect (0, 54, w, 1);
    if (h > 54)
    {
        g.fillRect (536, 54, 1, h - 54);
        g.fillRect (874, 54, 1, h - 54);
    }
    // Before buildPage the editor cells are null. After it, a hidden editor gets its hint text,
    // dimmed while the envelope cell is disabled.
    if (envelopeCell != nullptr)
        paintBlockHints (g, ! envelopeCell->isVisible(), ! lfoCell->isVisible(), ! envelopeCell->isEnabled());
}
