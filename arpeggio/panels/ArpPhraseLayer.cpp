/*
 * Builds and runs the phrase view of an arpeggio: a MIDI file's name, average tempo and bar:beat
 * position over a dial whose ring fills as playback advances. Below are play and stop buttons and
 * controls for channel, trigger key and mono or poly mode. setMidiFile reads and parses the file
 * into reader; setPosition turns a time in seconds into bar, beat, marker place and painted arc.
 * Play, stop and channel choices go to delegate, while mode and trigger key are written straight
 * into the triggerKey byte, the high bit holding poly and the low seven bits the note.
 * buildControls must run first, because the other methods use its controls unchecked.
 */
#include "arpeggio/panels/ArpPhraseLayer.h"

#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"
#include "controls/MessageBoxes.h"
#include "platform/FilePaths.h"
#include "shared/FileUtils.h"
#include "shared/LanguageManager.h"
#include "shared/PageState.h"
#include "shared/TextUtils.h"

#include <cmath>

namespace
{
const juce::Colour grey (0xFF909090), white (0xFFFFFFFF);
constexpr double twoPi = juce::MathConstants<double>::twoPi;
// Ids are per box, so the channel's Auto and the mode's Mono can both be 1.
constexpr int autoChannelId = 1, monoId = 1, polyId = 2;

// Takes doubles and truncates: x 340 with width 300 gives a left edge of 190.
juce::Rectangle<int> centredAt (double x, double y, int width, int height)
{
    return { (int) (x - width / 2.0), (int) (y - height / 2.0), width, height };
}

// A point of the ring at the angle, clockwise from the top.
juce::Point<float> ringPoint (double angle)
{
    // Angle 0 is the top and pi / 2 the right side, because sine drives x and cosine is subtracted
    // from y, whose axis points down.
    return { (float) (ArpPhraseLayer::ringCentreX + ArpPhraseLayer::ringRadius * std::sin (angle)),
             (float) (ArpPhraseLayer::ringCentreY - ArpPhraseLayer::ringRadius * std::cos (angle)) };
}

// The ring from one angle to the other through points every 0.01 radian.
juce::Path ringPath (double from, double to)
{
    juce::Path path;
    path.startNewSubPath (ringPoint (from));
    // Steps of 0.01 make about 628 segments for a full turn; the loop stops short of to, and the
    // last lineTo lands exactly on it, so equal angles give one zero-length line.
    for (double a = from + 0.01; a < to; a += 0.01)
        path.lineTo (ringPoint (a));
    path.lineTo (ringPoint (to));
    return path;
}
} // namespace

ArpPhraseLayer::ArpPhraseLayer (juce::Component* ownerComponent) : owner (ownerComponent) {}

// Unregisters from each control that exists; the null checks cover a layer destroyed before
// buildControls ran.
ArpPhraseLayer::~ArpPhraseLayer()
{
    for (auto* button : { playButton.get(), stopButton.get() })
        if (button != nullptr)
            button->removeListener (this);
    if (triggerKeyButton != nullptr)
        triggerKeyButton->removeListener (this);
    for (auto* box : { channelBox.get(), modeBox.get() })
        if (box != nullptr)
            box->removeListener (this);
}

ArpParameters* ArpPhraseLayer::params() const
{
    auto* data = engine != nullptr ? engine->data() : nullptr;
    return data != nullptr ? &data->parameters : nullptr;
}

