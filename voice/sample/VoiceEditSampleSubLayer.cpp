/*
 * Provides the shared base of the sample sub-pages. Factory methods build each cell and register
 * it in lists: all, normal voice, drum kit, single-split and split-bound. The refresh cycle walks
 * those lists, calling the derived refreshControl and updateEnabledCells. Edit helpers write to
 * every selected split and then commit the voice, or send a reverb or chorus level. The base also
 * runs the envelope and LFO editors, the value popover, the note window and the hint text. The
 * derived constructor sets envelopeIndex and the switch pointers; buildPage follows, and only then
 * the refreshes.
 */
#include "voice/sample/VoiceEditSampleSubLayer.h"

#include "controls/ControlPictures.h"
#include "controls/MessageBoxes.h"
#include "shared/LanguageManager.h"
#include "voice/model/VoiceManager.h"

#include <cmath>

namespace
{
// The five envelope points in editor order. Index i addresses egTime and egLevel, index 3 is
// sustain and 4 is release, and each key forms the name, hint and mark translation keys.
constexpr int pointCount = 5;
const char* const pointKeys[pointCount] = { "EgHold", "EgAttack", "EgDecay", "EgSustain", "EgRelease" };

constexpr juce::uint32 captionColour = 0xFF909090;
constexpr juce::uint32 accentColour = 0xFFBC3D59;
constexpr juce::uint32 lineColour = 0xFF3E3E3E;
// Font height shared by captions, value buttons, switches and combo text.
constexpr float captionHeight = 18.0f;

juce::String t (const juce::String& key) { return LanguageManager::getInstance()->translate (key.toStdString()); }

void setPicture (juce::ImageButton& button, const juce::Image& picture)
{
    // The same picture is used for the normal, over and down states, so the button's look never
    // changes on hover or press. The button also keeps the bounds set on it.
    button.setImages (false, false, true, picture, 1.0f, {}, picture, 1.0f, {}, picture, 1.0f, {});
}

// A dark box of that size, with a chevron at the right for a combo's face.
juce::Image darkField (int width, int height, bool chevron)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    // The half-pixel inset puts the one-pixel outline on pixel centres inside the image, so it is
    // not clipped.
    const auto box = juce::Rectangle<float> (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f);
    g.setColour (juce::Colour (0xFF262626));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (juce::Colour (lineColour));
    g.drawRoundedRectangle (box, 3.0f, 1.0f);
    if (chevron)
    {
        juce::Path path;
        // The chevron is 10 wide and 6 high, ending 6 pixels from the right and centred
        // vertically. On a 144 x 30 face it spans x 128 to 138 and y 12 to 18.
        const float x = (float) width - 16.0f, y = (float) height / 2.0f - 3.0f;
        path.addTriangle (x, y, x + 10.0f, y, x + 5.0f, y + 6.0f);
        g.setColour (juce::Colour (captionColour));
        g.fillPath (path);
    }
    return image;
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
} // namespace

// The voice is captured at construction, and every edit and commit goes to that voice.
VoiceEditSampleSubLayer::VoiceEditSampleSubLayer (SampleSubLayerOwner& page)
    : voice (getCurrentVoice()), languageManager (LanguageManager::getInstance()), samplePage (page)
{
}

VoiceEditSampleSubLayer::~VoiceEditSampleSubLayer()
{
    // The popover goes first because it holds a delegate pointer. Each editor is then destroyed
    // before the cell that parents it.
    valuePopover.reset();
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
    // The flags are inverted for two lists: multiSplit false puts a cell in singleSplitControls,
    // and voiceWide false puts it in splitBoundControls. Every factory here passes false for
    // voiceWide.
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
    // Only split-bound cells reload when the split changes.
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
    // A full reload reloads every cell, then rebuilds visibility, which in turn recomputes
    // enablement.
    for (auto* cell : allControls)
        refreshControl (cell);
    updateVisibility();
}

