/*
 * Two file helpers for the Style sub-pages. reloadStyleFile builds a new StyleData from a path and
 * returns it only when the file exists and load returns 0; otherwise it warns and returns null.
 * chooseExistingFile wraps a FileChooserSeam request, ignores a dismissed chooser, and warns
 * rather than opening a chosen path that is not an existing file.
 */
#include "style/editor/StyleFileReload.h"

#include "controls/MessageBoxes.h"
#include "shared/FileUtils.h"
#include "shared/LanguageManager.h"

std::unique_ptr<StyleData> reloadStyleFile (const juce::String& path)
{
    auto* languageManager = LanguageManager::getInstance();
    const char* problem = nullptr;
    auto fresh = std::make_unique<StyleData>();
    // The empty-path test comes first, and the || stops before fileForPath is reached with an
    // empty string.
    if (path.isEmpty() || ! fileForPath (path).existsAsFile())
        problem = "File_Not_Exist";
    else if (fresh->load (path, true) != 0)
        problem = "Format_Error";
    if (problem == nullptr)
        return fresh;
    showWarningBox (languageManager->translate ("Error"), languageManager->translate (problem), false);
    // The unused document is freed here when this returns null.
    return nullptr;
}

void chooseExistingFile (FileChooserSeam& chooser, const FileChoiceRequest& request,
                         std::function<void (const juce::String&)> rememberFolder,
                         std::function<void (const juce::File&)> open)
{
    // Both callbacks are moved into the lambda, so they stay alive as long as the chooser holds
    // it.
    chooser.choose (request, [rememberFolder = std::move (rememberFolder), open = std::move (open)] (const juce::File& chosen) {
        if (chosen == juce::File() || chosen.getFullPathName().isEmpty())
            return;
        if (! chosen.existsAsFile())
        {
            auto* languageManager = LanguageManager::getInstance();
            showWarningBox (languageManager->translate ("Error"), languageManager->translate ("File_Not_Exist"), false);
            return;
        }
        // The folder is recorded before open runs.
        rememberFolder (chosen.getParentDirectory().getFullPathName());
        open (chosen);
    });
}
