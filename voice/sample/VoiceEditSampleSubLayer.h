#pragma once
// The four parameter sub-pages of the sample page (Basic, Pitch, Filter,
// Volume) and their common base. A page registers its cells, which the base
// shows for a voice or a kit, enables for the selection and reloads; values
// are read from the sample page's current split and written to every selected
// split, then the voice's parameter image is rebuilt. The Pitch, Filter and
// Volume pages also show one envelope and one LFO of the splits. Message
// thread only.
#include "voice/sample/PointEditorComponent.h"
#include "voice/sample/PointEditorLfoComponent.h"
#include "voice/sample/SplitView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CurrentVoice;
class LanguageManager;
class VoiceEditSampleLayer;

class VoiceEditSampleSubLayer : public juce::Component,
                                public PointEditorComponentDelegate,
                                public PointEditorLfoComponentDelegate
{
public:
    // The split parameters of the Basic page's sliders.
    enum ParameterKind
    {
        volumeKind = 0,
        panKind = 1,
        reverbKind = 3,
        chorusKind = 4,
        noteOnDelayKind = 5
    };

    explicit VoiceEditSampleSubLayer (VoiceEditSampleLayer& samplePage);
    ~VoiceEditSampleSubLayer() override;

    // Builds the cells; once, after the bounds are set.
    virtual void buildPage() = 0;
    // Reloads the cells that show the current split.
    virtual void refreshListedControls();
    // After the selection changed: reload, then enable.
    virtual void refresh();
    // Reloads every cell and shows those of a voice or of a kit.
    virtual void refreshAllControls();
    virtual void updateVisibility();
    virtual void updateEnabledCells();
    // Loads one cell from the current split (or the voice); unknown cells are ignored.
    virtual void refreshControl (juce::Component* cell) = 0;

    // Flags: shown in a voice, shown in a kit, allowed with several selected
    // splits, voice-wide (not bound to the current split).
    void addControl (juce::Component* cell, bool normal, bool drumKit, bool multiSplit, bool voiceWide);

    SignControlList getSelectedSplits() const;
    std::shared_ptr<SignControl> getCurrentSplit() const;

    // One numeric parameter of the selected splits; nothing when every one
    // holds the value already.
    void setSplitParameter (int kind, int value);
    void applyLfoWave (int wave);
    // The current split's envelope and LFO into the editors.
    void loadEnvelopePoints();
    void loadLfoPoints();

    void pointsChanged (PointEditorComponent* editor, int index, int time, int level) override;
    void lfoPointsChanged (PointEditorLfoComponent* editor, int index, int value) override;

    int getEnvelopeIndex() const { return envelopeIndex; }
    PointEditorComponent* getEnvelopeEditor() const { return envelopeEditor.get(); }
    PointEditorLfoComponent* getLfoEditor() const { return lfoEditor.get(); }
    const juce::Array<juce::Component*>& getAllControls() const { return allControls; }
    VoiceEditSampleLayer& getOwner() const { return samplePage; }

    void paint (juce::Graphics& g) override;
    void resized() override {}

protected:
    juce::Array<juce::Component*> allControls, normalVoiceControls, drumKitControls, singleSplitControls,
        splitBoundControls;
    std::unique_ptr<juce::Component> envelopeCell;
    std::unique_ptr<PointEditorComponent> envelopeEditor;
    std::unique_ptr<juce::Component> lfoCell;
    std::unique_ptr<PointEditorLfoComponent> lfoEditor;
    CurrentVoice* voice;
    LanguageManager* languageManager;
    VoiceEditSampleLayer& samplePage;
    int envelopeIndex = 3; // 0 pitch, 1 filter, 2 amplitude; 3 none

private:
    bool isAmplitudeEnvelope() const { return envelopeIndex != 0 && envelopeIndex != 1; }
};

// Least bodies until the pages are built: no cells.
class VoiceEditSampleBasicLayer : public VoiceEditSampleSubLayer
{
public:
    using VoiceEditSampleSubLayer::VoiceEditSampleSubLayer;
    void buildPage() override {}
    void refreshControl (juce::Component*) override {}
};

class VoiceEditSamplePitchLayer : public VoiceEditSampleSubLayer
{
public:
    using VoiceEditSampleSubLayer::VoiceEditSampleSubLayer;
    void buildPage() override {}
    void refreshControl (juce::Component*) override {}
};

class VoiceEditSampleFilterLayer : public VoiceEditSampleSubLayer
{
public:
    using VoiceEditSampleSubLayer::VoiceEditSampleSubLayer;
    void buildPage() override {}
    void refreshControl (juce::Component*) override {}
};
