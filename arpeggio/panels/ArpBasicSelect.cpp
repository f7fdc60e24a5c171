/*
 * Builds the six picture toggles for the basic arpeggio types in one radio group, and keeps the
 * engine's type and the toggles in step both ways. Also hosts the trigger-key window: an 88-key
 * keyboard on which a single key is held, with AnyOne and OK buttons that report to the delegate
 * and close the enclosing overlay dialog. buildControls must run before setKey or
 * noteStateChanged, since both use the keyboard without a null test.
 */
#include "arpeggio/panels/ArpBasicSelect.h"

#include "arpeggio/panels/ArpPictures.h"
#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"
#include "controls/MessageBoxes.h"
#include "shared/LanguageManager.h"

namespace
{
// Index i of both tables stands for basic type i + 1, in refresh and buttonClicked alike. The
// centres form three columns of two rows.
const char* const basicKeys[] = { "Basic_Up", "Basic_Down", "Basic_Alt_1", "Basic_Alt_2", "Basic_AsPlayed", "Basic_Random" };
const juce::Point<int> basicCentres[] = { { 125, 132 }, { 125, 368 }, { 341, 132 }, { 341, 368 }, { 557, 132 }, { 557, 368 } };

std::unique_ptr<CustomImageButton> makeCaptionButton (const char* key, juce::Rectangle<int> bounds)
{
    // Gives the dialog's text buttons a shared look, keeping the key beside its translated text.
    auto button = std::make_unique<CustomImageButton>();
    setArpPicture (*button, ArpPictures::DialogButton, juce::Colour (0x802D9C64));
    button->setFont (createAppFont (22.0f));
    button->setJustification (juce::Justification::centred);
    button->setTextColour (juce::Colour (0xFFFFFFFF));
    button->setTextKey (key);
    button->setText (LanguageManager::getInstance()->translate (key));
    button->setBounds (bounds);
    return button;
}
} // namespace

// --- Basic types -------------------------------------------------------------------

ArpBasicSelect::ArpBasicSelect (juce::Component* ownerComponent) : owner (ownerComponent) {}

ArpBasicSelect::~ArpBasicSelect()
{
    for (auto& button : typeButtons)
        if (button != nullptr)
            button->removeListener (this);
}

void ArpBasicSelect::buildControls()
{
    auto* lm = LanguageManager::getInstance();
    for (size_t i = 0; i < typeButtons.size(); ++i)
    {
        auto button = std::make_unique<CustomImageButton>();
        // The picture tables are indexed like basicKeys, so button i shows type i + 1.
        const auto normal = getEmbeddedPicture (ArpPictures::BasicTypes[i]);
        const auto on = getEmbeddedPicture (ArpPictures::BasicTypesOn[i]);
        // The framework shows the down picture while the button is toggled on.
        button->setImages (false, false, true, normal, 1.0f, juce::Colours::transparentBlack, normal, 1.0f,
                           juce::Colours::transparentBlack, on, 1.0f, juce::Colours::transparentBlack);
        // Each 180 by 200 button is centred on its point; the first spans x 35 to 215 and y 32 to
        // 232.
        button->setBounds (basicCentres[i].x - 90, basicCentres[i].y - 100, 180, 200);
        button->setFont (createAppFont (22.0f));
        button->setJustification (juce::Justification::centred);
        // The caption's middle 60 pixels below the button's: its box (60 high,
        // centred, then moved down) stays inside the button, which would cut a
        // taller box and pull the caption back up towards the middle.
        button->setTextInsets (70, 5, 70, 5);
        button->setTextOffset (0, 60);
        button->setTextColour (juce::Colour (0xFF909090));
        button->setToggledTextColour (juce::Colour (0xFFFFFFFF));
        button->setTextKey (basicKeys[i]);
        button->setText (lm->translate (basicKeys[i]));
        // The shared radio group id ties the six together, so only one is on at a time.
        button->setRadioGroupId (radioGroup, juce::dontSendNotification);
        button->addListener (this);
        addAndMakeVisible (*button);
        typeButtons[i] = std::move (button);
    }
}

