/*
 * Holds the machinery the Common pages share. It creates and owns their controls, draws the field,
 * switch and radio pictures in code, and runs the value-button editing cycle. A click on a value
 * button finds the button in byteControls and opens a popover over the page with the byte's value
 * list and stored value. The subclass's popoverValueChanged then writes the byte, and
 * popoverClosed refreshes the caption and drops the popover. Refreshing goes through selectExact
 * and refreshByteControls, which never notify, so reading the block never writes it back. At most
 * one popover and one edited button exist at a time.
 */
#include "voice/editor/VoiceEditCommonPage.h"

#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"
#include "shared/LanguageManager.h"
#include "voice/model/VoiceParameterDefinitions.h"
#include "voice/sample/VoicePageControls.h"

namespace
{
constexpr juce::uint32 fieldColour = 0xFF262626;
constexpr juce::uint32 lineColour = 0xFF3E3E3E;
constexpr juce::uint32 bandColour = 0xFF151515;
constexpr juce::uint32 highlightColour = 0xFFBC3D59;
constexpr float fontHeight = 18.0f;
} // namespace

// --- Pictures --------------------------------------------------------------------------------

juce::Image commonFieldPicture (int width, int height, bool down)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    // Inset by half a pixel so the 1-pixel border falls on whole pixels and the rounded box stays
    // inside the image.
    const auto box = juce::Rectangle<float> (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f);
    g.setColour (juce::Colour (fieldColour));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (juce::Colour (down ? voiceAccentColour : lineColour));
    g.drawRoundedRectangle (box, 3.0f, 1.0f);
    return image;
}

juce::Image commonSwitchPicture (bool on)
{
    juce::Image image (juce::Image::ARGB, 36, 30, true);
    juce::Graphics g (image);
    // The track is 34 x 18 at y 6 inside the 36 x 30 image. The 14-pixel knob sits at x 3 when off
    // and x 19 when on, 2 pixels from either end of the track.
    const auto track = juce::Rectangle<float> (1.0f, 6.0f, 34.0f, 18.0f);
    g.setColour (juce::Colour (on ? voiceAccentColour : fieldColour));
    g.fillRoundedRectangle (track, 9.0f);
    g.setColour (juce::Colour (lineColour));
    g.drawRoundedRectangle (track, 9.0f, 1.0f);
    g.setColour (juce::Colour (on ? 0xFFFFFFFF : voiceCaptionColour));
    g.fillEllipse (on ? 19.0f : 3.0f, 8.0f, 14.0f, 14.0f);
    return image;
}

juce::Image commonRadioPicture (bool on)
{
    juce::Image image (juce::Image::ARGB, 22, 22, true);
    juce::Graphics g (image);
    g.setColour (juce::Colour (fieldColour));
    g.fillEllipse (1.0f, 1.0f, 20.0f, 20.0f);
    g.setColour (juce::Colour (on ? voiceAccentColour : voiceCaptionColour));
    g.drawEllipse (1.0f, 1.0f, 20.0f, 20.0f, 1.5f);
    // The filled dot spans 6 to 16, centred in the ring that spans 1 to 21.
    if (on)
        g.fillEllipse (6.0f, 6.0f, 10.0f, 10.0f);
    return image;
}

void setCommonPictures (juce::ImageButton& button, const juce::Image& normal, const juce::Image& down)
{
    // The hover image is the normal one, so hovering changes nothing; only the down image differs.
    // Images keep their aspect and are not resized to the button.
    button.setImages (false, false, true, normal, 1.0f, {}, normal, 1.0f, {}, down, 1.0f, {});
}

// --- The page --------------------------------------------------------------------------------

VoiceEditCommonPage::VoiceEditCommonPage (VoiceEditCommonLayer& ownerLayer)
    : owner (ownerLayer), languageManager (LanguageManager::getInstance())
{
}

VoiceEditCommonPage::~VoiceEditCommonPage()
{
    // The popover is released explicitly here.
    popover.reset();
}

