/*
 * Builds the Voice page's two choosers: the front page with an open tile and two create tiles, and
 * the New dialog with the same two create tiles plus OK. Both build their tiles through makeTile,
 * so caption offset, radio group and listener are set the same way. Every decision goes to the
 * delegate, which is set after buildContent. The front page ignores clicks until the delegate is
 * set. Opening runs a file chooser that checks the file exists and records its folder before the
 * path is handed on.
 */
#include "voice/editor/VoiceFrontPage.h"
#include "controls/CustomSkinColor.h"
#include "controls/MessageBoxes.h"
#include "shared/FolderSettings.h"
#include "shared/LanguageManager.h"
#include "voice/editor/VoiceLayer.h"
#include "voice/sample/VoicePageControls.h"

namespace
{
// Radio group of the three front-page tiles; the dialog's two type tiles use the next id.
constexpr int frontRadioGroup = 23508;
constexpr int createRadioGroup = 23509;
constexpr int tileWidth = 200, tileHeight = 193;
// Tile captions sit below the picture.
constexpr int tileCaptionDrop = 60;
constexpr float tileFontHeight = 22.0f;

// Translates a language key through the shared LanguageManager at the moment of the call.
juce::String t (const char* key) { return LanguageManager::getInstance()->translate (key); }

// The caption sits tileCaptionDrop pixels below centre, under the picture. The radio group is set
// without notification, so building a tile sends no click.
std::unique_ptr<CustomImageButton> makeTile (juce::Button::Listener* listener, const char* captionKey,
                                             bool followLanguage, int radioGroup)
{
    auto button = std::make_unique<CustomImageButton>();
    setCaptionKey (*button, captionKey, tileFontHeight, followLanguage);
    button->setTextOffset (0, tileCaptionDrop);
    button->setRadioGroupId (radioGroup, juce::dontSendNotification);
    button->addListener (listener);
    return button;
}
} // namespace

// --- VoiceFrontPage ---------------------------------------------------------------------

VoiceFrontPage::VoiceFrontPage (VoiceLayer& ownerPage) : owner (ownerPage) {}

VoiceFrontPage::~VoiceFrontPage() = default;

void VoiceFrontPage::buildContent()
{
    // The band below the divider at y 312 is centred on midY. For example, a page 700 pixels high
    // gives (700 - 312) / 2 + 312 = 506, which is where the NEW caption and both create tiles are
    // centred.
    const int midY = (getHeight() - 312) / 2 + 312;

    // Each caption keeps its language key as well as its current translation.
    const std::pair<std::unique_ptr<CustomLabel>*, std::pair<const char*, juce::Rectangle<int>>> labels[] = {
        { &openLabel, { "OPEN", { 27, 141, 90, 30 } } }, { &newLabel, { "NEW", { 27, midY - 15, 90, 30 } } }
    };
    for (const auto& [label, spec] : labels)
    {
        *label = std::make_unique<CustomLabel>();
        (*label)->setFont (createAppFont (tileFontHeight));
        (*label)->setJustification (juce::Justification::centred);
        (*label)->setTextColour (voiceCaptionColour);
        (*label)->setTextKey (spec.first);
        (*label)->setText (t (spec.first), juce::dontSendNotification);
        (*label)->setBounds (spec.second);
        addAndMakeVisible (**label);
    }

    // The open tile is centred above the divider; the general voice and drum kit tiles share the
    // lower band's midY, 480 pixels apart.
    const std::tuple<std::unique_ptr<CustomImageButton>*, const char*, const char*, juce::Point<int>> tiles[] = {
        { &openButton, "Voice", VoicePictures::FrontOpen, { 256, 156 } },
        { &generalVoiceButton, "General_Voice", VoicePictures::FrontGeneral, { 256, midY } },
        { &drumKitButton, "Drum_Kit", VoicePictures::FrontDrum, { 736, midY } },
    };
    for (const auto& [button, key, picture, centre] : tiles)
    {
        *button = makeTile (this, key, true, frontRadioGroup);
        setPressedOverlayPicture (**button, picture);
        (*button)->setBounds (juce::Rectangle<int> (tileWidth, tileHeight).withCentre (centre));
        addAndMakeVisible (**button);
    }
}

