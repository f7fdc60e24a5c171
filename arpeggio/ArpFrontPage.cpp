/*
 * Builds the two places an arpeggio is started from: the front page, with its tiles and labels,
 * and the create dialog, where one type is picked and then confirmed with OK. Neither one changes
 * anything itself; each click becomes a call on an ArpCreateOpenDelegate. The front page routes
 * every tile through askBeforeReplacing, while the dialog waits for OK. A phrase arpeggio goes
 * through chooseMidiForPhrase, which asks for a file through chooseExisting and then calls
 * newPhraseFromMidi. Callbacks that may run later hold a SafePointer, because the delegate can
 * hide or delete the page or dialog in the meantime.
 */
#include "arpeggio/ArpFrontPage.h"

#include "arpeggio/ArpPagePictures.h"
#include "arpeggio/panels/ArpPictures.h"
#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"
#include "controls/MessageBoxes.h"
#include "shared/FileUtils.h"
#include "shared/FolderSettings.h"
#include "shared/LanguageManager.h"

namespace
{
// The two groups must differ so that the front page's four tiles and the dialog's three tiles
// toggle separately from each other.
constexpr int frontRadioGroup = 23510;
constexpr int createRadioGroup = 23511;
// Each tile is 200 x 193; the front page centres one on each point in its table, and the dialog
// centres one on each x it lists.
constexpr int tileWidth = 200, tileHeight = 193;
constexpr int tileCaptionDrop = 60; // the caption sits below the picture
constexpr float fontHeight = 22.0f;
const juce::Colour grey (0xFF909090), accent (0xFF2D9C64);

// Looks up the key in the current language on each call, so captions take the language active when
// they are built.
juce::String t (const char* key) { return LanguageManager::getInstance()->translate (key); }

// A tile: the picture, its caption below it (the key translated again after a
// language change), grey and white while on.
std::unique_ptr<CustomImageButton> makeTile (juce::Button::Listener& listener, const char* captionKey, int radioGroup)
{
    // The text key lets a later language change translate the caption again; setText gives it the
    // current language now.
    auto button = std::make_unique<CustomImageButton>();
    button->setFont (createAppFont (fontHeight));
    button->setJustification (juce::Justification::centred);
    button->setTextColour (grey);
    button->setToggledTextColour (juce::Colours::white);
    button->setTextKey (captionKey);
    button->setText (t (captionKey));
    // Moves the caption 60 pixels down from the centre, so it sits below the picture.
    button->setTextOffset (0, tileCaptionDrop);
    // Joining the radio group without notification sends no click while building.
    button->setRadioGroupId (radioGroup, juce::dontSendNotification);
    button->addListener (&listener);
    return button;
}

// Asks for an existing file of the pattern; done gets the path, or nothing
// (told when the file has gone). The folder is remembered.
void chooseExisting (FileChooserSeam& chooser, const char* pattern, std::function<void (const juce::String&)> done)
{
    // Starts in the remembered arpeggio folder and shows only names that match the pattern.
    FileChoiceRequest request;
    request.title = t ("Open_File");
    request.start = fileForPath (getArpFolder());
    request.patterns = pattern;
    chooser.choose (request, [done = std::move (done)] (const juce::File& chosen) {
        // An empty file or path means nothing was chosen: done gets an empty string and no warning
        // is shown.
        if (chosen == juce::File() || chosen.getFullPathName().isEmpty())
            return done ({});
        // A file that was chosen but no longer exists is reported, and done still runs with an
        // empty string.
        if (! chosen.existsAsFile())
        {
            showWarningBox (t ("Error"), t ("File_Not_Exist"), false);
            return done ({});
        }
        // The folder is remembered only for a file that exists, before done runs.
        setArpFolder (chosen.getParentDirectory().getFullPathName());
        done (chosen.getFullPathName());
    });
}
} // namespace

// The && order means the delegate is called only for a non-empty path; an empty path gives done
// false.
void chooseMidiForPhrase (FileChooserSeam& chooser, ArpCreateOpenDelegate& delegate, std::function<void (bool)> done)
{
    chooseExisting (chooser, "*.mid", [&delegate, done = std::move (done)] (const juce::String& path) {
        done (path.isNotEmpty() && delegate.newPhraseFromMidi (path));
    });
}

// --- ArpFrontPage ------------------------------------------------------------------

ArpFrontPage::ArpFrontPage (juce::Component* ownerComponent) : owner (ownerComponent) {}