void VoiceEditCommonPage::setCommonBlock (VoiceCommonBlock* block)
{
    // Closing first also clears editedButton, so a late value from the old popover finds no byte
    // control and writes nothing into the new block.
    closePopover();
    commonBlock = block;
    refresh();
}

void VoiceEditCommonPage::closePopover()
{
    popover.reset();
    editedButton = nullptr;
}

void VoiceEditCommonPage::popoverClosed()
{
    // The caption is re-read from the block, so it shows the stored value whatever the slider last
    // showed.
    if (editedButton != nullptr && commonBlock != nullptr)
        updateValueText (*editedButton);
    closePopover();
}

void VoiceEditCommonPage::openPopover (CustomImageButton& button, const std::vector<EffectValueItem>& list, int value)
{
    // editedButton is set before the popover exists, because popoverValueChanged uses it to find
    // the byte. The reset drops any previous popover, so only one is ever open.
    editedButton = &button;
    popover.reset();
    popover = std::make_unique<VoicePopoverSlider> (this);
    popover->setBounds (getLocalBounds());
    // The popover covers the whole page and points at the button's centre. Example: a 70 x 30
    // button at (150, 108) gives the anchor (185, 123).
    popover->anchorX = (int) (button.getX() + button.getWidth() * 0.5);
    popover->anchorY = (int) (button.getY() + button.getHeight() * 0.5);
    popover->setValueList (list, value, false, false);
    popover->panelPicture = getEmbeddedPicture (PopoverPictures::Panel);
    popover->bubblePicture = getEmbeddedPicture (PopoverPictures::Bubble);
    popover->bubbleFontHeight = (int) fontHeight;
    popover->delegate = this;
    popover->buildControls();
    addAndMakeVisible (*popover);
    // Brought to the front without taking the keyboard focus.
    popover->toFront (false);
}

void VoiceEditCommonPage::showValue (CustomImageButton& button, const std::vector<EffectValueItem>& list, int value)
{
    button.setText (juce::String::fromUTF8 (effectValueText (list, false, value).c_str()));
}

void VoiceEditCommonPage::selectExact (juce::ComboBox& combo, const std::vector<EffectValueItem>& list, int value)
{
    // Exact lookup, so a value that is not in the list gives index -1 and id 0, which clears the
    // box. Index 2 selects id 3.
    const int index = findValueListIndex (value, true, list);
    combo.setSelectedId (index >= 0 ? index + 1 : 0, juce::dontSendNotification);
}

void VoiceEditCommonPage::selectIdOrNothing (juce::ComboBox& combo, int itemId)
{
    combo.setSelectedId (combo.indexOfItemId (itemId) >= 0 ? itemId : 0, juce::dontSendNotification);
}

const VoiceEditCommonPage::ByteControl* VoiceEditCommonPage::findByteControl (const juce::Button* button) const
{
    // Linear scan where the first control holding that button wins. Returns null for tabs and any
    // other button.
    for (const auto& control : byteControls)
        if (control.button == button)
            return &control;
    return nullptr;
}

CustomImageButton* VoiceEditCommonPage::getValueButton (int byte) const
{
    // Returns the first control that stores that byte.
    for (const auto& control : byteControls)
        if (control.byte == byte)
            return control.button;
    return nullptr;
}

void VoiceEditCommonPage::updateValueText (CustomImageButton& button)
{
    // Buttons that are not in byteControls keep their caption, and so does every button when there
    // is no block. Subclasses override this to handle other buttons.
    if (const auto* control = findByteControl (&button); control != nullptr && commonBlock != nullptr)
        showValue (button, *control->list, (*commonBlock)[(size_t) control->byte]);
}

void VoiceEditCommonPage::buttonClicked (juce::Button* button)
{
    const auto* control = findByteControl (button);
    if (control == nullptr || commonBlock == nullptr)
        return;
    // The popover opens at the byte's stored value.
    openPopover (*control->button, *control->list, (*commonBlock)[(size_t) control->byte]);
}

