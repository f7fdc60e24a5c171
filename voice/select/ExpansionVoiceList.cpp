/*
 * Builds the voice picker's expansion list and the helper buttons it shares with the picker.
 * ExpVoiceComponent holds an ExpansionListModel and rebuilds its grid of EXP_ListItem buttons from
 * the model's items on each refresh. It then copies the model's path text, page text and arrow
 * states into the fields and page buttons. Clicks go to the model first: a click made while the
 * model shows packs rebuilds the whole grid, while a click in a voice list only re-marks the
 * existing items. OK hands the model's selected voice to the delegate and then closes the
 * enclosing overlay dialog; Cancel only closes it.
 */
#include "voice/select/ExpansionVoiceList.h"

#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"
#include "controls/MessageBoxes.h"
#include "voice/select/VoicePickerPictures.h"
#include "voice/select/VoiceSelectWindow.h"

namespace
{
constexpr juce::uint32 pressedTint = 0x802D9C64;

// Makes a field display-only: read only, no caret, white text at font 22. applyColourToAllText
// also recolours text already in the editor, which the textColourId colour alone leaves as it was.
void styleField (ImageTextEditor& field, juce::Justification justification)
{
    field.setReadOnly (true);
    field.setCaretVisible (false);
    field.setFont (createAppFont (22.0f));
    field.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    field.applyColourToAllText (juce::Colours::white);
    field.setJustification (justification);
}
} // namespace

// The over slot is empty, so JUCE shows the normal picture on hover. With no onPicture the down
// slot is empty too, so a pressed or toggled button falls back to the normal picture while
// pressedOverlay still tints it. The leading flags keep the button's own size and keep image
// proportions.
void setPickerPictures (juce::ImageButton& button, const char* picture, const char* onPicture, juce::Colour pressedOverlay)
{
    button.setImages (false, false, true, getEmbeddedPicture (picture), 1.0f, juce::Colours::transparentBlack, {}, 1.0f,
                      juce::Colours::transparentBlack,
                      onPicture != nullptr ? getEmbeddedPicture (onPicture) : juce::Image(), 1.0f, pressedOverlay);
}

// The caption is set as the button's centred white text; the caller places the button and adds its
// listener.
std::unique_ptr<CustomImageButton> makePickerDialogButton (const juce::String& caption)
{
    auto button = std::make_unique<CustomImageButton>();
    setPickerPictures (*button, VoicePickerPictures::DialogButton, nullptr, juce::Colour (pressedTint));
    button->setFont (createAppFont (22.0f));
    button->setJustification (juce::Justification::centred);
    button->setTextColour (juce::Colour (0xFFFFFFFF));
    button->setText (caption);
    return button;
}

// Assigning to cancel and ok replaces whatever they held. The fixed bounds put Cancel at x 149 and
// OK at x 468, both 180 by 40, on the row at y 404.
void addPickerDialogButtons (juce::Component& parent, juce::Button::Listener& listener, LanguageManager& languages,
                             std::unique_ptr<CustomImageButton>& cancel, std::unique_ptr<CustomImageButton>& ok)
{
    cancel = makePickerDialogButton (languages.translate ("Cancel"));
    cancel->setBounds (149, 404, 180, 40);
    ok = makePickerDialogButton (languages.translate ("OK"));
    ok->setBounds (468, 404, 180, 40);
    // parent only hosts the buttons; their clicks go to listener, and both callers in this code
    // pass themselves for both roles.
    for (auto* button : { cancel.get(), ok.get() })
    {
        button->addListener (&listener);
        parent.addAndMakeVisible (*button);
    }
}

// --- EXP_ListItem ----------------------------------------------------------------------

void EXP_ListItem::setItemText (const juce::String& text, const juce::Font& font, juce::Colour colour)
{
    itemText = text;
    itemFont = font;
    itemColour = colour;
    repaint();
}

void EXP_ListItem::setPictureArea (const juce::Image& normal, const juce::Image& on, int x, int y, int width, int height)
{
    picture = normal;
    onPicture = on;
    pictureArea = { x, y, width, height };
    repaint();
}

juce::Rectangle<int> EXP_ListItem::getItemTextArea() const
{
    // The text starts 5 pixels right of the picture area and ends 5 pixels before the item's right
    // edge. For the list's area at x 14, width 26, in a 266-wide item: left is 40, so the text
    // gets x 45 and width 266 - 40 - 10 = 216. With no area set, the text spans x 5 to width - 5.
    const int left = pictureArea.getX() + pictureArea.getWidth();
    return { left + 5, 0, getWidth() - left - 10, getHeight() };
}

