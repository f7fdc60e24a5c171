#pragma once
// Files named by text from a stored file (a source list, an instrument file):
// such a name may reach into subfolders, but never out of its folder.
#include <juce_core/juce_core.h>

#include <optional>
#include <string>

// The file that a relative name ("/" or "\" between folders) gives inside
// folder. Nothing for an empty name, an absolute one (a leading separator, a
// drive letter, a leading "~") or one with a ".." component.
std::optional<juce::File> containedChildFile (const juce::File& folder, const std::string& relativeName);
