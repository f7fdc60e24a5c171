#pragma once
// Moving a finished file into place: a rename where source and destination
// share a file system, else a copy beside the destination renamed over it.
// Either way a file already at the destination is replaced only by the whole
// new one, and stays when the move fails. Any thread, one move per file.
#include <juce_core/juce_core.h>

// True when the source now lies at the destination (and no longer at its own
// place). A folder at the destination is never replaced.
bool moveFileReplacing (const juce::File& source, const juce::File& destination);
