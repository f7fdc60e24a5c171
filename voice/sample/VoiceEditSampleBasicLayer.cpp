/*
 * Builds and runs the basic tab of the sample page: a 54-pixel header row of cells (note range,
 * velocity range, four on/off switches, four shift buttons, and a drum exclusive-group box), with
 * vertical slider cells below it for volume, pan, note-on delay, reverb and chorus. buildPage
 * creates every cell once from the layer's current size and registers it through addControl.
 * refreshControl loads one cell from the voice or from the current split, and showNoSplit blanks
 * the split's cells when no split is current. Button, combo box and popover callbacks write edits
 * into every selected split or into the voice itself, then mostly commit the voice with
 * commitVoiceToBuffer. The velocity range is edited in a two-value popover whose delegate is this
 * layer.
 */
#include "voice/sample/VoiceEditSampleBasicLayer.h"

#include "controls/ControlPictures.h"
#include "controls/VoiceKeyboard.h"
#include "shared/LanguageManager.h"
#include "shared/TextUtils.h"
#include "voice/model/VoiceManager.h"
#include "voice/preview/VoiceAudition.h"
#include "voice/sample/VoiceEditSampleVolumeLayer.h"

namespace
{
// ARGB colours: the accent marks the key-off switch and the delay hint, green marks the other
// switches and the pressed shift face. captionHeight is the font height for every caption and text
// box.
constexpr juce::uint32 captionColour = 0xFF909090;
constexpr juce::uint32 accentColour = 0xFFBC3D59;
constexpr juce::uint32 greenColour = 0xFF2D9C64;
constexpr juce::uint32 lineColour = 0xFF3E3E3E;
constexpr float captionHeight = 18.0f;

// Every caption and tooltip shows the translated text and also stores its key through setTextKey
// or setTooltipKey.
juce::String t (const juce::String& key) { return LanguageManager::getInstance()->translate (key.toStdString()); }

void setPicture (juce::ImageButton& button, const juce::Image& normal, const juce::Image& down)
{
    // The same picture is used for the normal and hover states and `down` for the pressed state,
    // with no overlay colours. The button is not resized to the image, the images are not
    // rescaled, and their proportions are kept.
    button.setImages (false, false, true, normal, 1.0f, {}, normal, 1.0f, {}, down, 1.0f, {});
}

// A rounded box of that size: a value field, a button face or its pressed form.
juce::Image boxPicture (int width, int height, juce::Colour fill)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    // Insetting by half a pixel puts the 1-pixel outline on pixel centres, so it draws sharp
    // inside the image.
    const auto box = juce::Rectangle<float> (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f);
    g.setColour (fill);
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (juce::Colour (lineColour));
    g.drawRoundedRectangle (box, 3.0f, 1.0f);
    return image;
}

// A 36 x 22 switch: a coloured bar with its knob at the right while on, a
// dark bar with a grey knob at the left while off.
juce::Image togglePicture (bool on, juce::Colour onColour)
{
    juce::Image image (juce::Image::ARGB, 36, 22, true);
    juce::Graphics g (image);
    g.setColour (on ? onColour : juce::Colour (0xFF161616));
    g.fillRoundedRectangle (1.0f, 3.0f, 34.0f, 16.0f, 8.0f);
    g.setColour (juce::Colour (lineColour));
    g.drawRoundedRectangle (1.0f, 3.0f, 34.0f, 16.0f, 8.0f, 1.0f);
    g.setColour (on ? juce::Colours::white : juce::Colour (captionColour));
    // The knob is 12 wide, so at x 20 it ends at 32, inside the track that runs from 1 to 35. At x
    // 4 it sits at the track's left end.
    g.fillEllipse (on ? 20.0f : 4.0f, 5.0f, 12.0f, 12.0f);
    return image;
}

// The cell only shows the label; ownership comes back to the caller, which must keep it alive
// while the cell exists.
std::unique_ptr<CustomLabel> makeCaption (juce::Component& cell, const char* key, juce::Rectangle<int> bounds,
                                          int justification)
{
    auto label = std::make_unique<CustomLabel>();
    label->setTextKey (key);
    label->setText (t (key), juce::dontSendNotification);
    label->setFont (juce::Font (captionHeight));
    label->setTextColour (captionColour);
    label->setJustification (justification);
    label->setBounds (bounds);
    cell.addAndMakeVisible (*label);
    return label;
}

