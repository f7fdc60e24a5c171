#pragma once
// How the front page, the title bar and the main component's file opening
// reach the Release page's target work. Every operation has an empty default.
#include <juce_core/juce_core.h>

class TargetCreateOpenDelegate
{
public:
    virtual ~TargetCreateOpenDelegate() = default;
    // A new empty target written to the path, made current.
    virtual void createTarget (const juce::String&) {}
    // The target file opened by a release job, made current when it loads.
    virtual void openTarget (const juce::String&) {}
};
