#include "app/core/DocumentTypeRegistration.h"

void registerFileType (const juce::String&, const juce::String&, const juce::String&, int, bool) {}
void notifyFileTypesChanged() {}
