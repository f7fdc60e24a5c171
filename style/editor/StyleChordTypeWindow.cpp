/*
 * Shows 37 chord-type buttons in one radio group, with Cancel and OK, for one channel of one
 * section. It preselects the button of the channel's current source chord type and writes the
 * chosen type back to the section only on OK. Call buildContent before setChannel: setChannel
 * toggles a button in typeButtons and skips the toggle while that slot is still empty. Button
 * positions map to chord codes through chordTypeDisplayOrder. initialIndex and currentIndex hold
 * positions, not codes, and buttonClicked compares the two to decide whether anything changed.
 */
#include "style/editor/StyleChordTypeWindow.h"

#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"
#include "style/editor/StylePictures.h"
#include "style/model/StyleDefinitions.h"

StyleChordTypeWindow::StyleChordTypeWindow (juce::Component* ownerComponent)
    : owner (ownerComponent), languageManager (LanguageManager::getInstance())
{
    setSize (800, 465);
}

StyleChordTypeWindow::~StyleChordTypeWindow() = default;

void StyleChordTypeWindow::buildContent()
{
    for (int p = 0; p < typeCount; ++p)
    {
        auto& button = typeButtons[(size_t) p];
        button = std::make_unique<CustomImageButton>();
        button->setImages (false, false, true, getEmbeddedPicture (StylePictures::ChordType), 1.0f,
                           juce::Colours::transparentBlack, {}, 1.0f, juce::Colours::transparentBlack,
                           getEmbeddedPicture (StylePictures::ChordTypeOn), 1.0f, juce::Colours::transparentBlack);
        // Labels are looked up by chord code, not by position, so a label moves with its code when
        // the display order reorders codes.
        const auto code = (size_t) chordTypeDisplayOrder[(size_t) p];
        button->setText (juce::String (std::string (StyleDefinitions::chordTypeNames[code])));
        button->setFont (createAppFont (22.0f));
        button->setJustification (juce::Justification::centred);
        button->setTextColour (juce::Colour (0xFF909090));
        button->setToggledTextColour (juce::Colour (0xFFFFFFFF));
        button->setRadioGroupId (radioGroup);
        // Five buttons per row, 155 px apart from x 16, with rows 50 px apart. Position 12 lands
        // in column 2, row 2, at (326, 110). The 37 buttons fill eight rows, the last holding two
        // and ending at y 400, above the dialog buttons at 413.
        button->setBounds ((p % 5) * 155 + 16, (p / 5) * 50 + 10, 140, 40);
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    cancelButton = addStyleDialogButton (*this, *this, "Cancel", 150, 413);
    okButton = addStyleDialogButton (*this, *this, "OK", 470, 413);
}

void StyleChordTypeWindow::setChannel (StyleData* s, const std::string& name, int channelIndex)
{
    style = s;
    sectionName = name;
    channel = channelIndex;
    // Both indices are reset first, so a missing style or section still leaves position 0 as the
    // state and OK then sees no change.
    initialIndex = currentIndex = 0;
    const auto section = style != nullptr ? style->findSection (sectionName) : nullptr;
    if (section == nullptr)
        return;
    // The channel index is used directly, so the caller must keep it inside the section's channel
    // list.
    const int type = section->channels[(size_t) channel]->sourceChordType;
    // A type the dialog does not offer (a cancel type) opens on the first.
    for (int p = 0; p < typeCount; ++p)
        if (chordTypeDisplayOrder[(size_t) p] == type)
        {
            initialIndex = currentIndex = p;
            break;
        }
    // The get() check covers a call made before buildContent has filled the slots. Toggling a
    // radio-grouped button also unticks whichever button was on before.
    if (auto* button = typeButtons[(size_t) currentIndex].get())
        button->setToggleState (true, juce::dontSendNotification);
}

void StyleChordTypeWindow::closeDialog() { closeEnclosingOverlay (*this); }

void StyleChordTypeWindow::buttonClicked (juce::Button* button)
{
    if (button == okButton.get())
    {
        // A changed position both writes the section and notifies the delegate. Pressing OK on the
        // preselected button only closes the dialog.
        if (currentIndex != initialIndex)
        {
            if (const auto section = style != nullptr ? style->findSection (sectionName) : nullptr)
                section->channels[(size_t) channel]->sourceChordType = chordTypeDisplayOrder[(size_t) currentIndex];
            if (delegate != nullptr)
                delegate->chordTypeChanged();
        }
        // Closing deletes the overlay and this window with it, so the method returns at once
        // without touching members.
        closeDialog();
        return;
    }
    if (button == cancelButton.get())
    {
        closeDialog();
        return;
    }
    for (int p = 0; p < typeCount; ++p)
        if (button == typeButtons[(size_t) p].get())
        {
            // The toggle is set without notification so this listener is not re-entered; the radio
            // group clears the previous choice.
            button->setToggleState (true, juce::dontSendNotification);
            currentIndex = p;
            return;
        }
}
