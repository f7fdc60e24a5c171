// Test entry point of the interface layer. Off-screen component tests run
// without a display; tests that need a real window skip when there is none.
#include "support/TestAudioDevice.h"
#include "support/TestRun.h"
#include "app/core/ProcessServices.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// JUCE installs its X error handlers only for a standalone application; without
// a factory, a window under a bare X server ends the process on the first
// harmless BadAtom.
juce::JUCEApplicationBase* noApplication() { return nullptr; }
} // namespace

int main (int argc, char** argv)
{
    juce::JUCEApplicationBase::createInstance = &noApplication;
    // No system audio device: the same on every machine.
    hvtest::useNoAudioDevices();
    connectProcessServices();
    return hvtest::runAllTests (argc, argv, releaseProcessServices);
}
