/*
 * Builds the arpeggio panels' shared controls from embedded pictures and fixed styling. It makes
 * one-picture buttons, backings that take no clicks, and labels and combo boxes that keep
 * translation keys so their text follows the language. It also makes number fields and the
 * two-button switch. Each maker returns a styled, sized component for the caller to add, except
 * the switch, whose build adds its hidden halves itself.
 */
#include "arpeggio/panels/ArpPictures.h"

#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"
#include "shared/LanguageManager.h"

void setArpPicture (juce::ImageButton& button, const char* picture, juce::Colour pressedOverlay)
{
    // The same image serves the normal, hover and pressed states, and only the pressed state gets
    // the overlay, so hovering changes nothing. The button keeps its own bounds rather than being
    // resized to the picture.
    const auto image = getEmbeddedPicture (picture);
    button.setImages (false, false, true, image, 1.0f, juce::Colours::transparentBlack, image, 1.0f,
                      juce::Colours::transparentBlack, image, 1.0f, pressedOverlay);
}

std::unique_ptr<CustomImageButton> makeArpBacking (const char* picture, juce::Rectangle<int> bounds)
{
    auto backing = std::make_unique<CustomImageButton>();
    setArpPicture (*backing, picture);
    backing->disableClicks();
    // Both the button's own click handling and its hit testing are turned off, so mouse events go
    // to whatever lies beneath the backing.
    backing->setInterceptsMouseClicks (false, false);
    backing->setBounds (bounds);
    return backing;
}

void ArpSwitch::build (juce::Component& parent, juce::Button::Listener& listener, juce::Rectangle<int> bounds,
                       float fontHeight)
{
    // Both halves are built alike and added hidden; show (false) below then makes the off half the
    // visible one, so a new switch starts off.
    auto make = [&] (const char* picture) {
        auto button = std::make_unique<CustomImageButton>();
        setArpPicture (*button, picture);
        button->setFont (createAppFont (fontHeight));
        button->setJustification (juce::Justification::centredLeft);
        button->setTextColour (juce::Colour (0xFFFFFFFF));
        button->setTextInsets (1, 35, 1, 0);
        button->setBounds (bounds);
        button->addListener (&listener);
        parent.addChildComponent (*button);
        return button;
    };
    off = make (ArpPictures::SwitchOff);
    on = make (ArpPictures::SwitchOn);
    show (false);
}

void ArpSwitch::setCaption (const juce::String& caption)
{
    off->setText (caption);
    on->setText (caption);
}

void ArpSwitch::setCaptionKey (const juce::String& key)
{
    off->setTextKey (key);
    on->setTextKey (key);
    // The key is stored on both halves for later retranslation, and the caption is set now from
    // its current translation.
    setCaption (LanguageManager::getInstance()->translate (key.toStdString()));
}

void ArpSwitch::show (bool isOn)
{
    off->setVisible (! isOn);
    on->setVisible (isOn);
}

void ArpSwitch::setEnabled (bool enabled)
{
    off->setEnabled (enabled);
    on->setEnabled (enabled);
}

std::unique_ptr<CustomLabel> makeArpLabel (const juce::String& key, juce::Rectangle<int> bounds, float fontHeight,
                                           int justification, juce::Colour colour, const juce::String& suffix)
{
    // The suffix is added after the translation and stored with the key, so a language change
    // retranslates the key and appends the same suffix again.
    auto label = makeArpTextLabel (LanguageManager::getInstance()->translate (key.toStdString()) + suffix, bounds,
                                   fontHeight, justification, colour);
    label->setTextKey (key, suffix);
    return label;
}

std::unique_ptr<CustomLabel> makeArpTextLabel (const juce::String& text, juce::Rectangle<int> bounds, float fontHeight,
                                               int justification, juce::Colour colour)
{
    auto label = std::make_unique<CustomLabel>();
    label->setText (text, juce::dontSendNotification);
    label->setFont (createAppFont (fontHeight));
    label->setJustification (justification);
    label->setTextColour (colour);
    label->setBounds (bounds);
    return label;
}

void ArpComboBox::resized()
{
    CustomComboBox::resized();
    if (textLabel != nullptr && arrowStyle)
        textLabel->setBounds (2, 1, getWidth() - 22, getHeight() - 2); // the arrow starts 18 pixels from the right
}

std::unique_ptr<CustomComboBox> makeArpComboBox (juce::Rectangle<int> bounds, float fontHeight, juce::Colour textColour)
{
    // Made as an ArpComboBox so its resized override applies, though it is returned as the base
    // type.
    auto box = std::make_unique<ArpComboBox>();
    box->setJustificationType (juce::Justification::centred);
    box->setFont (createAppFont (fontHeight));
    box->setTextColour (textColour);
    box->arrowColour = juce::Colour (0xFFBC3D59);
    box->fitTextToWidth();
    box->setBounds (bounds);
    return box;
}

void addArpItem (CustomComboBox& box, const char* key, int itemId)
{
    box.addItem (LanguageManager::getInstance()->translate (key), itemId);
    // The key is recorded under the same id so the item's shown text can be retranslated.
    box.addItemKey (key, itemId);
}

std::unique_ptr<CustomTextEditor> makeArpField (juce::Rectangle<int> bounds, float fontHeight, int maxLength,
                                                const juce::String& allowed, juce::Colour textColour)
{
    auto field = std::make_unique<CustomTextEditor>();
    field->setBounds (bounds);
    // Transparent so the backing picture placed behind the field shows through.
    field->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    field->setColour (juce::TextEditor::textColourId, textColour);
    field->setJustification (juce::Justification::centred);
    field->setFont (createAppFont (fontHeight));
    field->centreTextVertically();
    field->setInputRestrictions (maxLength, allowed);
    // A value is typed over: typed into, a full field would refuse it.
    field->setSelectAllWhenFocused (true);
    return field;
}
