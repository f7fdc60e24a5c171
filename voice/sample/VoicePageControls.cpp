/*
 * Gives image buttons their look: one picture with an accent overlay while pressed, a normal
 * picture with a separate down picture, or a translated, centred caption in the page's caption
 * colours.
 */
#include "voice/sample/VoicePageControls.h"
#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"
#include "shared/LanguageManager.h"

void setPressedOverlayPicture (juce::ImageButton& button, const char* picture)
{
    const auto image = getEmbeddedPicture (picture);
    // The images go in the normal, over and down slots. Only the down slot gets the accent at
    // alpha 0x80, so hovering shows the plain picture.
    button.setImages (false, false, true, image, 1.0f, juce::Colours::transparentBlack, image, 1.0f,
                      juce::Colours::transparentBlack, image, 1.0f, juce::Colour (voiceAccentColour).withAlpha ((juce::uint8) 0x80));
}

void setTwoStatePictures (juce::ImageButton& button, const char* normal, const char* down)
{
    const auto normalImage = getEmbeddedPicture (normal);
    button.setImages (false, false, true, normalImage, 1.0f, juce::Colours::transparentBlack, normalImage, 1.0f,
                      juce::Colours::transparentBlack, getEmbeddedPicture (down), 1.0f, juce::Colours::transparentBlack);
}

void setCaptionKey (CustomImageButton& button, const char* key, float fontHeight, bool followLanguage)
{
    button.setFont (createAppFont (fontHeight));
    button.setJustification (juce::Justification::centred);
    button.setTextColour (voiceCaptionColour);
    button.setToggledTextColour (juce::Colours::white);
    if (followLanguage)
        button.setTextKey (key);
    // The caption is translated here even when followLanguage is false; only the stored key lets
    // it be translated again later.
    button.setText (LanguageManager::getInstance()->translate (key));
}