void setHint (CustomImageButton& button, const char* hintKey)
{
    button.setTooltip (t (hintKey));
    button.setTooltipKey (hintKey);
}

// For example, 1 and 127 give "1~127".
juce::String rangeText (int low, int high) { return juce::String (low) + "~" + juce::String (high); }
} // namespace

// Nothing is built here; buildPage creates the cells once the layer has its size.
VoiceEditSampleBasicLayer::VoiceEditSampleBasicLayer (SampleSubLayerOwner& page) : VoiceEditSampleSubLayer (page) {}

// The popover is a child of the parent component and holds this layer as its delegate. It is
// released first, before the cells are destroyed.
VoiceEditSampleBasicLayer::~VoiceEditSampleBasicLayer() { rangePopover.reset(); }

// --- Cells ---------------------------------------------------------------------------------------------

void VoiceEditSampleBasicLayer::registerCell (juce::Component& cell, bool normal, bool drumKit, bool voiceWide)
{
    // Passes the cell's flags to addControl; the fourth argument is always true.
    addControl (&cell, normal, drumKit, true, voiceWide);
    addAndMakeVisible (cell);
}

std::unique_ptr<VoiceEditSampleBasicLayer::ToggleCell>
VoiceEditSampleBasicLayer::makeToggleCell (juce::Rectangle<int> bounds, const char* captionKey,
                                           juce::Rectangle<int> captionBounds, const char* hintKey, bool keyOff,
                                           bool normal, bool voiceWide)
{
    // A switch is two buttons stacked at the same place. `on` shows the knob at the right and
    // `off` shows it at the left, and the visible one shows the state. buttonClicked treats a
    // click on `off` as switching on.
    auto cell = std::make_unique<ToggleCell>();
    cell->setBounds (bounds);
    cell->caption = makeCaption (*cell, captionKey, captionBounds, juce::Justification::centredLeft);
    for (bool isOn : { true, false })
    {
        auto button = std::make_unique<CustomImageButton>();
        // Only the key-off switch uses the accent colour. The on and off pictures are used for
        // both the normal and the pressed state.
        const auto picture = togglePicture (isOn, juce::Colour (keyOff ? accentColour : greenColour));
        setPicture (*button, picture, picture);
        setHint (*button, hintKey);
        button->setBounds (10, 16, picture.getWidth(), picture.getHeight());
        button->addListener (this);
        cell->addChildComponent (*button);
        (isOn ? cell->on : cell->off) = std::move (button);
    }
    // Every switch starts showing off until refreshControl runs. Switches are never registered
    // with the drumKit flag.
    cell->off->setVisible (true);
    registerCell (*cell, normal, false, voiceWide);
    return cell;
}

std::unique_ptr<VoiceEditSampleBasicLayer::SliderCell>
VoiceEditSampleBasicLayer::makeSliderCell (juce::Rectangle<int> bounds, const char* captionKey, int kind, int minimum,
                                           int maximum, const char* hintKey, const char* componentId)
{
    auto cell = std::make_unique<SliderCell>();
    cell->kind = kind;
    cell->setBounds (bounds);
    cell->caption = makeCaption (*cell, captionKey, { 0, 20, 140, 30 }, juce::Justification::centred);

    // The last argument is true only for the pan slider. Moves reach setSplitParameter with the
    // slider's own kind.
    cell->slider = std::make_unique<VSlider> (this, minimum, maximum, kind, kind == panKind);
    // The slider is a fixed 250 pixels high, whatever the cell height.
    cell->slider->setBounds (45, 50, 50, 250);
    cell->slider->setTooltip (t (hintKey));
    cell->slider->setTooltipKey (hintKey);
    if (componentId != nullptr)
        cell->slider->setComponentID (componentId);
    cell->slider->valueCallback = [this] (int sliderKind, int value) { setSplitParameter (sliderKind, value); };
    cell->addAndMakeVisible (*cell->slider);

    cell->box = std::make_unique<NumTextEditor>();
    cell->box->setPicture (getEmbeddedPicture (PointEditorPictures::ValueField));
    cell->box->setFont (createAppFont (captionHeight));
    cell->box->setJustification (juce::Justification::centred);
    cell->box->minimum = minimum;
    cell->box->maximum = maximum;
    cell->box->setBounds (50, 50, 40, 30);
    cell->addAndMakeVisible (*cell->box);

    // The slider and the number box are linked both ways, so either one can drive the other.
    cell->slider->setLinkedEditor (cell->box.get());
    cell->box->setLinkedSlider (cell->slider.get());
    // Slider cells are registered for both voices and drum kits, as per-split controls.
    registerCell (*cell, true, true, false);
    return cell;
}

