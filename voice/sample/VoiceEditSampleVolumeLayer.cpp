#include "voice/sample/VoiceEditSampleVolumeLayer.h"

#include "app/core/LanguageManager.h"
#include "controls/ControlPictures.h"
#include "controls/MessageBoxes.h"
#include "controls/core/TextUtils.h"
#include "voice/editor/VoiceEditSampleLayer.h"
#include "voice/model/VoiceManager.h"

#include <cmath>
#include <functional>

namespace
{
constexpr juce::uint32 captionColour = 0xFF909090;
constexpr juce::uint32 accentColour = 0xFFBC3D59;
constexpr juce::uint32 lineColour = 0xFF3E3E3E;
constexpr float captionHeight = 18.0f;

juce::String t (const juce::String& key) { return LanguageManager::getInstance()->translate (key.toStdString()); }

void setPicture (juce::ImageButton& button, const juce::Image& picture)
{
    button.setImages (false, false, true, picture, 1.0f, {}, picture, 1.0f, {}, picture, 1.0f, {});
}

// The face under a picture combo's chosen item: a dark box with a chevron.
juce::Image comboFace()
{
    juce::Image image (juce::Image::ARGB, 144, 30, true);
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xFF262626));
    g.fillRoundedRectangle (0.5f, 0.5f, 143.0f, 29.0f, 3.0f);
    g.setColour (juce::Colour (lineColour));
    g.drawRoundedRectangle (0.5f, 0.5f, 143.0f, 29.0f, 3.0f, 1.0f);
    juce::Path chevron;
    chevron.addTriangle (128.0f, 12.0f, 138.0f, 12.0f, 133.0f, 18.0f);
    g.setColour (juce::Colour (captionColour));
    g.fillPath (chevron);
    return image;
}

// One item: the curve y = f(x) over 0..1 on a dark ground.
juce::Image curveItem (int width, const std::function<float (float)>& f)
{
    juce::Image image (juce::Image::ARGB, width, 22, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xFF262626));
    juce::Path path;
    const float left = 6.0f, right = (float) width - 6.0f, top = 3.0f, bottom = 19.0f;
    for (int i = 0; i <= 64; ++i)
    {
        const float x = (float) i / 64.0f;
        const juce::Point<float> p (left + x * (right - left), bottom - juce::jlimit (0.0f, 1.0f, f (x)) * (bottom - top));
        if (i == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
    g.setColour (juce::Colour (captionColour));
    g.strokePath (path, juce::PathStrokeType (1.5f));
    return image;
}

juce::Array<juce::Image> kfsItems()
{
    return { curveItem (109, [] (float x) { return x; }), curveItem (109, [] (float x) { return 1.0f - x; }),
             curveItem (109, [] (float x) { return 0.5f + 0.5f * std::abs (2.0f * x - 1.0f) * (x < 0.5f ? -1.0f : 1.0f); }) };
}

juce::Array<juce::Image> velocityItems()
{
    juce::Array<juce::Image> items;
    for (float power : { 1.0f, 2.0f, 0.5f, 3.0f, 0.0f })
        items.add (curveItem (82, [power] (float x) { return power == 0.0f ? 1.0f : std::pow (x, power); }));
    return items;
}

juce::Array<juce::Image> waveItems()
{
    return { curveItem (82, [] (float x) { return x; }),
             curveItem (82, [] (float x) { return 1.0f - std::abs (2.0f * x - 1.0f); }),
             curveItem (82, [] (float x) { return x < 0.5f ? 1.0f : 0.0f; }),
             curveItem (82, [] (float x) { return 0.5f + 0.5f * std::sin (x * juce::MathConstants<float>::twoPi); }),
             curveItem (82, [] (float x) { return (float) ((int) (x * 5.0f) * 37 % 10) / 9.0f; }) };
}

// A 72 x 22 switch picture: filled while on, outlined while off.
juce::Image switchPicture (bool on)
{
    juce::Image image (juce::Image::ARGB, 72, 22, true);
    juce::Graphics g (image);
    g.setColour (juce::Colour (on ? accentColour : 0xFF262626));
    g.fillRoundedRectangle (0.5f, 0.5f, 71.0f, 21.0f, 3.0f);
    g.setColour (juce::Colour (lineColour));
    g.drawRoundedRectangle (0.5f, 0.5f, 71.0f, 21.0f, 3.0f, 1.0f);
    return image;
}

int signedByte (juce::uint8 value) { return (int) (int8_t) value; }
} // namespace

VoiceEditSampleVolumeLayer::VoiceEditSampleVolumeLayer (VoiceEditSampleLayer& page) : VoiceEditSampleSubLayer (page)
{
    envelopeIndex = 2;
}

VoiceEditSampleVolumeLayer::~VoiceEditSampleVolumeLayer()
{
    valuePopover.reset();
}

