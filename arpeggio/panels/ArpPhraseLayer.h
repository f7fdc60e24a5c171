#pragma once
// The view of a phrase arpeggio: the MIDI file it came from (name, tempo, the
// bar and beat being played), a dial with play and stop for previewing the
// phrase, and its settings: the file's channel to preview, the trigger key and
// Mono or Poly. The panel owns the reader holding the file; the page hands it
// to the player. The arpeggio is read through the engine every time. Message
// thread only.
#include "arpeggio/core/ArpPlayer.h"
#include "arpeggio/panels/ArpBasicSelect.h"
#include "arpeggio/panels/ArpPictures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>

class ArpPhraseLayerDelegate
{
public:
    virtual ~ArpPhraseLayerDelegate() = default;
    // The user pressed play (true) or stop (false).
    virtual void phrasePlayRequested (bool play) {}
    // -1 for "Auto", otherwise the 1-based channel chosen.
    virtual void phraseChannelChanged (int channel) {}
};

class ArpPhraseLayer : public juce::Component,
                       public juce::Button::Listener,
                       public juce::ComboBox::Listener,
                       public ArpSelectKeyDelegate
{
public:
    static constexpr int panelWidth = 680, panelHeight = 504;
    static constexpr float ringRadius = 114.0f;
    static constexpr int ringCentreX = 340, ringCentreY = 260;

    explicit ArpPhraseLayer (juce::Component* owner);
    ~ArpPhraseLayer() override;

    void buildControls();
    void setEngine (ArpEngine* engine) { this->engine = engine; }
    void setDelegate (ArpPhraseLayerDelegate* delegate) { this->delegate = delegate; }
    // Shows the file's name and loads it, the dial back at its start; an empty
    // path clears the texts and the dial and disables play. A file that does
    // not read keeps the tempo, length, position and channels.
    void setMidiFile (const juce::String& path);
    void refresh();
    void setPosition (float seconds);
    void setPlaying (bool playing);

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void keySelected (int key) override;
    void paint (juce::Graphics& g) override;

    MidiReader& getReader() { return reader; }
    const juce::String& getMidiPath() const { return midiPath; }
    const juce::String& getMidiName() const { return midiName; }
    float getTotalSeconds() const { return totalSeconds; }
    float getPlayedFraction() const;
    const std::set<int>& getChannels() const { return channels; }
    bool isPlaying() const { return playing; }

    CustomLabel* getFileNameLabel() const { return fileNameLabel.get(); }
    CustomLabel* getTempoLabel() const { return tempoLabel.get(); }
    CustomLabel* getPositionLabel() const { return positionLabel.get(); }
    juce::ImageButton* getPlayButton() const { return playButton.get(); }
    juce::ImageButton* getStopButton() const { return stopButton.get(); }
    juce::ImageComponent* getMarker() const { return marker.get(); }
    CustomComboBox* getChannelBox() const { return channelBox.get(); }
    CustomImageButton* getTriggerKeyButton() const { return triggerKeyButton.get(); }
    CustomComboBox* getModeBox() const { return modeBox.get(); }

private:
    void loadBytes (const std::vector<uint8_t>& bytes);
    void showTriggerKey();
    ArpParameters* params() const;

    juce::Component* owner;
    ArpEngine* engine = nullptr;
    ArpPhraseLayerDelegate* delegate = nullptr;
    MidiReader reader;
    std::set<int> channels;
    juce::String midiPath, midiName { "MIDI FIle Name" };
    float totalSeconds = 0.0f, positionSeconds = 0.0f;
    bool playing = false;

    std::vector<std::unique_ptr<juce::Component>> decorations; // captions, backings, the dial face
    std::unique_ptr<CustomLabel> fileNameLabel, tempoLabel, positionLabel;
    std::unique_ptr<juce::ImageButton> playButton, stopButton;
    std::unique_ptr<juce::ImageComponent> marker;
    std::unique_ptr<CustomComboBox> channelBox, modeBox;
    std::unique_ptr<CustomImageButton> triggerKeyButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArpPhraseLayer)
};
