#pragma once
// Files the Style page's sub-pages read besides the style: the style's file
// loaded afresh for their Reset buttons, and files the user picks to import.
#include "controls/FileChooserSeam.h"
#include "style/model/StyleData.h"

#include <functional>
#include <memory>

// The style file loaded into a new document; when it is missing or cannot be
// read, a warning ("File_Not_Exist" or "Format_Error") and none, so a Reset
// never replaces the user's settings with a blank document's.
std::unique_ptr<StyleData> reloadStyleFile (const juce::String& path);

// Asks for a file to open. A dismissed chooser does nothing; a path where no
// file stands warns "File_Not_Exist"; else the file's folder goes to
// rememberFolder and the file to open.
void chooseExistingFile (FileChooserSeam& chooser, const FileChoiceRequest& request,
                         std::function<void (const juce::String& folder)> rememberFolder,
                         std::function<void (const juce::File& file)> open);
