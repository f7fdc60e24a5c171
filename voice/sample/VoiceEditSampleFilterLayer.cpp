/*
 * The filter sub-page of the sample editor. buildPage creates and registers its cells: refer note,
 * sensitivity, filter type, cutoff, resonance, the filter EG and filter LFO switches with their
 * depth, speed and wave, the curve view and the velocity point editor. refreshControl copies one
 * value of the current split into one cell. Clicks open value, cutoff-list or note popovers whose
 * callbacks, like the combo and point editor callbacks, write to every selected split and then
 * call commitVoiceToBuffer. While a popover is open, popoverCell and valuePopover record it, and
 * popoverClosed clears both; the curve view is redrawn by showCurve after the setFilterCurve*
 * setters.
 */
#include "voice/sample/VoiceEditSampleFilterLayer.h"

#include "shared/LanguageManager.h"
#include "shared/TextUtils.h"
#include "voice/model/FilterCurveModel.h"
#include "voice/model/VoiceManager.h"
#include "voice/model/VoiceParameterDefinitions.h"

namespace
{
constexpr juce::uint32 lineColour = 0xFF3E3E3E;
constexpr juce::uint32 captionColour = 0xFF909090;
// Left edge of the right-hand column; everything right of it is sized from side = width -
// rightColumn.
constexpr int rightColumn = 874;

// Looks up a translation key through the LanguageManager singleton.
juce::String t (const juce::String& key) { return LanguageManager::getInstance()->translate (key.toStdString()); }

// Reads a stored byte as two's complement, so 0xFF gives -1 and 0x80 gives -128; used for the LFO
// depth and the velocity-to-cutoff byte.
int signedByte (juce::uint8 value) { return (int) (int8_t) value; }

// One list serves both the cutoff popover and the text of the cutoff cell, so they always agree.
const std::vector<EffectValueItem>& cutoffList() { return getVoiceParameterDefinitions()->cutoffValues; }
} // namespace

VoiceEditSampleFilterLayer::VoiceEditSampleFilterLayer (SampleSubLayerOwner& page) : VoiceEditSampleSubLayer (page)
{
    // envelopeIndex is the slot passed to lfoSpeed and setLfoSpeed on this page; the two member
    // pointers pick SplitGroup's filter EG and filter LFO switches.
    envelopeIndex = 1;
    envelopeSwitch = &SplitGroup::fegOn;
    lfoSwitch = &SplitGroup::flfoOn;
}

// Drops any open value popover explicitly before the rest of the layer is destroyed.
VoiceEditSampleFilterLayer::~VoiceEditSampleFilterLayer() { valuePopover.reset(); }

// --- Cells ---------------------------------------------------------------------------------------------