void VoiceEditSampleSubLayer::updateVisibility()
{
    // Everything is hidden, then the list for the voice's kind is shown. The factories here add
    // each cell to both lists, so their cells show for either kind.
    for (auto* cell : allControls)
        cell->setVisible (false);
    for (auto* cell : voice->isDrumKit != 0 ? drumKitControls : normalVoiceControls)
        cell->setVisible (true);
    updateEnabledCells();
}

void VoiceEditSampleSubLayer::updateEnabledCells()
{
    // Enablement is rebuilt from all enabled. Without a current split, every split-bound cell is
    // disabled. With two or more selected splits, only the single-split ones are disabled.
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
    // Reads the value a kind edits, for comparison with the new one; unknown kinds read 0.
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
    // Unknown kinds leave before any write, so nothing is committed.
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
    // Reverb and chorus sends their level on its own; every other kind commits the whole voice.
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
    // Written to this page's slot on every selected split, then drawn in the LFO editor so the
    // shown curve matches.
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
    // isAmplitudeEnvelope comes from the derived page, and only the amplitude envelope pins or
    // links points.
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
        // Time keeps the low 7 bits (0 to 127), so 133 reads as 5. Level is read signed, so 255
        // reads as -1.
        p.time = split.egTime (envelopeIndex, i) & 0x7F;
        p.level = (int) (int8_t) split.egLevel (envelopeIndex, i);
        const bool sustain = i == 3, release = i == 4;
        // On the amplitude envelope, the release level is always pinned, and the sustain level is
        // pinned while the split is key-off.
        p.levelPinned = amplitude && (release || (sustain && split.isKeyOff()));
        // Group 0 ties sustain and release together on drum-kit amplitude envelopes; -1 leaves a
        // point unlinked.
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
    // The third point has no captions, and its value also keeps only 7 bits.
    points[2] = LfoPointInfo (2, "", "", "", split.lfoByte6 (envelopeIndex) & 0x7F);
    lfoEditor->setPoints (points, split.lfoWave (envelopeIndex));
}

// The changed index and values are ignored. Every point is rewritten on every selected split.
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
    // Only delay and fade-in are written back; point 2 is never stored from the editor.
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

// --- Cells of the Pitch, Filter and Volume pages -------------------------------------------------------

juce::Image VoiceEditSampleSubLayer::curveItem (int width, const std::function<float (float)>& f)
{
    // f is sampled at 65 positions from 0 to 1 and clamped to 0 to 1, with 1 drawn at the top.
    // With width 82, x = 0.5 lands at 41 and f = 1 lands at y 3.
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

juce::Array<juce::Image> VoiceEditSampleSubLayer::waveItems()
{
    // Each wave as the LFO editor draws its wave segment, so that a picture
    // chosen is the curve then shown (the random one drawn from a fixed seed).
    juce::Array<juce::Image> items;
    // Waves 0 to 4. Seeding with the wave number makes the random wave's picture the same on every
    // call. Shape y is not flipped, unlike curveItem.
    for (int wave = 0; wave < 5; ++wave)
    {
        juce::Random random (wave);
        const auto shape = PointEditorLfoComponent::waveShapeOf (wave, random);
        juce::Image image (juce::Image::ARGB, 82, 22, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xFF262626));
        juce::Path path;
        const float left = 6.0f, right = 76.0f, top = 3.0f, bottom = 19.0f;
        for (int i = 0; i < shape.size(); ++i)
        {
            const juce::Point<float> p (left + (float) shape[i].x * (right - left), top + (float) shape[i].y * (bottom - top));
            if (i == 0)
                path.startNewSubPath (p);
            else
                path.lineTo (p);
        }
        g.setColour (juce::Colour (captionColour));
        g.strokePath (path, juce::PathStrokeType (1.5f));
        items.add (image);
    }
    return items;
}