void VoiceEditSampleBasicLayer::buildPage()
{
    // Positions come from the current size, so the bounds must be set before this runs. Reverb,
    // chorus and the delay hint are anchored to the right and bottom edges.
    const int w = getWidth(), h = getHeight();

    noteRangeCell = std::make_unique<LabelCell>();
    noteRangeCell->setBounds (0, 0, 190, 54);
    noteRangeCell->caption = makeCaption (*noteRangeCell, "Voice_Sample_Param_Name_NoteRange", { 0, 0, 50, 54 },
                                          juce::Justification::centredRight);
    const auto rangeField = boxPicture (104, 32, juce::Colour (0xFF262626));
    noteRangeCell->picture = std::make_unique<CustomImageButton>();
    setPicture (*noteRangeCell->picture, rangeField, rangeField);
    // The picture ignores mouse clicks, so they reach the cell; the value label drawn over it
    // carries the tooltip.
    noteRangeCell->picture->setInterceptsMouseClicks (false, false);
    noteRangeCell->picture->setBounds (60, 11, 104, 32);
    noteRangeCell->addAndMakeVisible (*noteRangeCell->picture);
    noteRangeCell->value = makeCaption (*noteRangeCell, "", { 60, 11, 104, 32 }, juce::Justification::centred);
    noteRangeCell->value->setTooltip (t ("Voice_Sample_Param_Hint_NoteRange"));
    noteRangeCell->value->setTooltipKey ("Voice_Sample_Param_Hint_NoteRange");
    registerCell (*noteRangeCell, true, false, false);

    velocityRangeCell = std::make_unique<Cell>();
    velocityRangeCell->setBounds (165, 0, 200, 54);
    // The caption starts 4 pixels into its cell, off the note range's field that ends just before it.
    velocityRangeCell->caption = makeCaption (*velocityRangeCell, "Voice_Sample_Param_Name_VelocityRange",
                                              { 4, 0, 71, 54 }, juce::Justification::centredRight);
    const auto velocityField = boxPicture (102, 32, juce::Colour (0xFF262626));
    velocityRangeCell->button = std::make_unique<CustomImageButton>();
    setPicture (*velocityRangeCell->button, velocityField, velocityField);
    velocityRangeCell->button->setFont (juce::Font (captionHeight));
    velocityRangeCell->button->setTextColour (captionColour);
    velocityRangeCell->button->setJustification (juce::Justification::centred);
    setHint (*velocityRangeCell->button, "Voice_Sample_Param_Hint_VelocityRange");
    velocityRangeCell->button->setBounds (85, 11, 102, 32);
    velocityRangeCell->button->addListener (this);
    velocityRangeCell->addAndMakeVisible (*velocityRangeCell->button);
    registerCell (*velocityRangeCell, true, true, false);

    // The switches stand side by side, each caption as wide as its longest
    // translation needs; the shift buttons keep to the page's right edge.
    fullVelocityCell = makeToggleCell ({ 365, 0, 112, 54 }, "Voice_Sample_Param_VelocityLevel", { 50, 0, 62, 54 },
                                       "Voice_Sample_Param_Hint_VelocityLevel", false, true, false);
    repeatCell = makeToggleCell ({ 477, 0, 134, 54 }, "Voice_Sample_Param_Name_Repeat", { 50, 0, 84, 54 },
                                 "Voice_Sample_Param_Hint_Repeat", false, true, true);
    g9Cell = makeToggleCell ({ 611, 0, 90, 54 }, "Voice_Sample_Param_Name_G9Sp", { 50, 0, 40, 54 },
                             "Voice_Sample_Param_Hint_G9Sp", false, true, true);
    keyOffCell = makeToggleCell ({ 701, 0, 120, 54 }, "Voice_Sample_Param_Name_KeyOff", { 50, 0, 66, 54 },
                                 "Voice_Sample_Param_Hint_KeyOff", true, true, false);

    shiftCell = std::make_unique<ShiftCell>();
    shiftCell->setBounds (821, 0, 290, 54);
    shiftCell->caption = makeCaption (*shiftCell, "Voice_Sample_Param_Name_Shift", { 0, 0, 100, 54 },
                                      juce::Justification::centredRight);
    // The label texts and x positions match, in order, the shift values in buttonClicked (-12, -1,
    // +1, +12). Each 42-pixel button starts 46 pixels after the previous one, leaving a 4-pixel
    // gap.
    const std::pair<const char*, int> shifts[] = { { "-12", 104 }, { "-1", 150 }, { "+1", 196 }, { "+12", 242 } };
    const auto face = boxPicture (42, 32, juce::Colour (0xFF262626));
    // Pressed face: the green at alpha 0x80.
    const auto pressed = boxPicture (42, 32, juce::Colour (greenColour).withAlpha ((juce::uint8) 0x80));
    for (size_t i = 0; i < shiftCell->buttons.size(); ++i)
    {
        auto& button = shiftCell->buttons[i];
        button = std::make_unique<CustomImageButton>();
        setPicture (*button, face, pressed);
        button->setText (shifts[i].first);
        button->setFont (juce::Font (captionHeight));
        button->setTextColour (captionColour);
        button->setJustification (juce::Justification::centred);
        button->setBounds (shifts[i].second, 11, 42, 32);
        button->addListener (this);
        shiftCell->addAndMakeVisible (*button);
    }
    registerCell (*shiftCell, true, true, true);

    groupCell = std::make_unique<Cell>();
    // This cell covers x 400 to 632, where the switches also stand. It is registered with normal
    // false and drumKit true, the reverse of the switches' flags.
    groupCell->setBounds (400, 0, 232, 54);
    groupCell->caption = makeCaption (*groupCell, "Voice_Sample_Param_Name_DrumExclusiveGroup", { 0, 0, 120, 54 },
                                      juce::Justification::centredRight);
    groupCell->background = std::make_unique<CustomImageButton>();
    setPicture (*groupCell->background, velocityField, velocityField);
    // Like the note range field, the picture lets clicks through to the combo box above it.
    groupCell->background->setInterceptsMouseClicks (false, false);
    groupCell->background->setBounds (130, 11, 102, 32);
    groupCell->addAndMakeVisible (*groupCell->background);
    groupCell->box = std::make_unique<CustomComboBox>();
    groupCell->box->setEditableText (false);
    groupCell->box->setJustificationType (juce::Justification::centred);
    groupCell->box->setTextColour (captionColour);
    groupCell->box->setFont (juce::Font (captionHeight));
    groupCell->box->openTextColour = juce::Colour (accentColour);
    groupCell->box->setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    groupCell->box->setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    groupCell->box->addItem (t ("Voice_Sample_Param_Name_DrumExclusiveGroup_None"), 1);
    groupCell->box->addItemKey ("Voice_Sample_Param_Name_DrumExclusiveGroup_None", 1);
    // Item 1 is "none", and group n gets item n + 1 because JUCE item IDs must be non-zero. So the
    // stored group is always the ID minus 1: ID 3 means group 2.
    for (int group = 1; group <= 8; ++group)
        groupCell->box->addItem (juce::String (group), group + 1);
    groupCell->box->setTooltip (t ("Voice_Sample_Param_Hint_DrumExclusiveGroup"));
    groupCell->box->setTooltipKey ("Voice_Sample_Param_Hint_DrumExclusiveGroup");
    groupCell->box->setBounds (130, 11, 102, 32);
    groupCell->box->addListener (this);
    groupCell->addAndMakeVisible (*groupCell->box);
    registerCell (*groupCell, false, true, true);

    // The sliders fill the height below the 54-pixel header; a page shorter than the header gives
    // them 0.
    const int sliderHeight = juce::jmax (0, h - 54);
    volumeCell = makeSliderCell ({ 0, 54, 140, sliderHeight }, "Voice_Sample_Param_Name_Volume", volumeKind, 0, 127,
                                 "Voice_Sample_Param_Hint_Volume", nullptr);
    panCell = makeSliderCell ({ 140, 54, 140, sliderHeight }, "Voice_Sample_Param_Name_Pan", panKind, -64, 64,
                              "Voice_Sample_Param_Hint_Pan", nullptr);
    delayCell = makeSliderCell ({ 280, 54, 140, sliderHeight }, "Voice_Sample_Param_Name_DelayTime", noteOnDelayKind, 0,
                                127, "Voice_Sample_Param_Hint_DelayTime", "_sliderWavePlayDelayTime");
    // Reverb and chorus take the last two 140-pixel columns, at w - 280 and w - 140.
    reverbCell = makeSliderCell ({ w - 280, 54, 140, sliderHeight }, "Voice_Sample_Param_Name_Reverb", reverbKind, 0, 127,
                                 "Voice_Sample_Param_Hint_Reverb", "_sliderReverb");
    chorusCell = makeSliderCell ({ w - 140, 54, 140, sliderHeight }, "Voice_Sample_Param_Name_Chorus", chorusKind, 0, 127,
                                 "Voice_Sample_Param_Hint_Chorus", "_sliderChorus");

    delayHintCell = std::make_unique<HintCell>();
    // The hint sits in the bottom 40 pixels under the reverb and chorus columns.
    delayHintCell->setBounds (w - 280, h - 40, 280, 40);
    delayHintCell->label = makeCaption (*delayHintCell, "Voice_Effect_Delay_Hint", { 0, 0, 280, 40 },
                                        juce::Justification::centred);
    delayHintCell->label->setTextColour (accentColour);
    registerCell (*delayHintCell, true, true, true);

    // With no split selected these write nothing.
    for (auto* cell : { volumeCell.get(), panCell.get(), delayCell.get(), reverbCell.get(), chorusCell.get() })
        cell->slider->setValue (cell == volumeCell.get() ? 1 : 0, true);
}