ArpFrontPage::~ArpFrontPage()
{
    // buildContent may never have run, so each tile is checked for null before the listener is
    // removed; the labels have no listener.
    for (auto* button : { basicButton.get(), stepButton.get(), phraseButton.get(), openButton.get() })
        if (button != nullptr)
            button->removeListener (this);
}

// For example, a page 640 high gives (640 - 312) / 2 + 312 = 476, the middle of the lower band
// that holds the NEW label and the three new tiles.
void ArpFrontPage::buildContent()
{
    // The area below the line at 312 holds the new tiles, the one above it the open tile.
    const int midY = (getHeight() - 312) / 2 + 312;

    // Each entry pairs a label member with its key and bounds, so both labels are built by the
    // same loop.
    const std::pair<std::unique_ptr<CustomLabel>*, std::pair<const char*, juce::Rectangle<int>>> labels[] = {
        { &openLabel, { "OPEN", { 27, 141, 90, 30 } } }, { &newLabel, { "NEW", { 27, midY - 15, 90, 30 } } }
    };
    for (const auto& [label, spec] : labels)
    {
        *label = std::make_unique<CustomLabel>();
        (*label)->setFont (createAppFont (fontHeight));
        (*label)->setJustification (juce::Justification::centred);
        (*label)->setTextColour (grey);
        (*label)->setTextKey (spec.first);
        (*label)->setText (t (spec.first), juce::dontSendNotification);
        (*label)->setBounds (spec.second);
        addAndMakeVisible (**label);
    }

    // The open tile sits in the upper band at y 156; the three new tiles are 300 apart on midY.
    const std::tuple<std::unique_ptr<CustomImageButton>*, const char*, const char*, juce::Point<int>> tiles[] = {
        { &openButton, "Main_Menu_Arpeggio", ArpPagePictures::FrontOpen, { 256, 156 } },
        { &basicButton, "Arp_Type_Basic", ArpPagePictures::FrontBasic, { 256, midY } },
        { &stepButton, "Arp_Type_Step", ArpPagePictures::FrontStep, { 556, midY } },
        { &phraseButton, "Arp_Type_Phrase", ArpPagePictures::FrontPhrase, { 856, midY } },
    };
    for (const auto& [button, key, picture, centre] : tiles)
    {
        *button = makeTile (*this, key, frontRadioGroup);
        // The accent colour at half alpha is passed to setArpPicture with each tile's picture.
        setArpPicture (**button, picture, accent.withAlpha ((juce::uint8) 0x80));
        (*button)->setBounds (juce::Rectangle<int> (tileWidth, tileHeight).withCentre (centre));
        addAndMakeVisible (**button);
    }
}

// Without a delegate, a click does nothing.
void ArpFrontPage::buttonClicked (juce::Button* button)
{
    if (delegate == nullptr)
        return;
    // Edits made from the title bar before the first arpeggio count as unsaved
    // work too: each tile asks before it replaces them.
    juce::Component::SafePointer<ArpFrontPage> self (this);
    // The delegate may ask first and run the lambda later, so the lambda checks again that the
    // page and its delegate still exist.
    if (button == basicButton.get())
        delegate->askBeforeReplacing ([self] {
            if (self != nullptr && self->delegate != nullptr)
            {
                self->delegate->newBasic();
                self->setVisible (false);
            }
        });
    else if (button == stepButton.get())
        delegate->askBeforeReplacing ([self] {
            if (self != nullptr && self->delegate != nullptr)
            {
                self->delegate->newStep();
                self->setVisible (false);
            }
        });
    else if (button == phraseButton.get())
        delegate->askBeforeReplacing ([self] {
            if (self == nullptr || self->delegate == nullptr)
                return;
            // The page is hidden only when a phrase was made; a cancelled or failed choice leaves
            // the front page up.
            chooseMidiForPhrase (self->midiChooser, *self->delegate, [self] (bool made) {
                if (made && self != nullptr)
                    self->setVisible (false);
            });
        });
    else if (button == openButton.get())
        delegate->askBeforeReplacing ([self] {
            if (self != nullptr)
                self->openFromDialog();
        });
}

// Reached only after askBeforeReplacing agreed, so the file is opened without asking again.
void ArpFrontPage::openFromDialog()
{
    juce::Component::SafePointer<ArpFrontPage> self (this);
    // self is checked again after openArpFile returns, so the page is hidden only if it still
    // exists.
    chooseExisting (arpChooser, "*.arp", [self] (const juce::String& path) {
        if (path.isNotEmpty() && self != nullptr && self->delegate != nullptr && self->delegate->openArpFile (path)
            && self != nullptr)
            self->setVisible (false);
    });
}

