#include "style/editor/StyleFileReload.h"

#include "app/core/LanguageManager.h"
#include "controls/MessageBoxes.h"
#include "controls/core/FileUtils.h"

std::unique_ptr<StyleData> reloadStyleFile (const juce::String& path)
{
    auto* languageManager = LanguageManager::getInstance();
    const char* problem = nullptr;
    auto fresh = std::make_unique<StyleData>();
    if (path.isEmpty() || ! fileForPath (path).existsAsFile())
        problem = "File_Not_Exist";
    else if (fresh->load (path, true) != 0)
        problem = "Format_Error";
    if (problem == nullptr)
        return fresh;
    showWarningBox (languageManager->translate ("Error"), languageManager->translate (problem), false);
    return nullptr;
}
