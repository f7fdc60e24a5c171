#pragma once
// The system alert sound of refused actions, through a handler that tests
// can replace to count it. Message thread only.
#include <functional>

// Plays the look-and-feel's alert sound, or calls the handler when one is set.
void playAlertSound();
// An empty handler brings back the look-and-feel's sound.
void setAlertSoundHandler (std::function<void()> handler);