VoiceEditSampleBasicLayer::SliderCell* VoiceEditSampleBasicLayer::getSliderCell (int kind) const
{
    // Maps a slider kind to its cell; any other kind gives null.
    switch (kind)
    {
        case volumeKind: return volumeCell.get();
        case panKind: return panCell.get();
        case reverbKind: return reverbCell.get();
        case chorusKind: return chorusCell.get();
        case noteOnDelayKind: return delayCell.get();
        default: return nullptr;
    }
}

// --- Loading ---------------------------------------------------------------------------------------------

void VoiceEditSampleBasicLayer::refreshControl (juce::Component* component)
{
    // Null asks for nothing. The voice-wide cells (repeat, G9, group) read the voice and return
    // before the current split is needed.
    if (component == nullptr)
        return;
    const bool kit = voice->isDrumKit != 0;
    if (component == repeatCell.get())
    {
        const auto splits = voice->currentSplits();
        // Repeat is read from the voice's current split set and shows off when there is none.
        repeatCell->show (splits != nullptr && splits->repeat != 0);
        return;
    }
    if (component == g9Cell.get())
    {
        // G9 reads bit 0 of the voice's common byte 65.
        g9Cell->show ((voice->common[65] & 1) != 0);
        return;
    }
    if (component == groupCell.get())
    {
        const auto& key = voice->drumNotes[(size_t) voice->selectedDrumNote];
        // The box is set only in a drum kit with a key at the selected drum note; otherwise it
        // keeps what it showed. dontSendNotification keeps comboBoxChanged from writing the value
        // back.
        if (kit && key != nullptr)
            groupCell->box->setSelectedId (key->exclusiveGroup + 1, juce::dontSendNotification);
        return;
    }

    const auto current = getCurrentSplit();
    if (current == nullptr || current->split == nullptr)
    {
        showNoSplit (component);
        return;
    }
    const auto& split = *current->split;
    // Shows the low and high key names joined by "~".
    if (component == noteRangeCell.get())
        noteRangeCell->value->setText (juce::String (noteNumberToName (split.keyLow())) + "~"
                                           + juce::String (noteNumberToName (split.keyHigh())),
                                       juce::dontSendNotification);
    else if (component == velocityRangeCell.get())
    {
        velocityRangeCell->button->setText (rangeText (split.velocityLow(), split.velocityHigh()));
        // A velocity popover left open would keep editing after the selection changed, so a
        // refresh closes it.
        closeRangePopover();
    }
    else if (component == fullVelocityCell.get())
        fullVelocityCell->show (split.fullVelocity() == 127);
    else if (component == keyOffCell.get())
        keyOffCell->show (split.isKeyOff());
    else if (auto* slider = dynamic_cast<SliderCell*> (component))
    {
        // Level, sends and delay are masked to 7 bits, so a byte of 0x85 shows as 5. Pan is passed
        // unmasked to fit its -64 to 64 range.
        const int value = slider->kind == volumeKind        ? split.level() & 0x7F
                          : slider->kind == panKind         ? split.pan()
                          : slider->kind == reverbKind      ? split.reverbSend() & 0x7F
                          : slider->kind == chorusKind      ? split.chorusSend() & 0x7F
                                                            : split.noteOnDelay() & 0x7F;
        slider->slider->setValue (value, false);
    }
}

