/*
 * Converts every arpeggio file of a chosen folder in a dialog. The constructor only sizes the
 * window; buildContent creates the controls. The browse button's chooser writes the chosen folder
 * into folderLabel and the remembered arpeggio folder. OK reads the folder back from that label,
 * runs convertArpFolder with the clock's time stamp and shows reportText in reportLabel. Cancel,
 * renamed Finish after a run, closes the overlay that hosts the dialog.
 */
#include "arpeggio/ArpBatchConvertWindow.h"

#include "arpeggio/ArpPagePictures.h"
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
    // The null checks cover a window whose buildContent never ran.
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
    // Every dialog button sits on the same row at y 300 and is 180 by 40; only x differs.
    button->setBounds (x, 300, 180, 40);
    button->addListener (this);
    addAndMakeVisible (*button);
    return button;
}

void ArpBatchConvertWindow::buildContent()
{
    folderFrame = std::make_unique<CustomImageButton>();
    setArpPicture (*folderFrame, ArpPagePictures::FolderField);
    // The frame is drawn behind the label and the browse button, and clicks pass through it to
    // them.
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
    // The label ends at x 584, before the browse button starts at 594.
    folderLabel->setBounds (144, 150, 440, 40);
    addAndMakeVisible (*folderLabel);

    cancelButton = makeDialogButton ("Cancel", 150);
    okButton = makeDialogButton ("OK", 470);

    // What the dialog does, above the folder; the report of a run below it.
    const std::pair<std::unique_ptr<CustomLabel>*, juce::Rectangle<int>> texts[] = {
        { &hintLabel, { 60, 40, 680, 80 } }, { &reportLabel, { 60, 196, 680, 98 } }
    };
    // Both labels get the same grey, centred style here; the report label then takes white and a
    // smaller font.
    for (const auto& [label, bounds] : texts)
    {
        *label = std::make_unique<CustomLabel>();
        (*label)->setFont (createAppFont (18.0f));
        (*label)->setJustification (juce::Justification::centred);
        (*label)->setTextColour (juce::Colour (0xFF909090));
        (*label)->setBounds (bounds);
        addAndMakeVisible (**label);
    }
    hintLabel->setTextKey ("Arp_Batch_Hint");
    hintLabel->setText (t ("Arp_Batch_Hint"), juce::dontSendNotification);
    reportLabel->setTextColour (juce::Colours::white);
    reportLabel->setFont (createAppFont (16.0f)); // up to seven lines between the folder and the buttons
}

juce::String ArpBatchConvertWindow::reportText (const ArpBatchResult& result)
{
    // A result with no output folder shows only the failure text.
    if (result.outputFolder.isEmpty())
        return t ("Save_Failed");
    juce::StringArray lines;
    // Each count is appended directly to its translated text, so any separator must be part of the
    // translation.
    lines.add (t ("Arp_Batch_Written") + juce::String (result.filesWritten()));
    lines.add (t ("Arp_Batch_Output_Folder") + fileForPath (result.outputFolder).getFileName());
    // Every file of the folder is in one line: written, replaced or skipped.
    const std::pair<const char*, int> skipped[] = {
        { "Arp_Batch_Replaced", result.replaced() },
        { "Arp_Batch_Skipped_Too_Many_Steps", result.tooManySteps },
        { "Arp_Batch_Skipped_Too_Many_Notes", result.tooManyNotes },
        { "Arp_Batch_Skipped_No_Notes", result.noNotes },
        { "Arp_Batch_Skipped_Not_Convertible", result.notConvertible },
        { "Arp_Batch_Skipped_Not_Written", result.notWritten },
    };
    // Only counts above zero get a line: 10 written and 2 without notes give three lines, with the
    // folder line between them.
    for (const auto& [key, count] : skipped)
        if (count > 0)
            lines.add (t (key) + juce::String (count));
    return lines.joinIntoString ("\n");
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
            // The SafePointer drops the callback when the dialog closed while the chooser was
            // open; an empty file means nothing was chosen.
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
        // Checked again at OK, since the folder can disappear after it was chosen.
        if (folder.isEmpty() || ! fileForPath (folder).isDirectory())
            return;
        // The dialog stays with the report; Cancel or the close button ends it.
        const auto result = convertArpFolder (folder, clock());
        reportLabel->setText (reportText (result), juce::dontSendNotification);
        // Nothing is left to cancel.
        cancelButton->setTextKey ("Finish");
        cancelButton->setText (t ("Finish"));
    }
    else if (button == cancelButton.get())
        closeDialog();
}

void ArpBatchConvertWindow::closeDialog()
{
    // Closes only when the parent is a CustomDialogComponent; in any other parent the click does
    // nothing.
    if (auto* overlay = dynamic_cast<CustomDialogComponent*> (getParentComponent()))
        closeOverlayDialog (overlay);
}