void VoiceEditCommonPage::refreshByteControls()
{
    // Walks valueButtons, not byteControls, so a listed button without a byte control is still
    // passed to updateValueText, where a subclass may handle it.
    for (auto* button : valueButtons)
        updateValueText (*button);
}

// --- Controls --------------------------------------------------------------------------------

CustomLabel& VoiceEditCommonPage::addSectionTitle (const char* key, int x, int y, int width)
{
    auto& title = addCaption (key, x, y, width, juce::Justification::centredLeft);
    title.setFont (createAppFont (fontHeight).boldened());
    title.setTextColour (juce::Colours::white);
    return title;
}

CustomLabel& VoiceEditCommonPage::addCaption (const char* key, int x, int y, int width, int justification)
{
    auto caption = std::make_unique<CustomLabel>();
    // An empty key leaves the caption blank and unregistered for language changes.
    if (*key != 0)
    {
        caption->setTextKey (key);
        caption->setText (languageManager->translate (key), juce::dontSendNotification);
    }
    caption->setFont (createAppFont (fontHeight));
    caption->setTextColour (voiceCaptionColour);
    caption->setJustification (justification);
    caption->setBounds (x, y, width, 30);
    // own() shows the caption and keeps it until the page is destroyed.
    return own (std::move (caption));
}

CustomImageButton& VoiceEditCommonPage::addValueButton (int x, int y, bool listed)
{
    auto button = std::make_unique<CustomImageButton>();
    setCommonPictures (*button, commonFieldPicture (70, 30, false), commonFieldPicture (70, 30, true));
    button->setFont (createAppFont (fontHeight));
    button->setJustification (juce::Justification::centred);
    button->setTextColour (voiceCaptionColour);
    button->setToggledTextColour (juce::Colours::white);
    button->setBounds (x, y, 70, 30);
    button->addListener (this);
    auto& b = own (std::move (button));
    // Unlisted buttons are skipped by refreshByteControls.
    if (listed)
        valueButtons.push_back (&b);
    return b;
}

CustomComboBox& VoiceEditCommonPage::addCombo (int x, int y, int width)
{
    // The picture is added first, so the combo added after it sits above it. disableClicks keeps
    // the picture from taking clicks.
    auto picture = std::make_unique<CustomImageButton>();
    const auto face = commonFieldPicture (width, 30, false);
    setCommonPictures (*picture, face, face);
    picture->disableClicks();
    picture->setBounds (x, y, width, 30);
    own (std::move (picture));

    auto combo = std::make_unique<CustomComboBox>();
    combo->setEditableText (false);
    combo->setJustificationType (juce::Justification::centred);
    combo->setFont (createAppFont (fontHeight));
    combo->setTextColour (voiceCaptionColour);
    combo->openTextColour = juce::Colour (highlightColour);
    combo->arrowColour = juce::Colour (voiceCaptionColour);
    combo->arrowOpenColour = juce::Colour (highlightColour);
    combo->setBounds (x, y, width, 30);
    combo->addListener (this);
    return own (std::move (combo));
}

void VoiceEditCommonPage::addKeyItems (CustomComboBox& combo, const std::vector<EffectValueItem>& list)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        // Ids start at 1, so 0 means no selection. The key is stored with each item so its text
        // can be translated again later.
        const int id = (int) i + 1;
        combo.addItem (languageManager->translate (list[i].text), id);
        combo.addItemKey (juce::String::fromUTF8 (list[i].text.c_str()), id);
    }
}

// --- Painting --------------------------------------------------------------------------------

void VoiceEditCommonPage::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    if (getWidth() <= 0)
        return;
    for (const int y : sectionLines)
    {
        g.setColour (juce::Colour (lineColour));
        g.fillRect (0, y, getWidth(), 1);
        g.setColour (juce::Colour (bandColour));
        g.fillRect (0, y + 1, getWidth(), 30);
    }
}
