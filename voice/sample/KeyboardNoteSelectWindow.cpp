/*
 * Hosts an on-screen keyboard plus OK and Cancel buttons inside an overlay dialog. buildContent
 * creates them, and setNote rebuilds them and selects a key. Each key click puts the current
 * note's name in the dialog title. OK reports the current key to the delegate, and either button
 * then closes the dialog.
 */
#include "voice/sample/KeyboardNoteSelectWindow.h"
#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"
#include "controls/MessageBoxes.h"
#include "shared/LanguageManager.h"
#include "shared/TextUtils.h"
#include "voice/sample/VoicePageControls.h"

KeyboardNoteSelectWindow::KeyboardNoteSelectWindow (juce::Component* ownerComponent)
    : owner (ownerComponent), languageManager (LanguageManager::getInstance())
{
    setSize (windowWidth, windowHeight);
}

KeyboardNoteSelectWindow::~KeyboardNoteSelectWindow()
{
    // The keyboard holds this window as a delegate, so it is detached before the window goes away.
    if (keyboard != nullptr)
        keyboard->removeDelegate (this);
}

void KeyboardNoteSelectWindow::setNote (int note)
{
    buildContent();
    keyboard->setCurrentNote (note, false);
}

void KeyboardNoteSelectWindow::buildContent()
{
    // Every call replaces the keyboard and both buttons, detaching the old keyboard first so this
    // window is not left registered with it.
    if (keyboard != nullptr)
        keyboard->removeDelegate (this);
    keyboard = std::make_unique<VoiceKeyboard> (this);
    keyboard->setBounds (11, 10, 1050, 61);
    // Drum mode: a click makes the key current.
    keyboard->clearNoteMarks (true);
    keyboard->layoutKeys();
    keyboard->addDelegate (this);
    addAndMakeVisible (*keyboard);
    // Every key in the keyboard's range is shown as having a sound and carries mark 0, so any key
    // can be chosen.
    for (int note = VoiceKeyboard::lowestNote; note <= VoiceKeyboard::highestNote; ++note)
    {
        keyboard->setNoteHasSound (note, true);
        keyboard->setNoteMark (note, 0);
    }

    const std::pair<std::unique_ptr<CustomImageButton>*, const char*> buttons[] = { { &cancelButton, "Cancel" },
                                                                                     { &okButton, "OK" } };
    int x = 285;
    for (const auto& [button, key] : buttons)
    {
        *button = std::make_unique<CustomImageButton>();
        setTwoStatePictures (**button, VoicePictures::DialogButton, VoicePictures::DialogButtonDown);
        (*button)->setFont (createAppFont (22.0f));
        (*button)->setJustification (juce::Justification::centred);
        (*button)->setTextColour (juce::Colours::white);
        (*button)->setToggledTextColour (juce::Colours::white);
        (*button)->setText (juce::String::fromUTF8 (languageManager->lookup (key).c_str()));
        (*button)->setBounds (x, 140, 180, 40);
        (*button)->addListener (this);
        addAndMakeVisible (**button);
        // Cancel is placed at x 285 and OK at 606, both 140 pixels down.
        x = 606;
    }
}

void KeyboardNoteSelectWindow::showNoteName()
{
    auto* dialog = dynamic_cast<CustomDialogComponent*> (getParentComponent());
    if (dialog == nullptr || dialog->getTitleLabel() == nullptr)
        return;
    const int note = keyboard != nullptr ? keyboard->getCurrentNote() : -1;
    dialog->getTitleLabel()->setText (note >= 0 ? juce::String (noteNumberToName (note)) : juce::String(), juce::dontSendNotification);
}

void KeyboardNoteSelectWindow::noteClicked (int) { showNoteName(); }

void KeyboardNoteSelectWindow::buttonClicked (juce::Button* button)
{
    // Clicks from other buttons are ignored. OK may report -1 when no key is current. Once
    // closeOverlayDialog runs the window is gone, so nothing may follow it.
    if (button != okButton.get() && button != cancelButton.get())
        return;
    if (button == okButton.get() && delegate != nullptr)
        delegate->noteSelected (keyboard->getCurrentNote());
    // Deletes this window with its dialog.
    if (auto* dialog = dynamic_cast<CustomDialogComponent*> (getParentComponent()))
        closeOverlayDialog (dialog);
}