void ArpFrontPage::paint (juce::Graphics& g)
{
    // The line at the top and the line at y 312 mark off the bands that buildContent fills.
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (accent);
    g.fillRect (0, 0, getWidth(), 1);
    g.fillRect (0, 312, getWidth(), 1);
}

// --- ArpCreateWindow ---------------------------------------------------------------

ArpCreateWindow::ArpCreateWindow (juce::Component* ownerComponent) : owner (ownerComponent)
{
    // Its size is fixed at 800 x 385 before buildContent lays out the tiles.
    setSize (windowWidth, windowHeight);
}

ArpCreateWindow::~ArpCreateWindow()
{
    // Checked for null, as on the front page, for a dialog whose buildContent never ran.
    for (auto* button : { basicButton.get(), stepButton.get(), phraseButton.get(), okButton.get() })
        if (button != nullptr)
            button->removeListener (this);
}

void ArpCreateWindow::buildContent()
{
    // The centres 160, 400 and 640 space the three tiles 240 apart across the 800-wide dialog.
    const std::tuple<std::unique_ptr<CustomImageButton>*, const char*, const char*, const char*, int> kinds[] = {
        { &basicButton, "Arp_Type_Basic", ArpPagePictures::CreateBasic, ArpPagePictures::CreateBasicOn, 160 },
        { &stepButton, "Arp_Type_Step", ArpPagePictures::CreateStep, ArpPagePictures::CreateStepOn, 400 },
        { &phraseButton, "Arp_Type_Phrase", ArpPagePictures::CreatePhrase, ArpPagePictures::CreatePhraseOn, 640 },
    };
    for (const auto& [button, key, normal, on, centreX] : kinds)
    {
        *button = makeTile (*this, key, createRadioGroup);
        // The normal picture is passed twice, as the first and second images; the "on" picture is
        // passed as the third.
        const auto normalImage = getEmbeddedPicture (normal);
        (*button)->setImages (false, false, true, normalImage, 1.0f, juce::Colours::transparentBlack, normalImage,
                              1.0f, juce::Colours::transparentBlack, getEmbeddedPicture (on), 1.0f,
                              juce::Colours::transparentBlack);
        (*button)->setBounds (centreX - tileWidth / 2, 53, tileWidth, tileHeight);
        addAndMakeVisible (**button);
    }

    // OK uses the dialog button picture with the caption in white, in the middle of the dialog
    // below the tiles.
    okButton = std::make_unique<CustomImageButton>();
    setArpPicture (*okButton, ArpPictures::DialogButton, accent.withAlpha ((juce::uint8) 0x80));
    okButton->setFont (createAppFont (fontHeight));
    okButton->setJustification (juce::Justification::centred);
    okButton->setTextColour (juce::Colours::white);
    okButton->setTextKey ("OK");
    okButton->setText (t ("OK"));
    okButton->setBounds (310, 280, 180, 40);
    okButton->addListener (this);
    addAndMakeVisible (*okButton);
}

// A tile click only marks that tile as on, and the shared radio group turns the other two off;
// nothing is created until OK.
void ArpCreateWindow::buttonClicked (juce::Button* button)
{
    if (button == basicButton.get() || button == stepButton.get() || button == phraseButton.get())
    {
        button->setToggleState (true, juce::dontSendNotification);
        return;
    }
    if (button != okButton.get())
        return;

    // OK with no type chosen shows a warning and keeps the dialog open.
    if (! basicButton->getToggleState() && ! stepButton->getToggleState() && ! phraseButton->getToggleState())
    {
        showWarningBox (t ("Error"), t ("Arp_Need_Select_Type"), false);
        return;
    }
    if (delegate == nullptr)
        return;
    // The checks run in tile order, so with the radio group at most one branch applies.
    if (basicButton->getToggleState())
    {
        delegate->newBasic();
        closeDialog();
    }
    else if (stepButton->getToggleState())
    {
        delegate->newStep();
        closeDialog();
    }
    else
    {
        // A file that does not convert keeps the dialog for another choice.
        juce::Component::SafePointer<ArpCreateWindow> self (this);
        chooseMidiForPhrase (chooser, *delegate, [self] (bool made) {
            if (made && self != nullptr)
                self->closeDialog();
        });
    }
}

// Closes only when the parent is a CustomDialogComponent; otherwise it does nothing.
void ArpCreateWindow::closeDialog()
{
    if (auto* overlay = dynamic_cast<CustomDialogComponent*> (getParentComponent()))
        closeOverlayDialog (overlay);
}