void ArpBasicSelect::refresh()
{
    auto* data = engine != nullptr ? engine->data() : nullptr;
    if (data == nullptr)
        return;
    const int type = data->parameters.type;
    // Types outside up..random leave the buttons as they are. The bounds test also guards the type
    // - 1 index, and the null test covers a call before buildControls.
    if (type >= arpUp && type <= arpRandom && typeButtons[0] != nullptr)
        typeButtons[(size_t) (type - 1)]->setToggleState (true, juce::dontSendNotification);
}

void ArpBasicSelect::buttonClicked (juce::Button* button)
{
    for (size_t i = 0; i < typeButtons.size(); ++i)
    {
        if (button != typeButtons[i].get())
            continue;
        button->setToggleState (true, juce::dontSendNotification);
        // The engine takes the new type before the delegate is told, so the delegate reads the new
        // type.
        if (engine != nullptr)
            engine->setType ((int) i + 1);
        if (delegate != nullptr)
            delegate->basicTypeChanged();
        return;
    }
}

void ArpBasicSelect::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (juce::Colour (0xFF3E3E3E));
    // Draws a one-pixel rule along the top edge over the background fill.
    g.fillRect (0, 0, getWidth(), 1);
}

// --- Trigger key -------------------------------------------------------------------

ArpSelectKeyWindow::ArpSelectKeyWindow (juce::Component* ownerComponent) : owner (ownerComponent)
{
    setSize (windowWidth, windowHeight);
}

ArpSelectKeyWindow::~ArpSelectKeyWindow()
{
    if (keyboard != nullptr)
        keyboard->removeDelegate (this);
    for (auto* button : { anyOneButton.get(), okButton.get() })
        if (button != nullptr)
            button->removeListener (this);
}

void ArpSelectKeyWindow::buildControls()
{
    // Keys 21 to 108 are the 88 keys of a piano; all start marked and show their note names.
    keyboard = std::make_unique<CustomKeyboard> (this, 21, 108);
    keyboard->setBounds (20, 40, 1040, 131);
    keyboard->layoutKeys();
    keyboard->addDelegate (this);
    keyboard->setAllKeysMarked (true);
    keyboard->showNoteNames();
    addAndMakeVisible (*keyboard);

    anyOneButton = makeCaptionButton ("AnyOne", { 288, 230, 180, 40 });
    okButton = makeCaptionButton ("OK", { 622, 230, 180, 40 });
    for (auto* button : { anyOneButton.get(), okButton.get() })
    {
        button->addListener (this);
        addAndMakeVisible (*button);
    }
}

void ArpSelectKeyWindow::setKey (int key)
{
    selectedKey = key;
    // Any earlier key is cleared first. A key of 0 (any key) or below shows no key down, but is
    // still stored as the selection.
    keyboard->resetKeys();
    if (key > 0)
        keyboard->setKeyState (key, 100, false);
}

void ArpSelectKeyWindow::noteStateChanged (int note, int velocity)
{
    keyboard->resetKeys();
    // Any message with velocity 0 clears the selection to -1; a press selects its note.
    selectedKey = velocity > 0 ? note : -1;
    keyboard->setKeyState (note, velocity, false);
}

void ArpSelectKeyWindow::buttonClicked (juce::Button* button)
{
    // AnyOne sets 0 and falls through to the same report and close as OK; any other button returns
    // here.
    if (button == anyOneButton.get())
    {
        selectedKey = 0;
        keyboard->resetKeys();
    }
    else if (button != okButton.get())
        return;
    // With -1 nothing is reported, but the dialog still closes.
    if (delegate != nullptr && selectedKey >= 0)
        delegate->keySelected (selectedKey);
    // The dialog holding the window goes with it; nothing of this window is touched after.
    if (auto* overlay = dynamic_cast<CustomDialogComponent*> (getParentComponent()))
        closeOverlayDialog (overlay);
}