void VoiceEditSampleFilterLayer::buildPage()
{
    // With a width of 1200, side is 326, and the right-column cells below are laid out inside
    // those 326 pixels.
    const int w = getWidth(), h = getHeight(), side = w - rightColumn;
    referNoteCell = makeValueCell ({ 0, 0, 180, 54 }, "Voice_Sample_Param_Name_Filter_ReferNote", { 0, 0, 100, 54 },
                                   false, { 110, 12 }, "Voice_Sample_Param_Hint_Filter_ReferNote", this);
    sensitivityCell = makeValueCell ({ 180, 0, 190, 54 }, "Voice_Sample_Param_Name_Filter_Sensitivity",
                                     { 0, 0, 136, 54 }, false, { 146, 12 }, "Voice_Sample_Param_Hint_Filter_Sensitivity",
                                     this);

    // The curve view is built at the column width and repainted by showCurve.
    curveCell = std::make_unique<ViewCell<WavComponent>>();
    curveCell->setBounds (rightColumn, 174, side, WavComponent::height);
    curveCell->view = std::make_unique<WavComponent> (side);
    curveCell->view->setTopLeftPosition (0, 0);
    curveCell->view->addListener (this);
    curveCell->addAndMakeVisible (*curveCell->view);
    addControl (curveCell.get(), true, true, true, false);
    addAndMakeVisible (*curveCell);

    // Combo item ids are the alg type plus one: refreshControl selects algType() + 1 and
    // comboBoxChanged stores id - 1, so the HPF item (id 3) stores alg type 2.
    filterTypeCell = makeTextComboCell ({ rightColumn, 124, side, 50 }, "Voice_Sample_Param_Name_Filter_Type",
                                        { 0, 0, 60, 50 }, true, { 64, 10 },
                                        { { "Voice_Sample_Param_Name_Filter_Type_12db LPF+Pre", 1 },
                                          { "Voice_Sample_Param_Name_Filter_12db HPF", 3 },
                                          { "Voice_Sample_Param_Name_Filter_12db BPF", 5 },
                                          { "Voice_Sample_Param_Name_Filter_6db LPF", 8 } },
                                        "Voice_Sample_Param_Hint_Filter_Type", this);

    // The cutoff cell takes the left half of the bottom row of the right column: 163 px when side
    // is 326.
    cutoffCell = makeValueCell ({ rightColumn, h - 40, (int) (side * 0.5), 40 }, "Voice_Sample_Param_Name_Filter_Cutoff",
                                { 0, 0, 30, 40 }, true, { 30, 5 }, "Voice_Sample_Param_Hint_Filter_Cutoff", this, true, 60);
    // Fixed "Hz" unit label placed at x 95, to the right of the value.
    cutoffCell->unit = std::make_unique<CustomLabel>();
    cutoffCell->unit->setTextKey ("Hz");
    cutoffCell->unit->setText (t ("Hz"), juce::dontSendNotification);
    cutoffCell->unit->setFont (juce::Font (18.0f));
    cutoffCell->unit->setTextColour (captionColour);
    cutoffCell->unit->setJustification (juce::Justification::centredLeft);
    cutoffCell->unit->setBounds (95, 0, 30, 40);
    cutoffCell->addAndMakeVisible (*cutoffCell->unit);

    // Resonance is right-aligned and 20 px narrower than half: with side 326 it is 143 wide at x =
    // w - 143, leaving a 20 px gap after the 163 px cutoff cell.
    const int resonanceWidth = (int) (side * 0.5 - 20);
    resonanceCell = makeValueCell ({ w - resonanceWidth, h - 40, resonanceWidth, 40 }, "Voice_Sample_Param_Name_Filter_Q",
                                   { 0, 0, 30, 40 }, true, { 30, 5 }, "Voice_Sample_Param_Hint_Filter_Q", this);

    fegSwitchCell = makeSwitchCell ({ 10, 64, 72, 22 }, "Voice_Sample_Param_Name_Feg", "Voice_Sample_Param_Hint_Feg", this);
    fegDepthCell = makeValueCell ({ 304, 54, 220, 40 }, "Voice_Sample_Param_Name_FegDepth", { 0, 0, 160, 40 }, false,
                                  { 170, 5 }, "Voice_Sample_Param_Hint_FegDepth", this);
    makeEnvelopeCell (-128);
    flfoSwitchCell = makeSwitchCell ({ 546, 64, 72, 22 }, "Voice_Sample_Param_Name_Flfo", "Voice_Sample_Param_Hint_Flfo", this);
    makeLfoCell();
    flfoDepthCell = makeValueCell ({ 650, 54, 216, 40 }, "Voice_Sample_Param_Name_FlfoDepth", { 0, 0, 156, 40 }, false,
                                   { 166, 5 }, "Voice_Sample_Param_Hint_FlfoDepth", this);
    flfoSpeedCell = makeValueCell ({ 700, 129, 166, 40 }, "Voice_Sample_Param_Name_FlfoSpeed", { 0, 0, 106, 40 }, false,
                                   { 116, 5 }, "Voice_Sample_Param_Hint_FlfoSpeed", this);
    lfoTypeCell = makeComboCell ({ 546, 114, 150, 60 }, "Voice_Sample_Param_Name_LfoType", { 0, 0, 50, 20 }, true,
                                 waveItems(), { 3, 20 }, "Voice_Sample_Param_Hint_LfoType", this);
    // The generic LFO-wave and LFO-speed slots point at this page's own cells.
    lfoWaveCell = lfoTypeCell.get();
    lfoSpeedCell = flfoSpeedCell.get();

    // The velocity editor fills the top 124 px of the right column, above the line paint draws at
    // y 124.
    velocityCell = std::make_unique<ViewCell<PointEditorVC>>();
    velocityCell->setBounds (rightColumn, 0, side, 124);
    velocityCell->view = std::make_unique<PointEditorVC>();
    velocityCell->view->setBounds (velocityCell->getLocalBounds());
    velocityCell->view->setDelegate (this);
    velocityCell->view->layoutLabels();
    velocityCell->addAndMakeVisible (*velocityCell->view);
    addControl (velocityCell.get(), true, true, true, false);
    addAndMakeVisible (*velocityCell);
}