std::unique_ptr<VoiceEditSampleSubLayer::Cell>
VoiceEditSampleSubLayer::makeCaptionedCell (juce::Rectangle<int> bounds, const char* captionKey,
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

std::unique_ptr<VoiceEditSampleSubLayer::Cell>
VoiceEditSampleSubLayer::makeValueCell (juce::Rectangle<int> bounds, const char* captionKey,
                                        juce::Rectangle<int> captionBounds, bool centred, juce::Point<int> buttonAt,
                                        const char* hintKey, juce::Button::Listener* listener, bool multiSplit,
                                        int buttonWidth)
{
    auto cell = makeCaptionedCell (bounds, captionKey, captionBounds, centred);
    // Width 40 uses the embedded field picture, and any other width draws a 30-high dark field.
    // The button takes the picture's size, so buttonAt only places it.
    const auto picture = buttonWidth == 40 ? getEmbeddedPicture (PointEditorPictures::ValueField)
                                           : darkField (buttonWidth, 30, false);
    cell->button = std::make_unique<CustomImageButton>();
    setPicture (*cell->button, picture);
    cell->button->setFont (juce::Font (captionHeight));
    cell->button->setTextColour (captionColour);
    cell->button->setJustification (juce::Justification::centred);
    cell->button->setTooltip (t (hintKey));
    cell->button->setTooltipKey (hintKey);
    cell->button->setBounds (buttonAt.x, buttonAt.y, picture.getWidth(), picture.getHeight());
    cell->button->addListener (listener);
    cell->addAndMakeVisible (*cell->button);
    // Value cells count for both voice kinds and are always split-bound; multiSplit decides
    // whether a multiple selection disables them.
    addControl (cell.get(), true, true, multiSplit, false);
    addAndMakeVisible (*cell);
    return cell;
}

std::unique_ptr<VoiceEditSampleSubLayer::Cell>
VoiceEditSampleSubLayer::makeComboCell (juce::Rectangle<int> bounds, const char* captionKey,
                                        juce::Rectangle<int> captionBounds, bool centred,
                                        const juce::Array<juce::Image>& pictures, juce::Point<int> comboAt,
                                        const char* hintKey, CustomImageComboBoxDelegate* delegate)
{
    auto cell = makeCaptionedCell (bounds, captionKey, captionBounds, centred);
    // Every combo face is 144 x 30 whatever the cell's size.
    const auto face = darkField (144, 30, true);
    cell->combo = std::make_unique<CustomImageComboBox> (delegate);
    cell->combo->setItems (face, pictures, hintKey, juce::Colour (accentColour));
    cell->combo->setBounds (comboAt.x, comboAt.y, face.getWidth(), face.getHeight());
    cell->addAndMakeVisible (*cell->combo);
    addControl (cell.get(), true, true, true, false);
    addAndMakeVisible (*cell);
    return cell;
}

std::unique_ptr<VoiceEditSampleSubLayer::Cell>
VoiceEditSampleSubLayer::makeTextComboCell (juce::Rectangle<int> bounds, const char* captionKey,
                                            juce::Rectangle<int> captionBounds, bool centred, juce::Point<int> comboAt,
                                            std::initializer_list<std::pair<const char*, int>> items,
                                            const char* hintKey, juce::ComboBox::Listener* listener)
{
    auto cell = makeCaptionedCell (bounds, captionKey, captionBounds, centred);
    const auto face = darkField (144, 30, true);
    const juce::Rectangle<int> at (comboAt.x, comboAt.y, face.getWidth(), face.getHeight());
    cell->background = std::make_unique<CustomImageButton>();
    setPicture (*cell->background, face);
    // The combo box is made transparent and laid over this picture. The picture ignores the mouse
    // so clicks reach the box.
    cell->background->setInterceptsMouseClicks (false, false);
    cell->background->setBounds (at);
    cell->addAndMakeVisible (*cell->background);
    cell->box = std::make_unique<CustomComboBox>();
    cell->box->setEditableText (false);
    cell->box->setJustificationType (juce::Justification::centred);
    cell->box->setTextColour (captionColour);
    cell->box->setFont (juce::Font (captionHeight));
    cell->box->openTextColour = juce::Colour (accentColour);
    cell->box->setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    cell->box->setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    // Each id is kept as the item's id; JUCE combo ids must be nonzero.
    for (const auto& [key, id] : items)
    {
        cell->box->addItem (t (key), id);
        cell->box->addItemKey (key, id);
    }
    cell->box->setTooltip (t (hintKey));
    cell->box->setTooltipKey (hintKey);
    cell->box->setBounds (at);
    cell->box->addListener (listener);
    cell->addAndMakeVisible (*cell->box);
    addControl (cell.get(), true, true, true, false);
    addAndMakeVisible (*cell);
    return cell;
}

std::unique_ptr<VoiceEditSampleSubLayer::SwitchCell>
VoiceEditSampleSubLayer::makeSwitchCell (juce::Rectangle<int> bounds, const char* textKey, const char* hintKey,
                                         juce::Button::Listener* listener)
{
    auto cell = std::make_unique<SwitchCell>();
    cell->setBounds (bounds);
    // Both buttons share the same bounds and listener. The on picture is filled and the off
    // picture outlined, and one is shown at a time.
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
        button->addListener (listener);
        cell->addChildComponent (*button);
        (isOn ? cell->on : cell->off) = std::move (button);
    }
    // The off picture shows until the derived page loads the real switch state.
    cell->off->setVisible (true);
    addControl (cell.get(), true, true, true, false);
    addAndMakeVisible (*cell);
    return cell;
}

