#pragma once
// Reached by casting the running application object: gives controls the main
// window over which they show their overlays. The application implements it.
#include <juce_gui_basics/juce_gui_basics.h>

class ApplicationDelegate
{
public:
    virtual ~ApplicationDelegate() = default;
    virtual juce::DocumentWindow* getMainComponentHolder() { return nullptr; }

    // The running application's delegate, or null.
    static ApplicationDelegate* current()
    {
        return dynamic_cast<ApplicationDelegate*> (juce::JUCEApplicationBase::getInstance());
    }
};
