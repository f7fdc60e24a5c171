/*
 * Plays the alert sound through one process-wide replaceable handler, falling back to the default
 * look-and-feel's sound while that handler is empty.
 */
#include "controls/AlertSound.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
std::function<void()>& handler()
{
    static std::function<void()> h;
    return h;
}
} // namespace

void playAlertSound()
{
    if (handler())
        handler()();
    else
        juce::LookAndFeel::getDefaultLookAndFeel().playAlertSound();
}

void setAlertSoundHandler (std::function<void()> h) { handler() = std::move (h); }