void ArpPhraseLayer::buildControls()
{
    // Falls back to the declared width when the layer has no size yet, so the centred positions
    // still work.
    const int w = getWidth() > 0 ? getWidth() : panelWidth;
    fileNameLabel = makeArpTextLabel ({}, centredAt (w / 2.0, 58, 300, 30), 30.0f, juce::Justification::centred, white);
    // The two boxes round w * 0.42 and w * 0.58 would overlap by 11 pixels and
    // their texts run together: each keeps 10 pixels from the middle instead,
    // the tempo ending there and the position starting there, and each reaches
    // 240 pixels out over the free row ("Compasso 03:03" needs 160).
    tempoLabel = makeArpTextLabel ({}, { w / 2 - 250, 85, 240, 30 }, 24.0f, juce::Justification::centredRight, grey);
    // Shows 00:00 until the setPosition call at the end of buildControls writes the bar text.
    positionLabel = makeArpTextLabel ("00:00", { w / 2 + 10, 85, 240, 30 }, 24.0f, juce::Justification::centredLeft, grey);
    for (auto* label : { fileNameLabel.get(), tempoLabel.get(), positionLabel.get() })
        addAndMakeVisible (*label);

    auto dial = std::make_unique<juce::ImageComponent>();
    dial->setImage (getEmbeddedPicture (ArpPictures::Dial), juce::RectanglePlacement::stretchToFit);
    // Takes no clicks, so presses fall through to whatever lies beneath.
    dial->setInterceptsMouseClicks (false, false);
    dial->setBounds (226, 146, 228, 228);
    addAndMakeVisible (*dial);
    decorations.push_back (std::move (dial));

    playButton = std::make_unique<juce::ImageButton>();
    setArpPicture (*playButton, ArpPictures::PhrasePlay, juce::Colour (0x40FFFFFF));
    stopButton = std::make_unique<juce::ImageButton>();
    setArpPicture (*stopButton, ArpPictures::PhraseStop, juce::Colour (0x40FFFFFF));
    // Both buttons share one place and start hidden; only play is then shown, and setPlaying swaps
    // them.
    for (auto* button : { playButton.get(), stopButton.get() })
    {
        button->setBounds (w / 2 - 52, 207, 103, 103);
        button->addListener (this);
        addChildComponent (*button);
    }
    playButton->setVisible (true);

    marker = std::make_unique<juce::ImageComponent>();
    marker->setImage (getEmbeddedPicture (ArpPictures::DialMarker), juce::RectanglePlacement::stretchToFit);
    marker->setInterceptsMouseClicks (false, false);
    // Only sized here; setPosition centres it on the ring.
    marker->setSize (23, 23);
    addAndMakeVisible (*marker);

    // The captions fill the gaps between the boxes, a few pixels off each:
    // the channel's stays inside the panel, the trigger key's takes the whole
    // gap ("Tasto di attivazione" needs 150 pixels to stay near its size), and
    // the mode's ends before its box instead of reaching 25 pixels into it
    // ("Modalità").
    const struct
    {
        const char* key;
        juce::Rectangle<int> bounds;
        int justification;
    } captions[] = { { "Channel", { 4, 453, 86, 30 }, juce::Justification::centred },
                     { "Trigger_Key", { 234, 453, 147, 30 }, juce::Justification::centred },
                     { "Mode", { 489, 453, 92, 30 }, juce::Justification::centredRight } };
    for (const auto& c : captions)
    {
        auto label = makeArpLabel (c.key, c.bounds, 24.0f, c.justification, grey);
        addAndMakeVisible (*label);
        decorations.push_back (std::move (label));
    }

    // The channel box is 136 wide, not 90: "Automatisch" and "Automático"
    // need about 110 pixels beside the arrow at their own size.
    for (auto* box : { &channelBox, &modeBox })
    {
        // The channel box sits at x 94, 136 wide with its own backing; the mode box at x 585, 90
        // wide.
        const bool channel = box == &channelBox;
        const juce::Rectangle<int> bounds (channel ? 94 : 585, 443, channel ? 136 : 90, 50);
        auto backing = makeArpBacking (channel ? ArpPictures::PhraseBox136 : ArpPictures::PhraseBox, bounds);
        addAndMakeVisible (*backing);
        decorations.push_back (std::move (backing));
        *box = makeArpComboBox (bounds, 22.0f, white);
        (*box)->addListener (this);
        addAndMakeVisible (**box);
    }
    // Auto stays the channel box's only item until refresh adds the file's channels.
    addArpItem (*channelBox, "Auto", autoChannelId);
    addArpItem (*modeBox, "Mono", monoId);
    addArpItem (*modeBox, "Poly", polyId);

    triggerKeyButton = std::make_unique<CustomImageButton>();
    // 100 wide, not 90: "Quelconque" needs 82 pixels between the caption's insets.
    setArpPicture (*triggerKeyButton, ArpPictures::PhraseBoxWide, juce::Colour (0x802D9C64));
    // Fits between the trigger caption, which ends at 234 + 147 = 381, and the mode caption
    // starting at 489.
    triggerKeyButton->setBounds (385, 443, 100, 50);
    triggerKeyButton->setFont (createAppFont (22.0f));
    triggerKeyButton->setJustification (juce::Justification::centred);
    triggerKeyButton->setTextColour (white);
    triggerKeyButton->addListener (this);
    addAndMakeVisible (*triggerKeyButton);

    setPosition (0.0f);
}