// --- Loading ---------------------------------------------------------------------------------------------

void VoiceEditSampleFilterLayer::showCurve()
{
    // showCurve does nothing before buildPage has created the curve cell.
    if (curveCell != nullptr)
        curveCell->view->setCurve (computeFilterCurve());
}

void VoiceEditSampleFilterLayer::refreshControl (juce::Component* component)
{
    // Nothing happens without a current split or with a null cell; show closes a popover still
    // open on the cell before replacing its text.
    const auto current = getCurrentSplit();
    if (current == nullptr || current->split == nullptr || component == nullptr)
        return;
    const auto& split = *current->split;
    const auto show = [this] (Cell& cell, const juce::String& text)
    {
        closePopoverOf (&cell);
        cell.button->setText (text);
    };

    if (component == referNoteCell.get())
        show (*referNoteCell, noteNumberToName (split.filterReferNote()));
    else if (component == sensitivityCell.get())
        show (*sensitivityCell, juce::String (split.filterSensitivity()));
    else if (component == curveCell.get())
    {
        // All three curve inputs are set before a single redraw.
        setFilterCurveType (split.algType());
        setFilterCurveCutoff (split.filterCutoff());
        setFilterCurveResonance (shownResonance (split.resonanceRaw()));
        showCurve();
    }
    else if (component == filterTypeCell.get())
        filterTypeCell->box->setSelectedId (split.algType() + 1, juce::dontSendNotification); // unknown types: no item
    else if (component == cutoffCell.get())
        show (*cutoffCell, effectValueText (cutoffList(), false, split.filterCutoff()));
    else if (component == resonanceCell.get())
        show (*resonanceCell, juce::String (shownResonance (split.resonanceRaw())));
    else if (component == fegSwitchCell.get())
        fegSwitchCell->show (split.fegOn());
    else if (component == fegDepthCell.get())
        show (*fegDepthCell, juce::String ((int) split.fegDepth()));
    else if (component == envelopeCell.get())
        loadEnvelopePoints();
    else if (component == flfoSwitchCell.get())
        flfoSwitchCell->show (split.flfoOn());
    else if (component == lfoCell.get())
        loadLfoPoints();
    else if (component == flfoDepthCell.get())
        show (*flfoDepthCell, juce::String (signedByte (split.flfoDepth())));
    else if (component == flfoSpeedCell.get())
        show (*flfoSpeedCell, juce::String ((int) split.lfoSpeed (envelopeIndex)));
    else if (component == lfoTypeCell.get())
        showLfoWave (*lfoTypeCell, split);
    else if (component == velocityCell.get())
        // The model names byte 139, the velocity-to-cutoff sensitivity, filterType.
        velocityCell->view->setPoint (VcPointInfo (t ("Voice_Sample_Param_Name_Filter_VelocityCutoff"), {},
                                                   "Voice_Sample_Param_Hint_Filter_VelocityCutoff",
                                                   signedByte (split.filterType())));
}

// --- Visibility ----------------------------------------------------------------------------------------

void VoiceEditSampleFilterLayer::updateEnabledCells()
{
    // The base class updates its cells first, then the block visibility is applied.
    VoiceEditSampleSubLayer::updateEnabledCells();
    updateBlockVisibility();
}

// --- Edits ------------------------------------------------------------------------------------------------

