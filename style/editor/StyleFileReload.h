#pragma once
// The Reset buttons of the Style page's sub-pages take values back from the
// style's file on disk, loaded afresh as the page loads it.
#include "style/model/StyleData.h"

#include <memory>

// The style file loaded into a new document; when it is missing or cannot be
// read, a warning ("File_Not_Exist" or "Format_Error") and none, so a Reset
// never replaces the user's settings with a blank document's.
std::unique_ptr<StyleData> reloadStyleFile (const juce::String& path);
