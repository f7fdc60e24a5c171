#pragma once
#include <juce_core/juce_core.h>

// Opens a content file in the editor page of its kind, asking first when that
// page holds unsaved work: the main component, found as the main window's
// content.
class ContentFileOpener
{
public:
    virtual void openFileGuarded (const juce::String& extension, const juce::String& path) = 0;

protected:
    ~ContentFileOpener() = default;
};