// An empty path clears the name, tempo and position texts with their translation keys and disables
// play. Any other path shows its file name, enables play and goes to loadBytes.
void ArpPhraseLayer::setMidiFile (const juce::String& path)
{
    if (path.isEmpty())
    {
        midiPath.clear();
        midiName.clear();
        // No arc of an earlier file stays on the dial.
        setPosition (0.0f);
        for (auto* label : { fileNameLabel.get(), tempoLabel.get(), positionLabel.get() })
        {
            label->setTextKey ({});
            label->setText ({}, juce::dontSendNotification);
        }
        playButton->setEnabled (false);
        return;
    }
    midiPath = path;
    // Paths written on another system separate folders with "\".
    midiName = fileNameOfPath (path);
    fileNameLabel->setText (midiName, juce::dontSendNotification);
    playButton->setEnabled (true);
    // Tempo, totalSeconds and channels change only when the bytes parse.
    loadBytes (readFileBytes (path));
    // A new file starts at its first beat: an empty dial and "01:01".
    if (reader.isParsed())
        setPosition (0.0f);
}

// Clears the earlier file and parses header and tracks; if either fails it returns with tempo,
// length and channels unchanged. Otherwise it builds the sequence, shows the rounded average tempo
// and rewinds the reader.
void ArpPhraseLayer::loadBytes (const std::vector<uint8_t>& bytes)
{
    reader.clear();
    reader.load (bytes.data(), bytes.size());
    if (reader.parseHeader() != MidiReader::headerOk || ! reader.parseTracks())
        return;
    reader.buildSequence();

    const double average = reader.averageTempo();
    // Zero, negative or non-finite averages fall back to 120; 119.6 shows as 120 and 97.4 as 97.
    const int tempo = average > 0.0 && std::isfinite (average) ? (int) std::lround (average) : 120;
    const auto suffix = juce::String (tempo);
    tempoLabel->setText (LanguageManager::getInstance()->translate ("Arp_Phrase_Tempo") + suffix,
                         juce::dontSendNotification);
    // The key and the number are stored apart from the shown text, so the caption can be
    // translated again while keeping the tempo.
    tempoLabel->setTextKey ("Arp_Phrase_Tempo", suffix);

    totalSeconds = (float) reader.totalSeconds();
    channels = reader.channels();
    reader.rewind();
}

// Rebuilds the channel list from the loaded file and reselects Auto, so an earlier choice is not
// kept. Items get ids from 2 upward in the channels' order, and each shows its channel plus one.
void ArpPhraseLayer::refresh()
{
    channelBox->clear (juce::dontSendNotification);
    addArpItem (*channelBox, "Auto", autoChannelId);
    // With one channel there is nothing to choose.
    if (channels.size() > 1)
    {
        int id = autoChannelId;
        for (int channel : channels)
            channelBox->addItem (juce::String (channel + 1), ++id);
    }
    channelBox->setSelectedId (autoChannelId, juce::dontSendNotification);

    showTriggerKey();
    // Without parameters the mode box keeps its previous selection.
    if (const auto* p = params())
        modeBox->setSelectedId (p->polyPhrase() ? polyId : monoId, juce::dontSendNotification);
}

// Key 0, also used without parameters, shows the translated AnyOne; any other key shows its note
// name and clears the translation key so a language change leaves it alone.
void ArpPhraseLayer::showTriggerKey()
{
    const auto* p = params();
    const int key = p != nullptr ? p->triggerNote() : 0;
    if (key != 0)
    {
        triggerKeyButton->setTextKey ({});
        triggerKeyButton->setText (juce::String (noteNumberToName (key)));
    }
    else
    {
        triggerKeyButton->setTextKey ("AnyOne");
        triggerKeyButton->setText (LanguageManager::getInstance()->translate ("AnyOne"));
    }
}

// Guards the division: with no known length the fraction is 0. It is not clamped, so a position
// past the end gives more than 1.
float ArpPhraseLayer::getPlayedFraction() const
{
    return totalSeconds > 0.0f ? positionSeconds / totalSeconds : 0.0f;
}

