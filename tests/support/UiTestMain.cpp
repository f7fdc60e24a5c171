// Test entry point of the interface layer. Off-screen component tests run
// without a display; tests that need a real window skip when there is none.
#include "support/TestAudioDevice.h"
#include "support/TestRun.h"
#include "app/core/ProcessServices.h"
#include <juce_gui_basics/juce_gui_basics.h>

// Under AddressSanitizer a test also fails when something writes through a
// pointer to a stack variable of a function that has returned (a dialog
// that outlives the test body and reports into it at tear-down).
#if defined(__SANITIZE_ADDRESS__)
#define HV_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HV_ASAN 1
#endif
#endif
#ifdef HV_ASAN
extern "C" const char* __asan_default_options() { return "detect_stack_use_after_return=1"; }
#endif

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