void EXP_ListItem::paint (juce::Graphics& g)
{
    // The base button paints its images first, so the text and picture land on top of them.
    CustomImageButton::paint (g);
    if (itemText.isNotEmpty())
    {
        g.setColour (itemColour);
        g.setFont (itemFont);
        g.drawText (itemText, getItemTextArea(), juce::Justification::centredLeft, true);
    }
    // A zero-height area means no picture was set. A set area with empty images, as the voice rows
    // use, still keeps the text offset, and the isValid check then draws nothing.
    if (pictureArea.getHeight() != 0)
    {
        // The toggle state picks the picture, so a radio-group category button shows its on
        // picture while chosen.
        const auto& shown = getToggleState() ? onPicture : picture;
        if (shown.isValid())
            g.drawImage (shown, pictureArea.toFloat(), juce::RectanglePlacement::stretchToFit);
    }
}

// --- MyPageButton ----------------------------------------------------------------------

void MyPageButton::setPictures (const juce::Image& enabled, const juce::Image& disabled)
{
    enabledPicture = enabled;
    disabledPicture = disabled;
    showPicture();
}

void MyPageButton::enablementChanged()
{
    CustomImageButton::enablementChanged();
    showPicture();
}

// The current enabled state picks which picture becomes the button's only image, with the pressed
// tint. It runs from setPictures and again after every enablement change, so the picture follows
// setEnabled.
void MyPageButton::showPicture()
{
    setImages (false, false, true, isEnabled() ? enabledPicture : disabledPicture, 1.0f, juce::Colours::transparentBlack,
               {}, 1.0f, juce::Colours::transparentBlack, {}, 1.0f, juce::Colour (pressedTint));
    repaint();
}

// --- ExpVoiceComponent -----------------------------------------------------------------

ExpVoiceComponent::ExpVoiceComponent (VoiceSelectDelegate* selectDelegate, LanguageManager* manager,
                                      const VoiceCategoryList& packs)
    : model (packs), delegate (selectDelegate), languageManager (manager)
{
    // The bottom strip spans y 304 to 359 and runs left to right: back at x 5, path field 65 to
    // 527, previous at 537, page field 597 to 733, next at 733.
    pathField = std::make_unique<ImageTextEditor>();
    styleField (*pathField, juce::Justification::centredLeft);
    pathField->setBounds (65, 316, 462, 31);
    addAndMakeVisible (*pathField);

    backButton = std::make_unique<CustomImageButton>();
    setPickerPictures (*backButton, VoicePickerPictures::ExpBack, nullptr, juce::Colour (pressedTint));
    backButton->setBounds (5, 304, 60, 55);
    backButton->addListener (this);
    addAndMakeVisible (*backButton);

    // Page buttons start disabled; showFields, reached at the end of refresh, enables them from
    // the model.
    auto makePageButton = [this] (std::unique_ptr<MyPageButton>& button, const char* enabled, const char* disabled,
                                  int x) {
        button = std::make_unique<MyPageButton>();
        button->setPictures (getEmbeddedPicture (enabled), getEmbeddedPicture (disabled));
        button->setBounds (x, 304, 60, 55);
        button->setEnabled (false);
        button->addListener (this);
        addAndMakeVisible (*button);
    };
    makePageButton (previousButton, VoicePickerPictures::ExpPrevious, VoicePickerPictures::ExpPreviousOff, 537);

    pageField = std::make_unique<ImageTextEditor>();
    styleField (*pageField, juce::Justification::centred);
    pageField->setBounds (597, 316, 136, 31);
    addAndMakeVisible (*pageField);

    makePageButton (nextButton, VoicePickerPictures::ExpNext, VoicePickerPictures::ExpNextOff, 733);

    addPickerDialogButtons (*this, *this, *languageManager, cancelButton, okButton);

    // Fills the grid and fields from the model's initial state.
    refresh();
}

ExpVoiceComponent::~ExpVoiceComponent() = default;

void ExpVoiceComponent::showVoice (int packIndex, int voiceIndex)
{
    // The grid is rebuilt only when the model accepts the pack and voice place.
    if (model.showVoice (packIndex, voiceIndex))
        refresh();
}