void VoiceEditSampleSubLayer::makeEnvelopeCell (int lowestLevel)
{
    envelopeCell = std::make_unique<juce::Component>();
    // Both envelope editors share these fixed bounds, left of the 536 separator.
    envelopeCell->setBounds (65, 104, 470, 285);
    envelopeEditor = std::make_unique<PointEditorComponent> (lowestLevel);
    envelopeEditor->setBounds (envelopeCell->getLocalBounds());
    envelopeEditor->setDelegate (this);
    envelopeCell->addAndMakeVisible (*envelopeEditor);
    addControl (envelopeCell.get(), true, true, true, false);
    addAndMakeVisible (*envelopeCell);
}

void VoiceEditSampleSubLayer::makeLfoCell()
{
    lfoCell = std::make_unique<juce::Component>();
    // Starts at x 536 and is 338 wide, ending at 874. It reaches from y 204 to the layer's bottom,
    // or has height 0 when the layer is shorter.
    lfoCell->setBounds (536, 204, 338, juce::jmax (0, getHeight() - 204));
    lfoEditor = std::make_unique<PointEditorLfoComponent>();
    lfoEditor->setBounds (lfoCell->getLocalBounds());
    lfoEditor->setDelegate (this);
    lfoCell->addAndMakeVisible (*lfoEditor);
    addControl (lfoCell.get(), true, true, true, false);
    addAndMakeVisible (*lfoCell);
}

// --- Popovers, the note window and the hints --------------------------------------------------------------

VoicePopoverSlider* VoiceEditSampleSubLayer::preparePopover (juce::Button& button, VoicePopoverSliderDelegate* delegate)
{
    // Without a parent no popover is made, and null tells the caller to skip setting the range and
    // showing.
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return nullptr;
    // Any earlier popover is destroyed before popoverCell changes, so at most one is open.
    valuePopover.reset();
    // Null when the button's parent is not a Cell.
    popoverCell = dynamic_cast<Cell*> (button.getParentComponent());
    valuePopover = std::make_unique<VoicePopoverSlider> (parent);
    valuePopover->setBounds (parent->getLocalBounds());
    // The bubble is anchored at the button's centre in the parent's coordinates.
    const auto centre = parent->getLocalPoint (&button, button.getLocalBounds().getCentre());
    valuePopover->anchorX = centre.x;
    valuePopover->anchorY = centre.y;
    valuePopover->bubblePicture = getEmbeddedPicture (PopoverPictures::Bubble);
    valuePopover->panelPicture = getEmbeddedPicture (PopoverPictures::Panel);
    valuePopover->bubbleFontHeight = 18;
    valuePopover->delegate = delegate;
    return valuePopover.get();
}

void VoiceEditSampleSubLayer::showPopover()
{
    auto* parent = getParentComponent();
    if (valuePopover == nullptr || parent == nullptr)
        return;
    // The controls are built only here, after openValuePopover has set the range, so the order is
    // prepare, setRange, show.
    valuePopover->buildControls();
    parent->addAndMakeVisible (*valuePopover);
    valuePopover->toFront (false);
}

