#include "voice/sample/VoiceEditSampleSubLayer.h"

#include "app/core/LanguageManager.h"
#include "voice/editor/VoiceEditSampleLayer.h"
#include "voice/model/VoiceManager.h"

namespace
{
constexpr int pointCount = 5;
const char* const pointKeys[pointCount] = { "EgHold", "EgAttack", "EgDecay", "EgSustain", "EgRelease" };
} // namespace

VoiceEditSampleSubLayer::VoiceEditSampleSubLayer (VoiceEditSampleLayer& page)
    : voice (getCurrentVoice()), languageManager (LanguageManager::getInstance()), samplePage (page)
{
}

VoiceEditSampleSubLayer::~VoiceEditSampleSubLayer()
{
    lfoEditor.reset();
    lfoCell.reset();
    envelopeEditor.reset();
    envelopeCell.reset();
}

void VoiceEditSampleSubLayer::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

// --- Registry and refresh cycle ----------------------------------------------------------------

void VoiceEditSampleSubLayer::addControl (juce::Component* cell, bool normal, bool drumKit, bool multiSplit, bool voiceWide)
{
    allControls.add (cell);
    if (normal)
        normalVoiceControls.add (cell);
    if (drumKit)
        drumKitControls.add (cell);
    if (! multiSplit)
        singleSplitControls.add (cell);
    if (! voiceWide)
        splitBoundControls.add (cell);
}

SignControlList VoiceEditSampleSubLayer::getSelectedSplits() const { return samplePage.getSelectedSplits(); }

std::shared_ptr<SignControl> VoiceEditSampleSubLayer::getCurrentSplit() const { return samplePage.getCurrentSplit(); }

void VoiceEditSampleSubLayer::refreshListedControls()
{
    for (auto* cell : splitBoundControls)
        refreshControl (cell);
}

void VoiceEditSampleSubLayer::refresh()
{
    refreshListedControls();
    updateEnabledCells();
}

void VoiceEditSampleSubLayer::refreshAllControls()
{
    for (auto* cell : allControls)
        refreshControl (cell);
    updateVisibility();
}

void VoiceEditSampleSubLayer::updateVisibility()
{
    for (auto* cell : allControls)
        cell->setVisible (false);
    for (auto* cell : voice->isDrumKit != 0 ? drumKitControls : normalVoiceControls)
        cell->setVisible (true);
    updateEnabledCells();
}

void VoiceEditSampleSubLayer::updateEnabledCells()
{
    for (auto* cell : allControls)
        if (! cell->isEnabled())
            cell->setEnabled (true);
    if (getCurrentSplit() == nullptr)
    {
        for (auto* cell : splitBoundControls)
            cell->setEnabled (false);
        return;
    }
    if (getSelectedSplits().size() >= 2)
        for (auto* cell : singleSplitControls)
            cell->setEnabled (false);
}

// --- Edits ---------------------------------------------------------------------------------------

void VoiceEditSampleSubLayer::setSplitParameter (int kind, int value)
{
    const auto read = [kind] (const SplitGroup& s)
    {
        switch (kind)
        {
            case volumeKind: return (int) s.level();
            case panKind: return s.pan();
            case reverbKind: return (int) s.reverbSend();
            case chorusKind: return (int) s.chorusSend();
            case noteOnDelayKind: return (int) s.noteOnDelay();
            default: return 0;
        }
    };
    const auto write = [kind, value] (SplitGroup& s)
    {
        switch (kind)
        {
            case volumeKind: s.setLevel (value); break;
            case panKind: s.setPan (value); break;
            case reverbKind: s.setReverbSend (value); break;
            case chorusKind: s.setChorusSend (value); break;
            case noteOnDelayKind: s.setNoteOnDelay (value); break;
            default: break;
        }
    };
    if (kind != volumeKind && kind != panKind && kind != reverbKind && kind != chorusKind && kind != noteOnDelayKind)
        return;
    // Every selected split that differs is written, not only when the current
    // one does: a selection of mixed values ends with one value.
    bool written = false;
    for (const auto& bar : getSelectedSplits())
        if (read (*bar->split) != value)
        {
            write (*bar->split);
            written = true;
        }
    if (! written)
        return;
    if (kind == reverbKind)
        voice->sendReverbLevel();
    else if (kind == chorusKind)
        voice->sendChorusLevel();
    else
        commitVoiceToBuffer (voice);
}

