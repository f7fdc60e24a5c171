#pragma once
// Where a path leads once its symbolic links are followed, for the checks an
// export and a merge make before they write: their work folders are emptied
// while they run, and a merge must not write over one of its inputs.
//
// std::filesystem::weakly_canonical stops at the first part of a path that
// does not exist, so a link to a folder that is made later (a work folder)
// stays unresolved; these follow every link on the way, dangling ones too.
// No shared state: any thread.
#include <juce_core/juce_core.h>

// The path, absolute, with every symbolic link on the way followed (also one
// whose target does not exist yet) and "." and ".." taken out. A chain of more
// than 40 links ends the following where it stands.
juce::String resolvedPathThroughLinks (const juce::String& path);
// The path is the folder or lies below it, both resolved so. False for an
// empty folder.
bool pathLiesIn (const juce::String& path, const juce::String& folder);
// Both paths lead to the same place, or name one existing file.
bool pathsLeadToSameFile (const juce::String& a, const juce::String& b);
