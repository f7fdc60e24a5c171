/*
 * Asks the chooser for a file matching the instrument-information extension, starting in the
 * remembered release folder. An empty path ends quietly, a path with no file behind it gets a
 * warning box, and an existing file has its folder remembered before onChosen runs.
 */
#include "release/ui/InstrumentInfoChoice.h"

#include "controls/MessageBoxes.h"
#include "shared/AppFolders.h"
#include "shared/FolderSettings.h"
#include "shared/LanguageManager.h"

void chooseInstrumentInfoFile (FileChooserSeam& chooser, std::function<void (const juce::File&)> onChosen)
{
    auto* lm = LanguageManager::getInstance();
    FileChoiceRequest request;
    request.title = lm->translate ("Release_Export_Open_Device_File_Title");
    request.start = juce::File (getReleaseMifFolder());
    request.patterns = juce::String ("*") + ContentFileExtensions::Mif;
    chooser.choose (request, [onChosen = std::move (onChosen)] (const juce::File& chosen)
    {
        // An empty path ends here without a warning and without changing the remembered folder.
        if (chosen.getFullPathName().isEmpty())
            return;
        if (! chosen.existsAsFile())
        {
            auto* languages = LanguageManager::getInstance();
            showWarningBox (languages->translate ("Error"), languages->translate ("File_Not_Exist"), false);
            return;
        }
        setReleaseMifFolder (chosen.getParentDirectory().getFullPathName());
        if (onChosen)
            onChosen (chosen);
    });
}
