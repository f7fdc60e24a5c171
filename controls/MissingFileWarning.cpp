/*
 * Checks that a path names an existing file. When it does not, it shows a non-blocking warning
 * titled with the translated "Error", whose message either places the path between two translated
 * parts or is a single translated text.
 */
#include "controls/MissingFileWarning.h"

#include "controls/MessageBoxes.h"
#include "shared/FileUtils.h"
#include "shared/LanguageManager.h"

bool fileToOpenExists (const juce::String& path, bool fromRelease)
{
    if (path.isNotEmpty() && fileForPath (path).existsAsFile())
        return true;
    auto* lm = LanguageManager::getInstance();
    const auto message = fromRelease ? lm->translate ("Release_Warning_File_Error_Part1") + path
                                           + lm->translate ("Release_Warning_File_Error_Part2")
                                     : lm->translate ("File_Not_Exist");
    showWarningBox (lm->translate ("Error"), message, false);
    return false;
}