// With no split current the split's cells show no value, not what they
// showed for the split, or the document, shown before: an edit now changes
// nothing, and the greyed cells must not pass another document's values off
// as this one's.
void VoiceEditSampleBasicLayer::showNoSplit (juce::Component* component)
{
    if (component == noteRangeCell.get())
        noteRangeCell->value->setText ({}, juce::dontSendNotification);
    else if (component == velocityRangeCell.get())
    {
        velocityRangeCell->button->setText ({});
        closeRangePopover();
    }
    else if (component == fullVelocityCell.get())
        fullVelocityCell->showNone();
    else if (component == keyOffCell.get())
        keyOffCell->showNone();
    else if (auto* slider = dynamic_cast<SliderCell*> (component))
        slider->slider->clearValue();
}

void VoiceEditSampleBasicLayer::closeRangePopover()
{
    // Only a popover opened for the velocity cell is closed. Clearing rangePopoverCell also stops
    // rangeChanged from writing.
    if (rangePopover != nullptr && rangePopoverCell == velocityRangeCell.get())
    {
        rangePopover.reset();
        rangePopoverCell = nullptr;
    }
}

// --- Edits ------------------------------------------------------------------------------------------------

void VoiceEditSampleBasicLayer::buttonClicked (juce::Button* button)
{
    // G9, repeat and shift act on the voice without a selection, so they are handled before the
    // empty-selection check below.
    if (button == nullptr)
        return;
    if (button == g9Cell->on.get() || button == g9Cell->off.get())
    {
        // The visible `off` button means the switch was off, so clicking it switches on. For
        // example, 0x06 becomes (0x06 & ~1) | 1 = 0x07 and keeps its other bits.
        const bool on = button == g9Cell->off.get();
        voice->common[65] = (uint8_t) ((voice->common[65] & ~1) | (on ? 1 : 0));
        refreshControl (g9Cell.get());
        // The keyboard marks its special key and the preview gets the new common bytes.
        samplePage.getKeyboard().setSpecialKeyMark (on);
        applyCommonToPreview (voice->common);
        return;
    }
    if (button == repeatCell->on.get() || button == repeatCell->off.get())
    {
        if (const auto splits = voice->currentSplits())
            splits->repeat = button == repeatCell->off.get() ? 1 : 0;
        refreshControl (repeatCell.get());
        commitVoiceToBuffer (voice);
        return;
    }
    const int shifts[] = { -12, -1, 1, 12 };
    for (size_t i = 0; i < shiftCell->buttons.size(); ++i)
        if (button == shiftCell->buttons[i].get())
        {
            // A drum kit shifts its drum notes, and a normal voice shifts its splits, both through
            // the sample page.
            if (voice->isDrumKit != 0)
                samplePage.transposeDrumNotes (shifts[i]);
            else
                samplePage.transposeSplits (shifts[i]);
            return;
        }

    const auto selected = getSelectedSplits();
    const auto current = getCurrentSplit();
    // Velocity range, key-off and full velocity change only selected splits; with none selected,
    // their clicks do nothing.
    if (selected.empty())
        return;
    if (button == velocityRangeCell->button.get())
    {
        if (current != nullptr && current->split != nullptr)
        {
            rangePopoverCell = velocityRangeCell.get();
            // The popover starts from the current split's range, but rangeChanged writes the
            // result to every selected split.
            showRangePopover (*button, current->split->velocityLow(), current->split->velocityHigh());
        }
    }
    else if (button == keyOffCell->on.get() || button == keyOffCell->off.get())
    {
        const bool on = button == keyOffCell->off.get();
        // Each selected bar is recoloured from its new key-off flag.
        for (const auto& bar : selected)
        {
            bar->split->setKeyOffFlag (on);
            bar->refreshColour();
        }
        refreshControl (keyOffCell.get());
        // A key-off split holds no sustain: its level is pinned at 0.
        if (on)
            for (const auto& bar : selected)
                bar->split->setEgLevel (2, 3, 0);
        // Reloaded in both directions, so the volume page shows the envelope after the change.
        if (auto* volumePage = samplePage.getVolumePage())
            volumePage->loadEnvelopePoints();
        commitVoiceToBuffer (voice);
    }
    else if (button == fullVelocityCell->on.get() || button == fullVelocityCell->off.get())
    {
        for (const auto& bar : selected)
            bar->split->setBasicToggle (button == fullVelocityCell->off.get() ? 127 : 0);
        refreshControl (fullVelocityCell.get());
        commitVoiceToBuffer (voice);
    }
}