// --- Cells ---------------------------------------------------------------------------------------------

std::unique_ptr<VoiceEditSampleVolumeLayer::Cell>
VoiceEditSampleVolumeLayer::makeCaptionedCell (juce::Rectangle<int> bounds, const char* captionKey,
                                               juce::Rectangle<int> captionBounds, bool centred)
{
    auto cell = std::make_unique<Cell>();
    cell->setBounds (bounds);
    cell->caption = std::make_unique<CustomLabel>();
    cell->caption->setTextKey (captionKey);
    cell->caption->setText (t (captionKey), juce::dontSendNotification);
    cell->caption->setFont (juce::Font (captionHeight));
    cell->caption->setTextColour (captionColour);
    cell->caption->setJustification (centred ? juce::Justification::centred : juce::Justification::centredRight);
    cell->caption->setBounds (captionBounds);
    cell->addAndMakeVisible (*cell->caption);
    return cell;
}

std::unique_ptr<VoiceEditSampleVolumeLayer::Cell>
VoiceEditSampleVolumeLayer::makeValueCell (juce::Rectangle<int> bounds, const char* captionKey,
                                           juce::Rectangle<int> captionBounds, bool centred, juce::Point<int> buttonAt,
                                           const char* hintKey)
{
    auto cell = makeCaptionedCell (bounds, captionKey, captionBounds, centred);
    const auto picture = getEmbeddedPicture (PointEditorPictures::ValueField);
    cell->button = std::make_unique<CustomImageButton>();
    setPicture (*cell->button, picture);
    cell->button->setFont (juce::Font (captionHeight));
    cell->button->setTextColour (captionColour);
    cell->button->setJustification (juce::Justification::centred);
    cell->button->setTooltip (t (hintKey));
    cell->button->setTooltipKey (hintKey);
    cell->button->setBounds (buttonAt.x, buttonAt.y, picture.getWidth(), picture.getHeight());
    cell->button->addListener (this);
    cell->addAndMakeVisible (*cell->button);
    addControl (cell.get(), true, true, true, false);
    addAndMakeVisible (*cell);
    return cell;
}

std::unique_ptr<VoiceEditSampleVolumeLayer::Cell>
VoiceEditSampleVolumeLayer::makeComboCell (juce::Rectangle<int> bounds, const char* captionKey,
                                           juce::Rectangle<int> captionBounds, bool centred, const juce::Array<juce::Image>& pictures,
                                           juce::Point<int> comboAt, const char* hintKey)
{
    auto cell = makeCaptionedCell (bounds, captionKey, captionBounds, centred);
    const auto face = comboFace();
    cell->combo = std::make_unique<CustomImageComboBox> (this);
    cell->combo->setItems (face, pictures, hintKey, juce::Colour (accentColour));
    cell->combo->setBounds (comboAt.x, comboAt.y, face.getWidth(), face.getHeight());
    cell->addAndMakeVisible (*cell->combo);
    addControl (cell.get(), true, true, true, false);
    addAndMakeVisible (*cell);
    return cell;
}

std::unique_ptr<VoiceEditSampleVolumeLayer::SwitchCell>
VoiceEditSampleVolumeLayer::makeSwitchCell (juce::Rectangle<int> bounds, const char* textKey, const char* hintKey)
{
    auto cell = std::make_unique<SwitchCell>();
    cell->setBounds (bounds);
    for (bool isOn : { true, false })
    {
        auto button = std::make_unique<CustomImageButton>();
        setPicture (*button, switchPicture (isOn));
        button->setTextKey (textKey);
        button->setText (t (textKey));
        button->setFont (juce::Font (captionHeight));
        button->setTextColour (isOn ? 0xFFFFFFFF : captionColour);
        button->setJustification (juce::Justification::centredLeft);
        button->setTextInsets (0, 5, 0, 0);
        button->setTooltip (t (hintKey));
        button->setTooltipKey (hintKey);
        button->setBounds (0, 0, 72, 22);
        button->addListener (this);
        cell->addChildComponent (*button);
        (isOn ? cell->on : cell->off) = std::move (button);
    }
    cell->off->setVisible (true);
    addControl (cell.get(), true, true, true, false);
    addAndMakeVisible (*cell);
    return cell;
}

