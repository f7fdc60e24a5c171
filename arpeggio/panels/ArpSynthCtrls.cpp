/*
 * Lays out five rows of captions, three integer sliders and two switches. Tempo changes go to the
 * player; the other controls write to the shared arpeggio parameters and mark the arpeggio
 * modified. buildControls must run before refresh shows anything, and refresh also needs both the
 * parameters and the player set.
 */
#include "arpeggio/panels/ArpSynthCtrls.h"

#include "shared/PageState.h"

namespace
{
// Row centre lines.
constexpr int tempoRow = 30, ratchetRow = 80, probabilityRow = 130, tripleRow = 180, synthRow = 230;
} // namespace

ArpSynthCtrls::ArpSynthCtrls (juce::Component* ownerComponent) : owner (ownerComponent)
{
    setSize (panelWidth, panelHeight);
}

ArpSynthCtrls::~ArpSynthCtrls()
{
    for (auto* slider : { tempoSlider.get(), ratchetSlider.get(), probabilitySlider.get() })
        if (slider != nullptr)
            slider->removeListener (this);
}

std::unique_ptr<juce::Slider> ArpSynthCtrls::makeSlider (int centreY, double minimum, double maximum)
{
    auto slider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    // The text box at the right is read-only and 50 x 30, so values are set through the slider
    // itself.
    slider->setTextBoxStyle (juce::Slider::TextBoxRight, true, 50, 30);
    slider->setPopupDisplayEnabled (false, false, nullptr);
    // A step of 1 keeps every value whole, so the int casts in sliderValueChanged lose nothing.
    slider->setRange (minimum, maximum, 1.0);
    slider->setBounds (150, centreY - 20, 500, 40);
    slider->addListener (this);
    addAndMakeVisible (*slider);
    return slider;
}

void ArpSynthCtrls::buildControls()
{
    const char* const texts[] = { "Tempo", "Retchat", "P", "Triple", "Is Synth" };
    const int rows[] = { tempoRow, ratchetRow, probabilityRow, tripleRow, synthRow };
    for (size_t i = 0; i < 5; ++i)
    {
        // Each caption is 30 pixels tall and sits 15 above its row's centre line, so it is centred
        // on the row.
        auto label = makeArpTextLabel (texts[i], { 0, rows[i] - 15, 100, 30 }, 20.0f,
                                       juce::Justification::centredRight, juce::Colour (0xFF909090));
        addAndMakeVisible (*label);
        labels.push_back (std::move (label));
    }

    tripleSwitch.build (*this, *this, { 164, tripleRow - 20, 135, 40 }, 20.0f);
    tripleSwitch.setCaption ("Triple");
    synthSwitch.build (*this, *this, { 164, synthRow - 20, 135, 40 }, 20.0f);
    synthSwitch.setCaption ("IsSynth");

    tempoSlider = makeSlider (tempoRow, 30.0, 280.0);
    ratchetSlider = makeSlider (ratchetRow, 0.0, 128.0);
    probabilitySlider = makeSlider (probabilityRow, 0.0, 128.0);
}

void ArpSynthCtrls::setParams (ArpParameters* parameters)
{
    params = parameters;
    refresh();
}

void ArpSynthCtrls::setPlayer (ArpPlayer* newPlayer)
{
    player = newPlayer;
    refresh();
}

void ArpSynthCtrls::refresh()
{
    if (params == nullptr || player == nullptr || tempoSlider == nullptr)
        return;
    // dontSendNotification keeps sliderValueChanged from firing, so showing stored values neither
    // reaches the player nor marks the arpeggio modified.
    tempoSlider->setValue (player->getTempo(), juce::dontSendNotification);
    ratchetSlider->setValue (params->ratchet, juce::dontSendNotification);
    probabilitySlider->setValue (params->ratchetProbability, juce::dontSendNotification);
    tripleSwitch.show (params->ratchetTriple != 0);
    synthSwitch.show (params->isSynth());
}

void ArpSynthCtrls::sliderValueChanged (juce::Slider* slider)
{
    const int value = (int) slider->getValue();
    if (slider == tempoSlider.get())
    {
        // A preview setting, not part of the file: nothing to save.
        if (player != nullptr)
            player->setTempo (value);
        return;
    }
    if (params == nullptr)
        return;
    // One reference covers both ratchet sliders. An unchanged whole value, such as a drag from 4.0
    // to 4.6 that still truncates to 4, returns without marking the arpeggio modified.
    auto& field = slider == ratchetSlider.get() ? params->ratchet : params->ratchetProbability;
    if (field == value)
        return;
    // Both ranges end at 128, which fits the byte.
    field = (uint8_t) value;
    setArpModified (true);
}

void ArpSynthCtrls::buttonClicked (juce::Button* button)
{
    if (params == nullptr)
        return;
    ArpSwitch* clicked = tripleSwitch.owns (button) ? &tripleSwitch : (synthSwitch.owns (button) ? &synthSwitch : nullptr);
    if (clicked == nullptr)
        return;
    // Only the visible half can be clicked, so a click on the off half turns the option on and a
    // click on the on half turns it off.
    const bool on = button == clicked->off.get();
    if (clicked == &tripleSwitch)
        params->ratchetTriple = on ? 1 : 0;
    else
        params->setIsSynth (on);
    clicked->show (on);
    setArpModified (true);
}
