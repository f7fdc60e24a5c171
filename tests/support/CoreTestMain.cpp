// Test entry point of the headless libraries: a message manager without any
// window system, so these tests run on machines without a display.
#include "app/core/ProcessServices.h"
#include "support/TestAudioDevice.h"
#include "support/TestRun.h"

// Under AddressSanitizer a test also fails when something writes through a
// pointer to a stack variable of a function that has returned (a callback
// or job that outlives the test body and reports into it).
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

int main (int argc, char** argv)
{
    // No system audio device: the same on every machine, and no sound card driver
    // in the sanitizer builds.
    hvtest::useNoAudioDevices();
    connectProcessServices();
    return hvtest::runAllTests (argc, argv, releaseProcessServices);
}
