/*
 * Helpers shared by the Style page's overlay dialogs. One closes a dialog from inside by reaching
 * the CustomDialogComponent that directly parents it. Another sweeps a host's children and closes
 * every overlay whose content carries the StylePageDialog mark, or is a voice picker owned by the
 * OTS or voice sub-page. The rest build the standard picture buttons. The sweep finds the mark
 * purely through dynamic_cast on each overlay's content.
 */
#include "style/editor/StyleDialogs.h"

#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"
#include "controls/MessageBoxes.h"
#include "shared/LanguageManager.h"
#include "style/editor/StyleOTSLayer.h"
#include "style/editor/StylePictures.h"
#include "style/editor/StyleVoiceLayer.h"

void closeEnclosingOverlay (juce::Component& content)
{
    // Only the direct parent is checked, so content nested deeper inside an overlay is left open.
    if (auto* overlay = dynamic_cast<CustomDialogComponent*> (content.getParentComponent()))
        closeOverlayDialog (overlay);
}

void closeStylePageDialogs (juce::Component& host)
{
    // Overlays are gathered first and closed afterwards, so closing never disturbs the loop over
    // host's children. A SafePointer turns an overlay that an earlier close already deleted into
    // null, and that entry is then skipped.
    std::vector<juce::Component::SafePointer<juce::Component>> found;
    for (auto* child : host.getChildren())
        if (auto* overlay = dynamic_cast<CustomDialogComponent*> (child))
        {
            auto* content = overlay->getContent();
            // The voice pickers the sub-pages opened count as their dialogs.
            auto* picker = dynamic_cast<VoiceSelectWindow*> (content);
            const bool pagePicker = picker != nullptr
                                    && (dynamic_cast<StyleOTSLayer*> (picker->getOwner()) != nullptr
                                        || dynamic_cast<StyleVoiceLayer*> (picker->getOwner()) != nullptr);
            if (dynamic_cast<StylePageDialog*> (content) != nullptr || pagePicker)
                found.emplace_back (overlay);
        }
    for (auto& overlay : found)
        if (overlay != nullptr)
            closeOverlayDialog (overlay.getComponent());
}

std::unique_ptr<CustomImageButton> makeStyleDialogButton (const juce::String& caption)
{
    auto button = std::make_unique<CustomImageButton>();
    setStylePicture (*button, StylePictures::DialogButton, juce::Colour (0x802D9C64));
    button->setFont (createAppFont (22.0f));
    button->setJustification (juce::Justification::centred);
    button->setTextColour (juce::Colour (0xFFFFFFFF));
    button->setText (caption);
    return button;
}

std::unique_ptr<CustomImageButton> addStyleDialogButton (juce::Component& dialog, juce::Button::Listener& listener,
                                                         const char* captionKey, int x, int y)
{
    // The caption key is translated here, so callers pass keys such as "OK" and never display
    // text.
    auto button = makeStyleDialogButton (LanguageManager::getInstance()->translate (captionKey));
    button->setBounds (x, y, 180, 40);
    button->addListener (&listener);
    dialog.addAndMakeVisible (*button);
    return button;
}

void setStylePicture (juce::ImageButton& button, const char* picture, juce::Colour pressedOverlay)
{
    // Only the normal image is given. When hovered or pressed, the button keeps showing that
    // picture, and only the down state is tinted with pressedOverlay.
    button.setImages (false, false, true, getEmbeddedPicture (picture), 1.0f, juce::Colours::transparentBlack, {}, 1.0f,
                      juce::Colours::transparentBlack, {}, 1.0f, pressedOverlay);
}
