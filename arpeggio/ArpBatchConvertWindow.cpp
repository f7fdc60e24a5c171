#include "arpeggio/ArpBatchConvertWindow.h"

#include "arpeggio/ArpPagePictures.h"
#include "arpeggio/core/ArpBatchConvert.h"
#include "arpeggio/panels/ArpPictures.h"
#include "controls/CustomSkinColor.h"
#include "controls/MessageBoxes.h"
#include "shared/FileUtils.h"
#include "shared/FolderSettings.h"
#include "shared/LanguageManager.h"
#include "shared/TextUtils.h"

namespace
{
const juce::Colour pressedOverlay (0x802D9C64);

juce::String t (const char* key) { return LanguageManager::getInstance()->translate (key); }
} // namespace

ArpBatchConvertWindow::ArpBatchConvertWindow (juce::Component* ownerComponent)
    : owner (ownerComponent), clock (currentTimeStamp)
{
    setSize (windowWidth, windowHeight);
}

ArpBatchConvertWindow::~ArpBatchConvertWindow()
{
    for (auto* button : { folderButton.get(), cancelButton.get(), okButton.get() })
        if (button != nullptr)
            button->removeListener (this);
}

std::unique_ptr<CustomImageButton> ArpBatchConvertWindow::makeDialogButton (const char* captionKey, int x)
{
    auto button = std::make_unique<CustomImageButton>();
    setArpPicture (*button, ArpPictures::DialogButton, pressedOverlay);
    button->setFont (createAppFont (22.0f));
    button->setJustification (juce::Justification::centred);
    button->setTextColour (juce::Colours::white);
    button->setTextKey (captionKey);
    button->setText (t (captionKey));
    button->setBounds (x, 300, 180, 40);
    button->addListener (this);
    addAndMakeVisible (*button);
    return button;
}

void ArpBatchConvertWindow::buildContent()
{
    folderFrame = std::make_unique<CustomImageButton>();
    setArpPicture (*folderFrame, ArpPagePictures::FolderField);
    folderFrame->disableClicks();
    folderFrame->setInterceptsMouseClicks (false, false);
    folderFrame->setBounds (137, 150, 527, 40);
    addAndMakeVisible (*folderFrame);

    folderButton = std::make_unique<CustomImageButton>();
    setArpPicture (*folderButton, ArpPagePictures::Browse, pressedOverlay);
    folderButton->setTooltip (t ("Choose_Folder"));
    folderButton->setTooltipKey ("Choose_Folder");
    folderButton->setBounds (594, 150, 70, 40);
    folderButton->addListener (this);
    addAndMakeVisible (*folderButton);

    // Empty until a folder is chosen: OK then does nothing.
    folderLabel = std::make_unique<CustomLabel>();
    folderLabel->setFont (createAppFont (22.0f));
    folderLabel->setJustification (juce::Justification::centredLeft);
    folderLabel->setTextColour (juce::Colours::white);
    folderLabel->setBounds (144, 150, 440, 40);
    addAndMakeVisible (*folderLabel);

    cancelButton = makeDialogButton ("Cancel", 150);
    okButton = makeDialogButton ("OK", 470);
}

void ArpBatchConvertWindow::buttonClicked (juce::Button* button)
{
    if (button == folderButton.get())
    {
        FileChoiceRequest request;
        request.title = t ("Choose_Folder");
        request.start = fileForPath (getArpFolder());
        request.patterns = "*";
        request.chooseFolder = true;
        juce::Component::SafePointer<ArpBatchConvertWindow> self (this);
        folderChooser.choose (request, [self] (const juce::File& chosen) {
            if (self == nullptr || chosen == juce::File() || chosen.getFullPathName().isEmpty())
                return;
            setArpFolder (chosen.getFullPathName());
            self->folderLabel->setText (chosen.getFullPathName(), juce::dontSendNotification);
            self->folderLabel->setTooltip (chosen.getFullPathName());
        });
    }
    else if (button == okButton.get())
    {
        const auto folder = folderLabel->getText();
        if (folder.isEmpty() || ! fileForPath (folder).isDirectory())
            return;
        convertArpFolder (folder, clock());
        closeDialog();
    }
    else if (button == cancelButton.get())
        closeDialog();
}

void ArpBatchConvertWindow::closeDialog()
{
    if (auto* overlay = dynamic_cast<CustomDialogComponent*> (getParentComponent()))
        closeOverlayDialog (overlay);
}
