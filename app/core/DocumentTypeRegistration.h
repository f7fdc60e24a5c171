#pragma once
// Registers one document type so that its files open in the editor with their
// icon. (Least body until the registration lands.)
#include <juce_core/juce_core.h>

void registerFileType (const juce::String& extension, const juce::String& editorPath,
                       const juce::String& iconProgramPath, int iconIndex, bool writeOpenCommand);

// Tells the desktop that the associations changed (after the last type).
void notifyFileTypesChanged();
