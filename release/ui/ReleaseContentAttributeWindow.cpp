/*
 * The body of a content file's attribute dialog, laid out at fixed positions inside a 560×340
 * area. Captions and buttons carry language keys as well as their current translated text. The
 * entry is left alone while the dialog is open: Change alters only currentPath. OK passes that
 * path to the delegate only when it differs from the entry's path, ignoring case. A refusal keeps
 * the dialog open.
 */
#include "release/ui/ReleaseContentAttributeWindow.h"

#include "controls/CustomSkinColor.h"
#include "controls/MessageBoxes.h"
#include "shared/AppFolders.h"
#include "release/ui/ReleaseListPictures.h"
#include "shared/FolderSettings.h"
#include "shared/TextUtils.h"

// Closes the dialog only when the content's direct parent is an overlay dialog; otherwise nothing
// happens.
void closeReleaseOverlay (juce::Component& content)
{
    if (auto* overlay = dynamic_cast<CustomDialogComponent*> (content.getParentComponent()))
        closeOverlayDialog (overlay);
}

// The default reveals the file in the desktop's file browser. Because it is a replaceable static,
// every window uses whatever function is stored here when Open is pressed.
std::function<void (const juce::File&)> ReleaseContentAttributeWindow::revealFile = [] (const juce::File& file) {
    file.revealToUser();
};

namespace
{
constexpr juce::uint32 captionGrey = 0xFF909090;
constexpr juce::uint32 pressedGreen = 0xFF2D9C64;

// The label is added to owner as a child, but the returned pointer owns it.
std::unique_ptr<CustomLabel> makeLabel (juce::Component& owner, juce::Rectangle<int> bounds, juce::uint32 colour)
{
    auto label = std::make_unique<CustomLabel>();
    label->setFont (createAppFont (22.0f));
    label->setTextColour (colour);
    label->setJustification (juce::Justification::centredLeft);
    label->setBounds (bounds);
    owner.addAndMakeVisible (*label);
    return label;
}

std::unique_ptr<CustomLabel> makeCaption (juce::Component& owner, juce::Rectangle<int> bounds, const char* key)
{
    auto label = makeLabel (owner, bounds, captionGrey);
    label->setTextKey (key);
    label->setText (LanguageManager::getInstance()->translate (key), juce::dontSendNotification);
    return label;
}

std::unique_ptr<CustomImageButton> makeButton (juce::Component& owner, juce::Button::Listener& listener,
                                               juce::Rectangle<int> bounds, const char* picture, const char* key,
                                               juce::uint32 captionColour)
{
    auto button = std::make_unique<CustomImageButton>();
    setReleasePicture (*button, picture, juce::Colour (pressedGreen));
    button->setFont (createAppFont (22.0f));
    button->setTextColour (captionColour);
    button->setJustification (juce::Justification::centred);
    button->setTextKey (key);
    button->setText (LanguageManager::getInstance()->translate (key));
    button->setBounds (bounds);
    button->addListener (&listener);
    owner.addAndMakeVisible (*button);
    return button;
}
} // namespace

// With no entry, currentPath starts empty, the name is blank and the size shows 0 bytes.
ReleaseContentAttributeWindow::ReleaseContentAttributeWindow (juce::Component* openerComponent,
                                                              const ContentFileItem& contentItem)
    : opener (openerComponent), languageManager (LanguageManager::getInstance()), item (contentItem)
{
    // The path has no label of its own: paint draws it in the area between the path caption and
    // the buttons.
    setSize (560, 340);
    currentPath = item.entry != nullptr ? item.entry->getPath() : juce::String();

    nameCaption = makeCaption (*this, { 86, 20, 110, 40 }, "Release_Content_Attribute_Name");
    nameValue = makeLabel (*this, { 196, 20, 298, 40 }, 0xFFFFFFFF);
    pathCaption = makeCaption (*this, { 86, 75, 110, 40 }, "Release_Content_Attribute_Path");
    openButton = makeButton (*this, *this, { 196, 153, 100, 30 }, ReleaseListPictures::SmallButton,
                             "Release_Content_Attribute_Open", captionGrey);
    changeButton = makeButton (*this, *this, { 316, 153, 100, 30 }, ReleaseListPictures::SmallButton,
                               "Release_Content_Attribute_Change", captionGrey);
    capacityCaption = makeCaption (*this, { 86, 210, 110, 40 }, "Release_Content_Attribute_Capacity");
    sizeValue = makeLabel (*this, { 196, 210, 298, 40 }, 0xFFFFFFFF);
    okButton = makeButton (*this, *this, { 190, 280, 180, 40 }, ReleaseListPictures::DialogButton, "OK", 0xFFFFFFFF);
    refresh();
}