void VoiceEditSampleSubLayer::applyLfoWave (int wave)
{
    const auto selected = getSelectedSplits();
    if (selected.empty())
        return;
    for (const auto& bar : selected)
        bar->split->setLfoWave (envelopeIndex, wave);
    if (lfoEditor != nullptr)
        lfoEditor->setWave (wave);
    commitVoiceToBuffer (voice);
}

void VoiceEditSampleSubLayer::loadEnvelopePoints()
{
    const auto current = getCurrentSplit();
    if (current == nullptr || current->split == nullptr || envelopeEditor == nullptr)
        return;
    const auto& split = *current->split;
    const bool amplitude = isAmplitudeEnvelope();
    const bool kit = voice->isDrumKit != 0;
    const auto tr = [this] (const juce::String& key) { return languageManager->translate (key.toStdString()); };
    juce::Array<EnvelopePointInfo> points;
    for (int i = 0; i < pointCount; ++i)
    {
        EnvelopePointInfo p;
        const juce::String key (pointKeys[i]);
        p.name = tr ("Voice_Sample_Param_Name_" + key);
        p.hint = tr ("Voice_Sample_Param_Hint_" + key);
        p.mark = tr ("Voice_Sample_Param_Mark_" + key);
        p.time = split.egTime (envelopeIndex, i) & 0x7F;
        p.level = (int) (int8_t) split.egLevel (envelopeIndex, i);
        const bool sustain = i == 3, release = i == 4;
        p.levelPinned = amplitude && (release || (sustain && split.isKeyOff()));
        p.linkGroup = amplitude && kit && (sustain || release) ? 0 : -1;
        points.add (p);
    }
    envelopeEditor->setPoints (points);
}

void VoiceEditSampleSubLayer::loadLfoPoints()
{
    const auto current = getCurrentSplit();
    if (current == nullptr || current->split == nullptr || lfoEditor == nullptr)
        return;
    const auto& split = *current->split;
    LfoPointMap points;
    points[0] = LfoPointInfo (0, "Voice_Sample_Param_Name_LfoDelay", "Voice_Sample_Param_Mark_LfoDelay",
                              "Voice_Sample_Param_Hint_LfoDelay", split.lfoDelay (envelopeIndex) & 0x7F);
    points[1] = LfoPointInfo (1, "Voice_Sample_Param_Name_LfoFadeIn", "Voice_Sample_Param_Mark_LfoFadeIn",
                              "Voice_Sample_Param_Hint_LfoFadeIn", split.lfoFadeIn (envelopeIndex) & 0x7F);
    points[2] = LfoPointInfo (2, "", "", "", split.lfoByte6 (envelopeIndex) & 0x7F);
    lfoEditor->setPoints (points, split.lfoWave (envelopeIndex));
}

void VoiceEditSampleSubLayer::pointsChanged (PointEditorComponent* editor, int, int, int)
{
    const auto selected = getSelectedSplits();
    if (selected.empty() || editor == nullptr || editor != envelopeEditor.get())
        return;
    const auto points = editor->getPoints();
    for (const auto& bar : selected)
        for (int i = 0; i < points.size(); ++i)
        {
            bar->split->setEgTime (envelopeIndex, i, points[i].time);
            bar->split->setEgLevel (envelopeIndex, i, points[i].level);
        }
    commitVoiceToBuffer (voice);
}

void VoiceEditSampleSubLayer::lfoPointsChanged (PointEditorLfoComponent* editor, int, int)
{
    const auto selected = getSelectedSplits();
    if (selected.empty() || editor == nullptr || editor != lfoEditor.get())
        return;
    const auto& points = editor->getPoints();
    const auto delay = points.find (0), fadeIn = points.find (1);
    for (const auto& bar : selected)
    {
        if (delay != points.end())
            bar->split->setLfoDelay (envelopeIndex, delay->second.value);
        if (fadeIn != points.end())
            bar->split->setLfoFadeIn (envelopeIndex, fadeIn->second.value);
    }
    commitVoiceToBuffer (voice);
}