void ExpVoiceComponent::refresh()
{
    // OwnedArray::clear deletes every old item, so markedItem is dropped first and never points at
    // a deleted item.
    markedItem = nullptr;
    items.clear();
    const bool packs = model.showsPacks();
    const auto normal = getEmbeddedPicture (VoicePickerPictures::ExpItem);
    const auto selected = getEmbeddedPicture (VoicePickerPictures::ExpItemOn);
    int i = 0;
    for (const auto& entry : model.getItems())
    {
        auto* item = items.add (new EXP_ListItem());
        // The entry number is kept as both ID and name; buttonClicked reads the name back with
        // getIntValue to tell the model which entry was clicked.
        item->setComponentID (juce::String (entry.number));
        item->setName (juce::String (entry.number));
        // A selected entry gets the on background, any other the plain one, and there is no
        // pressed tint.
        item->setImages (false, false, true, entry.selected ? selected : normal, 1.0f, juce::Colours::transparentBlack,
                         {}, 1.0f, juce::Colours::transparentBlack, {}, 1.0f, juce::Colours::transparentBlack);
        // Pack rows show the pack icon as both the normal and the on picture. Voice rows keep the
        // same 26 by 26 area with empty images, so their text also starts at x 45.
        if (packs)
        {
            const auto icon = getEmbeddedPicture (entry.selected ? VoicePickerPictures::ExpPackOn
                                                                 : VoicePickerPictures::ExpPack);
            item->setPictureArea (icon, icon, 14, 14, 26, 26);
        }
        else
        {
            item->setPictureArea ({}, {}, 14, 14, 26, 26);
            // Only voice rows set markedItem; in the pack list it stays null.
            if (entry.selected)
                markedItem = item;
        }
        item->setItemText (entry.text, createAppFont (22.0f), juce::Colours::white);
        // Three columns 266 wide and rows 60 apart from y 4: i = 4 lands in column 1, row 1, at x
        // 266, y 64. The fifth row ends at y 244 + 55 = 299, just above the strip at 304.
        item->setBounds (itemWidth * (i % 3), 60 * (i / 3) + 4, itemWidth, itemHeight);
        item->addListener (this);
        addAndMakeVisible (item);
        ++i;
    }
    showFields();
}

void ExpVoiceComponent::showFields()
{
    pathField->setText (model.getPathText(), false);
    pageField->setText (model.getPageText(), false);
    previousButton->setEnabled (model.previousEnabled());
    nextButton->setEnabled (model.nextEnabled());
}

// Keeps the item components and only swaps their backgrounds, then finds markedItem again. The
// loop is bounded by both sizes, so a grid and model of different lengths never index past either.
void ExpVoiceComponent::markItems()
{
    const auto normal = getEmbeddedPicture (VoicePickerPictures::ExpItem);
    const auto selected = getEmbeddedPicture (VoicePickerPictures::ExpItemOn);
    markedItem = nullptr;
    for (int i = 0; i < items.size() && i < (int) model.getItems().size(); ++i)
    {
        const bool on = model.getItems()[(size_t) i].selected;
        items[i]->setImages (false, false, true, on ? selected : normal, 1.0f, juce::Colours::transparentBlack, {}, 1.0f,
                             juce::Colours::transparentBlack, {}, 1.0f, juce::Colours::transparentBlack);
        if (on)
            markedItem = items[i];
    }
    // The page field and page buttons are not touched here, only the path text.
    pathField->setText (model.getPathText(), false);
}

void ExpVoiceComponent::closeDialog()
{
    // The search walks up the parents, so the dialog is found whether this list sits in it
    // directly or inside the picker window; with no dialog above, nothing happens.
    if (auto* overlay = findParentComponentOfClass<CustomDialogComponent>())
        closeOverlayDialog (overlay);
}

void ExpVoiceComponent::buttonClicked (juce::Button* button)
{
    if (button == previousButton.get())
    {
        model.previousPage();
        refresh();
    }
    else if (button == nextButton.get())
    {
        model.nextPage();
        refresh();
    }
    else if (button == backButton.get())
    {
        model.back();
        refresh();
    }
    else if (button == okButton.get())
    {
        // OK reports only when both a selected voice and a delegate exist, but it closes the
        // dialog in every case.
        if (auto voice = model.selectedVoiceInfo(); voice != nullptr && delegate != nullptr)
            delegate->voiceSelected (voice);
        closeDialog();
    }
    else if (button == cancelButton.get())
        closeDialog();
    else if (auto* item = dynamic_cast<EXP_ListItem*> (button); item != nullptr && items.contains (item))
    {
        // The mode is read before clickItem, because the click may change it. A click made in the
        // pack list gets a full rebuild, and one made in a voice list only moves the mark.
        const bool wasPacks = model.showsPacks();
        model.clickItem (item->getName().getIntValue());
        if (wasPacks)
            refresh();
        else
            markItems();
    }
}

// This is painted beneath the children: black fill, the frame picture stretched behind the three
// strip buttons, and the field picture stretched over each field's x range across the full strip
// height 304 to 359, so each 31-high field sits inside a 55-high backdrop.
void ExpVoiceComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF000000));
    const auto frame = getEmbeddedPicture (VoicePickerPictures::ExpFrame);
    for (auto* button : { (juce::Component*) nextButton.get(), (juce::Component*) previousButton.get(),
                          (juce::Component*) backButton.get() })
        g.drawImage (frame, button->getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    const auto field = getEmbeddedPicture (VoicePickerPictures::ExpField);
    for (auto* editor : { pathField.get(), pageField.get() })
        g.drawImage (field, juce::Rectangle<float> ((float) editor->getX(), 304.0f, (float) editor->getWidth(), 55.0f),
                     juce::RectanglePlacement::stretchToFit);
}
