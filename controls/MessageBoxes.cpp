#include "controls/MessageBoxes.h"
#include "app/core/LanguageManager.h"

namespace
{
juce::String ok() { return LanguageManager::getInstance()->translate ("OK"); }
} // namespace

void showInfoBox (const juce::String& title, const juce::String& message, bool blocking)
{
    if (blocking)
        juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::InfoIcon, title, message, ok());
    else
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, title, message, ok());
}

void showWarningBox (const juce::String& title, const juce::String& message, bool blocking)
{
    if (blocking)
        juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon, title, message, ok());
    else
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, ok());
}

void showConfirmBox (const juce::String& title, const juce::String& message, const juce::String& firstButton,
                     const juce::String& secondButton, std::function<void (int)> callback)
{
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message, firstButton,
                                        secondButton, nullptr,
                                        juce::ModalCallbackFunction::create ([callback] (int result) {
                                            if (callback)
                                                callback (result == 1 ? 1 : 0);
                                        }));
}

bool showConfirmBoxModal (const juce::String& title, const juce::String& message,
                          const juce::String& firstButton, const juce::String& secondButton)
{
    return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message,
                                               firstButton, secondButton, nullptr, nullptr);
}

void showOverlayDialog (juce::Component* content, bool, const juce::String&, int, bool)
{
    delete content;
}

void closeOverlayDialog (juce::Component* overlay) { delete overlay; }
