// Test entry point of the headless libraries: a message manager without any
// window system, so these tests run on machines without a display.
#include "app/core/ProcessServices.h"
#include "support/TestAudioDevice.h"
#include "support/TestRun.h"

int main (int argc, char** argv)
{
    // No system audio device: the same on every machine, and no sound card driver
    // in the sanitizer builds.
    hvtest::useNoAudioDevices();
    connectProcessServices();
    return hvtest::runAllTests (argc, argv, releaseProcessServices);
}
