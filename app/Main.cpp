/*
 * Refuses to start when DISPLAY is unset or empty, printing a hint and returning 1. Otherwise it
 * lets the JUCE application base create a HalvaneApplication through juce_CreateApplication and
 * run it with the program's arguments.
 */
#include "app/HalvaneApplication.h"
#include <cstdio>
#include <cstdlib>

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new HalvaneApplication(); }

int main (int argc, char* argv[])
{
    // Without a display the window system cannot start; say so instead of crashing.
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == 0)
    {
        std::fprintf (stderr, "Halvane: no display found (DISPLAY is not set). "
                              "Start Halvane from a desktop session, or under xvfb-run.\n");
        return 1;
    }
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