ReleaseContentAttributeWindow::~ReleaseContentAttributeWindow()
{
    for (auto* b : { openButton.get(), changeButton.get(), okButton.get() })
        b->removeListener (this);
}

void ReleaseContentAttributeWindow::refresh()
{
    nameValue->setText (item.entry != nullptr ? item.entry->getName() : juce::String(), juce::dontSendNotification);
    const juce::File file (currentPath);
    // A missing or unreadable file shows 0 bytes.
    const auto bytes = currentPath.isNotEmpty() && file.existsAsFile() ? file.getSize() : (juce::int64) 0;
    sizeValue->setText (formatSizeKbMb ((uint64_t) bytes), juce::dontSendNotification);
    // A repaint is needed because the path is painted, not shown by a label.
    repaint();
}

void ReleaseContentAttributeWindow::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xFF151515));
    // These lines divide the name, the path with its buttons, and the size into three bands.
    g.fillRect (0, 67, getWidth(), 1);
    g.fillRect (0, 200, getWidth(), 1);
    g.setColour (juce::Colours::white);
    g.setFont (createAppFont (22.0f));
    // The path wraps onto at most three lines at full size, since the minimum scale is 1.0.
    g.drawFittedText (currentPath, 196, 86, 298, 60, juce::Justification::topLeft, 3, 1.0f);
}

// An entry of either voice extension is offered files of both voice extensions, and likewise for
// kits. Any other extension gets only its own pattern, and an empty one gives "*".
juce::String ReleaseContentAttributeWindow::patternsFor (const juce::String& extension)
{
    if (extension == ContentFileExtensions::Voi || extension == ContentFileExtensions::Vpi)
        return juce::String ("*") + ContentFileExtensions::Voi + ";*" + ContentFileExtensions::Vpi;
    if (extension == ContentFileExtensions::Kit || extension == ContentFileExtensions::Kpt)
        return juce::String ("*") + ContentFileExtensions::Kit + ";*" + ContentFileExtensions::Kpt;
    return "*" + extension;
}

void ReleaseContentAttributeWindow::buttonClicked (juce::Button* button)
{
    if (button == openButton.get())
    {
        const juce::File file (currentPath);
        if (currentPath.isNotEmpty() && file.existsAsFile())
            revealFile (file);
        else
            showWarningBox (languageManager->translate ("Error"), languageManager->translate ("File_Not_Exist"), false);
    }
    else if (button == changeButton.get())
    {
        FileChoiceRequest request;
        request.title = languageManager->translate ("Open_File");
        request.start = juce::File (currentPath);
        request.patterns = patternsFor (item.extension);
        // A cancelled choice arrives as a default File and changes nothing. Otherwise the chosen
        // file's folder becomes the remembered content folder.
        chooser.choose (request, [this] (const juce::File& chosen) {
            if (chosen == juce::File())
                return;
            currentPath = chosen.getFullPathName();
            setReleaseContentFolder (chosen.getParentDirectory().getFullPathName());
            refresh();
        });
    }
    else if (button == okButton.get())
    {
        const auto entryPath = item.entry != nullptr ? item.entry->getPath() : juce::String();
        // The dialog closes at once when there is no delegate or the path is unchanged apart from
        // case. A delegate that returns false keeps it open.
        if (delegate != nullptr && ! currentPath.equalsIgnoreCase (entryPath)
            && ! delegate->contentFileChanged (item, currentPath))
            return;
        closeReleaseOverlay (*this);
    }
}