void VoiceEditSampleVolumeLayer::buildPage()
{
    kfsModeCell = makeComboCell ({ 0, 0, 210, 54 }, "Voice_Sample_Param_Name_Volume_KFSMode", { 0, 0, 40, 54 }, false,
                                 kfsItems(), { 48, 12 }, "Voice_Sample_Param_Hint_Volume_KFSMode");
    referNoteCell = makeValueCell ({ 210, 0, 180, 54 }, "Voice_Sample_Param_Name_Volume_ReferNote", { 0, 0, 100, 54 },
                                   false, { 110, 12 }, "Voice_Sample_Param_Hint_Volume_ReferNote");
    sensitivityCell = makeValueCell ({ 390, 0, 190, 54 }, "Voice_Sample_Param_Name_Volume_Sensitivity",
                                     { 0, 0, 136, 54 }, false, { 146, 12 }, "Voice_Sample_Param_Hint_Volume_Sensitivity");
    velocityCurveCell = makeComboCell ({ 580, 0, 246, 54 }, "Voice_Sample_Param_Name_Volume_VelocityCurve",
                                       { 0, 0, 90, 54 }, false, velocityItems(), { 100, 12 },
                                       "Voice_Sample_Param_Hint_Volume_VelocityCurve");
    offsetCell = makeValueCell ({ 826, 0, 128, 54 }, "Voice_Sample_Param_Name_Volume_Offset", { 0, 0, 78, 54 }, false,
                                { 88, 12 }, "Voice_Sample_Param_Hint_Volume_Offset");
    aegSwitchCell = makeSwitchCell ({ 10, 64, 72, 22 }, "Voice_Sample_Param_Name_Aeg", "Voice_Sample_Param_Hint_Aeg");
    aegReferNoteCell = makeValueCell ({ 0, 109, 60, 80 }, "Voice_Sample_Param_Name_AegReferNote", { 0, 0, 60, 40 },
                                      true, { 10, 40 }, "Voice_Sample_Param_Hint_AegReferNote");
    aegTimeCell = makeValueCell ({ 0, 189, 60, 80 }, "Voice_Sample_Param_Name_AegEnvelopTime", { 0, 0, 60, 40 }, true,
                                 { 10, 40 }, "Voice_Sample_Param_Hint_AegEnvelopTime");

    envelopeCell = std::make_unique<juce::Component>();
    envelopeCell->setBounds (65, 104, 470, 285);
    envelopeEditor = std::make_unique<PointEditorComponent> (0);
    envelopeEditor->setBounds (envelopeCell->getLocalBounds());
    envelopeEditor->setDelegate (this);
    envelopeCell->addAndMakeVisible (*envelopeEditor);
    addControl (envelopeCell.get(), true, true, true, false);
    addAndMakeVisible (*envelopeCell);

    alfoSwitchCell = makeSwitchCell ({ 546, 64, 72, 22 }, "Voice_Sample_Param_Name_Alfo", "Voice_Sample_Param_Hint_Alfo");

    lfoCell = std::make_unique<juce::Component>();
    lfoCell->setBounds (536, 204, 338, juce::jmax (0, getHeight() - 204));
    lfoEditor = std::make_unique<PointEditorLfoComponent>();
    lfoEditor->setBounds (lfoCell->getLocalBounds());
    lfoEditor->setDelegate (this);
    lfoCell->addAndMakeVisible (*lfoEditor);
    addControl (lfoCell.get(), true, true, true, false);
    addAndMakeVisible (*lfoCell);

    alfoDepthCell = makeValueCell ({ 726, 54, 140, 40 }, "Voice_Sample_Param_Name_AlfoDepth", { 0, 0, 80, 40 }, false,
                                   { 90, 5 }, "Voice_Sample_Param_Hint_AlfoDepth");
    alfoSpeedCell = makeValueCell ({ 746, 129, 120, 40 }, "Voice_Sample_Param_Name_AlfoSpeed", { 0, 0, 60, 40 }, false,
                                   { 70, 5 }, "Voice_Sample_Param_Hint_AlfoSpeed");
    lfoTypeCell = makeComboCell ({ 546, 114, 150, 60 }, "Voice_Sample_Param_Name_LfoType", { 0, 0, 50, 20 }, true, waveItems(),
                                 { 3, 20 }, "Voice_Sample_Param_Hint_LfoType");
}

// --- Loading ---------------------------------------------------------------------------------------------

void VoiceEditSampleVolumeLayer::closePopoverOf (Cell* cell)
{
    if (valuePopover != nullptr && popoverCell == cell)
    {
        valuePopover.reset();
        popoverCell = nullptr;
    }
}