void VoiceEditSampleBasicLayer::showRangePopover (juce::Button& button, int low, int high)
{
    // Without a parent there is nowhere to show the popover, so nothing happens. Any earlier
    // popover is destroyed first, so only one exists at a time.
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;
    rangePopover.reset();
    rangePopover = std::make_unique<VoicePopoverTwoValSlider> (parent);
    rangePopover->setBounds (parent->getLocalBounds());
    // The anchor is the button's centre in parent coordinates: a button at (85, 11, 102, 32) has
    // its centre at (136, 27) in its cell, before the translation.
    const auto centre = parent->getLocalPoint (&button, button.getLocalBounds().getCentre());
    rangePopover->anchorX = centre.x;
    rangePopover->anchorY = centre.y;
    rangePopover->setRange (low, high);
    rangePopover->bubblePicture = getEmbeddedPicture (PopoverPictures::Bubble);
    rangePopover->panelPicture = getEmbeddedPicture (PopoverPictures::Panel);
    rangePopover->bubbleFontHeight = 18;
    rangePopover->delegate = this;
    // buildControls runs after the range, pictures and delegate are set.
    rangePopover->buildControls();
    parent->addAndMakeVisible (*rangePopover);
    rangePopover->toFront (false);
}

void VoiceEditSampleBasicLayer::rangeChanged (int low, int high)
{
    const auto selected = getSelectedSplits();
    // Writes only while the popover belongs to the velocity cell. Each change goes to every
    // selected split and is committed at once.
    if (selected.empty() || rangePopoverCell != velocityRangeCell.get())
        return;
    for (const auto& bar : selected)
    {
        bar->split->setVelocityLow (low);
        bar->split->setVelocityHigh (high);
    }
    commitVoiceToBuffer (voice);
}

