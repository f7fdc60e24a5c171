/*
 * Builds the rename dialog's fixed 800 x 385 layout once in the constructor, then keeps the name
 * field filtered while it is typed in. The caption, the field's background picture, the editor and
 * the OK button are owned through unique_ptrs and are never rebuilt. filterName is reached only
 * through the editor's onTextChange. buttonClicked trims the text to the byte limit and passes it,
 * with the shared pack, to the delegate when one is set, then closes the overlay.
 */
#include "release/ui/ReleasePackRenameWindow.h"

#include "controls/CustomSkinColor.h"
#include "release/model/ReleaseListLayout.h"
#include "release/ui/ReleaseListPictures.h"
#include "shared/TextUtils.h"

ReleasePackRenameWindow::ReleasePackRenameWindow (juce::Component* openerComponent, std::shared_ptr<RefPackInfo> packToRename)
    : opener (openerComponent), languageManager (LanguageManager::getInstance()), pack (std::move (packToRename))
{
    setSize (800, 385);

    caption = std::make_unique<CustomLabel>();
    caption->setFont (createAppFont (22.0f));
    caption->setTextColour (0xFF909090);
    caption->setJustification (juce::Justification::centred);
    caption->setTextKey ("Release_Warning_Rename_Pack");
    caption->setText (languageManager->translate ("Release_Warning_Rename_Pack"), juce::dontSendNotification);
    caption->setBounds (0, 190, getWidth(), 40);
    addAndMakeVisible (*caption);

    const auto picture = getEmbeddedPicture (ReleaseListPictures::NameField);
    // The field is centred across the window's width: a picture 400 wide gives x = (800 - 400) / 2
    // = 200. The background button and the editor share this one rectangle, so the text sits on
    // the picture.
    const juce::Rectangle<int> field ((getWidth() - picture.getWidth()) / 2, 108, picture.getWidth(), picture.getHeight());
    fieldBackground = std::make_unique<juce::ImageButton>();
    setReleasePicture (*fieldBackground, ReleaseListPictures::NameField);
    fieldBackground->setBounds (field);
    addAndMakeVisible (*fieldBackground);

    nameField = std::make_unique<CustomTextEditor>();
    nameField->setBounds (field);
    nameField->setFont (createAppFont (22.0f));
    nameField->setColour (juce::TextEditor::textColourId, juce::Colours::white);
    nameField->applyColourToAllText (juce::Colours::white);
    nameField->setJustification (juce::Justification::centred);
    nameField->centreTextVertically();
    // The editor's limit counts characters, so buttonClicked trims again with truncateToBytes to
    // the same releaseNameLimit.
    nameField->setInputRestrictions ((int) releaseNameLimit);
    // With no pack the field starts empty, and the delegate later receives a null pack.
    nameField->setText (pack != nullptr ? pack->getName() : juce::String(), false);
    // Attached after the initial setText, which sends no notification anyway, so the starting name
    // is not filtered here.
    nameField->onTextChange = [this] { filterName(); };
    addAndMakeVisible (*nameField);

    okButton = std::make_unique<CustomImageButton>();
    setReleasePicture (*okButton, ReleaseListPictures::DialogButton, juce::Colour (0xFF2D9C64));
    okButton->setFont (createAppFont (22.0f));
    okButton->setTextColour (0xFFFFFFFF);
    okButton->setJustification (juce::Justification::centred);
    okButton->setText (juce::String::fromUTF8 (languageManager->lookup ("OK").c_str()));
    okButton->setBounds (310, 313, 180, 40);
    okButton->addListener (this);
    addAndMakeVisible (*okButton);
}

void ReleasePackRenameWindow::filterName()
{
    const auto text = nameField->getText();
    const auto filtered = filterReleaseName (text);
    if (filtered == text)
        return;
    // Without a notification: the filter does not run on its own change.
    const int caret = nameField->getCaretPosition() - (text.length() - filtered.length());
    nameField->setText (filtered, false);
    nameField->setCaretPosition (juce::jlimit (0, filtered.length(), caret));
}

void ReleasePackRenameWindow::buttonClicked (juce::Button* button)
{
    if (button != okButton.get())
        return;
    const auto name = truncateToBytes (nameField->getText(), releaseNameLimit);
    // Without a delegate the name is dropped, but the overlay still closes.
    if (delegate != nullptr)
        delegate->packRenamed (name, pack);
    closeReleaseOverlay (*this);
}