void VoiceEditSampleFilterLayer::buttonClicked (juce::Button* button)
{
    // Edits need a selection; the current split supplies the starting values for popovers.
    const auto selected = getSelectedSplits();
    const auto current = getCurrentSplit();
    if (selected.empty() || current == nullptr || current->split == nullptr || button == nullptr)
        return;
    const auto& split = *current->split;
    if (button == referNoteCell->button.get())
        openNoteSelect();
    else if (button == sensitivityCell->button.get())
        openValuePopover (*button, -199, 199, split.filterSensitivity(), this);
    else if (button == fegSwitchCell->on.get() || button == fegSwitchCell->off.get())
    {
        // The off picture is visible while the switch is off, so clicking it writes 1 (on), and
        // clicking the on picture writes 0; the editor visibility changes before the cell refresh
        // and commit.
        for (const auto& bar : selected)
            bar->split->setFilterEgSwitch (button == fegSwitchCell->off.get() ? 1 : 0);
        updateEnvelopeEditorVisibility();
        refreshControl (fegSwitchCell.get());
        commitVoiceToBuffer (voice);
    }
    else if (button == fegDepthCell->button.get())
        openValuePopover (*button, 0, 127, split.fegDepth(), this);
    else if (button == flfoSwitchCell->on.get() || button == flfoSwitchCell->off.get())
    {
        for (const auto& bar : selected)
            bar->split->setFilterLfoSwitch (button == flfoSwitchCell->off.get() ? 1 : 0);
        // The filter LFO switch also governs the LFO type and speed cells, so all three
        // visibilities are recomputed.
        updateLfoEditorVisibility();
        updateLfoTypeVisibility();
        updateLfoSpeedVisibility();
        refreshControl (flfoSwitchCell.get());
        commitVoiceToBuffer (voice);
    }
    else if (button == flfoDepthCell->button.get())
        openValuePopover (*button, -128, 127, signedByte (split.flfoDepth()), this);
    else if (button == flfoSpeedCell->button.get())
        openValuePopover (*button, 0, 127, split.lfoSpeed (envelopeIndex), this);
    else if (button == cutoffCell->button.get())
        openCutoffPopover (*button, split.filterCutoff());
    else if (button == resonanceCell->button.get())
        openValuePopover (*button, 0, 128, shownResonance (split.resonanceRaw()), this);
}

void VoiceEditSampleFilterLayer::openCutoffPopover (juce::Button& button, int value)
{
    // preparePopover may return null, and then no popover opens.
    if (auto* popover = preparePopover (button, this))
    {
        popover->setValueList (cutoffList(), value, false, false);
        showPopover();
    }
}

void VoiceEditSampleFilterLayer::popoverValueChanged (int value)
{
    // Writes need a selection, an open popover and a current split.
    const auto selected = getSelectedSplits();
    const auto current = getCurrentSplit();
    if (selected.empty() || popoverCell == nullptr || current == nullptr || current->split == nullptr)
        return;
    auto& split = *current->split;

    // The cutoff and the resonance limit each other: the current split takes
    // what its own other value allows, the popover shows what was taken, and
    // every other selected split gets it too (each limited by its own value).
    // Whenever any split changed, the image is rebuilt once.
    if (popoverCell == cutoffCell.get() || popoverCell == resonanceCell.get())
    {
        const bool cutoff = popoverCell == cutoffCell.get();
        const auto read = [cutoff] (const SplitGroup& s) { return cutoff ? (int) s.filterCutoff() : (int) s.resonanceRaw(); };
        const auto write = [cutoff] (SplitGroup& s, int v)
        {
            if (cutoff)
                s.setFilterCutoff (v);
            else
                s.setResonance (v);
        };
        const int before = read (split);
        // A shown resonance maps to raw as 128 - value kept within 0..255: shown 28 gives 100, 0
        // gives 128, 128 gives 0, and 130 would wrap to 254.
        write (split, cutoff ? value : ((128 - value) % 256 + 256) % 256);
        const int taken = read (split);
        // The popover is corrected to the value that was actually taken, converted back to shown
        // units for resonance.
        if (valuePopover != nullptr)
            valuePopover->setValue (cutoff ? taken : shownResonance (taken));
        bool changed = taken != before;
        // Other splits are written only where they differ from the taken value, and changed
        // records whether any write really stuck.
        for (const auto& bar : selected)
            if (bar->split.get() != &split && read (*bar->split) != taken)
            {
                const int old = read (*bar->split);
                write (*bar->split, taken);
                changed = changed || read (*bar->split) != old;
            }
        // If no split changed, there is no redraw and no commit.
        if (! changed)
            return;
        // The curve follows the current split's taken value.
        if (cutoff)
            setFilterCurveCutoff (taken);
        else
            setFilterCurveResonance (shownResonance (taken));
        showCurve();
        commitVoiceToBuffer (voice);
        return;
    }

    // The remaining popovers pass the value unchanged to every selected split; an unrecognised
    // popoverCell returns on the first split without committing.
    for (const auto& bar : selected)
    {
        auto& s = *bar->split;
        if (popoverCell == sensitivityCell.get())
            s.setFilterSensitivityRaw (sensitivityShownToRaw (value));
        else if (popoverCell == fegDepthCell.get())
            s.setFegDepth (value);
        else if (popoverCell == flfoDepthCell.get())
            s.setFlfoDepth (value);
        else if (popoverCell == flfoSpeedCell.get())
            s.setLfoSpeed (envelopeIndex, value);
        else
            return;
    }
    commitVoiceToBuffer (voice);
}