void VoiceEditSampleBasicLayer::popoverClosed()
{
    // The cell is refreshed while rangePopoverCell still names it, so it shows the final range;
    // then the popover is released and unlinked.
    refreshControl (rangePopoverCell);
    rangePopover.reset();
    rangePopoverCell = nullptr;
}

void VoiceEditSampleBasicLayer::comboBoxChanged (juce::ComboBox* box)
{
    // Reacts only to the group box, and only in a drum kit.
    if (groupCell == nullptr || box != groupCell->box.get() || voice->isDrumKit == 0)
        return;
    const int id = box->getSelectedId();
    auto& key = voice->drumNotes[(size_t) voice->selectedDrumNote];
    // ID 0 means nothing is selected; with no key at the selected drum note there is nothing to
    // write.
    if (id <= 0 || key == nullptr)
        return;
    key->exclusiveGroup = (uint8_t) (id - 1);
    // The keyboard marks the drum note with its new group number.
    samplePage.getKeyboard().setNoteMark (voice->selectedDrumNote, (juce::uint8) (id - 1));
}

// --- Drawing ---------------------------------------------------------------------------------------------

void VoiceEditSampleBasicLayer::paint (juce::Graphics& g)
{
    // The base paint draws first; the lines go on top.
    VoiceEditSampleSubLayer::paint (g);
    const int w = getWidth(), h = getHeight();
    g.setColour (juce::Colour (lineColour));
    // A top border and the line under the header.
    g.fillRect (0, 0, w, 1);
    g.fillRect (0, 54, w, 1);
    if (h > 54)
        for (int x : { 140, 280, 420, w - 280 })
            g.fillRect (x, 54, 1, h - 54);
}