// Stores the time, derives bar and beat from the reader's bar map, writes them as text, moves the
// marker round the ring and repaints the arc. Without a parsed file, bar and beat stay 0 and the
// text ends 00:00.
void ArpPhraseLayer::setPosition (float seconds)
{
    positionSeconds = seconds;
    const double f = getPlayedFraction();

    int bar = 0, beat = 0;
    if (reader.isParsed())
    {
        const int32_t tick = reader.secondsToTick (seconds);
        // The map ends with the bar after the file: a position past the end shows the last bar, at its last beat.
        const int found = juce::jmin (reader.secondsToBar (seconds), reader.barCount());
        const auto& map = reader.barMap();
        if (found >= 1 && found <= (int) map.size())
        {
            const auto& entry = map[(size_t) (found - 1)];
            // Ticks per beat from the division, ticks per quarter note, and the denominator:
            // division 480 in 6/8 gives 480 * 4 / 8 = 240.
            const int beatTicks = entry.denominator > 0 ? reader.division() * 4 / entry.denominator : 0;
            bar = found;
            // Beats count from the bar's start tick: 600 ticks in at 240 per beat is beat 3. The
            // clamp to the numerator keeps a late tick from showing beat 7 of 6.
            beat = beatTicks > 0 ? (tick - entry.tick) / beatTicks + 1 : 1;
            if (entry.numerator > 0)
                beat = juce::jlimit (1, (int) entry.numerator, beat);
        }
    }
    // Each number is padded to two digits: bar 3, beat 1 prints 03:01.
    const auto suffix = juce::String::formatted ("%.2d:%.2d", bar, beat);
    positionLabel->setText (LanguageManager::getInstance()->translate ("Arp_Phrase_Bar") + suffix,
                            juce::dontSendNotification);
    positionLabel->setTextKey ("Arp_Phrase_Bar", suffix);

    // The marker moves clockwise from the top by the played fraction, so half played puts it at
    // the bottom.
    const auto centre = ringPoint (twoPi * f);
    marker->setCentrePosition ((int) std::lround (centre.x), (int) std::lround (centre.y));
    repaint();
}

void ArpPhraseLayer::setPlaying (bool isPlaying)
{
    playButton->setVisible (! isPlaying);
    stopButton->setVisible (isPlaying);
}

void ArpPhraseLayer::buttonClicked (juce::Button* button)
{
    if (button == playButton.get() || button == stopButton.get())
    {
        // Play asks the delegate to start and stop asks it to stop; the buttons swap even without
        // a delegate.
        playing = button == playButton.get();
        if (delegate != nullptr)
            delegate->phrasePlayRequested (playing);
        setPlaying (playing);
    }
    else if (button == triggerKeyButton.get())
    {
        // Opens on the current trigger key, or 0 without parameters, with this layer as its
        // delegate.
        auto* window = new ArpSelectKeyWindow (this);
        window->buildControls();
        const auto* p = params();
        window->setKey (p != nullptr ? p->triggerNote() : 0);
        window->setDelegate (this);
        showOverlayDialog (window, true, LanguageManager::getInstance()->translate ("Trigger_Key"),
                           juce::Justification::centred, false);
    }
}

void ArpPhraseLayer::comboBoxChanged (juce::ComboBox* box)
{
    if (box == channelBox.get())
    {
        if (delegate == nullptr)
            return;
        const int id = box->getSelectedId();
        // Auto reports -1; any other item reports its shown number, the channel plus one.
        delegate->phraseChannelChanged (id == autoChannelId ? -1 : box->getText().getIntValue());
    }
    else if (box == modeBox.get())
    {
        auto* p = params();
        if (p == nullptr)
            return;
        const bool poly = box->getSelectedId() == polyId;
        // Only the high bit changes: a trigger byte of 60 becomes 188 for poly and 60 again for
        // mono.
        p->triggerKey = (uint8_t) (poly ? (p->triggerKey | 0x80) : (p->triggerKey & 0x7F));
    }
    else
        return;
    setArpModified (true);
}

void ArpPhraseLayer::keySelected (int key)
{
    auto* p = params();
    if (p == nullptr)
        return;
    // Keeps the mode bit and replaces the low seven bits: choosing 64 with poly set stores 192.
    p->triggerKey = (uint8_t) ((p->triggerKey & 0x80) | (key & 0x7F));
    showTriggerKey();
    setArpModified (true);
}

// Fills the background and draws a top rule and a right-edge rule. The unplayed arc runs from the
// played angle to a full turn, stroked and filled between arc and chord. The played arc runs from
// the top in its own colour.
void ArpPhraseLayer::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (juce::Colour (0xFF2D9C64));
    g.fillRect (0, 0, getWidth(), 1);
    g.setColour (juce::Colour (0xFF3E3E3E));
    g.fillRect (getWidth() - 1, 0, 1, getHeight());

    // Clamping keeps both arcs within one turn when the position is past the end.
    const double played = twoPi * juce::jlimit (0.0, 1.0, (double) getPlayedFraction());
    const juce::PathStrokeType stroke (2.0f);
    g.setColour (juce::Colour (0xFF3E3E3E));
    // At the end no unplayed part is drawn, and at the start no played arc.
    if (played < twoPi)
    {
        const auto rest = ringPath (played, twoPi);
        g.strokePath (rest, stroke);
        auto segment = rest;
        segment.closeSubPath(); // the region between the arc and its chord
        g.fillPath (segment);
    }
    if (played > 0.0)
    {
        g.setColour (juce::Colour (0xFFBC3D59));
        g.strokePath (ringPath (0.0, played), stroke);
    }
}