void VoiceEditSampleSubLayer::openValuePopover (juce::Button& button, int minimum, int maximum, int value,
                                                VoicePopoverSliderDelegate* delegate)
{
    if (auto* popover = preparePopover (button, delegate))
    {
        popover->setRange (minimum, maximum, value);
        showPopover();
    }
}

void VoiceEditSampleSubLayer::closePopoverOf (Cell* cell)
{
    // Only the popover opened from this cell is closed; another cell's popover stays open.
    if (valuePopover != nullptr && popoverCell == cell)
    {
        valuePopover.reset();
        popoverCell = nullptr;
    }
}

void VoiceEditSampleSubLayer::showNoteSelect (int note, NoteSelectDelegate* delegate)
{
    auto* window = new KeyboardNoteSelectWindow (this);
    window->setNote (note);
    window->delegate = delegate;
    // Without a main window to show it over, the dialog deletes the window.
    juce::Component::SafePointer<KeyboardNoteSelectWindow> shown (window);
    showOverlayDialog (window, false, {}, juce::Justification::centred, false);
    // The note name is shown after the dialog is up, and only if the window still exists.
    if (shown != nullptr)
        shown->showNoteName();
}

void VoiceEditSampleSubLayer::showLfoWave (Cell& cell, const SplitGroup& split) const
{
    const int wave = split.lfoWave (envelopeIndex);
    // A wave number past the item count, such as 7 with five items, leaves the selection as it
    // was.
    if (wave < cell.combo->getNumItems())
        cell.combo->setSelectedIndex (wave, false);
}

bool VoiceEditSampleSubLayer::currentSplitHas (bool (SplitGroup::*flag)() const) const
{
    const auto current = getCurrentSplit();
    // False without a current split. Otherwise the given flag method is called on it.
    return current != nullptr && current->split != nullptr && ((*current->split).*flag)();
}

void VoiceEditSampleSubLayer::updateEnvelopeEditorVisibility()
{
    // A page without an envelope switch leaves the editor as it is. The repaint still runs so the
    // hints update.
    if (envelopeEditor != nullptr && envelopeSwitch != nullptr)
        envelopeEditor->setVisible (currentSplitHas (envelopeSwitch));
    repaint();
}

void VoiceEditSampleSubLayer::updateLfoEditorVisibility()
{
    if (lfoEditor != nullptr && lfoSwitch != nullptr)
        lfoEditor->setVisible (currentSplitHas (lfoSwitch));
    repaint();
}

void VoiceEditSampleSubLayer::updateLfoTypeVisibility()
{
    if (lfoWaveCell != nullptr && lfoSwitch != nullptr)
        lfoWaveCell->setVisible (currentSplitHas (lfoSwitch));
}

void VoiceEditSampleSubLayer::updateLfoSpeedVisibility()
{
    if (lfoSpeedCell != nullptr && lfoSwitch != nullptr)
        lfoSpeedCell->setVisible (currentSplitHas (lfoSwitch));
}

void VoiceEditSampleSubLayer::updateBlockVisibility()
{
    updateEnvelopeEditorVisibility();
    updateLfoEditorVisibility();
    updateLfoTypeVisibility();
    updateLfoSpeedVisibility();
    repaint();
}

void VoiceEditSampleSubLayer::paintBlockHints (juce::Graphics& g, bool envelopeHidden, bool lfoHidden, bool dimmed)
{
    // Vertically centres a 160-high hint in the area below the top row. For a height of 414, y =
    // 100 + 54 = 154.
    const int y = (int) ((getHeight() - 214) * 0.5 + 54);
    g.setFont (juce::Font (22.0f));
    g.setColour (juce::Colour (accentColour).withAlpha (dimmed ? 0.5f : 1.0f));
    const auto hint = t ("Voice_Block_Not_On_Hint");
    if (envelopeHidden)
        g.drawFittedText (hint, { 118, y, 300, 160 }, juce::Justification::centred, 5);
    if (lfoHidden)
        g.drawFittedText (hint, { 555, y, 300, 160 }, juce::Justification::centred, 5);
}
