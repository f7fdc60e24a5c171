// Test entry point of the headless libraries: a message manager without any
// window system, so these tests run on machines without a display.
#include "app/core/ProcessServices.h"
#include "support/TestRun.h"

int main (int argc, char** argv) { return hvtest::runAllTests (argc, argv, releaseProcessServices); }