void VoiceFrontPage::buttonClicked (juce::Button* button)
{
    // Without a delegate a click has no effect beyond the button itself.
    if (delegate == nullptr)
        return;
    if (button == generalVoiceButton.get())
        delegate->createGeneralVoice();
    else if (button == drumKitButton.get())
        delegate->createDrumKit();
    else if (button == openButton.get())
        openFromDialog();
}

void VoiceFrontPage::openFromDialog()
{
    chooser.choose (owner.openRequest(), [this] (const juce::File& chosen) {
        // A cancelled chooser yields a default File. The delegate is checked again here, when the
        // choice arrives, rather than when the dialog opened.
        if (chosen == juce::File() || delegate == nullptr)
            return;
        if (! chosen.existsAsFile())
        {
            showWarningBox (t ("Error"), t ("File_Not_Exist"), false);
            return;
        }
        // The folder is remembered before the open runs, so it is kept even when the open later
        // fails.
        setSoundFolder (chosen.getParentDirectory().getFullPathName());
        delegate->openVoiceFile (chosen.getFullPathName());
    });
}

void VoiceFrontPage::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (juce::Colour (voiceAccentColour));
    g.fillRect (0, 0, getWidth(), 1);
    // The divider at y 312 matches the offset used for midY, separating the open band from the
    // create band.
    g.fillRect (0, 312, getWidth(), 1);
}

// --- VoiceCreateWindow ------------------------------------------------------------------

VoiceCreateWindow::VoiceCreateWindow (VoiceLayer& ownerPage) : owner (ownerPage) { setSize (800, 385); }

VoiceCreateWindow::~VoiceCreateWindow() = default;

void VoiceCreateWindow::buildContent()
{
    const std::tuple<std::unique_ptr<CustomImageButton>*, const char*, const char*, const char*, int> kinds[] = {
        { &generalVoiceButton, "General_Voice", VoicePictures::CreateGeneral, VoicePictures::CreateGeneralDown, 240 },
        { &drumKitButton, "Drum_Kit", VoicePictures::CreateDrum, VoicePictures::CreateDrumDown, 560 },
    };
    for (const auto& [button, key, normal, down, centreX] : kinds)
    {
        *button = makeTile (this, key, false, createRadioGroup);
        setTwoStatePictures (**button, normal, down);
        (*button)->setBounds (centreX - tileWidth / 2, 53, tileWidth, tileHeight);
        addAndMakeVisible (**button);
    }

    okButton = std::make_unique<CustomImageButton>();
    setPressedOverlayPicture (*okButton, VoicePictures::Ok);
    setCaptionKey (*okButton, "OK", tileFontHeight, false);
    okButton->setTextColour (juce::Colours::white);
    okButton->setBounds (310, 280, 180, 40);
    okButton->addListener (this);
    addAndMakeVisible (*okButton);
}

void VoiceCreateWindow::buttonClicked (juce::Button* button)
{
    // Forcing the toggle on means a second click cannot clear the choice. Turning one tile on
    // turns the other off through the shared radio group.
    if (button == generalVoiceButton.get() || button == drumKitButton.get())
    {
        button->setToggleState (true, juce::dontSendNotification);
        return;
    }
    if (button != okButton.get())
        return;

    // Pressing OK before a type is chosen warns and leaves the dialog open.
    if (! generalVoiceButton->getToggleState() && ! drumKitButton->getToggleState())
    {
        showWarningBox (t ("Error"), t ("Voice_Need_Select_Type"), false);
        return;
    }
    if (delegate == nullptr)
        return;
    // Asked first: the page's unsaved-work question comes while the dialog is still shown.
    if (generalVoiceButton->getToggleState())
        delegate->createGeneralVoice();
    else
        delegate->createDrumKit();
    // This deletes the dialog along with its overlay, so nothing may touch members after it.
    closeDialog();
}

void VoiceCreateWindow::closeDialog()
{
    // Only a dialog shown inside a CustomDialogComponent closes; otherwise this call does nothing.
    if (auto* overlay = dynamic_cast<CustomDialogComponent*> (getParentComponent()))
        closeOverlayDialog (overlay);
}