void VoiceEditSampleFilterLayer::popoverClosed()
{
    // refreshControl reads popoverCell, so it must run before the popover is released and the
    // pointer is cleared.
    refreshControl (popoverCell);
    valuePopover.reset();
    popoverCell = nullptr;
}

void VoiceEditSampleFilterLayer::comboBoxChanged (juce::ComboBox* box)
{
    const auto selected = getSelectedSplits();
    if (selected.empty() || filterTypeCell == nullptr || box != filterTypeCell->box.get())
        return;
    const int id = box->getSelectedId();
    // Id 0 means no item is selected, for example after refreshControl met an unknown alg type;
    // nothing is written.
    if (id <= 0)
        return;
    for (const auto& bar : selected)
        bar->split->setAlgType (id - 1);
    setFilterCurveType (id - 1);
    showCurve();
    commitVoiceToBuffer (voice);
}

// The wave chosen in the image combo goes straight to applyLfoWave.
void VoiceEditSampleFilterLayer::imageComboChanged (CustomImageComboBox*, int index) { applyLfoWave (index); }

void VoiceEditSampleFilterLayer::vcPointsChanged (PointEditorVC* editor, int valueByte)
{
    const auto selected = getSelectedSplits();
    if (selected.empty() || velocityCell == nullptr || editor != velocityCell->view.get())
        return;
    for (const auto& bar : selected)
        bar->split->setFilterType (valueByte & 0xFF);
    commitVoiceToBuffer (voice);
}

void VoiceEditSampleFilterLayer::openNoteSelect()
{
    // The note picker opens at the current split's refer note; noteSelected applies the choice.
    const auto current = getCurrentSplit();
    if (current == nullptr || current->split == nullptr)
        return;
    showNoteSelect (current->split->filterReferNote(), this);
}

void VoiceEditSampleFilterLayer::noteSelected (int note)
{
    const auto selected = getSelectedSplits();
    // A negative note means nothing was chosen and is ignored.
    if (selected.empty() || note < 0)
        return;
    for (const auto& bar : selected)
        bar->split->setFilterReferNote (note);
    refreshControl (referNoteCell.get());
    commitVoiceToBuffer (voice);
}

// --- Drawing ---------------------------------------------------------------------------------------------

void VoiceEditSampleFilterLayer::paint (juce::Graphics& g)
{
    // Separator lines: the top border, a line at y 54 across the left area, one at y 124 under the
    // velocity editor, a vertical at x 536 between the EG and LFO blocks, and one at rightColumn;
    // the guards skip lines that would have no length.
    const int w = getWidth(), h = getHeight();
    g.setColour (juce::Colour (lineColour));
    if (w > 0)
        g.fillRect (0, 0, w, 1);
    g.fillRect (0, 54, rightColumn, 1);
    if (w > rightColumn)
        g.fillRect (rightColumn, 124, w - rightColumn, 1);
    if (h > 54)
        g.fillRect (536, 54, 1, h - 54);
    if (h > 0)
        g.fillRect (rightColumn, 0, 1, h);
    // Block hints are drawn only once buildPage has created the editors, and they depend on
    // whether each editor is hidden and whether the envelope cell is disabled.
    if (envelopeEditor != nullptr)
        paintBlockHints (g, ! envelopeEditor->isVisible(), ! lfoEditor->isVisible(), ! envelopeCell->isEnabled());
}
