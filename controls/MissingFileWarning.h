#pragma once
// What a page says when it is asked to open a file that is not there.
#include <juce_core/juce_core.h>

// Whether the file to open is there. When it is not (or the path is empty) a
// warning box says so: naming the path when the Release page's list asked for
// it (its entries may have moved since), else "File_Not_Exist".
bool fileToOpenExists (const juce::String& path, bool fromRelease);
