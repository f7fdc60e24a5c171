#pragma once
// Path rules of the system the stored files come from: names compared with
// letter case ignored, "\" as well as "/" between folders, and a creation time
// for every file. Free of shared state apart from one read-only case table;
// safe on any thread.
#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

// Equal when every character agrees after Unicode upper-case folding
// ("ä" matches "Ä"), independent of the process locale.
bool pathsEqualIgnoringCase (const juce::String& a, const juce::String& b);

// The file name: the text after the last "/" or "\" (the whole text when it has none).
juce::String fileNameOfPath (const juce::String& path);
// The file name's extension from its last ".", dot included; empty when the
// file name has no dot. Letter case as written.
juce::String extensionOfPath (const juce::String& path);

// folder, this system's separator, name; no second separator when the folder
// already ends in one.
juce::String joinPath (const juce::String& folder, const juce::String& name);

// Milliseconds since 1970: when the file was created (its birth time), or its
// last modification where the file system keeps no birth time. Nothing for an
// empty or missing path.
std::optional<int64_t> fileCreationTime (const juce::String& path);