void VoiceEditSampleVolumeLayer::refreshControl (juce::Component* component)
{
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

void VoiceEditSampleVolumeLayer::updateEnabledCells()
{
    VoiceEditSampleSubLayer::updateEnabledCells();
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
    if (button == referNoteCell->button.get())
        openNoteSelect (referNoteCell.get());
    else if (button == aegReferNoteCell->button.get())
        openNoteSelect (aegReferNoteCell.get());
    else if (button == sensitivityCell->button.get())
        openValuePopover (*button, -199, 199, split.volumeSensitivity());
    else if (button == offsetCell->button.get())
        openValuePopover (*button, 0, 127, split.volumeOffset());
    else if (button == aegTimeCell->button.get())
        openValuePopover (*button, -128, 127, signedByte (split.envelopeTime (envelopeIndex)));
    else if (button == alfoDepthCell->button.get())
        openValuePopover (*button, -128, 127, signedByte (split.alfoDepth()));
    else if (button == alfoSpeedCell->button.get())
        openValuePopover (*button, 0, 127, split.lfoSpeed (envelopeIndex));
    else if (button == aegSwitchCell->on.get())
        showInfoBox ({}, t ("Voice_Sample_Warning_Aeg_Must_Enable"), false);
    else if (button == aegSwitchCell->off.get())
    {
        // A split without its amplitude envelope stays silent: the off
        // picture switches it on.
        for (const auto& bar : selected)
            bar->split->setAegOn (1);
        refreshControl (aegSwitchCell.get());
        refreshControl (aegReferNoteCell.get());
        refreshControl (aegTimeCell.get());
        loadEnvelopePoints();
        updateEnabledCells();
        commitVoiceToBuffer (voice);
    }
    else if (button == alfoSwitchCell->on.get() || button == alfoSwitchCell->off.get())
    {
        const int value = button == alfoSwitchCell->off.get() ? 1 : 0;
        for (const auto& bar : selected)
            bar->split->setAlfoOn (value);
        const bool on = split.alfoOn();
        for (auto* c : { lfoCell.get(), static_cast<juce::Component*> (lfoTypeCell.get()),
                         static_cast<juce::Component*> (alfoSpeedCell.get()) })
            c->setVisible (on);
        refreshControl (alfoSwitchCell.get());
        repaint();
        commitVoiceToBuffer (voice);
    }
}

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

void VoiceEditSampleVolumeLayer::openValuePopover (juce::Button& button, int minimum, int maximum, int value)
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;
    valuePopover.reset();
    popoverCell = dynamic_cast<Cell*> (button.getParentComponent());
    valuePopover = std::make_unique<VoicePopoverSlider> (parent);
    valuePopover->setBounds (parent->getLocalBounds());
    const auto centre = parent->getLocalPoint (&button, button.getLocalBounds().getCentre());
    valuePopover->anchorX = centre.x;
    valuePopover->anchorY = centre.y;
    valuePopover->setRange (minimum, maximum, value);
    valuePopover->bubblePicture = getEmbeddedPicture (PopoverPictures::Bubble);
    valuePopover->panelPicture = getEmbeddedPicture (PopoverPictures::Panel);
    valuePopover->bubbleFontHeight = 18;
    valuePopover->delegate = this;
    valuePopover->buildControls();
    parent->addAndMakeVisible (*valuePopover);
    valuePopover->toFront (false);
}

void VoiceEditSampleVolumeLayer::popoverValueChanged (int value)
{
    const auto selected = getSelectedSplits();
    if (selected.empty() || popoverCell == nullptr)
        return;
    // The key-follow word holds the sensitivity scaled to 9 bits.
    const int raw = (int) std::lround ((double) value * 255.0 / 199.0);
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
    auto* cell = popoverCell;
    refreshControl (cell);
    valuePopover.reset();
    popoverCell = nullptr;
}

void VoiceEditSampleVolumeLayer::openNoteSelect (Cell* cell)
{
    const auto current = getCurrentSplit();
    if (current == nullptr || current->split == nullptr || cell == nullptr)
        return;
    noteSelectCell = cell;
    const int note = cell == referNoteCell.get() ? current->split->volumeReferNote()
                                                 : current->split->egReferNote (envelopeIndex);
    auto* window = new KeyboardNoteSelectWindow (this);
    window->setNote (note);
    window->delegate = this;
    showOverlayDialog (window, false, {}, juce::Justification::centred, false);
    window->showNoteName();
}

void VoiceEditSampleVolumeLayer::noteSelected (int note)
{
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

void VoiceEditSampleVolumeLayer::drawHint (juce::Graphics& g, int x, int y)
{
    g.drawFittedText (t ("Voice_Block_Not_On_Hint"), { x, y, 300, 160 }, juce::Justification::centred, 5);
}

void VoiceEditSampleVolumeLayer::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.setColour (juce::Colour (lineColour));
    g.fillRect (0, 0, w, 1);
    g.fillRect (0, 54, w, 1);
    if (h > 54)
    {
        g.fillRect (536, 54, 1, h - 54);
        g.fillRect (874, 54, 1, h - 54);
    }
    if (envelopeCell == nullptr)
        return;
    const int y = (h - 214) / 2 + 54;
    g.setFont (juce::Font (22.0f));
    g.setColour (juce::Colour (accentColour).withAlpha (envelopeCell->isEnabled() ? 1.0f : 0.5f));
    if (! envelopeCell->isVisible())
        drawHint (g, 118, y);
    if (! lfoCell->isVisible())
        drawHint (g, 555, y);
}
